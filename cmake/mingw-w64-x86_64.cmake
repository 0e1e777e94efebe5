# Cross-compiles for 64-bit Windows with mingw-w64 and runs the results under Wine:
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

# ctest runs each Windows program through Wine, where there is one, and starts it again where
# Wine ended before the program ran (run-under-wine.sh).
find_program(DBSETUP_WINE wine)
if(DBSETUP_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        bash ${CMAKE_CURRENT_LIST_DIR}/../tests/platform/win32/run-under-wine.sh ${DBSETUP_WINE})
endif()
