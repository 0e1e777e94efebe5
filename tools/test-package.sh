#!/usr/bin/env bash
# Builds the .deb from build/ with CPack, installs it (apt-get, as root, with its dependencies),
# checks that the installed dbsetup and dbsetup-cli keep their settings files in their program
# folder and that the menu entry starts dbsetup there, and removes the package again, on every
# path. A dbsetup package installed before is replaced and then removed; the settings files in
# the program folder are kept as they were.
set -euo pipefail
cd "$(dirname "$0")/.."

program_dir=/opt/dbsetup
tools/ensure-packages.sh dpkg-dev python3 xvfb xdotool x11-xserver-utils desktop-file-utils

rm -f build/dbsetup_*.deb
(cd build && cpack -G DEB >/dev/null)
packages=(build/dbsetup_*.deb)
if [[ ${#packages[@]} -ne 1 || ! -f ${packages[0]} ]]; then
    echo "package: expected one build/dbsetup_*.deb, found: ${packages[*]}" >&2
    exit 1
fi
package=${packages[0]}

# The listing is read whole before it is searched, so no reader ends the writer early.
contents=$(dpkg-deb -c "$package")
for expected in "./usr/bin/dbsetup -> $program_dir/dbsetup" ".$program_dir/dbsetup" \
    "./usr/bin/dbsetup-cli -> $program_dir/dbsetup-cli" ".$program_dir/dbsetup-cli" \
    ./usr/share/applications/dbsetup.desktop; do
    if [[ $contents != *" $expected"* ]]; then
        echo "package: $package lacks $expected; it holds:" >&2
        echo "$contents" >&2
        exit 1
    fi
done

remove() {
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q -o DPkg::Lock::Timeout=600 dbsetup \
        >/dev/null
}
trap remove EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o DPkg::Lock::Timeout=600 \
    --allow-downgrades --reinstall "./$package" >/dev/null

python3 tests/e2e/check_installed.py /usr/bin/dbsetup "$program_dir" /usr/bin/dbsetup-cli

# The menu entry starts dbsetup in its program folder, as the companion does: a relative Adresa
# or Passw with a folder part leads where it would from the companion.
entry=/usr/share/applications/dbsetup.desktop
desktop-file-validate "$entry"
if ! grep -qx "Path=$program_dir" "$entry"; then
    echo "package: $entry does not start dbsetup in $program_dir:" >&2
    cat "$entry" >&2
    exit 1
fi
echo "package: $package installs, its dbsetup and dbsetup-cli keep their files in" \
    "$program_dir, and its menu entry starts dbsetup there"
