// One play as its MIDI file plays it, worked out once beside the order the measures are played in:
// the measures of the range in play order, where each starts in the file's ticks and in seconds,
// and the tempo map as played. The MIDI writer writes it, the piano roll draws its measures and
// the live cursor follows its times. Test infrastructure only.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "listen/midi_clock.h"
#include "listen/music_timing.h"
#include "model/play_description.h"

namespace testbed {

struct MidiOptions {
    bool repeats = true;  // false: each measure of the range once, in order
    // Every note as written and one level per dynamic, at the tempo marks alone: the marks a
    // player plays (articulations, slurs, accents, wedges, fermatas, tempo words) left out.
    bool literal = false;
};

// What four bytes of a MIDI file's delta time can count.
const int64_t kLongestMidiTime = 0x0FFFFFFF;
// The longest play written, far beyond any real score: a play of many repeats or jumps, or of one
// endless note, stops there and says so.
const int kLongestPlayHours = 12;
// The most measures a play plays, so that a play of very short measures is bounded too.
const size_t kMostPlayedMeasures = 1 << 20;

struct PlayPlan {
    bool literal = false;
    int scale = 1;            // ticks of the file to one of the score: fine enough for a note's share as played
    int ticksPerQuarter = 0;  // of the file
    std::vector<const StaffMusic*> staves;  // in the play's order
    std::vector<int16_t> order;             // measures 1..N in the order they are played
    std::vector<std::string> measureNumbers;  // as the score prints measure m, at index m - 1 (UTF-8)
    std::vector<int64_t> starts;            // file ticks where each place of the order starts, one more at the end
    std::vector<double> startSeconds;       // the same in seconds, by the clock of the tempos
    std::vector<TempoPoint> tempos;         // as played: the tempo in force where each place starts, and its changes
    // A play longer than the longest written stops at the file tick `cutAt`: nothing sounds from
    // there on, and `cut` says in one line where and why. Empty: the play is written whole.
    int64_t cutAt = INT64_MAX;
    std::string cut;

    int64_t length() const { return starts.back(); }
    MidiClock Clock() const { return MidiClock(tempos, ticksPerQuarter); }
};

// The range in the order a player told to play it plays it (see PlayedOrder), or without repeats
// each measure once; as played, the tempos of the marks, literally the written ones; cut at the
// longest play. False with a reason when a staff or the range is not in the music.
bool PlanPlay(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options, PlayPlan* plan,
              std::string* error);

}  // namespace testbed
