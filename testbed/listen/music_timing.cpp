// Every part's notes, tempo marks, dynamics and controls are put on the one grid of ticks (see
// tick_grid), each part's own times moved to where its measures start; the table of printed
// dynamics is here.
#include "listen/music_timing.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "listen/grace_timing.h"
#include "listen/note_plays.h"
#include "listen/play_marks.h"
#include "listen/tempo_map.h"
#include "listen/tick_grid.h"
#include "score/named_files.h"

namespace testbed {

static_assert(sizeof(StaffMusic) + 3 * kLongestInstrumentName <= kTimedStaffBytes,
              "the import's memory budget counts a staff's music");
static_assert(sizeof(ScoreNote) <= kTimedNoteBytes, "the import's memory budget counts a note");

namespace {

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
        note.sforzando = accent >= 0;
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

// One part of the score on the common grid: its own times moved to where its measures start.
struct PartOnGrid {
    const RawPart& part;
    const std::vector<double>& start;  // CommonMeasureStarts
    int firstStaff;                    // index in the music of its first staff
    // A part the list names and the body never gives has no measures: its controls stand at the start.
    double At(int measure, double onset) const {
        double own = static_cast<size_t>(measure) <= part.measureStart.size() ? part.measureStart[measure - 1] : onset;
        return start[measure - 1] + (onset - own);
    }
    int StaffIndex(int partStaff) const { return firstStaff + std::min(partStaff, part.staves) - 1; }
};

void SetInstrument(const PartOnGrid& p, const std::string& instrument, std::vector<StaffMusic>& staves) {
    bool percussion = p.part.channel == 9;
    for (const RawNote& raw : p.part.notes) percussion = percussion || (raw.unpitched && !raw.rest);
    for (int s = 0; s < p.part.staves; ++s) {
        StaffMusic& staff = staves[p.firstStaff + s];
        staff.program = p.part.program;
        staff.channel = p.part.channel;
        staff.percussion = percussion;
        staff.instrument = instrument;
        staff.staffOfPart = static_cast<int16_t>(s + 1);
        staff.partStaves = static_cast<int16_t>(p.part.staves);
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

// Semitones from a note of a two-note tremolo to its partner: the next (or, for the second, the
// last) note of its voice on its staff that is not struck with it. 0 when there is none, so that a
// tremolo left without its partner strikes its own note again.
int TremoloPartner(const RawPart& part, size_t i) {
    const RawNote& note = part.notes[i];
    bool first = note.ornament == kTremoloFirst;
    for (size_t j = i; first ? j + 1 < part.notes.size() : j > 0;) {
        j = first ? j + 1 : j - 1;
        const RawNote& other = part.notes[j];
        if (other.partStaff != note.partStaff || other.voice != note.voice || other.chord || other.grace) continue;
        bool partner = other.ornament == (first ? kTremoloSecond : kTremoloFirst) && !other.rest && other.pitch >= 0;
        return partner ? std::max(-127, std::min(127, other.pitch - note.pitch)) : 0;
    }
    return 0;
}

// A sounding note of the part as the file writes it, from onset to end; its ties not yet joined.
ScoreNote WrittenNote(const RawPart& part, size_t i, int layer, int32_t onset, int32_t end) {
    const RawNote& raw = part.notes[i];
    ScoreNote note;
    note.measure = static_cast<int16_t>(raw.measure);
    note.onset = onset;
    note.duration = note.written = end - onset;
    note.share = 100;
    note.pitch = static_cast<uint8_t>(raw.pitch);
    note.layer = static_cast<int8_t>(layer);
    note.velocity = static_cast<uint8_t>(raw.dynamics >= 0 ? VelocityOfPercent(raw.dynamics) : 0);
    note.shade = 0;
    note.ornament = raw.ornament;
    note.tremolo = raw.tremolo;
    note.played = 0;
    note.swingable = raw.plainType != 0;
    note.upper = raw.upper;
    note.lower = raw.lower;
    if (raw.ornament == kTremoloFirst) note.upper = static_cast<int8_t>(TremoloPartner(part, i));
    if (raw.ornament == kTremoloSecond) note.lower = static_cast<int8_t>(TremoloPartner(part, i));
    note.grace = raw.grace;
    note.cue = raw.cue;
    note.tieStart = raw.tieStart && !raw.grace;
    note.tieStop = raw.tieStop && !raw.grace;
    note.joined = false;
    note.appoggiatura = note.leadIn = note.sforzando = note.plain = false;
    return note;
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
        ScoreNote note = WrittenNote(part, i, layerOfNote[i], onset, end);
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

// A roll an exporter writes twice, as a tremolo and as hidden notes of its key under it in another
// voice, is played once: the tremolo's strikes give way to the hidden notes.
void YieldTremolos(const RawPart& part, const std::vector<Placed>& placed, std::vector<StaffMusic>& staves) {
    std::map<std::pair<int, int>, std::vector<int32_t>> hidden;  // by staff and key, where they start
    for (size_t i = 0; i < part.notes.size(); ++i)
        if (part.notes[i].hidden && !part.notes[i].grace && placed[i].staff >= 0)
            hidden[{placed[i].staff, part.notes[i].pitch}].push_back(placed[i].onset);
    if (hidden.empty()) return;
    for (auto& h : hidden) std::sort(h.second.begin(), h.second.end());
    auto StruckUnder = [&](int staff, int key, int32_t from, int32_t to) {
        auto h = hidden.find({staff, key});
        if (h == hidden.end()) return false;
        auto at = std::lower_bound(h->second.begin(), h->second.end(), from);
        return at != h->second.end() && *at < to;
    };
    for (size_t i = 0; i < part.notes.size(); ++i) {
        if (part.notes[i].tremolo == 0 || part.notes[i].hidden || placed[i].staff < 0) continue;
        ScoreNote& note = staves[placed[i].staff].notes[placed[i].note];
        int partner = note.pitch + (note.ornament == kTremoloFirst ? note.upper : note.ornament == kTremoloSecond ? note.lower : 0);
        int32_t from = placed[i].onset, to = from + placed[i].length;
        if (!StruckUnder(placed[i].staff, note.pitch, from, to) && !StruckUnder(placed[i].staff, partner, from, to)) continue;
        note.tremolo = 0;
        if (note.ornament == kTremoloFirst || note.ornament == kTremoloSecond) note.ornament = kNoOrnament;
    }
}

// ---- the marks as a player plays them (the literal play leaves them out) ----

int Clamp(double velocity) { return static_cast<int>(std::max(1L, std::min(127L, std::lround(velocity)))); }

const uint16_t kLengthMarks = kStaccato | kStaccatissimo | kSpiccato | kTenuto | kDetachedLegato;

// The share of its value a note sounds: the shortest of its articulations, full under a slur
// (but for the slur's last note); with no mark all of it, less the plain gap the writer takes off
// at the tempo it is played at.
double LengthShare(uint16_t marks, bool slurred) {
    if (marks & kStaccatissimo) return Amount(Taste::kStaccatissimoLength);
    if (marks & kSpiccato) return Amount(Taste::kSpiccatoLength);
    if ((marks & kDetachedLegato) || ((marks & kStaccato) && (marks & kTenuto))) return Amount(Taste::kDetachedLegatoLength);
    if (marks & kStaccato) return Amount(Taste::kStaccatoLength);
    if (marks & kTenuto) return Amount(Taste::kTenutoLength);
    if (slurred) return Amount(Taste::kSlurredLength);
    return 1;
}

// How much of its length each of the part's notes sounds, and how much its accent adds (kept in shade until the
// levels are known). A note a tie goes on from holds; a grace note is short already.
void ShapeNotes(const PartOnGrid& p, const std::vector<Placed>& placed, int ticksPerQuarter,
                std::vector<StaffMusic>& staves) {
    std::map<std::pair<int, std::wstring>, int> slurs;  // open slurs by staff and voice
    bool slurred = false;                                // the chord's first note's
    double breath = Amount(Taste::kBreathGap) * ticksPerQuarter;
    for (size_t i = 0; i < p.part.notes.size(); ++i) {
        const RawNote& raw = p.part.notes[i];
        if (!raw.chord) {
            int& open = slurs[{raw.partStaff, raw.voice}];
            int after = open + ((raw.marks & kSlurStart) ? 1 : 0) - ((raw.marks & kSlurStop) ? 1 : 0);
            slurred = after > 0;
            open = std::max(0, after);
        }
        if (placed[i].staff < 0 || raw.rest) continue;
        ScoreNote& note = staves[placed[i].staff].notes[placed[i].note];
        note.shade = static_cast<uint8_t>((raw.marks & kStrongAccent) ? Amount(Taste::kStrongAccent)
                                          : (raw.marks & kAccent) ? Amount(Taste::kAccent) : 0);
        if (note.grace || note.tieStart) continue;
        double share = LengthShare(raw.marks, slurred);
        note.plain = !slurred && !(raw.marks & kLengthMarks);
        if ((raw.marks & kBreath) && note.written > 0)
            share = std::min(share, 1 - std::min(breath, note.written / 2.0) / note.written);
        note.share = static_cast<uint8_t>(std::max(1L, std::min(100L, std::lround(share * 100))));
    }
}

struct WedgeEvent {
    int32_t tick;
    int direction;  // +1, -1; 0 the end of a wedge
    bool words;
};

void GatherWedges(const PartOnGrid& p, TickGrid& tick, std::vector<std::vector<WedgeEvent>>& wedges) {
    const RawPart& part = p.part;
    std::vector<bool> own(static_cast<size_t>(part.staves) + 1, false);
    for (const RawWedge& w : part.wedges)
        if (w.partStaff > 0) own[std::min(w.partStaff, part.staves)] = true;
    for (const RawWedge& w : part.wedges)
        for (int s = 1; s <= part.staves; ++s)
            if (w.partStaff == 0 || std::min(w.partStaff, part.staves) == s || !own[s])
                wedges[p.firstStaff + s - 1].push_back(WedgeEvent{tick(p.At(w.measure, w.onset)), w.direction, w.words});
}

// The level the staff's dynamics hold at a tick (an accent on one note aside).
int LevelAt(const std::vector<DynamicEvent>& dynamics, int32_t tick) {
    int level = kDefaultVelocity;
    for (const DynamicEvent& d : dynamics) {
        if (d.tick > tick) break;
        if (d.level >= 0) level = d.level;
    }
    return level;
}

// Each note's level as played: through a crescendo or diminuendo the level moves note by note from
// the dynamic before it toward the one after it (a wedge with none after its way moves a step),
// and stays there until the next dynamic; an accent adds to it, and a sforzando is at least an
// accent above the level before it.
void ShadeStaff(std::vector<WedgeEvent> wedges, const std::vector<DynamicEvent>& dynamics, StaffMusic& staff) {
    std::stable_sort(wedges.begin(), wedges.end(), [](const WedgeEvent& a, const WedgeEvent& b) { return a.tick < b.tick; });
    struct Ramp {
        int32_t from, to, until;  // the change from..to, held until the next dynamic
        double low, high;
    };
    std::vector<Ramp> ramps;
    for (size_t w = 0; w < wedges.size(); ++w) {
        if (wedges[w].direction == 0) continue;
        int32_t from = wedges[w].tick, to = -1;
        auto next = std::upper_bound(dynamics.begin(), dynamics.end(), from,
                                     [](int32_t t, const DynamicEvent& d) { return t < d.tick; });
        if (wedges[w].words) {
            if (next == dynamics.end()) continue;
            to = next->tick;
        } else {
            for (size_t e = w + 1; e < wedges.size() && to < 0; ++e)
                if (wedges[e].direction == 0 && !wedges[e].words) to = wedges[e].tick;
            if (to <= from) continue;
            next = std::lower_bound(dynamics.begin(), dynamics.end(), to,
                                    [](const DynamicEvent& d, int32_t t) { return d.tick < t; });
        }
        double start = LevelAt(dynamics, from), end = start + wedges[w].direction * Amount(Taste::kWedgeStep);
        if (next != dynamics.end()) {
            double target = next->level >= 0 ? next->level : next->struck;
            if ((target - start) * wedges[w].direction > 0) end = target;
        }
        int32_t until = next != dynamics.end() ? next->tick : INT32_MAX;
        ramps.push_back(Ramp{from, std::max(to, from + 1), until, start, end});
    }
    for (ScoreNote& note : staff.notes) {
        double level = note.velocity;
        for (const Ramp& r : ramps)
            if (note.onset >= r.from && note.onset < r.until)
                level = note.onset >= r.to ? r.high : r.low + (r.high - r.low) * (note.onset - r.from) / (r.to - r.from);
        // A sforzando is louder than its neighbours, however loud they are.
        if (note.sforzando) level = std::max<double>(note.velocity, LevelAt(dynamics, note.onset - 1) + Amount(Taste::kAccent));
        note.shade = static_cast<uint8_t>(Clamp(level + note.shade));
    }
}

// What the tempo as played is made of, gathered part by part.
struct TimeMarks {
    std::vector<TempoMark> written, played;
    std::vector<PaceMark> paces;
    std::vector<HeldBeat> fermatas;
    std::map<int, int32_t> barlineHeld;  // by measure with a fermata on its end barline: its last onset
};

void GatherTempos(const PartOnGrid& p, TickGrid& tick, TimeMarks& marks) {
    for (const RawTempo& t : p.part.tempos) {
        TempoMark at{tick(p.At(t.measure, t.onset)), t.measure, t.perMinute};
        bool tempo = t.kind == TempoKind::kMark || t.kind == TempoKind::kText;
        if (t.kind == TempoKind::kMark) marks.written.push_back(at);
        if (tempo) marks.played.push_back(at);
        int32_t until = t.until >= 0 && t.untilMeasure > 0 ? tick(p.At(t.untilMeasure, t.until)) : -1;
        marks.paces.push_back(PaceMark{at.tick, t.kind, tempo ? t.perMinute : 0, until});
    }
}

// A fermata holds the note or rest it stands on; one on a barline, what is struck last before it.
void GatherFermatas(const PartOnGrid& p, const std::vector<Placed>& placed, const std::map<int, RawFlow>& flow,
                    TimeMarks& marks) {
    for (size_t i = 0; i < p.part.notes.size(); ++i) {
        const RawNote& raw = p.part.notes[i];
        if (raw.grace || placed[i].length <= 0) continue;
        if (raw.marks & kFermata) marks.fermatas.push_back(HeldBeat{placed[i].onset, placed[i].onset + placed[i].length});
        auto f = flow.find(raw.measure);
        if (f == flow.end() || !f->second.fermataAtEnd) continue;
        auto held = marks.barlineHeld.emplace(raw.measure, placed[i].onset).first;
        held->second = std::max(held->second, placed[i].onset);
    }
}

// The tempo as played, from what every part gave.
std::vector<TempoChange> PlayedTempos(TimeMarks marks, const std::map<int, RawFlow>& flow, const ScoreMusic& music) {
    Barlines barlines{music.measureStart, {}};
    int measures = static_cast<int>(music.measureStart.size()) - 1;
    for (const auto& f : flow)
        if (f.second.doubleBarAtEnd && f.first >= 1 && f.first <= measures) barlines.doubles.push_back(music.measureStart[f.first]);
    for (const auto& held : marks.barlineHeld)
        if (held.first >= 1 && held.first <= measures && held.second < music.measureStart[held.first])
            marks.fermatas.push_back(HeldBeat{held.second, music.measureStart[held.first]});
    return PlayedTempoMap(std::move(marks.played), std::move(marks.paces), marks.fermatas, barlines, music.ticksPerQuarter);
}

// What the part's notes ask of a player beyond their marks, and where its swings stand.
void GatherPlays(const PartOnGrid& p, const std::vector<Placed>& placed, TickGrid& tick, ScoreMusic* music) {
    std::vector<NoteSpot> spots;
    for (const Placed& at : placed) spots.push_back(NoteSpot{at.staff, at.note});
    GatherNotePlays(p.part, spots, music);
    for (const RawSwing& swing : p.part.swings)
        music->swings.push_back(SwingOf(swing, tick(p.At(swing.measure, swing.onset)), music->ticksPerQuarter));
}

// The numbers the score prints, where it prints one, else the measure's place.
void NameMeasures(const RawScore& score, int measures, ScoreMusic* music) {
    for (int m = 1; m <= measures; ++m) {
        bool printed = m <= static_cast<int>(score.measureNumbers.size()) && !score.measureNumbers[m - 1].empty();
        music->measureNumbers.push_back(printed ? Utf8FromWide(score.measureNumbers[m - 1]) : std::to_string(m));
    }
}

}  // namespace

int DynamicVelocity(const std::wstring& mark) {
    for (const DynamicMark& m : kDynamicMarks)
        if (mark == m.name) return m.struck;
    return 0;
}

bool BuildMusic(const ImportedNotes& notes, const Document& doc, ScoreMusic* music, std::string* error) {
    const RawScore& score = notes.score;
    *music = ScoreMusic();
    music->ticksPerQuarter = TicksPerQuarter(score);
    TickGrid tick(music->ticksPerQuarter);
    std::vector<double> start = CommonMeasureStarts(notes);
    for (double q : start) music->measureStart.push_back(tick(q));

    TimeMarks marks;
    std::vector<std::vector<DynamicEvent>> dynamics(doc.staves.size());
    std::vector<std::vector<WedgeEvent>> wedges(doc.staves.size());
    for (const Staff& staff : doc.staves) music->staves.push_back(StaffMusic{staff.name, "", 1, 1, -1, -1, false, {}});
    NameMeasures(score, notes.measures, music);
    for (size_t k = 0; k < notes.order.size(); ++k) {
        PartOnGrid p{score.parts[notes.order[k]], start, notes.firstStaff[k] - 1};
        SetInstrument(p, k < notes.instruments.size() ? notes.instruments[k] : std::string(), music->staves);
        GatherTempos(p, tick, marks);
        GatherDynamics(p, tick, dynamics);
        GatherWedges(p, tick, wedges);
        // A pedal, like a part's volume and program, is the whole part's: both hands of a piano.
        for (const RawControl& c : p.part.controls)
            for (int st = 0; st < p.part.staves; ++st)
                music->controls.push_back(StaffControl{tick(p.At(c.measure, c.onset)), static_cast<int16_t>(p.firstStaff + st),
                                                       c.controller, c.value, c.passes});
        std::vector<Placed> placed = PlaceNotes(p, notes.layerOfNote[k], tick, music->staves);
        YieldTremolos(p.part, placed, music->staves);
        PlaceGraces(p.part, placed, music->ticksPerQuarter, music->staves);
        ShapeNotes(p, placed, music->ticksPerQuarter, music->staves);
        GatherPlays(p, placed, tick, music);
        GatherFermatas(p, placed, score.flow, marks);
    }
    if (tick.tooLong()) {
        *error = "note times beyond what the importer can count";
        return false;
    }
    for (size_t s = 0; s < music->staves.size(); ++s) {
        StaffMusic& staff = music->staves[s];
        std::stable_sort(staff.notes.begin(), staff.notes.end(),
                         [](const ScoreNote& a, const ScoreNote& b) { return a.onset < b.onset; });
        std::stable_sort(dynamics[s].begin(), dynamics[s].end(),
                         [](const DynamicEvent& a, const DynamicEvent& b) { return a.tick < b.tick; });
        ApplyDynamics(dynamics[s], staff);
        ShadeStaff(std::move(wedges[s]), dynamics[s], staff);
    }
    std::stable_sort(music->controls.begin(), music->controls.end(),
                     [](const StaffControl& a, const StaffControl& b) { return a.tick < b.tick; });
    SortNotePlays(music);
    music->tempos = TempoMap(marks.written);
    music->playedTempos = PlayedTempos(std::move(marks), score.flow, *music);
    music->flow = score.flow;
    return true;
}

}  // namespace testbed
