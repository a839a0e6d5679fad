// A <note>: what it is (rest, grace, cue, chord, unpitched), its pitch as written, its duration,
// voice and staff, ties, and the notations a player plays (articulations, fermatas, slurs,
// ornaments, tremolos, a dynamic, arpeggios, glissandos and slides, bends, harmonics, a mute,
// its attack, release and time-only), gathered until it ends and then added to its part in time.
// Internal to the score room.
#pragma once
#include <string>
#include <vector>

#include "score/note_spelling.h"
#include "score/raw_score.h"
#include "score/score_reading.h"
#include "score/xml_walk.h"

namespace testbed {

class NoteReader {
public:
    explicit NoteReader(Reading& reading) : reading_(reading) {}

    // Starts.
    void BeginNote(const ElementName&, const std::vector<Attribute>& attributes);
    void Rest(const ElementName&, const std::vector<Attribute>&);
    void Grace(const ElementName&, const std::vector<Attribute>& attributes);
    void Cue(const ElementName&, const std::vector<Attribute>&);
    void Chord(const ElementName&, const std::vector<Attribute>&);
    void Unpitched(const ElementName&, const std::vector<Attribute>&);
    void NoteInstrument(const ElementName&, const std::vector<Attribute>& attributes);
    void Tie(const ElementName&, const std::vector<Attribute>& attributes);
    void Tied(const ElementName& name, const std::vector<Attribute>& attributes);
    void Articulation(const ElementName& name, const std::vector<Attribute>&);
    void Fermata(const ElementName&, const std::vector<Attribute>&);
    void OrnamentMark(const ElementName& name, const std::vector<Attribute>& attributes);
    void Slur(const ElementName&, const std::vector<Attribute>& attributes);
    void Arpeggiate(const ElementName& name, const std::vector<Attribute>& attributes);
    void Glide(const ElementName& name, const std::vector<Attribute>& attributes);
    void Harmonic(const ElementName& name, const std::vector<Attribute>&);
    void BeginBend(const ElementName&, const std::vector<Attribute>& attributes);
    void BendKind(const ElementName& name, const std::vector<Attribute>&);
    // Ends.
    void Step(const ElementName&, const std::wstring& text);
    void Alter(const ElementName&, const std::wstring& text);
    void Octave(const ElementName&, const std::wstring& text);
    void DisplayStep(const ElementName&, const std::wstring& text);
    void DisplayOctave(const ElementName&, const std::wstring& text);
    void Duration(const ElementName&, const std::wstring& text);
    void Voice(const ElementName&, const std::wstring& text);
    void NoteStaff(const ElementName&, const std::wstring& text);
    void TremoloBeams(const ElementName&, const std::wstring& text);
    void AccidentalMark(const ElementName&, const std::wstring& text);
    void NoteType(const ElementName&, const std::wstring& text);
    void BendAlter(const ElementName&, const std::wstring& text);
    void BendEnded(const ElementName&, const std::wstring&);
    // The <mute> of its <play>: the part's muted program for this note alone.
    void Mute(const std::wstring& text);

    // A <dynamics> mark among its notations, by its element's name.
    void DynamicsMark(const ElementName& name) { note_.dynamicsMark = name; }
    // The note, as it ends, into its part at the place the walk stands.
    void Add();

private:
    // What a <note> says, gathered until it ends.
    struct NoteFields {
        RawNote raw = {};             // what goes to the result as the file writes it
        double duration = 0;          // divisions
        std::wstring step;            // of its <pitch>
        double alter = 0;
        int octave = 4;
        std::wstring displayStep;     // of its <unpitched>: where it is written
        int displayOctave = 4;
        std::wstring instrument;      // the score-instrument it plays, whose key an unpitched note takes
        std::wstring dynamicsMark;    // a <dynamics> among its notations
        bool measuredTremolo = false; // its tremolo (on one note, or two) is one of a number of beams
        int accidentalAbove = kNoAccidental, accidentalBelow = kNoAccidental;  // of its <accidental-mark>s
        double typeValue = 0;         // quarter notes its <type> names, when it is an eighth or a 16th
        std::vector<RawGesture> gestures;  // what it asks beyond its marks, its note index still to come
        RawGesture bend = {};         // the <bend> being read
    };

    // The gesture kept for the note; null past what one note may ask.
    RawGesture* AddGesture(GestureKind kind, double value, uint8_t number = 0, uint64_t passes = kEveryPass);

    void Place(RawNote* note);
    void Spell(RawNote* note) const;
    int Pitch(const RawPart& part) const;

    Reading& reading_;
    NoteFields note_;
    bool accidentalBelow_ = false;  // the accidental mark being read stands below
};

}  // namespace testbed
