/*
 * Turns the children of a <midi-instrument> into the part's program, channel, unpitched keys and
 * controls. In the part list they hold for the whole part, while in a measure's <sound> they take
 * effect where the reading stands. MidiInstrument has to run first, since MidiUnpitched files its
 * key under the id kept there. Volume, pan and a measure's program change all go through Control,
 * which settles their measure, position and passes.
 */
#include "score/instrument_reader.h"

#include <algorithm>
#include <cmath>

#include "score/memory_charge.h"
#include "score/musicxml_values.h"

namespace testbed {

int MutedProgram(int open, const std::wstring& mute) {
    const int kTrumpet = 56, kMutedTrumpet = 59, kMutedGuitar = 28;
    if (open < 0 || open > 127) return -1;
    if (mute == L"off") return open;
    // A trumpet with a palm mute falls through to -1; 56 with "on" gives 59.
    if (open == kTrumpet && mute != L"palm") return kMutedTrumpet;
    bool guitar = open >= 24 && open <= 31;
    if (guitar && (mute == L"palm" || mute == L"on")) return kMutedGuitar;
    return -1;
}

void InstrumentReader::MidiInstrument(const ElementName&, const std::vector<Attribute>& attributes) {
    instrument_ = ValueOf(attributes, L"id");
}

bool InstrumentReader::MidiProgram(const std::wstring& text) {
    int value = Whole(text, 0, 1000);
    if (value < 1 || value > 128) return false;
    // The file counts programs from 1, so 57 is kept as 56. A negative program means none yet, so
    // the first one listed wins.
    if (reading_.InListedPart() && reading_.Part().program < 0) reading_.Part().program = value - 1;
    if (!reading_.InMeasure() || !reading_.Within(L"sound")) return false;
    Control(kProgramChange, value - 1);
    return true;
}

void InstrumentReader::MidiChannel(const ElementName&, const std::wstring& text) {
    int value = Whole(text, 0, 1000);
    if (reading_.InListedPart() && value >= 1 && value <= 16 && reading_.Part().channel < 0)
        reading_.Part().channel = value - 1;
}

void InstrumentReader::MidiUnpitched(const ElementName&, const std::wstring& text) {
    int value = Whole(text, 0, 1000);
    if (!reading_.InListedPart() || value < 1 || value > 128) return;
    if (!reading_.Charge(kEntryBytes + instrument_.size() * sizeof(wchar_t))) return;
    reading_.Part().unpitchedKey[instrument_] = value - 1;
}

// <volume> in percent, <pan> in degrees from -90 (left) to 90 (right). A volume that is no level
// sets none.
void InstrumentReader::MidiVolume(const ElementName&, const std::wstring& text) {
    double percent = MusicValue(text, kLevelRange);
    if (percent >= 0) Control(7, static_cast<int>(std::lround(std::min(100.0, percent) * 127 / 100)));
}

void InstrumentReader::MidiPan(const ElementName&, const std::wstring& text) {
    // The ends map to 1 and 127 and the middle to 64: -90 gives 64 - 63 = 1.
    double degrees = std::max(-90.0, std::min(90.0, Number(text)));
    Control(10, static_cast<int>(std::lround(64 + degrees * 63 / 90)));
}

// Values are clamped to 0..127 before they narrow to a byte. A refused charge drops the control.
void InstrumentReader::Control(uint8_t controller, int value) {
    bool listed = reading_.InListedPart();
    if ((!listed && !reading_.InMeasure()) || !reading_.Charge(sizeof(RawControl))) return;
    int measure = listed ? 1 : reading_.Measure();
    reading_.Part().controls.push_back(RawControl{measure, listed ? 0 : reading_.place.position, controller,
                                                  static_cast<uint8_t>(std::max(0, std::min(127, value))),
                                                  listed ? kEveryPass : reading_.soundPasses});
}

}  // namespace testbed
