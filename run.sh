#!/usr/bin/env bash
# The two things a developer does with this project on a Debian machine:
#   ./run.sh play [SCORE] [OPTIONS]
#                   build, then open a MusicXML score in the stand-in host, work the plug-in's
#                   dialog with the actions given and print each play (--help lists them); with no
#                   score, the sample score and a script that plays every scope once
#   ./run.sh demo   the same as ./run.sh play
#   ./run.sh test   build, then run every test under Wine in a virtual X display
#                   (further arguments go to ctest, e.g. -R Dialog)
#   ./run.sh soak STEPS [SEED]   random use of the real dialog, invariants checked at every step
#   ./run.sh fuzz-import COUNT [SEED]   broken and hostile scores imported, each to a document or one error
#   ./run.sh package  build, then pack build/orvoplayback9798-VERSION-win32.zip for Windows users
#   ./run.sh bench  build, then run the benchmark and print its table (--quick for a short run)
# Each installs the packages it needs first when they are missing, and builds only what it runs.
#
# Runs of play, soak and bench share one wine server and one virtual display, kept for
# ORVO_KEEP_SECONDS (30) after the last program ends, and take their turns: they share the Wine
# prefix's registry. ORVO_WINEPREFIX names another prefix for them (the tests use a copy);
# ORVO_HOST_TIMES names a file that each play appends the host program's start and end to (the bench
# reads it).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${ORVO_BUILD_DIR:-$here/build}
kept_for=${ORVO_KEEP_SECONDS:-30}
user_tmp=${TMPDIR:-/tmp}

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# What rendering a play to audio needs: a synthesizer, a General MIDI sound font, and sox.
audio_packages="fluidsynth fluidr3mono-gm-soundfont sox"

# install_packages [MORE...]: the build's packages and any more that a command needs.
install_packages() {
    local packages="g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev cmake make
                    googletest wine wine32:i386 xvfb xauth
                    fonts-wine fonts-liberation libz-mingw-w64-dev $*"
    # One query for all of them first: this runs before every command.
    local states
    if states=$(dpkg-query -W -f='${db:Status-Abbrev}\n' $packages 2>/dev/null) && ! grep -qv '^ii' <<<"$states"; then
        return 0
    fi
    local missing=""
    for p in $packages; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then as_root dpkg --add-architecture i386; fi
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

# build_targets [TARGET...]: configured once; after that the build notices a changed CMakeLists.txt
# itself. No target builds everything.
build_targets() {
    if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/Makefile" ]; then
        cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-i686-mingw.cmake" \
              -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    local targets=() t
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build "$build" -j "$(nproc)" "${targets[@]}"
}

# build_quietly OUTPUT TARGET...: quiet unless it fails, so that what a command prints is its own
# output. When OUTPUT is there and no source is newer than the last build of these targets, not even
# the build tool is asked: a run that changes only its actions waits for no build check.
build_quietly() {
    local output=$1 log mark
    shift
    local stamp="$build/.built-$(IFS=-; echo "$*")"
    if [ -f "$output" ] && [ -f "$stamp" ] && [ -z "$(find "$here/CMakeLists.txt" "$here/cmake" "$here/plugin" \
            "$here/testbed" "$here/packaging" "$here/LICENSE" -newer "$stamp" -print -quit)" ]; then
        return 0
    fi
    mkdir -p "$build"
    # Marked before the build: a source saved while it runs is newer than the mark.
    mark=$(mktemp "$build/.building.XXXXXX")
    if ! log=$(build_targets "$@" 2>&1); then rm -f "$mark"; echo "$log" >&2; exit 1; fi
    mv -f "$mark" "$stamp"
}

# Wine with the build's own prefix, and the folder where its runs keep what they share: their lock
# and the kept display.
wine_env() {
    export WINEPREFIX="${ORVO_WINEPREFIX:-$build/wineprefix}" WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEDEBUG="${WINEDEBUG:--all}"
    # Wine keeps its server's socket under TMPDIR: one place for every run, whatever the caller's
    # TMPDIR, or a run could start a second server on the same prefix and registry.
    export TMPDIR=/tmp
    session="$WINEPREFIX-session"
    mkdir -p "$session"
}

# One run at a time per prefix: runs share its registry, so one run's dialog settings must never
# meet another's. The lock is this shell's own; no program started below inherits it (9>&-), so a
# run that is killed never leaves it held.
lock_runs() {
    exec 9>"$session/lock"
    if ! flock -n 9; then
        echo "run.sh: waiting for the other run of this build to end" >&2
        flock 9
    fi
}
unlock_runs() { exec 9>&-; }

# The prefix, created once and quietly, with the server it needs already started, so that no
# program's output ever goes to a server that Wine would start on its own.
make_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineserver -p"$kept_for" </dev/null >/dev/null 2>&1 9>&- || true
        env -u DISPLAY wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
        # Without a window manager, Wine would wait on every hidden window for one to answer. A
        # crash prints its backtrace and ends the program instead of waiting in a dialog.
        if ! { wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f &&
               wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f; } \
             </dev/null >/dev/null 2>&1 9>&-; then
            echo "run.sh: the Wine prefix $WINEPREFIX cannot be set up" >&2
            exit 1
        fi
        # Its desktop has no display; the first run starts a server whose desktop has one.
        wineserver -k </dev/null >/dev/null 2>&1 9>&- || true
    fi
    # This Wine looks for its own TrueType fonts (Marlett for the caption buttons, Tahoma behind
    # "MS Shell Dlg") beside the system's fonts rather than where fonts-wine puts them; in the
    # prefix's Fonts folder it finds them.
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    if [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ]; then
        for f in /usr/share/wine/fonts/*.ttf; do [ -e "$fonts/${f##*/}" ] || ln -s "$f" "$fonts/"; done
    fi
}

# ---- the kept session: a wine server and a virtual display -----------------------------------
# The server is Wine's own persistent one (wineserver -p N): it ends N seconds after its last
# program. A keeper holds the display (xvfb-run) for as long as that server lives
# (wineserver -w), so the display ends with it. Both are started in sessions of their own, so that
# Ctrl-C or a timeout that ends a run leaves them to serve the next one. The server's desktop
# stays on the display of the program that started it, so a server without the keeper's display
# is never used for a run that needs one.

# The keeper that holds the display, if it is still there.
keeper_alive() {
    local pid
    pid=$(cat "$session/keeper" 2>/dev/null) || return 1
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && grep -qa xvfb-run "/proc/$pid/cmdline" 2>/dev/null &&
        [ -s "$session/display" ]
}

read_display() { { read -r session_display && read -r session_auth; } <"$session/display"; }

start_server() {
    local status=0
    wineserver -p"$kept_for" </dev/null >/dev/null 2>&1 9>&- || status=$?
    # 0: started now; 2: one is running already.
    case $status in
    0 | 2) return $status ;;
    *) echo "run.sh: the wine server of $WINEPREFIX cannot be started" >&2; exit 1 ;;
    esac
}

start_session() {
    local status=0 attempt keeper
    start_server || status=$?
    if [ $status = 2 ]; then
        if keeper_alive; then read_display; return 0; fi
        stop_session
        start_server || true
    fi
    rm -f "$session/display"
    for attempt in 1 2 3; do
        setsid xvfb-run -a -s "-screen 0 1280x1024x24" \
            bash -c 'printf "%s\n%s\n" "$DISPLAY" "$XAUTHORITY" >"$1.new" && mv "$1.new" "$1"; exec wineserver -w' \
            keeper "$session/display" </dev/null >/dev/null 2>&1 9>&- &
        keeper=$!
        echo "$keeper" >"$session/keeper"
        # Two xvfb-run -a starting at once can pick the same display number; the loser ends.
        for _ in $(seq 500); do
            if [ -s "$session/display" ]; then read_display; return 0; fi
            kill -0 "$keeper" 2>/dev/null || break
            sleep 0.02
        done
    done
    echo "run.sh: the virtual display cannot be started" >&2
    exit 1
}

# Ends the kept server (and so its display), for a run that must start from nothing.
stop_session() {
    wineserver -k </dev/null >/dev/null 2>&1 9>&- || true
    local pid
    pid=$(cat "$session/keeper" 2>/dev/null) || pid=""
    for _ in $(seq 250); do
        [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null || break
        sleep 0.02
    done
    rm -f "$session/display" "$session/keeper"
}

# A program of the build in the kept session, as a child that a signal to this script ends too.
child=""
in_session() {
    local status=0
    DISPLAY=$session_display XAUTHORITY=$session_auth "$@" <&0 9>&- &
    child=$!
    wait "$child" || status=$?
    child=""
    return $status
}
on_signal() {
    if [ -n "$child" ]; then
        kill -TERM "$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
    fi
    exit "$1"
}
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap 'on_signal 129' HUP

# The tests' own display and server, as ever: a fresh one for the whole run, ended after it. Wine's
# helper processes outlive the first program and would hold its output pipe open, so a throwaway
# program starts them first.
in_display() {
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c \
        'wineserver -p"$1"; wine cmd /c exit >/dev/null 2>&1; shift; "$@"; status=$?; wineserver -k; exit $status' \
        in_display "$kept_for" "$@" 9>&-
}

# ---- play ------------------------------------------------------------------------------------

# Each play's audio job, as the host listed it: its MIDI file becomes FILE.wav, FILE-2.wav, ...
# rendered here, on the Linux side, and played where there is a sound device. The host has said it
# when nothing was played.
render_and_listen() {
    local jobs=$1 kind midi wav wav_base="" listen=0 rendered=0 sound=0
    [ -f "$jobs" ] || return 0
    while IFS=$'\t' read -r kind midi wav; do
        case $kind in wav) wav_base=$midi ;; listen) listen=1 ;; render) rendered=$((rendered + 1)) ;; esac
    done <"$jobs"
    [ -n "$wav_base" ] && [ $rendered -gt 0 ] || return 0
    install_packages $audio_packages
    [ -d /dev/snd ] && ls /dev/snd/pcmC*p >/dev/null 2>&1 && sound=1
    while IFS=$'\t' read -r kind midi wav end; do
        [ "$kind" = render ] || continue
        "$here/testbed/listen/midi_to_wav.sh" "$midi" "$wav" "$end"
        echo "wav: $wav ($(soxi -D "$wav") s)"
        if [ $listen = 1 ] && [ $sound = 1 ]; then
            install_packages alsa-utils
            aplay -q "$wav" || echo "listen: the sound device did not play $wav" >&2
        fi
    done <"$jobs"
    if [ $listen = 1 ] && [ $sound = 0 ]; then
        echo "listen: this machine has no sound device, so nothing was played; the audio is in $wav_base"
    fi
    return 0
}

# --help comes from the host's own tables: printed once by this build's program, kept beside it,
# and shown from there without a Wine start or a display. With other arguments the host reads them
# all (an error among them is still said) and prints its help instead of running.
print_help() {
    local host="$build/host/FINALE.EXE" kept="$build/host/FINALE.EXE.help"
    if [ $# = 1 ] && [ "$kept" -nt "$host" ]; then cat "$kept"; return 0; fi
    lock_runs
    make_prefix
    local status=0 out server=0 t0 display=()
    start_server || server=$?
    if [ $server = 2 ] && keeper_alive; then
        read_display
        display=(DISPLAY="$session_display" XAUTHORITY="$session_auth")
    fi
    t0=$EPOCHREALTIME
    out=$(env -u DISPLAY -u XAUTHORITY "${display[@]}" wine "$host" "$@" --help </dev/null 9>&-) || status=$?
    if [ -n "${ORVO_HOST_TIMES:-}" ]; then echo "$t0 $EPOCHREALTIME" >>"$ORVO_HOST_TIMES"; fi
    # A desktop without a display must not serve the next run, which needs one.
    if [ ${#display[@]} = 0 ]; then wineserver -k </dev/null >/dev/null 2>&1 9>&- || true; fi
    unlock_runs
    if [ $# = 1 ] && [ $status = 0 ]; then printf '%s\n' "$out" >"$kept.new" && mv "$kept.new" "$kept"; fi
    [ -z "$out" ] || printf '%s\n' "$out"
    return $status
}

# The user's own X display answers: the interactive window goes there (on a Wayland desktop, X
# programs reach it through Xwayland, which names itself in DISPLAY).
user_display_answers() {
    [ -n "${DISPLAY:-}" ] || return 1
    install_packages x11-utils
    timeout 3 xdpyinfo </dev/null >/dev/null 2>&1 9>&-
}

# The host on the user's desktop: a wine server of its own for this run, since a server's desktop
# stays on the display it started with, ended with the run so that the next run starts its own.
on_user_display() {
    local status=0
    stop_session
    start_server || true
    "$@" <&0 9>&- &
    child=$!
    wait "$child" || status=$?
    child=""
    wineserver -k </dev/null >/dev/null 2>&1 9>&- || true
    return $status
}

play() {
    local arg interactive=0
    for arg in "$@"; do
        if [ "$arg" = --help ]; then print_help "$@"; return $?; fi
        [ "$arg" = --interactive ] && interactive=1
    done
    local desktop=0
    if [ $interactive = 1 ]; then
        if user_display_answers; then
            desktop=1
        else
            echo "no display: the window is on a virtual display; use screenshot to see it" >&2
        fi
    fi
    lock_runs
    make_prefix
    [ $desktop = 1 ] || start_session
    # The host takes the arguments as they are; audio it lists here, to be rendered on this side,
    # in a folder that goes when the run ends, however it ends.
    local status=0 started
    audio_folder=$(mktemp -d "$user_tmp/orvo-audio.XXXXXX")
    trap 'rm -rf "$audio_folder"' EXIT
    started=$EPOCHREALTIME
    if [ $desktop = 1 ]; then
        ORVO_AUDIO_FOLDER=$audio_folder on_user_display wine "$build/host/FINALE.EXE" "$@" || status=$?
    else
        ORVO_AUDIO_FOLDER=$audio_folder in_session wine "$build/host/FINALE.EXE" "$@" || status=$?
    fi
    if [ -n "${ORVO_HOST_TIMES:-}" ]; then echo "$started $EPOCHREALTIME" >>"$ORVO_HOST_TIMES"; fi
    unlock_runs
    render_and_listen "$audio_folder/jobs.txt"
    return $status
}

# ---- bench -----------------------------------------------------------------------------------

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }

# One row: the whole command's wall time and the host program's inside it, medians of $runs runs.
# Cold: no server, display or help text kept from an earlier run; warm: right after a run.
bench_row() {
    local what=$1 mode=$2 times whole="" host="" t0 t1 i
    shift 2
    times=$(mktemp)
    if [ "$mode" = warm ]; then ORVO_BUILD_DIR=$build "$here/run.sh" "$@" >/dev/null 2>&1 || true; fi
    for ((i = 0; i < runs; i++)); do
        if [ "$mode" = cold ]; then lock_runs; stop_session; rm -f "$build/host/FINALE.EXE.help"; unlock_runs; fi
        : >"$times"
        t0=$EPOCHREALTIME
        ORVO_BUILD_DIR=$build ORVO_HOST_TIMES=$times "$here/run.sh" "$@" >/dev/null 2>&1 || true
        t1=$EPOCHREALTIME
        whole+="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')"$'\n'
        [ -s "$times" ] && host+="$(awk '{ print $2 - $1 }' "$times")"$'\n'
    done
    rm -f "$times"
    local w h
    w=$(median <<<"$whole")
    h=$(grep . <<<"$host" | median || true)
    if [ -n "$h" ]; then
        printf '%-62s %7.2f s %7.2f s %7.1f\n' "$what" "$w" "$h" "$(awk -v w="$w" -v h="$h" 'BEGIN { print w / h }')"
    else
        printf '%-62s %7.2f s %9s %7s  (the kept text: no host program)\n' "$what" "$w" "-" "-"
    fi
}

bench_run_command() {
    local scores=${ORVO_SCORES_DIR:-$here/../shared/scores} score
    score=$(cd "$scores" 2>/dev/null && pwd)/schumann_robert-opus41no1-movement1.xml
    runs=7
    [ "$1" = 1 ] && runs=3
    echo
    echo "The run command as a user waits for it: the whole ./run.sh command and, inside it, the host"
    echo "program (wine FINALE.EXE), medians of $runs runs. Cold: no wine server, display or help text kept"
    echo "from an earlier run; warm: right after one."
    printf '%-62s %9s %9s %7s\n' "" "whole" "host" "ratio"
    if [ -f "$score" ]; then
        bench_row "./run.sh play ${score##*/}, cold" cold play "$score"
        bench_row "./run.sh play ${score##*/}, warm" warm play "$score"
    else
        echo "no score at $score: the play rows are left out"
    fi
    bench_row "./run.sh play --help, cold" cold play --help
    bench_row "./run.sh play --help, warm" warm play --help
}

case "${1:-}" in
play|demo)
    shift
    install_packages
    build_quietly "$build/host/FINALE.EXE" play_host
    wine_env
    status=0
    play "$@" || status=$?
    exit $status
    ;;
test)
    install_packages $audio_packages x11-utils
    build_targets
    wine_env
    lock_runs
    make_prefix
    # The tests start from a server and a display of their own.
    stop_session
    shift
    cd "$build" && in_display ctest --output-on-failure "$@"
    ;;
soak)
    # ./run.sh soak STEPS [SEED]: random use of the real dialog; a failure prints the seed and
    # step that replay it.
    shift
    install_packages
    build_quietly "$build/soak/FINALE.EXE" soak_host
    wine_env
    lock_runs
    make_prefix
    start_session
    cd "$build/soak" && in_session wine FINALE.EXE "$@"
    ;;
fuzz-import)
    # ./run.sh fuzz-import COUNT [SEED]: mutants of scores imported in one process; one that ends
    # in anything but a document or one clear error prints the seed and index that replay it.
    [ $# -ge 2 ] || { echo "usage: $0 fuzz-import COUNT [SEED]" >&2; exit 2; }
    install_packages
    build_quietly "$build/import_fuzz.exe" import_fuzz
    wine_env
    shift
    wine "$build/import_fuzz.exe" "$@"
    ;;
package)
    install_packages
    build_quietly "$build/Plug-ins/orvoplayback9798.fxt" orvoplayback
    if ! log=$(cd "$build" && cpack -G ZIP --config CPackConfig.cmake 2>&1); then echo "$log" >&2; exit 1; fi
    sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$log"
    ;;
bench)
    shift
    part="" quick=0 help=0 previous=""
    for arg in "$@"; do
        case $arg in --quick) quick=1 ;; --help) help=1 ;; esac
        [ "$previous" = --part ] && part=$arg
        previous=$arg
    done
    install_packages
    build_quietly "$build/bench/FINALE.EXE" bench_host play_host
    wine_env
    lock_runs
    make_prefix
    start_session
    # The host's own parts, and its check of every option; the run command's part is measured here.
    cd "$build/bench"
    in_session wine FINALE.EXE "$@"
    cd "$here"
    unlock_runs
    if [ $help = 0 ] && { [ -z "$part" ] || [ "$part" = run ]; }; then bench_run_command $quick; fi
    ;;
"")
    echo "run.sh: no command given" >&2
    echo "usage: $0 play [SCORE] [OPTIONS] | demo | test [CTEST OPTIONS] | soak STEPS [SEED] | fuzz-import COUNT [SEED] | package | bench" >&2
    exit 2
    ;;
*)
    echo "run.sh: $1: unknown command" >&2
    echo "usage: $0 play [SCORE] [OPTIONS] | demo | test [CTEST OPTIONS] | soak STEPS [SEED] | fuzz-import COUNT [SEED] | package | bench" >&2
    exit 2
    ;;
esac
