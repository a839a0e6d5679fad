#include "score/musicxml_values.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "score/raw_score.h"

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

uint64_t TimeOnly(const std::vector<Attribute>& attributes) {
    const std::wstring* text = Find(attributes, L"time-only");
    if (!text) return kEveryPass;
    uint64_t passes = 0;
    bool named = false;
    long long value = -1;
    for (size_t i = 0; i <= text->size(); ++i) {
        wchar_t c = i < text->size() ? (*text)[i] : L',';
        if (c >= L'0' && c <= L'9') {
            value = std::min(1000LL, (value < 0 ? 0 : value * 10) + (c - L'0'));
        } else if (value >= 0) {
            named = named || value >= 1;
            if (value >= 1 && value <= 64) passes |= 1ull << (value - 1);
            value = -1;
        }
    }
    return named ? passes : kEveryPass;
}

}  // namespace testbed
