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

install_packages() {
    local packages="g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev cmake make
                    googletest wine wine32:i386 xvfb xauth
                    fonts-wine fonts-liberation libz-mingw-w64-dev"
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

case "${1:-}" in
play|demo)
    install_packages
    # Quiet unless it fails, so that what the run prints is the plays alone.
    if ! build_log=$(configure_and_build 2>&1); then echo "$build_log" >&2; exit 1; fi
    wine_env
    shift
    host_arguments "$@"
    # winepath started Wine's helpers without the virtual display; the host needs them with it.
    wineserver -k 2>/dev/null || true
    wineserver -w
    in_display wine "$build/host/FINALE.EXE" ${host_args[@]+"${host_args[@]}"}
    ;;
test)
    install_packages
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
