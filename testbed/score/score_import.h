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
    uint8_t velocity;  // 1..127: its own dynamics, else the staff's dynamics in force where it starts
    bool grace;        // short, its time taken from the note it leads to or the one before
    bool cue;          // printed small, not meant to sound
};

struct TempoChange {
    int32_t tick;       // on the common measure grid
    double perMinute;   // quarter notes, from here on
};

struct StaffMusic {
    std::string name;  // as the document's staff name
    int program = -1;  // 0..127 from the part's midi-instrument, -1 when the file gives none
    int channel = -1;  // 0..15 from the part's midi-instrument, -1 when the file gives none
    bool percussion = false;       // unpitched notes, or the file puts the part on channel 10
    std::vector<ScoreNote> notes;  // by onset
};

struct ScoreMusic {
    int ticksPerQuarter = 480;
    // By tick, the first at tick 0 (120 when the score gives no tempo in its first measure).
    std::vector<TempoChange> tempos;
    // Tick of measure m at index m - 1, one more for the end. Every part starts a measure at the
    // same tick, and a measure lasts as long as its longest part.
    std::vector<int32_t> measureStart;
    // Measures in the order a player plays them: repeats taken, endings chosen, jumps followed.
    std::vector<int16_t> playedOrder;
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

// The whole file's bytes as they are; empty when it cannot be read. For bases and fixtures, not
// scores: it says nothing of why.
std::string ReadFileBytes(const std::string& path);

// A path as the Windows file functions take it: Unix absolute paths go through drive Z:, as Wine
// maps the whole Unix tree there; anything else is returned unchanged.
std::string WindowsPath(const std::string& path);

}  // namespace testbed
