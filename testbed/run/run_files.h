// The files a run of the stand-in host reads and writes, as the user named them: a script read as
// text, each output checked before anything runs, and what went wrong said in words. Names are
// UTF-8, as a Linux command line gives them, and reach Windows through its wide-character calls.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "score/named_files.h"

namespace testbed {

// Text in the ANSI code page, as the host and the plug-in hold it, in UTF-8 for the reader.
std::string Utf8FromAnsi(const std::string& text);

// The program's arguments after its name, in UTF-8.
std::vector<std::string> CommandLineArguments();

// The whole file; false with "what is wrong" in words.
bool ReadWholeText(const std::string& path, std::string* text, std::string* problem);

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

// A Windows path of drive Z: as Linux knows it, for what the Linux side opens; any other path as
// it is.
std::string LinuxPath(const std::string& path);

}  // namespace testbed
