// The interactive host window: a Plug-ins menu on the host's main window, whose procedure this
// file takes over by subclassing (a Unicode procedure, as the window is one), so that the plug-in
// sees the same windows whether a person or a test drives the host.
#include "host/interactive_view.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

namespace testbed {

namespace {

enum {
    kFirstPluginCommand = 40100,  // + item index
    kMaxPluginItems = 16,         // the host stops asking for items here
    kStopSoundCommand = 40090,    // Playback > Stop
};

// Everything the interactive view holds.
struct InteractiveView {
    PluginEntryPoints plugin;  // the entry points the menu calls
    int itemCount;             // plug-in menu items found by Enumerate
    HMENU pluginsMenu;         // the "Plug-ins" popup
    WNDPROC mainProc;          // the main window's own procedure
    bool running;              // a message loop waits for the window to close
};
InteractiveView gView;
// What the Playback menu's Stop does: nothing, unless the run sounds its plays.
void (*gStopSound)() = nullptr;

// The plug-in reads none of the four values; the item index goes where Enumerate had it.
void OnPluginCommand(int index) {
    if (!gView.plugin.Invoke) return;
    gView.plugin.Invoke(0, static_cast<uint32_t>(index), 0, 0);
}

// Greys an item the plug-in says is not available now, as the host asks before showing the menu.
void OnInitPluginsMenu() {
    for (int i = 0; i < gView.itemCount; ++i) {
        bool enabled = !gView.plugin.GetMenuStatus || gView.plugin.GetMenuStatus(0) != 0;
        EnableMenuItem(gView.pluginsMenu, PluginMenuCommand(i), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    }
}

LRESULT CALLBACK InteractiveMainProc(HWND main, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id >= kFirstPluginCommand && id < kFirstPluginCommand + gView.itemCount) {
            OnPluginCommand(id - kFirstPluginCommand);
            return 0;
        }
        if (id == kStopSoundCommand) {
            if (gStopSound) gStopSound();
            return 0;
        }
        break;
    }
    case WM_INITMENUPOPUP:
        if (reinterpret_cast<HMENU>(wParam) == gView.pluginsMenu) OnInitPluginsMenu();
        return 0;
    case WM_DESTROY:
        if (gView.running) PostQuitMessage(0);
        break;
    }
    return CallWindowProcW(gView.mainProc, main, message, wParam, lParam);
}

HMENU BuildPluginsMenu(HWND main) {
    HMENU bar = CreateMenu();
    gView.pluginsMenu = CreatePopupMenu();
    gView.itemCount = 0;
    char record[256];  // the plug-in fills 196 bytes
    while (gView.itemCount < kMaxPluginItems && gView.plugin.Enumerate) {
        memset(record, 0, sizeof(record));
        if (!gView.plugin.Enumerate(0, static_cast<uint32_t>(gView.itemCount), record)) break;
        record[63] = '\0';
        AppendMenuA(gView.pluginsMenu, MF_STRING, PluginMenuCommand(gView.itemCount), record);
        ++gView.itemCount;
    }
    if (gView.itemCount == 0) AppendMenuA(gView.pluginsMenu, MF_STRING | MF_GRAYED, 0, "(no plug-in items)");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(gView.pluginsMenu), "&Plug-ins");
    // The host's own Stop, for a play heard live.
    HMENU playback = CreatePopupMenu();
    AppendMenuA(playback, MF_STRING, kStopSoundCommand, "&Stop");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(playback), "Play&back");
    SetMenu(main, bar);
    return bar;
}

}  // namespace

void SetStopSound(void (*stop)()) { gStopSound = stop; }

UINT PluginMenuCommand(int index) { return static_cast<UINT>(kFirstPluginCommand + index); }
HWND InteractiveLogPane() { return PlayLogPane(); }
HWND InteractiveStaffView() { return StaffView(); }

bool StaffViewCell(int row, int16_t measure, RECT* cell) { return StaffViewCell(StaffView(), row, measure, cell); }

bool OpenInteractiveView(const PluginEntryPoints& plugin) {
    HWND main = Host().mainWindow;
    if (!main || gView.mainProc) return false;
    gView.plugin = plugin;
    BuildPluginsMenu(main);
    // The plays told before are listed already; those before the host told any are listed now.
    HWND log = PlayLogPane();
    size_t listed = static_cast<size_t>(std::max<LRESULT>(0, SendMessageA(log, LB_GETCOUNT, 0, 0)));
    if (listed > Host().plays.size()) {
        SendMessageA(log, LB_RESETCONTENT, 0, 0);
        listed = 0;
    }
    for (size_t i = listed; i < Host().plays.size(); ++i) {
        std::string line = PlayLogLine(static_cast<int>(i + 1), DescribePlay(Host().plays[i], Doc()));
        SendMessageA(log, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    TellPlays(true);
    gView.mainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InteractiveMainProc)));

    // After a script's plays the host's own words on the last one stay.
    if (Host().statusBar && Host().plays.empty()) {
        char text[200];
        wsprintfA(text, "%d staves, %d measures. Choose an item of the Plug-ins menu.",
                  static_cast<int>(Doc().staves.size()), Doc().measureCount);
        SendMessageA(Host().statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    }
    InvalidateRect(main, nullptr, TRUE);
    UpdateWindow(main);
    return true;
}

int RunInteractiveView() {
    // Closed while a script's actions ran: nobody is left to wait for.
    if (!IsWindow(Host().mainWindow)) return 0;
    gView.running = true;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        HWND dialog = PluginDialog();
        if (dialog && IsWindow(dialog) && IsDialogMessageA(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    gView.running = false;
    return 0;
}

void CloseInteractiveView() {
    HWND main = Host().mainWindow;
    if (gView.mainProc && IsWindow(main)) {
        SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gView.mainProc));
        HMENU bar = GetMenu(main);
        SetMenu(main, nullptr);
        if (bar) DestroyMenu(bar);
    }
    if (gView.mainProc) TellPlays(false);
    gView = InteractiveView();
}

}  // namespace testbed
