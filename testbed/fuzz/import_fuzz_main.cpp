// The import fuzzer: seeded mutants of small and real scores imported one after another in this
// one process, each of which must end in a document that holds together or in one clear line.
//   import_fuzz.exe COUNT [SEED] [--only INDEX] [--save FOLDER] [--scores FOLDER] [--trace]
// A mutant that crashes, hangs, throws, takes more memory than the limits allow or comes out as
// a broken document prints its index and seed; --only INDEX with the same SEED makes it alone.
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "model/limits.h"
#include "fuzz/import_mutants.h"
#include "open/open_score.h"

using namespace testbed;

namespace {

const DWORD kMutantTimeLimitMs = 30000;
// One import may hold the file, its entities written out and the reader's own copy of it, and
// the document.
const SIZE_T kMostImportMemory = 3 * kMostXmlBytes + kMostDocumentBytes;

struct FuzzOptions {
    long count = 0;
    uint64_t seed = 1;
    long only = -1;          // the one mutant to make; -1 all of them
    std::string saveFolder;  // each mutant written there too; "" none
    bool trace = false;  // each mutant's index and what it is on stderr before it is imported, and how it ended
    std::string scoresFolder = ORVO_SHARED_SCORES;
};

// Where the run is, for the report of a failure from any thread.
struct FuzzRecords {
    FuzzOptions options;
    volatile long index = -1;     // of the mutant being made or imported
    volatile LONG startedAt = 0;  // its import's start, made odd; 0 between mutants
    uint64_t mutantSeed = 0;
    std::string how;              // what is being done: making it, or what the mutant is
};
FuzzRecords gFuzz;

[[noreturn]] void Fail(const std::string& what) {
    fprintf(stderr, "import fuzz: mutant %ld of seed %llu (%s; mutant seed %llu): %s\n", gFuzz.index,
            static_cast<unsigned long long>(gFuzz.options.seed), gFuzz.how.c_str(),
            static_cast<unsigned long long>(gFuzz.mutantSeed), what.c_str());
    fprintf(stderr, "  replay: ./run.sh fuzz-import 1 %llu --only %ld\n", static_cast<unsigned long long>(gFuzz.options.seed),
            gFuzz.index);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 1);
    for (;;) Sleep(1000);
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
    char code[48];
    sprintf(code, "crash (exception 0x%08lX)", info->ExceptionRecord->ExceptionCode);
    Fail(code);
}

DWORD WINAPI Watchdog(void*) {
    for (;;) {
        Sleep(500);
        LONG started = gFuzz.startedAt;
        // Signed, as the start is made odd to tell it from "between mutants" and may lie ahead.
        LONG elapsed = static_cast<LONG>(GetTickCount() - static_cast<DWORD>(started));
        if (started != 0 && elapsed > static_cast<LONG>(kMutantTimeLimitMs))
            Fail("hang (no end in " + std::to_string(kMutantTimeLimitMs / 1000) + " s)");
    }
}

// Each mutant's seed comes from the run's and its index alone, so that any one can be made again.
uint64_t MutantSeed(uint64_t seed, long index) {
    Random random(seed * 0x100000001B3ull + static_cast<uint64_t>(index));
    return random.Next();
}

bool ParseArguments(int argc, char** argv, FuzzOptions* o) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool valued = a == "--only" || a == "--save" || a == "--scores";
        if (valued && i + 1 >= argc) return false;
        if (a == "--only") o->only = atol(argv[++i]);
        else if (a == "--save") o->saveFolder = argv[++i];
        else if (a == "--scores") o->scoresFolder = WindowsPath(argv[++i]);
        else if (a == "--trace") o->trace = true;
        else if (a.compare(0, 2, "--") == 0) return false;
        else positional.push_back(a);
    }
    if (positional.empty() || positional.size() > 2) return false;
    char* end = nullptr;
    o->count = strtol(positional[0].c_str(), &end, 10);
    if (*end || o->count < 1) return false;
    if (positional.size() == 2) {
        o->seed = strtoull(positional[1].c_str(), &end, 10);
        if (*end) return false;
    }
    return true;
}

// What every document the import hands out must hold to, for the plug-in to read it safely.
std::string Broken(const Document& doc, const ScoreMusic& music) {
    int staves = static_cast<int>(doc.staves.size());
    if (staves < 1 || staves > kMostStaves) return "staves";
    for (int s = 0; s < staves; ++s)
        if (doc.staves[s].number != s + 1) return "staff numbers";
    auto score = doc.iuLists.find(kScoreIUList);
    if (score == doc.iuLists.end() || static_cast<int>(score->second.size()) != staves) return "the score's list";
    if (doc.measureCount < 1) return "measures";
    if (doc.systems.empty() || doc.systems.front().firstMeasure != 1 || doc.systems.back().lastMeasure != doc.measureCount)
        return "systems";
    for (size_t k = 0; k < doc.systems.size(); ++k) {
        const StaffSystem& system = doc.systems[k];
        if (system.firstMeasure > system.lastMeasure || (k > 0 && doc.systems[k - 1].lastMeasure + 1 != system.firstMeasure))
            return "system " + std::to_string(k + 1);
        auto list = doc.iuLists.find(system.iuList);
        if (list == doc.iuLists.end() || static_cast<int>(list->second.size()) != staves) return "a system's list";
    }
    if (doc.pages.empty() || doc.pages.front().firstSystem != 1 ||
        doc.pages.back().lastSystem != static_cast<int16_t>(doc.systems.size()))
        return "pages";
    for (const auto& group : doc.groups)
        if (group.second.firstStaff < 1 || group.second.firstStaff > group.second.lastStaff ||
            group.second.lastStaff > staves)
            return "group " + std::to_string(group.first.second);
    for (const auto& entry : doc.music)
        if (std::get<0>(entry) < 1 || std::get<0>(entry) > staves || std::get<1>(entry) < 1 ||
            std::get<1>(entry) > doc.measureCount || std::get<2>(entry) < 0 || std::get<2>(entry) > 3)
            return "music";
    if (static_cast<int>(music.staves.size()) != staves) return "the music's staves";
    if (music.measureStart.size() != static_cast<size_t>(doc.measureCount) + 1 ||
        !std::is_sorted(music.measureStart.begin(), music.measureStart.end()) || music.measureStart.front() != 0)
        return "measure starts";
    for (const StaffMusic& staff : music.staves)
        for (size_t n = 0; n < staff.notes.size(); ++n) {
            const ScoreNote& note = staff.notes[n];
            if (note.measure < 1 || note.measure > doc.measureCount || note.onset < 0 || note.duration < 0 ||
                note.pitch > 127 || note.layer < 0 || note.layer > 3 || (n > 0 && staff.notes[n - 1].onset > note.onset))
                return "notes";
        }
    return "";
}

// One line a person can act on: not empty, not long, nothing unprintable.
bool Clear(const std::string& error) {
    if (error.empty() || error.size() > 400) return false;
    for (char c : error)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

// The kind of an error, without its numbers and the names it quotes, for the counts.
std::string Kind(const std::string& error) {
    std::string kind;
    char quote = 0;
    for (size_t i = 0; i < error.size() && kind.size() < 110; ++i) {
        char c = error[i];
        if (quote) {
            if (c == quote) kind += c, quote = 0;
            continue;
        }
        bool opens = c == '"' || c == '<' || (c == '\'' && (i == 0 || error[i - 1] == ' ' || error[i - 1] == '('));
        if (opens) {
            kind += c;
            quote = c == '<' ? '>' : c;
        } else if (c >= '0' && c <= '9') {
            if (kind.empty() || kind.back() != 'N') kind += 'N';
        } else {
            kind += c;
        }
    }
    // The reader's own reasons keep their first words only; the rest quotes the file.
    size_t reason = kind.find("column N: ");
    if (reason != std::string::npos) {
        reason += 10;
        size_t end = kind.find_first_of(":!", reason);
        if (end == std::string::npos || end > reason + 45) end = kind.rfind(' ', reason + 45);
        if (end != std::string::npos && end > reason) kind.resize(end);
    }
    return kind;
}

SIZE_T PeakMemory() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

void Save(const std::string& folder, long index, const Mutant& mutant) {
    std::string path = folder + "\\" + std::to_string(index) + "-" + mutant.name;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
        WriteFile(file, mutant.bytes.data(), static_cast<DWORD>(mutant.bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    if (written != mutant.bytes.size()) fprintf(stderr, "import fuzz: %s: cannot be written\n", path.c_str());
}

// What the mutants ended in: documents, and clear errors by their kind.
struct Tally {
    long documents = 0;
    std::map<std::string, long> errors;
};

// The mutant of index i imported, and what it ended in checked and counted.
void ImportOne(const MutantMaker& maker, long i, SIZE_T baseline, Tally* tally) {
    const FuzzOptions& o = gFuzz.options;
    gFuzz.index = i;
    gFuzz.mutantSeed = MutantSeed(o.seed, i);
    gFuzz.how = "making it";
    Mutant mutant = maker.Make(gFuzz.mutantSeed);
    gFuzz.how = mutant.how;
    if (!o.saveFolder.empty()) Save(o.saveFolder, i, mutant);
    if (o.trace) fprintf(stderr, "mutant %ld: %s\n", i, mutant.how.c_str());
    ImportOptions options;
    static const int systemLengths[] = {0, 0, 0, 1, 4, 32767};
    options.systemMeasures = systemLengths[gFuzz.mutantSeed % 6];
    Document doc;
    ScoreMusic music;
    std::string error;
    bool opened = false;
    gFuzz.startedAt = static_cast<LONG>(GetTickCount() | 1);
    try {
        opened = OpenScore(std::vector<uint8_t>(mutant.bytes.begin(), mutant.bytes.end()), mutant.name,
                           options, &doc, &music, &error);
    } catch (const std::exception& e) {
        Fail(std::string("the import threw ") + e.what());
    }
    gFuzz.startedAt = 0;
    if (o.trace) fprintf(stderr, "  %s\n", opened ? "a document" : error.c_str());
    if (PeakMemory() > baseline + kMostImportMemory)
        Fail("took " + std::to_string((PeakMemory() - baseline) >> 20) + " MB, more than the " +
             std::to_string(kMostImportMemory >> 20) + " MB the limits allow");
    // A crash that takes the process before OnCrash can speak leaves this much behind.
    if ((i + 1) % 1000 == 0) {
        printf("import fuzz: %ld mutants so far\n", i + 1);
        fflush(stdout);
    }
    if (opened) {
        std::string broken = Broken(doc, music);
        if (!broken.empty()) Fail("the document it made is broken (" + broken + ")");
        ++tally->documents;
    } else {
        if (!Clear(error)) Fail("the error is no clear line: \"" + error.substr(0, 400) + "\"");
        ++tally->errors[Kind(error)];
    }
}

// The documents, then the kinds of error, most common first.
void PrintTally(const Tally& tally) {
    printf("%8ld documents\n", tally.documents);
    std::vector<std::pair<long, std::string>> byCount;
    for (const auto& e : tally.errors) byCount.push_back({e.second, e.first});
    std::sort(byCount.rbegin(), byCount.rend());
    long errorCount = 0;
    for (const auto& e : byCount) errorCount += e.first;
    printf("%8ld clear errors, of %u kinds:\n", errorCount, static_cast<unsigned>(byCount.size()));
    for (const auto& e : byCount) printf("%8ld   %s\n", e.first, e.second.c_str());
    printf("nothing else: every mutant ended in a document or one clear error\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (!ParseArguments(argc, argv, &gFuzz.options)) {
        fprintf(stderr, "usage: import_fuzz COUNT [SEED] [--only INDEX] [--save FOLDER] [--scores FOLDER] [--trace]\n");
        return 2;
    }
    const FuzzOptions& o = gFuzz.options;
    SetUnhandledExceptionFilter(OnCrash);
    std::set_terminate([] { Fail("the fuzzer ended abnormally (an exception or abort)"); });
    CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);

    MutantMaker maker(o.scoresFolder);
    SIZE_T baseline = PeakMemory();
    long first = o.only >= 0 ? o.only : 0, end = o.only >= 0 ? o.only + 1 : o.count;
    Tally tally;
    DWORD started = GetTickCount();
    for (long i = first; i < end; ++i) ImportOne(maker, i, baseline, &tally);
    double seconds = (GetTickCount() - started) / 1000.0;
    printf("import fuzz: %ld mutants of seed %llu from %u bases in %.1f s, peak memory %.0f MB over the start\n",
           end - first, static_cast<unsigned long long>(o.seed), static_cast<unsigned>(maker.BaseCount()), seconds,
           (PeakMemory() - baseline) / 1048576.0);
    PrintTally(tally);
    return 0;
}
