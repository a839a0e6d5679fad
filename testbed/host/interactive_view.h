// The stand-in host for a person at a display: its main window gets a Plug-ins menu filled from
// the plug-in's own items, and the host's message loop runs until the person closes the window.
// The staff view, the play log and the status bar are the host window's (host/host_window.h).
#pragma once
#include <windows.h>
#include <stdint.h>

#include <string>

#include "host/host_runtime.h"
#include "host/host_window.h"
#include "host/staff_view.h"

namespace testbed {

// Call after StartHost, with the document in place and the plug-in loaded and initialised. From
// then on the host tells each play in its log and status bar. False when there is no main window.
bool OpenInteractiveView(const PluginEntryPoints& plugin);
// Dispatches the host's messages until the person closes the main window (at once when it is
// closed already); returns 0 then.
int RunInteractiveView();
// Gives the main window its own procedure back; the window stays.
void CloseInteractiveView();

// The menu command that invokes the plug-in's item of that index.
UINT PluginMenuCommand(int index);
// What the host's Stop (Playback > Stop) does; nothing until a run that sounds its plays says.
void SetStopSound(void (*stop)());
HWND InteractiveLogPane();
HWND InteractiveStaffView();

// Where the staff view draws the cell of the staff in that row (0 = first staff of the document)
// and that measure, in its client coordinates; false when there is no such cell.
bool StaffViewCell(int row, int16_t measure, RECT* cell);

}  // namespace testbed
