// Tracks are merged as a player merges them, so a note is heard from its strike to whatever lets
// its key go on its channel, in any track; a track is a staff when it has a name or notes.
#include "listen/midi_reader.h"

#include <algorithm>

namespace testbed {

namespace {

const int kChannels = 16;

struct KeyEvent {
    int64_t tick;
    bool on;
    uint8_t channel, key, velocity;
    size_t staff;
    size_t serial;  // file order, for events of one tick
};

class Bytes {
public:
    Bytes(const std::string& bytes, size_t from, size_t to) : bytes_(bytes), at_(from), end_(to) {}
    bool More() const { return at_ < end_; }
    bool Take(size_t n, size_t* from) {
        if (end_ - at_ < n) return false;
        *from = at_;
        at_ += n;
        return true;
    }
    bool Byte(uint8_t* value) {
        size_t from;
        if (!Take(1, &from)) return false;
        *value = static_cast<uint8_t>(bytes_[from]);
        return true;
    }
    bool Number(size_t n, uint32_t* value) {  // big-endian
        *value = 0;
        for (size_t i = 0; i < n; ++i) {
            uint8_t b;
            if (!Byte(&b)) return false;
            *value = *value << 8 | b;
        }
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
    std::string Text(size_t from, size_t n) const { return bytes_.substr(from, n); }

private:
    const std::string& bytes_;
    size_t at_, end_;
};

// Data bytes after a channel status, by its high nibble from 0x80.
const int kDataBytes[8] = {2, 2, 2, 2, 1, 1, 2, 0};

// One track's events, its keys' events gathered for the merge.
class TrackReader {
public:
    TrackReader(Bytes track, MidiContents* contents, std::vector<KeyEvent>* events)
        : track_(track), contents_(contents), events_(events), staff_(contents->staves.size()) {}

    bool Read(std::string* error) {
        while (track_.More()) {
            uint32_t delta;
            uint8_t status;
            if (!track_.Delta(&delta) || !track_.Byte(&status)) return Cut(error);
            tick_ += delta;
            contents_->end = std::max(contents_->end, tick_);
            bool ended = false;
            bool read = status == 0xFF                     ? Meta(&ended, error)
                        : status == 0xF0 || status == 0xF7 ? SystemExclusive(error)
                                                           : Channel(status, error);
            if (!read) return false;
            if (ended) return true;
        }
        return true;  // without its end mark, as a player takes it
    }

private:
    static bool Cut(std::string* error) {
        *error = "a track ends in the middle of an event";
        return false;
    }
    // Its name, a tempo, or the end of the track.
    bool Meta(bool* ended, std::string* error) {
        uint8_t type;
        uint32_t length;
        size_t from;
        if (!track_.Byte(&type) || !track_.Delta(&length) || !track_.Take(length, &from)) return Cut(error);
        *ended = type == 0x2F;
        if (type == 0x03 && !named_) {
            named_ = true;
            if (!notes_) contents_->staves.push_back(track_.Text(from, length));
        }
        if (type == 0x51 && length == 3) {
            uint32_t us = 0;
            for (char b : track_.Text(from, 3)) us = us << 8 | static_cast<uint8_t>(b);
            contents_->tempos.push_back(TempoPoint{tick_, std::max<uint32_t>(us, 1)});
        }
        return true;
    }
    bool SystemExclusive(std::string* error) {
        uint32_t length;
        size_t from;
        return (track_.Delta(&length) && track_.Take(length, &from)) || Cut(error);
    }
    // A channel event, with its status or after the one running; a note's start or end is kept.
    bool Channel(uint8_t status, std::string* error) {
        uint8_t data[2] = {0, 0};
        int got = 0;
        if (!(status & 0x80)) {
            if (!running_) {
                *error = "a data byte where an event should start";
                return false;
            }
            data[got++] = status;  // running status: the byte read is the first data byte
        } else if (kDataBytes[(status >> 4) - 8] == 0) {
            *error = "a system event a MIDI file does not hold";
            return false;
        } else {
            running_ = status;
        }
        int need = kDataBytes[(running_ >> 4) - 8];
        for (; got < need; ++got)
            if (!track_.Byte(&data[got])) return Cut(error);
        int kind = running_ & 0xF0;
        if (kind != 0x80 && kind != 0x90) return true;
        if (!notes_ && !named_) contents_->staves.push_back("track " + std::to_string(contents_->staves.size() + 1));
        notes_ = true;
        bool on = kind == 0x90 && data[1] > 0;
        events_->push_back(KeyEvent{tick_, on, static_cast<uint8_t>(running_ & 0x0F),
                                    static_cast<uint8_t>(data[0] & 0x7F), data[1], staff_, events_->size()});
        return true;
    }

    Bytes track_;
    MidiContents* contents_;
    std::vector<KeyEvent>* events_;
    size_t staff_;  // the index it has among the staves, when it is one
    int64_t tick_ = 0;
    uint8_t running_ = 0;
    bool named_ = false, notes_ = false;
};

// At one tick the ends come first, as the writer means them. A key is one sound on its channel:
// struck again, the sound before it ends there.
void JoinNotes(std::vector<KeyEvent> events, MidiContents* contents) {
    std::sort(events.begin(), events.end(), [](const KeyEvent& a, const KeyEvent& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        if (a.on != b.on) return !a.on;
        return a.serial < b.serial;
    });
    std::vector<int64_t> open(kChannels * 128, -1);  // the note each key sounds, by index
    for (const KeyEvent& e : events) {
        int64_t& sounding = open[e.channel * 128 + e.key];
        if (sounding >= 0) contents->notes[sounding].off = e.tick;
        sounding = -1;
        if (!e.on) continue;
        sounding = static_cast<int64_t>(contents->notes.size());
        contents->notes.push_back(SoundedNote{e.tick, e.tick, e.key, e.velocity, e.staff});
    }
    for (int64_t n : open)
        if (n >= 0) contents->notes[n].off = contents->end;
}

}  // namespace

bool ReadMidiContents(const std::string& bytes, MidiContents* contents, std::string* error) {
    Bytes file(bytes, 0, bytes.size());
    size_t at;
    uint32_t length, format, tracks, division;
    if (!file.Take(4, &at) || bytes.compare(at, 4, "MThd") != 0 || !file.Number(4, &length) || length < 6 ||
        !file.Number(2, &format) || !file.Number(2, &tracks) || !file.Number(2, &division) ||
        !file.Take(length - 6, &at)) {
        *error = "not a MIDI file";
        return false;
    }
    if (division & 0x8000 || division == 0) {
        *error = "a MIDI file that counts time in frames, not in quarter notes";
        return false;
    }
    contents->division = static_cast<int>(division);
    std::vector<KeyEvent> events;
    while (file.More()) {
        size_t type;
        if (!file.Take(4, &type) || !file.Number(4, &length) || !file.Take(length, &at)) {
            *error = "a MIDI file cut short";
            return false;
        }
        if (bytes.compare(type, 4, "MTrk") != 0) continue;  // a chunk of a kind a player skips
        if (!TrackReader(Bytes(bytes, at, at + length), contents, &events).Read(error)) return false;
    }
    std::stable_sort(contents->tempos.begin(), contents->tempos.end(),
                     [](const TempoPoint& a, const TempoPoint& b) { return a.tick < b.tick; });
    JoinNotes(std::move(events), contents);
    return true;
}

}  // namespace testbed
