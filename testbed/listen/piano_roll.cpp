// The piano roll's layout: where the keys, the measures, the tempo, the notes and the words go,
// drawn on the roll's canvas. The MIDI file is read back rather than the notes the writer started
// from, so that the picture shows what a player of the file hears, at the file's own clock.
#include "listen/piano_roll.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "listen/midi_reader.h"
#include "listen/roll_canvas.h"
#include "score/score_import.h"

namespace testbed {

namespace {

const int kMargin = 8;
const int kGutter = 40;  // the key names, left of the music
const int kRightRoom = 24;
const int kNarrowestPicture = 560;
const int kLegendRowPixels = 16;
const int kLegendRows = 8;
const int kMeasureRowPixels = 18;  // the numbers, then a tick for every measure beneath them
const int kMeasureTickPixels = 4;
const int kTempoPixels = 40;
const int kAxisPixels = 18;
const int kFewestKeys = 25;  // two octaves, so that a tune of a few notes still reads as a keyboard
const int kKeyRoom = 2;      // keys shown beyond the highest and the lowest played
const int kLegendTop = 6;

const RollColour kPalette[] = {
    {31, 119, 180}, {255, 127, 14}, {44, 160, 44},  {148, 103, 189}, {140, 86, 75},
    {227, 119, 194}, {127, 127, 127}, {188, 189, 34}, {23, 190, 207},  {214, 39, 40},
};
const RollColour kWhite = {255, 255, 255};
const RollColour kBlackKeyRow = {238, 240, 244};
const RollColour kOctaveLine = {205, 209, 216};
const RollColour kMeasureLine = {218, 221, 226};
const RollColour kMeasureTick = {120, 120, 120};
const RollColour kTempoStrip = {246, 246, 246};
const RollColour kLabel = {60, 60, 60};
const RollColour kFaintLabel = {130, 130, 130};

// The time axis's step: the first that leaves room for its labels.
const int kAxisSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1200, 1800, 3600};
const int kAxisLabelRoom = 56;

// C, C#, D, ... B.
const bool kBlackKeys[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
bool BlackKey(int key) { return kBlackKeys[key % 12]; }

const RollFont kTextFont = {12, FW_NORMAL};
const RollFont kSmallFont = {11, FW_NORMAL};

// Which columns of a row already carry a label, so that labels never overlap: where there is no
// room, the label is left out.
class LabelRow {
public:
    explicit LabelRow(int width) : taken_(static_cast<size_t>(width), false) {}
    bool Claim(int x0, int x1) {
        if (x0 < 0 || x1 > static_cast<int>(taken_.size())) return false;
        for (int x = x0; x < x1; ++x)
            if (taken_[x]) return false;
        std::fill(taken_.begin() + x0, taken_.begin() + x1, true);
        return true;
    }

private:
    std::vector<bool> taken_;
};

std::wstring Wide(const std::string& ansi) {
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0], n);
    return wide;
}
std::wstring Number(double value) { return std::to_wstring(static_cast<long long>(std::floor(value + 0.5))); }
std::wstring MinutesSeconds(int seconds) {
    std::wstring s = std::to_wstring(seconds % 60);
    return std::to_wstring(seconds / 60) + (s.size() < 2 ? L":0" : L":") + s;
}
double PerMinute(const TempoPoint& t) { return 60e6 / t.microseconds; }

// The staves' names with their colours, in rows as wide as the picture; those that find no room
// in the last row are counted there instead. Its height.
int Legend(RollCanvas& canvas, const std::vector<std::string>& staves, bool draw, int top) {
    const int right = canvas.Width() - kMargin;
    int x = kMargin, row = 0;
    auto More = [&](size_t left) {
        if (draw)
            canvas.Text(x, top + row * kLegendRowPixels + 1, L"and " + std::to_wstring(left) + L" more staves",
                        kTextFont, kFaintLabel);
    };
    for (size_t s = 0; s < staves.size(); ++s) {
        std::wstring name = Wide(staves[s]);
        int width = 16 + canvas.TextWidth(name, kTextFont) + 14;
        if (x > kMargin && x + width > right) {
            if (row + 1 == kLegendRows) {
                More(staves.size() - s);
                break;
            }
            x = kMargin;
            ++row;
        }
        size_t after = staves.size() - s - 1;
        if (row + 1 == kLegendRows && after > 0 &&
            x + width + canvas.TextWidth(L"and " + std::to_wstring(after) + L" more staves", kTextFont) > right) {
            More(after + 1);
            break;
        }
        if (draw) {
            int y = top + row * kLegendRowPixels;
            canvas.Box(x, y + 3, x + 12, y + 13, NoteColour(s, 100));
            canvas.Text(x + 16, y + 1, name, kTextFont, kLabel);
        }
        x += width;
    }
    return (row + 1) * kLegendRowPixels;
}

// ---- where things go -----------------------------------------------------------------------------

struct RollLayout {
    RollScale scale;
    int width = 0, height = 0;
    int keysBottom = 0;
    int right = 0;        // of the music, within the picture
    double duration = 0;  // seconds, at least one
    int64_t endTick = 0;
    std::vector<TempoPoint> tempos;  // the file's, from its first tick
};

// The scale of time, as wide as the play asks within the widest picture, and the keys played with
// room around them.
void TimeAndKeys(const MidiContents& music, RollLayout* layout) {
    RollScale& scale = layout->scale;
    scale.timeLeft = kMargin + kGutter;
    scale.pixelsPerSecond = kRollPixelsPerSecond;
    int width = scale.timeLeft + static_cast<int>(std::ceil(layout->duration * kRollPixelsPerSecond)) + kRightRoom;
    if (width > kRollWidestPicture) {
        scale.pixelsPerSecond = (kRollWidestPicture - scale.timeLeft - kRightRoom) / layout->duration;
        width = kRollWidestPicture;
    }
    layout->width = std::max(width, kNarrowestPicture);
    int low = 127, high = 0;
    for (const SoundedNote& n : music.notes) low = std::min<int>(low, n.key), high = std::max<int>(high, n.key);
    if (music.notes.empty()) low = 60, high = 60;
    low = std::max(0, low - kKeyRoom), high = std::min(127, high + kKeyRoom);
    while (high - low + 1 < kFewestKeys) {
        if (high < 127) ++high;
        if (high - low + 1 < kFewestKeys && low > 0) --low;
    }
    scale.highKey = high, scale.lowKey = low;
}

// The rows from the top: the legend, whose height depends on the words' widths (so a first canvas
// measures them), the measure numbers, the tempo strip, the keys and the time axis.
bool LayOut(const MidiContents& music, const std::vector<int64_t>& starts, const MidiClock& clock, RollLayout* layout,
            std::string* error) {
    layout->endTick = std::max<int64_t>(music.end, starts.empty() ? 0 : starts.back());
    layout->duration = std::max(1.0, clock.Seconds(layout->endTick));
    TimeAndKeys(music, layout);
    RollScale& scale = layout->scale;
    layout->tempos = music.tempos;
    if (layout->tempos.empty() || layout->tempos.front().tick > 0)
        layout->tempos.insert(layout->tempos.begin(), TempoPoint{0, kMidiDefaultMicroseconds});
    scale.slowest = 1e9, scale.fastest = 0;
    for (const TempoPoint& t : layout->tempos) {
        if (t.tick > layout->endTick) break;
        scale.slowest = std::min(scale.slowest, PerMinute(t));
        scale.fastest = std::max(scale.fastest, PerMinute(t));
    }
    RollCanvas measuring(layout->width, 1);
    if (!measuring.Ready()) {
        *error = "no picture can be made (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    scale.measuresTop = kLegendTop + Legend(measuring, music.staves, false, 0) + 4;
    scale.tempoTop = scale.measuresTop + kMeasureRowPixels + 2;
    scale.tempoHeight = kTempoPixels;
    scale.keysTop = scale.tempoTop + kTempoPixels + 4;
    layout->keysBottom = scale.KeyY(scale.lowKey - 1);
    layout->height = layout->keysBottom + 2 + kAxisPixels + kMargin;
    layout->right = std::min(layout->width, scale.X(layout->duration) + 1);
    return true;
}

// Each place of the order starts with a tick; a measure that is not the one after the place
// before it (a repeat, an ending, a jump) is marked so that the eye finds it at once, and its
// number is underlined rather than written otherwise, so that a measure reads the same on every
// pass. Numbers go where there is room, the marked ones first, and only a numbered measure has
// its line through the keys, so that a long play is not a thicket of lines.
struct Place {
    int x;
    bool jump, numbered;
    std::wstring number;
    int right;  // of its number's room
};

std::vector<Place> PlaceMeasures(RollCanvas& canvas, const std::vector<int16_t>& order,
                                 const std::vector<int64_t>& starts, const MidiClock& clock, const RollLayout& layout) {
    std::vector<Place> places;
    for (size_t i = 0; i < order.size(); ++i)
        places.push_back(Place{layout.scale.X(clock.Seconds(starts[i])), i > 0 && order[i] != order[i - 1] + 1, false,
                               std::to_wstring(order[i]), 0});
    LabelRow numbers(layout.width);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < places.size(); ++i) {
            Place& place = places[i];
            if ((place.jump || i == 0) != (pass == 0)) continue;
            place.right = place.x + 3 + canvas.TextWidth(place.number, kTextFont) + 3;
            place.numbered = numbers.Claim(place.x, place.right);
        }
    return places;
}

// ---- what is drawn, in the order it overlaps -----------------------------------------------------

// The keys: a row each, the black keys shaded, a line under every C.
void DrawKeys(RollCanvas& canvas, const RollLayout& layout) {
    const RollScale& scale = layout.scale;
    for (int key = scale.lowKey; key <= scale.highKey; ++key)
        if (BlackKey(key))
            canvas.Box(scale.timeLeft, scale.KeyY(key), layout.right, scale.KeyY(key) + kRollKeyPixels, kBlackKeyRow);
    for (int key = scale.lowKey; key <= scale.highKey; ++key)
        if (key % 12 == 0)
            canvas.Box(scale.timeLeft - 4, scale.KeyY(key - 1) - 1, layout.right, scale.KeyY(key - 1), kOctaveLine);
}

void DrawMeasureMarks(RollCanvas& canvas, const std::vector<Place>& places, const RollLayout& layout) {
    const RollScale& scale = layout.scale;
    int tickTop = scale.measuresTop + kMeasureRowPixels - kMeasureTickPixels;
    for (const Place& place : places) {
        if (place.numbered && !place.jump)
            canvas.Box(place.x, scale.keysTop, place.x + 1, layout.keysBottom, kMeasureLine);
        canvas.Box(place.x, place.numbered ? scale.measuresTop + 1 : tickTop, place.x + 1,
                   scale.measuresTop + kMeasureRowPixels, place.jump ? kJumpColour : kMeasureTick);
        if (place.jump && place.numbered)
            canvas.Box(place.x, scale.measuresTop + kMeasureRowPixels - 2, place.right - 2,
                       scale.measuresTop + kMeasureRowPixels, kJumpColour);
    }
    canvas.Box(scale.timeLeft, scale.tempoTop, layout.right, scale.tempoTop + kTempoPixels, kTempoStrip);
}

void DrawNotes(RollCanvas& canvas, const MidiContents& music, const MidiClock& clock, const RollScale& scale) {
    for (const SoundedNote& n : music.notes) {
        int x0 = scale.X(clock.Seconds(n.on)), x1 = scale.X(clock.Seconds(n.off));
        if (x1 - x0 >= 3) --x1;  // a gap before the next strike of the key
        x1 = std::max(x1, x0 + 1);
        int y = scale.KeyY(n.key);
        canvas.Box(x0, y, x1, y + kRollKeyPixels - 1, NoteColour(n.staff, n.velocity));
    }
}

// The tempo as a line, in steps where the file changes it; where each tempo starts.
struct Step {
    int x, y;
    double perMinute;
};

std::vector<Step> DrawTempoLine(RollCanvas& canvas, const MidiClock& clock, const RollLayout& layout) {
    const RollScale& scale = layout.scale;
    std::vector<Step> line;
    for (const TempoPoint& t : layout.tempos) {
        if (t.tick > layout.endTick) break;
        Step step = {scale.X(clock.Seconds(t.tick)), scale.TempoY(PerMinute(t)), PerMinute(t)};
        if (!line.empty() && line.back().x == step.x) line.pop_back();  // only the last of one pixel shows
        line.push_back(step);
    }
    for (size_t i = 0; i < line.size(); ++i) {
        int x = line[i].x, y = line[i].y, to = i + 1 < line.size() ? line[i + 1].x : layout.right;
        canvas.Box(x, y - 1, to + 1, y + 1, kTempoColour);
        if (i > 0) {
            int from = line[i - 1].y;
            canvas.Box(x, std::min(from, y) - 1, x + 2, std::max(from, y) + 1, kTempoColour);
        }
    }
    return line;
}

// Each tempo's quarter notes a minute beside its step, where there is room.
void DrawTempoWords(RollCanvas& canvas, const std::vector<Step>& line, const RollLayout& layout) {
    LabelRow tempoWords(layout.width);
    for (const Step& step : line) {
        std::wstring text = L"= " + Number(step.perMinute);
        int x = step.x + 4, y = step.y;
        int top = y - layout.scale.tempoTop >= 15 ? y - 14 : y + 3;
        if (!tempoWords.Claim(x - 4, x + kQuarterNoteWidth + 3 + canvas.TextWidth(text, kSmallFont) + 6)) continue;
        canvas.QuarterNote(x, top, kLabel);
        canvas.Text(x + kQuarterNoteWidth + 3, top - 1, text, kSmallFont, kLabel);
    }
}

// The Cs named, and minutes and seconds along the foot.
void DrawKeyNamesAndAxis(RollCanvas& canvas, const RollLayout& layout) {
    const RollScale& scale = layout.scale;
    for (int key = scale.lowKey; key <= scale.highKey; ++key)
        if (key % 12 == 0) {
            std::wstring name = L"C" + std::to_wstring(key / 12 - 1);
            int x = scale.timeLeft - 6 - canvas.TextWidth(name, kSmallFont);
            canvas.Text(x, scale.KeyY(key) + kRollKeyPixels / 2 - 7, name, kSmallFont, kFaintLabel);
        }
    int step = kAxisSteps[0];
    for (int s : kAxisSteps)
        if ((step = s) * scale.pixelsPerSecond >= kAxisLabelRoom) break;
    for (int s = 0; s <= layout.duration; s += step) {
        int x = scale.X(s);
        canvas.Box(x, layout.keysBottom, x + 1, layout.keysBottom + 4, kMeasureTick);
        canvas.Text(x + 2, layout.keysBottom + 3, MinutesSeconds(s), kSmallFont, kFaintLabel);
    }
}

}  // namespace

// ---- the scale -----------------------------------------------------------------------------------

int RollScale::X(double seconds) const { return timeLeft + static_cast<int>(std::floor(seconds * pixelsPerSecond + 0.5)); }

int RollScale::KeyY(int key) const { return keysTop + (highKey - key) * kRollKeyPixels; }

int RollScale::TempoY(double perMinute) const {
    int inner = tempoHeight - 14;
    if (fastest - slowest < 0.01) return tempoTop + 7 + inner / 2;
    return tempoTop + 7 + static_cast<int>(std::floor((fastest - perMinute) / (fastest - slowest) * inner + 0.5));
}

RollColour NoteColour(size_t staff, int velocity) {
    const RollColour& hue = kPalette[staff % (sizeof(kPalette) / sizeof(kPalette[0]))];
    double strength = 0.25 + 0.75 * std::max(0, std::min(127, velocity)) / 127.0;
    auto Mix = [&](uint8_t c) { return static_cast<uint8_t>(std::floor(255 - (255 - c) * strength + 0.5)); };
    return RollColour{Mix(hue.red), Mix(hue.green), Mix(hue.blue)};
}

bool DrawPianoRoll(const std::string& midi, const PlayPlan& plan, RollPicture* picture, std::string* error) {
    MidiContents music;
    if (!ReadMidiContents(midi, &music, error)) return false;
    std::vector<int64_t> starts = plan.starts;  // in the file's ticks
    if (plan.ticksPerQuarter > 0)
        for (int64_t& tick : starts) tick = tick * music.division / plan.ticksPerQuarter;
    MidiClock clock(music.tempos, music.division);
    RollLayout layout;
    if (!LayOut(music, starts, clock, &layout, error)) return false;
    RollCanvas canvas(layout.width, layout.height);
    if (!canvas.Ready()) {
        *error = "no picture of " + std::to_string(layout.width) + " by " + std::to_string(layout.height) +
                 " pixels can be made (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    canvas.Box(0, 0, layout.width, layout.height, kWhite);
    DrawKeys(canvas, layout);
    std::vector<Place> places = PlaceMeasures(canvas, plan.order, starts, clock, layout);
    DrawMeasureMarks(canvas, places, layout);
    DrawNotes(canvas, music, clock, layout.scale);
    for (const Place& place : places)
        if (place.jump) canvas.Dashes(place.x, layout.scale.tempoTop, layout.keysBottom, kJumpColour);
    std::vector<Step> line = DrawTempoLine(canvas, clock, layout);
    // The words last, each where there is room for it.
    Legend(canvas, music.staves, true, kLegendTop);
    for (const Place& place : places)
        if (place.numbered) canvas.Text(place.x + 3, layout.scale.measuresTop + 1, place.number, kTextFont, kLabel);
    DrawTempoWords(canvas, line, layout);
    DrawKeyNamesAndAxis(canvas, layout);

    picture->width = layout.width, picture->height = layout.height, picture->scale = layout.scale;
    picture->measureX.clear();
    for (const Place& place : places) picture->measureX.push_back(place.x);
    canvas.CopyTo(&picture->rgb);
    return true;
}

bool DrawPlayRoll(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options,
                  const std::string& midiPath, RollPicture* picture, std::string* error) {
    PlayPlan plan;
    if (!PlanPlay(music, play, options, &plan, error)) return false;
    std::string midi = ReadFileBytes(midiPath);
    if (midi.empty()) {
        *error = midiPath + ": cannot be read back";
        return false;
    }
    return DrawPianoRoll(midi, plan, picture, error);
}

std::string PianoRollPath(const std::string& midiPath) {
    size_t slash = midiPath.find_last_of("/\\"), dot = midiPath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return midiPath + ".png";
    return midiPath.substr(0, dot) + ".png";
}

}  // namespace testbed
