// Text as the document model holds it, in the system's 8-bit code page, and as a message shows a
// name from the file: printable ASCII, cut short, so that one line stays one short line. The
// model's limits are in model/limits.h. Internal to the score room.
#pragma once
#include <windows.h>

#include <string>

namespace testbed {

inline std::string Narrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

template <typename Char>
std::string Shown(const std::basic_string<Char>& text) {
    const size_t kLongest = 40;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kLongest; ++i) {
        unsigned c = static_cast<unsigned>(text[i]) & (sizeof(Char) == 1 ? 0xFF : 0xFFFF);
        out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return text.size() > kLongest ? out + "..." : out;
}

}  // namespace testbed
