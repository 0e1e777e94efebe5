#!/usr/bin/env bash
# Sets up and builds dbsetup with everything its tests need, then runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh python3 xvfb xdotool x11-xserver-utils
ctest --test-dir build --output-on-failure --timeout 300
