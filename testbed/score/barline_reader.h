// Barlines and repeats: the repeat signs and endings of a <barline>, and the segno, coda, da capo,
// dal segno, to coda, fine and forward repeat a <sound> states, with the passes its time-only
// takes its jumps on, into the flow of their measure.
// Internal to the score room.
#pragma once
#include <vector>

#include "score/raw_score.h"
#include "score/score_reading.h"
#include "score/xml_walk.h"

namespace testbed {

class BarlineReader {
public:
    explicit BarlineReader(Reading& reading) : reading_(reading) {}

    // Starts: a <barline>, a child of it.
    void BeginBarline(const ElementName&, const std::vector<Attribute>& attributes);
    void BarlineMark(const ElementName& name, const std::vector<Attribute>& attributes);
    // Ends.
    void BarStyle(const ElementName&, const std::wstring& text);
    // The repeats and jumps of a <sound> anywhere in a measure.
    void Sound(const std::vector<Attribute>& attributes);

private:
    RawFlow& Flow() { return reading_.score.flow[reading_.Measure()]; }
    // The flow of the measure the barline being read ends: a left barline ends the one before.
    RawFlow* EndedFlow();

    Reading& reading_;
    bool left_ = false;  // the barline being read stands at its measure's start
};

}  // namespace testbed
