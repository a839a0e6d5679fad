// The scope modes as a user meets them: the controls, list and Play state each scope opens with,
// and a switch from one scope to another, call by call.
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

// ---- opening in each stored scope ----------------------------------------------------------------

struct OpenCase {
    const char* name;
    int16_t scope;
    bool selection;                 // the host has a selection
    std::vector<int> shown;         // of kSwitchedControls
    int list;                       // the list that holds rows, 0 for none
    std::vector<std::string> rows;
    std::vector<int> selected;      // rows selected in that list
    bool play;
};

// The lists from the fixture header are defined earlier in the same translation unit, so they are
// filled before this table copies them. Scope 2 shows none of the switched controls, and its Play
// depends only on the host's selection. Scope 5 has no measure range. Scope 6 opens with no row
// selected and Play enabled all the same.
const OpenCase kOpenCases[] = {
        {"full score", 0, false, kRangeGroup, 0, {}, {}, true},
        {"staff set", 1, false, With({IDC_SCOPE_LIST}, kRangeGroup), IDC_SCOPE_LIST, {"Winds", "Piano"}, {0}, true},
        {"selected measures, no selection", 2, false, {}, 0, {}, {}, false},
        {"selected measures with a selection", 2, true, {}, 0, {}, {}, true},
        {"single staff", 3, false, With({IDC_SCOPE_LIST}, kRangeGroup), IDC_SCOPE_LIST, kSampleStaves, {0}, true},
        {"group", 4, false, With({IDC_SCOPE_LIST}, kRangeGroup), IDC_SCOPE_LIST, {"Piano"}, {0}, true},
        {"staff system", 5, false, kStaffSystemGroup, 0, {}, {}, true},
    {"specific staves", 6, false, With(kSpecificGroup, kRangeGroup), IDC_SPECIFIC_LIST, kSampleStaves, {}, true},
};

// CTest names each case with this.
void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

// Each stored scope in a host of its own: the plug-in reads the record at its start.
class ScopeOpeningTest : public ScopeModeTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(ScopeOpeningTest, OpeningInEachStoredScopeShowsItsControlsItsListAndItsPlayState) {
    const OpenCase& c = GetParam();
    // Copied out of the case so that the setup lambda can hold it by value.
    bool selection = c.selection;
    OpenInScope(c.scope, [selection](DocumentBuilder& b) {
        BuildSampleDocument(Doc());
        // The selection is added on top of the sample, since the two cases of scope 2 differ in
        // nothing else.
        if (selection) b.Selection(2, 3, 5, 9);
    });
    // The combo box lists the scopes in the order of their numbers, so the index equals the stored
    // scope.
    EXPECT_EQ(c.scope, SendMessageA(Item(IDC_SCOPE_COMBO), CB_GETCURSEL, 0, 0));
    std::vector<int> shown = c.shown;
    // ShownControls returns sorted ids, while groups such as kRangeGroup are written in dialog
    // order.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, ShownControls());
    EXPECT_EQ(c.play, Enabled(IDC_PLAY_BUTTON));
    // Scopes without a list carry 0 here and skip the checks of rows and selection.
    if (c.list) {
        EXPECT_EQ(c.rows, Rows(c.list));
        EXPECT_EQ(c.selected, SelectedRows(c.list));
        EXPECT_TRUE(Enabled(c.list));
    }
    // Asks the dialog rather than the table, so the range is checked wherever its controls are
    // visible. The sample has 24 measures.
    if (Shown(IDC_START_MEASURE_SPIN)) {
        EXPECT_EQ(std::make_pair(1, 24), SpinRange(IDC_START_MEASURE_SPIN));
        EXPECT_EQ(std::make_pair(1, 24), SpinRange(IDC_STOP_MEASURE_SPIN));
    }
    if (c.scope == 5) {
        EXPECT_EQ("(The current page contains staff system 1 to 3.\nThe document has 6 staff systems.)",
                  Text(IDC_STAFF_SYSTEM_INFO));
        EXPECT_EQ("1", Text(IDC_STAFF_SYSTEM_EDIT));
        EXPECT_EQ(std::make_pair(1, 6), SpinRange(IDC_STAFF_SYSTEM_SPIN));
        // The log has not been cleared since the dialog opened, so this counts the whole opening:
        // the focus is set once and not again.
        EXPECT_EQ(1u, CallsOf({"ord36"}).size()) << "the staff-system edit was given the focus";
    }
}

INSTANTIATE_TEST_SUITE_P(StoredScopes, ScopeOpeningTest, ::testing::ValuesIn(kOpenCases), CaseName<OpenCase>);

// ---- one switch, call by call ----------------------------------------------------------------------

const std::vector<std::string> kSwitchCalls = {
    "ord57", "ord35", "ord36", "ord60", "FTX_ShowControl", "FTX_CountItems", "FTX_IsPageView", "FTX_GetCurrentPage",
    "FTX_SystemRangeOnPage", "FTX_LoadOther", "FTX_GetStaffsetName", "SendDlgItemMessageA"};

// Builds the FTX_ShowControl calls expected for one switch. Each of the 18 controls gets a call,
// with 1 if its id is in shown and 0 otherwise. The calls follow the order of the list below, not
// that of shown, so callers may pass ids in any order.
std::vector<ExpectedCall> Layout(uint32_t d, const std::vector<int>& shown) {
    std::vector<ExpectedCall> calls;
    for (int id :
         {IDC_SCOPE_LIST, IDC_SPECIFIC_LIST, IDC_STAFF_SYSTEM_EDIT, IDC_STAFF_SYSTEM_SPIN, IDC_STAFF_SYSTEM_INFO,
          IDC_SELECT_ALL_BUTTON, IDC_SELECT_NONE_BUTTON, IDC_SELECT_INVERT_BUTTON, IDC_START_FRAME,
          IDC_START_MEASURE_RADIO, IDC_START_LEFTMOST_RADIO, IDC_START_MEASURE_EDIT, IDC_START_MEASURE_SPIN,
          IDC_STOP_FRAME, IDC_STOP_MEASURE_RADIO, IDC_STOP_END_RADIO, IDC_STOP_MEASURE_EDIT, IDC_STOP_MEASURE_SPIN})
        calls.push_back({"FTX_ShowControl", {d, C(id), std::count(shown.begin(), shown.end(), id) ? 1u : 0u}});
    return calls;
}

// The order matters in the whole sequence: the controls are switched first, then the text and the
// spin range are written, then the edit gets the focus, and Play is set last.
TEST_F(ScopeModeTest, SwitchingToTheStaffSystemShowsItsControlsInOrderThenWritesItsInformationRangeAndFocus) {
    Open(SampleScore);
    // Not on the combo box: a focus leaving it brings CBN_KILLFOCUS, a switch of its own.
    SetFocus(Item(IDC_CLOSE_BUTTON));
    Log().calls.clear();
    ChooseScope(5);
    uint32_t d = Cell(dialog);
    // The switch begins with ord57 on the combo box.
    std::vector<ExpectedCall> expected = {{"ord57", {d, IDC_SCOPE_COMBO, 0}}};
    for (const ExpectedCall& e : Layout(d, {IDC_STAFF_SYSTEM_EDIT, IDC_STAFF_SYSTEM_SPIN, IDC_STAFF_SYSTEM_INFO}))
        expected.push_back(e);
    // The page queries supply the numbers of the first sentence and FTX_CountItems the total. The
    // count is asked a second time for the spin range. UDM_SETRANGE takes the maximum in the low
    // word and the minimum in the high word, so MAKELONG(6, 1) means 1 to 6.
    const std::vector<ExpectedCall> rest = {
        {"FTX_IsPageView", {}},
        {"FTX_GetCurrentPage", {}},
        {"FTX_SystemRangeOnPage", {}},
        {"FTX_CountItems", {3}},
        {"ord60",
         {d, IDC_STAFF_SYSTEM_INFO},
         "(The current page contains staff system 1 to 3.\nThe document has 6 staff systems.)"},
        {"FTX_CountItems", {3}},
        Message(dialog, IDC_STAFF_SYSTEM_SPIN, UDM_SETRANGE, 0, MAKELONG(6, 1)),
        {"ord36", {d, IDC_STAFF_SYSTEM_EDIT}},
        {"ord35", {d, IDC_PLAY_BUTTON, 1}},
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    // WithoutPointers empties the arguments of FTX_SystemRangeOnPage, which is why its expected
    // call has none.
    EXPECT_TRUE(SameCalls(WithoutPointers(CallsOf(kSwitchCalls)), expected));
}

// Follows the fill set by set: a load for each candidate, and only where entries are found the
// name and the new row, before the next candidate is loaded.
TEST_F(ScopeModeTest, SwitchingToStaffSetsShowsTheRangeThenFillsTheSetsThatHaveEntriesAndSelectsRowZero) {
    Open(SampleScore);
    Log().calls.clear();
    ChooseScope(1);
    uint32_t d = Cell(dialog);
    std::vector<ExpectedCall> expected = {{"ord57", {d, IDC_SCOPE_COMBO, 0}}};
    for (const ExpectedCall& e : Layout(d, With({IDC_SCOPE_LIST}, kRangeGroup))) expected.push_back(e);
    // Both spins get 1 to 24 before the list is touched. The list is then emptied with no
    // WM_SETREDRAW before it, unlike the fill of the groups; one sent here would make the
    // comparison fail.
    const std::vector<ExpectedCall> range = {
        {"FTX_CountItems", {1}},
        Message(dialog, IDC_START_MEASURE_SPIN, UDM_SETRANGE, 0, MAKELONG(24, 1)),
        Message(dialog, IDC_STOP_MEASURE_SPIN, UDM_SETRANGE, 0, MAKELONG(24, 1)),
        Message(dialog, IDC_SCOPE_LIST, LB_RESETCONTENT, 0, 0),
    };
    expected.insert(expected.end(), range.begin(), range.end());
    // Eight candidates are loaded, the numbers 65500 to 65507, whether or not a set exists.
    for (uint32_t list = 65500; list <= 65507; ++list) {
        // The pointer argument is already taken out by WithoutPointers, so four of the five
        // arguments remain.
        expected.push_back({"FTX_LoadOther", {0x6F744955, list, 0, 12}});
        // 65500 gives set 1 and 65507 gives set 8.
        int set = static_cast<int>(list) - 65499;
        // Only these two sets of the sample have entries; the other six are loaded and passed over
        // without asking for a name.
        if (set == 1 || set == 3) {
            const char* name = set == 1 ? "Winds" : "Piano";
            expected.push_back({"FTX_GetStaffsetName", {C(set), 0, 30, 0}, name});
            // The lParam of LB_ADDSTRING is the address of the string. It is 0 here and set to 0
            // in the logged calls below, and the row is compared by its text.
            ExpectedCall add = Message(dialog, IDC_SCOPE_LIST, LB_ADDSTRING, 0, 0);
            add.text = name;
            expected.push_back(add);
        }
    }
    // Row 0 is selected only after the last set has been loaded, and then the list and Play are
    // enabled.
    expected.push_back(Message(dialog, IDC_SCOPE_LIST, LB_SETCURSEL, 0, 0));
    expected.push_back({"ord35", {d, IDC_SCOPE_LIST, 1}});
    expected.push_back({"ord35", {d, IDC_PLAY_BUTTON, 1}});
    std::vector<Call> calls = WithoutPointers(CallsOf(kSwitchCalls));
    for (Call& c : calls)
        if (c.fn == "SendDlgItemMessageA" && c.args[2] == LB_ADDSTRING) c.args[4] = 0;  // the text is compared
    EXPECT_TRUE(SameCalls(calls, expected));
}

struct ReselectCase {
    const char* name;
    // The index chosen in the combo box, which is also the scope's number.
    int item;
    // The notification by which the dialog hears of the choice.
    WORD code;
    bool switches;
};

// The dialog is open in scope 3, so item 3 is the current scope and 4 and 0 are others. One user
// action can bring several of these notifications, so a repeat for the same scope must be
// harmless.
const ReselectCase kReselectCases[] = {
    {"the same scope, selection change", 3, CBN_SELCHANGE, false},
    {"the same scope, list closed", 3, CBN_CLOSEUP, false},
    {"another scope, selection change", 4, CBN_SELCHANGE, true},
    {"another scope, selection confirmed", 4, CBN_SELENDOK, true},
    {"another scope, focus lost", 0, CBN_KILLFOCUS, true},
};

// CTest names each case with this.
void PrintTo(const ReselectCase& c, std::ostream* out) { *out << c.name; }

class ScopeReselectTest : public ScopeModeTest, public ::testing::WithParamInterface<ReselectCase> {};

TEST_P(ScopeReselectTest, EveryComboNotificationSwitchesButTheCurrentScopeAgainChangesNothing) {
    const ReselectCase& c = GetParam();
    OpenInScope(3);
    // A refill would select row 0, so row 2 reveals whether the list was left alone.
    ClickRow(IDC_SCOPE_LIST, 2);
    Log().calls.clear();
    ChooseScope(c.item, c.code);
    if (c.switches) {
        EXPECT_FALSE(CallsOf({"FTX_ShowControl"}).empty());
        EXPECT_FALSE(CallsOf({"ord35"}).empty());
    } else {
        uint32_t d = Cell(dialog);
        // The whole log is compared, not a selection of calls: the plug-in asks the combo box for
        // its item, finds the current scope and stops there.
        EXPECT_TRUE(SameCalls(Log().calls, {{"ord57", {d, IDC_SCOPE_COMBO, 0}}})) << "no refill, no Play change";
        EXPECT_EQ(2, CurrentRow(IDC_SCOPE_LIST)) << "the user's row stays";
    }
}

INSTANTIATE_TEST_SUITE_P(Notifications, ScopeReselectTest, ::testing::ValuesIn(kReselectCases),
                         CaseName<ReselectCase>);

}  // namespace
}  // namespace testbed
