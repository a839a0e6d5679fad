// The stand-in host as a program: the lines a person reads, the one error line and the exit
// status of each run, what a run leaves for the next, and every scope on a real score. The runs
// start the built FINALE.EXE as a child process, so that what is checked is what a user gets,
// with the plug-in loaded and the dialog worked in a process of its own.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run/play_run_fixture.h"
#include "support/score_xml.h"

namespace testbed {
namespace {

TEST_F(PlayRunTest, AMalformedOptionEndsTheProgramWithOneErrorLineAndNoOutput) {
    RunResult r = RunHost({SampleScore(), "--select", "2-4"});
    EXPECT_EQ(2u, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("FINALE.EXE: --select: expected SLOTS:MEASURES such as 2-4:5-12, got \"2-4\"\n", r.err);
}

TEST_F(PlayRunTest, HelpListsEveryOptionAndEveryAction) {
    RunResult r = RunHost({"--help"});
    EXPECT_EQ(0u, r.status);
    for (const char* word :
         {"--do", "--script", "--staff-set", "--select", "--leftmost", "--page-view", "--current-page",
          "--system-measures", "--host-version", "--language", "--midi", "--wav", "--listen", "--no-repeats",
          "--literal", "--keep-settings", "--headless", "--interactive", "--help", "  open", "  scope", "  row K", "  rows K",
          "all|none|invert", "start N", "stop N", "system N", "spin start", "  play", "  close",
          "activate|deactivate", "event N", "screenshot FILE",
          "Exit status: 0 done, 1 a failed run or action, 2 a usage error."})
        EXPECT_NE(std::string::npos, r.out.find(word)) << word;
    EXPECT_EQ("", r.err);
}

TEST_F(PlayRunTest, AScoreThatCannotBeOpenedEndsTheRunBeforeThePlugInStarts) {
    std::string missing = temp.Path("missing-score.musicxml");
    RunResult r = RunHost({missing});
    EXPECT_EQ(1u, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(0u, r.err.find("FINALE.EXE: " + missing + ": ")) << r.err;
    EXPECT_EQ(1, std::count(r.err.begin(), r.err.end(), '\n')) << r.err;
}

// Options that do not fit the score are refused once it is open, before the plug-in starts.
TEST_F(PlayRunTest, OptionsBeyondTheScoreAreRefusedNamingTheOption) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--staff-set", "1=2,6"}, "FINALE.EXE: --staff-set: staff 6 is not in the score, which has 5 staves\n"},
        {{"--select", "2-6:1-3"}, "FINALE.EXE: --select: slot 6 is beyond the score's 5 staves\n"},
        {{"--select", "1-2:3-13"}, "FINALE.EXE: --select: measure 13 is beyond the score's 12 measures\n"},
        {{"--leftmost", "13"}, "FINALE.EXE: --leftmost: measure 13 is beyond the score's 12 measures\n"},
        {{"--current-page", "3"}, "FINALE.EXE: --current-page: page 3 is beyond the score's 2 pages\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::vector<std::string> args = {SampleScore()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = RunHost(args);
        EXPECT_EQ(2u, r.status);
        EXPECT_EQ("", r.out);
        EXPECT_EQ(c.error, r.err);
    }
}

// An action naming what the dialog does not have stops the run there: what was printed before
// stays, one error line follows, and the status is nonzero.
TEST_F(PlayRunTest, AnActionTheDialogCannotTakeStopsTheRunNamingTheAction) {
    const struct {
        const char* actions;
        const char* out;
        const char* error;
    } cases[] = {
        {"scope staff; row 9; play", "", "--do: row 9: row 9 is beyond the list, which has 5 rows"},
        {"scope staves; rows 2,6", "", "--do: rows 2,6: row 6 is beyond the list, which has 5 rows"},
        {"scope full; row 1", "", "--do: row 1: the list is hidden"},
        {"scope full; rows 1", "", "--do: rows 1: the staff list is hidden"},
        {"scope staff; all", "", "--do: all: the All button is hidden"},
        {"scope selection; start 3", "", "--do: start 3: the start measure edit is hidden"},
        {"scope system; stop end", "", "--do: stop end: the \"End of piece\" button is hidden"},
        {"scope full; system 2", "", "--do: system 2: the staff-system edit is hidden"},
        {"scope system; spin start up", "", "--do: spin start up: the start spin is hidden"},
        {"scope 8", "", "--do: scope 8: the scope list has 7 items"},
        {"deactivate; play", "", "--do: play: the Play button is disabled"},
        {"close; activate", "", "--do: activate: no dialog is open"},
        {"scope staff; row 1; start 10; stop end; play; start 13; play",
         "play nothing (no music in the range)\n"
         "scan: 3 tests, status text restored\n",
         "--do: play: the plug-in refused (beep); nothing was played"},
        {"scope full; start 1; stop end; play; close; scope set",
         "play 1-12 staves 1,2,3,4,5 (Flute, Clarinet in Bb, Piano (1), Piano (2), Violoncello) list 0\n"
         "scan: 3 tests, status text restored\n",
         "--do: scope set: no dialog is open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actions);
        RunResult r = RunHost({SampleScore(), "--do", c.actions});
        EXPECT_EQ(1u, r.status);
        EXPECT_EQ(c.out, r.out);
        EXPECT_EQ(std::string("FINALE.EXE: ") + c.error + "\n", r.err);
        DeleteSettingsKey();
    }
}

// What a Play can come to besides a refusal, and the spins, a reopened dialog and the host events
// on the way.
TEST_F(PlayRunTest, EachPlayPrintsWhatCameOfIt) {
    RunResult r = RunHost({SampleScore(), "--do",
                           "scope staff; row 1; start 10; stop end; play;"  // the flute has stopped by then
                           "start 11; spin start down; spin start down; stop 11; spin stop up; play;"
                           "close; open; event 53; row 2; activate; play"});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ("play nothing (no music in the range)\n"
              "scan: 3 tests, status text restored\n"
              "play 9-9 staves 1 (Flute) list 0\n"
              "scan: 5 tests, status text restored\n"
              "play 9-12 staves 2 (Clarinet in Bb) list 0\n"
              "scan: 2 tests, status text restored\n",
              r.out);
    EXPECT_EQ("", r.err);
}

// The run the README's play command makes without a score: every scope once, and a picture.
TEST_F(PlayRunTest, TheSampleRunPlaysEveryScopeOnce) {
    std::string picture = ArtifactPath("play-sample.png");
    DeleteFileA(picture.c_str());
    RunResult r = RunHost({});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ("play 1-12 staves 1,2,3,4,5 (Flute, Clarinet in Bb, Piano (1), Piano (2), Violoncello) list 0\n"
              "scan: 3 tests, status text restored\n"
              "play 3-12 staves 2,5 (Clarinet in Bb, Violoncello) list 65501\n"
              "scan: 7 tests, status text restored\n"
              "play 5-8 staves 3,4 (Piano (1), Piano (2)) list 65529\n"
              "scan: 2 tests, status text restored\n"
              "play 1-9 staves 1 (Flute) list 0\n"
              "scan: 5 tests, status text restored\n"
              "play 2-6 staves 1,2 (Flute, Clarinet in Bb) list 65529\n"
              "scan: 2 tests, status text restored\n"
              "play 9-12 staves 1,2,3,4,5 (Flute, Clarinet in Bb, Piano (1), Piano (2), Violoncello) list 65529\n"
              "scan: 3 tests, status text restored\n"
              "play 1-12 staves 1,5 (Flute, Violoncello) list 65529\n"
              "scan: 3 tests, status text restored\n",
              r.out);
    EXPECT_EQ("", r.err);
    std::string png = ReadFileBytes(picture);
    EXPECT_EQ(0u, png.find("\x89PNG")) << picture;
}

TEST_F(PlayRunTest, AScoreWithoutActionsPlaysInFullFromMeasureOneToTheEnd) {
    RunResult r = RunHost({SampleScore(), "--do", "scope staff; row 1; start 3; stop 5; play"});
    ASSERT_EQ("play 3-5 staves 1 (Flute) list 0\nscan: 2 tests, status text restored\n", r.out) << r.err;
    // The stored choice of the last run does not narrow the default play.
    r = RunHost({SampleScore()});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ("play 1-12 staves 1,2,3,4,5 (Flute, Clarinet in Bb, Piano (1), Piano (2), Violoncello) list 0\n"
              "scan: 3 tests, status text restored\n",
              r.out);
}

const char kSampleFullPlay[] =
    "play 1-12 staves 1,2,3,4,5 (Flute, Clarinet in Bb, Piano (1), Piano (2), Violoncello) list 0\n"
    "scan: 3 tests, status text restored\n";

// A command's lines depend on the command and the score alone: whatever the run before chose and
// left in the plug-in's stored settings, the next run starts from none.
TEST_F(PlayRunTest, EachRunStartsFromNoStoredSettings) {
    SKIP_WITHOUT_SCORES();
    std::string large = ScorePath("schumann_robert-opus41no1-movement1.xml");
    const struct {
        std::string firstScore;
        const char* firstActions;
        std::string secondScore;
        const char* secondActions;
        const char* secondOut;
    } cases[] = {
        {large, "scope staves; rows 1,3; start 2; stop 5; play", SampleScore(), "scope staff; row 1; play",
         "play 1-9 staves 1 (Flute) list 0\nscan: 5 tests, status text restored\n"},
        {large, "start 100; stop 200; play", SampleScore(), "scope staff; row 2; play",
         "play 4-12 staves 2 (Clarinet in Bb) list 0\nscan: 5 tests, status text restored\n"},
        {SampleScore(), "scope staff; row 2; start 12; stop 12; play", large, "play",
         "play 1-374 staves 1,2,3,4 (1st Violin, 2nd Violin, Viola, Cello) list 0\n"
         "scan: 2 tests, status text restored\n"},
        {SampleScore(), "scope system; system 3; play", SampleScore(), "start 1; stop end; play", kSampleFullPlay},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.firstActions) + " then " + c.secondActions);
        RunResult first = RunHost({c.firstScore, "--do", c.firstActions});
        ASSERT_EQ(0u, first.status) << first.err;
        RunResult second = RunHost({c.secondScore, "--do", c.secondActions});
        EXPECT_EQ(0u, second.status) << second.err;
        EXPECT_EQ(c.secondOut, second.out);
        EXPECT_EQ("", second.err);
    }
}

// --keep-settings starts from what the last such run ended with and keeps what this one ends with;
// a run without it neither sees that copy nor changes it.
TEST_F(PlayRunTest, KeptSettingsCarryTheScopeAndRangeToTheNextRunThatKeepsThem) {
    RunResult r = RunHost({SampleScore(), "--keep-settings", "--do", "scope staff; row 2; start 3; stop 5; play"});
    ASSERT_EQ(0u, r.status) << r.err;
    ASSERT_EQ("play 4-5 staves 2 (Clarinet in Bb) list 0\nscan: 3 tests, status text restored\n", r.out);

    r = RunHost({SampleScore(), "--do", "play"});
    EXPECT_EQ(kSampleFullPlay, r.out) << r.err;

    // One staff of the score list, measures 3 to 5: the plug-in keeps the scope and the range (the
    // row of its list it starts again from the first).
    r = RunHost({SampleScore(), "--keep-settings", "--do", "play"});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ(0u, r.out.find("play 3-5 staves ")) << r.out;
    EXPECT_EQ(std::string::npos, r.out.substr(0, r.out.find('\n')).find(',')) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(") list 0\n")) << r.out;

    r = RunHost({SampleScore(), "--keep-settings", "--do", "scope full; play"});
    EXPECT_EQ("play 3-5 staves 1,2,3,4,5 (Flute, Clarinet in Bb, Piano (1), Piano (2), Violoncello) list 0\n"
              "scan: 2 tests, status text restored\n",
              r.out)
        << r.err;
}

// Activation moves as a click moves it, so the dialog hears what Windows says: deactivated, its
// Play button is off until it is active again, and choosing the menu item makes it active.
TEST_F(PlayRunTest, ActivationMovesBetweenTheDialogAndTheHostWindow) {
    for (const char* actions : {"deactivate; open; play", "deactivate; activate; play", "activate; play"}) {
        SCOPED_TRACE(actions);
        RunResult r = RunHost({SampleScore(), "--do", actions});
        EXPECT_EQ(0u, r.status) << r.err;
        EXPECT_EQ(kSampleFullPlay, r.out);
    }
}

// A refused Play, audio of nothing and a file that cannot be written each say so in one line,
// the files named as they were typed and checked before anything runs.
TEST_F(PlayRunTest, NothingFailsSilently) {
    std::string oneMeasure =
        temp.Write("one-measure.musicxml", ScoreXml().Part("Solo").Divisions(1).Measure(Note("C4", 4)).Bytes());
    SetEnvironmentVariableA("ORVO_RUN_FOLDER", temp.Folder().c_str());
    const char kNoMusic[] = "play nothing (no music in the range)\nscan: 3 tests, status text restored\n";
    const char kRefused[] = "FINALE.EXE: --do: play: the plug-in refused (beep); nothing was played\n";
    const struct {
        std::vector<std::string> args;
        DWORD status;
        std::string out, err;
    } cases[] = {
        {{oneMeasure, "--do", "start 2; stop 5; play"}, 1, "", kRefused},
        {{SampleScore(), "--listen", "--do", "scope staff; row 1; start 10; stop end; play"}, 0,
         std::string(kNoMusic) + "listen: nothing was played\n", ""},
        {{oneMeasure, "--wav", "take.wav", "--do", "start 2; stop 5; play"}, 1, "wav: nothing was played\n", kRefused},
        {{SampleScore(), "--midi", "Z:\\no\\such\\dir\\take.mid", "--do", "play"}, 2, "",
         "FINALE.EXE: Z:\\no\\such\\dir\\take.mid: no such folder\n"},
        {{SampleScore(), "--wav", "/no/such/dir/take.wav", "--do", "play"}, 2, "",
         "FINALE.EXE: /no/such/dir/take.wav: no such folder\n"},
        {{SampleScore(), "--midi", "/proc/take.mid", "--do", "play"}, 2, "",
         "FINALE.EXE: /proc/take.mid: no file can be made in that folder\n"},
        {{SampleScore(), "--do", "play; screenshot /no/such/dir/shot.png"}, 2, "",
         "FINALE.EXE: --do: screenshot /no/such/dir/shot.png: no such folder\n"},
        {{"no-such-score.musicxml"}, 1, "", "FINALE.EXE: no-such-score.musicxml: no such file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err.empty() ? c.out : c.err);
        RunResult r = RunHost(c.args);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.out, r.out);
        EXPECT_EQ(c.err, r.err);
    }
    SetEnvironmentVariableA("ORVO_RUN_FOLDER", nullptr);
}

// Every scope on a real score whose measures 4 to 15 are silent, with two organ staves that never
// play and a group of the last two parts.
TEST_F(PlayRunTest, EveryScopeOnARealScorePlaysWhatItsMusicHolds) {
    SKIP_WITHOUT_SCORES();
    std::string score = ScorePath("layoutTestMore.xml");
    std::string script = temp.Write("layout-script.txt",
                                    "# every scope once\n"
                                    "scope full\nstart 1\nstop end\nplay\n"
                                    "scope set\nrow 1\nplay\n"
                                    "scope selection\nplay\n"
                                    "scope staff\nrow 4\nplay\n"
                                    "scope group\nrow 1\nstart 2\nstop 40\nplay\n"
                                    "scope system\nsystem 3\nplay\n"
                                    "scope staves\nrows 2,3\nstart 1\nstop end\nplay\n"
                                    "none\nrows 1,3\nstop 10\nplay\n");
    RunResult r = RunHost({score, "--staff-set", "1=2,3,5", "--select", "2-5:4-18", "--script", script});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ("play 1-20 staves 1,2,3,4,5 (MusicXML Part, Organ (1), Organ (2), MusicXML Part, MusicXML Part) list 0\n"
              "scan: 302 tests, status text restored\n"
              "play 16-20 staves 2,3,5 (Organ (1), Organ (2), MusicXML Part) list 65500\n"
              "scan: 231 tests, status text restored\n"
              "play 16-18 staves 2,3,4,5 (Organ (1), Organ (2), MusicXML Part, MusicXML Part) list 65529\n"
              "scan: 56 tests, status text restored\n"
              "play 1-3 staves 4 (MusicXML Part) list 0\n"
              "scan: 79 tests, status text restored\n"
              "play 2-20 staves 4,5 (MusicXML Part, MusicXML Part) list 65529\n"
              "scan: 43 tests, status text restored\n"
              "play 18-20 staves 1,2,3,4,5 (MusicXML Part, Organ (1), Organ (2), MusicXML Part, MusicXML Part) "
              "list 65529\n"
              "scan: 32 tests, status text restored\n"
              "play nothing (no music in the range)\n"
              "scan: 160 tests, status text restored\n"
              "play 1-3 staves 1,3 (MusicXML Part, Organ (2)) list 65529\n"
              "scan: 16 tests, status text restored\n",
              r.out);
    EXPECT_EQ("", r.err);
}

// The document options reach the plug-in: the leftmost measure on screen, and systems of a
// given length for a score without breaks. Typing into an edit selects its row's "Measure" again.
TEST_F(PlayRunTest, LeftmostMeasureAndSystemLengthComeFromTheOptions) {
    RunResult r = RunHost({SampleScore(), "--leftmost", "5", "--do",
                           "scope staff; row 2; start leftmost; stop end; play; start 7; play"});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ("play 5-12 staves 2 (Clarinet in Bb) list 0\n"
              "scan: 2 tests, status text restored\n"
              "play 7-12 staves 2 (Clarinet in Bb) list 0\n"
              "scan: 2 tests, status text restored\n",
              r.out);

    SKIP_WITHOUT_SCORES();
    r = RunHost({ScorePath("NR_01_XML_01.xml"), "--system-measures", "10", "--do", "scope system; system 2; play"});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ(0u, r.out.find("play 11-20 staves 1,2,3,4,5,6,7,8,9,10,11,12 (")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(") list 65529\nscan: 15 tests, status text restored\n")) << r.out;
}

}  // namespace
}  // namespace testbed
