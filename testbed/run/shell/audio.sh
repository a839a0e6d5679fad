# shellcheck shell=bash
# Sourced by run.sh: each play's audio, as the host said it after its run (testbed/run/run_needs.h):
# its MIDI file becomes FILE.wav, FILE-2.wav, ... rendered here, on the Linux side, or a WAV of the
# run's own folder when the plays are only listened to, and listened to on the sound server that
# --live plays on. The host has said it when nothing was played.

# What a render takes of its disk while it is made: midi_to_wav.sh renders 44.1 kHz stereo as
# 32-bit floats first and writes the 16-bit WAV beside it, for the play and a few seconds of its
# release.
render_float_bytes=$((44100 * 2 * 4))
render_wav_bytes=$((44100 * 2 * 2))
render_tail_seconds=10
# The longest render: a WAV file holds 4 GB at most, and the float render before it is twice the
# WAV, so 3 hours of music with room to spare.
render_most_seconds=$((3 * 3600))

render_pid=""
render_partial=""

# The render under way ends with the run however it ends (stop_render, at its exit), and what it
# had written goes: it runs in a process group of its own, which is ended whole.
render_one() {
    local midi=$1 wav=$2 end=$3 status=0
    render_partial=${wav%.*}.rendering.wav
    setsid "$here/testbed/listen/midi_to_wav.sh" "$midi" "$render_partial" "$end" </dev/null 9>&- &
    render_pid=$!
    wait "$render_pid" || status=$?
    render_pid=""
    # sox can end well when its disk was full: only a WAV that reads back is put in place.
    if [ $status = 0 ] && soxi -D "$render_partial" >/dev/null 2>&1; then
        mv -f "$render_partial" "$wav" || status=$?
    else
        status=1
    fi
    [ $status = 0 ] || rm -f "$render_partial" "$render_partial.raw.wav"
    render_partial=""
    return $status
}

stop_render() {
    if [ -n "$render_pid" ]; then
        kill -TERM -- "-$render_pid" 2>/dev/null || true
        wait "$render_pid" 2>/dev/null || true
        render_pid=""
    fi
    [ -z "$render_partial" ] || rm -f "$render_partial" "$render_partial.raw.wav"
}

# "145.2 hours", "12.5 minutes"
play_length() { awk -v s="$1" 'BEGIN { if (s >= 3600) printf "%.1f hours", s / 3600; else printf "%.1f minutes", s / 60 }'; }

# check_renders OPTION WAV END ...: every render fits in its length and, all together, in the free
# space of their disks, or one line naming the option says which does not and nothing is rendered.
check_renders() {
    local -A need=() float=()
    local option=$1 wav end folder bytes float_bytes free
    shift
    while [ $# -gt 0 ]; do
        wav=$1 end=$2
        shift 2
        if awk -v e="$end" -v m="$render_most_seconds" 'BEGIN { exit !(e > m) }'; then
            say "$option: the play lasts $(play_length "$end"), and a render may take at most $(play_length "$render_most_seconds"); nothing was rendered"
            return 1
        fi
        folder=$(dirname -- "$wav")
        read -r bytes float_bytes < <(awk -v e="$end" -v t="$render_tail_seconds" -v w="$render_wav_bytes" \
            -v f="$render_float_bytes" 'BEGIN { printf "%.0f %.0f\n", (e + t) * w, (e + t) * f }')
        need[$folder]=$((${need[$folder]:-0} + bytes))
        [ "$float_bytes" -le "${float[$folder]:-0}" ] || float[$folder]=$float_bytes
    done
    for folder in "${!need[@]}"; do
        bytes=$((need[$folder] + float[$folder]))
        free=$(df -B1 --output=avail -- "$folder" 2>/dev/null | tail -n 1)
        if [ -n "$free" ] && [ "$bytes" -gt "$free" ]; then
            say "$option: the renders take $((bytes >> 20)) MB, and the disk of $folder has $((free >> 20)) MB free; nothing was rendered"
            return 1
        fi
    done
}

# The sound server --live plays on (PULSE_SERVER, or PulseAudio's or PipeWire's own socket).
sound_server_answers() { timeout 5 pactl info >/dev/null 2>&1 </dev/null 9>&-; }

# render_and_listen NEEDS: what the run's needs file asks for after the run.
render_and_listen() {
    local needs=$1 kind midi wav end wav_base="" listen=0 renders=() heard=0 seconds
    [ -f "$needs" ] || return 0
    while IFS=$'\t' read -r kind midi wav end; do
        case $kind in wav) wav_base=$midi ;; listen) listen=1 ;; render) renders+=("$midi" "$wav" "$end") ;; esac
    done <"$needs"
    [ ${#renders[@]} -gt 0 ] || return 0
    if [ $listen = 1 ]; then
        need_packages "listening" listen
        sound_server_answers && heard=1
    fi
    if [ $listen = 1 ] && [ $heard = 0 ] && [ -z "$wav_base" ]; then
        echo "listen: no sound server, so nothing was heard; start PulseAudio or PipeWire"
        return 0
    fi
    local checks=("--wav $wav_base") i
    [ -n "$wav_base" ] || checks=(--listen)
    for ((i = 0; i < ${#renders[@]}; i += 3)); do checks+=("${renders[i + 1]}" "${renders[i + 2]}"); done
    check_renders "${checks[@]}" || return 1
    need_packages "audio" audio font
    for ((i = 0; i < ${#renders[@]}; i += 3)); do
        midi=${renders[i]} wav=${renders[i + 1]}
        render_one "$midi" "$wav" "${renders[i + 2]}" || { say "${checks[0]}: the render of $wav failed"; return 1; }
        seconds=$(soxi -D "$wav" | awk '{ printf "%.1f", $1 }')
        if [ -n "$wav_base" ]; then echo "wav: $wav ($seconds s)"; else echo "listen: play $((i / 3 + 1)) ($seconds s)"; fi
        if [ $heard = 1 ]; then
            paplay "$wav" </dev/null 9>&- || echo "listen: the sound server did not play $wav" >&2
        fi
    done
    if [ $listen = 1 ] && [ $heard = 0 ]; then
        echo "listen: no sound server, so nothing was heard; start PulseAudio or PipeWire; the audio is in $wav_base"
    fi
    return 0
}
