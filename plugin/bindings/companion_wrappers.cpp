// One wrapper per called companion function. Each puts its values into their cells at the
// companion's widths; second-tier wrappers check the requested version first.
#include "bindings/companion.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "bindings/companion_guard.h"
#include "bindings/fennix_bindings.h"

// ---- first tier ---------------------------------------------------------------------------------
int32_t FTX_FinaleVersion() { return gFennix.pFTX_FinaleVersion(); }
// Every first-tier wrapper calls straight through its entry in gFennix, which is null until
// HandShakeStep has bound the table. No wrapper may therefore run before the handshake has
// succeeded once.
HWND FTX_FinaleWindow() { return gFennix.pFTX_FinaleWindow(); }
// The kind is cut to its low byte and then sign-extended, so -1 fills the whole cell as
// 0xFFFFFFFF. Cell8 would leave it as 0x000000FF.
int32_t FTX_CountItems(int32_t kind) { return gFennix.pFTX_CountItems(Cell8Signed(kind)); }
int32_t FTX_GetLayoutInfo(int32_t system, void* info, int32_t flag) {
    // The 16-bit cell is zero-extended: a system of -1 arrives as 0x0000FFFF. The answer is
    // returned raw because 0 means success here, the reverse of the answers that go through Yes.
    return gFennix.pFTX_GetLayoutInfo(Cell16(system), info, Cell8(flag));
}
int32_t FTX_SystemRangeOnPage(int32_t page, int16_t* first, int16_t* last) {
    return gFennix.pFTX_SystemRangeOnPage(Cell16(page), first, last);
}
HWND FTX_GetDocumentWindow() { return gFennix.pFTX_GetDocumentWindow(); }
// Yes looks at the low 16 bits alone, so an answer of 0x00010000 counts as no.
bool FTX_IsPageView() { return Yes(gFennix.pFTX_IsPageView()); }
int32_t FTX_GetCurrentPage() { return gFennix.pFTX_GetCurrentPage(); }
int32_t FTX_ShowControl(HWND dialog, int32_t control, int32_t show) {
    return gFennix.pFTX_ShowControl(dialog, Cell32(control), Cell8(show));
}
int32_t FTX_GetDlgPos(HWND dialog, int16_t* x, int16_t* y) { return gFennix.pFTX_GetDlgPos(dialog, x, y); }
int32_t FTX_SetDlgPos(HWND dialog, int16_t* x, int16_t* y) { return gFennix.pFTX_SetDlgPos(dialog, x, y); }
bool FTX_LoadDetail(uint32_t tag, int32_t key, int32_t group, void* buffer, int32_t size) {
    // Tag and size keep all 32 bits, while key and group lose their upper half: a key of 65537
    // reaches the companion as 1.
    return Yes(gFennix.pFTX_LoadDetail(tag, Cell16(key), Cell16(group), buffer, Cell32(size)));
}
bool FTX_LoadOther(uint32_t tag, int32_t list, int32_t position, void* buffer, int32_t size) {
    return Yes(gFennix.pFTX_LoadOther(tag, Cell16(list), Cell16(position), buffer, Cell32(size)));
}
bool FTX_SaveOther(uint32_t tag, int32_t list, int32_t position, void* buffer, int32_t size) {
    return Yes(gFennix.pFTX_SaveOther(tag, Cell16(list), Cell16(position), buffer, Cell32(size)));
}
bool FTX_DeleteOther(uint32_t tag, int32_t list, int32_t position) {
    return Yes(gFennix.pFTX_DeleteOther(tag, Cell16(list), Cell16(position)));
}

// ---- second tier --------------------------------------------------------------------------------
namespace {
// The size includes the terminator, so at most 9999 characters are handed on.
enum { kPrintfBufferSize = 10000 };
}

// The result comes from the measuring pass, not from what was written: a text of 12000 characters
// returns 12000 although 9999 are passed on.
int FTX_printfOutput(const char* format, ...) {
    // The check can only show a message box. It returns nothing and does not stop the call below
    // it.
    CheckRequestedVersion();
    va_list args;
    va_start(args, format);
    va_list measure;
    // Formatting consumes an argument list, so the measuring pass works on a copy and leaves args
    // unread for the pass that fills the buffer.
    va_copy(measure, args);
    int length = _vscprintf(format, measure);
    va_end(measure);
    // Formatted bounded: a text longer than the buffer is cut there, never written past it.
    char* buffer = static_cast<char*>(malloc(kPrintfBufferSize));
    // When the allocation fails the output is skipped, but the length is still returned.
    if (buffer) {
        _vsnprintf(buffer, kPrintfBufferSize - 1, format, args);
        // _vsnprintf writes no terminator when the text has 9999 characters or more, so the last
        // byte is set by hand. Shorter texts already end earlier.
        buffer[kPrintfBufferSize - 1] = '\0';
        gFennix.pFTX_printfOutput(buffer);
        free(buffer);
    }
    va_end(args);
    return length;
}
int32_t FTX_ErrorBeep() {
    CheckRequestedVersion();
    return gFennix.pFTX_ErrorBeep();
}
int32_t FTX_LeftmostMeasure() {
    CheckRequestedVersion();
    return gFennix.pFTX_LeftmostMeasure();
}
int32_t FTX_ToggleWindowSize(HWND dialog, int32_t flag, void* windowSizeState, int32_t flag2) {
    CheckRequestedVersion();
    return gFennix.pFTX_ToggleWindowSize(dialog, Cell8(flag), windowSizeState, Cell8(flag2));
}
int32_t FTX_StringToMeasure(const char* text) {
    CheckRequestedVersion();
    return gFennix.pFTX_StringToMeasure(text);
}
int32_t FTX_MeasureToString(int32_t measure, char* buffer100) {
    CheckRequestedVersion();
    // Measure numbers wrap at 16 bits: 70000 would arrive as 4464.
    return gFennix.pFTX_MeasureToString(Cell16(measure), buffer100);
}
const char* FTX_GetGroupName(int32_t group, int32_t a, int32_t b, int32_t c) {
    CheckRequestedVersion();
    // The three name lookups take similar arguments at different widths. Here a is 16 bits wide
    // and b and c are 32, so this line cannot serve as a pattern for the next two.
    return gFennix.pFTX_GetGroupName(Cell16(group), Cell16(a), Cell32(b), Cell32(c));
}
const char* FTX_GetStaffsetName(int32_t set, int32_t a, int32_t b, int32_t c) {
    CheckRequestedVersion();
    return gFennix.pFTX_GetStaffsetName(Cell16(set), Cell32(a), Cell16(b), Cell32(c));
}
const char* FTX_GetInstNameInIUList(int32_t staff, int32_t a, int32_t b, int32_t c) {
    CheckRequestedVersion();
    return gFennix.pFTX_GetInstNameInIUList(Cell16(staff), Cell8(a), Cell16(b), Cell8(c));
}
bool FENNIX_SetNotifyHook(CompanionNotifyHook hook, int32_t flag) {
    CheckRequestedVersion();
    return Yes(gFennix.pFENNIX_SetNotifyHook(hook, Cell8(flag)));
}
const char* FTX_TranslateID(int32_t word, int32_t a, int32_t b, int32_t c) {
    CheckRequestedVersion();
    // The three zeros fill the pad cells of the function type. A __stdcall callee removes its own
    // arguments from the stack, so the number of cells has to match.
    return gFennix.pFTX_TranslateID(Cell16(word), Cell16(a), Cell16(b), Cell32(c), 0, 0, 0);
}
const char* FTX_TranslateWord(const char* word, int32_t a, int32_t b, int32_t c, int32_t d) {
    CheckRequestedVersion();
    return gFennix.pFTX_TranslateWord(word, Cell16(a), Cell16(b), Cell16(c), Cell32(d), 0);
}
const char* FTX_TranslateFromTable(const void* table, int32_t pairs, int32_t a, int32_t b, int32_t c) {
    CheckRequestedVersion();
    return gFennix.pFTX_TranslateFromTable(table, Cell16(pairs), Cell32(a), Cell16(b), Cell32(c), 0);
}
int32_t FTXW_ResolveShortcuts(HWND dialog, const int32_t* controlIds, int32_t count, int32_t a, int32_t b) {
    CheckRequestedVersion();
    // The count is cut to 16 bits, while the ids themselves stay 32-bit values read through the
    // pointer.
    return gFennix.pFTXW_ResolveShortcuts(dialog, controlIds, Cell16(count), Cell16(a), Cell16(b));
}
