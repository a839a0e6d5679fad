// A small Standard MIDI File reader of the tests' own, so that a written file is checked by what a
// player would find in it rather than by the writer's own structures.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace testbed {

struct MidiNote {
    uint32_t onset;
    uint32_t duration;
    int key;
    int channel;
    int velocity;
};
// Every channel event of the file, tracks merged in the order a player meets them.
struct MidiEvent {
    uint32_t tick;
    int track;
    int kind;  // 0x80 note-off (also a note-on of velocity 0), 0x90 note-on, 0xB0 controller, 0xC0 program change,
               // 0xE0 pitch bend
    int channel;
    int data;  // key, controller, program, or the pitch bend's 14 bits (8192 none)
    int velocity;  // or the controller's value
};
struct MidiTrack {
    std::string name;
    int program = -1;  // the first it sets
    std::vector<uint32_t> tempos;      // microseconds per quarter note
    std::vector<uint32_t> tempoTicks;  // where each of them is set
    std::vector<MidiNote> notes;       // in the order they start
    int hangingNotes = 0;              // started and never ended in this track
};
struct MidiFile {
    int format = -1;
    int division = 0;
    std::vector<MidiTrack> tracks;
    std::vector<MidiEvent> events;  // by tick, then track
    std::string problem;  // empty when the file read cleanly
};

MidiFile ReadMidi(const std::string& bytes);

// A note a test expects: its key, and its onset and length in ticks.
struct ExpectedNote {
    int key;
    uint32_t onset, duration;
};
// The track's notes are these, in order; with a channel, each is on it.
void ExpectNotes(const MidiTrack& track, const std::vector<ExpectedNote>& expected, int channel = -1);

uint32_t FirstOnset(const MidiTrack& track);
// Seconds from the start of the file to a tick, by the tempo track.
double Seconds(const MidiFile& file, uint32_t tick);
// The tick of the last note event of any track.
uint32_t LastNoteTick(const MidiFile& file);

// Where a key sounds on a channel, over all tracks: from a note-on to the note-off that lets it go.
struct Span {
    uint32_t from, to;
};
std::vector<Span> SoundingSpans(const MidiFile& file, int channel, int key);
// The ticks at which that key is struck.
std::vector<uint32_t> Strikes(const MidiFile& file, int channel, int key);

}  // namespace testbed
