// All, None and Invert on the staves list, host events 1 and 53, and the staff-system
// information text.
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

// ---- All, None, Invert ----------------------------------------------------------------------------------

struct SelectionCase {
    const char* name;
    std::vector<int> clicked;   // rows the user clicked first
    std::vector<int> buttons;   // then these buttons, in order
    // Compared as a whole vector, so the rows must be given in ascending order.
    std::vector<int> selected;
};

// Rows count from 0 and the test's document has six staves, so a full selection is 0 to 5. In the
// first case row 1 goes on, row 3 goes on and row 1 goes off again, which leaves {3}. Invert on
// {0, 4} leaves the other four rows, {1, 2, 3, 5}.
const SelectionCase kSelectionCases[] = {
    {"a click toggles one row", {1, 3, 1}, {}, {3}},
    {"All", {2}, {IDC_SELECT_ALL_BUTTON}, {0, 1, 2, 3, 4, 5}},
    {"None", {2, 4}, {IDC_SELECT_NONE_BUTTON}, {}},
    {"All then None", {}, {IDC_SELECT_ALL_BUTTON, IDC_SELECT_NONE_BUTTON}, {}},
    {"Invert without a selection", {}, {IDC_SELECT_INVERT_BUTTON}, {0, 1, 2, 3, 4, 5}},
    {"Invert", {0, 4}, {IDC_SELECT_INVERT_BUTTON}, {1, 2, 3, 5}},
    {"Invert twice", {0, 4}, {IDC_SELECT_INVERT_BUTTON, IDC_SELECT_INVERT_BUTTON}, {0, 4}},
    {"Invert of all", {}, {IDC_SELECT_ALL_BUTTON, IDC_SELECT_INVERT_BUTTON}, {}},
};

// CTest names each case with this.
void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.name; }

// The parameter comes in through WithParamInterface because ScopeModeTest already brings the
// googletest fixture base and also serves the plain TEST_F tests.
class ScopeSelectionButtonTest : public ScopeModeTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(ScopeSelectionButtonTest, AllNoneAndInvertChangeTheSelectionOfTheSpecificStavesList) {
    const SelectionCase& c = GetParam();
    OpenInScope(6, [](DocumentBuilder& b) { b.Staves(6).Measures(4); });
    // The clicks must come before the buttons: None clears rows 2 and 4 only if they are already
    // selected.
    for (int row : c.clicked) ClickRow(IDC_SPECIFIC_LIST, row);
    for (int button : c.buttons) Click(button);
    EXPECT_EQ(c.selected, SelectedRows(IDC_SPECIFIC_LIST));
}

INSTANTIATE_TEST_SUITE_P(Clicks, ScopeSelectionButtonTest, ::testing::ValuesIn(kSelectionCases),
                         CaseName<SelectionCase>);

// Checks the result of Invert and also the messages that produce it: the selection is read,
// redrawing goes off, the rows are changed, then the scroll position and redrawing are restored.
TEST_F(ScopeModeTest, InvertSwitchesRedrawingOffAndKeepsTheScrollPosition) {
    // Forty rows make the list long enough to scroll row 15 to the top, which six rows could not
    // do.
    OpenInScope(6, [](DocumentBuilder& b) { b.Staves(40).Measures(4); });
    ClickRow(IDC_SPECIFIC_LIST, 1);
    ScrollTo(IDC_SPECIFIC_LIST, 15);
    // Drops the messages of the setup, so that the count below covers the button press alone.
    Log().calls.clear();
    Click(IDC_SELECT_INVERT_BUTTON);
    EXPECT_EQ(15, TopRow(IDC_SPECIFIC_LIST));
    // One of the 40 rows was selected before, so 40 - 1 = 39 are selected after.
    EXPECT_EQ(39u, SelectedRows(IDC_SPECIFIC_LIST).size());
    std::vector<Call> messages = MessagesTo(IDC_SPECIFIC_LIST);
    // Three queries, redrawing off, the top row read, 40 messages between for the 40 rows, and two
    // to restore: 47 in all. This is an ASSERT because the slices and messages[2] below need that
    // many entries.
    ASSERT_EQ(3u + 1u + 1u + 40u + 2u, messages.size());
    // The arguments are dialog, control, message, wParam and lParam. The LB_GETSELITEMS buffer
    // address can't be known beforehand, so the logged value stands on both sides; its wParam of 1
    // is the single selected row.
    EXPECT_TRUE(SameCalls(std::vector<Call>(messages.begin(), messages.begin() + 5),
                          {Message(dialog, IDC_SPECIFIC_LIST, LB_GETCOUNT, 0, 0),
                           Message(dialog, IDC_SPECIFIC_LIST, LB_GETSELCOUNT, 0, 0),
                           Message(dialog, IDC_SPECIFIC_LIST, LB_GETSELITEMS, 1, messages[2].args[4]),
                           Message(dialog, IDC_SPECIFIC_LIST, WM_SETREDRAW, 0, 0),
                           Message(dialog, IDC_SPECIFIC_LIST, LB_GETTOPINDEX, 0, 0)}));
    // The top row goes back before redrawing comes on again, so the list is not drawn at another
    // scroll position in between.
    EXPECT_TRUE(SameCalls(std::vector<Call>(messages.end() - 2, messages.end()),
                          {Message(dialog, IDC_SPECIFIC_LIST, LB_SETTOPINDEX, 15, 0),
                           Message(dialog, IDC_SPECIFIC_LIST, WM_SETREDRAW, 1, 0)}));
}

// ---- host events 1 and 53 -------------------------------------------------------------------------

struct EventRefillCase {
    const char* name;
    int16_t scope;
    int32_t event;
};

// The single-staff and specific-staves scopes are tried with both events, the staff-set and group
// scopes with one each.
const EventRefillCase kEventRefillCases[] = {
    {"staff set, event 53", 1, 53}, {"single staff, event 53", 3, 53}, {"single staff, event 1", 3, 1},
    {"group, event 1", 4, 1},       {"specific staves, event 53", 6, 53}, {"specific staves, event 1", 6, 1},
};

// CTest names each case with this.
void PrintTo(const EventRefillCase& c, std::ostream* out) { *out << c.name; }

class ScopeEventRefillTest : public ScopeModeTest, public ::testing::WithParamInterface<EventRefillCase> {};

TEST_P(ScopeEventRefillTest, HostEvents1And53RefillTheListAndSetPlayWithoutTouchingVisibilityOrFocus) {
    const EventRefillCase& c = GetParam();
    OpenInScope(c.scope, [](DocumentBuilder& b) {
        // Two staff sets, two groups and five staves give each scope in the table at least two
        // rows, so row 1 can be clicked.
        b.Staves(5).Measures(16).StaffSet(1, {1}, "One").StaffSet(4, {2, 3}, "Four");
        b.Group(1, 1, 2, "Upper").Group(2, 3, 5, "Lower");
    });
    // Scope 6 fills the multiple-selection list; the other scopes in the table share the
    // single-selection one.
    int list = c.scope == 6 ? IDC_SPECIFIC_LIST : IDC_SCOPE_LIST;
    // Row 1 rather than row 0: a refill selects row 0, so a click there could not show that the
    // user's row was lost.
    ClickRow(list, 1);
    // The focus is parked on a control outside the scope's own, so a refill that moved it would be
    // noticed below.
    SetFocus(Item(IDC_CLOSE_BUTTON));
    std::vector<int> shown;
    for (int id : kSwitchedControls)
        if (Shown(id)) shown.push_back(id);
    Log().calls.clear();
    FireHostEvent(c.event, 0);
    EXPECT_FALSE(MessagesTo(list).empty()) << "the list was filled again";
    // The unchanged state alone would miss a control that was hidden and shown again, so the calls
    // themselves must be absent too.
    EXPECT_TRUE(CallsOf({"FTX_ShowControl", "ord36"}).empty());
    EXPECT_EQ(Item(IDC_CLOSE_BUTTON), GetFocus());
    std::vector<int> shownAfter;
    for (int id : kSwitchedControls)
        if (Shown(id)) shownAfter.push_back(id);
    EXPECT_EQ(shown, shownAfter);
    // A refill drops the user's choice in both kinds of list: the multiple-selection list ends
    // with nothing selected, the other with its first row.
    if (c.scope == 6)
        EXPECT_TRUE(SelectedRows(IDC_SPECIFIC_LIST).empty());
    else
        EXPECT_EQ(0, CurrentRow(IDC_SCOPE_LIST)) << "row 0, not the user's row";
    // Exactly two ord35 calls in this order, the list and then Play, each with 1. Scope 6 gets
    // Play switched on as well, although no row is selected there after the refill.
    EXPECT_TRUE(SameCalls(CallsOf({"ord35"}),
                          {{"ord35", {Cell(dialog), C(list), 1}}, {"ord35", {Cell(dialog), IDC_PLAY_BUTTON, 1}}}));
}

INSTANTIATE_TEST_SUITE_P(Events, ScopeEventRefillTest, ::testing::ValuesIn(kEventRefillCases),
                         CaseName<EventRefillCase>);

TEST_F(ScopeModeTest, InTheStaffSystemScopeHostEventsResetTheSpinRangeButNotTheInformationText) {
    OpenInScope(5);
    // The system is added to the open document, so the plug-in can learn of it only through the
    // event. The sample's six systems become seven, hence the spin range of 1 to 7 below.
    DocumentBuilder(Doc()).System(25, 28, {1, 2});
    Log().calls.clear();
    FireHostEvent(53, 0);
    EXPECT_EQ(std::make_pair(1, 7), SpinRange(IDC_STAFF_SYSTEM_SPIN));
    // Neither the text (ord60) nor the page queries behind it may run, and focus and visibility
    // stay as they are.
    EXPECT_TRUE(CallsOf({"ord60", "FTX_IsPageView", "ord36", "FTX_ShowControl"}).empty());
    EXPECT_TRUE(SameCalls(CallsOf({"ord35"}), {{"ord35", {Cell(dialog), IDC_PLAY_BUTTON, 1}}}));
}

TEST_F(ScopeModeTest, AHostEventWhileInactiveSetsPlayByTheScopeRule) {
    OpenInScope(0);
    Activate(false);
    // Without this the last check could pass although the event did nothing. Deactivating switches
    // Play off, and the event switches it on again while the dialog is still inactive.
    ASSERT_FALSE(Enabled(IDC_PLAY_BUTTON));
    FireHostEvent(53, 0);
    EXPECT_TRUE(Enabled(IDC_PLAY_BUTTON));
}

// ---- the staff-system information ---------------------------------------------------------------------

struct InfoCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*view)(Document& doc);
    const char* text;
};

// The sample has six staff systems, and page 2 holds 4 to 6. For a page that does not exist the
// error replaces the whole text, and in scroll view the sentence about the page is left out.
const InfoCase kInfoCases[] = {
    {"page view, page 2", [](Document& d) { d.currentPage = 2; },
     "(The current page contains staff system 4 to 6.\nThe document has 6 staff systems.)"},
    {"page view, no such page", [](Document& d) { d.currentPage = 9; }, "<Error: code = 7>"},
    {"scroll view", [](Document& d) { d.pageView = false; }, "(The document has 6 staff systems.)"},
};

// CTest names each case with this.
void PrintTo(const InfoCase& c, std::ostream* out) { *out << c.name; }

class ScopeInformationTest : public ScopeModeTest, public ::testing::WithParamInterface<InfoCase> {};

TEST_P(ScopeInformationTest, TheStaffSystemInformationNamesThePagesSystemsTheErrorOrTheDocumentsCount) {
    const InfoCase& c = GetParam();
    auto view = c.view;
    // The sample is built first and the case's view is set on top of it, before the dialog opens
    // and writes the text.
    OpenInScope(5, [view](DocumentBuilder&) {
        BuildSampleDocument(Doc());
        view(Doc());
    });
    EXPECT_EQ(c.text, Text(IDC_STAFF_SYSTEM_INFO));
}

INSTANTIATE_TEST_SUITE_P(Views, ScopeInformationTest, ::testing::ValuesIn(kInfoCases), CaseName<InfoCase>);

// A translated text may be far longer than the English one. Here 400 letters, a space and the
// number make 402 characters, and none may be cut off.
TEST_F(ScopeModeTest, AnInformationTextLongerThanTwoHundredBytesReachesTheControlWhole) {
    // The override is looked up by the original text, so this must match the scroll-view format
    // exactly, %d included.
    std::string format = "(The document has %d staff systems.)";
    std::string longer = std::string(400, 'x') + " %d";
    // Opening in scope 0 leaves time to set the override before the switch to scope 5 writes the
    // text. Scroll view selects the format with one number.
    OpenInScope(0, [](DocumentBuilder& b) {
        BuildSampleDocument(Doc());
        b.ScrollView();
    });
    Host().tableOverride[format] = longer;
    ChooseScope(5);
    EXPECT_EQ(std::string(400, 'x') + " 6", Text(IDC_STAFF_SYSTEM_INFO));
}

}  // namespace
}  // namespace testbed
