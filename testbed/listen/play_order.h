// The order in which a player plays the measures: repeat barlines, first and second endings and
// the jumps a <sound> states, unfolded. Internal to the listening room.
#pragma once
#include <stdint.h>

#include <functional>
#include <map>
#include <vector>

#include "score/raw_score.h"

namespace testbed {

// Measures first..last of a score of `measures`, in the order a player told to play them plays
// them: from `first`, on the pass whose ending holds it, taking a repeat or a jump only where the
// play meets its backward barline or its jump, so that the order does not depend on the music
// before the range. One that goes back before the range goes back to `first`, one that leads past
// it ends the play. `more(m)` is asked before each measure is added; false ends the order there.
std::vector<int16_t> PlayedOrder(const std::map<int, RawFlow>& flow, int16_t measures, int16_t first, int16_t last,
                                 const std::function<bool(int16_t)>& more);

}  // namespace testbed
