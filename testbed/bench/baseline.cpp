// The baseline's calls: the same host ordinals and companion functions the plug-in binds, reached
// the way it reaches them, with nothing of its own in between.
#include "bench/baseline.h"

#include <commctrl.h>
#include <string.h>

#include <vector>

#include "dialog/dialog_ids.h"
#include "host/host_runtime.h"

namespace testbed {

namespace {

// Everything the baseline holds.
struct BaselineState {
    // All null until FindOutsideFunctions has run, so that call must come before anything else
    // that uses the baseline.
    OutsideFunctions outside;  // found once at start-up
    // BaselineOpen overwrites this handle without looking at it; DestroyBaselineDialog has to come
    // first when a window is still open.
    HWND dialog;               // the window from the same template, or null
    bool asPlugin;             // also does what the plug-in adds
};
BaselineState gBaseline;

const char kLastLabel[] = "Adjusting last measure.";

// The detour over void* turns the generic function pointer into the wanted type without a compiler
// warning. Nothing checks that the signature fits the function found. A failed lookup stays null
// for the caller to test.
template <typename Fn>
Fn ProcAs(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The status bar as the baseline reaches it: the handle it holds, or, when it does what the
// plug-in adds, looked up again before every message as the plug-in does.
LRESULT SendToBar(HWND bar, UINT message, const void* text) {
    if (gBaseline.asPlugin) bar = FindWindowExA(gBaseline.outside.finaleWindow(), nullptr, STATUSCLASSNAMEA, nullptr);
    return SendMessageA(bar, message, 0, reinterpret_cast<LPARAM>(text));
}

// Shows the progress text, then tries layers 0 to 3 and stops at the first whose flag is not zero.
// A layer without a record ends the test with false, and the layers after it are not asked for.
bool MeasureHasMusic(HWND bar, uint16_t list, int16_t slot, int16_t measure, const char* label) {
    char progress[100];
    wsprintfA(progress, "%s Measure = %d", label, measure);
    SendToBar(bar, SB_SETTEXTA, progress);
    for (int16_t layer = 0; layer < 4; ++layer) {
        void* record = gBaseline.outside.loadLayerContent(list, slot, measure, layer, 0);
        if (!record) return false;
        int16_t flag;
        // The flag is copied out before the record is handed back, since the record may not be
        // read after that. memcpy takes the two bytes at offset 18 without assuming anything about
        // alignment.
        memcpy(&flag, static_cast<const char*>(record) + 18, sizeof(flag));
        gBaseline.outside.releaseRecord(record);
        if (flag) return true;
    }
    return false;
}

// One end of the trimming: the status text saved, the label and a progress text per test, the
// text put back. The host knows its own lists, so no entries are counted.
int32_t Trim(HWND bar, int32_t from, int32_t to, int step, int16_t staff, uint16_t list, const char* label) {
    // The low word of the reply is the text length and the high word the drawing style, hence
    // LOWORD. One more byte holds the terminator, so even an empty status text gets a buffer of
    // one.
    int length = LOWORD(SendToBar(bar, SB_GETTEXTLENGTHA, nullptr)) + 1;
    std::vector<char> saved(length);
    SendToBar(bar, SB_GETTEXTA, saved.data());
    SendToBar(bar, SB_SETTEXTA, label);
    // Slots count from 1, so a list of 30 gives slots 1 to 30. With staff 0 all of them are
    // tested; any other staff narrows the range to its own slot.
    int32_t firstSlot = 1, lastSlot = static_cast<int32_t>(Doc().iuLists[list].size());
    if (staff) firstSlot = lastSlot = gBaseline.outside.slotInList(staff, list);
    int32_t found = to - step;  // none: one past the other end
    // Both ends are included and the sign of the step picks the comparison. The 32-bit counter can
    // step beyond the largest 16-bit measure number without wrapping.
    for (int32_t m = from; step > 0 ? m <= to : m >= to; m += step) {
        bool music = false;
        for (int32_t slot = firstSlot; slot <= lastSlot && !music; ++slot)
            music = MeasureHasMusic(bar, list, static_cast<int16_t>(slot), static_cast<int16_t>(m), label);
        if (music) {
            found = m;
            break;
        }
    }
    SendToBar(bar, SB_SETTEXTA, saved.data());
    return found;
}

// True for WM_INITDIALOG lets the system set the default focus. Any other message gets false and
// so the default handling, which means this window's buttons do nothing.
INT_PTR CALLBACK BaselineDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

}  // namespace

const char kFirstMeasureLabel[] = "Adjusting first measure.";

// Neither module is loaded here: both must already be in the process. The host's functions are
// found by ordinal, the companion's by name. On false some pointers may be set and others null.
bool FindOutsideFunctions() {
    HMODULE host = GetModuleHandleA(nullptr), companion = GetModuleHandleA("Fennix9798.fxt");
    OutsideFunctions& f = gBaseline.outside;
    f.loadLayerContent = ProcAs<LoadLayerContentFn>(host, MAKEINTRESOURCEA(2));
    f.releaseRecord = ProcAs<ReleaseRecordFn>(host, MAKEINTRESOURCEA(4));
    f.playMeasures = ProcAs<PlayMeasuresFn>(host, MAKEINTRESOURCEA(17));
    f.slotInList = ProcAs<SlotInListFn>(host, MAKEINTRESOURCEA(31));
    f.loadOther = ProcAs<LoadOtherFn>(companion, "pFTX_LoadOther");
    f.loadDetail = ProcAs<LoadDetailFn>(companion, "pFTX_LoadDetail");
    f.staffSetName = ProcAs<NameFn>(companion, "pFTX_GetStaffsetName");
    f.staffName = ProcAs<NameFn>(companion, "pFTX_GetInstNameInIUList");
    f.groupName = ProcAs<NameFn>(companion, "pFTX_GetGroupName");
    f.finaleWindow = ProcAs<FinaleWindowFn>(companion, "pFTX_FinaleWindow");
    return companion && f.loadLayerContent && f.releaseRecord && f.playMeasures && f.slotInList && f.loadOther &&
           f.loadDetail && f.staffSetName && f.staffName && f.groupName && f.finaleWindow;
}

const OutsideFunctions& Outside() { return gBaseline.outside; }

void SetBaselineAsPlugin(bool asPlugin) { gBaseline.asPlugin = asPlugin; }

// Trims from the front, then from the back. The second scan runs down only to the first one's
// result, so it needs that result before it can start. Staff 0 means every staff of the list.
void BaselinePlay(int16_t start, int16_t stop, int16_t staff, uint16_t list) {
    HWND bar = Host().statusBar;
    if (gBaseline.asPlugin) ShowWindow(PluginDialog(), SW_HIDE);
    // Has to be settled before the trimming, because the stop measure is the far end of the first
    // scan and the starting point of the second.
    if (stop == 0) stop = Doc().measureCount;
    int32_t first = Trim(bar, start, stop, 1, staff, list, kFirstMeasureLabel);
    int32_t last = Trim(bar, stop, first, -1, staff, list, kLastLabel);
    if (first <= last)
        gBaseline.outside.playMeasures(static_cast<int16_t>(first), static_cast<int16_t>(last), staff, list);
    if (gBaseline.asPlugin) ShowWindow(PluginDialog(), SW_SHOWNORMAL);
}

// Empties and refills the list of the given scope and returns the number of rows added. Scopes 0,
// 2 and 5 have no branch here, so their list stays empty and the result is 0.
int BaselineFill(HWND dialog, int16_t scope) {
    const OutsideFunctions& f = gBaseline.outside;
    int listId = scope == 6 ? IDC_SPECIFIC_LIST : IDC_SCOPE_LIST;
    HWND list = GetDlgItem(dialog, listId);
    IUEntry entry;
    GroupRecord group;
    int rows = 0;
    if (scope != 1) SendMessageA(list, WM_SETREDRAW, 0, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    if (scope == 1) {
        // Asks for eight consecutive lists and skips those that do not exist, so a gap does not
        // hide the sets after it.
        for (uint32_t number = kFirstStaffSetIUList; number <= kFirstStaffSetIUList + 7u; ++number)
            if (f.loadOther(kIUEntryTag, number, 0, &entry, sizeof(entry))) {
                const char* name = f.staffSetName((number + 37) & 0xFFFF, 0, 30, 0);
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
                ++rows;
            }
    } else if (scope == 3 || scope == 6) {
        // Positions run from 0 and the first one without an entry ends the loop, unlike the
        // numbered sets and groups, where gaps are skipped.
        for (uint32_t position = 0; f.loadOther(kIUEntryTag, kScoreIUList, position, &entry, sizeof(entry));
             ++position) {
            const char* name = f.staffName(static_cast<uint16_t>(entry.staff), 1, 0, 1);
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            ++rows;
        }
    } else if (scope == 4) {
        for (uint32_t number = 1; number <= 99; ++number)
            if (f.loadDetail(kGroupRecordTag, 0, number, &group, sizeof(group))) {
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.groupName(number, 0, 0, 0)));
                ++rows;
            }
    }
    if (scope != 1) SendMessageA(list, WM_SETREDRAW, 1, 0);
    // LB_SETCURSEL works on single-selection lists only, and the list of scope 6 allows several
    // selected rows.
    if (scope != 6 && rows) SendMessageA(list, LB_SETCURSEL, 0, 0);
    return rows;
}

void BaselineOpen(int16_t scope) {
    gBaseline.dialog = CreateDialogParamA(PluginModule(), MAKEINTRESOURCEA(IDD_PLAYBACK_DIALOG), Host().mainWindow,
                                          BaselineDialogProc, 0);
    BaselineFill(gBaseline.dialog, scope);
}

HWND BaselineDialog() { return gBaseline.dialog; }

void DestroyBaselineDialog() {
    if (gBaseline.dialog) DestroyWindow(gBaseline.dialog);
    gBaseline.dialog = nullptr;
}

// Reads the whole selection into a table of flags before changing any row, then sets each row to
// the opposite, so one lookup per row is enough. The buffers hold at least one element, even for
// an empty list.
void BaselineInvert(HWND list) {
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    int selected = static_cast<int>(SendMessageA(list, LB_GETSELCOUNT, 0, 0));
    std::vector<int32_t> rows(selected > 0 ? selected : 1);
    SendMessageA(list, LB_GETSELITEMS, selected, reinterpret_cast<LPARAM>(rows.data()));
    std::vector<char> was(count > 0 ? count : 1, 0);
    for (int i = 0; i < selected; ++i)
        if (rows[i] >= 0 && rows[i] < count) was[rows[i]] = 1;
    SendMessageA(list, WM_SETREDRAW, 0, 0);
    // Changing a selection can scroll the list, so the top row is remembered here and put back
    // after the loop, while redrawing is still off.
    LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
    for (int i = 0; i < count; ++i) SendMessageA(list, LB_SETSEL, !was[i], i);
    SendMessageA(list, LB_SETTOPINDEX, top, 0);
    SendMessageA(list, WM_SETREDRAW, 1, 0);
}

}  // namespace testbed
