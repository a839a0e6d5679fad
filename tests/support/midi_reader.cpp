// The reader walks each track's events with running status, pairs every note-off with the oldest
// sounding note of its key and channel in that track, and keeps the merged event list for checks
// that cross tracks.
#include "support/midi_reader.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace testbed {

MidiFile ReadMidi(const std::string& text) {
    MidiFile file;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(text.data());
    size_t size = text.size(), at = 0;
    auto u32 = [&](size_t i) { return static_cast<uint32_t>(b[i] << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3]); };
    auto u16 = [&](size_t i) { return static_cast<int>(b[i] << 8 | b[i + 1]); };
    if (size < 14 || text.compare(0, 4, "MThd") != 0 || u32(4) != 6) {
        file.problem = "no header";
        return file;
    }
    file.format = u16(8);
    int count = u16(10);
    file.division = u16(12);
    at = 14;
    for (int t = 0; t < count; ++t) {
        if (size - at < 8 || text.compare(at, 4, "MTrk") != 0) {
            file.problem = "track " + std::to_string(t) + " missing";
            return file;
        }
        size_t end = at + 8 + u32(at + 4);
        if (end > size) {
            file.problem = "track " + std::to_string(t) + " runs past the file";
            return file;
        }
        at += 8;
        MidiTrack track;
        std::vector<std::pair<size_t, int>> sounding;  // note index, key + 128 * channel
        uint32_t now = 0;
        uint8_t status = 0;
        bool ended = false;
        while (at < end && !ended) {
            uint32_t delta = 0;
            int bytes = 0;
            do delta = delta << 7 | (b[at] & 0x7F);
            while (++bytes < 5 && b[at++] & 0x80 && at < end);
            if (bytes > 4) {
                file.problem = "track " + std::to_string(t) + " has a delta time longer than four bytes";
                return file;
            }
            now += delta;
            if (b[at] & 0x80) status = b[at++];
            if (status == 0xFF) {
                uint8_t type = b[at++];
                uint32_t length = 0;
                do length = length << 7 | (b[at] & 0x7F);
                while (b[at++] & 0x80);
                std::string data(text, at, length);
                at += length;
                if (type == 0x03) track.name = data;
                if (type == 0x51 && length == 3) {
                    track.tempos.push_back(static_cast<uint32_t>(b[at - 3] << 16 | b[at - 2] << 8 | b[at - 1]));
                    track.tempoTicks.push_back(now);
                }
                if (type == 0x2F) ended = true;
                continue;
            }
            int kind = status & 0xF0, channel = status & 0x0F;
            if (kind == 0xC0 || kind == 0xD0) {
                if (kind == 0xC0) {
                    if (track.program < 0) track.program = b[at];
                    file.events.push_back(MidiEvent{now, t, 0xC0, channel, b[at], 0});
                }
                at += 1;
                continue;
            }
            int key = b[at], velocity = b[at + 1];
            at += 2;
            if (kind == 0xB0) {
                file.events.push_back(MidiEvent{now, t, 0xB0, channel, key, velocity});
            } else if (kind == 0xE0) {
                file.events.push_back(MidiEvent{now, t, 0xE0, channel, key | velocity << 7, 0});
            } else if (kind == 0x90 && velocity > 0) {
                track.notes.push_back(MidiNote{now, 0, key, channel, velocity});
                sounding.push_back({track.notes.size() - 1, key + 128 * channel});
                file.events.push_back(MidiEvent{now, t, 0x90, channel, key, velocity});
            } else if (kind == 0x80 || kind == 0x90) {
                file.events.push_back(MidiEvent{now, t, 0x80, channel, key, 0});
                for (auto it = sounding.begin(); it != sounding.end(); ++it)
                    if (it->second == key + 128 * channel) {
                        track.notes[it->first].duration = now - track.notes[it->first].onset;
                        sounding.erase(it);
                        break;
                    }
            }
        }
        if (!ended || at != end) {
            file.problem = "track " + std::to_string(t) + " does not end with its end event";
            return file;
        }
        track.hangingNotes = static_cast<int>(sounding.size());
        file.tracks.push_back(track);
    }
    if (at != size) file.problem = "bytes after the last track";
    std::stable_sort(file.events.begin(), file.events.end(), [](const MidiEvent& a, const MidiEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
    });
    return file;
}

uint32_t FirstOnset(const MidiTrack& track) { return track.notes.empty() ? 0xFFFFFFFFu : track.notes.front().onset; }

double Seconds(const MidiFile& file, uint32_t tick) {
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
        if (!joined.empty() && joined.back().to == s.from) joined.back().to = s.to;
        else joined.push_back(s);
    }
    return joined;
}

std::vector<uint32_t> Strikes(const MidiFile& file, int channel, int key) {
    std::vector<uint32_t> ticks;
    for (const MidiEvent& e : file.events)
        if (e.kind == 0x90 && e.channel == channel && e.data == key) ticks.push_back(e.tick);
    return ticks;
}

void ExpectNotes(const MidiTrack& track, const std::vector<ExpectedNote>& expected, int channel) {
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
