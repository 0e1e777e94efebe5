#!/usr/bin/env bash
# Builds the benchmarks in release (build-bench/) and prints the figures with their targets: the
# start up to the dialog on screen against a bare Qt window, one INI write into a large file
# against copying it, the whole save without its message boxes, dbsetup-cli's set against copying
# the file it writes and against crudini, the dialog's start with a large database INI file
# against reading that file, and the start of the Windows program under Wine against the same
# dialog as a plain Win32 program (build-windows-bench/, with the static Qt of
# tools/build-qt-windows.sh).
# Usage: tools/bench.sh [repetitions of each start, default 20]
# DBSETUP_BENCH_WINDOWS=0 leaves the Windows program out.
set -euo pipefail
cd "$(dirname "$0")/.."
repetitions=${1:-20}
windowsBench=${DBSETUP_BENCH_WINDOWS:-1}

tools/setup.sh libbenchmark-dev crudini >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null

bin=build-bench/bench
windowsBin=build-windows-bench/bench
scratch=$(mktemp -d)
cleanup() {
    if [[ -n ${WINEPREFIX:-} ]]; then
        wineserver -k 2>/dev/null || true
        rm -rf "$WINEPREFIX"
    fi
    if [[ -n ${xvfb:-} ]]; then kill "$xvfb" 2>/dev/null || true; fi
    rm -rf "$scratch" "$bin/bench_startup_form.ini" "$windowsBin"/bench_startup_*.ini
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$scratch

# The form starts from settings of a realistic size, the password file included.
printf '[Ini]\r\nAdresa=%s/DB.ini\r\nPassw=%s/DB.dat\r\nBin=1\r\n' "$scratch" "$scratch" \
    >"$bin/bench_startup_form.ini"
printf '[Datab\xe1ze]\r\nHost=db.example.cz\r\nUser=ucetni\r\nDatabase=firma\r\n' >"$scratch/DB.ini"
printf 'MaxSegmentSQL=65536\r\nMinZip=131072\r\n' >>"$scratch/DB.ini"
# "heslo" scrambled with the key 7
printf '\x07\0\0\0\x0c\0\0\0\x6f\0\0\0\x73\0\0\0\x88\0\0\0\x88\0\0\0\x92\0\0\0' >"$scratch/DB.dat"

echo "== Start to dialog shown, against a bare Qt window ($repetitions runs each, alternating)"
startup=$("$bin/bench_process_ratio" "$repetitions" "$bin/bench_startup_form" \
    "$bin/bench_startup_bare")
echo "$startup"
echo "== Start to dialog shown, against a Qt window with one line of text"
startupText=$("$bin/bench_process_ratio" "$repetitions" "$bin/bench_startup_form" \
    "$bin/bench_startup_text")
echo "$startupText"

echo
echo "== File work (wall clock, median of 5 interleaved repetitions)"
files=$("$bin/bench_files" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_color=false)
echo "$files"

# A database INI file of about megabytes MB in sections of 100 bytes, with the settings' section
# [Database] last, so that a read goes through the whole file to find it.
largeIni() {
    LC_ALL=C awk -v sections=$(($1 * 10000)) 'BEGIN {
        for (i = 0; i < sections; i++) printf "[Section %06d]\r\nKey=%075d\r\n", i, i
        printf "[Database]\r\nHost=db.example.cz\r\nUser=ucetni\r\nDatabase=firma\r\n"
        printf "MaxSegmentSQL=65536\r\nMinZip=131072\r\n" }'
}
# A program folder for dbsetup-cli: its INI file (section Database, the limits on) and the files
# it names, each already as a save writes them.
cliFolder() {
    mkdir -p "$1"
    printf '[Ini]\r\nAdresa=DB.ini\r\nPassw=DB.dat\r\nSekce=Database\r\nBin=1\r\n' >"$1/dbsetup.ini"
    printf 'Jm\xe9no po\xe8\xedta\xe8e v hlavi\xe8ce=0\r\n' >>"$1/dbsetup.ini"
    cp "$scratch/DB.dat" "$1/DB.dat"
}
cli=build-bench/bin/dbsetup-cli

echo
echo "== dbsetup-cli set of five values into a 10 MB database INI file, against copying that" \
    "file ($repetitions runs each, alternating)"
# Each copy puts the old values back, so that each set changes all five.
cliFolder "$scratch/cli10"
largeIni 10 >"$scratch/cli10/DB.ini"
cp "$scratch/cli10/DB.ini" "$scratch/cli10/DB-old.ini"
cliSet10=$("$bin/bench_process_ratio" "$repetitions" \
    "$cli --ini $scratch/cli10/dbsetup.ini set Host=new.example.cz User=novak Database=nova
     MaxSegmentSQL=300000 MinZip=400000" \
    "cp $scratch/cli10/DB-old.ini $scratch/cli10/DB.ini")
echo "$cliSet10"

echo
echo "== Copying the 10 MB file through one buffer of its size, against copying it with cp" \
    "($repetitions runs each, alternating)"
# What holding the file in memory once costs: cp copies in the kernel, without a buffer of the
# file's size, which a program that edits the file cannot do without.
oneBuffer=$("$bin/bench_process_ratio" "$repetitions" \
    "dd if=$scratch/cli10/DB-old.ini of=$scratch/cli10/DB.ini bs=16M status=none" \
    "cp $scratch/cli10/DB-old.ini $scratch/cli10/DB.ini")
echo "$oneBuffer"

echo
echo "== dbsetup-cli set of the host, against crudini --set making the same change" \
    "($repetitions runs each, alternating)"
# A database INI file of realistic size, in ASCII. Each program sets its own host, so that each
# run changes the file.
cliFolder "$scratch/crudini"
printf '; companion database\r\n[Database]\r\nHost=db.example.cz\r\nUser=ucetni\r\n' \
    >"$scratch/crudini/DB.ini"
printf 'Database=firma\r\nMaxSegmentSQL=65536\r\nMinZip=131072\r\n' >>"$scratch/crudini/DB.ini"
cliCrudini=$("$bin/bench_process_ratio" "$repetitions" \
    "$cli --ini $scratch/crudini/dbsetup.ini set Host=cli.example.cz" \
    "crudini --set $scratch/crudini/DB.ini Database Host crudini.example.cz")
echo "$cliCrudini"

echo
echo "== Start to dialog shown with a 40 MB database INI file, against reading that file once" \
    "($repetitions runs each, alternating)"
cliFolder "$scratch/dialog40"
largeIni 40 >"$scratch/dialog40/DB.ini"
printf '[Ini]\r\nAdresa=%s/DB.ini\r\nPassw=%s/DB.dat\r\nSekce=Database\r\nBin=1\r\n' \
    "$scratch/dialog40" "$scratch/dialog40" >"$bin/bench_startup_form.ini"
startupLarge=$("$bin/bench_process_ratio" "$repetitions" "$bin/bench_startup_form" \
    "cat $scratch/dialog40/DB.ini")
echo "$startupLarge"

if [[ $windowsBench != 0 ]]; then
    echo
    echo "== Windows: start to dialog shown, against a native Win32 dialog, under Wine" \
        "($repetitions runs each, alternating)"
    tools/ensure-packages.sh wine wine64 fonts-wine xvfb locales
    tools/ensure-czech-locale.sh
    tools/build-windows.sh build-windows-bench -DDBSETUP_BUILD_BENCHMARKS=ON -DBUILD_TESTING=OFF \
        >"$scratch/build-windows.log" 2>&1 || {
        tail -n 40 "$scratch/build-windows.log" >&2
        exit 1
    }
    # Both programs read the same files; Wine shows the root of the Linux file system as drive Z:.
    windowsScratch="Z:${scratch//\//\\}"
    for program in bench_startup_form bench_startup_form_phases bench_startup_native; do
        printf '[Ini]\r\nAdresa=%s\\DB.ini\r\nPassw=%s\\DB.dat\r\nBin=1\r\n' "$windowsScratch" \
            "$windowsScratch" >"$windowsBin/$program.ini"
    done
    # A private Wine prefix of a Czech Windows (code page 1250) on a virtual display, with its
    # server and services started before the measured runs, and Windows' own fonts in
    # C:\Windows\Fonts.
    : >"$scratch/display"
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$scratch/display" 2>/dev/null &
    xvfb=$!
    for _ in {1..100}; do
        [[ $(<"$scratch/display") == *[0-9]* ]] && break
        sleep 0.1
    done
    if [[ $(<"$scratch/display") != *[0-9]* ]]; then
        echo "dbsetup: Xvfb did not start" >&2
        exit 1
    fi
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    export DISPLAY=:$(<"$scratch/display") WINEDEBUG=-all LANG=cs_CZ.UTF-8 LC_ALL=cs_CZ.UTF-8
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/dbsetup-bench-wine.XXXXXX")
    export WINEPREFIX
    wineserver -p
    wineboot -i >/dev/null 2>&1
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
    windows=$("$bin/bench_process_ratio" "$repetitions" "wine $windowsBin/bench_startup_form.exe" \
        "wine $windowsBin/bench_startup_native.exe")
    echo "$windows"

    # Each program started again and ended at each of its phases in turn (StartupPhases.h), against
    # the native dialog's whole start: how much of the start each phase takes.
    echo
    phaseRepetitions=$((repetitions / 4 > 3 ? repetitions / 4 : 3))
    echo "== Windows: the start up to each phase, against the native dialog's whole start" \
        "(median of $phaseRepetitions runs)"
    startupPhases() {
        local program=$1 phase name usage
        for ((phase = 1; ; phase++)); do
            name=$(wine "$program" --until "$phase")
            [[ -n $name ]] || break
            usage=$("$bin/bench_process_ratio" "$phaseRepetitions" "wine $program --until $phase" \
                "wine $windowsBin/bench_startup_native.exe")
            LC_ALL=C awk -v name="$name" '/^program/ { cpu = $3; peak = $7 / 1024 }
                /^ratio/ {
                    printf "%8.1f ms %7.1f MB %7.2f %6.2f   %s\n", cpu, peak, $3, $6, name }' \
                <<<"$usage"
        done
    }
    echo "CPU time, peak memory, both divided by the native dialog's whole start, and the phase:"
    echo "dbsetup's dialog (bench_startup_form_phases):"
    startupPhases "$windowsBin/bench_startup_form_phases.exe"
    echo "native dialog (bench_startup_native):"
    startupPhases "$windowsBin/bench_startup_native.exe"
fi

echo
echo "== Figures"
awk '/^ratio/ { printf "Start to dialog shown / bare Qt window: CPU %s (target at most 1.10), " \
    "peak memory %s (target at most 1.15)\n", $3, $6 }' <<<"$startup"
awk '/^ratio/ { printf "Start to dialog shown / Qt window with text: CPU %s, peak memory %s\n", \
    $3, $6 }' <<<"$startupText"
sed -n '/^INI write into/,$p' <<<"$files"
awk '/^ratio/ { printf "dbsetup-cli set of five values into a 10 MB file / copying the file: CPU " \
    "%s (target at most 3), peak memory %s\n", $3, $6 }' <<<"$cliSet10"
awk '/^ratio/ { printf "Copying the 10 MB file through one buffer (dd) / cp: CPU %s, peak " \
    "memory %s\n", $3, $6 }' <<<"$oneBuffer"
awk '/^ratio/ { printf "dbsetup-cli set of the host / crudini --set: CPU %s, peak memory %s\n", \
    $3, $6 }' <<<"$cliCrudini"
awk '/^ratio/ { printf "Start to dialog shown with a 40 MB database INI file / cat of the file: " \
    "CPU %s, peak memory %s\n", $3, $6 }' <<<"$startupLarge"
if [[ $windowsBench != 0 ]]; then
    awk '/^ratio/ { printf "Windows start to dialog shown / native Win32 dialog, under Wine: " \
        "CPU %s (target at most 1.50), peak memory %s (target at most 2.00)\n", $3, $6 }' \
        <<<"$windows"
fi
