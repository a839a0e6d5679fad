// The run command's actions on the plug-in's real dialog, each named in its error when the dialog
// cannot take it. Test infrastructure only.
#pragma once
#include <string>

#include "host/host_runtime.h"
#include "run/play_options.h"

namespace testbed {

struct PlayRun {
    PluginEntryPoints plugin = {};
    bool watched = false;  // someone sees the host's window as the plug-in plays: by hand, or heard at once
};

// Performs one action with its row's handler; false with "ORIGIN: ACTION: what is wrong" in *error
// when the dialog does not have what the action names (a hidden or disabled control, a row beyond
// the list, ...).
bool PerformAction(const Action& action, PlayRun* run, std::string* error);

// The handlers the action rows name (run/play_options.cpp), each the user's hand on one control.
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

// The host main window with the plug-in's dialog over it, as drawn, into a PNG file.
bool WriteScreenshot(const std::string& path, std::string* error);

}  // namespace testbed
