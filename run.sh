#!/usr/bin/env bash
# What a developer does with this project on a Debian machine; `./run.sh help` lists the commands.
# Each command installs the packages it needs when they are missing, builds only what it runs and
# then hands its arguments, as they are, to the program that reads them.
#
# Runs of play, soak, bench and fuzz-import share one wine server and one virtual display, kept for
# ORVO_KEEP_SECONDS (30) after the last program ends, and take their turns: they share the Wine
# prefix's registry. ORVO_BUILD_DIR names another build folder; ORVO_WINEPREFIX another prefix for
# the runs (the tests use a copy); ORVO_SCORES_DIR the shared scores (../shared/scores);
# ORVO_HOST_TIMES a file that each play appends the host program's start and end to (the bench
# reads it); ORVO_SOUND_FONT the sound font that --live plays with. The package tool's and the
# build's output go to build/logs/.
set -euo pipefail

# A script that ignores SIGINT hands that on, and a shell cannot trap a signal ignored at its
# start; Wine still ends its program on one, with status 0. So the run restores the default, and a
# run cut short says so in its status.
if [ "$(trap -p INT)" = "trap -- '' SIGINT" ]; then exec env --default-signal=INT "$0" "$@"; fi

here=$(cd "$(dirname "$0")" && pwd)
build=${ORVO_BUILD_DIR:-$here/build}
logs=$build/logs
kept_for=${ORVO_KEEP_SECONDS:-30}

usage_text="usage: ./run.sh COMMAND [ARGUMENTS]
  play [SCORE] [OPTIONS]    open a MusicXML score in the stand-in host and work the plug-in's
                            dialog with the actions given (play --help lists the options); with
                            no score, the sample score and one play of every scope
  demo [OPTIONS]            the same as play
  test [CTEST OPTIONS]      build everything and run every test under Wine in a virtual display
  soak STEPS [SEED]         random use of the real dialog, invariants checked at every step
  fuzz-import COUNT [SEED]  broken and hostile scores imported, each to a document or one error
  package                   pack build/orvoplayback9798-VERSION-win32.zip for Windows users
  bench [--quick] [--part play|lists|memory|import|run]
                            what a Play costs, the run command as a user waits for it, and
                            the time until a play is heard (part run)"

say() { echo "run.sh: $*" >&2; }
usage_error() {
    say "$1"
    echo "$usage_text" >&2
    exit 2
}

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# ---- the preparing step: packages, build, Wine ---------------------------------------------------

build_packages="g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev cmake make googletest
                wine wine32:i386 xvfb xauth x11-utils fonts-wine fonts-liberation libz-mingw-w64-dev"
# What rendering a play to audio needs: a synthesizer, a General MIDI sound font, and sox.
audio_packages="fluidsynth fluidr3mono-gm-soundfont sox"
# What sounding plays as they are asked needs: the synthesizer's library and a native compiler for
# the resident player, the same sound font, and the sound server's client tools; the tests start a
# sound server of their own.
live_packages="g++ pkg-config libfluidsynth-dev fluidr3mono-gm-soundfont pulseaudio-utils"
live_test_packages="$live_packages pulseaudio python3 python3-xlib"
sound_font=${ORVO_SOUND_FONT:-/usr/share/sounds/sf3/FluidR3Mono_GM.sf3}

# step_failed WHAT LOG: the step's end of its log, and where the rest is.
step_failed() {
    say "$1 failed; its full output is in $2, which ends:"
    tail -n 20 "$2" >&2
    exit 1
}

# install_packages PURPOSE PACKAGE...: those that are missing, with one line saying so; the
# package tool's own words go to the log.
install_packages() {
    local purpose=$1 states missing=() p
    shift
    # One query for all of them first: this runs before every command.
    if states=$(dpkg-query -W -f='${db:Status-Abbrev}\n' "$@" 2>/dev/null) && ! grep -qv '^ii' <<<"$states"; then
        return 0
    fi
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} = 0 ] && return 0
    mkdir -p "$logs"
    local log=$logs/install.log
    say "installing ${#missing[@]} packages for $purpose (log: $log)"
    {
        echo "== $(date) installing: ${missing[*]}"
        if ! dpkg --print-foreign-architectures | grep -qx i386; then as_root dpkg --add-architecture i386; fi
        as_root apt-get update -q &&
            as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    } >>"$log" 2>&1 </dev/null || step_failed "installing ${#missing[@]} packages for $purpose" "$log"
}

# build TARGET...: configured once, and built only when a source is newer than the last build of
# these targets (or of everything), so that a run that changes only its actions waits for no build
# check; no target builds everything. Quiet but for one line, its output in the log.
build() {
    local stamp="$build/.built-${*:-all}" all="$build/.built-all" log=$logs/build.log mark t targets=()
    stamp=${stamp// /-}
    local newer=("$here/CMakeLists.txt" "$here/cmake" "$here/plugin" "$here/testbed" "$here/tests" "$here/packaging"
                 "$here/LICENSE")
    for mark in "$stamp" "$all"; do
        if [ -f "$mark" ] && [ -z "$(find "${newer[@]}" -newer "$mark" -print -quit)" ]; then return 0; fi
    done
    mkdir -p "$logs"
    : >"$log"
    if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/Makefile" ]; then
        say "configuring the build in $build (log: $log)"
        cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-i686-mingw.cmake" \
              -DCMAKE_BUILD_TYPE=Release >>"$log" 2>&1 </dev/null || step_failed "configuring the build" "$log"
    fi
    for t in "$@"; do targets+=(--target "$t"); done
    # Marked before the build: a source saved while it runs is newer than the mark.
    mark=$(mktemp "$build/.building.XXXXXX")
    say "building ${*:-everything} (log: $log)"
    if ! cmake --build "$build" -j "$(nproc)" "${targets[@]}" >>"$log" 2>&1 </dev/null; then
        rm -f "$mark"
        step_failed "building ${*:-everything}" "$log"
    fi
    mv -f "$mark" "$stamp"
}

check_keep_seconds() {
    if ! [[ $kept_for =~ ^[0-9]{1,5}$ ]] || [ "$((10#$kept_for))" -gt 86400 ]; then
        say "ORVO_KEEP_SECONDS: expected a whole number of seconds from 0 to 86400, got \"$kept_for\""
        exit 2
    fi
    kept_for=$((10#$kept_for))
}

# prepare "MORE PACKAGES" [TARGET...]: what every command does first: the build's packages and any
# more it needs, its targets built, and Wine with the build's own prefix.
prepare() {
    local more=$1
    shift
    check_keep_seconds
    # shellcheck disable=SC2086
    install_packages "the build" $build_packages $more
    build "$@"
    wine_env
}

# Wine with the build's own prefix, and the folder where its runs keep what they share: their lock,
# the kept display, the host that runs and each run's audio.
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
# run that is killed never leaves it held; its host ends with it (see in_session), and the next run
# waits for that.
lock_runs() {
    exec 9>"$session/lock"
    if ! flock -n 9; then
        say "waiting for the other run of this build to end"
        flock 9
    fi
    local pid
    pid=$(cat "$session/host" 2>/dev/null) || pid=""
    if [ -n "$pid" ] && grep -qa 'FINALE\|\.exe' "/proc/$pid/cmdline" 2>/dev/null; then
        say "waiting for the host of a run that was killed to end"
        while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
    fi
    rm -f "$session/host"
    # The audio folders of runs that were killed.
    local folder
    for folder in "$session"/audio.*; do
        [ -d "$folder" ] && ! kill -0 "${folder##*.}" 2>/dev/null && rm -rf "$folder"
    done
    return 0
}
unlock_runs() { exec 9>&-; }

# The prefix, created once and quietly, with the server it needs already started, so that no
# program's output ever goes to a server that Wine would start on its own.
make_prefix() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        say "creating the Wine prefix $WINEPREFIX"
        wineserver -p"$kept_for" </dev/null >/dev/null 2>&1 9>&- || true
        env -u DISPLAY wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
        # Without a window manager, Wine would wait on every hidden window for one to answer. A
        # crash prints its backtrace and ends the program instead of waiting in a dialog.
        if ! { wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f &&
               wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f; } \
             </dev/null >/dev/null 2>&1 9>&-; then
            say "the Wine prefix $WINEPREFIX cannot be set up"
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
    *) say "the wine server of $WINEPREFIX cannot be started"; exit 1 ;;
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
    say "the virtual display cannot be started"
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

# A program of the build as a child that a signal to this script ends too, and that ends by
# itself when this script is killed outright (setpriv --pdeathsig: the signal comes when its parent
# goes). Its pid is kept while it runs, so that the next run can wait for it.
child=""
as_child() {
    local status=0
    setpriv --pdeathsig TERM "$@" <&0 9>&- &
    child=$!
    echo "$child" >"$session/host"
    wait "$child" || status=$?
    rm -f "$session/host"
    child=""
    return $status
}
in_session() { DISPLAY=$session_display XAUTHORITY=$session_auth as_child "$@"; }
on_signal() {
    [ "$(type -t stop_live)" = function ] && stop_live
    if [ -n "$child" ]; then
        kill -TERM "$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
        rm -f "$session/host"
    fi
    exit "$1"
}
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap 'on_signal 129' HUP

# run_in_session PROGRAM [ARGUMENT...]: a program of the build in the kept session, in its turn.
run_in_session() {
    local status=0
    lock_runs
    make_prefix
    start_session
    in_session wine "$@" || status=$?
    unlock_runs
    return $status
}

# The tests' own display and server, as ever: a fresh one for the whole run, ended after it. Wine's
# helper processes outlive the first program and would hold its output pipe open, so a throwaway
# program starts them first.
in_display() {
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c \
        'wineserver -p"$1"; wine cmd /c exit >/dev/null 2>&1; shift; "$@"; status=$?; wineserver -k; exit $status' \
        in_display "$kept_for" "$@" 9>&-
}

# ---- what the shell must know of the programs' arguments -------------------------------------
# The programs read their own arguments and are the judges of them. The run command must know two
# things before the host starts, because they decide the display it gets: whether the run only
# asks for --help (no display at all) or is --interactive (the user's own); and of the bench,
# whether its run-command rows are asked for, and how many runs they take. These are read here and
# nowhere else; options before "--" only.

# host_wants ARGUMENT...: help, interactive or run.
host_wants() {
    local arg wants=run
    for arg in "$@"; do
        case $arg in
        --) break ;;
        --help) echo help; return ;;
        --interactive) wants=interactive ;;
        esac
    done
    echo $wants
}

# bench_wants ARGUMENT...: how many runs the run command's rows take (7, or 3 with --quick), or 0
# when they are not asked for.
bench_wants() {
    local arg previous="" part="" runs=7
    for arg in "$@"; do
        case $arg in --quick) runs=3 ;; --help) echo 0; return ;; esac
        [ "$previous" = --part ] && part=$arg
        previous=$arg
    done
    if [ -z "$part" ] || [ "$part" = run ]; then echo $runs; else echo 0; fi
}

# ---- play ------------------------------------------------------------------------------------

host_exe="$build/host/FINALE.EXE"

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
    # shellcheck disable=SC2086
    install_packages "audio" $audio_packages
    [ -d /dev/snd ] && ls /dev/snd/pcmC*p >/dev/null 2>&1 && sound=1
    while IFS=$'\t' read -r kind midi wav end; do
        [ "$kind" = render ] || continue
        "$here/testbed/listen/midi_to_wav.sh" "$midi" "$wav" "$end"
        echo "wav: $wav ($(soxi -D "$wav") s)"
        if [ $listen = 1 ] && [ $sound = 1 ]; then
            install_packages "listening" alsa-utils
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
play_help() {
    local kept="$host_exe.help"
    if [ "$*" = --help ] && [ "$kept" -nt "$host_exe" ]; then cat "$kept"; return 0; fi
    lock_runs
    make_prefix
    local status=0 out server=0 t0 display=()
    start_server || server=$?
    if [ $server = 2 ] && keeper_alive; then
        read_display
        display=(DISPLAY="$session_display" XAUTHORITY="$session_auth")
    fi
    t0=$EPOCHREALTIME
    out=$(env -u DISPLAY -u XAUTHORITY "${display[@]}" wine "$host_exe" "$@" </dev/null 9>&-) || status=$?
    if [ -n "${ORVO_HOST_TIMES:-}" ]; then echo "$t0 $EPOCHREALTIME" >>"$ORVO_HOST_TIMES"; fi
    # A desktop without a display must not serve the next run, which needs one.
    if [ ${#display[@]} = 0 ]; then wineserver -k </dev/null >/dev/null 2>&1 9>&- || true; fi
    unlock_runs
    if [ "$*" = --help ] && [ $status = 0 ]; then printf '%s\n' "$out" >"$kept.new" && mv "$kept.new" "$kept"; fi
    [ -z "$out" ] || printf '%s\n' "$out"
    return $status
}

# The user's own X display answers: the interactive window goes there (on a Wayland desktop, X
# programs reach it through Xwayland, which names itself in DISPLAY). Without one, nothing starts.
check_user_display() {
    local why
    if [ -z "${DISPLAY:-}" ]; then
        why="DISPLAY is not set"
    elif timeout 3 xdpyinfo </dev/null >/dev/null 2>&1 9>&-; then
        return 0
    else
        why="no X display answers at DISPLAY=$DISPLAY"
    fi
    say "--interactive needs a display, and $why; without one, a script's screenshot shows the window: --do \"...; screenshot FILE.png\""
    exit 2
}

# The host on the user's desktop: a wine server of its own for this run, since a server's desktop
# stays on the display it started with, ended with the run so that the next run starts its own.
on_user_display() {
    local status=0
    stop_session
    start_server || true
    as_child "$@" || status=$?
    wineserver -k </dev/null >/dev/null 2>&1 9>&- || true
    return $status
}

play_host() {
    local wants
    wants=$(host_wants "$@")
    if [ "$wants" = help ]; then play_help "$@"; return; fi
    [ "$wants" = interactive ] && check_user_display
    lock_runs
    make_prefix
    [ "$wants" = interactive ] || start_session
    # The host takes the arguments as they are; audio it lists here, to be rendered on this side,
    # in a folder of this run's that goes when the run ends, or with the next run when this one
    # was killed.
    local status=0 started
    audio_folder=$session/audio.$$
    rm -rf "$audio_folder"
    mkdir "$audio_folder"
    trap 'stop_live; rm -rf "$audio_folder"' EXIT
    unset ORVO_LIVE_FOLDER
    if live_wanted "$@"; then start_live "$audio_folder"; fi
    started=$EPOCHREALTIME
    if [ "$wants" = interactive ]; then
        ORVO_AUDIO_FOLDER=$audio_folder on_user_display wine "$host_exe" "$@" || status=$?
    else
        ORVO_AUDIO_FOLDER=$audio_folder in_session wine "$host_exe" "$@" || status=$?
    fi
    if [ -n "${ORVO_HOST_TIMES:-}" ]; then echo "$started $EPOCHREALTIME" >>"$ORVO_HOST_TIMES"; fi
    stop_live
    unlock_runs
    render_and_listen "$audio_folder/jobs.txt"
    return $status
}

# ---- live: each play heard as it is asked ---------------------------------------------------
# A resident player on the Linux side (testbed/listen/live_player.cpp) keeps the sound server's stream
# open with the font loaded; the host names each play's MIDI file to it over a pipe in the run's
# audio folder. It is this shell's child, ends with it however it ends, and is never left behind.

live_player="$build/live/orvo-live"
live_pid=""
no_sound_line="no sound server: the play is written to the MIDI only; start PulseAudio or PipeWire, or leave out --live"

# --live, or --interactive, where a person listens.
live_wanted() {
    local arg
    for arg in "$@"; do
        case $arg in --) break ;; --live | --interactive) return 0 ;; esac
    done
    return 1
}

# The native player, a program of this machine's own, not of the cross build.
build_live() {
    local source="$here/testbed/listen/live_player.cpp" log=$logs/build.log
    [ -x "$live_player" ] && [ "$live_player" -nt "$source" ] && return 0
    mkdir -p "$build/live" "$logs"
    say "building the live player (log: $log)"
    # shellcheck disable=SC2046
    g++ -O2 -Wall -o "$live_player.new" "$source" $(pkg-config --cflags --libs fluidsynth) >>"$log" 2>&1 </dev/null ||
        step_failed "building the live player" "$log"
    mv -f "$live_player.new" "$live_player"
}

# start_live FOLDER: the player, its pipe and state in FOLDER; ORVO_LIVE_FOLDER tells the host, or
# is "none", with the one line, when there is no sound server or no font.
start_live() {
    local folder=$1
    mkfifo "$folder/live.fifo"
    "$live_player" "$sound_font" "$folder" </dev/null 2>"$folder/live.err" 9>&- &
    live_pid=$!
    for _ in $(seq 250); do
        if [ -f "$folder/live.state" ]; then export ORVO_LIVE_FOLDER=$folder; return 0; fi
        kill -0 "$live_pid" 2>/dev/null || break
        sleep 0.02
    done
    stop_live
    echo "$no_sound_line"
    export ORVO_LIVE_FOLDER=none
}

stop_live() {
    [ -n "$live_pid" ] || return 0
    kill -TERM "$live_pid" 2>/dev/null || true
    wait "$live_pid" 2>/dev/null || true
    live_pid=""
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
        if [ "$mode" = cold ]; then lock_runs; stop_session; rm -f "$host_exe.help"; unlock_runs; fi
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
    local score=$1
    echo
    echo "The run command as a user waits for it: the whole ./run.sh command and, inside it, the host"
    echo "program (wine FINALE.EXE), medians of $runs runs. Cold: no wine server, display or help text kept"
    echo "from an earlier run; warm: right after one."
    printf '%-62s %9s %9s %7s\n' "" "whole" "host" "ratio"
    bench_row "./run.sh play ${score##*/}, cold" cold play "$score"
    bench_row "./run.sh play ${score##*/}, warm" warm play "$score"
    bench_row "./run.sh play --help, cold" cold play --help
    bench_row "./run.sh play --help, warm" warm play --help
}

# The time from a play's line to its first sound above silence on the monitor of a null sink of a
# sound server of the bench's own, each of 5 plays in one run (the player warm after its first).
bench_live() {
    local folder log i actions="scope full; start 1; stop 1"
    echo
    echo "A play heard (--live): from the play's line on the run's output to its first sound above silence"
    echo "(-40 dB) on a private null sink's monitor, as recorded there; median of 5 plays in one run."
    # shellcheck disable=SC2086
    install_packages "the live latency" $live_test_packages
    build_live
    folder=$(mktemp -d)
    (
        . "$here/testbed/listen/null_sink.sh"
        if ! start_null_sink "$folder/sound"; then
            printf '%-62s %9s  (%s)\n' "play line to sound" "-" "$null_sink_why"
            exit 0
        fi
        for i in 1 2 3 4 5; do actions+="; play; wait end; wait 2"; done
        log=$folder/probe.log
        python3 "$here/testbed/listen/sound_probe.py" orvo.monitor -- env ORVO_BUILD_DIR="$build" "$here/run.sh" play \
            "$here/testbed/sample/sample-score.musicxml" --live --do "$actions" >"$log" 2>/dev/null || true
        stop_null_sink
        awk '$2 == "line" && $3 == "play" { line = $1 } $2 == "sound" && line != "" { print $1 - line; line = "" }' \
            "$log" >"$folder/latencies"
        if [ "$(wc -l <"$folder/latencies")" = 5 ]; then
            printf '%-62s %7.3f s  (each: %s)\n' "play line to sound, median of 5" "$(median <"$folder/latencies")" \
                "$(awk '{ printf "%.3f ", $1 }' "$folder/latencies")"
        else
            printf '%-62s %9s  (%s plays heard of 5; the probe wrote: %s)\n' "play line to sound" "-" \
                "$(wc -l <"$folder/latencies")" "$(tr '\n' ' ' <"$log" | cut -c1-200)"
        fi
    )
    rm -rf "$folder"
}

# ---- the commands ----------------------------------------------------------------------------

command_play() {
    local more=""
    live_wanted "$@" && more=$live_packages
    prepare "$more" play_host
    if live_wanted "$@"; then build_live; fi
    play_host "$@"
}

command_demo() { command_play "$@"; }

command_test() {
    prepare "$audio_packages $live_test_packages"
    build_live
    lock_runs
    make_prefix
    # The tests start from a server and a display of their own.
    stop_session
    cd "$build" && in_display ctest --output-on-failure "$@"
}

# A failure prints the seed and step that replay it.
command_soak() {
    prepare "" soak_host
    cd "$build/soak"
    run_in_session FINALE.EXE "$@"
}

# Mutants of scores imported in one process; one that ends in anything but a document or one
# clear error prints the seed and index that replay it.
command_fuzz_import() {
    prepare "" import_fuzz
    run_in_session "$build/import_fuzz.exe" "$@"
}

command_package() {
    prepare "" orvoplayback
    local log=$logs/package.log
    (cd "$build" && cpack -G ZIP --config CPackConfig.cmake) >"$log" 2>&1 </dev/null || step_failed "packing" "$log"
    sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$log"
}

# The host's own parts, and its check of every option; the run command's part is measured here.
command_bench() {
    local scores=${ORVO_SCORES_DIR:-$here/../shared/scores} score
    score=$scores/schumann_robert-opus41no1-movement1.xml
    runs=$(bench_wants "$@")
    if [ "$runs" != 0 ] && [ ! -f "$score" ]; then
        local missing="no $scores"
        [ -d "$scores" ] && missing="$scores holds no ${score##*/}"
        say "bench: $missing, the shared score the run command's rows play; set ORVO_SCORES_DIR to the shared scores' folder, or leave those rows out with --part play|lists|memory"
        exit 1
    fi
    [ "$runs" = 0 ] || score="$(cd "${score%/*}" && pwd)/${score##*/}"
    prepare "" bench_host play_host
    cd "$build/bench"
    run_in_session FINALE.EXE "$@"
    [ "$runs" = 0 ] || { bench_run_command "$score"; bench_live; }
}

case "${1:-}" in
"") usage_error "no command given" ;;
play | demo | test | soak | fuzz-import | package | bench)
    name=command_${1//-/_}
    shift
    "$name" "$@"
    ;;
help | --help | -h) echo "$usage_text" ;;
*) usage_error "$1: unknown command" ;;
esac
