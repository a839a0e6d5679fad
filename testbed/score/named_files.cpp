// Files as a Linux user names them, reached through the wide Windows file functions. A Linux path
// goes through Wine's "\\?\unix" form rather than drive Z:, since the Win32 reading of a Z: path
// strips trailing dots and spaces, opens a device for CON.musicxml or aux.xml, refuses '?' and '*'
// and stops at 260 characters; the \\?\ prefix skips that reading altogether.
#include "score/named_files.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace testbed {

namespace {

// Wine's own mapping of its Windows paths to Linux ones; absent outside Wine.
typedef char*(CDECL* UnixFileName)(LPCWSTR);

bool IsWindowsPath(const std::string& path) {
    return (path.size() >= 2 && path[1] == ':' && isalpha(static_cast<unsigned char>(path[0]))) ||
           (!path.empty() && path[0] == '\\');
}

// The Linux path of the current folder, or "" outside Wine.
std::string CurrentUnixFolder() {
    UnixFileName unixName = reinterpret_cast<UnixFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (!unixName || !size) return "";
    std::wstring folder(size, L'\0');
    folder.resize(GetCurrentDirectoryW(size, &folder[0]));
    char* name = unixName(folder.c_str());
    if (!name) return "";
    std::string unix(name);
    HeapFree(GetProcessHeap(), 0, name);
    return unix;
}

// "\\?\Z:" for the drive whose root is the Linux root, or "" when none is.
std::wstring DriveOfUnixRoot() {
    typedef WCHAR*(CDECL * DosFileName)(const char*);
    DosFileName dosName = reinterpret_cast<DosFileName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    WCHAR* root = dosName ? dosName("/") : nullptr;
    if (!root) return L"";
    std::wstring drive(root);
    HeapFree(GetProcessHeap(), 0, root);
    if (drive.size() != 3 || drive[1] != L':' || drive[2] != L'\\') return L"";
    return L"\\\\?\\" + drive.substr(0, 2);
}

// The one entry of the folder whose name is exactly `name`, by the short name Wine gives it; empty
// when there is none, or when another entry answers to the same short name.
std::wstring ShortNameIn(const std::wstring& folder, const std::wstring& name) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return L"";
    std::wstring shortName;
    std::vector<std::wstring> others;
    do {
        if (name == entry.cFileName) {
            shortName = entry.cAlternateFileName;
        } else {
            others.push_back(entry.cFileName);
            if (entry.cAlternateFileName[0]) others.push_back(entry.cAlternateFileName);
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    for (const std::wstring& other : others)
        if (CompareStringOrdinal(other.c_str(), -1, shortName.c_str(), -1, TRUE) == CSTR_EQUAL) return L"";
    return shortName;
}

}  // namespace

namespace {

std::wstring WideFrom(UINT codePage, const std::string& text) {
    if (text.empty()) return std::wstring();
    int size = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    if (size > 0) MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], size);
    return wide;
}

}  // namespace

std::wstring WideFromUtf8(const std::string& text) { return WideFrom(CP_UTF8, text); }

std::wstring WideFromAnsi(const std::string& text) { return WideFrom(CP_ACP, text); }

std::string Utf8FromWide(const std::wstring& text) {
    if (text.empty()) return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], size, nullptr, nullptr);
    return utf8;
}

namespace {

// The open files of the process that names them (/dev/fd/N, /proc/self/fd/N, /dev/stdin): Wine
// opens a file in its server, whose own open files those names would reach. The run command names
// the folder of its own, which this program shares (ORVO_RUN_FDS).
std::string OpenFilesOfCaller(const std::string& path) {
    const wchar_t* folder = _wgetenv(L"ORVO_RUN_FDS");
    if (!folder) return path;
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"})
        if (path.compare(0, strlen(prefix), prefix) == 0)
            return Utf8FromWide(folder) + "/" + path.substr(strlen(prefix));
    if (path == "/dev/stdin") return Utf8FromWide(folder) + "/0";
    return path;
}

}  // namespace

std::wstring WidePath(const std::string& path) {
    if (path.empty() || IsWindowsPath(path)) return WideFromUtf8(path);
    std::string unix = OpenFilesOfCaller(path);
    if (unix[0] != '/') {
        std::string folder = CurrentUnixFolder();
        if (folder.empty()) return WideFromUtf8(path);
        unix = folder + "/" + unix;
    }
    std::vector<std::wstring> names;
    bool backslash = false;
    for (size_t from = 0; from < unix.size();) {
        size_t slash = std::min(unix.find('/', from), unix.size());
        std::string name = unix.substr(from, slash - from);
        // "." and ".." are resolved here, as the shell's own cd resolves them: the \\?\ form takes
        // every name literally.
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(WideFromUtf8(name));
            backslash |= name.find('\\') != std::string::npos;
        }
        from = slash + 1;
    }
    // The exact name, without Windows' folding of case and short names, unless a name holds a '\'.
    if (!backslash) {
        std::wstring wide = L"\\\\?\\unix";
        for (const std::wstring& name : names) wide += L"\\" + name;
        return wide;
    }
    // Through the drive of the Linux root; a name Windows cannot spell goes by its short name.
    std::wstring wide = DriveOfUnixRoot();
    if (wide.empty()) return L"";
    for (std::wstring name : names) {
        if (name.find_first_of(L"\\?*<>|\":") != std::wstring::npos && (name = ShortNameIn(wide, name)).empty())
            return L"";
        wide += L"\\" + name;
    }
    return wide;
}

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

// The attributes of the file a path names; INVALID_FILE_ATTRIBUTES, with the last error set, when
// there is none.
DWORD FileAttributesAt(const std::wstring& path) {
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return GetFileAttributesW(path.c_str());
}

HANDLE OpenWideFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

FileKind KindOfFile(const std::wstring& path) {
    DWORD attributes = FileAttributesAt(path);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Folder : FileKind::File;
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return FileKind::Missing;
    // Wine has no attributes for what is not a file or a folder; opened for no access at all, a
    // pipe does not wait for its other end, and its handle says what it is.
    HANDLE handle = OpenWideFile(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
    if (handle == INVALID_HANDLE_VALUE) return FileKind::Missing;
    DWORD type = GetFileType(handle);
    CloseHandle(handle);
    return type == FILE_TYPE_CHAR ? FileKind::Device : type == FILE_TYPE_PIPE ? FileKind::Pipe : FileKind::File;
}

std::string TooLarge(size_t mostBytes) {
    return "is larger than the " + std::to_string(mostBytes >> 20) + " MB a score may take";
}

namespace {

// A pipe tells no size: it is read to its end, or until it holds more than a score may.
bool ReadPipe(HANDLE pipe, size_t mostBytes, std::vector<uint8_t>* bytes, std::string* problem) {
    const DWORD kChunk = 1 << 16;
    for (;;) {
        size_t had = bytes->size();
        bytes->resize(had + kChunk);
        DWORD got = 0;
        BOOL read = ReadFile(pipe, bytes->data() + had, kChunk, &got, nullptr);
        bytes->resize(had + got);
        // The end of a pipe is a read of nothing, or a broken pipe once the writer has gone.
        if (!read && GetLastError() != ERROR_BROKEN_PIPE) {
            *problem = "cannot be read (Windows error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        if (!read || got == 0) return true;
        if (bytes->size() > mostBytes) {
            *problem = TooLarge(mostBytes);
            return false;
        }
    }
}

bool ReadWhole(HANDLE file, size_t mostBytes, std::vector<uint8_t>* bytes, std::string* problem) {
    LARGE_INTEGER size = {};
    bool ok = GetFileSizeEx(file, &size) != 0;
    if (ok && size.QuadPart > static_cast<LONGLONG>(mostBytes)) {
        *problem = TooLarge(mostBytes);
        return false;
    }
    if (ok) {
        bytes->resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        ok = bytes->empty() ||
             (ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &got, nullptr) && got == bytes->size());
    }
    if (!ok) *problem = "cannot be read (Windows error " + std::to_string(GetLastError()) + ")";
    return ok;
}

}  // namespace

bool ReadScoreFile(const std::string& path, size_t mostBytes, std::vector<uint8_t>* bytes, std::string* problem) {
    std::wstring wide = WidePath(path);
    FileKind kind = KindOfFile(wide);
    if (kind != FileKind::File && kind != FileKind::Pipe) {
        *problem = kind == FileKind::Missing  ? "no such file"
                   : kind == FileKind::Folder ? "is a folder, not a score file"
                                              : "is a device, not a score file";
        return false;
    }
    HANDLE file = OpenWideFile(wide, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) {
        *problem = "cannot be opened (Windows error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    bool ok = kind == FileKind::Pipe ? ReadPipe(file, mostBytes, bytes, problem)
                                     : ReadWhole(file, mostBytes, bytes, problem);
    CloseHandle(file);
    return ok;
}

}  // namespace testbed
