// Tempo and pace as a direction writes them: the beat of a metronome mark, and words as a player
// reads them ("MM 1/4=90", "poco rit.", "cresc.", "pizz."). Internal to the score room.
#pragma once
#include <string>

namespace testbed {

// Quarter notes in one beat of a metronome mark; 0 for a unit it does not know.
double QuartersPerBeat(const std::wstring& unit, int dots);

// The first number in the text: "c. 120" and "120-132" still say 120, "-5" says -5; 0 when there
// is none.
double LeadingNumber(const std::wstring& text);

// Words as a player reads them: lower case, so that "Cresc." and "cresc." are one.
std::wstring Lower(const std::wstring& text);

// A word that starts where a word of the text starts: "rit." in "poco rit.", not in "spirito".
bool HasWord(const std::wstring& lower, const wchar_t* word);

// A tempo written as words: a beat unit, "=", a number ("MM 1/4=90", "\u2669=60", "\u2669. = 72");
// quarter notes a minute, 0 when the words give none or one no music plays (model/limits.h).
double TempoInWords(const std::wstring& text);

}  // namespace testbed
