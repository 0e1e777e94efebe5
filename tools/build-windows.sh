#!/usr/bin/env bash
# Builds the Windows programs: build-windows/bin/dbsetup.exe, 64-bit, Release, stripped, Qt linked
# in statically, so that the one file runs on Windows with nothing beside it, and beside it
# dbsetup-cli.exe, the console program without Qt. Also builds what their tests under Wine need
# (ctest --test-dir build-windows runs them; tools/test-windows-program.sh does).
#
# The static Qt comes from tools/build-qt-windows.sh (built once, then cached); the icon is drawn
# by a small native tool built first in <build folder>/host-tools.
#
# Usage: tools/build-windows.sh [<build folder> [<CMake options>...]]
#   the folder defaults to build-windows; tools/bench.sh builds the Windows benchmarks in a
#   folder of their own, with -DDBSETUP_BUILD_BENCHMARKS=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-windows}
options=("${@:2}")

tools/build-qt-windows.sh
qt=$(tools/build-qt-windows.sh --prefix)

echo "dbsetup: building the icon writer for this machine"
cmake -S . -B "$build/host-tools" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    >/dev/null
cmake --build "$build/host-tools" --target dbsetup_icon_writer

# Windows DLLs that the program loads when it first calls them, not at its start (delay-loaded):
# Qt links them for what the dialog seldom or never does (Direct3D, the file and colour dialogs,
# shares and file owners, shell and network calls, OLE automation for screen readers). Every DLL
# loaded at the start costs time and memory, under Wine a great deal. Their delay-load import
# libraries, made from mingw-w64's own, come first in the linker's search path.
delay_loaded=(d3d11 dxgi d3d9 comdlg32 netapi32 authz userenv wtsapi32 shell32 shlwapi ws2_32
    winmm version oleaut32 dwmapi)
delay_imports=$PWD/$build/delay-imports
# The functions an import library imports from its DLL: the names with both a call stub and an
# import address. The few helpers that some import libraries hold as code are left out, so that a
# program using one fails to link rather than to start.
dll_functions() {
    x86_64-w64-mingw32-nm "$(x86_64-w64-mingw32-gcc-posix -print-file-name="lib$1.a")" | awk '
        $2 == "T" { stub[$3] = 1 }
        $2 == "I" && sub(/^__imp_/, "", $3) { imported[$3] = 1 }
        END { for (name in stub) if (name in imported) print name }' | sort
}
make_delay_import_libraries() {
    local dll
    mkdir -p "$delay_imports"
    for dll in "${delay_loaded[@]}"; do
        printf 'LIBRARY %s.dll\nEXPORTS\n%s\n' "$dll" "$(dll_functions "$dll")" \
            >"$delay_imports/$dll.def"
        x86_64-w64-mingw32-dlltool --input-def "$delay_imports/$dll.def" --dllname "$dll.dll" \
            --output-delaylib "$delay_imports/lib$dll.a"
    done
}
make_delay_import_libraries

echo "dbsetup: building dbsetup.exe and dbsetup-cli.exe"
# Built for size, as the static Qt is: -Os, every function and variable in a section of its own so
# that the linker drops what nothing uses (--gc-sections), and no symbols (-s). No link-time
# optimisation: GCC 12 cannot read Qt's objects for it, and fails on dbsetup's own. Sections start
# on whole pages in the file too (--file-alignment), so that the system can map the program
# instead of reading all of it in. Qt's toolchain file finds the static Qt and then loads the
# project's mingw-w64 toolchain.
link_flags="-s -Wl,--gc-sections -Wl,--file-alignment=4096 -L$delay_imports"
# CMake keeps the toolchain file of a folder's first configuration, so a folder configured against
# another Qt (an earlier build of it) is configured afresh.
qt_marker=$build/.dbsetup-qt
fresh=()
if [[ -f $build/CMakeCache.txt && $(cat "$qt_marker" 2>/dev/null) != "$qt" ]]; then
    fresh=(--fresh)
fi
cmake "${fresh[@]}" -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-Os -DNDEBUG" \
    -DCMAKE_CXX_FLAGS="-ffunction-sections -fdata-sections" \
    -DCMAKE_EXE_LINKER_FLAGS_RELEASE="$link_flags" \
    -DDBSETUP_ICON_WRITER="$PWD/$build/host-tools/gui/dbsetup_icon_writer" \
    "${options[@]}"
echo "$qt" >"$qt_marker"
cmake --build "$build"
ls -l "$build/bin/dbsetup.exe" "$build/bin/dbsetup-cli.exe"
