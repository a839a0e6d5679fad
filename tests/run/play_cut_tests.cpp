// A play longer than the longest written, as the run program reports it: the MIDI file written to
// there, one line on stderr saying where and why it stops, the run going on, and an exit status
// that says not all was written.
#include <windows.h>

#include <string>
#include <vector>

#include "run/play_run_fixture.h"
#include "support/midi_reader.h"
#include "support/score_xml.h"

namespace testbed {
namespace {

// A D.C. in each of 1,000 measures of a whole note at 120: 278 hours if written whole. Two plays:
// the whole score, cut; then measure 1 alone (twice, for its D.C.), written whole: the run went on.
TEST_F(PlayRunTest, TheRunSaysWhereAPlayStopsAndEndsWithStatusOne) {
    std::string xml = ScoreXml()
                          .Part("Solo")
                          .Divisions(1)
                          .Measures(1000, Note("C4", 4) + Sound("dacapo=\"yes\""))
                          .Bytes();
    std::string score = temp.Write("da-capo.musicxml", xml), midi = temp.Path("take.mid");
    RunResult r = RunHost({score, "--midi", midi, "--do", "play; stop 1; play"});
    EXPECT_EQ(1u, r.status);
    EXPECT_EQ("play 1-1000 staves 1 (Solo) list 0\nscan: 2 tests, status text restored\n"
              "play 1-1 staves 1 (Solo) list 0\nscan: 2 tests, status text restored\n",
              r.out);
    EXPECT_EQ("FINALE.EXE: " + midi + ": the play stops 12 hours in, at the end of measure 72 (place 21600 of the "
              "play), the longest a play is written for; the rest is left out\n",
              r.err);
    MidiFile cut = ReadMidi(ReadFileBytes(midi));
    ASSERT_EQ(2u, cut.tracks.size());
    EXPECT_EQ(21600u, cut.tracks[1].notes.size());
    EXPECT_NEAR(12 * 3600.0, Seconds(cut, LastNoteTick(cut)), 0.05);
    EXPECT_EQ(2u, ReadMidi(ReadFileBytes(temp.Path("take-2.mid"))).tracks[1].notes.size());
}

}  // namespace
}  // namespace testbed
