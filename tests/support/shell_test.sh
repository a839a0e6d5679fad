# Sourced by the shell tests that run ./run.sh itself: a folder of the test's own in the build's,
# a copy of the build's Wine prefix (or of ORVO_WINEPREFIX, as ./run.sh takes it) for its runs,
# whose slots are the copy's own, its failures counted, and what it started ended when it ends,
# its own clean-up (test_cleanup, when it defines one) first.
#   begin_shell_test NAME SOURCE_DIR BUILD_DIR  sets work, prefix, run and sample
#   copy_prefixes                               the copy and its slots' prefixes, one a line
#   fail WHAT                                   counts a failure and says it
#   start_desktop                               an X server of the test's own, standing for the
#                                               user's desktop: sets desktop (its pid) and
#                                               desktop_display (empty when it did not start)
#   write_long_score FILE                       a score whose scan takes seconds; sets long_tail
#                                               (a play of its last measures), long_last (what
#                                               it prints), long_two_plays and long_measures
#   wait_after_first_play FILE                  until the run writing FILE is past its first play
#   end_shell_test LINE                         LINE when nothing failed, and the test's status
failures=0
desktop=""

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A copy that nothing the runs write leaves, made as the run command makes its slots.
copy_prefix() {
    local build=$1 copy=$2
    clone_prefix "${ORVO_WINEPREFIX:-$build/wineprefix}" "$copy" || { echo "cannot copy the prefix"; exit 1; }
    export ORVO_BUILD_DIR=$build ORVO_WINEPREFIX=$copy ORVO_KEEP_SECONDS=3
}

# The copy and its slots, each with its own wine server.
copy_prefixes() { ls -d "$prefix" "$prefix-session"/slot-*/prefix 2>/dev/null; }

end_of_test() {
    [ "$(type -t test_cleanup)" = function ] && test_cleanup
    [ -n "$desktop" ] && kill "$desktop" 2>/dev/null
    local each
    copy_prefixes | while read -r each; do WINEPREFIX=$each wineserver -k >/dev/null 2>&1; done
    rm -rf "$work"
}

begin_shell_test() {
    local name=$1 source=$2 build=$3
    # shellcheck source=testbed/run/shell/slots.sh
    . "$source/testbed/run/shell/slots.sh"
    work=$(mktemp -d "$build/$name.XXXXXX")
    prefix=$work/prefix
    trap end_of_test EXIT
    copy_prefix "$build" "$prefix"
    run=$source/run.sh
    sample=$source/testbed/sample/sample-score.musicxml
    # What a play of the sample's first staff prints (scope staff; row 1; play).
    sample_staff_1=$'play 1-9 staves 1 (Flute) list 0\nscan: 5 tests, status text restored'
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

# A fixture whose only music is in its last measure: a scan of all its measures takes seconds
# (a scan that nobody watches draws no status text, so it needs many). A play of its last three
# measures and what it prints, and two plays whose second is the long scan.
write_long_score() {
    long_measures=20000
    {
        printf '<?xml version="1.0" encoding="UTF-8"?>\n<score-partwise version="3.1"><part-list>'
        printf '<score-part id="P1"><part-name>Solo</part-name></score-part></part-list><part id="P1">'
        printf '<measure number="1"><attributes><divisions>1</divisions></attributes><note><rest/><duration>4</duration></note></measure>'
        for m in $(seq 2 $((long_measures - 1))); do printf '<measure number="%d"><note><rest/><duration>4</duration></note></measure>' "$m"; done
        printf '<measure number="%d"><note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration></note></measure>' $long_measures
        printf '</part></score-partwise>\n'
    } >"$1"
    long_tail=(--do "scope full; start $((long_measures - 2)); stop end; play")
    long_last="play $long_measures-$long_measures staves 1 (Solo) list 0"$'\nscan: 4 tests, status text restored'
    long_two_plays=(--do "scope full; start 1; stop 1; play; stop end; play")
}

# Waits until the run writing FILE has printed its first play's scan, and half a second more: the
# run is then in what follows that play (a long scan, a wait).
wait_after_first_play() {
    for _ in $(seq 600); do
        grep -q '^scan:' "$1" && break
        sleep 0.05
    done
    sleep 0.5
}

end_shell_test() {
    [ $failures = 0 ] && echo "$1"
    exit $((failures > 0))
}
