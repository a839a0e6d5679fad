// The score is written as it is built, part by part and measure by measure; only the part list's
// open score part, the line ends and the encoding wait for the whole file.
#include "support/score_xml.h"

#include <windows.h>

#include "score/named_files.h"

namespace testbed {

// Turns a chain of builder calls into the bytes of a MusicXML file. The note and direction
// builders gather their pieces in whatever order a test calls them and lay them out in a fixed
// element order when read as text. The score appends each measure to its last part at once, so
// attributes, a printed number or a system break must be set before the measure they belong to,
// and a part must exist before its measures. Line ends and encoding are applied to the joined text
// at the very end. Text given by a test goes in unescaped.
std::string operator+(const MeasureElement& a, const MeasureElement& b) { return a.Xml() + b.Xml(); }
std::string operator+(const std::string& a, const MeasureElement& b) { return a + b.Xml(); }
std::string operator+(const MeasureElement& a, const std::string& b) { return a.Xml() + b; }

namespace {

std::string Element(const std::string& name, const std::string& text) { return "<" + name + ">" + text + "</" + name + ">"; }
std::string Element(const std::string& name, int value) { return Element(name, std::to_string(value)); }

// The texts go in unchecked, which lets WrittenNote produce odd values; an empty alteration writes
// no alter element.
std::string PitchXml(const std::string& step, const std::string& alter, const std::string& octave) {
    return "<pitch>" + Element("step", step) + (alter.empty() ? "" : Element("alter", alter)) + Element("octave", octave) +
           "</pitch>";
}
std::string PitchXml(char step, int alter, int octave) {
    // A natural passes an empty text rather than "0", so its alter element is left out.
    return PitchXml(std::string(1, step), alter ? std::to_string(alter) : "", std::to_string(octave));
}

// "C4", "F#5", "Bb4": the step, its sharps or flats, the octave.
void ReadPitch(const std::string& name, char* step, int* alter, int* octave) {
    *step = name.empty() ? 'C' : name[0];
    size_t at = 1;
    // Counting starts after the step, so in "Bb4" the B is the step, the b gives -1 and "4" is the
    // octave. Repeated signs add up: "F##5" gives 2. A name without an octave makes stoi throw.
    for (*alter = 0; at < name.size() && (name[at] == '#' || name[at] == 'b'); ++at) *alter += name[at] == '#' ? 1 : -1;
    *octave = std::stoi(name.substr(at));
}

}  // namespace

NoteXml::NoteXml(const std::string& sound, int duration) : sound_(sound), duration_(duration) {}

NoteXml Note(int key, int duration) {
    static const char steps[] = "CCDDEFFGGAAB";
    static const bool sharp[] = {false, true, false, true, false, false, true, false, true, false, true, false};
    // Key 61 gives index 1, a C with alter 1, and octave 61 / 12 - 1 = 4, thus C#4. The key must
    // not be negative, as it indexes both tables.
    return NoteXml(PitchXml(steps[key % 12], sharp[key % 12] ? 1 : 0, key / 12 - 1), duration);
}

NoteXml Note(const std::string& pitch, int duration) {
    char step;
    int alter, octave;
    ReadPitch(pitch, &step, &alter, &octave);
    return NoteXml(PitchXml(step, alter, octave), duration);
}

NoteXml WrittenNote(const std::string& step, const std::string& alter, const std::string& octave, int duration) {
    return NoteXml(PitchXml(step, alter, octave), duration);
}

NoteXml Rest(int duration) { return NoteXml("<rest/>", duration); }

NoteXml Grace(const NoteXml& pitched) {
    // Works on a copy, so the note passed in stays an ordinary one. The copy keeps its duration,
    // which is why the two overloads below build their note with -1.
    NoteXml note = pitched;
    // Set but empty: the optional being present writes the grace element, and its text holds only
    // the attributes.
    note.grace_ = "";
    return note;
}
NoteXml Grace(int key) { return Grace(Note(key, -1)); }
NoteXml Grace(const std::string& pitch) { return Grace(Note(pitch, -1)); }

NoteXml Unpitched(const std::string& display, int duration) {
    char step;
    int alter, octave;
    // The alteration is read to get past it and then dropped, as an unpitched note shows just a
    // step and an octave.
    ReadPitch(display, &step, &alter, &octave);
    return NoteXml(std::string("<unpitched><display-step>") + step + "</display-step>" +
                       Element("display-octave", octave) + "</unpitched>",
                   duration);
}

NoteXml& NoteXml::Chord() { chord_ = true; return *this; }
NoteXml& NoteXml::Cue() { cue_ = true; return *this; }
NoteXml& NoteXml::Voice(const std::string& voice) { voice_ = voice; return *this; }
NoteXml& NoteXml::Staff(int staff) { staff_ = staff; return *this; }
// Each call adds one tie element, so a note in the middle of a tied run calls this twice, with
// "stop" and "start".
NoteXml& NoteXml::Tie(const std::string& type) { ties_.push_back(type); return *this; }
NoteXml& NoteXml::Instrument(const std::string& id) { instrument_ = id; return *this; }
// This and the other attribute setters append to one text, so call each at most once per note: XML
// allows no attribute twice on an element.
NoteXml& NoteXml::Dynamics(const std::string& percent) { attributes_ += " dynamics=\"" + percent + "\""; return *this; }
NoteXml& NoteXml::Hidden() { attributes_ += " print-object=\"no\""; return *this; }
NoteXml& NoteXml::Attack(int divisions) { attributes_ += " attack=\"" + std::to_string(divisions) + "\""; return *this; }
NoteXml& NoteXml::Release(int divisions) { attributes_ += " release=\"" + std::to_string(divisions) + "\""; return *this; }
NoteXml& NoteXml::TimeOnly(const std::string& passes) { attributes_ += " time-only=\"" + passes + "\""; return *this; }
NoteXml& NoteXml::Type(const std::string& type) { type_ = type; return *this; }
// This and the two steal-time setters also turn a plain note into a grace note when it was not one
// yet. Their attributes add up, so a slash and a steal time can stand on the same grace element.
NoteXml& NoteXml::Slash() { grace_ = grace_.value_or("") + " slash=\"yes\""; return *this; }
NoteXml& NoteXml::StealTimePrevious(int percent) {
    grace_ = grace_.value_or("") + " steal-time-previous=\"" + std::to_string(percent) + "\"";
    return *this;
}
NoteXml& NoteXml::StealTimeFollowing(int percent) {
    grace_ = grace_.value_or("") + " steal-time-following=\"" + std::to_string(percent) + "\"";
    return *this;
}
// Marks from several calls collect here and share a single notations element.
NoteXml& NoteXml::Notations(const std::string& xml) { notations_ += xml; return *this; }
NoteXml& NoteXml::Play(const std::string& xml) { play_ += xml; return *this; }

// The order of these lines is the order MusicXML's schema asks for in a note, so keep it when
// adding an element; the setters can then be called in any order.
std::string NoteXml::Xml() const {
    std::string xml = "<note" + attributes_ + ">";
    if (grace_) xml += "<grace" + *grace_ + "/>";
    if (cue_) xml += "<cue/>";
    if (chord_) xml += "<chord/>";
    xml += sound_;
    // Zero is still written; a negative duration alone leaves the element out.
    if (duration_ >= 0) xml += Element("duration", duration_);
    for (const std::string& type : ties_) xml += "<tie type=\"" + type + "\"/>";
    if (!instrument_.empty()) xml += "<instrument id=\"" + instrument_ + "\"/>";
    if (!voice_.empty()) xml += Element("voice", voice_);
    if (!type_.empty()) xml += Element("type", type_);
    if (staff_) xml += Element("staff", *staff_);
    if (!notations_.empty()) xml += Element("notations", notations_);
    if (!play_.empty()) xml += Element("play", play_);
    return xml + "</note>";
}

DirectionXml& DirectionXml::And(const std::string& types) { types_.push_back(types); return *this; }
DirectionXml& DirectionXml::Staff(int staff) { staff_ = Element("staff", staff); return *this; }
DirectionXml& DirectionXml::Sound(const std::string& attributes, const std::string& inside) {
    // The qualifier is needed because this member hides the free function of the same name. A
    // second call replaces the sound, whereas And adds to the direction types.
    sound_ = testbed::Sound(attributes, inside);
    return *this;
}
std::string DirectionXml::Xml() const {
    std::string xml = "<direction>";
    for (const std::string& types : types_) xml += "<direction-type>" + types + "</direction-type>";
    // Staff comes before sound, as the schema orders them, whichever was set first.
    return xml + staff_ + sound_ + "</direction>";
}

DirectionXml Direction(const std::string& types) { return DirectionXml(types); }
DirectionXml Words(const std::string& text) { return DirectionXml("<words>" + text + "</words>"); }
DirectionXml Dynamic(const std::string& mark) { return DirectionXml("<dynamics><" + mark + "/></dynamics>"); }
DirectionXml Metronome(const std::string& beatUnit, const std::string& perMinute, bool dotted) {
    // The dot stands directly after the beat unit it lengthens, before the tempo.
    return DirectionXml("<metronome><beat-unit>" + beatUnit + "</beat-unit>" + (dotted ? "<beat-unit-dot/>" : "") +
                        "<per-minute>" + perMinute + "</per-minute></metronome>");
}
DirectionXml Wedge(const std::string& type) { return DirectionXml("<wedge type=\"" + type + "\"/>"); }
DirectionXml Pedal(const std::string& type) { return DirectionXml("<pedal type=\"" + type + "\"/>"); }
DirectionXml SoundDirection(const std::string& attributes, const std::string& inside) {
    // Uses the private default constructor, open to it as a friend. The public one, even given an
    // empty text, would write an empty direction-type element.
    return DirectionXml().Sound(attributes, inside);
}

std::string Sound(const std::string& attributes, const std::string& inside) {
    std::string open = "<sound" + (attributes.empty() ? "" : " " + attributes);
    // With nothing inside, the element closes itself; otherwise the content stands between an
    // opening and a closing tag.
    return inside.empty() ? open + "/>" : open + ">" + inside + "</sound>";
}
std::string Backup(int duration) { return "<backup>" + Element("duration", duration) + "</backup>"; }
std::string Forward(int duration) { return "<forward>" + Element("duration", duration) + "</forward>"; }
std::string ForwardRepeat() { return "<barline location=\"left\"><repeat direction=\"forward\"/></barline>"; }
std::string BackwardRepeat(int times) {
    // Without a count the attribute is left out entirely, which differs from writing times="0".
    return "<barline location=\"right\"><repeat direction=\"backward\"" +
           (times ? " times=\"" + std::to_string(times) + "\"" : std::string()) + "/></barline>";
}
std::string EndingStart(const std::string& number) {
    return "<barline location=\"left\"><ending number=\"" + number + "\" type=\"start\"/></barline>";
}
std::string EndingStop(const std::string& number, const std::string& type) {
    return "<barline location=\"right\"><ending number=\"" + number + "\" type=\"" + type + "\"/></barline>";
}

// ---- the score ---------------------------------------------------------------------------------

bool ScoreXml::Attributes::Empty() const {
    // The beat type is not asked about, because it is written only together with the beats.
    return !divisions && !fifths && !beats && !staves && clefs.empty() && transpose.empty();
}

// Lays the newer attributes over these: a value that is set wins and an unset one leaves the old
// in place. With divisions 2 and fifths 0 here, taking divisions 4 gives divisions 4 and fifths 0.
void ScoreXml::Attributes::Take(const Attributes& more) {
    for (auto field : {&Attributes::divisions, &Attributes::fifths, &Attributes::beats, &Attributes::beatType,
                       &Attributes::staves})
        if (more.*field) this->*field = more.*field;
    // Clefs add up instead of replacing each other, since each staff may have its own; a
    // transposition is replaced whole.
    clefs += more.clefs;
    if (!more.transpose.empty()) transpose = more.transpose;
}

std::string ScoreXml::Attributes::Xml() const {
    // A measure that changes nothing gets no attributes element at all.
    if (Empty()) return "";
    std::string xml = "<attributes>";
    // The sequence from divisions to transpose follows the schema and must be kept.
    if (divisions) xml += Element("divisions", *divisions);
    if (fifths) xml += "<key>" + Element("fifths", *fifths) + "</key>";
    if (beats) xml += "<time>" + Element("beats", *beats) + Element("beat-type", beatType.value_or(4)) + "</time>";
    if (staves) xml += Element("staves", *staves);
    return xml + clefs + transpose + "</attributes>";
}

ScoreXml& ScoreXml::Encoding(const std::string& name) { encoding_ = name; return *this; }
ScoreXml& ScoreXml::BigEndian() { bigEndian_ = true; return *this; }
ScoreXml& ScoreXml::WithoutByteOrderMark() { mark_ = false; return *this; }
ScoreXml& ScoreXml::WithoutDeclaration() { declaration_ = false; return *this; }
ScoreXml& ScoreXml::LineEnds(const std::string& end) { lineEnd_ = end; return *this; }
ScoreXml& ScoreXml::Prolog(const std::string& xml) { prolog_ += xml; return *this; }

namespace {
const char kScorePartEnd[] = "</score-part>";
// Closes the score part the part list ends with, so that what follows stands beside it.
void CloseScorePart(std::string* partList, bool* open) {
    // The flag makes a second call harmless, so parts and group marks can each call this without
    // knowing what came before.
    if (*open) *partList += kScorePartEnd;
    *open = false;
}
}  // namespace

ScoreXml& ScoreXml::Part(const std::string& name, const std::string& id) {
    // The new score part is left open below so that Instrument can still add to it; the next part,
    // a group mark or Bytes() closes it.
    CloseScorePart(&partList_, &scorePartOpen_);
    PartXml part;
    // Counts the parts already there, before this one is added, so the first is P1. Parts with ids
    // of their own count too: after one named "X", the next is P2.
    part.id = id.empty() ? "P" + std::to_string(parts_.size() + 1) : id;
    partList_ += "<score-part id=\"" + part.id + "\"><part-name>" + name + "</part-name>";
    scorePartOpen_ = true;
    // From here on Pending() returns this part's attributes and no longer those shared by every
    // part.
    parts_.push_back(part);
    return *this;
}

ScoreXml& ScoreXml::Instrument(const std::string& midi, const std::string& id) {
    // Goes to the end of the part list, so call it after Part and before any group mark, while the
    // score part is still open. A second instrument of the same part needs an id given, or both
    // would be "P1-I1".
    partList_ += "<midi-instrument id=\"" + (id.empty() ? parts_.back().id + "-I1" : id) + "\">" + midi +
                 "</midi-instrument>";
    return *this;
}

ScoreXml& ScoreXml::GroupStart(int number, const std::string& name) {
    // A group mark stands beside the score parts, not inside one, so the open one has to end
    // first.
    CloseScorePart(&partList_, &scorePartOpen_);
    partList_ += "<part-group type=\"start\" number=\"" + std::to_string(number) + "\">" +
                 (name.empty() ? "" : "<group-name>" + name + "</group-name>") + "</part-group>";
    return *this;
}

ScoreXml& ScoreXml::GroupStop(int number) {
    CloseScorePart(&partList_, &scorePartOpen_);
    partList_ += "<part-group type=\"stop\" number=\"" + std::to_string(number) + "\"/>";
    return *this;
}

// Before the first Part this sets the value for every part's first measure, afterwards for the
// current part's next measure alone. The other attribute setters work the same way.
ScoreXml& ScoreXml::Divisions(int perQuarter) { Pending().divisions = perQuarter; return *this; }
ScoreXml& ScoreXml::Key(int fifths) { Pending().fifths = fifths; return *this; }
ScoreXml& ScoreXml::Time(int beats, int beatType) {
    Pending().beats = beats;
    Pending().beatType = beatType;
    return *this;
}
ScoreXml& ScoreXml::Staves(int staves) { Pending().staves = staves; return *this; }
ScoreXml& ScoreXml::Clef(const std::string& sign, int line, int staff) {
    // Appends, so a piano part calls this once for each staff, with numbers 1 and 2.
    Pending().clefs += (staff ? "<clef number=\"" + std::to_string(staff) + "\">" : std::string("<clef>")) + "<sign>" +
                       sign + "</sign>" + Element("line", line) + "</clef>";
    return *this;
}
ScoreXml& ScoreXml::Transpose(int diatonic, int chromatic) {
    // Assigns, so the last transposition set before a measure is the one written, in either
    // overload.
    Pending().transpose = Element("transpose", Element("diatonic", diatonic) + Element("chromatic", chromatic));
    return *this;
}
ScoreXml& ScoreXml::Transpose(const std::string& chromatic, const std::string& octaveChange) {
    Pending().transpose = Element("transpose", Element("chromatic", chromatic) +
                                                   (octaveChange.empty() ? "" : Element("octave-change", octaveChange)));
    return *this;
}

// This and the calls below it act on the last part added, so at least one Part must come first.
ScoreXml& ScoreXml::NumberedFrom(int first) { parts_.back().nextNumber = first; return *this; }
ScoreXml& ScoreXml::Numbered(const std::string& number) { parts_.back().printedNumber = number; return *this; }
ScoreXml& ScoreXml::NewSystem() { parts_.back().newSystem = true; return *this; }

ScoreXml& ScoreXml::Measure(const std::string& music) {
    PartXml& part = parts_.back();
    Attributes attributes;
    // The shared attributes go into a part's first measure only, and the part's own are laid over
    // them, so a part can override a shared value.
    if (!part.measured) attributes = everyFirst_;
    attributes.Take(part.pending);
    // A printed number leaves the count untouched: with Numbered("12a") before the second of three
    // measures, they read 1, 12a, 2.
    std::string number = part.printedNumber ? *part.printedNumber : std::to_string(part.nextNumber++);
    // An empty number, as Unnumbered() sets, writes the measure without the attribute. The system
    // break and the attributes come before the music so that they hold from its first note.
    part.body += (number.empty() ? "<measure>" : "<measure number=\"" + number + "\">") +
                 (part.newSystem ? "<print new-system=\"yes\"/>" : "") + attributes.Xml() + music + "</measure>\n";
    // What was set for this measure is used up here; otherwise it would be written again in the
    // next one.
    part.pending = Attributes();
    part.measured = true;
    part.newSystem = false;
    part.printedNumber.reset();
    return *this;
}

ScoreXml& ScoreXml::Measures(int count, const std::string& music) {
    // Attributes set beforehand land in the first of these measures and are not repeated, so
    // Time(3, 4) before four measures is written once.
    for (int m = 0; m < count; ++m) Measure(music);
    return *this;
}

ScoreXml& ScoreXml::Measures(const std::vector<std::string>& music) {
    for (const std::string& m : music) Measure(m);
    return *this;
}

// Added at once and without a line end. Attributes still pending are not touched and go to the
// next measure.
ScoreXml& ScoreXml::Raw(const std::string& xml) { parts_.back().body += xml; return *this; }

namespace {

struct WrittenEncoding {
    const char* name;
    int unitBytes;  // 1: the code page's bytes
    UINT codePage;  // 0 for UTF-8, which is written as given
};
// Names are compared exactly, so "utf-16" in small letters matches no row and the text stays as
// given.
const WrittenEncoding kWrittenEncodings[] = {
    {"UTF-16", 2, 0},
    {"UTF-32", 4, 0},
    {"ISO-8859-1", 1, 28591},
    {"windows-1252", 1, 1252},
};

// The code points of the UTF-16 text, a byte-order mark first when `mark`, in units of that size.
std::string Units(const std::wstring& text, int unitBytes, bool bigEndian, bool mark) {
    std::vector<uint32_t> points;
    // The mark goes in as an ordinary code point, so it takes the byte order of the rest: in
    // UTF-16, FF FE when little-endian and FE FF when big-endian.
    if (mark) points.push_back(0xFEFF);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = static_cast<uint16_t>(text[i]);
        // Halves of a surrogate pair are joined for 4-byte units only; in UTF-16 each half is a
        // unit of its own. D834 DD1E becomes 0x10000 + (0x34 << 10) + 0x11E = 0x1D11E. The length
        // test keeps a half at the very end from reading past the text.
        bool pair = unitBytes == 4 && c >= 0xD800 && c < 0xDC00 && i + 1 < text.size();
        if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(text[++i]) - 0xDC00);
        points.push_back(c);
    }
    std::string out;
    // Shifts out one byte at a time, lowest first unless big-endian: 0x3C in two bytes is 3C 00,
    // or 00 3C in big-endian order.
    for (uint32_t c : points)
        for (int i = 0; i < unitBytes; ++i)
            out += static_cast<char>(c >> (8 * (bigEndian ? unitBytes - 1 - i : i)) & 0xFF);
    return out;
}

}  // namespace

std::string Encoded(const std::string& utf8, const std::string& encoding, bool bigEndian, bool mark) {
    for (const WrittenEncoding& e : kWrittenEncodings) {
        if (encoding != e.name) continue;
        std::wstring wide = WideFromUtf8(utf8);
        // Byte order and mark matter for these wide units alone; the code pages below ignore both.
        if (e.unitBytes > 1) return Units(wide, e.unitBytes, bigEndian, mark);
        int units = static_cast<int>(wide.size());
        // The first call, with no buffer, only measures; the second fills a string of that size.
        // As the length is passed in, no terminating zero is counted or written. Characters
        // missing from the code page are replaced, not reported.
        int size = WideCharToMultiByte(e.codePage, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<size_t>(size), '\0');
        WideCharToMultiByte(e.codePage, 0, wide.data(), units, &bytes[0], size, nullptr, nullptr);
        return bytes;
    }
    // UTF-8 and unknown names end here, and no byte-order mark is added even when one is asked
    // for.
    return utf8;
}

std::string ScoreXml::Bytes() const {
    // Leaving out the declaration does not change the bytes: the text is still written in the
    // encoding chosen.
    std::string text = declaration_ ? "<?xml version=\"1.0\" encoding=\"" + encoding_ + "\"?>\n" : "";
    // The last score part is closed in this text and not in the stored list, so the method stays
    // const and the score can be built further and written again.
    text += prolog_ + "<score-partwise version=\"3.1\">\n<part-list>" + partList_ +
            (scorePartOpen_ ? kScorePartEnd : "") + "</part-list>\n";
    for (const PartXml& part : parts_) text += "<part id=\"" + part.id + "\">\n" + part.body + "</part>\n";
    text += "</score-partwise>\n";
    // The search goes on behind the inserted line end; with "\r\n" it would otherwise find the new
    // "\n" again and never finish. Line ends inside text a test gave are changed as well.
    if (lineEnd_ != "\n")
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + lineEnd_.size()))
            text.replace(at, 1, lineEnd_);
    // Encoding comes last, because the replacement above looks for one-byte line ends and would
    // break text in wider units.
    return Encoded(text, encoding_, bigEndian_, mark_);
}

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what makes this one visible to the tests.
const char kMeasureCommentLine[] = "<!--=====================================================================-->";

std::string Container(const std::string& rootFile) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container><rootfiles>\n"
           "<rootfile full-path=\"" + rootFile + "\" media-type=\"application/vnd.recordare.musicxml+xml\"/>\n"
           "</rootfiles></container>\n";
}

}  // namespace testbed
