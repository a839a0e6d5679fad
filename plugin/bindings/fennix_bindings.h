// FennixBindings: the companion library's 85 functions in binding order, with their lookup
// names. The order is part of the contract: order 0 is bound and called first, orders 1..52
// (the first tier) always, orders 53..84 (the second tier) only for companion version 2 or more.
#pragma once
#include <stddef.h>
#include "bindings/companion_api.h"

// X(order, name, type): the field is "p" name, and so is the exported lookup name.
#define FENNIX_BINDING_LIST(X) \
    X( 0, FENNIX_InitByFinale,       PFN_FENNIX_InitByFinale) \
    X( 1, FENNIX_Version,            PFN_FENNIX_Version) \
    X( 2, FTX_FinaleVersion,         PFN_FTX_FinaleVersion) \
    X( 3, FTX_FinaleWindow,          PFN_FTX_FinaleWindow) \
    X( 4, FENNIX_HandShake,          PFN_FENNIX_HandShake) \
    X( 5, FENNIX_RawFXTVersion,      PFN_Unused) \
    X( 6, FENNIX_DialogBox,          PFN_Unused) \
    X( 7, FTX_CountItems,            PFN_FTX_CountItems) \
    X( 8, FTX_GetLayoutInfo,         PFN_FTX_GetLayoutInfo) \
    X( 9, FTX_SystemRangeOnPage,     PFN_FTX_SystemRangeOnPage) \
    X(10, FTX_GetInstrumentList,     PFN_Unused) \
    X(11, FTX_CountInstruments,      PFN_Unused) \
    X(12, FTX_GetStaffEnduction,     PFN_Unused) \
    X(13, FTX_ExtractedPartIsUsed,   PFN_Unused) \
    X(14, FTX_LoadStaffSystemSpec,   PFN_Unused) \
    X(15, FTX_SaveStaffSystemSpec,   PFN_Unused) \
    X(16, FTX_ChangeLayoutInfo,      PFN_Unused) \
    X(17, FTX_LoadURL,               PFN_Unused) \
    X(18, FTX_GetDocumentWindow,     PFN_FTX_GetDocumentWindow) \
    X(19, FTX_IsPageView,            PFN_FTX_IsPageView) \
    X(20, FTX_GetCurrentPage,        PFN_FTX_GetCurrentPage) \
    X(21, FTX_GetControl,            PFN_Unused) \
    X(22, FTX_ShowControl,           PFN_FTX_ShowControl) \
    X(23, FTX_GetDlgPos,             PFN_FTX_GetDlgPos) \
    X(24, FTX_SetDlgPos,             PFN_FTX_SetDlgPos) \
    X(25, FTX_KeyPressed,            PFN_Unused) \
    X(26, FTX_ToggleCheckbox,        PFN_Unused) \
    X(27, FTX_StripCarets,           PFN_Unused) \
    X(28, FTX_GetRawText,            PFN_Unused) \
    X(29, FTX_SetRawText,            PFN_Unused) \
    X(30, FTX_GetTextBlock,          PFN_Unused) \
    X(31, FTX_SetTextBlock,          PFN_Unused) \
    X(32, FTX_GetInstName,           PFN_Unused) \
    X(33, FENNIX_GetGlobals,         PFN_Unused) \
    X(34, FTX_Allow2ndMonitor,       PFN_Unused) \
    X(35, FTX_ULWhenNeeded,          PFN_Unused) \
    X(36, FTXW_ReadSettings,         PFN_Unused) \
    X(37, FTXW_WriteSettings,        PFN_Unused) \
    X(38, FTX_LoadDetail,            PFN_FTX_LoadDetail) \
    X(39, FTX_SaveDetail,            PFN_Unused) \
    X(40, FTX_CreateDetail,          PFN_Unused) \
    X(41, FTX_DeleteDetail,          PFN_Unused) \
    X(42, FTX_LoadEntryDetail,       PFN_Unused) \
    X(43, FTX_SaveEntryDetail,       PFN_Unused) \
    X(44, FTX_CreateEntryDetail,     PFN_Unused) \
    X(45, FTX_DeleteEntryDetail,     PFN_Unused) \
    X(46, FTX_LoadOther,             PFN_FTX_LoadOther) \
    X(47, FTX_SaveOther,             PFN_FTX_SaveOther) \
    X(48, FTX_CreateOther,           PFN_Unused) \
    X(49, FTX_DeleteOther,           PFN_FTX_DeleteOther) \
    X(50, FTX_PreviousOther,         PFN_Unused) \
    X(51, FTX_NextOther,             PFN_Unused) \
    X(52, FTX_LoadGlobal,            PFN_Unused) \
    X(53, FTXW_GetINIFileName,       PFN_Unused) \
    X(54, FTX_printfOutput,          PFN_FTX_printfOutput) \
    X(55, FTX_SplitEDU,              PFN_Unused) \
    X(56, FTX_MakeEDU,               PFN_Unused) \
    X(57, FTX_ErrorBeep,             PFN_FTX_ErrorBeep) \
    X(58, FTX_GetScrollViewMeasure,  PFN_Unused) \
    X(59, FTX_LeftmostMeasure,       PFN_FTX_LeftmostMeasure) \
    X(60, FTX_SetFinaleInFocus,      PFN_Unused) \
    X(61, FTX_ToggleWindowSize,      PFN_FTX_ToggleWindowSize) \
    X(62, FTX_StringToMeasure,       PFN_FTX_StringToMeasure) \
    X(63, FTX_MeasureToString,       PFN_FTX_MeasureToString) \
    X(64, FTX_GetGroupName,          PFN_FTX_GetGroupName) \
    X(65, FTX_GetStaffsetName,       PFN_FTX_GetStaffsetName) \
    X(66, FTX_GetSystemName,         PFN_Unused) \
    X(67, FTX_GetInstNameInIUList,   PFN_FTX_GetInstNameInIUList) \
    X(68, FTX_NextInstrument,        PFN_Unused) \
    X(69, FTX_PrevInstrument,        PFN_Unused) \
    X(70, FTX_GetIUListForSystem,    PFN_Unused) \
    X(71, FTX_IsWithinInstRange,     PFN_Unused) \
    X(72, FTX_UserLanguage,          PFN_Unused) \
    X(73, FENNIX_SetNotifyHook,      PFN_FENNIX_SetNotifyHook) \
    X(74, FTX_ReturnFocusToFinale,   PFN_Unused) \
    X(75, FTX_NonFocusCollapse,      PFN_Unused) \
    X(76, FTX_GetFANSlotInfo,        PFN_Unused) \
    X(77, FTX_GetFANInfo,            PFN_Unused) \
    X(78, FTX_GetFANExtendedInfo,    PFN_Unused) \
    X(79, FTX_TranslateID,           PFN_FTX_TranslateID) \
    X(80, FTX_TranslateWord,         PFN_FTX_TranslateWord) \
    X(81, FTX_TranslateFromTable,    PFN_FTX_TranslateFromTable) \
    X(82, FTX_DurationString,        PFN_Unused) \
    X(83, FTXW_ResolveShortcuts,     PFN_FTXW_ResolveShortcuts) \
    X(84, FTX_TranslateString,       PFN_Unused)

// These numbers index both the slots of gFennix and kFennixLookupNames. They are written by hand
// rather than derived from the list, so a change to the list has to be carried over here.
enum {
    // The last valid order is one less, 84, and the loader ends its second-tier loop there. A row
    // added to the list without raising this count fails the size assertion below.
    kFennixBindingCount = 85,
    // This entry is bound alone and called before any other lookup. If the low 16 bits of its
    // answer are 0, LoadCompanion gives up and leaves the remaining entries unbound.
    kFennixInitOrder = 0,
    // This entry is also bound on its own, because its answer decides whether the second tier is
    // looked up at all. The loader then resumes at the following order, 2.
    kFennixVersionOrder = 1,
    // The bound is inclusive: orders 2 to 52 are looked up in one run, and a single missing name
    // fails the whole load, even for a function that no wrapper calls.
    kFennixFirstTierLast = 52,
    // This must stay one above kFennixFirstTierLast. A gap would leave a slot null without any
    // message, and no assertion compares the two. With a companion below version 2, all slots from
    // here on are left unbound.
    kFennixSecondTierFirst = 53,
};

// The struct may hold nothing but the pointers from the list, because FennixBindingSlot treats it
// as an array of FARPROC. Another member or a virtual function would shift the slots. With 4-byte
// pointers, order 7 sits at byte 28.
struct FennixBindings {
// The order number is not used here, so a field's place follows from its row's position alone. Row
// 7 becomes "PFN_FTX_CountItems pFTX_CountItems;". A row typed PFN_Unused needs a real function
// type before a wrapper can pass arguments through it.
#define FENNIX_BINDING_FIELD(order, name, type) type p##name;
    FENNIX_BINDING_LIST(FENNIX_BINDING_FIELD)
#undef FENNIX_BINDING_FIELD
};

// The loader fills the table by order; each field must sit at its order's slot.
static_assert(sizeof(FennixBindings) == kFennixBindingCount * sizeof(void*), "one pointer per order");
// The size assertion cannot notice two swapped rows, since the total stays the same. This one
// does: with rows 19 and 20 exchanged, pFTX_GetCurrentPage would sit in slot 19 while its order
// says 20, and the build would stop with the field's name in the message.
#define FENNIX_BINDING_OFFSET_CHECK(order, name, type) \
    static_assert(offsetof(FennixBindings, p##name) == (order) * sizeof(void*), "binding order of p" #name);
// This expands to one assertion per row, checked at compile time with no cost at run time.
FENNIX_BINDING_LIST(FENNIX_BINDING_OFFSET_CHECK)
#undef FENNIX_BINDING_OFFSET_CHECK

// The bound table; null entries until bound, never cleared.
extern FennixBindings gFennix;

// Lookup name of each order, with its leading "p".
extern const char* const kFennixLookupNames[kFennixBindingCount];

// The table seen as slots by order, for the loader.
inline FARPROC* FennixBindingSlot(int order) { return reinterpret_cast<FARPROC*>(&gFennix) + order; }
