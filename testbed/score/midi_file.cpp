// The MIDI writer: the header, a tempo track, and one track per played staff with its notes as
// note-on and note-off events in time order.
#include "score/midi_file.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace testbed {

namespace {

const uint8_t kVelocity = 80;
// Counted from 0, so this is the channel musicians call 10.
const int kPercussionChannel = 9;

// One end of a note. The tick counts from the start of the first played measure and turns into a
// delta only when the sorted events are written.
struct NoteEvent {
    uint32_t tick;
    bool on;
    uint8_t key;
};

// Highest byte first, as MIDI files want it, whatever the byte order of the machine.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
// A variable-length quantity: the loop takes 7-bit groups from the low end, then they go out
// highest first, with the top bit set on all but the last. 480 gives 0x60 and 3, written as 83 60.
// Five bytes hold the 35 bits that a 32-bit value can need.
void PutDelta(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t bytes[5];
    int n = 0;
    do {
        bytes[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n > 1) out.push_back(static_cast<uint8_t>(bytes[--n] | 0x80));
    out.push_back(bytes[0]);
}
// Adds the end-of-track event itself and counts its four bytes in the length, so callers pass
// their events without one: the 7 tempo bytes give a length of 11.
void PutTrack(std::vector<uint8_t>& file, const std::vector<uint8_t>& events) {
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    Put32(file, static_cast<uint32_t>(events.size() + 4));
    file.insert(file.end(), events.begin(), events.end());
    file.insert(file.end(), {0x00, 0xFF, 0x2F, 0x00});
}

// Staves without a channel of their own get one each in turn, past the percussion channel.
int ChannelOf(const StaffMusic& staff, size_t track) {
    if (staff.channel >= 0) return staff.channel;
    // Fifteen channels remain without percussion: track 8 gets 8, track 9 gets 10, track 14 gets
    // 15, and track 15 starts again at 0.
    int channel = static_cast<int>(track % 15);
    return channel >= kPercussionChannel ? channel + 1 : channel;
}

}  // namespace

bool WritePlayMidi(const ScoreMusic& music, const PlayDescription& play, const std::string& path,
                   std::string* error) {
    const int16_t firstMeasure = play.first, lastMeasure = play.last;
    std::vector<int16_t> staves;
    for (const PlayedStaff& staff : play.staves) staves.push_back(staff.number);
    // The last entry of measureStart is the end of the last measure, hence one less.
    int measures = static_cast<int>(music.measureStart.size()) - 1;
    if (firstMeasure < 1 || lastMeasure < firstMeasure || lastMeasure > measures) {
        *error = "measures " + std::to_string(firstMeasure) + "-" + std::to_string(lastMeasure) +
                 " are not in the score";
        return false;
    }
    for (int16_t s : staves)
        if (s < 1 || s > static_cast<int>(music.staves.size())) {
            *error = "staff " + std::to_string(s) + " is not in the score";
            return false;
        }
    // The header's 16-bit field means ticks per quarter only while its top bit is clear.
    if (music.ticksPerQuarter < 1 || music.ticksPerQuarter > 0x7FFF) {
        *error = "a tick resolution a MIDI file cannot carry";
        return false;
    }
    int32_t origin = music.measureStart[firstMeasure - 1];

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    Put32(file, 6);
    Put16(file, 1);
    Put16(file, static_cast<uint16_t>(staves.size() + 1));
    Put16(file, static_cast<uint16_t>(music.ticksPerQuarter));

    std::vector<uint8_t> tempo = {0x00, 0xFF, 0x51, 0x03};
    double tempoValue = music.tempo > 0 ? music.tempo : 120;
    // Microseconds per quarter: 120 gives 500000, bytes 07 A1 20. The cap keeps a very slow tempo
    // within the event's three bytes.
    uint32_t microseconds = static_cast<uint32_t>(std::min(16777215.0, std::floor(60000000.0 / tempoValue + 0.5)));
    tempo.push_back(static_cast<uint8_t>(microseconds >> 16));
    tempo.push_back(static_cast<uint8_t>(microseconds >> 8));
    tempo.push_back(static_cast<uint8_t>(microseconds));
    PutTrack(file, tempo);

    for (size_t t = 0; t < staves.size(); ++t) {
        const StaffMusic& staff = music.staves[staves[t] - 1];
        uint8_t channel = static_cast<uint8_t>(ChannelOf(staff, t));
        std::vector<uint8_t> track = {0x00, 0xFF, 0x03};
        PutDelta(track, static_cast<uint32_t>(staff.name.size()));
        track.insert(track.end(), staff.name.begin(), staff.name.end());
        if (staff.program >= 0) track.insert(track.end(), {0x00, static_cast<uint8_t>(0xC0 | channel),
                                                           static_cast<uint8_t>(staff.program)});
        std::vector<NoteEvent> events;
        for (const ScoreNote& note : staff.notes) {
            // A note counts by the measure it starts in: one held over from before the range is
            // left out, and one begun in the last measure keeps its full length.
            if (note.measure < firstMeasure || note.measure > lastMeasure || note.grace || note.cue) continue;
            if (note.duration <= 0) continue;  // nothing to hear, and its end would sort before its start
            uint32_t on = static_cast<uint32_t>(std::max(0, note.onset - origin));
            events.push_back(NoteEvent{on, true, note.pitch});
            events.push_back(NoteEvent{on + static_cast<uint32_t>(note.duration), false, note.pitch});
        }
        // A note that ends where the next begins lets go first, or the next would be cut short.
        std::stable_sort(events.begin(), events.end(), [](const NoteEvent& a, const NoteEvent& b) {
            return a.tick != b.tick ? a.tick < b.tick : (!a.on && b.on);
        });
        uint32_t now = 0;
        for (const NoteEvent& e : events) {
            // Needs the sorted order, since the unsigned difference would wrap if a tick went
            // backwards. Two 480-tick notes in a row give deltas 0, 480, 0, 480.
            PutDelta(track, e.tick - now);
            now = e.tick;
            track.push_back(static_cast<uint8_t>((e.on ? 0x90 : 0x80) | channel));
            track.push_back(e.key);
            track.push_back(e.on ? kVelocity : 0);
        }
        PutTrack(file, track);
    }

    HANDLE out = CreateFileA(WindowsPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        *error = "cannot be written (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(out, file.data(), static_cast<DWORD>(file.size()), &written, nullptr) && written == file.size();
    // CloseHandle comes first in the condition so that the handle is closed even after a failed
    // write.
    ok = CloseHandle(out) && ok;
    if (!ok) *error = "cannot be written (Windows error " + std::to_string(GetLastError()) + ")";
    return ok;
}

}  // namespace testbed
