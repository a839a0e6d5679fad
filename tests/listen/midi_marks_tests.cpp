// The marks heard as a player plays them: dynamics, grace notes, articulations and slurs,
// wedges, fermatas and tempo words, ornaments and tremolos, the pedal and the programs.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "listen/midi_playback_fixture.h"

namespace testbed {
namespace {

// ---- dynamics ----------------------------------------------------------------------------------------

// A piano of two staves. Staff 1: p, a note of its own dynamics, ff whose <sound> says 100 percent,
// sfz on one note, fp, then a <sound dynamics="0"/> for both staves and a mark among a note's
// notations. Staff 2, with a mark of its own, keeps mezzo-forte until the sound of measure 3 reaches
// it. A harp's marks all stand on its upper staff, and its lower staff, with none, follows them.
TEST_F(PlaybackTest, DynamicsSetTheVelocityOfTheNotesThatFollowOnTheirStaff) {
    std::string xml =
        FourFour()
            .Staves(2)
            .Part("Piano")
            .Measure(Dynamic("p").Staff(1) + Note(72, 1).Staff(1) + Note(74, 1).Staff(1) +
                     Note(76, 1).Dynamics(120).Staff(1) + Note(77, 1).Staff(1) + Backup(4) + Note(48, 4).Staff(2))
            .Measure(Dynamic("ff").Staff(1).Sound("dynamics=\"100\"") + Note(72, 1).Staff(1) +
                     Dynamic("sfz").Staff(1) + Note(74, 1).Staff(1) + Note(76, 1).Staff(1) + Dynamic("fp").Staff(1) +
                     Note(77, 1).Staff(1) + Backup(4) + Note(48, 4).Staff(2))
            .Measure(Note(72, 1).Staff(1) + Sound("dynamics=\"0\"") + Note(74, 1).Staff(1) + Note(76, 2).Staff(1) +
                     Backup(4) + Note(48, 1).Staff(2) + Note(50, 1).Staff(2) +
                     Note(52, 1).Staff(2).Notations("<dynamics><mp/></dynamics>") + Note(53, 1).Staff(2))
            .Part("Harp")
            .Measure(Dynamic("pp").Staff(1) + Note(72, 4).Staff(1) + Backup(4) + Note(48, 4).Staff(2))
            .Measure(Dynamic("f").Staff(1) + Note(72, 4).Staff(1) + Backup(4) + Note(48, 4).Staff(2))
            .Measure(Rest(4).Staff(1))
            .Bytes();
    MidiFile midi = Play(xml, 1, 3, {1, 2, 3, 4});
    ASSERT_EQ(5u, midi.tracks.size());
    const std::vector<int> expected[] = {
        {49, 49, 108, 49, /* ff at 100% */ 90, /* sfz */ 112, 90, /* fp */ 96, 49, /* 0% */ 1, 1},
        {80, 80, 80, 1, /* mp */ 64, 64},
        {33, 96},
        {33, 96},
    };
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE("staff " + std::to_string(t + 1));
        std::vector<int> velocities;
        for (const MidiNote& note : midi.tracks[t + 1].notes) velocities.push_back(note.velocity);
        EXPECT_EQ(expected[t], velocities);
    }
}

// ---- grace notes -----------------------------------------------------------------------------------

// Four divisions a quarter, raised to 32 ticks so that a grace note can be short. Measure 1: a
// grace takes a 32nd (4 ticks) from the quarter it leads to; two graces take 4 each from a half.
// Measure 2: a chord of graces; steal-time-following of 50 percent of a quarter; steal-time-previous
// of 25 percent sounds before the beat and shortens the note before it. Measure 3: a cue note stays
// silent, a grace that would steal from a previous note that voice 2 does not have takes from its
// own, and a trill and a tremolo play as their plain note.
TEST_F(PlaybackTest, GraceNotesAreHeardShortTakingTheirTimeFromANeighbour) {
    std::string xml =
        FourFour(4)
            .Part("Violin")
            .Measure(Note(72, 4) + Grace(74) + Note(76, 4) + Grace(77) + Grace(79) + Note(81, 8))
            .Measure(Grace(72) + Grace(76).Chord() + Note(79, 4) + Grace(74).StealTimeFollowing(50) + Note(81, 4) +
                     Note(83, 4) + Grace(86).StealTimePrevious(25) + Note(84, 4))
            .Measure(Note(72, 4).Cue() + Note(74, 4).Ornaments("<trill-mark/>") +
                     Note(76, 8).Ornaments("<tremolo type=\"single\">3</tremolo>") + Backup(16) +
                     Grace(48).StealTimePrevious(50).Voice(2) + Note(55, 16).Voice(2))
            .Bytes();
    MidiFile midi = Play(xml, 1, 3, {1});
    ASSERT_EQ(32, midi.division);
    ExpectNotes(midi.tracks[1], {
        {72, 0, 32}, {74, 32, 4}, {76, 36, 28}, {77, 64, 4}, {79, 68, 4}, {81, 72, 56},
        {72, 128, 4}, {76, 128, 4}, {79, 132, 28}, {74, 160, 16}, {81, 176, 16}, {83, 192, 24}, {86, 216, 8}, {84, 224, 32},
        {48, 256, 4}, {55, 260, 124}, {74, 288, 32}, {76, 320, 64},
    });
}

// ---- the marks as a player plays them ------------------------------------------------------------

// Quarters at one division, written 480 ticks a quarter as played. A plain note sounds its value
// less 0.04 s (38 ticks at 120), staccato 0.5, staccatissimo 0.25, spiccato 0.3, tenuto all of it, detached-legato (or
// tenuto with staccato) 0.75, a breath mark leaves a quarter of a quarter before the next; under
// a slur every note but the last sounds whole; a chord's staccato written on its first note
// shortens all of it. The literal play keeps every note whole.
TEST_F(PlaybackTest, ArticulationsAndSlursGiveEachNoteItsShareOfItsValue) {
    std::string xml =
        FourFour()
            .Part("Violin")
            .Measure(Note(60, 1) + Note(62, 1).Articulations("<staccato/>") +
                     Note(64, 1).Articulations("<staccatissimo/>") + Note(65, 1).Articulations("<spiccato/>"))
            .Measure(Note(67, 1).Articulations("<tenuto/>") + Note(69, 1).Articulations("<detached-legato/>") +
                     Note(71, 1).Articulations("<tenuto/><staccato/>") + Note(72, 1).Articulations("<breath-mark/>"))
            .Measure(Note(74, 1).Notations("<slur type=\"start\"/>") + Note(76, 1) +
                     Note(77, 1).Notations("<slur type=\"stop\"/>") + Note(79, 1).Articulations("<staccato/>") +
                     Note(83, 1).Chord())
            .Bytes();
    MidiFile played = Play(xml, 1, 3, {1}, true, false);
    ASSERT_EQ(480, played.division);
    ExpectNotes(played.tracks[1], {{60, 0, 442}, {62, 480, 240}, {64, 960, 120}, {65, 1440, 144},
                                   {67, 1920, 480}, {69, 2400, 360}, {71, 2880, 360}, {72, 3360, 360},
                                   {74, 3840, 480}, {76, 4320, 480}, {77, 4800, 442}, {79, 5280, 240}, {83, 5280, 240}});
    MidiFile literal = Play(xml, 1, 3, {1});
    ASSERT_EQ(1, literal.division);
    for (const MidiNote& note : literal.tracks[1].notes) EXPECT_EQ(1u, note.duration) << "key " << note.key;
}

std::vector<int> Velocities(const MidiTrack& track) {
    std::vector<int> velocities;
    for (const MidiNote& note : track.notes) velocities.push_back(note.velocity);
    return velocities;
}

// A crescendo wedge from p to f moves note by note (49, 61, 73, 84, then f's 96); a diminuendo
// with no dynamic after it comes down a level (96 to 80 by its end) and stays there; the words
// "cresc." go to the next dynamic as a wedge does; an accent adds 20 to the level, a strong accent
// 32, and a sforzando or fp stands at least 20 above the level before it. The literal play keeps
// one level per dynamic.
TEST_F(PlaybackTest, WedgesAndCrescendoWordsMoveTheLevelAndAccentsRaiseIt) {
    std::string four = Note(60, 1) + Note(62, 1) + Note(64, 1) + Note(65, 1);
    std::string xml =
        FourFour()
            .Part("Flute")
            .Measure(Dynamic("p") + Wedge("crescendo") + four)
            .Measure(Wedge("stop") + Dynamic("f") + four)
            .Measure(Wedge("diminuendo") + four)
            .Measure(Wedge("stop") + Note(60, 1) + Note(62, 1).Articulations("<accent/>") +
                     Note(64, 1).Articulations("<strong-accent/>") + Note(65, 1))
            .Part("Oboe")
            .Measures({Dynamic("p") + Words("cresc.") + four, Dynamic("f") + four, four, four})
            .Part("Horn")
            .Measure(Dynamic("ff") + Note(60, 1) + Dynamic("sfz") + Note(62, 1) + Note(64, 1) + Dynamic("fp") +
                     Note(65, 1))
            .Measures({four, four, four})
            .Bytes();
    MidiFile played = Play(xml, 1, 4, {1, 2, 3}, true, false);
    // After ff (112) a sforzando still stands out (127 rather than its table's 112); fp is loud,
    // then piano.
    std::vector<int> horn = Velocities(played.tracks[3]);
    horn.resize(4);
    EXPECT_EQ(std::vector<int>({112, 127, 112, 127}), horn);
    EXPECT_EQ(49, played.tracks[3].notes[4].velocity);
    EXPECT_EQ(std::vector<int>({49, 61, 73, 84, 96, 96, 96, 96, 96, 92, 88, 84, 80, 100, 112, 80}),
              Velocities(played.tracks[1]));
    EXPECT_EQ(std::vector<int>({49, 61, 73, 84, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96}),
              Velocities(played.tracks[2]));
    MidiFile literal = Play(xml, 1, 4, {1});
    EXPECT_EQ(std::vector<int>({49, 49, 49, 49, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96, 96}),
              Velocities(literal.tracks[1]));
}

// At 120 a quarter lasts 500,000 microseconds. A fermata on the third quarter holds it 1.75 times
// (875,000), on a rest as well, and what follows starts that much later. The words "MM 1/4=90" and
// "\u2669=60" are tempos (666,667 and 1,000,000); "rit." slows a step a quarter, reaching 0.75 of
// the tempo on the quarter before "a tempo", which restores it; "accel." speeds up likewise to the
// next tempo mark, 160. The literal play has the marks' tempos alone.
TEST_F(PlaybackTest, FermatasTempoWordsAndChangesOfPaceShapeTheTempo) {
    std::string four = Note(60, 1) + Note(62, 1) + Note(64, 1) + Note(65, 1);
    std::string xml = FourFour()
                          .Part("Flute")
                          .Measure(Sound("tempo=\"120\"") + Note(60, 1) + Note(62, 1) +
                                   Note(64, 1).Notations("<fermata/>") + Rest(1).Notations("<fermata/>"))
                          .Measure(Words("Moderato MM 1/4=90") + four)
                          .Measure(Words("\u2669=60") + four)
                          .Measure(Words("Allegro").Sound("tempo=\"120\"") + Words("poco rit.") + four)
                          .Measure(Words("a tempo") + four)
                          .Measure(Words("accel.") + four)
                          .Measure(Sound("tempo=\"160\"") + four)
                          .Bytes();
    MidiFile played = Play(xml, 1, 7, {1}, true, false);
    ASSERT_EQ(480, played.division);
    EXPECT_EQ(std::vector<uint32_t>({0, 960, 1920, 3840, 5760, 6240, 6720, 7200, 7680, 9600, 10080, 10560, 11040}),
              played.tracks[0].tempoTicks);
    EXPECT_EQ(std::vector<uint32_t>({500000, 875000, 666667, 1000000, 533333, 571429, 615385, 666667, 500000, 461538,
                                     428571, 400000, 375000}),
              played.tracks[0].tempos);
    MidiFile literal = Play(xml, 1, 7, {1});
    EXPECT_EQ(std::vector<uint32_t>({500000, 375000}), literal.tracks[0].tempos);
}

// In G major, quarters sounding 442 of their 480 ticks. A trill alternates the note above in the
// key and the note, evenly, from the note above (E5: F-sharp 5); a mordent plays the note, the one
// below and the note (B4: A4), an inverted mordent the one above, a turn above, the note, below,
// the note, each a 32nd (60 ticks) and the last holding the rest; a delayed turn holds the note
// first and turns at its end; an accidental mark names the trill's upper note (B4 to C-sharp 5);
// a tremolo of two beams strikes 16ths (three, evenly, in 442 ticks); a wavy line trills. The
// literal play strikes each note once.
TEST_F(PlaybackTest, OrnamentsAndTremolosStrikeTheirNotes) {
    auto Ornament = [](int key, const std::string& ornaments) { return Note(key, 1).Ornaments(ornaments); };
    std::string xml =
        FourFour()
            .Part("Violin")
            .Key(1)
            .Measure(Ornament(76, "<trill-mark/>") + Ornament(71, "<mordent/>") + Ornament(72, "<inverted-mordent/>") +
                     Ornament(66, "<turn/>"))
            .Measure(Ornament(67, "<delayed-turn/>") +
                     Ornament(71, "<trill-mark/><accidental-mark>sharp</accidental-mark>") +
                     Ornament(72, "<tremolo type=\"single\">2</tremolo>") + Ornament(74, "<wavy-line type=\"start\"/>"))
            .Bytes();
    MidiFile played = Play(xml, 1, 2, {1}, true, false);
    std::vector<ExpectedNote> expected;
    auto Trill = [&](int upper, int key, uint32_t at) {
        for (uint32_t k = 0; k < 7; ++k) expected.push_back({k % 2 ? key : upper, at + 63 * k, k == 6 ? 64u : 63u});
    };
    Trill(78, 76, 0);
    for (ExpectedNote n : std::vector<ExpectedNote>{{71, 480, 60}, {69, 540, 60}, {71, 600, 322},
                                                    {72, 960, 60}, {74, 1020, 60}, {72, 1080, 322},
                                                    {67, 1440, 60}, {66, 1500, 60}, {64, 1560, 60}, {66, 1620, 262},
                                                    {67, 1920, 202}, {69, 2122, 60}, {67, 2182, 60}, {66, 2242, 60},
                                                    {67, 2302, 60}})
        expected.push_back(n);
    Trill(73, 71, 2400);
    for (uint32_t k = 0; k < 3; ++k) expected.push_back({72, 2880 + 147 * k, k == 2 ? 148u : 147u});
    Trill(76, 74, 3360);
    ExpectNotes(played.tracks[1], expected);
    MidiFile literal = Play(xml, 1, 2, {1});
    EXPECT_EQ(8u, literal.tracks[1].notes.size());
}

// A tremolo between two half notes (C5, E5) of two beams: 16ths alternating between them through
// the whole of both, C5 first, each half its 922 ticks as a plain note sounds; a literal play
// strikes each note once.
TEST_F(PlaybackTest, ATremoloBetweenTwoNotesAlternatesThemThroughBoth) {
    auto Half = [](int key, const char* type) {
        return Note(key, 2).Ornaments(std::string("<tremolo type=\"") + type + "\">2</tremolo>");
    };
    std::string xml = FourFour().Part("Violin").Measure(Half(72, "start") + Half(76, "stop")).Bytes();
    MidiFile played = Play(xml, 1, 1, {1}, true, false);
    const std::vector<MidiNote>& notes = played.tracks[1].notes;
    ASSERT_EQ(14u, notes.size()) << "seven 16ths in each half note's sounding 922 ticks";
    for (size_t k = 0; k < notes.size(); ++k) {
        EXPECT_EQ(k % 2 ? 76 : 72, notes[k].key) << "strike " << k;
        EXPECT_EQ(k < 7 ? 131u * k : 960u + 131u * (k - 7), notes[k].onset) << "strike " << k;
    }
    EXPECT_EQ(960u + 922u, notes.back().onset + notes.back().duration) << "the last strike ends with the second note";
    MidiFile literal = Play(xml, 1, 1, {1});
    ExpectNotes(literal.tracks[1], {{72, 0, 2}, {76, 2, 2}});
}

// A piano at 80 percent volume panned half left (CC7 102, CC10 33 before its first note) holds its
// pedal (CC64) from measure 1, changes it on the third beat of measure 2 and lets it go at measure 3.
// A violin turns to the pizzicato program (45) at "pizz.", back to its own (40) at "arco", and to
// the viola's (41) where a <sound> names it. The literal play has none of them but the programs
// the tracks start with.
TEST_F(PlaybackTest, PedalVolumePanAndProgramsChangeWhereTheScoreSays) {
    std::string four = Note(60, 1) + Note(62, 1) + Note(64, 1) + Note(65, 1);
    std::string xml =
        FourFour()
            .Part("Piano")
            .Instrument("<midi-program>1</midi-program><volume>80</volume><pan>-45</pan>")
            .Measure(Pedal("start") + four)
            .Measure(Note(60, 1) + Note(62, 1) + Pedal("change") + Note(64, 1) + Note(65, 1))
            .Measure(Pedal("stop") + four)
            .Part("Violin")
            .Instrument("<midi-program>41</midi-program>")
            .Measure(four)
            .Measure(Words("pizz.") + four)
            .Measure(Words("arco") + Note(60, 1) + Note(62, 1) +
                     "<sound><midi-instrument id=\"P2-I1\"><midi-program>42</midi-program></midi-instrument></sound>" +
                     Note(64, 1) + Note(65, 1))
            .Bytes();
    struct Change {
        uint32_t tick;
        int track, kind, data, value;
        bool operator==(const Change& o) const {
            return tick == o.tick && track == o.track && kind == o.kind && data == o.data && value == o.value;
        }
    };
    auto Changes = [](const MidiFile& midi) {
        std::vector<Change> changes;
        for (const MidiEvent& e : midi.events)
            if (e.kind == 0xB0 || e.kind == 0xC0) changes.push_back(Change{e.tick, e.track, e.kind, e.data, e.velocity});
        return changes;
    };
    std::vector<Change> played = Changes(Play(xml, 1, 3, {1, 2}, true, false));
    std::vector<Change> expected = {
        {0, 1, 0xC0, 0, 0},      {0, 1, 0xB0, 7, 102},  {0, 1, 0xB0, 10, 33}, {0, 1, 0xB0, 64, 127},
        {0, 2, 0xC0, 40, 0},     {1920, 2, 0xC0, 45, 0}, {2880, 1, 0xB0, 64, 0}, {2880, 1, 0xB0, 64, 127},
        {3840, 1, 0xB0, 64, 0},  {3840, 2, 0xC0, 40, 0}, {4800, 2, 0xC0, 41, 0}};
    ASSERT_EQ(expected.size(), played.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("change " + std::to_string(i));
        EXPECT_TRUE(expected[i] == played[i]) << played[i].tick << " track " << played[i].track << " kind "
                                              << played[i].kind << " " << played[i].data << " " << played[i].value;
    }
    // A play of measure 3 starts with what is in force there: the volume, the pan, the pedal held
    // since measure 2 (let go at once), the pizzicato program.
    played = Changes(Play(xml, 3, 3, {1, 2}, true, false));
    expected = {{0, 1, 0xC0, 0, 0},  {0, 1, 0xB0, 7, 102}, {0, 1, 0xB0, 10, 33}, {0, 1, 0xB0, 64, 127},
                {0, 1, 0xB0, 64, 0}, {0, 2, 0xC0, 40, 0},  {0, 2, 0xC0, 45, 0},  {0, 2, 0xC0, 40, 0},
                {960, 2, 0xC0, 41, 0}};
    ASSERT_EQ(expected.size(), played.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(expected[i] == played[i]) << "measure 3, change " << i;
    std::vector<Change> literal = Changes(Play(xml, 1, 3, {1, 2}));
    ASSERT_EQ(2u, literal.size());
    EXPECT_TRUE((literal[0] == Change{0, 1, 0xC0, 0, 0}) && (literal[1] == Change{0, 2, 0xC0, 40, 0}));
}

// A grace note without slash before a quarter is an appoggiatura: as played it takes half the
// time the two were written to fill (240 of 480 ticks) and its note the rest, less the plain gap;
// one with a slash stays a 32nd on the beat. The literal play keeps both a 32nd (4 of 32 ticks).
TEST_F(PlaybackTest, AnAppoggiaturaTakesHalfItsNoteAndAnAcciaccaturaStaysShort) {
    std::string xml =
        FourFour().Part("Flute").Measure(Grace(74) + Note(72, 1) + Grace(74).Slash() + Note(72, 1) + Rest(2)).Bytes();
    MidiFile played = Play(xml, 1, 1, {1}, true, false);
    ASSERT_EQ(480, played.division);
    ExpectNotes(played.tracks[1], {{74, 0, 240}, {72, 240, 202}, {74, 480, 60}, {72, 540, 382}});
    MidiFile literal = Play(xml, 1, 1, {1});
    ASSERT_EQ(32, literal.division);
    ExpectNotes(literal.tracks[1], {{74, 0, 4}, {72, 4, 28}, {74, 32, 4}, {72, 36, 28}});
}

}  // namespace
}  // namespace testbed
