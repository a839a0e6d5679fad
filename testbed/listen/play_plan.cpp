// A play's measures are laid end to end in the order they are played, each as long as the score
// has it; the tempo track restates the tempo in force at every place, since the measure before it
// in the play need not be the one before it in the score.
#include "listen/play_plan.h"

#include <algorithm>
#include <cmath>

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

// The places of the order end to end, in the file's ticks: as played, finer ticks while the file
// can still count the play twice over (room for notes held past its end).
void PlaceMeasures(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options, PlayPlan* plan) {
    if (options.repeats)
        for (int16_t m : music.playedOrder)
            if (m >= play.first && m <= play.last) plan->order.push_back(m);
    if (plan->order.empty())
        for (int m = play.first; m <= play.last; ++m) plan->order.push_back(static_cast<int16_t>(m));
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

}  // namespace

bool PlanPlay(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options, PlayPlan* plan,
              std::string* error) {
    *plan = PlayPlan();
    plan->literal = options.literal;
    if (!InTheMusic(music, play, plan, error)) return false;
    PlaceMeasures(music, play, options, plan);
    plan->measureNumbers = music.measureNumbers;
    PlaceTempos(music, options.literal ? music.tempos : music.playedTempos, plan);
    MidiClock clock = plan->Clock();
    for (int64_t tick : plan->starts) plan->startSeconds.push_back(clock.Seconds(tick));
    return true;
}

}  // namespace testbed
