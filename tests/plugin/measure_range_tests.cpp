// The measure range as a user meets it: the dialog loaded from the stored record, the radio
// buttons following typed and spun measures, the spin steps with their bounds, and the range's
// validation at Play.
#include <windows.h>
#include <commctrl.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "support/dialog_fixture.h"

namespace testbed {
namespace {

uint32_t C(int32_t value) { return static_cast<uint32_t>(value); }

// Forty measures in four systems, the leftmost measure on screen 12.
void FortyMeasures(DocumentBuilder& b) {
    b.Staves(3).Measures(40).Leftmost(12);
    for (int16_t s = 0; s < 4; ++s) b.System(static_cast<int16_t>(10 * s + 1), static_cast<int16_t>(10 * s + 10), {1, 2, 3});
}

// The top of the 16-bit range; the stand-in keeps music sparse, so this costs nothing.
void LongestDocument(DocumentBuilder& b) { b.Staves(2).Measures(32767).Music(1, 32767); }

class MeasureRangeTest : public OpenDialogTest {
protected:
    struct Radios {
        bool startMeasure, startLeftmost, stopMeasure, stopEnd;
        bool operator==(const Radios& o) const {
            return startMeasure == o.startMeasure && startLeftmost == o.startLeftmost && stopMeasure == o.stopMeasure &&
                   stopEnd == o.stopEnd;
        }
    };
    Radios RadioStates() {
        return Radios{Checked(IDC_START_MEASURE_RADIO), Checked(IDC_START_LEFTMOST_RADIO),
                      Checked(IDC_STOP_MEASURE_RADIO), Checked(IDC_STOP_END_RADIO)};
    }
    std::pair<DWORD, DWORD> EditSelection(int edit) {
        DWORD first = 99, last = 99;
        SendMessageA(Item(edit), EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
        return {first, last};
    }
};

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

// ---- the rows while the user works ------------------------------------------------------------------

struct TypeCase {
    const char* name;
    int edit;
    bool startMeasure, startLeftmost, stopMeasure, stopEnd;
};

const TypeCase kTypeCases[] = {
    {"start edit", IDC_START_MEASURE_EDIT, true, false, false, true},
    {"stop edit", IDC_STOP_MEASURE_EDIT, false, true, true, false},
};

// CTest names each case with this.
void PrintTo(const TypeCase& c, std::ostream* out) { *out << c.name; }

class MeasureRangeTypingTest : public MeasureRangeTest, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(MeasureRangeTypingTest, TypingIntoAMeasureEditSelectsThatRowsMeasureRadioOnly) {
    const TypeCase& c = GetParam();
    Open(FortyMeasures);
    ASSERT_TRUE((Radios{false, true, false, true} == RadioStates()));
    Type(c.edit, "17");
    EXPECT_EQ("17", Text(c.edit));
    EXPECT_TRUE((Radios{c.startMeasure, c.startLeftmost, c.stopMeasure, c.stopEnd} == RadioStates()));
}

INSTANTIATE_TEST_SUITE_P(Edits, MeasureRangeTypingTest, ::testing::ValuesIn(kTypeCases),
                         [](const ::testing::TestParamInfo<TypeCase>& info) { return TestCaseName(info.param.name); });

TEST_F(MeasureRangeTest, ChoosingLeftmostOrEndKeepsTheTypedMeasure) {
    Open(FortyMeasures);
    Type(IDC_START_MEASURE_EDIT, "9");
    Type(IDC_STOP_MEASURE_EDIT, "21");
    Log().calls.clear();
    Click(IDC_START_LEFTMOST_RADIO);
    Click(IDC_STOP_END_RADIO);
    EXPECT_EQ("9", Text(IDC_START_MEASURE_EDIT));
    EXPECT_EQ("21", Text(IDC_STOP_MEASURE_EDIT));
    EXPECT_TRUE((Radios{false, true, false, true} == RadioStates()));
    EXPECT_TRUE(CallsOf({"ord36", "ord58", "ord60"}).empty());
}

TEST_F(MeasureRangeTest, ClickingTheStartMeasureRadioPutsTheCaretInItsEditWithTheWholeTextSelected) {
    Open(FortyMeasures);
    SetFocus(Item(IDC_SCOPE_COMBO));
    Click(IDC_START_MEASURE_RADIO);
    EXPECT_EQ(Item(IDC_START_MEASURE_EDIT), GetFocus());
    EXPECT_EQ(std::make_pair(DWORD(0), DWORD(1)), EditSelection(IDC_START_MEASURE_EDIT));
}

struct SpinCase {
    const char* name;
    int spin;
    const char* text;  // in the edit before the step
    int delta;
    UINT code;
    const char* after;  // null: nothing at all happens
};

// CTest names each case with this.
void PrintTo(const SpinCase& c, std::ostream* out) { *out << c.name; }

class SpinTest : public MeasureRangeTest {
public:
    // One step on a fresh dialog over the document.
    void Check(void (*document)(DocumentBuilder&), const SpinCase& c) {
        Open(document);
        int edit = c.spin == IDC_START_MEASURE_SPIN ? IDC_START_MEASURE_EDIT : IDC_STOP_MEASURE_EDIT;
        int other = c.spin == IDC_START_MEASURE_SPIN ? IDC_START_LEFTMOST_RADIO : IDC_STOP_END_RADIO;
        // The row's other radio is chosen after the text, so a spin that does nothing shows
        // it by leaving that radio selected. The edits do not scroll, so five digits are
        // set rather than typed.
        SetText(edit, c.text);
        Click(other);
        Radios before = RadioStates();
        Log().calls.clear();
        Spin(c.spin, c.delta, c.code, 12345);
        std::vector<Call> written = CallsOf({"ord60"});
        if (!c.after) {
            EXPECT_EQ(c.text, Text(edit));
            EXPECT_TRUE(written.empty());
            EXPECT_TRUE(before == RadioStates());
            return;
        }
        EXPECT_EQ(c.after, Text(edit));
        EXPECT_TRUE(SameCalls(written, {{"ord60", {Cell(dialog), C(edit)}, c.after}}));
        EXPECT_TRUE(Checked(c.spin == IDC_START_MEASURE_SPIN ? IDC_START_MEASURE_RADIO : IDC_STOP_MEASURE_RADIO))
            << "the new text selects the row's Measure radio";
        EXPECT_FALSE(Checked(other));
    }
};

std::string SpinCaseName(const ::testing::TestParamInfo<SpinCase>& info) { return TestCaseName(info.param.name); }

const SpinCase kFortyMeasureSpins[] = {
    {"start up", IDC_START_MEASURE_SPIN, "5", 1, UDN_DELTAPOS, "6"},
    {"start down", IDC_START_MEASURE_SPIN, "5", -1, UDN_DELTAPOS, "4"},
    {"stop up", IDC_STOP_MEASURE_SPIN, "30", 1, UDN_DELTAPOS, "31"},
    {"an accelerated step", IDC_START_MEASURE_SPIN, "30", 5, UDN_DELTAPOS, "35"},
    {"up past the end", IDC_START_MEASURE_SPIN, "38", 5, UDN_DELTAPOS, "40"},
    {"up on the last measure", IDC_STOP_MEASURE_SPIN, "40", 1, UDN_DELTAPOS, "40"},
    {"down on measure 1", IDC_START_MEASURE_SPIN, "1", -1, UDN_DELTAPOS, "1"},
    {"down past the start", IDC_STOP_MEASURE_SPIN, "3", -10, UDN_DELTAPOS, "1"},
    {"a text beyond the count", IDC_START_MEASURE_SPIN, "75", -1, UDN_DELTAPOS, "40"},
    {"text 0", IDC_START_MEASURE_SPIN, "0", 1, UDN_DELTAPOS, nullptr},
    {"a negative text", IDC_STOP_MEASURE_SPIN, "-3", 1, UDN_DELTAPOS, nullptr},
    {"not a measure", IDC_START_MEASURE_SPIN, "abc", 1, UDN_DELTAPOS, nullptr},
    {"empty", IDC_STOP_MEASURE_SPIN, "", 1, UDN_DELTAPOS, nullptr},
    {"another notification", IDC_START_MEASURE_SPIN, "5", 1, NM_CLICK, nullptr},
};

class FortyMeasureSpinTest : public SpinTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(FortyMeasureSpinTest, ASpinStepWritesTheMeasureMovedByItsDeltaWithinOneAndTheCount) {
    Check(FortyMeasures, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Steps, FortyMeasureSpinTest, ::testing::ValuesIn(kFortyMeasureSpins), SpinCaseName);

const SpinCase kTopOfRangeSpins[] = {
    {"up on 32767", IDC_START_MEASURE_SPIN, "32767", 1, UDN_DELTAPOS, "32767"},
    {"an accelerated step up on 32767", IDC_STOP_MEASURE_SPIN, "32767", 20, UDN_DELTAPOS, "32767"},
    {"up onto 32767", IDC_START_MEASURE_SPIN, "32766", 1, UDN_DELTAPOS, "32767"},
    {"down from 32767", IDC_STOP_MEASURE_SPIN, "32767", -1, UDN_DELTAPOS, "32766"},
    {"down on 1", IDC_START_MEASURE_SPIN, "1", -1, UDN_DELTAPOS, "1"},
    {"a huge step down", IDC_START_MEASURE_SPIN, "1", -2147483647 - 1, UDN_DELTAPOS, "1"},
    {"a huge step up", IDC_STOP_MEASURE_SPIN, "32767", 2147483647, UDN_DELTAPOS, "32767"},
};

class TopOfRangeSpinTest : public SpinTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(TopOfRangeSpinTest, AtTheTopOfTheSixteenBitRangeASpinStaysOnTheLastMeasure) {
    Check(LongestDocument, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Steps, TopOfRangeSpinTest, ::testing::ValuesIn(kTopOfRangeSpins), SpinCaseName);

TEST_F(SpinTest, ASpinStepWhoseTextCannotBeMadeLeavesTheEdit) {
    Open(FortyMeasures);
    Type(IDC_START_MEASURE_EDIT, "8");
    Host().measureToStringFails = true;
    Log().calls.clear();
    Spin(IDC_START_MEASURE_SPIN, 1);
    EXPECT_EQ("8", Text(IDC_START_MEASURE_EDIT));
    EXPECT_TRUE(CallsOf({"ord60"}).empty());
    EXPECT_EQ(1u, CallsOf({"FTX_MeasureToString"}).size());
}

TEST_F(MeasureRangeTest, TheArrowKeysStepTheMeasureThroughTheRealSpin) {
    Open(FortyMeasures);
    Type(IDC_STOP_MEASURE_EDIT, "7");
    Press(IDC_STOP_MEASURE_EDIT, VK_UP);
    EXPECT_EQ("8", Text(IDC_STOP_MEASURE_EDIT));
    Press(IDC_STOP_MEASURE_EDIT, VK_DOWN);
    Press(IDC_STOP_MEASURE_EDIT, VK_DOWN);
    EXPECT_EQ("6", Text(IDC_STOP_MEASURE_EDIT));
}

TEST_F(MeasureRangeTest, TypingSpinningAndClickingWriteNothingAndClosingKeepsTheStoredRange) {
    SettingsRecord stored;
    stored.startMeasure = 3;
    stored.stopMeasure = 20;
    Open(FortyMeasures, stored);
    Type(IDC_START_MEASURE_EDIT, "5");
    Spin(IDC_START_MEASURE_SPIN, 1);
    Click(IDC_STOP_MEASURE_RADIO);
    Type(IDC_STOP_MEASURE_EDIT, "30");
    Click(IDC_CLOSE_BUTTON);
    SettingsRecord after = Stored();
    EXPECT_EQ(3, after.startMeasure);
    EXPECT_EQ(20, after.stopMeasure);
    EXPECT_EQ(1, after.startAtLeftmost);
    EXPECT_EQ(1, after.stopAtEnd);
}

// ---- validation at Play -------------------------------------------------------------------------------
// Until the play request calls it, the range validation is reached through the probe, which
// carries the plug-in's own code with a record of its own.

class ValidationTest : public MeasureRangeTest {
public:
    void TypeText(int edit, const char* text) { Type(edit, text); }
    void ClickOn(int button) { Click(button); }

protected:
    typedef int32_t(__stdcall* ValidateFn)(HWND, int16_t*, int16_t*);
    typedef SettingsRecord*(__stdcall* SettingsFn)(void);

    // The probe bound to the companion, its record holding markers in the range fields.
    SettingsRecord* StartProbe() {
        EXPECT_NE(nullptr, LoadProbe());
        auto handShake = ProbeFn<int32_t(__stdcall*)(int32_t, int32_t)>("Probe_HandShakeStep");
        EXPECT_EQ(1, handShake(2, 4));
        SettingsRecord* record = ProbeFn<SettingsFn>("Probe_Settings")();
        *record = SettingsRecord();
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
    void (*choose)(ValidationTest& t);
    bool valid;
    int16_t start, stop;  // when valid
    int failsOn;          // the edit a failure points at
    int16_t leftmostFlag, endFlag;  // the flag fields afterwards; 5 is the untouched marker
};

void Typed(ValidationTest& t, const char* start, const char* stop) {
    if (start) t.TypeText(IDC_START_MEASURE_EDIT, start);
    if (stop) t.TypeText(IDC_STOP_MEASURE_EDIT, stop);
}

typedef ValidationTest& T;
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
    c.choose(*this);
    SetFocus(Item(IDC_SCOPE_COMBO));
    Log().calls.clear();
    int16_t start = 0x7777, stop = 0x7777;
    EXPECT_EQ(c.valid ? 1 : 0, Validate()(dialog, &start, &stop));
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
        EXPECT_TRUE(SameCalls(CallsOf({"ord36", "FTX_ErrorBeep"}),
                              {{"ord36", {Cell(dialog), C(c.failsOn)}}, {"FTX_ErrorBeep", {}}}));
        EXPECT_EQ(Item(c.failsOn), GetFocus());
        EXPECT_EQ(std::make_pair(DWORD(0), static_cast<DWORD>(Text(c.failsOn).size())), EditSelection(c.failsOn))
            << "the whole text is selected";
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeValidationTest, ::testing::ValuesIn(kValidationCases),
                         [](const ::testing::TestParamInfo<ValidationCase>& info) {
                             return TestCaseName(info.param.name);
                         });

TEST_F(ValidationTest, AFailingStopRowIsReadAfterTheStartRowAndItsFlagIsWrittenFirst) {
    Open(FortyMeasures);
    StartProbe();
    Typed(*this, "10", "5");
    Log().calls.clear();
    int16_t start = 0, stop = 0;
    Validate()(dialog, &start, &stop);
    uint32_t d = Cell(dialog);
    std::vector<Call> calls = CallsOf({"FTX_CountItems", "ord57", "ord59", "FTX_StringToMeasure", "ord36", "FTX_ErrorBeep"});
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

TEST_F(ValidationTest, ALeftmostStartBeyondTheCountIsTakenAsItIsWithTheEndOfThePiece) {
    Open([](DocumentBuilder& b) {
        FortyMeasures(b);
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
