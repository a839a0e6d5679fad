// The clock walks the tempo points once and keeps where each begins in seconds, so that a tick's
// time is one search and the picture of a long play stays quick.
#include "listen/midi_clock.h"

#include <algorithm>

namespace testbed {

MidiClock::MidiClock(const std::vector<TempoPoint>& tempos, int ticksPerQuarter) : division_(ticksPerQuarter) {
    double seconds = 0, microseconds = kMidiDefaultMicroseconds;
    int64_t tick = 0;
    for (const TempoPoint& change : tempos) {
        seconds += (change.tick - tick) * microseconds / 1e6 / division_;
        tick = change.tick;
        microseconds = change.microseconds;
        marks_.push_back(Mark{tick, seconds, microseconds});
    }
    if (marks_.empty() || marks_.front().tick > 0) marks_.insert(marks_.begin(), Mark{0, 0, kMidiDefaultMicroseconds});
}

double MidiClock::Seconds(int64_t tick) const {
    auto after = std::upper_bound(marks_.begin(), marks_.end(), tick, [](int64_t t, const Mark& m) { return t < m.tick; });
    const Mark& m = *(after - 1);
    return m.seconds + (tick - m.tick) * m.microseconds / 1e6 / division_;
}

}  // namespace testbed
