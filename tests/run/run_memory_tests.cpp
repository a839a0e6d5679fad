// The run program's memory while the plug-in scans: it tests every staff of every empty measure at
// the ends of a play, some ten calls of the host each, so that a large score makes millions of
// them. The run reads what a play showed as it happens and keeps none of them.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/host_process.h"
#include "support/score_xml.h"
#include "support/test_files.h"

namespace testbed {
namespace {

// One part of `staves` staves and `measures` measures, each its own system, a note on its first
// staff in the first measure and nothing after it, as a score of many empty systems is, or in every
// measure (`everyMeasure`).
std::string Systems(int staves, int measures, bool everyMeasure = false) {
    ScoreXml score;
    score.Part("Choir").Divisions(1).Staves(staves).Measure(Note("C4", 1));
    for (int m = 2; m <= measures; ++m) score.NewSystem().Measure(everyMeasure ? Note("C4", 1).Xml() : "");
    return score.Bytes();
}

struct PlayedRun {
    RunResult run;    // the run's lines and status
    size_t peak = 0;  // the most memory its process held
};

// The run program plays the score in full, with further `options`, its peak memory read while it
// runs.
PlayedRun PlayInFull(const std::string& score, std::vector<std::string> options = {}) {
    PlayedRun played;
    options.insert(options.begin(), score);
    played.run = RunHost(options, [&played](const RunningHost& running) {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, running.process);
        if (!process) return;
        for (int waited = 0; WaitForSingleObject(process, 20) == WAIT_TIMEOUT && waited < 4500; ++waited) {
            PROCESS_MEMORY_COUNTERS counters = {};
            counters.cb = sizeof counters;
            if (GetProcessMemoryInfo(process, &counters, sizeof counters))
                played.peak = std::max<size_t>(played.peak, counters.PeakWorkingSetSize);
        }
        CloseHandle(process);
    });
    return played;
}

// A hundred times the tests of a small score take no more of the run's memory: a record of each
// call would take some 90 MB more here, and 850 MB of 5,000 staves in 5,000 systems ended the run.
TEST(RunMemoryTest, AScanOfManyTestsTakesNoMoreMemoryThanAFewTests) {
    TempFolder temp;
    PlayedRun few = PlayInFull(temp.Write("few.musicxml", Systems(30, 30)));
    PlayedRun many = PlayInFull(temp.Write("many.musicxml", Systems(300, 300)));
    const std::string &fewOut = few.run.out, &manyOut = many.run.out;
    ASSERT_EQ(0u, few.run.status) << fewOut << few.run.err;
    ASSERT_EQ(0u, many.run.status) << manyOut.substr(0, 300) << many.run.err;
    // From the end to the first measure every staff is tested, then the first staff there.
    EXPECT_NE(std::string::npos, fewOut.find("\nscan: 872 tests, status text restored\n")) << fewOut;
    EXPECT_EQ(0u, manyOut.find("play 1-1 staves 1,2,3,")) << manyOut.substr(0, 300);
    EXPECT_NE(std::string::npos, manyOut.find("\nscan: 89702 tests, status text restored\n"));
    ASSERT_GT(few.peak, 0u);
    EXPECT_LT(many.peak, few.peak + (24u << 20)) << few.peak << " bytes at most for the few, " << many.peak
                                                 << " for the many";
}

// The MIDI file of a play of many staves in many measures is written in the memory of its notes:
// an index of every staff by every measure took 600 MB of 5,000 staves in 5,000 systems.
TEST(RunMemoryTest, TheMidiOfManyStavesInManyMeasuresTakesTheMemoryOfItsNotes) {
    TempFolder temp;
    PlayedRun few = PlayInFull(temp.Write("few.musicxml", Systems(200, 200, true)), {"--midi", temp.Path("few.mid")});
    PlayedRun many = PlayInFull(temp.Write("many.musicxml", Systems(2000, 2000, true)), {"--midi", temp.Path("many.mid")});
    const std::string &fewOut = few.run.out, &manyOut = many.run.out;
    ASSERT_EQ(0u, few.run.status) << fewOut.substr(0, 300) << few.run.err;
    ASSERT_EQ(0u, many.run.status) << manyOut.substr(0, 300) << many.run.err;
    EXPECT_EQ(0u, manyOut.find("play 1-2000 staves 1,2,3,")) << manyOut.substr(0, 300);
    std::string midi = ReadFileBytes(temp.Path("many.mid"));
    EXPECT_EQ(0u, midi.find("MThd")) << midi.size() << " bytes";
    ASSERT_GT(few.peak, 0u);
    EXPECT_LT(many.peak, few.peak + (40u << 20)) << few.peak << " bytes for 200 staves in 200 measures, " << many.peak
                                                 << " for 2,000 in 2,000";
}

}  // namespace
}  // namespace testbed
