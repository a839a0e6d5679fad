// The playback dialog's lifecycle, message routing and host events. What the controls hold
// belongs to the scope modes, the measure range and the texts; this file only calls them.
#include "dialog/playback_dialog.h"

#include <commctrl.h>
#include <string.h>

#include "bindings/companion.h"
#include "dialog/dialog_ids.h"
#include "texts/dialog_texts.h"
#include "bindings/host_api.h"
#include "dialog/measure_range.h"
#include "playback/play_request.h"
#include "dialog/scope_modes.h"
#include "shell/settings.h"

namespace {

#pragma pack(push, 1)
// The companion library's block for FTX_ToggleWindowSize; the plug-in only zeroes it.
struct WindowSizeState {
    uint8_t bytes[14];
};
#pragma pack(pop)
static_assert(sizeof(WindowSizeState) == 14, "the companion reads and writes 14 bytes");

// The one playback dialog.
struct PlaybackDialogState {
    HWND window;                  // the open dialog; null while none is open
    HWND hostMainWindow;          // the dialog's parent at creation, fetched at every open
    WindowSizeState sizeState;    // the companion's; zeroed before each new window
    bool positionPending;         // the saved position is still to be applied once more
};
PlaybackDialogState gDialog;

// Host events the notify hook acts on.
enum HostEvent : int32_t {
    kEventTextsChanged = 1,    // translate the texts again and redo the scope
    kEventWindowSize = 5,      // toggle the window size when the first data value is 0
    kEventCloseDialog = 52,
    kEventScopeChanged = 53,   // redo the scope
    kEventDebug2 = 102,        // FTXNE_DEBUG2: write the diagnostic dump
};

// Hosts from this version on move the dialog again after placing it, so the saved position
// has to be applied once more at the first position change.
const int32_t kFirstHostVersionReapplyingPosition = 2001;

// ---- handlers ------------------------------------------------------------------------------------

void OnInitDialog(HWND window) {
    InitDialogControls(window);
    FTX_SetDlgPos(window, &gSettings.positionX, &gSettings.positionY);
    gDialog.positionPending = true;
}

void OnPlay(HWND window) {
    if (!ReadScopeChoice(window)) {
        FTX_ErrorBeep();
        return;
    }
    FTX_GetDlgPos(window, &gSettings.positionX, &gSettings.positionY);
    PlayRequest(window);
}

void OnCommand(HWND window, uint16_t id, uint16_t code) {
    switch (id) {
    case IDC_PLAY_BUTTON: OnPlay(window); break;
    case IDC_CLOSE_BUTTON: ClosePlaybackDialog(window); break;
    // Every notification of the combo box; the switch itself ignores an unchanged scope.
    case IDC_SCOPE_COMBO: SwitchScopeMode(window, ScopeSwitchFocus | ScopeSwitchLayout); break;
    case IDC_START_MEASURE_RADIO:
    case IDC_STOP_MEASURE_RADIO: OnMeasureRadioCommand(window, static_cast<int16_t>(id)); break;
    case IDC_START_MEASURE_EDIT:
    case IDC_STOP_MEASURE_EDIT:
        if (code == EN_CHANGE) OnMeasureEditChange(window, static_cast<int16_t>(id));
        break;
    case IDC_SELECT_ALL_BUTTON: ChangeSpecificSelection(window, SelectAll); break;
    case IDC_SELECT_NONE_BUTTON: ChangeSpecificSelection(window, SelectNone); break;
    case IDC_SELECT_INVERT_BUTTON: ChangeSpecificSelection(window, SelectInvert); break;
    // Nothing else, IDCANCEL included: the dialog manager sends it for Escape, and Escape must
    // not close the dialog. The Options button is hidden and bound to nothing.
    default: break;
    }
}

void OnNotify(HWND window, WPARAM senderId, LPARAM header) {
    const NMUPDOWN* notification = reinterpret_cast<const NMUPDOWN*>(header);
    // The staff-system spin writes its edit by itself; only the measure spins need the plug-in.
    if (senderId == IDC_START_MEASURE_SPIN) HandleMeasureSpin(window, IDC_START_MEASURE_EDIT, notification);
    if (senderId == IDC_STOP_MEASURE_SPIN) HandleMeasureSpin(window, IDC_STOP_MEASURE_EDIT, notification);
}

void OnActivate(HWND window, uint8_t active) {
    FTX_ToggleWindowSize(window, active, &gDialog.sizeState, 0);
    RefreshOnActivate(window, active);
}

// While the host shows a modal window its main window is disabled; the dialog follows it at
// its next position change.
void FollowHostEnabledState(HWND window) { EnableWindow(window, IsWindowEnabled(FTX_FinaleWindow())); }

void OnWindowPosChanged(HWND window) {
    if (!gDialog.positionPending || FTX_FinaleVersion() < kFirstHostVersionReapplyingPosition) return;
    // Cleared before the call: applying the position moves the window, and the position change
    // that brings inside the call must not apply it again.
    gDialog.positionPending = false;
    FTX_SetDlgPos(window, &gSettings.positionX, &gSettings.positionY);
}

// ---- notify hook ---------------------------------------------------------------------------------

void WriteDebugDump() {
    FTX_printfOutput("========\n");
    FTX_printfOutput("FTXNE_DEBUG2 was sent to Orvo Playback.\n");
    if (!gDialog.window) {
        FTX_printfOutput("The modeless dialog is not open.\n");
    } else {
        // Into locals: a dump must not change the saved position.
        int16_t x = 0, y = 0;
        FTX_GetDlgPos(gDialog.window, &x, &y);
        FTX_printfOutput("Position of modeless dialog: %d, %d\n", x, y);
    }
    FTX_printfOutput("========\n");
}

}  // namespace

void OpenPlaybackDialog() {
    gDialog.hostMainWindow = FTX_FinaleWindow();
    if (gDialog.window) {
        // Nothing is reloaded: the controls keep what the user left in them.
        ShowWindow(gDialog.window, SW_RESTORE);
        SetActiveWindow(gDialog.window);
        return;
    }
    memset(&gDialog.sizeState, 0, sizeof(gDialog.sizeState));
    // WM_INITDIALOG runs inside this call, before the handle is stored; the handlers work on
    // their window argument for that reason.
    gDialog.window = Host_CreateModelessDialog(IDD_PLAYBACK_DIALOG, PlaybackDialogProc, gDialog.hostMainWindow, 0, 0);
}

bool RegisterNotifyHook() { return FENNIX_SetNotifyHook(PlaybackNotifyHook, 1); }

void ClosePlaybackDialog(HWND window) {
    if (!IsWindow(window)) {
        gDialog.window = nullptr;
        return;
    }
    FTX_GetDlgPos(window, &gSettings.positionX, &gSettings.positionY);
    ReadScopeChoice(window);  // a missing choice keeps its earlier value; the close goes on
    Host_DestroyModelessDialog(window);  // WM_DESTROY inside already forgets the handle
    gDialog.window = nullptr;
}

int16_t __stdcall PlaybackDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint32_t) {
    switch (message) {
    case WM_INITDIALOG: OnInitDialog(window); return 1;
    case WM_COMMAND: OnCommand(window, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_NOTIFY: OnNotify(window, wParam, lParam); return 1;
    case WM_ACTIVATE: OnActivate(window, wParam != 0); return 0;  // the whole wParam: minimised counts
    case WM_CLOSE: ClosePlaybackDialog(window); return 1;
    case WM_DESTROY: gDialog.window = nullptr; return 1;  // destroyed from elsewhere: nothing saved
    case WM_WINDOWPOSCHANGING: FollowHostEnabledState(window); return 1;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(window); return 1;
    default: return 0;
    }
}

int32_t __stdcall PlaybackNotifyHook(int32_t event, int32_t, const int16_t* data) {
    if (event == kEventDebug2) WriteDebugDump();
    HWND dialog = gDialog.window;
    if (!dialog) return 0;
    switch (event) {
    case kEventTextsChanged:
        TranslateDialogTexts(dialog);
        SwitchScopeMode(dialog, ScopeSwitchForce);
        break;
    case kEventWindowSize:
        if (data && data[0] == 0) FTX_ToggleWindowSize(dialog, 1, &gDialog.sizeState, 1);
        break;
    case kEventCloseDialog: ClosePlaybackDialog(dialog); break;
    case kEventScopeChanged: SwitchScopeMode(dialog, ScopeSwitchForce); break;
    default: break;
    }
    return 0;
}
