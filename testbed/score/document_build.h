// The document the plug-in sees, built from a raw score: parts become staves in score order,
// voices become layers, and the file's breaks (or a fixed length) become systems and pages.
// Internal to the score room.
#pragma once
#include <string>

#include "model/document.h"
#include "score/raw_score.h"
#include "score/score_import.h"

namespace testbed {

// The document of the raw score, and the score with its placement in *notes when that is not
// null; false with a one-line reason, leaving *doc and *notes as they were, when the score has no
// parts or measures, or more staves than can be held.
bool BuildDocument(RawScore score, const ImportOptions& options, Document* doc, ImportedNotes* notes,
                   std::string* error);

}  // namespace testbed
