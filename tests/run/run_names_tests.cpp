// The names a Linux user gives: scores and the files a run writes under names Windows reads
// otherwise, and every line in UTF-8, names as the score writes them and paths as they were typed.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/zip_writer.h"
#include "run/play_run_fixture.h"
#include "score/named_files.h"
#include "support/score_xml.h"

namespace testbed {
namespace {

// ---- the names a Linux user gives ----------------------------------------------------------------

bool EndsWithMxl(const std::string& name) { return name.size() > 4 && name.compare(name.size() - 4, 4, ".mxl") == 0; }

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

const char kSampleStaff1[] = "play 1-9 staves 1 (Flute) list 0\nscan: 5 tests, status text restored\n";

// Staff names are the plug-in's ANSI texts; the line is UTF-8 for the reader's terminal.
TEST_F(PlayRunTest, StaffNamesArePrintedInUtf8) {
    SKIP_WITHOUT_SCORES();
    RunResult r = RunHost({ScorePath("NR_01_XML_01.xml"), "--do", "scope staff; row 2; start 1; stop end; play"});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ("play 18-19 staves 2 (Fl\xC3\xB6te) list 0\n"
              "scan: 69 tests, status text restored\n",
              r.out);
}

// Real scores under names that Windows reads otherwise: each opens the file named, never a device
// or another file, by a path absolute or relative to where the run stands.
TEST_F(PlayRunTest, EveryNameALinuxUserGivesOpensTheFileNamed) {
    std::string folder = temp.LinuxFolder();
    std::string sample = ReadFileBytes(SampleScore());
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
    temp.Write("score.musicxml", ScoreXml().Part("Solo").Divisions(1).Measure(Note("C4", 4)).Bytes());
    for (const char* name : names) {
        std::string path = folder + "/" + name;
        SCOPED_TRACE(path);
        temp.Write(name, EndsWithMxl(name) ? mxl : sample);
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
    temp.Write(deepScore.substr(folder.size() + 1), sample);
    RunResult r = RunHost({deepScore, "--do", "scope staff; row 1; play"});
    EXPECT_EQ(kSampleStaff1, r.out) << r.err;
    temp.Write("-x.musicxml", sample);
    r = RunHost({"--do", "scope staff; row 1; play", "--", "-x.musicxml"}, nullptr, "Z:" + folder);
    EXPECT_EQ(kSampleStaff1, r.out) << r.err;
}

// The files a run reads and writes besides the score go by the same names.
TEST_F(PlayRunTest, ScriptMidiAndScreenshotPathsAreTheFilesNamed) {
    std::string folder = temp.LinuxFolder();
    std::string script = folder + "/NUL.txt", midi = folder + "/\xE6\x97\xA5 what?.mid",
                picture = folder + "/CON.png", second = folder + "/\xE6\x97\xA5 what?-2.mid";
    temp.Write("NUL.txt", "scope staff\nrow 1\nplay\nrow 2   # the clarinet\nplay\n");
    RunResult r = RunHost({SampleScore(), "--script", script, "--midi", midi, "--do", "screenshot " + picture});
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ(std::string(kSampleStaff1) +
                  "play 4-12 staves 2 (Clarinet in Bb) list 0\nscan: 5 tests, status text restored\n",
              r.out);
    EXPECT_EQ(0u, ReadFileBytes(midi).find("MThd"));
    EXPECT_EQ(0u, ReadFileBytes(second).find("MThd"));
    EXPECT_EQ(0u, ReadFileBytes(picture).find("\x89PNG"));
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
    std::string folder = temp.LinuxFolder();
    const std::string name = "\xF0\x9F\x8E\xBA \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D Fl\xC3\xB6te";  // trumpet emoji, Hebrew, o-umlaut
    temp.Write("ca\xC3\xB1\xC3\xB3n.musicxml", ScoreXml().Part(name).Divisions(1).Measure(Note("C4", 4)).Bytes());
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
        std::string xml = ScoreXml().Part(std::string(c.length, 'n')).Divisions(1).Measure(Note("C4", 4)).Bytes();
        std::string score = temp.Write("long-name.musicxml", xml);
        RunResult r = RunHost({score, "--do", c.actions});
        EXPECT_EQ(0u, r.status) << r.err.substr(0, 300);
        // The any-staves scope plays from the temporary list.
        std::string expected;
        for (int i = 0; i < c.plays; ++i)
            expected += "play 1-1 staves 1 (" + std::string(c.length, 'n') + ") list " +
                        (c.plays == 2 && i == 1 ? "65529" : "0") + "\nscan: 2 tests, status text restored\n";
        EXPECT_TRUE(r.out == expected) << r.out.size() << " bytes, not the " << expected.size() << " expected";
    }
}

}  // namespace
}  // namespace testbed
