// The dialog procedure's routing: the handler each message and control reaches, the answer it
// gives, and Escape, which the dialog manager turns into a command that closes nothing.
#include <windows.h>
#include <commctrl.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/dialog_fixture.h"

namespace testbed {
namespace {

struct RouteCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    int16_t result;
    // The expected calls, given the dialog's cell and its position.
    std::vector<ExpectedCall> (*expected)(uint32_t dialog, POINT at);
    bool closes;
};

// CTest names each case with this.
void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

std::vector<ExpectedCall> Nothing(uint32_t, POINT) { return {}; }
// The companion's window size block, which the Play case's hiding and showing pass on.
uint32_t gSizeStateCell;
// The playback run hides the dialog and shows it again; each brings a position change and an
// activation change of its own.
std::vector<ExpectedCall> PlaysAndShowsAgain(uint32_t d, POINT at) {
    return {{"FTX_GetDlgPos", {d, C(at.x), C(at.y)}},
            {"EnableWindow", {d, 1}},
            {"FTX_ToggleWindowSize", {d, 0, gSizeStateCell, 0}},
            {"EnableWindow", {d, 1}},
            {"FTX_ToggleWindowSize", {d, 1, gSizeStateCell, 0}}};
}
std::vector<ExpectedCall> Closes(uint32_t d, POINT at) {
    return {{"FTX_GetDlgPos", {d, C(at.x), C(at.y)}}, {"ord16", {d}}};
}

WPARAM Command(int id, int code = 0) { return MAKEWPARAM(id, code); }

const RouteCase kRouteCases[] = {
    // The controls are loaded first (the scope, each edit's text bringing its EN_CHANGE,
    // the staff system, the stored radio pairs, the scope again after the translation).
    {"initialisation", WM_INITDIALOG, 0, 1,
     [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
         return {{"ord58", {d, IDC_SCOPE_COMBO, 0, 1}},          {"ord58", {d, IDC_START_MEASURE_RADIO, 2, 1}},
                 {"ord58", {d, IDC_START_LEFTMOST_RADIO, 2, 0}}, {"ord58", {d, IDC_STOP_MEASURE_RADIO, 2, 1}},
                 {"ord58", {d, IDC_STOP_END_RADIO, 2, 0}},       {"ord58", {d, IDC_STAFF_SYSTEM_EDIT, 3, 1}},
                 {"ord58", {d, IDC_START_LEFTMOST_RADIO, 2, 1}}, {"ord58", {d, IDC_START_MEASURE_RADIO, 2, 0}},
                 {"ord58", {d, IDC_STOP_END_RADIO, 2, 1}},       {"ord58", {d, IDC_STOP_MEASURE_RADIO, 2, 0}},
                 {"ord58", {d, IDC_SCOPE_COMBO, 0, 1}},          {"FTX_SetDlgPos", {d, C(-32768), C(-32768)}}};
     },
     false},
    {"Play", WM_COMMAND, Command(IDC_PLAY_BUTTON, BN_CLICKED), 0, PlaysAndShowsAgain, false},
    {"Close button", WM_COMMAND, Command(IDC_CLOSE_BUTTON, BN_CLICKED), 0, Closes, true},
    {"scope combo, selection change", WM_COMMAND, Command(IDC_SCOPE_COMBO, CBN_SELCHANGE), 0, Nothing, false},
    {"start Measure radio", WM_COMMAND, Command(IDC_START_MEASURE_RADIO, BN_CLICKED), 0,
     [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
         return {{"ord36", {d, IDC_START_MEASURE_EDIT}}};
     },
     false},
    {"stop Measure radio, any notification", WM_COMMAND, Command(IDC_STOP_MEASURE_RADIO, BN_DOUBLECLICKED), 0,
     [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
         return {{"ord36", {d, IDC_STOP_MEASURE_EDIT}}};
     },
     false},
    {"start measure typed", WM_COMMAND, Command(IDC_START_MEASURE_EDIT, EN_CHANGE), 0,
     [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
         return {{"ord58", {d, IDC_START_MEASURE_RADIO, 2, 1}}, {"ord58", {d, IDC_START_LEFTMOST_RADIO, 2, 0}}};
     },
     false},
    {"stop measure typed", WM_COMMAND, Command(IDC_STOP_MEASURE_EDIT, EN_CHANGE), 0,
     [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
         return {{"ord58", {d, IDC_STOP_MEASURE_RADIO, 2, 1}}, {"ord58", {d, IDC_STOP_END_RADIO, 2, 0}}};
     },
     false},
    {"start edit, other notification", WM_COMMAND, Command(IDC_START_MEASURE_EDIT, EN_UPDATE), 0, Nothing, false},
    {"stop edit, focus lost", WM_COMMAND, Command(IDC_STOP_MEASURE_EDIT, EN_KILLFOCUS), 0, Nothing, false},
    {"All", WM_COMMAND, Command(IDC_SELECT_ALL_BUTTON, BN_CLICKED), 0, Nothing, false},
    {"None", WM_COMMAND, Command(IDC_SELECT_NONE_BUTTON, BN_CLICKED), 0, Nothing, false},
    {"Invert", WM_COMMAND, Command(IDC_SELECT_INVERT_BUTTON, BN_CLICKED), 0, Nothing, false},
    {"Escape (IDCANCEL)", WM_COMMAND, Command(IDCANCEL, BN_CLICKED), 0, Nothing, false},
    {"Options", WM_COMMAND, Command(IDC_OPTIONS_BUTTON, BN_CLICKED), 0, Nothing, false},
    {"Leftmost radio", WM_COMMAND, Command(IDC_START_LEFTMOST_RADIO, BN_CLICKED), 0, Nothing, false},
    {"unknown id", WM_COMMAND, Command(999, 0), 0, Nothing, false},
    {"notify from the staff-system spin", WM_NOTIFY, IDC_STAFF_SYSTEM_SPIN, 1, Nothing, false},
    // A step of 0 writes the same measure again, and the new text selects the row's radio.
    {"notify from the start spin", WM_NOTIFY, IDC_START_MEASURE_SPIN, 1,
     [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
         return {{"ord58", {d, IDC_START_MEASURE_RADIO, 2, 1}}, {"ord58", {d, IDC_START_LEFTMOST_RADIO, 2, 0}}};
     },
     false},
    {"notify from the stop spin", WM_NOTIFY, IDC_STOP_MEASURE_SPIN, 1,
     [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
         return {{"ord58", {d, IDC_STOP_MEASURE_RADIO, 2, 1}}, {"ord58", {d, IDC_STOP_END_RADIO, 2, 0}}};
     },
     false},
    {"notify whose sender id has a high word", WM_NOTIFY, 0x10077, 1, Nothing, false},
    {"close box", WM_CLOSE, 0, 1, Closes, true},
    {"destroyed", WM_DESTROY, 0, 1, Nothing, false},
    {"position changing", WM_WINDOWPOSCHANGING, 0, 1,
     [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
         return {{"EnableWindow", {d, 1}}};
     },
     false},
    {"position changed after the first time", WM_WINDOWPOSCHANGED, 0, 1, Nothing, false},
    {"size", WM_SIZE, 0, 0, Nothing, false},
    {"dialog colour", WM_CTLCOLORDLG, 0, 0, Nothing, false},
    {"timer", WM_TIMER, 1, 0, Nothing, false},
    {"a private message", WM_USER + 5, 0, 0, Nothing, false},
};

// Each case on a dialog of its own.
class DialogRouteTest : public OpenDialogTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(DialogRouteTest, TheProcedureRoutesTheMessageAndGivesItsResult) {
    const RouteCase& c = GetParam();
    OpenSample();
    MoveTo(140, 95);
    PumpMessages();
    // Raw messages delivered straight to the procedure: its answer to each, odd senders and
    // messages no user action brings included, is what is tested. Notifications carry a real
    // up-down header for the spins' sake.
    NMUPDOWN notification = {};
    notification.hdr.hwndFrom = Item(static_cast<int>(c.wParam & 0xFFFF));
    notification.hdr.idFrom = c.wParam;
    notification.hdr.code = UDN_DELTAPOS;
    WINDOWPOS windowPos = {dialog, nullptr, 140, 95, 0, 0, SWP_NOSIZE | SWP_NOZORDER};
    LPARAM lParam = c.message == WM_NOTIFY ? reinterpret_cast<LPARAM>(&notification)
                  : c.message == WM_WINDOWPOSCHANGING || c.message == WM_WINDOWPOSCHANGED
                      ? reinterpret_cast<LPARAM>(&windowPos)
                      : 0;
    POINT at = Position();
    if (c.expected == PlaysAndShowsAgain) gSizeStateCell = SizeStateCell();
    Log().calls.clear();
    EXPECT_EQ(c.result, Deliver(c.message, c.wParam, lParam));
    EXPECT_TRUE(SameCalls(UpToDestruction(RouteCalls()), c.expected(Cell(dialog), at)));
    EXPECT_EQ(!c.closes, IsWindow(dialog) != 0);
}

INSTANTIATE_TEST_SUITE_P(Messages, DialogRouteTest, ::testing::ValuesIn(kRouteCases),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return TestCaseName(info.param.name); });

bool gSawCancel;
LRESULT CALLBACK WatchForCancel(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (sent->message == WM_COMMAND && LOWORD(sent->wParam) == IDCANCEL) gSawCancel = true;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

using DialogEscapeTest = OpenDialogTest;

TEST_F(DialogEscapeTest, EscapeThroughTheDialogManagerClosesNothing) {
    OpenSample();
    gSawCancel = false;
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchForCancel, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    SetFocus(Item(IDC_SELECT_NONE_BUTTON));
    Log().calls.clear();
    Press(IDC_SELECT_NONE_BUTTON, VK_ESCAPE);
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(gSawCancel) << "the dialog manager turned Escape into IDCANCEL";
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(dialog, PluginDialog());
    EXPECT_TRUE(CallsOf({"FTX_GetDlgPos", "ord16"}).empty());
}

}  // namespace
}  // namespace testbed
