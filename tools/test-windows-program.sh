#!/usr/bin/env bash
# Builds the Windows program, build-windows/bin/dbsetup.exe (tools/build-windows.sh; the first
# run also builds the static Qt it links, then it is cached), and tests it: the .exe file itself,
# and the end-to-end cases of the Linux program run against it under Wine, in a private Wine
# prefix on a virtual X display. Installs what is missing (apt-get, as root).
set -euo pipefail
cd "$(dirname "$0")/.."

# fonts-wine holds Wine's "MS Sans Serif", the form's font on Windows.
tools/ensure-packages.sh python3 wine wine64 fonts-wine locales xvfb xdotool x11-xserver-utils \
    xclip imagemagick
tools/ensure-czech-locale.sh
tools/build-windows.sh
ctest --test-dir build-windows --output-on-failure --timeout 1200
