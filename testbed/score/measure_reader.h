// A part's measures and what moves the place in them: each measure's start and end, <backup> and
// <forward>, the system and page breaks of <print>, and the <attributes> the notes are read by
// (divisions, staves, transposition, key). Internal to the score room.
#pragma once
#include <string>
#include <vector>

#include "score/score_reading.h"
#include "score/timewise_form.h"
#include "score/xml_walk.h"

namespace testbed {

class MeasureReader {
public:
    MeasureReader(Reading& reading, TimewiseForm& form) : reading_(reading), form_(form) {}

    // Starts.
    void BeginPart(const ElementName&, const std::vector<Attribute>& attributes);
    void BeginMeasure(const ElementName&, const std::vector<Attribute>& attributes);
    void Print(const ElementName&, const std::vector<Attribute>& attributes);
    // Ends.
    void EndMeasure(const ElementName&, const std::wstring&);
    void Backup(const ElementName&, const std::wstring&);
    void Forward(const ElementName&, const std::wstring&);
    void OtherMeasureChild(const ElementName&, const std::wstring&);
    void MoveDuration(const ElementName&, const std::wstring& text);
    void Divisions(const ElementName&, const std::wstring& text);
    void StaffCount(const ElementName&, const std::wstring& text);
    void Transpose(const ElementName&, const std::wstring&);
    void Chromatic(const ElementName&, const std::wstring& text);
    void OctaveChange(const ElementName&, const std::wstring& text);
    void Fifths(const ElementName&, const std::wstring& text);

    // A child of the measure ends here: a note or a direction, read by its own reader, is one.
    bool AtChild() const { return reading_.path.size() == 3 && reading_.InMeasure(); }
    void ChildEnded();

private:
    double MoveLength() const;
    void KeepNumber(const std::wstring& number);

    Reading& reading_;
    TimewiseForm& form_;
    double measureEnd_ = 0;  // the furthest any child of the measure has reached
    double move_ = 0;        // the duration of the <backup> or <forward> being read, in divisions
    double chromatic_ = 0, octaveChange_ = 0;  // of the <transpose> being read
    std::wstring timewiseNumber_;              // of the timewise measure being read, which holds the parts
};

}  // namespace testbed
