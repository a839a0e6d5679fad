// What the piano roll draws, row by row, in the order it overlaps: the keys, the measures, the
// notes and their strikes as the MIDI file is read back, then the words. The file is read back
// rather than the notes the writer started from, so that the picture shows what a player of the
// file hears, at the file's own clock; its notes are drawn as they are read, never all held.
#include "listen/piano_roll.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "listen/midi_reader.h"
#include "listen/piano_roll_layout.h"
#include "listen/roll_canvas.h"

namespace testbed {

namespace {

// Thirty-two colours as far apart as the eye tells them (each at least 15 apart in CIEDE2000),
// none pale against the white and the grey rows; the first ten the familiar ones.
const RollColour kPalette[kRollStaffColours] = {
    {31, 119, 180},  {255, 127, 14}, {44, 160, 44},   {148, 103, 189}, {140, 86, 75},  {227, 119, 194}, {127, 127, 127},
    {188, 189, 34},  {23, 190, 207}, {214, 39, 40},   {0, 85, 68},     {102, 85, 0},   {17, 0, 238},    {153, 0, 102},
    {153, 170, 255}, {68, 68, 102},  {255, 136, 136}, {170, 136, 68},  {136, 187, 153}, {34, 102, 0},   {68, 136, 119},
    {238, 0, 119},   {0, 170, 255},  {170, 85, 0},    {34, 85, 102},   {221, 170, 136}, {238, 170, 0},  {85, 85, 68},
    {136, 34, 0},    {153, 119, 136}, {153, 17, 187}, {119, 136, 0},
};
const RollColour kWhite = {255, 255, 255};
const RollColour kBlackKeyRow = {238, 240, 244};
const RollColour kOctaveLine = {205, 209, 216};
const RollColour kMeasureLine = {218, 221, 226};
const RollColour kMeasureTick = {120, 120, 120};
const RollColour kStrip = {246, 246, 246};  // under the tempo line and the strikes

const int kMeasureTickPixels = 4;
const int kStrikePixels = 2;  // a stick's width

// The levels the strikes' strip names, as the score's dynamics strike.
const wchar_t* const kNamedLevels[] = {L"p", L"mf", L"ff"};

// The time axis's step: the first that leaves room for its labels.
const int kAxisSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1200, 1800, 3600, 7200, 18000, 36000, 86400};
const int kAxisLabelRoom = 56;


std::wstring Number(double value) { return std::to_wstring(static_cast<long long>(std::floor(value + 0.5))); }
std::wstring HoursMinutesSeconds(int seconds) {
    auto Two = [](int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); };
    if (seconds < 3600) return std::to_wstring(seconds / 60) + L":" + Two(seconds % 60);
    return std::to_wstring(seconds / 3600) + L":" + Two(seconds / 60 % 60) + L":" + Two(seconds % 60);
}

// ---- the rows' ground ----------------------------------------------------------------------------

// The keys: a row each, the black keys shaded, a line under every C; the strips of the tempo and
// the strikes, with a line at each level named.
void DrawGround(RollCanvas& canvas, const RollLayout& layout, int row) {
    const RollScale& scale = layout.scale;
    int left = scale.timeLeft, right = layout.Right(row);
    for (int key = scale.lowKey; key <= scale.highKey; ++key)
        if (BlackKey(key)) canvas.Box(left, scale.KeyY(key, row), right, scale.KeyY(key, row) + kRollKeyPixels, kBlackKeyRow);
    for (int key = scale.lowKey; key <= scale.highKey; ++key)
        if (key % 12 == 0) canvas.Box(left - 4, scale.KeyY(key - 1, row) - 1, right, scale.KeyY(key - 1, row), kOctaveLine);
    int tempoTop = scale.tempoTop + layout.RowY(row), levelsTop = scale.levelsTop + layout.RowY(row);
    canvas.Box(left, tempoTop, right, tempoTop + scale.tempoHeight, kStrip);
    canvas.Box(left, levelsTop, right, levelsTop + scale.levelsHeight, kStrip);
    for (const wchar_t* level : kNamedLevels) {
        int y = scale.LevelY(DynamicVelocity(level), row);
        canvas.Box(left - 4, y, right, y + 1, kOctaveLine);
    }
}

void DrawMeasureMarks(RollCanvas& canvas, const std::vector<Place>& places, const RollLayout& layout) {
    const RollScale& scale = layout.scale;
    for (const Place& place : places) {
        int top = scale.measuresTop + layout.RowY(place.row), bottom = top + kRollMeasureRowPixels;
        if (place.numbered && !place.jump)
            canvas.Box(place.x, scale.keysTop + layout.RowY(place.row), place.x + 1,
                       layout.keysBottom + layout.RowY(place.row), kMeasureLine);
        canvas.Box(place.x, place.numbered ? top + 1 : bottom - kMeasureTickPixels, place.x + 1, bottom,
                   place.jump ? kJumpColour : kMeasureTick);
        if (place.jump && place.numbered) canvas.Box(place.x, bottom - 2, place.right - 2, bottom, kJumpColour);
    }
}

// ---- the notes -----------------------------------------------------------------------------------

// A note in every row it sounds in, and its strike's stick in the row it starts in; the staves
// past the colours' first round with a white line through.
void DrawNote(RollCanvas& canvas, const RollLayout& layout, const MidiClock& clock, const SoundedNote& n) {
    const RollScale& scale = layout.scale;
    double on = clock.Seconds(n.on), off = clock.Seconds(n.off);
    int first = scale.Row(on), last = std::max(first, scale.Row(off));
    if (last > first && off <= scale.rowStarts[last]) --last;  // ends where the next row starts
    RollColour colour = StaffColour(n.staff);
    for (int row = first; row <= last; ++row) {
        int x0 = row == first ? scale.X(on) : scale.timeLeft, x1 = row == last ? scale.X(off) : layout.Right(row);
        if (row == last && x1 - x0 >= 3) --x1;  // a gap before the next strike of the key
        x1 = std::max(x1, x0 + 1);
        int y = scale.KeyY(n.key, row);
        canvas.Box(x0, y, x1, y + kRollKeyPixels - 1, colour);
        if (n.staff / kRollStaffColours % 2 == 1) canvas.Box(x0, y + 2, x1, y + 3, kWhite);
    }
    int x = scale.X(on), bottom = scale.levelsTop + layout.RowY(first) + scale.levelsHeight;
    canvas.Box(x, scale.LevelY(n.velocity, first), x + kStrikePixels, bottom, colour);
}

// ---- the tempo -----------------------------------------------------------------------------------

// The tempo as a line in each row, in steps where the file changes it; where each step starts,
// the row's first at its left.
struct Step {
    int row, x, y;
    double perMinute;
};

std::vector<Step> TempoSteps(const MidiClock& clock, const RollLayout& layout) {
    const RollScale& scale = layout.scale;
    std::vector<Step> line;
    size_t next = 0;  // the first tempo not yet in force
    double perMinute = QuartersAMinute(layout.tempos.front());
    auto NextAt = [&] {
        bool more = next < layout.tempos.size() && layout.tempos[next].tick <= layout.endTick;
        return more ? clock.Seconds(layout.tempos[next].tick) : HUGE_VAL;
    };
    for (int row = 0; row < layout.Rows(); ++row) {
        while (NextAt() <= scale.rowStarts[row]) perMinute = QuartersAMinute(layout.tempos[next++]);
        line.push_back(Step{row, scale.timeLeft, scale.TempoY(perMinute, row), perMinute});
        for (double at; (at = NextAt()) < (row + 1 < layout.Rows() ? scale.rowStarts[row + 1] : HUGE_VAL);) {
            perMinute = QuartersAMinute(layout.tempos[next++]);
            Step step = {row, scale.X(at), scale.TempoY(perMinute, row), perMinute};
            if (line.back().x == step.x) line.pop_back();  // only the last of one pixel shows
            line.push_back(step);
        }
    }
    return line;
}

void DrawTempoLine(RollCanvas& canvas, const std::vector<Step>& line, const RollLayout& layout) {
    for (size_t i = 0; i < line.size(); ++i) {
        const Step& step = line[i];
        bool more = i + 1 < line.size() && line[i + 1].row == step.row;
        canvas.Box(step.x, step.y - 1, (more ? line[i + 1].x : layout.Right(step.row)) + 1, step.y + 1, kTempoColour);
        if (i > 0 && line[i - 1].row == step.row) {
            int from = line[i - 1].y;
            canvas.Box(step.x, std::min(from, step.y) - 1, step.x + 2, std::max(from, step.y) + 1, kTempoColour);
        }
    }
}

// Each tempo's quarter notes a minute beside its step, where there is room.
void DrawTempoWords(RollCanvas& canvas, const std::vector<Step>& line, const RollLayout& layout) {
    std::vector<LabelRow> words(static_cast<size_t>(layout.Rows()), LabelRow(layout.width));
    for (const Step& step : line) {
        std::wstring text = L"= " + Number(step.perMinute);
        int x = step.x + 4, y = step.y;
        int top = y - (layout.scale.tempoTop + layout.RowY(step.row)) >= 15 ? y - 14 : y + 3;
        if (!words[step.row].Claim(x - 4, x + kQuarterNoteWidth + 3 + canvas.TextWidth(text, kRollSmallFont) + 6))
            continue;
        canvas.QuarterNote(x, top, kRollLabel);
        canvas.Text(x + kQuarterNoteWidth + 3, top - 1, text, kRollSmallFont, kRollLabel);
    }
}

// ---- the words -----------------------------------------------------------------------------------

// The Cs and the strikes' levels named; the time along the foot.
void DrawRowWords(RollCanvas& canvas, const RollLayout& layout, int row) {
    const RollScale& scale = layout.scale;
    auto Left = [&](const std::wstring& name, int middle) {
        canvas.Text(scale.timeLeft - 6 - canvas.TextWidth(name, kRollSmallFont), middle - 7, name, kRollSmallFont,
                    kRollFaintLabel);
    };
    for (int key = scale.lowKey; key <= scale.highKey; ++key)
        if (key % 12 == 0) Left(L"C" + std::to_wstring(key / 12 - 1), scale.KeyY(key, row) + kRollKeyPixels / 2);
    for (const wchar_t* level : kNamedLevels) Left(level, scale.LevelY(DynamicVelocity(level), row));
    int step = kAxisSteps[0];
    for (int s : kAxisSteps)
        if ((step = s) * scale.pixelsPerSecond >= kAxisLabelRoom) break;
    int foot = scale.levelsTop + layout.RowY(row) + scale.levelsHeight + 2;
    double from = scale.rowStarts[row], to = layout.RowEnd(row);
    for (double s = std::ceil(from / step - 1e-9) * step; s < to + (row + 1 == layout.Rows() ? 1e-9 : 0); s += step) {
        int x = scale.timeLeft + static_cast<int>(std::floor((s - from) * scale.pixelsPerSecond + 0.5));
        canvas.Box(x, foot, x + 1, foot + 4, kMeasureTick);
        canvas.Text(x + 2, foot + 3, HoursMinutesSeconds(static_cast<int>(s)), kRollSmallFont, kRollFaintLabel);
    }
}

// The file's bytes laid out and drawn into *picture.
bool Draw(const MidiSource& source, const PlayPlan& plan, RollPicture* picture, std::string* error) {
    MidiOutline file;
    if (!ReadMidiOutline(source, &file, error)) return false;
    MidiClock clock(file.tempos, file.division);
    std::vector<double> placeSeconds;  // the plan's places, at the file's ticks and by its clock
    for (int64_t tick : plan.starts)
        placeSeconds.push_back(clock.Seconds(plan.ticksPerQuarter > 0 ? tick * file.division / plan.ticksPerQuarter : tick));
    RollLayout layout;
    if (!LayOut(file, plan, placeSeconds, clock, &layout, error)) return false;
    RollCanvas canvas(layout.width, layout.height);
    if (!canvas.Ready()) {
        *error = "no picture of " + std::to_string(layout.width) + " by " + std::to_string(layout.height) +
                 " pixels can be made (not enough memory)";
        return false;
    }
    canvas.Box(0, 0, layout.width, layout.height, kWhite);
    for (int row = 0; row < layout.Rows(); ++row) DrawGround(canvas, layout, row);
    std::vector<Place> places = PlaceMeasures(canvas, plan, placeSeconds, layout);
    DrawMeasureMarks(canvas, places, layout);
    auto Take = [&](const SoundedNote& n) { DrawNote(canvas, layout, clock, n); };
    if (!ForEachSoundedNote(source, file, Take, error)) return false;
    for (const Place& place : places)
        if (place.jump)
            canvas.Dashes(place.x, layout.scale.tempoTop + layout.RowY(place.row), layout.keysBottom + layout.RowY(place.row),
                          kJumpColour);
    std::vector<Step> line = TempoSteps(clock, layout);
    DrawTempoLine(canvas, line, layout);
    // The words last, each where there is room for it.
    Legend(canvas, layout.staves, true, kRollLegendTop);
    for (const Place& place : places)
        if (place.numbered)
            canvas.Text(place.x + 3, layout.scale.measuresTop + layout.RowY(place.row) + 1, place.number, kRollTextFont,
                        kRollLabel);
    DrawTempoWords(canvas, line, layout);
    for (int row = 0; row < layout.Rows(); ++row) DrawRowWords(canvas, layout, row);

    picture->width = layout.width, picture->height = layout.height, picture->scale = layout.scale;
    picture->measureX.clear(), picture->measureRow.clear();
    for (const Place& place : places) picture->measureX.push_back(place.x), picture->measureRow.push_back(place.row);
    canvas.TakePixels(&picture->rgb);
    return true;
}

}  // namespace

RollColour StaffColour(size_t staff) { return kPalette[staff % kRollStaffColours]; }

std::ostream& operator<<(std::ostream& out, const RollColour& c) {
    return out << "rgb(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

RollColour RollPicture::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return RollColour{0, 0, 0};
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return RollColour{p[0], p[1], p[2]};
}

bool DrawPianoRoll(const std::string& midi, const PlayPlan& plan, RollPicture* picture, std::string* error) {
    return Draw(MidiSource(midi), plan, picture, error);
}

bool DrawPlayRoll(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options,
                  const std::string& midiPath, RollPicture* picture, std::string* error) {
    PlayPlan plan;
    if (!PlanPlay(music, play, options, &plan, error)) return false;
    MidiSource source(midiPath.c_str());
    if (!source.Open() || source.Size() == 0) {
        *error = midiPath + ": cannot be read back";
        return false;
    }
    return Draw(source, plan, picture, error);
}

std::string PianoRollPath(const std::string& midiPath) {
    size_t slash = midiPath.find_last_of("/\\"), dot = midiPath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return midiPath + ".png";
    return midiPath.substr(0, dot) + ".png";
}

}  // namespace testbed
