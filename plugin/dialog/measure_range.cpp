// Measure range entry: the dialog loaded from the settings, the two rows kept in step, and
// the range validated at Play. Measures are texts the companion makes and reads.
#include "dialog/measure_range.h"

#include "bindings/companion.h"
#include "bindings/host_api.h"
#include "dialog/dialog_controls.h"
#include "dialog/dialog_ids.h"
#include "dialog/scope_modes.h"
#include "shell/settings.h"
#include "texts/dialog_texts.h"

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

const MeasureRow& kStartRow = kMeasureRows[0];
const MeasureRow& kStopRow = kMeasureRows[1];

const int32_t kCountMeasures = 1;  // FTX_CountItems' kind

// Shown values are cut to the document, 1 when it has none; the record keeps what it holds.
int16_t WithinOneTo(int64_t value, int16_t count) {
    if (value > count) value = count;
    if (value < 1) value = 1;
    return static_cast<int16_t>(value);
}

// The buffer starts empty and ends terminated, so a failed or overlong conversion still gives
// the edit a text of at most 100 bytes.
bool MeasureText(int32_t measure, char (&text)[kHostTextSize]) {
    text[0] = '\0';
    bool written = static_cast<int16_t>(FTX_MeasureToString(measure, text)) == 0;
    text[kHostTextSize - 1] = '\0';
    return written;
}

int16_t MeasureInEdit(HWND window, int16_t editId) {
    char text[kHostTextSize] = "";
    Host_GetControlText(window, editId, text, kHostTextSize);
    text[kHostTextSize - 1] = '\0';
    return static_cast<int16_t>(FTX_StringToMeasure(text));
}

bool FailOn(HWND window, int16_t editId) {
    Host_FocusControl(window, editId);
    SelectEditText(window, editId);
    FTX_ErrorBeep();
    return false;
}

}  // namespace

int16_t MeasureCount() { return static_cast<int16_t>(FTX_CountItems(kCountMeasures)); }

void InitDialogControls(HWND window) {
    int16_t measures = MeasureCount();
    int16_t systems = StaffSystemCount();
    FillScopeCombo(window);
    if (!ScopeModeOf(gSettings.scope)) gSettings.scope = FullScore;
    Host_SetControlValue(window, IDC_SCOPE_COMBO, kControlComboItem, gSettings.scope + 1);
    SwitchScopeMode(window, ScopeSwitchForce | ScopeSwitchFocus | ScopeSwitchLayout);

    // Setting the texts brings EN_CHANGE, which selects each row's "Measure" radio; the radio
    // pairs are set after them so that the stored choice wins.
    char text[kHostTextSize];
    MeasureText(WithinOneTo(gSettings.startMeasure, measures), text);
    Host_SetControlText(window, kStartRow.edit, text);
    MeasureText(WithinOneTo(gSettings.stopMeasure, measures), text);
    Host_SetControlText(window, kStopRow.edit, text);
    Host_SetControlValue(window, IDC_STAFF_SYSTEM_EDIT, kControlInteger, WithinOneTo(gSettings.staffSystem, systems));

    Host_SetControlValue(window, kStartRow.otherRadio, kControlRadioState, gSettings.startAtLeftmost != 0);
    Host_SetControlValue(window, kStartRow.measureRadio, kControlRadioState, gSettings.startAtLeftmost == 0);
    Host_SetControlValue(window, kStopRow.otherRadio, kControlRadioState, gSettings.stopAtEnd != 0);
    Host_SetControlValue(window, kStopRow.measureRadio, kControlRadioState, gSettings.stopAtEnd == 0);

    TranslateDialogTexts(window);
    FTX_ShowControl(window, IDC_OPTIONS_BUTTON, 0);
}

bool ValidateMeasureRange(HWND window, int16_t* start, int16_t* stop) {
    int16_t measures = MeasureCount();
    // Each flag is stored as soon as its radio is read, before its row is checked.
    int16_t first;
    if (Host_GetControlValue(window, kStartRow.otherRadio, kControlRadioState)) {
        first = static_cast<int16_t>(FTX_LeftmostMeasure());
        gSettings.startAtLeftmost = 1;
    } else {
        gSettings.startAtLeftmost = 0;
        first = MeasureInEdit(window, kStartRow.edit);
        if (first > measures || first < 1) return FailOn(window, kStartRow.edit);
    }
    int16_t last;
    if (Host_GetControlValue(window, kStopRow.otherRadio, kControlRadioState)) {
        last = measures;
        gSettings.stopAtEnd = 1;
    } else {
        gSettings.stopAtEnd = 0;
        last = MeasureInEdit(window, kStopRow.edit);
        if (last > measures || last < 1 || last < first) return FailOn(window, kStopRow.edit);
    }
    *start = first;
    gSettings.startMeasure = first;
    *stop = last;
    gSettings.stopMeasure = last;
    return true;
}

void HandleMeasureSpin(HWND window, int16_t editId, const NMUPDOWN* notification) {
    if (notification->hdr.code != UDN_DELTAPOS) return;
    int16_t value = MeasureInEdit(window, editId);
    if (value <= 0) return;
    // Added in a wide type: in 16 bits a step up from 32767 would wrap to -32768 and be taken
    // for a step below 1. The spin's own position plays no part.
    int64_t moved = static_cast<int64_t>(value) + notification->iDelta;
    int16_t measures = MeasureCount();
    char text[kHostTextSize];
    if (MeasureText(WithinOneTo(moved, measures), text)) Host_SetControlText(window, editId, text);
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
