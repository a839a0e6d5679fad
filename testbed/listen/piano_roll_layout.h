// The piano roll's layout: its rows, and where the legend, the measures, the tempo strip, the keys,
// the strikes and the time axis go in each, worked out from the file's outline and the play's plan
// before a note is drawn. Internal to the piano roll.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "listen/midi_reader.h"
#include "listen/piano_roll.h"
#include "listen/roll_canvas.h"

namespace testbed {

const int kRollLegendTop = 6;
const int kRollMeasureRowPixels = 18;  // the numbers, then a tick for every measure beneath them
const int kRollAxisPixels = 18;
const RollFont kRollTextFont = {12, FW_NORMAL};
const RollFont kRollSmallFont = {11, FW_NORMAL};
const RollColour kRollLabel = {60, 60, 60};
const RollColour kRollFaintLabel = {130, 130, 130};

inline double QuartersAMinute(const TempoPoint& t) { return 60e6 / t.microseconds; }

struct RollLayout {
    RollScale scale;
    int width = 0, height = 0;
    int keysBottom = 0;   // in the first row
    double duration = 0;  // seconds, at least one
    int64_t endTick = 0;
    std::vector<TempoPoint> tempos;    // the file's, from its first tick
    std::vector<std::wstring> staves;  // as the legend names them, in the file's order

    int RowY(int row) const { return row * scale.rowPitch; }
    int Rows() const { return static_cast<int>(scale.rowStarts.size()); }
    double RowEnd(int row) const;  // in seconds
    int Right(int row) const;      // x where the row's music ends
};

// Which columns of a row already carry a label, so that labels never overlap: where there is no
// room, the label is left out.
class LabelRow {
public:
    explicit LabelRow(int width) : taken_(static_cast<size_t>(width), false) {}
    bool Claim(int x0, int x1);

private:
    std::vector<bool> taken_;
};

// The staves' names with their colours, in rows as wide as the picture; those that find no room
// in the last row are counted there instead. Its height.
int Legend(RollCanvas& canvas, const std::vector<std::wstring>& staves, bool draw, int top);

// The rows from the top: the legend, then a row after another of measure numbers, tempo strip,
// keys, strikes and time axis; as many pixels a second as fit. `placeSeconds` are where the plan's
// places start, one more at the end.
bool LayOut(const MidiOutline& file, const PlayPlan& plan, const std::vector<double>& placeSeconds,
            const MidiClock& clock, RollLayout* layout, std::string* error);

// Each place of the order starts with a tick; a measure that is not the one after the place
// before it (a repeat, an ending, a jump) is marked. Numbers go where there is room, the marked
// ones and each row's first before the others.
struct Place {
    int x, row;
    bool jump, numbered;
    std::wstring number;  // as the score prints it
    int right;            // of its number's room
};
std::vector<Place> PlaceMeasures(RollCanvas& canvas, const PlayPlan& plan, const std::vector<double>& placeSeconds,
                                 const RollLayout& layout);

}  // namespace testbed
