// Prints how long importing the largest score of a folder takes: the first run and the best of
// several, with and without the notes for MIDI, and the memory the process held at its peak.
// Figures to read, not a test.
#include <windows.h>
#include <psapi.h>
#include <stdio.h>

#include <algorithm>
#include <string>

#include "listen/music_timing.h"
#include "open/open_score.h"
#include "score/score_import.h"

namespace {
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}
// What this thread has spent on the processor, in seconds: steadier than the clock on a busy machine.
double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    ULONGLONG total = (static_cast<ULONGLONG>(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
                      (static_cast<ULONGLONG>(user.dwHighDateTime) << 32 | user.dwLowDateTime);
    return static_cast<double>(total) / 1e7;
}
PROCESS_MEMORY_COUNTERS Memory() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: score_import_bench SCORE-FOLDER\n");
        return 2;
    }
    std::string folder = testbed::WindowsPath(argv[1]);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "score_import_bench: %s: no such folder\n", argv[1]);
        return 1;
    }
    std::string largest;
    ULONGLONG largestSize = 0;
    do {
        std::string name = found.cFileName;
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        bool score = lower.size() > 4 && (lower.compare(lower.size() - 4, 4, ".xml") == 0 ||
                                          lower.compare(lower.size() - 4, 4, ".mxl") == 0 ||
                                          (lower.size() > 9 && lower.compare(lower.size() - 9, 9, ".musicxml") == 0));
        ULONGLONG size = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        if (score && size > largestSize) largest = name, largestSize = size;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    if (largest.empty()) {
        fprintf(stderr, "score_import_bench: %s: no score in the folder\n", argv[1]);
        return 1;
    }

    std::string path = folder + "\\" + largest;
    const double mb = 1024.0 * 1024.0;
    PROCESS_MEMORY_COUNTERS before = Memory();
    const int runs = 5;
    for (int withNotes = 0; withNotes <= 1; ++withNotes) {
        double first = 0, best = 1e9, bestCpu = 1e9;
        for (int run = 0; run < runs; ++run) {
            testbed::Document doc;
            testbed::ScoreMusic music;
            std::string error;
            LARGE_INTEGER start, end;
            double cpuStart = ThreadSeconds();
            QueryPerformanceCounter(&start);
            bool ok = withNotes ? testbed::OpenScore(path, testbed::ImportOptions(), &doc, &music, &error)
                               : testbed::ImportScore(path, testbed::ImportOptions(), &doc, nullptr, &error);
            QueryPerformanceCounter(&end);
            bestCpu = std::min(bestCpu, ThreadSeconds() - cpuStart);
            if (!ok) {
                fprintf(stderr, "score_import_bench: %s: %s\n", largest.c_str(), error.c_str());
                return 1;
            }
            double s = Seconds(start, end);
            if (run == 0) first = s;
            best = std::min(best, s);
            if (run == 0 && withNotes == 0)
                printf("%s: %llu bytes, %d staves, %d measures\n", largest.c_str(), largestSize,
                       static_cast<int>(doc.staves.size()), doc.measureCount);
        }
        printf("import%s: first %.1f ms, best of %d %.1f ms (processor time %.1f ms)\n", withNotes ? " with notes" : "",
               first * 1000, runs, best * 1000, bestCpu * 1000);
    }
    PROCESS_MEMORY_COUNTERS after = Memory();
    // Under Wine only the working set keeps a true peak, so that is the figure.
    printf("memory: working set %.1f MB before the first import, peak %.1f MB\n", before.WorkingSetSize / mb,
           after.PeakWorkingSetSize / mb);
    return 0;
}
