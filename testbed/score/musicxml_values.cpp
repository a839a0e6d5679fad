#include "score/musicxml_values.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace testbed {

std::wstring Collapse(const std::wstring& text) {
    std::wstring out;
    bool space = false;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
            space = !out.empty();
            continue;
        }
        if (space) out += L' ';
        space = false;
        out += c;
    }
    return out;
}

double Number(const std::wstring& text) {
    wchar_t* end = nullptr;
    double value = wcstod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value)) return 0;
    return value;
}

int Whole(const std::wstring& text, int lowest, int highest) {
    double value = std::floor(Number(text) + 0.5);
    return static_cast<int>(std::min<double>(highest, std::max<double>(lowest, value)));
}

double NonNegative(const std::vector<Attribute>& attributes, const wchar_t* name) {
    const std::wstring* value = Find(attributes, name);
    if (!value) return -1;
    wchar_t* end = nullptr;
    double v = wcstod(value->c_str(), &end);
    return end != value->c_str() && std::isfinite(v) && v >= 0 ? v : -1;
}

std::wstring ValueOf(const std::vector<Attribute>& attributes, const wchar_t* name) {
    const std::wstring* value = Find(attributes, name);
    return value ? *value : std::wstring();
}

}  // namespace testbed
