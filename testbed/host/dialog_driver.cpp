// The user's hand on the dialog, written once: the messages a person's input brings, sent in the
// order Windows sends them.
#include "host/dialog_driver.h"

namespace testbed {

// Turns a person's actions on a dialog into window messages, and can first say whether the person
// could perform them at all. The reach checks run from the dialog inward and stop at the first
// obstacle, which callers get as a null control or as a phrase for a report. The actions
// themselves check nothing and keep no state, so a caller that wants a user's limits asks about
// reach before acting. Sent messages have been handled by the time an action returns; a key press
// is posted instead, and has no effect until the caller's message loop runs.
Reach ReachOf(HWND dialog, int id, HWND* control) {
    *control = nullptr;
    if (!dialog || !IsWindow(dialog)) return Reach::NoDialog;
    if (!IsWindowVisible(dialog)) return Reach::DialogHidden;
    // A modal box owned by the dialog disables it, and its controls are then out of reach even
    // though each may still be enabled itself.
    if (!IsWindowEnabled(dialog)) return Reach::DialogDisabled;
    *control = GetDlgItem(dialog, id);
    if (!*control) return Reach::NoControl;
    // The control's own style: the dialog's visibility is checked above.
    if (!(GetWindowLongA(*control, GWL_STYLE) & WS_VISIBLE)) return Reach::ControlHidden;
    // *control stays set even when it is hidden or disabled, so the answer, not the pointer, tells
    // whether it can be used.
    if (!IsWindowEnabled(*control)) return Reach::ControlDisabled;
    return Reach::Reachable;
}

HWND ReachableControl(HWND dialog, int id) {
    HWND control;
    return ReachOf(dialog, id, &control) == Reach::Reachable ? control : nullptr;
}

std::string Unreachable(Reach reach, const std::string& name) {
    switch (reach) {
    case Reach::Reachable: return "";
    case Reach::NoDialog: return "no dialog is open";
    case Reach::DialogHidden: return "the dialog is hidden";
    case Reach::DialogDisabled: return "the dialog is disabled";
    case Reach::NoControl: return "the dialog has no " + name;
    case Reach::ControlHidden: return "the " + name + " is hidden";
    case Reach::ControlDisabled: return "the " + name + " is disabled";
    }
    return "";
}

void PressButton(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }

void ChooseComboItem(HWND dialog, int id, int index, WORD code) {
    HWND combo = GetDlgItem(dialog, id);
    // CB_SETCURSEL does not notify the parent, so without the WM_COMMAND below the dialog would
    // never learn of the choice.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(combo));
}

void ClickListRow(HWND list, int row) {
    RECT client, item = {};
    GetClientRect(list, &client);
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    if (item.top < client.top || item.bottom > client.bottom) {
        SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
        // Scrolling moved the row, so the first rectangle is stale. Near the end of the list the
        // row may not reach the top, so its place is asked for again.
        SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(list, WM_LBUTTONUP, 0, at);
}

void PickListRow(HWND dialog, int id, int row) {
    HWND list = GetDlgItem(dialog, id);
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void SetListRowSelected(HWND dialog, int id, int row, bool selected) {
    HWND list = GetDlgItem(dialog, id);
    // The arguments are the other way round from LB_SETCURSEL: the state in wParam, the row in
    // lParam.
    SendMessageA(list, LB_SETSEL, selected ? TRUE : FALSE, static_cast<LPARAM>(row));
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void ScrollListTo(HWND list, int row) {
    // The row travels in the high 16 bits of wParam, so it can be at most 65535.
    SendMessageA(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, row), 0);
    SendMessageA(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, row), 0);
    SendMessageA(list, WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

void SetEditText(HWND edit, const std::string& text) {
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TypeEditText(HWND edit, const std::string& text) {
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    // The first typed character replaces the selected text; with nothing to type, the selection
    // has to be cleared instead.
    if (text.empty()) SendMessageA(edit, WM_CLEAR, 0, 0);
    // The cast prevents sign extension: byte 0xE9 arrives as 233.
    for (char c : text) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
}

void StepSpin(HWND dialog, int id, int delta, int position, UINT code) {
    NMUPDOWN step = {};
    step.hdr.hwndFrom = GetDlgItem(dialog, id);
    step.hdr.idFrom = static_cast<UINT_PTR>(id);
    step.hdr.code = code;
    step.iPos = position;
    step.iDelta = delta;
    SendMessageA(dialog, WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&step));
}

int SpinPosition(HWND spin) { return static_cast<int>(SendMessageA(spin, UDM_GETPOS32, 0, 0)); }

void PressKey(HWND control, UINT key) {
    SetFocus(control);
    // A first press, then its release: the previous-state and transition bits set.
    PostMessageA(control, WM_KEYDOWN, key, 1);
    PostMessageA(control, WM_KEYUP, key, 0xC0000001);
}

void DragWindow(HWND window, int x, int y) {
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PressCloseBox(HWND window) { SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

void PressMinimiseBox(HWND window) { SendMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void SendActivation(HWND dialog, bool active, HWND other) {
    // Only the message is sent; the active window itself does not change, unlike in
    // ActivateWindow.
    SendMessageA(dialog, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, reinterpret_cast<LPARAM>(other));
}

void ActivateWindow(HWND window) { SetActiveWindow(window); }

}  // namespace testbed
