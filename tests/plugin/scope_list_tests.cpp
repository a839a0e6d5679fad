// The scopes' lists: the staff sets and groups they are filled with, an empty list, the lists'
// language, and the choice that Play stores.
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

// ---- the fills ----------------------------------------------------------------------------------

// A row of a list and the number of what it stands for.
struct RowCase {
    const char* name;
    int row;
    // The staff-set or group number the record must hold after Play, which differs from the row
    // index.
    int16_t number;
};

// CTest names each case with this.
void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

const RowCase kStaffSetRows[] = {{"row 0, set 2", 0, 2}, {"row 1, set 5", 1, 5}, {"row 2, set 8", 2, 8}};

class ScopeStaffSetRowTest : public ScopeModeTest, public ::testing::WithParamInterface<RowCase> {};

// Checks the order of the rows and that Play maps a row back to its set number: row 1 is stored as
// set 5, not as 1 or 2.
TEST_P(ScopeStaffSetRowTest, StaffSetRowsComeInAscendingSetNumberAndEachRowPlaysTheSetItShows) {
    const RowCase& c = GetParam();
    // Set 3 exists as a list but has no entry, so it is not listed.
    OpenInScope(1, [](DocumentBuilder& b) {
        // The sets are added as 8, 2, 5, so the ascending order of the rows can't come from the
        // order of creation.
        b.Staves(4).Measures(20).StaffSet(8, {4}, "Eight").StaffSet(2, {1, 2}, "Two").StaffSet(5, {3}, "Five");
        b.StaffSet(3, {}, "Three");
    });
    EXPECT_EQ((std::vector<std::string>{"Two", "Five", "Eight"}), Rows(IDC_SCOPE_LIST));
    ClickRow(IDC_SCOPE_LIST, c.row);
    // Starts from the defaults and is compared as a whole, so a change Play makes to any other
    // field fails the test.
    SettingsRecord expected;
    expected.scope = 1;
    expected.staffSet = c.number;
    expected.stopMeasure = 20;  // the validated range: the stored 9999 shows as the last measure
    SettingsRecord stored = PlayAndStore();
    expected.positionX = stored.positionX;  // Play saves the position too
    expected.positionY = stored.positionY;
    EXPECT_EQ(expected, stored);
    EXPECT_FALSE(Beeped());
}

INSTANTIATE_TEST_SUITE_P(Rows, ScopeStaffSetRowTest, ::testing::ValuesIn(kStaffSetRows), CaseName<RowCase>);

TEST_F(ScopeModeTest, GroupsAreProbedFrom1To99AndGroupsNumbered100OrMoreAreNeverListed) {
    OpenInScope(4, [](DocumentBuilder& b) {
        // Group 99 sits on the last number probed, 100 just beyond it and 150 far beyond.
        b.Staves(6).Measures(10).Group(1, 1, 2, "Winds").Group(7, 3, 4, "Piano").Group(99, 5, 5, "Last");
        b.Group(100, 6, 6, "Hundred").Group(150, 1, 6, "Tutti");
    });
    EXPECT_EQ((std::vector<std::string>{"Winds", "Piano", "Last"}), Rows(IDC_SCOPE_LIST));
    // The log is cleared before the scope is left and chosen again, because choosing the current
    // scope a second time would not refill the list.
    Log().calls.clear();
    ChooseScope(0);
    ChooseScope(4);
    std::vector<Call> probes = CallsOf({"FTX_LoadDetail"});
    // One load for each number from 1 to 99, whether or not a group exists there. An ASSERT guards
    // the loop, whose expectations are tied to the index.
    ASSERT_EQ(99u, probes.size());
    for (size_t i = 0; i < probes.size(); ++i) {
        // Only the third argument changes from probe to probe: index 0 asks for group 1 and index
        // 98 for group 99. The fourth is a pointer and is left out of the comparison.
        EXPECT_EQ((std::vector<uint32_t>{0x53444E47, 0, C(static_cast<int>(i) + 1)}),
                  std::vector<uint32_t>(probes[i].args.begin(), probes[i].args.begin() + 3));
        EXPECT_EQ(30u, probes[i].args[4]);
    }
    // Redrawing is off while the rows are rebuilt.
    std::vector<Call> messages = MessagesTo(IDC_SCOPE_LIST);
    // Both of the first two messages are read below, so the test stops here if they are missing.
    ASSERT_GE(messages.size(), 2u);
    // The switch to scope 0 is in the log too, so this also shows that it sends the list nothing
    // before the refill begins.
    EXPECT_EQ(static_cast<uint32_t>(WM_SETREDRAW), messages.front().args[2]);
    EXPECT_EQ(0u, messages.front().args[3]);
    EXPECT_EQ(static_cast<uint32_t>(LB_RESETCONTENT), messages[1].args[2]);
}

const RowCase kGroupRows[] = {{"row 0, group 3", 0, 3}, {"row 1, group 9", 1, 9}};

class ScopeGroupRowTest : public ScopeModeTest, public ::testing::WithParamInterface<RowCase> {};

// A row carries no group number that Play could read directly. Play walks the host's group records
// again and takes the one at the row's place, so list and walk must agree on the order.
TEST_P(ScopeGroupRowTest, TheChosenGroupRowStoresTheGroupTheHostNamesInThatPlaceOfItsWalk) {
    const RowCase& c = GetParam();
    // Records the list does not show (another first key, group 150) lie after the listed ones.
    OpenInScope(4, [](DocumentBuilder& b) {
        // Group 9 is created before group 3, yet group 3 must come first in the list and in the
        // walk.
        b.Staves(4).Measures(10).Group(9, 3, 4, "Winds").Group(3, 1, 2, "Strings").Group(150, 1, 4, "Tutti");
        b.Group(2, 1, 1, "Elsewhere", 1);
    });
    EXPECT_EQ((std::vector<std::string>{"Strings", "Winds"}), Rows(IDC_SCOPE_LIST));
    ClickRow(IDC_SCOPE_LIST, c.row);
    // Filling the list is not to be counted, only the walk that Play makes.
    Log().calls.clear();
    EXPECT_EQ(c.number, PlayAndStore().group);
    EXPECT_FALSE(Beeped());
    // Row 0 needs one ord14 call and row 1 needs two; the walk stops at the chosen record and does
    // not run on to group 150.
    EXPECT_EQ(static_cast<size_t>(c.row + 1), CallsOf({"ord14"}).size()) << "the walk goes as far as the row";
}

INSTANTIATE_TEST_SUITE_P(Rows, ScopeGroupRowTest, ::testing::ValuesIn(kGroupRows), CaseName<RowCase>);

struct EmptyListCase {
    const char* name;
    int16_t scope;
    int list;
    // The rows expected in the list: one placeholder, or none at all.
    std::vector<std::string> rows;
};

// Staff sets and groups explain the empty list with a placeholder row. The two staff lists stay
// without rows.
const EmptyListCase kEmptyListCases[] = {
    {"no staff sets", 1, IDC_SCOPE_LIST, {"<No Staff Sets>"}},
    {"no groups", 4, IDC_SCOPE_LIST, {"<No Groups>"}},
    {"no staves, single staff", 3, IDC_SCOPE_LIST, {}},
    {"no staves, specific staves", 6, IDC_SPECIFIC_LIST, {}},
};

// CTest names each case with this.
void PrintTo(const EmptyListCase& c, std::ostream* out) { *out << c.name; }

class ScopeEmptyListTest : public ScopeModeTest, public ::testing::WithParamInterface<EmptyListCase> {};

TEST_P(ScopeEmptyListTest, WithNothingToListTheListAndPlayAreDisabledAndOnlyAPlaceholderIsShown) {
    const EmptyListCase& c = GetParam();
    // Measures but no staves, sets or groups, so each scope in the table has nothing to offer.
    OpenInScope(c.scope, [](DocumentBuilder& b) { b.Measures(12); });
    EXPECT_EQ(c.rows, Rows(c.list));
    // -1 equals LB_ERR, the list box's answer when no row is current.
    EXPECT_EQ(-1, CurrentRow(IDC_SCOPE_LIST)) << "a placeholder is never selected";
    EXPECT_FALSE(Enabled(c.list));
    EXPECT_FALSE(Enabled(IDC_PLAY_BUTTON));
}

INSTANTIATE_TEST_SUITE_P(Documents, ScopeEmptyListTest, ::testing::ValuesIn(kEmptyListCases),
                         CaseName<EmptyListCase>);

TEST_F(ScopeModeTest, TheListsTakeOnTheUserLanguageAtHostEvent1) {
    OpenInScope(4, [](DocumentBuilder& b) { b.Measures(12); });
    // The language changes after the dialog has opened, so the German placeholder can appear only
    // because event 1 fills the list again.
    Host().userLanguage = 2;
    FireHostEvent(1, 0);
    EXPECT_EQ((std::vector<std::string>{"<Keine Gruppen>"}), Rows(IDC_SCOPE_LIST));
}

// ---- the choice that Play stores ----------------------------------------------------------------

// The table's acts reach the user's hand through these.
class ScopeChoiceHand : public ScopeModeTest {
public:
    void ClickRowOf(int list, int row) { ClickRow(list, row); }
    void TypeText(int edit, const char* text) { Type(edit, text); }
    // No gesture takes the choice away from a single-selection list: the state is set directly.
    void ClearRow() { SendMessageA(Item(IDC_SCOPE_LIST), LB_SETCURSEL, static_cast<WPARAM>(-1), 0); }
};

struct PlayCase {
    const char* name;
    int16_t scope;
    // What the user does between opening the dialog and pressing Play.
    void (*act)(ScopeChoiceHand& test);
    bool beeps;
    // Null has two uses: the cases that beep, where no choice is stored, and the full score, which
    // has no choice to store.
    int16_t SettingsRecord::*field;  // the field of the scope's choice, or null
    int16_t value;
};

typedef ScopeChoiceHand Hand;
// Each scope has a case where Play accepts the choice and, except for the full score, cases where
// it refuses. The sample's second staff set has number 3, so row 1 stores 3. Staff systems run
// from 1 to 6, which makes 0 and 7 the nearest refused values. 65537 is 0x10001: cut to 16 bits it
// would be 1 and pass, so the check must see the full number.
const PlayCase kPlayCases[] = {
    {"full score", 0, [](Hand&) {}, false, nullptr, 0},
    {"staff set, second row", 1, [](Hand& t) { t.ClickRowOf(IDC_SCOPE_LIST, 1); }, false, &SettingsRecord::staffSet,
     3},
    {"staff set, no row", 1, [](Hand& t) { t.ClearRow(); }, true, nullptr, 0},
    {"single staff, fourth row", 3, [](Hand& t) { t.ClickRowOf(IDC_SCOPE_LIST, 3); }, false,
     &SettingsRecord::singleStaff, 4},
    {"single staff, no row", 3, [](Hand& t) { t.ClearRow(); }, true, nullptr, 0},
    {"group, no row", 4, [](Hand& t) { t.ClearRow(); }, true, nullptr, 0},
    {"staff system 4", 5, [](Hand& t) { t.TypeText(IDC_STAFF_SYSTEM_EDIT, "4"); }, false, &SettingsRecord::staffSystem,
     4},
    {"staff system 6, the last", 5, [](Hand& t) { t.TypeText(IDC_STAFF_SYSTEM_EDIT, "6"); }, false,
     &SettingsRecord::staffSystem, 6},
    {"staff system 0", 5, [](Hand& t) { t.TypeText(IDC_STAFF_SYSTEM_EDIT, "0"); }, true, nullptr, 0},
    {"staff system 7, above the count", 5, [](Hand& t) { t.TypeText(IDC_STAFF_SYSTEM_EDIT, "7"); }, true, nullptr, 0},
    {"staff system 65537, 1 in its low half", 5, [](Hand& t) { t.TypeText(IDC_STAFF_SYSTEM_EDIT, "65537"); }, true,
     nullptr, 0},
    {"specific staves, rows 0 and 3", 6,
     [](Hand& t) {
         // Each click toggles its own row, so both stay selected and specificCount becomes 2.
         t.ClickRowOf(IDC_SPECIFIC_LIST, 0);
         t.ClickRowOf(IDC_SPECIFIC_LIST, 3);
     },
     false, &SettingsRecord::specificCount, 2},
    {"specific staves, rows but none selected", 6, [](Hand&) {}, true, nullptr, 0},
};

// CTest names each case with this.
void PrintTo(const PlayCase& c, std::ostream* out) { *out << c.name; }

// Derives from ScopeChoiceHand so that the test can hand itself to the case's act.
class PlayChoiceTest : public ScopeChoiceHand, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayChoiceTest, PlayStoresTheScopesChoiceOrBeepsAndStoresOnlyTheScope) {
    const PlayCase& c = GetParam();
    OpenInScope(c.scope);
    c.act(*this);
    // Holds for the refused cases too: a missing or impossible choice does not disable Play, it is
    // found only when Play is pressed.
    ASSERT_TRUE(Enabled(IDC_PLAY_BUTTON)) << "Play can be pressed";
    Log().calls.clear();
    SettingsRecord stored = PlayAndStore();
    EXPECT_EQ(c.beeps, Beeped());
    EXPECT_EQ(!c.beeps, Played()) << "the sample score has music in every scope's choice";
    // The defaults plus the scope are already the full expectation for a refused Play; its stop
    // measure stays at the default 9999.
    SettingsRecord expected;
    expected.scope = c.scope;
    // The scopes that validate the range store it as shown: 9999 is the last measure.
    if (!c.beeps && c.scope != 2 && c.scope != 5) expected.stopMeasure = 24;
    // Applies the pointer to member, so one line covers the different fields of the scopes.
    if (c.field) expected.*c.field = c.value;
    if (c.beeps) {
        EXPECT_TRUE(CallsOf({"FTX_GetDlgPos"}).empty()) << "the position is not saved";
        EXPECT_TRUE(CallsOf({"ord36"}).empty()) << "the focus is not moved";
    } else {
        // The window's position is not known beforehand, so it is taken over from the record. In
        // the cases that beep it is not, and must still be the default.
        expected.positionX = stored.positionX;
        expected.positionY = stored.positionY;
    }
    // Compares all fields, so a refused Play that stored part of a choice would fail here.
    EXPECT_EQ(expected, stored);
}

INSTANTIATE_TEST_SUITE_P(Choices, PlayChoiceTest, ::testing::ValuesIn(kPlayCases), CaseName<PlayCase>);

}  // namespace
}  // namespace testbed
