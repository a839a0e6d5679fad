// The run command's actions on the plug-in's real dialog, each named in its error when the dialog
// cannot take it, and the one line a person reads for each play. Test infrastructure only.
#pragma once
#include <stdio.h>

#include <functional>
#include <string>

#include "host/host_runtime.h"
#include "run/play_options.h"
#include "model/play_description.h"

namespace testbed {

struct PlayRun {
    PluginEntryPoints plugin = {};
    FILE* out = stdout;
    // Told of each play request after its line is printed; false with *error stops the run.
    std::function<bool(const PlayedRequest&, std::string* error)> onPlayed;
};

// Performs one action with its row's handler; false with "ORIGIN: ACTION: what is wrong" in *error
// when the dialog does not have what the action names (a hidden or disabled control, a row beyond
// the list, ...).
bool PerformAction(const Action& action, PlayRun* run, std::string* error);

// The handlers the action rows name (host/play_options.cpp), each the user's hand on one control.
bool ChooseMenuItemAgain(const Action& action, PlayRun* run, std::string* error);
bool ChooseScope(const Action& action, PlayRun* run, std::string* error);
bool ClickSingleRow(const Action& action, PlayRun* run, std::string* error);
bool ClickSpecificRows(const Action& action, PlayRun* run, std::string* error);
bool PressAll(const Action& action, PlayRun* run, std::string* error);
bool PressNone(const Action& action, PlayRun* run, std::string* error);
bool PressInvert(const Action& action, PlayRun* run, std::string* error);
bool SetStart(const Action& action, PlayRun* run, std::string* error);
bool SetStop(const Action& action, PlayRun* run, std::string* error);
bool TypeStaffSystem(const Action& action, PlayRun* run, std::string* error);
bool StepMeasureSpin(const Action& action, PlayRun* run, std::string* error);
bool PressPlay(const Action& action, PlayRun* run, std::string* error);
bool PressClose(const Action& action, PlayRun* run, std::string* error);
bool ActivateDialog(const Action& action, PlayRun* run, std::string* error);
bool ActivateHostWindow(const Action& action, PlayRun* run, std::string* error);
bool SendHostEvent(const Action& action, PlayRun* run, std::string* error);
bool TakeScreenshot(const Action& action, PlayRun* run, std::string* error);

// "play START-STOP staves S1,S2,... (NAME1, NAME2, ...) list L", in UTF-8 with the names as the
// document's score writes them.
std::string PlayLine(const PlayDescription& play, const Document& doc);

// The host main window with the plug-in's dialog over it, as drawn, into a PNG file.
bool WriteScreenshot(const std::string& path, std::string* error);

}  // namespace testbed
