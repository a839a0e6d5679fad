// The benchmark: what a Play and an opening of the dialog cost the real plug-in in the stand-in
// host, against a baseline that makes the same host and companion calls directly, and the memory
// after many of them. Prints figures; asserts nothing.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "bench/baseline.h"
#include "bench/bench_cases.h"
#include "host/host_runtime.h"
#include "host/stored_settings.h"

using namespace testbed;

namespace {

struct BenchOptions {
    bool help = false;
    int divisor = 1;   // --quick: a tenth of the repetitions and cycles
    std::string part;  // --part: only this part of the table; empty: all
};

const char kUsage[] =
    "usage: FINALE.EXE [--quick] [--part play|lists|memory|run] [--help]\n"
    "  --quick        a tenth of the repetitions and of the memory cycles, for a fast look\n"
    "  --part play    only the unit costs and the Play rows\n"
    "  --part lists   only the dialog openings and Invert\n"
    "  --part memory  only the memory cycles\n"
    "  --part run     only the run command's wall time, which ./run.sh bench measures from outside\n"
    "  --help         this text\n";

bool ParseOptions(int argc, char** argv, BenchOptions* options) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0) {
            options->help = true;
        } else if (strcmp(argv[i], "--quick") == 0) {
            options->divisor = 10;
        } else if (strcmp(argv[i], "--part") == 0) {
            std::string part = i + 1 < argc ? argv[++i] : "";
            if (part != "play" && part != "lists" && part != "memory" && part != "run") {
                fprintf(stderr, "FINALE.EXE: --part: expected play, lists, memory or run\n");
                return false;
            }
            options->part = part;
        } else {
            fprintf(stderr, "FINALE.EXE: %s: unknown option\n", argv[i]);
            return false;
        }
    }
    return true;
}

int Refuse(const std::string& what) {
    fprintf(stderr, "FINALE.EXE: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Lines end in "\n" alone: the readers are people and scripts on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    BenchOptions options;
    if (!ParseOptions(argc, argv, &options)) return 2;
    if (options.help) {
        fputs(kUsage, stdout);
        return 0;
    }
    // Measured from outside the host, where a user waits for it.
    if (options.part == "run") return 0;
    if (!StartHost()) return Refuse("host window: cannot be created");
    DeleteSettingsKey();
    PluginEntryPoints plugin;
    std::string error;
    if (!StartPlugin(PluginFolder(), &plugin, &error)) return Refuse(error);
    if (!FindOutsideFunctions()) return Refuse("host ordinals or companion functions missing");
    // The log would keep millions of calls; the host's counters count what the table needs.
    Log().recording = false;

    const std::string& part = options.part;
    printf("Times are medians of runs taken in turns with the baseline. Path: dialog = Play button or\n"
           "Invoke on the real dialog.\n");
    PrepareCases(plugin, options.divisor);
    if (!DialogPlays()) return Refuse("Play through the dialog asked the host for nothing; there is nothing to time");
    if (part.empty() || part == "play") {
        PrintUnitCosts();
        PrintPlayCalls();
        printf("\n");
        PrintHeader();
        PlayCases();
    }
    if (part.empty() || part == "lists") {
        if (!part.empty()) printf("\n"), PrintHeader();
        ListCases();
    }
    if (part.empty() || part == "memory") MemoryCases();

    FinishCases();
    StopHost();
    DeleteSettingsKey();
    return 0;
}
