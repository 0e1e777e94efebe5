#!/usr/bin/env bash
# Makes a minimal Debian of this machine's release as a tarball: its essential and required
# packages and apt, nothing more (mmdebstrap --variant=minbase), so neither Qt nor a desktop. On
# it, tools/test-package.sh installs dbsetup-cli as on a server that only scripts the settings.
#
# The tarball goes to a cache folder outside the working tree, named by the release and a hash of
# this script and mmdebstrap's version, and is reused while it is there. It is made under a
# temporary name and renamed only once whole, so that a run that was stopped is never taken for
# one that finished.
#
# Usage: tools/build-minimal-debian.sh      make it unless cached; prints the tarball last
set -euo pipefail
cd "$(dirname "$0")/.."

tools/ensure-packages.sh mmdebstrap

release=$(. /etc/os-release && echo "$VERSION_CODENAME")
sums=$(
    sha256sum tools/build-minimal-debian.sh
    dpkg-query -W -f='${Package} ${Version}\n' mmdebstrap
)
sums=$(sha256sum <<<"$sums")
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/dbsetup
tarball=$cache_root/debian-$release-minbase-${sums:0:12}.tar

if [[ ! -f $tarball ]]; then
    mkdir -p "$cache_root"
    # One run at a time per cache; a second caller waits, then finds the finished tarball.
    exec 9>"$cache_root/.lock-minimal-debian"
    flock 9
    if [[ ! -f $tarball ]]; then
        echo "dbsetup: making a minimal Debian $release in $tarball (once)" >&2
        # Holding the lock, no other run is making one: work files left are from runs that were
        # stopped.
        rm -f "$cache_root"/.work-debian-*.tar
        work=$(mktemp --suffix=.tar "$cache_root/.work-debian-$release.XXXXXX")
        log=$(mktemp)
        if ! mmdebstrap --variant=minbase --mode=root "$release" "$work" >"$log" 2>&1; then
            cat "$log" >&2
            rm -f "$work" "$log"
            exit 1
        fi
        rm -f "$log"
        mv "$work" "$tarball"
    fi
fi
echo "$tarball"
