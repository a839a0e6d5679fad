// A Standard MIDI File read back as a player reads it, for what must show what a file holds (the
// piano roll): its tracks' names, its notes as they sound and its tempo map. The file is read a
// piece at a time, twice over, so that a play of any length is read in the memory of its tempo map
// and a buffer a track. Test infrastructure only.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "listen/midi_clock.h"

namespace testbed {

// Where the bytes come from: a file on disk, or bytes already in memory.
class MidiSource {
public:
    explicit MidiSource(const std::string& bytes) : bytes_(&bytes) {}
    // The file at a Windows path; Open says whether it can be read.
    explicit MidiSource(const char* path);
    ~MidiSource();
    MidiSource(const MidiSource&) = delete;
    MidiSource& operator=(const MidiSource&) = delete;
    bool Open() const { return bytes_ || file_ != INVALID_HANDLE_VALUE; }
    uint64_t Size() const;
    // Up to n bytes from `at` into `into`; how many there were.
    size_t Read(uint64_t at, size_t n, uint8_t* into) const;

private:
    const std::string* bytes_ = nullptr;
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// A key sounding from a note-on to what lets it go, on the staff of the track it was struck in.
struct SoundedNote {
    int64_t on, off;  // ticks
    uint8_t key, velocity;
    size_t staff;
};

struct MidiNoteTrack {
    uint64_t from, length;  // its events, in the file
    size_t staff;           // its index among the staves, when it has notes
};

// What a file holds before its notes: enough to lay them out.
struct MidiOutline {
    int division = 0;                 // ticks a quarter
    std::vector<std::string> staves;  // the names of the tracks that are staves, in file order
    std::vector<TempoPoint> tempos;   // by tick
    int64_t end = 0;                  // the last event's tick
    int lowKey = 127, highKey = 0;    // of the notes struck; none: low above high
    std::vector<MidiNoteTrack> tracks;  // those with notes, in file order
};

// The most tracks a file may have: a staff each, and the tempo track.
const size_t kMostMidiTracks = 32768;

// False with a reason when the bytes are not a MIDI file that counts time in ticks a quarter.
bool ReadMidiOutline(const MidiSource& file, MidiOutline* outline, std::string* error);

// Every note of the file as it sounds, handed to `take` as it ends (let go, struck again, or at the
// file's end), the tracks merged as a player merges them. False with a reason as ReadMidiOutline.
bool ForEachSoundedNote(const MidiSource& file, const MidiOutline& outline,
                        const std::function<void(const SoundedNote&)>& take, std::string* error);

}  // namespace testbed
