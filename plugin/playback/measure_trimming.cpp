// Empty-measure trimming with its progress in the host's status bar.
#include "playback/measure_trimming.h"

#include <windows.h>
#include <string.h>

#include "bindings/host_api.h"
#include "playback/status_bar.h"
#include "playback/temporary_iu_list.h"

namespace {

const char kFirstLabel[] = "Adjusting first measure.";
const char kLastLabel[] = "Adjusting last measure.";
const size_t kLayerFlagOffset = 18;  // nonzero 16-bit value: the layer holds music
const int16_t kLayerCount = 4;

// The slots a scan tests: the staff's own, or every slot of the list.
struct ScanSlots {
    int32_t first;
    int32_t last;
};

// Staff 0 stands for the whole list, any other number for the one slot that staff has in it. Slots
// count from 1, so five entries give 1 to 5; an empty list gives 1 to 0, and the scan then finds
// no music.
ScanSlots SlotsToScan(int16_t staff, uint16_t iuList) {
    if (staff != 0) {
        int16_t slot = Host_SlotInList(staff, iuList);
        return ScanSlots{slot, slot};
    }
    return ScanSlots{1, CountListEntries(iuList)};
}

bool MeasureHasMusic(int32_t measure, const ScanSlots& slots, uint16_t iuList, const char* label) {
    for (int32_t slot = slots.first; slot <= slots.last; ++slot)
        if (!MeasureIsEmpty(iuList, static_cast<int16_t>(slot), static_cast<int16_t>(measure), label)) return true;
    return false;
}

// The save has to come first, because it reads the text on display; after the show it would keep
// the label instead of the host's own text.
void ShowLabel(const char* label) {
    StatusBarText(StatusSave, nullptr);
    StatusBarText(StatusShow, label);
}

}  // namespace

bool MeasureIsEmpty(uint16_t iuList, int16_t slot, int16_t measure, const char* label) {
    char progress[100];
    wsprintfA(progress, "%s Measure = %d", label, measure);
    StatusBarText(StatusShow, progress);
    for (int16_t layer = 0; layer < kLayerCount; ++layer) {
        void* record = Host_LoadLayerContent(iuList, slot, measure, layer, 0);
        if (!record) return true;
        int16_t hasMusic;
        // The flag is copied out so that the record can be released before the test, and the
        // return below leaves nothing held.
        memcpy(&hasMusic, static_cast<const char*>(record) + kLayerFlagOffset, sizeof(hasMusic));
        Host_ReleaseRecord(record);
        if (hasMusic != 0) return false;
    }
    return true;
}

// Walks up to the first measure where a scanned slot has music. For 3 to 10 with music first in 5,
// start becomes 5; with none it becomes 11, past stop.
void AdjustFirstMeasure(int32_t* start, int32_t stop, int16_t staff, uint16_t iuList) {
    ShowLabel(kFirstLabel);
    ScanSlots slots = SlotsToScan(staff, iuList);
    for (int32_t measure = *start; measure <= stop; ++measure) {
        if (MeasureHasMusic(measure, slots, iuList, kFirstLabel)) {
            *start = measure;
            StatusBarText(StatusRestore, nullptr);
            return;
        }
    }
    *start = stop + 1;
    StatusBarText(StatusRestore, nullptr);
}

// Walks down instead. When start already lies past stop the loop does not run: start 11 and stop
// 10 leave stop at 10, so the range stays empty.
void AdjustLastMeasure(int32_t* stop, int32_t start, int16_t staff, uint16_t iuList) {
    ShowLabel(kLastLabel);
    ScanSlots slots = SlotsToScan(staff, iuList);
    for (int32_t measure = *stop; measure >= start; --measure) {
        if (MeasureHasMusic(measure, slots, iuList, kLastLabel)) {
            *stop = measure;
            StatusBarText(StatusRestore, nullptr);
            return;
        }
    }
    *stop = start - 1;
    StatusBarText(StatusRestore, nullptr);
}
