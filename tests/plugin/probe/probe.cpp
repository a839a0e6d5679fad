// Test-only exports over the plug-in's own code (bindings, shared dialog operations), so tests can call the wrappers with
// values the plug-in's dialog would never pass and see the cells the companion receives.
#include "bindings/companion.h"
#include "dialog/dialog_controls.h"
#include "dialog/measure_range.h"
#include "bindings/fennix_bindings.h"
#include "playback/measure_trimming.h"
#include "playback/play_request.h"
#include "playback/status_bar.h"
#include "playback/temporary_iu_list.h"
#include "shell/settings.h"
#include "texts/text_tables.h"

extern "C" {
FennixBindings* __stdcall Probe_Bindings(void) { return &gFennix; }
int32_t __stdcall Probe_HandShakeStep(int32_t requested, int32_t second) { return HandShakeStep(requested, second); }
int32_t __stdcall Probe_CountItems(int32_t kind) { return FTX_CountItems(kind); }
int32_t __stdcall Probe_ShowControl(HWND dialog, int32_t control, int32_t show) {
    return FTX_ShowControl(dialog, control, show);
}
int32_t __stdcall Probe_LoadOther(uint32_t tag, int32_t list, int32_t position, void* buffer, int32_t size) {
    return FTX_LoadOther(tag, list, position, buffer, size);
}
int32_t __stdcall Probe_IsPageView(void) { return FTX_IsPageView(); }
const char* __stdcall Probe_TranslateID(int32_t word, int32_t a, int32_t b, int32_t c) {
    return FTX_TranslateID(word, a, b, c);
}
const char* __stdcall Probe_TranslateWord(const char* word, int32_t a, int32_t b, int32_t c, int32_t d) {
    return FTX_TranslateWord(word, a, b, c, d);
}
const char* __stdcall Probe_TranslateFromTable(const void* table, int32_t pairs, int32_t a, int32_t b, int32_t c) {
    return FTX_TranslateFromTable(table, pairs, a, b, c);
}
int32_t __stdcall Probe_PrintfTwo(const char* format, int32_t a, int32_t b) { return FTX_printfOutput(format, a, b); }
int32_t __stdcall Probe_PrintfText(const char* format, const char* text) { return FTX_printfOutput(format, text); }
int32_t __stdcall Probe_ErrorBeep(void) { return FTX_ErrorBeep(); }
// The dialog's spin range operation, with bounds the dialog itself never passes.
LRESULT __stdcall Probe_SetSpinRange(HWND window, int16_t id, int16_t lower, int16_t upper) {
    return SetSpinRange(window, id, lower, upper);
}
// The tables that only the list fills and the staff-system information show.
const TextTableEntry* __stdcall Probe_TextTable(int32_t which) {
    const TextTableEntry* const tables[] = {NoStaffSetsText, NoGroupsText, SystemRangeErrorText, PageSystemRangeText,
                                            DocumentSystemCountText};
    return which >= 0 && which < 5 ? tables[which] : nullptr;
}
// The playback run's pieces, with the settings a test chooses instead of a dialog's.
void __stdcall Probe_PlayRequest(HWND window, const PlaybackSettings* settings) {
    gSettings = *settings;
    PlayRequest(window);
}
void __stdcall Probe_RunPlayback(HWND window, int16_t start, int16_t stop, int16_t staff, uint16_t list) {
    RunPlayback(window, start, stop, staff, list);
}
int32_t __stdcall Probe_AdjustFirstMeasure(int32_t start, int32_t stop, int16_t staff, uint16_t list) {
    AdjustFirstMeasure(&start, stop, staff, list);
    return start;
}
int32_t __stdcall Probe_AdjustLastMeasure(int32_t stop, int32_t start, int16_t staff, uint16_t list) {
    AdjustLastMeasure(&stop, start, staff, list);
    return stop;
}
int16_t __stdcall Probe_StatusBarText(int8_t operation, char* text) { return StatusBarText(operation, text); }
const char* __stdcall Probe_SavedStatusText(void) { return SavedStatusText(); }
void __stdcall Probe_ClearTemporaryIUList(void) { ClearTemporaryIUList(); }
int32_t __stdcall Probe_FillFromSelection(int16_t* start, int16_t* end) { return FillFromSelection(start, end); }
int32_t __stdcall Probe_FillFromStaffSystem(int16_t system, int16_t* first, int16_t* last) {
    return FillFromStaffSystem(system, first, last);
}
int32_t __stdcall Probe_FillFromGroup(int16_t group) { return FillFromGroup(group); }
int32_t __stdcall Probe_FillFromSpecificStaves(HWND dialog, int16_t count) {
    return FillFromSpecificStaves(dialog, count);
}
int16_t __stdcall Probe_NthGroupNumber(int16_t n) { return NthGroupNumber(n); }
// The range validation, which only the play request calls, on any dialog; it writes the probe's
// own copy of the settings.
int32_t __stdcall Probe_ValidateMeasureRange(HWND window, int16_t* start, int16_t* stop) {
    return ValidateMeasureRange(window, start, stop);
}
PlaybackSettings* __stdcall Probe_Settings(void) { return &gSettings; }
}
