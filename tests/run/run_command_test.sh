#!/usr/bin/env bash
# The run command as a script runs it. The runs use a copy of the build's prefix, so that their
# server, display and registry are apart from the tests' own.
#   script: ./run.sh play killed in the middle of a long scan and run again, two runs started at
#           once, a wine server left behind by something else, --help without a display, audio
#           that is this run's alone with nothing left behind;
#   edges:  --interactive with no display, run.sh killed outright, SIGINT where the caller's shell
#           ignores it, a bad ORVO_KEEP_SECONDS, bench without the shared scores, the first run on
#           a fresh machine (its package tool and build faked on PATH); a --do longer than a
#           command line, pipes as the score, a name outside ASCII in the C locale, links,
#           devices and a full disk as the outputs, a render too long or too large for its disk
#           and one interrupted, --listen with no sound server, and the fuzzer's arguments;
#   commands: each command the README names, once, on a small input;
# and after each, nothing outliving the short time the server and display are kept.
#   run_command_test.sh SOURCE_DIR BUILD_DIR SCORES_DIR [SECTION...]
set -uo pipefail
source=$1 build=$2 scores=$3
shift 3
sections=("$@")
[ ${#sections[@]} -gt 0 ] || sections=(script edges commands)
. "$source/tests/support/shell_test.sh"
begin_shell_test run-command-test "$source" "$build"

# Processes whose environment names the copy or a slot of it: their wine servers, Wine's helpers,
# the displays, runs.
copy_processes() {
    grep -lzxE "WINEPREFIX=$prefix(-session/slot-[0-9]+/prefix)?" /proc/[0-9]*/environ 2>/dev/null | while read -r environ; do
        local pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" = $$ ] || echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
}

long=$work/long.musicxml
write_long_score "$long"

section_script() {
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

    # A wine server that something else left behind in the slot the next run takes, kept forever and
    # with no display of ours: the run neither waits for it nor uses its desktop.
    WINEPREFIX=$prefix-session/slot-1/prefix wineserver -p >/dev/null 2>&1
    out=$(timeout 60 "$run" play "$sample" --do "scope staff; row 1; play")
    status=$?
    [ $status = 0 ] && [ "$out" = "$sample_staff_1" ] || fail "after a server left behind: status $status, out '$out'"

    # Killed in the middle of the long scan, as timeout or Ctrl-C kills it: the first play's lines
    # are out, the second play is scanning.
    timeout 120 "$run" play "$long" "${long_two_plays[@]}" >"$work/killed.out" 2>&1 &
    killed=$!
    wait_after_first_play "$work/killed.out"
    kill -TERM $killed
    wait $killed
    status=$?
    [ $status != 0 ] || fail "the killed run ended with 0"
    grep -q '^scan: 1 tests' "$work/killed.out" || fail "the killed run printed nothing of its first play: $(cat "$work/killed.out")"
    grep -q "scan: $((long_measures + 1)) tests" "$work/killed.out" && fail "the run was not killed in its long scan; make the fixture longer"
    sleep 1
    copy_processes | grep -qi 'FINALE.EXE' && fail "the killed run's host is still running: $(copy_processes | grep -i FINALE.EXE)"
    out=$(timeout 60 "$run" play "$long" "${long_tail[@]}")
    status=$?
    [ $status = 0 ] && [ "$out" = "$long_last" ] || fail "the run after the killed one: status $status, out '$out'"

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
}

section_edges() {
    # --interactive with no display that answers: a usage error before anything starts, saying
    # what it needs and how to see the window without one.
    local display err out status case
    for display in :9999 unset; do
        if [ $display = unset ]; then
            err=$(env -u DISPLAY timeout 30 "$run" play "$sample" --interactive 2>&1 >"$work/interactive.out")
        else
            err=$(DISPLAY=$display timeout 30 "$run" play "$sample" --interactive 2>&1 >"$work/interactive.out")
        fi
        status=$?
        [ $status = 2 ] && [ "$(wc -l <<<"$err")" = 1 ] && [[ $err == "run.sh: --interactive needs a display"* ]] &&
            [[ $err == *screenshot* ]] && [ ! -s "$work/interactive.out" ] ||
            fail "--interactive with DISPLAY $display: status $status, err '$err', out '$(cat "$work/interactive.out")'"
    done

    # run.sh killed outright in a long scan: its host ends with it, the next run works, and its
    # audio folder goes with that run; nothing is left in the temporary folder.
    mkdir -p "$work/tmp"
    TMPDIR=$work/tmp "$run" play "$long" "${long_two_plays[@]}" >"$work/killed.out" 2>&1 &
    local killed=$!
    wait_after_first_play "$work/killed.out"
    kill -KILL $killed
    wait $killed 2>/dev/null
    sleep 2
    copy_processes | grep -qi 'FINALE.EXE' && fail "the host of run.sh killed outright still runs: $(copy_processes | grep -i FINALE.EXE)"
    out=$(TMPDIR=$work/tmp timeout 60 "$run" play "$long" "${long_tail[@]}" 2>"$work/after.err")
    status=$?
    [ $status = 0 ] && [ "$out" = "$long_last" ] ||
        fail "the run after run.sh killed outright: status $status, out '$out', err '$(cat "$work/after.err")'"
    left=$(ls -A "$work/tmp"; cd "$prefix-session" && ls -d slot-*/run.* 2>/dev/null)
    [ -z "$left" ] || fail "run.sh killed outright left behind: $left"

    # SIGINT to a run started from a script whose shell ignores it (as a script's background job
    # does): a run cut short does not end with 0.
    setsid bash -c 'trap "" INT; exec "$@"' sh "$run" play "$long" "${long_two_plays[@]}" >"$work/interrupted.out" 2>&1 &
    local interrupted=$!
    wait_after_first_play "$work/interrupted.out"
    kill -INT -- -$interrupted
    wait $interrupted
    status=$?
    grep -q "^play $long_measures-$long_measures" "$work/interrupted.out" && fail "the run was not interrupted in its long scan; make the fixture longer"
    [ $status != 0 ] || fail "a run cut short by SIGINT, its shell ignoring it, ended with 0: $(cat "$work/interrupted.out")"

    # A keeping time that is not a number of seconds is refused before anything starts.
    for case in abc -5 99999999; do
        err=$(ORVO_KEEP_SECONDS=$case timeout 30 "$run" play "$sample" 2>&1 >/dev/null)
        status=$?
        [ $status = 2 ] && [ "$err" = "run.sh: ORVO_KEEP_SECONDS: expected a whole number of seconds from 0 to 86400, got \"$case\"" ] ||
            fail "ORVO_KEEP_SECONDS=$case: status $status, err '$err'"
    done

    # The bench without the shared scores: one line at once, naming them and ORVO_SCORES_DIR.
    err=$(ORVO_SCORES_DIR=$work/no-scores timeout 30 "$run" bench 2>&1 >/dev/null)
    status=$?
    [ $status = 1 ] && [ "$(wc -l <<<"$err")" = 1 ] && [[ $err == *"no $work/no-scores"*ORVO_SCORES_DIR* ]] ||
        fail "bench without the shared scores: status $status, err '$err'"

    # Other commands: the reason before the usage, and no build output.
    err=$(timeout 120 "$run" soak abc 2>&1 >/dev/null)
    status=$?
    [ $status = 2 ] && [ "$(head -1 <<<"$err")" = 'FINALE.EXE: STEPS: expected a number of steps from 1 to 2147483647, got "abc"' ] &&
        grep -q '^usage: ' <<<"$(tail -1 <<<"$err")" || fail "soak abc: status $status, '$err'"
    err=$(timeout 30 "$run" plya 2>&1 >/dev/null)
    status=$?
    [ $status = 2 ] && [ "$(head -1 <<<"$err")" = "run.sh: plya: unknown command" ] && [[ $err == *"fuzz-import COUNT"* ]] ||
        fail "an unknown command: status $status, '$err'"

    fresh_machine
    files_at_the_edges
    audio_at_the_edges
    fuzzer_arguments
}

# A --do longer than Windows' command line holds; pipes as the score; an output through a link, to
# a device, on a full disk.
files_at_the_edges() {
    local out err status folder=$work/files
    mkdir -p "$folder/full"
    out=$(timeout 120 "$run" play "$sample" --do "$(printf 'scope staff; %.0s' $(seq 3000))row 1; play" 2>&1)
    status=$?
    [ $status = 0 ] && [ "$out" = "$sample_staff_1" ] || fail "a --do of 39,000 characters: status $status, '$out'"

    out=$(timeout 60 "$run" play <(cat "$sample") --do "scope staff; row 1; play" 2>&1)
    [ "$out" = "$sample_staff_1" ] || fail "a process substitution as the score: '$out'"
    out=$(timeout 60 "$run" play /dev/stdin --do "scope staff; row 1; play" <"$sample" 2>&1)
    [ "$out" = "$sample_staff_1" ] || fail "standard input as the score: '$out'"
    err=$(timeout 120 "$run" play <(head -c 140000000 /dev/zero) 2>&1 >/dev/null)
    status=$?
    [ $status = 1 ] && [[ $err == "FINALE.EXE: /dev/fd/"*": is larger than the 128 MB a score may take" ]] ||
        fail "a pipe of 140 MB: status $status, '$err'"

    # A name outside ASCII from a shell in the C locale, as on a bare machine: the file named.
    cp "$sample" "$folder/Étude 日本.musicxml"
    out=$(LC_ALL=C LANG=C timeout 60 "$run" play "$folder/Étude 日本.musicxml" --midi "$folder/Étude.mid" \
        --do "scope staff; row 1; play" 2>&1)
    [ "$out" = "$sample_staff_1" ] && [ "$(head -c 4 "$folder/Étude.mid")" = MThd ] ||
        fail "a name outside ASCII in the C locale: '$out'"

    # Through a link to a file: the file is written and the link stays; to a device: refused.
    echo older >"$folder/target.mid"
    ln -s "$folder/target.mid" "$folder/link.mid"
    ln -s /dev/full "$folder/device.mid"
    out=$(timeout 60 "$run" play "$sample" --midi "$folder/link.mid" --do "scope staff; row 1; play" 2>&1)
    [ -L "$folder/link.mid" ] && [ "$(head -c 4 "$folder/target.mid")" = MThd ] && [ "$out" = "$sample_staff_1" ] ||
        fail "--midi through a link: '$out', $(ls -l "$folder")"
    err=$(timeout 60 "$run" play "$sample" --midi "$folder/device.mid" 2>&1 >/dev/null)
    status=$?
    [ $status = 2 ] && [ "$err" = "FINALE.EXE: $folder/device.mid: is a device, not a file" ] ||
        fail "--midi to a link to /dev/full: status $status, '$err'"

    # A disk that fills: one line, status 1, and no file of that name.
    if mount -t tmpfs -o size=16k tmpfs "$folder/full" 2>/dev/null; then
        head -c 16384 /dev/zero >"$folder/full/filler" 2>/dev/null
        err=$(timeout 60 "$run" play "$sample" --midi "$folder/full/take.mid" 2>&1 >/dev/null)
        status=$?
        [ $status = 1 ] && [ "$err" = "FINALE.EXE: $folder/full/take.mid: the disk is full" ] &&
            [ ! -e "$folder/full/take.mid" ] || fail "--midi on a full disk: status $status, '$err', $(ls "$folder/full")"
        umount "$folder/full"
    else
        echo "note: no small disk can be mounted here, so the full disk is not tried"
    fi
}

# A score of MEASURES measures of a whole note at 4 quarters a minute: a minute each.
slow_score() {
    printf '<?xml version="1.0"?><score-partwise><part-list><score-part id="P1"><part-name>Slow</part-name>'
    printf '</score-part></part-list><part id="P1"><measure number="1"><attributes><divisions>1</divisions>'
    printf '</attributes><direction><sound tempo="4"/></direction><note><pitch><step>C</step><octave>4</octave>'
    printf '</pitch><duration>4</duration></note></measure>'
    for m in $(seq 2 "$1"); do
        printf '<measure number="%d"><note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration></note></measure>' "$m"
    done
    printf '</part></score-partwise>\n'
}

# Renders known before they start: too long, too large for their disk; one interrupted; and
# listening with no sound server, which writes nothing.
audio_at_the_edges() {
    local out err status folder=$work/audio run_pid
    mkdir -p "$folder/small"
    slow_score 200 >"$folder/slow.musicxml"
    err=$(timeout 60 "$run" play "$folder/slow.musicxml" --wav "$folder/slow.wav" 2>&1 >/dev/null)
    status=$?
    [ $status = 1 ] && [ ! -e "$folder/slow.wav" ] &&
        [ "$err" = "run.sh: --wav $folder/slow.wav: the play lasts 3.3 hours, and a render may take at most 3.0 hours; nothing was rendered" ] ||
        fail "a render of 3.3 hours: status $status, '$err'"
    if mount -t tmpfs -o size=1m tmpfs "$folder/small" 2>/dev/null; then
        err=$(timeout 60 "$run" play "$sample" --wav "$folder/small/take.wav" --do "scope staff; row 1; play" 2>&1 >/dev/null)
        status=$?
        [ $status = 1 ] && [ -z "$(ls -A "$folder/small")" ] &&
            [[ $err == "run.sh: --wav $folder/small/take.wav: the renders take "*" MB, and the disk of $folder/small has 1 MB free; nothing was rendered" ]] ||
            fail "a render larger than its disk: status $status, '$err'"
        umount "$folder/small"
    fi
    # Interrupted in its render: nothing of it is left, nor anything rendering it.
    slow_score 30 >"$folder/half-hour.musicxml"
    timeout 120 "$run" play "$folder/half-hour.musicxml" --wav "$folder/half-hour.wav" >/dev/null 2>&1 &
    run_pid=$!
    for _ in $(seq 600); do
        compgen -G "$folder/half-hour*rendering*" >/dev/null && break
        sleep 0.05
    done
    kill -TERM $run_pid
    wait $run_pid
    sleep 1
    [ -z "$(cd "$folder" && ls -d half-hour*.wav 2>/dev/null)" ] || fail "an interrupted render left $(ls "$folder")"
    pgrep -f "$folder/half-hour" >/dev/null && fail "an interrupted render goes on: $(pgrep -af "$folder/half-hour")"
    # Listening alone with no sound server: said, and no audio written anywhere.
    rm -f "$build/artifacts/play.wav"
    out=$(PULSE_SERVER=unix:$folder/no-server timeout 60 "$run" play "$sample" --listen --do "scope staff; row 1; play" 2>&1)
    [ "$out" = "$sample_staff_1"$'\n'"listen: no sound server, so nothing was heard; start PulseAudio or PipeWire" ] &&
        [ ! -e "$build/artifacts/play.wav" ] || fail "--listen with no sound server: '$out'"
}

# The fuzzer's --help and a malformed count.
fuzzer_arguments() {
    local out err status
    out=$(timeout 60 "$run" fuzz-import --help 2>&1)
    status=$?
    [ $status = 0 ] && [[ $out == "usage: import_fuzz COUNT [SEED]"* ]] && grep -q -- '--only INDEX ' <<<"$out" ||
        fail "fuzz-import --help: status $status, '$out'"
    err=$(timeout 60 "$run" fuzz-import lots 2>&1 >/dev/null)
    status=$?
    [ $status = 2 ] && [ "$(head -1 <<<"$err")" = 'import_fuzz: COUNT: expected a number of mutants from 1 to 2147483647, got "lots"' ] &&
        [[ $(tail -1 <<<"$err") == "usage: import_fuzz "* ]] || fail "fuzz-import lots: status $status, '$err'"
}

# The first run on a fresh machine: the package tool and the build stand in on PATH, loud as the
# real ones; the host is the build's own, linked into a build folder of the test's.
fresh_machine() {
    local fakes=$work/fakes fresh=$work/fresh out err status
    mkdir -p "$fakes/packages" "$fakes/build" "$fresh"
    cat >"$fakes/packages/dpkg-query" <<'TOOL'
#!/bin/sh
echo "unknown ok not-installed"
exit 1
TOOL
    cat >"$fakes/packages/dpkg" <<'TOOL'
#!/bin/sh
[ "$1" = --print-foreign-architectures ] && echo i386
exit 0
TOOL
    cat >"$fakes/packages/apt-get" <<'TOOL'
#!/bin/sh
echo "$*" >>"$FAKE_TOOLS/apt-get.calls"
for i in $(seq 300); do echo "Setting up package-$i ..."; echo "debconf: unable to initialize frontend" >&2; done
[ "${FAKE_APT_STATUS:-0}" = 0 ] || echo "E: Unable to locate package wine32:i386"
exit "${FAKE_APT_STATUS:-0}"
TOOL
    cat >"$fakes/packages/sudo" <<'TOOL'
#!/bin/sh
exec "$@"
TOOL
    cat >"$fakes/build/cmake" <<'TOOL'
#!/bin/sh
if [ "$1" = -S ]; then
    while [ $# -gt 0 ]; do [ "$1" = -B ] && : >"$2/CMakeCache.txt" && : >"$2/Makefile"; shift; done
    echo "-- Configuring done"
    exit 0
fi
for i in $(seq 317); do echo "[ $((i * 100 / 317))%] Building CXX object CMakeFiles/target_$i.dir/a$i.cpp.obj"; done
[ "${FAKE_BUILD_STATUS:-0}" = 0 ] || echo "a.cpp:1:1: error: expected declaration"
exit "${FAKE_BUILD_STATUS:-0}"
TOOL
    chmod +x "$fakes"/*/*
    cp -al "$build/host" "$build/Plug-ins" "$fresh/"
    local fake_path=$fakes/packages:$fakes/build:$PATH

    out=$(FAKE_TOOLS=$fakes PATH=$fake_path ORVO_BUILD_DIR=$fresh timeout 60 "$run" play "$sample" \
        --do "scope staff; row 1; play" 2>"$work/fresh.err")
    status=$?
    local expected="run.sh: installing 14 packages for the build (log: $fresh/logs/install.log)
run.sh: configuring the build in $fresh (log: $fresh/logs/build.log)
run.sh: building play_host (log: $fresh/logs/build.log)"
    [ $status = 0 ] && [ "$out" = "$sample_staff_1" ] && [ "$(cat "$work/fresh.err")" = "$expected" ] ||
        fail "the first run on a fresh machine: status $status, out '$out', err '$(cat "$work/fresh.err")'"
    grep -q 'install -y .*wine32:i386' "$fakes/apt-get.calls" 2>/dev/null || fail "the packages were not installed: $(cat "$fakes/apt-get.calls")"
    [ "$(grep -c '^Setting up\|^debconf' "$fresh/logs/install.log")" = 1200 ] || fail "the package tool's output is not all in the log"
    [ "$(grep -c 'Building CXX' "$fresh/logs/build.log")" = 317 ] || fail "the build's output is not all in the log"

    # A step that fails names its log and shows its end.
    rm -rf "$fresh/logs" "$fresh"/.built-* "$fresh/CMakeCache.txt" "$fresh/Makefile"
    err=$(FAKE_TOOLS=$fakes FAKE_APT_STATUS=100 PATH=$fake_path ORVO_BUILD_DIR=$fresh timeout 60 "$run" play "$sample" 2>&1 >/dev/null)
    status=$?
    [ $status = 1 ] && [[ $err == *"installing 14 packages for the build failed; its full output is in $fresh/logs/install.log"* ]] &&
        [ "$(tail -1 <<<"$err")" = "E: Unable to locate package wine32:i386" ] && [ "$(wc -l <<<"$err")" -le 23 ] ||
        fail "a failed install: status $status, err '$err'"
    err=$(FAKE_BUILD_STATUS=2 PATH=$fakes/build:$PATH ORVO_BUILD_DIR=$fresh timeout 60 "$run" play "$sample" 2>&1 >/dev/null)
    status=$?
    [ $status = 1 ] && [[ $err == *"building play_host failed; its full output is in $fresh/logs/build.log"* ]] &&
        [ "$(tail -1 <<<"$err")" = "a.cpp:1:1: error: expected declaration" ] && [ "$(wc -l <<<"$err")" -le 23 ] ||
        fail "a failed build: status $status, err '$err'"
}

# Each command the README names, once, on a small input, by its status and a telling line (test,
# which runs this, is the one left out).
section_commands() {
    local out status
    out=$(timeout 120 "$run" play 2>"$work/play.err")
    status=$?
    [ $status = 0 ] && [ "$(grep -c '^play ' <<<"$out")" = 7 ] && grep -qx 'play 1-9 staves 1 (Flute) list 0' <<<"$out" ||
        fail "play on the sample: status $status, out '$out', err '$(cat "$work/play.err")'"
    [ "$(timeout 120 "$run" demo 2>&1)" = "$out" ] || fail "demo does not print what play does"
    out=$(timeout 120 "$run" package 2>&1)
    [ "$out" = "$build/orvoplayback9798-1.00b-win32.zip" ] || fail "package printed '$out'"
    out=$(timeout 120 "$run" soak 1 5 2>&1)
    status=$?
    [ $status = 0 ] && grep -qx 'soak: 1 steps, seed 5: no invariant broken' <<<"$out" || fail "soak 1 5: status $status, '$out'"
    out=$(timeout 120 "$run" fuzz-import 5 1 2>&1)
    status=$?
    [ $status = 0 ] && grep -q '^import fuzz: 5 mutants of seed 1 ' <<<"$out" &&
        [ "$(tail -1 <<<"$out" | tr -d '\r')" = "nothing else: every mutant ended in a document or one clear error" ] ||
        fail "fuzz-import 5 1: status $status, '$out'"
    out=$(timeout 120 "$run" bench --quick --part lists 2>&1)
    status=$?
    [ $status = 0 ] && grep -q '^Invert on 300 rows' <<<"$out" && grep -qx '== lists: the dialog openings and Invert' <<<"$out" ||
        fail "bench --quick --part lists: status $status, '$out'"
    # The run command's rows play the shared scores; without them the bench says so (section_edges).
    if [ ! -d "$scores" ]; then
        echo "note: no shared scores at $scores, so bench --part run is not tried"
        return
    fi
    out=$(ORVO_SCORES_DIR=$scores timeout 200 "$run" bench --quick --part run 2>&1)
    status=$?
    [ $status = 0 ] && grep -q '^\./run\.sh play --help, warm' <<<"$out" || fail "bench --quick --part run: status $status, '$out'"
    # The runs at once are timed, also from a single round.
    local at_once
    at_once=$(grep -E '^[0-9]+ plays started at once' <<<"$out")
    [[ $at_once =~ \ ([0-9]+\.[0-9]+)\ s\ +([0-9]+\.[0-9]+)\ s\ +[0-9]+\.[0-9]x$ ]] &&
        [ "${BASH_REMATCH[1]}" != 0.00 ] && [ "${BASH_REMATCH[2]}" != 0.00 ] ||
        fail "bench --quick --part run, the plays at once: '$at_once'"
}

for section in "${sections[@]}"; do "section_$section"; done

# Nothing outlives the time the server and the display are kept (3 s here) by more than Wine's
# own shutdown of its helpers.
for _ in $(seq 60); do
    [ -z "$(copy_processes)" ] && break
    sleep 0.5
done
left=$(copy_processes)
[ -z "$left" ] || fail "still running 30 s after the last run: $left"
# The runs with audio started the kept display, whose folder goes with it.
left=$(ls -A "$work/tmp" 2>/dev/null)
[ -z "$left" ] || fail "runs left in the temporary folder: $left"

end_shell_test ok
