// A play of many scores as the program reads it before anything runs: the scores and their list,
// what such a play refuses and says, the files each score's run writes, and what the run command
// is asked for. The runs themselves are run_command's (tests/run/many_runs_test.sh).
#include <windows.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "run/play_options.h"
#include "run/play_scores.h"
#include "support/host_fixture.h"
#include "support/host_process.h"
#include "support/test_files.h"

namespace testbed {
namespace {

// Parses a command line that should be accepted. A refusal is recorded as a failure with the
// parser's own message, yet the record is still returned, so the caller's checks go on.
// ASSERT_TRUE cannot stand here, since it needs a function that returns void.
PlayOptions Parsed(const std::vector<std::string>& args) {
    PlayOptions o;
    std::string error;
    EXPECT_TRUE(ParsePlayOptions(args, &o, &error)) << error;
    return o;
}

TEST(ManyScoresTest, EveryScoreNamedIsKeptInOrderAndNoneIsTheRunsOwn) {
    // Scores stand before, between and after the options. "--help" comes after "--", so it is the
    // third score and o.help stays false.
    PlayOptions o = Parsed({"a.xml", "--midi", "out/", "b/c.mxl", "--jobs", "3", "--", "--help"});
    EXPECT_EQ((std::vector<std::string>{"a.xml", "b/c.mxl", "--help"}), o.scores);
    EXPECT_TRUE(ManyScores(o));
    EXPECT_FALSE(o.help);
    // With several scores this field stays empty and the names are in o.scores alone; a single
    // score named directly fills it, as the next case shows.
    EXPECT_EQ("", o.score);
    EXPECT_EQ(3, o.jobs);
    EXPECT_EQ("out/", o.midi);

    PlayOptions one = Parsed({"a.xml"});
    EXPECT_FALSE(ManyScores(one));
    EXPECT_EQ("a.xml", one.score);
    // A list is a play of many however many it names, so that a part of it plays as the whole does.
    PlayOptions listed = Parsed({"--scores-from", "-"});
    // The option alone decides this, before any list has been read.
    EXPECT_TRUE(ManyScores(listed));
    EXPECT_EQ("", listed.score);
}

TEST(ManyScoresTest, TheListFollowsTheScoresNamedOneALineBlankLinesLeftOut) {
    TempFolder temp;
    // The list mixes its line ends: \r\n, an empty line, \n, and a last line with none. Only the
    // line ends are taken off, so the two spaces before "two words" stay part of the name.
    std::string list = temp.Write("list.txt", "one.xml\r\n\n  two words.musicxml\nsub/three.mxl");
    PlayOptions o = Parsed({"first.xml", "--scores-from", list});
    std::vector<std::string> scores;
    std::string error;
    ASSERT_TRUE(ListScores(o, &scores, &error)) << error;
    EXPECT_EQ((std::vector<std::string>{"first.xml", "one.xml", "  two words.musicxml", "sub/three.mxl"}), scores);

    // The second line holds a lone \r before its \n and must count as blank too, not as a score
    // with an empty name.
    std::string empty = temp.Write("empty.txt", "\n\r\n\n");
    EXPECT_FALSE(ListScores(Parsed({"--scores-from", empty}), &scores, &error));
    EXPECT_EQ(empty + ": lists no scores", error);
    // A missing list gets through the parser, as Parsed checks, and is refused only when
    // ListScores comes to read it.
    EXPECT_FALSE(ListScores(Parsed({"--scores-from", temp.Path("none.txt")}), &scores, &error));
    EXPECT_EQ(temp.Path("none.txt") + ": no such file", error);
}

// A command line that parses and lists its scores without error, and the line CheckManyScores must
// then refuse it with.
struct Refusal {
    const char* name;
    std::vector<std::string> args;
    const char* error;
};

// The last two rows clash by the name left when folder and extension are gone: in/a.xml and
// other/a.musicxml both come to "a", so with --midi out/ both would write out/a.mid.
const Refusal kRefusals[] = {
    {"by hand", {"a.xml", "b.xml", "--interactive"},
     "--interactive: the window by hand shows one score, and 2 scores are given"},
    {"heard at once", {"a.xml", "b.xml", "c.xml", "--live"},
     "--live: plays are heard one score at a time, and 3 scores are given"},
    {"listened to", {"a.xml", "b.xml", "--wav", "w/", "--listen"},
     "--listen: plays are heard one score at a time, and 2 scores are given"},
    {"kept settings", {"a.xml", "b.xml", "--keep-settings"},
     "--keep-settings: one run keeps its settings for the next, in turn, and 2 scores are given"},
    {"one midi file", {"a.xml", "b.xml", "--midi", "take.mid"},
     "--midi: every score would write take.mid; name a folder (DIR/) for a file of each score's name, and 2 "
     "scores are given"},
    {"one wav file", {"a.xml", "b.xml", "--wav", "take.wav"},
     "--wav: every score would write take.wav; name a folder (DIR/) for a file of each score's name, and 2 scores "
     "are given"},
    {"one picture", {"a.xml", "b.xml", "--do", "play; screenshot shot.png"},
     "--do: screenshot shot.png: every score would write shot.png, and 2 scores are given"},
    {"one name twice", {"in/a.xml", "b.xml", "other/a.musicxml", "--midi", "out/"},
     "in/a.xml, other/a.musicxml: two scores of one name, whose files would both be out/a.mid"},
    {"one name twice for audio", {"a.xml", "a.mxl", "--wav", "Z:\\w\\"},
     "a.xml, a.mxl: two scores of one name, whose files would both be Z:\\w\\a.wav"},
};

// gtest finds this by the argument's namespace, so it has to stay beside Refusal; without it a
// failing case would be shown as raw bytes.
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

class ManyScoresRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(ManyScoresRefusalTest, IsSaidBeforeAnythingRuns) {
    PlayOptions o = Parsed(GetParam().args);
    std::vector<std::string> scores;
    std::string error;
    // Listing has to succeed first, so that the refusal below can come from CheckManyScores alone.
    ASSERT_TRUE(ListScores(o, &scores, &error)) << error;
    EXPECT_FALSE(CheckManyScores(o, scores, &error));
    EXPECT_EQ(GetParam().error, error);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ManyScoresRefusalTest, ::testing::ValuesIn(kRefusals), CaseName<Refusal>);

TEST(ManyScoresTest, ScoresOfOneNameAreFineWithoutFilesNamedAfterThem) {
    // Both scores come to the name "a", as in the refused rows, but no --midi or --wav folder is
    // given, so no file takes that name.
    PlayOptions o = Parsed({"in/a.xml", "a.xml", "--do", "play; play"});
    std::string error;
    EXPECT_TRUE(CheckManyScores(o, o.scores, &error)) << error;
}

TEST(ManyScoresTest, AFolderGivesEachScoreFilesOfItsName) {
    PlayOptions o = Parsed({"--midi", "out/", "--wav", "Z:\\w\\"});
    // The paths are rewritten in place. The score's folder and last extension go, while the dot
    // inside "No. 1" stays.
    NameOutputsAfterScore("scores/Quartet No. 1.musicxml", &o);
    EXPECT_EQ("out/Quartet No. 1.mid", o.midi);
    EXPECT_EQ("Z:\\w\\Quartet No. 1.wav", o.wav);
    // The second play's files follow as for any file named.
    EXPECT_EQ("out/Quartet No. 1-2.mid", MidiPathForPlay(o.midi, 2));

    PlayOptions dotted = Parsed({"--midi", "out/"});
    // A leading dot begins the name and is no extension; taken as one, it would leave an empty
    // name and the file out/.mid.
    NameOutputsAfterScore("a/.hidden", &dotted);
    EXPECT_EQ("out/.hidden.mid", dotted.midi);
    PlayOptions file = Parsed({"--midi", "take.mid"});
    // An option that names a file rather than a folder is left as it was given.
    NameOutputsAfterScore("a.xml", &file);
    EXPECT_EQ("take.mid", file.midi);
}

TEST(ManyScoresTest, TheRunCommandIsAskedForEachScoreWithItsHeaderAnyCharacterKept) {
    PlayOptions o = Parsed({"a.xml", "--jobs", "4"});
    // Tabs part the fields of a request, so a tab or line end inside a name is written as \t or
    // \n, and a backslash is doubled to keep it apart from those.
    std::vector<std::string> needs = ScoresNeeds(o, {"a.xml", "tab\there\\x.xml", "line\nend.xml"});
    EXPECT_EQ((std::vector<std::string>{"scores\t4", "score\ta.xml\tscore: a.xml",
                                        "score\ttab\\there\\\\x.xml\tscore: tab\\there\\\\x.xml",
                                        "score\tline\\nend.xml\tscore: line\\nend.xml"}),
              needs);
    // Without --jobs the first request carries 0 as its number.
    EXPECT_EQ("scores\t0", ScoresNeeds(Parsed({"a.xml"}), {"a.xml"})[0]);
}

TEST(ManyScoresTest, TheRunOfOneOfManyPlaysTheScoreTheRunCommandNamed) {
    EXPECT_EQ("", RunScore());
    // Set as wide text so that the name does not depend on the ANSI code page. RunScore gives it
    // back as UTF-8: U+65E5 becomes the bytes E6 97 A5.
    _wputenv(L"ORVO_RUN_SCORE=\x65E5\x672C.musicxml");
    EXPECT_EQ("\xE6\x97\xA5\xE6\x9C\xAC.musicxml", RunScore());
    // An empty value removes the variable, so the name does not stay set for later tests in this
    // process.
    _wputenv(L"ORVO_RUN_SCORE=");
}

// Outside the run command the program says so, after what it refuses of the options.
TEST(ManyScoresTest, TheProgramAloneRefusesManyScoresWithOneLine) {
    RunResult alone = RunHost({SampleScore(), SampleScore()});
    EXPECT_EQ(2u, alone.status);
    EXPECT_EQ("", alone.out);
    EXPECT_EQ("FINALE.EXE: many scores: each is a run of ./run.sh play, which did not start this one\n", alone.err);
    // Both refusals would fit this command line; the one about --live is printed, and alone, which
    // shows that the options are checked first.
    RunResult live = RunHost({SampleScore(), SampleScore(), "--live"});
    EXPECT_EQ(2u, live.status);
    EXPECT_EQ("FINALE.EXE: --live: plays are heard one score at a time, and 2 scores are given\n", live.err);
}

}  // namespace
}  // namespace testbed
