// The play request: the dialog's choices turned into a host playback.
#pragma once
#include <windows.h>

// Plays what the dialog's scope and range say; the scope's choice is already in gSettings.
void PlayRequest(HWND window);
