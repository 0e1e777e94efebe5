#!/usr/bin/env bash
# Builds dbsetup with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs the whole native test suite under them; any report fails the run.
# Usage: tools/test-sanitizers.sh [extra ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

# The sanitizer runtimes come with g++ itself; setup.sh installs the rest of what the tests need.
tools/setup.sh

cmake --preset asan
cmake --build --preset asan
# The preset sets the offscreen platform, the sanitizer options and the leak suppressions.
ctest --preset asan "$@"
