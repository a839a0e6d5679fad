// The playback run: the temporary IU list and the trimming scan. The plug-in's own code runs
// through the probe, over small stand-in documents, with a plain window in place of the dialog.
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

// ---- the temporary IU list -------------------------------------------------------------------------

// The fills through the probe; the fill from specific staves reads the selected rows of `list`.
class TemporaryListTest : public PlaybackRunTest {
protected:
    static std::function<void()> Selection(int16_t first, int16_t last, int16_t start, int16_t end) {
        return [=] { DocumentBuilder(Doc()).Selection(first, last, start, end); };
    }
    std::function<int32_t()> FillSelection() {
        return [this] {
            return ProbeFn<int32_t(__stdcall*)(int16_t*, int16_t*)>("Probe_FillFromSelection")(&start, &end);
        };
    }
    std::function<int32_t()> FillSystem(int16_t system) {
        return [this, system] {
            auto fill = ProbeFn<int32_t(__stdcall*)(int16_t, int16_t*, int16_t*)>("Probe_FillFromStaffSystem");
            return fill(system, &start, &end);
        };
    }
    static std::function<int32_t()> FillGroup(int16_t group) {
        return [group] { return ProbeFn<int32_t(__stdcall*)(int16_t)>("Probe_FillFromGroup")(group); };
    }
    std::function<int32_t()> FillSpecific(std::vector<int> rows) {
        return [this, rows] {
            SendMessageA(list, LB_SETSEL, FALSE, -1);
            for (int row : rows) SendMessageA(list, LB_SETSEL, TRUE, row);
            return ProbeFn<int32_t(__stdcall*)(HWND, int16_t)>("Probe_FillFromSpecificStaves")(
                dialog, static_cast<int16_t>(rows.size()));
        };
    }

    HWND list = nullptr;
    int16_t start = 0, end = 0;  // the measures a fill gives
};

TEST_F(TemporaryListTest, ClearingDeletesFromTheLastPositionDown) {
    const struct {
        std::vector<int16_t> entries;
        std::vector<uint32_t> deletedPositions;
    } cases[] = {{{}, {}}, {{7, 8, 9}, {2, 1, 0}}};
    DocumentBuilder(Doc()).Staves(9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries.size());
        Doc().iuLists[kTemporaryIUList].clear();
        for (int16_t staff : c.entries) Doc().iuLists[kTemporaryIUList].push_back(IUEntry{staff, {}});
        Log().calls.clear();
        ProbeFn<void(__stdcall*)(void)>("Probe_ClearTemporaryIUList")();
        std::vector<uint32_t> deleted;
        for (const Call& call : CallsOf({"FTX_DeleteOther"})) {
            EXPECT_EQ(kTemporaryIUList, call.args[1]);
            deleted.push_back(call.args[2]);
        }
        EXPECT_EQ(c.deletedPositions, deleted);
        EXPECT_TRUE(StavesOf(kTemporaryIUList).empty());
    }
}

// Every fill over one document: five staves, two systems, groups of every shape. The temporary
// list starts with a stale entry of staff 99, so a case shows whether the fill emptied it.
TEST_F(TemporaryListTest, FillsCopyTheirStavesInOrderAndLeaveTheListEmptyWhenTheyFail) {
    list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | LBS_EXTENDEDSEL, 0, 0, 50, 50, dialog,
                           reinterpret_cast<HMENU>(114), nullptr, nullptr);
    ASSERT_NE(nullptr, list);
    for (int row = 0; row < 8; ++row) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row"));
    auto nothing = [] {};
    const struct {
        const char* what;
        std::function<void()> setUp;
        std::function<int32_t()> fill;
        bool result;
        std::vector<int16_t> staves;
        int16_t start, end;  // checked when the fill gives measures and succeeds
    } cases[] = {
        {"selection of slots 2..4", Selection(2, 4, 5, 12), FillSelection(), true, {2, 3, 4}, 5, 12},
        {"no selection: list untouched", [] { Doc().selection.present = false; }, FillSelection(), false, {99}, 0, 0},
        {"selection past the list's end", Selection(4, 7, 1, 3), FillSelection(), false, {}, 0, 0},
        {"selection with first slot above last", Selection(4, 3, 2, 6), FillSelection(), true, {}, 2, 6},
        {"staff system of three staves", nothing, FillSystem(1), true, {1, 3, 5}, 1, 8},
        {"staff system that does not exist", nothing, FillSystem(3), false, {}, 0, 0},
        {"group from staff 2 through 4", nothing, FillGroup(1), true, {2, 3, 4}, 0, 0},
        {"group of one staff", nothing, FillGroup(2), true, {3}, 0, 0},
        {"group with its last staff first", nothing, FillGroup(3), true, {}, 0, 0},
        {"group whose first staff is not in the score", nothing, FillGroup(4), true, {}, 0, 0},
        {"group whose last staff is never met", nothing, FillGroup(5), true, {3, 4, 5}, 0, 0},
        {"group that does not exist: list untouched", nothing, FillGroup(6), false, {99}, 0, 0},
        {"specific rows 0 and 3", nothing, FillSpecific({0, 3}), true, {1, 4}, 0, 0},
        {"specific row without a score entry", nothing, FillSpecific({1, 6}), false, {}, 0, 0},
    };
    DocumentBuilder(Doc())
        .Staves(5)
        .Measures(20)
        .System(1, 8, {1, 3, 5})
        .System(9, 20, {1, 2, 3, 4, 5})
        .Group(1, 2, 4)
        .Group(2, 3, 3)
        .Group(3, 4, 2)
        .Group(4, 9, 3)
        .Group(5, 3, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        Doc().iuLists[kTemporaryIUList] = {IUEntry{99, {}}};
        start = end = 0;
        EXPECT_EQ(c.result, c.fill() != 0);
        EXPECT_EQ(c.staves, StavesOf(kTemporaryIUList));
        if (c.result && c.start) {
            EXPECT_EQ(c.start, start);
            EXPECT_EQ(c.end, end);
        }
    }
    // The copies are whole entries, host data included.
    Selection(1, 5, 1, 1)();
    ASSERT_EQ(1, FillSelection()());
    EXPECT_EQ(0, memcmp(Doc().iuLists[kScoreIUList].data(), Doc().iuLists[kTemporaryIUList].data(), 5 * sizeof(IUEntry)));
}

TEST_F(TemporaryListTest, NthGroupNumberFollowsTheHostsOrderOfGroupRecords) {
    DocumentBuilder(Doc()).Staves(4).Group(7, 1, 2).Group(1, 1, 4).Group(3, 2, 3).Group(2, 1, 1, "", 1);
    auto nth = ProbeFn<int16_t(__stdcall*)(int16_t)>("Probe_NthGroupNumber");
    const struct {
        int16_t n, group;
        size_t walks;  // calls of host ordinal 14
    } cases[] = {{1, 1, 1}, {2, 3, 2}, {3, 7, 3}, {4, 0, 4} /* its first key is 1 */, {5, 0, 5}, {0, 0, 0}, {-1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Log().calls.clear();
        EXPECT_EQ(c.group, nth(c.n));
        EXPECT_EQ(c.walks, CallsOf({"ord14"}).size());
    }
}

// ---- the trimming scan --------------------------------------------------------------------------

using TrimmingTest = PlaybackRunTest;

TEST_F(TrimmingTest, ARangeWithMusicAtBothEndsCostsOneTestPerAdjustment) {
    DocumentBuilder(Doc()).Staves(3).Measures(12).Music(1, 5).Music(1, 9);
    RunPlayback(5, 9);
    EXPECT_EQ("5-9 staff 0 list 0", Played());
    EXPECT_EQ((std::vector<LayerAsk>{{1, 5, 0}, {1, 9, 0}}), LayerAsks());
    EXPECT_EQ(2u, CallsOf({"ord4"}).size());
    ExpectHiddenThenShown();
}

TEST_F(TrimmingTest, TheScanIsMeasureMajorAndAsksLayersUntilOneHoldsMusic) {
    // Staff 3 has music only in layer 3 of measure 2; staff 2 has no record of layer 1 there,
    // which ends its test although its layer 2 holds music.
    DocumentBuilder(Doc()).Staves(3).Measures(4).Music(3, 2, 3).NoRecord(2, 2, 1).Music(2, 2, 2);
    Begin();
    EXPECT_EQ(2, ProbeFn<AdjustFn>("Probe_AdjustFirstMeasure")(2, 3, 0, kScoreIUList));
    std::vector<LayerAsk> expected;
    for (int16_t layer = 0; layer < 4; ++layer) expected.push_back({1, 2, layer});
    expected.push_back({2, 2, 0});
    expected.push_back({2, 2, 1});
    for (int16_t layer = 0; layer < 4; ++layer) expected.push_back({3, 2, layer});
    EXPECT_EQ(expected, LayerAsks());
    EXPECT_EQ(9u, CallsOf({"ord4"}).size()) << "every record obtained is handed back";
    ExpectCleanAfterPlay();

    // Measure-major: measure 1 on every slot before measure 2 on any.
    Begin();
    EXPECT_EQ(2, ProbeFn<AdjustFn>("Probe_AdjustFirstMeasure")(1, 4, 0, kScoreIUList));
    std::vector<LayerAsk> asks = LayerAsks();
    ASSERT_GE(asks.size(), 12u);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(1, asks[i].measure);
    EXPECT_EQ((LayerAsk{1, 1, 0}), asks[0]);
    EXPECT_EQ((LayerAsk{3, 1, 3}), asks[11]);
    ExpectCleanAfterPlay();
}

TEST_F(TrimmingTest, TrimmedRangesAndWhatIsPlayed) {
    const struct {
        const char* what;
        std::function<void()> music;
        int16_t start, stop, staff;
        uint16_t list;
        const char* played;
        size_t tests;  // emptiness tests the scan made
    } cases[] = {
        {"first three and last two measures empty", [] { DocumentBuilder(Doc()).MusicRange(2, 4, 22).Music(4, 10); },
         1, 24, 0, kScoreIUList, "4-22 staff 0 list 0", 3 * 5 + 2 + 2 * 5 + 2},
        {"stop 0 is the end of the piece", [] { DocumentBuilder(Doc()).Music(1, 24).Music(1, 3); }, 3, 0, 0,
         kScoreIUList, "3-24 staff 0 list 0", 2},
        {"no music anywhere", [] {}, 1, 24, 0, kScoreIUList, "", 24 * 5},
        {"start above stop on entry", [] { DocumentBuilder(Doc()).MusicRange(1, 1, 24); }, 9, 5, 0, kScoreIUList, "",
         0},
        {"one staff: only its slot", [] { DocumentBuilder(Doc()).Music(1, 6).Music(3, 7).Music(3, 9).Music(5, 8); },
         6, 10, 3, kScoreIUList, "7-9 staff 3 list 0", 2 + 2},
        {"staff set 1", [] { DocumentBuilder(Doc()).StaffSet(1, {4, 2}).Music(2, 5).Music(3, 2); }, 1, 24, 0, 65500,
         "5-5 staff 0 list 65500", 4 * 2 + 2 + 19 * 2 + 2},
        {"an empty list tests nothing", [] { DocumentBuilder(Doc()).MusicRange(1, 1, 24); }, 1, 24, 0, 65507, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Doc() = Document();
        DocumentBuilder(Doc()).Staves(5).Measures(24);
        c.music();
        RunPlayback(c.start, c.stop, c.staff, c.list);
        EXPECT_EQ(c.played, Played());
        EXPECT_EQ(static_cast<int>(c.tests), ProgressTexts());
        ExpectHiddenThenShown();
        if (c.staff) {
            EXPECT_TRUE(SameCalls(CallsOf({"ord31"}), {{"ord31", {3, 0}}, {"ord31", {3, 0}}}));
            for (const LayerAsk& ask : LayerAsks()) EXPECT_EQ(3, ask.slot);
        }
    }
}

}  // namespace
}  // namespace testbed
