// PNG files through zlib, and windows read back from the screen, so that a person can look at what
// a run or a test saw.
#include "host/window_picture.h"

#include <stdio.h>
#include <zlib.h>

namespace testbed {
namespace {

// Shifts of 24, 16, 8 and 0 put the most significant byte first, the order PNG needs: 640 (0x280)
// becomes 00 00 02 80.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A chunk is its length, four type letters, body and checksum. The length counts the body alone,
// while the checksum covers type and body, so an IEND has length 0 and still a checksum over its
// letters.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
    PutBigEndian(out, static_cast<uint32_t>(body.size()));
    // Taken after the length is written, so that the checksum leaves those four bytes out.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBigEndian(out, static_cast<uint32_t>(crc32(0, &out[start], static_cast<uInt>(out.size() - start))));
}

// The rows, each after its filter byte, deflated a row at a time: a tall picture is never copied
// whole.
std::vector<uint8_t> CompressedRows(int width, int height, const std::vector<uint8_t>& rgb) {
    z_stream z = {};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return {};
    std::vector<uint8_t> out, piece(1u << 16);
    int status = Z_OK;
    // Runs deflate until it has taken this input and has no more output waiting. A full piece
    // means more may be pending, so it goes round again; with Z_FINISH it repeats until the status
    // is no longer Z_OK.
    auto Feed = [&](const uint8_t* data, size_t n, int flush) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(n);
        do {
            z.next_out = piece.data();
            z.avail_out = static_cast<uInt>(piece.size());
            status = deflate(&z, flush);
            out.insert(out.end(), piece.data(), z.next_out);
        } while (status == Z_OK && (z.avail_in > 0 || z.avail_out == 0 || flush == Z_FINISH));
    };
    const uint8_t filter = 0;  // None
    // With no width there are no pixels to index, so the rows are skipped and only the stream's
    // end is written. For width 100, row 2 begins at byte 600.
    for (int y = 0; y < height && width > 0 && status == Z_OK; ++y) {
        Feed(&filter, 1, Z_NO_FLUSH);
        Feed(&rgb[static_cast<size_t>(y) * width * 3], static_cast<size_t>(width) * 3, Z_NO_FLUSH);
    }
    if (status == Z_OK) Feed(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    // Only Z_STREAM_END means the stream is complete; after any other status the partial output is
    // dropped and the result is empty.
    return status == Z_STREAM_END ? out : std::vector<uint8_t>();
}

}  // namespace

// The caller's rgb must hold width * height * 3 bytes, since the rows are indexed without a check
// against its size.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", CompressedRows(width, height, rgb));
    PutChunk(png, "IEND", {});
    return png;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> png = EncodePng(width, height, rgb);
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(png.data(), 1, png.size(), file) == png.size();
    // Closing comes first in the condition, so the file is closed even after a short write, and
    // buffered bytes that fail to reach the disk at closing also give false.
    return fclose(file) == 0 && written;
}

namespace {
// Copies w x h pixels at (x, y) of a device context into rgb rows.
bool CaptureDc(HDC source, int x, int y, int w, int h, int* width, int* height, std::vector<uint8_t>* rgb) {
    HDC memoryDc = CreateCompatibleDC(source);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top row first
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding to a four-byte boundary, so the copy below can run through
    // all pixels with one index.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = bitmap != nullptr;
    if (ok) {
        HGDIOBJ old = SelectObject(memoryDc, bitmap);
        ok = BitBlt(memoryDc, 0, 0, w, h, source, x, y, SRCCOPY) != 0;
        // GDI may batch its drawing; the flush completes the copy before the pixels are read
        // directly through bits.
        GdiFlush();
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(memoryDc, old);
    }
    if (ok) {
        const uint8_t* bgrx = static_cast<const uint8_t*>(bits);
        rgb->resize(static_cast<size_t>(w) * h * 3);
        // Blue, green, red and an unused byte become red, green, blue: pixel 1 is read from bytes
        // 4 to 6 and written to 3 to 5.
        for (int i = 0; i < w * h; ++i) {
            (*rgb)[i * 3 + 0] = bgrx[i * 4 + 2];
            (*rgb)[i * 3 + 1] = bgrx[i * 4 + 1];
            (*rgb)[i * 3 + 2] = bgrx[i * 4 + 0];
        }
        *width = w;
        *height = h;
    }
    // The pixel memory belongs to the bitmap and goes with it, so this must follow the copy.
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memoryDc);
    return ok;
}
}  // namespace

bool CaptureWindow(HWND window, int* width, int* height, std::vector<uint8_t>* rgb) {
    RECT frame;
    if (!GetWindowRect(window, &frame)) return false;
    // This context's origin is the frame's top left corner, hence the copy from (0, 0) whatever
    // the window's place on the screen.
    HDC windowDc = GetWindowDC(window);
    bool ok = CaptureDc(windowDc, 0, 0, frame.right - frame.left, frame.bottom - frame.top, width, height, rgb);
    ReleaseDC(window, windowDc);
    return ok;
}

bool CaptureScreenArea(const RECT& area, int* width, int* height, std::vector<uint8_t>* rgb) {
    if (area.right <= area.left || area.bottom <= area.top) return false;
    HDC screen = GetDC(nullptr);
    bool ok = CaptureDc(screen, area.left, area.top, area.right - area.left, area.bottom - area.top, width, height,
                        rgb);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace testbed
