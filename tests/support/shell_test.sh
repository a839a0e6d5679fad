# Sourced by the shell tests that run ./run.sh itself: a folder of the test's own in the build's,
# a copy of the build's Wine prefix for its runs, its failures counted, and what it started ended
# when it ends, its own clean-up (test_cleanup, when it defines one) first.
#   begin_shell_test NAME SOURCE_DIR BUILD_DIR  sets work, prefix, run and sample
#   fail WHAT                                   counts a failure and says it
#   start_desktop                               an X server of the test's own, standing for the
#                                               user's desktop: sets desktop (its pid) and
#                                               desktop_display (empty when it did not start)
#   end_shell_test LINE                         LINE when nothing failed, and the test's status
failures=0
desktop=""

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The build's files linked and its registry copied, so that nothing the runs write reaches the
# original. Wine's server is keyed on the prefix folder, so the copy gets one of its own.
copy_prefix() {
    local build=$1 copy=$2 reg
    cp -al "$build/wineprefix" "$copy" || { echo "cannot copy the prefix"; exit 1; }
    for reg in system.reg user.reg userdef.reg .update-timestamp; do
        [ -f "$build/wineprefix/$reg" ] && cp --remove-destination "$build/wineprefix/$reg" "$copy/$reg"
    done
    export ORVO_BUILD_DIR=$build ORVO_WINEPREFIX=$copy ORVO_KEEP_SECONDS=3
}

end_of_test() {
    [ "$(type -t test_cleanup)" = function ] && test_cleanup
    [ -n "$desktop" ] && kill "$desktop" 2>/dev/null
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}

begin_shell_test() {
    local name=$1 source=$2 build=$3
    work=$(mktemp -d "$build/$name.XXXXXX")
    prefix=$work/prefix
    trap end_of_test EXIT
    copy_prefix "$build" "$prefix"
    run=$source/run.sh
    sample=$source/testbed/sample/sample-score.musicxml
}

start_desktop() {
    exec 3>"$work/display-number"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    desktop=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display-number" ] && break; sleep 0.05; done
    desktop_display=""
    [ -s "$work/display-number" ] && desktop_display=":$(cat "$work/display-number")"
}

end_shell_test() {
    [ $failures = 0 ] && echo "$1"
    exit $((failures > 0))
}
