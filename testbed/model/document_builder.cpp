// The builder's steps, each a plain change to the document, so that a fixture reads as the situation.
#include "model/document_builder.h"

#include <algorithm>

namespace testbed {

namespace {
// Fills doc_ one step at a time, each step returning the builder so that calls chain. Staves and
// StaffSetOf replace the list they name, Music and NoRecord insert into sets, so a repeat changes
// nothing, and SystemOf and Page append, so their call order gives the numbers. Steps store the
// numbers they are given without looking them up in the document.
bool SameStaff(const IUEntry& a, const IUEntry& b) { return a.staff == b.staff; }
}  // namespace

// A second call replaces the staves and the score's list but leaves music, groups and other lists
// alone; a count of 0 leaves both empty.
DocumentBuilder& DocumentBuilder::Staves(int count) {
    doc_.staves.clear();
    std::vector<IUEntry>& score = doc_.iuLists[kScoreIUList];
    score.clear();
    for (int n = 1; n <= count; ++n) {  // an int16_t would wrap before passing 32767
        doc_.staves.push_back(Staff{static_cast<int16_t>(n), "Staff " + std::to_string(n)});
        score.push_back(StaffEntry(static_cast<int16_t>(n)));
    }
    return *this;
}

DocumentBuilder& DocumentBuilder::Music(int16_t staff, int16_t measure, int layer) {
    doc_.music.insert(std::make_tuple(staff, measure, layer));
    return *this;
}

DocumentBuilder& DocumentBuilder::MusicRange(int16_t staff, int16_t first, int16_t last) {
    // Both ends count. The int counter lets a last measure of 32767 end the loop.
    for (int m = first; m <= last; ++m) Music(staff, static_cast<int16_t>(m));
    return *this;
}

DocumentBuilder& DocumentBuilder::NoRecord(int16_t staff, int16_t measure, int layer) {
    doc_.noRecord.insert(std::make_tuple(staff, measure, layer));
    return *this;
}

DocumentBuilder& DocumentBuilder::StaffSetOf(int16_t set, const std::vector<int16_t>& staves,
                                             const std::string& name) {
    // Set 1 is list 65500, set 2 is 65501.
    std::vector<IUEntry>& list = doc_.iuLists[static_cast<uint16_t>(kFirstStaffSetIUList + set - 1)];
    list.clear();
    for (int16_t staff : staves) list.push_back(StaffEntry(staff));
    // An empty name keeps the one the set already had.
    if (!name.empty()) doc_.staffSetNames[set] = name;
    return *this;
}

DocumentBuilder& DocumentBuilder::Group(int16_t number, int16_t firstStaff, int16_t lastStaff, const std::string& name,
                                        int16_t firstKey) {
    GroupRecord record = {};
    record.firstStaff = firstStaff;
    record.lastStaff = lastStaff;
    // Records are keyed by first key and number but names by number alone, so groups sharing a
    // number share a name.
    doc_.groups[std::make_pair(firstKey, number)] = record;
    if (!name.empty()) doc_.groupNames[number] = name;
    return *this;
}

// Systems with the same staves share one list, as a score's systems mostly do, so that a layout
// grows with its staves plus its systems.
DocumentBuilder& DocumentBuilder::SystemOf(int16_t firstMeasure, int16_t lastMeasure,
                                           const std::vector<int16_t>& staves) {
    std::vector<IUEntry> entries;
    for (int16_t staff : staves) entries.push_back(StaffEntry(staff));
    uint16_t list = kFirstSystemIUList;
    // Stops at a list with the same staves in the same order, else at the first free number:
    // staves 1-2, then 1-3, then 1-2 give lists 1000, 1001, 1000.
    for (; doc_.iuLists.count(list); ++list) {
        const std::vector<IUEntry>& known = doc_.iuLists[list];
        if (known.size() == entries.size() && std::equal(known.begin(), known.end(), entries.begin(), SameStaff)) break;
    }
    doc_.iuLists[list] = entries;
    doc_.systems.push_back(StaffSystem{list, firstMeasure, lastMeasure});
    return *this;
}

DocumentBuilder& DocumentBuilder::Page(int16_t firstSystem, int16_t lastSystem) {
    // Qualified because the plain name means this method here.
    doc_.pages.push_back(testbed::Page{firstSystem, lastSystem});
    return *this;
}

DocumentBuilder& DocumentBuilder::PageView(int16_t currentPage) {
    doc_.pageView = true;
    doc_.currentPage = currentPage;
    return *this;
}

DocumentBuilder& DocumentBuilder::Selection(int16_t firstSlot, int16_t lastSlot, int16_t startMeasure,
                                            int16_t endMeasure, uint16_t iuList) {
    doc_.selection.present = true;
    // Clears what an earlier selection left, the unused bytes included.
    doc_.selection.region = SelectionRegion();
    // The field is signed: 65500 is kept as -36, the same 16 bits.
    doc_.selection.region.iuList = static_cast<int16_t>(iuList);
    doc_.selection.region.firstSlot = firstSlot;
    doc_.selection.region.lastSlot = lastSlot;
    doc_.selection.region.startMeasure = startMeasure;
    doc_.selection.region.endMeasure = endMeasure;
    return *this;
}

}  // namespace testbed
