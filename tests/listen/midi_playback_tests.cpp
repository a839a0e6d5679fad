// The score heard as it is written: tempo changes, repeats and jumps, dynamics, grace notes, notes
// held into a play, and keys struck twice; small scores written here, their MIDI files read back.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "support/midi_reader.h"
#include "listen/midi_file.h"
#include "score/score_import.h"
#include "support/score_files.h"

namespace testbed {
namespace {

// ---- scores written for a test ------------------------------------------------------------------

// <pitch> of a MIDI key, sharps for the black keys.
std::string Pitch(int key) {
    static const char* steps[] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
    static const bool sharp[] = {false, true, false, true, false, false, true, false, true, false, true, false};
    return std::string("<pitch><step>") + steps[key % 12] + "</step>" + (sharp[key % 12] ? "<alter>1</alter>" : "") +
           "<octave>" + std::to_string(key / 12 - 1) + "</octave></pitch>";
}
std::string Note(int key, int duration, const std::string& more = "") {
    return "<note>" + Pitch(key) + "<duration>" + std::to_string(duration) + "</duration>" + more + "</note>";
}
std::string Grace(int key, const std::string& grace = "<grace/>", const std::string& more = "") {
    return "<note>" + grace + Pitch(key) + more + "</note>";
}
std::string Rest(int duration, const std::string& more = "") {
    return "<note><rest/><duration>" + std::to_string(duration) + "</duration>" + more + "</note>";
}
std::string Backup(int duration) { return "<backup><duration>" + std::to_string(duration) + "</duration></backup>"; }
std::string Direction(const std::string& types, const std::string& rest = "") {
    return "<direction><direction-type>" + types + "</direction-type>" + rest + "</direction>";
}

struct PartXml {
    std::string id, name, instrument;  // instrument: the <midi-instrument> body, if any
    std::vector<std::string> measures;
};

// 4/4 measures; divisions count per quarter note, given once in the first measure.
std::string ScoreXml(const std::vector<PartXml>& parts, int divisions = 1, int staves = 1) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise><part-list>";
    for (const PartXml& p : parts) {
        xml += "<score-part id=\"" + p.id + "\"><part-name>" + p.name + "</part-name>";
        if (!p.instrument.empty()) xml += "<midi-instrument id=\"" + p.id + "-I1\">" + p.instrument + "</midi-instrument>";
        xml += "</score-part>";
    }
    xml += "</part-list>";
    for (const PartXml& p : parts) {
        xml += "<part id=\"" + p.id + "\">";
        for (size_t m = 0; m < p.measures.size(); ++m) {
            xml += "<measure number=\"" + std::to_string(m + 1) + "\">";
            if (m == 0)
                xml += "<attributes><divisions>" + std::to_string(divisions) +
                       "</divisions><time><beats>4</beats><beat-type>4</beat-type></time><staves>" +
                       std::to_string(staves) + "</staves></attributes>";
            xml += p.measures[m] + "</measure>";
        }
        xml += "</part>";
    }
    return xml + "</score-partwise>";
}

class PlaybackTest : public ::testing::Test {
protected:
    // Imports the score and writes the play of measures first..last of these staves: literal, the
    // notes as written, unless the test is about what a player makes of the marks.
    MidiFile Play(const std::string& xml, int16_t first, int16_t last, const std::vector<int16_t>& staves,
                  bool repeats = true, bool literal = true) {
        Document doc;
        std::string error;
        EXPECT_TRUE(ImportMusic(temp.Write("score.musicxml", xml), ImportOptions(), &doc, &music, &error)) << error;
        MidiOptions options;
        options.repeats = repeats;
        options.literal = literal;
        std::string path = temp.Path("play.mid");
        EXPECT_TRUE(WritePlayMidi(music, PlayOf(first, last, staves), options, path, &error)) << error;
        MidiFile midi = ReadMidi(ReadFileBytes(path));
        EXPECT_EQ("", midi.problem);
        return midi;
    }
    TempFolder temp;
    ScoreMusic music;
};

// ---- tempo ----------------------------------------------------------------------------------------

// Lento at 60; a half-note metronome mark of 50 (100 quarters) at measure 2; on the third beat of
// measure 3 a dotted-quarter mark of 50 whose <sound> says 90, and the sound wins; a dotted-quarter
// mark of "c. 80" (120 quarters) at measure 4. The second part repeats a tempo of its own at
// measure 2, where the first part's mark already stands. By hand: 4 s, 2.4 s, 1.2 + 1.333 s, 2 s.
TEST_F(PlaybackTest, EveryTempoMarkChangesTheTempoWhereItStandsAndAPlayStartsWithTheOneInForce) {
    std::string four = Note(60, 1) + Note(62, 1) + Note(64, 1) + Note(65, 1);
    PartXml upper{"P1", "Flute", "", {
        Direction("<words>Lento</words>", "<sound tempo=\"60\"/>") + four,
        Direction("<metronome><beat-unit>half</beat-unit><per-minute>50</per-minute></metronome>") + four,
        Note(60, 1) + Note(62, 1) +
            Direction("<metronome><beat-unit>quarter</beat-unit><beat-unit-dot/><per-minute>50</per-minute></metronome>",
                      "<sound tempo=\"90\"/>") + Note(64, 1) + Note(65, 1),
        Direction("<metronome><beat-unit>quarter</beat-unit><beat-unit-dot/><per-minute>c. 80</per-minute>"
                  "</metronome>") + four}};
    PartXml lower{"P2", "Oboe", "", {four, "<sound tempo=\"200\"/>" + four, four, four}};
    std::string xml = ScoreXml({upper, lower});
    const struct {
        int16_t first, last;
        std::vector<uint32_t> ticks, tempos;
        double seconds;  // to the last note-off
    } plays[] = {
        {1, 4, {0, 4, 10, 12}, {1000000, 600000, 666667, 500000}, 10.9333},
        {3, 4, {0, 2, 4}, {600000, 666667, 500000}, 4.5333},
        {4, 4, {0}, {500000}, 2.0},
    };
    for (const auto& p : plays) {
        SCOPED_TRACE("measures " + std::to_string(p.first) + "-" + std::to_string(p.last));
        MidiFile midi = Play(xml, p.first, p.last, {1, 2});
        ASSERT_EQ(3u, midi.tracks.size());
        EXPECT_EQ(p.ticks, midi.tracks[0].tempoTicks);
        EXPECT_EQ(p.tempos, midi.tracks[0].tempos);
        EXPECT_NEAR(p.seconds, Seconds(midi, LastNoteTick(midi)), 0.001);
    }
}

// |: Lento 60 | Allegro 120 :| : the second time through, measure 1 is slow again.
TEST_F(PlaybackTest, ARepeatedMeasurePlaysAtItsOwnTempoEachTime) {
    PartXml part{"P1", "Flute", "", {
        "<sound tempo=\"60\"/>" + Note(60, 4),
        "<sound tempo=\"120\"/>" + Note(62, 4) + "<barline location=\"right\"><repeat direction=\"backward\"/></barline>"}};
    MidiFile midi = Play(ScoreXml({part}), 1, 2, {1});
    EXPECT_EQ(std::vector<uint32_t>({0, 4, 8, 12}), midi.tracks[0].tempoTicks);
    EXPECT_EQ(std::vector<uint32_t>({1000000, 500000, 1000000, 500000}), midi.tracks[0].tempos);
    EXPECT_NEAR(12.0, Seconds(midi, LastNoteTick(midi)), 0.001);
}

// ---- repeats and jumps ------------------------------------------------------------------------------

const char kForward[] = "<barline location=\"left\"><repeat direction=\"forward\"/></barline>";
std::string Backward(int times = 0) {
    return "<barline location=\"right\"><repeat direction=\"backward\"" +
           (times ? " times=\"" + std::to_string(times) + "\"" : std::string()) + "/></barline>";
}
std::string EndingStart(const std::string& number) {
    return "<barline location=\"left\"><ending number=\"" + number + "\" type=\"start\"/></barline>";
}
std::string EndingStop(const std::string& number, const char* type = "stop") {
    return "<barline location=\"right\"><ending number=\"" + number + "\" type=\"" + type + "\"/></barline>";
}
std::string Jump(const std::string& words, const std::string& sound) {
    return Direction("<words>" + words + "</words>", "<sound " + sound + "/>");
}

// D.S. al Coda: the sign at measure 2, "To Coda" at 3, the jump at 4, the coda at 5.
const std::map<int, std::string> kSegnoAndCoda = {
    {2, Jump("Segno", "segno=\"s1\"")},
    {3, Jump("To Coda", "tocoda=\"c1\"")},
    {4, Jump("D.S. al Coda", "dalsegno=\"s1\"")},
    {5, Jump("Coda", "coda=\"c1\"")},
};

// Measure m holds one whole note of key 60 + m, so that the keys heard give the measures played.
std::string NumberedScore(int measures, const std::map<int, std::string>& marks) {
    PartXml part{"P1", "Piano", "", {}};
    for (int m = 1; m <= measures; ++m) {
        auto mark = marks.find(m);
        part.measures.push_back(Note(60 + m, 4) + (mark != marks.end() ? mark->second : std::string()));
    }
    return ScoreXml({part});
}

TEST_F(PlaybackTest, RepeatsEndingsAndJumpsUnfoldIntoTheOrderAPlayerPlays) {
    const struct {
        const char* name;
        int measures;
        std::map<int, std::string> marks;
        int16_t first, last;
        bool repeats;
        std::vector<int> order;
    } cases[] = {
        {"a section between repeat signs plays twice", 4, {{2, kForward}, {3, Backward()}}, 1, 4, true,
         {1, 2, 3, 2, 3, 4}},
        {"a backward repeat alone goes back to the start", 3, {{2, Backward()}}, 1, 3, true, {1, 2, 1, 2, 3}},
        {"times=3 plays it three times", 3, {{1, kForward}, {2, Backward(3)}}, 1, 3, true, {1, 2, 1, 2, 1, 2, 3}},
        {"first and second endings", 4,
         {{1, kForward},
          {2, EndingStart("1") + EndingStop("1") + Backward()},
          {3, EndingStart("2") + EndingStop("2", "discontinue")}},
         1, 4, true, {1, 2, 1, 3, 4}},
        {"a first ending written only as its stop", 4,
         {{1, kForward}, {2, EndingStop("1") + Backward()}, {3, EndingStart("2") + EndingStop("2", "discontinue")}}, 1,
         4, true, {1, 2, 1, 3, 4}},
        {"an ending for passes 1 and 2, then a third", 4,
         {{1, kForward}, {2, EndingStart("1, 2") + EndingStop("1, 2") + Backward(3)}, {3, EndingStart("3") + EndingStop("3")}},
         1, 4, true, {1, 2, 1, 2, 1, 3, 4}},
        {"the next backward repeat goes back to where the last section ended", 3, {{1, Backward()}, {2, Backward()}}, 1,
         3, true, {1, 1, 2, 2, 3}},
        {"da capo al fine", 4, {{2, "<sound fine=\"yes\"/>"}, {4, Jump("D.C. al Fine", "dacapo=\"yes\"")}}, 1, 4, true,
         {1, 2, 3, 4, 1, 2}},
        {"dal segno al coda", 5,
         kSegnoAndCoda,
         1, 5, true, {1, 2, 3, 4, 2, 3, 5}},
        {"after a da capo, repeats are not taken and the last ending plays", 4,
         {{1, kForward}, {2, EndingStart("1") + EndingStop("1") + Backward()}, {3, EndingStart("2") + EndingStop("2")},
          {4, Jump("D.C.", "dacapo=\"yes\"")}},
         1, 4, true, {1, 2, 1, 3, 4, 1, 3, 4}},
        {"a range that cuts a repeat goes back to its own first measure", 4, {{2, kForward}, {3, Backward()}}, 3, 4,
         true, {3, 3, 4}},
        {"a range within the repeat plays it as often as the score does", 4, {{2, kForward}, {3, Backward()}}, 2, 3,
         true, {2, 3, 2, 3}},
        {"no repeats: each measure once, in order", 5,
         kSegnoAndCoda,
         1, 5, false, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiFile midi = Play(NumberedScore(c.measures, c.marks), c.first, c.last, {1}, c.repeats);
        ASSERT_EQ(2u, midi.tracks.size());
        std::vector<int> order;
        uint32_t expectedOnset = 0;
        for (const MidiNote& note : midi.tracks[1].notes) {
            order.push_back(note.key - 60);
            EXPECT_EQ(expectedOnset, note.onset);  // one measure after the other, with no gap
            EXPECT_EQ(4u, note.duration);
            expectedOnset += 4;
        }
        EXPECT_EQ(c.order, order);
    }
}

// Ties as the measures are played. Into both endings: the G tied from measure 2 holds into ending 1
// on the first pass and into ending 2 on the second, struck once each time. Across a backward
// repeat: the G tied from the repeat's last measure ends at the repeat on the first pass, where the
// play goes back, and holds into measure 3 on the last.
TEST_F(PlaybackTest, TiesAreJoinedInTheOrderTheMeasuresArePlayed) {
    std::string start = "<tie type=\"start\"/>", stop = "<tie type=\"stop\"/>";
    const struct {
        const char* name;
        std::vector<std::string> measures;
        std::vector<ExpectedNote> notes;
    } cases[] = {
        {"a tie into the first and the second ending",
         {kForward + Note(60, 4), Note(64, 2) + Note(67, 2, start),
          EndingStart("1") + Note(67, 2, stop) + Note(65, 2) + EndingStop("1") + Backward(),
          EndingStart("2") + Note(67, 2, stop) + Note(72, 2) + EndingStop("2", "discontinue")},
         {{60, 0, 4}, {64, 4, 2}, {67, 6, 4}, {65, 10, 2}, {60, 12, 4}, {64, 16, 2}, {67, 18, 4}, {72, 22, 2}}},
        {"a tie across a backward repeat",
         {kForward + Note(60, 4), Note(62, 2) + Note(67, 2, start) + Backward(), Note(67, 2, stop) + Note(72, 2)},
         {{60, 0, 4}, {62, 4, 2}, {67, 6, 2}, {60, 8, 4}, {62, 12, 2}, {67, 14, 4}, {72, 18, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PartXml part{"P1", "Violin", "", c.measures};
        MidiFile midi = Play(ScoreXml({part}), 1, static_cast<int16_t>(c.measures.size()), {1});
        ASSERT_EQ(2u, midi.tracks.size());
        ExpectNotes(midi.tracks[1], c.notes);
        EXPECT_EQ(0, midi.tracks[1].hangingNotes);
    }
}

// A measure of chords repeated 64 times, 256 such measures: 131,072 notes, more than a track
// holds in memory before it waits in a temporary file (the fault this shows, scaled down: such a
// play was once gathered whole before it was written). Every pass is heard, in order, and the
// writer says where the last note lets go: 65,536 quarters at 120.
TEST_F(PlaybackTest, AManyTimesRepeatedPlayIsWrittenWholeMeasureByMeasure) {
    const int measures = 256, times = 64, chord = 8;
    PartXml part{"P1", "Piano", "", {}};
    for (int m = 0; m < measures; ++m) {
        std::string notes;
        for (int k = 0; k < chord; ++k) notes += Note(48 + k + m % 4, 4, k ? "<chord/>" : "");
        part.measures.push_back(kForward + notes + Backward(times));
    }
    Document doc;
    std::string error;
    ASSERT_TRUE(ImportMusic(temp.Write("score.musicxml", ScoreXml({part})), ImportOptions(), &doc, &music, &error))
        << error;
    std::string path = temp.Path("play.mid");
    double end = 0;
    MidiOptions literal;
    literal.literal = true;
    ASSERT_TRUE(WritePlayMidi(music, PlayOf(1, measures, {1}), literal, path, &error, &end)) << error;
    EXPECT_NEAR(measures * times * 4 * 0.5, end, 1e-6);
    std::string bytes = ReadFileBytes(path);
    EXPECT_GT(bytes.size(), 1u << 20);  // the megabyte a track holds before it waits in a file
    MidiFile midi = ReadMidi(bytes);
    ASSERT_EQ("", midi.problem);
    ASSERT_EQ(2u, midi.tracks.size());
    const std::vector<MidiNote>& notes = midi.tracks[1].notes;
    ASSERT_EQ(static_cast<size_t>(measures * times * chord), notes.size());
    for (size_t n = 0; n < notes.size(); ++n) {
        size_t pass = n / chord, measure = pass / times;
        ASSERT_EQ(pass * 4, notes[n].onset) << "note " << n;
        ASSERT_EQ(4u, notes[n].duration) << "note " << n;
        ASSERT_EQ(static_cast<int>(48 + n % chord + measure % 4), notes[n].key) << "note " << n;
    }
    EXPECT_EQ(0, midi.tracks[1].hangingNotes);
}

// As played a play is written finer, but never finer than the file can count: 1,300 measures of
// a whole note repeated 64 times (332,800 quarters, 11.6 hours at 480) take 403 ticks a quarter,
// not 480.
TEST_F(PlaybackTest, APlayAsPlayedTooLongForFineTicksIsWrittenCoarser) {
    PartXml part{"P1", "Piano", "", {}};
    for (int m = 0; m < 1300; ++m)
        part.measures.push_back(std::string(m ? "" : "<sound tempo=\"480\"/>") + kForward + Note(60 + m % 12, 4) + Backward(64));
    MidiFile midi = Play(ScoreXml({part}), 1, 1300, {1}, true, false);
    ASSERT_EQ(403, midi.division);
    ASSERT_EQ(1300u * 64, midi.tracks[1].notes.size());
    const MidiNote& last = midi.tracks[1].notes.back();
    EXPECT_EQ(60 + 1299 % 12, last.key);
    EXPECT_EQ((1300u * 64 - 1) * 4 * 403, last.onset);
}

// ---- dynamics ----------------------------------------------------------------------------------------

// A piano of two staves. Staff 1: p, a note of its own dynamics, ff whose <sound> says 100 percent,
// sfz on one note, fp, then a <sound dynamics="0"/> for both staves and a mark among a note's
// notations. Staff 2, with a mark of its own, keeps mezzo-forte until the sound of measure 3 reaches
// it. A harp's marks all stand on its upper staff, and its lower staff, with none, follows them.
TEST_F(PlaybackTest, DynamicsSetTheVelocityOfTheNotesThatFollowOnTheirStaff) {
    auto OnStaff = [](int staff) { return "<staff>" + std::to_string(staff) + "</staff>"; };
    std::string s1 = OnStaff(1), s2 = OnStaff(2);
    PartXml piano{"P1", "Piano", "", {
        Direction("<dynamics><p/></dynamics>", s1) + Note(72, 1, s1) + Note(74, 1, s1) +
            "<note dynamics=\"120\">" + Pitch(76) + "<duration>1</duration>" + s1 + "</note>" + Note(77, 1, s1) +
            Backup(4) + Note(48, 4, s2),
        Direction("<dynamics><ff/></dynamics>", s1 + "<sound dynamics=\"100\"/>") + Note(72, 1, s1) +
            Direction("<dynamics><sfz/></dynamics>", s1) + Note(74, 1, s1) + Note(76, 1, s1) +
            Direction("<dynamics><fp/></dynamics>", s1) + Note(77, 1, s1) + Backup(4) + Note(48, 4, s2),
        Note(72, 1, s1) + "<sound dynamics=\"0\"/>" + Note(74, 1, s1) + Note(76, 2, s1) + Backup(4) + Note(48, 1, s2) +
            Note(50, 1, s2) + Note(52, 1, s2 + "<notations><dynamics><mp/></dynamics></notations>") + Note(53, 1, s2)}};
    PartXml harp{"P2", "Harp", "", {
        Direction("<dynamics><pp/></dynamics>", s1) + Note(72, 4, s1) + Backup(4) + Note(48, 4, s2),
        Direction("<dynamics><f/></dynamics>", s1) + Note(72, 4, s1) + Backup(4) + Note(48, 4, s2), Rest(4, s1)}};
    MidiFile midi = Play(ScoreXml({piano, harp}, 1, 2), 1, 3, {1, 2, 3, 4});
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
    PartXml part{"P1", "Violin", "", {
        Note(72, 4) + Grace(74) + Note(76, 4) + Grace(77) + Grace(79) + Note(81, 8),
        Grace(72) + Grace(76, "<grace/><chord/>") + Note(79, 4) + Grace(74, "<grace steal-time-following=\"50\"/>") +
            Note(81, 4) + Note(83, 4) + Grace(86, "<grace steal-time-previous=\"25\"/>") + Note(84, 4),
        "<note><cue/>" + Pitch(72) + "<duration>4</duration></note>" +
            Note(74, 4, "<notations><ornaments><trill-mark/></ornaments></notations>") +
            Note(76, 8, "<notations><ornaments><tremolo type=\"single\">3</tremolo></ornaments></notations>") + Backup(16) +
            Grace(48, "<grace steal-time-previous=\"50\"/>", "<voice>2</voice>") + Note(55, 16, "<voice>2</voice>")}};
    MidiFile midi = Play(ScoreXml({part}, 4), 1, 3, {1});
    ASSERT_EQ(32, midi.division);
    ExpectNotes(midi.tracks[1], {
        {72, 0, 32}, {74, 32, 4}, {76, 36, 28}, {77, 64, 4}, {79, 68, 4}, {81, 72, 56},
        {72, 128, 4}, {76, 128, 4}, {79, 132, 28}, {74, 160, 16}, {81, 176, 16}, {83, 192, 24}, {86, 216, 8}, {84, 224, 32},
        {48, 256, 4}, {55, 260, 124}, {74, 288, 32}, {76, 320, 64},
    });
}

// ---- the marks as a player plays them ------------------------------------------------------------

std::string Marked(int key, int duration, const std::string& notations, const std::string& more = "") {
    return Note(key, duration, more + "<notations>" + notations + "</notations>");
}
std::string Articulated(int key, const std::string& articulations, const std::string& more = "") {
    return Marked(key, 1, "<articulations>" + articulations + "</articulations>", more);
}

// Quarters at one division, written 480 ticks a quarter as played. A plain note sounds its value
// less 0.04 s (38 ticks at 120), staccato 0.5, staccatissimo 0.25, spiccato 0.3, tenuto all of it, detached-legato (or
// tenuto with staccato) 0.75, a breath mark leaves a quarter of a quarter before the next; under
// a slur every note but the last sounds whole; a chord's staccato written on its first note
// shortens all of it. The literal play keeps every note whole.
TEST_F(PlaybackTest, ArticulationsAndSlursGiveEachNoteItsShareOfItsValue) {
    PartXml part{"P1", "Violin", "", {
        Note(60, 1) + Articulated(62, "<staccato/>") + Articulated(64, "<staccatissimo/>") + Articulated(65, "<spiccato/>"),
        Articulated(67, "<tenuto/>") + Articulated(69, "<detached-legato/>") + Articulated(71, "<tenuto/><staccato/>") +
            Articulated(72, "<breath-mark/>"),
        Marked(74, 1, "<slur type=\"start\"/>") + Note(76, 1) + Marked(77, 1, "<slur type=\"stop\"/>") +
            Articulated(79, "<staccato/>") + Note(83, 1, "<chord/>")}};
    std::string xml = ScoreXml({part});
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
    PartXml wedges{"P1", "Flute", "", {
        Direction("<dynamics><p/></dynamics>") + Direction("<wedge type=\"crescendo\"/>") + four,
        Direction("<wedge type=\"stop\"/>") + Direction("<dynamics><f/></dynamics>") + four,
        Direction("<wedge type=\"diminuendo\"/>") + four,
        Direction("<wedge type=\"stop\"/>") + Note(60, 1) + Articulated(62, "<accent/>") +
            Articulated(64, "<strong-accent/>") + Note(65, 1)}};
    PartXml words{"P2", "Oboe", "", {
        Direction("<dynamics><p/></dynamics>") + Direction("<words>cresc.</words>") + four,
        Direction("<dynamics><f/></dynamics>") + four, four, four}};
    PartXml loud{"P3", "Horn", "", {
        Direction("<dynamics><ff/></dynamics>") + Note(60, 1) + Direction("<dynamics><sfz/></dynamics>") +
            Note(62, 1) + Note(64, 1) + Direction("<dynamics><fp/></dynamics>") + Note(65, 1),
        four, four, four}};
    std::string xml = ScoreXml({wedges, words, loud});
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
    PartXml part{"P1", "Flute", "", {
        "<sound tempo=\"120\"/>" + Note(60, 1) + Note(62, 1) + Marked(64, 1, "<fermata/>") +
            "<note><rest/><duration>1</duration><notations><fermata/></notations></note>",
        Direction("<words>Moderato MM 1/4=90</words>") + four,
        Direction("<words>\u2669=60</words>") + four,
        Direction("<words>Allegro</words>", "<sound tempo=\"120\"/>") + Direction("<words>poco rit.</words>") + four,
        Direction("<words>a tempo</words>") + four,
        Direction("<words>accel.</words>") + four,
        "<sound tempo=\"160\"/>" + four}};
    std::string xml = ScoreXml({part});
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
    auto Ornament = [](int key, const std::string& ornaments, const std::string& more = "") {
        return Marked(key, 1, "<ornaments>" + ornaments + "</ornaments>", more);
    };
    PartXml part{"P1", "Violin", "", {
        "<attributes><key><fifths>1</fifths></key></attributes>" + Ornament(76, "<trill-mark/>") +
            Ornament(71, "<mordent/>") + Ornament(72, "<inverted-mordent/>") + Ornament(66, "<turn/>"),
        Ornament(67, "<delayed-turn/>") + Ornament(71, "<trill-mark/><accidental-mark>sharp</accidental-mark>") +
            Ornament(72, "<tremolo type=\"single\">2</tremolo>") + Ornament(74, "<wavy-line type=\"start\"/>")}};
    std::string xml = ScoreXml({part});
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
        return Marked(key, 2, std::string("<ornaments><tremolo type=\"") + type + "\">2</tremolo></ornaments>");
    };
    PartXml part{"P1", "Violin", "", {Half(72, "start") + Half(76, "stop")}};
    std::string xml = ScoreXml({part});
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
    PartXml piano{"P1", "Piano", "<midi-program>1</midi-program><volume>80</volume><pan>-45</pan>", {
        Direction("<pedal type=\"start\"/>") + four,
        Note(60, 1) + Note(62, 1) + Direction("<pedal type=\"change\"/>") + Note(64, 1) + Note(65, 1),
        Direction("<pedal type=\"stop\"/>") + four}};
    PartXml violin{"P2", "Violin", "<midi-program>41</midi-program>", {
        four, Direction("<words>pizz.</words>") + four,
        Direction("<words>arco</words>") + Note(60, 1) + Note(62, 1) +
            "<sound><midi-instrument id=\"P2-I1\"><midi-program>42</midi-program></midi-instrument></sound>" +
            Note(64, 1) + Note(65, 1)}};
    std::string xml = ScoreXml({piano, violin});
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
    PartXml part{"P1", "Flute", "", {Grace(74) + Note(72, 1) + Grace(74, "<grace slash=\"yes\"/>") + Note(72, 1) + Rest(2)}};
    std::string xml = ScoreXml({part});
    MidiFile played = Play(xml, 1, 1, {1}, true, false);
    ASSERT_EQ(480, played.division);
    ExpectNotes(played.tracks[1], {{74, 0, 240}, {72, 240, 202}, {74, 480, 60}, {72, 540, 382}});
    MidiFile literal = Play(xml, 1, 1, {1});
    ASSERT_EQ(32, literal.division);
    ExpectNotes(literal.tracks[1], {{74, 0, 4}, {72, 4, 28}, {74, 32, 4}, {72, 36, 28}});
}

// ---- notes held into the play -------------------------------------------------------------------------

// A piccolo holds B5 tied from measure 1 to measure 4 under a chord tied from measure 1 into 2; the
// oboe's whole note ends where measure 2 begins. A play of measures 2-3 holds the tied notes from
// its start for the rest of their length, and leaves the oboe's note out.
TEST_F(PlaybackTest, ANoteSoundingIntoTheFirstMeasureIsHeardFromThePlaysStart) {
    std::string start = "<tie type=\"start\"/>", stop = "<tie type=\"stop\"/>", voice2 = "<voice>2</voice>";
    PartXml piccolo{"P1", "Piccolo", "", {
        Note(83, 4, start) + Backup(4) + Note(76, 4, start + voice2) + Note(79, 4, "<chord/>" + start + voice2),
        Note(83, 4, stop + start) + Backup(4) + Note(76, 2, stop + voice2) + Note(79, 2, "<chord/>" + stop + voice2) +
            Note(74, 2, voice2),
        Note(83, 4, stop + start), Note(83, 4, stop), Note(84, 4)}};
    PartXml oboe{"P2", "Oboe", "", {Note(64, 4), Rest(4), Note(65, 4), Rest(4), Rest(4)}};
    MidiFile midi = Play(ScoreXml({piccolo, oboe}), 2, 3, {1, 2});
    ASSERT_EQ(3u, midi.tracks.size());
    ExpectNotes(midi.tracks[1], {{83, 0, 12}, {76, 0, 2}, {79, 0, 2}, {74, 2, 2}});
    ExpectNotes(midi.tracks[2], {{65, 4, 4}});
}

// ---- keys struck twice, channels shared ----------------------------------------------------------------

// The same key in two voices of one staff, the longer note first or the shorter: the key sounds from
// the first strike to the last end, struck again where the second note begins.
TEST_F(PlaybackTest, ANoteNeverCutsAnotherOfTheSameKeyOnItsChannel) {
    const struct {
        const char* name;
        std::string measure;
        std::vector<uint32_t> strikes;
        uint32_t end;
    } cases[] = {
        {"a quarter struck inside a held whole note",
         Note(60, 8, "<voice>1</voice>") + Backup(8) + Rest(2, "<voice>2</voice>") + Note(60, 2, "<voice>2</voice>") +
             Rest(4, "<voice>2</voice>"),
         {0, 2}, 8},
        {"a long note struck while a short one still sounds",
         Note(60, 2, "<voice>1</voice>") + Rest(6, "<voice>1</voice>") + Backup(8) + Rest(1, "<voice>2</voice>") +
             Note(60, 4, "<voice>2</voice>") + Rest(3, "<voice>2</voice>"),
         {0, 1}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiFile midi = Play(ScoreXml({PartXml{"P1", "Piano", "", {c.measure}}}, 2), 1, 1, {1});
        EXPECT_EQ(c.strikes, Strikes(midi, 0, 60));
        std::vector<Span> spans = SoundingSpans(midi, 0, 60);
        ASSERT_EQ(1u, spans.size());
        EXPECT_EQ(0u, spans[0].from);
        EXPECT_EQ(c.end, spans[0].to);
    }
}

// Eighteen staves, every melodic part on channel 1 in the file: the first fifteen melodic staves
// get the fifteen melodic channels, the drums channel 10; the seventeenth plays the third staff's
// program and shares its channel, where the same key struck by both is never cut, not even where
// the later staff lets go of it at the tick the earlier one strikes it; the eighteenth,
// of a program of its own, shares the first staff's channel and sets its program before each note.
TEST_F(PlaybackTest, StavesGetChannelsOfTheirOwnAndThoseBeyondShareWithoutCuttingNotes) {
    std::vector<PartXml> parts;
    auto Melodic = [](int program) {
        return "<midi-channel>1</midi-channel><midi-program>" + std::to_string(program + 1) + "</midi-program>";
    };
    std::vector<int> programs;
    for (int p = 1; p <= 18; ++p) {
        std::string id = "P" + std::to_string(p);
        if (p == 16) {
            parts.push_back(PartXml{id, "Drums", "<midi-channel>10</midi-channel>",
                                    {"<note><unpitched><display-step>C</display-step><display-octave>4</display-octave>"
                                     "</unpitched><duration>4</duration></note>"}});
            programs.push_back(-1);
            continue;
        }
        int program = p == 17 ? 2 : p == 18 ? 100 : p - 1;
        std::string music = p == 3    ? Rest(1) + Note(60, 3)
                            : p == 17 ? Note(60, 1) + Rest(1) + Note(60, 1) + Rest(1)
                                      : Note(40 + p, 4);
        parts.push_back(PartXml{id, "Part " + std::to_string(p), Melodic(program), {music}});
        programs.push_back(program);
    }
    std::vector<int16_t> staves;
    for (int16_t s = 1; s <= 18; ++s) staves.push_back(s);
    MidiFile midi = Play(ScoreXml(parts), 1, 1, staves);
    ASSERT_EQ(19u, midi.tracks.size());
    const int channels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 9, 2, 0};
    for (int t = 0; t < 18; ++t) {
        SCOPED_TRACE("staff " + std::to_string(t + 1));
        ASSERT_FALSE(midi.tracks[t + 1].notes.empty());
        EXPECT_EQ(channels[t], midi.tracks[t + 1].notes[0].channel);
    }
    // The program a note is struck with is that of its own staff.
    std::map<int, int> program;
    for (const MidiEvent& e : midi.events) {
        if (e.kind == 0xC0) program[e.channel] = e.data;
        if (e.kind == 0x90 && e.channel != 9) {
            EXPECT_EQ(programs[e.track - 1], program[e.channel]) << "track " << e.track;
        }
    }
    EXPECT_EQ(std::vector<uint32_t>({0, 1, 2}), Strikes(midi, 2, 60));
    std::vector<Span> spans = SoundingSpans(midi, 2, 60);
    ASSERT_EQ(1u, spans.size());
    EXPECT_EQ(0u, spans[0].from);
    EXPECT_EQ(4u, spans[0].to);
}

}  // namespace
}  // namespace testbed
