// Measure range entry.
#include "dialog/measure_range.h"

#include "dialog/dialog_controls.h"
#include "dialog/dialog_ids.h"
#include "bindings/host_api.h"

namespace {

// The two rows of the range, each a radio pair and the edit of its typed measure.
struct MeasureRow {
    int16_t measureRadio;  // selected: the measure typed in the edit
    int16_t otherRadio;    // selected: leftmost measure on screen, or end of the piece
    int16_t edit;
};
const MeasureRow kMeasureRows[] = {
    {IDC_START_MEASURE_RADIO, IDC_START_LEFTMOST_RADIO, IDC_START_MEASURE_EDIT},
    {IDC_STOP_MEASURE_RADIO, IDC_STOP_END_RADIO, IDC_STOP_MEASURE_EDIT},
};

const MeasureRow* RowOfRadio(int16_t radioId) {
    for (const MeasureRow& row : kMeasureRows)
        if (row.measureRadio == radioId) return &row;
    return nullptr;
}

const MeasureRow* RowOfEdit(int16_t editId) {
    for (const MeasureRow& row : kMeasureRows)
        if (row.edit == editId) return &row;
    return nullptr;
}

}  // namespace

void InitDialogControls(HWND) {
    // Not built yet.
}

bool ValidateMeasureRange(HWND, int16_t*, int16_t*) {
    // Not built yet.
    return false;
}

void HandleMeasureSpin(HWND, int16_t, const NMUPDOWN*) {
    // Not built yet.
}

void OnMeasureRadioCommand(HWND window, int16_t radioId) {
    const MeasureRow* row = RowOfRadio(radioId);
    if (!row) return;
    Host_FocusControl(window, row->edit);
    SelectEditText(window, row->edit);
}

void OnMeasureEditChange(HWND window, int16_t editId) {
    const MeasureRow* row = RowOfEdit(editId);
    if (!row) return;
    // Typing or spinning a measure means that measure; the plug-in's own text changes come
    // here too, which is why the dialog's start-up sets the radio pairs after the texts.
    Host_SetControlValue(window, row->measureRadio, kControlRadioState, 1);
    Host_SetControlValue(window, row->otherRadio, kControlRadioState, 0);
}
