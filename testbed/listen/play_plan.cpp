// A play's measures are laid end to end in the order they are played, each as long as the score
// has it; the tempo track restates the tempo in force at every place, since the measure before it
// in the play need not be the one before it in the score.
#include "listen/play_plan.h"

#include <algorithm>
#include <cmath>

#include "listen/play_order.h"

namespace testbed {

namespace {

const int kPlayedTicksPerQuarter = 480;  // a play with its marks is written this fine (or finer), if it fits

uint32_t Microseconds(double perMinute) {
    double value = perMinute > 0 ? std::floor(60000000.0 / perMinute + 0.5) : kMidiDefaultMicroseconds;
    return static_cast<uint32_t>(std::max(1.0, std::min(16777215.0, value)));
}

// The first tempo change after a tick of the score.
std::vector<TempoChange>::const_iterator ChangeAfter(const std::vector<TempoChange>& tempos, int32_t tick) {
    return std::upper_bound(tempos.begin(), tempos.end(), tick,
                            [](int32_t t, const TempoChange& change) { return t < change.tick; });
}

bool InTheMusic(const ScoreMusic& music, const PlayDescription& play, PlayPlan* plan, std::string* error) {
    int measures = static_cast<int>(music.measureStart.size()) - 1;
    if (play.first < 1 || play.last < play.first || play.last > measures) {
        *error = "measures " + std::to_string(play.first) + "-" + std::to_string(play.last) + " are not in the score";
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
    return true;
}

// Seconds each measure lasts at these tempos, by measure from 1, as the file's clock counts them.
std::vector<double> MeasureSeconds(const ScoreMusic& music, const std::vector<TempoChange>& tempos) {
    const std::vector<int32_t>& bar = music.measureStart;
    std::vector<double> seconds(bar.size(), 0.0);
    size_t c = 0;
    for (size_t m = 1; m < bar.size(); ++m)
        for (int64_t at = bar[m - 1]; at < bar[m];) {
            while (c + 1 < tempos.size() && tempos[c + 1].tick <= at) ++c;
            int64_t next = c + 1 < tempos.size() ? std::min<int64_t>(bar[m], tempos[c + 1].tick) : bar[m];
            uint32_t us = Microseconds(tempos.empty() ? 120 : tempos[c].perMinute);
            seconds[m] += (next - at) * (us / 1e6) / music.ticksPerQuarter;
            at = next;
        }
    return seconds;
}

// The measures of the play in order, as long as the longest play lasts; *stopped when it went on.
void OrderMeasures(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options,
                   const std::vector<double>& seconds, PlayPlan* plan, bool* stopped) {
    double total = 0;
    size_t count = 0;
    auto more = [&](int16_t m) {
        if (total >= kLongestPlayHours * 3600.0 || count >= kMostPlayedMeasures) return !(*stopped = true);
        total += seconds[m];
        ++count;
        return true;
    };
    int16_t measures = static_cast<int16_t>(music.measureStart.size() - 1);
    if (options.repeats) plan->order = PlayedOrder(music.flow, measures, play.first, play.last, more);
    if (plan->order.empty())
        for (int m = play.first; m <= play.last && more(static_cast<int16_t>(m)); ++m)
            plan->order.push_back(static_cast<int16_t>(m));
}

// The places of the order end to end, in the file's ticks: as played, finer ticks while the file
// can still count the play twice over (room for notes held past its end).
void PlaceMeasures(const ScoreMusic& music, const MidiOptions& options, PlayPlan* plan) {
    int64_t length = 0;
    for (int16_t m : plan->order) {
        plan->starts.push_back(length);
        length += music.measureStart[m] - music.measureStart[m - 1];
    }
    plan->starts.push_back(length);
    if (!options.literal) {
        int64_t room = kLongestMidiTime / std::max<int64_t>(1, 2 * length);
        plan->scale = static_cast<int>(
            std::max<int64_t>(1, std::min<int64_t>(kPlayedTicksPerQuarter / music.ticksPerQuarter, room)));
    }
    for (int64_t& at : plan->starts) at *= plan->scale;
    plan->ticksPerQuarter = music.ticksPerQuarter * plan->scale;
}

// The tempo in force where each place starts, and every change inside it; a change to the tempo
// already in force is left out.
void PlaceTempos(const ScoreMusic& music, const std::vector<TempoChange>& tempos, PlayPlan* plan) {
    std::vector<TempoPoint>& points = plan->tempos;
    auto Set = [&](int64_t at, double perMinute) {
        uint32_t us = Microseconds(perMinute);
        if (points.empty() ? us == 0 : us == points.back().microseconds) return;
        points.push_back(TempoPoint{at, us});
    };
    for (size_t i = 0; i < plan->order.size(); ++i) {
        int32_t from = music.measureStart[plan->order[i] - 1], to = music.measureStart[plan->order[i]];
        auto change = ChangeAfter(tempos, from);
        Set(plan->starts[i], change == tempos.begin() ? 120 : (change - 1)->perMinute);
        for (; change != tempos.end() && change->tick < to; ++change)
            Set(plan->starts[i] + static_cast<int64_t>(change->tick - from) * plan->scale, change->perMinute);
    }
}

// A play that goes on past the longest written stops there: at the longest time, inside the
// measure that reaches it, or after the most measures; it says where and why.
void CutAtTheLongest(bool stopped, PlayPlan* plan) {
    const double longest = kLongestPlayHours * 3600.0;
    MidiClock clock = plan->Clock();
    int64_t cut = plan->length();
    bool late = clock.Seconds(cut) > longest;
    if (!late && !stopped) return;
    for (int64_t low = 0; late && low < cut;) {  // the first tick the clock reaches the longest time at
        int64_t mid = low + (cut - low) / 2;
        if (clock.Seconds(mid) >= longest) cut = mid;
        else low = mid + 1;
    }
    size_t place = static_cast<size_t>(std::upper_bound(plan->starts.begin(), plan->starts.end() - 1, cut) -
                                       plan->starts.begin()) - 1;
    plan->order.resize(place + 1);
    plan->starts.resize(place + 2);
    plan->starts.back() = cut;
    while (plan->tempos.size() > 1 && plan->tempos.back().tick >= cut) plan->tempos.pop_back();
    plan->cutAt = cut;
    std::string measure = std::to_string(plan->order.back()), at = " (place " + std::to_string(place + 1) + " of the play)";
    if (plan->order.size() >= kMostPlayedMeasures && !late)
        plan->cut = "the play stops after " + std::to_string(kMostPlayedMeasures) + " measures, at the end of measure " +
                    measure + ", the most a play is written for; the rest is left out";
    else
        plan->cut = "the play stops " + std::to_string(kLongestPlayHours) + " hours in, " +
                    (late ? "in measure " : "at the end of measure ") + measure + at +
                    ", the longest a play is written for; the rest is left out";
}

}  // namespace

bool PlanPlay(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options, PlayPlan* plan,
              std::string* error) {
    *plan = PlayPlan();
    plan->literal = options.literal;
    if (!InTheMusic(music, play, plan, error)) return false;
    const std::vector<TempoChange>& tempos = options.literal ? music.tempos : music.playedTempos;
    bool stopped = false;
    OrderMeasures(music, play, options, MeasureSeconds(music, tempos), plan, &stopped);
    PlaceMeasures(music, options, plan);
    plan->measureNumbers = music.measureNumbers;
    PlaceTempos(music, tempos, plan);
    CutAtTheLongest(stopped, plan);
    MidiClock clock = plan->Clock();
    for (int64_t tick : plan->starts) plan->startSeconds.push_back(clock.Seconds(tick));
    return true;
}

}  // namespace testbed
