// The files a run of the stand-in host reads and writes, as the user named them: a script read as
// text, each output checked before anything runs, and what went wrong said in words. Names are
// UTF-8, as a Linux command line gives them, and reach Windows through its wide-character calls.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace testbed {

// UTF-8 and UTF-16, both ways; text that is not well formed is replaced, never cut.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
// Text in the ANSI code page, as the host and the plug-in hold it, in UTF-8 for the reader.
std::string Utf8FromAnsi(const std::string& text);

// The program's arguments after its name, in UTF-8.
std::vector<std::string> CommandLineArguments();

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

// The whole file; false with "what is wrong" in words.
bool ReadWholeText(const std::string& path, std::string* text, std::string* problem);

// A score file's bytes, at most `mostBytes` of them; false with the reason as the import words it
// ("no such file", "is a folder, not a score file", ...).
bool ReadScoreFile(const std::string& path, size_t mostBytes, std::vector<uint8_t>* bytes, std::string* problem);

// Writes the whole file, replacing what was there; false with what is wrong in words.
bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* problem);

// Moves a file made under a plain Windows name to the path the user named, replacing what was
// there; false with what is wrong in words.
bool MoveIntoPlace(const std::string& windowsFile, const std::string& path, std::string* problem);

// Whether a file can be written there now, without leaving anything behind: an existing file is
// opened for writing and left as it is, a new one is made and removed again. False with what is
// wrong in words.
bool CheckOutputFile(const std::string& path, std::string* problem);

// The file name after the last '/' or '\', without its extension: "take" of "out/take.mid".
std::string FileStem(const std::string& path);

}  // namespace testbed
