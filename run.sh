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

# The host takes Windows paths: the score and the files that options name are turned into theirs,
# relative to where the caller stands. Everything else goes through as it is.
host_arguments() {
    local arg next_is_file=0 takes_value=0
    host_args=()
    for arg in "$@"; do
        if [ $next_is_file = 1 ]; then
            host_args+=("$(winepath -w "$arg" 2>/dev/null)"); next_is_file=0; continue
        fi
        if [ $takes_value = 1 ]; then host_args+=("$arg"); takes_value=0; continue; fi
        case "$arg" in
        --script|--midi) host_args+=("$arg"); next_is_file=1 ;;
        --script=*|--midi=*) host_args+=("${arg%%=*}=$(winepath -w "${arg#*=}" 2>/dev/null)") ;;
        --do|--staff-set|--select|--leftmost|--current-page|--system-measures|--host-version|--language)
            host_args+=("$arg"); takes_value=1 ;;
        -*) host_args+=("$arg") ;;
        *) host_args+=("$(winepath -w "$arg" 2>/dev/null)") ;;
        esac
    done
}

# --wav FILE.wav and --listen are the script's own: the host writes MIDI files, which are rendered
# to audio here, on the Linux side. Sets wav_file, listen, midi_base and rest_args.
audio_arguments() {
    wav_file=""; listen=0; midi_base=""; rest_args=()
    while [ $# -gt 0 ]; do
        case "$1" in
        --wav) [ $# -ge 2 ] || { echo "FINALE.EXE: --wav: give the WAV file to write" >&2; exit 2; }
               wav_file=$2; shift ;;
        --wav=*) wav_file=${1#*=} ;;
        --listen) listen=1 ;;
        --midi) rest_args+=("$1"); [ $# -ge 2 ] && { midi_base=$2; rest_args+=("$2"); shift; } ;;
        --midi=*) midi_base=${1#*=}; rest_args+=("$1") ;;
        *) rest_args+=("$1") ;;
        esac
        shift
    done
    [ $listen = 1 ] && [ -z "$wav_file" ] && wav_file="$build/artifacts/play.wav"
    if [ -n "$wav_file" ]; then
        case "$wav_file" in *.wav) ;; *) echo "FINALE.EXE: --wav: $wav_file: the file name must end in .wav" >&2; exit 2 ;; esac
        mkdir -p "$(dirname "$wav_file")"
        if [ -z "$midi_base" ]; then
            midi_base="$(mktemp -d)/play.mid"
            rest_args+=(--midi "$midi_base")
        fi
    fi
}

# Each play's MIDI file (FILE.mid, FILE-2.mid, ...) becomes FILE.wav, FILE-2.wav, ...
render_and_listen() {
    local n=1 midi wav sound=0
    [ -d /dev/snd ] && ls /dev/snd/pcmC*p >/dev/null 2>&1 && sound=1
    while :; do
        if [ $n = 1 ]; then midi=$midi_base; wav=$wav_file
        else midi="${midi_base%.mid}-$n.mid"; wav="${wav_file%.wav}-$n.wav"; fi
        [ -f "$midi" ] || break
        "$here/testbed/audio/midi_to_wav.sh" "$midi" "$wav"
        echo "wav: $wav ($(soxi -D "$wav") s)"
        if [ $listen = 1 ] && [ $sound = 1 ]; then
            install_packages alsa-utils
            aplay -q "$wav" || echo "listen: the sound device did not play $wav" >&2
        fi
        n=$((n + 1))
    done
    [ $n = 1 ] && echo "wav: no play was asked of the host, so there is nothing to hear"
    if [ $listen = 1 ] && [ $sound = 0 ]; then
        echo "listen: this machine has no sound device, so nothing was played; the audio is in $wav_file"
    fi
}

case "${1:-}" in
play|demo)
    shift
    audio_arguments "$@"
    if [ -n "$wav_file" ]; then install_packages $audio_packages; else install_packages; fi
    # Quiet unless it fails, so that what the run prints is the plays alone.
    if ! build_log=$(configure_and_build 2>&1); then echo "$build_log" >&2; exit 1; fi
    wine_env
    host_arguments ${rest_args[@]+"${rest_args[@]}"}
    # winepath started Wine's helpers without the virtual display; the host needs them with it.
    wineserver -k 2>/dev/null || true
    wineserver -w
    status=0
    in_display wine "$build/host/FINALE.EXE" ${host_args[@]+"${host_args[@]}"} || status=$?
    [ -n "$wav_file" ] && render_and_listen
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
    echo "usage: $0 play [SCORE] [OPTIONS] | demo | test [CTEST OPTIONS] | soak STEPS [SEED] | package | bench" >&2
    exit 2
    ;;
esac
