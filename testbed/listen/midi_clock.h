// Ticks of a MIDI file to seconds by its tempo map: the one clock of what is heard, so that the
// writer's end of a play, the live cursor's measures and the piano roll's places all keep the
// time a player of the file keeps. Test infrastructure only.
#pragma once
#include <stdint.h>

#include <vector>

namespace testbed {

// A quarter note lasts this many microseconds from the tick on, as a MIDI tempo event says.
struct TempoPoint {
    int64_t tick;
    uint32_t microseconds;
};
// What a MIDI file plays at until its first tempo event.
const uint32_t kMidiDefaultMicroseconds = 500000;

class MidiClock {
public:
    // The tempo points by tick; ticksPerQuarter as the file's header counts them.
    MidiClock(const std::vector<TempoPoint>& tempos, int ticksPerQuarter);
    double Seconds(int64_t tick) const;

private:
    struct Mark {
        int64_t tick;
        double seconds, microseconds;
    };
    int division_;
    std::vector<Mark> marks_;
};

}  // namespace testbed
