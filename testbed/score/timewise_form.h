// The timewise form, read as its partwise twin: each of a timewise score's measures holds parts
// where a partwise part holds measures, and a part in a measure holds what a measure in a part
// does. So the path names the two by what they hold, and every row below them is the same; each
// part's place is kept from one of its measures to the next. Internal to the score room.
#pragma once
#include <stddef.h>

#include <string>
#include <vector>

#include "score/score_reading.h"
#include "score/xml_walk.h"

namespace testbed {

class TimewiseForm {
public:
    // Takes the root element: false when it is no MusicXML score of either form.
    bool TakeRoot(const ElementName& name);
    bool On() const { return timewise_; }
    // The name the path gives an element that opens `depth` deep (the root at 0).
    const std::wstring& Role(const ElementName& name, size_t depth) const;
    // The place where the part's last measure left it, as a measure of it begins.
    void Resume(size_t part, PartPlace* place);
    // The place the part's measure ends at, for its next measure.
    void Keep(size_t part, const PartPlace& place);

private:
    bool timewise_ = false;
    std::vector<PartPlace> places_;  // by part
};

}  // namespace testbed
