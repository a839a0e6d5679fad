// The child gets its arguments quoted as the C runtime reads them back, and its streams as files
// of a folder of the run's own.
#include "support/host_process.h"

#include "host/host_runtime.h"
#include "score/named_files.h"
#include "support/test_files.h"

namespace testbed {

namespace {

// Runs the host program as a child process and collects its exit status and both streams. RunHost
// joins the quoted arguments into one command line, gives the child two inheritable files as its
// output, lets the caller act while it runs, then waits and reads the files. Quote wraps each
// argument in quotes and puts a backslash before an inner one, so a"b is passed as "a\"b". Printed
// can look into the stdout file before the child has ended.
std::string Quote(const std::string& arg) {
    std::string q = "\"";
    for (char c : arg) {
        if (c == '"') q += '\\';
        q += c;
    }
    return q + "\"";
}

HANDLE InheritedOutput(const std::string& path) {
    // A child receives only handles marked inheritable, and CreateProcessW must also be told to
    // inherit them.
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
}

}  // namespace

// The child still writes the file, so it is opened sharing the writing, which a reader of whole
// files does not allow.
std::string RunningHost::Printed() const {
    std::string text;
    HANDLE file = CreateFileA(outPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

RunResult RunHost(const std::vector<std::string>& args, const std::function<void(const RunningHost&)>& whileRunning,
                  const std::string& folder) {
    // The status keeps its initial 0xFFFFFFFF when the program cannot be started.
    RunResult result;
    TempFolder streams;
    std::string exe = ExeFolder() + "..\\host\\FINALE.EXE";
    std::string command = Quote(exe);
    for (const std::string& a : args) command += " " + Quote(a);
    RunningHost running = {0, streams.Path("stdout.txt")};
    HANDLE out = InheritedOutput(running.outPath), err = InheritedOutput(streams.Path("stderr.txt"));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command line, so it gets a buffer of its own and not a
    // constant.
    std::wstring line = WideFromUtf8(command), wideFolder = WideFromUtf8(folder);
    BOOL started = CreateProcessW(WideFromUtf8(exe).c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  folder.empty() ? nullptr : wideFolder.c_str(), &startup, &process);
    // The child has its own copies by now. Ours must be closed, or the whole-file reads at the end
    // would meet a file still open for writing. Closing before the check of `started` covers the
    // failed start too.
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        result.err = "cannot start " + exe;
        return result;
    }
    running.process = process.dwProcessId;
    // This runs on the calling thread before the wait begins, so its time does not count towards
    // the 90 seconds.
    if (whileRunning) whileRunning(running);
    if (WaitForSingleObject(process.hProcess, 90000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        result.err = "the host did not end";
    }
    GetExitCodeProcess(process.hProcess, &result.status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    result.out = ReadFileBytes(running.outPath);
    // Appended, so that the message about a timeout stays in front of what the child printed.
    result.err += ReadFileBytes(streams.Path("stderr.txt"));
    return result;
}

std::string SampleScore() { return ExeFolder() + "..\\host\\sample-score.musicxml"; }

}  // namespace testbed
