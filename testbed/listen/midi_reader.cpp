// Tracks are merged as a player merges them, so a note is heard from its strike to whatever lets
// its key go on its channel, in any track; a track is a staff when it has a name or notes. The
// outline walks the tracks one after another; the notes walk them side by side, a cursor each, in
// the order of their ticks.
#include "listen/midi_reader.h"

#include <algorithm>
#include <queue>

namespace testbed {

namespace {

const int kChannels = 16;
const size_t kAllBuffers = 8u << 20;  // the tracks' read buffers together, at most about
const size_t kFewestBufferBytes = 512, kMostBufferBytes = 64u << 10;
const size_t kLongestTrackName = 256;  // bytes kept: a legend shows no more

// One track's bytes in order, through a buffer of its own.
class TrackBytes {
public:
    TrackBytes(const MidiSource& file, const MidiNoteTrack& track, size_t buffer)
        : file_(file), at_(track.from), end_(track.from + track.length), buffer_(buffer) {}
    bool More() const { return at_ < end_; }
    bool Byte(uint8_t* value) {
        if (at_ >= end_) return false;
        if (at_ < bufferAt_ || at_ >= bufferAt_ + filled_) {
            bufferAt_ = at_;
            filled_ = file_.Read(at_, static_cast<size_t>(std::min<uint64_t>(buffer_.size(), end_ - at_)), buffer_.data());
            if (filled_ == 0) return false;
        }
        *value = buffer_[static_cast<size_t>(at_++ - bufferAt_)];
        return true;
    }
    bool Delta(uint32_t* value) {  // at most four bytes, as a MIDI file counts
        *value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!Byte(&b)) return false;
            *value = *value << 7 | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    // n bytes, the first `keep` of them into *text.
    bool Take(uint64_t n, size_t keep, std::string* text) {
        if (end_ - at_ < n) return false;
        for (uint64_t i = 0; text && i < std::min<uint64_t>(n, keep); ++i) {
            uint8_t b;
            if (!Byte(&b)) return false;
            text->push_back(static_cast<char>(b));
        }
        at_ += n - (text ? std::min<uint64_t>(n, keep) : 0);
        return true;
    }

private:
    const MidiSource& file_;
    uint64_t at_, end_;
    std::vector<uint8_t> buffer_;
    uint64_t bufferAt_ = 0;
    size_t filled_ = 0;
};

struct TrackEvent {
    enum Kind { kOther, kNoteOn, kNoteOff, kName, kTempo } kind;
    uint8_t channel, key, velocity;
    uint32_t microseconds;
    std::string name;
};

// Data bytes after a channel status, by its high nibble from 0x80.
const int kDataBytes[8] = {2, 2, 2, 2, 1, 1, 2, 0};

// A track's events one at a time, each at its tick.
class TrackEvents {
public:
    enum Step { kEvent, kDone, kFault };
    TrackEvents(const MidiSource& file, const MidiNoteTrack& track, size_t buffer) : bytes_(file, track, buffer) {}
    int64_t Tick() const { return tick_; }

    Step Next(TrackEvent* event, std::string* error) {
        if (ended_ || !bytes_.More()) return kDone;  // without its end mark, as a player takes it
        uint32_t delta;
        uint8_t status;
        if (!bytes_.Delta(&delta) || !bytes_.Byte(&status)) return Cut(error);
        tick_ += delta;
        event->kind = TrackEvent::kOther;
        if (status == 0xFF) return Meta(event, error);
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length;
            return bytes_.Delta(&length) && bytes_.Take(length, 0, nullptr) ? kEvent : Cut(error);
        }
        return Channel(status, event, error);
    }

private:
    static Step Cut(std::string* error) {
        *error = "a track ends in the middle of an event";
        return kFault;
    }
    // Its name, a tempo, or the end of the track.
    Step Meta(TrackEvent* event, std::string* error) {
        uint8_t type;
        uint32_t length;
        event->name.clear();
        if (!bytes_.Byte(&type) || !bytes_.Delta(&length)) return Cut(error);
        bool kept = type == 0x03 || (type == 0x51 && length == 3);
        if (!bytes_.Take(length, kept ? kLongestTrackName : 0, &event->name)) return Cut(error);
        ended_ = type == 0x2F;
        if (type == 0x03) event->kind = TrackEvent::kName;
        if (type == 0x51 && length == 3) {
            uint32_t us = 0;
            for (char b : event->name) us = us << 8 | static_cast<uint8_t>(b);
            event->kind = TrackEvent::kTempo;
            event->microseconds = std::max<uint32_t>(us, 1);
        }
        return kEvent;
    }
    // A channel event, with its status or after the one running; a note's start or end is kept.
    Step Channel(uint8_t status, TrackEvent* event, std::string* error) {
        uint8_t data[2] = {0, 0};
        int got = 0;
        if (!(status & 0x80)) {
            if (!running_) {
                *error = "a data byte where an event should start";
                return kFault;
            }
            data[got++] = status;  // running status: the byte read is the first data byte
        } else if (kDataBytes[(status >> 4) - 8] == 0) {
            *error = "a system event a MIDI file does not hold";
            return kFault;
        } else {
            running_ = status;
        }
        for (int need = kDataBytes[(running_ >> 4) - 8]; got < need; ++got)
            if (!bytes_.Byte(&data[got])) return Cut(error);
        int kind = running_ & 0xF0;
        if (kind != 0x80 && kind != 0x90) return kEvent;
        event->kind = kind == 0x90 && data[1] > 0 ? TrackEvent::kNoteOn : TrackEvent::kNoteOff;
        event->channel = running_ & 0x0F;
        event->key = data[0] & 0x7F;
        event->velocity = data[1];
        return kEvent;
    }

    TrackBytes bytes_;
    int64_t tick_ = 0;
    uint8_t running_ = 0;
    bool ended_ = false;
};

size_t BufferBytes(size_t tracks) {
    return std::max(kFewestBufferBytes, std::min(kMostBufferBytes, kAllBuffers / std::max<size_t>(1, tracks)));
}

// The header's numbers, big-endian.
bool Number(const MidiSource& file, uint64_t at, size_t n, uint32_t* value) {
    uint8_t bytes[4];
    if (n > 4 || file.Read(at, n, bytes) != n) return false;
    *value = 0;
    for (size_t i = 0; i < n; ++i) *value = *value << 8 | bytes[i];
    return true;
}

bool Tag(const MidiSource& file, uint64_t at, const char* tag, bool* is) {
    char bytes[4];
    if (file.Read(at, 4, reinterpret_cast<uint8_t*>(bytes)) != 4) return false;
    *is = std::equal(bytes, bytes + 4, tag);
    return true;
}

// One track walked for the outline: its name, tempos and notes' keys; whether it is a staff.
bool OutlineTrack(const MidiSource& file, MidiNoteTrack track, MidiOutline* outline, std::string* error) {
    TrackEvents events(file, track, BufferBytes(1));
    track.staff = outline->staves.size();
    bool named = false, notes = false;
    TrackEvent e;
    for (TrackEvents::Step step; (step = events.Next(&e, error)) != TrackEvents::kDone;) {
        if (step == TrackEvents::kFault) return false;
        outline->end = std::max(outline->end, events.Tick());
        if (e.kind == TrackEvent::kName && !named) {
            named = true;
            if (!notes) outline->staves.push_back(e.name);
        }
        if (e.kind == TrackEvent::kTempo) outline->tempos.push_back(TempoPoint{events.Tick(), e.microseconds});
        if (e.kind != TrackEvent::kNoteOn && e.kind != TrackEvent::kNoteOff) continue;
        if (!notes && !named) outline->staves.push_back("track " + std::to_string(outline->staves.size() + 1));
        if (!notes) outline->tracks.push_back(track);
        notes = true;
        if (e.kind == TrackEvent::kNoteOn)
            outline->lowKey = std::min<int>(outline->lowKey, e.key), outline->highKey = std::max<int>(outline->highKey, e.key);
    }
    return true;
}

}  // namespace

MidiSource::MidiSource(const char* path) {
    file_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                        nullptr);
}

MidiSource::~MidiSource() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

uint64_t MidiSource::Size() const {
    if (bytes_) return bytes_->size();
    LARGE_INTEGER size = {};
    return file_ != INVALID_HANDLE_VALUE && GetFileSizeEx(file_, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

size_t MidiSource::Read(uint64_t at, size_t n, uint8_t* into) const {
    if (bytes_) {
        if (at >= bytes_->size()) return 0;
        n = static_cast<size_t>(std::min<uint64_t>(n, bytes_->size() - at));
        std::copy(bytes_->begin() + static_cast<ptrdiff_t>(at), bytes_->begin() + static_cast<ptrdiff_t>(at + n), into);
        return n;
    }
    LARGE_INTEGER place;
    place.QuadPart = static_cast<LONGLONG>(at);
    DWORD got = 0;
    if (file_ == INVALID_HANDLE_VALUE || !SetFilePointerEx(file_, place, nullptr, FILE_BEGIN) ||
        !ReadFile(file_, into, static_cast<DWORD>(n), &got, nullptr))
        return 0;
    return got;
}

bool ReadMidiOutline(const MidiSource& file, MidiOutline* outline, std::string* error) {
    *outline = MidiOutline();
    uint64_t size = file.Size();
    uint32_t length, format, tracks, division;
    bool header = false;
    if (!Tag(file, 0, "MThd", &header) || !header || !Number(file, 4, 4, &length) || length < 6 ||
        !Number(file, 8, 2, &format) || !Number(file, 10, 2, &tracks) || !Number(file, 12, 2, &division) ||
        size - 8 < length) {
        *error = "not a MIDI file";
        return false;
    }
    if (division & 0x8000 || division == 0) {
        *error = "a MIDI file that counts time in frames, not in quarter notes";
        return false;
    }
    outline->division = static_cast<int>(division);
    size_t chunks = 0;
    for (uint64_t at = 8 + uint64_t{length}; at < size; at += 8 + uint64_t{length}) {
        bool track = false;
        if (size - at < 8 || !Tag(file, at, "MTrk", &track) || !Number(file, at + 4, 4, &length) ||
            size - at - 8 < length) {
            *error = "a MIDI file cut short";
            return false;
        }
        if (!track) continue;  // a chunk of a kind a player skips
        if (++chunks > kMostMidiTracks) {
            *error = "a MIDI file of more than " + std::to_string(kMostMidiTracks) + " tracks";
            return false;
        }
        if (!OutlineTrack(file, MidiNoteTrack{at + 8, length, 0}, outline, error)) return false;
    }
    std::stable_sort(outline->tempos.begin(), outline->tempos.end(),
                     [](const TempoPoint& a, const TempoPoint& b) { return a.tick < b.tick; });
    return true;
}

namespace {

// The keys sounding on every channel: at one tick the ends come first, as the writer means them,
// so a key struck at a tick sounds from the next tick on the merge walks to; struck again, the
// sound before it ends there.
class KeyJoin {
public:
    explicit KeyJoin(const std::function<void(const SoundedNote&)>& take)
        : take_(take), open_(kChannels * 128), struck_(kChannels * 128) {}

    void At(int64_t tick) {
        if (tick == tick_) return;
        for (size_t slot : struckSlots_) open_[slot] = struck_[slot], struck_[slot].sounding = false;
        struckSlots_.clear();
        tick_ = tick;
    }
    void Off(const TrackEvent& e) { End(open_[Slot(e)], e.key); }
    void On(const TrackEvent& e, size_t staff) {
        Sounding& struck = struck_[Slot(e)];
        if (struck.sounding) End(struck, e.key);
        else End(open_[Slot(e)], e.key), struckSlots_.push_back(Slot(e));
        struck = Sounding{true, tick_, e.velocity, staff};
    }
    void Finish(int64_t end) {
        At(end + 1);
        tick_ = end;
        for (size_t slot = 0; slot < open_.size(); ++slot) End(open_[slot], static_cast<uint8_t>(slot % 128));
    }

private:
    struct Sounding {
        bool sounding;
        int64_t from;
        uint8_t velocity;
        size_t staff;
    };
    static size_t Slot(const TrackEvent& e) { return e.channel * 128u + e.key; }
    void End(Sounding& s, uint8_t key) {
        if (!s.sounding) return;
        s.sounding = false;
        take_(SoundedNote{s.from, tick_, key, s.velocity, s.staff});
    }

    const std::function<void(const SoundedNote&)>& take_;
    std::vector<Sounding> open_;    // struck before the tick, by slot
    std::vector<Sounding> struck_;  // struck at the tick
    std::vector<size_t> struckSlots_;
    int64_t tick_ = 0;
};

}  // namespace

bool ForEachSoundedNote(const MidiSource& file, const MidiOutline& outline,
                        const std::function<void(const SoundedNote&)>& take, std::string* error) {
    struct Cursor {
        TrackEvents events;
        size_t staff;
        TrackEvent next;
        TrackEvents::Step step;
    };
    std::vector<Cursor> cursors;
    cursors.reserve(outline.tracks.size());
    size_t buffer = BufferBytes(outline.tracks.size());
    // The cursors by their next event's tick, the earlier track first at one tick, as the file lists them.
    auto Later = [&](size_t a, size_t b) {
        int64_t ta = cursors[a].events.Tick(), tb = cursors[b].events.Tick();
        return ta != tb ? ta > tb : a > b;
    };
    std::priority_queue<size_t, std::vector<size_t>, decltype(Later)> due(Later);
    for (const MidiNoteTrack& track : outline.tracks) {
        cursors.push_back(Cursor{TrackEvents(file, track, buffer), track.staff, TrackEvent(), TrackEvents::kDone});
        Cursor& c = cursors.back();
        if ((c.step = c.events.Next(&c.next, error)) == TrackEvents::kEvent) due.push(cursors.size() - 1);
        if (c.step == TrackEvents::kFault) return false;
    }
    KeyJoin keys(take);
    while (!due.empty()) {
        Cursor& c = cursors[due.top()];
        size_t index = due.top();
        due.pop();
        int64_t tick = c.events.Tick();
        keys.At(tick);
        for (; c.step == TrackEvents::kEvent && c.events.Tick() == tick; c.step = c.events.Next(&c.next, error)) {
            if (c.next.kind == TrackEvent::kNoteOff) keys.Off(c.next);
            if (c.next.kind == TrackEvent::kNoteOn) keys.On(c.next, c.staff);
        }
        if (c.step == TrackEvents::kFault) return false;
        if (c.step == TrackEvents::kEvent) due.push(index);
    }
    keys.Finish(outline.end);
    return true;
}

}  // namespace testbed
