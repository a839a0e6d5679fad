// Files of a run, reached through the Windows file functions under the paths the user typed; an
// absolute Linux path goes through drive Z:, as Wine maps the Linux tree there.
#include "host/run_files.h"

#include "score/score_import.h"

namespace testbed {

// Reads text files, tests output paths before use and turns Windows error codes into short
// phrases. Both file functions convert the user's path, look at its attributes and then open it; a
// failure returns false with a phrase in *problem. Known codes get fixed wording here, while
// others get the system's message with the code number added, or the number alone when there is no
// message.
std::string FileProblem(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND: return "no such file";
    case ERROR_PATH_NOT_FOUND: return "no such folder";
    case ERROR_ACCESS_DENIED: return "access is denied";
    case ERROR_WRITE_PROTECT: return "the disk is read-only";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "another program has it open";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return "not a valid file name";
    case ERROR_FILENAME_EXCED_RANGE: return "the name is too long";
    case ERROR_INVALID_DRIVE: return "no such drive";
    }
    char text[256] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                             sizeof(text), nullptr);
    // The system's sentence, without its full stop and line end, reads as the rest of the line.
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '.' || text[n - 1] == ' ')) --n;
    std::string words(text, n);
    return words.empty() ? "Windows error " + std::to_string(error) : words + " (Windows error " + std::to_string(error) + ")";
}

// Appends to *text without clearing it, so the caller passes an empty string to get just the file.
// After a read error the part already read stays there.
bool ReadWholeText(const std::string& path, std::string* text, std::string* problem) {
    std::string windowsPath = WindowsPath(path);
    DWORD attributes = GetFileAttributesA(windowsPath.c_str());
    // Folders are caught first, because CreateFileA without backup semantics would report them as
    // access denied.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *problem = "is a folder";
        return false;
    }
    HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *problem = FileProblem(GetLastError());
        return false;
    }
    char buffer[4096];
    DWORD got = 0;
    // A successful read of 0 bytes marks the end of the file and leaves ok true; a failed read
    // ends the loop with ok false.
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof(buffer), &got, nullptr) != 0) && got) text->append(buffer, got);
    if (!ok) *problem = FileProblem(GetLastError());
    CloseHandle(file);
    return ok;
}

bool CheckOutputFile(const std::string& path, std::string* problem) {
    std::string windowsPath = WindowsPath(path);
    DWORD attributes = GetFileAttributesA(windowsPath.c_str());
    HANDLE file;
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            *problem = "is a folder";
            return false;
        }
        // OPEN_EXISTING does not truncate, so the contents survive the test.
        file = CreateFileA(windowsPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    } else {
        // CREATE_NEW cannot open a file that appeared since the attribute check, so
        // delete-on-close removes only the file made here.
        file = CreateFileA(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    }
    if (file == INVALID_HANDLE_VALUE) {
        // Saved at once, before another call can replace it.
        DWORD error = GetLastError();
        // A folder that takes no new files (such as /proc) answers that the file is not there.
        *problem = error == ERROR_FILE_NOT_FOUND ? "no file can be made in that folder" : FileProblem(error);
        return false;
    }
    CloseHandle(file);
    return true;
}

std::string FileStem(const std::string& path) {
    // Cutting the folder first keeps its dots out of the search: "out.d/take" gives "take", and
    // "take.1.mid" gives "take.1".
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace testbed
