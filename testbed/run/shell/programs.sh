# shellcheck shell=bash
# Sourced by run.sh: the build's programs run in the session, each of them saying what its run
# needs (testbed/run/run_needs.h), so that the shell reads none of their arguments. Before its run
# a program asks for what the shell must give it first: it ends at once with status 3, having
# written its needs in the run's own folder, and starts again with ORVO_RUN_GIVEN naming what it
# was given. After its run, what it left for the shell is in the same file.

asks_status=3
run_folder=""
# Where each start of the host appends its start and end, for a play (ORVO_HOST_TIMES).
host_times=""
# Given again only by this shell, never by the caller's environment.
unset ORVO_RUN_FOLDER ORVO_RUN_GIVEN ORVO_RUN_KEEP ORVO_LIVE_FOLDER ORVO_LIVE_WHY ORVO_RUN_ARGUMENTS ORVO_RUN_FDS \
    ORVO_RUN_SCORE

host_exe="$build/host/FINALE.EXE"
# The host's answer that needs no run, its help, kept beside it: the arguments it answers on the
# first line, the text after them.
host_answer="$host_exe.help"

# open_run_folder: this run's own folder in its slot, which goes when the run ends, or with the
# next run of the slot when this one was killed (clear_killed_run).
open_run_folder() {
    run_folder=$session/run.$BASHPID
    [ ! -e "$run_folder" ] || rm -rf "$run_folder"
    mkdir "$run_folder"
    trap 'stop_render; stop_live; rm -rf "$run_folder"' EXIT
}

# What a program may ask for first. Each gives it before the program starts again; giving the
# user's desktop changes how it is started (run_program's launch). The slot where the settings of
# --keep-settings are kept comes first, before anything is given in the run's folder.
give_home() {
    [ "$slot" = home ] && return 0
    rm -rf "$run_folder"
    release_slot
    take_slot home
    start_session
    open_run_folder
}
give_desktop() {
    check_user_display
    launch=on_user_display
}
give_live() {
    need_packages "the live player" live font
    build_live
    start_live "$run_folder"
}
# give_rows, the bench's, is testbed/bench/run_command_rows.sh's; give_scores and give_score,
# the plays of many scores, are scores.sh's.

# launch_program LAUNCH PROGRAM ARGUMENT...: one start of the program under LAUNCH (in_session,
# on_user_display), timed for a play.
launch_program() {
    local status=0 started=$EPOCHREALTIME
    "$@" || status=$?
    [ -z "$host_times" ] || echo "$started $EPOCHREALTIME" >>"$host_times"
    return $status
}

# run_program LAUNCH PROGRAM ARGUMENT...: the program with this run's folder; what it asks for
# first is given, and it starts again with it. The host takes its arguments from a file of the
# run's (arguments_in_file=1): Windows holds a command line to 32767 characters, and a long --do
# would not start at all. Paths of this shell's open files (/dev/fd/N, a process substitution's)
# are this shell's, which the program reaches by ORVO_RUN_FDS: Wine opens a file in its server.
run_program() {
    local launch=$1 status=0 asks ask words given="" handed=()
    shift
    rm -f "$run_folder/needs"
    if [ "${arguments_in_file:-0}" = 1 ]; then
        handed=("${@:3}")
        set -- "$1" "$2"
    fi
    hand_arguments "${handed[@]}"
    export ORVO_RUN_FDS=/proc/$$/fd
    ORVO_RUN_FOLDER=$run_folder launch_program "$launch" "$@" || status=$?
    [ $status = $asks_status ] || return $status
    if [ ! -s "$run_folder/needs" ]; then
        say "${2##*/} asked for what its run needs, and the run's folder holds none of it"
        return 1
    fi
    mapfile -t asks <"$run_folder/needs"
    rm -f "$run_folder/needs"
    for ask in "${asks[@]}"; do
        [ -n "$ask" ] || continue
        IFS=$'\t' read -ra words <<<"$ask"
        if ! declare -F "give_${words[0]}" >/dev/null; then
            say "${2##*/} asks for \"${words[0]}\", which run.sh cannot give"
            exit 1
        fi
        "give_${words[0]}" "${words[@]:1}"
        given+="${words[0]} "
    done
    # Many scores: each is a run of its own (scores.sh), after this one.
    [ ${#scores_asked[@]} = 0 ] || return $asks_status
    # What was given may have moved the run to another slot's folder (give_home).
    hand_arguments "${handed[@]}"
    status=0
    ORVO_RUN_FOLDER=$run_folder ORVO_RUN_GIVEN=${given% } launch_program "$launch" "$@" || status=$?
    return $status
}

# hand_arguments ARGUMENT...: the host's arguments in a file of this run's folder, when it takes
# them so (arguments_in_file=1).
hand_arguments() {
    [ "${arguments_in_file:-0}" = 1 ] || return 0
    : >"$run_folder/arguments"
    [ $# = 0 ] || printf '%s\0' "$@" >"$run_folder/arguments"
    export ORVO_RUN_ARGUMENTS=$run_folder/arguments
}

# run_in_session PROGRAM [ARGUMENT...]: a program of the build in the kept session of a slot of
# its own; the plays of many scores it asked for then go, each in a slot of its own.
run_in_session() {
    local status=0
    take_slot
    start_session
    open_run_folder
    run_program in_session wine "$@" || status=$?
    stop_live
    release_slot
    if [ ${#scores_asked[@]} -gt 0 ]; then
        status=0
        play_scores "$@" || status=$?
    fi
    return $status
}

# keep_host_answer: asked of the host once a build, with the kept display if there is one, and
# else without any: a desktop without a display must not serve the next run, which needs one.
keep_host_answer() {
    [ "$host_answer" -nt "$host_exe" ] && return 0
    take_slot
    local server=0 display=() new
    start_server || server=$?
    if [ $server = 2 ] && keeper_alive; then
        read_display
        display=(DISPLAY="$session_display" XAUTHORITY="$session_auth")
    fi
    new=$host_answer.$$
    launch_program env -u DISPLAY -u XAUTHORITY "${display[@]}" ORVO_RUN_KEEP="$new" wine "$host_exe" \
        </dev/null >/dev/null 2>&1 9>&- || true
    if [ ${#display[@]} = 0 ]; then wineserver -k </dev/null >/dev/null 2>&1 9>&- || true; fi
    release_slot
    if [ -s "$new" ]; then mv -f "$new" "$host_answer"; else rm -f "$new"; fi
}

# play_host ARGUMENT...: the kept answer when the arguments are the ones it answers, without a
# Wine start or a display; else the host's run, and then the audio it left.
play_host() {
    local arguments status=0
    host_times=${ORVO_HOST_TIMES:-}
    keep_host_answer
    if [ -f "$host_answer" ] && read -r arguments <"$host_answer" && [ "$*" = "$arguments" ]; then
        tail -n +2 "$host_answer"
        return 0
    fi
    arguments_in_file=1 run_in_session "$host_exe" "$@" || status=$?
    render_and_listen "$run_folder/needs" || [ $status != 0 ] || status=1
    return $status
}
