// Files of a run, under the paths the user typed (score/named_files says how they are reached).
#include "run/run_files.h"

#include <shellapi.h>

namespace testbed {

std::string Utf8FromAnsi(const std::string& text) {
    if (text.empty()) return text;
    int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return Utf8FromWide(wide);
}

std::vector<std::string> CommandLineArguments() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; words && i < count; ++i) args.push_back(Utf8FromWide(words[i]));
    if (words) LocalFree(words);
    return args;
}

bool ReadWholeText(const std::string& path, std::string* text, std::string* problem) {
    std::wstring wide = WidePath(path);
    DWORD attributes = FileAttributesAt(wide);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *problem = "is a folder";
        return false;
    }
    HANDLE file = OpenWideFile(wide, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) {
        *problem = FileProblem(GetLastError());
        return false;
    }
    char buffer[4096];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof(buffer), &got, nullptr) != 0) && got) text->append(buffer, got);
    if (!ok) *problem = FileProblem(GetLastError());
    CloseHandle(file);
    return ok;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* problem) {
    HANDLE file = OpenWideFile(WidePath(path), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) {
        *problem = FileProblem(GetLastError());
        return false;
    }
    DWORD written = 0;
    bool ok = WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
    if (!ok) *problem = FileProblem(GetLastError());
    if (!CloseHandle(file) && ok) {
        *problem = FileProblem(GetLastError());
        ok = false;
    }
    return ok;
}

bool MoveIntoPlace(const std::string& windowsFile, const std::string& path, std::string* problem) {
    std::wstring target = WidePath(path);
    if (!target.empty() && MoveFileExW(WideFromUtf8(windowsFile).c_str(), target.c_str(),
                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED))
        return true;
    *problem = FileProblem(target.empty() ? ERROR_FILE_NOT_FOUND : GetLastError());
    DeleteFileW(WideFromUtf8(windowsFile).c_str());
    return false;
}

bool CheckOutputFile(const std::string& path, std::string* problem) {
    std::wstring wide = WidePath(path);
    if (wide.empty()) {
        size_t slash = path.find_last_of('/');
        bool inName = path.find('\\', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
        *problem = inName ? "a name with a '\\' in it cannot be made from Windows" : "no such folder";
        return false;
    }
    DWORD attributes = FileAttributesAt(wide);
    HANDLE file;
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            *problem = "is a folder";
            return false;
        }
        file = OpenWideFile(wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    } else {
        file = OpenWideFile(wide, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE);
    }
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // A folder that takes no new files (such as /proc) answers that the file is not there.
        *problem = error == ERROR_FILE_NOT_FOUND ? "no file can be made in that folder" : FileProblem(error);
        return false;
    }
    CloseHandle(file);
    return true;
}

std::string FileStem(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string LinuxPath(const std::string& path) {
    if (path.size() < 2 || (path[0] != 'Z' && path[0] != 'z') || path[1] != ':') return path;
    std::string out = path.substr(2);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

}  // namespace testbed
