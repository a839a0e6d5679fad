// The run command at its edges, as a user meets them: a refused Play says what the dialog held, a
// device is refused as a score and as an output, audio of nothing leaves no older file behind, an
// option that does not apply says so, and the README's lists of options and actions are the
// host's own --help.
#include <windows.h>

#include <string>
#include <vector>

#include "run/play_run_fixture.h"
#include "support/score_xml.h"

namespace testbed {
namespace {

struct Refusal {
    const char* actions;
    const char* why;  // what the line says the dialog held
};

// On the sample's 12 measures, three staff systems and five staves; the leftmost measure is 5.
const Refusal kRefusals[] = {
    {"start 0; play", "start 0 is before measure 1"},
    {"start -3; stop end; play", "start -3 is before measure 1"},
    {"start 13; play", "start 13 is past the score's 12 measures"},
    {"stop 13; play", "stop 13 is past the score's 12 measures"},
    {"stop 0; play", "stop 0 is before measure 1"},
    {"start 10; stop 3; play", "the start 10 is after the stop 3"},
    {"start leftmost; stop 3; play", "the start 5 (the leftmost measure) is after the stop 3"},
    {"scope staff; row 2; start 10; stop 3; play", "the start 10 is after the stop 3"},
    {"scope staves; none; play", "no staff is chosen in the staff list"},
    {"scope system; system 4; play", "system 4 is not one of the score's 3 staff systems"},
};

class RefusalTest : public PlayRunTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, ARefusedPlaySaysWhatTheDialogHeldThatThePlugInRefused) {
    RunResult r = RunHost({SampleScore(), "--leftmost", "5", "--do", GetParam().actions});
    EXPECT_EQ(1u, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(std::string("FINALE.EXE: --do: play: the plug-in refused (beep): ") + GetParam().why +
                  "; nothing was played\n",
              r.err);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return "Case" + std::to_string(info.index);
                         });

// A device is no score: refused as one, before the plug-in starts (a link of an output's name to
// one, and pipes, are tests/run/run_command_test.sh's).
TEST_F(PlayRunTest, ADeviceIsRefusedAsADevice) {
    const struct {
        std::vector<std::string> args;
        DWORD status;
        const char* err;
    } cases[] = {
        {{"/dev/zero"}, 1, "FINALE.EXE: /dev/zero: is a device, not a score file\n"},
        {{"/dev/null"}, 1, "FINALE.EXE: /dev/null: is a device, not a score file\n"},
        {{"/dev/urandom"}, 1, "FINALE.EXE: /dev/urandom: is a device, not a score file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        RunResult r = RunHost(c.args);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(c.err, r.err);
    }
}

// With nothing played, each output asked for says so, and no file of an earlier run is left under
// the names this run was to write first.
TEST_F(PlayRunTest, NothingPlayedLeavesNoOlderFileUnderTheOutputsNames) {
    std::string midi = temp.Path("take.mid"), picture = temp.Path("take.png"), second = temp.Path("take-2.mid");
    for (const std::string& older : {midi, picture, second}) temp.Write(older.substr(older.rfind('\\') + 1), "older");
    RunResult r = RunHost({SampleScore(), "--midi", midi, "--do", "scope staff; row 1; start 10; stop end; play"});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ("play nothing (no music in the range)\nscan: 3 tests, status text restored\nmidi: nothing was played\n",
              r.out);
    EXPECT_FALSE(Exists(midi));
    EXPECT_FALSE(Exists(picture));
    EXPECT_TRUE(Exists(second)) << "only the names of a first play are this run's";
}

// --system-measures applies to a score without breaks of its own; on one with them, one line says
// it does not, and the run goes on with the score's systems.
TEST_F(PlayRunTest, SystemMeasuresOnAScoreWithItsOwnBreaksSaysItIsIgnored) {
    RunResult r = RunHost({SampleScore(), "--system-measures", "3", "--do", "scope system; system 1; play"});
    EXPECT_EQ(0u, r.status);
    EXPECT_EQ(0u, r.out.find("play 1-4 staves 1,2,3,4,5 ")) << r.out;
    EXPECT_EQ("FINALE.EXE: --system-measures 3: ignored, as the score has system breaks of its own (3 systems)\n",
              r.err);
    std::string plain =
        temp.Write("plain.musicxml", ScoreXml().Part("Solo").Divisions(1).Measures(7, Note("C4", 4)).Bytes());
    r = RunHost({plain, "--system-measures", "3", "--do", "scope system; system 3; play"});
    EXPECT_EQ(0u, r.status);
    EXPECT_EQ("play 7-7 staves 1 (Solo) list 65529\nscan: 2 tests, status text restored\n", r.out);
    EXPECT_EQ("", r.err);
}

// The lines under a heading, after any empty line, while they are indented so far, without it.
std::string BlockAfter(const std::string& text, const std::string& heading, size_t indent) {
    size_t at = text.find("\n" + heading + "\n");
    if (at == std::string::npos) return "(no " + heading + ")";
    size_t line = at + heading.size() + 2;
    while (line < text.size() && text[line] == '\n') ++line;
    std::string block;
    for (size_t end; line < text.size() && (end = text.find('\n', line)) != std::string::npos; line = end + 1) {
        std::string one = text.substr(line, end - line);
        if (one.size() <= indent || one.compare(0, indent, std::string(indent, ' ')) != 0) break;
        block += one.substr(indent) + "\n";
    }
    return block;
}

// The README's lists of options and actions are the host's --help, line for line (the README's
// block set as code, two spaces further in).
TEST_F(PlayRunTest, TheReadmeListsTheOptionsAndActionsAsHelpDoes) {
    RunResult help = RunHost({"--help"});
    ASSERT_EQ(0u, help.status);
    std::string readme = ReadFileBytes(ORVO_SOURCE_DIR "/README.md");
    for (const char* heading : {"Options:", "Actions:"}) {
        SCOPED_TRACE(heading);
        std::string readmeHeading = std::string(heading) == "Options:" ? "Options (`--help` lists them):" : heading;
        std::string fromHelp = BlockAfter(help.out, heading, 2);
        EXPECT_GT(fromHelp.size(), 200u);
        EXPECT_EQ(fromHelp, BlockAfter(readme, readmeHeading, 4));
    }
}

}  // namespace
}  // namespace testbed
