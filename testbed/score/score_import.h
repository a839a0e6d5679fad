// MusicXML scores opened in the stand-in host: the document model the plug-in sees, plus the notes
// themselves for whoever wants to hear a play. Test infrastructure only.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "model/document.h"

namespace testbed {

struct ImportOptions {
    int systemMeasures = 0;  // > 0: a score without system breaks gets systems of this many measures
};

// One sounding note, tied notes joined into the first of them.
struct ScoreNote {
    int16_t measure;   // 1..N, the measure the note starts in
    int32_t onset;     // ticks from the start of the score, on the common measure grid
    int32_t duration;  // ticks, the whole tie chain
    uint8_t pitch;     // MIDI key, alterations and the part's transposition applied
    int layer;         // 0..3, as the document model has it
    bool grace;        // no time of its own in the file
    bool cue;          // printed small, not meant to sound
};

struct StaffMusic {
    std::string name;  // as the document's staff name
    int program = -1;  // 0..127 from the part's midi-instrument, -1 when the file gives none
    int channel = -1;  // 0..15 from the part's midi-instrument, -1 when the file gives none
    std::vector<ScoreNote> notes;  // by onset
};

struct ScoreMusic {
    int ticksPerQuarter = 480;
    double tempo = 120;                // quarter notes per minute, from the first <sound tempo>
    // Tick of measure m at index m - 1, one more for the end. Every part starts a measure at the
    // same tick, and a measure lasts as long as its longest part.
    std::vector<int32_t> measureStart;
    std::vector<StaffMusic> staves;    // staff n at index n - 1
};

// Reads an uncompressed (.musicxml, .xml) or compressed (.mxl) MusicXML file into *doc, replacing
// what it held, and its notes into *music when that is not null. On failure, false with a one-line
// reason in *error ("not a MusicXML file", "truncated", a limit of model/limits.h with its value,
// ...), and *doc is left as it was.
bool ImportScore(const std::string& path, const ImportOptions& options, Document* doc, ScoreMusic* music,
                 std::string* error);

// The same from a file's bytes already in memory; `name` tells an .mxl from XML as a path would.
bool ImportScoreBytes(std::vector<uint8_t> bytes, const std::string& name, const ImportOptions& options, Document* doc,
                      ScoreMusic* music, std::string* error);

// A path as the Windows file functions take it: Unix absolute paths go through drive Z:, as Wine
// maps the whole Unix tree there; anything else is returned unchanged.
std::string WindowsPath(const std::string& path);

}  // namespace testbed
