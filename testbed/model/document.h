// The open document as the stand-ins model it: the byte layouts the plug-in reads, the IU lists,
// staves, music, groups, systems, pages and the host's selection. Every stand-in and the importer
// build on it; it knows nothing of them. Test infrastructure only: nothing here is part of the plug-in.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace testbed {

// ---- byte layouts the plug-in reads ----------------------------------------------------------
#pragma pack(push, 1)
struct IUEntry {            // one staff of an IU list
    int16_t staff;
    uint8_t hostData[10];
};
struct GroupRecord {        // detail record keyed by (0, group number)
    int16_t firstStaff;
    int16_t lastStaff;
    uint8_t hostData[26];
};
struct SelectionRegion {    // second area of host ordinal 23
    int16_t iuList;
    int16_t firstSlot;
    int16_t startMeasure;
    uint8_t unused6[6];
    int16_t lastSlot;
    int16_t endMeasure;
    uint8_t unused16[4];
};
struct LayerContentRecord { // what host ordinal 2 hands out
    uint8_t hostData[18];
    int16_t hasMusic;
    uint8_t more[12];
};
struct SystemLayoutInfo {   // filled by the companion's FTX_GetLayoutInfo
    int16_t length;         // 102, set by the caller
    uint8_t bytes2[38];
    int16_t iuList;
    uint8_t bytes42[6];
    int16_t firstMeasure;
    int16_t lastMeasure;
    uint8_t bytes52[50];
};
#pragma pack(pop)
static_assert(sizeof(IUEntry) == 12, "IU entry");
static_assert(sizeof(GroupRecord) == 30, "group record");
static_assert(sizeof(SelectionRegion) == 20, "selection region");
static_assert(offsetof(SelectionRegion, lastSlot) == 12, "selection last slot");
static_assert(offsetof(LayerContentRecord, hasMusic) == 18, "layer content flag");
static_assert(sizeof(SystemLayoutInfo) == 102, "layout info");
static_assert(offsetof(SystemLayoutInfo, iuList) == 40 && offsetof(SystemLayoutInfo, firstMeasure) == 48 &&
                  offsetof(SystemLayoutInfo, lastMeasure) == 50,
              "layout info fields");

const uint32_t kIUEntryTag = 0x6F744955;    // "UIto" in memory
const uint32_t kGroupRecordTag = 0x53444E47; // "GNDS" in memory
const uint16_t kScoreIUList = 0;
const uint16_t kFirstStaffSetIUList = 65500;
const uint16_t kTemporaryIUList = 0xFFF9;
const uint16_t kFirstSystemIUList = 1000;  // the stand-in's numbering of system IU lists

// A staff's entry in an IU list. The host's own bytes are a pattern of the staff's: the plug-in
// copies them and never reads them, so a copy that went astray would show.
inline IUEntry StaffEntry(int16_t staff) {
    IUEntry entry = {};
    entry.staff = staff;
    for (int i = 0; i < 10; ++i) entry.hostData[i] = static_cast<uint8_t>(staff * 16 + i);
    return entry;
}

// ---- the document ------------------------------------------------------------------------------
struct Staff {
    int16_t number;
    std::string name;          // in the system's 8-bit code page, as the host hands it out
    std::string written = "";  // UTF-8 as the score writes it, for the run command's lines; "": name
};
struct StaffSystem {
    uint16_t iuList;
    int16_t firstMeasure;
    int16_t lastMeasure;
};
struct Page {
    int16_t firstSystem;
    int16_t lastSystem;
};
struct Selection {
    bool present = false;
    SelectionRegion region = {};
};

struct Document {
    std::string title;                                          // in UTF-8, as the host shows it; empty: untitled
    int16_t measureCount = 0;
    std::vector<Staff> staves;
    std::map<uint16_t, std::vector<IUEntry>> iuLists;          // list number -> entries by position
    std::set<std::tuple<int16_t, int16_t, int>> music;          // (staff, measure, layer) holding music
    std::set<std::tuple<int16_t, int16_t, int>> noRecord;       // (staff, measure, layer) without a record
    std::map<std::pair<int16_t, int16_t>, GroupRecord> groups; // (first key, group number) -> record
    std::map<int16_t, std::string> groupNames;
    std::map<int16_t, std::string> staffSetNames;               // set number 1..8 -> name
    std::vector<StaffSystem> systems;                           // system k+1 at index k
    std::vector<Page> pages;                                    // page k+1 at index k
    bool pageView = false;
    int16_t currentPage = 1;
    int16_t leftmostMeasure = 1;
    Selection selection;

    const Staff* FindStaff(int16_t number) const {
        for (const Staff& s : staves)
            if (s.number == number) return &s;
        return nullptr;
    }
    const IUEntry* Entry(uint16_t list, int position) const {
        auto it = iuLists.find(list);
        if (it == iuLists.end() || position < 0 || position >= (int)it->second.size()) return nullptr;
        return &it->second[position];
    }
};

}  // namespace testbed
