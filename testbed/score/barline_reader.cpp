/*
 * Turns barline and sound elements into the repeat, ending and jump fields of the current
 * measure's flow record, or of the one before it. The barline's start must come first: it stores
 * which side of the measure the barline stands on, and the style and fermata handlers then use
 * that through EndedFlow to choose the record. Repeat signs and endings go to the measure they are
 * written in, whichever side that is.
 */
#include "score/barline_reader.h"

#include <algorithm>

#include "score/musicxml_values.h"

namespace testbed {

void BarlineReader::BeginBarline(const ElementName&, const std::vector<Attribute>& attributes) {
    left_ = ValueOf(attributes, L"location") == L"left";
}

// Null when there is no measure to mark: outside a measure, or at a left barline of measure 1,
// which has none before it. A left barline of measure 5 gives the flow of measure 4.
RawFlow* BarlineReader::EndedFlow() {
    if (!reading_.InMeasure()) return nullptr;
    if (!left_) return &Flow();
    return reading_.Measure() > 1 ? &reading_.score.flow[reading_.Measure() - 1] : nullptr;
}

void BarlineReader::BarStyle(const ElementName&, const std::wstring& text) {
    std::wstring style = Collapse(text);
    RawFlow* ended = EndedFlow();
    if (ended && (style == L"light-light" || style == L"light-heavy" || style == L"heavy-light" || style == L"heavy-heavy"))
        ended->doubleBarAtEnd = true;
}

void BarlineReader::BarlineMark(const ElementName& name, const std::vector<Attribute>& attributes) {
    if (!reading_.InMeasure()) return;
    if (name == L"fermata") {
        if (RawFlow* ended = EndedFlow()) ended->fermataAtEnd = true;
        return;
    }
    RawFlow& flow = Flow();
    const std::wstring* direction = Find(attributes, L"direction");
    const std::wstring* type = Find(attributes, L"type");
    if (name == L"repeat" && direction && *direction == L"forward") flow.forward = true;
    if (name == L"repeat" && direction && *direction == L"backward") {
        const std::wstring* times = Find(attributes, L"times");
        double n = times ? Number(*times) : 2;
        // Times of 3 gives 3; a missing, unreadable or out-of-range count gives 2. The bound keeps
        // the cast within int, and of several backward repeats in one measure the largest count
        // stays.
        flow.backward = std::max(flow.backward, n >= 1 && n <= 1e6 ? static_cast<int>(n) : 2);
        if (IsYes(attributes, L"after-jump")) flow.backwardAfterJump = true;
    }
    if (name == L"ending" && type && *type == L"start") {
        // The first start in a measure keeps its numbers, while the last stop replaces earlier
        // ones.
        if (!flow.endingStart) flow.endingNumbers = ValueOf(attributes, L"number");
        flow.endingStart = true;
    }
    if (name == L"ending" && type && (*type == L"stop" || *type == L"discontinue")) {
        flow.endingEnd = true;
        flow.endingStopNumbers = ValueOf(attributes, L"number");
    }
}

void BarlineReader::Sound(const std::vector<Attribute>& attributes) {
    RawFlow& flow = Flow();
    auto Named = [&](const wchar_t* name, bool* present, std::wstring* value) {
        const std::wstring* v = Find(attributes, name);
        if (!v) return;
        *present = true;
        *value = *v;
    };
    Named(L"segno", &flow.segno, &flow.segnoName);
    Named(L"coda", &flow.coda, &flow.codaName);
    Named(L"dalsegno", &flow.dalsegno, &flow.dalsegnoName);
    Named(L"tocoda", &flow.tocoda, &flow.tocodaName);
    if (IsYes(attributes, L"dacapo")) flow.dacapo = true;
    const std::wstring* fine = Find(attributes, L"fine");
    if (fine && *fine != L"no") flow.fine = true;
    if (IsYes(attributes, L"forward-repeat")) flow.forward = true;
    // "To Coda 2nd time": its jumps are taken only on the passes it names.
    uint64_t passes = TimeOnly(attributes);
    bool jumps = Find(attributes, L"dacapo") || Find(attributes, L"dalsegno") || Find(attributes, L"tocoda") || fine;
    // Passes are stored only beside a jump, so a sound that limits just its tempo leaves the
    // measure's jumps alone.
    if (jumps && passes != kEveryPass) flow.jumpPasses = passes;
}

}  // namespace testbed
