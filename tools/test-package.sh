#!/usr/bin/env bash
# Builds the Debian packages as Debian builds its own (dpkg-buildpackage over debian/, in a copy
# of the working tree in build-deb/) and checks them as an admin would:
# - lintian -i --pedantic on each package shows no tag but the one the README names, which the
#   packages override: dir-or-file-in-opt;
# - installed together (apt-get, as root), dbsetup and dbsetup-cli started from the PATH save into
#   /opt/dbsetup and nowhere else, dbsetup-cli's version is the package's, the menu entry is valid
#   and starts dbsetup there, and the man pages say what their sources say;
# - a removal keeps the settings files, and so does a purge while the other package is left;
#   purging the last of the two removes what the programs made in /opt/dbsetup and nothing else,
#   and the packages leave nothing behind;
# - on a host without Qt, a minimal Debian in a chroot (tools/build-minimal-debian.sh),
#   dbsetup-cli installs alone, sets values, and its purge leaves nothing behind.
# A dbsetup installed before is removed first; what /opt/dbsetup held then is put back at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

program_dir=/opt/dbsetup
packages=(dbsetup dbsetup-cli)
work=$repo/build-deb
# What /opt/dbsetup held before, kept outside build-deb/, which each run makes anew.
kept=$repo/build-deb-kept
tools/ensure-packages.sh dpkg-dev debhelper cmake ninja-build g++ pkg-config qt6-base-dev python3 \
    go-md2man lintian desktop-file-utils man-db xvfb xdotool x11-xserver-utils
minimal_debian=$(tools/build-minimal-debian.sh)
# The packages and /opt/dbsetup are the machine's: one run at a time, from any working tree.
exec 8>/run/lock/dbsetup-test-package.lock
flock 8

fail() {
    echo "package: $*" >&2
    exit 1
}

# apt-get, quiet unless it fails.
apt() {
    if ! DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=600 "$@" \
        >"$work/apt.log" 2>&1; then
        cat "$work/apt.log" >&2
        fail "apt-get $* failed"
    fi
}

host=$work/host
if mountpoint -q "$host/proc"; then
    umount "$host/proc"
fi
rm -rf --one-file-system "$work"
mkdir -p "$work/dbsetup"

# A dbsetup installed before goes, keeping its settings files, which are put aside until the end.
# Where an earlier run was stopped before it put them back, its own files go and they come back.
mapfile -t installed < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" \
    2>/dev/null | awk '$1 ~ /^.i/ { print $2 }')
if ((${#installed[@]})); then
    apt remove "${installed[@]}"
fi
finish() {
    set +e
    if mountpoint -q "$host/proc"; then
        umount "$host/proc"
    fi
    dpkg --purge "${packages[@]}" >/dev/null 2>&1
    rm -rf "$program_dir"
    if [[ -e $kept/dbsetup ]]; then
        mv "$kept/dbsetup" "$program_dir"
    fi
    rmdir "$kept" 2>/dev/null
}
trap finish EXIT
if [[ -e $kept/dbsetup ]]; then
    rm -rf "$program_dir"
    mv "$kept/dbsetup" "$program_dir"
fi
mkdir -p "$kept"
if [[ -e $program_dir ]]; then
    mv "$program_dir" "$kept/dbsetup"
fi

# The source as a clone of the working tree would have it, changes not committed yet included.
git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
        if [[ -e $file || -L $file ]]; then printf '%s\0' "$file"; fi
    done |
    tar --null -T - -cf - | tar -xf - -C "$work/dbsetup"
if ! (cd "$work/dbsetup" && dpkg-buildpackage -b -us -uc -jauto) >"$work/build.log" 2>&1; then
    tail -n 60 "$work/build.log" >&2
    fail "dpkg-buildpackage failed; its whole output is in $work/build.log"
fi
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
deb() { echo "$work/${1}_${version}_$(dpkg --print-architecture).deb"; }
for package in "${packages[@]}"; do
    for file in "$(deb "$package")" "$(deb "$package-dbgsym")"; do
        [[ -f $file ]] || fail "dpkg-buildpackage made no $file"
    done
done

# The programs live where they find their settings files beside themselves (see the README):
# that one tag is overridden in each package, and any other tag fails.
lintian_says=$(lintian -i --pedantic -I -E --show-overrides --tag-display-limit 0 --fail-on none \
    "$work"/*.deb 2>"$work/lintian.log") || {
    cat "$work/lintian.log" >&2
    fail "lintian failed"
}
expected="O: dbsetup-cli: dir-or-file-in-opt [opt/dbsetup/]
O: dbsetup-cli: dir-or-file-in-opt [opt/dbsetup/dbsetup-cli]
O: dbsetup: dir-or-file-in-opt [opt/dbsetup/]
O: dbsetup: dir-or-file-in-opt [opt/dbsetup/dbsetup]"
if [[ $(grep -v '^N:' <<<"$lintian_says" | LC_ALL=C sort) != "$expected" ]]; then
    echo "$lintian_says" >&2
    fail "lintian tags other than dir-or-file-in-opt, overridden, in $work/*.deb"
fi

apt install "$(deb dbsetup)" "$(deb dbsetup-cli)"
python3 tests/e2e/check_installed.py /usr/bin/dbsetup "$program_dir" /usr/bin/dbsetup-cli \
    >/dev/null
said=$(/usr/bin/dbsetup-cli --version)
[[ $said == "dbsetup-cli $version" ]] ||
    fail "dbsetup-cli --version says \"$said\", its package is $version"

# The menu entry starts dbsetup in its program folder, as the companion does: a relative Adresa
# or Passw with a folder part leads where it would from the companion. desktop-file-validate has
# nothing to say about it, not even a hint.
entry=/usr/share/applications/dbsetup.desktop
validation=$(desktop-file-validate "$entry" 2>&1) || true
[[ -z $validation ]] || fail "desktop-file-validate $entry: $validation"
grep -qx "Path=$program_dir" "$entry" || fail "$entry does not start dbsetup in $program_dir"
python3 tests/e2e/check_man_pages.py /usr/bin/dbsetup-cli >/dev/null

# What the programs leave in their folder: the settings files of a set, and the lock file and a
# new content's temporary file of a save that was killed.
leave_settings() {
    /usr/bin/dbsetup-cli set Database=firma Host=db.firma.cz >/dev/null
    touch "$program_dir/.dbsetup.lock" "$program_dir/.dbsetup-123456789.tmp"
}
# The program folder's files but the programs, with their contents.
settings() {
    (cd "$program_dir" && find . -type f ! -name dbsetup ! -name dbsetup-cli -exec sha256sum {} + |
        LC_ALL=C sort)
}
leave_settings
echo "the admin's" >"$program_dir/notes.txt"
before=$(settings)
apt purge dbsetup-cli
[[ $(settings) == "$before" ]] ||
    fail "purging dbsetup-cli while dbsetup is installed changed $program_dir"
apt remove dbsetup
[[ $(settings) == "$before" ]] || fail "removing dbsetup changed $program_dir"
apt purge dbsetup
left=$(cd "$program_dir" && find . -mindepth 1)
[[ $left == ./notes.txt ]] || fail "purging the last package left in $program_dir: $left"
rm "$program_dir/notes.txt"
rmdir "$program_dir"

# Both purged at once; then nothing of the packages is left but the folders they share with others.
apt install "$(deb dbsetup)" "$(deb dbsetup-cli)"
shipped=$(dpkg -L "${packages[@]}")
leave_settings
apt purge "${packages[@]}"
while IFS= read -r path; do
    if [[ -e $path || -L $path ]] && [[ ! -d $path || $path == *dbsetup* ]]; then
        fail "purging both packages left $path"
    fi
done <<<"$shipped"

# A host without Qt or a desktop: dbsetup-cli installs alone from its package, with apt-get and
# no package lists, so from what the host has; sets values; and its purge leaves nothing behind
# but what dpkg itself keeps, the journal folder in root's home, and /opt if dpkg found it empty.
mkdir "$host"
tar -xf "$minimal_debian" -C "$host"
mount -t proc proc "$host/proc"
in_host() {
    env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive chroot "$host" "$@"
}
listing() {
    (cd "$host" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./run -o -path ./tmp \
        -o -path ./root -o -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/cache \
        -o -path ./var/log \) -prune -o -print | LC_ALL=C sort)
}
if [[ -n $(find "$host" -xdev -name 'libQt6*' -print -quit) ]]; then
    fail "the minimal Debian $minimal_debian has Qt"
fi
before=$(listing)
cp "$(deb dbsetup-cli)" "$host/tmp/"
if ! in_host apt-get install -y -q "/tmp/$(basename "$(deb dbsetup-cli)")" >"$work/apt.log" \
    2>&1; then
    cat "$work/apt.log" >&2
    fail "dbsetup-cli does not install on a host without Qt"
fi
set_result=$(in_host dbsetup-cli set --json Database=firma Host=db.firma.cz) ||
    fail "dbsetup-cli set failed on a host without Qt: $set_result"
shown=$(in_host dbsetup-cli show --json)
if [[ $set_result != '{"result": "changed",'* || $shown != *'"host": "db.firma.cz",'* ]]; then
    fail "dbsetup-cli on a host without Qt: set said $set_result, show then $shown"
fi
in_host apt-get purge -y -q dbsetup-cli >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    fail "dbsetup-cli does not purge on a host without Qt"
}
after=$(listing)
added=$(comm -13 <(echo "$before") <(echo "$after"))
gone=$(comm -23 <(echo "$before") <(echo "$after"))
if [[ -n $added || ($gone != "" && $gone != ./opt) ]]; then
    fail "on a host without Qt, installing, using and purging dbsetup-cli left:" \
        "${added:-nothing}; took away: ${gone:-nothing}"
fi

echo "package: dbsetup and dbsetup-cli $version build with one lintian tag, overridden" \
    "(dir-or-file-in-opt), install, keep their files in $program_dir, show their man pages," \
    "keep the settings on removal and leave nothing on purge; dbsetup-cli installs, sets and" \
    "purges alone on a host without Qt"
