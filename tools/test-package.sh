#!/usr/bin/env bash
# Builds the .deb from build/ with CPack, installs it (apt-get, as root, with its dependencies),
# checks that the installed dbsetup starts and keeps running, and removes the package again.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/ensure-packages.sh dpkg-dev
(cd build && cpack -G DEB >/dev/null 2>&1)
package=$(ls build/dbsetup_*.deb)
dpkg-deb -c "$package" | grep -q './usr/share/applications/dbsetup.desktop'

was_installed=$(dpkg-query -W -f='${Status}' dbsetup 2>/dev/null | grep -c "ok installed" || true)
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$package" >/dev/null
cleanup() {
    if [[ $was_installed -eq 0 ]]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -q dbsetup >/dev/null
    fi
}
trap cleanup EXIT

# The dialog waits for its user, so a dbsetup that is still running after a few seconds started.
workdir=$(mktemp -d)
status=0
(cd "$workdir" && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$workdir timeout 5 /usr/bin/dbsetup) ||
    status=$?
rm -rf "$workdir"
if [[ $status -ne 124 ]]; then
    echo "dbsetup from the package did not keep running (exit status $status)" >&2
    exit 1
fi
echo "package: $package installs and its dbsetup starts"
