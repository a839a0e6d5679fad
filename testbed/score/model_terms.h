// What the document model can take from a score: counts that fit its signed 16-bit numbers, and
// text in the system's 8-bit code page. Internal to the score room.
#pragma once
#include <windows.h>

#include <string>

namespace testbed {

const int kMostMeasures = 32767;  // measure numbers are signed 16-bit in the model
const int kMostStaves = 32767;    // and so are staff numbers

inline std::string Narrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

}  // namespace testbed
