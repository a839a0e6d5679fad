// The stand-in host for a person at a display: its main window gets a Plug-ins menu filled from
// the plug-in's own items, its document window shows the staves by measures (music, the host's
// selection, what was last played), and a log pane lists every play request. Runs on the host's
// main window and status bar from StartHost; nothing here is part of the plug-in.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <string>

#include "host/host_runtime.h"
#include "model/play_description.h"

namespace testbed {

// Call after StartHost, with the document in place and the plug-in loaded and initialised.
// Chains to a play handler already set in HostState::onPlay. False when there is no main window.
bool OpenInteractiveView(const PluginEntryPoints& plugin);
// Dispatches the host's messages until the person closes the main window; returns 0 then.
int RunInteractiveView();
// Gives the main window its own procedure and the play handler back; the window stays.
void CloseInteractiveView();

// Open, run, close: the whole interactive session of a host program. The caller terminates and
// unloads the plug-in afterwards as usual.
int RunInteractiveSession(const PluginEntryPoints& plugin);

// The menu command that invokes the plug-in's item of that index.
UINT PluginMenuCommand(int index);
HWND InteractiveLogPane();
HWND InteractiveStaffView();

// Where the staff view draws the cell of the staff in that row (0 = first staff of the document)
// and that measure, in its client coordinates; false when there is no such cell.
bool StaffViewCell(int row, int16_t measure, RECT* cell);
// The colours the view paints a cell with, for whoever reads its picture.
const COLORREF kViewMusic = RGB(0x3C, 0x4B, 0x6E);
const COLORREF kViewEmpty = RGB(0xFF, 0xFF, 0xFF);
const COLORREF kViewSelected = RGB(0xC4, 0xDA, 0xFF);
const COLORREF kViewPlayed = RGB(0xFF, 0xC2, 0x6B);

// One play as the log pane lists it, in a fixed form:
//   "Play 1: measures 3 to 23 of staves 1, 2, 3, 4, 5 (IU list 0, every staff)"
//   "Play 2: measures 5 to 8 of staff 3 (IU list 0, one staff)"
std::string PlayLogLine(int number, const PlayDescription& play);

}  // namespace testbed
