// The built host program run as a user runs it, in a process of its own: its arguments as a
// Linux shell gives them, what it prints on each stream and its exit status.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testbed {

struct RunResult {
    DWORD status = 0xFFFFFFFF;
    std::string out, err;
};

// A run while it lasts: its process, and what it has printed on stdout so far.
struct RunningHost {
    DWORD process;
    std::string outPath;
    std::string Printed() const;
};

// Runs build/host/FINALE.EXE with these arguments (UTF-8) in that folder (empty: this one), calls
// `whileRunning` once it has started, and waits at most 90 seconds for it to end. Its output goes
// through files, so that neither stream can block the other.
RunResult RunHost(const std::vector<std::string>& args,
                  const std::function<void(const RunningHost&)>& whileRunning = nullptr,
                  const std::string& folder = "");

// The project's sample score, beside the host program.
std::string SampleScore();

}  // namespace testbed
