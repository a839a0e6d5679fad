# shellcheck shell=bash
# Sourced by run.sh: each play's audio, as the host said it after its run (testbed/run/run_needs.h):
# its MIDI file becomes FILE.wav, FILE-2.wav, ... rendered here, on the Linux side, and played
# where there is a sound device. The host has said it when nothing was played.

# render_and_listen NEEDS: what the run's needs file asks for after the run.
render_and_listen() {
    local needs=$1 kind midi wav end wav_base="" listen=0 rendered=0 sound=0
    [ -f "$needs" ] || return 0
    while IFS=$'\t' read -r kind midi wav; do
        case $kind in wav) wav_base=$midi ;; listen) listen=1 ;; render) rendered=$((rendered + 1)) ;; esac
    done <"$needs"
    [ -n "$wav_base" ] && [ $rendered -gt 0 ] || return 0
    need_packages "audio" audio font
    [ -d /dev/snd ] && ls /dev/snd/pcmC*p >/dev/null 2>&1 && sound=1
    while IFS=$'\t' read -r kind midi wav end; do
        [ "$kind" = render ] || continue
        "$here/testbed/listen/midi_to_wav.sh" "$midi" "$wav" "$end"
        echo "wav: $wav ($(soxi -D "$wav") s)"
        if [ $listen = 1 ] && [ $sound = 1 ]; then
            need_packages "listening" listen
            aplay -q "$wav" || echo "listen: the sound device did not play $wav" >&2
        fi
    done <"$needs"
    if [ $listen = 1 ] && [ $sound = 0 ]; then
        echo "listen: this machine has no sound device, so nothing was played; the audio is in $wav_base"
    fi
    return 0
}
