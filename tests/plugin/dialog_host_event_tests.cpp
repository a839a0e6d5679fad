// The host events the dialog reacts to through its notify hook: each event with the dialog open,
// the events with no dialog, and the diagnostic dump of event 102.
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/dialog_fixture.h"
#include "model/sample_document.h"

namespace testbed {
namespace {

struct EventCase {
    const char* name;
    int32_t event;
    int16_t data;
    std::vector<ExpectedCall> (*expected)(uint32_t dialog, uint32_t sizeState, POINT at);
    bool closes;
};

// CTest names each case with this.
void PrintTo(const EventCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::string> kEventCalls = {"FTX_GetDlgPos", "FTX_SetDlgPos", "FTX_ToggleWindowSize",
                                              "FTX_ErrorBeep", "FTX_printfOutput", "ord16"};

std::vector<ExpectedCall> NoCalls(uint32_t, uint32_t, POINT) { return {}; }

const EventCase kEventCases[] = {
    {"1: texts and scope again", 1, 0, NoCalls, false},
    {"5 with 0: window size", 5, 0,
     [](uint32_t d, uint32_t s, POINT) -> std::vector<ExpectedCall> {
         return {{"FTX_ToggleWindowSize", {d, 1, s, 1}}};
     },
     false},
    {"5 with 1", 5, 1, NoCalls, false},
    {"5 with -1", 5, -1, NoCalls, false},
    {"52: close", 52, 0,
     [](uint32_t d, uint32_t, POINT at) -> std::vector<ExpectedCall> {
         return {{"FTX_GetDlgPos", {d, C(at.x), C(at.y)}}, {"ord16", {d}}};
     },
     true},
    {"53: scope again", 53, 0, NoCalls, false},
    {"102: the dump", 102, 0,
     [](uint32_t d, uint32_t, POINT at) -> std::vector<ExpectedCall> {
         return {{"FTX_printfOutput", {}}, {"FTX_printfOutput", {}}, {"FTX_GetDlgPos", {d, C(at.x), C(at.y)}},
                 {"FTX_printfOutput", {}}, {"FTX_printfOutput", {}}};
     },
     false},
    {"0", 0, 0, NoCalls, false},
    {"2", 2, 0, NoCalls, false},
    {"54", 54, 0, NoCalls, false},
    {"101", 101, 0, NoCalls, false},
    {"103", 103, 0, NoCalls, false},
};

// Each event on a dialog of its own.
class DialogOpenEventTest : public OpenDialogTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(DialogOpenEventTest, ActsOnTheDialogAndTheHookAnswers0) {
    const EventCase& c = GetParam();
    OpenSample();
    MoveTo(133, 88);
    uint32_t state = SizeStateCell();
    POINT at = Position();
    Log().calls.clear();
    EXPECT_EQ(0, FireHostEvent(c.event, c.data));
    std::vector<Call> calls = UpToDestruction(CallsOf(kEventCalls));
    for (Call& call : calls)
        if (call.fn == "FTX_printfOutput") call.args.clear();  // the text's address is the plug-in's
    EXPECT_TRUE(SameCalls(calls, c.expected(Cell(dialog), state, at)));
    EXPECT_EQ(!c.closes, IsWindow(dialog) != 0);
    EXPECT_EQ(c.closes ? nullptr : dialog, PluginDialog());
}

INSTANTIATE_TEST_SUITE_P(Events, DialogOpenEventTest, ::testing::ValuesIn(kEventCases),
                         [](const ::testing::TestParamInfo<EventCase>& info) {
                             return "Event" + TestCaseName(info.param.name);
                         });

using DialogHostEventTest = OpenDialogTest;

TEST_F(DialogHostEventTest, HostEventsWithNoDialogOpenAreIgnoredExceptTheDump) {
    OpenSample();
    Click(IDC_CLOSE_BUTTON);
    ASSERT_FALSE(IsWindow(dialog));
    const int32_t events[] = {1, 5, 52, 53, 7};
    for (int32_t event : events) {
        SCOPED_TRACE(event);
        Log().calls.clear();
        EXPECT_EQ(0, FireHostEvent(event, 0));
        EXPECT_TRUE(CallsOf(kEventCalls).empty());
        EXPECT_TRUE(CallsOf({"ord15"}).empty());
    }
}

TEST_F(DialogHostEventTest, Event5WithoutDataDoesNothing) {
    OpenSample();
    Log().calls.clear();
    EXPECT_EQ(0, Host().notifyHook(5, 0, nullptr));
    EXPECT_TRUE(CallsOf({"FTX_ToggleWindowSize"}).empty());
}

std::vector<std::string> PrintedLines() {
    std::vector<std::string> lines;
    for (const Call& c : CallsOf({"FTX_printfOutput"})) lines.push_back(c.text);
    return lines;
}

TEST_F(DialogHostEventTest, TheDumpOfEvent102ShowsThePositionOfTheOpenDialogWithoutSavingIt) {
    OpenSample();
    MoveTo(-40, -25);  // negative coordinates come out sign-extended
    Log().calls.clear();
    Host().printfOutput.clear();
    EXPECT_EQ(0, FireHostEvent(102, 0));
    const std::vector<std::string> expected = {"========\n", "FTXNE_DEBUG2 was sent to Orvo Playback.\n",
                                               "Position of modeless dialog: -40, -25\n", "========\n"};
    EXPECT_EQ(expected, PrintedLines());
    EXPECT_EQ(expected[0] + expected[1] + expected[2] + expected[3], Host().printfOutput);
    EXPECT_TRUE(IsWindow(dialog));
    SettingsRecord stored = Stored();
    EXPECT_EQ(-32768, stored.positionX);
    EXPECT_EQ(-32768, stored.positionY);
}

TEST_F(DialogHostEventTest, TheDumpOfEvent102WithNoDialogSaysSoAndDoesNothingElse) {
    BuildSampleDocument(Doc());
    Boot();
    Host().dialogCreationFails = true;
    ASSERT_EQ(1, Invoke());  // registers the hook, makes no window
    Log().calls.clear();
    Host().printfOutput.clear();
    EXPECT_EQ(0, FireHostEvent(102, 0));
    const std::vector<std::string> expected = {"========\n", "FTXNE_DEBUG2 was sent to Orvo Playback.\n",
                                               "The modeless dialog is not open.\n", "========\n"};
    EXPECT_EQ(expected, PrintedLines());
    // The C runtime looks up a formatting helper of its own the first time; that is not the dump's.
    std::vector<Call> calls;
    for (const Call& c : Log().calls)
        if (c.fn != "GetProcAddress") calls.push_back(Call{c.fn, {}, c.text});
    EXPECT_TRUE(SameCalls(calls, {{"FTX_printfOutput", {}, expected[0].c_str()},
                                        {"FTX_printfOutput", {}, expected[1].c_str()},
                                        {"FTX_printfOutput", {}, expected[2].c_str()},
                                        {"FTX_printfOutput", {}, expected[3].c_str()}}))
        << "nothing but the four lines";
}

}  // namespace
}  // namespace testbed
