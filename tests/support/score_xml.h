// MusicXML scores that tests write, built so that a test reads like the score it sets up:
//   ScoreXml().Part("Flute").Divisions(1).Measures(4, Note("C4", 1)).Bytes()
//   ScoreXml().Divisions(2).Time(4, 4).Part("Piano").Staves(2)
//       .Measure(Note(72, 4).Staff(1) + Backup(4) + Note(48, 2).Staff(2).Tie("start") + Rest(2).Staff(2))
// A measure's music is its XML in the order written: notes, directions, barlines and any raw XML a
// test needs exactly. The file is one line for the declaration, one for the root element, one for
// the part list, one for each part's start and one for each measure, so that a reason naming a line
// names the same line in every score (text a test gives is written as given, line ends and all); it
// is written in the encoding it declares.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace testbed {

// An element of a measure that a test shapes with calls of its own; it reads as its XML wherever
// text is expected, and joins other pieces of a measure with +.
class MeasureElement {
public:
    virtual ~MeasureElement() = default;
    virtual std::string Xml() const = 0;
    operator std::string() const { return Xml(); }
};
std::string operator+(const MeasureElement& a, const MeasureElement& b);
std::string operator+(const std::string& a, const MeasureElement& b);
std::string operator+(const MeasureElement& a, const std::string& b);

// A <note>: a pitch of a MIDI key (sharps for the black keys) or as written ("C4", "F#5", "Bb4"),
// a rest or an unpitched note, with its duration in divisions; a grace note has none.
class NoteXml : public MeasureElement {
public:
    // What sounds: <pitch>, <rest/> or <unpitched>; a duration below 0 is none, as a grace note has.
    NoteXml(const std::string& sound, int duration);

    NoteXml& Chord();
    NoteXml& Cue();
    NoteXml& Voice(int voice) { return Voice(std::to_string(voice)); }
    NoteXml& Voice(const std::string& voice);
    NoteXml& Staff(int staff);
    NoteXml& Tie(const std::string& type);  // "start" or "stop"; a note tied on both sides takes both
    NoteXml& Instrument(const std::string& id);
    NoteXml& Dynamics(int percent) { return Dynamics(std::to_string(percent)); }
    NoteXml& Dynamics(const std::string& percent);  // the note's own loudness, in percent of forte
    NoteXml& Hidden();                      // print-object="no": not printed, yet heard
    // Divisions by which the note is struck after its place and let go after its end; the only
    // passes of a repeat that it is heard on ("1", "1, 3").
    NoteXml& Attack(int divisions);
    NoteXml& Release(int divisions);
    NoteXml& TimeOnly(const std::string& passes);
    NoteXml& Type(const std::string& type);  // the note value as printed: "eighth", "16th", ...
    // A grace note with a slash, or stealing that percentage of its neighbour's time.
    NoteXml& Slash();
    NoteXml& StealTimePrevious(int percent);
    NoteXml& StealTimeFollowing(int percent);
    // What goes into the note's <notations>: marks of any kind, articulations, ornaments.
    NoteXml& Notations(const std::string& xml);
    NoteXml& Articulations(const std::string& xml) { return Notations("<articulations>" + xml + "</articulations>"); }
    NoteXml& Ornaments(const std::string& xml) { return Notations("<ornaments>" + xml + "</ornaments>"); }
    NoteXml& Technical(const std::string& xml) { return Notations("<technical>" + xml + "</technical>"); }
    // How the note is played, as <play> holds it: "<mute>cup</mute>".
    NoteXml& Play(const std::string& xml);

    std::string Xml() const override;

private:
    friend NoteXml Grace(const NoteXml& pitched);
    std::string sound_;
    int duration_;
    std::optional<std::string> grace_;  // the <grace> element's attributes
    bool chord_ = false, cue_ = false;
    std::string attributes_, voice_, type_, instrument_, notations_, play_;
    std::optional<int> staff_;
    std::vector<std::string> ties_;
};

NoteXml Note(int key, int duration);
NoteXml Note(const std::string& pitch, int duration);
NoteXml Rest(int duration);
NoteXml Grace(int key);
NoteXml Grace(const std::string& pitch);
NoteXml Unpitched(const std::string& display, int duration);  // display as "C4"
// A note whose step, alteration (none when empty) and octave are the texts a file writes, however
// odd: " +1 ", "sharp", "10".
NoteXml WrittenNote(const std::string& step, const std::string& alter, const std::string& octave, int duration);

// A <direction>: what it shows (words, a dynamic mark, a metronome mark, a wedge, a pedal, or any
// direction type), the staff it stands on and the <sound> it makes.
class DirectionXml : public MeasureElement {
public:
    explicit DirectionXml(const std::string& types) : types_{types} {}
    // One more <direction-type> of the same direction, as "rit." with its dashes.
    DirectionXml& And(const std::string& types);
    DirectionXml& Staff(int staff);
    // tempo="60", dynamics="100", segno="s1", ...; what the <sound> holds, as "<swing>...</swing>".
    DirectionXml& Sound(const std::string& attributes, const std::string& inside = "");
    std::string Xml() const override;

private:
    friend DirectionXml SoundDirection(const std::string& attributes, const std::string& inside);
    DirectionXml() = default;
    std::vector<std::string> types_;
    std::string staff_, sound_;
};

DirectionXml Direction(const std::string& types);
DirectionXml Words(const std::string& text);
DirectionXml Dynamic(const std::string& mark);  // "p", "ff", "sfz", ...
DirectionXml Metronome(const std::string& beatUnit, const std::string& perMinute, bool dotted = false);
DirectionXml Wedge(const std::string& type);    // "crescendo", "diminuendo", "stop"
DirectionXml Pedal(const std::string& type);    // "start", "change", "stop"
// A direction of a <sound> alone, with no direction type.
DirectionXml SoundDirection(const std::string& attributes, const std::string& inside = "");

// A <sound> of its own among a measure's music, and the rest of what a measure holds.
std::string Sound(const std::string& attributes, const std::string& inside = "");
std::string Backup(int duration);
std::string Forward(int duration);
std::string ForwardRepeat();
std::string BackwardRepeat(int times = 0);  // 0: the times are not written
std::string EndingStart(const std::string& number);
std::string EndingStop(const std::string& number, const std::string& type = "stop");  // or "discontinue"

class ScoreXml {
public:
    ScoreXml() = default;

    // ---- the file ----------------------------------------------------------------------------
    // The encoding the declaration names and the file is written in: UTF-8 as given, UTF-16 and
    // UTF-32 with a byte-order mark (little-endian unless BigEndian), ISO-8859-1 and windows-1252 as
    // their bytes; any other name is only declared, the text staying as given.
    ScoreXml& Encoding(const std::string& name);
    ScoreXml& BigEndian();
    ScoreXml& WithoutByteOrderMark();
    ScoreXml& WithoutDeclaration();
    ScoreXml& LineEnds(const std::string& end);  // "\n" unless given: "\r", "\r\n"
    // What stands between the declaration and the root element: a DOCTYPE, comments, as written.
    ScoreXml& Prolog(const std::string& xml);

    // ---- the parts, in the part list's order ---------------------------------------------------
    // The next part, with its own id (P1, P2, ... unless given); the measures that follow are its.
    ScoreXml& Part(const std::string& name, const std::string& id = "");
    // The part's <midi-instrument>, its id the part's with "-I1" unless given.
    ScoreXml& Instrument(const std::string& midi, const std::string& id = "");
    // A part group around the parts between its start and its stop.
    ScoreXml& GroupStart(int number, const std::string& name = "");
    ScoreXml& GroupStop(int number);

    // ---- the attributes of the next measure ------------------------------------------------------
    // Before the first part, they are every part's first measure's.
    ScoreXml& Divisions(int perQuarter);
    ScoreXml& Key(int fifths);
    ScoreXml& Time(int beats, int beatType);
    ScoreXml& Staves(int staves);
    ScoreXml& Clef(const std::string& sign, int line, int staff = 0);  // staff 0: no number
    ScoreXml& Transpose(int diatonic, int chromatic);
    // A transposition as a file writes its numbers, however odd, with no diatonic step.
    ScoreXml& Transpose(const std::string& chromatic, const std::string& octaveChange = "");

    // ---- the current part's measures -------------------------------------------------------------
    ScoreXml& NumberedFrom(int first);  // its measures are numbered from `first` on (1 unless given)
    // The next measure's number as printed ("12a", "X1"), or none; the count goes on past it as if
    // it were not there.
    ScoreXml& Numbered(const std::string& number);
    ScoreXml& Unnumbered() { return Numbered(""); }
    ScoreXml& NewSystem();              // the next measure starts a system
    ScoreXml& Measure(const std::string& music = "");
    ScoreXml& Measures(int count, const std::string& music = "");
    ScoreXml& Measures(const std::vector<std::string>& music);
    // XML written as it is between the part's measures, such as a comment.
    ScoreXml& Raw(const std::string& xml);

    // The whole file, in its encoding.
    std::string Bytes() const;

private:
    struct Attributes {
        std::optional<int> divisions, fifths, beats, beatType, staves;
        std::string clefs, transpose;
        bool Empty() const;
        void Take(const Attributes& more);
        std::string Xml() const;
    };
    struct PartXml {
        std::string id, body;
        int nextNumber = 1;
        std::optional<std::string> printedNumber;  // the next measure's, "" for none
        bool measured = false;
        bool newSystem = false;
        Attributes pending;
    };
    Attributes& Pending() { return parts_.empty() ? everyFirst_ : parts_.back().pending; }

    std::string encoding_ = "UTF-8", lineEnd_ = "\n", prolog_;
    bool bigEndian_ = false, mark_ = true, declaration_ = true;
    std::string partList_;
    bool scorePartOpen_ = false;  // the last score part awaits its instrument
    std::vector<PartXml> parts_;
    Attributes everyFirst_;
};

// The comment line some exporters write before every measure.
extern const char kMeasureCommentLine[];

// UTF-8 text in the bytes of `encoding`, as a score's Bytes() are written: for a test that writes
// a file of its own, a real score among them, in another encoding.
std::string Encoded(const std::string& utf8, const std::string& encoding, bool bigEndian = false, bool mark = true);

// The container file of a compressed score, naming `rootFile` as the MusicXML score.
std::string Container(const std::string& rootFile);

}  // namespace testbed
