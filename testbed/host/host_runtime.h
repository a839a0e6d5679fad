// The stand-in host program: its main window with a status bar, the plug-in folder, loading the
// companion and the plug-in as the real host does, its dialog service, and watching what the
// plug-in asks of Windows. Every stand-in program starts and ends the plug-in through here.
#pragma once
#include <windows.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "model/host_state.h"

namespace testbed {

// The plug-in's six entry points as the host calls them.
struct PluginEntryPoints {
    uint32_t(__stdcall* Version)(uint32_t);
    int16_t(__stdcall* Init)(uint32_t, uint32_t);
    int16_t(__stdcall* Enumerate)(uint32_t, uint32_t index, void* record);
    int16_t(__stdcall* Invoke)(uint32_t, uint32_t, uint32_t, uint32_t);
    uint32_t(__stdcall* Terminate)(uint32_t);
    int16_t(__stdcall* GetMenuStatus)(uint32_t);
};

// The host's dialog service: the plug-in's five-cell procedure and the window made for it.
typedef int16_t(__stdcall* PluginDialogProc)(HWND, UINT, WPARAM, LPARAM, uint32_t);

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT style;
    HWND owner;
};

Document& Doc();
HostState& Host();
CallLog& Log();

// Creates the main window and its status bar, registers the common control classes and starts
// a fresh call log.
bool StartHost();
// Destroys the host's windows and forgets the document.
void StopHost();

// Whether anyone can see the status bar (the default) or, for a while, no one: a run that nobody
// watches and whose pictures come after. Unseen, it keeps every text set but draws none, and seen
// again it draws the last: a scan of hundreds of measures sets a text for each, and drawing each
// costs more than the scan.
void StatusBarSeen(bool seen);

// Folder of the running FINALE.EXE, with a trailing backslash.
std::string ExeFolder();
// The plug-in folder beside the host: <exe folder>..\Plug-ins\ .
std::string PluginFolder();

// Loads the companion from a folder by full path and calls its FinaleExtensionInit, as the host
// does for every plug-in in its folder. Returns the module, or null.
HMODULE LoadCompanion(const std::string& folder);
void UnloadCompanion();

// Loads the plug-in, watches its imports, and returns its entry points (all null on failure).
// Does not call Init.
HMODULE LoadPlugin(const std::string& path, PluginEntryPoints* entries);
// Releases the plug-in and every other watched module.
void UnloadPlugin();
// Loads any module built from the plug-in's code with its imports watched like the plug-in's;
// UnloadPlugin releases it too.
HMODULE LoadWatchedModule(const std::string& path);
HMODULE PluginModule();

// Starts the plug-in as the host does at start-up: the companion from the plug-in folder, loaded
// and initialised, then the plug-in from pluginFolder (with its trailing backslash), its Init and
// its Enumerate. False with "FILE: what is wrong" in *error.
bool StartPlugin(const std::string& pluginFolder, PluginEntryPoints* plugin, std::string* error);
// Ends it as the host does at exit: Terminate (the dialog is left as it is), then the plug-in and
// the companion are released. Returns what Terminate answered.
uint32_t StopPlugin(const PluginEntryPoints& plugin);

// The dialog the plug-in had the host create (null when none) and the procedure it gave.
HWND PluginDialog();
PluginDialogProc PluginDialogProcedure();
// The host's dialog service behind ordinals 15 and 16: the window made from the plug-in's template
// for its five-cell procedure, and the host destroying it.
HWND CreatePluginDialog(int32_t resourceId, PluginDialogProc proc, HWND parent);
void DestroyPluginDialog(HWND dialog);

// Calls the companion's registered notify hook like the host does; 0 when none is registered.
int32_t FireHostEvent(int32_t event, int16_t data);

// Message boxes the plug-in asked for; none is shown.
std::vector<MessageBoxRecord>& MessageBoxes();

// Dispatches pending messages the way the host's message loop does.
void PumpMessages();

}  // namespace testbed
