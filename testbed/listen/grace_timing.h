// Grace notes in time: where each sounds and what it takes from the note beside it, once the part's
// notes are on the grid as written. Internal to the listening room.
#pragma once
#include <stdint.h>

#include <vector>

#include "listen/music_timing.h"
#include "score/raw_score.h"

namespace testbed {

// Where each raw note of a part went: its staff and note in the music, or none for a rest.
struct Placed {
    int staff = -1;
    int note = -1;
    bool continuation = false;  // the end of a tie, joined to an earlier note
    int32_t onset = 0, length = 0;  // as written, in ticks
};

// Grace notes take their time from the note they lead to, or from the one before them.
void PlaceGraces(const RawPart& part, const std::vector<Placed>& placed, int ticksPerQuarter,
                 std::vector<StaffMusic>& staves);

}  // namespace testbed
