// The run program's memory while the plug-in scans: it tests every staff of every empty measure at
// the ends of a play, some ten calls of the host each, so that a large score makes millions of
// them. The run reads what a play showed as it happens and keeps none of them.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <string>

#include "host/host_runtime.h"
#include "score/score_import.h"
#include "support/score_files.h"

namespace testbed {
namespace {

// One part of `staves` staves and `measures` measures, each its own system, a note on its first
// staff in the first measure and nothing after it, as a score of many empty systems is, or in every
// measure (`everyMeasure`).
std::string Systems(int staves, int measures, bool everyMeasure = false) {
    std::string xml = "<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"><part-name>Choir"
                      "</part-name></score-part></part-list><part id=\"P1\">";
    for (int m = 1; m <= measures; ++m) {
        xml += "<measure number=\"" + std::to_string(m) + "\">";
        if (m == 1) xml += "<attributes><divisions>1</divisions><staves>" + std::to_string(staves) + "</staves></attributes>";
        if (m > 1) xml += "<print new-system=\"yes\"/>";
        if (m == 1 || everyMeasure)
            xml += "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>";
        xml += "</measure>";
    }
    return xml + "</part></score-partwise>";
}

struct PlayedRun {
    std::string out;     // the run's lines
    size_t peak = 0;     // the most memory its process held
    DWORD status = 99;
};

// The run program plays the score in full, its lines going to a file, and its peak memory read as
// it ends; `more` are further options.
PlayedRun PlayInFull(const TempFolder& temp, const std::string& score, const std::string& more = "") {
    PlayedRun run;
    std::string exe = ExeFolder() + "..\\host\\FINALE.EXE", outPath = temp.Path("out.txt");
    std::string line = "\"" + exe + "\" \"" + score + "\" " + more;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = out;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(out);
    if (!started) return run;
    for (int waited = 0; WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT; ++waited) {
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof counters;
        if (GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters))
            run.peak = std::max<size_t>(run.peak, counters.PeakWorkingSetSize);
        if (waited == 6000) TerminateProcess(process.hProcess, 99);
    }
    GetExitCodeProcess(process.hProcess, &run.status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    run.out = ReadFileBytes(outPath);
    return run;
}

// A hundred times the tests of a small score take no more of the run's memory: a record of each
// call would take some 90 MB more here, and 850 MB of 5,000 staves in 5,000 systems ended the run.
TEST(RunMemoryTest, AScanOfManyTestsTakesNoMoreMemoryThanAFewTests) {
    TempFolder temp;
    PlayedRun few = PlayInFull(temp, temp.Write("few.musicxml", Systems(30, 30)));
    PlayedRun many = PlayInFull(temp, temp.Write("many.musicxml", Systems(300, 300)));
    ASSERT_EQ(0u, few.status) << few.out;
    ASSERT_EQ(0u, many.status) << many.out.substr(0, 300);
    // From the end to the first measure every staff is tested, then the first staff there.
    EXPECT_NE(std::string::npos, few.out.find("\nscan: 872 tests, status text restored\n")) << few.out;
    EXPECT_EQ(0u, many.out.find("play 1-1 staves 1,2,3,")) << many.out.substr(0, 300);
    EXPECT_NE(std::string::npos, many.out.find("\nscan: 89702 tests, status text restored\n"));
    ASSERT_GT(few.peak, 0u);
    EXPECT_LT(many.peak, few.peak + (24u << 20)) << few.peak << " bytes at most for the few, " << many.peak
                                                 << " for the many";
}

// The MIDI file of a play of many staves in many measures is written in the memory of its notes:
// an index of every staff by every measure took 600 MB of 5,000 staves in 5,000 systems.
TEST(RunMemoryTest, TheMidiOfManyStavesInManyMeasuresTakesTheMemoryOfItsNotes) {
    TempFolder temp;
    PlayedRun few = PlayInFull(temp, temp.Write("few.musicxml", Systems(200, 200, true)), "--midi \"" + temp.Path("few.mid") + "\"");
    PlayedRun many =
        PlayInFull(temp, temp.Write("many.musicxml", Systems(2000, 2000, true)), "--midi \"" + temp.Path("many.mid") + "\"");
    ASSERT_EQ(0u, few.status) << few.out.substr(0, 300);
    ASSERT_EQ(0u, many.status) << many.out.substr(0, 300);
    EXPECT_EQ(0u, many.out.find("play 1-2000 staves 1,2,3,")) << many.out.substr(0, 300);
    std::string midi = ReadFileBytes(temp.Path("many.mid"));
    EXPECT_EQ(0u, midi.find("MThd")) << midi.size() << " bytes";
    ASSERT_GT(few.peak, 0u);
    EXPECT_LT(many.peak, few.peak + (40u << 20)) << few.peak << " bytes for 200 staves in 200 measures, " << many.peak
                                                 << " for 2,000 in 2,000";
}

}  // namespace
}  // namespace testbed
