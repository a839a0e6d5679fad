// A compressed score is a zip archive whose container file names the MusicXML inside; this finds
// and unpacks that one file, so the rest of the importer sees plain XML either way. Internal to
// the score room.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace testbed {

// The root MusicXML file of the .mxl archive held in memory; false with a one-line reason when
// the archive, its container file or the root file it names is missing or broken.
bool ReadMxl(const std::vector<uint8_t>& archive, std::vector<uint8_t>* xml, std::string* error);

}  // namespace testbed
