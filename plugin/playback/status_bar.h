// The host's status bar during a playback scan: its own text saved, progress shown, text put back.
#pragma once
#include <stdint.h>

enum StatusBarOperation : int8_t {
    StatusSave = 0,     // keep the shown text (replacing an older saved one)
    StatusShow = 1,     // show the given text
    StatusLength = 2,   // length of the shown text + 1
    StatusRead = 3,     // read the shown text into the given buffer, which must be writable
    StatusRestore = 4,  // show the saved text again, or "" when none is saved
};

// The status bar is looked up afresh at every call; without one the messages go nowhere. Only
// StatusRead writes through text; the other operations leave it as it is.
int16_t StatusBarText(int8_t operation, const char* text);

// The text StatusSave kept, null when nothing is saved.
const char* SavedStatusText();
