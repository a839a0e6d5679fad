// The tempo of a score on its grid of ticks, as its marks write it and as a player plays it.
// Internal to the listening room: the music in time is built with it.
#pragma once
#include <stdint.h>

#include <vector>

#include "listen/music_timing.h"
#include "score/musicxml_handler.h"

namespace testbed {

// A tempo the file gives, where it stands.
struct TempoMark {
    int32_t tick;
    int measure;
    double perMinute;
};
// A change of pace (rit., accel., a tempo) or a tempo that ends one.
struct PaceMark {
    int32_t tick;
    TempoKind kind;
    double perMinute;  // of a mark or a tempo in words
    int32_t until;     // where its dashes stop; -1 none
};
// The barlines a change of pace runs to: where every measure starts, one more at the end, and
// those that are double bars, where a phrase ends.
struct Barlines {
    std::vector<int32_t> all, doubles;
};
// Where a fermata holds the beat.
struct HeldBeat {
    int32_t from, to;
};

// From tick 0 (120 until the first mark), a change where the tempo changes.
std::vector<TempoChange> TempoMap(std::vector<TempoMark> marks);
std::vector<TempoChange> PlayedTempoMap(std::vector<TempoMark> marks, std::vector<PaceMark> paces,
                                        const std::vector<HeldBeat>& fermatas, const Barlines& barlines,
                                        int ticksPerQuarter);

}  // namespace testbed
