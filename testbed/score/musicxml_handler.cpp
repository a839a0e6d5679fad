// Only what the document model and a played MIDI file have a use for is picked from the event
// stream; the rest of MusicXML (engraving, lyrics, most directions) passes by unread. Each element
// family has a reader of its own beside this file; the row tables here say which reader's step an
// element's start or end takes, by its parent and its own name.
#include "score/musicxml_handler.h"

#include <cstddef>
#include <tuple>
#include <utility>

#include "score/barline_reader.h"
#include "score/direction_reader.h"
#include "score/instrument_reader.h"
#include "score/measure_reader.h"
#include "score/model_terms.h"
#include "score/note_reader.h"
#include "score/part_list_reader.h"
#include "score/score_reading.h"
#include "score/timewise_form.h"
#include "score/xml_walk.h"

namespace testbed {

namespace {

typedef std::vector<Attribute> Attributes;

// What the root has for a parent: an lvalue, so that naming the parent never copies a name.
const ElementName kNoParent;

// A name a row answers to, with its length, so that most rows are passed over on the length
// alone; null answers to any name.
struct KnownName {
    // These constructors are not explicit, so the tables can list plain literals and nullptr. The
    // array bound counts the literal's closing null, hence N - 1. Just the pointer is kept, so the
    // text must outlive the row, as a literal does.
    template <size_t N>
    KnownName(const wchar_t (&known)[N]) : text(known), length(N - 1) {}
    KnownName(std::nullptr_t) : text(nullptr), length(0) {}
    bool Matches(const ElementName& name) const {
        return !text || (name.size() == length && std::char_traits<wchar_t>::compare(name.data(), text, length) == 0);
    }
    const wchar_t* text;
    size_t length;
};

// The readers of one walk, over what they share.
struct Readers {
    Reading reading;    // the score read so far and where the walk stands
    TimewiseForm form;  // how the path names what a timewise score's elements hold
    // A reader per element family, each found by its type.
    std::tuple<PartListReader, InstrumentReader, MeasureReader, NoteReader, DirectionReader, BarlineReader> each{
        PartListReader(reading), InstrumentReader(reading), MeasureReader(reading, form),
        NoteReader(reading),     DirectionReader(reading),  BarlineReader(reading)};
    template <typename Reader>
    Reader& Of() {
        return std::get<Reader>(each);
    }
};

typedef void (*StartStep)(Readers& readers, const ElementName& name, const Attributes& attributes);
typedef void (*EndStep)(Readers& readers, const ElementName& name, const std::wstring& text);

// A reader's step as a row holds it: Take<&NoteReader::Rest> calls the walk's note reader.
template <typename Step>
struct StepOf;
template <typename Reader, typename Value>
struct StepOf<void (Reader::*)(const ElementName&, const Value&)> {
    typedef Reader Owner;
    typedef Value Given;
};
template <auto step>
void Take(Readers& readers, const ElementName& name, const typename StepOf<decltype(step)>::Given& value) {
    (readers.Of<typename StepOf<decltype(step)>::Owner>().*step)(name, value);
}

// ---- the steps that join two readers ----

// A <dynamics> mark is its note's, or else its direction's.
void DynamicsMark(Readers& readers, const ElementName& name, const Attributes&) {
    const Reading& reading = readers.reading;
    if (name == L"other-dynamics" || !reading.InMeasure()) return;
    if (reading.Within(L"note")) readers.Of<NoteReader>().DynamicsMark(name);
    else if (reading.Within(L"direction")) readers.Of<DirectionReader>().DynamicsMark(name);
}

// A program a <midi-instrument> names: the part's in the part list, a change in a measure's
// <sound>, which the words of the direction it stands in then leave alone.
void MidiProgram(Readers& readers, const ElementName&, const std::wstring& text) {
    if (readers.Of<InstrumentReader>().MidiProgram(text) && readers.reading.Within(L"direction"))
        readers.Of<DirectionReader>().SoundNamesProgram();
}

// A <mute> of a <play> is its note's alone, or else its <sound>'s from there on.
void Mute(Readers& readers, const ElementName&, const std::wstring& text) {
    const Reading& reading = readers.reading;
    if (!reading.InMeasure()) return;
    if (reading.Within(L"note")) readers.Of<NoteReader>().Mute(text);
    else if (reading.Within(L"sound")) readers.Of<DirectionReader>().SoundMute(text);
}

// A note or a direction is added where it ends, and moves the end of its measure.
void NoteEnded(Readers& readers, const ElementName&, const std::wstring&) {
    MeasureReader& measure = readers.Of<MeasureReader>();
    if (!measure.AtChild()) return;
    readers.Of<NoteReader>().Add();
    measure.ChildEnded();
}
void DirectionEnded(Readers& readers, const ElementName&, const std::wstring&) {
    MeasureReader& measure = readers.Of<MeasureReader>();
    if (!measure.AtChild()) return;
    readers.Of<DirectionReader>().Add();
    measure.ChildEnded();
}

// What the start or the end of an element does, by its parent and its own name. The first row
// that answers to both is the one taken, so a row for any name follows the rows for its names.
struct StartRow {
    KnownName parent, element;
    StartStep step;
};
struct EndRow {
    KnownName parent, element;
    EndStep step;
};

// Tries the rows from the top on both names and returns null when none answers, in which case
// Start and End do nothing more with the element. It stays on the path all the same, so its
// children are looked up under it.
template <typename Row, size_t N>
const Row* FindRow(const Row (&rows)[N], const ElementName& parent, const ElementName& name) {
    for (const Row& row : rows)
        if (row.parent.Matches(parent) && row.element.Matches(name)) return &row;
    return nullptr;
}

const StartRow kStartRows[] = {
    {L"part-list", L"score-part", Take<&PartListReader::ListPart>},
    {L"part-list", L"part-group", Take<&PartListReader::ListGroup>},
    {L"score-part", L"midi-instrument", Take<&InstrumentReader::MidiInstrument>},
    {L"score-partwise", L"part", Take<&MeasureReader::BeginPart>},
    {L"part", L"measure", Take<&MeasureReader::BeginMeasure>},
    {nullptr, L"print", Take<&MeasureReader::Print>},
    {nullptr, L"note", Take<&NoteReader::BeginNote>},
    {L"measure", L"direction", Take<&DirectionReader::BeginDirection>},
    {L"direction", L"offset", Take<&DirectionReader::BeginOffset>},
    {L"dynamics", nullptr, DynamicsMark},
    {L"measure", L"barline", Take<&BarlineReader::BeginBarline>},
    {L"barline", nullptr, Take<&BarlineReader::BarlineMark>},
    {L"note", L"rest", Take<&NoteReader::Rest>},
    {L"note", L"grace", Take<&NoteReader::Grace>},
    {L"note", L"cue", Take<&NoteReader::Cue>},
    {L"note", L"chord", Take<&NoteReader::Chord>},
    {L"note", L"unpitched", Take<&NoteReader::Unpitched>},
    {L"note", L"tie", Take<&NoteReader::Tie>},
    {L"note", L"instrument", Take<&NoteReader::NoteInstrument>},
    {L"notations", L"tied", Take<&NoteReader::Tied>},
    {L"articulations", nullptr, Take<&NoteReader::Articulation>},
    {L"notations", L"fermata", Take<&NoteReader::Fermata>},
    {L"ornaments", nullptr, Take<&NoteReader::OrnamentMark>},
    {L"notations", L"slur", Take<&NoteReader::Slur>},
    {L"direction-type", L"wedge", Take<&DirectionReader::Wedge>},
    {L"direction-type", L"pedal", Take<&DirectionReader::Pedal>},
    {L"direction-type", L"dashes", Take<&DirectionReader::Dashes>},
    {L"notations", L"arpeggiate", Take<&NoteReader::Arpeggiate>},
    {L"notations", L"non-arpeggiate", Take<&NoteReader::Arpeggiate>},
    {L"notations", L"glissando", Take<&NoteReader::Glide>},
    {L"notations", L"slide", Take<&NoteReader::Glide>},
    {L"technical", L"harmonic", Take<&NoteReader::Harmonic>},
    {L"harmonic", nullptr, Take<&NoteReader::Harmonic>},
    {L"technical", L"bend", Take<&NoteReader::BeginBend>},
    {L"bend", L"pre-bend", Take<&NoteReader::BendKind>},
    {L"bend", L"release", Take<&NoteReader::BendKind>},
    {L"swing", L"straight", Take<&DirectionReader::Straight>},
};

const EndRow kEndRows[] = {
    {L"work", L"work-title", Take<&PartListReader::WorkTitle>},
    {L"score-partwise", L"movement-title", Take<&PartListReader::MovementTitle>},
    {L"score-part", L"part-name", Take<&PartListReader::PartName>},
    {L"midi-instrument", L"midi-program", MidiProgram},
    {L"midi-instrument", L"midi-channel", Take<&InstrumentReader::MidiChannel>},
    {L"midi-instrument", L"midi-unpitched", Take<&InstrumentReader::MidiUnpitched>},
    {L"midi-instrument", L"volume", Take<&InstrumentReader::MidiVolume>},
    {L"midi-instrument", L"pan", Take<&InstrumentReader::MidiPan>},
    {L"part-group", L"group-name", Take<&PartListReader::GroupName>},
    {L"part-list", L"score-part", Take<&PartListReader::PartListed>},
    {L"part-list", L"part-group", Take<&PartListReader::GroupListed>},
    {L"attributes", L"divisions", Take<&MeasureReader::Divisions>},
    {L"attributes", L"staves", Take<&MeasureReader::StaffCount>},
    {L"attributes", L"transpose", Take<&MeasureReader::Transpose>},
    {L"transpose", L"chromatic", Take<&MeasureReader::Chromatic>},
    {L"transpose", L"octave-change", Take<&MeasureReader::OctaveChange>},
    {L"pitch", L"step", Take<&NoteReader::Step>},
    {L"pitch", L"alter", Take<&NoteReader::Alter>},
    {L"pitch", L"octave", Take<&NoteReader::Octave>},
    {L"unpitched", L"display-step", Take<&NoteReader::DisplayStep>},
    {L"unpitched", L"display-octave", Take<&NoteReader::DisplayOctave>},
    {L"note", L"duration", Take<&NoteReader::Duration>},
    {L"note", L"voice", Take<&NoteReader::Voice>},
    {L"note", L"staff", Take<&NoteReader::NoteStaff>},
    {L"direction", L"offset", Take<&DirectionReader::DirectionOffset>},
    {L"direction", L"staff", Take<&DirectionReader::DirectionStaff>},
    {L"metronome", L"beat-unit", Take<&DirectionReader::BeatUnit>},
    {L"metronome", L"beat-unit-dot", Take<&DirectionReader::BeatUnitDot>},
    {L"metronome", L"per-minute", Take<&DirectionReader::PerMinute>},
    {L"direction-type", L"words", Take<&DirectionReader::Words>},
    {L"barline", L"bar-style", Take<&BarlineReader::BarStyle>},
    {L"ornaments", L"tremolo", Take<&NoteReader::TremoloBeams>},
    {L"ornaments", L"accidental-mark", Take<&NoteReader::AccidentalMark>},
    {L"key", L"fifths", Take<&MeasureReader::Fifths>},
    {L"backup", L"duration", Take<&MeasureReader::MoveDuration>},
    {L"forward", L"duration", Take<&MeasureReader::MoveDuration>},
    {L"measure", L"backup", Take<&MeasureReader::Backup>},
    {L"measure", L"forward", Take<&MeasureReader::Forward>},
    {L"note", L"type", Take<&NoteReader::NoteType>},
    {L"bend", L"bend-alter", Take<&NoteReader::BendAlter>},
    {L"technical", L"bend", Take<&NoteReader::BendEnded>},
    {L"swing", L"first", Take<&DirectionReader::SwingRatio>},
    {L"swing", L"second", Take<&DirectionReader::SwingRatio>},
    {L"swing", L"swing-type", Take<&DirectionReader::SwingType>},
    {L"sound", L"swing", Take<&DirectionReader::SwingEnded>},
    {L"play", L"mute", Mute},
    {L"measure", L"note", NoteEnded},
    {L"measure", L"direction", DirectionEnded},
    {L"measure", nullptr, Take<&MeasureReader::OtherMeasureChild>},
    {L"part", L"measure", Take<&MeasureReader::EndMeasure>},
};

class ScoreHandler : public XmlHandler {
public:
    void Start(const ElementName& name, const std::vector<Attribute>& attributes) override;
    void End(const ElementName& name, const std::wstring& text) override;
    bool ReadsText(const uint8_t* name, size_t length) const override;
    RawScore& Score() { return readers_.reading.score; }

private:
    void Root(const ElementName& name);
    // The walk stops once a reader has refused the file.
    void Report() {
        if (!readers_.reading.stopped) return;
        stop = true;
        failure = readers_.reading.failure;
        failureAtLine = readers_.reading.failureAtLine;
    }

    Readers readers_;
};

void ScoreHandler::Root(const ElementName& name) {
    if (!readers_.form.TakeRoot(name))
        readers_.reading.Fail("not a MusicXML file (root element <" + Shown(name) + ">)");
    readers_.reading.path.push_back(readers_.form.Role(name, 0));
}

void ScoreHandler::Start(const ElementName& name, const std::vector<Attribute>& attributes) {
    Reading& reading = readers_.reading;
    if (reading.path.empty()) {
        Root(name);
        return Report();
    }
    reading.path.push_back(readers_.form.Role(name, reading.path.size()));
    const ElementName& own = reading.path.back();
    const ElementName& parent = reading.path[reading.path.size() - 2];
    // A <sound> speaks wherever it stands in a measure, beside what its parent makes of it.
    if (own == L"sound" && reading.InMeasure()) {
        readers_.Of<BarlineReader>().Sound(attributes);
        readers_.Of<DirectionReader>().Sound(parent, attributes);
    }
    if (const StartRow* row = FindRow(kStartRows, parent, own)) row->step(readers_, own, attributes);
    Report();
}

void ScoreHandler::End(const ElementName&, const std::wstring& text) {
    Reading& reading = readers_.reading;
    // The element's name as the path holds it; the string stays where it is until the next start.
    const ElementName& own = reading.path.back();
    reading.path.pop_back();
    const ElementName& parent = reading.path.empty() ? kNoParent : reading.path.back();
    if (const EndRow* row = FindRow(kEndRows, parent, own)) row->step(readers_, own, text);
    Report();
}

bool ScoreHandler::ReadsText(const uint8_t* name, size_t length) const { return MusicXmlReadsText(name, length); }

}  // namespace

// Only the elements an end row names give their text to a reader, unless a row for any name reads it.
bool MusicXmlReadsText(const uint8_t* name, size_t length) {
    const EndStep anyChildUnread = Take<&MeasureReader::OtherMeasureChild>;
    for (const EndRow& row : kEndRows) {
        if (!row.element.text && row.step != anyChildUnread) return true;
        if (!row.element.text || row.element.length != length) continue;
        size_t k = 0;
        while (k < length && static_cast<wchar_t>(name[k]) == row.element.text[k]) ++k;
        if (k == length) return true;
    }
    return false;
}

bool ReadMusicXml(const std::vector<uint8_t>& bytes, RawScore* score, std::string* error) {
    ScoreHandler handler;
    if (!WalkXml(bytes, &handler, error)) return false;
    *score = std::move(handler.Score());
    return true;
}

}  // namespace testbed
