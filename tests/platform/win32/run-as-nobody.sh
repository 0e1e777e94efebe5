#!/usr/bin/env bash
# Runs a Windows test program under Wine as the Unix user nobody, in a Wine prefix of its own,
# over a folder that root sets up here as an installation in Program Files is set up on Windows:
#
#     run-as-nobody.sh <wine> <test.exe> [test arguments...]
#
# DBSETUP_NOBODY_FIXTURE gives the test the folder's Windows path:
#     root/     root's, 0755: DB.ini 0644, given.ini 0666, group.ini 0664 of nobody's group,
#               readonly.ini 0444 of nobody
#     open/     root's, 0777, empty
#     closed/   root's, 0700: DB.ini
# Exits with 77 (skipped) where it cannot run: not root, or no setpriv.
set -euo pipefail

wine=$1
test_program=$2
shift 2

nobody=65534
if [[ $(id -u) -ne 0 ]] || ! command -v setpriv >/dev/null; then
    echo "run-as-nobody.sh: needs root and setpriv to run as nobody" >&2
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/dbsetup-nobody.XXXXXX")
as_nobody() {
    setpriv --reuid=$nobody --regid=$nobody --clear-groups \
        env HOME="$work/home" WINEPREFIX="$work/prefix" "$@"
}
cleanup() {
    as_nobody wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
chmod 0755 "$work"
mkdir "$work/home" "$work/prefix"
chown $nobody:$nobody "$work/home" "$work/prefix"
# The build and source folders need not be open to others.
install -m 0755 "$test_program" "$work/test.exe"
install -m 0755 "$(dirname "${BASH_SOURCE[0]}")/run-under-wine.sh" "$work/run-under-wine.sh"

fixture=$work/fixture
mkdir -p "$fixture/root" "$fixture/open" "$fixture/closed"
for name in DB.ini given.ini group.ini readonly.ini; do
    echo "x" >"$fixture/root/$name"
done
echo "x" >"$fixture/closed/DB.ini"
chmod 0644 "$fixture/root/DB.ini"
chmod 0666 "$fixture/root/given.ini"
chgrp $nobody "$fixture/root/group.ini"
chmod 0664 "$fixture/root/group.ini"
chown $nobody:$nobody "$fixture/root/readonly.ini"
chmod 0444 "$fixture/root/readonly.ini"
chmod 0755 "$fixture" "$fixture/root"
chmod 0777 "$fixture/open"
chmod 0700 "$fixture/closed"

export DBSETUP_NOBODY_FIXTURE="Z:${fixture//\//\\}"
as_nobody bash "$work/run-under-wine.sh" "$wine" "$work/test.exe" "$@"
