// The one grid of ticks every staff of a score shares. Ticks per quarter are the smallest count
// every <divisions> of the file divides, so that no note is rounded while a MIDI header can carry
// it (raised when grace notes need room to be short); a measure lasts as long as its longest part,
// so every staff starts it together. Internal to the listening room.
#pragma once
#include <stdint.h>

#include <cmath>
#include <vector>

#include "score/score_import.h"

namespace testbed {

int TicksPerQuarter(const RawScore& score);

// Quarter notes to ticks; a time beyond what a tick counts (or not a number at all) is noted.
class TickGrid {
public:
    explicit TickGrid(int ticksPerQuarter) : ticks_(ticksPerQuarter) {}
    int32_t operator()(double quarters) {
        double t = std::floor(quarters * ticks_ + 0.5);
        if (!(t >= 0 && t <= 2147483647.0)) {
            tooLong_ = true;
            return 0;
        }
        return static_cast<int32_t>(t);
    }
    bool tooLong() const { return tooLong_; }

private:
    double ticks_;
    bool tooLong_ = false;
};

// Quarter notes from the start of the score to each measure, one more for the end.
std::vector<double> CommonMeasureStarts(const ImportedNotes& notes);

}  // namespace testbed
