// What a program of the build tells ./run.sh, the shell that started it, its run needs, so that the
// shell never reads the program's arguments. Before the run: what the shell must give it first
// (the user's own display, the live player, the bench's run-command rows); the program then ends
// at once with kExitAsks, and the shell gives it and starts it again. After the run: what the
// shell does with what the run left (a play's audio). One need a line, its words separated by
// tabs, in the file "needs" of the run's own folder, which the shell names (ORVO_RUN_FOLDER); a
// program started otherwise asks for nothing. Test infrastructure only.
#pragma once
#include <string>
#include <vector>

namespace testbed {

// The program ended to ask for what its run needs first.
const int kExitAsks = 3;

// The run's own folder, a Linux path; empty when ./run.sh did not start this program.
std::string RunFolder();

// Whether the shell started this program again with that need (its first word) given.
bool Given(const std::string& need);

// A need's word as the shell reads it back (printf %b): tabs, line ends and backslashes written as
// \t, \n, \r and \\, so that a word may hold any of them.
std::string NeedWord(const std::string& text);

// Asks for the needs not given yet (a need is its words joined by tabs); true when there was one,
// and the program is to end with kExitAsks.
bool AskFirst(const std::vector<std::string>& needs);

// One need for after the run, written at once, so that a run cut short leaves what it did; false
// when the file cannot be written.
bool NeedAfter(const std::string& need);

// The program's answer that needs no run, which the shell keeps beside the program and shows
// without starting it: when the shell asks for it (ORVO_RUN_KEEP names the file), the arguments
// it answers on the first line and the text after them are written there. True when asked.
bool KeepAnswer(const std::string& arguments, const std::string& text);

}  // namespace testbed
