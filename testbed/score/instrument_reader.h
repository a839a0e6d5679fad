// A <midi-instrument>, read the same in the part list, for the whole part from its start, and in
// a <sound> of a measure, where it stands: the program, channel and unpitched keys, the volume and
// the pan. Internal to the score room.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "score/score_reading.h"
#include "score/xml_walk.h"

namespace testbed {

// The General MIDI program a part of program `open` plays with a <mute> (its own again at off); -1
// where General MIDI has no muted sound of it (strings, horns, trombones).
int MutedProgram(int open, const std::wstring& mute);

class InstrumentReader {
public:
    explicit InstrumentReader(Reading& reading) : reading_(reading) {}

    // Starts.
    void MidiInstrument(const ElementName&, const std::vector<Attribute>& attributes);
    // Ends.
    // True when it is a program change in a measure's <sound>.
    bool MidiProgram(const std::wstring& text);
    void MidiChannel(const ElementName&, const std::wstring& text);
    void MidiUnpitched(const ElementName&, const std::wstring& text);
    void MidiVolume(const ElementName&, const std::wstring& text);
    void MidiPan(const ElementName&, const std::wstring& text);

private:
    void Control(uint8_t controller, int value);

    Reading& reading_;
    std::wstring instrument_;  // the id of the midi-instrument being read: the score-instrument it plays
};

}  // namespace testbed
