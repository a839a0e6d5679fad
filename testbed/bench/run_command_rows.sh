# shellcheck shell=bash
# Sourced by ./run.sh bench: the bench's rows of the run command as a user waits for it, measured
# from outside the host. The bench program asks for them ("rows RUNS", testbed/run/run_needs.h)
# when its options want them; their shared score is checked then, before the program's long part,
# and the rows run after it.

bench_runs=0
bench_score=""

# give_rows RUNS: the rows' score is there, or the bench ends at once saying where it looked.
give_rows() {
    local scores=${ORVO_SCORES_DIR:-$here/../shared/scores} score
    score=$scores/schumann_robert-opus41no1-movement1.xml
    if [ ! -f "$score" ]; then
        local missing="no $scores"
        [ -d "$scores" ] && missing="$scores holds no ${score##*/}"
        say "bench: $missing, the shared score the run command's rows play; set ORVO_SCORES_DIR to the shared scores' folder, or leave those rows out with --part play|lists|memory|import"
        exit 1
    fi
    bench_runs=$1
    bench_score="$(cd "${score%/*}" && pwd)/${score##*/}"
}

# The median of the numbers on standard input; a blank line (a list's last line end) is none.
median() { sort -g | awk 'NF { v[++n] = $1 } END { if (n) print v[int((n + 1) / 2)] }'; }

# bench_row LABEL MODE FORGET ARGUMENT...: the whole command's wall time and the host program's
# inside it, medians of $bench_runs runs. Cold: no server or display kept from an earlier run, nor
# the file FORGET names; warm: right after a run.
bench_row() {
    local what=$1 mode=$2 forget=$3 times whole="" host="" t0 t1 i
    shift 3
    times=$(mktemp)
    if [ "$mode" = warm ]; then ORVO_BUILD_DIR=$build "$here/run.sh" "$@" >/dev/null 2>&1 || true; fi
    for ((i = 0; i < bench_runs; i++)); do
        if [ "$mode" = cold ]; then stop_sessions; rm -f "$forget"; fi
        : >"$times"
        t0=$EPOCHREALTIME
        ORVO_BUILD_DIR=$build ORVO_HOST_TIMES=$times "$here/run.sh" "$@" >/dev/null 2>&1 || true
        t1=$EPOCHREALTIME
        whole+="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')"$'\n'
        [ -s "$times" ] && host+="$(awk '{ print $2 - $1 }' "$times")"$'\n'
    done
    rm -f "$times"
    bench_print_row "$what" "$(median <<<"$whole")" "$(grep . <<<"$host" | median || true)"
}

# bench_print_row LABEL WHOLE HOST: a row of the table, the host's share beside the whole.
bench_print_row() {
    if [ -n "$3" ]; then
        printf '%-62s %7.2f s %7.2f s %7.1f\n' "$1" "$2" "$3" "$(awk -v w="$2" -v h="$3" 'BEGIN { print w / h }')"
    else
        printf '%-62s %7.2f s %9s %7s  (the kept text: no host program)\n' "$1" "$2" "-" "-"
    fi
}

bench_run_command() {
    local score=$bench_score
    echo
    echo "The run command as a user waits for it: the whole ./run.sh command and, inside it, the host"
    echo "program (wine FINALE.EXE), medians of $bench_runs runs. Cold: no wine server or display kept"
    echo "from an earlier run, nor for --help its kept text; warm: right after one."
    printf '%-62s %9s %9s %7s\n' "" "whole" "host" "ratio"
    bench_row "./run.sh play ${score##*/}, cold" cold "" play "$score"
    bench_row "./run.sh play ${score##*/}, warm" warm "" play "$score"
    bench_row "./run.sh play --help, cold" cold "$host_answer" play --help
    bench_row "./run.sh play --help, warm" warm "" play --help
}

# The time from a play's line to its first sound above silence on the monitor of a null sink of a
# sound server of the bench's own, each of 5 plays in one run (the player warm after its first).
bench_live() {
    local folder log i actions="scope full; start 1; stop 1"
    echo
    echo "A play heard (--live): from the play's line on the run's output to its first sound above silence"
    echo "(-40 dB) on a private null sink's monitor, as recorded there; median of 5 plays in one run."
    need_packages "the live latency" live font sound_server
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

# script_seconds FOLDER ACTION COUNT: the wall time of one run of a script of COUNT actions.
script_seconds() {
    yes "$2" | head -n "$3" >"$1/script.txt"
    seconds_of env ORVO_BUILD_DIR="$build" "$here/run.sh" play "$1/one.musicxml" --script "$1/script.txt"
}

# bench_script_row LABEL ACTION SHORT LONG: what one action costs in a script of SHORT actions and
# between SHORT and LONG, beyond a run of one: a cost that grows with the script shows as a larger
# second figure.
bench_script_row() {
    local folder=$1 what=$2 action=$3 short=$4 long=$5 one at_short at_long
    one=$(script_seconds "$folder" "$action" 1)
    at_short=$(script_seconds "$folder" "$action" "$short")
    at_long=$(script_seconds "$folder" "$action" "$long")
    awk -v w="$what" -v o="$one" -v s="$at_short" -v l="$at_long" -v n="$short" -v m="$long" 'BEGIN {
        printf "%-44s %8.2f ms each of the first %d, %8.2f ms each up to %d\n", w, (s - o) * 1000 / (n - 1), n,
            (l - s) * 1000 / (m - n), m }'
}

# A script as it grows, on a score of one measure, one run each.
bench_scripts() {
    local folder quick=0
    [ "$bench_runs" -gt 3 ] || quick=1
    echo
    echo "A script as it grows: what one action and one play cost, beyond a run of one, in a short script"
    echo "and from there to a long one (one run each, a score of one measure)."
    folder=$(mktemp -d)
    printf '%s' '<?xml version="1.0"?><score-partwise><part-list><score-part id="P1"><part-name>Solo</part-name>' \
        '</score-part></part-list><part id="P1"><measure number="1"><attributes><divisions>1</divisions>' \
        '</attributes><note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration></note>' \
        '</measure></part></score-partwise>' >"$folder/one.musicxml"
    if [ $quick = 1 ]; then
        bench_script_row "$folder" "an action (scope staff)" "scope staff" 500 2000
        bench_script_row "$folder" "a play" play 10 50
    else
        bench_script_row "$folder" "an action (scope staff)" "scope staff" 2000 20000
        bench_script_row "$folder" "a play" play 50 500
    fi
    rm -rf "$folder"
}

# ---- runs at once --------------------------------------------------------------------------------

# The shared scores, by name.
bench_scores() {
    find "${bench_score%/*}" -maxdepth 1 -type f \( -name '*.xml' -o -name '*.musicxml' -o -name '*.mxl' \) | sort
}

# seconds_of COMMAND...: the command's wall time, its output thrown away.
seconds_of() {
    local t0=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }'
}

# plays_at_once FOLDER SCORE...: a ./run.sh play of each score with --midi FOLDER/, all started at
# once; plays_in_a_row the same one after another; play_command one ./run.sh play of them all.
plays_at_once() {
    local folder=$1 score pids=()
    shift
    for score in "$@"; do
        ORVO_BUILD_DIR=$build "$here/run.sh" play "$score" --midi "$folder/" &
        pids+=($!)
    done
    wait "${pids[@]}"
}
plays_in_a_row() {
    local folder=$1 score
    shift
    for score in "$@"; do ORVO_BUILD_DIR=$build "$here/run.sh" play "$score" --midi "$folder/"; done
}
play_command() {
    local folder=$1
    shift
    ORVO_BUILD_DIR=$build "$here/run.sh" play "$@" --midi "$folder/"
}

# bench_at_once_row LABEL FIRST SECOND: two lists of times, their medians and how many times faster
# the first is.
bench_at_once_row() {
    local first second
    first=$(median <<<"$2")
    second=$(median <<<"$3")
    printf '%-62s %7.2f s %7.2f s %6.1fx\n' "$1" "$first" "$second" "$(awk -v a="$first" -v b="$second" 'BEGIN { print b / a }')"
}

bench_at_once() {
    local folder all=() eight=() at="" row="" one="" each="" i same=yes rounds=$bench_runs
    # A round plays every score four times over; a short look takes one.
    [ "$rounds" -gt 3 ] || rounds=1
    mapfile -t all < <(bench_scores)
    eight=("${all[@]:0:8}")
    folder=$(mktemp -d)
    mkdir "$folder/at-once" "$folder/in-a-row" "$folder/one-command" "$folder/one-at-a-time"
    echo
    echo "Runs at once from one checkout, each in a slot of its own, on $(nproc) cores: ${#eight[@]} plays of ${#eight[@]}"
    echo "shared scores with --midi DIR/ started at once against the same one after another, and the"
    echo "${#all[@]} shared scores as one ./run.sh play command against one command each; medians of $rounds, warm."
    printf '%-62s %9s %9s %7s\n' "" "at once" "in turn" "faster"
    plays_at_once "$folder/at-once" "${eight[@]}" >/dev/null 2>&1 || true
    for ((i = 0; i < rounds; i++)); do
        at+="$(seconds_of plays_at_once "$folder/at-once" "${eight[@]}")"$'\n'
        row+="$(seconds_of plays_in_a_row "$folder/in-a-row" "${eight[@]}")"$'\n'
        one+="$(seconds_of play_command "$folder/one-command" "${all[@]}")"$'\n'
        each+="$(seconds_of plays_in_a_row "$folder/one-at-a-time" "${all[@]}")"$'\n'
    done
    bench_at_once_row "${#eight[@]} plays started at once / one after another" "$at" "$row"
    bench_at_once_row "${#all[@]} scores in one play command / one command each" "$one" "$each"
    diff -rq "$folder/at-once" "$folder/in-a-row" >/dev/null && diff -rq "$folder/one-command" "$folder/one-at-a-time" >/dev/null ||
        same=no
    echo "the files written at once the same, byte for byte, as those written in turn: $same"
    rm -rf "$folder"
}

# The phases of one warm play, from run.sh's start to its end: the shell's marks around the host
# program (ORVO_HOST_TIMES) and the host's own between them (ORVO_HOST_PHASES).
bench_phase_names=("run.sh before the host: packages, build, slot, session"
    "Wine starts the host program, to its main"
    "options read, the host's windows and status bar"
    "the score read, imported and put in time"
    "the document shown, the companion and the plug-in started"
    "the plug-in's menu item: its dialog opened and first shown"
    "the actions: the Play, its scan, the MIDI file and piano roll"
    "the plug-in ended and the host's windows closed"
    "Wine ends the host program"
    "run.sh after the host")

bench_phases() {
    local folder times phases lines="" i k
    folder=$(mktemp -d)
    times=$folder/times phases=$folder/phases
    echo
    echo "One warm play of ${bench_score##*/} with --midi, phase by phase; medians of $bench_runs."
    ORVO_BUILD_DIR=$build "$here/run.sh" play "$bench_score" --midi "$folder/" >/dev/null 2>&1 || true
    for ((i = 0; i < bench_runs; i++)); do
        : >"$times"
        : >"$phases"
        local t0=$EPOCHREALTIME
        ORVO_BUILD_DIR=$build ORVO_HOST_TIMES=$times ORVO_HOST_PHASES=$phases "$here/run.sh" play "$bench_score" \
            --midi "$folder/" >/dev/null 2>&1 || true
        lines+="$t0 $(awk '{ print $1 }' "$times") $(awk '{ printf "%s ", $2 }' "$phases")$(awk '{ print $2 }' "$times") $EPOCHREALTIME"$'\n'
    done
    for ((k = 0; k < ${#bench_phase_names[@]}; k++)); do
        printf '%-62s %7.3f s\n' "${bench_phase_names[k]}" \
            "$(awk -v k=$((k + 1)) 'NF == 11 { print $(k + 1) - $k }' <<<"$lines" | median)"
    done
    printf '%-62s %7.3f s\n' "the whole play" "$(awk 'NF == 11 { print $11 - $1 }' <<<"$lines" | median)"
    rm -rf "$folder"
}

# bench_rows: the rows the bench program asked for, when it did.
bench_rows() {
    [ "$bench_runs" != 0 ] || return 0
    bench_run_command
    bench_at_once
    bench_phases
    bench_live
    bench_scripts
}
