// The playback run's status-bar progress and what the host is finally asked to play, up to the
// top of the 16-bit measure range.
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/document_builder.h"
#include "plugin/playback_run_fixture.h"

namespace testbed {
namespace {

// ---- the status bar -------------------------------------------------------------------------------

using StatusBarTest = PlaybackRunTest;

TEST_F(StatusBarTest, TheScanShowsItsProgressAndPutsTheHostsTextBack) {
    DocumentBuilder(Doc()).Staves(2).Measures(9).Music(2, 4).Music(1, 6);
    // Gives the bar a text of the host's own, which the scan must save before its first message
    // and restore after each adjustment.
    SendMessageA(Host().statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Measure 3 of 9"));
    RunPlayback(3, 7);
    EXPECT_EQ("4-6 staff 0 list 0", Played());
    // One text appears per staff tested. From the front, measure 3 is tried on both staves, then 4
    // on staff 1 and on staff 2, where the music is. From the back, 7 is tried on both staves and
    // 6 stops at staff 1. The host's text returns between the two adjustments as well as at the
    // end.
    EXPECT_EQ((std::vector<std::string>{"Adjusting first measure.", "Adjusting first measure. Measure = 3",
                                        "Adjusting first measure. Measure = 3", "Adjusting first measure. Measure = 4",
                                        "Adjusting first measure. Measure = 4", "Measure 3 of 9",
                                        "Adjusting last measure.", "Adjusting last measure. Measure = 7",
                                        "Adjusting last measure. Measure = 7", "Adjusting last measure. Measure = 6",
                                        "Measure 3 of 9"}),
              Host().statusTexts);
    EXPECT_EQ("Measure 3 of 9", StatusBarShows());

    // Also when nothing is found.
    Doc().music.clear();
    RunPlayback(3, 7);
    EXPECT_EQ("", Played());
    EXPECT_EQ("Measure 3 of 9", StatusBarShows());
}

TEST_F(StatusBarTest, ASaveReplacesTheOlderTextAndARestoreWithoutOneShowsNothing) {
    // The first argument picks the action: 0 saves the bar's text, 1 shows the given text, 2 gives
    // a length and 4 restores the saved text.
    auto status = ProbeFn<int16_t(__stdcall*)(int8_t, char*)>("Probe_StatusBarText");
    auto saved = ProbeFn<const char*(__stdcall*)(void)>("Probe_SavedStatusText");
    char first[] = "first", second[] = "second", progress[] = "progress";
    status(1, first);
    EXPECT_EQ(1, status(0, nullptr));
    status(1, second);
    // A second save with no restore between, so "second" must take the place of "first".
    status(0, nullptr);
    EXPECT_STREQ("second", saved());
    // "second" has six characters, and one more is counted for the terminating null.
    EXPECT_EQ(7, status(2, nullptr)) << "length + 1";
    status(1, progress);
    EXPECT_EQ(1, status(4, nullptr));
    EXPECT_EQ("second", StatusBarShows());
    // The restore also gives up the saved text, so the next restore has nothing to put back and
    // empties the bar.
    EXPECT_EQ(nullptr, saved());
    status(4, nullptr);
    EXPECT_EQ("", StatusBarShows());
}

TEST_F(StatusBarTest, WithoutAStatusBarTheScanRunsAndTheSavedTextIsEmptyNotGarbage) {
    DocumentBuilder(Doc()).Staves(2).Measures(9).Music(2, 4).Music(1, 6);
    // The host's handle now names a window that is gone, so there is no text for a save to read.
    DestroyWindow(Host().statusBar);
    auto status = ProbeFn<int16_t(__stdcall*)(int8_t, char*)>("Probe_StatusBarText");
    status(0, nullptr);
    const char* saved = ProbeFn<const char*(__stdcall*)(void)>("Probe_SavedStatusText")();
    // A save without a bar must still leave an empty string, since null is what the probe gives
    // when nothing is saved.
    ASSERT_NE(nullptr, saved);
    EXPECT_EQ('\0', saved[0]);
    status(4, nullptr);
    RunPlayback(1, 9);
    EXPECT_EQ("4-6 staff 0 list 0", Played());
}

// ---- the play request -----------------------------------------------------------------------------

using PlayRequestTest = PlaybackRunTest;

// Every scope's own choice is filled with 1, so a test picks what is played by the scope number
// alone.
SettingsRecord Settings(int16_t scope) {
    SettingsRecord s;
    s.scope = scope;
    s.staffSet = 1;
    s.singleStaff = 1;
    s.group = 1;
    s.staffSystem = 1;
    s.specificCount = 1;
    // A range the dialog would refuse: the scopes that bring their own measures never look at it.
    s.startMeasure = 10;
    s.stopMeasure = 5;
    // Both flags are off, so the typed 10 and 5 would count if a scope did look at the range.
    s.startAtLeftmost = s.stopAtEnd = 0;
    s.positionX = s.positionY = 0;
    return s;
}

// Staff 1 has music in every measure and belongs to neither choice, so counting it by mistake
// would widen the result. The selection takes staves 2 and 3 from measure 12 on, trimmed to 13 and
// 25. The system takes staves 2 and 4 over 11 to 20, trimmed to 13 and 18.
TEST_F(PlayRequestTest, SelectionAndStaffSystemPlayTheirOwnMeasuresOnTheTemporaryList) {
    DocumentBuilder(Doc())
        .Staves(4)
        .Measures(30)
        .System(11, 20, {2, 4})
        .MusicRange(1, 1, 30)
        .Music(2, 13)
        .Music(4, 18)
        .Selection(2, 3, 12, 0);
    // Music on staff 3 at measure 25, which ends the selection's range and lies outside the
    // system's.
    Doc().music.insert(std::make_tuple(int16_t(3), int16_t(25), 0));
    const struct {
        int16_t scope;
        const char* played;
        std::vector<int16_t> staves;
    } cases[] = {{2, "13-25 staff 0 list 65529", {2, 3}}, {5, "13-18 staff 0 list 65529", {2, 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope);
        PlayRequest(Settings(c.scope));
        EXPECT_EQ(c.played, Played());
        // Calling back() on an empty list is undefined, and a missing play has already been
        // reported by the check above.
        if (!Host().plays.empty()) {
            EXPECT_EQ(c.staves, Host().plays.back().staves);
        }
        ExpectHiddenThenShown();
    }
}

TEST_F(PlayRequestTest, AFailedFillOrAScopeOutside0To6PlaysNothingAndNeverHidesTheDialog) {
    DocumentBuilder(Doc()).Staves(4).Measures(30).MusicRange(1, 1, 30);
    for (int16_t scope : {2 /* no selection */, 5 /* no staff system */, 7, -1}) {
        SCOPED_TRACE(scope);
        PlayRequest(Settings(scope));
        EXPECT_EQ("", Played());
        EXPECT_TRUE(CallsOf({"ShowWindow", "ord2"}).empty());
        // A failed fill may ask the host something before it gives up, but a scope outside the
        // range must be turned away before any logged call.
        if (scope == 7 || scope == -1) {
            // The message is evaluated only when the check fails, so front() is not reached on an
            // empty log.
            EXPECT_TRUE(Log().calls.empty()) << Log().calls.front().fn;
        }
    }
}

// ---- the top of the 16-bit measure range --------------------------------------------------------

using TopOfRangeTest = PlaybackRunTest;

TEST_F(TopOfRangeTest, ARangeEndingAt32767NeitherHangsNorWrapsIntoAPlay) {
    DocumentBuilder(Doc()).Staves(1).Measures(32767);
    // An adjustment that finds no music ends one past its range: 32767 gives 32768 from the front,
    // and -32768 gives -32769 from the back. Neither fits in 16 bits, so a result narrowed to
    // int16_t would wrap round to the far end and look like a measure.
    EXPECT_EQ(32768, ProbeFn<AdjustFn>("Probe_AdjustFirstMeasure")(32767, 32767, 0, kScoreIUList));
    EXPECT_EQ(-32769, ProbeFn<AdjustFn>("Probe_AdjustLastMeasure")(-32768, -32768, 0, kScoreIUList));

    RunPlayback(32767, 32767);
    EXPECT_EQ("", Played());
    EXPECT_EQ(1, ProgressTexts()) << "one test in the first adjustment, none in the last";
    ExpectHiddenThenShown();

    // Adds to the same document, so the range that was silent a moment ago now has music in its
    // last measure.
    DocumentBuilder(Doc()).Music(1, 32767);
    RunPlayback(32760, 32767);
    EXPECT_EQ("32767-32767 staff 0 list 0", Played());
    // A stop of 0 stands for the end of the piece, here 32767, so the result matches the run
    // before.
    RunPlayback(32760, 0);
    EXPECT_EQ("32767-32767 staff 0 list 0", Played());
}

TEST_F(TopOfRangeTest, AStartBeyondTheEndOfThePiecePlaysNothing) {
    DocumentBuilder(Doc()).Staves(2).Measures(40).MusicRange(1, 1, 40);
    // The stop of 0 becomes 40, below the start of 50, so no measure is tested and no progress is
    // shown. The dialog is still hidden and shown again, unlike with a refused scope.
    RunPlayback(50, 0);
    EXPECT_EQ("", Played());
    EXPECT_EQ(0, ProgressTexts());
    ExpectHiddenThenShown();
}
}  // namespace
}  // namespace testbed
