#!/usr/bin/env bash
# Sets up and builds dbsetup with everything its tests need, then runs the whole test suite: the
# native tests (an Ansible playbook over dbsetup-cli among them), the same under the sanitizers, a
# short fuzzing run, the core's tests built for Windows and run under Wine, dbsetup.exe built and
# tested under Wine, and the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh python3 xvfb xdotool x11-xserver-utils xclip imagemagick ansible \
    openssh-server openssh-client sshfs
ctest --test-dir build --output-on-failure --timeout 300
tools/test-sanitizers.sh
tools/fuzz-short.sh
tools/test-windows.sh
tools/test-windows-program.sh
tools/test-package.sh
