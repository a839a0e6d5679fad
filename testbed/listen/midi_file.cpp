// The MIDI writer: the header, a tempo track, and one track per played staff with its notes as
// note-on and note-off events in time order. Every staff gets a channel of its own while there are
// any, and a key struck again while it sounds is counted, so that no note-off cuts a note short.
#include "listen/midi_file.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace testbed {

namespace {

const int kPercussionChannel = 9;
const int kChannels = 16;
const int64_t kLongestTime = 0x0FFFFFFF;  // what four bytes of delta time can count

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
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

// A track's events as they are written: each at its tick, in the order they were added.
class Track {
public:
    void Add(uint32_t tick, std::initializer_list<uint8_t> bytes) {
        PutDelta(events_, tick - now_);
        now_ = tick;
        events_.insert(events_.end(), bytes);
    }
    void AddName(const std::string& name) {
        events_.insert(events_.end(), {0x00, 0xFF, 0x03});
        PutDelta(events_, static_cast<uint32_t>(name.size()));
        events_.insert(events_.end(), name.begin(), name.end());
    }
    void AppendTo(std::vector<uint8_t>& file) const {
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        Put32(file, static_cast<uint32_t>(events_.size() + 4));
        file.insert(file.end(), events_.begin(), events_.end());
        file.insert(file.end(), {0x00, 0xFF, 0x2F, 0x00});
    }

private:
    std::vector<uint8_t> events_;
    uint32_t now_ = 0;
};

struct NoteEvent {
    int64_t tick;
    bool on;
    uint8_t channel, key, velocity;
    size_t track;
    size_t serial;  // keeps notes of one tick in the order they were found
};

// Percussion on the drum channel; every other staff a channel of its own while the fifteen last,
// then one that already plays its program, or the next in turn.
std::vector<int> AssignChannels(const std::vector<const StaffMusic*>& staves) {
    std::vector<int> melodic;
    for (int c = 0; c < kChannels; ++c)
        if (c != kPercussionChannel) melodic.push_back(c);
    std::vector<int> channel(staves.size());
    size_t next = 0, shared = 0;
    for (size_t t = 0; t < staves.size(); ++t) {
        if (staves[t]->percussion) {
            channel[t] = kPercussionChannel;
            continue;
        }
        if (next < melodic.size()) {
            channel[t] = melodic[next++];
            continue;
        }
        channel[t] = -1;
        for (size_t u = 0; u < t && channel[t] < 0; ++u)
            if (!staves[u]->percussion && staves[u]->program == staves[t]->program) channel[t] = channel[u];
        if (channel[t] < 0) channel[t] = melodic[shared++ % melodic.size()];
    }
    return channel;
}

uint32_t Microseconds(double perMinute) {
    double value = perMinute > 0 ? std::floor(60000000.0 / perMinute + 0.5) : 500000;
    return static_cast<uint32_t>(std::max(1.0, std::min(16777215.0, value)));
}

// The first tempo change after a tick of the score.
std::vector<TempoChange>::const_iterator ChangeAfter(const ScoreMusic& music, int32_t tick) {
    return std::upper_bound(music.tempos.begin(), music.tempos.end(), tick,
                            [](int32_t t, const TempoChange& change) { return t < change.tick; });
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& file, std::string* error) {
    HANDLE out = CreateFileA(WindowsPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        *error = "cannot be written (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(out, file.data(), static_cast<DWORD>(file.size()), &written, nullptr) && written == file.size();
    ok = CloseHandle(out) && ok;
    if (!ok) *error = "cannot be written (Windows error " + std::to_string(GetLastError()) + ")";
    return ok;
}

// What one play is made of: its staves, and its measures in the order they are played, each
// where it starts in the file.
struct PlayPlan {
    std::vector<const StaffMusic*> staves;
    std::vector<int16_t> order;
    std::vector<int64_t> playedAt;
    int64_t length = 0;  // ticks, to the end of the last measure played
};

bool PlanPlay(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options, PlayPlan* plan,
              std::string* error) {
    const int16_t firstMeasure = play.first, lastMeasure = play.last;
    int measures = static_cast<int>(music.measureStart.size()) - 1;
    if (firstMeasure < 1 || lastMeasure < firstMeasure || lastMeasure > measures) {
        *error = "measures " + std::to_string(firstMeasure) + "-" + std::to_string(lastMeasure) +
                 " are not in the score";
        return false;
    }
    for (const PlayedStaff& staff : play.staves) {
        if (staff.number < 1 || staff.number > static_cast<int>(music.staves.size())) {
            *error = "staff " + std::to_string(staff.number) + " is not in the score";
            return false;
        }
        plan->staves.push_back(&music.staves[staff.number - 1]);
    }
    if (music.ticksPerQuarter < 1 || music.ticksPerQuarter > 0x7FFF) {
        *error = "a tick resolution a MIDI file cannot carry";
        return false;
    }
    // The range in the order the whole score is played; a range that no pass plays is played once.
    if (options.repeats)
        for (int16_t m : music.playedOrder)
            if (m >= firstMeasure && m <= lastMeasure) plan->order.push_back(m);
    if (plan->order.empty())
        for (int m = firstMeasure; m <= lastMeasure; ++m) plan->order.push_back(static_cast<int16_t>(m));
    for (int16_t m : plan->order) {
        plan->playedAt.push_back(plan->length);
        plan->length += music.measureStart[m] - music.measureStart[m - 1];
    }
    return true;
}

// Every note of the play as a start and an end, staff by staff, in the order the measures are
// played; a note that began before the play and still sounds at its start is held from there.
std::vector<NoteEvent> PlayedNotes(const ScoreMusic& music, const PlayPlan& plan) {
    std::vector<NoteEvent> events;
    int measures = static_cast<int>(music.measureStart.size()) - 1;
    const std::vector<int16_t>& order = plan.order;
    for (size_t t = 0; t < plan.staves.size(); ++t) {
        const StaffMusic& staff = *plan.staves[t];
        std::vector<std::vector<size_t>> byMeasure(static_cast<size_t>(measures) + 1);
        for (size_t n = 0; n < staff.notes.size(); ++n) {
            int16_t m = staff.notes[n].measure;
            if (m >= 1 && m <= measures) byMeasure[m].push_back(n);
        }
        auto Add = [&](const ScoreNote& note, int64_t on, int64_t length) {
            if (note.cue || length <= 0) return;  // nothing to hear, and its end would sort before its start
            on = std::max<int64_t>(0, on);         // a grace before the first beat of the play
            uint8_t velocity = note.velocity ? note.velocity : 80;
            events.push_back(NoteEvent{on, true, 0, note.pitch, velocity, t, events.size()});
            events.push_back(NoteEvent{on + length, false, 0, note.pitch, 0, t, events.size()});
        };
        int32_t opening = music.measureStart[order.front() - 1];
        for (const ScoreNote& note : staff.notes)
            if (note.measure < order.front() && note.onset < opening && note.onset + note.duration > opening)
                Add(note, 0, note.onset + note.duration - opening);
        for (size_t i = 0; i < order.size(); ++i) {
            int32_t measureStart = music.measureStart[order[i] - 1];
            for (size_t n : byMeasure[order[i]]) {
                const ScoreNote& note = staff.notes[n];
                Add(note, plan.playedAt[i] + (note.onset - measureStart), note.duration);
            }
        }
    }
    // Ends before starts at one tick, so a note that ends where the next begins lets go first.
    std::sort(events.begin(), events.end(), [](const NoteEvent& a, const NoteEvent& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        if (a.on != b.on) return !a.on;
        return a.serial < b.serial;
    });
    return events;
}

// The staves' tracks, fed the notes in time order. A channel that staves of different programs
// share changes program before each note. A key already sounding on its channel is struck again
// rather than started twice, and lets go only when its last note ends; an end that meets a start
// of the same key at the same tick is written in the starting note's track, just before it, so
// that no track order can cut it.
class StaffTracks {
public:
    explicit StaffTracks(const std::vector<const StaffMusic*>& staves)
        : staves_(staves), channel_(AssignChannels(staves)), tracks_(staves.size()), programs_(kChannels),
          sounding_(kChannels * 128, 0), endingTrack_(kChannels * 128, -1) {
        for (size_t t = 0; t < staves.size(); ++t) programs_[channel_[t]].insert(std::max(0, staves[t]->program));
        for (size_t t = 0; t < staves.size(); ++t) {
            tracks_[t].AddName(staves[t]->name);
            if (staves[t]->program >= 0)
                tracks_[t].Add(0, {static_cast<uint8_t>(0xC0 | channel_[t]), static_cast<uint8_t>(staves[t]->program)});
        }
    }

    void Play(const NoteEvent& e) {
        if (e.tick != tick_) Flush();
        tick_ = e.tick;
        uint8_t channel = static_cast<uint8_t>(channel_[e.track]);
        int ck = channel * 128 + e.key;
        if (!e.on) {
            if (--sounding_[ck] == 0) {
                endingTrack_[ck] = static_cast<int>(e.track);
                waiting_.push_back(ck);
            }
            return;
        }
        uint32_t at = static_cast<uint32_t>(e.tick);
        Track& track = tracks_[e.track];
        if (sounding_[ck] > 0 || endingTrack_[ck] >= 0) track.Add(at, {static_cast<uint8_t>(0x80 | channel), e.key, 0});
        endingTrack_[ck] = -1;
        if (Mixed(channel)) {
            uint8_t program = static_cast<uint8_t>(std::max(0, staves_[e.track]->program));
            track.Add(at, {static_cast<uint8_t>(0xC0 | channel), program});
        }
        track.Add(at, {static_cast<uint8_t>(0x90 | channel), e.key, e.velocity});
        ++sounding_[ck];
    }

    // The let-goes still waiting; the tracks are complete after it.
    void Finish() { Flush(); }
    const std::vector<Track>& tracks() const { return tracks_; }

private:
    bool Mixed(int c) const { return c != kPercussionChannel && programs_[c].size() > 1; }
    void Flush() {
        for (int ck : waiting_)
            if (endingTrack_[ck] >= 0) {
                tracks_[endingTrack_[ck]].Add(static_cast<uint32_t>(tick_), {static_cast<uint8_t>(0x80 | ck / 128),
                                                                             static_cast<uint8_t>(ck % 128), 0});
                endingTrack_[ck] = -1;
            }
        waiting_.clear();
    }

    const std::vector<const StaffMusic*>& staves_;
    std::vector<int> channel_;
    std::vector<Track> tracks_;
    std::vector<std::set<int>> programs_;
    std::vector<int> sounding_;
    std::vector<int> endingTrack_;  // a let-go waiting for the end of its tick
    std::vector<int> waiting_;
    int64_t tick_ = 0;
};

// Where the tempo track sets each tempo, in ticks of the file, and microseconds per quarter.
struct TempoPoint {
    int64_t tick;
    uint32_t microseconds;
};

// The tempo in force where each played measure starts, and every change inside it; a change to
// the tempo already in force is left out.
std::vector<TempoPoint> TempoPoints(const ScoreMusic& music, const PlayPlan& plan) {
    std::vector<TempoPoint> points;
    auto Set = [&](int64_t at, double perMinute) {
        uint32_t us = Microseconds(perMinute);
        if (points.empty() ? us == 0 : us == points.back().microseconds) return;
        points.push_back(TempoPoint{at, us});
    };
    for (size_t i = 0; i < plan.order.size(); ++i) {
        int32_t from = music.measureStart[plan.order[i] - 1], to = music.measureStart[plan.order[i]];
        auto change = ChangeAfter(music, from);
        Set(plan.playedAt[i], change == music.tempos.begin() ? 120 : (change - 1)->perMinute);
        for (; change != music.tempos.end() && change->tick < to; ++change)
            Set(plan.playedAt[i] + (change->tick - from), change->perMinute);
    }
    return points;
}

Track TempoTrack(const std::vector<TempoPoint>& points) {
    Track tempo;
    for (const TempoPoint& p : points) {
        uint32_t us = p.microseconds;
        tempo.Add(static_cast<uint32_t>(p.tick), {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16),
                                                  static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)});
    }
    return tempo;
}

// Seconds from the start of the file to a tick, by the tempo points (a quarter is half a second
// before the first of them).
double SecondsAt(const std::vector<TempoPoint>& points, int ticksPerQuarter, int64_t tick) {
    double seconds = 0, perQuarter = 500000;
    int64_t from = 0;
    for (const TempoPoint& p : points) {
        if (p.tick > tick) break;
        seconds += static_cast<double>(p.tick - from) * perQuarter / ticksPerQuarter / 1e6;
        from = p.tick;
        perQuarter = p.microseconds;
    }
    return seconds + static_cast<double>(tick - from) * perQuarter / ticksPerQuarter / 1e6;
}

std::vector<uint8_t> FileBytes(int ticksPerQuarter, const Track& tempo, const std::vector<Track>& tracks) {
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    Put32(file, 6);
    Put16(file, 1);
    Put16(file, static_cast<uint16_t>(tracks.size() + 1));
    Put16(file, static_cast<uint16_t>(ticksPerQuarter));
    tempo.AppendTo(file);
    for (const Track& track : tracks) track.AppendTo(file);
    return file;
}

}  // namespace

bool WritePlayMidi(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options,
                   const std::string& path, std::string* error, double* endSeconds) {
    PlayPlan plan;
    if (!PlanPlay(music, play, options, &plan, error)) return false;
    std::vector<NoteEvent> events = PlayedNotes(music, plan);
    int64_t last = events.empty() ? 0 : events.back().tick;
    if (last > kLongestTime || plan.length > kLongestTime) {
        *error = "the play is longer than a MIDI file can count";
        return false;
    }
    StaffTracks tracks(plan.staves);
    for (const NoteEvent& e : events) tracks.Play(e);
    tracks.Finish();
    std::vector<TempoPoint> tempos = TempoPoints(music, plan);
    if (endSeconds) *endSeconds = SecondsAt(tempos, music.ticksPerQuarter, last);
    return WriteFileBytes(path, FileBytes(music.ticksPerQuarter, TempoTrack(tempos), tracks.tracks()), error);
}

}  // namespace testbed
