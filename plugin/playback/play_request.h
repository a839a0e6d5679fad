// The play request: the dialog's choices turned into a host playback.
#pragma once
#include <windows.h>
#include <stdint.h>

// Plays what the dialog's scope and range say; the scope's choice is already in gSettings.
void PlayRequest(HWND window);

// The plays the scope table names, one per scope, each of the choice in gSettings. The scopes that
// show the measure range play from start to stop; the others play the measures their staves give
// and ignore both.
void PlayFullScore(HWND window, int16_t start, int16_t stop);
void PlayStaffSet(HWND window, int16_t start, int16_t stop);
void PlaySelectedMeasures(HWND window, int16_t start, int16_t stop);
void PlaySingleStaff(HWND window, int16_t start, int16_t stop);
void PlayGroup(HWND window, int16_t start, int16_t stop);
void PlayStaffSystem(HWND window, int16_t start, int16_t stop);
void PlaySpecificStaves(HWND window, int16_t start, int16_t stop);

// Hides the dialog, trims empty measures off both ends, asks the host to play what is left, and
// shows the dialog again. A stop of 0 means the end of the piece; staff 0 every staff of the list.
void RunPlayback(HWND window, int16_t start, int16_t stop, int16_t staff, uint16_t iuList);
