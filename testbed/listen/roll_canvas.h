// The piano roll's canvas: pixels, lines, words and the one glyph it draws, and nothing of where
// they go. Internal to the piano roll.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "listen/piano_roll.h"

namespace testbed {

// A font of a size and weight: GDI finds the face it has closest to the one named.
struct RollFont {
    int pixels;
    int weight;
};

const int kQuarterNoteWidth = 5;

class RollCanvas {
public:
    RollCanvas(int width, int height);
    ~RollCanvas();
    RollCanvas(const RollCanvas&) = delete;
    RollCanvas& operator=(const RollCanvas&) = delete;
    bool Ready() const { return dc_ != nullptr && !rgb_.empty(); }
    int Width() const { return width_; }

    // Pixels [x0, x1) by [y0, y1), cut to the picture.
    void Box(int x0, int y0, int x1, int y1, RollColour c);
    // A line one pixel wide from y0 down to y1, in dashes.
    void Dashes(int x, int y0, int y1, RollColour c);
    int TextWidth(const std::wstring& text, RollFont font);
    // Left-aligned at x, its top at y.
    void Text(int x, int y, const std::wstring& text, RollFont font, RollColour c);
    // A quarter note kQuarterNoteWidth wide, its stem's top at y.
    void QuarterNote(int x, int top, RollColour c);
    // Its pixels handed over, rows of 3 bytes a pixel, the top row first; the canvas is empty after.
    void TakePixels(std::vector<uint8_t>* rgb);

private:
    void Select(RollFont font);
    HFONT FontOf(RollFont font);
    bool Scratch(int width, int height);  // at least this large
    // The picture's pixels [x0, x1) by [y0, y1) to the scratch's top left, or back.
    void Exchange(int x0, int y0, int x1, int y1, bool toScratch);

    int width_, height_;
    std::vector<uint8_t> rgb_;  // the picture, red, green, blue
    HDC dc_ = nullptr;
    HBITMAP scratch_ = nullptr;  // where words are drawn
    uint8_t* scratchBits_ = nullptr;
    int scratchWidth_ = 0, scratchHeight_ = 0;
    HGDIOBJ oldBitmap_ = nullptr, oldFont_ = nullptr;
    std::vector<RollFont> made_;
    std::vector<HFONT> fonts_;
};

}  // namespace testbed
