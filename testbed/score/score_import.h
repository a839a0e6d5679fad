// MusicXML scores opened in the stand-in host: the document model the plug-in sees, plus the notes
// as the file writes them for whoever wants to hear a play. Test infrastructure only.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "model/document.h"
#include "score/raw_score.h"

namespace testbed {

struct ImportOptions {
    int systemMeasures = 0;  // > 0: a score without system breaks gets systems of this many measures
};

// What the file says of its notes, still in its own terms, and where each part landed in the
// document: what a listener needs to put the music in time (listen/music_timing.h does).
struct ImportedNotes {
    RawScore score;                              // the file's music, in the file's terms
    std::vector<size_t> order;                   // parts in score order
    std::vector<int16_t> firstStaff;             // the document staff each of them starts at
    std::vector<std::vector<int>> layerOfNote;   // by part in that order, by note in file order
    // By part in that order, UTF-8: its instrument as a listener tells it from the others, the
    // part's name after its group's where the part's only counts players ("Horns in F 1 2").
    std::vector<std::string> instruments;
    int16_t measures = 0;
};

// Characters kept of an instrument's name: as many as a legend has room for.
const size_t kLongestInstrumentName = 48;

// What the timed music keeps for each staff and each note, for the import's memory budget; the
// listening room checks its own records against these (a staff's with its instrument's name).
const size_t kTimedStaffBytes = 80 + 3 * kLongestInstrumentName;
const size_t kTimedNoteBytes = 24;

// Reads an uncompressed (.musicxml, .xml) or compressed (.mxl) MusicXML file into *doc, replacing
// what it held, and its notes into *notes when that is not null. On failure, false with a one-line
// reason in *error ("not a MusicXML file", "truncated", a limit of model/limits.h with its value,
// ...), and *doc is left as it was.
bool ImportScore(const std::string& path, const ImportOptions& options, Document* doc, ImportedNotes* notes,
                 std::string* error);

// The same from a file's bytes already in memory; `name` tells an .mxl from XML as a path would.
bool ImportScoreBytes(std::vector<uint8_t> bytes, const std::string& name, const ImportOptions& options, Document* doc,
                      ImportedNotes* notes, std::string* error);

// The XML of a score walked by the reader alone, no MusicXML read from it, the reader handed only
// the text the import reads (`withText`) or none: what the reader itself takes, for the bench to
// tell from the rest. False with the reason as the import would give it.
bool WalkScoreXml(const std::vector<uint8_t>& bytes, bool withText, std::string* error);

// The whole file's bytes as they are; empty when it cannot be read. For bases and fixtures, not
// scores: it says nothing of why.
std::string ReadFileBytes(const std::string& path);

// A path as the Windows file functions take it: Unix absolute paths go through drive Z:, as Wine
// maps the whole Unix tree there; anything else is returned unchanged.
std::string WindowsPath(const std::string& path);

}  // namespace testbed
