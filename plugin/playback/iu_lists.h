// IU lists: the host's ordered lists of staves, addressed by a 16-bit list number, and the
// records the plug-in reads and writes through the companion library. The layouts are the
// host's, byte for byte.
#pragma once
#include <stddef.h>
#include <stdint.h>

const uint16_t SCORE_IU_LIST = 0;                 // every staff of the score, in score order
const uint16_t FIRST_STAFF_SET_IU_LIST = 65500;   // staff set 1
const uint16_t LAST_STAFF_SET_IU_LIST = 65507;    // staff set 8
const uint16_t TEMPORARY_IU_LIST = 0xFFF9;        // filled for one playback, emptied after it

const uint32_t IU_ENTRY_TAG = 0x6F744955;         // "UIto" in memory
const uint32_t GROUP_RECORD_TAG = 0x53444E47;     // "GNDS" in memory

// Set numbers and list numbers convert in 16-bit unsigned arithmetic: set 1 is list 65500.
inline uint16_t StaffSetOfList(uint16_t list) { return static_cast<uint16_t>(list + 37); }
inline uint16_t ListOfStaffSet(int16_t set) { return static_cast<uint16_t>(set - 37); }

#pragma pack(push, 1)
// One staff of an IU list; a staff's slot is its position + 1.
struct IUEntry {
    int16_t staff;          // staff number
    uint8_t hostData[10];   // copied unchanged, never interpreted
};
// A staff group, a detail record keyed by 0 and the group number.
struct GroupRecord {
    int16_t firstStaff;
    int16_t lastStaff;
    uint8_t hostData[26];
};
// The second of the three areas host ordinal 23 fills.
struct SelectionRegion {
    int16_t iuList;
    int16_t firstSlot;      // from 1
    int16_t startMeasure;
    uint8_t unread6[6];
    int16_t lastSlot;       // inclusive
    int16_t endMeasure;
    uint8_t unread16[4];
};
// What FTX_GetLayoutInfo fills for one staff system; the caller sets the length.
struct SystemLayoutInfo {
    int16_t length;         // 102
    uint8_t unread2[38];
    int16_t iuList;
    uint8_t unread42[6];
    int16_t firstMeasure;
    int16_t lastMeasure;
    uint8_t unread52[50];
};
// The host's key of ordinal 14's walk over detail records; all zero before the first call.
struct GroupIterationKey {
    int16_t firstKey;
    int16_t group;
    int16_t unread;
};
#pragma pack(pop)

static_assert(sizeof(IUEntry) == 12, "IU entry");
static_assert(offsetof(IUEntry, staff) == 0, "IU entry staff");
static_assert(sizeof(GroupRecord) == 30, "group record");
static_assert(offsetof(GroupRecord, firstStaff) == 0 && offsetof(GroupRecord, lastStaff) == 2, "group record staves");
static_assert(sizeof(SelectionRegion) == 20, "selection region");
static_assert(offsetof(SelectionRegion, iuList) == 0 && offsetof(SelectionRegion, firstSlot) == 2 &&
                  offsetof(SelectionRegion, startMeasure) == 4 && offsetof(SelectionRegion, lastSlot) == 12 &&
                  offsetof(SelectionRegion, endMeasure) == 14,
              "selection region fields");
static_assert(sizeof(SystemLayoutInfo) == 102, "layout info");
static_assert(offsetof(SystemLayoutInfo, iuList) == 40 && offsetof(SystemLayoutInfo, firstMeasure) == 48 &&
                  offsetof(SystemLayoutInfo, lastMeasure) == 50,
              "layout info fields");
static_assert(sizeof(GroupIterationKey) == 6, "three 16-bit keys");
