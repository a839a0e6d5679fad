// The scope modes: which controls the chosen scope shows, what its list holds, whether Play is
// enabled, and reading the scope's choice into the settings.
#pragma once
#include <windows.h>
#include <stdint.h>

// Which staves a playback uses; the scope combo box holds it as item scope + 1.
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

// What SwitchScopeMode does besides applying the scope; combined with |.
enum ScopeSwitchFlag : uint8_t {
    ScopeSwitchForce = 1,   // apply the scope even when it did not change
    ScopeSwitchFocus = 2,   // the staff-system scope moves the focus to its edit
    ScopeSwitchLayout = 4,  // show and hide the scope's controls, write the staff-system information
};

// Applies the scope in the combo box; does nothing when it did not change, unless forced.
void SwitchScopeMode(HWND window, uint8_t flags);
// The document's staff-system count as the companion gives it, in the host's 16 bits.
int16_t StaffSystemCount();
// Rebuilds the scope's list; true when at least one real row (no placeholder) was added.
bool FillScopeList(HWND window, int16_t scope);
// Shows or hides the measure-range group; showing also sets both spins to the measure count.
void ShowMeasureRangeControls(HWND window, uint8_t show);
// Writes the staff-system information text.
void UpdateStaffSystemInfo(HWND window);
// Brings the scope's controls up to date when the dialog is activated or deactivated.
void RefreshOnActivate(HWND window, uint8_t active);
// Selects exactly the saved rows (low 16 bits of each index) of a multiple-selection list,
// keeping its scroll position.
void RestoreMultiSelection(HWND window, int16_t listId, int16_t count, const int32_t* rows);
// Selects all, none or the inverse of the rows of the multiple-selection staff list.
void ChangeSpecificSelection(HWND window, int16_t operation);
// Stores the scope and its choice in gSettings; false when the choice is not usable.
bool ReadScopeChoice(HWND window);
