// The boxes are written straight into a DIB section of three bytes a pixel, whose colours are then
// exactly the ones asked for; the words go through GDI, flushed before the next box so that both
// land in the bits in the order they were drawn (a box after a box needs no flush, and a play's
// notes are millions of boxes).
#include "listen/roll_canvas.h"

#include <algorithm>

namespace testbed {

namespace {

// Drawn by pixels: the faces a picture may get need not hold one. Its stem's top row first.
const char* const kQuarterNoteRows[] = {
    "....#", "....#", "....#", "....#", "....#", "....#", ".####", "#####", "#####", ".###.",
};

}  // namespace

RollCanvas::RollCanvas(int width, int height) : width_(width), height_(height), stride_((width * 3 + 3) & ~3) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = dc_ ? CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bits_ = static_cast<uint8_t*>(bits);
    if (bitmap_) old_ = SelectObject(dc_, bitmap_);
    SetBkMode(dc_, TRANSPARENT);
}

RollCanvas::~RollCanvas() {
    if (old_) SelectObject(dc_, old_);
    if (oldFont_) SelectObject(dc_, oldFont_);
    for (HFONT font : fonts_) DeleteObject(font);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
}

void RollCanvas::Box(int x0, int y0, int x1, int y1, RollColour c) {
    if (wordsPending_) GdiFlush();  // words drawn before are in the bits
    wordsPending_ = false;
    x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(width_, x1), y1 = std::min(height_, y1);
    for (int y = y0; y < y1; ++y) {
        uint8_t* p = bits_ + static_cast<size_t>(y) * stride_ + static_cast<size_t>(x0) * 3;
        for (int x = x0; x < x1; ++x, p += 3) p[0] = c.blue, p[1] = c.green, p[2] = c.red;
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
    SetTextColor(dc_, RGB(c.red, c.green, c.blue));
    TextOutW(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
    wordsPending_ = true;
}

void RollCanvas::QuarterNote(int x, int top, RollColour c) {
    for (size_t row = 0; row < sizeof(kQuarterNoteRows) / sizeof(kQuarterNoteRows[0]); ++row)
        for (int column = 0; column < kQuarterNoteWidth; ++column)
            if (kQuarterNoteRows[row][column] == '#')
                Box(x + column, top + static_cast<int>(row), x + column + 1, top + static_cast<int>(row) + 1, c);
}

void RollCanvas::CopyTo(std::vector<uint8_t>* rgb) {
    GdiFlush();
    rgb->resize(static_cast<size_t>(width_) * height_ * 3);
    uint8_t* out = rgb->data();
    for (int y = 0; y < height_; ++y) {
        const uint8_t* p = bits_ + static_cast<size_t>(y) * stride_;
        for (int x = 0; x < width_; ++x, p += 3, out += 3) out[0] = p[2], out[1] = p[1], out[2] = p[0];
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
