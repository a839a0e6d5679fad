// A piano roll of one play: its MIDI file read back and drawn as keys by time, so that a person
// sees at once which measures were played in what order, which staff plays what and how loud, and
// the tempo. Test infrastructure only.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "listen/midi_file.h"
#include "listen/music_timing.h"
#include "listen/play_plan.h"
#include "model/play_description.h"

namespace testbed {

// The scale: this many pixels a second while the play fits in the widest picture, and as many as
// fit when it does not; every key a row of its own. A picture is at most kRollWidestPicture by
// 1,000 pixels (128 keys, eight rows of staff names).
const int kRollPixelsPerSecond = 40;
const int kRollWidestPicture = 6000;
const int kRollKeyPixels = 6;

// Where things are in a picture, for whoever reads it back.
struct RollScale {
    int timeLeft = 0;  // x of the play's first moment
    double pixelsPerSecond = 0;
    int keysTop = 0;              // y of the highest key's row
    int highKey = 0, lowKey = 0;  // the rows shown, highest first
    int measuresTop = 0;          // y of the row of measure numbers
    int tempoTop = 0, tempoHeight = 0;
    double slowest = 0, fastest = 0;  // quarter notes a minute at the strip's foot and top

    int X(double seconds) const;
    int KeyY(int key) const;  // the top of its row
    int TempoY(double perMinute) const;
};

struct RollPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // height rows of width pixels, 3 bytes each, top row first
    RollScale scale;
    std::vector<int> measureX;  // x of each place of the play order, as the plan lists them
};

// A note of the play's staff number `staff` (from 0, the file's second track) at a velocity: the
// staff's hue, paler the softer. Ten hues, then they come round again.
struct RollColour {
    uint8_t red, green, blue;
};
RollColour NoteColour(size_t staff, int velocity);
// The tempo line, and the mark of a measure that does not follow the one before it.
const RollColour kTempoColour = {40, 40, 40};
const RollColour kJumpColour = {200, 30, 30};

// A Standard MIDI File's bytes drawn with the plan's measures along the top, each where the file's
// own clock puts its tick; false with a reason when the bytes are not a MIDI file that counts time
// in ticks a quarter.
bool DrawPianoRoll(const std::string& midi, const PlayPlan& plan, RollPicture* picture, std::string* error);

// The MIDI file that WritePlayMidi wrote for that play, read back and drawn, so that the picture
// is what the file holds.
bool DrawPlayRoll(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options,
                  const std::string& midiPath, RollPicture* picture, std::string* error);

// Beside the MIDI file, with the extension .png: "out/take-2.png" of "out/take-2.mid".
std::string PianoRollPath(const std::string& midiPath);

}  // namespace testbed
