// The score heard as it is written: tempo changes, repeats and jumps, notes held into a play, and
// keys struck twice; small scores written here, their MIDI files read back.
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "listen/midi_playback_fixture.h"
#include "open/open_score.h"

namespace testbed {
namespace {

// ---- tempo ----------------------------------------------------------------------------------------

// Lento at 60; a half-note metronome mark of 50 (100 quarters) at measure 2; on the third beat of
// measure 3 a dotted-quarter mark of 50 whose <sound> says 90, and the sound wins; a dotted-quarter
// mark of "c. 80" (120 quarters) at measure 4. The second part repeats a tempo of its own at
// measure 2, where the first part's mark already stands. By hand: 4 s, 2.4 s, 1.2 + 1.333 s, 2 s.
TEST_F(PlaybackTest, EveryTempoMarkChangesTheTempoWhereItStandsAndAPlayStartsWithTheOneInForce) {
    std::string four = Note(60, 1) + Note(62, 1) + Note(64, 1) + Note(65, 1);
    std::string xml =
        FourFour()
            .Part("Flute")
            .Measure(Words("Lento").Sound("tempo=\"60\"") + four)
            .Measure(Metronome("half", "50") + four)
            .Measure(Note(60, 1) + Note(62, 1) + Metronome("quarter", "50", true).Sound("tempo=\"90\"") + Note(64, 1) +
                     Note(65, 1))
            .Measure(Metronome("quarter", "c. 80", true) + four)
            .Part("Oboe")
            .Measures({four, Sound("tempo=\"200\"") + four, four, four})
            .Bytes();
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
    std::string xml = FourFour()
                          .Part("Flute")
                          .Measure(Sound("tempo=\"60\"") + Note(60, 4))
                          .Measure(Sound("tempo=\"120\"") + Note(62, 4) + BackwardRepeat())
                          .Bytes();
    MidiFile midi = Play(xml, 1, 2, {1});
    EXPECT_EQ(std::vector<uint32_t>({0, 4, 8, 12}), midi.tracks[0].tempoTicks);
    EXPECT_EQ(std::vector<uint32_t>({1000000, 500000, 1000000, 500000}), midi.tracks[0].tempos);
    EXPECT_NEAR(12.0, Seconds(midi, LastNoteTick(midi)), 0.001);
}

// ---- repeats and jumps ------------------------------------------------------------------------------

// A jump as a score writes it: its words, and the sound that makes it.
std::string Jump(const std::string& words, const std::string& sound) { return Words(words).Sound(sound); }

// D.S. al Coda: the sign at measure 2, "To Coda" at 3, the jump at 4, the coda at 5.
const std::map<int, std::string> kSegnoAndCoda = {
    {2, Jump("Segno", "segno=\"s1\"")},
    {3, Jump("To Coda", "tocoda=\"c1\"")},
    {4, Jump("D.S. al Coda", "dalsegno=\"s1\"")},
    {5, Jump("Coda", "coda=\"c1\"")},
};

// Measure m holds one whole note of key 60 + m, so that the keys heard give the measures played.
std::string NumberedScore(int measures, const std::map<int, std::string>& marks) {
    ScoreXml score = FourFour();
    score.Part("Piano");
    for (int m = 1; m <= measures; ++m) {
        auto mark = marks.find(m);
        score.Measure(Note(60 + m, 4) + (mark != marks.end() ? mark->second : std::string()));
    }
    return score.Bytes();
}

struct RepeatCase {
    const char* name;
    int measures;
    std::map<int, std::string> marks;
    int16_t first, last;
    bool repeats;
    std::vector<int> order;
};

const RepeatCase kRepeatCases[] = {
    {"a section between repeat signs plays twice", 4, {{2, ForwardRepeat()}, {3, BackwardRepeat()}}, 1, 4, true,
     {1, 2, 3, 2, 3, 4}},
    {"a backward repeat alone goes back to the start", 3, {{2, BackwardRepeat()}}, 1, 3, true, {1, 2, 1, 2, 3}},
    {"times=3 plays it three times", 3, {{1, ForwardRepeat()}, {2, BackwardRepeat(3)}}, 1, 3, true,
     {1, 2, 1, 2, 1, 2, 3}},
    {"first and second endings", 4,
     {{1, ForwardRepeat()},
      {2, EndingStart("1") + EndingStop("1") + BackwardRepeat()},
      {3, EndingStart("2") + EndingStop("2", "discontinue")}},
     1, 4, true, {1, 2, 1, 3, 4}},
    {"a first ending written only as its stop", 4,
     {{1, ForwardRepeat()},
      {2, EndingStop("1") + BackwardRepeat()},
      {3, EndingStart("2") + EndingStop("2", "discontinue")}},
     1, 4, true, {1, 2, 1, 3, 4}},
    {"an ending for passes 1 and 2, then a third", 4,
     {{1, ForwardRepeat()},
      {2, EndingStart("1, 2") + EndingStop("1, 2") + BackwardRepeat(3)},
      {3, EndingStart("3") + EndingStop("3")}},
     1, 4, true, {1, 2, 1, 2, 1, 3, 4}},
    {"the next backward repeat goes back to where the last section ended", 3,
     {{1, BackwardRepeat()}, {2, BackwardRepeat()}}, 1, 3, true, {1, 1, 2, 2, 3}},
    {"da capo al fine", 4, {{2, Sound("fine=\"yes\"")}, {4, Jump("D.C. al Fine", "dacapo=\"yes\"")}}, 1, 4, true,
     {1, 2, 3, 4, 1, 2}},
    {"dal segno al coda", 5,
     kSegnoAndCoda,
     1, 5, true, {1, 2, 3, 4, 2, 3, 5}},
    {"after a da capo, repeats are not taken and the last ending plays", 4,
     {{1, ForwardRepeat()},
      {2, EndingStart("1") + EndingStop("1") + BackwardRepeat()},
      {3, EndingStart("2") + EndingStop("2")},
      {4, Jump("D.C.", "dacapo=\"yes\"")}},
     1, 4, true, {1, 2, 1, 3, 4, 1, 3, 4}},
    {"a range that cuts a repeat goes back to its own first measure", 4,
     {{2, ForwardRepeat()}, {3, BackwardRepeat()}}, 3, 4, true, {3, 3, 4}},
    {"a range within the repeat plays it as often as the score does", 4,
     {{2, ForwardRepeat()}, {3, BackwardRepeat()}}, 2, 3, true, {2, 3, 2, 3}},
    {"no repeats: each measure once, in order", 5,
     kSegnoAndCoda,
     1, 5, false, {1, 2, 3, 4, 5}},
};

TEST_F(PlaybackTest, RepeatsEndingsAndJumpsUnfoldIntoTheOrderAPlayerPlays) {
    for (const RepeatCase& c : kRepeatCases) {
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
    const struct {
        const char* name;
        std::vector<std::string> measures;
        std::vector<ExpectedNote> notes;
    } cases[] = {
        {"a tie into the first and the second ending",
         {ForwardRepeat() + Note(60, 4), Note(64, 2) + Note(67, 2).Tie("start"),
          EndingStart("1") + Note(67, 2).Tie("stop") + Note(65, 2) + EndingStop("1") + BackwardRepeat(),
          EndingStart("2") + Note(67, 2).Tie("stop") + Note(72, 2) + EndingStop("2", "discontinue")},
         {{60, 0, 4}, {64, 4, 2}, {67, 6, 4}, {65, 10, 2}, {60, 12, 4}, {64, 16, 2}, {67, 18, 4}, {72, 22, 2}}},
        {"a tie across a backward repeat",
         {ForwardRepeat() + Note(60, 4), Note(62, 2) + Note(67, 2).Tie("start") + BackwardRepeat(),
          Note(67, 2).Tie("stop") + Note(72, 2)},
         {{60, 0, 4}, {62, 4, 2}, {67, 6, 2}, {60, 8, 4}, {62, 12, 2}, {67, 14, 4}, {72, 18, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string xml = FourFour().Part("Violin").Measures(c.measures).Bytes();
        MidiFile midi = Play(xml, 1, static_cast<int16_t>(c.measures.size()), {1});
        ASSERT_EQ(2u, midi.tracks.size());
        ExpectNotes(midi.tracks[1], c.notes);
        EXPECT_EQ(0, midi.tracks[1].hangingNotes);
    }
}

// A measure of chords repeated 64 times, 256 such measures: 131,072 notes, more than a track
// holds in memory before it waits in a temporary file, so that the play is written measure by
// measure, never gathered whole first. Every pass is heard, in order, and the writer says where
// the last note lets go: 65,536 quarters at 120.
TEST_F(PlaybackTest, AManyTimesRepeatedPlayIsWrittenWholeMeasureByMeasure) {
    const int measures = 256, times = 64, chord = 8;
    ScoreXml score = FourFour();
    score.Part("Piano");
    for (int m = 0; m < measures; ++m) {
        std::string notes;
        for (int k = 0; k < chord; ++k) {
            NoteXml note = Note(48 + k + m % 4, 4);
            notes += k ? note.Chord() : note;
        }
        score.Measure(ForwardRepeat() + notes + BackwardRepeat(times));
    }
    Document doc;
    std::string error;
    ASSERT_TRUE(OpenScore(temp.Write("score.musicxml", score.Bytes()), ImportOptions(), &doc, &music, &error))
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
    ScoreXml score = FourFour();
    score.Part("Piano");
    for (int m = 0; m < 1300; ++m)
        score.Measure((m ? "" : Sound("tempo=\"480\"")) + ForwardRepeat() + Note(60 + m % 12, 4) + BackwardRepeat(64));
    MidiFile midi = Play(score.Bytes(), 1, 1300, {1}, true, false);
    ASSERT_EQ(403, midi.division);
    ASSERT_EQ(1300u * 64, midi.tracks[1].notes.size());
    const MidiNote& last = midi.tracks[1].notes.back();
    EXPECT_EQ(60 + 1299 % 12, last.key);
    EXPECT_EQ((1300u * 64 - 1) * 4 * 403, last.onset);
}

// ---- notes held into the play -------------------------------------------------------------------------

// A piccolo holds B5 tied from measure 1 to measure 4 under a chord tied from measure 1 into 2; the
// oboe's whole note ends where measure 2 begins. A play of measures 2-3 holds the tied notes from
// its start for the rest of their length, and leaves the oboe's note out.
TEST_F(PlaybackTest, ANoteSoundingIntoTheFirstMeasureIsHeardFromThePlaysStart) {
    std::string xml =
        FourFour()
            .Part("Piccolo")
            .Measure(Note(83, 4).Tie("start") + Backup(4) + Note(76, 4).Tie("start").Voice(2) +
                     Note(79, 4).Chord().Tie("start").Voice(2))
            .Measure(Note(83, 4).Tie("stop").Tie("start") + Backup(4) + Note(76, 2).Tie("stop").Voice(2) +
                     Note(79, 2).Chord().Tie("stop").Voice(2) + Note(74, 2).Voice(2))
            .Measure(Note(83, 4).Tie("stop").Tie("start"))
            .Measure(Note(83, 4).Tie("stop"))
            .Measure(Note(84, 4))
            .Part("Oboe")
            .Measures({Note(64, 4), Rest(4), Note(65, 4), Rest(4), Rest(4)})
            .Bytes();
    MidiFile midi = Play(xml, 2, 3, {1, 2});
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
         Note(60, 8).Voice(1) + Backup(8) + Rest(2).Voice(2) + Note(60, 2).Voice(2) + Rest(4).Voice(2), {0, 2}, 8},
        {"a long note struck while a short one still sounds",
         Note(60, 2).Voice(1) + Rest(6).Voice(1) + Backup(8) + Rest(1).Voice(2) + Note(60, 4).Voice(2) +
             Rest(3).Voice(2),
         {0, 1}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MidiFile midi = Play(FourFour(2).Part("Piano").Measure(c.measure).Bytes(), 1, 1, {1});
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
    ScoreXml score = FourFour();
    auto Melodic = [](int program) {
        return "<midi-channel>1</midi-channel><midi-program>" + std::to_string(program + 1) + "</midi-program>";
    };
    std::vector<int> programs;
    for (int p = 1; p <= 18; ++p) {
        if (p == 16) {
            score.Part("Drums").Instrument("<midi-channel>10</midi-channel>").Measure(Unpitched("C4", 4));
            programs.push_back(-1);
            continue;
        }
        int program = p == 17 ? 2 : p == 18 ? 100 : p - 1;
        std::string music = p == 3    ? Rest(1) + Note(60, 3)
                            : p == 17 ? Note(60, 1) + Rest(1) + Note(60, 1) + Rest(1)
                                      : std::string(Note(40 + p, 4));
        score.Part("Part " + std::to_string(p)).Instrument(Melodic(program)).Measure(music);
        programs.push_back(program);
    }
    std::vector<int16_t> staves;
    for (int16_t s = 1; s <= 18; ++s) staves.push_back(s);
    MidiFile midi = Play(score.Bytes(), 1, 1, staves);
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
