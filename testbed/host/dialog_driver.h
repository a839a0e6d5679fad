// The user's hand on the plug-in's real dialog: each action reaches the dialog with the messages
// Windows itself sends for it. The run command, the soak, the bench and the tests' fixtures all act
// through these, so that a click means the same everywhere.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

namespace testbed {

// Whether the user can reach a control now, and if not, why.
enum class Reach {
    Reachable,
    NoDialog,         // no dialog window at all
    DialogHidden,
    DialogDisabled,
    NoControl,        // the dialog has no such control
    ControlHidden,
    ControlDisabled,
};
// The control and whether it can be reached: there, shown and enabled, in a shown and enabled dialog.
Reach ReachOf(HWND dialog, int id, HWND* control);
// The control when the user can reach it, else null.
HWND ReachableControl(HWND dialog, int id);
// Why it cannot be reached, in words, the control called by its name: "the Play button is disabled".
std::string Unreachable(Reach reach, const std::string& name);

// A button pressed as a click does: BM_CLICK.
void PressButton(HWND button);
// A combo item chosen: the selection set, then the notification the combo box sends its dialog.
void ChooseComboItem(HWND dialog, int id, int index, WORD code = CBN_SELCHANGE);
// A mouse click in the middle of a list row, scrolled into view first as a user would.
void ClickListRow(HWND list, int row);
// A row of a single-selection list chosen with the keyboard: the selection, then LBN_SELCHANGE.
void PickListRow(HWND dialog, int id, int row);
// A row of a multiple-selection list selected or deselected with the keyboard, then LBN_SELCHANGE.
void SetListRowSelected(HWND dialog, int id, int row, bool selected);
// A list scrolled by dragging its scroll box until `row` is the top row: the scroll messages a
// drag brings the list, none of which reaches the dialog.
void ScrollListTo(HWND list, int row);
// An edit's whole text replaced at once (WM_SETTEXT, which sends EN_CHANGE).
void SetEditText(HWND edit, const std::string& text);
// An edit's whole text replaced by typing: focus, select all, then one WM_CHAR per character.
void TypeEditText(HWND edit, const std::string& text);
// A spin's arrow: its notification as the dialog receives it, from that position by delta.
void StepSpin(HWND dialog, int id, int delta, int position, UINT code = UDN_DELTAPOS);
// The spin's position as it reports it.
int SpinPosition(HWND spin);
// A key pressed and released with the focus on this control, posted as the keyboard delivers it:
// the caller's message loop hands it to the dialog manager, which may turn it into a command.
void PressKey(HWND control, UINT key);
// The window dragged by its caption to (x, y) on the screen: the position changes a move brings.
void DragWindow(HWND window, int x, int y);
// A click on the caption's close box, or on its minimise box.
void PressCloseBox(HWND window);
void PressMinimiseBox(HWND window);
// The dialog told it became active or inactive, the other window named as Windows names it.
void SendActivation(HWND dialog, bool active, HWND other);
// Activation moved to this top-level window, as a click on it moves it: the window that loses it
// and the one that takes it get the messages Windows sends for that.
void ActivateWindow(HWND window);

}  // namespace testbed
