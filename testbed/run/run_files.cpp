// Files of a run, under the paths the user typed (score/named_files says how they are reached).
#include "run/run_files.h"

#include <shellapi.h>
#include <stdlib.h>

namespace testbed {

// Carries text and bytes between the run and the paths the user typed, which WidePath turns into
// Windows paths. Failures come back as false with a reason in *problem. Both writers go through
// WriteThrough, which pulls pieces from a callback and removes the target when a write fails,
// while CheckOutputFile tries a path without changing what is there. Text is UTF-8 between these
// functions and UTF-16 at the Windows calls.
std::string Utf8FromAnsi(const std::string& text) { return Utf8FromWide(WideFromAnsi(text)); }

std::vector<std::string> CommandLineArguments() {
    // From the file the run command names, NUL after each: a command line holds 32767 characters.
    const wchar_t* file = _wgetenv(L"ORVO_RUN_ARGUMENTS");
    std::string text, problem;
    // With the variable unset or the file unreadable, the ordinary command line below is used
    // instead.
    if (file && ReadWholeText(Utf8FromWide(file), &text, &problem)) {
        std::vector<std::string> args;
        // NUL ends an argument rather than separating two, so "a", NUL, NUL gives "a" and an empty
        // argument, and bytes after the last NUL are dropped.
        for (size_t from = 0, nul; (nul = text.find('\0', from)) != std::string::npos; from = nul + 1)
            args.push_back(text.substr(from, nul - from));
        return args;
    }
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    // Starts at 1 to skip the program's name. words is null when the split fails, which leaves the
    // list empty.
    for (int i = 1; words && i < count; ++i) args.push_back(Utf8FromWide(words[i]));
    // The array and its strings are one block, so a single LocalFree releases them all.
    if (words) LocalFree(words);
    return args;
}

// Appends to *text without clearing it, and a read that fails midway leaves what it had got.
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
    // A read that succeeds with no bytes is the end of the file; a read that fails is an error. ok
    // keeps the two apart after the loop.
    bool ok = true;
    while ((ok = ReadFile(file, buffer, sizeof(buffer), &got, nullptr) != 0) && got) text->append(buffer, got);
    // Asked for before CloseHandle, which may replace the last error.
    if (!ok) *problem = FileProblem(GetLastError());
    CloseHandle(file);
    return ok;
}

namespace {

// Writes the pieces `next` hands out, until it hands out none, to the path opened anew; what a
// failed write leaves is emptied and removed, so that nothing looks like the whole file.
template <typename Next>
bool WriteThrough(const std::string& path, Next next, std::string* problem) {
    std::wstring wide = WidePath(path);
    // CREATE_ALWAYS empties an existing file at once, so a later failure cannot bring its old
    // contents back.
    HANDLE file = OpenWideFile(wide, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) {
        *problem = FileProblem(GetLastError());
        return false;
    }
    const void* data = nullptr;
    DWORD size = 0, written = 0;
    bool ok = true;
    // A callback that returns false ends the loop but leaves ok true, so a caller whose source can
    // fail must notice that itself, as CopyIntoPlace does.
    while (ok && next(&data, &size) && size)
        ok = WriteFile(file, data, size, &written, nullptr) && written == size;
    if (!ok) {
        *problem = FileProblem(GetLastError());
        // Emptied while the handle is still open, so that even if the removal below fails no
        // partial content remains.
        SetFilePointer(file, 0, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
    }
    // Closing can report a failure too; it counts only when nothing failed earlier, so the first
    // reason is kept.
    if (!CloseHandle(file) && ok) {
        *problem = FileProblem(GetLastError());
        ok = false;
    }
    // Comes after the close, because the file was opened without sharing and could not be deleted
    // while open.
    if (!ok) DeleteFileW(wide.c_str());
    return ok;
}

}  // namespace

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* problem) {
    // The first call hands out the whole buffer and the second a length of 0, which ends the loop.
    // Empty data thus makes an empty file.
    bool given = false;
    return WriteThrough(
        path,
        [&](const void** piece, DWORD* length) {
            *piece = data;
            *length = given ? 0 : static_cast<DWORD>(size);
            given = true;
            return true;
        },
        problem);
}

// Uses up its source: once opened, windowsFile is deleted whether or not the copy succeeds.
// Anything else that needs it must read it first, as WritePlayOutputs draws the roll before
// copying the MIDI file.
bool CopyIntoPlace(const std::string& windowsFile, const std::string& path, std::string* problem) {
    std::wstring made = WideFromUtf8(windowsFile);
    HANDLE source = CreateFileW(made.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (source == INVALID_HANDLE_VALUE) {
        *problem = FileProblem(GetLastError());
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool read = true;
    bool ok = WriteThrough(
        path,
        [&](const void** piece, DWORD* length) {
            read = ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), length, nullptr) != 0;
            *piece = buffer.data();
            return read;
        },
        problem);
    // A failed read looks to WriteThrough like the end of the data, so the target would pass for
    // complete; it is removed here.
    if (ok && !read) {
        *problem = "the file made for it cannot be read back (" + FileProblem(GetLastError()) + ")";
        DeleteFileW(WidePath(path).c_str());
        ok = false;
    }
    CloseHandle(source);
    DeleteFileW(made.c_str());
    return ok;
}

void RemoveFile(const std::string& path) {
    std::wstring wide = WidePath(path);
    // An empty result means the path has no Windows form, so there is nothing to delete. A file
    // that is not there is no error either.
    if (!wide.empty()) DeleteFileW(wide.c_str());
}

bool CheckOutputFile(const std::string& path, std::string* problem) {
    std::wstring wide = WidePath(path);
    if (wide.empty()) {
        size_t slash = path.find_last_of('/');
        // Looks only after the last '/': in "out/a\b.mid" the backslash is in the name, while in
        // "a\b/c.mid" it belongs to the folder, which is then reported as missing.
        bool inName = path.find('\\', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
        *problem = inName ? "a name with a '\\' in it cannot be made from Windows" : "no such folder";
        return false;
    }
    FileKind kind = KindOfFile(wide);
    if (kind == FileKind::Folder || kind == FileKind::Device || kind == FileKind::Pipe) {
        *problem = kind == FileKind::Folder ? "is a folder" : kind == FileKind::Device ? "is a device, not a file"
                                                                                       : "is a pipe, not a file";
        return false;
    }
    HANDLE file;
    // An existing file is opened for writing but not truncated, so its contents stay. A missing
    // one is created with delete-on-close, so the trial leaves nothing behind.
    if (kind == FileKind::File)
        file = OpenWideFile(wide, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    else
        file = OpenWideFile(wide, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // A folder that takes no new files (such as /proc) answers that the file is not there; a
        // name that is not there but cannot be made new is a link that leads nowhere.
        *problem = error == ERROR_FILE_NOT_FOUND ? "no file can be made in that folder"
                   : error == ERROR_FILE_EXISTS  ? "is a link to a file that is not there"
                                                 : FileProblem(error);
        return false;
    }
    CloseHandle(file);
    return true;
}

std::string FileStem(const std::string& path) {
    // The folder goes first, so a dot in it is not taken for an extension: "a.b/song" gives
    // "song", "x/b.c.mus" gives "b.c", and ".mus" gives an empty stem.
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string LinuxPath(const std::string& path) {
    // Only drive Z is translated: "Z:\home\a.mid" becomes "/home/a.mid". Other paths are returned
    // unchanged, backslashes included, since a Linux name may hold them.
    if (path.size() < 2 || (path[0] != 'Z' && path[0] != 'z') || path[1] != ':') return path;
    std::string out = path.substr(2);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

}  // namespace testbed
