// The tempo as played is the written one times a share from the changes of pace, divided under a
// fermata; it changes only where one of them does.
#include "listen/tempo_map.h"

#include <algorithm>
#include <map>

#include "listen/play_marks.h"

namespace testbed {

namespace {

const double kDefaultTempo = 120;

// The written tempo in force at a tick.
double TempoAt(const std::vector<TempoChange>& base, int32_t t) {
    auto after = std::upper_bound(base.begin(), base.end(), t,
                                  [](int32_t tick, const TempoChange& c) { return tick < c.tick; });
    return after == base.begin() ? base.front().perMinute : (after - 1)->perMinute;
}

// The share of the tempo from a tick on: rit. and rall. slow down (accel. speeds up) a step each
// quarter to the next tempo mark, reaching its tempo (or a share of the tempo, before "a tempo" or
// nothing), and "a tempo" or a new tempo ends the change of pace.
std::map<int32_t, double> PaceShares(std::vector<PaceMark> paces, const std::vector<TempoChange>& base,
                                     int ticksPerQuarter) {
    std::stable_sort(paces.begin(), paces.end(), [](const PaceMark& a, const PaceMark& b) { return a.tick < b.tick; });
    std::map<int32_t, double> pace;
    for (size_t i = 0; i < paces.size(); ++i) {
        int32_t from = paces[i].tick;
        if (paces[i].kind != TempoKind::kSlower && paces[i].kind != TempoKind::kFaster) {
            pace[from] = 1;
            continue;
        }
        bool slower = paces[i].kind == TempoKind::kSlower;
        double goal = Amount(slower ? Taste::kSlowerTo : Taste::kFasterTo);
        int32_t to = from + static_cast<int32_t>(Amount(Taste::kPaceQuarters) * ticksPerQuarter);
        for (size_t j = i + 1; j < paces.size(); ++j)
            if (paces[j].tick > from) {
                to = paces[j].tick;
                double ratio = paces[j].perMinute > 0 ? paces[j].perMinute / TempoAt(base, from) : 0;
                if (ratio > 0 && (slower ? ratio < 1 : ratio > 1)) goal = ratio;
                break;
            }
        int32_t steps = std::min<int32_t>(32, std::max<int32_t>(1, (to - from) / std::max(1, ticksPerQuarter)));
        for (int32_t k = 0; k < steps; ++k)
            pace[from + static_cast<int32_t>(static_cast<int64_t>(to - from) * k / steps)] =
                1 + (goal - 1) * (k + 1) / steps;
    }
    return pace;
}

}  // namespace

// Parts in score order: where two give a tempo at the same place, the upper one wins. A mark
// anywhere in the first measure is the tempo the piece starts in.
std::vector<TempoChange> TempoMap(std::vector<TempoMark> tempos) {
    std::stable_sort(tempos.begin(), tempos.end(), [](const TempoMark& a, const TempoMark& b) { return a.tick < b.tick; });
    if (!tempos.empty() && tempos.front().tick > 0 && tempos.front().measure == 1) tempos.front().tick = 0;
    std::vector<TempoChange> map(1, TempoChange{0, kDefaultTempo});
    int32_t lastTick = -1;
    for (const TempoMark& t : tempos) {
        if (t.tick == lastTick) continue;
        lastTick = t.tick;
        if (t.tick == 0) map.front().perMinute = t.perMinute;
        else if (t.perMinute != map.back().perMinute) map.push_back(TempoChange{t.tick, t.perMinute});
    }
    return map;
}

// The marks and the tempos written only as words, at the pace of the changes; under a fermata the
// beat stretches, so that what follows starts as much later.
std::vector<TempoChange> PlayedTempoMap(std::vector<TempoMark> marks, std::vector<PaceMark> paces,
                                        const std::vector<HeldBeat>& fermatas, int ticksPerQuarter) {
    std::vector<TempoChange> base = TempoMap(std::move(marks));
    std::map<int32_t, double> pace = PaceShares(std::move(paces), base, ticksPerQuarter);
    auto PaceAt = [&](int32_t t) {
        auto after = pace.upper_bound(t);
        return after == pace.begin() ? 1.0 : std::prev(after)->second;
    };
    std::vector<int32_t> ticks;
    for (const TempoChange& c : base) ticks.push_back(c.tick);
    for (const auto& p : pace) ticks.push_back(p.first);
    for (const HeldBeat& f : fermatas) {
        ticks.push_back(f.from);
        ticks.push_back(f.to);
    }
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    std::vector<TempoChange> played;
    for (int32_t t : ticks) {
        double tempo = TempoAt(base, t) * PaceAt(t);
        for (const HeldBeat& f : fermatas)
            if (f.from <= t && t < f.to) {
                tempo /= Amount(Taste::kFermata);
                break;
            }
        if (played.empty() || tempo != played.back().perMinute) played.push_back(TempoChange{t, tempo});
    }
    if (played.empty() || played.front().tick != 0) played.insert(played.begin(), TempoChange{0, TempoAt(base, 0)});
    return played;
}

}  // namespace testbed
