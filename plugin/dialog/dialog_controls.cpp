// Control operations that live with the dialog template.
#include "dialog/dialog_controls.h"

#include <commctrl.h>

LRESULT SetSpinRange(HWND window, int16_t id, int16_t lower, int16_t upper) {
    // UDM_SETRANGE wants the upper bound in the low word.
    LPARAM range = static_cast<LPARAM>(MAKELONG(static_cast<uint16_t>(upper), static_cast<uint16_t>(lower)));
    return SendDlgItemMessageA(window, id, UDM_SETRANGE, 0, range);
}

LRESULT SelectEditText(HWND window, int16_t id) { return SendMessageA(GetDlgItem(window, id), EM_SETSEL, 0, -1); }
