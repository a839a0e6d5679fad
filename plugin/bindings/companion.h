// The thin wrappers every part of the plug-in calls the companion library through, one per
// called function, named like its lookup name without the leading "p". A wrapper narrows each
// argument to the width the companion reads and turns yes/no answers into 1/0; the second-tier
// ones warn first when the requested version is below 2. Texts returned belong to the companion.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "bindings/companion_api.h"

// Binds the companion at the first successful call, then asks it at every call whether it
// serves the requested interface version. False after a failed binding or a refusal.
bool HandShakeStep(int32_t requestedVersion, int32_t second);

// ---- first tier: not guarded --------------------------------------------------------------------
int32_t FTX_FinaleVersion();                                  // host version, e.g. 2001
HWND FTX_FinaleWindow();                                      // host main window
int32_t FTX_CountItems(int32_t kind);                         // kind (8-bit, signed): 1 measures, 3 systems
int32_t FTX_GetLayoutInfo(int32_t system, void* info, int32_t flag);      // 0: info filled
int32_t FTX_SystemRangeOnPage(int32_t page, int16_t* first, int16_t* last); // 0: range written
HWND FTX_GetDocumentWindow();                                 // null when no document is open
bool FTX_IsPageView();
int32_t FTX_GetCurrentPage();
int32_t FTX_ShowControl(HWND dialog, int32_t control, int32_t show);     // show: 1 show, 0 hide
int32_t FTX_GetDlgPos(HWND dialog, int16_t* x, int16_t* y);               // fetches the position
int32_t FTX_SetDlgPos(HWND dialog, int16_t* x, int16_t* y);               // applies the position
bool FTX_LoadDetail(uint32_t tag, int32_t key, int32_t group, void* buffer, int32_t size);
bool FTX_LoadOther(uint32_t tag, int32_t list, int32_t position, void* buffer, int32_t size);
bool FTX_SaveOther(uint32_t tag, int32_t list, int32_t position, void* buffer, int32_t size);
bool FTX_DeleteOther(uint32_t tag, int32_t list, int32_t position);

// ---- second tier: guarded -----------------------------------------------------------------------
// Formats like sprintf into a 10000-character buffer (cut there), hands it on, and returns the
// number of characters the whole text has.
int FTX_printfOutput(const char* format, ...);
int32_t FTX_ErrorBeep();
int32_t FTX_LeftmostMeasure();
int32_t FTX_ToggleWindowSize(HWND dialog, int32_t flag, void* windowSizeState, int32_t flag2);
int32_t FTX_StringToMeasure(const char* text);                // below 1: not a measure
int32_t FTX_MeasureToString(int32_t measure, char* buffer100); // 0: written
const char* FTX_GetGroupName(int32_t group, int32_t a, int32_t b, int32_t c);
const char* FTX_GetStaffsetName(int32_t set, int32_t a, int32_t b, int32_t c);
const char* FTX_GetInstNameInIUList(int32_t staff, int32_t a, int32_t b, int32_t c);
bool FENNIX_SetNotifyHook(CompanionNotifyHook hook, int32_t flag);
// The translation wrappers take all but the fixed trailing zeros.
const char* FTX_TranslateID(int32_t word, int32_t a, int32_t b, int32_t c);
const char* FTX_TranslateWord(const char* word, int32_t a, int32_t b, int32_t c, int32_t d);
const char* FTX_TranslateFromTable(const void* table, int32_t pairs, int32_t a, int32_t b, int32_t c);
int32_t FTXW_ResolveShortcuts(HWND dialog, const int32_t* controlIds, int32_t count, int32_t a, int32_t b);
