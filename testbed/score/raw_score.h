// A MusicXML file as the import hands it on, still in the file's own terms: parts in file order,
// quarter notes from the start of each part, voices by their names. The handler fills one plain
// RawScore; building the document and timing the music start from it. Internal to the score room.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace testbed {

struct RawNote {
    int partStaff;       // <staff>, 1 when absent
    std::wstring voice;  // <voice>, "1" when absent
    int measure;         // position of its measure in the part, from 1
    bool rest, grace, cue;
    bool tieStart, tieStop;  // a <tie> or <tied> goes on from it, comes into it
    bool chord;          // sounds with the note before it
    bool unpitched;      // a percussion note: its key is its instrument's, or where it is written
    double onset;        // quarter notes from the start of the part
    double length;       // quarter notes
    int pitch;           // MIDI key, -1 when it has none
    double dynamics;     // the note's own dynamics attribute, percent of forte; -1 when absent
    double stealPrevious, stealFollowing;  // a grace note's steal-time attributes, percent; -1 when absent
    uint16_t marks;      // NoteMark bits of its notations
    bool slash;          // a grace note written with a slash: an acciaccatura
    uint8_t ornament;    // an Ornament
    uint8_t tremolo;     // beams of a tremolo on it (on one note, or between it and its partner), 1..8;
                         // kUnmeasuredTremolo for an unmeasured roll; 0 none
    int8_t upper, lower; // semitones to the notes above and below it in the key (or as its accidental marks say);
                         // a schleifer, with no note above, keeps in upper the note two steps below
    uint8_t arpeggio;    // an Arpeggio
    uint8_t arpeggioNumber;  // notes rolled together share it
    uint8_t harmonic;    // HarmonicMark bits of its <harmonic>
    uint8_t plainType;   // 8 or 16: its <type> is an eighth or a 16th and it lasts that value, as swing asks; else 0
    bool hidden;         // print-object="no": not printed, yet heard, as an exporter writes a roll for playback
};

// The two notes of a tremolo between two notes are its first and its second: between them they fill
// the time both are written to take.
enum Ornament : uint8_t {
    kNoOrnament, kTrill, kMordent, kInvertedMordent, kTurn, kInvertedTurn, kDelayedTurn, kTremoloFirst, kTremoloSecond,
    kSchleifer, kDelayedInvertedTurn, kLongMordent, kLongInvertedMordent
};
// RawNote::tremolo of an unmeasured tremolo: a roll as fast as the player's, not of a number of beams.
const uint8_t kUnmeasuredTremolo = 15;

// How a chord's note is struck: rolled from the bottom or the top, or together though others roll.
enum Arpeggio : uint8_t { kNotRolled, kRolledUp, kRolledDown, kNotArpeggiated };

// What a note's <harmonic> says, as bits of RawNote::harmonic: its kind, and which pitch its note is.
enum HarmonicMark : uint8_t {
    kHarmonic = 1 << 0,
    kArtificial = 1 << 1,
    kBasePitch = 1 << 2,
    kTouchingPitch = 1 << 3,
    kSoundingPitch = 1 << 4,
};

// The passes of a time-only attribute: bit n - 1 for the n-th time through, every pass when none is named.
const uint64_t kEveryPass = ~0ull;

// What a few notes ask of a player beyond their marks, one record each, in file order.
enum class GestureKind : uint8_t {
    kBend,            // value: semitones the note bends by as it sounds
    kPreBend,         // value: semitones it is bent by before it is struck
    kBendRelease,     // value: semitones it comes back by (from the bend before it, in this note or the one tied to it)
    kGlissandoStart,  // number: the glissando's, which its stop shares
    kGlissandoStop,
    kSlideStart,      // as a glissando's; first and last: where it moves
    kSlideStop,
    kAttack,          // value: quarter notes its onset moves
    kRelease,         // value: quarter notes its end moves
    kTimeOnly,        // passes: the times through its measure it is played
    kMute,            // number: the program it plays muted, its part's own again after it
};
struct RawGesture {
    size_t note;          // index in its part's notes
    GestureKind kind;
    uint8_t number;
    uint8_t first, last;  // percent of the note's value where a bend or slide starts and ends moving
    double value;
    uint64_t passes;
};

// What a note's notations ask of the player, as bits of RawNote::marks.
enum NoteMark : uint16_t {
    kStaccato = 1 << 0,
    kStaccatissimo = 1 << 1,
    kSpiccato = 1 << 2,
    kTenuto = 1 << 3,
    kDetachedLegato = 1 << 4,
    kAccent = 1 << 5,
    kStrongAccent = 1 << 6,
    kFermata = 1 << 7,
    kSlurStart = 1 << 8,
    kSlurStop = 1 << 9,
    kBreath = 1 << 10,  // a breath mark or a caesura after the note
};
// The marks a chord's other notes share with the first, where the file writes them only once.
const uint16_t kChordMarks = kStaccato | kStaccatissimo | kSpiccato | kTenuto | kDetachedLegato | kAccent |
                             kStrongAccent | kFermata | kBreath;

// A tempo or a dynamic at its place in a part.
enum class TempoKind : uint8_t {
    kMark,        // <sound tempo> or a metronome mark
    kText,        // a tempo written only as words, "MM 1/4=90"
    kSlower,      // rit., rall.: gradually slower to the next tempo
    kFaster,      // accel.
    kAsBefore,    // a tempo: the tempo before the last change of pace
};
struct RawTempo {
    int measure;       // position of its measure in the part, from 1
    double onset;      // quarter notes from the start of the part
    double perMinute;  // quarter notes; for kMark and kText
    TempoKind kind;
    // A change of pace written with dashes: where they stop, as measure and onset; 0 and -1 none.
    int untilMeasure = 0;
    double until = -1;
};
// A crescendo or diminuendo, as a wedge or as words, at its place in a part.
struct RawWedge {
    int measure;    // as RawTempo's
    double onset;   // as RawTempo's
    int partStaff;  // 0: every staff of the part
    int direction;  // +1 louder, -1 softer, 0 the end of a wedge
    bool words;     // cresc., dim.: to the next dynamic
};
struct RawDynamic {
    int measure;         // as RawTempo's
    double onset;        // as RawTempo's
    int partStaff;       // 0: every staff of the part
    std::wstring mark;   // element name inside <dynamics> ("mf", "sfz"); empty when only a number is given
    double sound;        // <sound dynamics>, percent of forte; -1 when absent
};

// The barlines and <sound> jumps of one measure, gathered from every part.
struct RawFlow {
    bool forward = false;        // a forward repeat barline
    int backward = 0;            // a backward repeat barline: how many times the section is played; 0 none
    uint64_t jumpPasses = kEveryPass;  // the time-only of its <sound>'s jumps, fine and to coda
    bool backwardAfterJump = false;  // taken again after a da capo or dal segno
    bool endingStart = false, endingEnd = false;  // an <ending> starts, stops (or discontinues) here
    std::wstring endingNumbers;  // of the ending that starts here, "1, 2"
    std::wstring endingStopNumbers;  // of the ending that stops here
    bool doubleBarAtEnd = false;  // a double or final barline ends the measure: a phrase ends there
    bool fermataAtEnd = false;    // a fermata on the barline that ends it
    // What the <sound>s of the measure state: where a jump goes to, the jumps, where the piece ends.
    bool segno = false, coda = false, dacapo = false, dalsegno = false, tocoda = false, fine = false;
    // The <sound> attributes' values: a dal segno or to coda goes to the segno or coda of its name.
    std::wstring segnoName, codaName, dalsegnoName, tocodaName;
};

// A controller or program a part's sound changes to at its place: the sustain pedal, the volume and
// pan of a <midi-instrument>, a program from a <sound> or from pizz. and arco.
const uint8_t kProgramChange = 128;  // as the controller number: value is the program
struct RawControl {
    int measure;         // as RawTempo's
    double onset;        // as RawTempo's
    uint8_t controller;  // 64 the sustain pedal, 66 sostenuto, 67 soft, 7 volume, 10 pan, or kProgramChange
    uint8_t value;
    uint64_t passes = kEveryPass;  // the time-only of the <sound> that gives it
};

// A <swing> of a <sound>, for every part from where it stands; straight ends it.
struct RawSwing {
    int measure;     // as RawTempo's
    double onset;    // as RawTempo's
    int first = 2, second = 1;  // the ratio of an on-beat note to the off-beat one after it
    double type = 0.5;          // quarter notes of the note value swung (an eighth; a 16th 0.25); 0 straight
};

struct RawPart {
    std::wstring id;
    std::wstring name;
    bool listed = false;     // named in the part list
    int program = -1;        // its first <midi-program>, from 0; -1 none
    int channel = -1;        // its first <midi-channel>, from 0; -1 none
    std::map<std::wstring, int> unpitchedKey;  // score-instrument id -> MIDI key
    int staves = 1;                            // the most its <staves> declared
    std::vector<double> measureStart;          // quarter notes, one per measure
    double end = 0;                            // where its last measure ends
    std::vector<RawNote> notes;                // in file order
    std::vector<RawTempo> tempos;              // in file order
    std::vector<RawDynamic> dynamics;          // in file order
    std::vector<RawWedge> wedges;              // in file order
    std::vector<RawControl> controls;          // in file order; the part list's at measure 1, onset 0
    std::vector<RawGesture> gestures;          // by note
    std::vector<RawSwing> swings;              // in file order
};

// A <part-group> start or stop as the part list gives it.
struct GroupMark {
    bool start;          // else a stop
    std::wstring number; // a stop closes the open start of its number
    std::wstring name;
    size_t partsBefore;  // parts listed before the mark
};

// Characters kept of a measure's printed number: as many as a label above a measure has room for.
const size_t kLongestMeasureNumber = 12;

struct RawScore {
    std::wstring workTitle, movementTitle;
    std::vector<RawPart> parts;            // in the order they turn up in the file
    std::vector<GroupMark> groupMarks;     // in part-list order
    std::set<int> systemBreaks, pageBreaks;  // measure positions, from 1
    // As printed (a pickup "0", "12a"), by measure position from 1: the first part's to reach it.
    std::vector<std::wstring> measureNumbers;
    // The whole <divisions> values the file uses: a MIDI file's ticks a quarter hold them all.
    std::set<long long> divisionsSeen;
    std::map<int, RawFlow> flow;  // by measure position, from 1
};

}  // namespace testbed
