// A short chamber piece: flute, clarinet, piano (two staves) and cello, 24 measures in six
// systems on two pages. The first two measures are an empty pick-up space and the last one is
// silent, so a full-score Play has something to trim.
#include "sample_document.h"

namespace testbed {

void BuildSampleDocument(Document& doc) {
    doc = Document();
    doc.measureCount = 24;
    const char* names[] = {"Flute", "Clarinet in Bb", "Piano (right)", "Piano (left)", "Violoncello"};
    for (int16_t n = 1; n <= 5; ++n) {
        doc.staves.push_back(Staff{n, names[n - 1]});
        IUEntry entry = {};
        entry.staff = n;
        doc.iuLists[kScoreIUList].push_back(entry);
    }
    for (int16_t m = 3; m <= 23; ++m)
        for (int16_t s = 1; s <= 5; ++s)
            if ((m + s) % 4 != 0) doc.music.insert(std::make_tuple(s, m, 0));
    doc.music.insert(std::make_tuple(int16_t(3), int16_t(12), 1));  // a second voice in the piano

    // Staff set 1: winds; staff set 3: piano.
    doc.iuLists[kFirstStaffSetIUList] = {doc.iuLists[kScoreIUList][0], doc.iuLists[kScoreIUList][1]};
    doc.iuLists[kFirstStaffSetIUList + 2] = {doc.iuLists[kScoreIUList][2], doc.iuLists[kScoreIUList][3]};
    doc.staffSetNames[1] = "Winds";
    doc.staffSetNames[3] = "Piano";

    GroupRecord piano = {};
    piano.firstStaff = 3;
    piano.lastStaff = 4;
    doc.groups[std::make_pair(int16_t(0), int16_t(1))] = piano;
    doc.groupNames[1] = "Piano";

    for (int16_t s = 0; s < 6; ++s) {
        uint16_t list = static_cast<uint16_t>(100 + s);
        doc.iuLists[list] = doc.iuLists[kScoreIUList];
        doc.systems.push_back(StaffSystem{list, static_cast<int16_t>(4 * s + 1), static_cast<int16_t>(4 * s + 4)});
    }
    doc.pages = {Page{1, 3}, Page{4, 6}};
    doc.pageView = true;
    doc.currentPage = 1;
    doc.leftmostMeasure = 1;
}

}  // namespace testbed
