// Settled once for the whole score, before any part's music is put on it.
#include "listen/tick_grid.h"

#include <algorithm>
#include <numeric>

namespace testbed {

namespace {

const int kMostTicksPerQuarter = 32767;  // what a MIDI file header can carry
const int kDefaultTicksPerQuarter = 960;
const int kGraceTicksPerQuarter = 32;    // room for grace notes of a 32nd and shorter

}  // namespace

// The smallest count of ticks per quarter every <divisions> divides, raised for grace notes.
int TicksPerQuarter(const RawScore& score) {
    long long ticks = 1;
    for (long long d : score.divisionsSeen) {
        ticks = ticks / std::gcd(ticks, d) * d;
        if (ticks > kMostTicksPerQuarter) break;
    }
    if (ticks > kMostTicksPerQuarter || score.divisionsSeen.empty()) ticks = kDefaultTicksPerQuarter;
    bool graces = false;
    for (const RawPart& part : score.parts)
        for (const RawNote& note : part.notes) graces = graces || (note.grace && !note.rest);
    if (graces && ticks < kGraceTicksPerQuarter) ticks *= (kGraceTicksPerQuarter + ticks - 1) / ticks;
    return static_cast<int>(ticks);
}

// Parts keep their own count of time, and exported files do not always agree on how long a
// measure is; each measure lasts as long as its longest part, and every part starts it together.
// Quarter notes from the start of the score, one more for the end.
std::vector<double> CommonMeasureStarts(const ImportedNotes& notes) {
    std::vector<double> length(static_cast<size_t>(notes.measures), 0.0);
    for (size_t p : notes.order) {
        const RawPart& part = notes.score.parts[p];
        for (size_t m = 0; m < part.measureStart.size(); ++m) {
            double end = m + 1 < part.measureStart.size() ? part.measureStart[m + 1] : part.end;
            length[m] = std::max(length[m], end - part.measureStart[m]);
        }
    }
    std::vector<double> start(static_cast<size_t>(notes.measures) + 1, 0.0);
    for (size_t m = 0; m < length.size(); ++m) start[m + 1] = start[m] + length[m];
    return start;
}

}  // namespace testbed
