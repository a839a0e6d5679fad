// The rest of the notation as a player plays it: arpeggios, glissandos and slides, bends, tremolos
// and ornaments, harmonics, swing, mutes, the pedals of a <sound>, a note's attack and release,
// and time-only; each row a small score written here, its MIDI file read back. And the strikes of
// a very long ornamented note, which are written as they are made.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "listen/midi_file.h"
#include "score/score_import.h"
#include "support/midi_reader.h"
#include "support/score_xml.h"
#include "support/test_files.h"
#include "open/open_score.h"

namespace testbed {
namespace {

// ---- the scores of the rows: one part, 4/4, a 16th a division --------------------------------------

// The part plays General MIDI program `program` (from 1; 0 names none).
std::string Score(int program, const std::vector<std::string>& measures, int staves) {
    // One measure is 16 divisions (4 quarters of 4), so a quarter note in the rows is written as
    // 4, an eighth as 2, a 16th as 1 and a whole note as 16.
    ScoreXml score;
    score.Divisions(4).Key(0).Time(4, 4).Staves(staves).Part("Part");
    // With 0 no instrument is written at all, and the rows that pass 0 expect no program change in
    // the file as played.
    if (program > 0) score.Instrument("<midi-program>" + std::to_string(program) + "</midi-program>");
    return score.Measures(measures).Bytes();
}

// ---- what the rows expect -------------------------------------------------------------------------

// A controller (0xB0) or program (0xC0) as the file sets it.
struct Change {
    // For a program change `data` is the program counted from 0 and `value` stays 0, so a row
    // whose program is 41 expects {0, 0xC0, 40, 0}. For a controller `data` is its number and
    // `value` what it is set to.
    uint32_t tick;
    int kind, data, value;
};
// The bend of the pitch in force at a tick, in cents.
struct Bent {
    // A sample of the bend, not an event: a row may name any tick, and the bend in force there is
    // worked out from the events up to it.
    uint32_t tick;
    int cents;
};
// `count` strikes of `key` evenly from `on` through `length` ticks, the last holding what is left.
std::vector<ExpectedNote> Even(int key, uint32_t on, uint32_t length, uint32_t count, int other = -1) {
    // With `other` given, the strikes at even places take it, so a trill starts on its upper key;
    // -1 leaves every strike on `key`. `count` must not be 0, since `length` is divided by it.
    std::vector<ExpectedNote> strikes;
    uint32_t unit = length / count;
    // The unit is rounded down and the last strike takes the remainder. Even(60, 0, 922, 15) has a
    // unit of 61: fourteen strikes fill 854 ticks and the last, from 854, lasts 68, so the strikes
    // end exactly at 922.
    for (uint32_t k = 0; k < count; ++k)
        strikes.push_back({other >= 0 && k % 2 == 0 ? other : key, on + k * unit, k + 1 == count ? length - k * unit : unit});
    return strikes;
}

// The rows fill this by position and leave off trailing members, which then take the defaults
// below. A new member belongs at the end, with a default, or the values of the existing rows shift
// into the wrong members.
struct Row {
    const char* name;
    // Counted from 1 as in MusicXML, while the file holds it from 0; 0 leaves the instrument out.
    int program;
    // One string a measure. Their number is also the last measure of the range played, so each row
    // is played whole, repeats and jumps included.
    std::vector<std::string> measures;
    // A plain quarter lasts 442 ticks and not 480: 0.04 s at 120 is 38 ticks of silence before the
    // next note. An empty list is a real expectation, that nothing is heard.
    std::vector<ExpectedNote> played;     // every staff's notes as played (480 ticks a quarter), by onset and key
    // Compared in full and in order, so a row that leaves this empty claims that the file sets no
    // controller and no program.
    std::vector<Change> changes = {};     // every controller and program as played
    // Empty claims that the file has no pitch bend event anywhere, not merely that none is
    // checked.
    std::vector<Bent> bends = {};         // the pitch bent where the row's notes sound
    // Used only to turn bend values into cents. That the file really sets this range is checked
    // through `changes`, where controller 6 carries the same number.
    int range = 0;                        // the pitch bend range the file sets, in semitones; 0 none
    // Here empty means unchecked, unlike the lists above. Lengths are the full written ones: a
    // quarter is 4 ticks, with no gap before the next note.
    std::vector<ExpectedNote> literal = {};  // the notes as written (4 ticks a quarter), where the row shows them
    int staves = 1;
};
// GoogleTest finds this by the type of its argument and shows the row's name in its messages,
// where it would otherwise print the bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Without a direction the chord rolls from its lowest note up; the constant below turns it round.
const char kArpeggiate[] = "<arpeggiate/>";
const char kArpeggiateDown[] = "<arpeggiate direction=\"down\"/>";

// Arpeggio: the strikes come 30 ticks apart and all end together, 0 + 442 = 30 + 412 = 60 + 382.
// Swing of 2 to 1: the off-beat eighth moves from 240 to 320, so the pair sounds 320 - 38 = 282
// and 160 - 38 = 122. Attack(1) and Release(-1) each move an edge by one division of 120 ticks:
// the quarter at 0 sounds from 120 to 360, with no further gap. Time-only: the E of the second
// pass comes at 1920 + 960 = 2880, while the literal list has both notes on both passes.
const Row kRows[] = {
    {"ArpeggioRollsFromTheBottomEachNoteHeldToTheChordsEnd", 0,
     {Note("C4", 4).Notations(kArpeggiate) + Note("E4", 4).Chord().Notations(kArpeggiate) +
      Note("G4", 4).Chord().Notations(kArpeggiate) + Rest(12)},
     {{60, 0, 442}, {64, 30, 412}, {67, 60, 382}}, {}, {}, 0, {{60, 0, 4}, {64, 0, 4}, {67, 0, 4}}},
    {"ArpeggioDownRollsFromTheTop", 0,
     {Note("C4", 4).Notations(kArpeggiateDown) + Note("E4", 4).Chord().Notations(kArpeggiateDown) +
      Note("G4", 4).Chord().Notations(kArpeggiateDown) + Rest(12)},
     {{67, 0, 442}, {64, 30, 412}, {60, 60, 382}}},
    {"ArpeggioOverBothStavesOfAPianoRollsAsOne", 1,
     {Note("E4", 4).Staff(1).Notations(kArpeggiate) + Note("G4", 4).Chord().Staff(1).Notations(kArpeggiate) + Rest(12) +
      Backup(16) + Note("C3", 4).Staff(2).Notations(kArpeggiate) + Rest(12)},
     {{48, 0, 442}, {64, 30, 412}, {67, 60, 382}}, {{0, 0xC0, 0, 0}, {0, 0xC0, 0, 0}}, {}, 0, {}, 2},
    {"NonArpeggiateChordIsStruckTogetherBesideARolledOne", 1,
     {Note("E4", 4).Staff(1).Notations(kArpeggiate) + Note("G4", 4).Chord().Staff(1).Notations(kArpeggiate) + Rest(12) +
      Backup(16) + Note("C3", 4).Staff(2).Notations("<non-arpeggiate type=\"bottom\"/>") +
      Note("E3", 4).Chord().Staff(2).Notations("<non-arpeggiate type=\"top\"/>") + Rest(12)},
     {{48, 0, 442}, {52, 0, 442}, {64, 0, 442}, {67, 30, 412}}, {{0, 0xC0, 0, 0}, {0, 0xC0, 0, 0}}, {}, 0, {}, 2},
    {"GlissandoOnAPianoGoesOverTheWhiteKeysBetween", 1,
     {Note("C4", 8).Notations("<glissando type=\"start\"/>") + Note("C5", 4).Notations("<glissando type=\"stop\"/>") +
      Rest(4)},
     {{60, 0, 131}, {62, 131, 131}, {64, 262, 131}, {65, 393, 131}, {67, 524, 131}, {69, 655, 131}, {71, 786, 136},
      {72, 960, 442}},
     {{0, 0xC0, 0, 0}}, {}, 0, {{60, 0, 8}, {72, 8, 4}}},
    {"GlissandoOnAGuitarGoesOverEveryFretBetween", 27,
     {Note("C4", 8).Notations("<glissando type=\"start\"/>") + Note("E4", 4).Notations("<glissando type=\"stop\"/>") +
      Rest(4)},
     {{60, 0, 230}, {61, 230, 230}, {62, 460, 230}, {63, 690, 232}, {64, 960, 442}}, {{0, 0xC0, 26, 0}}},
    {"SlideOnAViolinBendsIntoTheNextNoteWhichSoundsInTune", 41,
     {Note("C4", 8).Notations("<slide type=\"start\"/>") + Note("G4", 4).Notations("<slide type=\"stop\"/>") + Rest(4)},
     {{60, 0, 959}, {67, 960, 442}},
     {{0, 0xC0, 40, 0}, {0, 0xB0, 101, 0}, {0, 0xB0, 100, 0}, {0, 0xB0, 6, 7}, {0, 0xB0, 38, 0}, {0, 0xB0, 101, 127},
      {0, 0xB0, 100, 127}},
     {{0, 0}, {240, 0}, {480, 350}, {720, 700}, {958, 700}, {959, 0}, {960, 0}}, 7, {{60, 0, 8}, {67, 8, 4}}},
    {"BendRisesWithinTheNoteByItsSemitonesTheRangeSetToHoldThem", 25,
     {Note("E4", 4).Technical("<bend><bend-alter>3.5</bend-alter></bend>") + Rest(12)},
     {{64, 0, 442}},
     {{0, 0xC0, 24, 0}, {0, 0xB0, 101, 0}, {0, 0xB0, 100, 0}, {0, 0xB0, 6, 4}, {0, 0xB0, 38, 0}, {0, 0xB0, 101, 127},
      {0, 0xB0, 100, 127}},
     {{0, 0}, {120, 0}, {240, 175}, {360, 350}, {441, 350}, {442, 0}}, 4, {{64, 0, 4}}},
    {"PreBendIsStruckBentAndItsReleaseComesBack", 25,
     {Note("E4", 4).Technical("<bend><bend-alter>2</bend-alter><pre-bend/></bend>"
                              "<bend><bend-alter>-2</bend-alter><release/></bend>") + Rest(12)},
     {{64, 0, 442}},
     {{0, 0xC0, 24, 0}, {0, 0xB0, 101, 0}, {0, 0xB0, 100, 0}, {0, 0xB0, 6, 2}, {0, 0xB0, 38, 0}, {0, 0xB0, 101, 127},
      {0, 0xB0, 100, 127}},
     {{0, 200}, {120, 200}, {240, 100}, {360, 0}, {442, 0}}, 2},
    {"ReleaseOnATiedNoteComesBackFromTheBendBeforeIt", 25,
     {Note("E4", 4).Tie("start").Technical("<bend><bend-alter>1</bend-alter></bend>") +
      Note("E4", 4).Tie("stop").Technical("<bend><bend-alter>-1</bend-alter><release/></bend>") + Rest(8)},
     {{64, 0, 922}},
     {{0, 0xC0, 24, 0}, {0, 0xB0, 101, 0}, {0, 0xB0, 100, 0}, {0, 0xB0, 6, 2}, {0, 0xB0, 38, 0}, {0, 0xB0, 101, 127},
      {0, 0xB0, 100, 127}},
     {{0, 0}, {240, 50}, {360, 100}, {480, 100}, {720, 50}, {840, 0}, {921, 0}}, 2},
    {"UnmeasuredTremoloRollsEvenlyThroughTheNote", 0,
     {Note("C4", 8).Ornaments("<tremolo type=\"unmeasured\">0</tremolo>") + Rest(8)}, Even(60, 0, 922, 15), {}, {}, 0,
     {{60, 0, 8}}},
    {"TremoloOfEightMarksStrikesNoFasterThanAHand", 0,
     {Note("C4", 4).Ornaments("<tremolo type=\"single\">8</tremolo>") + Rest(12)}, Even(60, 0, 442, 14), {}},
    {"SchleiferRisesFromTwoStepsBelow", 0, {Note("E4", 4).Ornaments("<schleifer/>") + Rest(12)},
     {{60, 0, 60}, {62, 60, 60}, {64, 120, 322}}, {}},
    {"ShakeIsPlayedAsATrill", 0, {Note("E4", 4).Ornaments("<shake/>") + Rest(12)}, Even(64, 0, 442, 7, 65), {}},
    {"HaydnOrnamentIsPlayedAsATurn", 0, {Note("E4", 4).Ornaments("<haydn/>") + Rest(12)},
     {{65, 0, 60}, {64, 60, 60}, {62, 120, 60}, {64, 180, 262}}, {}},
    {"DelayedInvertedTurnTurnsAtTheEnd", 0, {Note("E4", 4).Ornaments("<delayed-inverted-turn/>") + Rest(12)},
     {{64, 0, 202}, {62, 202, 60}, {64, 262, 60}, {65, 322, 60}, {64, 382, 60}}, {}},
    {"InvertedVerticalTurnIsPlayedAsAnInvertedTurn", 0,
     {Note("E4", 4).Ornaments("<inverted-vertical-turn/>") + Rest(12)},
     {{62, 0, 60}, {64, 60, 60}, {65, 120, 60}, {64, 180, 262}}, {}},
    {"LongMordentAlternatesTwice", 0, {Note("E4", 4).Ornaments("<mordent long=\"yes\"/>") + Rest(12)},
     {{64, 0, 60}, {62, 60, 60}, {64, 120, 60}, {62, 180, 60}, {64, 240, 202}}, {}},
    {"NaturalHarmonicTouchedOnAViolinSoundsItsPartial", 41,
     {Note("A4", 4).Technical("<harmonic><natural/><touching-pitch/></harmonic>") + Rest(12)}, {{81, 0, 442}},
     {{0, 0xC0, 40, 0}}, {}, 0, {{69, 0, 4}}},
    {"ArtificialHarmonicSoundsTwoOctavesAboveItsStoppedNote", 41,
     {Note("C4", 4).Technical("<harmonic><artificial/><base-pitch/></harmonic>") +
      Note("F4", 4).Chord().Technical("<harmonic><artificial/><touching-pitch/></harmonic>") + Rest(12)},
     {{84, 0, 442}}, {{0, 0xC0, 40, 0}}, {}, 0, {{60, 0, 4}, {65, 0, 4}}},
    {"AHarmonicAboveTheHighestKeyIsNotHeard", 41,
     {Note("C8", 4).Technical("<harmonic><artificial/><base-pitch/></harmonic>") +
      Note("F8", 4).Chord().Technical("<harmonic><artificial/><touching-pitch/></harmonic>") + Rest(12)},
     {}, {{0, 0xC0, 40, 0}}, {}, 0, {{108, 0, 4}, {113, 0, 4}}},
    {"HarmonicWrittenAtItsSoundingPitchSoundsAsWritten", 41,
     {Note("E6", 4).Technical("<harmonic><natural/><sounding-pitch/></harmonic>") + Rest(12)}, {{88, 0, 442}},
     {{0, 0xC0, 40, 0}}},
    {"SwingOfEighthsPlacesTheOffBeatsAsItsRatioSaysUntilStraight", 0,
     {SoundDirection("", "<swing><first>2</first><second>1</second><swing-type>eighth</swing-type></swing>") +
          Note("C4", 2).Type("eighth") + Note("D4", 2).Type("eighth") + Note("E4", 2).Type("eighth") +
          Note("F4", 2).Type("eighth") + Note("G4", 4).Type("quarter") + Note("A4", 2) + Note("B4", 2),
      SoundDirection("", "<swing><straight/></swing>") + Note("C4", 2).Type("eighth") + Note("D4", 2).Type("eighth") +
          Rest(12)},
     {{60, 0, 282}, {62, 320, 122}, {64, 480, 282}, {65, 800, 122}, {67, 960, 442}, {69, 1440, 202}, {71, 1680, 202},
      {60, 1920, 202}, {62, 2160, 202}},
     {}},
    {"SwingOfSixteenthsThreeToOne", 0,
     {SoundDirection("", "<swing><first>3</first><second>1</second><swing-type>16th</swing-type></swing>") +
      Note("C4", 1).Type("16th") + Note("D4", 1).Type("16th") + Note("E4", 1).Type("16th") + Note("F4", 1).Type("16th") +
      Rest(12)},
     {{60, 0, 142}, {62, 180, 45}, {64, 240, 142}, {65, 420, 45}}, {}},
    {"MuteOfASoundGivesATrumpetItsMutedProgramUntilOff", 57,
     {SoundDirection("", "<play><mute>straight</mute></play>") + Note("C4", 16),
      SoundDirection("", "<play><mute>off</mute></play>") + Note("C4", 16)},
     {{60, 0, 1882}, {60, 1920, 1882}}, {{0, 0xC0, 56, 0}, {0, 0xC0, 59, 0}, {1920, 0xC0, 56, 0}}},
    {"MuteOnOneNoteIsThatNotesAlone", 57, {Note("C4", 8).Play("<mute>cup</mute>") + Note("D4", 8)},
     {{60, 0, 922}, {62, 960, 922}}, {{0, 0xC0, 56, 0}, {0, 0xC0, 59, 0}, {960, 0xC0, 56, 0}}},
    {"PalmMuteGivesAGuitarItsMutedProgram", 28, {Note("C4", 8).Play("<mute>palm</mute>") + Note("D4", 8)},
     {{60, 0, 922}, {62, 960, 922}}, {{0, 0xC0, 27, 0}, {0, 0xC0, 28, 0}, {960, 0xC0, 27, 0}}},
    {"MutedViolinPlaysOpenForGeneralMidiHasNoMutedStrings", 41,
     {SoundDirection("", "<play><mute>straight</mute></play>") + Note("C4", 16)}, {{60, 0, 1882}}, {{0, 0xC0, 40, 0}}},
    {"PedalsOfASoundAreTheirControllersTheSoundWinningOverThePedalMark", 1,
     {Sound("damper-pedal=\"yes\" soft-pedal=\"50\" sostenuto-pedal=\"yes\"") + Note("C4", 16),
      Pedal("stop").Sound("damper-pedal=\"no\" soft-pedal=\"no\" sostenuto-pedal=\"no\"") + Note("C4", 16)},
     {{60, 0, 1882}, {60, 1920, 1882}},
     {{0, 0xC0, 0, 0}, {0, 0xB0, 64, 127}, {0, 0xB0, 67, 64}, {0, 0xB0, 66, 127}, {1920, 0xB0, 64, 0},
      {1920, 0xB0, 67, 0}, {1920, 0xB0, 66, 0}}},
    {"AttackAndReleaseMoveTheOnsetAndTheEndByTheirDivisions", 0,
     {Note("C4", 4).Attack(1).Release(-1) + Note("D4", 4).Release(2) + Note("E4", 4).Attack(-1) + Note("F4", 4)},
     {{60, 120, 240}, {62, 480, 720}, {64, 840, 562}, {65, 1440, 442}}, {}, {}, 0,
     {{60, 0, 4}, {62, 4, 4}, {64, 8, 4}, {65, 12, 4}}},
    {"TimeOnlyNotesAreHeardOnThePassesTheyName", 0,
     {ForwardRepeat() + Note("C4", 8).TimeOnly("1") + Note("E4", 8).TimeOnly("2") + BackwardRepeat()},
     {{60, 0, 922}, {64, 2880, 922}}, {}, {}, 0, {{60, 0, 8}, {64, 8, 8}, {60, 16, 8}, {64, 24, 8}}},
    {"TimeOnlyToCodaIsTakenTheSecondTime", 0,
     {ForwardRepeat() + Note("C#4", 16), Sound("tocoda=\"c\" time-only=\"2\"") + Note("D4", 16),
      Note("D#4", 16) + BackwardRepeat(), Sound("coda=\"c\"") + Note("E4", 16)},
     {{61, 0, 1882}, {62, 1920, 1882}, {63, 3840, 1882}, {61, 5760, 1882}, {62, 7680, 1882}, {64, 9600, 1882}}, {}},
    {"TimeOnlyFineEndsThePieceTheSecondTime", 0,
     {ForwardRepeat() + Note("C#4", 16), Sound("fine=\"yes\" time-only=\"2\"") + Note("D4", 16),
      Note("D#4", 16) + BackwardRepeat()},
     {{61, 0, 1882}, {62, 1920, 1882}, {63, 3840, 1882}, {61, 5760, 1882}, {62, 7680, 1882}}, {}},
    {"TimeOnlyPedalIsPressedOnItsPassAlone", 0,
     {ForwardRepeat() + Sound("damper-pedal=\"yes\" time-only=\"2\"") + Note("C4", 16) + BackwardRepeat()},
     {{60, 0, 1882}, {60, 1920, 1882}}, {{1920, 0xB0, 64, 127}}},
};

// ---- reading the play back --------------------------------------------------------------------------

std::vector<MidiNote> AllNotes(const MidiFile& midi) {
    // The notes of all tracks go into one list because a row with two staves lists them together:
    // in the arpeggio over both staves, key 48 of the lower staff comes before 64 and 67 of the
    // upper.
    std::vector<MidiNote> notes;
    for (const MidiTrack& track : midi.tracks) notes.insert(notes.end(), track.notes.begin(), track.notes.end());
    std::stable_sort(notes.begin(), notes.end(), [](const MidiNote& a, const MidiNote& b) {
        // Rows must list their notes in this same order, by onset and then by key upwards, even
        // where a chord is written otherwise. Equal notes keep the order of their tracks.
        return a.onset != b.onset ? a.onset < b.onset : a.key < b.key;
    });
    return notes;
}

void ExpectSame(const std::vector<ExpectedNote>& expected, const std::vector<MidiNote>& notes) {
    // The counts must agree before the loop indexes both lists. A failed ASSERT returns from this
    // function only, so the test that called it goes on to its other checks.
    ASSERT_EQ(expected.size(), notes.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].key, notes[i].key) << "note " << i + 1;
        EXPECT_EQ(expected[i].onset, notes[i].onset) << "note " << i + 1;
        EXPECT_EQ(expected[i].duration, notes[i].duration) << "note " << i + 1;
    }
}

// The cents the pitch is bent by at a tick: the last bend at or before it, by the range the file set.
int CentsAt(const MidiFile& midi, uint32_t tick, int range) {
    // 8192 is the centre of the 14-bit bend value, the pitch unbent; it stands until the first
    // bend event.
    int value = 8192;
    // The last match in the list wins, which relies on the events being in order of time, and of
    // several bends at one tick the final one counts. Tracks and channels are not told apart, so
    // this suits the rows that bend, which have one staff each.
    for (const MidiEvent& e : midi.events)
        if (e.kind == 0xE0 && e.tick <= tick) value = e.data;
    // Half the span of values, 8192, stands for the whole range in one direction. With a range of
    // 4 semitones a value of 11776 is 3584 above the centre, 0.4375 of 400 cents, thus 175. The
    // highest value, 16383, falls just short of the full range and rounds to it.
    return static_cast<int>(std::lround((value - 8192) / 8192.0 * range * 100));
}

class VocabularyTest : public ::testing::TestWithParam<Row> {
protected:
    // Writes the row as a score, opens it, writes its play as a MIDI file and reads that back. It
    // returns a value, so it can use only EXPECT: the ASSERT macros need a function returning
    // void. After a failure here the test therefore runs on with whatever was read.
    MidiFile Play(const Row& row, bool literal) {
        Document doc;
        ScoreMusic music;
        std::string error;
        EXPECT_TRUE(OpenScore(temp.Write("score.musicxml", Score(row.program, row.measures, row.staves)),
                              ImportOptions(), &doc, &music, &error))
            << error;
        std::vector<int16_t> staves;
        // Staves are numbered from 1, and every one of the row is played.
        for (int16_t s = 1; s <= row.staves; ++s) staves.push_back(s);
        MidiOptions options;
        options.literal = literal;
        // Each test calls this twice on one folder; separate names keep the second play from
        // overwriting the first.
        std::string path = temp.Path(literal ? "literal.mid" : "played.mid");
        // The range is in written measures, so a repeated measure counts once here though it is
        // heard twice.
        EXPECT_TRUE(WritePlayMidi(music, PlayOf(1, static_cast<int16_t>(row.measures.size()), staves), options, path, &error))
            << error;
        MidiFile midi = ReadMidi(ReadFileBytes(path));
        EXPECT_EQ("", midi.problem);
        return midi;
    }
    // A member, so the folder outlives both plays of a test. GoogleTest makes a new fixture for
    // each row, so rows share no files.
    TempFolder temp;
};

// The row is played twice from the same score: first as a player would, checked for notes,
// controllers, programs and bends, then literally, where the markings must leave no controller or
// bend behind.
TEST_P(VocabularyTest, IsPlayedAsTheTextSays) {
    const Row& row = GetParam();
    MidiFile played = Play(row, false);
    // Every tick in the row is counted at 480 a quarter, so with another division none of the
    // comparisons below would mean anything.
    ASSERT_EQ(480, played.division);
    ExpectSame(row.played, AllNotes(played));
    std::vector<MidiEvent> changes;
    for (const MidiEvent& e : played.events)
        if (e.kind == 0xB0 || e.kind == 0xC0) changes.push_back(e);
    // Guards the index into `row.changes` below; an extra change fails here just as a lacking one
    // does.
    ASSERT_EQ(row.changes.size(), changes.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE("change " + std::to_string(i + 1));
        EXPECT_EQ(row.changes[i].tick, changes[i].tick);
        EXPECT_EQ(row.changes[i].kind, changes[i].kind);
        EXPECT_EQ(row.changes[i].data, changes[i].data);
        // The event's `velocity` is its second data byte: for a controller, the value set. A
        // program change has only one data byte, and 0 is expected in its place.
        EXPECT_EQ(row.changes[i].value, changes[i].velocity);
    }
    // Checked in both directions: a slide on a violin has to bend, while a glissando on a piano,
    // played as separate keys, must not.
    bool bends = std::any_of(played.events.begin(), played.events.end(), [](const MidiEvent& e) { return e.kind == 0xE0; });
    EXPECT_EQ(!row.bends.empty(), bends);
    // Within 12 cents, about an eighth of a semitone, since a bend moves in steps and its value is
    // rounded.
    for (const Bent& b : row.bends) EXPECT_NEAR(b.cents, CentsAt(played, b.tick, row.range), 12) << "at tick " << b.tick;
    // As written: the notes alone, with no bend and no controller.
    MidiFile literal = Play(row, true);
    // The literal play is made even for a row that lists no literal notes, because the check of
    // its events below holds for every row.
    if (!row.literal.empty()) ExpectSame(row.literal, AllNotes(literal));
    // Program changes are let through: the instrument is part of the score as written.
    for (const MidiEvent& e : literal.events) EXPECT_TRUE(e.kind != 0xB0 && e.kind != 0xE0) << "tick " << e.tick;
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Rows, VocabularyTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// A whole note of 20,000 quarters with a trill, or with a tremolo of eight marks: 144,000 and
// 288,000 strikes, more than a track holds in memory before it waits in a file. Each strike is
// made only as the play reaches it (they were once all made at the note's start, which a note of
// millions of quarters ran out of memory with); every one is heard, evenly, in order.
TEST(LongNoteStrikesTest, EveryStrikeOfAVeryLongOrnamentedNoteIsWrittenInOrder) {
    // The tremolo names one key twice, so the same check of alternating keys serves both cases.
    // `unit` is the length of a strike in ticks at 480 a quarter.
    const struct {
        const char* ornament;
        uint32_t unit;
        int first, second;  // the keys the strikes alternate between
    } cases[] = {{"<trill-mark/>", 60, 65, 64}, {"<tremolo type=\"single\">8</tremolo>", 30, 64, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ornament);
        // A folder for each case, so both can use the same file names.
        TempFolder temp;
        Document doc;
        ScoreMusic music;
        std::string error, path = temp.Path("long.mid");
        // 80,000 divisions at 4 a quarter are 20,000 quarters, all in the one measure. At 120 that
        // is 10,000 seconds, well under the 12 hours at which a play is cut, so every strike is
        // expected.
        std::string xml = Score(0, {Note("E4", 80000).Ornaments(c.ornament)}, 1);
        ASSERT_TRUE(OpenScore(temp.Write("long.musicxml", xml), ImportOptions(), &doc, &music, &error)) << error;
        ASSERT_TRUE(WritePlayMidi(music, PlayOf(1, 1, {1}), MidiOptions(), path, &error)) << error;
        std::string bytes = ReadFileBytes(path);
        // More than 1,048,576 bytes, which keeps the case a large one: a note cut short early
        // would fail here.
        EXPECT_GT(bytes.size(), 1u << 20);
        MidiFile midi = ReadMidi(bytes);
        ASSERT_EQ("", midi.problem);
        ASSERT_EQ(480, midi.division);
        // Track 0 holds the tempo; the notes of the only staff are in track 1.
        const std::vector<MidiNote>& notes = midi.tracks[1].notes;
        uint32_t length = 20000 * 480 - 38;  // the note less the plain gap (0.04 s at 120) as played
        // The length is 9,599,962 ticks. Rounded down, that makes 159,999 strikes of 60 for the
        // trill and 319,998 of 30 for the tremolo, with 22 ticks left over in both.
        ASSERT_EQ(length / c.unit, notes.size());
        for (size_t k = 0; k < notes.size(); ++k) {
            // ASSERT, so that one strike out of place ends the test at once and does not print a
            // failure for each of the many after it.
            ASSERT_EQ(k * c.unit, notes[k].onset) << "strike " << k;
            ASSERT_EQ(k % 2 ? c.second : c.first, notes[k].key) << "strike " << k;
        }
        // The last strike takes the 22 ticks left over, lasting 82 in the trill and 52 in the
        // tremolo, so the ornament ends where the plain note would.
        EXPECT_EQ(length, notes.back().onset + notes.back().duration);
        EXPECT_EQ(0, midi.tracks[1].hangingNotes);
    }
}

}  // namespace
}  // namespace testbed
