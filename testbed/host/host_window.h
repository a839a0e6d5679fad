// The host's main window as a person sees it: the caption names the open score, the staff view
// fills the right, the plug-in's dialog opens at the top left with the play log beneath it, and the
// status bar runs along the foot. Every host program has it; telling each play in the log and in
// the status bar is what the run command's host does.
#pragma once
#include <windows.h>

#include <string>

#include "model/host_state.h"
#include "model/play_description.h"

namespace testbed {

struct HostWindows {
    HWND main;
    HWND statusBar;
    HWND staffView;  // the document window
    HWND playLog;
};
// Creates the main window with its children; false when the main window cannot be made.
bool CreateHostWindows(HostWindows* windows);

// After a document was opened: its title in the caption, the view at its first measure.
void ShowOpenDocument();
// Each play from now on is logged and said in the status bar, once the plug-in has put back its
// own text.
void TellPlays(bool tell);
// Host ordinal 17 calls this once the play is recorded: the staff view follows it, and the play,
// described once, goes to the log and the status bar and to HostState::onPlay.
void HostAskedToPlay();

HWND PlayLogPane();
HWND StaffView();

// One play as the log lists it, in a fixed form:
//   "Play 1: measures 3 to 23 of staves 1, 2, 3, 4, 5 (IU list 0, every staff)"
//   "Play 2: measures 5 to 8 of staff 3 (IU list 0, one staff)"
std::string PlayLogLine(int number, const PlayDescription& play);
// What the host's status bar says of a play: "Played measures 3 to 12: Clarinet in Bb, Violoncello".
std::string PlayStatusText(const PlayDescription& play);

}  // namespace testbed
