// Control operations that the scope modes, the measure range, the texts and the playback's
// staff lists share: the spin range, the edit selection, and the one-line list-box and combo-box
// messages.
#pragma once
#include <windows.h>
#include <stdint.h>

// Sets an up-down control's range; the message's result.
LRESULT SetSpinRange(HWND window, int16_t id, int16_t lower, int16_t upper);
// Makes a control's whole text the selection; the message's result.
LRESULT SelectEditText(HWND window, int16_t id);

// ---- list boxes and the combo box: one message each, the message's result ------------------------
LRESULT ListSelectedRow(HWND window, int16_t id);                    // LB_GETCURSEL: row, -1 when none
LRESULT ListRowCount(HWND window, int16_t id);                       // LB_GETCOUNT
LRESULT ListAddRow(HWND window, int16_t id, const char* text);       // LB_ADDSTRING
LRESULT ListSelectRow(HWND window, int16_t id, int16_t row);         // LB_SETCURSEL; -1 selects none
LRESULT EmptyCombo(HWND window, int16_t id);                         // CB_RESETCONTENT
LRESULT AddComboItem(HWND window, int16_t id, const char* text);     // CB_ADDSTRING
LRESULT ListSetRowSelection(HWND window, int16_t id, bool select, int32_t row);  // LB_SETSEL
LRESULT ListSelectRange(HWND window, int16_t id, int32_t first, int32_t last);   // LB_SELITEMRANGEEX
LRESULT EmptyList(HWND window, int16_t id);                          // LB_RESETCONTENT
LRESULT ListDeselectAll(HWND window, int16_t id, int16_t rowCount);  // LB_SELITEMRANGE, deselecting
LRESULT ListSelectedCount(HWND window, int16_t id);                  // LB_GETSELCOUNT
LRESULT ListSelectedRows(HWND window, int16_t id, int16_t maxCount, int32_t* rows);  // LB_GETSELITEMS
LRESULT ListTopIndex(HWND window, int16_t id);                       // LB_GETTOPINDEX
LRESULT ListSetTopIndex(HWND window, int16_t id, int32_t row);       // LB_SETTOPINDEX
LRESULT SetListRedraw(HWND window, int16_t id, bool redraw);         // WM_SETREDRAW
