// What every reader of a MusicXML file shares while the walk goes on: the score read so far, the
// open elements, the part being read and where the walk stands in it, the memory charge, and the
// reason the walk stops. Internal to the score room.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "score/memory_charge.h"
#include "score/raw_score.h"
#include "score/xml_walk.h"

namespace testbed {

// Where the walk stands in a part: what a part's measures carry over from one to the next.
struct PartPlace {
    double position = 0;    // quarter notes from the start of the part
    double divisions = 1;   // of a quarter note, as <divisions> last set them
    double transpose = 0;   // semitones from written to sounding, as <transpose> last set them
    int fifths = 0;         // the key signature in force
    double chordOnset = 0;  // where the last note that was not a chord's began
};

struct Reading {
    RawScore score;             // the result, as far as the file has been read
    NameStack path;             // the open elements, by the names timewise_form.h gives them
    size_t part = 0;            // index in score.parts of the part being read
    PartPlace place;            // where the walk stands in it
    double measureStart = 0;    // where the measure being read begins
    uint64_t soundPasses = kEveryPass;  // the time-only of the last <sound> begun, which its children follow
    bool stopped = false;       // the file was refused: the walk stops
    std::string failure;        // why, in one line
    bool failureAtLine = false; // the walk adds the line of the element refused

    RawPart& Part() { return score.parts[part]; }
    // The position of the measure being read in its part, from 1.
    int Measure() const { return static_cast<int>(score.parts[part].measureStart.size()); }
    bool Within(const wchar_t* name) const;
    // Where the part being read is the one the element speaks of: a score-part or measure found
    // anywhere else has no part of its own.
    bool InMeasure() const { return path.size() >= 3 && path[1] == L"part" && path[2] == L"measure"; }
    bool InListedPart() const { return path.size() >= 3 && path[1] == L"part-list" && path[2] == L"score-part"; }

    void Fail(const std::string& reason);
    // The number an element's text gives a pitch (PitchNumber); false, the file refused at the
    // element's line, when it is none.
    bool PitchValue(const ElementName& element, const std::wstring& text, double* value);
    // The memory charge's, stopping the walk past a limit.
    bool Charge(size_t bytes);
    bool AddStaves(int more);
    // The part of an id, made when it is new, from the part list (`listing`) or the body.
    size_t PartById(const std::wstring& id, bool listing);

private:
    struct PartsWithId {
        std::vector<size_t> parts;  // in the order they turned up
        size_t firstUnlisted = 0;   // the first the part list has not named yet
    };
    std::map<std::wstring, PartsWithId> byId_;
    MemoryCharge charge_;
};

}  // namespace testbed
