// Two control operations that the scope modes and the measure range share.
#pragma once
#include <windows.h>
#include <stdint.h>

// Sets an up-down control's range; the message's result.
LRESULT SetSpinRange(HWND window, int16_t id, int16_t lower, int16_t upper);
// Makes a control's whole text the selection; the message's result.
LRESULT SelectEditText(HWND window, int16_t id);
