// How fast the import reads a score and how much memory it takes. With a folder: the largest score
// in it, the first import and the best of several, with and without the notes for MIDI. With
// --large: a score of 64 MB of its own making, as an exporter writes one, and each step of the
// import in a process of its own, so that each peak of memory is that step's alone: the file read,
// the XML reader with nothing read from it, the document, and the document with its music in time.
// Figures to read, not a test.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <psapi.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listen/music_timing.h"
#include "model/limits.h"
#include "open/open_score.h"
#include "score/named_files.h"
#include "score/score_import.h"

namespace testbed {
namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}
LARGE_INTEGER Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}
// What this thread has spent on the processor, in seconds: steadier than the clock on a busy machine.
double ThreadSeconds() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    ULONGLONG total = (static_cast<ULONGLONG>(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
                      (static_cast<ULONGLONG>(user.dwHighDateTime) << 32 | user.dwLowDateTime);
    return static_cast<double>(total) / 1e7;
}
// Under Wine only the working set keeps a true peak, so that is the figure.
PROCESS_MEMORY_COUNTERS Memory() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}
const double kMB = 1024.0 * 1024.0;

// ---- the largest score of a folder ------------------------------------------------------------

bool IsScoreName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    auto Ends = [&](const char* suffix) {
        size_t n = strlen(suffix);
        return name.size() > n && name.compare(name.size() - n, n, suffix) == 0;
    };
    return Ends(".xml") || Ends(".mxl") || Ends(".musicxml");
}

// The largest score's name in the folder and its size; empty when there is none.
std::string LargestScore(const std::string& folder, ULONGLONG* size) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    std::string largest;
    *size = 0;
    if (search == INVALID_HANDLE_VALUE) return largest;
    do {
        ULONGLONG bytes = (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        if (IsScoreName(found.cFileName) && bytes > *size) largest = found.cFileName, *size = bytes;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return largest;
}

int LargestOfFolder(const char* given) {
    std::string folder = WindowsPath(given);
    ULONGLONG size = 0;
    std::string largest = LargestScore(folder, &size);
    if (largest.empty()) {
        fprintf(stderr, "score_import_bench: %s: no score in the folder\n", given);
        return 1;
    }
    std::string path = folder + "\\" + largest;
    PROCESS_MEMORY_COUNTERS before = Memory();
    const int runs = 5;
    for (int withNotes = 0; withNotes <= 1; ++withNotes) {
        double first = 0, best = 1e9, bestCpu = 1e9;
        for (int run = 0; run < runs; ++run) {
            Document doc;
            ScoreMusic music;
            std::string error;
            double cpuStart = ThreadSeconds();
            LARGE_INTEGER start = Now();
            bool ok = withNotes ? OpenScore(path, ImportOptions(), &doc, &music, &error)
                                : ImportScore(path, ImportOptions(), &doc, nullptr, &error);
            double s = Seconds(start, Now());
            bestCpu = std::min(bestCpu, ThreadSeconds() - cpuStart);
            if (!ok) {
                fprintf(stderr, "score_import_bench: %s: %s\n", largest.c_str(), error.c_str());
                return 1;
            }
            if (run == 0) first = s;
            best = std::min(best, s);
            if (run == 0 && withNotes == 0)
                printf("%s: %llu bytes, %d staves, %d measures\n", largest.c_str(), size,
                       static_cast<int>(doc.staves.size()), doc.measureCount);
        }
        printf("import%s: first %.1f ms, best of %d %.1f ms (processor time %.1f ms)\n", withNotes ? " with notes" : "",
               first * 1000, runs, best * 1000, bestCpu * 1000);
    }
    printf("memory: working set %.1f MB before the first import, peak %.1f MB\n", before.WorkingSetSize / kMB,
           Memory().PeakWorkingSetSize / kMB);
    return 0;
}


// ---- a large score of the bench's own ------------------------------------------------------------

// The parts of an orchestral score, the piano on two staves, each as an exporter writes it.
const struct {
    const char* name;
    int program;  // General MIDI, from 1
    int staves;
    int octave;   // where its line runs
} kParts[] = {{"Flute", 74, 1, 5}, {"Oboe", 69, 1, 5}, {"Clarinet in Bb", 72, 1, 4}, {"Bassoon", 71, 1, 3},
              {"Horn in F", 61, 1, 4}, {"Trumpet in Bb", 57, 1, 4}, {"Piano", 1, 2, 4}, {"Violin I", 41, 1, 5},
              {"Violin II", 41, 1, 4}, {"Viola", 42, 1, 4}, {"Violoncello", 43, 1, 3}, {"Contrabass", 44, 1, 2}};
const char kLetters[] = "CDEFGAB";

void AddPartList(std::string& xml) {
    xml += "\t<part-list>\n";
    for (size_t p = 0; p < sizeof kParts / sizeof kParts[0]; ++p) {
        std::string id = "P" + std::to_string(p + 1);
        xml += "\t\t<score-part id=\"" + id + "\">\n\t\t\t<part-name>" + kParts[p].name + "</part-name>\n" +
               "\t\t\t<score-instrument id=\"" + id + "-I1\">\n\t\t\t\t<instrument-name>" + kParts[p].name +
               "</instrument-name>\n\t\t\t</score-instrument>\n\t\t\t<midi-instrument id=\"" + id + "-I1\">\n" +
               "\t\t\t\t<midi-channel>" + std::to_string(p % 15 + 1) + "</midi-channel>\n\t\t\t\t<midi-program>" +
               std::to_string(kParts[p].program) + "</midi-program>\n\t\t\t\t<volume>80</volume>\n" +
               "\t\t\t\t<pan>0</pan>\n\t\t\t</midi-instrument>\n\t\t</score-part>\n";
    }
    xml += "\t</part-list>\n";
}

// An eighth note of a running line, its place in the measure `k`, beamed in fours.
void AddNote(std::string& xml, int measure, int k, int octave, int staff, bool chord) {
    int degree = (measure * 3 + k * (chord ? 2 : 1) + (chord ? 2 : 0)) % 7;
    xml += std::string("\t\t\t<note default-x=\"") + std::to_string(80 + 30 * k) + "\" default-y=\"-" +
           std::to_string(5 * degree) + "\">\n" + (chord ? "\t\t\t\t<chord/>\n" : "") + "\t\t\t\t<pitch>\n" +
           "\t\t\t\t\t<step>" + kLetters[degree] + "</step>\n" + (degree == 3 ? "\t\t\t\t\t<alter>1</alter>\n" : "") +
           "\t\t\t\t\t<octave>" + std::to_string(octave) + "</octave>\n\t\t\t\t</pitch>\n" +
           "\t\t\t\t<duration>1</duration>\n\t\t\t\t<voice>" + std::to_string(staff == 1 ? 1 : 5) + "</voice>\n" +
           "\t\t\t\t<type>eighth</type>\n\t\t\t\t<stem>" + (degree > 3 ? "down" : "up") + "</stem>\n" +
           (staff > 1 || chord ? "\t\t\t\t<staff>" + std::to_string(staff) + "</staff>\n" : "");
    if (!chord) xml += std::string("\t\t\t\t<beam number=\"1\">") + (k % 4 == 0 ? "begin" : k % 4 == 3 ? "end" : "continue") +
                       "</beam>\n";
    if (!chord && k % 4 == 0) xml += "\t\t\t\t<notations>\n\t\t\t\t\t<slur type=\"start\" number=\"1\"/>\n\t\t\t\t</notations>\n";
    if (!chord && k % 4 == 3) xml += "\t\t\t\t<notations>\n\t\t\t\t\t<slur type=\"stop\" number=\"1\"/>\n\t\t\t\t</notations>\n";
    xml += "\t\t\t</note>\n";
}

void AddMeasure(std::string& xml, size_t part, int measure) {
    xml += "\t\t<measure number=\"" + std::to_string(measure) + "\" width=\"240\">\n";
    if (measure == 1)
        xml += "\t\t\t<attributes>\n\t\t\t\t<divisions>2</divisions>\n\t\t\t\t<key>\n\t\t\t\t\t<fifths>1</fifths>\n"
               "\t\t\t\t</key>\n\t\t\t\t<time>\n\t\t\t\t\t<beats>4</beats>\n\t\t\t\t\t<beat-type>4</beat-type>\n"
               "\t\t\t\t</time>\n" + std::string(kParts[part].staves > 1 ? "\t\t\t\t<staves>2</staves>\n" : "") +
               "\t\t\t</attributes>\n";
    if (measure % 8 == 1)
        xml += "\t\t\t<direction placement=\"below\">\n\t\t\t\t<direction-type>\n\t\t\t\t\t<dynamics default-y=\"-80\">\n"
               "\t\t\t\t\t\t<" + std::string(measure % 16 == 1 ? "p" : "mf") + "/>\n\t\t\t\t\t</dynamics>\n"
               "\t\t\t\t</direction-type>\n\t\t\t\t<staff>1</staff>\n\t\t\t</direction>\n";
    for (int staff = 1; staff <= kParts[part].staves; ++staff) {
        if (staff > 1) xml += "\t\t\t<backup>\n\t\t\t\t<duration>8</duration>\n\t\t\t</backup>\n";
        for (int k = 0; k < 8; ++k) {
            AddNote(xml, measure, k, kParts[part].octave - (staff - 1) * 2, staff, false);
            if (staff > 1 && k % 2 == 0) AddNote(xml, measure, k, kParts[part].octave - 2, staff, true);
        }
    }
    xml += "\t\t</measure>\n";
}

// A score of about `bytes`, its measures as many as make it so.
std::string LargeScore(size_t bytes, int* measures) {
    std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE score-partwise PUBLIC "
                       "\"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">\n"
                       "<score-partwise version=\"3.1\">\n\t<work>\n\t\t<work-title>The Bench</work-title>\n\t</work>\n";
    AddPartList(head);
    std::string one;
    for (size_t p = 0; p < sizeof kParts / sizeof kParts[0]; ++p) AddMeasure(one, p, 2);
    *measures = std::max<int>(1, static_cast<int>(bytes / one.size()));
    std::string xml;
    xml.reserve(bytes + bytes / 8);
    xml += head;
    for (size_t p = 0; p < sizeof kParts / sizeof kParts[0]; ++p) {
        xml += "\t<part id=\"P" + std::to_string(p + 1) + "\">\n";
        for (int m = 1; m <= *measures; ++m) AddMeasure(xml, p, m);
        xml += "\t</part>\n";
    }
    return xml + "</score-partwise>\n";
}

// ---- each step of the import in a process of its own --------------------------------------------

struct Step {
    const char* name;  // as the command line gives it
    const char* what;  // as the table says it
};
const Step kSteps[] = {
    {"file", "the file read"},
    {"reader", "the XML reader, handed no text"},
    {"text", "the XML reader, handed the text read"},
    {"document", "the document"},
    {"music", "the document and its music in time"},
};

// What one step took, as its process tells it.
struct StepFigures {
    double seconds = 0;
    double peak = 0;  // bytes at the most, over what the process held before the step
};

bool RunStep(const char* step, const std::string& path, StepFigures* figures) {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string line = std::string("\"") + exe + "\" --step " + step + " \"" + path + "\"", out = path + ".step";
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE file = CreateFileA(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(exe, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(file);
    if (!started) return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    std::string said = ReadFileBytes(out);
    DeleteFileA(out.c_str());
    return status == 0 && sscanf(said.c_str(), "%lf %lf", &figures->seconds, &figures->peak) == 2;
}

void PrintStep(const Step& step, const StepFigures& f, double fileBytes) {
    char rate[16] = "";
    if (std::string(step.name) != "file") snprintf(rate, sizeof rate, "%.1f", fileBytes / kMB / f.seconds);
    printf("  %-38s %7.2f s %7s %8.1f MB %7.2f\n", step.what, f.seconds, rate, f.peak / kMB, f.peak / fileBytes);
}

// One step, timed, with the memory it took at its peak: "SECONDS BYTES" on standard output.
int MeasureImportStep(const std::string& step, const std::string& path) {
    PROCESS_MEMORY_COUNTERS start = Memory();
    std::vector<uint8_t> bytes;
    Document doc;
    ScoreMusic music;
    std::string error;
    LARGE_INTEGER from = Now();
    bool walk = step == "reader" || step == "text";
    bool ok = step == "file" || walk ? ReadScoreFile(path, kMostXmlBytes, &bytes, &error) : true;
    if (ok && walk) ok = WalkScoreXml(bytes, step == "text", &error);
    if (step == "document") ok = ImportScore(path, ImportOptions(), &doc, nullptr, &error);
    if (step == "music") ok = OpenScore(path, ImportOptions(), &doc, &music, &error);
    double seconds = Seconds(from, Now());
    if (!ok) {
        fprintf(stderr, "score_import_bench: %s: %s\n", step.c_str(), error.c_str());
        return 1;
    }
    printf("%.4f %.0f\n", seconds, static_cast<double>(Memory().PeakWorkingSetSize - start.WorkingSetSize));
    return 0;
}

// The import of a large score of the bench's own making, step by step: each step's time is the best
// of its runs, its memory what the last run took.
int LargeScoreBench(bool quick) {
    int measures = 0;
    std::string xml = LargeScore(quick ? 16u << 20 : 64u << 20, &measures);
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + "orvo-import-bench.musicxml";
    double fileBytes = static_cast<double>(xml.size());
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    bool wrote = file != INVALID_HANDLE_VALUE && WriteFile(file, xml.data(), static_cast<DWORD>(xml.size()), &written, nullptr) &&
                 written == xml.size();
    CloseHandle(file);
    std::string().swap(xml);
    if (!wrote) {
        fprintf(stderr, "score_import_bench: %s: cannot be written\n", path.c_str());
        return 1;
    }
    printf("The import of a generated score of %.1f MB (%d parts, %d measures, eighth notes and chords), each step\n"
           "in a process of its own; time %s, memory the peak working set over what the process\n"
           "held before the step, and that against the file:\n",
           fileBytes / kMB, static_cast<int>(sizeof kParts / sizeof kParts[0]), measures,
           quick ? "of one run" : "the best of 3 runs");
    printf("  %-38s %9s %7s %11s %7s\n", "", "time", "MB/s", "peak", "x file");
    int status = 0;
    for (const Step& step : kSteps) {
        StepFigures best, run;
        for (int k = 0; k < (quick ? 1 : 3) && status == 0; ++k) {
            if (!RunStep(step.name, path, &run)) status = 1;
            if (k == 0 || run.seconds < best.seconds) best.seconds = run.seconds;
            best.peak = run.peak;
        }
        if (status == 0) PrintStep(step, best, fileBytes);
    }
    DeleteFileA(path.c_str());
    return status;
}

}  // namespace
}  // namespace testbed

int main(int argc, char** argv) {
    // Lines end in "\n" alone: the readers are people and scripts on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    std::string first = argc > 1 ? argv[1] : "";
    if (argc == 4 && first == "--step") return testbed::MeasureImportStep(argv[2], argv[3]);
    if ((argc == 2 || argc == 3) && first == "--large")
        return testbed::LargeScoreBench(argc == 3 && std::string(argv[2]) == "--quick");
    if (argc == 2 && first.compare(0, 2, "--") != 0) return testbed::LargestOfFolder(argv[1]);
    fprintf(stderr, "usage: score_import_bench SCORE-FOLDER | --large [--quick]\n");
    return 2;
}
