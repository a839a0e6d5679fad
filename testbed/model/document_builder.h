// Builds stand-in documents so that a test reads like the situation it sets up:
//   DocumentBuilder(Doc()).Staves(4).Measures(40).Music(2, 5, 3);
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "model/document.h"

namespace testbed {

class DocumentBuilder {
public:
    explicit DocumentBuilder(Document& document) : doc_(document) {}

    // Staves 1..count, named "Staff 1".., all in the score IU list in that order.
    DocumentBuilder& Staves(int count);
    DocumentBuilder& Measures(int16_t count) { doc_.measureCount = count; return *this; }
    // The staff holds music in that layer (0..3) of the measure.
    DocumentBuilder& Music(int16_t staff, int16_t measure, int layer = 0);
    // Music on the staff in every measure from first to last, layer 0.
    DocumentBuilder& MusicRange(int16_t staff, int16_t first, int16_t last);
    // The host has no layer record at all for that staff, measure and layer.
    DocumentBuilder& NoRecord(int16_t staff, int16_t measure, int layer);
    // Staff set 1..8 with its staves in the given order.
    DocumentBuilder& StaffSet(int16_t set, std::initializer_list<int16_t> staves, const std::string& name = "") {
        return StaffSetOf(set, std::vector<int16_t>(staves), name);
    }
    DocumentBuilder& StaffSetOf(int16_t set, const std::vector<int16_t>& staves, const std::string& name = "");
    DocumentBuilder& Group(int16_t number, int16_t firstStaff, int16_t lastStaff, const std::string& name = "",
                           int16_t firstKey = 0);
    // The next staff system: its measures and its staves, in its own IU list.
    DocumentBuilder& System(int16_t firstMeasure, int16_t lastMeasure, std::initializer_list<int16_t> staves) {
        return SystemOf(firstMeasure, lastMeasure, std::vector<int16_t>(staves));
    }
    DocumentBuilder& SystemOf(int16_t firstMeasure, int16_t lastMeasure, const std::vector<int16_t>& staves);
    DocumentBuilder& Page(int16_t firstSystem, int16_t lastSystem);
    DocumentBuilder& PageView(int16_t currentPage);
    DocumentBuilder& ScrollView() { doc_.pageView = false; return *this; }
    DocumentBuilder& Leftmost(int16_t measure) { doc_.leftmostMeasure = measure; return *this; }
    // The host's selection: slots of the score IU list and a measure range.
    DocumentBuilder& Selection(int16_t firstSlot, int16_t lastSlot, int16_t startMeasure, int16_t endMeasure,
                               uint16_t iuList = kScoreIUList);

private:
    Document& doc_;
};

}  // namespace testbed
