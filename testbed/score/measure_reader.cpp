/*
 * Keeps a part's place in time while its measures are read. BeginPart resets the place and
 * BeginMeasure records where the measure starts. Children that end report through ChildEnded,
 * which remembers the furthest point reached, and EndMeasure moves the place there, so the next
 * measure starts after the longest voice. When form_ is on, the outer element carries the measure
 * number and the inner one the part's id, so form_ keeps each part's place from one measure to the
 * next.
 */
#include "score/measure_reader.h"

#include <algorithm>
#include <cmath>

#include "model/limits.h"
#include "score/memory_charge.h"
#include "score/model_terms.h"
#include "score/musicxml_values.h"

namespace testbed {

void MeasureReader::BeginPart(const ElementName&, const std::vector<Attribute>& attributes) {
    if (form_.On()) {  // its parts come one by one, in each measure
        timewiseNumber_ = ValueOf(attributes, L"number");
        return;
    }
    reading_.part = reading_.PartById(ValueOf(attributes, L"id"), false);
    // Divisions start at 1, so MoveLength has a divisor before the first <divisions> is read.
    PartPlace& place = reading_.place;
    place.position = 0;
    place.divisions = 1;
    place.transpose = 0;
    place.fifths = 0;
}

void MeasureReader::BeginMeasure(const ElementName&, const std::vector<Attribute>& attributes) {
    if (reading_.path.size() != 3) return;
    if (form_.On()) {
        reading_.part = reading_.PartById(ValueOf(attributes, L"id"), false);
        form_.Resume(reading_.part, &reading_.place);
    }
    RawPart& part = reading_.Part();
    // CountMeasures narrows this count to 16 bits without a test of its own, so it relies on the
    // limit here.
    if (part.measureStart.size() >= static_cast<size_t>(kMostMeasures)) {
        reading_.Fail("more than " + std::to_string(kMostMeasures) + " measures, beyond what the document model holds");
        return;
    }
    if (!reading_.Charge(2 * sizeof(double))) return;
    part.measureStart.push_back(reading_.place.position);
    reading_.measureStart = measureEnd_ = reading_.place.position;
    KeepNumber(form_.On() ? timewiseNumber_ : ValueOf(attributes, L"number"));
}

// The listening room keeps the number too, for the piano roll's labels.
void MeasureReader::KeepNumber(const std::wstring& number) {
    // One list of numbers serves all parts, and only a part that runs past its end adds to it:
    // after a part of 10 measures, one of 12 adds the last two.
    std::vector<std::wstring>& numbers = reading_.score.measureNumbers;
    if (numbers.size() >= reading_.Part().measureStart.size()) return;
    if (!reading_.Charge(2 * (sizeof(std::wstring) + kLongestMeasureNumber * sizeof(wchar_t)))) return;
    numbers.push_back(Collapse(number).substr(0, kLongestMeasureNumber));
}

void MeasureReader::EndMeasure(const ElementName&, const std::wstring&) {
    // The path is one shorter at the end of a measure than at its start, hence 2 here and 3 in
    // BeginMeasure.
    if (reading_.path.size() != 2) return;
    reading_.place.position = measureEnd_;
    reading_.Part().end = measureEnd_;
    if (form_.On()) form_.Keep(reading_.part, reading_.place);
}

void MeasureReader::Print(const ElementName&, const std::vector<Attribute>& attributes) {
    if (!reading_.InMeasure()) return;
    int measure = reading_.Measure();
    RawScore& score = reading_.score;
    // Breaks are sets shared by the parts, so one repeated by another part is neither stored nor
    // charged again.
    if (IsYes(attributes, L"new-page") && score.pageBreaks.insert(measure).second && !reading_.Charge(kEntryBytes)) return;
    if (IsYes(attributes, L"new-system") && score.systemBreaks.insert(measure).second) reading_.Charge(kEntryBytes);
}

void MeasureReader::Backup(const ElementName&, const std::wstring&) {
    if (!AtChild()) return;
    // A backup stops at the start of its measure: from 10 in a measure that starts at 8, a move of
    // 4 lands on 8, not 6. The measure's end stays where earlier children put it.
    reading_.place.position = std::max(reading_.measureStart, reading_.place.position - MoveLength());
    ChildEnded();
}

void MeasureReader::Forward(const ElementName&, const std::wstring&) {
    if (!AtChild()) return;
    reading_.place.position += MoveLength();
    ChildEnded();
}

// Other children can move the shared place too, so their ends also count towards the measure's
// length.
void MeasureReader::OtherMeasureChild(const ElementName&, const std::wstring&) {
    if (AtChild()) ChildEnded();
}

void MeasureReader::MoveDuration(const ElementName&, const std::wstring& text) { move_ = Number(text); }

// From divisions to quarter notes: a duration of 6 at 4 divisions moves 1.5. A negative duration
// moves nothing.
double MeasureReader::MoveLength() const { return std::max(0.0, move_ / reading_.place.divisions); }

void MeasureReader::ChildEnded() {
    measureEnd_ = std::max(measureEnd_, reading_.place.position);
    move_ = 0;
}

void MeasureReader::Divisions(const ElementName&, const std::wstring& text) {
    if (!reading_.InMeasure()) return;
    double d = Number(text);
    reading_.place.divisions = d > 0 ? d : 1;
    // Only whole values below 1e9 are collected, which keeps the cast exact; a fractional one
    // still sets the place's divisions.
    if (d >= 1 && d == std::floor(d) && d < 1e9 && reading_.score.divisionsSeen.insert(static_cast<long long>(d)).second)
        reading_.Charge(kEntryBytes);
}

void MeasureReader::StaffCount(const ElementName&, const std::wstring& text) {
    if (!reading_.InMeasure()) return;
    double n = Number(text);
    RawPart& part = reading_.Part();
    if (n < 1 || n > kMostStaves || n != std::floor(n)) {
        reading_.Fail("part " + Shown(part.id) + " declares " + Shown(Collapse(text)) +
                      " staves, which do not fit the document model");
        return;
    }
    // Only the growth is asked for: going from 2 staves to 3 adds 1. A later, smaller count leaves
    // the part as it is.
    if (static_cast<int>(n) > part.staves && !reading_.AddStaves(static_cast<int>(n) - part.staves)) return;
    part.staves = std::max(part.staves, static_cast<int>(n));
}

void MeasureReader::Transpose(const ElementName&, const std::wstring&) {
    if (!reading_.InMeasure()) return;
    // The children have been read by now: -2 steps and -1 octave give -14. Both are cleared so
    // that the next <transpose> doesn't inherit a value it leaves out.
    reading_.place.transpose = chromatic_ + 12 * octaveChange_;
    chromatic_ = octaveChange_ = 0;
}

// Each held to what moves a key beyond MIDI's and more, so that the sum stays arithmetic.
void MeasureReader::Chromatic(const ElementName& name, const std::wstring& text) {
    if (reading_.InMeasure() && reading_.PitchValue(name, text, &chromatic_))
        chromatic_ = std::max(-1000.0, std::min(1000.0, chromatic_));
}

void MeasureReader::OctaveChange(const ElementName& name, const std::wstring& text) {
    if (reading_.InMeasure() && reading_.PitchValue(name, text, &octaveChange_))
        octaveChange_ = std::max(-100.0, std::min(100.0, octaveChange_));
}

void MeasureReader::Fifths(const ElementName&, const std::wstring& text) {
    if (reading_.InMeasure()) reading_.place.fifths = Whole(text, -7, 7);
}

}  // namespace testbed
