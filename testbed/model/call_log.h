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
    // Off: nothing is kept, here or in HostState::statusTexts, so that long benchmark runs and
    // the run program's scans of large scores are not dominated by the record itself. The host's
    // counters go on counting.
    bool recording = true;
    void Add(const char* fn, std::vector<uint32_t> args, const std::string& text = std::string()) {
        if (recording) calls.push_back(Call{fn, std::move(args), text});
    }
};

}  // namespace testbed
