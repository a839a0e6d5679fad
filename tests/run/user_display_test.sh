#!/usr/bin/env bash
# The interactive window reaches the user's desktop: an X server of this test's own stands for it.
# With DISPLAY naming it, ./run.sh play --interactive opens the host's window there and on no
# virtual display, and the window goes when the run ends. (Without a display that answers, the
# run command refuses --interactive; run_command_test.sh holds that.) The runs use a copy of the
# build's prefix, so that their server, display and registry are apart from the tests' own.
#   user_display_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source=$1 build=$2
run_pid=""
test_cleanup() { [ -n "$run_pid" ] && kill -TERM "$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null; }
. "$source/tests/support/shell_test.sh"
begin_shell_test user-display-test "$source" "$build"
unset WAYLAND_DISPLAY

# The host's main window on a display, by its caption.
host_window_on() {
    DISPLAY=$1 xwininfo -root -tree 2>/dev/null | grep -q '"Sample for Orvo Playback - Stand-in host"'
}

# Waits until the run's host window is on that display, or the run has ended.
wait_for_window() {
    for _ in $(seq 600); do
        host_window_on "$1" && return 0
        kill -0 "$run_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

end_run() {
    kill -TERM "$run_pid" 2>/dev/null
    wait "$run_pid" 2>/dev/null
    run_pid=""
}

# The desktop: an X server on a display number it picks itself.
start_desktop
user=$desktop_display
[ -n "$user" ] || { echo "the desktop's X server did not start"; exit 1; }

# On the desktop: the window is there, and the run said nothing but that, with no sound server, its
# plays are not heard, in the words of a run by hand.
PULSE_SERVER=unix:$work/no-server DISPLAY=$user timeout 120 "$run" play "$sample" --interactive \
    >"$work/desktop.out" 2>"$work/desktop.err" &
run_pid=$!
if wait_for_window "$user"; then
    for kept in "$prefix-session"/slot-*/display; do
        [ -s "$kept" ] || continue
        read -r virtual <"$kept"
        host_window_on "$virtual" && fail "the window is on the virtual display $virtual too"
    done
    [ -s "$work/desktop.err" ] && fail "the run on a desktop said '$(cat "$work/desktop.err")'"
    for _ in $(seq 100); do [ -s "$work/desktop.out" ] && break; sleep 0.05; done
    [ "$(cat "$work/desktop.out")" = "no sound server: the plays are not heard; start PulseAudio or PipeWire to hear them" ] ||
        fail "with no sound server, the run by hand said '$(cat "$work/desktop.out")'"
else
    fail "no host window on the desktop $user: $(cat "$work/desktop.out" "$work/desktop.err")"
fi
end_run
host_window_on "$user" && fail "the window stayed on the desktop after the run ended"

end_shell_test ok
