// MusicXML scores opened in the stand-in host: the document model the plug-in sees, plus the notes
// themselves for whoever wants to hear a play. Test infrastructure only.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "testbed.h"

namespace testbed {

struct ImportOptions {
    int systemMeasures = 0;  // > 0: a score without system breaks gets systems of this many measures
};

struct ScoreMusic;  // the notes of every staff, defined by the importer

// Reads an uncompressed (.musicxml, .xml) or compressed (.mxl) MusicXML file into *doc, replacing
// what it held, and its notes into *music when that is not null. On failure, false with a one-line
// reason in *error ("not a MusicXML file", "truncated", ...), and *doc is left as it was.
bool ImportScore(const std::string& path, const ImportOptions& options, Document* doc, ScoreMusic* music,
                 std::string* error);

}  // namespace testbed
