// A MusicXML file as the handler gathers it, still in the file's own terms: parts in file order,
// quarter notes from the start of each part, voices by their names. Building the document and
// timing the music start from here. Internal to the score room.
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
    bool rest, grace, cue, tieStart, tieStop;
    bool chord;          // sounds with the note before it
    bool unpitched;
    double onset;        // quarter notes from the start of the part
    double length;       // quarter notes
    int pitch;           // MIDI key, -1 when it has none
    double dynamics;     // the note's own dynamics attribute, percent of forte; -1 when absent
    double stealPrevious, stealFollowing;  // a grace note's steal-time attributes, percent; -1 when absent
    uint16_t marks;      // NoteMark bits of its notations
    bool slash;          // a grace note written with a slash: an acciaccatura
    uint8_t ornament;    // an Ornament
    uint8_t tremolo;     // beams of a tremolo on it (on one note, or between it and its partner), 1..4; 0 none
    int8_t upper, lower; // semitones to the notes above and below it in the key (or as its accidental marks say)
};

// The two notes of a tremolo between two notes are its first and its second: between them they fill
// the time both are written to take.
enum Ornament : uint8_t {
    kNoOrnament, kTrill, kMordent, kInvertedMordent, kTurn, kInvertedTurn, kDelayedTurn, kTremoloFirst, kTremoloSecond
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
};
// A crescendo or diminuendo, as a wedge or as words, at its place in a part.
struct RawWedge {
    int measure;
    double onset;
    int partStaff;  // 0: every staff of the part
    int direction;  // +1 louder, -1 softer, 0 the end of a wedge
    bool words;     // cresc., dim.: to the next dynamic
};
struct RawDynamic {
    int measure;
    double onset;
    int partStaff;       // 0: every staff of the part
    std::wstring mark;   // element name inside <dynamics> ("mf", "sfz"); empty when only a number is given
    double sound;        // <sound dynamics>, percent of forte; -1 when absent
};

// The barlines and <sound> jumps of one measure, gathered from every part.
struct RawFlow {
    bool forward = false;        // a forward repeat barline
    int backward = 0;            // a backward repeat barline: how many times the section is played; 0 none
    bool backwardAfterJump = false;  // taken again after a da capo or dal segno
    bool endingStart = false, endingEnd = false;
    std::wstring endingNumbers;  // of the ending that starts here, "1, 2"
    std::wstring endingStopNumbers;  // of the ending that stops here
    bool segno = false, coda = false, dacapo = false, dalsegno = false, tocoda = false, fine = false;
    std::wstring segnoName, codaName, dalsegnoName, tocodaName;
};

// A controller or program a part's sound changes to at its place: the sustain pedal, the volume and
// pan of a <midi-instrument>, a program from a <sound> or from pizz. and arco.
const uint8_t kProgramChange = 128;  // as the controller number: value is the program
struct RawControl {
    int measure;
    double onset;
    uint8_t controller;  // 64 the sustain pedal, 7 volume, 10 pan, or kProgramChange
    uint8_t value;
};

struct RawPart {
    std::wstring id;
    std::wstring name;
    bool listed = false;     // named in the part list
    int program = -1;
    int channel = -1;
    std::map<std::wstring, int> unpitchedKey;  // score-instrument id -> MIDI key
    int staves = 1;
    std::vector<double> measureStart;          // quarter notes, one per measure
    double end = 0;                            // where its last measure ends
    std::vector<RawNote> notes;                // in file order
    std::vector<RawTempo> tempos;              // in file order
    std::vector<RawDynamic> dynamics;          // in file order
    std::vector<RawWedge> wedges;              // in file order
    std::vector<RawControl> controls;          // in file order; the part list's at measure 1, onset 0
};

struct GroupMark {
    bool start;
    std::wstring number;
    std::wstring name;
    size_t partsBefore;  // parts listed before the mark
};

struct RawScore {
    std::wstring workTitle, movementTitle;
    std::vector<RawPart> parts;
    std::vector<GroupMark> groupMarks;
    std::set<int> systemBreaks, pageBreaks;  // measure positions, from 1
    std::set<long long> divisionsSeen;
    std::map<int, RawFlow> flow;  // by measure position, from 1
};

// Walks a partwise MusicXML file into *score; false with a one-line reason when it is no such
// file or holds more than the document model can.
bool ReadMusicXml(const std::vector<uint8_t>& bytes, RawScore* score, std::string* error);

}  // namespace testbed
