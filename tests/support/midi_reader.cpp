// The reader walks each track's events with running status, pairs every note-off with the oldest
// sounding note of its key and channel in that track, and keeps the merged event list for checks
// that cross tracks.
#include "support/midi_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testbed {

namespace {

// Parses a Standard MIDI File held in a string and answers questions about its timing and notes.
// ReadMidi checks the header, then has ReadTrack work through each track with a TrackRead that
// carries position, time and running status, while the events of all tracks gather in one list.
// That list is sorted by tick at the end, and the span, strike and last-tick readers depend on
// this order. The first fault found stops the reading and is told in `problem`, so check that
// before using the rest.
uint32_t U32(const uint8_t* b, size_t i) {
    return static_cast<uint32_t>(b[i] << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3]);
}
int U16(const uint8_t* b, size_t i) { return static_cast<int>(b[i] << 8 | b[i + 1]); }

// One track on its way through: where the reader is, the time, the running status, and the notes
// still sounding (note index, key + 128 * channel).
struct TrackRead {
    const std::string& text;
    const uint8_t* b;
    size_t at, end;
    MidiTrack track;
    // Key and channel fit into one number without clashes because keys stay below 128: key 60 on
    // channel 1 is 188.
    std::vector<std::pair<size_t, int>> sounding;
    uint32_t now = 0;
    uint8_t status = 0;
    bool ended = false;
};

// A meta event: the track's name, a tempo, or its end.
void ReadMeta(TrackRead& r) {
    uint8_t type = r.b[r.at++];
    uint32_t length = 0;
    // Seven bits per byte, highest first, and a set top bit means that another byte follows: 81 48
    // gives 1 * 128 + 72 = 200. The condition moves past the byte it tests.
    do length = length << 7 | (r.b[r.at] & 0x7F);
    while (r.b[r.at++] & 0x80);
    std::string data(r.text, r.at, length);
    r.at += length;
    if (type == 0x03) r.track.name = data;
    if (type == 0x51 && length == 3) {
        // The position is already past the data, so the three bytes are counted back from it. 07
        // A1 20 is 500000 microseconds per quarter note.
        r.track.tempos.push_back(static_cast<uint32_t>(r.b[r.at - 3] << 16 | r.b[r.at - 2] << 8 | r.b[r.at - 1]));
        r.track.tempoTicks.push_back(r.now);
    }
    if (type == 0x2F) r.ended = true;
}

// A channel event of the running status; a note-off lets go of the oldest sounding note of its
// key and channel.
void ReadChannelEvent(TrackRead& r, int t, std::vector<MidiEvent>* events) {
    // Status 0x93 splits into kind 0x90, a note-on, and channel 3.
    int kind = r.status & 0xF0, channel = r.status & 0x0F;
    // Program change and channel pressure carry one data byte, the other channel events two.
    // Taking the wrong number would put the reader out of step for the rest of the track.
    if (kind == 0xC0 || kind == 0xD0) {
        if (kind == 0xC0) {
            // Only the first program becomes the track's own; later changes appear in the event
            // list alone.
            if (r.track.program < 0) r.track.program = r.b[r.at];
            events->push_back(MidiEvent{r.now, t, 0xC0, channel, r.b[r.at], 0});
        }
        r.at += 1;
        return;
    }
    int key = r.b[r.at], velocity = r.b[r.at + 1];
    r.at += 2;
    if (kind == 0xB0) {
        events->push_back(MidiEvent{r.now, t, 0xB0, channel, key, velocity});
    } else if (kind == 0xE0) {
        // The low seven bits come first, so the bytes 0 and 64 give 8192, the centre of the bend.
        events->push_back(MidiEvent{r.now, t, 0xE0, channel, key | velocity << 7, 0});
    } else if (kind == 0x90 && velocity > 0) {
        r.track.notes.push_back(MidiNote{r.now, 0, key, channel, velocity});
        r.sounding.push_back({r.track.notes.size() - 1, key + 128 * channel});
        events->push_back(MidiEvent{r.now, t, 0x90, channel, key, velocity});
    } else if (kind == 0x80 || kind == 0x90) {
        events->push_back(MidiEvent{r.now, t, 0x80, channel, key, 0});
        // Notes were appended as they began, so the first match is the oldest. A release that
        // matches nothing is logged but changes no note.
        for (auto it = r.sounding.begin(); it != r.sounding.end(); ++it)
            if (it->second == key + 128 * channel) {
                r.track.notes[it->first].duration = r.now - r.track.notes[it->first].onset;
                r.sounding.erase(it);
                // The erase has made the iterator invalid, so the loop must not go on.
                break;
            }
    }
}

// Track `t`'s events from `at` to `end`; "" or what is wrong with them.
std::string ReadTrack(TrackRead& r, int t, std::vector<MidiEvent>* events) {
    while (r.at < r.end && !r.ended) {
        uint32_t delta = 0;
        int bytes = 0;
        do delta = delta << 7 | (r.b[r.at] & 0x7F);
        while (++bytes < 5 && r.b[r.at++] & 0x80 && r.at < r.end);
        // A fifth byte is counted but not passed over, which is enough to tell that the number is
        // too long.
        if (bytes > 4) return "track " + std::to_string(t) + " has a delta time longer than four bytes";
        r.now += delta;
        // A byte with its top bit clear is already data of the previous status and is left for the
        // event reader.
        if (r.b[r.at] & 0x80) r.status = r.b[r.at++];
        if (r.status == 0xFF) ReadMeta(r);
        else ReadChannelEvent(r, t, events);
    }
    // The end event must also be the last thing in the track: bytes after it, or a track without
    // it, are both refused.
    if (!r.ended || r.at != r.end) return "track " + std::to_string(t) + " does not end with its end event";
    r.track.hangingNotes = static_cast<int>(r.sounding.size());
    return "";
}

}  // namespace

MidiFile ReadMidi(const std::string& text) {
    MidiFile file;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(text.data());
    size_t size = text.size(), at = 0;
    // 14 bytes are the tag, the length and the three 16-bit fields, so the reads below stay inside
    // the text.
    if (size < 14 || text.compare(0, 4, "MThd") != 0 || U32(b, 4) != 6) {
        file.problem = "no header";
        return file;
    }
    file.format = U16(b, 8);
    int count = U16(b, 10);
    file.division = U16(b, 12);
    at = 14;
    for (int t = 0; t < count; ++t) {
        // `at` never passes `size`, since each track's end was checked, so this unsigned
        // subtraction cannot wrap.
        if (size - at < 8 || text.compare(at, 4, "MTrk") != 0) {
            file.problem = "track " + std::to_string(t) + " missing";
            return file;
        }
        size_t end = at + 8 + U32(b, at + 4);
        if (end > size) {
            file.problem = "track " + std::to_string(t) + " runs past the file";
            return file;
        }
        TrackRead read{text, b, at + 8, end, MidiTrack(), {}};
        file.problem = ReadTrack(read, t, &file.events);
        if (!file.problem.empty()) return file;
        at = end;
        file.tracks.push_back(read.track);
    }
    if (at != size) file.problem = "bytes after the last track";
    // Stable, because events of one track at the same tick must keep their file order: a release
    // followed by a new strike must not change places.
    std::stable_sort(file.events.begin(), file.events.end(), [](const MidiEvent& a, const MidiEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
    });
    return file;
}

// Notes are stored in order of onset, so the front one is the earliest. A track without notes
// gives the largest tick, later than any real one.
uint32_t FirstOnset(const MidiTrack& track) { return track.notes.empty() ? 0xFFFFFFFFu : track.notes.front().onset; }

double Seconds(const MidiFile& file, uint32_t tick) {
    // Until the first tempo event the standard 500000 microseconds per quarter note apply. With
    // division 480 and a change to 250000 at tick 960, tick 1440 lies at 1.0 + 0.25 = 1.25
    // seconds. Tempos are taken from the first track only.
    double seconds = 0, perTick = 500000.0 / file.division / 1e6;
    uint32_t from = 0;
    if (!file.tracks.empty()) {
        const MidiTrack& tempo = file.tracks[0];
        for (size_t i = 0; i < tempo.tempos.size() && tempo.tempoTicks[i] <= tick; ++i) {
            seconds += (tempo.tempoTicks[i] - from) * perTick;
            from = tempo.tempoTicks[i];
            perTick = tempo.tempos[i] / static_cast<double>(file.division) / 1e6;
        }
    }
    return seconds + (tick - from) * perTick;
}

uint32_t LastNoteTick(const MidiFile& file) {
    uint32_t last = 0;
    for (const MidiEvent& e : file.events)
        if (e.kind != 0xC0) last = std::max(last, e.tick);
    return last;
}

std::vector<Span> SoundingSpans(const MidiFile& file, int channel, int key) {
    std::vector<Span> spans;
    bool on = false;
    for (const MidiEvent& e : file.events) {
        if (e.channel != channel || e.data != key || e.kind == 0xC0) continue;
        // A strike while the key already sounds opens no second span. A span has equal ends until
        // its release, and keeps them if none comes.
        if (e.kind == 0x90 && !on) spans.push_back(Span{e.tick, e.tick});
        if (e.kind == 0x90) on = true;
        if (e.kind == 0x80 && on) {
            spans.back().to = e.tick;
            on = false;
        }
    }
    // A let-go and a strike at the same tick leave the key sounding.
    std::vector<Span> joined;
    for (const Span& s : spans) {
        // Spans 0 to 480 and 480 to 960 become one from 0 to 960.
        if (!joined.empty() && joined.back().to == s.from) joined.back().to = s.to;
        else joined.push_back(s);
    }
    return joined;
}

// Repeated strikes stay separate here, where SoundingSpans would join them.
std::vector<uint32_t> Strikes(const MidiFile& file, int channel, int key) {
    std::vector<uint32_t> ticks;
    for (const MidiEvent& e : file.events)
        if (e.kind == 0x90 && e.channel == channel && e.data == key) ticks.push_back(e.tick);
    return ticks;
}

void ExpectNotes(const MidiTrack& track, const std::vector<ExpectedNote>& expected, int channel) {
    // Stops here when the counts differ, since the loop indexes both lists. A negative channel
    // leaves the channels unchecked.
    ASSERT_EQ(expected.size(), track.notes.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i + 1));
        EXPECT_EQ(expected[i].key, track.notes[i].key);
        EXPECT_EQ(expected[i].onset, track.notes[i].onset);
        EXPECT_EQ(expected[i].duration, track.notes[i].duration);
        if (channel >= 0) {
            EXPECT_EQ(channel, track.notes[i].channel);
        }
    }
}

}  // namespace testbed
