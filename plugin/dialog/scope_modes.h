// The scope modes: the scope table, whose row for each scope says which controls it shows, what
// its list holds, when Play is enabled, what activation refreshes, how its choice is stored and
// how it plays; and the dialog work the rows name.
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

// The controls a scope shows; combined with |.
enum ScopeControl : uint8_t {
    kShowSingleList = 1,        // 103
    kShowMultipleList = 2,      // 114
    kShowStaffSystem = 4,       // 104, 118, 105, kept up to date with the host's systems
    kShowSelectionButtons = 8,  // 115, 116, 117
    kShowMeasureRange = 16,     // 106-113, 119, 120; Play validates the range
};

// When a scope's Play button is enabled.
enum ScopePlayRule : uint8_t {
    kPlayAlways,
    kPlayWhenRows,       // its list got real rows
    kPlayWhenSelection,  // the host has a selection
};

// The choice controls as Play reads them, for every scope alike.
struct ScopeChoice {
    int32_t row;     // the single-selection list's selected row, -1 for none
    int32_t system;  // the staff-system edit's number
};

// One row of the scope table: all that a scope does. A null function does nothing (a null
// storeChoice accepts the choice).
struct ScopeMode {
    PlaybackScope scope;    // the row's own scope; the rows are in scope order
    uint8_t shows;          // ScopeControl flags
    int16_t filledList;     // the list the fill fills, 0 for none
    bool (*fill)(HWND window, int16_t listId);  // true when a real row (no placeholder) was added
    ScopePlayRule enablePlay;
    void (*refresh)(HWND window);  // at activation, after Play was enabled
    bool (*storeChoice)(HWND window, const ScopeChoice& choice);  // into gSettings; false when not usable
    // The host playback of the choice in gSettings: from start to stop when the scope shows the
    // measure range, else over the measures the scope's staves give.
    void (*play)(HWND window, int16_t start, int16_t stop);
};

// The scope's row of the scope table; null for a number that names no scope.
const ScopeMode* ScopeModeOf(int16_t scope);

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
