// Ticks per quarter are the smallest count every <divisions> of the file divides, so that no note
// is rounded while a MIDI header can carry it; a measure lasts as long as its longest part, so
// every staff starts it together.
#include "score/music_timing.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace testbed {

namespace {

const int kMostTicksPerQuarter = 32767;  // what a MIDI file header can carry
const int kDefaultTicksPerQuarter = 960;

long long Gcd(long long a, long long b) {
    while (b != 0) {
        long long t = a % b;
        a = b;
        b = t;
    }
    return a;
}

}  // namespace

bool BuildMusic(const RawScore& score, const std::vector<size_t>& order, const std::vector<int16_t>& firstStaff,
                const std::vector<std::vector<int>>& layerOfNote, int16_t measures, const Document& doc,
                ScoreMusic* music, std::string* error) {
    long long ticks = 1;
    for (long long d : score.divisionsSeen) {
        ticks = ticks / Gcd(ticks, d) * d;
        if (ticks > kMostTicksPerQuarter) break;
    }
    if (ticks > kMostTicksPerQuarter || score.divisionsSeen.empty()) ticks = kDefaultTicksPerQuarter;
    music->ticksPerQuarter = static_cast<int>(ticks);
    music->tempo = score.tempo > 0 ? score.tempo : 120;

    bool tooLong = false;
    auto Tick = [&](double quarters) {
        double t = std::floor(quarters * static_cast<double>(ticks) + 0.5);
        if (!(t >= 0 && t <= 2147483647.0)) {  // also a time that is not a number at all
            tooLong = true;
            return static_cast<int32_t>(0);
        }
        return static_cast<int32_t>(t);
    };

    // Parts keep their own count of time, and exported files do not always agree on how long a
    // measure is; each measure lasts as long as its longest part, and every part starts it together.
    std::vector<double> length(static_cast<size_t>(measures), 0.0);
    for (size_t p : order) {
        const RawPart& part = score.parts[p];
        for (size_t m = 0; m < part.measureStart.size(); ++m) {
            double end = m + 1 < part.measureStart.size() ? part.measureStart[m + 1] : part.end;
            length[m] = std::max(length[m], end - part.measureStart[m]);
        }
    }
    std::vector<double> start(static_cast<size_t>(measures) + 1, 0.0);
    for (size_t m = 0; m < length.size(); ++m) start[m + 1] = start[m] + length[m];
    music->measureStart.clear();
    for (double q : start) music->measureStart.push_back(Tick(q));

    music->staves.clear();
    for (const Staff& staff : doc.staves) music->staves.push_back(StaffMusic{staff.name, -1, -1, {}});
    for (size_t k = 0; k < order.size(); ++k) {
        const RawPart& part = score.parts[order[k]];
        for (int s = 0; s < part.staves; ++s) {
            music->staves[firstStaff[k] - 1 + s].program = part.program;
            music->staves[firstStaff[k] - 1 + s].channel = part.channel;
        }
        // Open ties per staff: (voice, key) -> the note that started them.
        std::map<std::pair<int, std::pair<std::wstring, int>>, size_t> ties;
        for (size_t i = 0; i < part.notes.size(); ++i) {
            const RawNote& raw = part.notes[i];
            if (raw.rest || raw.pitch < 0) continue;
            int staff = std::min(raw.partStaff, part.staves);
            StaffMusic& target = music->staves[firstStaff[k] - 1 + staff - 1];
            double at = start[raw.measure - 1] + (raw.onset - part.measureStart[raw.measure - 1]);
            int32_t onset = Tick(at), end = Tick(at + raw.length);
            if (raw.tieStop && !raw.grace) {
                auto head = ties.find({staff, {raw.voice, raw.pitch}});
                if (head == ties.end()) {  // ties across voices happen in exported files
                    for (auto it = ties.begin(); it != ties.end(); ++it)
                        if (it->first.first == staff && it->first.second.second == raw.pitch) head = it;
                }
                if (head != ties.end()) {
                    ScoreNote& joined = target.notes[head->second];
                    joined.duration = std::max(joined.duration, end - joined.onset);
                    size_t index = head->second;
                    ties.erase(head);
                    if (raw.tieStart) ties[{staff, {raw.voice, raw.pitch}}] = index;
                    continue;
                }
            }
            ScoreNote note;
            note.measure = static_cast<int16_t>(raw.measure);
            note.onset = onset;
            note.duration = end - onset;
            note.pitch = static_cast<uint8_t>(raw.pitch);
            note.layer = layerOfNote[k][i];
            note.grace = raw.grace;
            note.cue = raw.cue;
            target.notes.push_back(note);
            if (raw.tieStart && !raw.grace) ties[{staff, {raw.voice, raw.pitch}}] = target.notes.size() - 1;
        }
    }
    if (tooLong) {
        *error = "note times beyond what the importer can count";
        return false;
    }
    for (StaffMusic& staff : music->staves)
        std::stable_sort(staff.notes.begin(), staff.notes.end(),
                         [](const ScoreNote& a, const ScoreNote& b) { return a.onset < b.onset; });
    return true;
}

}  // namespace testbed
