// The temporary IU list and the lookup of group records.
#include "playback/temporary_iu_list.h"

#include <stdlib.h>

#include "bindings/companion.h"
#include "bindings/host_api.h"
#include "dialog/dialog_controls.h"
#include "dialog/dialog_ids.h"
#include "playback/iu_lists.h"

namespace {

// Callers must pass 0, 1, 2 and so on without a gap, since counting and walking a list end at the
// first position that does not load.
void AppendToTemporary(int32_t position, IUEntry* entry) {
    FTX_SaveOther(IU_ENTRY_TAG, TEMPORARY_IU_LIST, static_cast<uint16_t>(position), entry, sizeof(IUEntry));
}

}  // namespace

// Positions are counted in 32 bits so that a walk over a full 16-bit list still ends.
bool LoadEntry(uint16_t list, int32_t position, IUEntry* entry) {
    if (position > 0xFFFF) return false;
    return FTX_LoadOther(IU_ENTRY_TAG, list, static_cast<uint16_t>(position), entry, sizeof(IUEntry));
}

// A list has no count query: its length is the first position that does not load.
int32_t CountListEntries(uint16_t list) {
    IUEntry scratch;
    int32_t n = 0;
    while (LoadEntry(list, n, &scratch)) ++n;
    return n;
}

bool ReadHostSelection(SelectionRegion* region) {
    // The host fills two more areas around the region; the plug-in reads neither.
    uint8_t first[4];
    uint8_t third[20];
    return Host_GetSelection(first, region, third) != 0;
}

void ClearTemporaryIUList() {
    // Going down from the last position keeps the remaining entries contiguous from 0. For an
    // empty list the walk starts at -1 and deletes nothing.
    for (int32_t position = CountListEntries(TEMPORARY_IU_LIST) - 1; position >= 0; --position)
        FTX_DeleteOther(IU_ENTRY_TAG, TEMPORARY_IU_LIST, static_cast<uint16_t>(position));
}

bool FillFromSelection(int16_t* startMeasure, int16_t* endMeasure) {
    SelectionRegion region;
    if (!ReadHostSelection(&region)) return false;
    ClearTemporaryIUList();
    *startMeasure = region.startMeasure;
    *endMeasure = region.endMeasure;
    int32_t next = 0;
    // Slots count from 1 and the last is included: slots 3 to 5 load positions 2 to 4 and land at
    // 0 to 2. The 32-bit counter lets a last slot of 32767 still end the loop.
    for (int32_t slot = region.firstSlot; slot <= region.lastSlot; ++slot) {
        IUEntry entry;
        if (!LoadEntry(static_cast<uint16_t>(region.iuList), slot - 1, &entry)) {
            // Drops the staves copied so far, so that no partial selection is played. Both
            // measures are already written by now; they count only when the result is true.
            ClearTemporaryIUList();
            return false;
        }
        AppendToTemporary(next++, &entry);
    }
    return true;
}

bool FillFromStaffSystem(int16_t system, int16_t* firstMeasure, int16_t* lastMeasure) {
    ClearTemporaryIUList();
    SystemLayoutInfo info = {};
    info.length = sizeof(SystemLayoutInfo);
    // Only the low 16 bits of the answer count, and 0 means success. The list was emptied above,
    // so a failure leaves it empty.
    if (static_cast<int16_t>(FTX_GetLayoutInfo(system, &info, 0)) != 0) return false;
    IUEntry entry;
    for (int32_t position = 0; LoadEntry(static_cast<uint16_t>(info.iuList), position, &entry); ++position)
        AppendToTemporary(position, &entry);
    *firstMeasure = info.firstMeasure;
    *lastMeasure = info.lastMeasure;
    return true;
}

bool FillFromGroup(int16_t group) {
    GroupRecord record;
    if (!FTX_LoadDetail(GROUP_RECORD_TAG, 0, group, &record, sizeof(GroupRecord))) return false;
    ClearTemporaryIUList();
    bool copying = false;
    int32_t next = 0;
    IUEntry entry;
    for (int32_t position = 0; LoadEntry(SCORE_IU_LIST, position, &entry); ++position) {
        // Staff numbers need not rise in score order, so the ends are matched by equality: with
        // staves 1, 4, 2, 3 and a group from 4 to 3, staves 4, 2 and 3 are copied. Appending
        // before the break includes the last staff, and copies a one-staff group once.
        if (entry.staff == record.firstStaff) copying = true;
        if (copying) AppendToTemporary(next++, &entry);
        if (entry.staff == record.lastStaff) break;
    }
    return true;
}

bool FillFromSpecificStaves(HWND dialog, int16_t count) {
    ClearTemporaryIUList();
    if (count <= 0) return true;
    int32_t* rows = static_cast<int32_t*>(calloc(count, sizeof(int32_t)));
    if (!rows) return false;
    ListSelectedRows(dialog, IDC_SPECIFIC_LIST, count, rows);
    for (int32_t i = 0; i < count; ++i) {
        IUEntry entry;
        // A row number serves as the position in the score list: rows 0 and 3 copy the first and
        // fourth staves to positions 0 and 1.
        if (!LoadEntry(SCORE_IU_LIST, static_cast<uint16_t>(rows[i]), &entry)) {
            free(rows);
            ClearTemporaryIUList();
            return false;
        }
        AppendToTemporary(i, &entry);
    }
    free(rows);
    return true;
}

int16_t NthGroupNumber(int16_t n) {
    GroupIterationKey key = {};
    uint8_t record[sizeof(GroupRecord)];
    // The key carries the walk from call to call, so n calls leave it at the n-th record. One
    // whose first key is not 0 gives 0 below, as FillFromGroup loads groups under first key 0.
    for (int16_t i = 0; i < n; ++i) {
        if (Host_NextDetail(GROUP_RECORD_TAG, &key.firstKey, record, sizeof(record)) == 0) return 0;
    }
    if (n <= 0 || key.firstKey != 0) return 0;
    return key.group;
}
