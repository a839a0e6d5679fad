# shellcheck shell=bash
# Sourced by run.sh: the packages each part of the work needs, installed when they are missing,
# and the build, configured once and run only when a source has changed. Quiet but for one line a
# step; the package tool's and the build's own words go to their logs.

# The packages each part of the work needs; a package two parts need is in both sets.
declare -A package_sets=(
    [build]="g++-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev cmake make googletest
             wine wine32:i386 xvfb xauth x11-utils fonts-wine fonts-liberation libz-mingw-w64-dev"
    # The General MIDI sound font that both audio and the live player play with.
    [font]="fluidr3mono-gm-soundfont"
    # Rendering a play to audio: a synthesizer, and sox.
    [audio]="fluidsynth sox"
    # Listening to a render, on the sound server the live player plays on.
    [listen]="pulseaudio-utils"
    # The resident player: the synthesizer's library and a native compiler, and the sound server's
    # client tools.
    [live]="g++ pkg-config libfluidsynth-dev pulseaudio-utils"
    # The sound server of their own that the tests and the bench start, and its recorder's Python.
    [sound_server]="pulseaudio python3 python3-xlib"
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# step_failed WHAT LOG: the step's end of its log, and where the rest is.
step_failed() {
    say "$1 failed; its full output is in $2, which ends:"
    tail -n 20 "$2" >&2
    exit 1
}

# need_packages PURPOSE SET...: the packages of these sets that are missing, with one line saying
# what they are for; the package tool's own words go to the log.
need_packages() {
    local purpose=$1 states missing=() packages=() set p
    shift
    # What was found installed is there still while the package database has not changed since:
    # this runs before every command, and the query takes longer than the rest of a run's shell.
    local found="$build/.built-packages-${*// /-}"
    [ "$found" -nt /var/lib/dpkg/status ] && return 0
    # shellcheck disable=SC2206
    for set in "$@"; do packages+=(${package_sets[$set]}); done
    # One query for all of them first.
    if states=$(dpkg-query -W -f='${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null) &&
        ! grep -qv '^ii' <<<"$states"; then
        found_packages "$found"
        return 0
    fi
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} = 0 ] && { found_packages "$found"; return 0; }
    mkdir -p "$logs"
    local log=$logs/install.log
    say "installing ${#missing[@]} packages for $purpose (log: $log)"
    {
        echo "== $(date) installing: ${missing[*]}"
        if ! dpkg --print-foreign-architectures | grep -qx i386; then as_root dpkg --add-architecture i386; fi
        as_root apt-get update -q &&
            as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    } >>"$log" 2>&1 </dev/null || step_failed "installing ${#missing[@]} packages for $purpose" "$log"
    found_packages "$found"
}

# The mark of packages found, once there is a build folder to keep it in.
found_packages() { [ ! -d "$build" ] || touch "$1"; }

# build TARGET...: configured once, and built only when a source is newer than the last build of
# these targets (or of everything), so that a run that changes only its actions waits for no build
# check; no target builds everything. Quiet but for one line, its output in the log. The runs that
# the tests make (ORVO_BUILD_UNDER_TEST) never build.
build() {
    local stamp="$build/.built-${*:-all}" all="$build/.built-all" log=$logs/build.log mark t targets=()
    # The tests run this build's programs; none of their runs may build it under the others.
    [ "${ORVO_BUILD_UNDER_TEST:-}" != "$build" ] || return 0
    stamp=${stamp// /-}
    local newer=("$here/CMakeLists.txt" "$here/cmake" "$here/plugin" "$here/testbed" "$here/tests" "$here/packaging"
                 "$here/LICENSE")
    for mark in "$stamp" "$all"; do
        if [ -f "$mark" ] && [ -z "$(find "${newer[@]}" -newer "$mark" -print -quit)" ]; then return 0; fi
    done
    mkdir -p "$logs"
    : >"$log"
    if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/Makefile" ]; then
        say "configuring the build in $build (log: $log)"
        cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-i686-mingw.cmake" \
              -DCMAKE_BUILD_TYPE=Release >>"$log" 2>&1 </dev/null || step_failed "configuring the build" "$log"
    fi
    for t in "$@"; do targets+=(--target "$t"); done
    # Marked before the build: a source saved while it runs is newer than the mark.
    mark=$(mktemp "$build/.building.XXXXXX")
    say "building ${*:-everything} (log: $log)"
    if ! cmake --build "$build" -j "$(nproc)" "${targets[@]}" >>"$log" 2>&1 </dev/null; then
        rm -f "$mark"
        step_failed "building ${*:-everything}" "$log"
    fi
    mv -f "$mark" "$stamp"
}

check_keep_seconds() {
    if ! [[ $kept_for =~ ^[0-9]{1,5}$ ]] || [ "$((10#$kept_for))" -gt 86400 ]; then
        say "ORVO_KEEP_SECONDS: expected a whole number of seconds from 0 to 86400, got \"$kept_for\""
        exit 2
    fi
    kept_for=$((10#$kept_for))
}

# prepare "MORE SETS" [TARGET...]: what every command does first: the build's packages and any
# more it needs, its targets built, and Wine with the build's own prefix.
prepare() {
    local more=$1
    shift
    check_keep_seconds
    # shellcheck disable=SC2086
    need_packages "the build" build $more
    build "$@"
    wine_env
}
