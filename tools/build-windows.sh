#!/usr/bin/env bash
# Builds the Windows program, build-windows/bin/dbsetup.exe: 64-bit, Release, stripped, Qt linked
# in statically, so that the one file runs on Windows with nothing beside it. Also builds what its
# tests under Wine need (ctest --test-dir build-windows runs them; tools/test-windows.sh does).
#
# The static Qt comes from tools/build-qt-windows.sh (built once, then cached); the icon is drawn
# by a small native tool built first in build-windows/host-tools.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/build-qt-windows.sh
qt=$(tools/build-qt-windows.sh --prefix)

echo "dbsetup: building the icon writer for this machine"
cmake -S . -B build-windows/host-tools -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    >/dev/null
cmake --build build-windows/host-tools --target dbsetup_icon_writer

echo "dbsetup: building dbsetup.exe"
# Qt's toolchain file finds the static Qt and then loads the project's mingw-w64 toolchain.
cmake -S . -B build-windows -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
    -DDBSETUP_ICON_WRITER="$PWD/build-windows/host-tools/resources/dbsetup_icon_writer"
cmake --build build-windows
ls -l build-windows/bin/dbsetup.exe
