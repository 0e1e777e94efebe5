#!/usr/bin/env bash
# Builds the benchmarks in release (build-bench/) and prints three figures with their targets:
# the start up to the dialog on screen against a bare Qt window, one INI write into a large file
# against copying it, and the whole save without its message boxes.
# Usage: tools/bench.sh [repetitions of each start, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-20}

tools/setup.sh libbenchmark-dev >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null

bin=build-bench/bench
scratch=$(mktemp -d)
trap 'rm -rf "$scratch" "$bin/bench_startup_form.ini"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$scratch

# The form starts from settings of a realistic size, the password file included.
printf '[Ini]\r\nAdresa=%s/DB.ini\r\nPassw=%s/DB.dat\r\nBin=1\r\n' "$scratch" "$scratch" \
    >"$bin/bench_startup_form.ini"
printf '[Datab\xe1ze]\r\nHost=db.example.cz\r\nUser=ucetni\r\nDatabase=firma\r\n' >"$scratch/DB.ini"
printf 'MaxSegmentSQL=65536\r\nMinZip=131072\r\n' >>"$scratch/DB.ini"
# "heslo" scrambled with the key 7
printf '\x07\0\0\0\x0c\0\0\0\x6f\0\0\0\x73\0\0\0\x88\0\0\0\x88\0\0\0\x92\0\0\0' >"$scratch/DB.dat"

echo "== Start to dialog shown, against a bare Qt window ($repetitions runs each, alternating)"
startup=$("$bin/bench_process_ratio" "$repetitions" "$bin/bench_startup_form" \
    "$bin/bench_startup_bare")
echo "$startup"
echo "== Start to dialog shown, against a Qt window with one line of text"
startupText=$("$bin/bench_process_ratio" "$repetitions" "$bin/bench_startup_form" \
    "$bin/bench_startup_text")
echo "$startupText"

echo
echo "== File work (wall clock, median of 5 interleaved repetitions)"
files=$("$bin/bench_files" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_color=false)
echo "$files"

echo
echo "== Figures"
awk '/^ratio/ { printf "Start to dialog shown / bare Qt window: CPU %s (target at most 1.10), " \
    "peak memory %s (target at most 1.15)\n", $3, $6 }' <<<"$startup"
awk '/^ratio/ { printf "Start to dialog shown / Qt window with text: CPU %s, peak memory %s\n", \
    $3, $6 }' <<<"$startupText"
sed -n '/^INI write into/,$p' <<<"$files"
