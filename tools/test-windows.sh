#!/usr/bin/env bash
# Builds dbsetup's core and its tests for Windows with mingw-w64 in build-mingw/ and runs them
# under Wine, in a Wine prefix of their own whose ANSI code page is 1250, as on the Czech
# Windows the companion runs on. Installs what is missing (apt-get, as root).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/ensure-packages.sh cmake ninja-build googletest g++-mingw-w64-x86-64-posix wine wine64 locales

tools/ensure-czech-locale.sh
export LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8

cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDBSETUP_BUILD_GUI=OFF
cmake --build build-mingw

WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/dbsetup-wine.XXXXXX")
# No display, no messages from Wine itself, and no offer to install its .NET and HTML engines.
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT

# The server and Wine's own services stay up for the whole run, started here with their output
# going nowhere: a service first started by a test would hold ctest's output pipe open, and ctest
# would wait for it until the test timed out.
wineserver -p
wineboot -i >/dev/null 2>&1
ctest --test-dir build-mingw --output-on-failure --timeout 300
