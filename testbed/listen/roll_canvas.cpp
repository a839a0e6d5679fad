// The picture is its own bytes, three a pixel, so that its colours are exactly the ones asked for
// and it takes no more memory than the picture handed on. Words go through GDI on a small scratch
// bitmap: the pixels under them copied in, the words drawn on them and the pixels copied back, so
// that words and boxes land in the order they were drawn.
#include "listen/roll_canvas.h"

#include <algorithm>
#include <new>

namespace testbed {

namespace {

// Drawn by pixels: the faces a picture may get need not hold one. Its stem's top row first.
const char* const kQuarterNoteRows[] = {
    "....#", "....#", "....#", "....#", "....#", "....#", ".####", "#####", "#####", ".###.",
};

const int kSpill = 2;  // pixels a word's smoothing may reach beyond its extent

}  // namespace

RollCanvas::RollCanvas(int width, int height) : width_(width), height_(height) {
    try {
        rgb_.assign(static_cast<size_t>(width) * height * 3, 0);
    } catch (const std::bad_alloc&) {
        rgb_.clear();  // said by Ready
    }
    dc_ = CreateCompatibleDC(nullptr);
    if (dc_) SetBkMode(dc_, TRANSPARENT);
}

RollCanvas::~RollCanvas() {
    if (oldBitmap_) SelectObject(dc_, oldBitmap_);
    if (oldFont_) SelectObject(dc_, oldFont_);
    for (HFONT font : fonts_) DeleteObject(font);
    if (scratch_) DeleteObject(scratch_);
    if (dc_) DeleteDC(dc_);
}

void RollCanvas::Box(int x0, int y0, int x1, int y1, RollColour c) {
    x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(width_, x1), y1 = std::min(height_, y1);
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x0) * 3];
        for (int x = x0; x < x1; ++x, p += 3) p[0] = c.red, p[1] = c.green, p[2] = c.blue;
    }
}

void RollCanvas::Dashes(int x, int y0, int y1, RollColour c) {
    for (int y = y0; y < y1; y += 6) Box(x, y, x + 1, std::min(y1, y + 3), c);
}

int RollCanvas::TextWidth(const std::wstring& text, RollFont font) {
    Select(font);
    SIZE size = {};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

void RollCanvas::Text(int x, int y, const std::wstring& text, RollFont font, RollColour c) {
    Select(font);
    SIZE size = {};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    int x0 = std::max(0, x - kSpill), y0 = std::max(0, y - kSpill);
    int x1 = std::min(width_, x + static_cast<int>(size.cx) + kSpill);
    int y1 = std::min(height_, y + static_cast<int>(size.cy) + kSpill);
    if (x0 >= x1 || y0 >= y1 || !Scratch(x1 - x0, y1 - y0)) return;
    Exchange(x0, y0, x1, y1, true);
    SetTextColor(dc_, RGB(c.red, c.green, c.blue));
    TextOutW(dc_, x - x0, y - y0, text.c_str(), static_cast<int>(text.size()));
    GdiFlush();
    Exchange(x0, y0, x1, y1, false);
}

void RollCanvas::QuarterNote(int x, int top, RollColour c) {
    for (size_t row = 0; row < sizeof(kQuarterNoteRows) / sizeof(kQuarterNoteRows[0]); ++row)
        for (int column = 0; column < kQuarterNoteWidth; ++column)
            if (kQuarterNoteRows[row][column] == '#')
                Box(x + column, top + static_cast<int>(row), x + column + 1, top + static_cast<int>(row) + 1, c);
}

void RollCanvas::TakePixels(std::vector<uint8_t>* rgb) { rgb->swap(rgb_); }

bool RollCanvas::Scratch(int width, int height) {
    if (width <= scratchWidth_ && height <= scratchHeight_) return true;
    width = std::max(width, scratchWidth_), height = std::max(height, scratchHeight_);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP made = dc_ ? CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!made) return false;
    HGDIOBJ before = SelectObject(dc_, made);
    if (!oldBitmap_) oldBitmap_ = before;  // the DC's own, put back before the bitmap goes
    if (scratch_) DeleteObject(scratch_);
    scratch_ = made, scratchBits_ = static_cast<uint8_t*>(bits);
    scratchWidth_ = width, scratchHeight_ = height;
    return true;
}

void RollCanvas::Exchange(int x0, int y0, int x1, int y1, bool toScratch) {
    size_t stride = (static_cast<size_t>(scratchWidth_) * 3 + 3) & ~size_t{3};
    for (int y = y0; y < y1; ++y) {
        uint8_t* picture = &rgb_[(static_cast<size_t>(y) * width_ + x0) * 3];
        uint8_t* scratch = scratchBits_ + static_cast<size_t>(y - y0) * stride;  // blue, green, red
        for (int x = x0; x < x1; ++x, picture += 3, scratch += 3) {
            if (toScratch) scratch[0] = picture[2], scratch[1] = picture[1], scratch[2] = picture[0];
            else picture[0] = scratch[2], picture[1] = scratch[1], picture[2] = scratch[0];
        }
    }
}

void RollCanvas::Select(RollFont font) {
    HGDIOBJ before = SelectObject(dc_, FontOf(font));
    if (!oldFont_) oldFont_ = before;  // the DC's own, put back before the fonts go
}

HFONT RollCanvas::FontOf(RollFont font) {
    for (size_t i = 0; i < made_.size(); ++i)
        if (made_[i].pixels == font.pixels && made_[i].weight == font.weight) return fonts_[i];
    made_.push_back(font);
    fonts_.push_back(CreateFontW(-font.pixels, 0, 0, 0, font.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                 L"Tahoma"));
    return fonts_.back();
}

}  // namespace testbed
