#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ and fuzzes each one for the given time, starting
# from the seeds in fuzz/corpus/ (which stay as they are). A crash or a failed check fails the
# run and leaves its input as build-fuzz/crash-* for replaying with the target.
# Usage: fuzz/run.sh <seconds per target>
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=$1

tools/ensure-packages.sh cmake ninja-build clang-14 libclang-rt-14-dev libfuzzer-14-dev

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for target in private_profile password_file command_line; do
    program=build-fuzz/fuzz/${target}_fuzzer
    # New inputs go to a scratch corpus, so the seeds in the repository stay a handful.
    scratch=build-fuzz/corpus/$target
    mkdir -p "$scratch"
    echo "fuzz: $target for ${seconds}s"
    "$program" -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/ "$scratch" "fuzz/corpus/$target" 2>"build-fuzz/$target.log" || {
        tail -n 60 "build-fuzz/$target.log" >&2
        echo "fuzz: $target FAILED; the input is in build-fuzz/ (replay: $program <file>)" >&2
        exit 1
    }
    grep -E '^(stat::number_of_executed_units|#[0-9]+ +DONE)' "build-fuzz/$target.log" || true
done
echo "fuzz: all targets clean"
