// The status-bar text routine.
#include "playback/status_bar.h"

#include <windows.h>
#include <commctrl.h>
#include <stdlib.h>

#include "bindings/companion.h"

namespace {

struct StatusBarRecords {
    char* savedStatusText;  // heap buffer, null when nothing is saved
};
StatusBarRecords gStatusBar = {nullptr};

HWND FindStatusBar() { return FindWindowExA(FTX_FinaleWindow(), nullptr, STATUSCLASSNAMEA, nullptr); }

LRESULT SendToPartZero(UINT message, const void* text) {
    return SendMessageA(FindStatusBar(), message, 0, reinterpret_cast<LPARAM>(text));
}

void FreeSavedText() {
    free(gStatusBar.savedStatusText);
    gStatusBar.savedStatusText = nullptr;
}

}  // namespace

int16_t StatusBarText(int8_t operation, const char* text) {
    switch (operation) {
    case StatusSave: {
        FreeSavedText();
        int16_t length = StatusBarText(StatusLength, nullptr);
        // Zeroed: without a status bar nothing fills it, and it is shown again on restore.
        gStatusBar.savedStatusText = static_cast<char*>(calloc(static_cast<uint16_t>(length), 1));
        if (gStatusBar.savedStatusText) StatusBarText(StatusRead, gStatusBar.savedStatusText);
        return 1;
    }
    case StatusShow:
        SendToPartZero(SB_SETTEXTA, text);
        return 1;
    case StatusLength:
        return static_cast<int16_t>(LOWORD(SendToPartZero(SB_GETTEXTLENGTHA, nullptr)) + 1);
    case StatusRead:
        // Written through: here text is the caller's buffer of at least StatusLength bytes.
        SendToPartZero(SB_GETTEXTA, text);
        return 1;
    case StatusRestore:
        if (gStatusBar.savedStatusText) {
            SendToPartZero(SB_SETTEXTA, gStatusBar.savedStatusText);
            FreeSavedText();
        } else {
            SendToPartZero(SB_SETTEXTA, "");
        }
        return 1;
    default:
        return 0;
    }
}

const char* SavedStatusText() { return gStatusBar.savedStatusText; }
