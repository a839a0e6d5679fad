// The moments of one run of a program, for the bench: when ORVO_HOST_PHASES names a file (a Linux
// path), each mark appends "NAME SECONDS" to it, SECONDS on the clock of the shell's
// $EPOCHREALTIME, so that the bench can lay them beside the shell's own. Without it, a mark costs
// nothing. Test infrastructure only.
#pragma once

namespace testbed {

// The run has reached this phase's end ("host", "score", "plugin", ...).
void MarkPhase(const char* name);

}  // namespace testbed
