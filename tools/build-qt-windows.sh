#!/usr/bin/env bash
# Builds the static Qt that dbsetup.exe links: Debian's qt6-base source, cross-compiled for 64-bit
# Windows with mingw-w64 (Core, Gui, Widgets and the windows platform plugin only).
#
# The result goes to a cache folder outside the working tree, named by the Qt version and a hash
# of this script, its patches, the toolchain file and the compiler's and Qt's package versions,
# and is reused while that folder is complete. It is built under a temporary name and renamed
# only once installed, so a build that was stopped half-way is never taken for a finished one.
#
# Usage: tools/build-qt-windows.sh           build unless cached; prints the folder last
#        tools/build-qt-windows.sh --prefix  only print the folder this build would use
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

# The host's Qt runs moc, rcc and uic for the Windows build, so both must be the same version.
host_qt_version() {
    local version
    version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null) || return 1
    version=${version#*:}
    echo "${version%%[+~-]*}"
}

# What makes the Qt: this script, its patches, the toolchain file, and the packages whose exact
# versions the folder name does not show (the compiler, and Debian's revision of Qt).
inputs=(tools/build-qt-windows.sh tools/qt-windows/*.patch cmake/mingw-w64-x86_64.cmake)
packages=(g++-mingw-w64-x86-64-posix qt6-base-dev)
hash_inputs() {
    local sums
    sums=$(
        sha256sum "${inputs[@]}"
        dpkg-query -W -f='${Package} ${Version}\n' "${packages[@]}" 2>/dev/null || true
    )
    sums=$(sha256sum <<<"$sums")
    echo "${sums:0:12}"
}

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/dbsetup

prefix_for() {
    echo "$cache_root/qt-$1-$(hash_inputs)-mingw-w64-static"
}

if [[ ${1:-} == --prefix ]]; then
    version=$(host_qt_version) || {
        echo "dbsetup: qt6-base-dev is not installed; run tools/build-qt-windows.sh" >&2
        exit 1
    }
    prefix_for "$version"
    exit 0
fi

tools/ensure-packages.sh cmake ninja-build perl dpkg-dev xz-utils g++-mingw-w64-x86-64-posix \
    qt6-base-dev qt6-base-dev-tools

version=$(host_qt_version)
prefix=$(prefix_for "$version")
started=$SECONDS
say() { printf 'dbsetup: Qt %s for Windows [%4ds] %s\n' "$version" $((SECONDS - started)) "$*"; }

if [[ -f $prefix/.complete ]]; then
    say "reusing $prefix"
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache_root"
# One build at a time per cache; a second caller waits, then finds the finished folder.
exec 9>"$cache_root/.lock"
flock 9
if [[ -f $prefix/.complete ]]; then
    say "reusing $prefix (built meanwhile)"
    echo "$prefix"
    exit 0
fi

# Holding the lock, no other build is running: work folders still here are from builds that were
# stopped, and go.
rm -rf "$cache_root"/.work-qt-*
work=$(mktemp -d "$cache_root/.work-qt-$version.XXXXXX")
trap 'rm -rf "$work"' EXIT
staging=$work/install

# --- 1. Source: apt-get source with a private configuration whose deb-src lines are derived from
# the machine's own apt sources, so the source comes from wherever its packages come from and
# /etc/apt stays untouched.
say "fetching the qt6-base source"
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
derive_deb_src() {
    local one_line=() deb822=()
    if [[ -f /etc/apt/sources.list ]]; then one_line+=(/etc/apt/sources.list); fi
    for file in /etc/apt/sources.list.d/*.list; do
        if [[ -f $file ]]; then one_line+=("$file"); fi
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        if [[ -f $file ]]; then deb822+=("$file"); fi
    done
    if ((${#one_line[@]})); then
        sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "${one_line[@]}"
    fi
    for file in "${deb822[@]}"; do
        # One stanza per paragraph; a deb-src line for every URI and suite of each enabled "deb".
        awk '
            function flush(  u, s, nu, ns, U, S, opts) {
                if (types ~ /(^|[[:space:]])deb([[:space:]]|$)/ && enabled != "no" && uris != "") {
                    opts = signed != "" ? "[signed-by=" signed "] " : ""
                    nu = split(uris, U); ns = split(suites, S)
                    for (u = 1; u <= nu; u++)
                        for (s = 1; s <= ns; s++)
                            print "deb-src " opts U[u] " " S[s] " " components
                }
                types = uris = suites = components = signed = enabled = ""
            }
            /^[[:space:]]*#/ { next }
            /^[[:space:]]*$/ { flush(); next }
            {
                key = tolower($0); sub(/:.*/, "", key)
                value = $0; sub(/^[^:]*:[[:space:]]*/, "", value); sub(/[[:space:]]+$/, "", value)
                if (key == "types") types = value
                else if (key == "uris") uris = value
                else if (key == "suites") suites = value
                else if (key == "components") components = value
                else if (key == "signed-by") signed = value
                else if (key == "enabled") enabled = tolower(value)
            }
            END { flush() }
        ' "$file"
    done
}
derive_deb_src >"$apt_dir/sources.list"
if [[ ! -s $apt_dir/sources.list ]]; then
    echo "dbsetup: no apt sources found in /etc/apt to fetch the Qt source from" >&2
    exit 1
fi
apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o APT::Sandbox::User=root -q
)
apt-get "${apt_options[@]}" update >"$work/apt.log" 2>&1 || {
    cat "$work/apt.log" >&2
    exit 1
}
(cd "$work" && apt-get "${apt_options[@]}" source qt6-base >>"$work/apt.log" 2>&1) || {
    cat "$work/apt.log" >&2
    exit 1
}
source_dirs=("$work"/qt6-base-*/)
source=${source_dirs[0]%/}
if [[ ! -f $source/CMakeLists.txt || ${source##*/} != qt6-base-"$version"[+~]* ]]; then
    echo "dbsetup: expected the qt6-base $version source, got ${source##*/}" >&2
    exit 1
fi

# --- 2. The fixes of tools/qt-windows/: two for a build without OpenGL and Direct2D, two for
# bitmap fonts such as "MS Sans Serif", one for the Windows Vista style without the text edit and
# the input dialog, and one that keeps the C++ library's locale support (over half a megabyte) out
# of every program.
say "patching"
for patch in tools/qt-windows/*.patch; do
    patch -d "$source" -p1 --forward --quiet <"$patch"
done

# --- 3. Configure: static, Release, built for size, with only what the dialog uses; the bundled
# copies of the small libraries so that nothing outside Windows itself is needed at run time.
#
# For size: -Os (optimize_size), and every function and variable in a section of its own (the
# compiler flags, and gc_binaries, which also hands --gc-sections to the programs that link this
# Qt), so that the linker keeps only what a program reaches. Qt's link-time optimisation (ltcg)
# stays off: Qt builds its mingw-w64 objects in the big COFF format (-Wa,-mbig-obj), which the
# LTO plugin of GCC 12 cannot read, so a program would link their plain code all the same.
#
# Off, besides the modules: what the dialog does not use and a program would link all the same,
# because the styles, the accessibility factory, the style factory, the image reader or the text
# document reach it (the qt_feature() lists are in src/*/configure.cmake):
#   the widgets it does not show, and the dialogs it does not open;
#   the styles Fusion and QStyleSheetStyle (the native windowsvista style stays, with windows as
#   its fallback), the CSS and HTML parsers, Markdown and ODF, PDF, QPicture, QMovie;
#   the GIF, ICO, JPEG and PPM images, session management, the tray icon, opening URLs, the
#   MIME database, two calendars and the gesture framework.
# Item views, tab widgets, tool bars and message boxes stay: the windowsvista style uses them
# without asking whether they are there. So do the line edit's context menu, drag and drop, the
# clipboard, shortcuts (mnemonics), accessibility, high-DPI scaling and the style animations.
say "configuring"
features_off=(
    sql network dbus opengl testlib printsupport concurrent xml vulkan icu jpeg zstd tabletevent
    direct2d freetype fontconfig
    textedit graphicsview mdiarea dockwidget calendarwidget treewidget listwidget tablewidget
    columnview datawidgetmapper completer toolbox splitter lcdnumber dial splashscreen
    keysequenceedit commandlinkbutton progressbar scroller sizegrip rubberband statusbar statustip
    whatsthis
    wizard colordialog filedialog fontdialog progressdialog inputdialog errormessage
    style_fusion style_stylesheet cssparser texthtmlparser textmarkdownreader textmarkdownwriter
    textodfwriter pdf picture movie
    gif ico imageformat_ppm sessionmanager systemtrayicon desktopservices standarditemmodel
    filesystemmodel undocommand mimetype jalalicalendar hijricalendar gestures
)
bundled=(zlib png harfbuzz pcre2 doubleconversion)
configure_args=(
    -G Ninja -S "$source" -B "$work/build"
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake"
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix"
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF
    -DINPUT_opengl=no
    -DFEATURE_optimize_size=ON -DFEATURE_gc_binaries=ON -DFEATURE_ltcg=OFF
    "-DCMAKE_C_FLAGS=-ffunction-sections -fdata-sections"
    "-DCMAKE_CXX_FLAGS=-ffunction-sections -fdata-sections"
)
for feature in "${features_off[@]}"; do configure_args+=("-DFEATURE_$feature=OFF"); done
for library in "${bundled[@]}"; do configure_args+=("-DFEATURE_system_$library=OFF"); done
cmake "${configure_args[@]}" >"$work/configure.log" 2>&1 || {
    tail -n 60 "$work/configure.log" >&2
    exit 1
}

# --- 4. Build; every 50th step is shown, the full log only on failure.
say "building (about 780 steps, about a quarter of an hour on 2 cores)"
progress() {
    local line step
    while IFS= read -r line; do
        [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
        step=${BASH_REMATCH[1]}
        if ((step % 50 == 0 || step == BASH_REMATCH[2])); then
            say "step $step of ${BASH_REMATCH[2]}"
        fi
    done
}
if ! cmake --build "$work/build" --parallel "$(nproc)" 2>&1 | tee "$work/build.log" | progress; then
    grep -B 5 -A 30 -m 3 'FAILED:' "$work/build.log" >&2 || tail -n 60 "$work/build.log" >&2
    exit 1
fi

# --- 5. Install under the temporary name, then make it the cache folder in one rename.
say "installing"
cmake --install "$work/build" --prefix "$staging" >"$work/install.log" 2>&1 || {
    tail -n 40 "$work/install.log" >&2
    exit 1
}
echo "qt6-base ${source##*/}, $(date -u +%FT%TZ)" >"$staging/.complete"
rm -rf "$prefix"
mv "$staging" "$prefix"
say "done: $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
