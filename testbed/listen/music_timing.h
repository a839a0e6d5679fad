// The notes of a score in time, for whoever wants to hear a play: parts keep their own count of
// time in the file, so everything is put on one grid of ticks that every staff shares, with the
// tempo map, each note's velocity and the order the measures are played in.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "model/document.h"
#include "score/score_import.h"

namespace testbed {

// One note as written. A tie joins notes as they are played, not as the file lists them: a note
// tied into a first and a second ending holds into whichever is played, and one tied across a
// backward repeat holds only on the pass that goes on.
struct ScoreNote {
    int32_t onset;     // ticks from the start of the score, on the common measure grid
    int32_t duration;  // ticks, with the notes tied on from it in the file's order
    int32_t written;   // ticks, its own length
    int16_t measure;   // 1..N, the measure the note starts in
    uint8_t pitch;     // MIDI key, alterations and the part's transposition applied
    int8_t layer;      // 0..3, as the document model has it
    uint8_t velocity;  // 1..127: its own dynamics, else the staff's dynamics in force where it starts
    uint8_t shade;     // 1..127: the velocity as played, through wedges and accents
    uint8_t share : 7;  // percent of its own length it sounds as played (its articulation, a slur)
    bool plain : 1;     // no mark of length: as played its value less a gap of the same time at any tempo
    uint8_t ornament;  // as the file's Ornament: a trill, mordent or turn played on it
    uint8_t tremolo : 4;  // marks of a tremolo on it (1..8), or kUnmeasuredTremolo; 0 none
    uint8_t played : 1;   // it asks more of a player than its marks: its NotePlay is in ScoreMusic::plays
    uint8_t swingable : 1;  // an eighth or a 16th that lasts its value, which swing moves
    int8_t upper, lower;  // semitones to its neighbours in the key, for its ornament
    bool grace : 1;    // short, its time taken from the note it leads to or the one before
    bool cue : 1;      // printed small, not meant to sound
    bool tieStart : 1;  // a tie goes on from it
    bool tieStop : 1;   // a tie comes into it
    bool joined : 1;    // the end of a tie from a note before it in the file
    bool appoggiatura : 1;  // a grace note alone before its note, no slash, no time stolen: played longer
    bool leadIn : 1;        // the note an appoggiatura leads to
    bool sforzando : 1;     // struck by a sforzando (or fp) on it
};

// The widest bend a part's pitch-bend range is set to, in semitones; a glide wider goes over the
// keys between.
const int kMostBendSemitones = 24;

// Whether a MIDI key is one of the keyboard's black keys.
inline bool BlackKey(int key) {
    int pitchClass = ((key % 12) + 12) % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

// What a note asks of a player beyond its marks, for the few that ask it (ScoreNote::played):
// found by its staff, onset, key and layer.
const int kMostBendMoves = 4;
struct NotePlay {
    int32_t onset;
    int16_t staff;       // index in ScoreMusic::staves
    uint8_t pitch;       // as written
    int8_t layer;
    uint8_t key;         // struck as played: a harmonic's sounding pitch
    bool silent;         // a harmonic's touching note, which sounds only through the note it touches
    uint8_t roll, rollOf;   // its place in an arpeggio, from the first struck, of how many; 0 of 0 none
    int8_t glideTo;      // semitones to the note a glissando or slide goes to; 0 none
    uint8_t glide;       // a Glide: how its instrument plays it
    uint8_t first, last; // percent of its value where a slide or its bends move
    uint8_t bendMoves;   // of bendTo
    int16_t bendFrom;    // cents it is bent by as it is struck
    int16_t bendTo[kMostBendMoves];  // cents each move of its bends goes to, one after the other
    bool released;       // its end is the file's: its value and `release`
    int32_t attack, release;  // ticks its onset and its end move
    uint64_t passes;     // bit n - 1: heard the n-th time its measure is played
};
// A glissando or slide over the keys between (every key, or the white keys, or the black where it
// starts and ends on them), or as one bend of the pitch.
enum Glide : uint8_t { kNoGlide, kGlideKeys, kGlideWhiteKeys, kGlideBend };

// Swing from a tick on: the notes of the swung value in pairs of `pair` ticks, the one on the beat
// taking `onBeat` of the pair; a pair of 0 is straight.
struct SwingChange {
    int32_t tick;
    int32_t pair;
    double onBeat;
};

struct TempoChange {
    int32_t tick;       // on the common measure grid
    double perMinute;   // quarter notes, from here on
};

// A controller or a program a staff changes to as played (the sustain pedal, volume, pan, a
// program from a <sound> or from pizz. and arco).
struct StaffControl {
    int32_t tick;
    int16_t staff;       // index in ScoreMusic::staves
    uint8_t controller;  // 64, 66, 67, 7, 10, or kProgramChange
    uint8_t value;
    uint64_t passes = kEveryPass;  // bit n - 1: made the n-th time its measure is played
};

struct StaffMusic {
    std::string name;  // as the document's staff name
    std::string instrument;  // UTF-8, the part's instrument as ImportedNotes names it
    int16_t staffOfPart = 1, partStaves = 1;  // which of its part's staves it is, of how many
    int program = -1;  // 0..127 from the part's midi-instrument, -1 when the file gives none
    int channel = -1;  // 0..15 from the part's midi-instrument, -1 when the file gives none
    bool percussion = false;       // unpitched notes, or the file puts the part on channel 10
    std::vector<ScoreNote> notes;  // by onset
};

struct ScoreMusic {
    int ticksPerQuarter = 480;
    // By tick, the first at tick 0 (120 when the score gives no tempo in its first measure).
    std::vector<TempoChange> tempos;
    // The same as played: tempos written only as words, rit. and accel., fermatas.
    std::vector<TempoChange> playedTempos;
    // Tick of measure m at index m - 1, one more for the end. Every part starts a measure at the
    // same tick, and a measure lasts as long as its longest part.
    std::vector<int32_t> measureStart;
    // The barlines, endings and jumps of each measure, by measure from 1: the order of a play.
    std::map<int, RawFlow> flow;
    // UTF-8, as the score prints them ("0" for a pickup, "12a"): measure m's at index m - 1.
    std::vector<std::string> measureNumbers;
    std::vector<StaffMusic> staves;    // staff n at index n - 1
    std::vector<StaffControl> controls;  // by tick
    std::vector<NotePlay> plays;         // by staff, then onset
    std::vector<SwingChange> swings;     // by tick, from every part
};

// The velocity a printed dynamic ("p", "mf") strikes at; 0 for a name that is none.
int DynamicVelocity(const std::wstring& mark);

// The imported notes of the document `doc` in time; false with a reason when a time is beyond what
// a tick can count.
bool BuildMusic(const ImportedNotes& notes, const Document& doc, ScoreMusic* music, std::string* error);

}  // namespace testbed
