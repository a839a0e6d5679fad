// The measure range as a user meets it: the dialog loaded from the stored record and the start-up
// calls that fill the range's controls.
#include <windows.h>
#include <commctrl.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "plugin/measure_range_fixture.h"

namespace testbed {
namespace {

// ---- loading the dialog ---------------------------------------------------------------------------

struct LoadCase {
    const char* name;
    SettingsRecord stored;
    const char* start;
    const char* stop;
    const char* system;
    bool leftmost, end;  // the radio buttons checked
    int16_t scope;       // the scope shown, and stored from then on
};

SettingsRecord Record(void (*change)(SettingsRecord&)) {
    SettingsRecord r;
    change(r);
    return r;
}

const LoadCase kLoadCases[] = {
    {"defaults", SettingsRecord(), "1", "40", "1", true, true, 0},
    {"start 500, stop 9999", Record([](SettingsRecord& r) { r.startMeasure = 500; }), "40", "40", "1", true, true, 0},
    {"start 0", Record([](SettingsRecord& r) { r.startMeasure = 0; }), "1", "40", "1", true, true, 0},
    {"start -5, stop 0", Record([](SettingsRecord& r) { r.startMeasure = -5; r.stopMeasure = 0; }), "1", "1", "1",
     true, true, 0},
    {"typed range", Record([](SettingsRecord& r) { r.startMeasure = 12; r.stopMeasure = 30; r.startAtLeftmost = 0; r.stopAtEnd = 0; }),
     "12", "30", "1", false, false, 0},
    {"any nonzero flag is set", Record([](SettingsRecord& r) { r.startAtLeftmost = -7; r.stopAtEnd = 0; }), "1",
     "40", "1", true, false, 0},
    {"staff system 9 of 4", Record([](SettingsRecord& r) { r.staffSystem = 9; r.scope = 5; }), "1", "40", "4", true,
     true, 5},
    {"staff system 0", Record([](SettingsRecord& r) { r.staffSystem = 0; r.scope = 5; }), "1", "40", "1", true, true, 5},
    {"scope 9", Record([](SettingsRecord& r) { r.scope = 9; }), "1", "40", "1", true, true, 0},
    {"scope -1", Record([](SettingsRecord& r) { r.scope = -1; }), "1", "40", "1", true, true, 0},
    {"scope 6", Record([](SettingsRecord& r) { r.scope = 6; }), "1", "40", "1", true, true, 6},
};

// CTest names each case with this.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

// Each record in a host of its own: the plug-in reads it at its start.
class MeasureRangeLoadTest : public MeasureRangeTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(MeasureRangeLoadTest, OpeningShowsTheStoredRangeCutToTheDocumentAndOnlyTheScopeIsCorrectedInTheRecord) {
    const LoadCase& c = GetParam();
    Open(FortyMeasures, c.stored);
    EXPECT_EQ(c.start, Text(IDC_START_MEASURE_EDIT));
    EXPECT_EQ(c.stop, Text(IDC_STOP_MEASURE_EDIT));
    EXPECT_EQ(c.system, Text(IDC_STAFF_SYSTEM_EDIT));
    EXPECT_TRUE((Radios{!c.leftmost, c.leftmost, !c.end, c.end} == RadioStates())) << "the stored choice wins";
    EXPECT_EQ(c.scope, SendMessageA(Item(IDC_SCOPE_COMBO), CB_GETCURSEL, 0, 0));
    EXPECT_FALSE(Shown(IDC_OPTIONS_BUTTON));
    SettingsRecord expected = c.stored;
    expected.scope = c.scope;
    EXPECT_EQ(expected, Stored());
}

INSTANTIATE_TEST_SUITE_P(Records, MeasureRangeLoadTest, ::testing::ValuesIn(kLoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return TestCaseName(info.param.name); });

// The calls by which the start-up shows its order, up to hiding the Options button.
std::vector<Call> StartUpCalls() {
    std::vector<Call> calls;
    for (const Call& c : CallsOf({"FTX_CountItems", "FTX_MeasureToString", "ord58", "ord60", "FTX_ShowControl"})) {
        if (c.fn == "FTX_ShowControl" && c.args[1] != IDC_OPTIONS_BUTTON) continue;
        if (c.fn == "ord60" && c.args[1] != IDC_START_MEASURE_EDIT && c.args[1] != IDC_STOP_MEASURE_EDIT) continue;
        calls.push_back(c);
        if (c.fn == "FTX_MeasureToString") calls.back().args.resize(1);  // the buffer is the plug-in's
        if (c.fn == "FTX_ShowControl") break;
    }
    return calls;
}

TEST_F(MeasureRangeTest, StartUpSetsTheScopeThenTheEditsThenTheRadioPairsThenHidesOptions) {
    SettingsRecord stored;
    stored.startMeasure = 7;
    stored.stopMeasure = 33;
    stored.stopAtEnd = 0;
    stored.staffSystem = 3;
    Open(FortyMeasures, stored);
    uint32_t d = Cell(dialog);
    EXPECT_TRUE(SameCalls(
        StartUpCalls(),
        {
            {"FTX_CountItems", {1}},
            {"FTX_CountItems", {3}},
            {"ord58", {d, IDC_SCOPE_COMBO, 0, 1}},
            {"FTX_CountItems", {1}},  // the first switch sets the measure spins' range
            {"FTX_MeasureToString", {7}},
            {"ord60", {d, IDC_START_MEASURE_EDIT}, "7"},
            {"ord58", {d, IDC_START_MEASURE_RADIO, 2, 1}},  // EN_CHANGE of the start edit
            {"ord58", {d, IDC_START_LEFTMOST_RADIO, 2, 0}},
            {"FTX_MeasureToString", {33}},
            {"ord60", {d, IDC_STOP_MEASURE_EDIT}, "33"},
            {"ord58", {d, IDC_STOP_MEASURE_RADIO, 2, 1}},
            {"ord58", {d, IDC_STOP_END_RADIO, 2, 0}},
            {"ord58", {d, IDC_STAFF_SYSTEM_EDIT, 3, 3}},
            {"ord58", {d, IDC_START_LEFTMOST_RADIO, 2, 1}},
            {"ord58", {d, IDC_START_MEASURE_RADIO, 2, 0}},
            {"ord58", {d, IDC_STOP_END_RADIO, 2, 0}},
            {"ord58", {d, IDC_STOP_MEASURE_RADIO, 2, 1}},
            {"ord58", {d, IDC_SCOPE_COMBO, 0, 1}},  // the translation puts the scope back after refilling the combo
            {"FTX_ShowControl", {d, IDC_OPTIONS_BUTTON, 0}},
        }));
}

// Leaves the stack below the caller full of letters, where the start-up's buffers will lie.
#ifdef __GNUC__
__attribute__((noinline))
#endif
void DirtyStack() {
    volatile char dirt[16384];
    for (size_t i = 0; i < sizeof(dirt); ++i) dirt[i] = 'Z';
}

TEST_F(MeasureRangeTest, AFailingMeasureToStringAtStartUpLeavesTheEditsEmptyNotGarbage) {
    Doc() = Document();
    DocumentBuilder builder(Doc());
    FortyMeasures(builder);
    Boot();
    Host().measureToStringFails = true;
    DirtyStack();
    ASSERT_EQ(1, Invoke());
    dialog = PluginDialog();
    EXPECT_EQ("", Text(IDC_START_MEASURE_EDIT));
    EXPECT_EQ("", Text(IDC_STOP_MEASURE_EDIT));
    std::vector<Call> texts = CallsOf({"ord60"});
    size_t edits = 0;
    for (const Call& c : texts)
        if (c.args[1] == IDC_START_MEASURE_EDIT || c.args[1] == IDC_STOP_MEASURE_EDIT) {
            EXPECT_EQ("", c.text);
            ++edits;
        }
    EXPECT_EQ(2u, edits);
}

}  // namespace
}  // namespace testbed
