// How the benchmark measures: wall time of the plug-in and the baseline taken in turns, the mean of
// a loop, the process's memory, and the calls one action makes, counted by name.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testbed {

double Seconds();
double Median(std::vector<double> values);

// One side of a comparison: made ready untimed, run timed, tidied untimed.
struct Side {
    std::function<void()> prepare;
    std::function<void()> run;
    std::function<void()> after;
};

struct Timing {
    double plugin;    // median seconds of one run
    double baseline;
};

// The two sides take turns, so that both see the same state of the process.
Timing Compare(int repetitions, const Side& plugin, const Side& baseline);
// Mean microseconds of one call of f(0), f(1), ... f(n - 1).
double MeanMicroseconds(int n, const std::function<void(int)>& f);

struct MemoryReading {
    SIZE_T heapInUse;     // bytes of the process's heaps in blocks handed out
    SIZE_T committed;     // committed private pages
};
MemoryReading ReadMemory();

// Every host, companion and watched system call of one action, by name, in first-seen order. The
// call log records only while the action runs.
typedef std::vector<std::pair<std::string, int>> CallCounts;
CallCounts CountCalls(const std::function<void()>& action);
int CountOf(const CallCounts& counts, const std::string& fn);
// "ord2 12, FTX_ShowControl 3, ..."
std::string CountsText(const CallCounts& counts);

}  // namespace testbed
