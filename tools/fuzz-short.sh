#!/usr/bin/env bash
# A short fuzzing run of every target (about a minute in all), for the everyday checks.
exec "$(dirname "$0")/../fuzz/run.sh" "${1:-20}"
