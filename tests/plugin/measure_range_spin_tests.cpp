// The measure range's rows while the user works: the radio buttons following typed and spun
// measures, and the spin steps with their bounds.
#include <windows.h>
#include <commctrl.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "plugin/measure_range_fixture.h"

namespace testbed {
namespace {

// ---- the rows while the user works ------------------------------------------------------------------

struct TypeCase {
    const char* name;
    int edit;
    // The four states expected after typing, in the field order of Radios, so the test can build a
    // Radios from them directly.
    bool startMeasure, startLeftmost, stopMeasure, stopEnd;
};

// The document opens with Leftmost and End selected, that is {false, true, false, true}. Each row
// flips one pair and leaves the other as it opened: typing in the start edit gives {true, false,
// false, true}.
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
    // Both Measure radios must start unselected, or the check after typing could pass without
    // anything having changed.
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
    // Typing writes to the edits and moves the radios, so the log is emptied here to leave only
    // what the two clicks cause.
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
    // The focus is put on another control first, so finding it in the edit afterwards shows that
    // the click moved it.
    SetFocus(Item(IDC_SCOPE_COMBO));
    Click(IDC_START_MEASURE_RADIO);
    EXPECT_EQ(Item(IDC_START_MEASURE_EDIT), GetFocus());
    // The start edit opens with "1", so a whole selection runs from 0 to 1. EditSelection presets
    // both ends to 99, which keeps an unanswered query from matching.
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
        // Start-up writes both edits through ord60 as well, so without this the check for a single
        // write would count those calls too.
        Log().calls.clear();
        Spin(c.spin, c.delta, c.code, 12345);
        std::vector<Call> written = CallsOf({"ord60"});
        // A refused step has to leave three things alone: the text, the log of ord60 writes and
        // the radio chosen just before it.
        if (!c.after) {
            EXPECT_EQ(c.text, Text(edit));
            EXPECT_TRUE(written.empty());
            EXPECT_TRUE(before == RadioStates());
            return;
        }
        EXPECT_EQ(c.after, Text(edit));
        // The write is expected even when the text stays the same. Stepping up from "40" of 40
        // gives "40" again, so the text alone could not tell a clamped step from an ignored one.
        EXPECT_TRUE(SameCalls(written, {{"ord60", {Cell(dialog), C(edit)}, c.after}}));
        EXPECT_TRUE(Checked(c.spin == IDC_START_MEASURE_SPIN ? IDC_START_MEASURE_RADIO : IDC_STOP_MEASURE_RADIO))
            << "the new text selects the row's Measure radio";
        EXPECT_FALSE(Checked(other));
    }
};

std::string SpinCaseName(const ::testing::TestParamInfo<SpinCase>& info) { return TestCaseName(info.param.name); }

// The sum is clamped, not the text it starts from: 38 + 5 = 43 becomes 40, 3 - 10 = -7 becomes 1,
// and 75 - 1 = 74 becomes 40, where cutting 75 to 40 first would give 39. A text that is no
// positive number is refused before the delta counts, so "0" does not step up to 1.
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

// An instantiation feeds its table to every TEST_P of its fixture, so each document has a fixture
// of its own to keep the two tables apart.
class FortyMeasureSpinTest : public SpinTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(FortyMeasureSpinTest, ASpinStepWritesTheMeasureMovedByItsDeltaWithinOneAndTheCount) {
    Check(FortyMeasures, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Steps, FortyMeasureSpinTest, ::testing::ValuesIn(kFortyMeasureSpins), SpinCaseName);

// The document's count is itself the largest 16-bit value, so a sum kept in 16 bits would wrap:
// 32767 + 1 gives -32768, which would clamp to 1 instead of 32767. The huge step up goes past 32
// bits as well. The lowest int is written as a subtraction because 2147483648 does not fit an int
// literal.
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
    // Set only after opening and typing, because start-up needs the same conversion to fill the
    // edits.
    Host().measureToStringFails = true;
    Log().calls.clear();
    Spin(IDC_START_MEASURE_SPIN, 1);
    EXPECT_EQ("8", Text(IDC_START_MEASURE_EDIT));
    EXPECT_TRUE(CallsOf({"ord60"}).empty());
    // The one attempt shows that the step got as far as asking for the new text, so the missing
    // write comes from the failed conversion and not from a step that was ignored.
    EXPECT_EQ(1u, CallsOf({"FTX_MeasureToString"}).size());
}

// Drives the step with key presses in the edit instead of the Spin helper. From 7, one up gives 8
// and two downs give 6.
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
    // By the time Close is clicked the dialog shows 6 to 30 with both Measure radios selected, so
    // each of the four stored values checked below differs from what is on screen.
    Type(IDC_START_MEASURE_EDIT, "5");
    Spin(IDC_START_MEASURE_SPIN, 1);
    Click(IDC_STOP_MEASURE_RADIO);
    Type(IDC_STOP_MEASURE_EDIT, "30");
    Click(IDC_CLOSE_BUTTON);
    SettingsRecord after = Stored();
    EXPECT_EQ(3, after.startMeasure);
    EXPECT_EQ(20, after.stopMeasure);
    // Both flags keep the record's default of 1, although typing has moved the radios away from
    // Leftmost and End.
    EXPECT_EQ(1, after.startAtLeftmost);
    EXPECT_EQ(1, after.stopAtEnd);
}

}  // namespace
}  // namespace testbed
