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
    RunPlayback(window, start, stop, 0, TEMPORARY_IU_LIST);
    ClearTemporaryIUList();
}

void PlaySingleStaff(HWND window, int16_t start, int16_t stop) {
    IUEntry entry;
    uint16_t position = static_cast<uint16_t>(gSettings.singleStaff - 1);
    if (!LoadEntry(SCORE_IU_LIST, position, &entry)) return;
    RunPlayback(window, start, stop, entry.staff, SCORE_IU_LIST);
}

}  // namespace

void PlayRequest(HWND window) {
    int16_t scope = gSettings.scope;
    if (scope < FullScore || scope > SpecificStaves) return;

    int16_t start = 0, stop = 0;
    if (scope == SelectedMeasures) {
        if (FillFromSelection(&start, &stop)) PlayTemporaryList(window, start, stop);
        return;
    }
    if (scope == StaffSystem) {
        if (FillFromStaffSystem(gSettings.staffSystem, &start, &stop)) PlayTemporaryList(window, start, stop);
        return;
    }

    if (!ValidateMeasureRange(window, &start, &stop)) return;
    switch (scope) {
    case FullScore:
        RunPlayback(window, start, stop, 0, SCORE_IU_LIST);
        break;
    case StaffSet:
        RunPlayback(window, start, stop, 0, ListOfStaffSet(gSettings.staffSet));
        break;
    case SingleStaff:
        PlaySingleStaff(window, start, stop);
        break;
    case Group:
        if (FillFromGroup(gSettings.group)) PlayTemporaryList(window, start, stop);
        break;
    case SpecificStaves:
        if (FillFromSpecificStaves(window, gSettings.specificCount)) PlayTemporaryList(window, start, stop);
        break;
    }
}

void RunPlayback(HWND window, int16_t start, int16_t stop, int16_t staff, uint16_t iuList) {
    ShowWindow(window, SW_HIDE);
    if (stop == 0) stop = MeasureCount();
    int32_t first = start, last = stop;
    AdjustFirstMeasure(&first, last, staff, iuList);
    AdjustLastMeasure(&last, first, staff, iuList);
    // Both ends are then measures of the range, so they fit the host's 16 bits.
    if (first <= last)
        Host_PlayMeasures(static_cast<int16_t>(first), static_cast<int16_t>(last), staff, iuList);
    ShowWindow(window, SW_SHOWNORMAL);
}
