#!/usr/bin/env bash
# Installs whichever of the given Debian packages are missing (apt-get, as root).
# Usage: tools/ensure-packages.sh <package...>
set -euo pipefail

missing=()
for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == *" ok installed" ]] || missing+=("$package")
done
((${#missing[@]})) || exit 0
if [[ $(id -u) -ne 0 ]]; then
    echo "dbsetup: these packages are missing; run as root to install them: ${missing[*]}" >&2
    exit 1
fi
# Another apt-get (a second build, the machine's own upgrades) may hold the lock for a while: wait
# for it instead of failing; a download that breaks off is tried again.
apt=(apt-get -q -o DPkg::Lock::Timeout=600 -o Acquire::Retries=3)
"${apt[@]}" update
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
