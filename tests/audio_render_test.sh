#!/usr/bin/env bash
# A play of a real score, heard: the host writes the play's MIDI file, FluidSynth renders it, and
# sox measures it. Après un rêve is in 3/4 at crotchet = 60, so measures 2 to 4 last 9 seconds.
#   audio_render_test.sh WINE_RUN PREFIX HOST_EXE SCORES_DIR SOURCE_DIR
set -euo pipefail
wine_run=$1 prefix=$2 host=$3 scores=$4 source=$5
score="$scores/tutorial-apres-un-reve.musicxml"
[ -f "$score" ] || { echo "no score at $score"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

out=$("$wine_run" "$prefix" "$host" "Z:$score" --headless --do "scope full; start 2; stop 4; play" --midi "Z:$work/play.mid")
echo "$out"
grep -qx 'play 2-4 staves 1,2,3 (Voice, Piano (1), Piano (2)) list 0' <<<"$out" || { echo "FAIL: play line"; exit 1; }
[ -f "$work/play.mid" ] || { echo "FAIL: no MIDI file"; exit 1; }

"$source/testbed/audio/midi_to_wav.sh" "$work/play.mid" "$work/play.wav"
seconds=$(soxi -D "$work/play.wav")
rms=$(sox "$work/play.wav" -n stat 2>&1 | awk '/^RMS +amplitude/ {print $3}')
echo "duration $seconds s, RMS amplitude $rms"
awk -v s="$seconds" 'BEGIN { exit !(s >= 8 && s <= 10) }' || { echo "FAIL: 9 s within a beat expected"; exit 1; }
awk -v r="$rms" 'BEGIN { exit !(r > 0.005) }' || { echo "FAIL: the audio is silent"; exit 1; }
echo "ok"
