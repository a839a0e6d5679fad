// Prints what writing the MIDI file of a play of very many strikes costs: a whole note of
// 4,000,000 quarters with a trill, and with a tremolo of eight marks (the hostile scores of 743
// bytes), each written to a temporary file: the time, the file's size and the memory the process
// held at its peak, beside what it held before. Figures to read, not a test.
#include <windows.h>
#include <psapi.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "listen/midi_file.h"
#include "listen/music_timing.h"
#include "open/open_score.h"

namespace {

std::string LongNote(const char* ornament) {
    return std::string("<?xml version=\"1.0\"?><score-partwise><part-list><score-part id=\"P1\"><part-name>Piano"
                       "</part-name></score-part></part-list><part id=\"P1\"><measure number=\"1\"><attributes>"
                       "<divisions>1</divisions></attributes><note><pitch><step>C</step><octave>4</octave></pitch>"
                       "<duration>4000000</duration><type>whole</type><notations><ornaments>") +
           ornament + "</ornaments></notations></note></measure></part></score-partwise>";
}

size_t PeakBytes() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    // Under Wine only the working set keeps a true peak.
    return counters.PeakWorkingSetSize;
}

}  // namespace

int main() {
    const struct {
        const char* name;
        const char* ornament;
    } cases[] = {{"trill", "<trill-mark/>"}, {"tremolo of 8 marks", "<tremolo type=\"single\">8</tremolo>"}};
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + "play_strikes_bench.mid";
    const double mb = 1024.0 * 1024.0;
    for (const auto& c : cases) {
        std::string xml = LongNote(c.ornament), error;
        testbed::Document doc;
        testbed::ScoreMusic music;
        if (!testbed::OpenScore(std::vector<uint8_t>(xml.begin(), xml.end()), "long.musicxml",
                                testbed::ImportOptions(), &doc, &music, &error)) {
            fprintf(stderr, "play_strikes_bench: %s\n", error.c_str());
            return 1;
        }
        size_t before = PeakBytes();
        LARGE_INTEGER start, end, frequency;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        bool written = testbed::WritePlayMidi(music, testbed::PlayOf(1, 1, {1}), testbed::MidiOptions(), path, &error);
        QueryPerformanceCounter(&end);
        if (!written) {
            fprintf(stderr, "play_strikes_bench: %s: %s\n", c.name, error.c_str());
            return 1;
        }
        WIN32_FILE_ATTRIBUTE_DATA data;
        GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
        double bytes = static_cast<double>((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
        printf("a whole note of 4,000,000 quarters with a %s: %.1f s, %.1f MB of MIDI, peak memory %.1f MB (%.1f MB before)\n",
               c.name, static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart, bytes / mb,
               PeakBytes() / mb, before / mb);
        DeleteFileA(path.c_str());
    }
    return 0;
}
