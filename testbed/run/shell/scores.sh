# shellcheck shell=bash
# Sourced by run.sh: a play of many scores. The host reads its arguments and asks for the scores'
# runs first ("scores JOBS", then "score PATH HEADER" for each, testbed/run/run_needs.h); each score
# is then a run of its own, the same command with ORVO_RUN_SCORE naming its score, in a slot of its
# own (slots.sh), at most JOBS at once. Each run's lines are kept apart and printed together under
# the score's header, in the order given, as soon as the runs before it have been; the status is
# the worst of them. On a terminal, stderr shows how far the runs are.

declare -a scores_asked=() scores_headers=()
scores_jobs=""
scores_workers=()

# give_scores JOBS: how many at once; 0 for one a core.
give_scores() {
    scores_jobs=$1
    [ "$scores_jobs" != 0 ] || scores_jobs=$(nproc)
}

# give_score PATH HEADER, each written as printf %b reads it.
give_score() {
    local path header
    printf -v path '%b' "$1"
    printf -v header '%b' "$2"
    scores_asked+=("$path")
    scores_headers+=("$header")
}

# One score's run, in a subshell of its own: its lines go to the files play_scores reads.
play_one_score() {
    trap 'on_signal 143' TERM
    trap 'on_signal 129' HUP
    scores_asked=()
    child=""
    live_pid=""
    local status=0
    export ORVO_RUN_SCORE=$1
    shift
    run_in_session "$host_exe" "$@" || status=$?
    render_and_listen "$run_folder/needs"
    exit $status
}

# M:SS, or H:MM:SS.
clock_text() {
    local s=$1
    if [ "$s" -ge 3600 ]; then printf '%d:%02d:%02d' $((s / 3600)) $((s / 60 % 60)) $((s % 60)); else printf '%d:%02d' $((s / 60)) $((s % 60)); fi
}

# play_scores ARGUMENT...: the runs of the scores asked for.
play_scores() {
    local total=${#scores_asked[@]} folder=$run_folder/scores next=0 printed=0 worst=0 pid status k
    local started=$EPOCHREALTIME progress=""
    local -A index_of=()
    local -a ended=()
    [ -t 2 ] && progress=1
    mkdir -p "$folder"
    while [ "$printed" -lt "$total" ]; do
        while [ "${#index_of[@]}" -lt "$scores_jobs" ] && [ "$next" -lt "$total" ]; do
            (play_one_score "${scores_asked[next]}" "$@") </dev/null >"$folder/$next.out" 2>"$folder/$next.err" &
            index_of[$!]=$next
            next=$((next + 1))
        done
        scores_workers=("${!index_of[@]}")
        status=0
        pid=""
        wait -n -p pid "${scores_workers[@]}" || status=$?
        [ -n "$pid" ] || continue
        k=${index_of[$pid]}
        unset "index_of[$pid]"
        ended[k]=$status
        [ "$status" -le "$worst" ] || worst=$status
        while [ "$printed" -lt "$total" ] && [ -n "${ended[printed]:-}" ]; do
            [ -z "$progress" ] || printf '\r\033[K' >&2
            printf '%s\n' "${scores_headers[printed]}"
            cat "$folder/$printed.out"
            cat "$folder/$printed.err" >&2
            rm -f "$folder/$printed.out" "$folder/$printed.err"
            printed=$((printed + 1))
        done
        [ -z "$progress" ] || scores_progress "$((${#ended[@]}))" "$total" "$started"
    done
    [ -z "$progress" ] || printf '\r\033[K' >&2
    scores_workers=()
    return "$worst"
}

# scores_progress DONE TOTAL STARTED: "12 of 340 scores, 0:41 left" on the terminal's last line.
scores_progress() {
    local done=$1 total=$2 left
    [ "$done" -lt "$total" ] || return 0
    left=$(awk -v d="$done" -v t="$total" -v s="$3" -v n="$EPOCHREALTIME" 'BEGIN { printf "%d", (n - s) / d * (t - d) + 0.5 }')
    printf '\r%d of %d scores, %s left\033[K' "$done" "$total" "$(clock_text "$left")" >&2
}

# On a signal, the runs under way end too (on_signal).
stop_scores() {
    local pid
    for pid in "${scores_workers[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${scores_workers[@]}"; do wait "$pid" 2>/dev/null || true; done
    return 0
}
