// The measure range: loading the dialog from the settings, keeping each row's radio buttons
// and edit in step while the user types, clicks or spins, and validating the range at Play.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

// The document's measure count as the companion gives it, in the host's 16 bits.
int16_t MeasureCount();

// Loads the controls from gSettings when the window is initialised: the scope, the range and
// the staff-system number. Only the scope is corrected in the record.
void InitDialogControls(HWND window);
// Turns the two rows into a start and stop measure and stores them in gSettings; false, with
// the failing edit focused and selected and a beep, when a row is not valid.
bool ValidateMeasureRange(HWND window, int16_t* start, int16_t* stop);
// One step of a measure spin: writes the edit's new measure text.
void HandleMeasureSpin(HWND window, int16_t editId, const NMUPDOWN* notification);
// A "Measure" radio button was clicked: its row's edit gets the focus with its whole text selected.
void OnMeasureRadioCommand(HWND window, int16_t radioId);
// A measure edit's text changed: its row's "Measure" radio button becomes the selected one.
void OnMeasureEditChange(HWND window, int16_t editId);
