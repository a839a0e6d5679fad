// The scope modes: which controls the chosen scope shows, what its list holds, whether Play is
// enabled, and reading the scope's choice into the settings.
#pragma once
#include <windows.h>
#include <stdint.h>

// The scope of a playback, as stored and as the combo box lists it.
enum PlaybackScope : int16_t {
    FullScore = 0,
    StaffSet = 1,
    SelectedMeasures = 2,
    SingleStaff = 3,
    Group = 4,
    StaffSystem = 5,
    SpecificStaves = 6,
};

// Operations of ChangeSpecificSelection on the multiple-selection staff list.
enum SpecificSelection : int16_t {
    SelectNone = 0,
    SelectAll = 1,
    SelectInvert = 2,
};

// Applies the scope in the combo box; does nothing when it did not change, unless forced.
void SwitchScopeMode(HWND window, uint8_t force, uint8_t focus, uint8_t applyLayout);
// Brings the scope's controls up to date when the dialog is activated or deactivated.
void RefreshOnActivate(HWND window, uint8_t active);
// Selects all, none or the inverse of the rows of the multiple-selection staff list.
void ChangeSpecificSelection(HWND window, int16_t operation);
// Stores the scope and its choice in gSettings; false when the choice is not usable.
bool ReadScopeChoice(HWND window);
