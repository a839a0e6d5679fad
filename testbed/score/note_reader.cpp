/*
 * Gathers what one note element says into a draft, note_, and turns the finished draft into a
 * RawNote in the current part. BeginNote clears the draft, the methods that take attributes or
 * text then fill it piece by piece, and Add spells, places, charges for and stores the result. The
 * part, the measure and the running position come from reading_, whose place Add also moves on, so
 * notes must be added in the order they stand in the score. Gestures and a dynamics mark are
 * stored in lists of their own beside the notes, gestures tied to their note by its index.
 */
#include "score/note_reader.h"

#include <algorithm>
#include <cmath>

#include "model/limits.h"
#include "score/instrument_reader.h"
#include "score/memory_charge.h"
#include "score/musicxml_values.h"

namespace testbed {

namespace {

// Where in its note a bend or a slide moves: the first-beat and last-beat of its bend-sound, in
// percent of the note (the text's defaults 25 and 75 are the gesture's already).
void BendSound(const std::vector<Attribute>& attributes, RawGesture* gesture) {
    // NonNegative gives -1 for an absent or unusable attribute, which leaves the gesture's own
    // value standing.
    double first = NonNegative(attributes, L"first-beat"), last = NonNegative(attributes, L"last-beat");
    if (first >= 0) gesture->first = static_cast<uint8_t>(std::min(100.0, first));
    if (last >= 0) gesture->last = static_cast<uint8_t>(std::min(100.0, last));
    // Keeps the move from ending before it starts: a first-beat of 90 with no last-beat would
    // leave 90 and 75, and becomes 90 and 90.
    gesture->last = std::max(gesture->first, gesture->last);
}

}  // namespace

// Starts a fresh draft, so that nothing of the note before carries over. The defaults set here
// stand for elements a note may leave out; -1 in the steal fields means not given, the same value
// NonNegative returns for an absent attribute.
void NoteReader::BeginNote(const ElementName&, const std::vector<Attribute>& attributes) {
    if (!reading_.InMeasure()) return;
    note_ = NoteFields();
    note_.raw.voice = L"1";
    note_.raw.partStaff = 1;
    note_.raw.dynamics = MusicValue(attributes, L"dynamics", kLevelRange);
    note_.raw.stealPrevious = note_.raw.stealFollowing = -1;
    note_.raw.hidden = ValueOf(attributes, L"print-object") == L"no";
    // A player's moves of its onset and end, in divisions.
    const wchar_t* moves[] = {L"attack", L"release"};
    // Dividing by the divisions turns the move into the unit of lengths and onsets: an attack of
    // -12 at 480 divisions is -0.025. The bound of a million either way keeps later sums with it
    // finite and exact enough.
    for (const wchar_t* move : moves)
        if (const std::wstring* value = Find(attributes, move))
            AddGesture(move == moves[0] ? GestureKind::kAttack : GestureKind::kRelease,
                       std::max(-1e6, std::min(1e6, Number(*value) / reading_.place.divisions)));
    // A gesture is spent only on a note that some passes leave out; one without the attribute has
    // no such gesture.
    uint64_t passes = TimeOnly(attributes);
    if (passes != kEveryPass) AddGesture(GestureKind::kTimeOnly, 0, 0, passes);
}

// Appends a gesture to the draft and returns it for further filling, or null once the note holds
// 16, so a caller that goes on to write through it must check. The pointer is good only until the
// next gesture is added, as the vector may move. The leading 0 is a placeholder for the note's
// index, which Add fills in; 25 and 75 are the default beats.
RawGesture* NoteReader::AddGesture(GestureKind kind, double value, uint8_t number, uint64_t passes) {
    const size_t kMostGestures = 16;  // far beyond what one note asks
    if (note_.gestures.size() >= kMostGestures) return nullptr;
    note_.gestures.push_back(RawGesture{0, kind, number, 25, 75, value, passes});
    return &note_.gestures.back();
}

void NoteReader::Rest(const ElementName&, const std::vector<Attribute>&) { note_.raw.rest = true; }

// A share of 0 is a real value here and differs from -1, which says the file gave none.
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

// Start and stop are separate flags, since a note in the middle of a tied run carries both.
void NoteReader::Tie(const ElementName&, const std::vector<Attribute>& attributes) {
    const std::wstring* type = Find(attributes, L"type");
    if (!type) return;
    if (*type == L"start") note_.raw.tieStart = true;
    if (*type == L"stop") note_.raw.tieStop = true;
}

// Sets the same flags as the tie element, so a note that has both is marked no differently from
// one that has either.
void NoteReader::Tied(const ElementName& name, const std::vector<Attribute>& attributes) {
    if (reading_.Within(L"note")) Tie(name, attributes);
}

// Marks are bits and add up: a note with both tenuto and accent keeps the two. A breath mark and a
// caesura share one bit.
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

// MusicXML also allows a fermata on a barline; the test keeps such a one from marking the note
// last read.
void NoteReader::Fermata(const ElementName&, const std::vector<Attribute>&) {
    if (reading_.Within(L"note")) note_.raw.marks |= kFermata;
}

// Takes the start tag of an ornament. The draft has room for one ornament and the first to claim
// it stays, so a trill-mark followed by a turn remains a trill. Tremolo and accidental-mark leave
// early, because their text, read later by TremoloBeams and AccidentalMark, holds the rest of what
// they say.
void NoteReader::OrnamentMark(const ElementName& name, const std::vector<Attribute>& attributes) {
    // A shake is played as the trill it is, a Haydn ornament and a vertical turn as turns.
    static const struct {
        const wchar_t* name;
        uint8_t ornament;
    } ornaments[] = {{L"trill-mark", kTrill}, {L"wavy-line", kTrill}, {L"shake", kTrill}, {L"mordent", kMordent},
                     {L"inverted-mordent", kInvertedMordent}, {L"turn", kTurn}, {L"vertical-turn", kTurn},
                     {L"haydn", kTurn}, {L"inverted-turn", kInvertedTurn}, {L"inverted-vertical-turn", kInvertedTurn},
                     {L"delayed-turn", kDelayedTurn}, {L"delayed-inverted-turn", kDelayedInvertedTurn},
                     {L"schleifer", kSchleifer}};
    if (!reading_.Within(L"note")) return;
    const std::wstring* type = Find(attributes, L"type");
    uint8_t& ornament = note_.raw.ornament;
    if (name == L"tremolo") {
        // Tells TremoloBeams whether the coming text is a beam count to keep. For an unmeasured
        // tremolo it is false, so that the text does not overwrite the value set on the next line.
        note_.measuredTremolo = !type || *type == L"single" || *type == L"start" || *type == L"stop";
        if (type && *type == L"unmeasured") note_.raw.tremolo = kUnmeasuredTremolo;
        // A tremolo between two notes also takes the ornament slot, which tells the first note of
        // the pair from the second.
        if (type && ornament == kNoOrnament && (*type == L"start" || *type == L"stop"))
            ornament = *type == L"start" ? kTremoloFirst : kTremoloSecond;
        return;
    }
    if (name == L"accidental-mark") {
        const std::wstring* placement = Find(attributes, L"placement");
        // Remembered until the element's text arrives in AccidentalMark; without a placement the
        // accidental counts as above.
        accidentalBelow_ = placement && *placement == L"below";
        return;
    }
    // Only the start of a wavy line makes a trill; its continue and stop tags on later notes add
    // none.
    if (name == L"wavy-line" && (!type || *type != L"start")) return;
    for (const auto& o : ornaments)
        if (name == o.name && ornament == kNoOrnament) ornament = o.ornament;
    if (IsYes(attributes, L"long") && (ornament == kMordent || ornament == kInvertedMordent))
        ornament = ornament == kMordent ? kLongMordent : kLongInvertedMordent;
}

void NoteReader::Slur(const ElementName&, const std::vector<Attribute>& attributes) {
    const std::wstring* type = Find(attributes, L"type");
    if (!type || !reading_.Within(L"note")) return;
    if (*type == L"start") note_.raw.marks |= kSlurStart;
    if (*type == L"stop") note_.raw.marks |= kSlurStop;
}

// A roll without a direction goes up. The number is held to 0 to 255 so that it fits its byte
// unchanged.
void NoteReader::Arpeggiate(const ElementName& name, const std::vector<Attribute>& attributes) {
    if (!reading_.Within(L"note")) return;
    if (name == L"non-arpeggiate") {
        note_.raw.arpeggio = kNotArpeggiated;
        return;
    }
    const std::wstring* direction = Find(attributes, L"direction");
    note_.raw.arpeggio = direction && *direction == L"down" ? kRolledDown : kRolledUp;
    note_.raw.arpeggioNumber = static_cast<uint8_t>(Whole(ValueOf(attributes, L"number"), 0, 255));
}

// A glissando or slide starts on one note and stops on the one it goes to, which share its number.
void NoteReader::Glide(const ElementName& name, const std::vector<Attribute>& attributes) {
    const std::wstring* type = Find(attributes, L"type");
    if (!type || !reading_.Within(L"note") || (*type != L"start" && *type != L"stop")) return;
    bool start = *type == L"start";
    GestureKind kind = name == L"slide" ? (start ? GestureKind::kSlideStart : GestureKind::kSlideStop)
                                        : (start ? GestureKind::kGlissandoStart : GestureKind::kGlissandoStop);
    const std::wstring* number = Find(attributes, L"number");
    if (RawGesture* glide = AddGesture(kind, 0, static_cast<uint8_t>(number ? Whole(*number, 1, 16) : 1)))
        BendSound(attributes, glide);
}

// The harmonic element and the elements inside it each add their own bit, so the finished mask
// says both that the note is a harmonic and which kind and pitch it names.
void NoteReader::Harmonic(const ElementName& name, const std::vector<Attribute>&) {
    static const struct {
        const wchar_t* name;
        uint8_t mark;
    } marks[] = {{L"harmonic", kHarmonic}, {L"artificial", kArtificial}, {L"base-pitch", kBasePitch},
                 {L"touching-pitch", kTouchingPitch}, {L"sounding-pitch", kSoundingPitch}};
    if (!reading_.Within(L"note")) return;
    for (const auto& m : marks)
        if (name == m.name) note_.raw.harmonic |= m.mark;
}

// A bend is built in note_.bend, apart from the gesture list, because its kind and size come from
// elements inside it; BendEnded moves it into the list once they have been read. It is a plain
// bend unless BendKind says otherwise.
void NoteReader::BeginBend(const ElementName&, const std::vector<Attribute>& attributes) {
    note_.bend = RawGesture{0, GestureKind::kBend, 0, 25, 75, 0, kEveryPass};
    BendSound(attributes, &note_.bend);
}

void NoteReader::BendKind(const ElementName& name, const std::vector<Attribute>&) {
    note_.bend.kind = name == L"pre-bend" ? GestureKind::kPreBend : GestureKind::kBendRelease;
}

void NoteReader::BendAlter(const ElementName&, const std::wstring& text) {
    note_.bend.value = std::max(-48.0, std::min(48.0, Number(text)));
}

void NoteReader::BendEnded(const ElementName&, const std::wstring&) {
    if (!reading_.Within(L"note")) return;
    // The whole built bend is copied over the new entry, which carries its first and last beats
    // along; AddGesture alone would leave them at 25 and 75.
    if (RawGesture* bend = AddGesture(note_.bend.kind, note_.bend.value)) *bend = note_.bend;
}

// Only eighths and 16ths are kept, as lengths in the unit Place works in; 0 stands for every other
// type and makes Place skip its comparison.
void NoteReader::NoteType(const ElementName&, const std::wstring& text) {
    std::wstring type = Collapse(text);
    note_.typeValue = type == L"eighth" ? 0.5 : type == L"16th" ? 0.25 : 0;
}

// The muted sound depends on the program the part has at this moment. A negative answer adds no
// gesture, and otherwise the gesture's number carries the muted program.
void NoteReader::Mute(const std::wstring& text) {
    int program = MutedProgram(reading_.Part().program, Collapse(text));
    if (program >= 0) AddGesture(GestureKind::kMute, 0, static_cast<uint8_t>(program));
}

void NoteReader::Step(const ElementName&, const std::wstring& text) { note_.step = Collapse(text); }

// Held to what a key can be moved by, so that the spelling stays arithmetic: beyond it no note sounds.
void NoteReader::Alter(const ElementName& name, const std::wstring& text) {
    // When PitchValue refuses the text, the draft's alter stays as it was.
    if (reading_.PitchValue(name, text, &note_.alter)) note_.alter = std::max(-1000.0, std::min(1000.0, note_.alter));
}

void NoteReader::Octave(const ElementName& name, const std::wstring& text) {
    double octave;
    if (reading_.PitchValue(name, text, &octave)) note_.octave = static_cast<int>(octave);
}

void NoteReader::DisplayStep(const ElementName&, const std::wstring& text) { note_.displayStep = Collapse(text); }

void NoteReader::DisplayOctave(const ElementName& name, const std::wstring& text) {
    double octave;
    if (reading_.PitchValue(name, text, &octave)) note_.displayOctave = static_cast<int>(octave);
}

void NoteReader::Duration(const ElementName&, const std::wstring& text) { note_.duration = Number(text); }
void NoteReader::Voice(const ElementName&, const std::wstring& text) { note_.raw.voice = Collapse(text); }

void NoteReader::NoteStaff(const ElementName&, const std::wstring& text) {
    double s = Number(text);
    // The range is tested on the double, before the cast, so a huge number never reaches the
    // conversion to int. A fraction is cut, 2.7 giving staff 2, and anything out of range goes to
    // staff 1.
    note_.raw.partStaff = s >= 1 && s <= kMostStaves ? static_cast<int>(s) : 1;
}

void NoteReader::TremoloBeams(const ElementName&, const std::wstring& text) {
    if (reading_.Within(L"note") && note_.measuredTremolo) note_.raw.tremolo = static_cast<uint8_t>(Whole(text, 0, 8));
}

// A name not in the table, such as a quarter-tone, leaves the accidental unset. The side comes
// from accidentalBelow_, set by OrnamentMark at the element's start.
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

// Finishes the draft and appends it to the part. Charge is asked before each growth of the lists,
// and a refusal ends the work there: the note is left out, or stays without its remaining gestures
// and its dynamics mark.
void NoteReader::Add() {
    RawPart& part = reading_.Part();
    RawNote note = note_.raw;
    if (note.voice.empty()) note.voice = L"1";
    note.measure = reading_.Measure();
    Spell(&note);
    // Marks written on a chord's first note hold for the whole chord. Each later note without any
    // takes them from the note stored just before it, so they pass down from note to note.
    if (note.chord && !part.notes.empty() && !(note.marks & kChordMarks))
        note.marks = static_cast<uint16_t>(note.marks | (part.notes.back().marks & kChordMarks));
    // Placing comes before the charge, so the position moves on even for a note that is then
    // refused.
    Place(&note);
    note.pitch = -1;
    if (!reading_.Charge(kNoteBytes + note.voice.size() * sizeof(wchar_t))) return;
    if (!note.rest) note.pitch = Pitch(part);
    part.notes.push_back(note);
    // What a player makes of its roll, harmonic and gestures is kept beside the note as played.
    if ((note.arpeggio || note.harmonic || !note_.gestures.empty()) && !reading_.Charge(kGestureBytes)) return;
    for (RawGesture& gesture : note_.gestures) {
        if (!reading_.Charge(kGestureBytes)) return;
        // An index rather than a pointer, since the notes vector may move as it grows.
        gesture.note = part.notes.size() - 1;
        part.gestures.push_back(gesture);
    }
    if (!note_.dynamicsMark.empty())
        part.dynamics.push_back(RawDynamic{note.measure, note.onset, note.partStaff, note_.dynamicsMark, -1});
}

// Its onset and length; a chord's notes all start where its first does.
void NoteReader::Place(RawNote* note) {
    // With 4 divisions and a duration of 2 the length is 0.5: at position 3 the note starts at 3
    // and moves the position to 3.5, and a chord note after it starts at 3 again and moves
    // nothing. A grace note has length 0 and so takes no time, and a negative duration counts as
    // 0.
    PartPlace& place = reading_.place;
    note->length = note->grace ? 0 : std::max(0.0, note_.duration / place.divisions);
    if (note->chord) {
        note->onset = place.chordOnset;
    } else {
        note->onset = place.position;
        place.chordOnset = place.position;
        place.position += note->length;
    }
    // A note is plain when it lasts just what its written type says. An eighth of length 0.5 gets
    // 8, while a dotted one at 0.75 or a triplet one at a third does not. The small tolerance
    // absorbs rounding in the division.
    if (note_.typeValue > 0 && !note->grace && std::fabs(note->length - note_.typeValue) < 1e-9)
        note->plainType = note_.typeValue == 0.5 ? 8 : 16;
}

// The neighbours its ornament plays. A mordent's accidental is its lower note's, wherever it stands.
void NoteReader::Spell(RawNote* note) const {
    bool mordent = note->ornament == kMordent;
    int below = mordent && note_.accidentalBelow == kNoAccidental ? note_.accidentalAbove : note_.accidentalBelow;
    int above = mordent ? kNoAccidental : note_.accidentalAbove;
    int fifths = reading_.place.fifths;
    note->upper = static_cast<int8_t>(Neighbour(note_.step, note_.alter, fifths, true, above));
    note->lower = static_cast<int8_t>(Neighbour(note_.step, note_.alter, fifths, false, below));
    // A schleifer has no use for an upper neighbour, so the field carries the note two steps below
    // instead.
    if (note->ornament == kSchleifer) note->upper = static_cast<int8_t>(TwoStepsBelow(note_.step, note_.alter, fifths));
}

// Its MIDI key: an unpitched note's is its instrument's, or where it is written; -1 for none, as
// for a key beyond MIDI's.
int NoteReader::Pitch(const RawPart& part) const {
    // The instrument's mapped key is used only for an unpitched note, even if a pitched one names
    // the same instrument. The written place of an unpitched note is taken without alter or
    // transposition; only a pitched note is moved by the part's transposition.
    int key;
    auto mapped = part.unpitchedKey.find(note_.instrument);
    if (note_.raw.unpitched && mapped != part.unpitchedKey.end())
        key = mapped->second;
    else if (note_.raw.unpitched)
        key = KeyOf(note_.displayStep, 0, note_.displayOctave, 0);
    else
        key = KeyOf(note_.step, note_.alter, note_.octave, reading_.place.transpose);
    return key;
}

}  // namespace testbed
