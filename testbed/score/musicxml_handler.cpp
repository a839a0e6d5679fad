// Only what the document model and a played MIDI file have a use for is picked from the event
// stream; the rest of MusicXML (engraving, lyrics, most directions) passes by unread.
#include "score/musicxml_handler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cwchar>
#include <cwctype>
#include <utility>

#include "model/limits.h"
#include "score/model_terms.h"
#include "score/score_import.h"
#include "score/xml_walk.h"

namespace testbed {

namespace {

// Names in files are often wrapped over lines; the model holds them on one.
std::wstring Collapse(const std::wstring& text) {
    std::wstring out;
    bool space = false;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
            // A blank is only remembered here and is written once a later character follows, so
            // leading and trailing blanks drop out and a run of them becomes one: " Violin \n  I "
            // gives "Violin I".
            space = !out.empty();
            continue;
        }
        if (space) out += L' ';
        space = false;
        out += c;
    }
    return out;
}

// Reads the number a text starts with and ignores what follows it, so "12abc" is 12. Text with no
// number in front, an empty text and an infinite or NaN value all come back as 0, which callers
// cannot tell from a written 0.
double Number(const std::wstring& text) {
    wchar_t* end = nullptr;
    double value = wcstod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value)) return 0;
    return value;
}

// A whole number held to a range, so that a file's huge or negative values stay arithmetic.
int Whole(const std::wstring& text, int lowest, int highest) {
    // Halves round upward: 2.5 becomes 3 and -2.5 becomes -2. The range is applied while the value
    // is still a double, because converting a double that an int cannot hold is undefined.
    double value = std::floor(Number(text) + 0.5);
    return static_cast<int>(std::min<double>(highest, std::max<double>(lowest, value)));
}

// What the document and its music will take for each thing read, near enough to stop a file
// before it asks more of the host than kMostDocumentBytes.
const size_t kStaffBytes = sizeof(Staff) + 2 * sizeof(IUEntry) + kTimedStaffBytes + 64;
const size_t kNoteBytes = sizeof(RawNote) + kTimedNoteBytes + 48;  // with its music-set entry
const size_t kEntryBytes = 48;                                       // a node of a set or map

// What a <note> says, gathered from its children until its end tag, when AddNote turns it into a
// RawNote. The members have no initial values of their own; BeginNote value-initialises the whole
// struct and then sets the defaults that are not zero.
struct NoteFields {
    bool rest, grace, cue, chord, tieStart, tieStop, unpitched;
    double duration;
    std::wstring voice, step, displayStep, instrument;
    int staff, octave, displayOctave;
    double alter;
    double dynamics, stealPrevious, stealFollowing;  // -1 when absent
    std::wstring dynamicsMark;                        // a <dynamics> among its notations
    uint16_t marks;                                   // NoteMark bits
    uint8_t ornament, tremolo;
    bool measuredTremolo, slash;  // a tremolo of a number of beams, on one note or two
    int accidentalAbove, accidentalBelow;             // of its <accidental-mark>s; kNoAccidental when none
};

// Lies outside the -2 to 2 that AccidentalMark stores, so that 0 can mean a natural sign.
const int kNoAccidental = 99;
const int kPizzicatoProgram = 45;  // General MIDI's pizzicato strings, from 0


// What a <direction> says for playback, kept until it ends: its staff and offset may follow its marks.
struct DirectionFields {
    double at = 0;                   // where it stands, quarter notes from the start of the part
    double offset = 0;               // divisions
    bool offsetSounds = false;       // the offset moves the sound too, not only the print
    int staff = 0;                   // 0: every staff of the part
    std::vector<std::wstring> marks; // <dynamics> children
    // Here -1 means not given. AddDirection takes a tempo above 0 but a dynamics of 0 or more,
    // since silence is a value a file may ask for.
    double soundTempo = -1, soundDynamics = -1;
    // Counts the <beat-unit> elements, not beats. A mark that equates two units, such as quarter =
    // half, reaches 2, and AddDirection then takes no tempo from it.
    int beatUnits = 0, dots = 0;     // of the <metronome>
    std::wstring beatUnit;
    double perMinute = -1;
    int wedge = -2;                  // a <wedge>: +1 crescendo, -1 diminuendo, 0 stop; -2 none
    std::vector<uint8_t> pedal;      // the sustain pedal's values, in order
    bool soundProgram = false;       // its <sound> names a program
    std::wstring words;              // its <words>, one after the other
};

// A number attribute (a tempo, a percentage); -1 when absent or not a number of zero or more.
double NonNegative(const std::vector<Attribute>& attributes, const wchar_t* name) {
    const std::wstring* value = Find(attributes, name);
    if (!value) return -1;
    wchar_t* end = nullptr;
    double v = wcstod(value->c_str(), &end);
    // At least one character has to have been read as a number; text after it is ignored. A NaN or
    // an infinity also ends as -1, so callers need to test only the sign.
    return end != value->c_str() && std::isfinite(v) && v >= 0 ? v : -1;
}

// Quarter notes in one beat of a metronome mark; 0 for a unit it does not know.
double QuartersPerBeat(const std::wstring& unit, int dots) {
    static const struct {
        const wchar_t* name;
        double quarters;
    } units[] = {{L"long", 16}, {L"breve", 8}, {L"whole", 4}, {L"half", 2}, {L"quarter", 1}, {L"eighth", 0.5},
                 {L"16th", 0.25}, {L"32nd", 0.125}, {L"64th", 0.0625}};
    for (const auto& u : units)
        if (unit == u.name) {
            double q = u.quarters, add = u.quarters;
            // Each dot adds half of what was added before it, so a quarter with two dots is 1 +
            // 0.5 + 0.25 = 1.75 quarters. Dots beyond the fourth are ignored, which bounds the
            // loop for a file that lists thousands.
            for (int d = 0; d < dots && d < 4; ++d) q += add /= 2;
            return q;
        }
    // A tempo multiplied by this 0 becomes 0, and AddDirection records no tempo of 0, so an
    // unknown unit simply leaves the tempo as it was.
    return 0;
}

// "c. 120" and "120-132" still say 120.
double LeadingNumber(const std::wstring& text) {
    // Reading starts at the first digit, so a sign in front is skipped and the result is not
    // negative; text without digits gives 0.
    size_t digit = text.find_first_of(L"0123456789");
    return digit == std::wstring::npos ? 0 : Number(text.substr(digit));
}

// Words as a player reads them: lower case, so that "Cresc." and "cresc." are one.
std::wstring Lower(const std::wstring& text) {
    std::wstring out = text;
    // Letters outside A to Z stay as they are, which is enough because the words looked for are
    // plain ASCII in lower case.
    for (wchar_t& c : out)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return out;
}
// A word that starts where a word of the text starts: "rit." in "poco rit.", not in "spirito".
bool HasWord(const std::wstring& lower, const wchar_t* word) {
    // Only the start of the word is checked, so "rit" also finds "ritardando". A match inside
    // another word is passed over and the search goes on one character later, so "spirito rit."
    // still answers for its second word.
    for (size_t at = lower.find(word); at != std::wstring::npos; at = lower.find(word, at + 1))
        if (at == 0 || !std::iswalpha(lower[at - 1])) return true;
    return false;
}

// A tempo written as words: a beat unit, "=", a number ("MM 1/4=90", "\u2669=60", "\u2669. = 72");
// quarter notes a minute, 0 when the words give none.
double TempoInWords(const std::wstring& text) {
    size_t equals = text.find(L'=');
    if (equals == std::wstring::npos) return 0;
    double perMinute = LeadingNumber(text.substr(equals + 1));
    size_t end = text.find_last_not_of(L" \t", equals == 0 ? std::wstring::npos : equals - 1);
    std::wstring unit = end == std::wstring::npos || equals == 0 ? std::wstring() : text.substr(0, end + 1);
    bool dotted = !unit.empty() && unit.back() == L'.';
    if (dotted) unit.pop_back();
    static const struct {
        const wchar_t* ending;
        double quarters;
    } units[] = {{L"1/2", 2}, {L"1/4", 1}, {L"1/8", 0.5}, {L"1/16", 0.25}, {L"\u2669", 1}, {L"\u266A", 0.5},
                 {L"\U0001D15E", 2}, {L"\U0001D15F", 1}, {L"\U0001D160", 0.5}, {L"mm", 1}, {L"m.m", 1}};
    double quarters = 0;
    std::wstring lower = Lower(unit);
    // The unit is compared with the end of the text before the "=", so words in front of it do not
    // matter: "MM 1/4" ends in "1/4", and a bare "MM" counts as a quarter.
    for (const auto& u : units) {
        std::wstring ending = u.ending;
        if (lower.size() >= ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0) {
            quarters = u.quarters;
            break;
        }
    }
    // The number is checked as written, before the unit is applied: "1/2=600" passes and gives
    // 1200 quarter notes a minute, while "1/4=1000" gives none.
    if (quarters == 0 || !(perMinute > 0 && perMinute < 1000)) return 0;
    return perMinute * quarters * (dotted ? 1.5 : 1);
}

// Semitones above the C of the same octave. The table starts at A because the letter indexes it,
// so A is 9 and C is 0. Anything but a single capital from A to G gives -1, which callers must
// test before adding an octave.
int StepSemitone(const std::wstring& step) {
    static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (step.size() != 1 || step[0] < L'A' || step[0] > L'G') return -1;
    return semitones[step[0] - L'A'];
}

// The alteration a key signature of `fifths` gives a step.
int KeyAlter(wchar_t step, int fifths) {
    // Both strings list the steps in the order a key signature gains them, so the first `fifths`
    // letters are the altered ones: 2 raises F and C, -3 lowers B, E and A. With 0 neither test
    // can hold.
    const wchar_t* sharps = L"FCGDAEB";
    const wchar_t* flats = L"BEADGCF";
    for (int i = 0; i < 7; ++i) {
        if (fifths > i && sharps[i] == step) return 1;
        if (-fifths > i && flats[i] == step) return -1;
    }
    return 0;
}

// Semitones from a written note to its neighbour a step above (or below) in the key, or as an
// accidental mark says.
int Neighbour(const std::wstring& step, double alter, int fifths, bool above, int accidental) {
    static const wchar_t kSteps[] = L"CDEFGAB";
    // A note without a usable step, such as a rest or an unpitched note, gets a whole tone either
    // way.
    if (step.size() != 1) return above ? 2 : -2;
    const wchar_t* at = std::wcschr(kSteps, step[0]);
    // wcschr also finds the null that ends the string, so a step holding a null character would
    // point there; the second test catches it.
    if (!at || !*at) return above ? 2 : -2;
    // Adding 6 modulo 7 is one step down without a negative index. When the step wraps round, an
    // octave makes up for it: B up to C is 0 + 12 - 11 = 1 semitone, C down to B is 11 - 12 - 0 =
    // -1.
    int index = static_cast<int>(at - kSteps), next = (index + (above ? 1 : 6)) % 7;
    int octave = above ? (next < index ? 12 : 0) : (next > index ? -12 : 0);
    int semitones = StepSemitone(std::wstring(1, kSteps[next])) + octave - StepSemitone(step);
    // An accidental replaces what the key gives instead of adding to it, so a natural cancels a
    // sharp of the key. The written note's own alteration is then subtracted: in D major, F sharp
    // up to G is 7 - 5 + 0 - 1 = 1 semitone.
    int nextAlter = accidental != kNoAccidental ? accidental : KeyAlter(kSteps[next], fifths);
    return semitones + nextAlter - static_cast<int>(std::lround(alter));
}

// What the root has for a parent: an lvalue, so that naming the parent never copies a name.
const ElementName kNoParent;
// The names a timewise score's elements go by in the path.
const std::wstring kPartwiseRoot = L"score-partwise", kPartRole = L"part", kMeasureRole = L"measure";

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

// Declared ahead because the step types point to its member functions while the class itself
// declares tables of rows built from those types.
class ScoreHandler;
typedef void (ScoreHandler::*StartStep)(const ElementName& name, const std::vector<Attribute>& attributes);
typedef void (ScoreHandler::*EndStep)(const ElementName& name, const std::wstring& text);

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

// Listens to the XML events and is itself the score being filled. Start pushes the element's name
// on path_, End pops it, and both look up a step by parent and name. Values from child elements
// gather in note_, direction_, group_ or the transpose fields until the enclosing element ends;
// then they are added to parts[part_] or the score's lists at position_, counted in quarter notes.
// Growth is charged against a memory limit, and a charge or count beyond a limit ends in Fail.
class ScoreHandler : public XmlHandler, public RawScore {
public:
    void Start(const ElementName& name, const std::vector<Attribute>& attributes) override;
    void End(const ElementName& name, const std::wstring& text) override;

private:
    static const StartRow kStartRows[];
    static const EndRow kEndRows[];
    typedef std::vector<Attribute> Attributes;

    void Root(const ElementName& name) {
        // The flag is set before anything is pushed, as Role depends on it from the first child
        // on.
        timewise_ = name == L"score-timewise";
        if (!timewise_ && name != L"score-partwise") Fail("not a MusicXML file (root element <" + Shown(name) + ">)");
    }
    // A timewise score is read as its partwise twin: each of its measures holds parts where a
    // partwise part holds measures, and a part in a measure holds what a measure in a part does.
    // So the path names the two by what they hold, and every row below them is the same.
    const std::wstring& Role(const ElementName& name) const {
        // Role runs before the element's own name is pushed, so a size of 1 means a child of the
        // root and 2 a grandchild. The path score-timewise/measure/part is therefore held as
        // score-partwise/part/measure.
        if (timewise_ && path_.size() == 1 && name == L"measure") return kPartRole;
        if (timewise_ && path_.size() == 2 && name == L"part") return kMeasureRole;
        return name;
    }

    // ---- the part list ----
    void ListPart(const ElementName&, const Attributes& attributes) {
        // Start steps run with the element itself on the path, so 3 means root, part-list,
        // score-part. End steps run after it has been taken off, which is why the matching checks
        // there ask for 2. Both keep out the same names nested deeper.
        if (path_.size() != 3) return;
        const std::wstring* id = Find(attributes, L"id");
        part_ = PartById(id ? *id : std::wstring(), true);
    }
    void ListGroup(const ElementName&, const Attributes& attributes) {
        if (path_.size() != 3) return;
        const std::wstring* type = Find(attributes, L"type");
        const std::wstring* number = Find(attributes, L"number");
        // The last field is the number of parts listed so far, which fixes where the mark falls: a
        // start after two listed parts holds 2, so its group begins with the third. The name is
        // still empty and arrives through GroupName before GroupListed stores the mark.
        group_ = GroupMark{type && *type == L"start", number ? *number : L"1", std::wstring(), listed_};
        inGroup_ = type && (*type == L"start" || *type == L"stop");
    }
    void MidiInstrument(const ElementName&, const Attributes& attributes) {
        const std::wstring* id = Find(attributes, L"id");
        // Kept for MidiUnpitched, which files its key under this id. The midi-instrument rows for
        // the list leave it alone in a <sound>.
        instrument_ = id ? *id : std::wstring();
    }
    void PartName(const ElementName&, const std::wstring& text) {
        if (!InListedPart()) return;
        RawPart& part = parts[part_];
        part.name = Collapse(text);
        // Each of the part's staves is named after it, in the document and in its music.
        Charge((1 + 2 * static_cast<size_t>(part.staves)) * part.name.size() * sizeof(wchar_t));
    }
    void MidiProgram(const ElementName&, const std::wstring& text) {
        // The range is wider than the valid programs, so that 200 stays recognisably wrong and is
        // dropped instead of being held to 128. Files count programs from 1 and MIDI from 0, so 1
        // is stored as 0.
        int value = Whole(text, 0, 1000);
        RawPart& part = parts[part_];
        // The first valid program in the part list stays; a part with several instruments keeps
        // that of the first. Inside a measure a program is instead a change at the current place.
        if (InListedPart() && value >= 1 && value <= 128 && part.program < 0) part.program = value - 1;
        if (InMeasure() && Within(L"sound") && value >= 1 && value <= 128) {
            Control(kProgramChange, value - 1);
            // Tells AddDirectionWords that the program is already settled, so that "pizz." or
            // "arco" in the same direction adds no second change.
            if (Within(L"direction")) direction_.soundProgram = true;
        }
    }
    // <volume> in percent, <pan> in degrees from -90 (left) to 90 (right), in the part list for
    // the whole part or in a <sound> where it stands.
    void MidiVolume(const ElementName&, const std::wstring& text) {
        double percent = std::max(0.0, std::min(100.0, Number(text)));
        // Controller 7 is MIDI's channel volume: 80 percent gives 101.6, stored as 102.
        Control(7, static_cast<int>(std::lround(percent * 127 / 100)));
    }
    void MidiPan(const ElementName&, const std::wstring& text) {
        double degrees = std::max(-90.0, std::min(90.0, Number(text)));
        // Controller 10 is MIDI's pan, with 64 in the middle. The scale of 63 each way puts -90
        // degrees at 1 and 90 degrees at 127.
        Control(10, static_cast<int>(std::lround(64 + degrees * 63 / 90)));
    }
    void Control(uint8_t controller, int value) {
        bool listed = InListedPart();
        if ((!listed && !InMeasure()) || !Charge(sizeof(RawControl))) return;
        // BeginMeasure adds the start of a measure before its children are read, so the number of
        // starts is the current measure's number, counted from 1. Values from the part list go to
        // measure 1 at time 0, ahead of the music.
        int measure = listed ? 1 : static_cast<int>(parts[part_].measureStart.size());
        parts[part_].controls.push_back(
            RawControl{measure, listed ? 0 : position_, controller, static_cast<uint8_t>(std::max(0, std::min(127, value)))});
    }
    void MidiChannel(const ElementName&, const std::wstring& text) {
        int value = Whole(text, 0, 1000);
        RawPart& part = parts[part_];
        // Channels 1 to 16 become 0 to 15; the first valid one is kept, as with the program.
        if (InListedPart() && value >= 1 && value <= 16 && part.channel < 0) part.channel = value - 1;
    }
    void MidiUnpitched(const ElementName&, const std::wstring& text) {
        int value = Whole(text, 0, 1000);
        if (!InListedPart() || value < 1 || value > 128) return;
        if (!Charge(kEntryBytes + instrument_.size() * sizeof(wchar_t))) return;
        // AddNote looks this up by the instrument id a note names. The file counts from 1, so 39
        // is stored as key 38, and a later entry for the same id replaces the earlier.
        parts[part_].unpitchedKey[instrument_] = value - 1;
    }
    void GroupName(const ElementName&, const std::wstring& text) { group_.name = Collapse(text); }
    void PartListed(const ElementName&, const std::wstring&) {
        if (path_.size() == 2) ++listed_;
    }
    void GroupListed(const ElementName&, const std::wstring&) {
        if (path_.size() != 2 || !inGroup_) return;
        // Only starts count towards the limit, since a start and its stop are one group; exactly
        // kMostGroups starts are accepted. Stop marks still pay for their memory below.
        if (group_.start && ++groupStarts_ > kMostGroups) {
            Fail("more than " + std::to_string(kMostGroups) + " part groups, beyond what the document model holds");
            return;
        }
        if (!Charge(sizeof(GroupMark) + sizeof(GroupRecord) + kEntryBytes + 2 * group_.name.size() * sizeof(wchar_t)))
            return;
        groupMarks.push_back(group_);
    }

    // ---- the titles ----
    void WorkTitle(const ElementName&, const std::wstring& text) {
        // Two names are left once work-title is off the path, the root and <work>, so a title
        // nested deeper is not taken.
        if (path_.size() == 2) workTitle = Collapse(text);
    }
    void MovementTitle(const ElementName&, const std::wstring& text) { movementTitle = Collapse(text); }

    // ---- parts and their measures ----
    void BeginPart(const ElementName&, const Attributes& attributes) {
        if (timewise_) return;  // its parts come one by one, in each measure
        const std::wstring* id = Find(attributes, L"id");
        part_ = PartById(id ? *id : std::wstring(), false);
        // Place, divisions, transposition and key belong to one part. Left over from the part
        // before, they would shift the onsets and pitches of this one until its first
        // <attributes>.
        position_ = 0;
        divisions_ = 1;
        transpose_ = 0;
        fifths_ = 0;
    }
    void BeginMeasure(const ElementName&, const Attributes& attributes) {
        if (path_.size() != 3) return;
        // In a timewise score this element is really a <part> inside a measure, so it carries the
        // id and the reading jumps from part to part. The part takes up where EndMeasure left it
        // in the measure before.
        if (timewise_) {
            const std::wstring* id = Find(attributes, L"id");
            part_ = PartById(id ? *id : std::wstring(), false);
            // New entries start at time 0 with divisions of 1, the same state BeginPart gives a
            // partwise part.
            if (places_.size() <= part_) places_.resize(part_ + 1);
            const PartPlace& place = places_[part_];
            position_ = place.position;
            divisions_ = place.divisions;
            transpose_ = place.transpose;
            fifths_ = place.fifths;
            chordOnset_ = place.chordOnset;
        }
        RawPart& part = parts[part_];
        // Checked before the start is added, so exactly kMostMeasures measures fit in one part.
        if (part.measureStart.size() >= static_cast<size_t>(kMostMeasures)) {
            Fail("more than " + std::to_string(kMostMeasures) + " measures, beyond what the document model holds");
            return;
        }
        if (!Charge(2 * sizeof(double))) return;
        part.measureStart.push_back(position_);
        // The end begins at the start and is only moved later by MeasureChildEnded, so a measure
        // without timed children has no length.
        measureStart_ = measureEnd_ = position_;
    }
    void EndMeasure(const ElementName&, const std::wstring&) {
        if (path_.size() != 2) return;
        // The next measure starts at the furthest point reached, not where the last voice stopped.
        // With four quarters in one voice, a backup of four and two quarters in the next,
        // position_ is 2 past the start but the measure lasts 4.
        position_ = measureEnd_;
        parts[part_].end = position_;
        // Saved after position_ has moved to the measure's end, so that this part's next measure
        // starts there, whatever parts are read in between.
        if (timewise_ && part_ < places_.size()) places_[part_] = PartPlace{position_, divisions_, transpose_, fifths_, chordOnset_};
    }
    void Print(const ElementName&, const Attributes& attributes) {
        if (!InMeasure()) return;
        int measure = static_cast<int>(parts[part_].measureStart.size());
        // Breaks are shared by the whole score and parts may repeat them; insert reports whether
        // the measure is new, so a break is charged once however many parts name it.
        if (IsYes(attributes, L"new-page") && pageBreaks.insert(measure).second && !Charge(kEntryBytes)) return;
        if (IsYes(attributes, L"new-system") && systemBreaks.insert(measure).second) Charge(kEntryBytes);
    }
    void BarlineMark(const ElementName& name, const Attributes& attributes) {
        if (InMeasure()) Barline(name, attributes);
    }

    // ---- a measure's own children, which move the place in the part ----
    void Backup(const ElementName&, const std::wstring&) {
        if (!AtMeasureChild()) return;
        // A backup longer than what has been read stops at the start of the measure and does not
        // reach into the one before. With divisions of 4, a duration of 8 goes back two quarter
        // notes.
        position_ = std::max(measureStart_, position_ - MoveLength());
        MeasureChildEnded();
    }
    void Forward(const ElementName&, const std::wstring&) {
        if (!AtMeasureChild()) return;
        // There is no upper bound here: a forward beyond the notes makes the measure longer, as a
        // silence at its end should.
        position_ += MoveLength();
        MeasureChildEnded();
    }
    void NoteEnded(const ElementName&, const std::wstring&) {
        if (!AtMeasureChild()) return;
        // The note has to be added first, because it moves position_ and the measure's end is then
        // taken from that.
        AddNote();
        MeasureChildEnded();
    }
    void DirectionEnded(const ElementName&, const std::wstring&) {
        if (!AtMeasureChild()) return;
        AddDirection();
        MeasureChildEnded();
    }
    void OtherMeasureChild(const ElementName&, const std::wstring&) {
        if (AtMeasureChild()) MeasureChildEnded();
    }
    // The <duration> ends before the <backup> or <forward> around it, so the length waits here, in
    // divisions, until that element's own step uses it.
    void MoveDuration(const ElementName&, const std::wstring& text) { move_ = Number(text); }
    bool AtMeasureChild() const { return path_.size() == 3 && InMeasure(); }
    // A negative duration moves nothing, so the element's name alone decides the direction. The
    // division is sound because Divisions does not let divisions_ be zero or less.
    double MoveLength() const { return std::max(0.0, move_ / divisions_); }
    void MeasureChildEnded() {
        measureEnd_ = std::max(measureEnd_, position_);
        // Cleared after each child, or a <backup> without a duration would repeat the move of an
        // earlier one.
        move_ = 0;
    }

    // ---- attributes ----
    void Divisions(const ElementName&, const std::wstring& text) {
        if (!InMeasure()) return;
        double d = Number(text);
        divisions_ = d > 0 ? d : 1;
        // Only whole values below 1e9 are noted for the score, which also keeps the conversion to
        // an integer in range. A fractional value such as 0.5 still serves for the part's own
        // times. Repeats of a value are charged once.
        if (d >= 1 && d == std::floor(d) && d < 1e9 && divisionsSeen.insert(static_cast<long long>(d)).second)
            Charge(kEntryBytes);
    }
    void StaffCount(const ElementName&, const std::wstring& text) {
        if (!InMeasure()) return;
        double n = Number(text);
        // A count that is out of range or not whole fails the file instead of being held to the
        // range, because notes could then belong to staves that do not exist.
        if (n < 1 || n > kMostStaves || n != std::floor(n)) {
            Fail("part " + Shown(parts[part_].id) + " declares " + Shown(Collapse(text)) +
                 " staves, which do not fit the document model");
            return;
        }
        RawPart& part = parts[part_];
        // Only the increase is counted. A part that declares 2 staves and later 1 keeps 2, and one
        // that goes from 2 to 3 pays for one more.
        if (static_cast<int>(n) > part.staves && !AddStaves(static_cast<int>(n) - part.staves)) return;
        part.staves = std::max(part.staves, static_cast<int>(n));
    }
    void Transpose(const ElementName&, const std::wstring&) {
        if (!InMeasure()) return;
        // Runs at the end of <transpose>, when both children have been read. A chromatic of -2
        // with an octave change of -1 gives -14, added to the pitches of the notes that follow.
        // Both are then cleared so that a later <transpose> lacking one does not inherit it.
        transpose_ = transposeChromatic_ + 12 * transposeOctave_;
        transposeChromatic_ = transposeOctave_ = 0;
    }
    void Chromatic(const ElementName&, const std::wstring& text) {
        if (InMeasure()) transposeChromatic_ = Whole(text, -1000, 1000);
    }
    void OctaveChange(const ElementName&, const std::wstring& text) {
        if (InMeasure()) transposeOctave_ = Whole(text, -100, 100);
    }

    // ---- a note ----
    void BeginNote(const ElementName&, const Attributes& attributes) {
        if (!InMeasure()) return;
        // Nothing may carry over from the note before, or a missing child element would repeat its
        // value. What a file leaves out becomes voice 1, staff 1 and octave 4, and -1 marks the
        // numbers for which 0 is a real value.
        note_ = NoteFields();
        note_.voice = L"1";
        note_.staff = 1;
        note_.octave = note_.displayOctave = 4;
        note_.dynamics = NonNegative(attributes, L"dynamics");
        note_.stealPrevious = note_.stealFollowing = -1;
        note_.accidentalAbove = note_.accidentalBelow = kNoAccidental;
    }
    void Rest(const ElementName&, const Attributes&) { note_.rest = true; }
    void Grace(const ElementName&, const Attributes& attributes) {
        note_.grace = true;
        note_.slash = IsYes(attributes, L"slash");
        note_.stealPrevious = NonNegative(attributes, L"steal-time-previous");
        note_.stealFollowing = NonNegative(attributes, L"steal-time-following");
    }
    void Cue(const ElementName&, const Attributes&) { note_.cue = true; }
    void Chord(const ElementName&, const Attributes&) { note_.chord = true; }
    void Unpitched(const ElementName&, const Attributes&) { note_.unpitched = true; }
    void NoteInstrument(const ElementName&, const Attributes& attributes) {
        const std::wstring* id = Find(attributes, L"id");
        if (id) note_.instrument = *id;
    }
    void Tie(const ElementName&, const Attributes& attributes) {
        const std::wstring* type = Find(attributes, L"type");
        if (!type) return;
        // Two separate tests, since a note in the middle of a tied chain has both a stop and a
        // start. <tied> in the notations sets the same flags through Tied, so either element is
        // enough.
        if (*type == L"start") note_.tieStart = true;
        if (*type == L"stop") note_.tieStop = true;
    }
    void Tied(const ElementName& name, const Attributes& attributes) {
        if (Within(L"note")) Tie(name, attributes);
    }
    void Articulation(const ElementName& name, const Attributes&) {
        static const struct {
            const wchar_t* name;
            uint16_t mark;
        } marks[] = {{L"staccato", kStaccato}, {L"staccatissimo", kStaccatissimo}, {L"spiccato", kSpiccato},
                     {L"tenuto", kTenuto}, {L"detached-legato", kDetachedLegato}, {L"accent", kAccent},
                     {L"strong-accent", kStrongAccent}, {L"breath-mark", kBreath}, {L"caesura", kBreath}};
        if (!Within(L"note")) return;
        // Marks add up as bits, so a note can be both staccato and accented. A name that is not in
        // the table changes nothing, and a breath mark and a caesura share one bit.
        for (const auto& m : marks)
            if (name == m.name) note_.marks |= m.mark;
    }
    void OrnamentMark(const ElementName& name, const Attributes& attributes) {
        static const struct {
            const wchar_t* name;
            uint8_t ornament;
        } ornaments[] = {{L"trill-mark", kTrill}, {L"wavy-line", kTrill}, {L"mordent", kMordent},
                         {L"inverted-mordent", kInvertedMordent}, {L"turn", kTurn}, {L"inverted-turn", kInvertedTurn},
                         {L"delayed-turn", kDelayedTurn}};
        if (!Within(L"note")) return;
        const std::wstring* type = Find(attributes, L"type");
        if (name == L"tremolo") {
            // A missing type counts as a single-note tremolo. Other types leave this false, and
            // TremoloBeams then records no number of beams.
            note_.measuredTremolo = !type || *type == L"single" || *type == L"start" || *type == L"stop";
            // Start and stop stand for the two notes a tremolo alternates between, recorded as
            // first and second unless the note already has an ornament.
            if (type && note_.ornament == kNoOrnament && (*type == L"start" || *type == L"stop"))
                note_.ornament = *type == L"start" ? kTremoloFirst : kTremoloSecond;
            return;
        }
        if (name == L"accidental-mark") {
            const std::wstring* placement = Find(attributes, L"placement");
            // The placement is an attribute, known at the start tag, while the accidental itself
            // is text that comes with the end tag; AccidentalMark picks the side from this flag.
            accidentalBelow_ = placement && *placement == L"below";
            return;
        }
        // Only the start of a wavy line makes a trill, so the note where the line ends or
        // continues gets none from it. A trill-mark and a wavy line on one note agree, as the
        // first ornament found is kept.
        if (name == L"wavy-line" && (!type || *type != L"start")) return;
        for (const auto& o : ornaments)
            if (name == o.name && note_.ornament == kNoOrnament) note_.ornament = o.ornament;
    }
    void TremoloBeams(const ElementName&, const std::wstring& text) {
        if (Within(L"note") && note_.measuredTremolo) note_.tremolo = static_cast<uint8_t>(Whole(text, 1, 4));
    }
    void AccidentalMark(const ElementName&, const std::wstring& text) {
        static const struct {
            const wchar_t* name;
            int alter;
        } accidentals[] = {{L"sharp", 1}, {L"flat", -1}, {L"natural", 0}, {L"double-sharp", 2}, {L"sharp-sharp", 2},
                           {L"flat-flat", -2}, {L"double-flat", -2}};
        if (!Within(L"note")) return;
        std::wstring name = Collapse(text);
        // The conditional picks which of the two fields to assign. An unknown accidental leaves
        // kNoAccidental there, so that the key decides the neighbour.
        for (const auto& a : accidentals)
            if (name == a.name) (accidentalBelow_ ? note_.accidentalBelow : note_.accidentalAbove) = a.alter;
    }
    void Fifths(const ElementName&, const std::wstring& text) {
        // Seven either way is as far as KeyAlter's lists of steps go.
        if (InMeasure()) fifths_ = Whole(text, -7, 7);
    }
    void Fermata(const ElementName&, const Attributes&) {
        if (Within(L"note")) note_.marks |= kFermata;
    }
    void Slur(const ElementName&, const Attributes& attributes) {
        const std::wstring* type = Find(attributes, L"type");
        if (!type || !Within(L"note")) return;
        if (*type == L"start") note_.marks |= kSlurStart;
        if (*type == L"stop") note_.marks |= kSlurStop;
    }
    void Step(const ElementName&, const std::wstring& text) { note_.step = Collapse(text); }
    void Alter(const ElementName&, const std::wstring& text) {
        // Bounded so that rounding it and adding it to a key number stay within an int; a fraction
        // survives here and is rounded when the pitch is worked out.
        note_.alter = std::max(-1000.0, std::min(1000.0, Number(text)));
    }
    void Octave(const ElementName&, const std::wstring& text) { note_.octave = Whole(text, -100, 100); }
    void DisplayStep(const ElementName&, const std::wstring& text) { note_.displayStep = Collapse(text); }
    void DisplayOctave(const ElementName&, const std::wstring& text) { note_.displayOctave = Whole(text, -100, 100); }
    void Duration(const ElementName&, const std::wstring& text) { note_.duration = Number(text); }
    void Voice(const ElementName&, const std::wstring& text) { note_.voice = Collapse(text); }
    void NoteStaff(const ElementName&, const std::wstring& text) {
        double s = Number(text);
        // A staff out of range falls back to the first, because a note must stand on one staff; a
        // direction in the same case falls back to 0, meaning the whole part.
        note_.staff = s >= 1 && s <= kMostStaves ? static_cast<int>(s) : 1;
    }

    // ---- directions and dynamics ----
    void BeginDirection(const ElementName&, const Attributes&) {
        if (!InMeasure()) return;
        direction_ = DirectionFields();
        // The place is taken at the start tag; the offset that may move it comes later and is
        // applied in AddDirection.
        direction_.at = position_;
    }
    void BeginOffset(const ElementName&, const Attributes& attributes) {
        direction_.offsetSounds = IsYes(attributes, L"sound");
    }
    void DynamicsMark(const ElementName& name, const Attributes&) {
        // The element's name is itself the mark, such as mf, and other-dynamics would say nothing
        // about loudness.
        if (name == L"other-dynamics" || !InMeasure()) return;
        if (Within(L"note")) note_.dynamicsMark = name;
        else if (Within(L"direction")) direction_.marks.push_back(name);
    }
    void DirectionOffset(const ElementName&, const std::wstring& text) {
        if (InMeasure()) direction_.offset = Number(text);
    }
    void DirectionStaff(const ElementName&, const std::wstring& text) {
        if (!InMeasure()) return;
        double staff = Number(text);
        direction_.staff = staff >= 1 && staff <= kMostStaves ? static_cast<int>(staff) : 0;
    }
    void BeatUnit(const ElementName&, const std::wstring& text) {
        // The count goes on after the first unit although only that one is stored, since the count
        // is how AddDirection recognises a mark with two units.
        if (Within(L"direction") && direction_.beatUnits++ == 0) direction_.beatUnit = Collapse(text);
    }
    void BeatUnitDot(const ElementName&, const std::wstring&) {
        // Dots after a second unit belong to that one and are left out.
        if (Within(L"direction") && direction_.beatUnits == 1) ++direction_.dots;
    }
    void PerMinute(const ElementName&, const std::wstring& text) {
        if (Within(L"direction")) direction_.perMinute = LeadingNumber(text);
    }
    void Wedge(const ElementName&, const Attributes& attributes) {
        const std::wstring* type = Find(attributes, L"type");
        if (!type || !InMeasure()) return;
        // A type other than these three, such as continue, leaves -2, and no wedge is recorded.
        if (*type == L"crescendo") direction_.wedge = 1;
        if (*type == L"diminuendo") direction_.wedge = -1;
        if (*type == L"stop") direction_.wedge = 0;
    }
    void Pedal(const ElementName&, const Attributes& attributes) {
        const std::wstring* type = Find(attributes, L"type");
        if (!type || !InMeasure()) return;
        if (*type == L"start" || *type == L"resume") direction_.pedal.push_back(127);
        if (*type == L"stop" || *type == L"discontinue") direction_.pedal.push_back(0);
        // Changing the pedal lifts it and presses it again at the same moment, so the order of 0
        // and 127 matters: reversed, the pedal would end up released.
        if (*type == L"change") direction_.pedal.insert(direction_.pedal.end(), {0, 127});
    }
    void Words(const ElementName&, const std::wstring& text) {
        // The space keeps texts from separate elements apart, so that HasWord still sees where
        // each begins. Once 256 characters are held nothing more is added, though the last piece
        // may run past that.
        if (InMeasure() && direction_.words.size() < 256) direction_.words += text + L" ";
    }

private:
    // Records the reason and raises the stop flag but does not leave the calling step, so a caller
    // has to return by itself before it stores anything more.
    void Fail(const std::string& reason) {
        failure = reason;
        stop = true;
    }
    // Call it before or right beside the growth it pays for, and give up on false. The total is
    // only added to, so once it is over the limit later charges fail as well. The shift by 20
    // turns bytes into MB for the message.
    bool Charge(size_t bytes) {
        bytes_ += bytes;
        if (bytes_ <= kMostDocumentBytes) return true;
        Fail("the document would take more than " + std::to_string(kMostDocumentBytes >> 20) +
             " MB of memory, the most one may take");
        return false;
    }
    // Staves of the part being read, counted against the document's limit as they are declared.
    bool AddStaves(int more) {
        // The total runs over the parts together, whereas StaffCount checks a single part's
        // number.
        staffCount_ += more;
        if (staffCount_ > kMostStaves) {
            Fail("more than " + std::to_string(kMostStaves) + " staves, beyond what the document model holds");
            return false;
        }
        const RawPart& part = parts[part_];
        // Pays for the name on staves declared after it was read; PartName pays for the staves
        // that exist by then. It reads parts[part_], so part_ must already be the part that grows.
        return Charge(static_cast<size_t>(more) * (kStaffBytes + 2 * part.name.size() * sizeof(wchar_t)));
    }
    bool Within(const wchar_t* name) const { return std::find(path_.begin(), path_.end(), name) != path_.end(); }
    // Where the current part is the one being read: a score-part or measure found anywhere else
    // has no part of its own.
    bool InMeasure() const { return path_.size() >= 3 && path_[1] == L"part" && path_[2] == L"measure"; }
    bool InListedPart() const { return path_.size() >= 3 && path_[1] == L"part-list" && path_[2] == L"score-part"; }

    // The part list names each part once and the body gives its measures; a part the list names
    // twice is two parts, and a body part the list forgot is one of its own.
    size_t PartById(const std::wstring& id, bool listing) {
        PartsWithId& same = byId_[id];
        // Listing takes the first part with this id that is not listed yet, and the body takes the
        // first one there is. With P1 listed twice, the first call makes a part, the second finds
        // firstUnlisted equal to the size and makes another, and a body part P1 goes to the first.
        // A part made by the body keeps firstUnlisted at 0, so a list entry read later claims it.
        if (listing ? same.firstUnlisted < same.parts.size() : !same.parts.empty()) {
            size_t found = same.parts[listing ? same.firstUnlisted++ : 0];
            parts[found].listed = parts[found].listed || listing;
            return found;
        }
        RawPart part;
        part.id = id;
        part.listed = listing;
        parts.push_back(part);
        same.parts.push_back(parts.size() - 1);
        if (listing) same.firstUnlisted = same.parts.size();
        // Set before the charge because AddStaves works on parts[part_]. The index returned is
        // valid even if the charge fails, so callers can go on to use it.
        part_ = parts.size() - 1;
        if (Charge(sizeof(RawPart) + id.size() * sizeof(wchar_t))) AddStaves(1);
        return parts.size() - 1;
    }

    // Tempo and dynamics where the <sound> stands; repeats and jumps for its measure.
    void Sound(const std::wstring& parent, const std::vector<Attribute>& attributes) {
        // The entry is by measure number and shared by the parts, so a jump written in one part
        // holds for the score. The local name hides the member, hence this->.
        RawFlow& flow = this->flow[static_cast<int>(parts[part_].measureStart.size())];
        // Presence is kept apart from the value, so a sign with an empty name still counts as a
        // sign.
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
        // Any value but "no" counts, since this attribute may hold something other than yes.
        if (fine && *fine != L"no") flow.fine = true;
        if (IsYes(attributes, L"forward-repeat")) flow.forward = true;
        double tempo = NonNegative(attributes, L"tempo"), dynamics = NonNegative(attributes, L"dynamics");
        // Inside a direction the values wait for AddDirection, which applies the offset and lets
        // them win over the printed mark. A <sound> elsewhere takes effect at once where the part
        // stands, its dynamics on staff 0, which is the whole part.
        if (parent == L"direction") {
            if (tempo > 0) direction_.soundTempo = tempo;
            if (dynamics >= 0) direction_.soundDynamics = dynamics;
            return;
        }
        RawPart& part = parts[part_];
        int measure = static_cast<int>(part.measureStart.size());
        if (tempo > 0) part.tempos.push_back(RawTempo{measure, position_, tempo, TempoKind::kMark});
        if (dynamics >= 0) part.dynamics.push_back(RawDynamic{measure, position_, 0, std::wstring(), dynamics});
    }

    void Barline(const std::wstring& name, const std::vector<Attribute>& attributes) {
        RawFlow& flow = this->flow[static_cast<int>(parts[part_].measureStart.size())];
        const std::wstring* direction = Find(attributes, L"direction");
        const std::wstring* type = Find(attributes, L"type");
        if (name == L"repeat" && direction && *direction == L"forward") flow.forward = true;
        if (name == L"repeat" && direction && *direction == L"backward") {
            const std::wstring* times = Find(attributes, L"times");
            // A repeat without a count, or with one that is not between 1 and a million, is played
            // twice. Parts usually repeat each other's barlines, so the largest count given for
            // the measure is kept.
            double n = times ? Number(*times) : 2;
            flow.backward = std::max(flow.backward, n >= 1 && n <= 1e6 ? static_cast<int>(n) : 2);
            if (IsYes(attributes, L"after-jump")) flow.backwardAfterJump = true;
        }
        if (name == L"ending" && type && *type == L"start") {
            const std::wstring* number = Find(attributes, L"number");
            // The numbers of the first start seen for the measure stay, so the same ending in
            // later parts does not overwrite them. For a stop, the last one seen is kept.
            if (!flow.endingStart) flow.endingNumbers = number ? *number : std::wstring();
            flow.endingStart = true;
        }
        if (name == L"ending" && type && (*type == L"stop" || *type == L"discontinue")) {
            const std::wstring* number = Find(attributes, L"number");
            flow.endingEnd = true;
            flow.endingStopNumbers = number ? *number : std::wstring();
        }
    }

    void AddDirection() {
        RawPart& part = parts[part_];
        int measure = static_cast<int>(part.measureStart.size());
        // An offset is in divisions and may be negative: with divisions of 4, -2 moves the sound
        // half a quarter note earlier. It is held to the measure's start below, because the
        // entries are filed under this measure.
        double at = direction_.at + (direction_.offsetSounds ? direction_.offset / divisions_ : 0);
        at = std::max(at, measureStart_);
        // The sound the file asks for wins over what the printed mark would give.
        double tempo = direction_.soundTempo;
        // The metronome mark serves only when no <sound> gave a tempo. A dotted quarter at 80
        // becomes 80 * 1.5 = 120 quarter notes a minute.
        if (tempo <= 0 && direction_.beatUnits == 1 && direction_.perMinute > 0)
            tempo = direction_.perMinute * QuartersPerBeat(direction_.beatUnit, direction_.dots);
        if (tempo > 0) part.tempos.push_back(RawTempo{measure, at, tempo, TempoKind::kMark});
        // One direction gives one dynamic, so the first of several marks is used. The mark and the
        // sound's value are stored together, and either is enough for an entry.
        std::wstring mark = direction_.marks.empty() ? std::wstring() : direction_.marks.front();
        if (!mark.empty() || direction_.soundDynamics >= 0)
            part.dynamics.push_back(RawDynamic{measure, at, direction_.staff, mark, direction_.soundDynamics});
        AddDirectionWords(measure, at, tempo > 0);
        // Controller 64 is MIDI's sustain pedal. The values share one time, so their order in the
        // list is what keeps a change as release and then press.
        for (uint8_t value : direction_.pedal)
            if (Charge(sizeof(RawControl))) part.controls.push_back(RawControl{measure, at, 64, value});
        // The last field is false for a printed wedge and true for one that AddDirectionWords
        // reads from words like "cresc.".
        if (direction_.wedge > -2 && Charge(sizeof(RawWedge)))
            part.wedges.push_back(RawWedge{measure, at, direction_.staff, direction_.wedge, false});
    }

    // What words say for playback: a tempo written only as text, a change of pace, or a crescendo
    // or diminuendo to the next dynamic.
    void AddDirectionWords(int measure, double at, bool tempoGiven) {
        if (direction_.words.empty()) return;
        RawPart& part = parts[part_];
        std::wstring lower = Lower(direction_.words);
        // When the direction already gave a tempo, its words are not read for one, so "1/4=90"
        // beside a metronome mark does not count twice.
        double text = tempoGiven ? 0 : TempoInWords(direction_.words);
        auto Tempo = [&](TempoKind kind, double perMinute) {
            if (Charge(sizeof(RawTempo))) part.tempos.push_back(RawTempo{measure, at, perMinute, kind});
        };
        if (text > 0) Tempo(TempoKind::kText, text);
        // At most one change of pace comes from a direction, and a return to tempo is looked for
        // first: "a tempo, poco rit." is a return.
        if (HasWord(lower, L"a tempo") || HasWord(lower, L"tempo i") || HasWord(lower, L"tempo primo"))
            Tempo(TempoKind::kAsBefore, 0);
        else if (HasWord(lower, L"rit") || HasWord(lower, L"rall"))
            Tempo(TempoKind::kSlower, 0);
        else if (HasWord(lower, L"accel"))
            Tempo(TempoKind::kFaster, 0);
        // On a string part, pizz. to arco is the pizzicato program, unless the score's <sound> says.
        bool strings = (part.program >= 40 && part.program <= 44) || (part.program >= 48 && part.program <= 51);
        // If both words appear, "pizz" decides. "arco" goes back to the program the part list
        // gave, which the range test has shown to be a bowed or ensemble string sound.
        if (strings && !direction_.soundProgram && (HasWord(lower, L"pizz") || HasWord(lower, L"arco")) &&
            Charge(sizeof(RawControl)))
            part.controls.push_back(RawControl{measure, at, kProgramChange,
                                               static_cast<uint8_t>(HasWord(lower, L"pizz") ? kPizzicatoProgram : part.program)});
        // "decresc." is not taken for a crescendo, because HasWord refuses a "cresc" that has a
        // letter in front of it.
        int direction = HasWord(lower, L"cresc") ? 1 : HasWord(lower, L"dim") || HasWord(lower, L"decresc") ? -1 : 0;
        if (direction != 0 && Charge(sizeof(RawWedge)))
            part.wedges.push_back(RawWedge{measure, at, direction_.staff, direction, true});
    }

    void AddNote() {
        RawPart& part = parts[part_];
        // A grace note has no length of its own and so does not move the place in the part; a
        // negative duration counts as none.
        double length = note_.grace ? 0 : std::max(0.0, note_.duration / divisions_);
        RawNote note;
        note.partStaff = note_.staff;
        note.voice = note_.voice.empty() ? L"1" : note_.voice;
        note.measure = static_cast<int>(part.measureStart.size());
        note.rest = note_.rest;
        note.grace = note_.grace;
        note.cue = note_.cue;
        note.tieStart = note_.tieStart;
        note.tieStop = note_.tieStop;
        note.chord = note_.chord;
        note.unpitched = note_.unpitched;
        note.dynamics = note_.dynamics;
        note.stealPrevious = note_.stealPrevious;
        note.stealFollowing = note_.stealFollowing;
        note.marks = note_.marks;
        note.slash = note_.slash;
        note.ornament = note_.ornament;
        note.tremolo = note_.tremolo;
        // A mordent's accidental is its lower note's, wherever it stands.
        int below = note_.ornament == kMordent && note_.accidentalBelow == kNoAccidental ? note_.accidentalAbove
                                                                                         : note_.accidentalBelow;
        // An accidental above is ignored for a mordent's upper note, since it has already been
        // given to the lower one.
        note.upper = static_cast<int8_t>(Neighbour(note_.step, note_.alter, fifths_, true,
                                                   note_.ornament == kMordent ? kNoAccidental : note_.accidentalAbove));
        note.lower = static_cast<int8_t>(Neighbour(note_.step, note_.alter, fifths_, false, below));
        // A chord note without such marks takes those of the note before it, which may itself have
        // inherited them, so marks on the first note reach the whole chord. This reads
        // notes.back() and must therefore come before the new note is stored.
        if (note_.chord && !part.notes.empty() && !(note.marks & kChordMarks))
            note.marks = static_cast<uint16_t>(note.marks | (part.notes.back().marks & kChordMarks));
        // Chord notes share the onset of the note they follow and do not move the place. With
        // divisions of 2, a C of duration 4 at 0 moves position_ to 2; an E marked as chord starts
        // at 0 and leaves it at 2. Without chordOnset_ the E would start at 2.
        if (note_.chord) {
            note.onset = chordOnset_;
        } else {
            note.onset = position_;
            chordOnset_ = position_;
            position_ += length;
        }
        note.length = length;
        note.pitch = -1;
        if (!Charge(kNoteBytes + note.voice.size() * sizeof(wchar_t))) return;
        // A rest keeps the pitch of -1 set above, as does a note whose step cannot be read.
        if (!note.rest) {
            int key = -1;
            auto mapped = part.unpitchedKey.find(note_.instrument);
            // An instrument's key from the part list comes first. Failing that, the place on the
            // staff where an unpitched note is displayed gives the key, without transposition:
            // step C in octave 4 is (4 + 1) * 12 + 0 = 60.
            if (note_.unpitched && mapped != part.unpitchedKey.end()) {
                key = mapped->second;
            } else if (note_.unpitched) {
                int semitone = StepSemitone(note_.displayStep);
                if (semitone >= 0) key = (note_.displayOctave + 1) * 12 + semitone;
            } else {
                // Octave 4 starts at key 60, so a written D in octave 5 with a transposition of -2
                // is 72 + 2 - 2 = 72, the sounding C.
                int semitone = StepSemitone(note_.step);
                if (semitone >= 0)
                    key = (note_.octave + 1) * 12 + semitone + static_cast<int>(std::lround(note_.alter)) + transpose_;
            }
            // Below the MIDI range the note is left without a pitch, above it the note is held to
            // 127.
            note.pitch = key < 0 ? -1 : std::min(key, 127);
        }
        part.notes.push_back(note);
        // A dynamic among the notations stands at the note's onset and on its staff; -1 says that
        // there is no value beside the mark.
        if (!note_.dynamicsMark.empty())
            part.dynamics.push_back(RawDynamic{note.measure, note.onset, note.partStaff, note_.dynamicsMark, -1});
    }

    struct PartsWithId {
        std::vector<size_t> parts;  // in the order they turned up
        // Index of the first entry in parts that the part list has not named; those before it are
        // taken.
        size_t firstUnlisted = 0;
    };
    std::map<std::wstring, PartsWithId> byId_;
    int staffCount_ = 0;
    int groupStarts_ = 0;
    size_t bytes_ = 0;  // what the document will take, as far as it has been read
    NameStack path_;
    // An index, because parts grows while the list and the body are read and a kept pointer would
    // dangle.
    size_t part_ = 0;
    size_t listed_ = 0;
    GroupMark group_ = {};
    bool inGroup_ = false;
    std::wstring instrument_;
    NoteFields note_ = {};
    DirectionFields direction_;
    // Times in quarter notes from the start of the part, except move_, which is in divisions until
    // MoveLength converts it.
    double position_ = 0, measureStart_ = 0, measureEnd_ = 0, chordOnset_ = 0, move_ = 0;
    double divisions_ = 1;
    int transpose_ = 0, transposeChromatic_ = 0, transposeOctave_ = 0;
    bool timewise_ = false;
    // Where each part of a timewise score stands between its measures, by part.
    struct PartPlace {
        double position = 0, divisions = 1;
        int transpose = 0, fifths = 0;
        double chordOnset = 0;
    };
    // Filled by EndMeasure and read by BeginMeasure, in timewise scores alone.
    std::vector<PartPlace> places_;
    int fifths_ = 0;                 // the key signature in force
    bool accidentalBelow_ = false;   // the accidental mark being read stands below
};

// Steps run at the start tag: they need attributes, or set fields up before the children fill
// them. The names are those Role gives, so the score-partwise rows serve a timewise score too.
// Rows for print and note answer under any parent, and their steps check InMeasure themselves.
const StartRow ScoreHandler::kStartRows[] = {
    {L"part-list", L"score-part", &ScoreHandler::ListPart},
    {L"part-list", L"part-group", &ScoreHandler::ListGroup},
    {L"score-part", L"midi-instrument", &ScoreHandler::MidiInstrument},
    {L"score-partwise", L"part", &ScoreHandler::BeginPart},
    {L"part", L"measure", &ScoreHandler::BeginMeasure},
    {nullptr, L"print", &ScoreHandler::Print},
    {nullptr, L"note", &ScoreHandler::BeginNote},
    {L"measure", L"direction", &ScoreHandler::BeginDirection},
    {L"direction", L"offset", &ScoreHandler::BeginOffset},
    {L"dynamics", nullptr, &ScoreHandler::DynamicsMark},
    {L"barline", nullptr, &ScoreHandler::BarlineMark},
    {L"note", L"rest", &ScoreHandler::Rest},
    {L"note", L"grace", &ScoreHandler::Grace},
    {L"note", L"cue", &ScoreHandler::Cue},
    {L"note", L"chord", &ScoreHandler::Chord},
    {L"note", L"unpitched", &ScoreHandler::Unpitched},
    {L"note", L"tie", &ScoreHandler::Tie},
    {L"note", L"instrument", &ScoreHandler::NoteInstrument},
    {L"notations", L"tied", &ScoreHandler::Tied},
    {L"articulations", nullptr, &ScoreHandler::Articulation},
    {L"notations", L"fermata", &ScoreHandler::Fermata},
    {L"ornaments", nullptr, &ScoreHandler::OrnamentMark},
    {L"notations", L"slur", &ScoreHandler::Slur},
    {L"direction-type", L"wedge", &ScoreHandler::Wedge},
    {L"direction-type", L"pedal", &ScoreHandler::Pedal},
};

// Steps run at the end tag, when an element's text is complete and its children have had their
// turn: a <duration> is stored before the <backup> or <note> around it is applied. The row for any
// child of a measure has to stay below backup, forward, note and direction, or it would take their
// place and no note would be added.
const EndRow ScoreHandler::kEndRows[] = {
    {L"work", L"work-title", &ScoreHandler::WorkTitle},
    {L"score-partwise", L"movement-title", &ScoreHandler::MovementTitle},
    {L"score-part", L"part-name", &ScoreHandler::PartName},
    {L"midi-instrument", L"midi-program", &ScoreHandler::MidiProgram},
    {L"midi-instrument", L"midi-channel", &ScoreHandler::MidiChannel},
    {L"midi-instrument", L"midi-unpitched", &ScoreHandler::MidiUnpitched},
    {L"midi-instrument", L"volume", &ScoreHandler::MidiVolume},
    {L"midi-instrument", L"pan", &ScoreHandler::MidiPan},
    {L"part-group", L"group-name", &ScoreHandler::GroupName},
    {L"part-list", L"score-part", &ScoreHandler::PartListed},
    {L"part-list", L"part-group", &ScoreHandler::GroupListed},
    {L"attributes", L"divisions", &ScoreHandler::Divisions},
    {L"attributes", L"staves", &ScoreHandler::StaffCount},
    {L"attributes", L"transpose", &ScoreHandler::Transpose},
    {L"transpose", L"chromatic", &ScoreHandler::Chromatic},
    {L"transpose", L"octave-change", &ScoreHandler::OctaveChange},
    {L"pitch", L"step", &ScoreHandler::Step},
    {L"pitch", L"alter", &ScoreHandler::Alter},
    {L"pitch", L"octave", &ScoreHandler::Octave},
    {L"unpitched", L"display-step", &ScoreHandler::DisplayStep},
    {L"unpitched", L"display-octave", &ScoreHandler::DisplayOctave},
    {L"note", L"duration", &ScoreHandler::Duration},
    {L"note", L"voice", &ScoreHandler::Voice},
    {L"note", L"staff", &ScoreHandler::NoteStaff},
    {L"direction", L"offset", &ScoreHandler::DirectionOffset},
    {L"direction", L"staff", &ScoreHandler::DirectionStaff},
    {L"metronome", L"beat-unit", &ScoreHandler::BeatUnit},
    {L"metronome", L"beat-unit-dot", &ScoreHandler::BeatUnitDot},
    {L"metronome", L"per-minute", &ScoreHandler::PerMinute},
    {L"direction-type", L"words", &ScoreHandler::Words},
    {L"ornaments", L"tremolo", &ScoreHandler::TremoloBeams},
    {L"ornaments", L"accidental-mark", &ScoreHandler::AccidentalMark},
    {L"key", L"fifths", &ScoreHandler::Fifths},
    {L"backup", L"duration", &ScoreHandler::MoveDuration},
    {L"forward", L"duration", &ScoreHandler::MoveDuration},
    {L"measure", L"backup", &ScoreHandler::Backup},
    {L"measure", L"forward", &ScoreHandler::Forward},
    {L"measure", L"note", &ScoreHandler::NoteEnded},
    {L"measure", L"direction", &ScoreHandler::DirectionEnded},
    {L"measure", nullptr, &ScoreHandler::OtherMeasureChild},
    {L"part", L"measure", &ScoreHandler::EndMeasure},
};

void ScoreHandler::Start(const ElementName& name, const std::vector<Attribute>& attributes) {
    if (path_.empty()) {
        // The root has no parent and no row, so it is handled apart. It is pushed under the
        // partwise name even for a timewise score, because the rows and later depth checks count
        // on that.
        Root(name);
        path_.push_back(timewise_ ? kPartwiseRoot : name);
        return;
    }
    path_.push_back(Role(name));
    // Taken from the path and not from the argument, so that rows and steps see the renamed
    // measure and part.
    const ElementName& own = path_.back();
    const ElementName& parent = path_[path_.size() - 2];
    // A <sound> speaks wherever it stands in a measure, beside what its parent makes of it.
    if (own == L"sound" && InMeasure()) Sound(parent, attributes);
    if (const StartRow* row = FindRow(kStartRows, parent, own)) (this->*row->step)(own, attributes);
}

void ScoreHandler::End(const ElementName&, const std::wstring& text) {
    // The element's name as the path holds it; the string stays where it is until the next start.
    const ElementName& own = path_.back();
    // Popped before the lookup, so a step sees the path of the parent, one shorter than the
    // matching start step saw.
    path_.pop_back();
    const ElementName& parent = path_.empty() ? kNoParent : path_.back();
    if (const EndRow* row = FindRow(kEndRows, parent, own)) (this->*row->step)(own, text);
}

}  // namespace

// The score is built inside a local handler and moved out at the end, so a failed read leaves the
// caller's score as it was. Only the RawScore half of the handler is moved; its reading state goes
// away with it.
bool ReadMusicXml(const std::vector<uint8_t>& bytes, RawScore* score, std::string* error) {
    ScoreHandler handler;
    if (!WalkXml(bytes, &handler, error)) return false;
    *score = std::move(static_cast<RawScore&>(handler));
    return true;
}

}  // namespace testbed
