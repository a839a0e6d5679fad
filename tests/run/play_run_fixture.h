// Runs of the built host program as a user starts it, and what the run tests share: the sample
// score, the shared scores and the fixture that leaves no stored settings behind.
#pragma once
#include <windows.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/host_runtime.h"
#include "host/run_files.h"
#include "host/stored_settings.h"

namespace testbed {

struct RunResult {
    DWORD status = 0xFFFFFFFF;
    std::string out, err;
};

inline std::string Quote(const std::string& arg) {
    std::string q = "\"";
    for (char c : arg) {
        if (c == '"') q += '\\';
        q += c;
    }
    return q + "\"";
}

inline std::string ReadWhole(const std::string& path) {
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
    fclose(f);
    return text;
}

inline std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "orvo-play-" + name;
}

// Runs the built host program with these arguments (UTF-8, as a Linux shell gives them) in that
// folder (empty: this one); its output goes through files so that neither stream can block the
// other.
inline RunResult RunHost(const std::vector<std::string>& args, const std::function<void(DWORD)>& whileRunning = nullptr,
                  const std::string& folder = "") {
    RunResult result;
    std::string exe = ExeFolder() + "..\\host\\FINALE.EXE";
    std::string command = Quote(exe);
    for (const std::string& a : args) command += " " + Quote(a);
    std::string outPath = TempPath("stdout.txt"), errPath = TempPath("stderr.txt");
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    std::wstring line = WideFromUtf8(command), wideFolder = WideFromUtf8(folder);
    BOOL started = CreateProcessW(WideFromUtf8(exe).c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  folder.empty() ? nullptr : wideFolder.c_str(), &startup, &process);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        result.err = "cannot start " + exe;
        return result;
    }
    if (whileRunning) whileRunning(process.dwProcessId);
    if (WaitForSingleObject(process.hProcess, 90000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        result.err = "the host did not end";
    }
    GetExitCodeProcess(process.hProcess, &result.status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    result.out = ReadWhole(outPath);
    result.err += ReadWhole(errPath);
    return result;
}

inline std::string SampleScore() { return ExeFolder() + "..\\host\\sample-score.musicxml"; }

inline std::string SharedScore(const char* name) { return std::string(ORVO_SHARED_SCORES) + "/" + name; }

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The test's own leftovers go too: the host itself starts each run from no stored settings.
class PlayRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteSettingsKey();
        DeleteKeptSettings();
    }
    void TearDown() override {
        DeleteSettingsKey();
        DeleteKeptSettings();
    }
};

inline void WriteFile(const std::string& path, const std::string& content) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f) << path;
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
}

// A score of one staff and the given number of measures, music in the last one only.
inline std::string ScoreOfMeasures(int measures) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\"><part-list>"
        "<score-part id=\"P1\"><part-name>Solo</part-name></score-part></part-list><part id=\"P1\">";
    for (int m = 1; m <= measures; ++m) {
        xml += "<measure number=\"" + std::to_string(m) + "\">";
        if (m == 1) xml += "<attributes><divisions>1</divisions></attributes>";
        xml += m == measures ? "<note><pitch><step>C</step><octave>4</octave></pitch><duration>4</duration></note>"
                             : "<note><rest/><duration>4</duration></note>";
        xml += "</measure>";
    }
    return xml + "</part></score-partwise>\n";
}

}  // namespace testbed
