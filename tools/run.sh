#!/usr/bin/env bash
# Sets up and builds dbsetup, then starts it. The optional argument is the companion
# application's command line, started again after a save.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
exec build/bin/dbsetup "$@"
