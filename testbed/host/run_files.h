// The files a run of the stand-in host reads and writes, as the user named them: a script read as
// text, each output checked before anything runs, and what went wrong said in words.
#pragma once
#include <windows.h>

#include <string>

namespace testbed {

// What a Windows error means for a file, in a few words: "no such folder", "access is denied".
std::string FileProblem(DWORD error);

// The whole file; false with "what is wrong" in words.
bool ReadWholeText(const std::string& path, std::string* text, std::string* problem);

// Whether a file can be written there now, without leaving anything behind: an existing file is
// opened for writing and left as it is, a new one is made and removed again. False with what is
// wrong in words.
bool CheckOutputFile(const std::string& path, std::string* problem);

// The file name after the last '/' or '\', without its extension: "take" of "out/take.mid".
std::string FileStem(const std::string& path);

}  // namespace testbed
