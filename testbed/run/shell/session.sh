# shellcheck shell=bash
# Sourced by run.sh: Wine with the build's own prefix, the runs' turns on it, and the session they
# share: a wine server and a virtual display kept between runs, or the user's own display for a
# window by hand; and the build's programs as children that end with the run however it ends.

# Wine with the build's own prefix, and the folder where its runs keep what they share: their lock,
# the kept display, the host that runs and each run's own folder.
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
    # The folders of runs that were killed.
    local folder
    for folder in "$session"/run.*; do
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

# ---- the kept session: a wine server and a virtual display ----------------------------------------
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
    stop_live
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

# The tests' own display and server, as ever: a fresh one for the whole run, ended after it. Wine's
# helper processes outlive the first program and would hold its output pipe open, so a throwaway
# program starts them first.
in_display() {
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c \
        'wineserver -p"$1"; wine cmd /c exit >/dev/null 2>&1; shift; "$@"; status=$?; wineserver -k; exit $status' \
        in_display "$kept_for" "$@" 9>&-
}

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
