#include "score/score_reading.h"

#include <algorithm>

#include "score/musicxml_values.h"

namespace testbed {

bool Reading::Within(const wchar_t* name) const { return std::find(path.begin(), path.end(), name) != path.end(); }

void Reading::Fail(const std::string& reason) {
    failure = reason;
    stopped = true;
}

bool Reading::PitchValue(const ElementName& element, const std::wstring& text, double* value) {
    std::string refusal;
    if (PitchNumber(element, text, value, &refusal)) return true;
    Fail(refusal);
    failureAtLine = true;
    return false;
}

bool Reading::Charge(size_t bytes) {
    if (charge_.Add(bytes, &failure)) return true;
    stopped = true;
    return false;
}

bool Reading::AddStaves(int more) {
    if (charge_.AddStaves(more, Part().name.size(), &failure)) return true;
    stopped = true;
    return false;
}

// The part list names each part once and the body gives its measures; a part the list names
// twice is two parts, and a body part the list forgot is one of its own.
size_t Reading::PartById(const std::wstring& id, bool listing) {
    PartsWithId& same = byId_[id];
    if (listing ? same.firstUnlisted < same.parts.size() : !same.parts.empty()) {
        size_t found = same.parts[listing ? same.firstUnlisted++ : 0];
        score.parts[found].listed = score.parts[found].listed || listing;
        return found;
    }
    RawPart fresh;
    fresh.id = id;
    fresh.listed = listing;
    score.parts.push_back(fresh);
    same.parts.push_back(score.parts.size() - 1);
    if (listing) same.firstUnlisted = same.parts.size();
    part = score.parts.size() - 1;
    if (Charge(sizeof(RawPart) + id.size() * sizeof(wchar_t))) AddStaves(1);
    return score.parts.size() - 1;
}

}  // namespace testbed
