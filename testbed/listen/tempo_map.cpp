// The tempo as played is the written one times a share from the changes of pace, divided under a
// fermata; it changes only where one of them does.
#include "listen/tempo_map.h"

#include <algorithm>
#include <cmath>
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

bool IsChange(const PaceMark& p) { return p.kind == TempoKind::kSlower || p.kind == TempoKind::kFaster; }

// The row's count of barlines after a tick (the last one at most); the tick itself past the end.
int32_t BarlinesOn(const Barlines& barlines, int32_t from) {
    const std::vector<int32_t>& all = barlines.all;
    auto next = std::upper_bound(all.begin(), all.end(), from);
    if (next == all.end()) return from;
    ptrdiff_t on = std::max(1L, std::lround(Amount(Taste::kPaceBarlines))) - 1;
    return *(next + std::min<ptrdiff_t>(on, all.end() - next - 1));
}

// Where a change of pace has arrived: where its dashes stop, else the row's barlines on, or sooner
// at a double bar, where a phrase ends.
int32_t SpanEnd(const PaceMark& p, const Barlines& barlines) {
    if (p.until > p.tick) return p.until;
    int32_t end = std::max(p.tick + 1, BarlinesOn(barlines, p.tick));
    auto phrase = std::upper_bound(barlines.doubles.begin(), barlines.doubles.end(), p.tick);
    return phrase != barlines.doubles.end() ? std::min(end, *phrase) : end;
}

// The span of the change of pace paces[i] and the share of the tempo it arrives at: the row's share
// of the one it starts from, or the tempo of the mark it leads to, in its way, within as many
// barlines again after its span. A tempo, "a tempo" or another change within it ends the span there.
struct Span {
    int32_t to;
    double goal;
};
Span ChangeSpan(const std::vector<PaceMark>& paces, size_t i, double from, const std::vector<TempoChange>& base,
                const Barlines& barlines) {
    const PaceMark& p = paces[i];
    bool slower = p.kind == TempoKind::kSlower;
    Span span{SpanEnd(p, barlines), from * Amount(slower ? Taste::kSlowerTo : Taste::kFasterTo)};
    int32_t reach = BarlinesOn(barlines, span.to);
    for (size_t j = i + 1; j < paces.size() && paces[j].tick <= reach; ++j) {
        const PaceMark& q = paces[j];
        if (q.tick == p.tick || (q.kind == p.kind && q.tick < span.to)) continue;
        if (q.perMinute <= 0 && q.tick >= span.to) break;
        span.to = std::min(span.to, q.tick);
        double ratio = q.perMinute > 0 ? q.perMinute / TempoAt(base, p.tick) : 0;
        if (ratio > 0 && (slower ? ratio < from : ratio > from)) span.goal = ratio;
        break;
    }
    return span;
}

// The share of the tempo from a tick on. A rit. or rall. slows (an accel. hurries) a step at a time
// over its span and the tempo stays where it arrived, until "a tempo" or a new tempo; the same
// change written in several parts is one, and a second one goes on from where the first arrived.
std::map<int32_t, double> PaceShares(std::vector<PaceMark> paces, const std::vector<TempoChange>& base,
                                     const Barlines& barlines, int ticksPerQuarter) {
    // At one place, a tempo before the change of pace that starts from it.
    std::stable_sort(paces.begin(), paces.end(), [](const PaceMark& a, const PaceMark& b) {
        return a.tick != b.tick ? a.tick < b.tick : !IsChange(a) && IsChange(b);
    });
    int32_t stepTicks = std::max(1, static_cast<int>(std::lround(Amount(Taste::kPaceQuarters) * ticksPerQuarter)));
    std::map<int32_t, double> pace;
    TempoKind under = TempoKind::kMark;  // the change of pace under way
    int32_t until = -1;                  // where its span ends
    for (size_t i = 0; i < paces.size(); ++i) {
        const PaceMark& p = paces[i];
        if (IsChange(p) && p.kind == under && p.tick < until) continue;
        auto in = pace.upper_bound(p.tick);
        double from = in == pace.begin() ? 1.0 : std::prev(in)->second;
        pace.erase(pace.lower_bound(p.tick), pace.end());  // a change that this mark cuts short
        under = p.kind;
        if (!IsChange(p)) {
            pace[p.tick] = 1;
            continue;
        }
        Span span = ChangeSpan(paces, i, from, base, barlines);
        int32_t length = std::max(1, span.to - p.tick);
        int32_t steps = std::min<int32_t>(32, std::max<int32_t>(1, length / stepTicks));
        for (int32_t k = 0; k < steps; ++k)
            pace[p.tick + static_cast<int32_t>(static_cast<int64_t>(length) * k / steps)] =
                from + (span.goal - from) * (k + 1) / steps;
        until = span.to;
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
                                        const std::vector<HeldBeat>& fermatas, const Barlines& barlines,
                                        int ticksPerQuarter) {
    std::vector<TempoChange> base = TempoMap(std::move(marks));
    std::map<int32_t, double> pace = PaceShares(std::move(paces), base, barlines, ticksPerQuarter);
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
