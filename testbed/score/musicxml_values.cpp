/*
 * Turns the text of elements and attributes into numbers, at two levels of strictness. The lenient
 * readers take whatever number the text begins with and fall back to a default, while ReadDecimal
 * demands that the whole text be a plain decimal, and the pitch and MusicValue readers add a range
 * to it. Where -1 is returned, it covers missing and unusable values alike.
 */
#include "score/musicxml_values.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "score/model_terms.h"
#include "score/raw_score.h"

namespace testbed {

std::wstring Collapse(const std::wstring& text) {
    std::wstring out;
    bool space = false;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
            // A space is only noted here and written before the next character, so none leads or
            // trails: " a  b " becomes "a b".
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
    // Text after the number is ignored, so "12abc" gives 12; no number, an infinity or a NaN gives
    // 0.
    if (end == text.c_str() || !std::isfinite(value)) return 0;
    return value;
}

int Whole(const std::wstring& text, int lowest, int highest) {
    // Halves round upward, 2.5 to 3 and -2.5 to -2. The clamp comes before the cast, which would
    // be undefined for a double beyond int.
    double value = std::floor(Number(text) + 0.5);
    return static_cast<int>(std::min<double>(highest, std::max<double>(lowest, value)));
}

// Exponents, hex and inner spaces are refused, though wcstod alone would take some of them. On
// false, *value is left as it was.
bool ReadDecimal(const std::wstring& text, bool whole, double* value) {
    size_t begin = text.find_first_not_of(L" \t\r\n"), end = text.find_last_not_of(L" \t\r\n");
    if (begin == std::wstring::npos) return false;
    size_t at = begin + (text[begin] == L'+' || text[begin] == L'-' ? 1 : 0), digits = 0;
    bool point = false;
    for (; at <= end; ++at) {
        wchar_t c = text[at];
        if (c >= L'0' && c <= L'9') ++digits;
        else if (c == L'.' && !point && !whole) point = true;
        else return false;
    }
    // A lone sign or point gets this far without a digit.
    if (digits == 0) return false;
    double read = wcstod(text.c_str() + begin, nullptr);
    *value = std::max(-1e9, std::min(1e9, read));
    return true;
}

namespace {

// The numbers a pitch is read from, as MusicXML's types have them.
const struct {
    const wchar_t* element;
    bool whole;
    double least, most;
    const char* asked;
} kPitchNumbers[] = {
    {L"octave", true, 0, 9, "a whole number from 0 to 9"},
    {L"display-octave", true, 0, 9, "a whole number from 0 to 9"},
    {L"alter", false, -1e9, 1e9, "a number of semitones"},
    {L"chromatic", false, -1e9, 1e9, "a number of semitones"},
    {L"octave-change", true, -1e9, 1e9, "a whole number of octaves"},
};

}  // namespace

bool PitchNumber(const std::wstring& element, const std::wstring& text, double* value, std::string* refusal) {
    for (const auto& kind : kPitchNumbers) {
        if (element != kind.element) continue;
        // An octave of 12 reads well but fails the range, so *value may be changed even when the
        // answer is false.
        if (ReadDecimal(text, kind.whole, value) && *value >= kind.least && *value <= kind.most) return true;
        *refusal = "<" + Shown(element) + "> holds \"" + Shown(Collapse(text)) + "\" where MusicXML asks for " + kind.asked;
        return false;
    }
    *refusal = "<" + Shown(element) + "> gives no pitch";
    return false;
}

double MusicValue(const std::wstring& text, const MusicRange& range) {
    double value;
    return ReadDecimal(text, false, &value) && range.Holds(value) ? value : -1;
}

double MusicValue(const std::vector<Attribute>& attributes, const wchar_t* name, const MusicRange& range) {
    const std::wstring* value = Find(attributes, name);
    return value ? MusicValue(*value, range) : -1;
}

double NonNegative(const std::vector<Attribute>& attributes, const wchar_t* name) {
    const std::wstring* value = Find(attributes, name);
    if (!value) return -1;
    wchar_t* end = nullptr;
    // Unlike MusicValue, this takes exponents and trailing text: "1e2x" gives 100.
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
    // One step past the end acts as a comma, which closes the last number. "1,3" sets bits 0 and
    // 2, giving 5.
    for (size_t i = 0; i <= text->size(); ++i) {
        wchar_t c = i < text->size() ? (*text)[i] : L',';
        if (c >= L'0' && c <= L'9') {
            // The cap keeps a long run of digits from overflowing.
            value = std::min(1000LL, (value < 0 ? 0 : value * 10) + (c - L'0'));
        } else if (value >= 0) {
            named = named || value >= 1;
            if (value >= 1 && value <= 64) passes |= 1ull << (value - 1);
            value = -1;
        }
    }
    // A pass above 64 has no bit but still counts as named, so "70" gives 0, whereas "0" or text
    // without digits gives kEveryPass.
    return named ? passes : kEveryPass;
}

}  // namespace testbed
