// A document's own entities: Wine's XML readers skip the entity declarations of a DOCTYPE's
// internal subset, so the import reads them itself and hands the reader the document with those
// references written out. Nothing outside the file is ever read. Internal to the score room.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "score/xml_units.h"

namespace testbed {

// When the internal subset declares general entities that the document uses, *expanded is the
// document with each reference to them replaced by its text, in the document's own encoding;
// otherwise *expanded is left empty. False with a reason for a parameter entity in the subset, a
// reference to an external or unparsed entity, an entity that refers to itself or holds part of
// an element, and an expansion beyond kMostXmlBytes. What is malformed is left for the reader to
// report.
bool ExpandDocumentEntities(const std::vector<uint8_t>& bytes, XmlUnits units, std::vector<uint8_t>* expanded,
                            std::string* error);

}  // namespace testbed
