// Files as a Linux user names them: UTF-8 names, reached through the wide Windows file functions
// so that the file opened is exactly the one named, whatever it is called.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace testbed {

// UTF-8 and UTF-16, both ways; text that is not well formed is replaced, never cut.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
// The system's code page, in which the document keeps its names, to UTF-16.
std::wstring WideFromAnsi(const std::string& text);

// The reason a file larger than a score may be is refused.
std::string TooLarge(size_t mostBytes);

// A path as the wide file functions take it, naming exactly the file the user named. A path with
// a drive or a leading '\' is a Windows path and is taken as it is. Any other is a Linux path,
// relative to the current folder unless it starts with '/'. It goes through Wine's "\\?\unix"
// form, which neither strips a trailing dot nor reads a device name (CON, NUL, COM1, ...) or a
// wildcard into it, matches no other case or short name, and has no length limit short of the
// system's own. A name with a '\' in it, which that form would read as two, needs the drive of
// the Linux root ("\\?\Z:") instead, where such a name, and any other that Windows cannot spell,
// goes by the short name Wine gives it when that short name is its alone. Empty when the path
// names nothing that can be reached.
std::wstring WidePath(const std::string& path);

// What a Windows error means for a file, in a few words: "no such folder", "access is denied".
std::string FileProblem(DWORD error);

// The attributes of the file a wide path names, or the file opened; INVALID_FILE_ATTRIBUTES or
// INVALID_HANDLE_VALUE, with the last error set, when an empty path names nothing.
DWORD FileAttributesAt(const std::wstring& path);
HANDLE OpenWideFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags);

// What a path names, as Wine opens it: a device (/dev/null, /dev/zero, ...) and a pipe (a FIFO, or
// the /dev/fd/N of a shell's process substitution) are neither files nor missing.
enum class FileKind { Missing, Folder, File, Device, Pipe };
FileKind KindOfFile(const std::wstring& path);

// A score file's bytes, at most `mostBytes` of them, read from a pipe as from a file; false with
// the reason as the import words it ("no such file", "is a folder, not a score file", "is a
// device, not a score file", ...).
bool ReadScoreFile(const std::string& path, size_t mostBytes, std::vector<uint8_t>* bytes, std::string* problem);

}  // namespace testbed
