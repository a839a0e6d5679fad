/*
 * Turns the wording of a tempo mark into quarter notes. TempoInWords splits the text at its first
 * "=", has LeadingNumber read the right side, and matches the end of the left side, folded by
 * Lower, against a table of beat units. The functions keep no state between calls, and 0 stands
 * for an unknown unit or a missing number.
 */
#include "score/tempo_words.h"

#include <cwctype>

#include "model/limits.h"
#include "score/musicxml_values.h"

namespace testbed {

double QuartersPerBeat(const std::wstring& unit, int dots) {
    static const struct {
        const wchar_t* name;
        double quarters;
    } units[] = {{L"long", 16}, {L"breve", 8}, {L"whole", 4}, {L"half", 2}, {L"quarter", 1}, {L"eighth", 0.5},
                 {L"16th", 0.25}, {L"32nd", 0.125}, {L"64th", 0.0625}};
    for (const auto& u : units)
        if (unit == u.name) {
            double q = u.quarters, add = u.quarters;
            // Each dot adds half of what the one before added: a quarter with two dots is 1 + 0.5
            // + 0.25 = 1.75. Dots past the fourth are ignored.
            for (int d = 0; d < dots && d < 4; ++d) q += add /= 2;
            return q;
        }
    return 0;
}

double LeadingNumber(const std::wstring& text) {
    size_t digit = text.find_first_of(L"0123456789");
    if (digit == std::wstring::npos) return 0;
    // A minus sign before it makes it negative: "-5" is no tempo, and "60-72" still says 60.
    bool minus = digit > 0 && (text[digit - 1] == L'-' || text[digit - 1] == L'\u2212');
    return (minus ? -1 : 1) * Number(text.substr(digit));
}

std::wstring Lower(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return out;
}

// Only the start of the word is checked, so "rit" also matches "ritard". The text must already be
// lower case.
bool HasWord(const std::wstring& lower, const wchar_t* word) {
    for (size_t at = lower.find(word); at != std::wstring::npos; at = lower.find(word, at + 1))
        if (at == 0 || !std::iswalpha(lower[at - 1])) return true;
    return false;
}

double TempoInWords(const std::wstring& text) {
    size_t equals = text.find(L'=');
    if (equals == std::wstring::npos) return 0;
    double perMinute = LeadingNumber(text.substr(equals + 1));
    // With "=" in front, equals - 1 would wrap around; the unit is left empty instead.
    size_t end = text.find_last_not_of(L" \t", equals == 0 ? std::wstring::npos : equals - 1);
    std::wstring unit = end == std::wstring::npos || equals == 0 ? std::wstring() : text.substr(0, end + 1);
    bool dotted = !unit.empty() && unit.back() == L'.';
    if (dotted) unit.pop_back();
    static const struct {
        const wchar_t* ending;
        double quarters;
    } units[] = {{L"1/2", 2}, {L"1/4", 1}, {L"1/8", 0.5}, {L"1/16", 0.25}, {L"\u2669", 1}, {L"\u266A", 0.5},
                 {L"\U0001D15E", 2}, {L"\U0001D15F", 1}, {L"\U0001D160", 0.5}, {L"mm", 1}, {L"m.m", 1}};
    double quarters = 0;
    std::wstring lower = Lower(unit);
    for (const auto& u : units) {
        std::wstring ending = u.ending;
        if (lower.size() >= ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0) {
            quarters = u.quarters;
            break;
        }
    }
    double tempo = perMinute * quarters * (dotted ? 1.5 : 1);
    return kTempoRange.Holds(tempo) ? tempo : 0;
}

}  // namespace testbed
