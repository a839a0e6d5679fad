# Sourced: a sound server of the caller's own, whose only speaker is a null sink "orvo" and whose
# monitor "orvo.monitor" records what it plays: its own runtime folder and socket, started and
# ended by its process id, apart from any server of the user's.
#   start_null_sink FOLDER   sets null_sink_pid and exports PULSE_SERVER; false, with the server's
#                            own last words in null_sink_why, when it does not answer
#   stop_null_sink
null_sink_pid=""
null_sink_why=""

start_null_sink() {
    local folder=$1
    mkdir -p "$folder"
    chmod 700 "$folder"
    XDG_RUNTIME_DIR=$folder HOME=$folder pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --disable-shm=yes --log-target=stderr \
        -L "module-null-sink sink_name=orvo" \
        -L "module-native-protocol-unix socket=$folder/native auth-anonymous=1" \
        </dev/null >/dev/null 2>"$folder/server.log" 9>&- &
    null_sink_pid=$!
    export PULSE_SERVER=unix:$folder/native
    for _ in $(seq 100); do
        if pactl info >/dev/null 2>&1 </dev/null; then return 0; fi
        kill -0 "$null_sink_pid" 2>/dev/null || break
        sleep 0.05
    done
    null_sink_why="the sound server did not answer on $folder/native: $(tail -n 3 "$folder/server.log" | tr '\n' ' ')"
    [ -x "$(command -v pulseaudio)" ] || null_sink_why="pulseaudio is not installed"
    stop_null_sink
    return 1
}

stop_null_sink() {
    [ -n "$null_sink_pid" ] || return 0
    kill -TERM "$null_sink_pid" 2>/dev/null
    wait "$null_sink_pid" 2>/dev/null
    null_sink_pid=""
}
