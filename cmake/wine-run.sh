#!/usr/bin/env bash
# Runs one Windows program of the build under Wine (each test case, the import bench) as ./run.sh
# runs its own: in a slot that no other run holds (testbed/run/shell/slots.sh), a copy of the
# build's prefix (the first argument, or ORVO_WINEPREFIX as for ./run.sh) with a wine server and a
# virtual display of its own. So test cases run side by side, each on its own stored settings and
# windows, and a first start never waits on an installer dialog or touches the user's ~/.wine.
# --heap-checks takes a slot of a copy whose registry turns Wine's heap checks on for FINALE.EXE,
# and for no other program.
#   wine-run.sh [--heap-checks] PREFIX PROGRAM [ARGUMENT...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kept_for=${ORVO_KEEP_SECONDS:-30}
say() { echo "wine-run.sh: $*" >&2; }
# shellcheck source=testbed/run/shell/session.sh
. "$here/testbed/run/shell/session.sh"
# shellcheck source=testbed/run/shell/slots.sh
. "$here/testbed/run/shell/slots.sh"

# Wine checks block tails and freed blocks only for programs whose image options ask for it (tail,
# free, parameter and whole-heap checks); WINEDEBUG=warn+heap then reports each fault. Every test
# program is named FINALE.EXE, so the checks are on in a copy of the prefix of their own.
heap_checked_prefix() {
    local heap=$pool/heap-checked
    exec 8>"$pool/heap-checked.lock"
    flock 8
    if [ ! -f "$heap/system.reg" ] || ! [ "$pool/heap-checked.made" -nt "$base_prefix/.update-timestamp" ]; then
        if ! clone_prefix "$base_prefix" "$heap.new" || ! (
            export WINEPREFIX=$heap.new
            wineserver -p0 </dev/null >/dev/null 2>&1 8>&- || true
            wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Image File Execution Options\FINALE.EXE' \
                /v GlobalFlag /t REG_DWORD /d 0xF0 /f </dev/null >/dev/null 2>&1 8>&-
            wineserver -w
        ); then
            say "the heap-checked copy of $base_prefix cannot be made"
            exit 1
        fi
        rm -rf "$heap" "$heap-session"
        mv "$heap.new" "$heap"
        touch "$pool/heap-checked.made"
    fi
    exec 8>&-
    base_prefix=$heap
    pool=$heap-session
    mkdir -p "$pool"
}

heap_checks=""
if [ "$1" = --heap-checks ]; then
    heap_checks=1
    shift
fi
ORVO_WINEPREFIX=${ORVO_WINEPREFIX:-$1}
shift
wine_env
make_prefix
[ -z "$heap_checks" ] || heap_checked_prefix
take_slot
start_session
in_session wine "$@"
