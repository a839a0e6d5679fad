#!/usr/bin/env bash
# Runs of one checkout at once, and many scores in one play. The runs use a copy of the build's
# prefix, whose slots are the copy's own.
#   at-once: while a play waits between its plays, a second play from the same checkout runs whole, and
#            each prints and writes what it prints and writes alone; a run that keeps its settings
#            waits, saying so, for the other that keeps them, and starts from what it ended with;
#   scores:  three scores in one play, one of them missing: each score's lines under its header in
#            the order given, its files as the score's own play writes them, the missing one's one
#            error line and the worst status; a part of a list gives the files the whole list gives;
#            two scores of one name are refused before anything runs; a terminal sees the progress.
#   many_runs_test.sh SOURCE_DIR BUILD_DIR SECTION
set -uo pipefail
source=$1 build=$2 section=$3
. "$source/tests/support/shell_test.sh"
begin_shell_test many-runs-test "$source" "$build"
# same_files FOLDER_A FOLDER_B NAME...: each file is there in both, byte for byte the same.
same_files() {
    local a=$1 b=$2 name
    shift 2
    for name in "$@"; do
        [ -f "$a/$name" ] && cmp -s "$a/$name" "$b/$name" || fail "$b/$name is not $a/$name as the run alone wrote it"
    done
}

# run_to NAME ARGUMENT...: ./run.sh with these arguments, its output, errors and status in NAME.*.
run_to() {
    local name=$1
    shift
    timeout 120 "$run" "$@" >"$work/$name.out" 2>"$work/$name.err"
    echo $? >"$work/$name.status"
}

# outcome NAME: "status; output; errors" of a run_to, to compare with another.
outcome() { printf '%s; %s; %s' "$(cat "$work/$1.status")" "$(cat "$work/$1.out")" "$(cat "$work/$1.err")"; }

section_at_once() {
    local a b mode first
    mkdir -p "$work/alone" "$work/at-once"
    for mode in alone at-once; do
        # The first waits a long while between its plays, so that the second runs whole inside it.
        a=(play "$sample" --midi "$work/$mode/first.mid" --do "scope full; start 1; stop end; play; wait 8; scope staff; row 2; play")
        b=(play "$sample" --midi "$work/$mode/second.mid"
            --do "scope staves; rows 2,5; start 3; stop 4; play; close; open; rows 1,2; play; screenshot $work/$mode/shot.png")
        if [ $mode = alone ]; then
            run_to "a-$mode" "${a[@]}"
            run_to "b-$mode" "${b[@]}"
            continue
        fi
        run_to "a-$mode" "${a[@]}" &
        first=$!
        wait_after_first_play "$work/a-$mode.out"
        run_to "b-$mode" "${b[@]}"
        kill -0 $first 2>/dev/null || fail "the second play waited for the first: the first ended before it"
        wait $first
    done
    [ "$(outcome a-at-once)" = "$(outcome a-alone)" ] ||
        fail "the first play beside another: '$(outcome a-at-once)', alone '$(outcome a-alone)'"
    [ "$(outcome b-at-once)" = "$(outcome b-alone)" ] ||
        fail "the second play beside another: '$(outcome b-at-once)', alone '$(outcome b-alone)'"
    [ "$(grep -c '^play ' "$work/a-alone.out") $(grep -c '^play ' "$work/b-alone.out")" = "2 2" ] ||
        fail "the plays alone printed '$(cat "$work/a-alone.out" "$work/b-alone.out")'"
    same_files "$work/alone" "$work/at-once" first.mid first.png first-2.mid first-2.png second.mid second.png \
        second-2.mid second-2.png shot.png

    # Runs that keep their settings take turns, the second from what the first ended with: one staff,
    # its first row.
    run_to keep-first play "$sample" --keep-settings --do "scope staff; row 1; play; wait 8" &
    first=$!
    wait_after_first_play "$work/keep-first.out"
    run_to keep-second play "$sample" --keep-settings --do "play"
    wait $first
    [ "$(outcome keep-second)" = "0; $sample_staff_1; run.sh: waiting for the other run of this build that keeps its settings to end" ] ||
        fail "the second run that keeps its settings: '$(outcome keep-second)'"
    [ "$(outcome keep-first)" = "0; $sample_staff_1; " ] || fail "the first run that keeps its settings: '$(outcome keep-first)'"
}

# A second small score of two staves.
write_duo() {
    local note='<note><pitch><step>G</step><octave>4</octave></pitch><duration>4</duration></note>'
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<score-partwise version="3.1"><part-list>'
    printf '<score-part id="P1"><part-name>Oboe</part-name></score-part>'
    printf '<score-part id="P2"><part-name>Horn</part-name></score-part></part-list>'
    printf '<part id="P1"><measure number="1"><attributes><divisions>1</divisions></attributes>%s</measure>' "$note"
    printf '<measure number="2">%s</measure></part>' "$note"
    printf '<part id="P2"><measure number="1"><attributes><divisions>1</divisions></attributes>%s</measure>' "$note"
    printf '<measure number="2"><note><rest/><duration>4</duration></note></measure></part></score-partwise>\n'
}

section_scores() {
    local duo=$work/scores/duo.musicxml missing=$work/scores/missing.musicxml name expected files
    local actions=(--do "scope full; start 1; stop end; play; scope staff; row 1; play")
    mkdir -p "$work/scores" "$work/one" "$work/many" "$work/whole" "$work/part" "$work/twice"
    write_duo >"$duo"
    run_to one-sample play "$sample" --midi "$work/one/" "${actions[@]}"
    run_to one-duo play "$duo" --midi "$work/one/" "${actions[@]}"

    # Three scores, the second missing.
    run_to many play "$sample" "$missing" "$duo" --midi "$work/many/" "${actions[@]}"
    expected="score: $sample
$(cat "$work/one-sample.out")
score: $missing
score: $duo
$(cat "$work/one-duo.out")"
    [ "$(cat "$work/many.out")" = "$expected" ] || fail "three scores printed '$(cat "$work/many.out")', expected '$expected'"
    [ "$(cat "$work/many.err")" = "FINALE.EXE: $missing: no such file" ] || fail "three scores said '$(cat "$work/many.err")'"
    [ "$(cat "$work/many.status")" = 1 ] || fail "three scores, one missing, ended with $(cat "$work/many.status")"
    files="duo-2.mid duo-2.png duo.mid duo.png sample-score-2.mid sample-score-2.png sample-score.mid sample-score.png"
    [ "$(ls "$work/many" | tr '\n' ' ')" = "$files " ] || fail "three scores wrote $(ls "$work/many" | tr '\n' ' ')"
    # shellcheck disable=SC2086
    same_files "$work/one" "$work/many" $files

    # A list, and a part of it from standard input: the part's files are the whole list's.
    cp "$duo" "$work/scores/trio.musicxml"
    printf '%s\n' "$duo" "$work/scores/trio.musicxml" "$sample" >"$work/list.txt"
    run_to whole play --scores-from "$work/list.txt" --midi "$work/whole/" --jobs 1 "${actions[@]}"
    run_to part play --scores-from - --midi "$work/part/" "${actions[@]}" <<<"$sample"
    [ "$(cat "$work/whole.status")" = 0 ] && [ "$(head -1 "$work/whole.out")" = "score: $duo" ] ||
        fail "the whole list: '$(outcome whole)'"
    [ "$(outcome part)" = "0; score: $sample
$(cat "$work/one-sample.out"); " ] || fail "a part of the list: '$(outcome part)'"
    same_files "$work/whole" "$work/part" sample-score.mid sample-score.png sample-score-2.mid sample-score-2.png
    same_files "$work/one" "$work/whole" duo.mid duo-2.png

    # Two scores of one name whose files would be one: said before anything runs.
    mkdir -p "$work/scores/again"
    cp "$duo" "$work/scores/again/duo.musicxml"
    run_to twice play "$duo" "$sample" "$work/scores/again/duo.musicxml" --midi "$work/twice/"
    [ "$(outcome twice)" = "2; ; FINALE.EXE: $duo, $work/scores/again/duo.musicxml: two scores of one name, whose files would both be $work/twice/duo.mid" ] ||
        fail "two scores of one name: '$(outcome twice)'"
    [ -z "$(ls "$work/twice")" ] || fail "two scores of one name wrote $(ls "$work/twice")"

    # On a terminal, how far the runs are, and nothing of it left on the last line.
    script -qfec "$(printf '%q ' "$run" play "$sample" "$duo" "$sample" --jobs 1 --do "scope staff; row 1; play")" \
        /dev/null >"$work/terminal.out" 2>&1
    grep -q $'\r1 of 3 scores, 0:[0-9][0-9] left' "$work/terminal.out" ||
        fail "a terminal saw no progress: $(od -c "$work/terminal.out" | head -20)"
    [ "$(grep -c 'score: ' "$work/terminal.out")" = 3 ] || fail "a terminal saw: $(cat -A "$work/terminal.out")"
}

"section_${section//-/_}"
end_shell_test ok
