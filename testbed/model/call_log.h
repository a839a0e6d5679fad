// Every call the plug-in makes of the host, the companion and the watched system functions, in
// order, as the stand-ins record it for the tests and the benchmark.
#pragma once
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace testbed {

// ---- the call log ------------------------------------------------------------------------------
struct Call {
    std::string fn;              // "ord57", "FTX_ShowControl", "MessageBoxA", ...
    std::vector<uint32_t> args;  // the argument cells as they arrived
    std::string text;            // a text argument, when the call carries one
};

struct CallLog {
    std::vector<Call> calls;
    // Off: nothing is kept, here or in HostState::statusTexts, so that long benchmark runs are
    // not dominated by the record itself. The host's counters go on counting.
    bool recording = true;
    // Told of every call, also while nothing is kept: a reader that wants a few facts of a run the
    // plug-in makes millions of calls in need not keep them all.
    void (*watch)(const Call& call) = nullptr;
    void Add(const char* fn, std::vector<uint32_t> args, const std::string& text = std::string()) {
        if (!recording && !watch) return;
        Call call{fn, std::move(args), text};
        if (watch) watch(call);
        if (recording) calls.push_back(std::move(call));
    }
};

}  // namespace testbed
