# shellcheck shell=bash
# Sourced by run.sh: Wine with the build's own prefix, and the session of each slot that runs take
# (slots.sh): a wine server and a virtual display kept between runs, or the user's own display for
# a window by hand; and the build's programs as children that end with the run however it ends.

# Wine with the build's own prefix (ORVO_WINEPREFIX names another), and the folder beside it that
# holds its slots; each slot's prefix and session are set when a run takes it.
wine_env() {
    base_prefix=${ORVO_WINEPREFIX:-$build/wineprefix}
    pool=$base_prefix-session
    export WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEDEBUG="${WINEDEBUG:--all}"
    # Wine keeps its server's socket under TMPDIR: one place for every run, whatever the caller's
    # TMPDIR, or a run could start a second server on the same prefix and registry.
    export TMPDIR=/tmp
    # Wine takes file names in the locale's character set: in the C locale of a bare machine a
    # name outside ASCII would reach no file.
    [ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
    [ -d "$pool" ] || mkdir -p "$pool"
}

# ---- the kept session of a slot: a wine server and a virtual display --------------------------------
# The server is Wine's own persistent one (wineserver -p N): it ends N seconds after its last
# program. A keeper (display_keeper.sh) holds the display for as long as that server lives and no
# run holds the slot. Both are started in sessions of their own, so that Ctrl-C or a timeout that
# ends a run leaves them to serve the next one. The server's desktop stays on the display of the
# program that started it, so a server without the keeper's display is never used for a run that
# needs one.

keeper_script="$here/testbed/run/shell/display_keeper.sh"

# The keeper that holds the display, if it is still there. Read without a program started: a run
# asks it every time.
keeper_alive() {
    local pid words=()
    [ -s "$session/display" ] && [ -f "$session/keeper" ] && read -r pid <"$session/keeper" && [ -n "$pid" ] &&
        [ -r "/proc/$pid/cmdline" ] && mapfile -d '' words <"/proc/$pid/cmdline" 2>/dev/null &&
        [[ ${words[1]:-} == */display_keeper.sh ]]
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

# The slot's kept server and display, started when they are not there; the run holds the slot, so
# neither ends under it.
start_session() {
    local status=0
    start_server || status=$?
    if ! keeper_alive; then
        # A server that something else left, without the keeper's display.
        if [ $status = 2 ]; then
            stop_session
            start_server || true
        fi
        start_keeper
        status=0
    fi
    read_display
    # Wine's helpers (its services, the desktop) start with the first program of a server and
    # outlive it, holding that program's output open: a throwaway program starts them, on the
    # display.
    [ $status = 2 ] || DISPLAY=$session_display XAUTHORITY=$session_auth wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- ||
        true
}

start_keeper() {
    local keeper
    rm -f "$session/display"
    setsid "$keeper_script" "$session" </dev/null >/dev/null 2>&1 9>&- &
    keeper=$!
    echo "$keeper" >"$session/keeper"
    # As long as the keeper lives, its display is coming (display_keeper.sh bounds the wait).
    for _ in $(seq 3500); do
        [ -s "$session/display" ] && return 0
        kill -0 "$keeper" 2>/dev/null || break
        sleep 0.02
    done
    say "the virtual display cannot be started"
    exit 1
}

# Ends the slot's kept server and its display, for a run that must start from nothing.
stop_session() {
    wineserver -k </dev/null >/dev/null 2>&1 9>&- || true
    local pid
    pid=$(cat "$session/keeper" 2>/dev/null) || pid=""
    if [ -n "$pid" ] && grep -qa display_keeper "/proc/$pid/cmdline" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 250); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.02
        done
    fi
    rm -f "$session/display" "$session/keeper"
}

# A program of the build as a child that a signal to this script ends too, and that ends by
# itself when this script is killed outright (setpriv --pdeathsig: the signal comes when its parent
# goes). Its pid is kept while it runs, so that the next run of the slot can wait for it; the file
# is emptied after, without a program started.
child=""
as_child() {
    local status=0
    setpriv --pdeathsig TERM "$@" <&0 9>&- &
    child=$!
    echo "$child" >"$session/host"
    wait "$child" || status=$?
    : >"$session/host"
    child=""
    return $status
}
in_session() { DISPLAY=$session_display XAUTHORITY=$session_auth as_child "$@"; }
# What else a run started ends with it, where the part that starts it is sourced (live.sh, scores.sh).
on_signal() {
    local stop
    for stop in stop_live stop_scores; do ! declare -F "$stop" >/dev/null || "$stop"; done
    if [ -n "$child" ]; then
        kill -TERM "$child" 2>/dev/null || true
        wait "$child" 2>/dev/null || true
        : >"$session/host"
    fi
    exit "$1"
}
trap 'on_signal 130' INT
trap 'on_signal 143' TERM
trap 'on_signal 129' HUP

# ---- the user's own display ----------------------------------------------------------------------

# The user's own X display answers: the interactive window goes there (on a Wayland desktop, X
# programs reach it through Xwayland, which names itself in DISPLAY). Without one, the run ends
# before the host opens any window.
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
