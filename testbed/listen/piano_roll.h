// A piano roll of one play: its MIDI file read back and drawn as keys by time, in rows as a score
// is laid out in systems, so that a person sees at once which measures were played in what order,
// which staff plays what and how loud, and the tempo. Test infrastructure only.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <iosfwd>
#include <string>
#include <vector>

#include "listen/midi_file.h"
#include "listen/music_timing.h"
#include "listen/play_plan.h"
#include "model/play_description.h"

namespace testbed {

// The scale: this many pixels a second while the rows fit in the tallest picture, and as many as
// let them fit when they do not; every key a row of its own. A picture is at most
// kRollWidestPicture by kRollTallestPicture pixels (eight rows of 128 keys fit, below eight rows
// of staff names), so that it is drawn in bounded memory however long the play.
const int kRollPixelsPerSecond = 40;
const int kRollWidestPicture = 2500;
const int kRollTallestPicture = 8000;
const int kRollKeyPixels = 6;
// Staves with colours of their own; the next as many have them again, with a white line through.
const size_t kRollStaffColours = 32;

// Where things are in a picture, for whoever reads it back. Each row is a span of the play, as a
// system is; a row starts where a measure starts when one does in its second half.
struct RollScale {
    int timeLeft = 0;  // x of each row's first moment
    double pixelsPerSecond = 0;
    std::vector<double> rowStarts;  // seconds at the left of each row, the first at 0
    int rowPitch = 0;               // pixels from a row's top to the next row's
    int highKey = 0, lowKey = 0;    // the keys shown, highest first
    // In the first row; each later row has them rowPitch lower.
    int measuresTop = 0;  // y of the row of measure numbers
    int tempoTop = 0, tempoHeight = 0;
    int keysTop = 0;                      // y of the highest key's row
    int levelsTop = 0, levelsHeight = 0;  // the strikes, a stick each as tall as it is loud
    double slowest = 0, fastest = 0;      // quarter notes a minute at the tempo strip's foot and top

    int Row(double seconds) const;  // the row a moment is drawn in
    int X(double seconds) const;    // in its row
    int KeyY(int key, int row = 0) const;  // the top of its row of pixels
    int TempoY(double perMinute, int row = 0) const;
    int LevelY(int velocity, int row = 0) const;  // the top of a strike's stick
};

// A note of the play's staff number `staff` (from 0, the file's second track): its own colour, the
// same however loud it is struck (the strip beneath the keys shows how loud).
struct RollColour {
    uint8_t red, green, blue;
};
inline bool operator==(const RollColour& a, const RollColour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}
inline bool operator!=(const RollColour& a, const RollColour& b) { return !(a == b); }
std::ostream& operator<<(std::ostream& out, const RollColour& c);  // rgb(r, g, b)
RollColour StaffColour(size_t staff);
// The tempo line, and the mark of a measure that does not follow the one before it.
const RollColour kTempoColour = {40, 40, 40};
const RollColour kJumpColour = {200, 30, 30};

struct RollPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // height rows of width pixels, 3 bytes each, top row first
    RollScale scale;
    std::vector<int> measureX, measureRow;  // of each place of the play order, as the plan lists them

    RollColour At(int x, int y) const;  // black outside the picture
};

// A Standard MIDI File's bytes drawn with the plan's measures along the top of each row, each
// where the file's own clock puts its tick, labelled as the score prints it, and the plan's staves
// named in the legend; false with a reason when the bytes are not a MIDI file that counts time in
// ticks a quarter.
bool DrawPianoRoll(const std::string& midi, const PlayPlan& plan, RollPicture* picture, std::string* error);

// The MIDI file that WritePlayMidi wrote for that play, read back a piece at a time and drawn, so
// that the picture is what the file holds, whatever its size.
bool DrawPlayRoll(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options,
                  const std::string& midiPath, RollPicture* picture, std::string* error);

// Beside the MIDI file, with the extension .png: "out/take-2.png" of "out/take-2.mid".
std::string PianoRollPath(const std::string& midiPath);

}  // namespace testbed
