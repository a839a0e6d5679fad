// The measure range: loading the dialog from the settings, and keeping each row's radio
// buttons and edit in step while the user types, clicks or spins.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

// Loads the controls from gSettings when the window is initialised.
void InitDialogControls(HWND window);
// Reads the measure range from the controls into gSettings; false, after a beep with the failing
// edit focused, when the range is not usable.
bool ValidateMeasureRange(HWND window, int16_t* start, int16_t* stop);
// One step of a measure spin: writes the edit's new measure text.
void HandleMeasureSpin(HWND window, int16_t editId, const NMUPDOWN* notification);
// A "Measure" radio button was clicked: its row's edit gets the focus with its whole text selected.
void OnMeasureRadioCommand(HWND window, int16_t radioId);
// A measure edit's text changed: its row's "Measure" radio button becomes the selected one.
void OnMeasureEditChange(HWND window, int16_t editId);
