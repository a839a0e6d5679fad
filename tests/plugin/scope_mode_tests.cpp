// The scope modes as a user meets them: the controls, list and Play state of each scope, the
// lists' fills, the refresh when the dialog is activated, All/None/Invert, host events 1 and 53,
// and the choice that Play stores.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "support/dialog_fixture.h"
#include "model/sample_document.h"

namespace testbed {
namespace {

uint32_t C(int32_t value) { return static_cast<uint32_t>(value); }

// Every control a scope shows or hides, and the measure-range group among them.
const std::vector<int> kSwitchedControls = {
    IDC_SCOPE_LIST,         IDC_SPECIFIC_LIST,       IDC_STAFF_SYSTEM_EDIT,    IDC_STAFF_SYSTEM_SPIN,
    IDC_STAFF_SYSTEM_INFO,  IDC_SELECT_ALL_BUTTON,   IDC_SELECT_NONE_BUTTON,   IDC_SELECT_INVERT_BUTTON,
    IDC_START_FRAME,        IDC_START_MEASURE_RADIO, IDC_START_LEFTMOST_RADIO, IDC_START_MEASURE_EDIT,
    IDC_START_MEASURE_SPIN, IDC_STOP_FRAME,          IDC_STOP_MEASURE_RADIO,   IDC_STOP_END_RADIO,
    IDC_STOP_MEASURE_EDIT,  IDC_STOP_MEASURE_SPIN,   IDC_OPTIONS_BUTTON};
const std::vector<int> kRangeGroup = {
    IDC_START_FRAME, IDC_START_MEASURE_RADIO, IDC_START_LEFTMOST_RADIO, IDC_START_MEASURE_EDIT, IDC_START_MEASURE_SPIN,
    IDC_STOP_FRAME,  IDC_STOP_MEASURE_RADIO,  IDC_STOP_END_RADIO,       IDC_STOP_MEASURE_EDIT,  IDC_STOP_MEASURE_SPIN};

const std::vector<int> kStaffSystemGroup = {IDC_STAFF_SYSTEM_EDIT, IDC_STAFF_SYSTEM_INFO, IDC_STAFF_SYSTEM_SPIN};
const std::vector<int> kSpecificGroup = {IDC_SPECIFIC_LIST, IDC_SELECT_ALL_BUTTON, IDC_SELECT_NONE_BUTTON,
                                         IDC_SELECT_INVERT_BUTTON};

std::vector<int> With(std::vector<int> ids, const std::vector<int>& more) {
    ids.insert(ids.end(), more.begin(), more.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

void SampleScore(DocumentBuilder&) { BuildSampleDocument(Doc()); }

const std::vector<std::string> kSampleStaves = {"Flute", "Clarinet in Bb", "Piano (right)", "Piano (left)",
                                                "Violoncello"};

class ScopeModeTest : public OpenDialogTest {
protected:
    std::vector<int> ShownControls() {
        std::vector<int> shown;
        for (int id : kSwitchedControls)
            if (Shown(id)) shown.push_back(id);
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    void OpenInScope(int16_t scope, const DocumentSetup& setup = SampleScore) {
        SettingsRecord stored;
        stored.scope = scope;
        Open(setup, stored);
    }
    // Play, as the user presses it; the record as it then reaches the registry.
    SettingsRecord PlayAndStore() {
        Click(IDC_PLAY_BUTTON);
        return Stored();
    }
};

// Pointers into the plug-in's stack say nothing; the calls are compared without them.
std::vector<Call> WithoutPointers(std::vector<Call> calls) {
    for (Call& c : calls) {
        if (c.fn == "FTX_SystemRangeOnPage") c.args.clear();
        if (c.fn == "FTX_LoadOther" || c.fn == "FTX_LoadDetail") c.args.erase(c.args.begin() + 3);
    }
    return calls;
}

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
    bool selection = c.selection;
    OpenInScope(c.scope, [selection](DocumentBuilder& b) {
        BuildSampleDocument(Doc());
        if (selection) b.Selection(2, 3, 5, 9);
    });
    EXPECT_EQ(c.scope, SendMessageA(Item(IDC_SCOPE_COMBO), CB_GETCURSEL, 0, 0));
    std::vector<int> shown = c.shown;
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, ShownControls());
    EXPECT_EQ(c.play, Enabled(IDC_PLAY_BUTTON));
    if (c.list) {
        EXPECT_EQ(c.rows, Rows(c.list));
        EXPECT_EQ(c.selected, SelectedRows(c.list));
        EXPECT_TRUE(Enabled(c.list));
    }
    if (Shown(IDC_START_MEASURE_SPIN)) {
        EXPECT_EQ(std::make_pair(1, 24), SpinRange(IDC_START_MEASURE_SPIN));
        EXPECT_EQ(std::make_pair(1, 24), SpinRange(IDC_STOP_MEASURE_SPIN));
    }
    if (c.scope == 5) {
        EXPECT_EQ("(The current page contains staff system 1 to 3.\nThe document has 6 staff systems.)",
                  Text(IDC_STAFF_SYSTEM_INFO));
        EXPECT_EQ("1", Text(IDC_STAFF_SYSTEM_EDIT));
        EXPECT_EQ(std::make_pair(1, 6), SpinRange(IDC_STAFF_SYSTEM_SPIN));
        EXPECT_EQ(1u, CallsOf({"ord36"}).size()) << "the staff-system edit was given the focus";
    }
}

INSTANTIATE_TEST_SUITE_P(StoredScopes, ScopeOpeningTest, ::testing::ValuesIn(kOpenCases), CaseName<OpenCase>);

// ---- one switch, call by call ----------------------------------------------------------------------

const std::vector<std::string> kSwitchCalls = {
    "ord57", "ord35", "ord36", "ord60", "FTX_ShowControl", "FTX_CountItems", "FTX_IsPageView", "FTX_GetCurrentPage",
    "FTX_SystemRangeOnPage", "FTX_LoadOther", "FTX_GetStaffsetName", "SendDlgItemMessageA"};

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

TEST_F(ScopeModeTest, SwitchingToTheStaffSystemShowsItsControlsInOrderThenWritesItsInformationRangeAndFocus) {
    Open(SampleScore);
    // Not on the combo box: a focus leaving it brings CBN_KILLFOCUS, a switch of its own.
    SetFocus(Item(IDC_CLOSE_BUTTON));
    Log().calls.clear();
    ChooseScope(5);
    uint32_t d = Cell(dialog);
    std::vector<ExpectedCall> expected = {{"ord57", {d, IDC_SCOPE_COMBO, 0}}};
    for (const ExpectedCall& e : Layout(d, {IDC_STAFF_SYSTEM_EDIT, IDC_STAFF_SYSTEM_SPIN, IDC_STAFF_SYSTEM_INFO}))
        expected.push_back(e);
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
    EXPECT_TRUE(SameCalls(WithoutPointers(CallsOf(kSwitchCalls)), expected));
}

TEST_F(ScopeModeTest, SwitchingToStaffSetsShowsTheRangeThenFillsTheSetsThatHaveEntriesAndSelectsRowZero) {
    Open(SampleScore);
    Log().calls.clear();
    ChooseScope(1);
    uint32_t d = Cell(dialog);
    std::vector<ExpectedCall> expected = {{"ord57", {d, IDC_SCOPE_COMBO, 0}}};
    for (const ExpectedCall& e : Layout(d, With({IDC_SCOPE_LIST}, kRangeGroup))) expected.push_back(e);
    const std::vector<ExpectedCall> range = {
        {"FTX_CountItems", {1}},
        Message(dialog, IDC_START_MEASURE_SPIN, UDM_SETRANGE, 0, MAKELONG(24, 1)),
        Message(dialog, IDC_STOP_MEASURE_SPIN, UDM_SETRANGE, 0, MAKELONG(24, 1)),
        Message(dialog, IDC_SCOPE_LIST, LB_RESETCONTENT, 0, 0),
    };
    expected.insert(expected.end(), range.begin(), range.end());
    for (uint32_t list = 65500; list <= 65507; ++list) {
        expected.push_back({"FTX_LoadOther", {0x6F744955, list, 0, 12}});
        int set = static_cast<int>(list) - 65499;
        if (set == 1 || set == 3) {
            const char* name = set == 1 ? "Winds" : "Piano";
            expected.push_back({"FTX_GetStaffsetName", {C(set), 0, 30, 0}, name});
            ExpectedCall add = Message(dialog, IDC_SCOPE_LIST, LB_ADDSTRING, 0, 0);
            add.text = name;
            expected.push_back(add);
        }
    }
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
    int item;
    WORD code;
    bool switches;
};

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
    ClickRow(IDC_SCOPE_LIST, 2);
    Log().calls.clear();
    ChooseScope(c.item, c.code);
    if (c.switches) {
        EXPECT_FALSE(CallsOf({"FTX_ShowControl"}).empty());
        EXPECT_FALSE(CallsOf({"ord35"}).empty());
    } else {
        uint32_t d = Cell(dialog);
        EXPECT_TRUE(SameCalls(Log().calls, {{"ord57", {d, IDC_SCOPE_COMBO, 0}}})) << "no refill, no Play change";
        EXPECT_EQ(2, CurrentRow(IDC_SCOPE_LIST)) << "the user's row stays";
    }
}

INSTANTIATE_TEST_SUITE_P(Notifications, ScopeReselectTest, ::testing::ValuesIn(kReselectCases),
                         CaseName<ReselectCase>);

// ---- the fills ----------------------------------------------------------------------------------

// A row of a list and the number of what it stands for.
struct RowCase {
    const char* name;
    int row;
    int16_t number;
};

// CTest names each case with this.
void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

const RowCase kStaffSetRows[] = {{"row 0, set 2", 0, 2}, {"row 1, set 5", 1, 5}, {"row 2, set 8", 2, 8}};

class ScopeStaffSetRowTest : public ScopeModeTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(ScopeStaffSetRowTest, StaffSetRowsComeInAscendingSetNumberAndEachRowPlaysTheSetItShows) {
    const RowCase& c = GetParam();
    // Set 3 exists as a list but has no entry, so it is not listed.
    OpenInScope(1, [](DocumentBuilder& b) {
        b.Staves(4).Measures(20).StaffSet(8, {4}, "Eight").StaffSet(2, {1, 2}, "Two").StaffSet(5, {3}, "Five");
        b.StaffSet(3, {}, "Three");
    });
    EXPECT_EQ((std::vector<std::string>{"Two", "Five", "Eight"}), Rows(IDC_SCOPE_LIST));
    ClickRow(IDC_SCOPE_LIST, c.row);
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
        b.Staves(6).Measures(10).Group(1, 1, 2, "Winds").Group(7, 3, 4, "Piano").Group(99, 5, 5, "Last");
        b.Group(100, 6, 6, "Hundred").Group(150, 1, 6, "Tutti");
    });
    EXPECT_EQ((std::vector<std::string>{"Winds", "Piano", "Last"}), Rows(IDC_SCOPE_LIST));
    Log().calls.clear();
    ChooseScope(0);
    ChooseScope(4);
    std::vector<Call> probes = CallsOf({"FTX_LoadDetail"});
    ASSERT_EQ(99u, probes.size());
    for (size_t i = 0; i < probes.size(); ++i) {
        EXPECT_EQ((std::vector<uint32_t>{0x53444E47, 0, C(static_cast<int>(i) + 1)}),
                  std::vector<uint32_t>(probes[i].args.begin(), probes[i].args.begin() + 3));
        EXPECT_EQ(30u, probes[i].args[4]);
    }
    // Redrawing is off while the rows are rebuilt.
    std::vector<Call> messages = MessagesTo(IDC_SCOPE_LIST);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(static_cast<uint32_t>(WM_SETREDRAW), messages.front().args[2]);
    EXPECT_EQ(0u, messages.front().args[3]);
    EXPECT_EQ(static_cast<uint32_t>(LB_RESETCONTENT), messages[1].args[2]);
}

const RowCase kGroupRows[] = {{"row 0, group 3", 0, 3}, {"row 1, group 9", 1, 9}};

class ScopeGroupRowTest : public ScopeModeTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(ScopeGroupRowTest, TheChosenGroupRowStoresTheGroupTheHostNamesInThatPlaceOfItsWalk) {
    const RowCase& c = GetParam();
    // Records the list does not show (another first key, group 150) lie after the listed ones.
    OpenInScope(4, [](DocumentBuilder& b) {
        b.Staves(4).Measures(10).Group(9, 3, 4, "Winds").Group(3, 1, 2, "Strings").Group(150, 1, 4, "Tutti");
        b.Group(2, 1, 1, "Elsewhere", 1);
    });
    EXPECT_EQ((std::vector<std::string>{"Strings", "Winds"}), Rows(IDC_SCOPE_LIST));
    ClickRow(IDC_SCOPE_LIST, c.row);
    Log().calls.clear();
    EXPECT_EQ(c.number, PlayAndStore().group);
    EXPECT_FALSE(Beeped());
    EXPECT_EQ(static_cast<size_t>(c.row + 1), CallsOf({"ord14"}).size()) << "the walk goes as far as the row";
}

INSTANTIATE_TEST_SUITE_P(Rows, ScopeGroupRowTest, ::testing::ValuesIn(kGroupRows), CaseName<RowCase>);

struct EmptyListCase {
    const char* name;
    int16_t scope;
    int list;
    std::vector<std::string> rows;
};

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
    OpenInScope(c.scope, [](DocumentBuilder& b) { b.Measures(12); });
    EXPECT_EQ(c.rows, Rows(c.list));
    EXPECT_EQ(-1, CurrentRow(IDC_SCOPE_LIST)) << "a placeholder is never selected";
    EXPECT_FALSE(Enabled(c.list));
    EXPECT_FALSE(Enabled(IDC_PLAY_BUTTON));
}

INSTANTIATE_TEST_SUITE_P(Documents, ScopeEmptyListTest, ::testing::ValuesIn(kEmptyListCases),
                         CaseName<EmptyListCase>);

TEST_F(ScopeModeTest, TheListsTakeOnTheUserLanguageAtHostEvent1) {
    OpenInScope(4, [](DocumentBuilder& b) { b.Measures(12); });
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
    void (*act)(ScopeChoiceHand& test);
    bool beeps;
    int16_t SettingsRecord::*field;  // the field of the scope's choice, or null
    int16_t value;
};

typedef ScopeChoiceHand Hand;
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
         t.ClickRowOf(IDC_SPECIFIC_LIST, 0);
         t.ClickRowOf(IDC_SPECIFIC_LIST, 3);
     },
     false, &SettingsRecord::specificCount, 2},
    {"specific staves, rows but none selected", 6, [](Hand&) {}, true, nullptr, 0},
};

// CTest names each case with this.
void PrintTo(const PlayCase& c, std::ostream* out) { *out << c.name; }

class PlayChoiceTest : public ScopeChoiceHand, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(PlayChoiceTest, PlayStoresTheScopesChoiceOrBeepsAndStoresOnlyTheScope) {
    const PlayCase& c = GetParam();
    OpenInScope(c.scope);
    c.act(*this);
    ASSERT_TRUE(Enabled(IDC_PLAY_BUTTON)) << "Play can be pressed";
    Log().calls.clear();
    SettingsRecord stored = PlayAndStore();
    EXPECT_EQ(c.beeps, Beeped());
    EXPECT_EQ(!c.beeps, Played()) << "the sample score has music in every scope's choice";
    SettingsRecord expected;
    expected.scope = c.scope;
    // The scopes that validate the range store it as shown: 9999 is the last measure.
    if (!c.beeps && c.scope != 2 && c.scope != 5) expected.stopMeasure = 24;
    if (c.field) expected.*c.field = c.value;
    if (c.beeps) {
        EXPECT_TRUE(CallsOf({"FTX_GetDlgPos"}).empty()) << "the position is not saved";
        EXPECT_TRUE(CallsOf({"ord36"}).empty()) << "the focus is not moved";
    } else {
        expected.positionX = stored.positionX;
        expected.positionY = stored.positionY;
    }
    EXPECT_EQ(expected, stored);
}

INSTANTIATE_TEST_SUITE_P(Choices, PlayChoiceTest, ::testing::ValuesIn(kPlayCases), CaseName<PlayCase>);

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

// ---- All, None, Invert ----------------------------------------------------------------------------------

struct SelectionCase {
    const char* name;
    std::vector<int> clicked;   // rows the user clicked first
    std::vector<int> buttons;   // then these buttons, in order
    std::vector<int> selected;
};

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

class ScopeSelectionButtonTest : public ScopeModeTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(ScopeSelectionButtonTest, AllNoneAndInvertChangeTheSelectionOfTheSpecificStavesList) {
    const SelectionCase& c = GetParam();
    OpenInScope(6, [](DocumentBuilder& b) { b.Staves(6).Measures(4); });
    for (int row : c.clicked) ClickRow(IDC_SPECIFIC_LIST, row);
    for (int button : c.buttons) Click(button);
    EXPECT_EQ(c.selected, SelectedRows(IDC_SPECIFIC_LIST));
}

INSTANTIATE_TEST_SUITE_P(Clicks, ScopeSelectionButtonTest, ::testing::ValuesIn(kSelectionCases),
                         CaseName<SelectionCase>);

TEST_F(ScopeModeTest, InvertSwitchesRedrawingOffAndKeepsTheScrollPosition) {
    OpenInScope(6, [](DocumentBuilder& b) { b.Staves(40).Measures(4); });
    ClickRow(IDC_SPECIFIC_LIST, 1);
    ScrollTo(IDC_SPECIFIC_LIST, 15);
    Log().calls.clear();
    Click(IDC_SELECT_INVERT_BUTTON);
    EXPECT_EQ(15, TopRow(IDC_SPECIFIC_LIST));
    EXPECT_EQ(39u, SelectedRows(IDC_SPECIFIC_LIST).size());
    std::vector<Call> messages = MessagesTo(IDC_SPECIFIC_LIST);
    ASSERT_EQ(3u + 1u + 1u + 40u + 2u, messages.size());
    EXPECT_TRUE(SameCalls(std::vector<Call>(messages.begin(), messages.begin() + 5),
                          {Message(dialog, IDC_SPECIFIC_LIST, LB_GETCOUNT, 0, 0),
                           Message(dialog, IDC_SPECIFIC_LIST, LB_GETSELCOUNT, 0, 0),
                           Message(dialog, IDC_SPECIFIC_LIST, LB_GETSELITEMS, 1, messages[2].args[4]),
                           Message(dialog, IDC_SPECIFIC_LIST, WM_SETREDRAW, 0, 0),
                           Message(dialog, IDC_SPECIFIC_LIST, LB_GETTOPINDEX, 0, 0)}));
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
        b.Staves(5).Measures(16).StaffSet(1, {1}, "One").StaffSet(4, {2, 3}, "Four");
        b.Group(1, 1, 2, "Upper").Group(2, 3, 5, "Lower");
    });
    int list = c.scope == 6 ? IDC_SPECIFIC_LIST : IDC_SCOPE_LIST;
    ClickRow(list, 1);
    SetFocus(Item(IDC_CLOSE_BUTTON));
    std::vector<int> shown;
    for (int id : kSwitchedControls)
        if (Shown(id)) shown.push_back(id);
    Log().calls.clear();
    FireHostEvent(c.event, 0);
    EXPECT_FALSE(MessagesTo(list).empty()) << "the list was filled again";
    EXPECT_TRUE(CallsOf({"FTX_ShowControl", "ord36"}).empty());
    EXPECT_EQ(Item(IDC_CLOSE_BUTTON), GetFocus());
    std::vector<int> shownAfter;
    for (int id : kSwitchedControls)
        if (Shown(id)) shownAfter.push_back(id);
    EXPECT_EQ(shown, shownAfter);
    if (c.scope == 6)
        EXPECT_TRUE(SelectedRows(IDC_SPECIFIC_LIST).empty());
    else
        EXPECT_EQ(0, CurrentRow(IDC_SCOPE_LIST)) << "row 0, not the user's row";
    EXPECT_TRUE(SameCalls(CallsOf({"ord35"}),
                          {{"ord35", {Cell(dialog), C(list), 1}}, {"ord35", {Cell(dialog), IDC_PLAY_BUTTON, 1}}}));
}

INSTANTIATE_TEST_SUITE_P(Events, ScopeEventRefillTest, ::testing::ValuesIn(kEventRefillCases),
                         CaseName<EventRefillCase>);

TEST_F(ScopeModeTest, InTheStaffSystemScopeHostEventsResetTheSpinRangeButNotTheInformationText) {
    OpenInScope(5);
    DocumentBuilder(Doc()).System(25, 28, {1, 2});
    Log().calls.clear();
    FireHostEvent(53, 0);
    EXPECT_EQ(std::make_pair(1, 7), SpinRange(IDC_STAFF_SYSTEM_SPIN));
    EXPECT_TRUE(CallsOf({"ord60", "FTX_IsPageView", "ord36", "FTX_ShowControl"}).empty());
    EXPECT_TRUE(SameCalls(CallsOf({"ord35"}), {{"ord35", {Cell(dialog), IDC_PLAY_BUTTON, 1}}}));
}

TEST_F(ScopeModeTest, AHostEventWhileInactiveSetsPlayByTheScopeRule) {
    OpenInScope(0);
    Activate(false);
    ASSERT_FALSE(Enabled(IDC_PLAY_BUTTON));
    FireHostEvent(53, 0);
    EXPECT_TRUE(Enabled(IDC_PLAY_BUTTON));
}

// ---- the staff-system information ---------------------------------------------------------------------

struct InfoCase {
    const char* name;
    void (*view)(Document& doc);
    const char* text;
};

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
    OpenInScope(5, [view](DocumentBuilder&) {
        BuildSampleDocument(Doc());
        view(Doc());
    });
    EXPECT_EQ(c.text, Text(IDC_STAFF_SYSTEM_INFO));
}

INSTANTIATE_TEST_SUITE_P(Views, ScopeInformationTest, ::testing::ValuesIn(kInfoCases), CaseName<InfoCase>);

TEST_F(ScopeModeTest, AnInformationTextLongerThanTwoHundredBytesReachesTheControlWhole) {
    std::string format = "(The document has %d staff systems.)";
    std::string longer = std::string(400, 'x') + " %d";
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
