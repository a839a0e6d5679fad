// A long play is laid out in rows as a score is in systems, each at most as wide as the widest
// picture, and the rows together at most as tall as the tallest: only when they would not fit are
// there fewer pixels a second, so a 16th stays wider than a pixel for as long as that can be.
#include "listen/piano_roll_layout.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "score/named_files.h"

namespace testbed {

namespace {

const int kMargin = 8;
const int kGutter = 40;  // the key names and the levels' names, left of the music
const int kRightRoom = 24;
const int kNarrowestPicture = 560;
const int kLegendRowPixels = 16;
const int kLegendRows = 8;
const int kTempoPixels = 40;
const int kLevelPixels = 48;
const int kRowGap = 14;      // between one row's time axis and the next row's numbers
const int kFewestKeys = 25;  // two octaves, so that a tune of a few notes still reads as a keyboard
const int kKeyRoom = 2;      // keys shown beyond the highest and the lowest played
const int kRowRoom = kRollWidestPicture - kMargin - kGutter - kRightRoom;  // pixels of music a row holds
const int kScaleTries = 40;  // each 5% fewer pixels a second, before rows are cut by time alone

// The plan's staves as the score names them, instrument and staff, when the file is the plan's;
// else the file's own track names (in the system's code page, as the document keeps its names).
std::vector<std::wstring> StaffNames(const MidiOutline& file, const PlayPlan& plan) {
    std::vector<std::wstring> names;
    if (plan.staves.size() != file.staves.size()) {
        for (const std::string& name : file.staves) names.push_back(WideFromAnsi(name));
        return names;
    }
    for (const StaffMusic* staff : plan.staves) {
        std::wstring name = staff->instrument.empty() ? WideFromAnsi(staff->name) : WideFromUtf8(staff->instrument);
        if (staff->partStaves > 1 && !staff->instrument.empty()) name += L", staff " + std::to_wstring(staff->staffOfPart);
        names.push_back(name);
    }
    return names;
}

// Where each row starts, in seconds, at a scale: a row ends at the last measure start in its
// second half, or where it is full. None when the play takes more than `most` rows.
std::vector<double> RowStarts(const std::vector<double>& places, double duration, double perSecond, bool byMeasures,
                              size_t most) {
    std::vector<double> starts = {0};
    double span = kRowRoom / perSecond;
    while (starts.back() + span < duration) {
        if (starts.size() >= most) return {};
        double from = starts.back(), next = from + span;
        auto last = std::upper_bound(places.begin(), places.end(), next);
        if (byMeasures && last != places.begin() && *(last - 1) > from + span / 2) next = *(last - 1);
        starts.push_back(next);
    }
    return starts;
}

// The keys played with room around them, at least two octaves.
void Keys(const MidiOutline& file, RollScale* scale) {
    int low = file.lowKey, high = file.highKey;
    if (low > high) low = high = 60;
    low = std::max(0, low - kKeyRoom), high = std::min(127, high + kKeyRoom);
    while (high - low + 1 < kFewestKeys) {
        if (high < 127) ++high;
        if (high - low + 1 < kFewestKeys && low > 0) --low;
    }
    scale->highKey = high, scale->lowKey = low;
}

// A row's parts, from its top: the numbers, the tempo strip, the keys, the strikes, the axis.
void RowParts(int top, RollLayout* layout) {
    RollScale& scale = layout->scale;
    scale.measuresTop = top;
    scale.tempoTop = top + kRollMeasureRowPixels + 2;
    scale.tempoHeight = kTempoPixels;
    scale.keysTop = scale.tempoTop + kTempoPixels + 4;
    layout->keysBottom = scale.KeyY(scale.lowKey - 1);
    scale.levelsTop = layout->keysBottom + 4;
    scale.levelsHeight = kLevelPixels;
    scale.rowPitch = scale.levelsTop + kLevelPixels + 2 + kRollAxisPixels + kRowGap - top;
}

// As many pixels a second as the rows fit in the picture: the full scale, or less, the rows by
// measures while they can be, else by time alone (which fills them all).
void Scale(const std::vector<double>& places, int top, RollLayout* layout) {
    RollScale& scale = layout->scale;
    size_t most = static_cast<size_t>(std::max(1, (kRollTallestPicture - kMargin - top + kRowGap) / scale.rowPitch));
    double perSecond = std::min<double>(kRollPixelsPerSecond, most * kRowRoom / layout->duration);
    scale.rowStarts = RowStarts(places, layout->duration, perSecond, true, most);
    for (int tries = 1; tries < kScaleTries && scale.rowStarts.empty(); ++tries) {
        perSecond *= 0.95;
        scale.rowStarts = RowStarts(places, layout->duration, perSecond, true, most);
    }
    if (scale.rowStarts.empty()) {
        perSecond = 0.999 * most * kRowRoom / layout->duration;  // a hair under, against rounding
        scale.rowStarts = RowStarts(places, layout->duration, perSecond, false, most);
    }
    scale.pixelsPerSecond = perSecond;
    int widest = 0;
    for (int row = 0; row < layout->Rows(); ++row) widest = std::max(widest, layout->Right(row));
    layout->width = std::max(std::min(widest + kRightRoom, kRollWidestPicture), kNarrowestPicture);
    layout->height = top + layout->Rows() * scale.rowPitch - kRowGap + kMargin;
}

}  // namespace

// ---- the scale -----------------------------------------------------------------------------------

int RollScale::Row(double seconds) const {
    auto after = std::upper_bound(rowStarts.begin(), rowStarts.end(), seconds);
    return after == rowStarts.begin() ? 0 : static_cast<int>(after - rowStarts.begin()) - 1;
}

int RollScale::X(double seconds) const {
    double from = rowStarts.empty() ? 0 : rowStarts[Row(seconds)];
    return timeLeft + static_cast<int>(std::floor((seconds - from) * pixelsPerSecond + 0.5));
}

int RollScale::KeyY(int key, int row) const { return keysTop + row * rowPitch + (highKey - key) * kRollKeyPixels; }

int RollScale::TempoY(double perMinute, int row) const {
    int inner = tempoHeight - 14, top = tempoTop + row * rowPitch + 7;
    if (fastest - slowest < 0.01) return top + inner / 2;
    return top + static_cast<int>(std::floor((fastest - perMinute) / (fastest - slowest) * inner + 0.5));
}

int RollScale::LevelY(int velocity, int row) const {
    int v = std::max(0, std::min(127, velocity));
    return levelsTop + row * rowPitch + levelsHeight - static_cast<int>(std::floor(v * levelsHeight / 127.0 + 0.5));
}

double RollLayout::RowEnd(int row) const { return row + 1 < Rows() ? scale.rowStarts[row + 1] : duration; }

int RollLayout::Right(int row) const {
    return scale.timeLeft +
           static_cast<int>(std::ceil((RowEnd(row) - scale.rowStarts[row]) * scale.pixelsPerSecond - 1e-9)) + 1;
}

bool LabelRow::Claim(int x0, int x1) {
    if (x0 < 0 || x1 > static_cast<int>(taken_.size())) return false;
    for (int x = x0; x < x1; ++x)
        if (taken_[x]) return false;
    std::fill(taken_.begin() + x0, taken_.begin() + x1, true);
    return true;
}

int Legend(RollCanvas& canvas, const std::vector<std::wstring>& staves, bool draw, int top) {
    const int right = canvas.Width() - kMargin;
    int x = kMargin, row = 0;
    auto More = [&](size_t left) { return L"and " + std::to_wstring(left) + L" more staves"; };
    for (size_t s = 0; s < staves.size(); ++s) {
        int width = 16 + canvas.TextWidth(staves[s], kRollTextFont) + 14;
        if (x > kMargin && x + width > right) {
            if (row + 1 == kLegendRows) {
                if (draw) canvas.Text(x, top + row * kLegendRowPixels + 1, More(staves.size() - s), kRollTextFont, kRollFaintLabel);
                break;
            }
            x = kMargin;
            ++row;
        }
        size_t after = staves.size() - s - 1;
        if (row + 1 == kLegendRows && after > 0 && x + width + canvas.TextWidth(More(after), kRollTextFont) > right) {
            if (draw) canvas.Text(x, top + row * kLegendRowPixels + 1, More(after + 1), kRollTextFont, kRollFaintLabel);
            break;
        }
        if (draw) {
            int y = top + row * kLegendRowPixels;
            canvas.Box(x, y + 3, x + 12, y + 13, StaffColour(s));
            canvas.Text(x + 16, y + 1, staves[s], kRollTextFont, kRollLabel);
        }
        x += width;
    }
    return (row + 1) * kLegendRowPixels;
}

bool LayOut(const MidiOutline& file, const PlayPlan& plan, const std::vector<double>& placeSeconds,
            const MidiClock& clock, RollLayout* layout, std::string* error) {
    layout->endTick = file.end;
    layout->duration = std::max({1.0, clock.Seconds(file.end), placeSeconds.empty() ? 0.0 : placeSeconds.back()});
    layout->staves = StaffNames(file, plan);
    RollScale& scale = layout->scale;
    scale.timeLeft = kMargin + kGutter;
    Keys(file, &scale);
    layout->tempos = file.tempos;
    if (layout->tempos.empty() || layout->tempos.front().tick > 0)
        layout->tempos.insert(layout->tempos.begin(), TempoPoint{0, kMidiDefaultMicroseconds});
    scale.slowest = 1e9, scale.fastest = 0;
    for (const TempoPoint& t : layout->tempos) {
        if (t.tick > layout->endTick) break;
        scale.slowest = std::min(scale.slowest, QuartersAMinute(t));
        scale.fastest = std::max(scale.fastest, QuartersAMinute(t));
    }
    // The legend's height depends on the words' widths and the picture's, and the rows that fit
    // on the legend's height: measured at the widest, then at each narrower width the rows take,
    // the picture kept as wide as the legend was measured at.
    int measured = kRollWidestPicture;
    for (int tries = 1;; ++tries) {
        RollCanvas measuring(measured, 1);
        if (!measuring.Ready()) {
            *error = "no picture can be made (Windows error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        int top = kRollLegendTop + Legend(measuring, layout->staves, false, 0) + 4;
        RowParts(top, layout);
        Scale(placeSeconds, top, layout);
        if (layout->width >= measured || tries == 4) break;
        measured = layout->width;
    }
    layout->width = std::max(layout->width, measured);
    return true;
}

std::vector<Place> PlaceMeasures(RollCanvas& canvas, const PlayPlan& plan, const std::vector<double>& placeSeconds,
                                 const RollLayout& layout) {
    std::vector<Place> places;
    const std::vector<int16_t>& order = plan.order;
    for (size_t i = 0; i < order.size() && i < placeSeconds.size(); ++i) {
        size_t m = static_cast<size_t>(order[i]);
        std::wstring number = m >= 1 && m <= plan.measureNumbers.size() ? WideFromUtf8(plan.measureNumbers[m - 1])
                                                                       : std::to_wstring(m);
        places.push_back(Place{layout.scale.X(placeSeconds[i]), layout.scale.Row(placeSeconds[i]),
                               i > 0 && order[i] != order[i - 1] + 1, false, number, 0});
    }
    std::vector<LabelRow> numbers(static_cast<size_t>(layout.Rows()), LabelRow(layout.width));
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < places.size(); ++i) {
            Place& place = places[i];
            bool first = i == 0 || places[i - 1].row != place.row;
            if ((place.jump || first) != (pass == 0)) continue;
            place.right = place.x + 3 + canvas.TextWidth(place.number, kRollTextFont) + 3;
            place.numbered = numbers[place.row].Claim(place.x, place.right);
        }
    return places;
}

}  // namespace testbed
