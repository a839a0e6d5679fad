#!/usr/bin/env bash
# Plays heard: the host writes each play's MIDI file and asks for it to be rendered after the run,
# with the second its last note lets go, FluidSynth renders it, and sox measures it. A WAV lasts as long as the
# music by its tempo map, plus the synthesizer's release of 2 s, within a beat; its peak is
# normalised to -1 dB of full scale (0.891).
#   audio_render_test.sh WINE_RUN PREFIX HOST_EXE SCORES_DIR SOURCE_DIR
set -euo pipefail
wine_run=$1 prefix=$2 host=$3 scores=$4 source=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# The host says what its run needs in the folder the run command would give it, a run's own.
export ORVO_RUN_FOLDER=$work

# render_and_check NAME SECONDS BEAT: renders $work/NAME.mid as the host listed it and checks its
# length and level.
render_and_check() {
    local name=$1 expected=$2 beat=$3 seconds peak kind midi wav end
    IFS=$'\t' read -r kind midi wav end < <(grep '^render' "$work/needs")
    rm "$work/needs"
    [ "$kind" = render ] && [ "$midi" = "Z:$work/$name.mid" ] ||
        { echo "FAIL: the host listed '$kind $midi' to render, not $work/$name.mid"; failed=1; return; }
    "$source/testbed/listen/midi_to_wav.sh" "$work/$name.mid" "$work/$name.wav" "$end"
    seconds=$(soxi -D "$work/$name.wav")
    peak=$(sox "$work/$name.wav" -n stat 2>&1 |
           awk '/^Maximum amplitude/ {m = $3} /^Minimum amplitude/ {if (-$3 > m) m = -$3} END {print m}')
    echo "$name: duration $seconds s (music and release $expected s), peak $peak"
    awk -v s="$seconds" -v e="$expected" -v b="$beat" 'BEGIN { exit !(s >= e - b && s <= e + b) }' ||
        { echo "FAIL: $name lasts $seconds s, not $expected s within a beat of $beat s"; failed=1; }
    awk -v p="$peak" 'BEGIN { exit !(p >= 0.87 && p <= 0.90) }' ||
        { echo "FAIL: $name peaks at $peak, not at the normalised 0.891"; failed=1; }
}

# A written score: |: 4/4 at 60 | 4/4 at 120 :| then a quiet whole note at 120, the piece's last.
# By hand: (4 s + 2 s) twice, then 2 s: 14 s of music, 16 s with the release; a beat is 0.5 s.
note() { echo "<note><pitch><step>$1</step><octave>$2</octave></pitch><duration>$3</duration></note>"; }
cat >"$work/written.musicxml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<score-partwise><part-list><score-part id="P1"><part-name>Piano</part-name>
<midi-instrument id="P1-I1"><midi-program>1</midi-program></midi-instrument></score-part></part-list>
<part id="P1">
<measure number="1"><attributes><divisions>1</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>
<direction><direction-type><dynamics><f/></dynamics></direction-type><sound tempo="60"/></direction>
$(note C 4 1)$(note E 4 1)$(note G 4 1)$(note C 5 1)</measure>
<measure number="2"><direction><direction-type><words>Allegro</words></direction-type><sound tempo="120"/></direction>
$(note G 4 2)$(note E 4 2)<barline location="right"><repeat direction="backward"/></barline></measure>
<measure number="3"><direction><direction-type><dynamics><pp/></dynamics></direction-type></direction>
$(note C 4 4)</measure>
</part></score-partwise>
EOF
out=$("$wine_run" "$prefix" "$host" "Z:$work/written.musicxml" --headless --midi "Z:$work/written.mid" \
    --wav "$work/written.wav")
echo "$out"
grep -qx 'play 1-3 staves 1 (Piano) list 0' <<<"$out" || { echo "FAIL: play line of the written score"; exit 1; }
render_and_check written 16 0.5

# A real score: Après un rêve is in 3/4 at crotchet = 60, so measures 2 to 4 last 9 seconds.
score="$scores/tutorial-apres-un-reve.musicxml"
if [ -f "$score" ]; then
    out=$("$wine_run" "$prefix" "$host" "Z:$score" --headless --do "scope full; start 2; stop 4; play" --midi "Z:$work/song.mid" \
        --wav "$work/song.wav")
    echo "$out"
    grep -qx 'play 2-4 staves 1,2,3 (Voice, Piano (1), Piano (2)) list 0' <<<"$out" || { echo "FAIL: play line"; exit 1; }
    render_and_check song 11 1
else
    echo "no score at $score: the real score is not rendered"
fi
[ $failed = 0 ] && echo "ok"
exit $failed
