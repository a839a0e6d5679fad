#!/usr/bin/env bash
# Plays heard as they are asked: ./run.sh play --live on a sound server of this test's own (a null
# sink whose monitor is recorded), the sample score. Sound begins within a second of the play's
# line and lasts as long as the play's MIDI file; a second Play cuts the first, and the host's
# Stop, closing the dialog, closing the window, Ctrl-C or a run killed outright end the sound at
# once and leave no player; the window's play cursor marks the measure sounding; with no server or no sound font, the one line and the
# run as without --live. A machine whose sound
# server cannot start fails here, saying why. The runs use a copy of the build's prefix.
#   live_play_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source=$1 build=$2
. "$source/testbed/listen/null_sink.sh"
test_cleanup() { stop_null_sink; }
. "$source/tests/support/shell_test.sh"
begin_shell_test live-play-test "$source" "$build"
probe=$source/testbed/listen/sound_probe.py

if ! start_null_sink "$work/sound"; then
    echo "FAIL: the test's own sound server cannot start, so nothing can be heard here: $null_sink_why"
    exit 1
fi

# The music's seconds in a play's MIDI file: where its last event lies, by its own tempo map.
music_seconds() {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
division = struct.unpack(">H", data[12:14])[0]
at, tempos, last = 14, [], 0
while at < len(data):
    kind, size = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
    body, at = data[at + 8:at + 8 + size], at + 8 + size
    if kind != b"MTrk":
        continue
    i, tick, status = 0, 0, 0

    def number():  # a variable-length quantity at i
        global i
        value = 0
        while True:
            byte = body[i]
            i += 1
            value = value << 7 | byte & 0x7F
            if byte < 0x80:
                return value

    while i < len(body):
        tick += number()
        if body[i] >= 0x80:
            status = body[i]; i += 1
        if status == 0xFF:
            meta, i = body[i], i + 1
            length = number()
            if meta == 0x51:
                tempos.append((tick, int.from_bytes(body[i:i + 3], "big")))
            if meta != 0x2F:
                last = max(last, tick)
            i += length
        elif status in (0xF0, 0xF7):
            i += number()
        else:
            i += 1 if status & 0xF0 in (0xC0, 0xD0) else 2
            last = max(last, tick)
tempos.sort()
seconds, tick, tempo = 0.0, 0, 500000
for t, value in tempos:
    if t > last:
        break
    seconds += (t - tick) * tempo / 1e6 / division
    tick, tempo = t, value
print("%.3f" % (seconds + (last - tick) * tempo / 1e6 / division))
PY
}

# Times in the probe's log: the first line matching, the first sound or quiet after a time.
line_at() { awk -v p="$2" '$2 == "line" && index($0, p) { print $1; exit }' "$1"; }
event_after() { awk -v e="$2" -v t="$3" '$2 == e && $1 >= t { print $1; exit }' "$1"; }
last_event() { awk -v e="$2" '$2 == e { v = $1 } END { print v }' "$1"; }
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v != "" && v >= lo && v <= hi) }'; }

# Players of this test's copy still running.
players_left() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        [ "$(readlink "$exe" 2>/dev/null)" = "$build/live/orvo-live" ] || continue
        tr '\0' ' ' <"${exe%/exe}/cmdline" | grep -q "$prefix-session" && echo "${exe%/exe}"
    done
}

# ---- one play: heard at once, for as long as it lasts ----------------------------------------
log=$work/one.log
python3 "$probe" orvo.monitor -- "$run" play "$sample" --live --midi "$work/one.mid" \
    --do "scope full; start 1; stop 3; play" >"$log" 2>"$work/one.err"
music=$(music_seconds "$work/one.mid")
played=$(line_at "$log" " line play 1-3 ")
sounding=$(line_at "$log" " line live: sounding one.mid")
begins=$(event_after "$log" sound "${played:-0}")
ends=$(event_after "$log" quiet "${begins:-0}")
status=$(awk '$2 == "status" { print $3 }' "$log")
ended=$(last_event "$log" status)
echo "one play: line at $played, sound $begins to $ends, music $music s, status $status"
[ -n "$played" ] && [ -n "$sounding" ] || fail "one play: no play line and sounding line: $(cat "$log" "$work/one.err")"
within "$(awk -v b="$begins" -v p="$played" 'BEGIN { print b - p }')" 0 1 ||
    fail "one play: the sound did not begin within a second of the play line"
# Within half a second: the last notes fade under the threshold a little before their end, and
# their release sounds a little after it.
within "$(awk -v e="$ends" -v b="$begins" 'BEGIN { print e - b }')" "$(awk -v m="$music" 'BEGIN { print m - 0.5 }')" \
    "$(awk -v m="$music" 'BEGIN { print m + 2.2 }')" || fail "one play: the sound did not last as long as its $music s"
# The run waits for the end of its last play.
within "$(awk -v s="$ended" -v b="$begins" 'BEGIN { print s - b }')" "$(awk -v m="$music" 'BEGIN { print m - 0.5 }')" 9999 ||
    fail "one play: the run ended before its play did"
[ "$status" = 0 ] || fail "one play: status $status"

# ---- a second Play while the first sounds; closing the dialog ---------------------------------
# The full piece is long; its second Play, a measure, cuts it; the dialog closed cuts a play too.
second_play() {
    local name=$1 actions=$2 cut=$3 short
    log=$work/$name.log
    python3 "$probe" orvo.monitor -- "$run" play "$sample" --live --midi "$work/$name.mid" --do "$actions" \
        >"$log" 2>"$work/$name.err"
    local first last ends status
    first=$(event_after "$log" sound 0)
    last=$(awk '$2 == "line" && / line play / { v = $1 } END { print v }' "$log")
    ends=$(last_event "$log" quiet)
    status=$(awk '$2 == "status" { print $3 }' "$log")
    short=$cut
    [ -f "$work/$name-2.mid" ] && short=$(awk -v m="$(music_seconds "$work/$name-2.mid")" -v c="$cut" 'BEGIN { print m + c }')
    echo "$name: sound from $first, last play line at $last, quiet at $ends, status $status"
    [ "$status" = 0 ] || fail "$name: status $status: $(cat "$work/$name.err")"
    [ -n "$first" ] || fail "$name: nothing was heard"
    within "$(awk -v e="$ends" -v l="$last" 'BEGIN { print e - l }')" 0 "$short" ||
        fail "$name: the sound went on past $short s after the last play line, as the first play would have"
    [ "$(grep -c ' line live: sounding ' "$log")" = "$(grep -c ' line play ' "$log")" ] ||
        fail "$name: not one sounding line per play"
}
second_play "second-play" "scope full; start 1; stop end; play; wait 1.5; stop 1; play" 2.2
second_play "dialog-closed" "scope full; start 1; stop end; play; wait 1.5; close" 2
second_play "stopped" "scope full; start 1; stop end; play; wait 1.5; silence; wait 1" 2

# ---- Ctrl-C and a run killed outright --------------------------------------------------------
for signal in INT KILL; do
    log=$work/killed-$signal.log
    # The signal comes a few seconds into the sound, however long the run took to start it.
    python3 "$probe" orvo.monitor -- bash -c '
        "$1" play "$2" --live --do "scope full; start 1; stop end; play" >"$3" 2>&1 &
        run=$!
        for _ in $(seq 600); do grep -q "^live: sounding" "$3" && break; sleep 0.1; done
        sleep 3
        echo "signal now"
        kill -'"$signal"' $run
        wait $run' killed "$run" "$sample" "$work/killed-$signal.out" >"$log" 2>"$work/killed.err"
    sent=$(line_at "$log" " line signal now")
    ends=$(last_event "$log" quiet)
    echo "killed with SIG$signal at $sent: quiet at $ends"
    [ -n "$(event_after "$log" sound 0)" ] ||
        fail "SIG$signal: nothing was heard before the signal: $(cat "$log" "$work/killed-$signal.out" "$work/killed.err")"
    within "$(awk -v e="$ends" -v s="$sent" 'BEGIN { print e - s }')" -1 0.5 ||
        fail "SIG$signal: the sound went on after the run was ended"
    sleep 0.3
    left=$(players_left)
    [ -z "$left" ] || fail "SIG$signal: a player was left: $left"
done

# ---- the window closed by hand --------------------------------------------------------------
# On a desktop of this test's own (an X server standing for the user's), --interactive sounds its
# plays; the window closed as a window manager closes it, while the play sounds, ends the sound at
# once, the run with 0, and leaves no player.
start_desktop
log=$work/closed.log
DISPLAY=$desktop_display python3 "$probe" orvo.monitor -- bash -c '
    "$1" play "$2" --interactive --do "scope full; start 1; stop end; play" >"$3" &
    run=$!
    for _ in $(seq 600); do grep -q "^live: sounding" "$3" && break; sleep 0.1; done
    sleep 2
    echo "close now"
    /usr/bin/python3 "$4" "Sample for Orvo Playback - Stand-in host" || echo "no window to close"
    wait $run
    echo "ended $?"' closed "$run" "$sample" "$work/closed.out" "$source/tests/listen/close_window.py" \
    >"$log" 2>"$work/closed.err"
kill "$desktop" 2>/dev/null
sent=$(line_at "$log" " line close now")
ends=$(last_event "$log" quiet)
echo "window closed at $sent: quiet at $ends, $(awk '$2 == "line" && / ended / { print $3, $4 }' "$log")"
[ -n "$(event_after "$log" sound 0)" ] || fail "window closed: nothing was heard before: $(cat "$work/closed.out" "$work/closed.err")"
grep -q " line no window to close" "$log" && fail "window closed: the host's window was not found on the desktop"
within "$(awk -v e="$ends" -v s="$sent" 'BEGIN { print e - s }')" -1 0.5 ||
    fail "window closed: the sound went on after the window was closed"
grep -q " line ended 0" "$log" || fail "window closed: the run did not end with 0: $(cat "$work/closed.err")"
sleep 0.3
left=$(players_left)
[ -z "$left" ] || fail "window closed: a player was left: $left"

# ---- the play cursor: the measure sounding marked, moving with the sound ------------------------
# The window's pictures at 0.8 s and 3.5 s into the sample's measures 1 to 3 (2.5 s each at its
# tempo): the cursor frames measure 1, then measure 2, one cell to the right; after the play, the
# cursor is gone and the play's outline is left.
# cursor_box FILE.png: "LEFT RIGHT TOP BOTTOM" of the cursor's colour, "none" without it, then the
# count of the last play's outline colour.
cursor_box() {
    python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
at, idat, width, height = 8, b"", 0, 0
while at < len(data):
    size, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + size]
    if kind == b"IHDR":
        width, height = struct.unpack(">II", body[:8])
    elif kind == b"IDAT":
        idat += body
    at += 12 + size
raw, stride = zlib.decompress(idat), 1 + 3 * width
xs, ys, outline = [], [], 0
for y in range(height):
    row = raw[y * stride + 1:(y + 1) * stride]
    for x in range(width):
        pixel = row[3 * x:3 * x + 3]
        if pixel == b"\xe0\x10\x70":
            xs.append(x)
            ys.append(y)
        elif pixel == b"\xd0\x5a\x00":
            outline += 1
print(("%d %d %d %d" % (min(xs), max(xs), min(ys), max(ys))) if xs else "none", outline)
PY
}
log=$work/cursor.log
actions="scope full; start 1; stop 3; play; wait 0.8; screenshot $work/cursor-1.png; wait 2.7"
actions+="; screenshot $work/cursor-2.png; wait end; screenshot $work/cursor-end.png"
python3 "$probe" orvo.monitor -- "$run" play "$sample" --live --do "$actions" >"$log" 2>"$work/cursor.err"
read -r a_left a_right a_top a_bottom _ <<<"$(cursor_box "$work/cursor-1.png")"
read -r b_left b_right b_top b_bottom _ <<<"$(cursor_box "$work/cursor-2.png")"
read -r end_box end_outline <<<"$(cursor_box "$work/cursor-end.png")"
echo "cursor: at 0.8 s x $a_left-$a_right, at 3.5 s x $b_left-$b_right; after the play: $end_box, outline $end_outline pixels"
if [ "$a_left" = none ] || [ -z "$a_left" ] || [ "$b_left" = none ] || [ -z "$b_left" ]; then
    fail "cursor: not marked while the play sounds: $(cat "$work/cursor.err")"
else
    cell=$((a_right - a_left + 3))  # the frame is drawn a pixel inside the cell on each side
    [ $((b_left - a_left)) -ge $((cell - 2)) ] && [ $((b_left - a_left)) -le $((cell + 2)) ] ||
        fail "cursor: moved from x $a_left to x $b_left, not one measure of $cell px to the right"
    [ "$a_top $a_bottom" = "$b_top $b_bottom" ] || fail "cursor: the marked staves changed within one play"
fi
mkdir -p "$build/artifacts"
cp "$work/cursor-1.png" "$build/artifacts/live-cursor-1.png" 2>/dev/null
cp "$work/cursor-2.png" "$build/artifacts/live-cursor-2.png" 2>/dev/null
[ "$end_box" = none ] && [ "${end_outline:-0}" -gt 0 ] ||
    fail "cursor: after the play, the cursor should be gone and the outline left ($end_box, $end_outline)"

# ---- no sound server, no sound font: the one line, and the run as without --live -----------------
expected=$("$run" play "$sample" --do "scope full; start 1; stop 2; play" 2>&1; echo "status $?")
while IFS='|' read -r what variable value line; do
    got=$(env "$variable=$value" "$run" play "$sample" --live --do "scope full; start 1; stop 2; play" 2>&1; echo "status $?")
    [ "$got" = "$line"$'\n'"$expected" ] ||
        fail "$what: expected the one line, then the run as without --live:"$'\n'"$got"
done <<EOF2
the socket gone|PULSE_SERVER|unix:$work/gone/native|no sound server: the plays are not heard; start PulseAudio or PipeWire, or leave out --live
no sound font|ORVO_SOUND_FONT|$work/no-font.sf2|no sound font at $work/no-font.sf2: the plays are not heard; set ORVO_SOUND_FONT to a sound font, or leave out --live
EOF2

# ---- the wait action's words --------------------------------------------------------------
got=$("$run" play "$sample" --do "wait soon" 2>&1)
[ "$got" = 'FINALE.EXE: --do: wait soon: expected "end" or a number of seconds from 0 to 3600 such as 2.5' ] ||
    fail "wait soon: $got"

end_shell_test "all live plays as expected"
