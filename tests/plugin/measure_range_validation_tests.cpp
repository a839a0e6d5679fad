// The measure range's validation at Play.
#include <windows.h>
#include <commctrl.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "plugin/measure_range_fixture.h"

namespace testbed {
namespace {

// ---- validation at Play -------------------------------------------------------------------------------
// Until the play request calls it, the range validation is reached through the probe, which
// carries the plug-in's own code with a record of its own.

class ValidationTest : public MeasureRangeTest {
public:
    // The choose functions in the case table are not members, so they act on the open dialog
    // through these two public forwarders.
    void TypeText(int edit, const char* text) { Type(edit, text); }
    void ClickOn(int button) { Click(button); }

protected:
    // Takes the dialog and two out values, start then stop, and returns 1 for a valid range and 0
    // for a refused one. The calling convention has to match the plug-in's, since under __stdcall
    // the callee clears the stack.
    typedef int32_t(__stdcall* ValidateFn)(HWND, int16_t*, int16_t*);
    typedef SettingsRecord*(__stdcall* SettingsFn)(void);

    // The probe bound to the companion, its record holding markers in the range fields.
    SettingsRecord* StartProbe() {
        // The checks here are EXPECTs because googletest's ASSERT macros need a function returning
        // void, and this one returns the record.
        EXPECT_NE(nullptr, LoadProbe());
        auto handShake = ProbeFn<int32_t(__stdcall*)(int32_t, int32_t)>("Probe_HandShakeStep");
        EXPECT_EQ(1, handShake(2, 4));
        SettingsRecord* record = ProbeFn<SettingsFn>("Probe_Settings")();
        *record = SettingsRecord();
        // Markers that no case expects as a result: 111 and 222 lie beyond the forty measures, and
        // 5 is neither 0 nor 1. A field still holding its marker after the call was not written.
        record->startMeasure = 111;
        record->stopMeasure = 222;
        record->startAtLeftmost = 5;
        record->stopAtEnd = 5;
        return record;
    }
    ValidateFn Validate() { return ProbeFn<ValidateFn>("Probe_ValidateMeasureRange"); }
};

struct ValidationCase {
    const char* name;
    // A plain function pointer, so the table's lambdas must not capture anything; what they need
    // comes in through the fixture argument.
    void (*choose)(ValidationTest& t);
    bool valid;
    int16_t start, stop;  // when valid
    // A dialog control id, 0 in the valid cases, where it is not looked at.
    int failsOn;          // the edit a failure points at
    // The stop row is not reached once the start row fails, so endFlag stays 5 in those cases.
    // When the stop row itself fails, both flags have been written.
    int16_t leftmostFlag, endFlag;  // the flag fields afterwards; 5 is the untouched marker
};

// A null leaves that row's edit alone. Typing also moves the row's choice to the typed measure: an
// untouched dialog ends with flags 1 and 1, "3" and "17" typed end with 0 and 0. Cases that want
// leftmost or the end along with typing therefore click that radio afterwards.
void Typed(ValidationTest& t, const char* start, const char* stop) {
    if (start) t.TypeText(IDC_START_MEASURE_EDIT, start);
    if (stop) t.TypeText(IDC_STOP_MEASURE_EDIT, stop);
}

typedef ValidationTest& T;
// The document has 40 measures and its leftmost one is 12, so the untouched dialog gives 12 to 40.
// Typed 10 to 5 passes the start row, then fails at the stop edit because 5 is below 10. Typed 41
// fails at the start edit, one past the count, while 40 still passes.
const ValidationCase kValidationCases[] = {
    {"typed 3 to 17", [](T t) { Typed(t, "3", "17"); }, true, 3, 17, 0, 0, 0},
    {"typed 7 to 7", [](T t) { Typed(t, "7", "7"); }, true, 7, 7, 0, 0, 0},
    {"typed 10 to 5", [](T t) { Typed(t, "10", "5"); }, false, 0, 0, IDC_STOP_MEASURE_EDIT, 0, 0},
    {"leftmost 12 to typed 5", [](T t) { Typed(t, nullptr, "5"); t.ClickOn(IDC_START_LEFTMOST_RADIO); }, false, 0,
     0, IDC_STOP_MEASURE_EDIT, 1, 0},
    {"leftmost 12 to typed 12", [](T t) { Typed(t, nullptr, "12"); t.ClickOn(IDC_START_LEFTMOST_RADIO); }, true,
     12, 12, 0, 1, 0},
    {"leftmost 12 to the end", [](T) {}, true, 12, 40, 0, 1, 1},
    {"typed 40, the count, to the end", [](T t) { Typed(t, "40", nullptr); t.ClickOn(IDC_STOP_END_RADIO); }, true,
     40, 40, 0, 0, 1},
    {"typed 41 to the end", [](T t) { Typed(t, "41", nullptr); t.ClickOn(IDC_STOP_END_RADIO); }, false, 0, 0,
     IDC_START_MEASURE_EDIT, 0, 5},
    {"typed 0", [](T t) { Typed(t, "0", "4"); }, false, 0, 0, IDC_START_MEASURE_EDIT, 0, 5},
    {"typed text that is no measure", [](T t) { Typed(t, "abc", "4"); }, false, 0, 0, IDC_START_MEASURE_EDIT, 0, 5},
    {"typed 2 to 41", [](T t) { Typed(t, "2", "41"); }, false, 0, 0, IDC_STOP_MEASURE_EDIT, 0, 0},
    {"typed 2 to 0", [](T t) { Typed(t, "2", "0"); }, false, 0, 0, IDC_STOP_MEASURE_EDIT, 0, 0},
};

// CTest names each case with this.
void PrintTo(const ValidationCase& c, std::ostream* out) { *out << c.name; }

class RangeValidationTest : public ValidationTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(RangeValidationTest, TheRangeIsValidatedStartRowFirstAndStoredOnlyWhenBothRowsPass) {
    const ValidationCase& c = GetParam();
    Open(FortyMeasures);
    SettingsRecord* record = StartProbe();
    // Comes after StartProbe, which resets the probe's record; the choice itself lives in the
    // dialog's controls until the validation reads them.
    c.choose(*this);
    // Puts the focus on a control that no case fails on, so finding it in the failing edit later
    // shows that the validation moved it.
    SetFocus(Item(IDC_SCOPE_COMBO));
    // Drops the calls logged while opening and choosing, leaving those of the validation to
    // compare.
    Log().calls.clear();
    int16_t start = 0x7777, stop = 0x7777;
    EXPECT_EQ(c.valid ? 1 : 0, Validate()(dialog, &start, &stop));
    // The flags are compared for valid and refused ranges alike, because each row writes its flag
    // before its measure is judged.
    EXPECT_EQ(c.leftmostFlag, record->startAtLeftmost);
    EXPECT_EQ(c.endFlag, record->stopAtEnd);
    if (c.valid) {
        EXPECT_EQ(c.start, start);
        EXPECT_EQ(c.stop, stop);
        EXPECT_EQ(c.start, record->startMeasure);
        EXPECT_EQ(c.stop, record->stopMeasure);
        EXPECT_FALSE(Beeped());
        EXPECT_TRUE(CallsOf({"ord36"}).empty());
    } else {
        EXPECT_EQ(0x7777, start) << "the out values are not written";
        EXPECT_EQ(0x7777, stop);
        EXPECT_EQ(111, record->startMeasure);
        EXPECT_EQ(222, record->stopMeasure);
        // The ord36 call with the failing edit has to come before the beep, and there must be
        // exactly one of each.
        EXPECT_TRUE(SameCalls(CallsOf({"ord36", "FTX_ErrorBeep"}),
                              {{"ord36", {Cell(dialog), C(c.failsOn)}}, {"FTX_ErrorBeep", {}}}));
        EXPECT_EQ(Item(c.failsOn), GetFocus());
        // The selection is a start and end pair, so a refused "41" gives 0 and 2.
        EXPECT_EQ(std::make_pair(DWORD(0), static_cast<DWORD>(Text(c.failsOn).size())), EditSelection(c.failsOn))
            << "the whole text is selected";
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeValidationTest, ::testing::ValuesIn(kValidationCases),
                         [](const ::testing::TestParamInfo<ValidationCase>& info) {
                             // googletest takes only letters, digits and underscores in these
                             // names, while the table's names hold spaces and commas.
                             return TestCaseName(info.param.name);
                         });

// Traces one refused range, 10 to 5, call by call: the count is fetched once, then each row asks
// for its radio, reads its edit and converts the text. The order matters because the stop row is
// compared with the start already found.
TEST_F(ValidationTest, AFailingStopRowIsReadAfterTheStartRowAndItsFlagIsWrittenFirst) {
    Open(FortyMeasures);
    StartProbe();
    Typed(*this, "10", "5");
    Log().calls.clear();
    int16_t start = 0, stop = 0;
    Validate()(dialog, &start, &stop);
    uint32_t d = Cell(dialog);
    std::vector<Call> calls = CallsOf({"FTX_CountItems", "ord57", "ord59", "FTX_StringToMeasure", "ord36", "FTX_ErrorBeep"});
    // The conversion is compared by its text alone, so its arguments are emptied before the lists
    // are matched.
    for (Call& c : calls)
        if (c.fn == "FTX_StringToMeasure") c.args.clear();
    EXPECT_TRUE(SameCalls(calls, {
                                     {"FTX_CountItems", {1}},
                                     {"ord57", {d, IDC_START_LEFTMOST_RADIO, 2}},
                                     {"ord59", {d, IDC_START_MEASURE_EDIT, 100}, "10"},
                                     {"FTX_StringToMeasure", {}, "10"},
                                     {"ord57", {d, IDC_STOP_END_RADIO, 2}},
                                     {"ord59", {d, IDC_STOP_MEASURE_EDIT, 100}, "5"},
                                     {"FTX_StringToMeasure", {}, "5"},
                                     {"ord36", {d, IDC_STOP_MEASURE_EDIT}},
                                     {"FTX_ErrorBeep", {}},
                                 }));
}

// A leftmost start is not held against the count, and a stop at the end is not held against the
// start. With leftmost 50 in 40 measures the result is 50 to 40 and still valid, so whoever plays
// the range must cope with a start above its stop.
TEST_F(ValidationTest, ALeftmostStartBeyondTheCountIsTakenAsItIsWithTheEndOfThePiece) {
    Open([](DocumentBuilder& b) {
        FortyMeasures(b);
        // Set after FortyMeasures so that 50 replaces the leftmost measure it gave.
        b.Leftmost(50);
    });
    SettingsRecord* record = StartProbe();
    int16_t start = 0, stop = 0;
    EXPECT_EQ(1, Validate()(dialog, &start, &stop));
    EXPECT_EQ(50, start);
    EXPECT_EQ(40, stop);
    EXPECT_EQ(50, record->startMeasure);
    EXPECT_EQ(40, record->stopMeasure);
}
}  // namespace
}  // namespace testbed
