// A note's spelling as a key: its MIDI key from step, alteration and octave, and its neighbours a
// step above and below in the key, which its ornaments play. Internal to the score room.
#pragma once
#include <string>

namespace testbed {

// What an ornament's accidental mark gives its neighbour when there is none.
const int kNoAccidental = 99;

// The MIDI key of a written note, transposed by `transpose` semitones, each a microtone to the
// nearest semitone (half of one away from the note as written); -1 when the step is none of A to
// G or the key is beyond MIDI's 0 to 127, which no note sounds at.
int KeyOf(const std::wstring& step, double alter, int octave, double transpose);

// Semitones from a written note to its neighbour a step above (or below) in the key of `fifths`,
// or as an accidental mark says (kNoAccidental: none).
int Neighbour(const std::wstring& step, double alter, int fifths, bool above, int accidental);

// Semitones from a written note down to the note two steps below it in the key, as a schleifer
// starts.
int TwoStepsBelow(const std::wstring& step, double alter, int fifths);

}  // namespace testbed
