// Play through the real dialog, scope by scope: the stored choice opens the dialog, the user picks
// rows and types measures as a user does, and the host is asked to play the trimmed range of the
// chosen staves.
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "support/dialog_fixture.h"

namespace testbed {
namespace {

SettingsRecord StoredFor(int16_t scope) {
    SettingsRecord s;
    s.scope = scope;
    s.staffSystem = 2;
    s.stopMeasure = 24;
    s.startAtLeftmost = s.stopAtEnd = 0;
    return s;
}

// Five staves over 24 measures; staff 5 and measure 1 are silent, the rest is music in ranges.
void Score(DocumentBuilder& build) {
    build.Staves(5)
        .Measures(24)
        .MusicRange(1, 3, 20)
        .Music(2, 2)
        .MusicRange(4, 5, 22)
        .StaffSet(1, {4, 5}, "Low")
        .StaffSet(3, {2}, "Solo")
        .Group(1, 2, 4, "Middle")
        .System(1, 8, {1, 2, 3, 4, 5})
        .System(9, 16, {1, 2, 3, 4, 5})
        .System(17, 24, {1, 2, 3, 4, 5})
        .Page(1, 3)
        .Selection(4, 5, 10, 0);
}

class PlayScopeTest : public OpenDialogTest {
public:  // the table's lambdas act through these
    using OpenDialogTest::Click;
    using OpenDialogTest::Item;
    using OpenDialogTest::PickRow;
    using OpenDialogTest::SelectRow;
    using OpenDialogTest::SetText;

    // Clicks Play and gives what the host was asked: "first-last staff S list L [staves]", "" for
    // nothing, after checking what every Play must leave behind.
    std::string Play() {
        std::map<uint16_t, std::vector<IUEntry>> lists = Doc().iuLists;
        lists.erase(kTemporaryIUList);
        std::string shown = StatusBarShows();
        Host().plays.clear();
        Log().calls.clear();
        Click(IDC_PLAY_BUTTON);
        PumpMessages();
        EXPECT_TRUE(Doc().iuLists[kTemporaryIUList].empty());
        EXPECT_EQ(0, Host().outstandingLayerRecords);
        EXPECT_EQ(shown, StatusBarShows());
        EXPECT_TRUE(IsWindowVisible(dialog));
        for (const auto& [number, entries] : lists) {
            EXPECT_EQ(entries.size(), Doc().iuLists[number].size()) << number;
            EXPECT_EQ(0, memcmp(entries.data(), Doc().iuLists[number].data(), entries.size() * sizeof(IUEntry)));
        }
        if (Host().plays.empty()) return "";
        EXPECT_EQ(1u, Host().plays.size());
        const PlayedRequest& p = Host().plays.back();
        std::string staves;
        for (int16_t s : p.staves) staves += (staves.empty() ? "" : ",") + std::to_string(s);
        return std::to_string(p.first) + "-" + std::to_string(p.last) + " staff " + std::to_string(p.staff) +
               " list " + std::to_string(p.iuList) + " [" + staves + "]";
    }
};

// A scope stored, what the user then chooses in the dialog, and what Play asks the host to play.
struct ChoiceCase {
    const char* name;
    int16_t scope;
    std::function<void(PlayScopeTest*)> choose;
    const char* played;
};

const ChoiceCase kChoiceCases[] = {
    {"full score", 0, nullptr, "2-22 staff 0 list 0 [1,2,3,4,5]"},
    {"staff set: row 0 is set 1", 1, nullptr, "5-22 staff 0 list 65500 [4,5]"},
    {"staff set: row 1 is set 3", 1, [](PlayScopeTest* t) { t->PickRow(IDC_SCOPE_LIST, 1); }, "2-2 staff 0 list 65502 [2]"},
    {"selection: slots 4..5 from measure 10 to the end", 2, nullptr, "10-22 staff 0 list 65529 [4,5]"},
    {"single staff: row 0", 3, nullptr, "3-20 staff 1 list 0 [1,2,3,4,5]"},
    {"single staff: row 3", 3, [](PlayScopeTest* t) { t->PickRow(IDC_SCOPE_LIST, 3); }, "5-22 staff 4 list 0 [1,2,3,4,5]"},
    {"group 1: staves 2 through 4", 4, nullptr, "2-22 staff 0 list 65529 [2,3,4]"},
    {"staff system 2", 5, nullptr, "9-16 staff 0 list 65529 [1,2,3,4,5]"},
    {"staff system typed", 5, [](PlayScopeTest* t) { t->SetText(IDC_STAFF_SYSTEM_EDIT, "3"); },
     "17-22 staff 0 list 65529 [1,2,3,4,5]"},
    {"specific staves 1 and 5", 6, [](PlayScopeTest* t) {
         t->SelectRow(IDC_SPECIFIC_LIST, 0);
         t->SelectRow(IDC_SPECIFIC_LIST, 4);
     },
     "3-20 staff 0 list 65529 [1,5]"},
    {"a typed range", 0,
     [](PlayScopeTest* t) {
         t->SetText(IDC_START_MEASURE_EDIT, "6");
         t->SetText(IDC_STOP_MEASURE_EDIT, "8");
     },
     "6-8 staff 0 list 0 [1,2,3,4,5]"},
    {"end of piece", 3, [](PlayScopeTest* t) { t->Click(IDC_STOP_END_RADIO); }, "3-20 staff 1 list 0 [1,2,3,4,5]"},
    {"a range without music", 1, [](PlayScopeTest* t) { t->SetText(IDC_STOP_MEASURE_EDIT, "4"); }, ""},
};

// CTest names each case with this.
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << c.name; }

// Each choice in a host of its own: the plug-in reads the stored scope at its start.
class PlayScopeChoiceTest : public PlayScopeTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(PlayScopeChoiceTest, EachScopePlaysItsStavesOverTheTrimmedRange) {
    const ChoiceCase& c = GetParam();
    Open(Score, StoredFor(c.scope));
    if (c.choose) c.choose(this);
    EXPECT_EQ(c.played, Play());
    EXPECT_FALSE(Beeped());
}

INSTANTIATE_TEST_SUITE_P(Choices, PlayScopeChoiceTest, ::testing::ValuesIn(kChoiceCases), CaseName<ChoiceCase>);

// A scope stored and a choice that Play refuses.
struct RefusalCase {
    const char* name;
    int16_t scope;
    std::function<void(PlayScopeTest*)> choose;
};

const RefusalCase kRefusalCases[] = {
    {"stop before start", 0,
     [](PlayScopeTest* t) {
         t->SetText(IDC_START_MEASURE_EDIT, "10");
         t->SetText(IDC_STOP_MEASURE_EDIT, "5");
     }},
    {"no staves chosen", 6, nullptr},
    {"a staff system that is not a number", 5, [](PlayScopeTest* t) { t->SetText(IDC_STAFF_SYSTEM_EDIT, "x"); }},
};

// CTest names each case with this.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class PlayScopeRefusalTest : public PlayScopeTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PlayScopeRefusalTest, ARefusedChoiceOrRangeBeepsAndNeverHidesTheDialog) {
    const RefusalCase& c = GetParam();
    Open(Score, StoredFor(c.scope));
    if (c.choose) c.choose(this);
    EXPECT_EQ("", Play());
    EXPECT_TRUE(Beeped());
    EXPECT_TRUE(CallsOf({"ShowWindow", "ord2"}).empty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, PlayScopeRefusalTest, ::testing::ValuesIn(kRefusalCases), CaseName<RefusalCase>);

// Measure numbers are 16-bit: the top of their range must neither hang nor wrap into a play.
TEST_F(PlayScopeTest, AtTheTopOfTheMeasureRange) {
    Open([](DocumentBuilder& b) { b.Staves(2).Measures(32767).Music(2, 32767); }, StoredFor(0));
    SetText(IDC_START_MEASURE_EDIT, "32760");
    SetText(IDC_STOP_MEASURE_EDIT, "32767");
    EXPECT_EQ("32767-32767 staff 0 list 0 [1,2]", Play());

    Doc().music.clear();
    SetText(IDC_START_MEASURE_EDIT, "32767");
    EXPECT_EQ("", Play());
    int tests = 0;
    for (const Call& c : CallsOf({"ord2"})) tests += c.args[3] == 0;  // layer 0 starts each test
    EXPECT_EQ(2, tests) << "one measure on two staves, in the first adjustment only";
    EXPECT_TRUE(SameCalls(CallsOf({"ShowWindow"}),
                          {{"ShowWindow", {Cell(dialog), SW_HIDE}}, {"ShowWindow", {Cell(dialog), SW_SHOWNORMAL}}}));
}

TEST_F(PlayScopeTest, ALeftmostStartBeyondTheEndOfThePiecePlaysNothing) {
    SettingsRecord settings = StoredFor(0);
    settings.startAtLeftmost = 1;
    settings.stopAtEnd = 1;
    Open([](DocumentBuilder& b) { b.Staves(2).Measures(40).MusicRange(1, 1, 40).Leftmost(50); }, settings);
    EXPECT_EQ("", Play());
}

}  // namespace
}  // namespace testbed
