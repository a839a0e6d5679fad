#!/usr/bin/env bash
# The two things a developer does with this project on a Debian machine:
#   ./run.sh play [SCORE] [OPTIONS]
#                   build, then open a MusicXML score in the stand-in host, work the plug-in's
#                   dialog with the actions given and print each play (--help lists them); with no
#                   score, the sample score and a script that plays every scope once
#   ./run.sh demo   the same as ./run.sh play
#   ./run.sh test   build, then run every test under Wine in a virtual X display
#                   (further arguments go to ctest, e.g. -R Dialog)
#   ./run.sh soak STEPS [SEED]   random use of the real dialog, invariants checked at every step
#   ./run.sh fuzz-import COUNT [SEED]   broken and hostile scores imported, each to a document or one error
#   ./run.sh package  build, then pack build/orvoplayback9798-VERSION-win32.zip for Windows users
#   ./run.sh bench  build, then run the benchmark and print its table (--quick for a short run)
# Each installs the packages it needs first when they are missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${ORVO_BUILD_DIR:-$here/build}

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# What rendering a play to audio needs: a synthesizer, a General MIDI sound font, and sox.
audio_packages="fluidsynth fluidr3mono-gm-soundfont sox"

# install_packages [MORE...]: the build's packages and any more that a command needs.
install_packages() {
    local packages="g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev cmake make
                    googletest wine wine32:i386 xvfb xauth
                    fonts-wine fonts-liberation libz-mingw-w64-dev $*"
    local missing=""
    for p in $packages; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then as_root dpkg --add-architecture i386; fi
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

configure_and_build() {
    cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-i686-mingw.cmake" \
          -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$build" -j "$(nproc)"
}

# Wine with the build's own prefix; created once, quietly, before anything runs in it.
wine_env() {
    export WINEPREFIX="$build/wineprefix" WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEDEBUG="${WINEDEBUG:--all}"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1 || true
        # Without a window manager, Wine would wait on every hidden window for one to answer.
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        # A crash prints its backtrace and ends the program instead of waiting in a dialog.
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    fi
    # This Wine looks for its own TrueType fonts (Marlett for the caption buttons, Tahoma behind
    # "MS Shell Dlg") beside the system's fonts rather than where fonts-wine puts them; in the
    # prefix's Fonts folder it finds them.
    local fonts="$WINEPREFIX/drive_c/windows/Fonts"
    if [ -d /usr/share/wine/fonts ] && [ -d "$fonts" ]; then
        for f in /usr/share/wine/fonts/*.ttf; do [ -e "$fonts/${f##*/}" ] || ln -s "$f" "$fonts/"; done
    fi
    wineserver -w
}

# Wine's helper processes outlive the first program and would hold its output pipe open, so a
# throwaway program starts them first.
in_display() {
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c \
        'wineserver -p; wine cmd /c exit >/dev/null 2>&1; "$@"; status=$?; wineserver -k; exit $status' in_display "$@"
}

# Each play's audio job, as the host listed it: its MIDI file becomes FILE.wav, FILE-2.wav, ...
# rendered here, on the Linux side, and played where there is a sound device.
render_and_listen() {
    local jobs=$1 kind midi wav wav_base="" listen=0 rendered=0 sound=0
    [ -f "$jobs" ] || return 0
    while IFS=$'\t' read -r kind midi wav; do
        case $kind in wav) wav_base=$midi ;; listen) listen=1 ;; esac
    done <"$jobs"
    [ -n "$wav_base" ] || return 0
    install_packages $audio_packages
    [ -d /dev/snd ] && ls /dev/snd/pcmC*p >/dev/null 2>&1 && sound=1
    while IFS=$'\t' read -r kind midi wav; do
        [ "$kind" = render ] || continue
        mkdir -p "$(dirname "$wav")"
        "$here/testbed/audio/midi_to_wav.sh" "$midi" "$wav"
        echo "wav: $wav ($(soxi -D "$wav") s)"
        if [ $listen = 1 ] && [ $sound = 1 ]; then
            install_packages alsa-utils
            aplay -q "$wav" || echo "listen: the sound device did not play $wav" >&2
        fi
        rendered=$((rendered + 1))
    done <"$jobs"
    [ $rendered = 0 ] && echo "wav: no play was asked of the host, so there is nothing to hear"
    if [ $listen = 1 ] && [ $sound = 0 ]; then
        echo "listen: this machine has no sound device, so nothing was played; the audio is in $wav_base"
    fi
    return 0
}

case "${1:-}" in
play|demo)
    shift
    install_packages
    # Quiet unless it fails, so that what the run prints is the plays alone.
    if ! build_log=$(configure_and_build 2>&1); then echo "$build_log" >&2; exit 1; fi
    wine_env
    # The host takes the arguments as they are; audio it lists here, to be rendered on this side.
    audio=$(mktemp -d)
    trap 'rm -rf "$audio"' EXIT
    status=0
    ORVO_AUDIO_FOLDER=$audio in_display wine "$build/host/FINALE.EXE" "$@" || status=$?
    render_and_listen "$audio/jobs.txt"
    exit $status
    ;;
test)
    install_packages $audio_packages
    configure_and_build
    wine_env
    shift
    cd "$build" && in_display ctest --output-on-failure "$@"
    ;;
soak)
    # ./run.sh soak STEPS [SEED]: random use of the real dialog; a failure prints the seed and
    # step that replay it.
    [ $# -ge 2 ] || { echo "usage: $0 soak STEPS [SEED]" >&2; exit 2; }
    install_packages
    configure_and_build
    wine_env
    shift
    cd "$build/soak" && in_display wine FINALE.EXE "$@"
    ;;
fuzz-import)
    # ./run.sh fuzz-import COUNT [SEED]: mutants of scores imported in one process; one that ends
    # in anything but a document or one clear error prints the seed and index that replay it.
    [ $# -ge 2 ] || { echo "usage: $0 fuzz-import COUNT [SEED]" >&2; exit 2; }
    install_packages
    configure_and_build
    wine_env
    shift
    wine "$build/import_fuzz.exe" "$@"
    ;;
package)
    install_packages
    configure_and_build
    cd "$build" && cpack -G ZIP --config CPackConfig.cmake >/dev/null
    ls "$build"/orvoplayback9798-*-win32.zip
    ;;
bench)
    install_packages
    configure_and_build
    wine_env
    shift
    cd "$build/bench" && in_display wine FINALE.EXE "$@"
    ;;
*)
    echo "usage: $0 play [SCORE] [OPTIONS] | demo | test [CTEST OPTIONS] | soak STEPS [SEED] | fuzz-import COUNT [SEED] | package | bench" >&2
    exit 2
    ;;
esac
