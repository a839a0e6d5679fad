// The run command's options and actions as the program reads them, before anything runs: the
// record they fill, the line that names what is wrong, scripts with their comments and lines.
#include <windows.h>

#include <string>
#include <vector>

#include "run/play_options.h"
#include "support/test_files.h"

namespace testbed {
namespace {

// ---- options ---------------------------------------------------------------------------------

struct OptionError {
    // The whole command line, since some options are wrong only beside another, such as a staff
    // set given twice.
    std::vector<std::string> args;
    // The complete line, compared exactly. It has no "FINALE.EXE: " in front, which the program's
    // own error output carries but the parser's does not.
    const char* error;
};

// The line for a language code the host has no texts for, up to the code given.
#define LANGUAGE_ERROR                                                                                   \
    "--language: expected one of the host's language codes: 0 English, 2 German, 3 Italian, 4 French, " \
    "5 Spanish, 7 Swedish, 9 Dutch, 10 Dutch, 12 Norwegian, got \""

// LANGUAGE_ERROR ends inside an open quote: the literal after it adds the code and the closing
// quote, and the compiler joins the two. Where a value is quoted back it is quoted whole, so
// "2-4:0-12" appears in full though only its measure 0 is out of range. Text with control or
// invalid bytes is not repeated at all, only called "not text".
const OptionError kOptionErrors[] = {
    {{"--frobnicate"}, "--frobnicate: unknown option (--help lists them)"},
    {{"-x"}, "-x: unknown option (--help lists them)"},
    {{"-h"}, "-h: unknown option (--help lists them)"},
    {{"a.xml", "--jobs", "0"}, "--jobs: expected a number of runs from 1 to 1024, got \"0\""},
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
    {{"--language", "-1"}, LANGUAGE_ERROR "-1\""},
    // The codes the host has texts for alone: 1, 6, 8 and 11 are none of them.
    {{"--language", "1"}, LANGUAGE_ERROR "1\""},
    {{"--language", "11"}, LANGUAGE_ERROR "11\""},
    {{"--midi", "out.wav"}, "--midi: expected FILE.mid or a folder DIR/, got \"out.wav\""},
    {{"--midi", ".mid"}, "--midi: a file name is needed, got \".mid\""},
    {{"--midi", "out/.MID"}, "--midi: a file name is needed, got \"out/.MID\""},
    {{"--wav", ""}, "--wav: a file name is needed"},
    {{"--wav=takes\\"}, "--wav: a file name is needed, got \"takes\\\""},
    {{"--script", ""}, "--script: a file name is needed"},
    {{"--script", "Z:\\no\\such\\script.txt"}, "--script Z:\\no\\such\\script.txt: no such folder"},
    {{"--script", "nosuch.txt"}, "--script nosuch.txt: no such file"},
    {{"--do", ""}, "--do: no actions given"},
    {{"--do", " ; ;# nothing yet"}, "--do: no actions given"},
    {{"--do", "play", "--do", ";"}, "--do: no actions given"},
    {{"--do", "scope staff\x1b[2J; play"}, "--do: not text"},
    {{"--do", "row \xff\xfe"}, "--do: not text"},
    {{"--interactive", "--headless"}, "--interactive: cannot be combined with --headless"},
    {{"--do", "play; jump"}, "--do: jump: unknown action"},
    {{"--do", "scope 8"},
     "--do: scope 8: expected a scope item from 1 to 7 or one of full, set, selection, staff, group, system, staves"},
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
    {{"--language", "99999999999"}, LANGUAGE_ERROR "99999999999\""},
    {{"--host-version", "99999999999"}, "--host-version: expected a version number such as 2001, got \"99999999999\""},
    {{"--host-version", "-99999999999"},
     "--host-version: expected a version number such as 2001, got \"-99999999999\""},
    {{"--do", "event 99999999999"}, "--do: event 99999999999: expected a host event number"},
    {{"--do", "rows 1,99999999999"}, "--do: rows 1,99999999999: expected row numbers from 1 to 32767 such as 1,3,4"},
    {{"--scores-from", "a.txt", "--scores-from", "b.txt"}, "--scores-from: is given twice"},
};

TEST(PlayOptionsTest, AMalformedOptionOrActionIsRefusedWithALineNamingIt) {
    for (const OptionError& c : kOptionErrors) {
        // Joined only to label a failure, as every row runs through the same checks below.
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        // A new record for each row: some options are refused when given twice, so values left
        // from an earlier row could change which line comes back.
        PlayOptions options;
        std::string error;
        EXPECT_FALSE(ParsePlayOptions(c.args, &options, &error));
        EXPECT_EQ(c.error, error);
    }
}

TEST(PlayOptionsTest, OptionsAndActionsLandInTheRecord) {
    PlayOptions o;
    std::string error;
    // Covers both ways to give a value, "--select=..." and "--leftmost 7". The --do text has
    // uneven spaces and an empty piece between ";;", which must neither fail nor add an action.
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
    // The staves keep the order they were typed in, 5 before 1, and are not sorted.
    EXPECT_EQ((std::vector<int16_t>{5, 1}), o.staffSets[0].staves);
    EXPECT_TRUE(o.select.given);
    // From "2-4:5-12": the slots stand before the colon, the measures after it.
    EXPECT_EQ(2, o.select.firstSlot);
    EXPECT_EQ(4, o.select.lastSlot);
    EXPECT_EQ(5, o.select.startMeasure);
    EXPECT_EQ(12, o.select.endMeasure);
    EXPECT_EQ(7, o.leftmost);
    EXPECT_TRUE(o.pageView);
    EXPECT_EQ(2, o.currentPage);
    EXPECT_EQ(4, o.systemMeasures);
    // That a version was given is recorded apart from the number itself.
    EXPECT_TRUE(o.hostVersionGiven);
    EXPECT_EQ(2000, o.hostVersion);
    EXPECT_EQ(2, o.language);
    EXPECT_EQ("out.mid", o.midi);
    EXPECT_TRUE(o.noRepeats);
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.actionsGiven);
    // Nine pieces between the semicolons, one of them empty, leave eight actions.
    ASSERT_EQ(8u, o.actions.size());
    EXPECT_EQ("scope", o.actions[0].name);
    EXPECT_EQ(4, o.actions[0].value);
    // The text kept for messages has lost the spaces around the piece.
    EXPECT_EQ("scope 4", o.actions[0].text);
    EXPECT_EQ("row", o.actions[1].name);
    EXPECT_EQ(2, o.actions[1].value);
    // "rows" fills a list, where "row" has its single number in value.
    EXPECT_EQ((std::vector<int32_t>{1, 3}), o.actions[2].rows);
    EXPECT_EQ("start", o.actions[3].name);
    // The flag is set by the word that stands in place of a number, "leftmost" for start and "end"
    // for stop. "stop 12" leaves it false and puts 12 in value.
    EXPECT_TRUE(o.actions[3].edge);
    EXPECT_EQ("stop", o.actions[4].name);
    EXPECT_FALSE(o.actions[4].edge);
    EXPECT_EQ(12, o.actions[4].value);
    EXPECT_EQ("spin", o.actions[5].name);
    // The first word after spin picks the row, true for stop, and the second the direction, -1 for
    // down.
    EXPECT_TRUE(o.actions[5].stopRow);
    EXPECT_EQ(-1, o.actions[5].delta);
    EXPECT_EQ(53, o.actions[6].value);
    // The file name is all the rest of the piece, so it may hold spaces without quotes.
    EXPECT_EQ("my shot.png", o.actions[7].file);
    // An action from the command line carries the option's name here; one from a script carries
    // the file and line instead.
    EXPECT_EQ("--do", o.actions[7].origin);
}

TEST(PlayOptionsTest, ScopeNamesAreTheComboItemsInOrderInAnyCase) {
    // The order is what is tested: the name at index i must give item i + 1, so "gRoup" at index 4
    // gives 5.
    const char* names[] = {"full", "Set", "SELECTION", "staff", "gRoup", "System", "staves"};
    for (int item = 1; item <= 7; ++item) {
        // A new list on each pass, so that actions[0] is the action just parsed.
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
    // Every keyword that takes part in a choice is mixed in case here: the scope, both edges, and
    // the row and direction of the spin.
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
    // The extension is accepted as .PNG and the path comes back exactly as typed.
    EXPECT_EQ("Takes/My Shot.PNG", actions[5].file);
    // The name is brought to lower case for comparing, while the text keeps what the person wrote,
    // so that a message can repeat it.
    EXPECT_EQ("PLAY", actions[4].text);
}

// --do and --script add to one list in the order they are given.
TEST(PlayOptionsTest, DoAndScriptRunInTheOrderGiven) {
    TempFolder temp;
    std::string script = temp.Write("order-script.txt", "row 2\nplay\n");
    PlayOptions o;
    std::string error;
    // The script's two actions must land between those of the two --do options, which makes four
    // in all; gathering each kind of option separately would break this order.
    ASSERT_TRUE(ParsePlayOptions({"--do", "scope staff", "--script", script, "--do", "close"}, &o, &error)) << error;
    ASSERT_EQ(4u, o.actions.size());
    EXPECT_EQ("scope", o.actions[0].name);
    EXPECT_EQ("row", o.actions[1].name);
    // Lines are counted from 1, and the origin starts with the script's path as it was given.
    EXPECT_EQ(script + ":1", o.actions[1].origin);
    EXPECT_EQ("play", o.actions[2].name);
    EXPECT_EQ("close", o.actions[3].name);
}

// A script is read as text: a binary file or one without actions is refused naming the file (and
// the line), never echoing its bytes.
TEST(PlayOptionsTest, AScriptThatIsNotActionsIsRefusedNamingItsFile) {
    TempFolder temp;
    std::string script = temp.Path("bad-script.txt");
    const struct {
        // Held as std::string because the first case contains zero bytes. It is built with its
        // length of 12; from the bare literal only the three bytes before the first zero would be
        // kept.
        std::string content;
        std::string error;  // after the script's name
    } cases[] = {
        {std::string("MZ\x90\x00\x03\x00\x00\x00\x04\x00\xff\xff", 12), ":1: the line is not text"},
        {"scope staff\nrow 1\nplay\x07\n", ":3: the line is not text"},
        {"# only a comment\n\n   \n", ": holds no actions"},
        {"", ": holds no actions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Each pass writes over the same file, so the path in script fits every case.
        temp.Write("bad-script.txt", c.content);
        PlayOptions o;
        std::string error;
        EXPECT_FALSE(ParsePlayOptions({"--script", script}, &o, &error));
        // A line of it is named by the line; the script as a whole by the option.
        EXPECT_EQ((c.error[1] == ' ' ? "--script " : "") + script + c.error, error);
    }
    // Deleted so that the last check below has a path where no file is left.
    DeleteFileA(script.c_str());
    PlayOptions o;
    std::string error;
    // A folder is told apart from a missing file, each with its own line.
    EXPECT_FALSE(ParsePlayOptions({"--script", temp.Folder()}, &o, &error));
    EXPECT_EQ("--script " + temp.Folder() + ": is a folder", error);
    EXPECT_FALSE(ParsePlayOptions({"--script", script}, &o, &error));
    EXPECT_EQ("--script " + script + ": no such file", error);
}

TEST(PlayOptionsTest, AScriptIsOneActionALineWithCommentsAndItsLineInTheError) {
    std::vector<Action> actions;
    std::string error;
    EXPECT_TRUE(ParseActions("# the winds\nscope set\n\n  row 1\r\nplay\n", '\n', "winds.txt", &actions, &error));
    ASSERT_EQ(3u, actions.size());
    EXPECT_EQ("winds.txt:4", actions[1].origin);
    EXPECT_EQ("play", actions[2].name);

    // Emptied before the list is used again, so the second script does not start with the first
    // one's actions.
    actions.clear();
    EXPECT_FALSE(ParseActions("scope set\nrow one\n", '\n', "winds.txt", &actions, &error));
    EXPECT_EQ("winds.txt:2: row one: expected a row number from 1 to 32767", error);
}

// '#' after a space starts a comment to the end of the line (or of the --do piece); inside a word,
// as in a file name, it is the word's own.
TEST(PlayOptionsTest, AHashAfterASpaceStartsACommentAfterAnActionToo) {
    const struct {
        const char* line;
        // Null marks a line that must give no action and no error.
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
        // Has to come before the checks below: there is no actions[0] to look at, and a null name
        // cannot be compared with a string.
        if (!c.name) {
            EXPECT_TRUE(parsed) << error;
            EXPECT_TRUE(actions.empty());
            continue;
        }
        ASSERT_TRUE(parsed) << error;
        ASSERT_EQ(1u, actions.size());
        EXPECT_EQ(c.name, actions[0].name);
        // Checked for every action, so one that takes no rows must leave the list empty; the file
        // name is held to the same rule.
        EXPECT_EQ(c.rows, actions[0].rows);
        EXPECT_EQ(c.file, actions[0].file);
    }
    std::vector<Action> actions;
    std::string error;
    // Split at semicolons, the comment ends with its own piece. If it ran to the end of the text,
    // "row 2" and "play" would be lost and one action would remain.
    ASSERT_TRUE(ParseActions("scope staff # one; row 2; play", ';', "--do", &actions, &error)) << error;
    EXPECT_EQ(3u, actions.size());
}

// "--" ends the options: a score whose name starts with '-' can be named after it.
TEST(PlayOptionsTest, DoubleDashEndsTheOptions) {
    PlayOptions o;
    std::string error;
    // The name after "--" is taken as the score although it looks like an option, and the --do
    // before it still counts.
    ASSERT_TRUE(ParsePlayOptions({"--do", "play", "--", "-x.musicxml"}, &o, &error)) << error;
    EXPECT_EQ("-x.musicxml", o.score);
    EXPECT_EQ(1u, o.actions.size());
    // The same name without "--" is refused. The record is used again here, but only the result
    // and the message are looked at.
    EXPECT_FALSE(ParsePlayOptions({"-x.musicxml"}, &o, &error));
    EXPECT_EQ("-x.musicxml: unknown option (--help lists them)", error);
}

TEST(PlayOptionsTest, LaterPlaysWriteNumberedMidiFiles) {
    // The first play keeps the name as given; numbers begin with the second, placed before the
    // extension.
    EXPECT_EQ("out\\take.mid", MidiPathForPlay("out\\take.mid", 1));
    EXPECT_EQ("out\\take-2.mid", MidiPathForPlay("out\\take.mid", 2));
    // The number is written without padding, and the extension keeps its case.
    EXPECT_EQ("take-13.MID", MidiPathForPlay("take.MID", 13));
}

}  // namespace
}  // namespace testbed
