// A Standard MIDI File read back as a player reads it, for what must show what a file holds (the
// piano roll): its tracks' names, its notes as they sound and its tempo map. Test infrastructure only.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "listen/midi_clock.h"

namespace testbed {

// A key sounding from a note-on to what lets it go, on the staff of the track it was struck in.
struct SoundedNote {
    int64_t on, off;  // ticks
    uint8_t key, velocity;
    size_t staff;
};

struct MidiContents {
    int division = 0;                 // ticks a quarter
    std::vector<std::string> staves;  // the names of the tracks that are staves, in file order
    std::vector<SoundedNote> notes;   // by the tick they start
    std::vector<TempoPoint> tempos;   // by tick
    int64_t end = 0;                  // the last event's tick
};

// False with a reason when the bytes are not a MIDI file that counts time in ticks a quarter.
bool ReadMidiContents(const std::string& bytes, MidiContents* contents, std::string* error);

}  // namespace testbed
