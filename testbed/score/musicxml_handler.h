// The MusicXML handler: the walk's events routed by the row tables of musicxml_handler.cpp to the
// readers of each element family, which fill one RawScore. Internal to the score room.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "score/raw_score.h"

namespace testbed {

// Walks a partwise or timewise MusicXML file into *score; false with a one-line reason when it is
// no such file or holds more than the document model can.
bool ReadMusicXml(const std::vector<uint8_t>& bytes, RawScore* score, std::string* error);

// Whether the import reads the text of an element of this name at all, as the file's bytes spell
// it: the walk leaves out the text of one whose it does not.
bool MusicXmlReadsText(const uint8_t* name, size_t length);

}  // namespace testbed
