// A run of grace notes shares the time it takes, so that however many there are, the notes around
// them keep their places and the measure its end.
#include "listen/grace_timing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace testbed {

namespace {

// A chord of one voice, or a grace note's chord.
struct Slot {
    std::vector<size_t> raw;
    bool grace;
};

// The part's notes by staff and voice, as chords in the order they come.
std::map<std::pair<int, std::wstring>, std::vector<Slot>> Voices(const RawPart& part) {
    std::map<std::pair<int, std::wstring>, std::vector<Slot>> voices;
    for (size_t i = 0; i < part.notes.size(); ++i) {
        const RawNote& raw = part.notes[i];
        std::vector<Slot>& slots = voices[{std::min(raw.partStaff, part.staves), raw.voice}];
        if (raw.chord && !slots.empty() && slots.back().grace == raw.grace) slots.back().raw.push_back(i);
        else slots.push_back(Slot{{i}, raw.grace});
    }
    return voices;
}

// The grace notes between a chord (prev, or none) and the chord they lead to (main, or none).
struct GraceRun {
    const Slot* first;  // of k grace chords in a row
    int32_t k;
    const Slot* main;
    const Slot* prev;
};

// Where a run sounds and how long, all of it; before: before the beat, in the note before.
struct GraceTime {
    int32_t start, total;
    bool before, appoggiatura;
};
// Together they last a 32nd each, or half their note at most, unless the file says how much to
// steal; with steal-time-previous, or with no note after them in their measure (a Nachschlag), they
// sound before the beat and shorten the note before them instead.
GraceTime TimeOfGraces(const RawPart& part, const std::vector<Placed>& placed, int ticksPerQuarter,
                       const GraceRun& run) {
    const RawNote& lead = part.notes[run.first->raw[0]];
    int32_t at = placed[run.main ? run.main->raw[0] : run.first->raw[0]].onset;
    int32_t mainLength = run.main ? placed[run.main->raw[0]].length : 0;
    int32_t prevLength = run.prev ? placed[run.prev->raw[0]].length : 0;
    int32_t longest = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, static_cast<int64_t>(run.k) * (ticksPerQuarter / 8)));
    int32_t total = mainLength > 0 ? std::min(longest, mainLength / 2) : longest;
    bool before = false;
    double stealing = lead.stealPrevious > 0 ? std::min(100.0, lead.stealPrevious) / 100 : 0;
    if ((stealing > 0 || !run.main) && prevLength > 0) {
        int32_t stolen = stealing > 0 ? static_cast<int32_t>(std::lround(prevLength * stealing))
                                      : std::min(longest, prevLength / 2);
        before = stolen <= at;
        if (before) total = stolen;
    } else if (lead.stealFollowing > 0 && mainLength > 0) {
        total = static_cast<int32_t>(std::lround(mainLength * std::min(100.0, lead.stealFollowing) / 100));
    }
    // As played, one grace note written plainly before its note takes a share of it.
    bool appoggiatura = run.k == 1 && run.main && !before && !lead.slash && lead.stealPrevious < 0 &&
                        lead.stealFollowing < 0 && !placed[run.main->raw[0]].continuation;
    return GraceTime{before ? at - total : at, total, before, appoggiatura};
}

// The grace notes at their time, sharing it (one that gets no tick of it is not heard), and the
// note whose time they take from it shortened.
void PlaceGraceRun(const std::vector<Placed>& placed, const GraceRun& run, const GraceTime& time,
                   std::vector<StaffMusic>& staves) {
    auto Note = [&](size_t raw) -> ScoreNote* {
        const Placed& p = placed[raw];
        return p.staff < 0 ? nullptr : &staves[p.staff].notes[p.note];
    };
    auto Share = [&](int32_t s) { return time.start + static_cast<int32_t>(static_cast<int64_t>(time.total) * s / run.k); };
    for (int32_t s = 0; s < run.k; ++s)
        for (size_t raw : run.first[s].raw)
            if (ScoreNote* note = Note(raw)) {
                note->onset = Share(s);
                note->duration = note->written = Share(s + 1) - Share(s);
                note->appoggiatura = time.appoggiatura;
            }
    int32_t taken = time.total;
    if (time.before) {
        for (size_t raw : run.prev->raw) {
            ScoreNote* note = Note(raw);
            if (note && note->onset < time.start && note->onset + note->duration > time.start) {
                note->duration = time.start - note->onset;
                note->written = std::min(note->written, note->duration);
            }
        }
    } else if (run.main) {
        for (size_t raw : run.main->raw)
            if (ScoreNote* note = Note(raw))
                if (!placed[raw].continuation) {
                    note->leadIn = time.appoggiatura;
                    note->onset += taken;
                    note->duration = std::max<int32_t>(1, note->duration - taken);
                    note->written = std::max<int32_t>(1, note->written - taken);
                }
    }
}

}  // namespace

void PlaceGraces(const RawPart& part, const std::vector<Placed>& placed, int ticksPerQuarter,
                 std::vector<StaffMusic>& staves) {
    for (const auto& voice : Voices(part)) {
        const std::vector<Slot>& slots = voice.second;
        for (size_t j = 0; j < slots.size();) {
            if (!slots[j].grace) {
                ++j;
                continue;
            }
            size_t first = j;
            while (j < slots.size() && slots[j].grace) ++j;
            // The note they lead to is in their measure; after the last one there, they end it.
            bool leads = j < slots.size() && part.notes[slots[j].raw[0]].measure == part.notes[slots[first].raw[0]].measure;
            GraceRun run{&slots[first], static_cast<int32_t>(j - first), leads ? &slots[j] : nullptr,
                         first > 0 ? &slots[first - 1] : nullptr};
            PlaceGraceRun(placed, run, TimeOfGraces(part, placed, ticksPerQuarter, run), staves);
        }
    }
}

}  // namespace testbed
