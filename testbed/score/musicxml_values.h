// Values as a MusicXML file writes them, read so that any text at all gives a usable value: names
// on one line, numbers that are numbers, whole numbers held to a range. Internal to the score room.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "score/xml_walk.h"

namespace testbed {

// Names in files are often wrapped over lines; the model holds them on one.
std::wstring Collapse(const std::wstring& text);

// The number the text starts with; 0 when it starts with none or it is not finite.
double Number(const std::wstring& text);

// A whole number held to a range, so that a file's huge or negative values stay arithmetic.
int Whole(const std::wstring& text, int lowest, int highest);

// A number attribute (a tempo, a percentage); -1 when absent or not a number of zero or more.
double NonNegative(const std::vector<Attribute>& attributes, const wchar_t* name);

// An attribute's value; empty when it is absent.
std::wstring ValueOf(const std::vector<Attribute>& attributes, const wchar_t* name);

// The passes a time-only attribute names ("1, 3"): bit n - 1 for the n-th, passes beyond 64 never
// come; kEveryPass when it is absent or names none.
uint64_t TimeOnly(const std::vector<Attribute>& attributes);

}  // namespace testbed
