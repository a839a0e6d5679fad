// A score opened for whoever plays it: the file read, imported into the document and its music put
// in time, in this one place, so that no room opens a score through another and back. The run
// program, the tests, the fuzzer and the bench all open their scores here. Test infrastructure only.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "listen/music_timing.h"
#include "model/document.h"
#include "score/score_import.h"

namespace testbed {

// The score at `path`, read as the user names it, into *doc with its music in *music. On failure,
// false with the reason the import gives, and *doc and *music are left as they were.
bool OpenScore(const std::string& path, const ImportOptions& options, Document* doc, ScoreMusic* music,
               std::string* error);
// The same from a file's bytes already in memory; `name` tells an .mxl from XML as a path would.
bool OpenScore(std::vector<uint8_t> bytes, const std::string& name, const ImportOptions& options, Document* doc,
               ScoreMusic* music, std::string* error);

}  // namespace testbed
