// The run command's actions on the playback dialog, each through the dialog driver, so that it
// reaches the dialog the way the user's own input would.
#include "run/user_actions.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "dialog/dialog_ids.h"
#include "host/dialog_driver.h"
#include "host/window_picture.h"
#include "run/play_outputs.h"
#include "run/play_refusal.h"
#include "run/run_files.h"

namespace testbed {

namespace {

bool Fail(const Action& action, std::string* error, const std::string& wrong) {
    *error = action.origin + ": " + action.text + ": " + wrong;
    return false;
}

// The control as the user can reach it, or the action's error saying why not.
bool Reachable(HWND dialog, int id, const char* name, const Action& action, std::string* error, HWND* control) {
    Reach reach = ReachOf(dialog, id, control);
    return reach == Reach::Reachable || Fail(action, error, Unreachable(reach, name));
}

bool Click(int id, const char* name, const Action& action, std::string* error) {
    HWND button;
    if (!Reachable(PluginDialog(), id, name, action, error, &button)) return false;
    PressButton(button);
    return true;
}

bool Type(int id, const char* name, int32_t value, const Action& action, std::string* error) {
    HWND edit;
    if (!Reachable(PluginDialog(), id, name, action, error, &edit)) return false;
    SetEditText(edit, std::to_string(value));
    return true;
}

bool CheckRow(HWND list, int32_t row, const Action& action, std::string* error) {
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    if (row <= count) return true;
    return Fail(action, error, "row " + std::to_string(row) + " is beyond the list, which has " +
                                   std::to_string(count) + (count == 1 ? " row" : " rows"));
}

// The two lists share one place: when the action's list is hidden, the other may be the one shown.
bool OtherListShown(int other) {
    HWND list;
    Reach reach = ReachOf(PluginDialog(), other, &list);
    return reach == Reach::Reachable || reach == Reach::ControlDisabled;
}

// As a click on the dialog or on the host's main window: activation moves, and Windows tells both.
bool Activate(bool active, const Action& action, std::string* error) {
    HWND dialog = PluginDialog();
    if (!dialog || !IsWindow(dialog)) return Fail(action, error, Unreachable(Reach::NoDialog, ""));
    if (!IsWindowVisible(dialog)) return Fail(action, error, Unreachable(Reach::DialogHidden, ""));
    HWND target = active ? dialog : Host().mainWindow;
    ActivateWindow(target);
    if (GetActiveWindow() != target)
        return Fail(action, error,
                    active ? "the dialog did not become active" : "the host's main window did not become active");
    return true;
}

// Part 0 of the host's status bar, whatever its length: SB_GETTEXTLENGTH tells it in 16 bits only,
// and SB_GETTEXT writes all of it, so the length comes from WM_GETTEXTLENGTH and the copy from the
// bounded WM_GETTEXT.
std::string StatusText() {
    HWND bar = Host().statusBar;
    if (!bar) return "";
    LRESULT length = SendMessageA(bar, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return "";
    std::string text(static_cast<size_t>(length) + 1, '\0');
    LRESULT copied = SendMessageA(bar, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(copied > 0 && copied <= length ? copied : 0));
    return text;
}

}  // namespace

bool PerformAction(const Action& action, PlayRun* run, std::string* error) {
    bool ok = action.perform(action, run, error);
    PumpMessages();
    return ok;
}

bool ChooseMenuItemAgain(const Action& action, PlayRun* run, std::string* error) {
    if (run->plugin.Invoke(0, 0, 0, 0) != 1) return Fail(action, error, "the plug-in's menu item did nothing");
    return true;
}

bool ChooseScope(const Action& action, PlayRun*, std::string* error) {
    HWND combo;
    if (!Reachable(PluginDialog(), IDC_SCOPE_COMBO, "scope list", action, error, &combo)) return false;
    int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    if (action.value > count)
        return Fail(action, error, "the scope list has " + std::to_string(count) + " items");
    ChooseComboItem(PluginDialog(), IDC_SCOPE_COMBO, action.value - 1);
    return true;
}

bool ClickSingleRow(const Action& action, PlayRun*, std::string* error) {
    HWND list;
    if (OtherListShown(IDC_SPECIFIC_LIST))
        return Fail(action, error, "this scope's list takes several rows: rows K,L,...");
    if (!Reachable(PluginDialog(), IDC_SCOPE_LIST, "list", action, error, &list)) return false;
    if (!CheckRow(list, action.value, action, error)) return false;
    ClickListRow(list, action.value - 1);
    if (SendMessageA(list, LB_GETCURSEL, 0, 0) != action.value - 1) return Fail(action, error, "the click did not select the row");
    return true;
}

bool ClickSpecificRows(const Action& action, PlayRun*, std::string* error) {
    HWND list;
    if (OtherListShown(IDC_SCOPE_LIST)) return Fail(action, error, "this scope's list takes one row: row K");
    if (!Reachable(PluginDialog(), IDC_SPECIFIC_LIST, "staff list", action, error, &list)) return false;
    for (int32_t row : action.rows)
        if (!CheckRow(list, row, action, error)) return false;
    for (int32_t row : action.rows) {
        LRESULT before = SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(row - 1), 0);
        ClickListRow(list, row - 1);
        if (SendMessageA(list, LB_GETSEL, static_cast<WPARAM>(row - 1), 0) == before)
            return Fail(action, error, "the click did not toggle row " + std::to_string(row));
    }
    return true;
}

bool PressAll(const Action& action, PlayRun*, std::string* error) {
    return Click(IDC_SELECT_ALL_BUTTON, "All button", action, error);
}

bool PressNone(const Action& action, PlayRun*, std::string* error) {
    return Click(IDC_SELECT_NONE_BUTTON, "None button", action, error);
}

bool PressInvert(const Action& action, PlayRun*, std::string* error) {
    return Click(IDC_SELECT_INVERT_BUTTON, "Invert button", action, error);
}

bool SetStart(const Action& action, PlayRun*, std::string* error) {
    if (action.edge) return Click(IDC_START_LEFTMOST_RADIO, "\"Leftmost measure\" button", action, error);
    return Type(IDC_START_MEASURE_EDIT, "start measure edit", action.value, action, error);
}

bool SetStop(const Action& action, PlayRun*, std::string* error) {
    if (action.edge) return Click(IDC_STOP_END_RADIO, "\"End of piece\" button", action, error);
    return Type(IDC_STOP_MEASURE_EDIT, "stop measure edit", action.value, action, error);
}

bool TypeStaffSystem(const Action& action, PlayRun*, std::string* error) {
    return Type(IDC_STAFF_SYSTEM_EDIT, "staff-system edit", action.value, action, error);
}

bool StepMeasureSpin(const Action& action, PlayRun*, std::string* error) {
    int id = action.stopRow ? IDC_STOP_MEASURE_SPIN : IDC_START_MEASURE_SPIN;
    HWND spin;
    if (!Reachable(PluginDialog(), id, action.stopRow ? "stop spin" : "start spin", action, error, &spin)) return false;
    StepSpin(PluginDialog(), id, action.delta, SpinPosition(spin));
    return true;
}

namespace {

// The status texts of a Play's run, watched as they are set: the run program keeps no record of
// the plug-in's calls or texts, which the scan of a large score makes by the million.
struct ScanWatch {
    int texts = 0, tests = 0;  // status texts set, and of them the scan's progress
    std::string last;          // the last status text set
};
ScanWatch gScan;

void WatchStatusText(const char* text) {
    ++gScan.texts;
    if (strstr(text, " Measure = ")) ++gScan.tests;
    gScan.last = text;
}

}  // namespace

// Presses Play and tells what came of it: the play the host was asked for, which has printed its
// line already, or a run that scanned and found no music; the plug-in's refusal, with its beep,
// fails the action, as a script needs to know.
bool PressPlay(const Action& action, PlayRun* run, std::string* error) {
    HWND button;
    if (!Reachable(PluginDialog(), IDC_PLAY_BUTTON, "Play button", action, error, &button)) return false;
    uint32_t beeps = Host().errorBeeps;
    std::string shownBefore = StatusText();
    HoldPlay();
    gScan = ScanWatch();
    Host().onStatusText = WatchStatusText;
    // The scan's progress is drawn when someone sees it; a picture is taken only after the press.
    if (!run->watched) StatusBarSeen(false);
    PressButton(button);
    StatusBarSeen(true);
    // The plug-in's run is over when the click returns; what the host says of the play comes after.
    Host().onStatusText = nullptr;
    PumpMessages();

    bool played = PlayHeld();
    bool foundNothing = !played && gScan.texts > 0;
    bool refused = !played && !foundNothing && Host().errorBeeps > beeps;
    if (foundNothing)
        printf("play nothing (no music in the range)\n");
    else if (!played && !refused)
        printf("play nothing (no request)\n");

    if (gScan.texts > 0) {
        if (gScan.last == shownBefore)
            printf("scan: %d tests, status text restored\n", gScan.tests);
        else
            printf("scan: %d tests, status text not restored (\"%s\", was \"%s\")\n", gScan.tests,
                   Utf8FromAnsi(gScan.last).c_str(), Utf8FromAnsi(shownBefore).c_str());
    }
    fflush(stdout);
    if (!ReleasePlay(error)) return false;
    if (refused) {
        std::string why = RefusalReason(PluginDialog(), Doc());
        return Fail(action, error,
                    "the plug-in refused (beep)" + (why.empty() ? "" : ": " + why) + "; nothing was played");
    }
    return true;
}

bool PressClose(const Action& action, PlayRun*, std::string* error) {
    return Click(IDC_CLOSE_BUTTON, "Close button", action, error);
}

bool ActivateDialog(const Action& action, PlayRun*, std::string* error) { return Activate(true, action, error); }

bool ActivateHostWindow(const Action& action, PlayRun*, std::string* error) { return Activate(false, action, error); }

bool SendHostEvent(const Action& action, PlayRun*, std::string* error) {
    if (!Host().notifyHook) return Fail(action, error, "no notify hook is registered");
    FireHostEvent(action.value, 0);
    return true;
}

bool TakeScreenshot(const Action& action, PlayRun*, std::string* error) {
    if (WriteScreenshot(action.file, error)) return true;
    *error = action.origin + ": " + action.text + ": " + *error;
    return false;
}

bool WriteScreenshot(const std::string& path, std::string* error) {
    RECT all = {};
    bool any = false;
    for (HWND w : {Host().mainWindow, PluginDialog()}) {
        RECT r;
        if (!w || !IsWindowVisible(w) || !GetWindowRect(w, &r)) continue;
        if (any) UnionRect(&all, &all, &r); else all = r;
        any = true;
    }
    if (!any) {
        *error = "no window to picture";
        return false;
    }
    // What the screen shows there, every window as it is stacked and drawn, the menu bar too.
    PumpMessages();
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    if (!CaptureScreenArea(all, &width, &height, &rgb)) {
        *error = "the screen cannot be read";
        return false;
    }
    std::vector<uint8_t> png = EncodePng(width, height, rgb);
    return WriteWholeFile(path, png.data(), png.size(), error);
}

}  // namespace testbed
