// The interactive host window: Plug-ins menu, staff view, play log. The main window and its
// document window are the ones StartHost made; this file takes them over by subclassing, so
// that the plug-in sees the same windows whether a person or a test drives the host.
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
    kLogPaneId = 3001,
    kLogHeight = 130,
    kRowHeightMax = 24,
    kCellWidthMax = 30,
    kHeaderHeight = 20,           // measure numbers
    kLegendHeight = 24,
    kMargin = 8,
};

// Everything the interactive view holds.
struct InteractiveView {
    PluginEntryPoints plugin;                   // the entry points the menu calls
    int itemCount;                              // plug-in menu items found by Enumerate
    HMENU pluginsMenu;                          // the "Plug-ins" popup
    WNDPROC mainProc;                           // the main window's own procedure
    WNDPROC documentProc;                       // the document window's own procedure
    HWND logPane;                               // list box of the play requests
    HFONT font;                                 // the GUI font, not owned
    void (*chainedOnPlay)(const PlayedRequest&);  // the play handler set before ours
    bool running;                               // a message loop waits for the window to close
};
InteractiveView gView;

// ---- the staff view's geometry ----------------------------------------------------------------

struct Grid {
    RECT client;
    int nameWidth;   // staff names at the left
    int cellWidth;
    int rowHeight;
    int left;        // x of measure 1
    int top;         // y of the first staff
    int labelStep;   // measure numbers every so many measures
    int labelWidth;  // room for one measure number
};

Grid MeasureGrid(HWND view, HDC dc) {
    Grid g = {};
    GetClientRect(view, &g.client);
    const Document& doc = Doc();
    int nameWidth = 0;
    for (const Staff& staff : doc.staves) {
        SIZE size = {};
        GetTextExtentPoint32A(dc, staff.name.c_str(), static_cast<int>(staff.name.size()), &size);
        nameWidth = std::max(nameWidth, static_cast<int>(size.cx));
    }
    g.nameWidth = nameWidth + 2 * kMargin;
    int measures = std::max<int>(1, doc.measureCount);
    int rows = std::max<int>(1, static_cast<int>(doc.staves.size()));
    int width = g.client.right - g.nameWidth - kMargin;
    int height = g.client.bottom - kHeaderHeight - kLegendHeight - 2 * kMargin;
    g.cellWidth = std::max(2, std::min<int>(kCellWidthMax, width / measures));
    g.rowHeight = std::max(4, std::min<int>(kRowHeightMax, height / rows));
    g.left = g.nameWidth;
    g.top = kMargin + kHeaderHeight;
    SIZE digits = {};
    GetTextExtentPoint32A(dc, "0000", 4, &digits);
    g.labelWidth = digits.cx;
    // Measure numbers every 1, 2, 5, 10, 20, 50 ... measures, as many as fit.
    const int steps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    g.labelStep = 1000;
    for (int step : steps)
        if (step * g.cellWidth >= digits.cx) {
            g.labelStep = step;
            break;
        }
    return g;
}

RECT CellRect(const Grid& g, int row, int measure) {
    RECT r = {g.left + (measure - 1) * g.cellWidth, g.top + row * g.rowHeight, 0, 0};
    r.right = r.left + g.cellWidth;
    r.bottom = r.top + g.rowHeight;
    return r;
}

// ---- what each cell shows ---------------------------------------------------------------------

bool HoldsMusic(int16_t staff, int16_t measure) {
    for (int layer = 0; layer < 4; ++layer)
        if (Doc().music.count(std::make_tuple(staff, measure, layer))) return true;
    return false;
}

bool InSelection(int16_t staff, int16_t measure) {
    const Selection& selection = Doc().selection;
    if (!selection.present) return false;
    const SelectionRegion& region = selection.region;
    if (measure < region.startMeasure || measure > region.endMeasure) return false;
    for (int slot = region.firstSlot; slot <= region.lastSlot; ++slot) {  // int: 32767 is a slot
        const IUEntry* entry = Doc().Entry(static_cast<uint16_t>(region.iuList), slot - 1);
        if (entry && entry->staff == staff) return true;
    }
    return false;
}

bool LastPlayed(int16_t staff, int16_t measure) {
    if (Host().plays.empty()) return false;
    const PlayedRequest& play = Host().plays.back();
    if (measure < play.first || measure > play.last) return false;
    std::vector<int16_t> staves = PlayedStaves(play);
    return std::find(staves.begin(), staves.end(), staff) != staves.end();
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Frame(HDC dc, const RECT& r, COLORREF colour, int thickness) {
    HBRUSH brush = CreateSolidBrush(colour);
    for (int i = 0; i < thickness; ++i) {
        RECT f = {r.left + i, r.top + i, r.right - i, r.bottom - i};
        FrameRect(dc, &f, brush);
    }
    DeleteObject(brush);
}

void DrawLegendEntry(HDC dc, int* x, int y, COLORREF colour, bool block, const char* text) {
    RECT swatch = {*x, y + 4, *x + 14, y + 18};
    Fill(dc, swatch, block ? kViewEmpty : colour);
    if (block) {
        RECT inner = {swatch.left + 3, swatch.top + 3, swatch.right - 3, swatch.bottom - 3};
        Fill(dc, inner, colour);
    }
    Frame(dc, swatch, RGB(0x90, 0x90, 0x90), 1);
    *x += 20;
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    TextOutA(dc, *x, y + 4, text, lstrlenA(text));
    *x += size.cx + 18;
}

void PaintStaffView(HWND view, HDC target) {
    RECT client;
    GetClientRect(view, &client);
    // Drawn off screen first, so that a repaint during playback does not flicker.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, gView.font);
    SetBkMode(dc, TRANSPARENT);
    Fill(dc, client, RGB(0xF4, 0xF4, 0xF0));

    const Document& doc = Doc();
    Grid g = MeasureGrid(view, dc);
    const int rows = static_cast<int>(doc.staves.size());
    SetTextColor(dc, RGB(0x20, 0x20, 0x20));
    for (int row = 0; row < rows; ++row) {
        const std::string& name = doc.staves[row].name;
        RECT line = {kMargin, g.top + row * g.rowHeight, g.nameWidth - kMargin, g.top + (row + 1) * g.rowHeight};
        DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &line, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    for (int m = 1; m <= doc.measureCount; ++m) {  // int: an int16_t wraps before passing 32767
        if (m != 1 && m % g.labelStep != 0) continue;
        char label[8];
        wsprintfA(label, "%d", m);
        RECT r = CellRect(g, 0, m);
        int centre = (r.left + r.right) / 2;
        RECT box = {centre - g.labelWidth, kMargin, centre + g.labelWidth, g.top};
        DrawTextA(dc, label, -1, &box, DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
    }

    for (int row = 0; row < rows; ++row) {
        int16_t staff = doc.staves[row].number;
        for (int m = 1; m <= doc.measureCount; ++m) {
            RECT r = CellRect(g, row, m);
            int16_t measure = static_cast<int16_t>(m);
            bool played = LastPlayed(staff, measure), selected = InSelection(staff, measure);
            Fill(dc, r, played ? kViewPlayed : selected ? kViewSelected : kViewEmpty);
            // A selection under the last play still shows, as a band along the cell's foot.
            if (played && selected && g.rowHeight > 12) {
                RECT band = {r.left, r.bottom - 4, r.right, r.bottom};
                Fill(dc, band, kViewSelected);
            }
            // Cells of a long score get too small for a mark inside a frame; the mark fills them.
            bool roomy = g.cellWidth > 6 && g.rowHeight > 6;
            if (roomy) Frame(dc, r, RGB(0xD0, 0xD0, 0xD0), 1);
            if (HoldsMusic(staff, measure)) {
                RECT note = r;
                if (roomy) note = {r.left + 3, r.top + g.rowHeight / 3, r.right - 3, r.bottom - g.rowHeight / 3};
                Fill(dc, note, kViewMusic);
            }
        }
    }
    // The last play outlined as one block per run of adjacent played rows.
    if (!Host().plays.empty()) {
        const PlayedRequest& play = Host().plays.back();
        int16_t first = std::max<int16_t>(play.first, 1), last = std::min<int16_t>(play.last, doc.measureCount);
        for (int row = 0; row < rows && first <= last; ++row) {
            if (!LastPlayed(doc.staves[row].number, first)) continue;
            int end = row;
            while (end + 1 < rows && LastPlayed(doc.staves[end + 1].number, first)) ++end;
            RECT a = CellRect(g, row, first), b = CellRect(g, end, last);
            RECT block = {a.left - 1, a.top - 1, b.right + 1, b.bottom + 1};
            Frame(dc, block, RGB(0xD0, 0x5A, 0x00), 2);
            row = end;
        }
    }

    int x = g.left, y = g.top + rows * g.rowHeight + kMargin;
    DrawLegendEntry(dc, &x, y, kViewMusic, true, "music");
    DrawLegendEntry(dc, &x, y, kViewSelected, false, "host selection");
    DrawLegendEntry(dc, &x, y, kViewPlayed, false, "last played");

    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

void OnPaintStaffView(HWND view) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(view, &ps);
    PaintStaffView(view, dc);
    EndPaint(view, &ps);
}

LRESULT CALLBACK StaffViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: OnPaintStaffView(view); return 0;
    }
    return CallWindowProcA(gView.documentProc, view, message, wParam, lParam);
}

// ---- the main window --------------------------------------------------------------------------

void Layout(HWND main) {
    RECT client;
    GetClientRect(main, &client);
    int statusHeight = 0;
    if (Host().statusBar) {
        RECT status;
        GetWindowRect(Host().statusBar, &status);
        statusHeight = status.bottom - status.top;
    }
    int logTop = std::max<int>(0, client.bottom - statusHeight - kLogHeight);
    if (Host().documentWindow) MoveWindow(Host().documentWindow, 0, 0, client.right, logTop, TRUE);
    if (gView.logPane) MoveWindow(gView.logPane, 0, logTop, client.right, client.bottom - statusHeight - logTop, TRUE);
}

void OnPlay(const PlayedRequest& play) {
    if (gView.chainedOnPlay) gView.chainedOnPlay(play);
    if (!gView.logPane) return;
    std::string line = PlayLogLine(static_cast<int>(Host().plays.size()), DescribePlay(play, Doc()));
    LRESULT at = SendMessageA(gView.logPane, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessageA(gView.logPane, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
    if (Host().documentWindow) InvalidateRect(Host().documentWindow, nullptr, FALSE);
}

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
        break;
    }
    case WM_INITMENUPOPUP:
        if (reinterpret_cast<HMENU>(wParam) == gView.pluginsMenu) OnInitPluginsMenu();
        return 0;
    case WM_SIZE: {
        LRESULT result = CallWindowProcA(gView.mainProc, main, message, wParam, lParam);
        Layout(main);
        return result;
    }
    case WM_DESTROY:
        if (gView.running) PostQuitMessage(0);
        break;
    }
    return CallWindowProcA(gView.mainProc, main, message, wParam, lParam);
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
    SetMenu(main, bar);
    return bar;
}

}  // namespace

UINT PluginMenuCommand(int index) { return static_cast<UINT>(kFirstPluginCommand + index); }
HWND InteractiveLogPane() { return gView.logPane; }
HWND InteractiveStaffView() { return gView.documentProc ? Host().documentWindow : nullptr; }

std::string PlayLogLine(int number, const PlayDescription& play) {
    std::string list;
    for (size_t i = 0; i < play.staves.size(); ++i) list += (i ? ", " : "") + std::to_string(play.staves[i].number);
    char line[512];
    snprintf(line, sizeof(line), "Play %d: measures %d to %d of %s %s (IU list %u, %s)", number, play.first,
             play.last, play.staves.size() == 1 ? "staff" : "staves", play.staves.empty() ? "(none)" : list.c_str(),
             static_cast<unsigned>(play.iuList), play.oneStaff ? "one staff" : "every staff");
    return line;
}

bool StaffViewCell(int row, int16_t measure, RECT* cell) {
    HWND view = InteractiveStaffView();
    if (!view || !cell || row < 0 || row >= static_cast<int>(Doc().staves.size()) || measure < 1 ||
        measure > Doc().measureCount)
        return false;
    HDC dc = GetDC(view);
    HGDIOBJ old = SelectObject(dc, gView.font);
    Grid g = MeasureGrid(view, dc);
    SelectObject(dc, old);
    ReleaseDC(view, dc);
    *cell = CellRect(g, row, measure);
    return true;
}

bool OpenInteractiveView(const PluginEntryPoints& plugin) {
    HWND main = Host().mainWindow;
    if (!main || gView.mainProc) return false;
    gView.plugin = plugin;
    gView.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    BuildPluginsMenu(main);

    gView.logPane = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOSEL, 0, 0,
                                    0, 0, main, reinterpret_cast<HMENU>(kLogPaneId), GetModuleHandleA(nullptr),
                                    nullptr);
    SendMessageA(gView.logPane, WM_SETFONT, reinterpret_cast<WPARAM>(gView.font), FALSE);
    for (size_t i = 0; i < Host().plays.size(); ++i) {
        std::string line = PlayLogLine(static_cast<int>(i + 1), DescribePlay(Host().plays[i], Doc()));
        SendMessageA(gView.logPane, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }

    if (Host().documentWindow)
        gView.documentProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            Host().documentWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StaffViewProc)));
    gView.mainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(InteractiveMainProc)));
    gView.chainedOnPlay = Host().onPlay;
    Host().onPlay = OnPlay;

    if (Host().statusBar) {
        char text[200];
        wsprintfA(text, "%d staves, %d measures. Choose an item of the Plug-ins menu.",
                  static_cast<int>(Doc().staves.size()), Doc().measureCount);
        SendMessageA(Host().statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    }
    Layout(main);
    InvalidateRect(main, nullptr, TRUE);
    UpdateWindow(main);
    return true;
}

int RunInteractiveView() {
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
        SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gView.mainProc));
        HMENU bar = GetMenu(main);
        SetMenu(main, nullptr);
        if (bar) DestroyMenu(bar);
        if (gView.logPane) DestroyWindow(gView.logPane);
    }
    if (gView.documentProc && IsWindow(Host().documentWindow))
        SetWindowLongPtrA(Host().documentWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gView.documentProc));
    if (Host().onPlay == OnPlay) Host().onPlay = gView.chainedOnPlay;
    gView = InteractiveView();
}

int RunInteractiveSession(const PluginEntryPoints& plugin) {
    if (!OpenInteractiveView(plugin)) return 1;
    int status = RunInteractiveView();
    CloseInteractiveView();
    return status;
}

}  // namespace testbed
