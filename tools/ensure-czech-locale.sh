#!/usr/bin/env bash
# Makes sure the cs_CZ.UTF-8 locale exists (as root: localedef). Wine takes its ANSI code page
# from the locale's name, 1250 for Czech, but without the locale itself it cannot put a file name
# outside ASCII on the disk.
set -euo pipefail

if grep -qx 'cs_CZ\.utf8' <<<"$(locale -a)"; then
    exit 0
fi
if [[ $(id -u) -ne 0 ]]; then
    echo "dbsetup: the cs_CZ.UTF-8 locale is missing; run as root to generate it" >&2
    exit 1
fi
localedef -i cs_CZ -f UTF-8 cs_CZ.UTF-8
