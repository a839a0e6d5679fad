// A play longer than the longest written, as the run program reports it: the MIDI file written to
// there, one line on stderr saying where and why it stops, the run going on, and an exit status
// that says not all was written.
#include <windows.h>
#include <stdio.h>

#include <string>

#include "host/host_runtime.h"
#include "score/score_import.h"
#include "support/midi_reader.h"
#include "support/score_files.h"

namespace testbed {
namespace {

// What the run program printed, stdout and stderr together, and its exit status.
struct Said {
    std::string lines;
    int status = -1;
};
Said RunProgram(const std::string& arguments) {
    Said said;
    std::string command = "\"\"" + ExeFolder() + "..\\host\\FINALE.EXE\" " + arguments + " 2>&1\"";
    FILE* out = _popen(command.c_str(), "rb");
    if (!out) return said;
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof(chunk), out)) > 0;) said.lines.append(chunk, got);
    said.status = _pclose(out);
    return said;
}

// A D.C. in each of 1,000 measures of a whole note at 120: 278 hours if written whole. Two plays:
// the whole score, cut; then measure 1 alone (twice, for its D.C.), written whole: the run went on.
TEST(PlayCutTest, TheRunSaysWhereAPlayStopsAndEndsWithStatusOne) {
    TempFolder temp;
    std::string xml = "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"><part-name>Solo"
                      "</part-name></score-part></part-list><part id=\"P1\">";
    for (int m = 1; m <= 1000; ++m)
        xml += "<measure number=\"" + std::to_string(m) + "\">" +
               (m == 1 ? "<attributes><divisions>1</divisions></attributes>" : "") +
               "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration></note>"
               "<sound dacapo=\"yes\"/></measure>";
    std::string score = temp.Write("da-capo.musicxml", xml + "</part></score-partwise>");
    std::string midi = temp.Path("take.mid");
    Said said = RunProgram("\"" + score + "\" --midi \"" + midi + "\" --do \"play; stop 1; play\"");
    EXPECT_EQ(1, said.status);
    EXPECT_EQ("play 1-1000 staves 1 (Solo) list 0\nscan: 2 tests, status text restored\n"
              "FINALE.EXE: " + midi + ": the play stops 12 hours in, at the end of measure 72 (place 21600 of the "
              "play), the longest a play is written for; the rest is left out\n"
              "play 1-1 staves 1 (Solo) list 0\nscan: 2 tests, status text restored\n",
              said.lines);
    MidiFile cut = ReadMidi(ReadFileBytes(midi));
    ASSERT_EQ(2u, cut.tracks.size());
    EXPECT_EQ(21600u, cut.tracks[1].notes.size());
    EXPECT_NEAR(12 * 3600.0, Seconds(cut, LastNoteTick(cut)), 0.05);
    EXPECT_EQ(2u, ReadMidi(ReadFileBytes(temp.Path("take-2.mid"))).tracks[1].notes.size());
}

}  // namespace
}  // namespace testbed
