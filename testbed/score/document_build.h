// The document the plug-in sees, built from a raw score: parts become staves in score order,
// voices become layers, and the file's breaks (or a fixed length) become systems and pages.
// Internal to the score room.
#pragma once
#include <string>

#include "model/document.h"
#include "score/musicxml_handler.h"
#include "score/score_import.h"

namespace testbed {

// The document of the raw score, and its music when *music is not null; false with a one-line
// reason, leaving *doc and *music as they were, when the score has no parts or measures, or more
// staves or note times than can be held.
bool BuildDocument(const RawScore& score, const ImportOptions& options, Document* doc, ScoreMusic* music,
                   std::string* error);

}  // namespace testbed
