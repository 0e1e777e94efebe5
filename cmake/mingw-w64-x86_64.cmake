# Cross-compiles for 64-bit Windows with mingw-w64 (tests/CMakeLists.txt runs the tests under Wine):
#   cmake -G Ninja -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DDBSETUP_BUILD_GUI=OFF
# The posix thread model is the variant whose libstdc++ has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DBSETUP_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DBSETUP_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DBSETUP_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DBSETUP_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DBSETUP_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in, winpthread included, so an .exe runs on its own without DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
