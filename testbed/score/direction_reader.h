// A <direction> as a player hears it: dynamics, wedges, the pedal, metronome marks and <sound>
// tempos, dynamics, pedals, swing and mutes, and the words that give a tempo, a change of pace, a
// crescendo or pizz., gathered until it ends, since its staff and offset may follow its marks.
// Internal to the score room.
#pragma once
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "score/score_reading.h"
#include "score/xml_walk.h"

namespace testbed {

class DirectionReader {
public:
    explicit DirectionReader(Reading& reading) : reading_(reading) {}

    // Starts.
    void BeginDirection(const ElementName&, const std::vector<Attribute>&);
    void BeginOffset(const ElementName&, const std::vector<Attribute>& attributes);
    void Wedge(const ElementName&, const std::vector<Attribute>& attributes);
    void Pedal(const ElementName&, const std::vector<Attribute>& attributes);
    void Dashes(const ElementName&, const std::vector<Attribute>& attributes);
    // Ends.
    void DirectionOffset(const ElementName&, const std::wstring& text);
    void DirectionStaff(const ElementName&, const std::wstring& text);
    void BeatUnit(const ElementName&, const std::wstring& text);
    void BeatUnitDot(const ElementName&, const std::wstring&);
    void PerMinute(const ElementName&, const std::wstring& text);
    void Words(const ElementName&, const std::wstring& text);
    void SwingRatio(const ElementName& name, const std::wstring& text);
    void SwingType(const ElementName&, const std::wstring& text);
    void SwingEnded(const ElementName&, const std::wstring&);
    // The <mute> of a <sound>'s <play>: the part's muted program from here on.
    void SoundMute(const std::wstring& text);
    // A start: <straight/> in a <swing>.
    void Straight(const ElementName&, const std::vector<Attribute>&) { swing_.type = 0; }

    // A <dynamics> mark in it, by its element's name.
    void DynamicsMark(const ElementName& name) { direction_.marks.push_back(name); }
    // The tempo and dynamics of a <sound> in a measure: the direction's when it is the direction's
    // own, else the part's where it stands.
    void Sound(const ElementName& parent, const std::vector<Attribute>& attributes);
    // Its <sound> names a program, which pizz. and arco then leave alone.
    void SoundNamesProgram() { direction_.soundProgram = true; }
    // The direction, as it ends, into its part where it stands.
    void Add();

private:
    // What a <direction> says for playback, gathered until it ends.
    struct DirectionFields {
        double at = 0;                   // where it stands, quarter notes from the start of the part
        double offset = 0;               // divisions
        bool offsetSounds = false;       // the offset moves the sound too, not only the print
        int staff = 0;                   // 0: every staff of the part
        std::vector<std::wstring> marks; // <dynamics> children
        double soundTempo = -1, soundDynamics = -1;  // of its own <sound>; -1 none
        int beatUnits = 0, dots = 0;     // of the <metronome>: a mark of two units is a modulation
        std::wstring beatUnit;           // the first
        double perMinute = -1;
        int wedge = -2;                  // a <wedge>: +1 crescendo, -1 diminuendo, 0 stop; -2 none
        std::vector<uint8_t> pedal;      // the sustain pedal's values, in order
        bool soundProgram = false;       // its <sound> names a program
        std::wstring words;              // its <words>, one after the other
        std::vector<std::pair<uint8_t, uint8_t>> soundControls;  // its <sound>'s pedals and mute: controller, value
        bool soundDamper = false;        // its <sound> says the damper pedal, which wins over <pedal>
        uint64_t soundPasses = kEveryPass;  // its <sound>'s time-only
        std::vector<RawSwing> swings;    // of its <sound>
        int dashes = 0;                  // <dashes>: +1 start, -1 stop
    };

    void AddWords(int measure, double at, bool tempoGiven);
    void SpanDashes(int measure, double at);
    // A controller or the swing of a <sound>: the direction's at its end, else the part's here.
    void SoundControl(uint8_t controller, uint8_t value);

    RawSwing swing_ = {};  // the <swing> being read
    Reading& reading_;
    DirectionFields direction_;
    std::map<size_t, size_t> dashedPace_;  // by part: its change of pace whose dashes go on, in its tempos
};

}  // namespace testbed
