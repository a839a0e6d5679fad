// One play in time, seen three ways: its MIDI file (read with the tests' own reader), its piano
// roll and the measure times the live cursor follows. A tempo changed in a small score moves all
// three together.
#include <windows.h>

#include <string>
#include <vector>

#include "support/midi_reader.h"
#include "support/score_xml.h"
#include "support/test_files.h"
#include "listen/piano_roll.h"
#include "listen/play_plan.h"
#include "score/score_import.h"
#include "open/open_score.h"

namespace testbed {
namespace {

// Three measures of four quarters, a whole note each (C, D, E), with a repeat back from the end of
// the second, and the tempo of the case at the second: played 1 2 1 2 3, the first measure at 120
// on both passes, the second and third at the case's tempo.
std::string TempoScore(const std::string& secondMeasureTempo) {
    return ScoreXml()
        .Part("Flute")
        .Divisions(1)
        .Time(4, 4)
        .Measure(Note("C5", 4))
        .Measure(secondMeasureTempo + Note("D5", 4) + BackwardRepeat())
        .Measure(Note("E5", 4))
        .Bytes();
}

const int kKeys[] = {72, 74, 76};  // of measures 1, 2 and 3

struct TempoCase {
    const char* name;
    const char* tempo;  // in the second measure
    bool literal;
    double perMinute;  // what the second and third measures are heard at
};

const TempoCase kTempoCases[] = {
    {"MarkOf60", "<direction><sound tempo=\"60\"/></direction>", false, 60},
    {"MarkOf150", "<direction><sound tempo=\"150\"/></direction>", false, 150},
    {"MarkOf150Literally", "<direction><sound tempo=\"150\"/></direction>", true, 150},
    {"WordsOf90", "<direction><direction-type><words>MM 1/4=90</words></direction-type></direction>", false, 90},
    {"WordsOf90Literally", "<direction><direction-type><words>MM 1/4=90</words></direction-type></direction>", true,
     120},
};

void PrintTo(const TempoCase& c, std::ostream* out) { *out << c.name; }

class PlayPlanTempoTest : public ::testing::TestWithParam<TempoCase> {};

TEST_P(PlayPlanTempoTest, TheFileTheRollAndTheCursorMoveTogether) {
    const TempoCase& c = GetParam();
    std::string xml = TempoScore(c.tempo), error;
    Document doc;
    ScoreMusic music;
    ASSERT_TRUE(OpenScore(std::vector<uint8_t>(xml.begin(), xml.end()), "tempo.musicxml", ImportOptions(), &doc,
                          &music, &error))
        << error;
    MidiOptions options;
    options.literal = c.literal;
    PlayDescription play = PlayOf(1, 3, {1});
    TempFolder temp;
    std::string midiPath = temp.Path("tempo.mid");
    ASSERT_TRUE(WritePlayMidi(music, play, options, midiPath, &error)) << error;
    RollPicture roll;
    ASSERT_TRUE(DrawPlayRoll(music, play, options, midiPath, &roll, &error)) << error;
    PlayPlan cursor;  // what the live cursor follows
    ASSERT_TRUE(PlanPlay(music, play, options, &cursor, &error)) << error;
    MidiFile midi = ReadMidi(ReadFileBytes(midiPath));
    ASSERT_EQ("", midi.problem);
    ASSERT_EQ(2u, midi.tracks.size());

    // Where each place of the order starts, in seconds, and where the play ends.
    const std::vector<int16_t> order = {1, 2, 1, 2, 3};
    double slow = 240 / c.perMinute;
    const std::vector<double> seconds = {0, 2, 2 + slow, 4 + slow, 4 + 2 * slow, 4 + 3 * slow};
    EXPECT_EQ(order, cursor.order);
    EXPECT_EQ(midi.division, cursor.ticksPerQuarter);
    ASSERT_EQ(seconds.size(), cursor.startSeconds.size());
    ASSERT_EQ(order.size(), roll.measureX.size());
    const std::vector<MidiNote>& notes = midi.tracks[1].notes;
    ASSERT_EQ(order.size(), notes.size());
    for (size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE("place " + std::to_string(i + 1) + ", measure " + std::to_string(order[i]));
        EXPECT_EQ(kKeys[order[i] - 1], notes[i].key);
        EXPECT_EQ(cursor.starts[i], static_cast<int64_t>(notes[i].onset)) << "the file's measure starts elsewhere";
        // A tempo event counts whole microseconds a quarter: 90 a minute is 666,667.
        EXPECT_NEAR(seconds[i], Seconds(midi, notes[i].onset), 1e-5) << "the file";
        EXPECT_NEAR(Seconds(midi, notes[i].onset), cursor.startSeconds[i], 1e-9) << "the cursor";
        EXPECT_EQ(roll.scale.X(seconds[i]), roll.measureX[i]) << "the roll";
    }
    EXPECT_NEAR(seconds.back(), cursor.startSeconds.back(), 1e-5);
    EXPECT_NEAR(Seconds(midi, static_cast<uint32_t>(cursor.length())), cursor.startSeconds.back(), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Tempos, PlayPlanTempoTest, ::testing::ValuesIn(kTempoCases),
                         [](const ::testing::TestParamInfo<TempoCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testbed
