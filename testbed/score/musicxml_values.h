// Values as a MusicXML file writes them, read so that any text at all gives a usable value: names
// on one line, numbers that are numbers, whole numbers held to a range. Internal to the score room.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "model/limits.h"
#include "score/xml_walk.h"

namespace testbed {

// Names in files are often wrapped over lines; the model holds them on one.
std::wstring Collapse(const std::wstring& text);

// The number the text starts with; 0 when it starts with none or it is not finite.
double Number(const std::wstring& text);

// A whole number held to a range, so that a file's huge or negative values stay arithmetic.
int Whole(const std::wstring& text, int lowest, int highest);

// A number as MusicXML writes one where it asks for a number: a decimal ("-0.5", "+3", "4."), or
// an integer when `whole`, spaces around it aside; false for anything else ("abc", "NaN", "1e3").
// Held to a billion either way, so that it stays arithmetic.
bool ReadDecimal(const std::wstring& text, bool whole, double* value);

// The number of an element a note's pitch is read from (<octave>, <alter>, <chromatic>, ...) as
// MusicXML asks for it; false with the refusal, naming the element and the text, when the text is
// none.
bool PitchNumber(const std::wstring& element, const std::wstring& text, double* value, std::string* refusal);

// A tempo or a level (model/limits.h) from an element's text or an attribute; -1 when it is absent,
// no number, or none that music uses.
double MusicValue(const std::wstring& text, const MusicRange& range);
double MusicValue(const std::vector<Attribute>& attributes, const wchar_t* name, const MusicRange& range);

// A number attribute (a share in percent); -1 when absent or not a number of zero or more.
double NonNegative(const std::vector<Attribute>& attributes, const wchar_t* name);

// An attribute's value; empty when it is absent.
std::wstring ValueOf(const std::vector<Attribute>& attributes, const wchar_t* name);

// The passes a time-only attribute names ("1, 3"): bit n - 1 for the n-th, passes beyond 64 never
// come; kEveryPass when it is absent or names none.
uint64_t TimeOnly(const std::vector<Attribute>& attributes);

}  // namespace testbed
