#!/usr/bin/env bash
# midi_to_wav.sh MIDI WAV: renders a play's MIDI file to a WAV file with FluidSynth and Debian's
# General MIDI sound font, and cuts the silence the synthesizer leaves after the last note, so that
# the file lasts as long as the music.
set -euo pipefail
midi=$1
wav=$2
font=${ORVO_SOUND_FONT:-/usr/share/sounds/sf3/FluidR3Mono_GM.sf3}
[ -f "$font" ] || { echo "midi_to_wav: no sound font at $font" >&2; exit 1; }
raw="$wav.raw.wav"
fluidsynth -q -ni -g 1.0 -r 44100 -F "$raw" "$font" "$midi" >/dev/null 2>&1 </dev/null
# Reversed, the trailing silence leads; 1% of full scale is below the last note's release.
sox "$raw" "$wav" reverse silence 1 0.02 1% reverse
rm -f "$raw"
