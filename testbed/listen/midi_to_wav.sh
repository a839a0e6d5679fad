#!/usr/bin/env bash
# midi_to_wav.sh MIDI WAV END: renders a play's MIDI file to a WAV file with FluidSynth and Debian's
# General MIDI sound font. END is the second where the play's last note lets go, as the writer of
# the MIDI file says; the file lasts until then plus the synthesizer's release, however quiet the
# last notes are, and its peak is normalised a little under full scale, so that every play is heard
# at the same level.
set -euo pipefail
midi=$1
wav=$2
end=${3:?midi_to_wav: where the play ends, in seconds, is missing}
font=${ORVO_SOUND_FONT:-/usr/share/sounds/sf3/FluidR3Mono_GM.sf3}
[ -f "$font" ] || { echo "midi_to_wav: no sound font at $font" >&2; exit 1; }
[ -f "$midi" ] || { echo "midi_to_wav: no MIDI file at $midi" >&2; exit 1; }
# Seconds the sound font's voices and reverberation take to die away after their note-off.
release=2
# Peak level in dB of full scale.
peak=-1

case $end in '' | *[!0-9.]*) echo "midi_to_wav: not a time in seconds: $end" >&2; exit 1 ;; esac
length=$(awk -v e="$end" -v r="$release" 'BEGIN { printf "%.3f", e + r }')

raw="$wav.raw.wav"
trap 'rm -f "$raw"' EXIT
# Floating point keeps a loud render from clipping before it is normalised.
fluidsynth -q -ni -g 1.0 -r 44100 -o audio.file.format=float -F "$raw" "$font" "$midi" >/dev/null 2>&1 </dev/null
# A play with nothing to hear stays silent: normalising it would raise rounding noise to full scale.
loudest=$(sox -V1 "$raw" -n stat 2>&1 | awk '/^Maximum amplitude/ {m = $3} /^Minimum amplitude/ {if (-$3 > m) m = -$3} END {print m + 0}')
gain=(gain -n "$peak")
awk -v m="$loudest" 'BEGIN { exit !(m < 0.0001) }' && gain=()
# FluidSynth renders on past the release; a render that stops short is padded with silence. The
# last half second fades, so that what the reverberation still holds ends without a click.
sox -V1 "$raw" -b 16 -e signed-integer "$wav" pad 0 "$length" trim 0 "$length" fade t 0 "$length" 0.5 "${gain[@]}"
