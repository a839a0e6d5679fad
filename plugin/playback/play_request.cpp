// The play request and the playback run.
#include "playback/play_request.h"

#include "bindings/host_api.h"
#include "dialog/measure_range.h"
#include "dialog/scope_modes.h"
#include "playback/iu_lists.h"
#include "playback/measure_trimming.h"
#include "playback/temporary_iu_list.h"
#include "shell/settings.h"

namespace {

// The scopes whose staves are copied into the temporary list for the run.
void PlayTemporaryList(HWND window, int16_t start, int16_t stop) {
    // Trimming and playing both get the list by its number, so it is emptied only after the run.
    // Staff 0 makes them take every staff in it.
    RunPlayback(window, start, stop, 0, TEMPORARY_IU_LIST);
    ClearTemporaryIUList();
}

}  // namespace

void PlayRequest(HWND window) {
    const ScopeMode* mode = ScopeModeOf(gSettings.scope);
    if (!mode) return;
    int16_t start = 0, stop = 0;
    // A range that fails validation ends the request before the dialog is hidden. Scopes without
    // the range skip the check and pass 0 and 0.
    if ((mode->shows & kShowMeasureRange) && !ValidateMeasureRange(window, &start, &stop)) return;
    mode->play(window, start, stop);
}

void PlayFullScore(HWND window, int16_t start, int16_t stop) { RunPlayback(window, start, stop, 0, SCORE_IU_LIST); }

void PlayStaffSet(HWND window, int16_t start, int16_t stop) {
    RunPlayback(window, start, stop, 0, ListOfStaffSet(gSettings.staffSet));
}

void PlaySelectedMeasures(HWND window, int16_t, int16_t) {
    int16_t start = 0, stop = 0;
    if (FillFromSelection(&start, &stop)) PlayTemporaryList(window, start, stop);
}

void PlaySingleStaff(HWND window, int16_t start, int16_t stop) {
    IUEntry entry;
    // The setting is a slot counted from 1, while list positions count from 0: slot 3 loads
    // position 2.
    uint16_t position = static_cast<uint16_t>(gSettings.singleStaff - 1);
    if (!LoadEntry(SCORE_IU_LIST, position, &entry)) return;
    RunPlayback(window, start, stop, entry.staff, SCORE_IU_LIST);
}

void PlayGroup(HWND window, int16_t start, int16_t stop) {
    if (FillFromGroup(gSettings.group)) PlayTemporaryList(window, start, stop);
}

void PlayStaffSystem(HWND window, int16_t, int16_t) {
    int16_t start = 0, stop = 0;
    if (FillFromStaffSystem(gSettings.staffSystem, &start, &stop)) PlayTemporaryList(window, start, stop);
}

void PlaySpecificStaves(HWND window, int16_t start, int16_t stop) {
    // A count of 0 still fills successfully, with an empty list; trimming then has no slot to
    // scan, so nothing is played.
    if (FillFromSpecificStaves(window, gSettings.specificCount)) PlayTemporaryList(window, start, stop);
}

void RunPlayback(HWND window, int16_t start, int16_t stop, int16_t staff, uint16_t iuList) {
    ShowWindow(window, SW_HIDE);
    // Must precede the trimming, which would take 0 as a real last measure: 1 to 0 in a 40-measure
    // piece becomes 1 to 40.
    if (stop == 0) stop = MeasureCount();
    int32_t first = start, last = stop;
    AdjustFirstMeasure(&first, last, staff, iuList);
    // Takes the start already trimmed, so a range without music is not scanned twice: 3 to 10
    // becomes 11 to 10, and the test below plays nothing.
    AdjustLastMeasure(&last, first, staff, iuList);
    // Both ends are then measures of the range, so they fit the host's 16 bits.
    if (first <= last)
        Host_PlayMeasures(static_cast<int16_t>(first), static_cast<int16_t>(last), staff, iuList);
    ShowWindow(window, SW_SHOWNORMAL);
}
