// The playback dialog's life: opening it or bringing it back, its procedure, closing it, and
// the notify hook through which the companion library passes host events on.
#pragma once
#include <windows.h>
#include <stdint.h>

// Opens the dialog, or restores and activates the one that is open.
void OpenPlaybackDialog();
// Registers PlaybackNotifyHook with the companion library; the companion's yes or no.
bool RegisterNotifyHook();
// Saves the position and the scope choice into gSettings, then has the host destroy the dialog.
void ClosePlaybackDialog(HWND window);

// The procedure handed to the host's modeless-dialog service: five cells, the fifth never
// read, a 16-bit result.
int16_t __stdcall PlaybackDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint32_t extra);
// Host events from the companion library; always 0.
int32_t __stdcall PlaybackNotifyHook(int32_t event, int32_t value, const int16_t* data);
