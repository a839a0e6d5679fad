// The score imported as the file writes it, then its notes in time; both kept only when both work.
#include "open/open_score.h"

#include <utility>

#include "model/limits.h"
#include "score/named_files.h"

namespace testbed {

bool OpenScore(const std::string& path, const ImportOptions& options, Document* doc, ScoreMusic* music,
               std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ReadScoreFile(path, kMostXmlBytes, &bytes, error)) return false;
    return OpenScore(std::move(bytes), path, options, doc, music, error);
}

bool OpenScore(std::vector<uint8_t> bytes, const std::string& name, const ImportOptions& options, Document* doc,
               ScoreMusic* music, std::string* error) {
    Document opened;
    ImportedNotes notes;
    if (!ImportScoreBytes(std::move(bytes), name, options, &opened, &notes, error)) return false;
    ScoreMusic timed;
    if (!BuildMusic(notes, opened, &timed, error)) return false;
    *doc = std::move(opened);
    *music = std::move(timed);
    return true;
}

}  // namespace testbed
