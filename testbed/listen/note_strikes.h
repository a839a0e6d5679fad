// How a player strikes a note that asks more than one plain strike at its written place, for the
// MIDI writer: an ornament's notes, a tremolo's strikes, a glissando over the keys; the pitch bends
// of a bend or a slide; where swing, an arpeggio's roll and the file's attack and release put the
// note. Internal to the listening room.
#pragma once
#include <stdint.h>

#include <functional>

#include "listen/music_timing.h"

namespace testbed {

// The controller number the writer's events give a pitch bend, as kProgramChange a program.
const uint8_t kPitchBend = 0xE0;

// The strikes of one note, made one at a time as the play is written, so that the thousands of a
// long note's trill never wait in memory together.
class StrikeRun {
public:
    // The strikes of `note`, struck at `key` from `on` for `length` ticks of a file of `quarter`
    // ticks a quarter note; false when it is one plain strike.
    bool Start(const ScoreNote& note, const NotePlay* play, uint8_t key, int64_t on, int64_t length, int64_t quarter);
    // The next strike; false after the last.
    bool Next(int64_t* on, int64_t* length, uint8_t* key);

private:
    int64_t on_ = 0, unit_ = 1, rest_ = 0;  // where the first starts, each one's length, what the holding one adds
    int64_t count_ = 0, hold_ = 0, k_ = 0;  // how many, which one holds, the next
    // u above, m the note, l below (a schleifer's u two steps below), g the next key of a glissando.
    const char* pattern_ = "m";
    bool cycle_ = false;  // the pattern repeats; else it is one letter a strike
    uint8_t key_ = 0, current_ = 0;
    int8_t upper_ = 0, lower_ = 0, glideTo_ = 0;
    int colour_ = 0;  // a glissando's keys: 0 every key, 1 the white ones, 2 the black ones
};

// A note's pitch bends as played from `on` through its value of `value` ticks: the bend it is
// struck with, each move of its bends in its share of the value, a slide's move to the note it
// goes to. put(tick, cents) for each, in time order.
void NoteBends(const NotePlay& play, int64_t on, int64_t value, const std::function<void(int64_t, int)>& put);

// Whole semitones of pitch bend the notes of music.staves[staff] reach, at least General MIDI's 2;
// 0 when none bends.
int BendRange(const ScoreMusic& music, size_t staff);

// The 14-bit pitch bend of `cents` within a range of `range` semitones.
uint16_t BendValue(int cents, int range);

// Where a note starts and how long it sounds, in ticks of the file (`scale` to a tick of the score,
// `quarter` a quarter note), moved by its NotePlay: the file's attack and release, the roll of its
// arpeggio, a slide held into the note it bends to.
void PlaceAsPlayed(const NotePlay& play, const ScoreNote& note, int64_t scale, int64_t quarter, int64_t* at,
                   int64_t* length);

// A swung note's onset moved and its value as played, in ticks of the file; false when no swing
// moves it.
bool Swung(const ScoreMusic& music, const ScoreNote& note, int64_t scale, int64_t* shift, int64_t* value);

}  // namespace testbed
