#!/usr/bin/env bash
# The run command as a script runs it: ./run.sh play killed in the middle of a long scan and run
# again, two runs started at once, a wine server left behind by something else, --help without a
# display, audio that is this run's alone with nothing left behind, and nothing outliving the short
# time the server and display are kept. The runs use a copy of the build's prefix, so that their
# server, display and registry are apart from the tests' own.
#   run_command_test.sh SOURCE_DIR BUILD_DIR SCORES_DIR
set -uo pipefail
source=$1 build=$2 scores=$3
work=$(mktemp -d "$build/run-command-test.XXXXXX")
prefix=$work/prefix
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Processes whose environment names the copy: its wine server, Wine's helpers, the display, runs.
copy_processes() {
    grep -lzx "WINEPREFIX=$prefix" /proc/[0-9]*/environ 2>/dev/null | while read -r environ; do
        local pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" = $$ ] || echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
}

cleanup() {
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

. "$source/tests/prefix_copy.sh"
copy_prefix "$build" "$prefix"
run=$source/run.sh
sample=$source/testbed/sample/sample-score.musicxml
sample_staff_1=$'play 1-9 staves 1 (Flute) list 0\nscan: 5 tests, status text restored'

# --help: from the host's tables, and no display for it, whether the text is kept or not.
rm -f "$build/host/FINALE.EXE.help"
for pass in printed kept; do
    out=$(DISPLAY= timeout 60 "$run" play --help)
    status=$?
    [ $status = 0 ] || fail "--help ($pass) ended with $status"
    for word in --keep-settings --listen --wav "Exit status"; do
        grep -q -- "$word" <<<"$out" || fail "--help ($pass) does not name $word"
    done
    copy_processes | grep -q Xvfb && fail "--help ($pass) started a display"
done

# A wine server that something else left behind, kept forever and with no display of ours: the run
# neither waits for it nor uses its desktop.
WINEPREFIX=$prefix wineserver -p >/dev/null 2>&1
out=$(timeout 60 "$run" play "$sample" --do "scope staff; row 1; play")
status=$?
[ $status = 0 ] && [ "$out" = "$sample_staff_1" ] || fail "after a server left behind: status $status, out '$out'"

# A fixture whose only music is in its last measure: a scan of all 400 measures takes seconds.
long=$work/long.musicxml
{
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<score-partwise version="3.1"><part-list>'
    printf '<score-part id="P1"><part-name>Solo</part-name></score-part></part-list><part id="P1">'
    printf '<measure number="1"><attributes><divisions>1</divisions></attributes><note><rest/><duration>4</duration></note></measure>'
    for m in $(seq 2 399); do printf '<measure number="%d"><note><rest/><duration>4</duration></note></measure>' "$m"; done
    printf '<measure number="400"><note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration></note></measure>'
    printf '</part></score-partwise>\n'
} >"$long"

# Killed in the middle of that scan, as timeout or Ctrl-C kills it: the first play's lines are out,
# the second play is scanning.
timeout 120 "$run" play "$long" --do "scope full; start 1; stop 1; play; stop end; play" >"$work/killed.out" 2>&1 &
killed=$!
for _ in $(seq 600); do
    grep -q '^scan:' "$work/killed.out" && break
    sleep 0.05
done
sleep 0.5
kill -TERM $killed
wait $killed
status=$?
[ $status != 0 ] || fail "the killed run ended with 0"
grep -q '^scan: 1 tests' "$work/killed.out" || fail "the killed run printed nothing of its first play: $(cat "$work/killed.out")"
grep -q "scan: 400 tests" "$work/killed.out" && fail "the run was not killed in its long scan; make the fixture longer"
sleep 1
copy_processes | grep -qi 'FINALE.EXE' && fail "the killed run's host is still running: $(copy_processes | grep -i FINALE.EXE)"
out=$(timeout 60 "$run" play "$long" --do "scope full; start 398; stop end; play")
status=$?
[ $status = 0 ] && [ "$out" = $'play 400-400 staves 1 (Solo) list 0\nscan: 4 tests, status text restored' ] ||
    fail "the run after the killed one: status $status, out '$out'"

# Two runs started at once: both work, each with its own lines and from no settings of the other.
timeout 120 "$run" play "$sample" --do "scope staves; rows 2,5; start 3; stop 4; play" >"$work/a.out" 2>"$work/a.err" &
a=$!
timeout 120 "$run" play "$sample" --do "scope staff; row 1; play" >"$work/b.out" 2>"$work/b.err" &
b=$!
wait $a
status_a=$?
wait $b
status_b=$?
[ $status_a = 0 ] && [ "$(cat "$work/a.out")" = $'play 3-4 staves 2,5 (Clarinet in Bb, Violoncello) list 65529\nscan: 3 tests, status text restored' ] ||
    fail "the first of two runs at once: status $status_a, out '$(cat "$work/a.out")', err '$(cat "$work/a.err")'"
[ $status_b = 0 ] && [ "$(cat "$work/b.out")" = "$sample_staff_1" ] ||
    fail "the second of two runs at once: status $status_b, out '$(cat "$work/b.out")', err '$(cat "$work/b.err")'"

# A name with a backslash, which only Linux can make: the file named opens, not back/slash.musicxml.
mkdir -p "$work/names/back"
cp "$sample" "$work/names/back\\slash.musicxml"
printf '<score-partwise><part-list><score-part id="P"><part-name>Other</part-name></score-part></part-list><part id="P"><measure><note><rest/><duration>1</duration></note></measure></part></score-partwise>' >"$work/names/back/slash.musicxml"
out=$(cd "$work/names" && timeout 60 "$run" play 'back\slash.musicxml' --do "scope staff; row 1; play")
status=$?
[ $status = 0 ] && [ "$out" = "$sample_staff_1" ] || fail "back\\slash.musicxml: status $status, out '$out'"

# A usage error: one line, status 2.
err=$(timeout 60 "$run" play "$sample" --do "" 2>&1 >/dev/null)
status=$?
[ $status = 2 ] && [ "$err" = "FINALE.EXE: --do: no actions given" ] || fail "--do \"\": status $status, err '$err'"

# Audio of this run's plays only, beside MIDI files an earlier run left, and no temporary files left.
mkdir -p "$work/tmp" "$work/w"
for n in 2 3; do cp "$source/testbed/sample/sample-score.musicxml" "$work/w/ap-$n.mid"; done
out=$(TMPDIR=$work/tmp timeout 120 "$run" play "$sample" --midi "$work/w/ap.mid" --wav "$work/w/stale.wav" \
    --do "scope staff; row 1; play")
status=$?
[ $status = 0 ] || fail "--midi --wav ended with $status"
[ "$(grep -c '^wav: ' <<<"$out")" = 1 ] || fail "--midi --wav printed '$out'"
wavs=$(cd "$work/w" && ls ./*.wav 2>/dev/null | tr '\n' ' ')
[ "$wavs" = "./stale.wav " ] || fail "--midi --wav wrote '$wavs', expected stale.wav alone"
out=$(TMPDIR=$work/tmp timeout 120 "$run" play "$sample" --wav "$work/w/own.wav" --do "scope staff; row 1; play")
[ -f "$work/w/own.wav" ] || fail "--wav without --midi wrote no $work/w/own.wav: '$out'"

# Other commands: the reason before the usage, and no build output.
err=$(timeout 120 "$run" soak abc 2>&1 >/dev/null)
status=$?
[ $status = 2 ] && [ "$(head -1 <<<"$err")" = 'FINALE.EXE: STEPS: expected a number of steps from 1 to 2147483647, got "abc"' ] &&
    grep -q '^usage: ' <<<"$(tail -1 <<<"$err")" || fail "soak abc: status $status, '$err'"
out=$(timeout 120 "$run" package 2>&1)
[ "$out" = "$build/orvoplayback9798-1.00b-win32.zip" ] || fail "package printed '$out'"

# Nothing outlives the time the server and the display are kept (3 s here) by more than Wine's
# own shutdown of its helpers.
for _ in $(seq 60); do
    [ -z "$(copy_processes)" ] && break
    sleep 0.5
done
left=$(copy_processes)
[ -z "$left" ] || fail "still running 30 s after the last run: $left"
# The runs with audio started the kept display, whose folder goes with it.
left=$(ls -A "$work/tmp")
[ -z "$left" ] || fail "runs left in the temporary folder: $left"

[ $failures = 0 ] && echo "ok"
exit $((failures > 0))
