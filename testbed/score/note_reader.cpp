#include "score/note_reader.h"

#include <algorithm>

#include "model/limits.h"
#include "score/memory_charge.h"
#include "score/musicxml_values.h"

namespace testbed {

void NoteReader::BeginNote(const ElementName&, const std::vector<Attribute>& attributes) {
    if (!reading_.InMeasure()) return;
    note_ = NoteFields();
    note_.raw.voice = L"1";
    note_.raw.partStaff = 1;
    note_.raw.dynamics = NonNegative(attributes, L"dynamics");
    note_.raw.stealPrevious = note_.raw.stealFollowing = -1;
    note_.raw.hidden = ValueOf(attributes, L"print-object") == L"no";
}

void NoteReader::Rest(const ElementName&, const std::vector<Attribute>&) { note_.raw.rest = true; }

void NoteReader::Grace(const ElementName&, const std::vector<Attribute>& attributes) {
    note_.raw.grace = true;
    note_.raw.slash = IsYes(attributes, L"slash");
    note_.raw.stealPrevious = NonNegative(attributes, L"steal-time-previous");
    note_.raw.stealFollowing = NonNegative(attributes, L"steal-time-following");
}

void NoteReader::Cue(const ElementName&, const std::vector<Attribute>&) { note_.raw.cue = true; }
void NoteReader::Chord(const ElementName&, const std::vector<Attribute>&) { note_.raw.chord = true; }
void NoteReader::Unpitched(const ElementName&, const std::vector<Attribute>&) { note_.raw.unpitched = true; }

void NoteReader::NoteInstrument(const ElementName&, const std::vector<Attribute>& attributes) {
    const std::wstring* id = Find(attributes, L"id");
    if (id) note_.instrument = *id;
}

void NoteReader::Tie(const ElementName&, const std::vector<Attribute>& attributes) {
    const std::wstring* type = Find(attributes, L"type");
    if (!type) return;
    if (*type == L"start") note_.raw.tieStart = true;
    if (*type == L"stop") note_.raw.tieStop = true;
}

void NoteReader::Tied(const ElementName& name, const std::vector<Attribute>& attributes) {
    if (reading_.Within(L"note")) Tie(name, attributes);
}

void NoteReader::Articulation(const ElementName& name, const std::vector<Attribute>&) {
    static const struct {
        const wchar_t* name;
        uint16_t mark;
    } marks[] = {{L"staccato", kStaccato}, {L"staccatissimo", kStaccatissimo}, {L"spiccato", kSpiccato},
                 {L"tenuto", kTenuto}, {L"detached-legato", kDetachedLegato}, {L"accent", kAccent},
                 {L"strong-accent", kStrongAccent}, {L"breath-mark", kBreath}, {L"caesura", kBreath}};
    if (!reading_.Within(L"note")) return;
    for (const auto& m : marks)
        if (name == m.name) note_.raw.marks |= m.mark;
}

void NoteReader::Fermata(const ElementName&, const std::vector<Attribute>&) {
    if (reading_.Within(L"note")) note_.raw.marks |= kFermata;
}

void NoteReader::OrnamentMark(const ElementName& name, const std::vector<Attribute>& attributes) {
    static const struct {
        const wchar_t* name;
        uint8_t ornament;
    } ornaments[] = {{L"trill-mark", kTrill}, {L"wavy-line", kTrill}, {L"mordent", kMordent},
                     {L"inverted-mordent", kInvertedMordent}, {L"turn", kTurn}, {L"inverted-turn", kInvertedTurn},
                     {L"delayed-turn", kDelayedTurn}};
    if (!reading_.Within(L"note")) return;
    const std::wstring* type = Find(attributes, L"type");
    uint8_t& ornament = note_.raw.ornament;
    if (name == L"tremolo") {
        note_.measuredTremolo = !type || *type == L"single" || *type == L"start" || *type == L"stop";
        if (type && ornament == kNoOrnament && (*type == L"start" || *type == L"stop"))
            ornament = *type == L"start" ? kTremoloFirst : kTremoloSecond;
        return;
    }
    if (name == L"accidental-mark") {
        const std::wstring* placement = Find(attributes, L"placement");
        accidentalBelow_ = placement && *placement == L"below";
        return;
    }
    if (name == L"wavy-line" && (!type || *type != L"start")) return;
    for (const auto& o : ornaments)
        if (name == o.name && ornament == kNoOrnament) ornament = o.ornament;
}

void NoteReader::Slur(const ElementName&, const std::vector<Attribute>& attributes) {
    const std::wstring* type = Find(attributes, L"type");
    if (!type || !reading_.Within(L"note")) return;
    if (*type == L"start") note_.raw.marks |= kSlurStart;
    if (*type == L"stop") note_.raw.marks |= kSlurStop;
}

void NoteReader::Step(const ElementName&, const std::wstring& text) { note_.step = Collapse(text); }

void NoteReader::Alter(const ElementName&, const std::wstring& text) {
    note_.alter = std::max(-1000.0, std::min(1000.0, Number(text)));
}

void NoteReader::Octave(const ElementName&, const std::wstring& text) { note_.octave = Whole(text, -100, 100); }
void NoteReader::DisplayStep(const ElementName&, const std::wstring& text) { note_.displayStep = Collapse(text); }

void NoteReader::DisplayOctave(const ElementName&, const std::wstring& text) {
    note_.displayOctave = Whole(text, -100, 100);
}

void NoteReader::Duration(const ElementName&, const std::wstring& text) { note_.duration = Number(text); }
void NoteReader::Voice(const ElementName&, const std::wstring& text) { note_.raw.voice = Collapse(text); }

void NoteReader::NoteStaff(const ElementName&, const std::wstring& text) {
    double s = Number(text);
    note_.raw.partStaff = s >= 1 && s <= kMostStaves ? static_cast<int>(s) : 1;
}

void NoteReader::TremoloBeams(const ElementName&, const std::wstring& text) {
    if (reading_.Within(L"note") && note_.measuredTremolo) note_.raw.tremolo = static_cast<uint8_t>(Whole(text, 1, 4));
}

void NoteReader::AccidentalMark(const ElementName&, const std::wstring& text) {
    static const struct {
        const wchar_t* name;
        int alter;
    } accidentals[] = {{L"sharp", 1}, {L"flat", -1}, {L"natural", 0}, {L"double-sharp", 2}, {L"sharp-sharp", 2},
                       {L"flat-flat", -2}, {L"double-flat", -2}};
    if (!reading_.Within(L"note")) return;
    std::wstring name = Collapse(text);
    for (const auto& a : accidentals)
        if (name == a.name) (accidentalBelow_ ? note_.accidentalBelow : note_.accidentalAbove) = a.alter;
}

void NoteReader::Add() {
    RawPart& part = reading_.Part();
    RawNote note = note_.raw;
    if (note.voice.empty()) note.voice = L"1";
    note.measure = reading_.Measure();
    Spell(&note);
    if (note.chord && !part.notes.empty() && !(note.marks & kChordMarks))
        note.marks = static_cast<uint16_t>(note.marks | (part.notes.back().marks & kChordMarks));
    Place(&note);
    note.pitch = -1;
    if (!reading_.Charge(kNoteBytes + note.voice.size() * sizeof(wchar_t))) return;
    if (!note.rest) note.pitch = Pitch(part);
    part.notes.push_back(note);
    if (!note_.dynamicsMark.empty())
        part.dynamics.push_back(RawDynamic{note.measure, note.onset, note.partStaff, note_.dynamicsMark, -1});
}

// Its onset and length; a chord's notes all start where its first does.
void NoteReader::Place(RawNote* note) {
    PartPlace& place = reading_.place;
    note->length = note->grace ? 0 : std::max(0.0, note_.duration / place.divisions);
    if (note->chord) {
        note->onset = place.chordOnset;
    } else {
        note->onset = place.position;
        place.chordOnset = place.position;
        place.position += note->length;
    }
}

// The neighbours its ornament plays. A mordent's accidental is its lower note's, wherever it stands.
void NoteReader::Spell(RawNote* note) const {
    bool mordent = note->ornament == kMordent;
    int below = mordent && note_.accidentalBelow == kNoAccidental ? note_.accidentalAbove : note_.accidentalBelow;
    int above = mordent ? kNoAccidental : note_.accidentalAbove;
    int fifths = reading_.place.fifths;
    note->upper = static_cast<int8_t>(Neighbour(note_.step, note_.alter, fifths, true, above));
    note->lower = static_cast<int8_t>(Neighbour(note_.step, note_.alter, fifths, false, below));
}

// Its MIDI key: an unpitched note's is its instrument's, or where it is written; -1 for none.
int NoteReader::Pitch(const RawPart& part) const {
    int key;
    auto mapped = part.unpitchedKey.find(note_.instrument);
    if (note_.raw.unpitched && mapped != part.unpitchedKey.end())
        key = mapped->second;
    else if (note_.raw.unpitched)
        key = KeyOf(note_.displayStep, 0, note_.displayOctave, 0);
    else
        key = KeyOf(note_.step, note_.alter, note_.octave, reading_.place.transpose);
    return key < 0 ? -1 : std::min(key, 127);
}

}  // namespace testbed
