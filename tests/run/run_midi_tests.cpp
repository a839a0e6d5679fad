// The MIDI files of a run: --midi writes one per play, and --no-repeats and --literal reach what
// is in them.
#include <windows.h>

#include <string>
#include <vector>

#include "run/play_run_fixture.h"
#include "support/midi_reader.h"
#include "support/score_xml.h"

namespace testbed {
namespace {

// The wiring of --midi: one file per play, numbered from the second on; what is in them is the
// MIDI writer's own matter. Checking the file before the run leaves nothing behind.
TEST_F(PlayRunTest, EachPlayWritesItsOwnMidiFile) {
    std::string midi = temp.Path("take.mid"), second = temp.Path("take-2.mid"), third = temp.Path("take-3.mid");
    RunResult r = RunHost({SampleScore(), "--midi", midi, "--do", "scope staff; row 1; start 10; stop end; play"});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_FALSE(Exists(midi)) << "nothing was played, so no file was to be written";

    r = RunHost({SampleScore(), "--midi", midi, "--do",
                 "scope staff; row 1; start 10; stop end; play; start 1; play; row 2; play"});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ(0u, ReadFileBytes(midi).find("MThd"));
    EXPECT_EQ(0u, ReadFileBytes(second).find("MThd"));
    EXPECT_FALSE(Exists(third)) << "the first play found no music, so only two were written";
}

// The MIDI file a run of the score writes into the folder, with the option `flag` when it is
// given; the score and the file are removed again, so that a run that writes none shows.
MidiFile MidiOfRun(const TempFolder& temp, const std::string& name, const std::string& xml, const char* flag) {
    std::string score = temp.Write(name + ".musicxml", xml), midi = temp.Path(name + ".mid");
    std::vector<std::string> args = {score, "--midi", midi};
    if (flag) args.push_back(flag);
    RunResult r = RunHost(args);
    EXPECT_EQ(0u, r.status) << r.err;
    MidiFile file = ReadMidi(ReadFileBytes(midi));
    for (const std::string& p : {score, midi}) DeleteFileA(p.c_str());
    return file;
}

// A measure between repeat signs is heard twice, and once with --no-repeats.
TEST_F(PlayRunTest, NoRepeatsReachesTheMidiFile) {
    std::string xml = ScoreXml().Part("Flute").Divisions(1).Measure(Note("A4", 4) + BackwardRepeat()).Bytes();
    for (const char* flag : {static_cast<const char*>(nullptr), "--no-repeats"}) {
        SCOPED_TRACE(flag ? flag : "repeats taken");
        MidiFile file = MidiOfRun(temp, "repeat", xml, flag);
        ASSERT_EQ("", file.problem);
        ASSERT_EQ(2u, file.tracks.size());
        EXPECT_EQ(flag ? 1u : 2u, file.tracks[1].notes.size());
    }
}

// A staccato quarter is heard short, and at its written length with --literal.
TEST_F(PlayRunTest, LiteralKeepsTheNotesAsWrittenInTheMidiFile) {
    std::string xml =
        ScoreXml().Part("Flute").Divisions(1).Measure(Note("A4", 1).Articulations("<staccato/>") + Rest(3)).Bytes();
    double quarters[2] = {0, 0};  // the note's length; the two files may count time differently
    for (size_t literal = 0; literal <= 1; ++literal) {
        SCOPED_TRACE(literal ? "--literal" : "as played");
        MidiFile file = MidiOfRun(temp, "staccato", xml, literal ? "--literal" : nullptr);
        ASSERT_EQ("", file.problem);
        ASSERT_EQ(2u, file.tracks.size());
        ASSERT_EQ(1u, file.tracks[1].notes.size());
        ASSERT_GT(file.division, 0);
        quarters[literal] = static_cast<double>(file.tracks[1].notes[0].duration) / file.division;
    }
    EXPECT_EQ(1.0, quarters[1]);
    EXPECT_LT(quarters[0], 0.75) << "a staccato note sounds well short of its value";
}

}  // namespace
}  // namespace testbed
