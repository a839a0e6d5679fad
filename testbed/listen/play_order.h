// The order in which a player plays the measures: repeat barlines, first and second endings and
// the jumps a <sound> states, unfolded. Internal to the score room.
#pragma once
#include <stdint.h>

#include <map>
#include <vector>

#include "score/musicxml_handler.h"

namespace testbed {

// Measures 1..measures in the order they are played. Never longer than kMostPlayedMeasures, so that
// a file that repeats without end still gives an order.
const size_t kMostPlayedMeasures = 1 << 18;
std::vector<int16_t> PlayedOrder(const std::map<int, RawFlow>& flow, int16_t measures);

}  // namespace testbed
