// Ticks per quarter are the smallest count every <divisions> of the file divides, so that no note
// is rounded while a MIDI header can carry it (raised when grace notes need room to be short); a
// measure lasts as long as its longest part, so every staff starts it together. Tempo marks and
// dynamics are put on the same grid, and the table of printed dynamics is here.
#include "listen/music_timing.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "listen/play_order.h"

namespace testbed {

static_assert(sizeof(StaffMusic) <= kTimedStaffBytes, "the import's memory budget counts a staff's music");
static_assert(sizeof(ScoreNote) <= kTimedNoteBytes, "the import's memory budget counts a note");

namespace {

const int kMostTicksPerQuarter = 32767;  // what a MIDI file header can carry
const int kDefaultTicksPerQuarter = 960;
const int kGraceTicksPerQuarter = 32;    // room for grace notes of a 32nd and shorter
const double kDefaultTempo = 120;
const int kDefaultVelocity = 80;         // mezzo-forte, until the score says otherwise

// What a printed dynamic plays: the velocity of the notes it stands on, and the level the notes
// after them keep (-1: the level before it, as a sforzando is an accent on one note).
struct DynamicMark {
    const wchar_t* name;
    int struck;
    int level;
};
const DynamicMark kDynamicMarks[] = {
    {L"pppppp", 5, 5},  {L"ppppp", 8, 8},    {L"pppp", 12, 12},   {L"ppp", 16, 16},   {L"pp", 33, 33},
    {L"p", 49, 49},     {L"mp", 64, 64},     {L"mf", 80, 80},     {L"f", 96, 96},     {L"ff", 112, 112},
    {L"fff", 126, 126}, {L"ffff", 127, 127}, {L"fffff", 127, 127}, {L"ffffff", 127, 127}, {L"n", 1, 1},
    {L"sf", 112, -1},   {L"sfz", 112, -1},   {L"sff", 126, -1},   {L"sffz", 126, -1}, {L"fz", 112, -1},
    {L"rf", 104, -1},   {L"rfz", 104, -1},   {L"sfp", 112, 49},   {L"sfpp", 112, 33}, {L"sfzp", 112, 49},
    {L"fp", 96, 49},    {L"pf", 49, 96},
};

// <sound dynamics> and a note's dynamics attribute count in percent of forte, which MIDI plays at 90.
int VelocityOfPercent(double percent) {
    long v = std::lround(std::min(percent, 1000.0) * 0.9);
    return static_cast<int>(std::max(1L, std::min(127L, v)));  // 0 would be a note-off
}

struct DynamicEvent {
    int32_t tick;
    int struck;  // velocity of the notes at its place
    int level;   // from then on; -1 unchanged
};

long long Gcd(long long a, long long b) {
    while (b != 0) {
        long long t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// Where each raw note of a part went: its staff and note in the music, or none for a rest.
struct Placed {
    int staff = -1;
    int note = -1;
    bool continuation = false;  // the end of a tie, joined to an earlier note
    int32_t onset = 0, length = 0;  // as written, in ticks
};

// Grace notes take their time from the note they lead to: each lasts a 32nd, or less when that
// note is short, unless the file says how much to steal; with steal-time-previous they sound
// before the beat and shorten the note before them instead.
void PlaceGraces(const RawPart& part, const std::vector<Placed>& placed, int ticksPerQuarter,
                 std::vector<StaffMusic>& staves) {
    struct Slot {
        std::vector<size_t> raw;  // a chord
        bool grace;
    };
    std::map<std::pair<int, std::wstring>, std::vector<Slot>> voices;
    for (size_t i = 0; i < part.notes.size(); ++i) {
        const RawNote& raw = part.notes[i];
        std::vector<Slot>& slots = voices[{std::min(raw.partStaff, part.staves), raw.voice}];
        if (raw.chord && !slots.empty() && slots.back().grace == raw.grace) slots.back().raw.push_back(i);
        else slots.push_back(Slot{{i}, raw.grace});
    }
    auto Note = [&](size_t raw) -> ScoreNote* {
        const Placed& p = placed[raw];
        return p.staff < 0 ? nullptr : &staves[p.staff].notes[p.note];
    };
    for (auto& voice : voices) {
        const std::vector<Slot>& slots = voice.second;
        for (size_t j = 0; j < slots.size();) {
            if (!slots[j].grace) {
                ++j;
                continue;
            }
            size_t first = j;
            while (j < slots.size() && slots[j].grace) ++j;
            int32_t k = static_cast<int32_t>(j - first);
            const Slot* main = j < slots.size() ? &slots[j] : nullptr;
            const Slot* prev = first > 0 ? &slots[first - 1] : nullptr;
            const RawNote& lead = part.notes[slots[first].raw[0]];
            int32_t at = placed[main ? main->raw[0] : slots[first].raw[0]].onset;
            int32_t mainLength = main ? placed[main->raw[0]].length : 0;
            int32_t prevLength = prev ? placed[prev->raw[0]].length : 0;
            int32_t longest = ticksPerQuarter / 8;
            int32_t total = k * (mainLength > 0 ? std::min(longest, mainLength / (2 * k)) : longest);
            bool before = false;
            if (lead.stealPrevious > 0 && prevLength > 0) {
                double share = std::min(100.0, lead.stealPrevious) / 100;
                int32_t stolen = static_cast<int32_t>(std::lround(prevLength * share));
                before = stolen <= at;
                if (before) total = stolen;
            } else if (lead.stealFollowing > 0 && mainLength > 0) {
                total = static_cast<int32_t>(std::lround(mainLength * std::min(100.0, lead.stealFollowing) / 100));
            }
            int32_t each = std::max<int32_t>(1, total / k);
            int32_t start = before ? at - k * each : at;
            for (int32_t s = 0; s < k; ++s)
                for (size_t raw : slots[first + s].raw)
                    if (ScoreNote* note = Note(raw)) {
                        note->onset = start + s * each;
                        note->duration = note->written = each;
                    }
            if (before) {
                for (size_t raw : prev->raw) {
                    ScoreNote* note = Note(raw);
                    if (note && note->onset < start && note->onset + note->duration > start) {
                        note->duration = start - note->onset;
                        note->written = std::min(note->written, note->duration);
                    }
                }
            } else if (main) {
                for (size_t raw : main->raw)
                    if (ScoreNote* note = Note(raw))
                        if (!placed[raw].continuation) {
                            note->onset += k * each;
                            note->duration = std::max<int32_t>(1, note->duration - k * each);
                            note->written = std::max<int32_t>(1, note->written - k * each);
                        }
            }
        }
    }
}

// The level of each note from the dynamics before it on its staff; a sforzando strikes the notes
// at the first onset from its place. A note's own dynamics were set already and win.
void ApplyDynamics(std::vector<DynamicEvent> events, StaffMusic& staff) {
    std::stable_sort(events.begin(), events.end(),
                     [](const DynamicEvent& a, const DynamicEvent& b) { return a.tick < b.tick; });
    int level = kDefaultVelocity, accent = -1;
    int32_t accentAt = -1;
    size_t e = 0;
    for (ScoreNote& note : staff.notes) {
        for (; e < events.size() && events[e].tick <= note.onset; ++e) {
            if (events[e].level >= 0) level = events[e].level;
            accent = events[e].struck != events[e].level ? events[e].struck : -1;
            accentAt = -1;
        }
        if (note.joined) {  // heard as part of the note before, unless a play starts with it
            if (note.velocity == 0) note.velocity = static_cast<uint8_t>(level);
            continue;
        }
        if (accent >= 0 && accentAt < 0) accentAt = note.onset;
        if (accent >= 0 && note.onset != accentAt) accent = -1;
        if (note.velocity == 0) note.velocity = static_cast<uint8_t>(accent >= 0 ? accent : level);
    }
}

DynamicEvent EventOf(const RawDynamic& d, int32_t tick) {
    const DynamicMark* mark = nullptr;
    for (const DynamicMark& m : kDynamicMarks)
        if (d.mark == m.name) mark = &m;
    if (!mark && d.sound < 0) return DynamicEvent{tick, -1, -1};
    int struck = mark ? mark->struck : kDefaultVelocity, level = mark ? mark->level : struck;
    // The number the file gives for playback wins over the table; an accent stays an accent.
    if (d.sound >= 0) {
        int velocity = VelocityOfPercent(d.sound);
        if (level == struck) level = velocity;
        struck = velocity;
    }
    return DynamicEvent{tick, struck, level};
}

// The smallest count of ticks per quarter every <divisions> divides, raised for grace notes.
int TicksPerQuarter(const RawScore& score) {
    long long ticks = 1;
    for (long long d : score.divisionsSeen) {
        ticks = ticks / Gcd(ticks, d) * d;
        if (ticks > kMostTicksPerQuarter) break;
    }
    if (ticks > kMostTicksPerQuarter || score.divisionsSeen.empty()) ticks = kDefaultTicksPerQuarter;
    bool graces = false;
    for (const RawPart& part : score.parts)
        for (const RawNote& note : part.notes) graces = graces || (note.grace && !note.rest);
    if (graces && ticks < kGraceTicksPerQuarter) ticks *= (kGraceTicksPerQuarter + ticks - 1) / ticks;
    return static_cast<int>(ticks);
}

// Quarter notes to ticks; a time beyond what a tick counts (or not a number at all) is noted.
class TickGrid {
public:
    explicit TickGrid(int ticksPerQuarter) : ticks_(ticksPerQuarter) {}
    int32_t operator()(double quarters) {
        double t = std::floor(quarters * ticks_ + 0.5);
        if (!(t >= 0 && t <= 2147483647.0)) {
            tooLong_ = true;
            return 0;
        }
        return static_cast<int32_t>(t);
    }
    bool tooLong() const { return tooLong_; }

private:
    double ticks_;
    bool tooLong_ = false;
};

// Parts keep their own count of time, and exported files do not always agree on how long a
// measure is; each measure lasts as long as its longest part, and every part starts it together.
// Quarter notes from the start of the score, one more for the end.
std::vector<double> CommonMeasureStarts(const ImportedNotes& notes) {
    std::vector<double> length(static_cast<size_t>(notes.measures), 0.0);
    for (size_t p : notes.order) {
        const RawPart& part = notes.score.parts[p];
        for (size_t m = 0; m < part.measureStart.size(); ++m) {
            double end = m + 1 < part.measureStart.size() ? part.measureStart[m + 1] : part.end;
            length[m] = std::max(length[m], end - part.measureStart[m]);
        }
    }
    std::vector<double> start(static_cast<size_t>(notes.measures) + 1, 0.0);
    for (size_t m = 0; m < length.size(); ++m) start[m + 1] = start[m] + length[m];
    return start;
}

struct Tempo {
    int32_t tick;
    int measure;
    double perMinute;
};

// One part of the score on the common grid: its own times moved to where its measures start.
struct PartOnGrid {
    const RawPart& part;
    const std::vector<double>& start;  // CommonMeasureStarts
    int firstStaff;                    // index in the music of its first staff
    double At(int measure, double onset) const { return start[measure - 1] + (onset - part.measureStart[measure - 1]); }
    int StaffIndex(int partStaff) const { return firstStaff + std::min(partStaff, part.staves) - 1; }
};

void SetInstrument(const PartOnGrid& p, std::vector<StaffMusic>& staves) {
    bool percussion = p.part.channel == 9;
    for (const RawNote& raw : p.part.notes) percussion = percussion || (raw.unpitched && !raw.rest);
    for (int s = 0; s < p.part.staves; ++s) {
        StaffMusic& staff = staves[p.firstStaff + s];
        staff.program = p.part.program;
        staff.channel = p.part.channel;
        staff.percussion = percussion;
    }
}

// A mark belongs to its staff; a staff of the part with no marks of its own, as the lower staff of
// a piano whose marks stand between the staves, follows the others'.
void GatherDynamics(const PartOnGrid& p, TickGrid& tick, std::vector<std::vector<DynamicEvent>>& dynamics) {
    const RawPart& part = p.part;
    std::vector<bool> ownMarks(static_cast<size_t>(part.staves) + 1, false);
    for (const RawDynamic& d : part.dynamics)
        if (d.partStaff > 0) ownMarks[std::min(d.partStaff, part.staves)] = true;
    for (const RawDynamic& d : part.dynamics) {
        DynamicEvent event = EventOf(d, tick(p.At(d.measure, d.onset)));
        if (event.struck < 0) continue;  // a mark with no sound of its own, such as <other-dynamics>
        for (int s = 1; s <= part.staves; ++s)
            if (d.partStaff == 0 || std::min(d.partStaff, part.staves) == s || !ownMarks[s])
                dynamics[p.firstStaff + s - 1].push_back(event);
    }
}

// The part's notes on their staves, each as written; a tie's end is marked joined to the note
// before it in the file, whose duration then reaches to the end of the tie. Where each raw note
// went, for the grace notes to take their time.
std::vector<Placed> PlaceNotes(const PartOnGrid& p, const std::vector<int>& layerOfNote, TickGrid& tick,
                               std::vector<StaffMusic>& staves) {
    const RawPart& part = p.part;
    // Open ties per staff: (voice, key) -> the note the tie goes on from.
    std::map<std::pair<int, std::pair<std::wstring, int>>, size_t> ties;
    struct Link {
        int staff;
        size_t from, to;
    };
    std::vector<Link> links;  // in the file's order
    std::vector<Placed> placed(part.notes.size());
    for (size_t i = 0; i < part.notes.size(); ++i) {
        const RawNote& raw = part.notes[i];
        double at = p.At(raw.measure, raw.onset);
        int32_t onset = tick(at), end = tick(at + raw.length);
        placed[i].onset = onset;
        placed[i].length = end - onset;
        if (raw.rest || raw.pitch < 0) continue;
        int staff = std::min(raw.partStaff, part.staves);
        int staffIndex = p.StaffIndex(raw.partStaff);
        StaffMusic& target = staves[staffIndex];
        ScoreNote note;
        note.measure = static_cast<int16_t>(raw.measure);
        note.onset = onset;
        note.duration = note.written = end - onset;
        note.pitch = static_cast<uint8_t>(raw.pitch);
        note.layer = static_cast<int8_t>(layerOfNote[i]);
        note.velocity = static_cast<uint8_t>(raw.dynamics >= 0 ? VelocityOfPercent(raw.dynamics) : 0);
        note.grace = raw.grace;
        note.cue = raw.cue;
        note.tieStart = raw.tieStart && !raw.grace;
        note.tieStop = raw.tieStop && !raw.grace;
        note.joined = false;
        size_t index = target.notes.size();
        if (note.tieStop) {
            auto head = ties.find({staff, {raw.voice, raw.pitch}});
            if (head == ties.end()) {  // ties across voices happen in exported files
                for (auto it = ties.begin(); it != ties.end(); ++it)
                    if (it->first.first == staff && it->first.second.second == raw.pitch) head = it;
            }
            if (head != ties.end()) {
                note.joined = true;
                links.push_back(Link{staffIndex, head->second, index});
                ties.erase(head);
            }
        }
        target.notes.push_back(note);
        placed[i] = Placed{staffIndex, static_cast<int>(index), note.joined, onset, end - onset};
        if (note.tieStart) ties[{staff, {raw.voice, raw.pitch}}] = index;
    }
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        std::vector<ScoreNote>& notes = staves[link->staff].notes;
        ScoreNote &from = notes[link->from], &to = notes[link->to];
        from.duration = std::max(from.duration, to.onset + to.duration - from.onset);
    }
    return placed;
}

// Parts in score order: where two give a tempo at the same place, the upper one wins. A mark
// anywhere in the first measure is the tempo the piece starts in.
std::vector<TempoChange> TempoMap(std::vector<Tempo> tempos) {
    std::stable_sort(tempos.begin(), tempos.end(), [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
    if (!tempos.empty() && tempos.front().tick > 0 && tempos.front().measure == 1) tempos.front().tick = 0;
    std::vector<TempoChange> map(1, TempoChange{0, kDefaultTempo});
    int32_t lastTick = -1;
    for (const Tempo& t : tempos) {
        if (t.tick == lastTick) continue;
        lastTick = t.tick;
        if (t.tick == 0) map.front().perMinute = t.perMinute;
        else if (t.perMinute != map.back().perMinute) map.push_back(TempoChange{t.tick, t.perMinute});
    }
    return map;
}

}  // namespace

bool BuildMusic(const ImportedNotes& notes, const Document& doc, ScoreMusic* music, std::string* error) {
    const RawScore& score = notes.score;
    music->ticksPerQuarter = TicksPerQuarter(score);
    TickGrid tick(music->ticksPerQuarter);
    std::vector<double> start = CommonMeasureStarts(notes);
    music->measureStart.clear();
    for (double q : start) music->measureStart.push_back(tick(q));

    std::vector<Tempo> tempos;
    std::vector<std::vector<DynamicEvent>> dynamics(doc.staves.size());
    music->staves.clear();
    for (const Staff& staff : doc.staves) music->staves.push_back(StaffMusic{staff.name, -1, -1, false, {}});
    for (size_t k = 0; k < notes.order.size(); ++k) {
        PartOnGrid p{score.parts[notes.order[k]], start, notes.firstStaff[k] - 1};
        SetInstrument(p, music->staves);
        for (const RawTempo& t : p.part.tempos) tempos.push_back(Tempo{tick(p.At(t.measure, t.onset)), t.measure, t.perMinute});
        GatherDynamics(p, tick, dynamics);
        std::vector<Placed> placed = PlaceNotes(p, notes.layerOfNote[k], tick, music->staves);
        PlaceGraces(p.part, placed, music->ticksPerQuarter, music->staves);
    }
    if (tick.tooLong()) {
        *error = "note times beyond what the importer can count";
        return false;
    }
    for (size_t s = 0; s < music->staves.size(); ++s) {
        StaffMusic& staff = music->staves[s];
        std::stable_sort(staff.notes.begin(), staff.notes.end(),
                         [](const ScoreNote& a, const ScoreNote& b) { return a.onset < b.onset; });
        ApplyDynamics(dynamics[s], staff);
    }
    music->tempos = TempoMap(std::move(tempos));
    music->playedOrder = PlayedOrder(score.flow, notes.measures);
    return true;
}

bool ImportMusicBytes(std::vector<uint8_t> bytes, const std::string& name, const ImportOptions& options,
                      Document* doc, ScoreMusic* music, std::string* error) {
    Document opened;
    ImportedNotes notes;
    if (!ImportScoreBytes(std::move(bytes), name, options, &opened, &notes, error)) return false;
    ScoreMusic timed;
    if (!BuildMusic(notes, opened, &timed, error)) return false;
    *doc = std::move(opened);
    *music = std::move(timed);
    return true;
}

bool ImportMusic(const std::string& path, const ImportOptions& options, Document* doc, ScoreMusic* music,
                 std::string* error) {
    Document opened;
    ImportedNotes notes;
    if (!ImportScore(path, options, &opened, &notes, error)) return false;
    ScoreMusic timed;
    if (!BuildMusic(notes, opened, &timed, error)) return false;
    *doc = std::move(opened);
    *music = std::move(timed);
    return true;
}

}  // namespace testbed
