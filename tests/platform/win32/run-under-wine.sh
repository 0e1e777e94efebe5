#!/usr/bin/env bash
# Runs a Windows test program under Wine for ctest, the emulator of the mingw-w64 build:
#
#     run-under-wine.sh <wine> <test.exe> [test arguments...]
#
# Now and then Wine ends at once with a failure, without a word and before the program ran (seen
# once in a few hundred starts of the test programs). Such a start, a failure with no output at
# all, is said on stderr and tried again, twice at most. A test program that runs always prints
# (GoogleTest names every test), so its own failures are never tried again.
set -uo pipefail

wine=$1
shift
output=$(mktemp "${TMPDIR:-/tmp}/dbsetup-wine-output.XXXXXX")
trap 'rm -f "$output"' EXIT

tries=3
for ((try = 1; try <= tries; try++)); do
    # Passed on as it comes, and kept to tell whether the program said anything.
    "$wine" "$@" 2>&1 | tee "$output"
    status=${PIPESTATUS[0]}
    if [[ $status -eq 0 || -s $output ]]; then
        exit "$status"
    fi
    echo "run-under-wine.sh: Wine ended with $status before $1 said anything (try $try of $tries)" >&2
done
exit "$status"
