// The host program's functions, imported from FINALE.EXE by ordinal alone (see finale_host.def).
// Every argument is one 32-bit cell; the host reads 16-bit values from the low half.
#pragma once
#include <windows.h>
#include <stdint.h>

// The playback dialog's procedure as the host's modeless-dialog service calls it: five cells,
// the fifth never read, a 16-bit result.
typedef int16_t(__stdcall* HostDialogProc)(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           uint32_t extra);

// Kinds of ordinals 57 and 58.
enum HostControlKind {
    kControlComboItem = 0,  // selected item of a combo box, from 1
    kControlRadioState = 2, // nonzero when a radio button or check box is on
    kControlInteger = 3,    // integer in an edit field
};

enum { kHostTextSize = 100 };  // buffer size handed to ordinal 59

extern "C" {
// 2: layer record of one measure of one slot of an IU list, or null; release it with ordinal 4.
__declspec(dllimport) void* __stdcall Host_LoadLayerContent(uint16_t iuList, int16_t slot, int16_t measure,
                                                           int16_t layer, int32_t zero);
// 4: hands a record of ordinal 2 back to the host.
__declspec(dllimport) void __stdcall Host_ReleaseRecord(void* record);
// 14: next detail record of a tag; the three 16-bit keys start at 0 and then hold the record's keys.
__declspec(dllimport) int16_t __stdcall Host_NextDetail(uint32_t tag, int16_t* keys, void* buffer, int32_t size);
// 15: creates the modeless dialog from the calling plug-in's resource; WM_INITDIALOG arrives inside.
__declspec(dllimport) HWND __stdcall Host_CreateModelessDialog(int32_t resourceId, HostDialogProc proc,
                                                              HWND parent, int32_t zero1, int32_t zero2);
// 16: destroys that dialog; WM_DESTROY arrives inside.
__declspec(dllimport) void __stdcall Host_DestroyModelessDialog(HWND dialog);
// 17: plays measures first..last of one staff (0: every staff) of an IU list.
__declspec(dllimport) int32_t __stdcall Host_PlayMeasures(int16_t first, int16_t last, int16_t staff,
                                                         uint16_t iuList);
// 23: current selection into three areas (4, 20 and 20 bytes); nonzero when there is one.
__declspec(dllimport) int16_t __stdcall Host_GetSelection(void* first4, void* region20, void* third20);
// 31: slot of a staff in an IU list.
__declspec(dllimport) int16_t __stdcall Host_SlotInList(int16_t staff, uint16_t iuList);
// 35: enables (nonzero) or disables a dialog control.
__declspec(dllimport) void __stdcall Host_EnableControl(HWND dialog, int16_t id, int16_t enable);
// 36: gives a dialog control the focus.
__declspec(dllimport) void __stdcall Host_FocusControl(HWND dialog, int16_t id);
// 57: reads a control's value of the given kind.
__declspec(dllimport) int32_t __stdcall Host_GetControlValue(HWND dialog, int16_t id, int16_t kind);
// 58: sets a control's value of the given kind.
__declspec(dllimport) void __stdcall Host_SetControlValue(HWND dialog, int16_t id, int16_t kind, int32_t value);
// 59: reads a control's zero-terminated text into a buffer of the given size.
__declspec(dllimport) void __stdcall Host_GetControlText(HWND dialog, int16_t id, char* buffer, int32_t size);
// 60: sets a control's text.
__declspec(dllimport) void __stdcall Host_SetControlText(HWND dialog, int16_t id, const char* text);
}
