// Writes 24-bit RGB pictures as PNG files, so a person can look at what a test saw.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace testbed {

// rgb holds height rows of width pixels, 3 bytes each, top row first.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgb);
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

// The window with its frame as it is on the screen, as rgb rows; false when it cannot be read.
bool CaptureWindow(HWND window, int* width, int* height, std::vector<uint8_t>* rgb);
// What the screen shows in that area, every window in it as it is stacked.
bool CaptureScreenArea(const RECT& area, int* width, int* height, std::vector<uint8_t>* rgb);

}  // namespace testbed
