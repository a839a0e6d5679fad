/*
 * Renames the outer levels of a timewise path to partwise ones and stores each part's place
 * between measures. TakeRoot must come first, since it sets the flag Role tests.
 */
#include "score/timewise_form.h"

namespace testbed {

namespace {

const std::wstring kPartwiseRoot = L"score-partwise", kPartRole = L"part", kMeasureRole = L"measure";

}  // namespace

bool TimewiseForm::TakeRoot(const ElementName& name) {
    timewise_ = name == L"score-timewise";
    return timewise_ || name == L"score-partwise";
}

// The result may refer to the caller's name, so it must not outlive it.
const std::wstring& TimewiseForm::Role(const ElementName& name, size_t depth) const {
    if (timewise_ && depth == 0) return kPartwiseRoot;
    if (timewise_ && depth == 1 && name == L"measure") return kPartRole;
    if (timewise_ && depth == 2 && name == L"part") return kMeasureRole;
    return name;
}

// A part not met before gets a default place: position 0, divisions 1.
void TimewiseForm::Resume(size_t part, PartPlace* place) {
    if (places_.size() <= part) places_.resize(part + 1);
    *place = places_[part];
}

void TimewiseForm::Keep(size_t part, const PartPlace& place) {
    if (part < places_.size()) places_[part] = place;
}

}  // namespace testbed
