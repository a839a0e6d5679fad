// The main window's layout and its account of the plays. The plug-in's dialog is a popup placed
// by its template at the top left of the main window's client area; the host keeps that corner
// for it, so the dialog never covers the score.
#include "host/host_window.h"

#include <commctrl.h>
#include <stdio.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "host/host_runtime.h"
#include "host/staff_view.h"

namespace testbed {

namespace {

const char kMainWindowClass[] = "TestbedFinaleMain";
const char kProgramName[] = "Stand-in host";
// Posted by ordinal 17: the play is told once the plug-in's run is over and its text is back.
const UINT kTellPlayMessage = WM_APP + 17;

enum {
    kLogPaneId = 3001,
    kPanelWidth = 410,  // the dialog's width at its template place, and a margin
    kDialogZone = 300,  // its height there
    kMainWidth = 1270,
    kMainHeight = 800,
};

// Everything the main window holds.
struct WindowRecords {
    HostWindows windows;               // made by CreateHostWindows
    bool tellPlays;                    // log each play and say it in the status bar
    std::deque<std::string> toSay;     // what the status bar is to say of each play told, in turn
};
WindowRecords gWindow;

void Layout(HWND main) {
    RECT client;
    GetClientRect(main, &client);
    int statusHeight = 0;
    if (gWindow.windows.statusBar) {
        SendMessageA(gWindow.windows.statusBar, WM_SIZE, 0, 0);
        RECT status;
        GetWindowRect(gWindow.windows.statusBar, &status);
        statusHeight = status.bottom - status.top;
    }
    int bottom = std::max<int>(0, client.bottom - statusHeight);
    int panel = std::min<int>(kPanelWidth, client.right / 2);
    int zone = std::min<int>(kDialogZone, bottom / 2);
    if (gWindow.windows.playLog) MoveWindow(gWindow.windows.playLog, 0, zone, panel, bottom - zone, TRUE);
    if (gWindow.windows.staffView) MoveWindow(gWindow.windows.staffView, panel, 0, client.right - panel, bottom, TRUE);
}

// One message a play told, in the order they were posted.
void OnTellPlay(size_t index) {
    if (gWindow.toSay.empty()) return;
    std::string status = std::move(gWindow.toSay.front());
    gWindow.toSay.pop_front();
    if (index >= Host().plays.size()) return;
    SendMessageA(gWindow.windows.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(status.c_str()));
}

void TellPlay(size_t index, const PlayDescription& play) {
    std::string line = PlayLogLine(static_cast<int>(index + 1), play);
    LRESULT at = SendMessageA(gWindow.windows.playLog, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessageA(gWindow.windows.playLog, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
    // The plug-in's scan still holds the status bar; the host speaks once it is done.
    gWindow.toSay.push_back(PlayStatusText(play));
    PostMessageA(gWindow.windows.main, kTellPlayMessage, index, 0);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: Layout(window); return 0;
    case kTellPlayMessage: OnTellPlay(static_cast<size_t>(wParam)); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool CreateHostWindows(HostWindows* windows) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = kMainWindowClass;
    RegisterClassA(&wc);  // fails harmlessly when already registered
    RegisterStaffView(instance);

    gWindow = WindowRecords();
    HostWindows& w = gWindow.windows;
    w.main = CreateWindowExA(0, kMainWindowClass, kProgramName, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kMainWidth,
                             kMainHeight, nullptr, nullptr, instance, nullptr);
    if (!w.main) return false;
    w.statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, "Ready", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, w.main, nullptr,
                                  instance, nullptr);
    w.staffView = CreateWindowExA(WS_EX_CLIENTEDGE, kStaffViewClass, "", WS_CHILD | WS_VISIBLE | WS_HSCROLL, 0, 0, 0,
                                  0, w.main, nullptr, instance, nullptr);
    w.playLog = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                                WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL, 0, 0, 0, 0,
                                w.main, reinterpret_cast<HMENU>(kLogPaneId), instance, nullptr);
    SendMessageA(w.playLog, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    Layout(w.main);
    *windows = w;
    return true;
}

void ShowOpenDocument() {
    const std::string& title = Doc().title;
    std::string caption = title.empty() ? std::string(kProgramName) : title + " - " + kProgramName;
    SetWindowTextA(gWindow.windows.main, caption.c_str());
    StaffViewShowDocument(gWindow.windows.staffView);
}

void TellPlays(bool tell) { gWindow.tellPlays = tell; }

void HostAskedToPlay() {
    StaffViewFollowPlay(gWindow.windows.staffView);
    bool tell = gWindow.tellPlays && gWindow.windows.main;
    // Described only when someone listens: the soak and the bench play many thousand times.
    if ((!tell && !Host().onPlay) || Host().plays.empty()) return;
    size_t index = Host().plays.size() - 1;
    PlayDescription play = DescribePlay(Host().plays[index], Doc());
    if (tell) TellPlay(index, play);
    if (Host().onPlay) Host().onPlay(play);
}

HWND PlayLogPane() { return gWindow.windows.playLog; }
HWND StaffView() { return gWindow.windows.staffView; }

std::string PlayLogLine(int number, const PlayDescription& play) {
    std::string list;
    for (size_t i = 0; i < play.staves.size(); ++i) list += (i ? ", " : "") + std::to_string(play.staves[i].number);
    char line[512];
    snprintf(line, sizeof(line), "Play %d: measures %d to %d of %s %s (IU list %u, %s)", number, play.first,
             play.last, play.staves.size() == 1 ? "staff" : "staves", play.staves.empty() ? "(none)" : list.c_str(),
             static_cast<unsigned>(play.iuList), play.oneStaff ? "one staff" : "every staff");
    return line;
}

std::string PlayStatusText(const PlayDescription& play) {
    std::string text = "Played measures " + std::to_string(play.first) + " to " + std::to_string(play.last);
    // A few staves by name; a whole score by its count.
    if (play.staves.size() <= 3) {
        for (size_t i = 0; i < play.staves.size(); ++i) text += (i ? ", " : ": ") + play.staves[i].name;
    } else {
        text += " of " + std::to_string(play.staves.size()) + " staves";
    }
    return text;
}

}  // namespace testbed
