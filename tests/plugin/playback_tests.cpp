// The playback run: the temporary IU list, the trimming scan with its status-bar progress, and
// what the host is finally asked to play. The plug-in's own code runs through the probe, over
// small stand-in documents, with a plain window in place of the dialog.
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/document_builder.h"
#include "support/host_fixture.h"

namespace testbed {
namespace {

const uint16_t kSystemList1 = 1000;  // the builder's list of staff system 1

using RunPlaybackFn = void(__stdcall*)(HWND, int16_t, int16_t, int16_t, uint16_t);
using PlayRequestFn = void(__stdcall*)(HWND, const SettingsRecord*);
using AdjustFn = int32_t(__stdcall*)(int32_t, int32_t, int16_t, uint16_t);

std::vector<int16_t> StavesOf(uint16_t list) {
    std::vector<int16_t> staves;
    for (int position = 0; const IUEntry* entry = Doc().Entry(list, position); ++position)
        staves.push_back(entry->staff);
    return staves;
}

// The (slot, measure, layer) of every layer record asked for, in order.
struct LayerAsk {
    int16_t slot, measure, layer;
    bool operator==(const LayerAsk& o) const { return slot == o.slot && measure == o.measure && layer == o.layer; }
};
std::ostream& operator<<(std::ostream& out, const LayerAsk& a) {
    return out << "(slot " << a.slot << ", m " << a.measure << ", layer " << a.layer << ")";
}
std::vector<LayerAsk> LayerAsks() {
    std::vector<LayerAsk> asks;
    for (const Call& c : CallsOf({"ord2"}))
        asks.push_back(LayerAsk{static_cast<int16_t>(c.args[1]), static_cast<int16_t>(c.args[2]),
                                static_cast<int16_t>(c.args[3])});
    return asks;
}

int ProgressTexts() {
    int n = 0;
    for (const std::string& text : Host().statusTexts) n += text.find(" Measure = ") != std::string::npos;
    return n;
}

// The playback run's own code through the probe, bound to the companion, over a plain window.
class PlaybackRunTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NE(nullptr, LoadCompanion(VariantFolder("")));
        ASSERT_NE(nullptr, LoadProbe());
        ASSERT_EQ(1, ProbeFn<int32_t(__stdcall*)(int32_t, int32_t)>("Probe_HandShakeStep")(2, 4));
        dialog = CreateWindowExA(0, "STATIC", "playback", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, Host().mainWindow,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, dialog);
    }
    void TearDown() override {
        DestroyWindow(dialog);
        HostTest::TearDown();
    }

    // Marks the start of a play: the lists as they are, a clean log.
    void Begin() {
        listsBefore = Doc().iuLists;
        listsBefore.erase(kTemporaryIUList);
        Log().calls.clear();
        Host().statusTexts.clear();
        Host().plays.clear();
    }
    // What must hold after every play, whatever it played.
    void ExpectCleanAfterPlay() {
        EXPECT_TRUE(StavesOf(kTemporaryIUList).empty()) << "the temporary IU list is left filled";
        EXPECT_EQ(0, Host().outstandingLayerRecords) << "layer records not handed back";
        std::map<uint16_t, std::vector<IUEntry>> lists = Doc().iuLists;
        lists.erase(kTemporaryIUList);
        ASSERT_EQ(listsBefore.size(), lists.size());
        for (const auto& [number, entries] : listsBefore) {
            SCOPED_TRACE(number);
            ASSERT_EQ(entries.size(), lists[number].size());
            EXPECT_EQ(0, memcmp(entries.data(), lists[number].data(), entries.size() * sizeof(IUEntry)));
        }
        EXPECT_EQ(nullptr, ProbeFn<const char*(__stdcall*)(void)>("Probe_SavedStatusText")());
    }
    void RunPlayback(int16_t start, int16_t stop, int16_t staff = 0, uint16_t list = kScoreIUList) {
        Begin();
        ProbeFn<RunPlaybackFn>("Probe_RunPlayback")(dialog, start, stop, staff, list);
        ExpectCleanAfterPlay();
    }
    void PlayRequest(const SettingsRecord& settings) {
        Begin();
        ProbeFn<PlayRequestFn>("Probe_PlayRequest")(dialog, &settings);
        ExpectCleanAfterPlay();
    }
    // The one play asked of the host, as "first-last staff S list L", or "" when none.
    std::string Played() {
        if (Host().plays.empty()) return "";
        EXPECT_EQ(1u, Host().plays.size());
        const PlayedRequest& p = Host().plays.back();
        return std::to_string(p.first) + "-" + std::to_string(p.last) + " staff " + std::to_string(p.staff) +
               " list " + std::to_string(p.iuList);
    }
    void ExpectHiddenThenShown() {
        EXPECT_TRUE(SameCalls(CallsOf({"ShowWindow"}), {{"ShowWindow", {Cell(dialog), SW_HIDE}},
                                                         {"ShowWindow", {Cell(dialog), SW_SHOWNORMAL}}}));
    }

    HWND dialog = nullptr;
    std::map<uint16_t, std::vector<IUEntry>> listsBefore;
};

// ---- the temporary IU list -------------------------------------------------------------------------

using TemporaryListTest = PlaybackRunTest;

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
    HWND list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | LBS_EXTENDEDSEL, 0, 0, 50, 50, dialog,
                                reinterpret_cast<HMENU>(114), nullptr, nullptr);
    ASSERT_NE(nullptr, list);
    for (int row = 0; row < 8; ++row) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row"));
    auto selectRows = [&](std::vector<int> rows) {
        SendMessageA(list, LB_SETSEL, FALSE, -1);
        for (int row : rows) SendMessageA(list, LB_SETSEL, TRUE, row);
    };
    auto selection = [](int16_t first, int16_t last, int16_t start, int16_t end) {
        return [=] { DocumentBuilder(Doc()).Selection(first, last, start, end); };
    };
    int16_t start = 0, end = 0;
    auto fillSelection = [&] { return ProbeFn<int32_t(__stdcall*)(int16_t*, int16_t*)>("Probe_FillFromSelection")(&start, &end); };
    auto fillSystem = [&](int16_t system) {
        return [&, system] {
            return ProbeFn<int32_t(__stdcall*)(int16_t, int16_t*, int16_t*)>("Probe_FillFromStaffSystem")(system, &start,
                                                                                                          &end);
        };
    };
    auto fillGroup = [](int16_t group) {
        return [group] { return ProbeFn<int32_t(__stdcall*)(int16_t)>("Probe_FillFromGroup")(group); };
    };
    auto fillSpecific = [&](std::vector<int> rows) {
        return [&, rows] {
            selectRows(rows);
            return ProbeFn<int32_t(__stdcall*)(HWND, int16_t)>("Probe_FillFromSpecificStaves")(
                dialog, static_cast<int16_t>(rows.size()));
        };
    };
    auto nothing = [] {};
    const struct {
        const char* what;
        std::function<void()> setUp;
        std::function<int32_t()> fill;
        bool result;
        std::vector<int16_t> staves;
        int16_t start, end;  // checked when the fill gives measures and succeeds
    } cases[] = {
        {"selection of slots 2..4", selection(2, 4, 5, 12), fillSelection, true, {2, 3, 4}, 5, 12},
        {"no selection: list untouched", [] { Doc().selection.present = false; }, fillSelection, false, {99}, 0, 0},
        {"selection past the list's end", selection(4, 7, 1, 3), fillSelection, false, {}, 0, 0},
        {"selection with first slot above last", selection(4, 3, 2, 6), fillSelection, true, {}, 2, 6},
        {"staff system of three staves", nothing, fillSystem(1), true, {1, 3, 5}, 1, 8},
        {"staff system that does not exist", nothing, fillSystem(3), false, {}, 0, 0},
        {"group from staff 2 through 4", nothing, fillGroup(1), true, {2, 3, 4}, 0, 0},
        {"group of one staff", nothing, fillGroup(2), true, {3}, 0, 0},
        {"group with its last staff first", nothing, fillGroup(3), true, {}, 0, 0},
        {"group whose first staff is not in the score", nothing, fillGroup(4), true, {}, 0, 0},
        {"group whose last staff is never met", nothing, fillGroup(5), true, {3, 4, 5}, 0, 0},
        {"group that does not exist: list untouched", nothing, fillGroup(6), false, {99}, 0, 0},
        {"specific rows 0 and 3", nothing, fillSpecific({0, 3}), true, {1, 4}, 0, 0},
        {"specific row without a score entry", nothing, fillSpecific({1, 6}), false, {}, 0, 0},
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
    selection(1, 5, 1, 1)();
    ASSERT_EQ(1, fillSelection());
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

// ---- the status bar -------------------------------------------------------------------------------

using StatusBarTest = PlaybackRunTest;

TEST_F(StatusBarTest, TheScanShowsItsProgressAndPutsTheHostsTextBack) {
    DocumentBuilder(Doc()).Staves(2).Measures(9).Music(2, 4).Music(1, 6);
    SendMessageA(Host().statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Measure 3 of 9"));
    RunPlayback(3, 7);
    EXPECT_EQ("4-6 staff 0 list 0", Played());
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
    auto status = ProbeFn<int16_t(__stdcall*)(int8_t, char*)>("Probe_StatusBarText");
    auto saved = ProbeFn<const char*(__stdcall*)(void)>("Probe_SavedStatusText");
    char first[] = "first", second[] = "second", progress[] = "progress";
    status(1, first);
    EXPECT_EQ(1, status(0, nullptr));
    status(1, second);
    status(0, nullptr);
    EXPECT_STREQ("second", saved());
    EXPECT_EQ(7, status(2, nullptr)) << "length + 1";
    status(1, progress);
    EXPECT_EQ(1, status(4, nullptr));
    EXPECT_EQ("second", StatusBarShows());
    EXPECT_EQ(nullptr, saved());
    status(4, nullptr);
    EXPECT_EQ("", StatusBarShows());
}

TEST_F(StatusBarTest, WithoutAStatusBarTheScanRunsAndTheSavedTextIsEmptyNotGarbage) {
    DocumentBuilder(Doc()).Staves(2).Measures(9).Music(2, 4).Music(1, 6);
    DestroyWindow(Host().statusBar);
    auto status = ProbeFn<int16_t(__stdcall*)(int8_t, char*)>("Probe_StatusBarText");
    status(0, nullptr);
    const char* saved = ProbeFn<const char*(__stdcall*)(void)>("Probe_SavedStatusText")();
    ASSERT_NE(nullptr, saved);
    EXPECT_EQ('\0', saved[0]);
    status(4, nullptr);
    RunPlayback(1, 9);
    EXPECT_EQ("4-6 staff 0 list 0", Played());
}

// ---- the play request -----------------------------------------------------------------------------

using PlayRequestTest = PlaybackRunTest;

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
    s.startAtLeftmost = s.stopAtEnd = 0;
    s.positionX = s.positionY = 0;
    return s;
}

TEST_F(PlayRequestTest, SelectionAndStaffSystemPlayTheirOwnMeasuresOnTheTemporaryList) {
    DocumentBuilder(Doc())
        .Staves(4)
        .Measures(30)
        .System(11, 20, {2, 4})
        .MusicRange(1, 1, 30)
        .Music(2, 13)
        .Music(4, 18)
        .Selection(2, 3, 12, 0);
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
        if (scope == 7 || scope == -1) {
            EXPECT_TRUE(Log().calls.empty()) << Log().calls.front().fn;
        }
    }
}

// ---- the top of the 16-bit measure range --------------------------------------------------------

using TopOfRangeTest = PlaybackRunTest;

TEST_F(TopOfRangeTest, ARangeEndingAt32767NeitherHangsNorWrapsIntoAPlay) {
    DocumentBuilder(Doc()).Staves(1).Measures(32767);
    EXPECT_EQ(32768, ProbeFn<AdjustFn>("Probe_AdjustFirstMeasure")(32767, 32767, 0, kScoreIUList));
    EXPECT_EQ(-32769, ProbeFn<AdjustFn>("Probe_AdjustLastMeasure")(-32768, -32768, 0, kScoreIUList));

    RunPlayback(32767, 32767);
    EXPECT_EQ("", Played());
    EXPECT_EQ(1, ProgressTexts()) << "one test in the first adjustment, none in the last";
    ExpectHiddenThenShown();

    DocumentBuilder(Doc()).Music(1, 32767);
    RunPlayback(32760, 32767);
    EXPECT_EQ("32767-32767 staff 0 list 0", Played());
    RunPlayback(32760, 0);
    EXPECT_EQ("32767-32767 staff 0 list 0", Played());
}

TEST_F(TopOfRangeTest, AStartBeyondTheEndOfThePiecePlaysNothing) {
    DocumentBuilder(Doc()).Staves(2).Measures(40).MusicRange(1, 1, 40);
    RunPlayback(50, 0);
    EXPECT_EQ("", Played());
    EXPECT_EQ(0, ProgressTexts());
    ExpectHiddenThenShown();
}

}  // namespace
}  // namespace testbed
