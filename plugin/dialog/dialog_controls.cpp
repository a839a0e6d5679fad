// Control operations that live with the dialog template.
#include "dialog/dialog_controls.h"

#include <commctrl.h>

// A range of 1 to 200 is packed as 0x000100C8. The casts to uint16_t keep the bit pattern of a
// negative bound, so -5 travels as 0xFFFB.
LRESULT SetSpinRange(HWND window, int16_t id, int16_t lower, int16_t upper) {
    // UDM_SETRANGE wants the upper bound in the low word.
    LPARAM range = static_cast<LPARAM>(MAKELONG(static_cast<uint16_t>(upper), static_cast<uint16_t>(lower)));
    return SendDlgItemMessageA(window, id, UDM_SETRANGE, 0, range);
}

// Start 0 with end -1 selects the whole text, whatever its length.
LRESULT SelectEditText(HWND window, int16_t id) { return SendMessageA(GetDlgItem(window, id), EM_SETSEL, 0, -1); }

namespace {
LPARAM TextParam(const char* text) { return reinterpret_cast<LPARAM>(text); }
}  // namespace

// The result is -1 (LB_ERR) when no row is selected, the same value ListSelectRow accepts to clear
// the selection.
LRESULT ListSelectedRow(HWND window, int16_t id) { return SendDlgItemMessageA(window, id, LB_GETCURSEL, 0, 0); }
LRESULT ListRowCount(HWND window, int16_t id) { return SendDlgItemMessageA(window, id, LB_GETCOUNT, 0, 0); }
// The returned index is where the row landed, which in a sorted list need not be the end.
LRESULT ListAddRow(HWND window, int16_t id, const char* text) {
    return SendDlgItemMessageA(window, id, LB_ADDSTRING, 0, TextParam(text));
}
// Sign-extended, so that a remembered -1 clears the selection instead of naming row 65535.
LRESULT ListSelectRow(HWND window, int16_t id, int16_t row) {
    return SendDlgItemMessageA(window, id, LB_SETCURSEL, static_cast<WPARAM>(static_cast<int32_t>(row)), 0);
}
LRESULT EmptyCombo(HWND window, int16_t id) { return SendDlgItemMessageA(window, id, CB_RESETCONTENT, 0, 0); }
LRESULT AddComboItem(HWND window, int16_t id, const char* text) {
    return SendDlgItemMessageA(window, id, CB_ADDSTRING, 0, TextParam(text));
}
// This message is for multiple-selection lists, and a row of -1 applies the change to all rows.
LRESULT ListSetRowSelection(HWND window, int16_t id, bool select, int32_t row) {
    return SendDlgItemMessageA(window, id, LB_SETSEL, select ? TRUE : FALSE, static_cast<LPARAM>(row));
}
// The order of the bounds matters: when first is greater than last, the range is deselected
// instead.
LRESULT ListSelectRange(HWND window, int16_t id, int32_t first, int32_t last) {
    return SendDlgItemMessageA(window, id, LB_SELITEMRANGEEX, static_cast<WPARAM>(first), static_cast<LPARAM>(last));
}
LRESULT EmptyList(HWND window, int16_t id) { return SendDlgItemMessageA(window, id, LB_RESETCONTENT, 0, 0); }
// FALSE turns the range message into a deselection; the low word of the range is its first row.
LRESULT ListDeselectAll(HWND window, int16_t id, int16_t rowCount) {
    return SendDlgItemMessageA(window, id, LB_SELITEMRANGE, FALSE, MAKELPARAM(0, static_cast<uint16_t>(rowCount)));
}
LRESULT ListSelectedCount(HWND window, int16_t id) { return SendDlgItemMessageA(window, id, LB_GETSELCOUNT, 0, 0); }
// The caller's array needs room for maxCount entries. The result is the number of rows stored, or
// -1 for a single-selection list.
LRESULT ListSelectedRows(HWND window, int16_t id, int16_t maxCount, int32_t* rows) {
    return SendDlgItemMessageA(window, id, LB_GETSELITEMS, static_cast<uint16_t>(maxCount), reinterpret_cast<LPARAM>(rows));
}
LRESULT ListTopIndex(HWND window, int16_t id) { return SendDlgItemMessageA(window, id, LB_GETTOPINDEX, 0, 0); }
LRESULT ListSetTopIndex(HWND window, int16_t id, int32_t row) {
    return SendDlgItemMessageA(window, id, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
}
// Switching redraw off avoids repainting during many row changes; a matching call with true has to
// follow, or the list stops showing updates.
LRESULT SetListRedraw(HWND window, int16_t id, bool redraw) {
    return SendDlgItemMessageA(window, id, WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
}
