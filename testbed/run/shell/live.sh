# shellcheck shell=bash
# Sourced by run.sh: each play heard as it is asked. A resident player on the Linux side
# (testbed/listen/live_player.cpp) keeps the sound server's stream open with the font loaded; the
# host names each play's MIDI file to it over a pipe in the run's own folder. It is this shell's
# child, ends with it however it ends, and is never left behind.

live_player="$build/live/orvo-live"
live_pid=""
sound_font=${ORVO_SOUND_FONT:-/usr/share/sounds/sf3/FluidR3Mono_GM.sf3}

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

# start_live FOLDER: the player, its pipe and state in FOLDER; ORVO_LIVE_FOLDER names it to the
# host, or is "none" when there is no sound server or no font, which the host then says.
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
    export ORVO_LIVE_FOLDER=none
}

stop_live() {
    [ -n "$live_pid" ] || return 0
    kill -TERM "$live_pid" 2>/dev/null || true
    wait "$live_pid" 2>/dev/null || true
    live_pid=""
}
