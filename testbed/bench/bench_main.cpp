// The benchmark: what a Play and an opening of the dialog cost the real plug-in in the stand-in
// host, against a baseline that makes the same host and companion calls directly, and the memory
// after many of them. Prints figures; asserts nothing.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "bench/baseline.h"
#include "bench/bench_cases.h"
#include "host/host_runtime.h"
#include "host/option_rows.h"
#include "host/stored_settings.h"
#include "run/run_needs.h"

using namespace testbed;

namespace {

struct BenchOptions {
    bool help = false;
    bool quick = false;  // a tenth of the repetitions and cycles
    std::string part;    // only this part of the table; empty: all
};

// The parts of the table, in the order they run; each says so as it starts.
struct BenchPart {
    const char* name;
    const char* what;
};
const BenchPart kParts[] = {
    {"play", "the unit costs and the Play rows"},
    {"lists", "the dialog openings and Invert"},
    {"memory", "the memory cycles"},
    {"import", "the import of a large generated score: its speed and its peak memory against the file"},
    {"run", "the run command's wall time, which ./run.sh bench measures from outside"},
};
// What the bench asks of the run command before it starts (run/run_needs.h): the run command's
// rows, RUNS runs each (testbed/bench/run_command_rows.sh).
const char kRowsNeed[] = "rows";

bool ApplyPart(const std::string& value, const char* name, const char* expected, BenchOptions* o,
               std::string* error) {
    for (const BenchPart& part : kParts)
        if (value == part.name) {
            o->part = value;
            return true;
        }
    return OptionFail(error, name, std::string("expected ") + expected);
}

const OptionRow<BenchOptions> kOptions[] = {
    Flag("--quick", &BenchOptions::quick, "a tenth of the repetitions and of the memory cycles, for a fast look"),
    {"--part", "PART", "play, lists, memory, import or run",
     "only one part of the table: play, lists, memory, import or run", ApplyPart},
    Flag("--help", &BenchOptions::help, "this text"),
};

// The benchmark takes options only.
bool RefusePlain(const std::string& arg, BenchOptions*, std::string* error) {
    return OptionFail(error, arg, "unknown option");
}

std::string PartLines() {
    std::string lines;
    for (const BenchPart& part : kParts) {
        std::string line = std::string("  ") + part.name;
        line.resize(10, ' ');
        lines += line + part.what + "\n";
    }
    return lines;
}

std::string BenchUsage() {
    return "usage: FINALE.EXE [--quick] [--part play|lists|memory|import|run] [--help]\n"
           "Times a Play and an opening of the dialog against a baseline of the same calls, and the memory\n"
           "after many; prints figures and asserts nothing.\n"
           "\n"
           "Options:\n" +
           OptionHelp(kOptions) +
           "\n"
           "Parts:\n" +
           PartLines() +
           "\n"
           "Exit status: 0 done, 1 the benchmark could not run, 2 a usage error.\n";
}

// Whether the part runs, said on its own line as it starts: the parts take minutes.
bool StartPart(const BenchOptions& o, const char* name) {
    if (!o.part.empty() && o.part != name) return false;
    for (const BenchPart& part : kParts)
        if (std::string(name) == part.name) printf("\n== %s: %s\n", part.name, part.what);
    return true;
}

int Refuse(const std::string& what) {
    fprintf(stderr, "FINALE.EXE: %s\n", what.c_str());
    return 1;
}

// The import bench beside this program, in a process of its own, so that the memory it reads is
// the import's alone; 1 when it cannot run.
int ImportPart(bool quick) {
    fflush(stdout);
    std::string exe = ExeFolder() + "score_import_bench.exe";
    std::string line = "\"" + exe + "\" --large" + (quick ? " --quick" : "");
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return Refuse(exe + ": cannot be started");
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return status == 0 ? 0 : Refuse("the import bench failed");
}

}  // namespace

int main(int argc, char** argv) {
    // Lines end in "\n" alone: the readers are people and scripts on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Each line as soon as it is printed: a pipe would hold them back until the end.
    setvbuf(stdout, nullptr, _IONBF, 0);
    BenchOptions options;
    std::string error;
    if (!ParseOptionRows(std::vector<std::string>(argv + 1, argv + argc), kOptions, &options, RefusePlain, &error)) {
        fprintf(stderr, "FINALE.EXE: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        fputs(BenchUsage().c_str(), stdout);
        return 0;
    }
    // The run command's rows are measured from outside the host, where a user waits for it: the
    // run command runs them after this program, as many times each, having checked their score.
    bool rows = options.part.empty() || options.part == "run";
    if (rows && AskFirst({std::string(kRowsNeed) + "\t" + (options.quick ? "3" : "7")})) return kExitAsks;
    if (options.part == "run") return 0;
    if (options.part == "import" && StartPart(options, "import")) return ImportPart(options.quick);
    if (!StartHost()) return Refuse("host window: cannot be created");
    DeleteSettingsKey();
    PluginEntryPoints plugin;
    if (!StartPlugin(PluginFolder(), &plugin, &error)) return Refuse(error);
    if (!FindOutsideFunctions()) return Refuse("host ordinals or companion functions missing");
    // The log would keep millions of calls; the host's counters count what the table needs.
    Log().recording = false;

    printf("Times are medians of runs taken in turns with the baseline. Path: dialog = Play button or\n"
           "Invoke on the real dialog.\n");
    PrepareCases(plugin, options.quick ? 10 : 1);
    if (!DialogPlays()) return Refuse("Play through the dialog asked the host for nothing; there is nothing to time");
    if (StartPart(options, "play")) {
        PrintUnitCosts();
        PrintPlayCalls();
        printf("\n");
        PrintHeader();
        PlayCases();
    }
    if (StartPart(options, "lists")) {
        if (!options.part.empty()) PrintHeader();
        ListCases();
    }
    if (StartPart(options, "memory")) MemoryCases();
    int status = options.part.empty() && StartPart(options, "import") ? ImportPart(options.quick) : 0;

    FinishCases();
    StopHost();
    DeleteSettingsKey();
    return status;
}
