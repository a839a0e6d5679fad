#!/usr/bin/env bash
# midi_to_wav.sh MIDI WAV: renders a play's MIDI file to a WAV file with FluidSynth and Debian's
# General MIDI sound font. The file lasts until the last note-off plus the synthesizer's release,
# however quiet the last notes are, and its peak is normalised a little under full scale, so that
# every play is heard at the same level.
set -euo pipefail
midi=$1
wav=$2
font=${ORVO_SOUND_FONT:-/usr/share/sounds/sf3/FluidR3Mono_GM.sf3}
[ -f "$font" ] || { echo "midi_to_wav: no sound font at $font" >&2; exit 1; }
[ -f "$midi" ] || { echo "midi_to_wav: no MIDI file at $midi" >&2; exit 1; }
# Seconds the sound font's voices and reverberation take to die away after their note-off.
release=2
# Peak level in dB of full scale.
peak=-1

# The time of the last note event, by the file's own tempo map: what sounds is cut nowhere before it.
read_end='
{ for (i = 1; i <= NF; i++) b[n++] = $i }
function number(   v, c) { v = 0; do { c = b[at++]; v = v * 128 + c % 128 } while (c >= 128 && at < n); return v }
END {
    if (n < 14) { print 0; exit }
    tracks = b[10] * 256 + b[11]; division = b[12] * 256 + b[13]; at = 14; last = 0; changes = 0
    for (t = 0; t < tracks && at + 8 <= n; t++) {
        stop = at + 8 + ((b[at + 4] * 256 + b[at + 5]) * 256 + b[at + 6]) * 256 + b[at + 7]
        at += 8; tick = 0; status = 0
        while (at < stop && at < n) {
            tick += number()
            if (b[at] >= 128) status = b[at++]
            if (status == 255) {
                type = b[at++]; size = number()
                if (type == 81 && size == 3) { tempoTick[changes] = tick; tempo[changes++] = (b[at] * 256 + b[at + 1]) * 256 + b[at + 2] }
                at += size
                if (type == 47) break
            } else if (status == 240 || status == 247) {
                at += number()
            } else {
                kind = int(status / 16)
                if (kind == 8 || kind == 9) { if (tick > last) last = tick }
                at += (kind == 12 || kind == 13) ? 1 : 2
            }
        }
        at = stop
    }
    if (division >= 32768) {  # frames per second and ticks per frame, not a musical count
        printf "%.3f\n", last / ((256 - int(division / 256)) * (division % 256)); exit
    }
    for (i = 1; i < changes; i++)  # tracks may each carry changes: put them in time order
        for (j = i; j > 0 && tempoTick[j - 1] > tempoTick[j]; j--) {
            x = tempoTick[j]; tempoTick[j] = tempoTick[j - 1]; tempoTick[j - 1] = x
            x = tempo[j]; tempo[j] = tempo[j - 1]; tempo[j - 1] = x
        }
    seconds = 0; from = 0; perQuarter = 500000
    for (i = 0; i < changes && tempoTick[i] <= last; i++) {
        seconds += (tempoTick[i] - from) * perQuarter / division / 1e6; from = tempoTick[i]; perQuarter = tempo[i]
    }
    printf "%.3f\n", seconds + (last - from) * perQuarter / division / 1e6
}'
end=$(od -An -v -tu1 "$midi" | awk "$read_end")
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
