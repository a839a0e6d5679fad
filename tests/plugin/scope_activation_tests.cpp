// The scopes when the dialog is activated and deactivated: the refresh of the lists, the
// selection asked for again, and no document window at all.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "plugin/scope_mode_fixture.h"
#include "model/sample_document.h"

namespace testbed {
namespace {

// ---- activation ------------------------------------------------------------------------------------

struct RefreshCase {
    const char* name;
    int16_t scope;
    int row;                          // chosen before the refresh; -1: none
    void (*change)(Document& doc);    // what changes in the document while the dialog is inactive
    int rowAfter;
};

void NothingChanges(Document&) {}

const RefreshCase kRefreshCases[] = {
    {"staff set, same sets", 1, 1, NothingChanges, 1},
    {"staff set, a set added", 1, 1, [](Document& d) { DocumentBuilder(d).StaffSet(6, {2}, "Six"); }, 0},
    {"single staff, same staves", 3, 3, NothingChanges, 3},
    {"single staff, no row", 3, -1, NothingChanges, -1},
    {"single staff, a staff renamed", 3, 4, [](Document& d) { d.staves[0].name = "Piccolo"; }, 4},
    {"single staff, a staff removed", 3, 3, [](Document& d) { d.iuLists[0].pop_back(); }, 0},
    {"group, same groups", 4, 1, NothingChanges, 1},
    {"group, a group removed", 4, 1, [](Document& d) { d.groups.erase(std::make_pair(int16_t(0), int16_t(2))); }, 0},
};

// CTest names each case with this.
void PrintTo(const RefreshCase& c, std::ostream* out) { *out << c.name; }

class ScopeRefreshTest : public ScopeModeTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(ScopeRefreshTest, ARefreshKeepsTheUsersRowWhileTheListKeepsItsLengthAndSelectsRowZeroOtherwise) {
    const RefreshCase& c = GetParam();
    OpenInScope(c.scope, [](DocumentBuilder& b) {
        b.Staves(5).Measures(16).StaffSet(1, {1}, "One").StaffSet(4, {2, 3}, "Four");
        b.Group(1, 1, 2, "Upper").Group(2, 3, 5, "Lower");
    });
    if (c.row >= 0)
        ClickRow(IDC_SCOPE_LIST, c.row);
    else  // no gesture takes the choice away from a single-selection list: the state is set directly
        SendMessageA(Item(IDC_SCOPE_LIST), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    Activate(false);
    EXPECT_FALSE(Enabled(IDC_PLAY_BUTTON)) << "deactivation disables Play";
    c.change(Doc());
    Activate(true);
    EXPECT_EQ(c.rowAfter, CurrentRow(IDC_SCOPE_LIST));
    EXPECT_TRUE(Enabled(IDC_PLAY_BUTTON));
}

INSTANTIATE_TEST_SUITE_P(Changes, ScopeRefreshTest, ::testing::ValuesIn(kRefreshCases), CaseName<RefreshCase>);

struct SpecificRefreshCase {
    const char* name;
    int staffCountAfter;
    std::vector<int> selectedAfter;
    int topAfter;  // -1: whatever a list that short allows
};

const SpecificRefreshCase kSpecificRefreshCases[] = {
    {"same staves", 30, {2, 5, 20}, 10},
    {"staves added", 32, {2, 5, 20}, 10},
    {"staves removed, a row beyond the list", 12, {2, 5}, -1},
};

// CTest names each case with this.
void PrintTo(const SpecificRefreshCase& c, std::ostream* out) { *out << c.name; }

class ScopeSpecificRefreshTest : public ScopeModeTest, public ::testing::WithParamInterface<SpecificRefreshCase> {};

TEST_P(ScopeSpecificRefreshTest, TheSpecificStavesRefreshReselectsTheSameRowNumbersAndKeepsTheScrollPosition) {
    const SpecificRefreshCase& c = GetParam();
    OpenInScope(6, [](DocumentBuilder& b) { b.Staves(30).Measures(8); });
    ClickRow(IDC_SPECIFIC_LIST, 2);
    ClickRow(IDC_SPECIFIC_LIST, 5);
    ClickRow(IDC_SPECIFIC_LIST, 20);
    ScrollTo(IDC_SPECIFIC_LIST, 10);
    ASSERT_EQ(10, TopRow(IDC_SPECIFIC_LIST));
    Activate(false);
    DocumentBuilder(Doc()).Staves(c.staffCountAfter);
    Log().calls.clear();
    Activate(true);
    EXPECT_EQ(c.selectedAfter, SelectedRows(IDC_SPECIFIC_LIST));
    EXPECT_EQ(static_cast<size_t>(c.staffCountAfter), Rows(IDC_SPECIFIC_LIST).size());
    if (c.topAfter >= 0) {
        EXPECT_EQ(c.topAfter, TopRow(IDC_SPECIFIC_LIST));
    }

    // Saved, refilled with redrawing off, restored with redrawing off, scrolled back.
    std::vector<Call> messages = MessagesTo(IDC_SPECIFIC_LIST);
    ASSERT_GT(messages.size(), 3u);
    std::vector<ExpectedCall> expected = {
        Message(dialog, IDC_SPECIFIC_LIST, LB_GETTOPINDEX, 0, 0),
        Message(dialog, IDC_SPECIFIC_LIST, LB_GETSELCOUNT, 0, 0),
        Message(dialog, IDC_SPECIFIC_LIST, LB_GETSELITEMS, 3, messages[2].args[4]),
        Message(dialog, IDC_SPECIFIC_LIST, WM_SETREDRAW, 0, 0),
        Message(dialog, IDC_SPECIFIC_LIST, LB_RESETCONTENT, 0, 0),
    };
    for (int row = 0; row < c.staffCountAfter; ++row) {
        expected.push_back(Message(dialog, IDC_SPECIFIC_LIST, LB_ADDSTRING, 0, 0));
        expected.back().text = nullptr;
    }
    const std::vector<ExpectedCall> restore = {
        Message(dialog, IDC_SPECIFIC_LIST, WM_SETREDRAW, 1, 0),
        Message(dialog, IDC_SPECIFIC_LIST, WM_SETREDRAW, 0, 0),
        Message(dialog, IDC_SPECIFIC_LIST, LB_GETCOUNT, 0, 0),
        Message(dialog, IDC_SPECIFIC_LIST, LB_SELITEMRANGE, 0, MAKELPARAM(0, c.staffCountAfter)),
        Message(dialog, IDC_SPECIFIC_LIST, LB_GETTOPINDEX, 0, 0),
        Message(dialog, IDC_SPECIFIC_LIST, LB_SETSEL, 1, 2),
        Message(dialog, IDC_SPECIFIC_LIST, LB_SETSEL, 1, 5),
        Message(dialog, IDC_SPECIFIC_LIST, LB_SETSEL, 1, 20),
        Message(dialog, IDC_SPECIFIC_LIST, LB_SETTOPINDEX, 0, 0),
        Message(dialog, IDC_SPECIFIC_LIST, WM_SETREDRAW, 1, 0),
        Message(dialog, IDC_SPECIFIC_LIST, LB_SETTOPINDEX, 10, 0),
    };
    expected.insert(expected.end(), restore.begin(), restore.end());
    for (Call& m : messages)
        if (m.args[2] == LB_ADDSTRING) m.args[4] = 0;
    EXPECT_TRUE(SameCalls(messages, expected));
}

INSTANTIATE_TEST_SUITE_P(Staves, ScopeSpecificRefreshTest, ::testing::ValuesIn(kSpecificRefreshCases),
                         CaseName<SpecificRefreshCase>);

TEST_F(ScopeModeTest, DeactivationDisablesPlayAndHidesTheStaffSystemInformationWhichActivationRebuilds) {
    OpenInScope(5);
    Activate(false);
    EXPECT_FALSE(Enabled(IDC_PLAY_BUTTON));
    EXPECT_FALSE(Shown(IDC_STAFF_SYSTEM_INFO));
    EXPECT_TRUE(Shown(IDC_STAFF_SYSTEM_EDIT));
    Doc().currentPage = 2;
    Activate(true);
    EXPECT_TRUE(Enabled(IDC_PLAY_BUTTON));
    EXPECT_TRUE(Shown(IDC_STAFF_SYSTEM_INFO));
    EXPECT_EQ("(The current page contains staff system 4 to 6.\nThe document has 6 staff systems.)",
              Text(IDC_STAFF_SYSTEM_INFO));
}

TEST_F(ScopeModeTest, InTheSelectionScopeEachActivationAsksTheHostForASelectionAgain) {
    OpenInScope(2);
    EXPECT_FALSE(Enabled(IDC_PLAY_BUTTON));
    Activate(false);
    DocumentBuilder(Doc()).Selection(1, 2, 3, 4);
    Log().calls.clear();
    Activate(true);
    EXPECT_TRUE(Enabled(IDC_PLAY_BUTTON));
    EXPECT_EQ(1u, CallsOf({"ord23"}).size());
    Activate(false);
    Doc().selection.present = false;
    Activate(true);
    EXPECT_FALSE(Enabled(IDC_PLAY_BUTTON));
}

// The scopes by their stored numbers.
const char* const kScopeNames[] = {"full score", "staff set",    "selected measures", "single staff",
                                   "group",      "staff system", "specific staves"};

class ScopeWithoutDocumentWindowTest : public ScopeModeTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScopeWithoutDocumentWindowTest, WithoutADocumentWindowActivationEmptiesBothListsAndDisablesPlayInEveryScope) {
    int16_t scope = static_cast<int16_t>(GetParam());
    OpenInScope(scope);
    // Both lists hold rows whatever the scope, so that emptying shows.
    ChooseScope(3);
    ChooseScope(6);
    ChooseScope(scope);
    Activate(false);
    Host().documentWindow = nullptr;
    Activate(true);
    EXPECT_TRUE(Rows(IDC_SCOPE_LIST).empty());
    EXPECT_TRUE(Rows(IDC_SPECIFIC_LIST).empty());
    EXPECT_FALSE(Enabled(IDC_PLAY_BUTTON));
    EXPECT_EQ(scope == 5, Shown(IDC_STAFF_SYSTEM_INFO));
}

INSTANTIATE_TEST_SUITE_P(Scopes, ScopeWithoutDocumentWindowTest, ::testing::Range(0, 7),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return TestCaseName(kScopeNames[info.param]);
                         });

}  // namespace
}  // namespace testbed
