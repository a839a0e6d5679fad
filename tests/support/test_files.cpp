// The test folders live in the build on Wine's drive Z:, the Linux root, so that each has a Linux
// name too. They are reached through the wide file functions, which name exactly the file meant
// (score/named_files.h), so that a name Windows would read otherwise is written and removed too.
#include "support/test_files.h"

#include <windows.h>

#include <algorithm>

#include "host/host_runtime.h"
#include "run/run_files.h"
#include "score/named_files.h"

namespace testbed {

std::string ScoresFolder() { return ORVO_SCORES_DIR; }
std::string ScorePath(const std::string& name) { return ScoresFolder() + "/" + name; }

bool ScoresPresent() {
    DWORD attributes = GetFileAttributesA(WindowsPath(ScoresFolder()).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// Removes the folder and everything under it, each entry by its Linux name.
void RemoveTree(const std::string& windowsFolder) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(WideFromUtf8("\\\\?\\" + windowsFolder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = Utf8FromWide(entry.cFileName);
            if (name == "." || name == "..") continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(windowsFolder + "\\" + name);
            else DeleteFileW(WidePath(testbed::LinuxPath(windowsFolder) + "/" + name).c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(WidePath(testbed::LinuxPath(windowsFolder)).c_str());
}

}  // namespace

TempFolder::TempFolder() {
    std::string base = ExeFolder() + "temp";
    CreateDirectoryA(base.c_str(), nullptr);
    // A folder no other test has, in this process or a run before it.
    std::string prefix = base + "\\" + std::to_string(GetCurrentProcessId()) + "-";
    for (int n = 0; folder_.empty(); ++n)
        if (CreateDirectoryA((prefix + std::to_string(n)).c_str(), nullptr)) folder_ = prefix + std::to_string(n);
}

TempFolder::~TempFolder() { RemoveTree(folder_); }

std::string TempFolder::LinuxFolder() const { return testbed::LinuxPath(folder_); }

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
    HANDLE file = OpenWideFile(WidePath(LinuxPath(name)), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    EXPECT_NE(INVALID_HANDLE_VALUE, file) << LinuxPath(name);
    DWORD written = 0;
    if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    EXPECT_EQ(bytes.size(), written) << LinuxPath(name);
    return Path(name);
}

std::string ArtifactPath(const std::string& name) {
    std::string folder = ExeFolder() + "..\\artifacts";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace testbed
