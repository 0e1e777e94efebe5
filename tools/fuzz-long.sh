#!/usr/bin/env bash
# A long fuzzing run of every target; the argument is the time per target in seconds.
exec "$(dirname "$0")/../fuzz/run.sh" "${1:-3600}"
