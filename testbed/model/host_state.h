// What the stand-in host and the stand-in companion share besides the document: the host's own
// state, the plays it was asked for, and the services record through which the companion reaches
// all of it (the host's named export "TestbedHostServices").
#pragma once
#include <windows.h>
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "model/call_log.h"
#include "model/document.h"

namespace testbed {

struct PlayDescription;  // model/play_description.h

// ---- what the host was asked to play --------------------------------------------------------------
struct PlayedRequest {
    int16_t first;
    int16_t last;
    int16_t staff;               // 0: every staff of the list
    uint16_t iuList;
    std::vector<int16_t> staves; // the list's staves at the moment of the call
};

// ---- the host's own state ------------------------------------------------------------------------
struct HostState {
    int32_t finaleVersion = 2001;
    int32_t userLanguage = 0;       // host language code, 0 English
    HWND mainWindow = nullptr;      // parent of the plug-in dialog, holds the status bar
    HWND statusBar = nullptr;
    HWND documentWindow = nullptr;  // null: no document open
    // The companion's registered notify hook, to fire host events.
    int32_t(__stdcall* notifyHook)(int32_t event, int32_t value, const int16_t* data) = nullptr;
    int notifyHookRegistrations = 0;
    std::string printfOutput;       // everything the companion's FTX_printfOutput received
    int outstandingLayerRecords = 0;
    std::map<int, std::string> wordOverride;  // word id -> text FTX_TranslateID answers instead
    std::map<std::string, std::string> tableOverride;  // English entry -> text FTX_TranslateFromTable answers instead
    int32_t loadOtherAnswer = 1;    // what FTX_LoadOther answers for an entry it copied
    bool measureToStringFails = false;
    LONG registryCreateError = 0;   // nonzero: the plug-in's RegCreateKeyExA fails with it
    bool dialogCreationFails = false;  // host ordinal 15 makes no window and gives null
    std::vector<PlayedRequest> plays;  // every host ordinal 17, in order
    // Told of each play as it is asked, described once for every reader of it.
    void (*onPlay)(const PlayDescription& play) = nullptr;
    std::vector<std::string> statusTexts;  // every text set into part 0 of the status bar, in order
    void (*onStatusText)(const char* text) = nullptr;  // told of each as it is set, also while the log is off
    uint32_t statusTextsSet = 0;     // texts set into part 0, counted also while the log is off
    uint32_t layerContentCalls = 0;  // host ordinal 2 calls, counted also while the log is off
    uint32_t errorBeeps = 0;         // the companion's FTX_ErrorBeep calls, counted likewise
};

struct Services {
    Document* document;
    HostState* host;
    CallLog* log;
};

}  // namespace testbed

// Exported by name from the stand-in host; the stand-in companion looks it up at run time.
extern "C" testbed::Services* __stdcall TestbedHostServices(void);
typedef testbed::Services*(__stdcall* TestbedHostServicesFn)(void);
