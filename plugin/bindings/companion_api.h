// The companion library's called functions as the plug-in binds them. Every argument is one
// 32-bit stack cell: the wrappers put each value into its cell at the width the companion reads,
// so these types spell cells, not the narrow values inside them.
#pragma once
#include <windows.h>
#include <stdint.h>

typedef uint32_t Cell;  // one argument cell, filled by the wrappers

// Host events reach the plug-in through this hook: event, an unread value, event data.
typedef int32_t(__stdcall* CompanionNotifyHook)(int32_t event, int32_t value, const int16_t* data);

typedef int32_t(__stdcall* PFN_FENNIX_InitByFinale)(void);
typedef int32_t(__stdcall* PFN_FENNIX_Version)(int32_t* ignored);
typedef int32_t(__stdcall* PFN_FENNIX_HandShake)(Cell requestedVersion, Cell second);
typedef int32_t(__stdcall* PFN_FENNIX_SetNotifyHook)(CompanionNotifyHook hook, Cell flag8);
typedef HWND(__stdcall* PFN_FTX_FinaleWindow)(void);
typedef int32_t(__stdcall* PFN_FTX_FinaleVersion)(void);
typedef HWND(__stdcall* PFN_FTX_GetDocumentWindow)(void);
typedef int32_t(__stdcall* PFN_FTX_CountItems)(Cell kind8signed);
typedef int32_t(__stdcall* PFN_FTX_IsPageView)(void);
typedef int32_t(__stdcall* PFN_FTX_GetCurrentPage)(void);
typedef int32_t(__stdcall* PFN_FTX_SystemRangeOnPage)(Cell page16, int16_t* first, int16_t* last);
typedef int32_t(__stdcall* PFN_FTX_GetLayoutInfo)(Cell system16, void* layoutInfo, Cell zero8);
typedef int32_t(__stdcall* PFN_FTX_LeftmostMeasure)(void);
typedef int32_t(__stdcall* PFN_FTX_StringToMeasure)(const char* text);
typedef int32_t(__stdcall* PFN_FTX_MeasureToString)(Cell measure16, char* buffer100);
typedef int32_t(__stdcall* PFN_FTX_LoadOther)(Cell tag, Cell list16, Cell position16, void* buffer, Cell size);
typedef int32_t(__stdcall* PFN_FTX_SaveOther)(Cell tag, Cell list16, Cell position16, void* buffer, Cell size);
typedef int32_t(__stdcall* PFN_FTX_DeleteOther)(Cell tag, Cell list16, Cell position16);
typedef int32_t(__stdcall* PFN_FTX_LoadDetail)(Cell tag, Cell zero16, Cell group16, void* buffer, Cell size);
typedef int32_t(__stdcall* PFN_FTX_ShowControl)(HWND dialog, Cell control, Cell show8);
typedef int32_t(__stdcall* PFN_FTX_GetDlgPos)(HWND dialog, int16_t* x, int16_t* y);
typedef int32_t(__stdcall* PFN_FTX_SetDlgPos)(HWND dialog, int16_t* x, int16_t* y);
typedef int32_t(__stdcall* PFN_FTX_ToggleWindowSize)(HWND dialog, Cell flag8, void* windowSizeState, Cell flag8b);
typedef int32_t(__stdcall* PFN_FTX_ErrorBeep)(void);
typedef int32_t(__stdcall* PFN_FTX_printfOutput)(const char* text);
typedef int32_t(__stdcall* PFN_FTXW_ResolveShortcuts)(HWND dialog, const int32_t* controlIds, Cell count16,
                                                      Cell zero16, Cell one16);
typedef const char*(__stdcall* PFN_FTX_GetGroupName)(Cell group16, Cell zero16, Cell zero32a, Cell zero32b);
typedef const char*(__stdcall* PFN_FTX_GetStaffsetName)(Cell set16, Cell zero32a, Cell thirty16, Cell zero32b);
typedef const char*(__stdcall* PFN_FTX_GetInstNameInIUList)(Cell staff16, Cell one8a, Cell zero16, Cell one8b);
typedef const char*(__stdcall* PFN_FTX_TranslateID)(Cell word16, Cell one16, Cell limit16, Cell zero32,
                                                    Cell pad1, Cell pad2, Cell pad3);
typedef const char*(__stdcall* PFN_FTX_TranslateWord)(const char* word, Cell one16, Cell limit16, Cell zero16,
                                                      Cell zero32, Cell pad);
typedef const char*(__stdcall* PFN_FTX_TranslateFromTable)(const void* table, Cell pairs16, Cell zero32,
                                                           Cell limit16, Cell zero32b, Cell pad);

// The functions that are bound but never called.
typedef void(__stdcall* PFN_Unused)(void);
