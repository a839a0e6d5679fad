// The piano roll: the MIDI file is read back rather than the notes the writer started from, so
// that the picture shows what a player of the file hears. The boxes are written straight into a
// DIB section, whose colours are then exactly the ones asked for; the words go through GDI.
#include "listen/piano_roll.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "score/score_import.h"

namespace testbed {

namespace {

const int kChannels = 16;
const double kDefaultMicroseconds = 500000;  // a MIDI file's tempo until its first says otherwise

// ---- the file read back --------------------------------------------------------------------------

struct RollNote {
    int64_t on, off;  // ticks
    uint8_t key, velocity;
    size_t staff;
};
struct RollTempo {
    int64_t tick;
    double microseconds;  // a quarter note
};
struct RollMusic {
    int division = 0;
    std::vector<std::string> staves;  // the names of the tracks that are staves, in file order
    std::vector<RollNote> notes;
    std::vector<RollTempo> tempos;  // by tick
    int64_t end = 0;                // the last event's tick
};

struct KeyEvent {
    int64_t tick;
    bool on;
    uint8_t channel, key, velocity;
    size_t staff;
    size_t serial;  // file order, for events of one tick
};

class Bytes {
public:
    Bytes(const std::string& bytes, size_t from, size_t to) : bytes_(bytes), at_(from), end_(to) {}
    bool More() const { return at_ < end_; }
    bool Take(size_t n, size_t* from) {
        if (end_ - at_ < n) return false;
        *from = at_;
        at_ += n;
        return true;
    }
    bool Byte(uint8_t* value) {
        size_t from;
        if (!Take(1, &from)) return false;
        *value = static_cast<uint8_t>(bytes_[from]);
        return true;
    }
    bool Number(size_t n, uint32_t* value) {  // big-endian
        *value = 0;
        for (size_t i = 0; i < n; ++i) {
            uint8_t b;
            if (!Byte(&b)) return false;
            *value = *value << 8 | b;
        }
        return true;
    }
    bool Delta(uint32_t* value) {  // at most four bytes, as a MIDI file counts
        *value = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!Byte(&b)) return false;
            *value = *value << 7 | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    std::string Text(size_t from, size_t n) const { return bytes_.substr(from, n); }

private:
    const std::string& bytes_;
    size_t at_, end_;
};

// Data bytes after a channel status, by its high nibble from 0x80.
const int kDataBytes[8] = {2, 2, 2, 2, 1, 1, 2, 0};

// One track's events; a track with a name or notes is a staff.
bool ReadTrack(Bytes track, RollMusic* music, std::vector<KeyEvent>* events, std::string* error) {
    int64_t tick = 0;
    uint8_t running = 0;
    std::string name;
    bool named = false, notes = false;
    size_t staff = music->staves.size();
    auto Cut = [&]() {
        *error = "a track ends in the middle of an event";
        return false;
    };
    while (track.More()) {
        uint32_t delta;
        uint8_t status;
        if (!track.Delta(&delta) || !track.Byte(&status)) return Cut();
        tick += delta;
        music->end = std::max(music->end, tick);
        if (status == 0xFF) {
            uint8_t type;
            uint32_t length;
            size_t from;
            if (!track.Byte(&type) || !track.Delta(&length) || !track.Take(length, &from)) return Cut();
            if (type == 0x2F) return true;
            if (type == 0x03 && !named) {
                name = track.Text(from, length);
                named = true;
                if (!notes) music->staves.push_back(name);
            }
            if (type == 0x51 && length == 3) {
                uint32_t us = 0;
                for (char b : track.Text(from, 3)) us = us << 8 | static_cast<uint8_t>(b);
                music->tempos.push_back(RollTempo{tick, static_cast<double>(std::max<uint32_t>(us, 1))});
            }
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length;
            size_t from;
            if (!track.Delta(&length) || !track.Take(length, &from)) return Cut();
            continue;
        }
        uint8_t data[2] = {0, 0};
        int got = 0;
        if (!(status & 0x80)) {
            if (!running) {
                *error = "a data byte where an event should start";
                return false;
            }
            data[got++] = status;  // running status: the byte read is the first data byte
        } else if (kDataBytes[(status >> 4) - 8] == 0) {
            *error = "a system event a MIDI file does not hold";
            return false;
        } else {
            running = status;
        }
        int need = kDataBytes[(running >> 4) - 8];
        bool whole = true;
        while (got < need && (whole = track.Byte(&data[got]))) ++got;
        if (!whole) return Cut();
        int kind = running & 0xF0;
        if (kind != 0x80 && kind != 0x90) continue;
        if (!notes && !named) music->staves.push_back("track " + std::to_string(music->staves.size() + 1));
        notes = true;
        bool on = kind == 0x90 && data[1] > 0;
        events->push_back(KeyEvent{tick, on, static_cast<uint8_t>(running & 0x0F), static_cast<uint8_t>(data[0] & 0x7F),
                                   data[1], staff, events->size()});
    }
    return true;  // without its end mark, as a player takes it
}

bool ReadMidi(const std::string& bytes, RollMusic* music, std::string* error) {
    Bytes file(bytes, 0, bytes.size());
    size_t at;
    uint32_t length, format, tracks, division;
    if (!file.Take(4, &at) || bytes.compare(at, 4, "MThd") != 0 || !file.Number(4, &length) || length < 6 ||
        !file.Number(2, &format) || !file.Number(2, &tracks) || !file.Number(2, &division) ||
        !file.Take(length - 6, &at)) {
        *error = "not a MIDI file";
        return false;
    }
    if (division & 0x8000 || division == 0) {
        *error = "a MIDI file that counts time in frames, not in quarter notes";
        return false;
    }
    music->division = static_cast<int>(division);
    std::vector<KeyEvent> events;
    while (file.More()) {
        size_t type;
        if (!file.Take(4, &type) || !file.Number(4, &length) || !file.Take(length, &at)) {
            *error = "a MIDI file cut short";
            return false;
        }
        if (bytes.compare(type, 4, "MTrk") != 0) continue;  // a chunk of a kind a player skips
        if (!ReadTrack(Bytes(bytes, at, at + length), music, &events, error)) return false;
    }
    std::stable_sort(music->tempos.begin(), music->tempos.end(),
                     [](const RollTempo& a, const RollTempo& b) { return a.tick < b.tick; });

    // Tracks merged as a player merges them; at one tick the ends come first, as the writer means
    // them. A key is one sound on its channel: struck again, the sound before it ends there.
    std::sort(events.begin(), events.end(), [](const KeyEvent& a, const KeyEvent& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        if (a.on != b.on) return !a.on;
        return a.serial < b.serial;
    });
    std::vector<int64_t> open(kChannels * 128, -1);  // the note each key sounds, by index
    for (const KeyEvent& e : events) {
        int64_t& sounding = open[e.channel * 128 + e.key];
        if (sounding >= 0) music->notes[sounding].off = e.tick;
        sounding = -1;
        if (!e.on) continue;
        sounding = static_cast<int64_t>(music->notes.size());
        music->notes.push_back(RollNote{e.tick, e.tick, e.key, e.velocity, e.staff});
    }
    for (int64_t n : open)
        if (n >= 0) music->notes[n].off = music->end;
    return true;
}

// Seconds from the file's start to a tick, by its tempo changes.
class Clock {
public:
    explicit Clock(const RollMusic& music) : division_(music.division) {
        double seconds = 0, microseconds = kDefaultMicroseconds;
        int64_t tick = 0;
        for (const RollTempo& change : music.tempos) {
            seconds += (change.tick - tick) * microseconds / 1e6 / division_;
            tick = change.tick;
            microseconds = change.microseconds;
            marks_.push_back(Mark{tick, seconds, microseconds});
        }
        if (marks_.empty() || marks_.front().tick > 0) marks_.insert(marks_.begin(), Mark{0, 0, kDefaultMicroseconds});
    }
    double Seconds(int64_t tick) const {
        auto after = std::upper_bound(marks_.begin(), marks_.end(), tick,
                                      [](int64_t t, const Mark& m) { return t < m.tick; });
        const Mark& m = *(after - 1);
        return m.seconds + (tick - m.tick) * m.microseconds / 1e6 / division_;
    }

private:
    struct Mark {
        int64_t tick;
        double seconds, microseconds;
    };
    int division_;
    std::vector<Mark> marks_;
};

// ---- the picture ---------------------------------------------------------------------------------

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

// Fonts by name: GDI finds the face it has closest to it.
struct Font {
    int pixels;
    int weight;
};
const Font kTextFont = {12, FW_NORMAL};
const Font kSmallFont = {11, FW_NORMAL};

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        bitmap_ = dc_ ? CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
        bits_ = static_cast<uint8_t*>(bits);
        if (bitmap_) old_ = SelectObject(dc_, bitmap_);
        SetBkMode(dc_, TRANSPARENT);
    }
    ~Canvas() {
        if (old_) SelectObject(dc_, old_);
        if (oldFont_) SelectObject(dc_, oldFont_);
        for (HFONT font : fonts_) DeleteObject(font);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    bool Ready() const { return bits_ != nullptr; }
    int Width() const { return width_; }

    // Pixels [x0, x1) by [y0, y1), cut to the picture.
    void Box(int x0, int y0, int x1, int y1, RollColour c) {
        GdiFlush();  // words drawn before are in the bits
        x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(width_, x1), y1 = std::min(height_, y1);
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = bits_ + (static_cast<size_t>(y) * width_ + x0) * 4;
            for (int x = x0; x < x1; ++x, p += 4) p[0] = c.blue, p[1] = c.green, p[2] = c.red;
        }
    }
    void Dashes(int x, int y0, int y1, RollColour c) {
        for (int y = y0; y < y1; y += 6) Box(x, y, x + 1, std::min(y1, y + 3), c);
    }
    int TextWidth(const std::wstring& text, Font font) {
        Select(font);
        SIZE size = {};
        GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    // Left-aligned at x, its top at y.
    void Text(int x, int y, const std::wstring& text, Font font, RollColour c) {
        Select(font);
        SetTextColor(dc_, RGB(c.red, c.green, c.blue));
        TextOutW(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
    }
    void CopyTo(std::vector<uint8_t>* rgb) {
        GdiFlush();
        rgb->resize(static_cast<size_t>(width_) * height_ * 3);
        const uint8_t* p = bits_;
        for (size_t i = 0; i < rgb->size(); i += 3, p += 4) (*rgb)[i] = p[2], (*rgb)[i + 1] = p[1], (*rgb)[i + 2] = p[0];
    }

private:
    void Select(Font font) {
        HGDIOBJ before = SelectObject(dc_, FontOf(font));
        if (!oldFont_) oldFont_ = before;  // the DC's own, put back before the fonts go
    }
    HFONT FontOf(Font font) {
        for (size_t i = 0; i < made_.size(); ++i)
            if (made_[i].pixels == font.pixels && made_[i].weight == font.weight) return fonts_[i];
        made_.push_back(font);
        fonts_.push_back(CreateFontW(-font.pixels, 0, 0, 0, font.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                     DEFAULT_PITCH | FF_SWISS, L"Tahoma"));
        return fonts_.back();
    }

    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr, oldFont_ = nullptr;
    uint8_t* bits_ = nullptr;
    std::vector<Font> made_;
    std::vector<HFONT> fonts_;
};

// A quarter note, drawn by pixels: the faces a picture may get need not hold one. Its stem's top
// row first.
const char* const kQuarterNote[] = {
    "....#", "....#", "....#", "....#", "....#", "....#", ".####", "#####", "#####", ".###.",
};
const int kQuarterNoteWidth = 5;
void QuarterNote(Canvas& canvas, int x, int top, RollColour c) {
    for (size_t row = 0; row < sizeof(kQuarterNote) / sizeof(kQuarterNote[0]); ++row)
        for (int column = 0; column < kQuarterNoteWidth; ++column)
            if (kQuarterNote[row][column] == '#')
                canvas.Box(x + column, top + static_cast<int>(row), x + column + 1, top + static_cast<int>(row) + 1, c);
}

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

// The staves' names with their colours, in rows as wide as the picture; those that find no room
// in the last row are counted there instead. Its height.
int Legend(Canvas& canvas, const std::vector<std::string>& staves, bool draw, int top) {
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

PlayedMeasures MeasuresOfPlay(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options) {
    // The writer's own order: the range in the order the whole score is played, or once through
    // when no pass plays it.
    PlayedMeasures played;
    played.ticksPerQuarter = music.ticksPerQuarter;
    int measures = static_cast<int>(music.measureStart.size()) - 1;
    if (play.first < 1 || play.last < play.first || play.last > measures) return played;
    if (options.repeats)
        for (int16_t m : music.playedOrder)
            if (m >= play.first && m <= play.last) played.measures.push_back(m);
    if (played.measures.empty())
        for (int m = play.first; m <= play.last; ++m) played.measures.push_back(static_cast<int16_t>(m));
    int64_t now = 0;
    for (int16_t m : played.measures) {
        played.starts.push_back(now);
        now += music.measureStart[m] - music.measureStart[m - 1];
    }
    played.starts.push_back(now);
    return played;
}

bool DrawPianoRoll(const std::string& midi, const PlayedMeasures& counted, RollPicture* picture, std::string* error) {
    RollMusic music;
    if (!ReadMidi(midi, &music, error)) return false;
    PlayedMeasures measures = counted;  // in the file's ticks
    if (counted.ticksPerQuarter > 0)
        for (int64_t& tick : measures.starts) tick = tick * music.division / counted.ticksPerQuarter;
    Clock clock(music);
    int64_t endTick = std::max<int64_t>(music.end, measures.starts.empty() ? 0 : measures.starts.back());
    double duration = std::max(1.0, clock.Seconds(endTick));

    RollScale scale;
    scale.timeLeft = kMargin + kGutter;
    scale.pixelsPerSecond = kRollPixelsPerSecond;
    int width = scale.timeLeft + static_cast<int>(std::ceil(duration * kRollPixelsPerSecond)) + kRightRoom;
    if (width > kRollWidestPicture) {
        scale.pixelsPerSecond = (kRollWidestPicture - scale.timeLeft - kRightRoom) / duration;
        width = kRollWidestPicture;
    }
    width = std::max(width, kNarrowestPicture);

    int low = 127, high = 0;
    for (const RollNote& n : music.notes) low = std::min<int>(low, n.key), high = std::max<int>(high, n.key);
    if (music.notes.empty()) low = 60, high = 60;
    low = std::max(0, low - kKeyRoom), high = std::min(127, high + kKeyRoom);
    while (high - low + 1 < kFewestKeys) {
        if (high < 127) ++high;
        if (high - low + 1 < kFewestKeys && low > 0) --low;
    }
    scale.highKey = high, scale.lowKey = low;

    std::vector<RollTempo> tempos = music.tempos;
    if (tempos.empty() || tempos.front().tick > 0) tempos.insert(tempos.begin(), RollTempo{0, kDefaultMicroseconds});
    scale.slowest = 1e9, scale.fastest = 0;
    for (const RollTempo& t : tempos) {
        if (t.tick > endTick) break;
        scale.slowest = std::min(scale.slowest, 60e6 / t.microseconds);
        scale.fastest = std::max(scale.fastest, 60e6 / t.microseconds);
    }

    // The legend's height depends on the words' widths, so a first canvas measures them.
    int legendHeight;
    {
        Canvas measuring(width, 1);
        if (!measuring.Ready()) {
            *error = "no picture can be made (Windows error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        legendHeight = Legend(measuring, music.staves, false, 0);
    }
    int legendTop = 6;
    scale.measuresTop = legendTop + legendHeight + 4;
    scale.tempoTop = scale.measuresTop + kMeasureRowPixels + 2;
    scale.tempoHeight = kTempoPixels;
    scale.keysTop = scale.tempoTop + kTempoPixels + 4;
    int keysBottom = scale.KeyY(low - 1);
    int height = keysBottom + 2 + kAxisPixels + kMargin;

    Canvas canvas(width, height);
    if (!canvas.Ready()) {
        *error = "no picture of " + std::to_string(width) + " by " + std::to_string(height) +
                 " pixels can be made (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    int right = std::min(width, scale.X(duration) + 1);
    canvas.Box(0, 0, width, height, kWhite);

    // The keys: a row each, the black keys shaded, a line under every C, the Cs named.
    for (int key = low; key <= high; ++key)
        if (BlackKey(key)) canvas.Box(scale.timeLeft, scale.KeyY(key), right, scale.KeyY(key) + kRollKeyPixels, kBlackKeyRow);
    for (int key = low; key <= high; ++key)
        if (key % 12 == 0) canvas.Box(scale.timeLeft - 4, scale.KeyY(key - 1) - 1, right, scale.KeyY(key - 1), kOctaveLine);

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
    std::vector<Place> places;
    for (size_t i = 0; i < measures.measures.size(); ++i)
        places.push_back(Place{scale.X(clock.Seconds(measures.starts[i])),
                               i > 0 && measures.measures[i] != measures.measures[i - 1] + 1, false,
                               std::to_wstring(measures.measures[i]), 0});
    LabelRow numbers(width);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < places.size(); ++i) {
            Place& place = places[i];
            if ((place.jump || i == 0) != (pass == 0)) continue;
            place.right = place.x + 3 + canvas.TextWidth(place.number, kTextFont) + 3;
            place.numbered = numbers.Claim(place.x, place.right);
        }
    picture->measureX.clear();
    int tickTop = scale.measuresTop + kMeasureRowPixels - kMeasureTickPixels;
    for (const Place& place : places) {
        picture->measureX.push_back(place.x);
        if (place.numbered && !place.jump) canvas.Box(place.x, scale.keysTop, place.x + 1, keysBottom, kMeasureLine);
        canvas.Box(place.x, place.numbered ? scale.measuresTop + 1 : tickTop, place.x + 1,
                   scale.measuresTop + kMeasureRowPixels, place.jump ? kJumpColour : kMeasureTick);
        if (place.jump && place.numbered)
            canvas.Box(place.x, scale.measuresTop + kMeasureRowPixels - 2, place.right - 2,
                       scale.measuresTop + kMeasureRowPixels, kJumpColour);
    }
    canvas.Box(scale.timeLeft, scale.tempoTop, right, scale.tempoTop + kTempoPixels, kTempoStrip);

    for (const RollNote& n : music.notes) {
        int x0 = scale.X(clock.Seconds(n.on)), x1 = scale.X(clock.Seconds(n.off));
        if (x1 - x0 >= 3) --x1;  // a gap before the next strike of the key
        x1 = std::max(x1, x0 + 1);
        int y = scale.KeyY(n.key);
        canvas.Box(x0, y, x1, y + kRollKeyPixels - 1, NoteColour(n.staff, n.velocity));
    }
    for (const Place& place : places)
        if (place.jump) canvas.Dashes(place.x, scale.tempoTop, keysBottom, kJumpColour);

    // The tempo as a line, in steps where the file changes it.
    struct Step {
        int x, y;
        double perMinute;
    };
    std::vector<Step> line;  // where each tempo starts
    for (const RollTempo& t : tempos) {
        if (t.tick > endTick) break;
        Step step = {scale.X(clock.Seconds(t.tick)), scale.TempoY(60e6 / t.microseconds), 60e6 / t.microseconds};
        if (!line.empty() && line.back().x == step.x) line.pop_back();  // only the last of one pixel shows
        line.push_back(step);
    }
    for (size_t i = 0; i < line.size(); ++i) {
        int x = line[i].x, y = line[i].y, to = i + 1 < line.size() ? line[i + 1].x : right;
        canvas.Box(x, y - 1, to + 1, y + 1, kTempoColour);
        if (i > 0) {
            int from = line[i - 1].y;
            canvas.Box(x, std::min(from, y) - 1, x + 2, std::max(from, y) + 1, kTempoColour);
        }
    }

    // The words last, each where there is room for it.
    Legend(canvas, music.staves, true, legendTop);
    for (const Place& place : places)
        if (place.numbered)
            canvas.Text(place.x + 3, scale.measuresTop + 1, place.number, kTextFont, kLabel);
    LabelRow tempoWords(width);
    for (const Step& step : line) {
        std::wstring text = L"= " + Number(step.perMinute);
        int x = step.x + 4, y = step.y;
        int top = y - scale.tempoTop >= 15 ? y - 14 : y + 3;
        if (!tempoWords.Claim(x - 4, x + kQuarterNoteWidth + 3 + canvas.TextWidth(text, kSmallFont) + 6)) continue;
        QuarterNote(canvas, x, top, kLabel);
        canvas.Text(x + kQuarterNoteWidth + 3, top - 1, text, kSmallFont, kLabel);
    }
    for (int key = low; key <= high; ++key)
        if (key % 12 == 0) {
            std::wstring name = L"C" + std::to_wstring(key / 12 - 1);
            int x = scale.timeLeft - 6 - canvas.TextWidth(name, kSmallFont);
            canvas.Text(x, scale.KeyY(key) + kRollKeyPixels / 2 - 7, name, kSmallFont, kFaintLabel);
        }
    int step = kAxisSteps[0];
    for (int s : kAxisSteps)
        if ((step = s) * scale.pixelsPerSecond >= kAxisLabelRoom) break;
    for (int s = 0; s <= duration; s += step) {
        int x = scale.X(s);
        canvas.Box(x, keysBottom, x + 1, keysBottom + 4, kMeasureTick);
        canvas.Text(x + 2, keysBottom + 3, MinutesSeconds(s), kSmallFont, kFaintLabel);
    }

    picture->width = width, picture->height = height, picture->scale = scale;
    canvas.CopyTo(&picture->rgb);
    return true;
}

bool DrawPlayRoll(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options,
                  const std::string& midiPath, RollPicture* picture, std::string* error) {
    std::string midi = ReadFileBytes(midiPath);
    if (midi.empty()) {
        *error = midiPath + ": cannot be read back";
        return false;
    }
    return DrawPianoRoll(midi, MeasuresOfPlay(music, play, options), picture, error);
}

std::string PianoRollPath(const std::string& midiPath) {
    size_t slash = midiPath.find_last_of("/\\"), dot = midiPath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return midiPath + ".png";
    return midiPath.substr(0, dot) + ".png";
}

}  // namespace testbed
