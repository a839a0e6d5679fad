// The MIDI writer: the header, a tempo track, and one track per played staff with its notes as
// note-on and note-off events in time order. Every staff gets a channel of its own while there are
// any, and a key struck again while it sounds is counted, so that no note-off cuts a note short.
// The notes are made measure by measure in the order they are played and written as soon as
// nothing later can come before them, and a long track waits in a temporary file, so that a play
// of many repeats takes no more memory than a few of its measures.
#include "listen/midi_file.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "listen/measure_index.h"
#include "listen/midi_track.h"
#include "listen/note_plays.h"
#include "listen/note_strikes.h"
#include "listen/play_marks.h"

namespace testbed {

namespace {

const int kPercussionChannel = 9;
const int kChannels = 16;
// Registered parameter 0, the pitch bend range, set to the play's in semitones (0xFF), then the
// null parameter, so that no later data entry changes it.
const uint8_t kBendRange[][2] = {{101, 0}, {100, 0}, {6, 0xFF}, {38, 0}, {101, 127}, {100, 127}};

struct NoteEvent {
    int64_t tick;
    bool on;
    uint8_t key, velocity;  // of a control: its controller (or kProgramChange) and value
    uint32_t track;
    uint64_t serial;  // in its track: keeps notes of one tick in the order they were found
    bool control = false;
    uint8_t low = 0;   // a pitch bend's low seven bits, its velocity the high
    uint32_t run = 0;  // a strike of a run of them, from 1: the next is made when it is played
};
int Rank(const NoteEvent& e) { return e.control ? (e.key == kPitchBend ? 2 : 0) : e.on ? 3 : 1; }
// Controls first at one tick, so that a note starts with its program and pedal; then ends before
// starts, so a note that ends where the next begins lets go first, and a pitch bend between them
// bends neither the note before nor the one after; then the staves in the play's order.
bool Before(const NoteEvent& a, const NoteEvent& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    if (Rank(a) != Rank(b)) return Rank(a) < Rank(b);
    if (a.track != b.track) return a.track < b.track;
    return a.serial < b.serial;
}

// A dotted note, by its value: three quarters times a power of two (a dotted quarter, half, eighth).
bool Dotted(int64_t value, int ticksPerQuarter) {
    int64_t threeQuarters = 3LL * ticksPerQuarter;
    if (value <= 0 || threeQuarters <= 0) return false;
    int64_t common = std::gcd(value, threeQuarters), a = value / common, b = threeQuarters / common;
    return (a & (a - 1)) == 0 && (b & (b - 1)) == 0;
}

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

// Every note of the play as a start and an end, in time order, made measure by measure in the
// order they are played; a note that began before the play and still sounds at its start is held
// from there. Ties are joined as the measures are played: a note tied on holds while the measure
// played next goes on with it, and a tie the play leaves ends the note where it is written to end
// (at the end of the play, where the file's tie ends). What is made waits only until nothing made
// later can come before it.
class PlayedNotes {
public:
    PlayedNotes(const ScoreMusic& music, const PlayPlan& plan)
        : music_(music), plan_(plan), serial_(plan.staves.size()), tied_(plan.staves.size()) {
        int measures = static_cast<int>(music.measureStart.size()) - 1;
        std::vector<int> times(static_cast<size_t>(measures) + 1, 0);
        for (int16_t m : plan.order) pass_.push_back(++times[m]);
        for (size_t t = 0; t < plan.staves.size(); ++t) {
            bends_.push_back(plan.literal ? 0 : BendRange(music, StaffIndex(t)));
            bendRange_ = std::max(bendRange_, bends_.back());
        }
        for (const StaffMusic* staff : plan.staves) {
            byMeasure_.emplace_back();
            controls_.emplace_back();
            if (!plan.literal)
                for (size_t c = 0; c < music.controls.size(); ++c) {
                    const StaffControl& control = music.controls[c];
                    if (&music.staves[static_cast<size_t>(control.staff)] != staff) continue;
                    auto after = std::upper_bound(music.measureStart.begin(), music.measureStart.end(), control.tick);
                    int m = std::max(1, std::min(measures, static_cast<int>(after - music.measureStart.begin())));
                    controls_.back().Add(m, c);
                }
            for (size_t n = 0; n < staff->notes.size(); ++n) {
                const ScoreNote& note = staff->notes[n];
                if (note.measure < 1 || note.measure > measures) continue;
                byMeasure_.back().Add(note.measure, n);
                earliest_ = std::max<int64_t>(earliest_, (music.measureStart[note.measure - 1] - note.onset) * plan.scale);
            }
            byMeasure_.back().Sort();
            controls_.back().Sort();
        }
    }

    // Calls play(event) for every event, in time order.
    template <typename Play>
    void Each(Play play) {
        HeldIntoThePlay();
        for (size_t i = 0; i < plan_.order.size(); ++i) {
            for (size_t t = 0; t < plan_.staves.size(); ++t) Measure(t, i);
            bool last = i + 1 == plan_.order.size();
            // A note of a later measure starts no earlier than its measure, less what a grace
            // before the beat takes from the measure before; a tie still open ends no earlier
            // than it reaches now.
            int64_t settled = last ? INT64_MAX : plan_.starts[i + 1] - earliest_;
            for (size_t t = 0; t < tied_.size(); ++t) settled = std::min(settled, LetGoTies(t, i, last));
            while (!waiting_.empty() && waiting_.front().tick < settled) {
                std::pop_heap(waiting_.begin(), waiting_.end(), After);
                NoteEvent e = waiting_.back();
                waiting_.pop_back();
                if (e.run) NextStrike(e.run - 1);
                play(e);
            }
        }
    }

private:
    // A note a tie goes on from, its end still to come.
    struct Tied {
        uint8_t key;
        int8_t layer;
        int64_t end;       // as far as it has been played
        int64_t fileEnd;   // where the file's tie ends
        size_t measure;    // the entry of the order that last went on with it
        uint64_t serial;   // of its end
    };

    static bool After(const NoteEvent& a, const NoteEvent& b) { return Before(b, a); }
    int64_t Ticks(int32_t scoreTicks) const { return static_cast<int64_t>(scoreTicks) * plan_.scale; }
    // What a note struck at `at` sounds of `value` (its own length, or what is left of it) as a
    // player plays its marks: its share, and with no mark its value less the plain gap, the same
    // time at whatever tempo it ends in (from a short note, so much as it can give).
    int64_t Sounding(const ScoreNote& note, int64_t value, int64_t at) const {
        if (value <= 0) return 0;
        int64_t sounding = std::max<int64_t>(1, (value * note.share + 50) / 100);
        if (!note.plain) return sounding;
        auto tempo = std::upper_bound(plan_.tempos.begin(), plan_.tempos.end(), at + value - 1,
                                      [](int64_t t, const TempoPoint& p) { return t < p.tick; });
        double us = tempo == plan_.tempos.begin() ? kMidiDefaultMicroseconds : std::prev(tempo)->microseconds;
        double gap = Amount(Taste::kPlainGap) * 1e6 / us * plan_.ticksPerQuarter;
        gap = std::min(gap, value * (1 - Amount(Taste::kPlainLength)));
        return std::min(sounding, std::max<int64_t>(1, value - std::llround(gap)));
    }
    int64_t Sounding(const ScoreNote& note, int64_t at) const { return Sounding(note, Ticks(note.written), at); }
    static const size_t kBeforeThePlay = SIZE_MAX;  // the entry of a note held into the play

    void HeldIntoThePlay() {
        int16_t first = plan_.order.front();
        int32_t opening = music_.measureStart[first - 1];
        // The pedal, volume, pan and program in force where the play starts.
        for (size_t t = 0; t < plan_.staves.size(); ++t) {
            std::map<uint8_t, uint8_t> inForce;
            for (const MeasureIndex::Entry& c : controls_[t].Of(1, first))
                inForce[music_.controls[c.item].controller] = music_.controls[c.item].value;
            for (const auto& c : inForce) PushControl(t, 0, c.first, c.second);
            // The pitch bend range, by its registered parameter, where the staff bends.
            if (bends_[t] > 0)
                for (const auto& c : kBendRange) PushControl(t, 0, c[0], c[1] == 0xFF ? static_cast<uint8_t>(bendRange_) : c[1]);
        }
        for (size_t t = 0; t < plan_.staves.size(); ++t)
            for (const ScoreNote& note : plan_.staves[t]->notes)
                if (!note.cue && !note.joined && note.measure < first && note.onset < opening &&
                    note.onset + note.duration > opening) {
                    int64_t rest = static_cast<int64_t>(note.onset + note.duration - opening) * plan_.scale;
                    Strike(t, kBeforeThePlay, note, 0, rest, rest, note.tieStart);
                }
    }
    void Measure(size_t t, size_t i) {
        const StaffMusic& staff = *plan_.staves[t];
        int32_t measureStart = music_.measureStart[plan_.order[i] - 1];
        int16_t measure = plan_.order[i];
        for (const MeasureIndex::Entry& c : controls_[t].Of(measure, measure + 1)) {
            const StaffControl& control = music_.controls[c.item];
            if (!OnPass(control.passes, i)) continue;
            PushControl(t, plan_.starts[i] + static_cast<int64_t>(control.tick - measureStart) * plan_.scale,
                        control.controller, control.value);
        }
        for (const MeasureIndex::Entry& entry : byMeasure_[t].Of(measure, measure + 1)) {
            size_t n = entry.item;
            const ScoreNote& note = staff.notes[n];
            int64_t at = plan_.starts[i] + static_cast<int64_t>(note.onset - measureStart) * plan_.scale;
            const NotePlay* play = PlayOf(t, note);
            if (note.cue || (play && (play->silent || !OnPass(play->passes, i)))) continue;
            if (note.tieStop && GoOn(t, i, note, at)) {
                if (play) Bends(t, *play, at, Ticks(note.written), at + Sounding(note, at));
                continue;
            }
            int64_t length = note.tieStart ? Ticks(note.written) : plan_.literal ? Ticks(note.duration) : Sounding(note, at);
            if (!plan_.literal && (note.appoggiatura || note.leadIn)) {
                // The appoggiatura takes its share of the time the two were written to fill: two
                // thirds of a dotted note, half of another.
                int32_t grace = note.appoggiatura ? note.written : AppoggiaturaBefore(staff, n);
                int32_t main = note.appoggiatura ? NoteAfterAppoggiatura(staff, n) : note.written;
                bool dotted = Dotted(grace + main, music_.ticksPerQuarter);
                int64_t taken = std::llround(Ticks(grace + main) * Amount(dotted ? Taste::kDottedAppoggiatura : Taste::kAppoggiatura));
                if (note.appoggiatura) {
                    length = std::max<int64_t>(1, taken);
                } else if (grace > 0) {
                    int64_t shift = std::min(taken - Ticks(grace), length - 1);
                    at += shift;
                    length = note.tieStart ? length - shift : std::max<int64_t>(1, Sounding(note, Ticks(note.written) - shift, at));
                }
            }
            if (!plan_.literal) AsPlayed(t, note, play, &at, &length);
            Strike(t, i, note, at, length, Ticks(note.duration), note.tieStart, play);
        }
    }
    // Where swing, an arpeggio's roll and the file's attack and release put a note, with its bends.
    void AsPlayed(size_t t, const ScoreNote& note, const NotePlay* play, int64_t* at, int64_t* length) {
        int64_t shift, value;
        if (!note.tieStart && !note.tieStop && Swung(music_, note, plan_.scale, &shift, &value)) {
            *at += shift;
            *length = std::max<int64_t>(1, Sounding(note, value, *at));
        }
        if (!play) return;
        PlaceAsPlayed(*play, note, plan_.scale, Quarter(), at, length);
        Bends(t, *play, *at, Ticks(note.written), *at + (note.tieStart ? Ticks(note.duration) : *length));
    }
    // A note's pitch bends, and none again where it lets go (where its tie ends, when one goes on).
    void Bends(size_t t, const NotePlay& play, int64_t at, int64_t value, int64_t end) {
        if (play.bendMoves == 0 && play.bendFrom == 0 && play.glide != kGlideBend) return;
        NoteBends(play, at, value, [&](int64_t tick, int cents) { PushBend(t, tick, cents); });
        PushBend(t, end, 0);
    }
    // The written lengths of an appoggiatura's note and of the appoggiatura before a note: the
    // neighbour in the same layer where the one ends and the other begins (0 when there is none).
    static const size_t kChordLook = 64;  // notes of the chords between, at most
    static int32_t NoteAfterAppoggiatura(const StaffMusic& staff, size_t n) {
        const ScoreNote& grace = staff.notes[n];
        for (size_t m = n + 1; m < staff.notes.size() && staff.notes[m].onset <= grace.onset + grace.written; ++m)
            if (staff.notes[m].leadIn && staff.notes[m].layer == grace.layer && staff.notes[m].onset == grace.onset + grace.written)
                return staff.notes[m].written;
        return 0;
    }
    static int32_t AppoggiaturaBefore(const StaffMusic& staff, size_t n) {
        const ScoreNote& main = staff.notes[n];
        for (size_t m = n, looked = 0; m-- > 0 && looked++ < kChordLook;)
            if (staff.notes[m].appoggiatura && staff.notes[m].layer == main.layer &&
                staff.notes[m].onset + staff.notes[m].written == main.onset)
                return staff.notes[m].written;
        return 0;
    }
    // A tie's end goes on with the note it comes from, when that still sounds for it.
    bool GoOn(size_t t, size_t i, const ScoreNote& note, int64_t at) {
        std::vector<Tied>& tied = tied_[t];
        auto from = tied.end();
        for (auto it = tied.begin(); it != tied.end(); ++it)
            if (it->key == PlayedKey(t, note) && (from == tied.end() || (it->layer == note.layer && from->layer != note.layer)))
                from = it;
        if (from == tied.end()) return false;
        from->end = std::max(from->end, at + (plan_.literal || note.tieStart ? Ticks(note.written) : Sounding(note, at)));
        from->fileEnd = std::max(from->fileEnd, at + Ticks(note.duration));
        from->measure = i;
        if (!note.tieStart) {
            Push(NoteEvent{from->end, false, from->key, 0, static_cast<uint32_t>(t), from->serial});
            tied.erase(from);
        }
        return true;
    }
    // The ties of a staff that the measure just played did not go on with end where they are
    // (all of them, at the end of the play, where the file's tie ends); the earliest tick a tie
    // still open can end at.
    int64_t LetGoTies(size_t t, size_t i, bool last) {
        std::vector<Tied>& tied = tied_[t];
        int64_t earliest = INT64_MAX;
        for (size_t k = 0; k < tied.size();) {
            if (!last && tied[k].measure == i) {
                earliest = std::min(earliest, tied[k].end);
                ++k;
                continue;
            }
            int64_t end = last ? std::max(tied[k].end, tied[k].fileEnd) : tied[k].end;
            Push(NoteEvent{end, false, tied[k].key, 0, static_cast<uint32_t>(t), tied[k].serial});
            tied.erase(tied.begin() + static_cast<std::ptrdiff_t>(k));
        }
        return earliest;
    }
    // A note struck, lasting `length` unless a tie goes on from it, then at least that and at most
    // `fileLength` when the play ends while it sounds.
    void Strike(size_t t, size_t i, const ScoreNote& note, int64_t on, int64_t length, int64_t fileLength, bool tiedOn,
                const NotePlay* play = nullptr) {
        if (length <= 0) return;  // nothing to hear, and its end would sort before its start
        on = std::max<int64_t>(0, on);  // a grace before the first beat of the play
        uint8_t velocity = plan_.literal ? note.velocity : note.shade;
        if (velocity == 0) velocity = 80;
        uint32_t track = static_cast<uint32_t>(t);
        uint8_t key = play ? play->key : note.pitch;
        StrikeRun run;
        if (!plan_.literal && !tiedOn && run.Start(note, play, key, on, length, Quarter())) {
            if (freeRuns_.empty()) {
                freeRuns_.push_back(static_cast<uint32_t>(runs_.size()));
                runs_.emplace_back();
            }
            uint32_t r = freeRuns_.back();
            freeRuns_.pop_back();
            runs_[r] = ActiveRun{run, track, velocity};
            return NextStrike(r);
        }
        Push(NoteEvent{on, true, key, velocity, track, serial_[t]++});
        uint64_t end = serial_[t]++;
        if (tiedOn) tied_[t].push_back(Tied{key, note.layer, on + length, on + fileLength, i, end});
        else Push(NoteEvent{on + length, false, key, 0, track, end});
    }
    // A run's next strike, whose start brings the one after it when it is played.
    void NextStrike(uint32_t r) {
        ActiveRun& run = runs_[r];
        int64_t on, length;
        uint8_t key;
        // None after the cut: the run ends there.
        if (!run.strikes.Next(&on, &length, &key) || on >= plan_.cutAt) return freeRuns_.push_back(r);
        NoteEvent start{on, true, key, run.velocity, run.track, serial_[run.track]++};
        start.run = r + 1;
        Push(start);
        Push(NoteEvent{on + std::max<int64_t>(1, length), false, key, 0, run.track, serial_[run.track]++});
    }
    void PushBend(size_t t, int64_t at, int cents) {
        uint16_t value = BendValue(cents, bendRange_);
        NoteEvent e{std::max<int64_t>(0, at), false, kPitchBend, static_cast<uint8_t>(value >> 7),
                    static_cast<uint32_t>(t), serial_[t]++};
        e.control = true;
        e.low = static_cast<uint8_t>(value & 0x7F);
        Push(e);
    }
    size_t StaffIndex(size_t t) const { return static_cast<size_t>(plan_.staves[t] - music_.staves.data()); }
    int64_t Quarter() const { return static_cast<int64_t>(music_.ticksPerQuarter) * plan_.scale; }
    const NotePlay* PlayOf(size_t t, const ScoreNote& note) const {
        return plan_.literal ? nullptr : FindPlay(music_, StaffIndex(t), note);
    }
    uint8_t PlayedKey(size_t t, const ScoreNote& note) const {
        const NotePlay* play = PlayOf(t, note);
        return play ? play->key : note.pitch;
    }
    // What time-only names is heard on those passes of its measure alone.
    bool OnPass(uint64_t passes, size_t i) const {
        return passes == kEveryPass || (pass_[i] <= 64 && (passes >> (pass_[i] - 1) & 1));
    }
    void PushControl(size_t t, int64_t at, uint8_t controller, uint8_t value) {
        NoteEvent e{std::max<int64_t>(0, at), false, controller, value, static_cast<uint32_t>(t), serial_[t]++};
        e.control = true;
        Push(e);
    }
    void Push(const NoteEvent& e) {
        if ((e.on || e.control) && e.tick >= plan_.cutAt) return;  // after the cut; its let-go finds nothing to end
        waiting_.push_back(e);
        std::push_heap(waiting_.begin(), waiting_.end(), After);
    }

    const ScoreMusic& music_;
    const PlayPlan& plan_;
    std::vector<MeasureIndex> byMeasure_;  // by staff: its notes
    std::vector<MeasureIndex> controls_;   // by staff: its controls
    int64_t earliest_ = 0;            // the most any note starts before its measure
    std::vector<uint64_t> serial_;    // by staff
    std::vector<std::vector<Tied>> tied_;  // by staff
    std::vector<NoteEvent> waiting_;  // a heap, the earliest first
    std::vector<int> pass_;           // by place of the order: the how-manyth time its measure is played
    std::vector<int> bends_;          // by staff: the bend range it needs, 0 none
    int bendRange_ = 0;               // the play's, which every staff that bends sets
    struct ActiveRun {
        StrikeRun strikes;
        uint32_t track;
        uint8_t velocity;
    };
    std::vector<ActiveRun> runs_;     // of the ornamented notes sounding, their strikes still to make
    std::vector<uint32_t> freeRuns_;
};

// The staves' tracks, fed the notes in time order. A channel that staves of different programs
// share changes program before each note. A key already sounding on its channel is struck again
// rather than started twice, and lets go only when its last note ends; struck twice at one tick
// (two voices in unison) it is struck once. An end that meets a start of the same key at the same
// tick is written in the starting note's track, just before it, so that no track order can cut it.
class StaffTracks {
public:
    explicit StaffTracks(const std::vector<const StaffMusic*>& staves)
        : staves_(staves), channel_(AssignChannels(staves)), tracks_(staves.size()), programs_(kChannels),
          sounding_(kChannels * 128, 0), struck_(kChannels * 128, -1), endingTrack_(kChannels * 128, -1) {
        for (size_t t = 0; t < staves.size(); ++t) programs_[channel_[t]].insert(std::max(0, staves[t]->program));
        for (const StaffMusic* staff : staves) program_.push_back(staff->program);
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
        if (e.control) return Control(e, channel);
        int ck = channel * 128 + e.key;
        last_ = e.tick;
        if (!e.on) {
            if (--sounding_[ck] == 0) {
                endingTrack_[ck] = static_cast<int>(e.track);
                waiting_.push_back(ck);
            }
            return;
        }
        if (sounding_[ck] > 0 && struck_[ck] == e.tick) {
            ++sounding_[ck];
            return;
        }
        struck_[ck] = e.tick;
        uint32_t at = static_cast<uint32_t>(e.tick);
        Track& track = tracks_[e.track];
        if (sounding_[ck] > 0 || endingTrack_[ck] >= 0) track.Add(at, {static_cast<uint8_t>(0x80 | channel), e.key, 0});
        endingTrack_[ck] = -1;
        if (Mixed(channel)) {
            uint8_t program = static_cast<uint8_t>(std::max(0, program_[e.track]));
            track.Add(at, {static_cast<uint8_t>(0xC0 | channel), program});
        }
        track.Add(at, {static_cast<uint8_t>(0x90 | channel), e.key, e.velocity});
        ++sounding_[ck];
    }

    // The let-goes still waiting; the tracks are complete after it.
    void Finish() { Flush(); }
    std::vector<Track>& tracks() { return tracks_; }
    int64_t last() const { return last_; }  // the tick of the last note event

private:
    void Control(const NoteEvent& e, uint8_t channel) {
        uint32_t at = static_cast<uint32_t>(e.tick);
        if (e.key == kPitchBend) {
            if (channel != kPercussionChannel) tracks_[e.track].Add(at, {static_cast<uint8_t>(0xE0 | channel), e.low, e.velocity});
            return;
        }
        if (e.key != kProgramChange) return tracks_[e.track].Add(at, {static_cast<uint8_t>(0xB0 | channel), e.key, e.velocity});
        if (channel == kPercussionChannel) return;
        program_[e.track] = e.velocity;
        tracks_[e.track].Add(at, {static_cast<uint8_t>(0xC0 | channel), e.velocity});
    }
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
    std::vector<int> program_;  // by track, the program it plays now
    std::vector<int> sounding_;
    std::vector<int64_t> struck_;   // the tick each key was last struck at
    std::vector<int> endingTrack_;  // a let-go waiting for the end of its tick
    std::vector<int> waiting_;
    int64_t tick_ = 0, last_ = 0;
};

// A play cut short: what still sounds at the cut lets go there, and nothing else comes after it.
class CutShort {
public:
    CutShort(int64_t at, size_t tracks) : at_(at), sounding_(at == INT64_MAX ? 0 : tracks * 128, 0) {}
    // False for an event the cut leaves out; a let-go kept is moved to the cut.
    bool Keep(NoteEvent& e) {
        if (at_ == INT64_MAX || e.control) return e.tick < at_;
        int& sounding = sounding_[e.track * 128 + e.key];
        if (e.tick < at_) {
            sounding += e.on ? 1 : -1;
            return true;
        }
        if (e.on || sounding <= 0) return false;
        --sounding;
        e.tick = at_;
        return true;
    }

private:
    int64_t at_;
    std::vector<int> sounding_;  // by track and key: struck before the cut and not let go
};

// The plan's tempo map as set-tempo events.
void FillTempoTrack(const std::vector<TempoPoint>& points, Track& tempo) {
    for (const TempoPoint& p : points) {
        uint32_t us = p.microseconds;
        tempo.Add(static_cast<uint32_t>(p.tick), {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16),
                                                  static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)});
    }
}

}  // namespace

bool WritePlayMidi(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options,
                   const std::string& path, std::string* error, double* endSeconds, std::string* cut) {
    PlayPlan plan;
    if (!PlanPlay(music, play, options, &plan, error)) return false;
    if (cut) *cut = plan.cut;
    StaffTracks tracks(plan.staves);
    CutShort end(plan.cutAt, plan.staves.size());
    bool fits = plan.length() <= kLongestMidiTime;
    if (fits)
        PlayedNotes(music, plan).Each([&](NoteEvent e) {
            fits = fits && e.tick <= kLongestMidiTime;
            if (fits && end.Keep(e)) tracks.Play(e);
        });
    if (!fits) {
        *error = "the play is longer than a MIDI file can count";
        return false;
    }
    tracks.Finish();
    if (endSeconds) *endSeconds = plan.Clock().Seconds(tracks.last());
    Track tempo;
    FillTempoTrack(plan.tempos, tempo);
    return WriteMidiFile(path, plan.ticksPerQuarter, tempo, tracks.tracks(), error);
}

}  // namespace testbed
