// Scope modes and control states.
#include "dialog/scope_modes.h"

#include "dialog/dialog_ids.h"
#include "bindings/host_api.h"
#include "shell/settings.h"

void SwitchScopeMode(HWND, uint8_t, uint8_t, uint8_t) {
    // Not built yet.
}

void RefreshOnActivate(HWND, uint8_t) {
    // Not built yet.
}

void ChangeSpecificSelection(HWND, int16_t) {
    // Not built yet.
}

bool ReadScopeChoice(HWND window) {
    // Only the scope itself is stored yet, so that closing the dialog keeps it; reading the
    // scope's own choice, and failing on a missing one, is not built yet.
    gSettings.scope = static_cast<int16_t>(Host_GetControlValue(window, IDC_SCOPE_COMBO, kControlComboItem) - 1);
    return true;
}
