// MIDI files of a played range of a real score, read back with a reader of the tests' own.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/midi_reader.h"
#include "listen/midi_file.h"
#include "support/score_xml.h"
#include "support/test_files.h"
#include "score/score_import.h"
#include "open/open_score.h"

namespace testbed {
namespace {

// These check the notes as written: the literal play, without what a player makes of the marks.
MidiOptions Literal() {
    MidiOptions options;
    options.literal = true;
    return options;
}

// ---- played ranges of real scores ----------------------------------------------------------------

struct PlayedRange {
    const char* file;
    int16_t first, last;
    std::vector<int16_t> staves;
    std::vector<std::string> names;
    std::vector<int> programs;       // midi-program of the part, less one
    std::vector<size_t> noteCounts;  // sounding notes that start there, tie continuations left out
    std::vector<uint32_t> firstOnsets;
    uint32_t microsecondsPerQuarter;
};

// Counts and first onsets worked out from the files: the song's range starts with the voice and
// the upper piano staff at once, while the lower staff rests through measure 2 (3 quarters at
// 24 ticks); the quartet's viola opens measure 22 with the end of a tie from measure 21, held from
// the start of the play as one note more than the 10 that start in the range, and its last note is
// tied on into measure 25.
const std::vector<PlayedRange>& Ranges() {
    static const std::vector<PlayedRange> ranges = {
        {"tutorial-apres-un-reve.musicxml", 2, 3, {1, 2, 3}, {"Voice", "Piano (1)", "Piano (2)"}, {52, 0, 0},
         {9, 32, 14}, {0, 0, 72}, 1000000},
        {"schumann_robert-opus41no1-movement1.xml", 22, 24, {3, 4}, {"Viola", "Cello"}, {41, 42}, {11, 10}, {0, 0},
         1764706},
    };
    return ranges;
}

class MidiTest : public ::testing::Test {
protected:
    void SetUp() override { SKIP_WITHOUT_SCORES(); }
    TempFolder temp;
};

TEST_F(MidiTest, APlayedRangeGivesOneTrackPerStaffWithExactlyItsNotes) {
    for (const PlayedRange& range : Ranges()) {
        SCOPED_TRACE(range.file);
        Document doc;
        ScoreMusic music;
        std::string error;
        ASSERT_TRUE(OpenScore(ScorePath(range.file), ImportOptions(), &doc, &music, &error)) << error;
        std::string path = temp.Path("play.mid");
        ASSERT_TRUE(WritePlayMidi(music, PlayOf(range.first, range.last, range.staves), Literal(), path, &error)) << error;
        MidiFile midi = ReadMidi(ReadFileBytes(path));
        ASSERT_EQ("", midi.problem);
        EXPECT_EQ(1, midi.format);
        EXPECT_EQ(music.ticksPerQuarter, midi.division);
        ASSERT_EQ(range.staves.size() + 1, midi.tracks.size());  // the tempo track first
        EXPECT_EQ(std::vector<uint32_t>{range.microsecondsPerQuarter}, midi.tracks[0].tempos);
        EXPECT_TRUE(midi.tracks[0].notes.empty());
        uint32_t earliest = 0xFFFFFFFFu;
        for (size_t t = 0; t < range.staves.size(); ++t) {
            SCOPED_TRACE("staff " + std::to_string(range.staves[t]));
            const MidiTrack& track = midi.tracks[t + 1];
            EXPECT_EQ(range.names[t], track.name);
            EXPECT_EQ(range.programs[t], track.program);
            EXPECT_EQ(range.noteCounts[t], track.notes.size());
            EXPECT_EQ(range.firstOnsets[t], FirstOnset(track));
            EXPECT_EQ(0, track.hangingNotes);
            earliest = std::min(earliest, FirstOnset(track));
        }
        EXPECT_EQ(0u, earliest);
    }
}

// The song's voice in measure 3 opens on E-flat 5 (step E, alter -1, octave 5: key 75), a quarter
// of 24 divisions tied to an eighth-note triplet of 8: 32 ticks, after the 3 quarters of measure 2.
TEST_F(MidiTest, ATiedNoteSoundsOnceWithItsPitchAndJoinedDuration) {
    Document doc;
    ScoreMusic music;
    std::string error;
    ASSERT_TRUE(OpenScore(ScorePath("tutorial-apres-un-reve.musicxml"), ImportOptions(), &doc, &music, &error)) << error;
    ASSERT_EQ(24, music.ticksPerQuarter);
    std::string path = temp.Path("voice.mid");
    ASSERT_TRUE(WritePlayMidi(music, PlayOf(2, 3, {1}), Literal(), path, &error)) << error;
    MidiFile midi = ReadMidi(ReadFileBytes(path));
    ASSERT_EQ("", midi.problem);
    ASSERT_EQ(2u, midi.tracks.size());
    const std::vector<MidiNote>& notes = midi.tracks[1].notes;
    ASSERT_EQ(9u, notes.size());
    EXPECT_EQ(67, notes[0].key);  // G4, the first note of measure 2
    EXPECT_EQ(0u, notes[0].onset);
    EXPECT_EQ(24u, notes[0].duration);
    EXPECT_EQ(75, notes[3].key);
    EXPECT_EQ(72u, notes[3].onset);
    EXPECT_EQ(32u, notes[3].duration);
    EXPECT_EQ(74, notes[4].key);  // D5 follows where the tie ends
    EXPECT_EQ(104u, notes[4].onset);
}

TEST_F(MidiTest, ANoteTiedPastTheRangeKeepsItsWholeLength) {
    Document doc;
    ScoreMusic music;
    std::string error;
    ASSERT_TRUE(OpenScore(ScorePath("schumann_robert-opus41no1-movement1.xml"), ImportOptions(), &doc, &music, &error))
        << error;
    std::string path = temp.Path("viola.mid");
    ASSERT_TRUE(WritePlayMidi(music, PlayOf(22, 24, {3}), Literal(), path, &error)) << error;
    MidiFile midi = ReadMidi(ReadFileBytes(path));
    ASSERT_EQ("", midi.problem);
    ASSERT_EQ(2u, midi.tracks.size());
    const MidiNote& last = midi.tracks[1].notes.back();
    EXPECT_EQ(64, last.key);  // E4, tied into measure 25
    uint32_t rangeEnd = static_cast<uint32_t>(music.measureStart[24] - music.measureStart[21]);
    EXPECT_GT(last.onset + last.duration, rangeEnd);
    EXPECT_LT(last.onset, rangeEnd);
}

// The shared score whose only tempo is the words "Moderato MM 1/4=90" plays at 90; the literal
// play, at the marks' tempo alone, at 120.
TEST_F(MidiTest, ATempoWrittenOnlyAsWordsIsPlayed) {
    Document doc;
    ScoreMusic music;
    std::string error;
    ASSERT_TRUE(OpenScore(ScorePath("NR_01_XML_01.xml"), ImportOptions(), &doc, &music, &error)) << error;
    std::string path = temp.Path("nr.mid");
    for (bool literal : {false, true}) {
        SCOPED_TRACE(literal ? "literal" : "played");
        MidiOptions options;
        options.literal = literal;
        ASSERT_TRUE(WritePlayMidi(music, PlayOf(1, 2, {1}), options, path, &error)) << error;
        MidiFile midi = ReadMidi(ReadFileBytes(path));
        ASSERT_EQ("", midi.problem);
        ASSERT_FALSE(midi.tracks[0].tempos.empty());
        EXPECT_EQ(literal ? 500000u : 666667u, midi.tracks[0].tempos[0]);
    }
}

TEST_F(MidiTest, StavesOrMeasuresOutsideTheScoreWriteNothing) {
    Document doc;
    ScoreMusic music;
    std::string error;
    ASSERT_TRUE(OpenScore(ScorePath("tutorial-apres-un-reve.musicxml"), ImportOptions(), &doc, &music, &error)) << error;
    const struct {
        int16_t first, last;
        std::vector<int16_t> staves;
        const char* reason;
    } cases[] = {
        {1, 4, {4}, "staff 4 is not in the score"},
        {1, 4, {0}, "staff 0 is not in the score"},
        {0, 2, {1}, "measures 0-2 are not in the score"},
        {3, 5, {1}, "measures 3-5 are not in the score"},
        {3, 2, {1}, "measures 3-2 are not in the score"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::string path = temp.Path("never.mid");
        EXPECT_FALSE(WritePlayMidi(music, PlayOf(c.first, c.last, c.staves), Literal(), path, &error));
        EXPECT_EQ(c.reason, error);
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
    }
}

// ---- a score written here, every timing rule at once ---------------------------------------------

// Divisions 2 and 1 give two ticks a quarter, raised to 32 for the grace note. The clarinet sounds
// a whole tone below its written notes; its grace note takes a 32nd (4 ticks) from the eighth-note
// chord it leads to, its cue note does not sound; the tied G3 lasts from the first beat of measure 1
// to the second of measure 2. The drum's first note takes its key from its instrument, the second
// has none and sounds as written. Each staff has a channel of its own, the drums channel 10.
TEST(MidiTimingTest, ChordsBackupForwardTiesAndTranspositionGiveTheseNotes) {
    TempFolder temp;
    Document doc;
    ScoreMusic music;
    std::string error;
    std::string xml =
        ScoreXml()
            .Part("Clarinet in Bb")
            .Instrument("<midi-channel>3</midi-channel><midi-program>72</midi-program>")
            .Divisions(2)
            .Transpose(-1, -2)
            .Measure(Note("D5", 2).Voice(1) + Grace("F#5").Voice(1) + Note("F#5", 1).Voice(1) +
                     Note("A5", 1).Chord().Voice(1) + Forward(1) + Note("C4", 2).Cue().Voice(1) + Backup(6) +
                     Note("G3", 4).Tie("start").Voice(2) + Rest(2).Voice(2))
            .Measure(Note("G3", 2).Tie("stop").Voice(2) + Note("Bb4", 2).Voice(2))
            .Part("Drums")
            .Instrument("<midi-channel>10</midi-channel><midi-unpitched>37</midi-unpitched>", "P2-I36")
            .Divisions(1)
            .Measure(Unpitched("F4", 1).Instrument("P2-I36") + Rest(2))
            .Measure(Unpitched("E4", 3))
            .Bytes();
    ASSERT_TRUE(OpenScore(temp.Write("timing.musicxml", xml), ImportOptions(), &doc, &music, &error)) << error;
    ASSERT_EQ(32, music.ticksPerQuarter);
    ASSERT_EQ(std::vector<int32_t>({0, 96, 192}), music.measureStart);

    std::string path = temp.Path("all.mid");
    ASSERT_TRUE(WritePlayMidi(music, PlayOf(1, 2, {1, 2}), Literal(), path, &error)) << error;
    MidiFile midi = ReadMidi(ReadFileBytes(path));
    ASSERT_EQ("", midi.problem);
    ASSERT_EQ(3u, midi.tracks.size());
    EXPECT_EQ(std::vector<uint32_t>{500000}, midi.tracks[0].tempos);  // no tempo in the file: 120
    EXPECT_EQ("Clarinet in Bb", midi.tracks[1].name);
    EXPECT_EQ(71, midi.tracks[1].program);
    ExpectNotes(midi.tracks[1], {{72, 0, 32}, {53, 0, 128}, {76, 32, 4}, {76, 36, 12}, {79, 36, 12}, {68, 128, 32}},
                0);
    EXPECT_EQ("Drums", midi.tracks[2].name);
    EXPECT_EQ(-1, midi.tracks[2].program);
    ExpectNotes(midi.tracks[2], {{36, 0, 32}, {64, 96, 96}}, 9);

    // Measure 2 alone: the end of the tie belongs to the note that began in measure 1, which is
    // held from the start of the play.
    ASSERT_TRUE(WritePlayMidi(music, PlayOf(2, 2, {1}), Literal(), path, &error)) << error;
    midi = ReadMidi(ReadFileBytes(path));
    ASSERT_EQ("", midi.problem);
    ASSERT_EQ(2u, midi.tracks.size());
    ExpectNotes(midi.tracks[1], {{53, 0, 32}, {68, 32, 32}}, 0);
}

}  // namespace
}  // namespace testbed
