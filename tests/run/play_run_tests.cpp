// The stand-in host as a program: its options, its user actions on the real dialog and the lines
// a person reads. The options are parsed in this process; the runs start the built FINALE.EXE as a
// child process, so that what is checked is what a user gets: its output, its error line and its
// exit status, with the plug-in loaded and the dialog worked in a process of its own.
#include <windows.h>
#include <commctrl.h>
#include <stdio.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "support/host_fixture.h"
#include "host/interactive_view.h"
#include "support/midi_reader.h"
#include "run/play_options.h"
#include "run/run_files.h"
#include "support/score_files.h"
#include "fuzz/zip_writer.h"

namespace testbed {
namespace {

// ---- options ---------------------------------------------------------------------------------

struct OptionError {
    std::vector<std::string> args;
    const char* error;
};

TEST(PlayOptionsTest, AMalformedOptionOrActionIsRefusedWithALineNamingIt) {
    const OptionError cases[] = {
        {{"--frobnicate"}, "--frobnicate: unknown option (--help lists them)"},
        {{"-x"}, "-x: unknown option"},
        {{"a.xml", "b.xml"}, "b.xml: only one score can be opened (already a.xml)"},
        {{"--select"}, "--select: needs a value"},
        {{"--select", "2-4"}, "--select: expected SLOTS:MEASURES such as 2-4:5-12, got \"2-4\""},
        {{"--select", "4-2:5-12"}, "--select: expected SLOTS:MEASURES such as 2-4:5-12, got \"4-2:5-12\""},
        {{"--select=2-4:0-12"}, "--select: expected SLOTS:MEASURES such as 2-4:5-12, got \"2-4:0-12\""},
        {{"--staff-set", "9=1,2"}, "--staff-set: expected SET=STAFF,STAFF,... such as 1=1,3,5 (sets 1 to 8), got \"9=1,2\""},
        {{"--staff-set", "1=1,,3"}, "--staff-set: expected SET=STAFF,STAFF,... such as 1=1,3,5 (sets 1 to 8), got \"1=1,,3\""},
        {{"--staff-set", "1=1", "--staff-set", "1=2"}, "--staff-set: staff set 1 is given twice"},
        {{"--staff-set", "1=1,1,1"}, "--staff-set: staff 1 is given twice in staff set 1"},
        {{"--leftmost", "0"}, "--leftmost: expected a measure number from 1 to 32767, got \"0\""},
        {{"--current-page", "two"}, "--current-page: expected a page number from 1 to 32767, got \"two\""},
        {{"--system-measures", "4x"}, "--system-measures: expected a number of measures from 1 to 32767, got \"4x\""},
        {{"--system-measures", "99999"},
         "--system-measures: expected a number of measures from 1 to 32767, got \"99999\""},
        {{"--host-version", ""}, "--host-version: expected a version number such as 2001, got \"\""},
        {{"--language", "-1"}, "--language: expected a host language code from 0 to 2147483647, got \"-1\""},
        {{"--midi", "out.wav"}, "--midi: expected FILE.mid, got \"out.wav\""},
        {{"--midi", ".mid"}, "--midi: a file name is needed, got \".mid\""},
        {{"--midi", "out/.MID"}, "--midi: a file name is needed, got \"out/.MID\""},
        {{"--wav", ""}, "--wav: a file name is needed"},
        {{"--wav=takes\\"}, "--wav: a file name is needed, got \"takes\\\""},
        {{"--script", ""}, "--script: a file name is needed"},
        {{"--script", "Z:\\no\\such\\script.txt"}, "Z:\\no\\such\\script.txt: no such folder"},
        {{"--do", ""}, "--do: no actions given"},
        {{"--do", " ; ;# nothing yet"}, "--do: no actions given"},
        {{"--do", "play", "--do", ";"}, "--do: no actions given"},
        {{"--do", "scope staff\x1b[2J; play"}, "--do: not text"},
        {{"--do", "row \xff\xfe"}, "--do: not text"},
        {{"--interactive", "--headless"}, "--interactive: cannot be combined with --headless"},
        {{"--do", "play; jump"}, "--do: jump: unknown action"},
        {{"--do", "scope chamber"},
         "--do: scope chamber: expected a scope item from 1 to 7 or one of full, set, selection, staff, group, system, "
         "staves"},
        {{"--do", "row 0"}, "--do: row 0: expected a row number from 1 to 32767"},
        {{"--do", "rows 1,x"}, "--do: rows 1,x: expected row numbers from 1 to 32767 such as 1,3,4"},
        {{"--do", "start"}, "--do: start: \"start\" takes exactly one value"},
        {{"--do", "stop later"}, "--do: stop later: expected a measure number from -32768 to 32767, or \"end\""},
        {{"--do", "system 40000"}, "--do: system 40000: expected a staff-system number from -32768 to 32767"},
        {{"--do", "spin start sideways"}, "--do: spin start sideways: expected \"spin start|stop up|down\""},
        {{"--do", "play now"}, "--do: play now: \"play\" takes nothing after it"},
        {{"--do", "screenshot dialog.bmp"}, "--do: screenshot dialog.bmp: expected \"screenshot FILE.png\""},
        {{"--do", "screenshot .png"}, "--do: screenshot .png: a file name is needed"},
        {{"--do", "event x"}, "--do: event x: expected a host event number"},
        // Beyond any 32-bit number, as beyond any other range.
        {{"--language", "99999999999"}, "--language: expected a host language code from 0 to 2147483647, got \"99999999999\""},
        {{"--host-version", "99999999999"}, "--host-version: expected a version number such as 2001, got \"99999999999\""},
        {{"--host-version", "-99999999999"},
         "--host-version: expected a version number such as 2001, got \"-99999999999\""},
        {{"--do", "event 99999999999"}, "--do: event 99999999999: expected a host event number"},
        {{"--do", "rows 1,99999999999"}, "--do: rows 1,99999999999: expected row numbers from 1 to 32767 such as 1,3,4"},
        {{"--", "a.xml", "--help"}, "--help: only one score can be opened (already a.xml)"},
    };
    for (const OptionError& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        PlayOptions options;
        std::string error;
        EXPECT_FALSE(ParsePlayOptions(c.args, &options, &error));
        EXPECT_EQ(c.error, error);
    }
}

TEST(PlayOptionsTest, OptionsAndActionsLandInTheRecord) {
    PlayOptions o;
    std::string error;
    ASSERT_TRUE(ParsePlayOptions({"score.mxl", "--staff-set", "3=5,1", "--select=2-4:5-12", "--leftmost", "7",
                                  "--page-view", "--current-page", "2", "--system-measures", "4", "--host-version",
                                  "2000", "--language", "2", "--midi", "out.mid", "--no-repeats", "--headless", "--do",
                                  " scope 4 ; row 2;; rows 1,3 ;start leftmost; stop 12; spin stop down; event 53 ; "
                                  "screenshot my shot.png"},
                                 &o, &error))
        << error;
    EXPECT_EQ("score.mxl", o.score);
    ASSERT_EQ(1u, o.staffSets.size());
    EXPECT_EQ(3, o.staffSets[0].set);
    EXPECT_EQ((std::vector<int16_t>{5, 1}), o.staffSets[0].staves);
    EXPECT_TRUE(o.select.given);
    EXPECT_EQ(2, o.select.firstSlot);
    EXPECT_EQ(4, o.select.lastSlot);
    EXPECT_EQ(5, o.select.startMeasure);
    EXPECT_EQ(12, o.select.endMeasure);
    EXPECT_EQ(7, o.leftmost);
    EXPECT_TRUE(o.pageView);
    EXPECT_EQ(2, o.currentPage);
    EXPECT_EQ(4, o.systemMeasures);
    EXPECT_TRUE(o.hostVersionGiven);
    EXPECT_EQ(2000, o.hostVersion);
    EXPECT_EQ(2, o.language);
    EXPECT_EQ("out.mid", o.midi);
    EXPECT_TRUE(o.noRepeats);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.actionsGiven);
    ASSERT_EQ(8u, o.actions.size());
    EXPECT_EQ("scope", o.actions[0].name);
    EXPECT_EQ(4, o.actions[0].value);
    EXPECT_EQ("scope 4", o.actions[0].text);
    EXPECT_EQ("row", o.actions[1].name);
    EXPECT_EQ(2, o.actions[1].value);
    EXPECT_EQ((std::vector<int32_t>{1, 3}), o.actions[2].rows);
    EXPECT_EQ("start", o.actions[3].name);
    EXPECT_TRUE(o.actions[3].edge);
    EXPECT_EQ("stop", o.actions[4].name);
    EXPECT_FALSE(o.actions[4].edge);
    EXPECT_EQ(12, o.actions[4].value);
    EXPECT_EQ("spin", o.actions[5].name);
    EXPECT_TRUE(o.actions[5].stopRow);
    EXPECT_EQ(-1, o.actions[5].delta);
    EXPECT_EQ(53, o.actions[6].value);
    EXPECT_EQ("my shot.png", o.actions[7].file);
    EXPECT_EQ("--do", o.actions[7].origin);
}

TEST(PlayOptionsTest, ScopeNamesAreTheComboItemsInOrderInAnyCase) {
    const char* names[] = {"full", "Set", "SELECTION", "staff", "gRoup", "System", "staves"};
    for (int item = 1; item <= 7; ++item) {
        std::vector<Action> actions;
        std::string error;
        ASSERT_TRUE(ParseActions(std::string("scope ") + names[item - 1], ';', "--do", &actions, &error)) << error;
        EXPECT_EQ(item, actions[0].value) << names[item - 1];
    }
}

// Action names and keywords as a person types them; a file name keeps its own case.
TEST(PlayOptionsTest, ActionNamesAndKeywordsAreReadInAnyCase) {
    std::vector<Action> actions;
    std::string error;
    ASSERT_TRUE(ParseActions("Scope Full; START Leftmost; Stop END; Spin Stop Down; PLAY; Screenshot Takes/My Shot.PNG",
                             ';', "--do", &actions, &error))
        << error;
    ASSERT_EQ(6u, actions.size());
    EXPECT_EQ(1, actions[0].value);
    EXPECT_EQ("start", actions[1].name);
    EXPECT_TRUE(actions[1].edge);
    EXPECT_EQ("stop", actions[2].name);
    EXPECT_TRUE(actions[2].edge);
    EXPECT_TRUE(actions[3].stopRow);
    EXPECT_EQ(-1, actions[3].delta);
    EXPECT_EQ("play", actions[4].name);
    EXPECT_EQ("Takes/My Shot.PNG", actions[5].file);
    EXPECT_EQ("PLAY", actions[4].text);
}

// --do and --script add to one list in the order they are given.
TEST(PlayOptionsTest, DoAndScriptRunInTheOrderGiven) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string script = std::string(folder) + "orvo-order-script.txt";
    FILE* f = fopen(script.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("row 2\nplay\n", f);
    fclose(f);
    PlayOptions o;
    std::string error;
    ASSERT_TRUE(ParsePlayOptions({"--do", "scope staff", "--script", script, "--do", "close"}, &o, &error)) << error;
    DeleteFileA(script.c_str());
    ASSERT_EQ(4u, o.actions.size());
    EXPECT_EQ("scope", o.actions[0].name);
    EXPECT_EQ("row", o.actions[1].name);
    EXPECT_EQ(script + ":1", o.actions[1].origin);
    EXPECT_EQ("play", o.actions[2].name);
    EXPECT_EQ("close", o.actions[3].name);
}

// A script is read as text: a binary file or one without actions is refused naming the file (and
// the line), never echoing its bytes.
TEST(PlayOptionsTest, AScriptThatIsNotActionsIsRefusedNamingItsFile) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string script = std::string(folder) + "orvo-bad-script.txt";
    const struct {
        std::string content;
        std::string error;  // after the script's name
    } cases[] = {
        {std::string("MZ\x90\x00\x03\x00\x00\x00\x04\x00\xff\xff", 12), ":1: the line is not text"},
        {"scope staff\nrow 1\nplay\x07\n", ":3: the line is not text"},
        {"# only a comment\n\n   \n", ": the script holds no actions"},
        {"", ": the script holds no actions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        FILE* f = fopen(script.c_str(), "wb");
        ASSERT_NE(nullptr, f);
        fwrite(c.content.data(), 1, c.content.size(), f);
        fclose(f);
        PlayOptions o;
        std::string error;
        EXPECT_FALSE(ParsePlayOptions({"--script", script}, &o, &error));
        EXPECT_EQ(script + c.error, error);
    }
    DeleteFileA(script.c_str());
    PlayOptions o;
    std::string error;
    EXPECT_FALSE(ParsePlayOptions({"--script", folder}, &o, &error));
    EXPECT_EQ(std::string(folder) + ": is a folder", error);
    EXPECT_FALSE(ParsePlayOptions({"--script", script}, &o, &error));
    EXPECT_EQ(script + ": no such file", error);
}

TEST(PlayOptionsTest, AScriptIsOneActionALineWithCommentsAndItsLineInTheError) {
    std::vector<Action> actions;
    std::string error;
    EXPECT_TRUE(ParseActions("# the winds\nscope set\n\n  row 1\r\nplay\n", '\n', "winds.txt", &actions, &error));
    ASSERT_EQ(3u, actions.size());
    EXPECT_EQ("winds.txt:4", actions[1].origin);
    EXPECT_EQ("play", actions[2].name);

    actions.clear();
    EXPECT_FALSE(ParseActions("scope set\nrow one\n", '\n', "winds.txt", &actions, &error));
    EXPECT_EQ("winds.txt:2: row one: expected a row number from 1 to 32767", error);
}

// '#' after a space starts a comment to the end of the line (or of the --do piece); inside a word,
// as in a file name, it is the word's own.
TEST(PlayOptionsTest, AHashAfterASpaceStartsACommentAfterAnActionToo) {
    const struct {
        const char* line;
        const char* name;
        std::vector<int32_t> rows;
        const char* file;
    } cases[] = {
        {"rows 1,2   # two staves", "rows", {1, 2}, ""},
        {"rows 1,2\t# a tab before it", "rows", {1, 2}, ""},
        {"play #now", "play", {}, ""},
        {"screenshot take#1.png # the first", "screenshot", {}, "take#1.png"},
        {"# a whole line", nullptr, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<Action> actions;
        std::string error;
        bool parsed = ParseActions(c.line, '\n', "script.txt", &actions, &error);
        if (!c.name) {
            EXPECT_TRUE(parsed) << error;
            EXPECT_TRUE(actions.empty());
            continue;
        }
        ASSERT_TRUE(parsed) << error;
        ASSERT_EQ(1u, actions.size());
        EXPECT_EQ(c.name, actions[0].name);
        EXPECT_EQ(c.rows, actions[0].rows);
        EXPECT_EQ(c.file, actions[0].file);
    }
    std::vector<Action> actions;
    std::string error;
    ASSERT_TRUE(ParseActions("scope staff # one; row 2; play", ';', "--do", &actions, &error)) << error;
    EXPECT_EQ(3u, actions.size());
}

// "--" ends the options: a score whose name starts with '-' can be named after it.
TEST(PlayOptionsTest, DoubleDashEndsTheOptions) {
    PlayOptions o;
    std::string error;
    ASSERT_TRUE(ParsePlayOptions({"--do", "play", "--", "-x.musicxml"}, &o, &error)) << error;
    EXPECT_EQ("-x.musicxml", o.score);
    EXPECT_EQ(1u, o.actions.size());
    EXPECT_FALSE(ParsePlayOptions({"-x.musicxml"}, &o, &error));
    EXPECT_EQ("-x.musicxml: unknown option", error);
}

TEST(PlayOptionsTest, LaterPlaysWriteNumberedMidiFiles) {
    EXPECT_EQ("out\\take.mid", MidiPathForPlay("out\\take.mid", 1));
    EXPECT_EQ("out\\take-2.mid", MidiPathForPlay("out\\take.mid", 2));
    EXPECT_EQ("take-13.MID", MidiPathForPlay("take.MID", 13));
}

// ---- runs of the program -----------------------------------------------------------------------

struct RunResult {
    DWORD status = 0xFFFFFFFF;
    std::string out, err;
};

std::string Quote(const std::string& arg) {
    std::string q = "\"";
    for (char c : arg) {
        if (c == '"') q += '\\';
        q += c;
    }
    return q + "\"";
}

std::string ReadWhole(const std::string& path) {
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
}

std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "orvo-play-" + name;
}

// Runs the built host program with these arguments (UTF-8, as a Linux shell gives them) in that
// folder (empty: this one); its output goes through files so that neither stream can block the
// other.
RunResult RunHost(const std::vector<std::string>& args, const std::function<void(DWORD)>& whileRunning = nullptr,
                  const std::string& folder = "") {
    RunResult result;
    std::string exe = ExeFolder() + "..\\host\\FINALE.EXE";
    std::string command = Quote(exe);
    for (const std::string& a : args) command += " " + Quote(a);
    std::string outPath = TempPath("stdout.txt"), errPath = TempPath("stderr.txt");
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    std::wstring line = WideFromUtf8(command), wideFolder = WideFromUtf8(folder);
    BOOL started = CreateProcessW(WideFromUtf8(exe).c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  folder.empty() ? nullptr : wideFolder.c_str(), &startup, &process);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        result.err = "cannot start " + exe;
        return result;
    }
    if (whileRunning) whileRunning(process.dwProcessId);
    if (WaitForSingleObject(process.hProcess, 90000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        result.err = "the host did not end";
    }
    GetExitCodeProcess(process.hProcess, &result.status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    result.out = ReadWhole(outPath);
    result.err += ReadWhole(errPath);
    return result;
}

std::string SampleScore() { return ExeFolder() + "..\\host\\sample-score.musicxml"; }

std::string SharedScore(const char* name) { return std::string(ORVO_SHARED_SCORES) + "/" + name; }

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The test's own leftovers go too: the host itself starts each run from no stored settings.
class PlayRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        DeleteKeptSettings();
    }
    void TearDown() override {
        DeleteSettingsKey();
        DeleteKeptSettings();
    }
};

void WriteFile(const std::string& path, const std::string& content) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f) << path;
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
}

// A score of one staff and the given number of measures, music in the last one only.
std::string ScoreOfMeasures(int measures) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><part-list>"
        "<score-part id=\"P1\"><part-name>Solo</part-name></score-part></part-list><part id=\"P1\">";
    for (int m = 1; m <= measures; ++m) {
        xml += "<measure number=\"" + std::to_string(m) + "\">";
        if (m == 1) xml += "<attributes><divisions>1</divisions></attributes>";
        xml += m == measures ? "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration></note>"
                             : "<note><rest/><duration>4</duration></note>";
        xml += "</measure>";
    }
    return xml + "</part></score-partwise>\n";
}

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
    std::string missing = TempPath("missing-score.musicxml");
    DeleteFileA(missing.c_str());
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
    std::string picture = ExeFolder() + "..\\artifacts\\play-sample.png";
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
    std::string png = ReadWhole(picture);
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
    std::string large = SharedScore("schumann_robert-opus41no1-movement1.xml");
    if (!Exists(large)) GTEST_SKIP() << large << " is not there";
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

// What used to pass unsaid: a refused Play, audio of nothing, and files that cannot be written,
// each one line, the files named as they were typed and checked before anything runs.
TEST_F(PlayRunTest, NothingFailsSilently) {
    std::string oneMeasure = TempPath("one-measure.musicxml");
    WriteFile(oneMeasure, ScoreOfMeasures(1));
    char audio[MAX_PATH];
    GetTempPathA(MAX_PATH, audio);
    SetEnvironmentVariableA("ORVO_RUN_FOLDER", audio);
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
    DeleteFileA((std::string(audio) + "needs").c_str());
    DeleteFileA(oneMeasure.c_str());
}

// Every scope on a real score whose measures 4 to 15 are silent, with two organ staves that never
// play and a group of the last two parts.
TEST_F(PlayRunTest, EveryScopeOnARealScorePlaysWhatItsMusicHolds) {
    std::string score = SharedScore("layoutTestMore.xml");
    if (!Exists(score)) GTEST_SKIP() << score << " is not there";
    std::string script = TempPath("layout-script.txt");
    FILE* f = fopen(script.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("# every scope once\n"
          "scope full\nstart 1\nstop end\nplay\n"
          "scope set\nrow 1\nplay\n"
          "scope selection\nplay\n"
          "scope staff\nrow 4\nplay\n"
          "scope group\nrow 1\nstart 2\nstop 40\nplay\n"
          "scope system\nsystem 3\nplay\n"
          "scope staves\nrows 2,3\nstart 1\nstop end\nplay\n"
          "none\nrows 1,3\nstop 10\nplay\n",
          f);
    fclose(f);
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
    DeleteFileA(script.c_str());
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

    std::string score = SharedScore("NR_01_XML_01.xml");
    if (!Exists(score)) GTEST_SKIP() << score << " is not there";
    r = RunHost({score, "--system-measures", "10", "--do", "scope system; system 2; play"});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ(0u, r.out.find("play 11-20 staves 1,2,3,4,5,6,7,8,9,10,11,12 (")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(") list 65529\nscan: 15 tests, status text restored\n")) << r.out;
}

bool EndsWithMxl(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".mxl") == 0; }

struct WindowSearch {
    DWORD process;
    const char* windowClass;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND w, LPARAM p) {
    WindowSearch* s = reinterpret_cast<WindowSearch*>(p);
    DWORD owner = 0;
    char name[64] = "";
    GetWindowThreadProcessId(w, &owner);
    GetClassNameA(w, name, sizeof(name));
    if (owner != s->process || lstrcmpA(name, s->windowClass) != 0 || !IsWindowVisible(w)) return TRUE;
    s->found = w;
    return FALSE;
}

// A shown top-level window of that process and class, waited for.
HWND WindowOf(DWORD process, const char* windowClass) {
    WindowSearch search = {process, windowClass, nullptr};
    for (int tries = 0; tries < 200 && !search.found; ++tries) {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(50);
    }
    return search.found;
}

// By hand: the person chooses the menu item, presses Play and closes the window; each play is
// printed as in a scripted run, and the session ends with the window.
TEST_F(PlayRunTest, AnInteractiveSessionPrintsEachPlayAndEndsWithTheWindow) {
    std::string midi = TempPath("by-hand.mid");
    DeleteFileA(midi.c_str());
    bool drove = false;
    RunResult r = RunHost({SampleScore(), "--interactive", "--midi", midi}, [&](DWORD process) {
        HWND main = WindowOf(process, "TestbedFinaleMain");
        if (!main) return;
        PostMessageA(main, WM_COMMAND, PluginMenuCommand(0), 0);
        HWND dialog = WindowOf(process, "#32770");
        if (!dialog) return;
        SendMessageA(GetDlgItem(dialog, IDC_PLAY_BUTTON), BM_CLICK, 0, 0);
        PostMessageA(main, WM_CLOSE, 0, 0);
        drove = true;
    });
    ASSERT_TRUE(drove) << "the host's window or the plug-in's dialog did not appear";
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ("play 1-12 staves 1,2,3,4,5 (Flute, Clarinet in Bb, Piano (1), Piano (2), Violoncello) list 0\n", r.out);
    EXPECT_EQ(0u, ReadWhole(midi).find("MThd"));
    DeleteFileA(midi.c_str());
}

// By hand after a script: the actions run first and their lines are out while the window is still
// open for the person, whose own plays follow; the run ends when they close the window.
TEST_F(PlayRunTest, WithActionsTheInteractiveWindowOpensAfterThemAndStaysUntilClosed) {
    std::string printedWhileOpen, statusWhileOpen;
    bool drove = false;
    RunResult r = RunHost({SampleScore(), "--interactive", "--do", "scope staff; row 1; play"}, [&](DWORD process) {
        HWND main = WindowOf(process, "TestbedFinaleMain");
        HWND dialog = main ? WindowOf(process, "#32770") : nullptr;
        if (!dialog) return;
        Sleep(500);  // the window is open, and stays so
        printedWhileOpen = ReadWhole(TempPath("stdout.txt"));
        char text[256] = "";
        // WM_GETTEXT, unlike the status bar's own messages, crosses processes: it reads part 0.
        SendMessageA(FindWindowExA(main, nullptr, STATUSCLASSNAMEA, nullptr), WM_GETTEXT, sizeof(text),
                     reinterpret_cast<LPARAM>(text));
        statusWhileOpen = text;
        SendMessageA(GetDlgItem(dialog, IDC_CLOSE_BUTTON), BM_CLICK, 0, 0);
        PostMessageA(main, WM_COMMAND, PluginMenuCommand(0), 0);
        dialog = WindowOf(process, "#32770");
        if (dialog) SendMessageA(GetDlgItem(dialog, IDC_PLAY_BUTTON), BM_CLICK, 0, 0);
        PostMessageA(main, WM_CLOSE, 0, 0);
        drove = dialog != nullptr;
    });
    ASSERT_TRUE(drove) << "the host's window or the plug-in's dialog did not appear";
    EXPECT_EQ(0u, r.status) << r.err;
    const char script[] = "play 1-9 staves 1 (Flute) list 0\nscan: 5 tests, status text restored\n";
    EXPECT_EQ(script, printedWhileOpen);
    EXPECT_EQ("Played measures 1 to 9: Flute", statusWhileOpen) << "the host's own words on the script's play";
    EXPECT_EQ(std::string(script) + "play 1-9 staves 1 (Flute) list 0\n", r.out) << "the person's play reopens the stored staff";
    EXPECT_EQ("", r.err);
}

// Staff names are the plug-in's ANSI texts; the line is UTF-8 for the reader's terminal.
TEST_F(PlayRunTest, StaffNamesArePrintedInUtf8) {
    std::string score = SharedScore("NR_01_XML_01.xml");
    if (!Exists(score)) GTEST_SKIP() << score << " is not there";
    RunResult r = RunHost({score, "--do", "scope staff; row 2; start 1; stop end; play"});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ("play 18-19 staves 2 (Fl\xC3\xB6te) list 0\n"
              "scan: 69 tests, status text restored\n",
              r.out);
}

// The wiring of --midi: one file per play, numbered from the second on; what is in them is the
// MIDI writer's own matter. Checking the file before the run leaves nothing behind.
TEST_F(PlayRunTest, EachPlayWritesItsOwnMidiFile) {
    std::string midi = TempPath("take.mid"), second = TempPath("take-2.mid"), third = TempPath("take-3.mid");
    for (const std::string& p : {midi, second, third}) DeleteFileA(p.c_str());
    RunResult r = RunHost({SampleScore(), "--midi", midi, "--do", "scope staff; row 1; start 10; stop end; play"});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_FALSE(Exists(midi)) << "nothing was played, so no file was to be written";

    r = RunHost({SampleScore(), "--midi", midi, "--do",
                 "scope staff; row 1; start 10; stop end; play; start 1; play; row 2; play"});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ(0u, ReadWhole(midi).find("MThd"));
    EXPECT_EQ(0u, ReadWhole(second).find("MThd"));
    EXPECT_FALSE(Exists(third)) << "the first play found no music, so only two were written";
    for (const std::string& p : {midi, second}) DeleteFileA(p.c_str());
}

// One flute measure of `notes` (divisions 1) and what follows the notes in it.
std::string OneMeasureScore(const std::string& notes) {
    return "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"><part-name>Flute</part-name>"
           "</score-part></part-list><part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions>"
           "</attributes>" + notes + "</measure></part></score-partwise>";
}

// The MIDI file a run of the score writes, with the option `flag` when it is given; the score and
// the file are removed again.
MidiFile MidiOfRun(const std::string& name, const std::string& xml, const char* flag) {
    std::string score = TempPath((name + ".musicxml").c_str()), midi = TempPath((name + ".mid").c_str());
    FILE* f = fopen(score.c_str(), "wb");
    EXPECT_TRUE(f) << score;
    if (f) {
        fputs(xml.c_str(), f);
        fclose(f);
    }
    std::vector<std::string> args = {score, "--midi", midi};
    if (flag) args.push_back(flag);
    RunResult r = RunHost(args);
    EXPECT_EQ(0u, r.status) << r.err;
    MidiFile file = ReadMidi(ReadWhole(midi));
    for (const std::string& p : {score, midi}) DeleteFileA(p.c_str());
    return file;
}

// A measure between repeat signs is heard twice, and once with --no-repeats.
TEST_F(PlayRunTest, NoRepeatsReachesTheMidiFile) {
    std::string xml = OneMeasureScore("<note><pitch><step>A</step><octave>4</octave></pitch><duration>4</duration></note>"
                                      "<barline location=\"right\"><repeat direction=\"backward\"/></barline>");
    for (const char* flag : {static_cast<const char*>(nullptr), "--no-repeats"}) {
        SCOPED_TRACE(flag ? flag : "repeats taken");
        MidiFile file = MidiOfRun("repeat", xml, flag);
        ASSERT_EQ("", file.problem);
        ASSERT_EQ(2u, file.tracks.size());
        EXPECT_EQ(flag ? 1u : 2u, file.tracks[1].notes.size());
    }
}

// A staccato quarter is heard short, and at its written length with --literal.
TEST_F(PlayRunTest, LiteralKeepsTheNotesAsWrittenInTheMidiFile) {
    std::string xml = OneMeasureScore("<note><pitch><step>A</step><octave>4</octave></pitch><duration>1</duration>"
                                      "<notations><articulations><staccato/></articulations></notations></note>"
                                      "<note><rest/><duration>3</duration></note>");
    double quarters[2] = {0, 0};  // the note's length; the two files may count time differently
    for (size_t literal = 0; literal <= 1; ++literal) {
        SCOPED_TRACE(literal ? "--literal" : "as played");
        MidiFile file = MidiOfRun("staccato", xml, literal ? "--literal" : nullptr);
        ASSERT_EQ("", file.problem);
        ASSERT_EQ(2u, file.tracks.size());
        ASSERT_EQ(1u, file.tracks[1].notes.size());
        ASSERT_GT(file.division, 0);
        quarters[literal] = static_cast<double>(file.tracks[1].notes[0].duration) / file.division;
    }
    EXPECT_EQ(1.0, quarters[1]);
    EXPECT_LT(quarters[0], 0.75) << "a staccato note sounds well short of its value";
}

// ---- the names a Linux user gives ----------------------------------------------------------------

// A folder of the build as Linux names it, for files under names Windows cannot spell; each test
// writes its files afresh.
std::string LinuxFolder(const char* name) {
    std::string folder = ExeFolder() + name;  // Z:\...\build\tests\NAME, under Wine's drive of the Linux root
    std::string linux = folder.substr(2);
    std::replace(linux.begin(), linux.end(), '\\', '/');
    CreateDirectoryA(folder.c_str(), nullptr);
    return linux;
}

bool CopyTo(const std::string& bytes, const std::string& linuxPath) {
    std::string problem;
    return WriteWholeFile(linuxPath, bytes.data(), bytes.size(), &problem);
}

// The names in a folder as Linux has them, read through Wine's listing rather than the paths the
// host makes, so that a path that reaches the wrong name would show.
std::vector<std::string> NamesIn(const std::string& linuxFolder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(WideFromUtf8("Z:" + linuxFolder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do names.push_back(Utf8FromWide(entry.cFileName)); while (FindNextFileW(find, &entry));
    FindClose(find);
    return names;
}

std::string ReadLinux(const std::string& linuxPath) {
    std::string text, problem;
    ReadWholeText(linuxPath, &text, &problem);
    return text;
}

const char kSampleStaff1[] = "play 1-9 staves 1 (Flute) list 0\nscan: 5 tests, status text restored\n";

// Real scores under names that Windows reads otherwise: each opens the file named, never a device
// or another file, by a path absolute or relative to where the run stands.
TEST_F(PlayRunTest, EveryNameALinuxUserGivesOpensTheFileNamed) {
    std::string folder = LinuxFolder("names-test");
    std::string sample = ReadWhole(SampleScore());
    ASSERT_FALSE(sample.empty());
    std::string mxl = Zip({{"META-INF/container.xml", Container("score.musicxml"), true},
                           {"score.musicxml", sample, true}});
    std::string deep = folder;
    while (deep.size() < 290) {
        deep += "/" + std::string(40, 'd');
        CreateDirectoryW(WidePath(deep).c_str(), nullptr);
    }
    std::string deepScore = deep + "/" + std::string(338 - deep.size(), 's') + ".musicxml";
    ASSERT_EQ(348u, deepScore.size());
    // A new name with a backslash cannot be made from Windows: tests/run/run_command_test.sh opens one.
    const char* names[] = {"\xE6\x97\xA5\xE6\x9C\xAC.musicxml", "what?.musicxml",
                           "star*.musicxml", "score.musicxml.", "CON.musicxml", "NUL.musicxml", "aux.xml",
                           "COM1.mxl", "lpt1.musicxml"};
    // What Windows' reading of "score.musicxml." would open instead: other music.
    ASSERT_TRUE(CopyTo(ScoreOfMeasures(1), folder + "/score.musicxml"));
    for (const char* name : names) {
        std::string path = folder + "/" + name;
        SCOPED_TRACE(path);
        ASSERT_TRUE(CopyTo(EndsWithMxl(name) ? mxl : sample, path));
        std::vector<std::string> present = NamesIn(folder);
        ASSERT_NE(present.end(), std::find(present.begin(), present.end(), name)) << "written under another name";
        RunResult r = RunHost({path, "--do", "scope staff; row 1; play"});
        EXPECT_EQ(0u, r.status);
        EXPECT_EQ(kSampleStaff1, r.out);
        EXPECT_EQ("", r.err);
        r = RunHost({name, "--do", "scope staff; row 1; play"}, nullptr, "Z:" + folder);
        EXPECT_EQ(kSampleStaff1, r.out) << "relative: " << r.err;
    }
    // "." and ".." as a shell gives them, from where the run stands and inside an absolute path.
    std::string up = folder.substr(folder.find_last_of('/') + 1);
    for (const std::string& path :
         {std::string("./lpt1.musicxml"), "../" + up + "/./lpt1.musicxml", folder + "/../" + up + "/lpt1.musicxml"}) {
        RunResult r = RunHost({path, "--do", "scope staff; row 1; play"}, nullptr, "Z:" + folder);
        EXPECT_EQ(kSampleStaff1, r.out) << path << ": " << r.err;
    }
    ASSERT_TRUE(CopyTo(sample, deepScore));
    RunResult r = RunHost({deepScore, "--do", "scope staff; row 1; play"});
    EXPECT_EQ(kSampleStaff1, r.out) << r.err;
    ASSERT_TRUE(CopyTo(sample, folder + "/-x.musicxml"));
    r = RunHost({"--do", "scope staff; row 1; play", "--", "-x.musicxml"}, nullptr, "Z:" + folder);
    EXPECT_EQ(kSampleStaff1, r.out) << r.err;
}

// The files a run reads and writes besides the score go by the same names.
TEST_F(PlayRunTest, ScriptMidiAndScreenshotPathsAreTheFilesNamed) {
    std::string folder = LinuxFolder("output-names-test");
    std::string script = folder + "/NUL.txt", midi = folder + "/\xE6\x97\xA5 what?.mid",
                picture = folder + "/CON.png", second = folder + "/\xE6\x97\xA5 what?-2.mid";
    ASSERT_TRUE(CopyTo("scope staff\nrow 1\nplay\nrow 2   # the clarinet\nplay\n", script));
    RunResult r = RunHost({SampleScore(), "--script", script, "--midi", midi, "--do", "screenshot " + picture});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ(std::string(kSampleStaff1) +
                  "play 4-12 staves 2 (Clarinet in Bb) list 0\nscan: 5 tests, status text restored\n",
              r.out);
    EXPECT_EQ(0u, ReadLinux(midi).find("MThd"));
    EXPECT_EQ(0u, ReadLinux(second).find("MThd"));
    EXPECT_EQ(0u, ReadLinux(picture).find("\x89PNG"));
    std::vector<std::string> present = NamesIn(folder);
    for (const std::string& path : {midi, second, picture})
        EXPECT_NE(present.end(), std::find(present.begin(), present.end(), path.substr(folder.size() + 1))) << path;
    // A new name holding '\\' is one Wine cannot make: said before the run starts.
    r = RunHost({SampleScore(), "--midi", folder + "/take\\one.mid"});
    EXPECT_EQ(2u, r.status);
    EXPECT_EQ("FINALE.EXE: " + folder + "/take\\one.mid: a name with a '\\' in it cannot be made from Windows\n", r.err);
}

// Every line is UTF-8: names as the score writes them, paths as they were typed.
TEST_F(PlayRunTest, NamesAndPathsPrintInUtf8AsWritten) {
    std::string folder = LinuxFolder("utf8-test");
    const std::string name = "\xF0\x9F\x8E\xBA \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D Fl\xC3\xB6te";  // trumpet emoji, Hebrew, o-umlaut
    std::string xml = ScoreOfMeasures(1);
    xml.replace(xml.find("Solo"), 4, name);
    ASSERT_TRUE(CopyTo(xml, folder + "/ca\xC3\xB1\xC3\xB3n.musicxml"));
    RunResult r = RunHost({folder + "/ca\xC3\xB1\xC3\xB3n.musicxml"});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ("play 1-1 staves 1 (" + name + ") list 0\nscan: 2 tests, status text restored\n", r.out);
    r = RunHost({folder + "/no-ca\xC3\xB1\xC3\xB3n.musicxml"});
    EXPECT_EQ(1u, r.status);
    EXPECT_EQ("FINALE.EXE: " + folder + "/no-ca\xC3\xB1\xC3\xB3n.musicxml: no such file\n", r.err);
}

// A status text longer than the 16 bits SB_GETTEXTLENGTH tells its length in: the host shows a
// play of a long part name, and reads it back before the next play.
TEST_F(PlayRunTest, PlaysGoOnAfterAStatusTextOfAnyLength) {
    const struct {
        size_t length;
        const char* actions;
        int plays;
    } cases[] = {
        {70000, "play; play; play", 3},
        {1048576, "scope staff; row 1; play; scope staves; rows 1; play", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string score = TempPath("long-name.musicxml"), xml = ScoreOfMeasures(1);
        xml.replace(xml.find("Solo"), 4, std::string(c.length, 'n'));
        WriteFile(score, xml);
        RunResult r = RunHost({score, "--do", c.actions});
        EXPECT_EQ(0u, r.status) << r.err.substr(0, 300);
        // The any-staves scope plays from the temporary list.
        std::string expected;
        for (int i = 0; i < c.plays; ++i)
            expected += "play 1-1 staves 1 (" + std::string(c.length, 'n') + ") list " +
                        (c.plays == 2 && i == 1 ? "65529" : "0") + "\nscan: 2 tests, status text restored\n";
        EXPECT_TRUE(r.out == expected) << r.out.size() << " bytes, not the " << expected.size() << " expected";
        DeleteFileA(score.c_str());
    }
}

}  // namespace
}  // namespace testbed
