// The names and literals of a document that a reader's message may quote, held to the lengths of
// model/limits.h before the reader sees them, since a long one in a message crashes the reader
// under Wine. Internal to the score room.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "score/xml_units.h"

namespace testbed {

// False with a reason naming the line of the first name or literal that is too long.
bool CheckNameLengths(const std::vector<uint8_t>& bytes, XmlUnits units, std::string* error);

}  // namespace testbed
