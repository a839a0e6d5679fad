#!/usr/bin/env bash
# What a developer does with this project on a Debian machine; `./run.sh help` lists the commands.
# Each command installs the packages it needs when they are missing, builds only what it runs and
# then hands its arguments, as they are, to the program that reads them; what that program needs
# of this shell for its run, the program says itself. The parts are in testbed/run/shell/: the
# packages and the build, the Wine session and the slots, the build's programs and what they ask
# for, the runs of many scores, the live player and the audio.
#
# Runs of play, soak, bench and fuzz-import go at once, each in a slot of its own: a copy of the
# Wine prefix made once, with its own wine server and virtual display, kept for ORVO_KEEP_SECONDS
# (30) after its last program ends. ORVO_BUILD_DIR names another build folder; ORVO_WINEPREFIX
# another prefix that the slots are made from (the tests use a copy); ORVO_SCORES_DIR the shared
# scores (../shared/scores); ORVO_HOST_TIMES a file that each play appends the host program's start
# and end to, and ORVO_HOST_PHASES one that it appends its phases to (the bench reads them);
# ORVO_SOUND_FONT the sound font that live plays and audio play with. The package tool's and the
# build's output go to build/logs/.
set -euo pipefail

# A script that ignores SIGINT hands that on, and a shell cannot trap a signal ignored at its
# start; Wine still ends its program on one, with status 0. So the run restores the default, and a
# run cut short says so in its status.
if [ "$(trap -p INT)" = "trap -- '' SIGINT" ]; then exec env --default-signal=INT "$0" "$@"; fi

here=$(cd "$(dirname "$0")" && pwd)
build=${ORVO_BUILD_DIR:-$here/build}
logs=$build/logs
kept_for=${ORVO_KEEP_SECONDS:-30}

usage_text="usage: ./run.sh COMMAND [ARGUMENTS]
  play [SCORE...] [OPTIONS] open a MusicXML score in the stand-in host and work the plug-in's
                            dialog with the actions given (play --help lists the options); with
                            no score, the sample score and one play of every scope; with many,
                            each as if given alone, side by side
  demo [OPTIONS]            the same as play
  test [CTEST OPTIONS]      build everything and run every test under Wine, side by side
  soak STEPS [SEED]         random use of the real dialog, invariants checked at every step
  fuzz-import COUNT [SEED]  broken and hostile scores imported, each to a document or one error
  package                   pack build/orvoplayback9798-VERSION-win32.zip for Windows users
  bench [--quick] [--part play|lists|memory|import|run]
                            what a Play costs, the run command as a user waits for it, and
                            the time until a play is heard (part run)"

say() { echo "run.sh: $*" >&2; }
usage_error() {
    say "$1"
    echo "$usage_text" >&2
    exit 2
}

# shellcheck source=testbed/run/shell/packages.sh
. "$here/testbed/run/shell/packages.sh"
# shellcheck source=testbed/run/shell/session.sh
. "$here/testbed/run/shell/session.sh"
# shellcheck source=testbed/run/shell/slots.sh
. "$here/testbed/run/shell/slots.sh"
# shellcheck source=testbed/run/shell/scores.sh
. "$here/testbed/run/shell/scores.sh"
# shellcheck source=testbed/run/shell/live.sh
. "$here/testbed/run/shell/live.sh"
# shellcheck source=testbed/run/shell/audio.sh
. "$here/testbed/run/shell/audio.sh"
# shellcheck source=testbed/run/shell/programs.sh
. "$here/testbed/run/shell/programs.sh"

command_play() {
    prepare "" play_host
    play_host "$@"
}

command_demo() { command_play "$@"; }

# The test cases run side by side, one a core, each in a slot of its own (cmake/wine-run.sh takes
# it); the runs of ./run.sh that the tests make never build while the others run.
command_test() {
    prepare "audio font live sound_server"
    build_live
    make_prefix
    export ORVO_BUILD_UNDER_TEST=$build
    cd "$build" && ctest -j "$(nproc)" --output-on-failure "$@"
}

# A failure prints the seed and step that replay it.
command_soak() {
    prepare "" soak_host
    cd "$build/soak"
    run_in_session FINALE.EXE "$@"
}

# Mutants of scores imported in one process; one that ends in anything but a document or one
# clear error prints the seed and index that replay it.
command_fuzz_import() {
    prepare "" import_fuzz
    run_in_session "$build/import_fuzz.exe" "$@"
}

command_package() {
    prepare "" orvoplayback
    local log=$logs/package.log
    (cd "$build" && cpack -G ZIP --config CPackConfig.cmake) >"$log" 2>&1 </dev/null || step_failed "packing" "$log"
    sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$log"
}

# The host's own parts, and its check of every option; the run command's rows, when the bench asks
# for them, are measured from outside it (testbed/bench/run_command_rows.sh).
command_bench() {
    prepare "" bench_host play_host
    # shellcheck source=testbed/bench/run_command_rows.sh
    . "$here/testbed/bench/run_command_rows.sh"
    cd "$build/bench"
    run_in_session FINALE.EXE "$@"
    bench_rows
}

case "${1:-}" in
"") usage_error "no command given" ;;
play | demo | test | soak | fuzz-import | package | bench)
    name=command_${1//-/_}
    shift
    "$name" "$@"
    ;;
help | --help | -h) echo "$usage_text" ;;
*) usage_error "$1: unknown command" ;;
esac
