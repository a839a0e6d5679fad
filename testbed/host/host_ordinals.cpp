// The host functions a plug-in imports by ordinal, over the stand-in document. Each records its
// call with the values as the host reads them (16-bit values from the low half of their cell).
#include <windows.h>
#include <stdint.h>
#include <string.h>

#include "host/host_runtime.h"
#include "host/host_window.h"

using namespace testbed;

namespace {
// Answers the plug-in's calls from the in-memory document, the host's state and real Windows
// controls. A call is logged before it acts, so the log keeps the order even when the call fails
// or leads to further calls; reading a control's text is the exception, as the text is known only
// afterwards. Signed arguments are widened with their sign, so a measure of -1 is logged as
// 0xFFFFFFFF. List slots count from one on the plug-in's side and from zero in the document. Layer
// records are allocated by one call and must come back through its counterpart, which keeps the
// outstanding count level.
uint32_t C(int32_t v) { return static_cast<uint32_t>(v); }
uint32_t P(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

const IUEntry* SlotEntry(uint16_t list, int16_t slot) { return Doc().Entry(list, slot - 1); }
}  // namespace

extern "C" {

void* __stdcall HostOrd02_LoadLayerContent(uint16_t list, int16_t slot, int16_t measure, int16_t layer,
                                           int32_t last) {
    Log().Add("ord2", {list, C(slot), C(measure), C(layer), C(last)});
    ++Host().layerContentCalls;
    const IUEntry* entry = SlotEntry(list, slot);
    // Measures run from 1 to measureCount and layers from 0 to 3; anything outside gets null, and
    // no record is counted as outstanding.
    if (!entry || measure < 1 || measure > Doc().measureCount || layer < 0 || layer > 3) return nullptr;
    auto key = std::make_tuple(entry->staff, measure, static_cast<int>(layer));
    // A key in noRecord gives no record at all, while a key merely absent from music gives a
    // record with hasMusic 0.
    if (Doc().noRecord.count(key)) return nullptr;
    LayerContentRecord* record = new LayerContentRecord();
    // Fields other than hasMusic keep the 0xEE filler, so a reader that relies on them does not
    // see plausible zeros. The record must stay plain data for this memset to be valid.
    memset(record, 0xEE, sizeof(*record));
    record->hasMusic = Doc().music.count(key) ? 1 : 0;
    ++Host().outstandingLayerRecords;
    return record;
}

void __stdcall HostOrd04_ReleaseRecord(void* record) {
    Log().Add("ord4", {P(record)});
    // Releasing null is logged but leaves the count alone.
    if (!record) return;
    delete static_cast<LayerContentRecord*>(record);
    --Host().outstandingLayerRecords;
}

int16_t __stdcall HostOrd14_NextDetail(uint32_t tag, int16_t* keys, void* buffer, int32_t size) {
    Log().Add("ord14", {tag, keys ? C(keys[0]) : 0, keys ? C(keys[1]) : 0, C(size)});
    if (tag != kGroupRecordTag || !keys) return 0;
    // The keys are both cursor and result: the search takes the first group strictly after them
    // and writes its pair back. With groups (1,2), (1,5) and (2,1), keys (1,2) move on to (1,5).
    auto it = Doc().groups.upper_bound(std::make_pair(keys[0], keys[1]));
    if (it == Doc().groups.end()) return 0;
    // At most 30 bytes are copied; a size of 12 copies 12.
    memcpy(buffer, &it->second, size < 30 ? size : 30);
    keys[0] = it->first.first;
    keys[1] = it->first.second;
    keys[2] = 0;
    return 1;
}

HWND __stdcall HostOrd15_CreateModelessDialog(int32_t resourceId, PluginDialogProc proc, HWND parent,
                                              int32_t a, int32_t b) {
    Log().Add("ord15", {C(resourceId), P(reinterpret_cast<void*>(proc)), P(parent), C(a), C(b)});
    if (Host().dialogCreationFails) return nullptr;
    return CreatePluginDialog(resourceId, proc, parent);
}

void __stdcall HostOrd16_DestroyModelessDialog(HWND dialog) {
    Log().Add("ord16", {P(dialog)});
    DestroyPluginDialog(dialog);
}

int32_t __stdcall HostOrd17_PlayMeasures(int16_t first, int16_t last, int16_t staff, uint16_t list) {
    Log().Add("ord17", {C(first), C(last), C(staff), list});
    PlayedRequest play{first, last, staff, list, {}};
    // The plug-in empties a temporary list right after the call, so its staves are kept now.
    for (int position = 0; const IUEntry* entry = Doc().Entry(list, position); ++position)
        play.staves.push_back(entry->staff);
    Host().plays.push_back(play);
    HostAskedToPlay();
    return 0;
}

int16_t __stdcall HostOrd23_GetSelection(void* first4, void* region20, void* third20) {
    Log().Add("ord23", {});
    memset(first4, 0x11, 4);
    memset(third20, 0x33, 20);
    // The region is copied even when nothing is selected; the return value alone tells whether it
    // counts.
    memcpy(region20, &Doc().selection.region, sizeof(SelectionRegion));
    return Doc().selection.present ? 1 : 0;
}

int16_t __stdcall HostOrd31_SlotInList(int16_t staff, uint16_t list) {
    Log().Add("ord31", {C(staff), list});
    auto it = Doc().iuLists.find(list);
    if (it == Doc().iuLists.end()) return 0;
    // The answer is one-based so that 0 can mean absent: a staff in the third entry gives 3.
    for (size_t i = 0; i < it->second.size(); ++i)
        if (it->second[i].staff == staff) return static_cast<int16_t>(i + 1);
    return 0;
}

void __stdcall HostOrd35_EnableControl(HWND dialog, int16_t id, int16_t enable) {
    Log().Add("ord35", {P(dialog), C(id), C(enable)});
    EnableWindow(GetDlgItem(dialog, id), enable != 0);
}

void __stdcall HostOrd36_FocusControl(HWND dialog, int16_t id) {
    Log().Add("ord36", {P(dialog), C(id)});
    SetFocus(GetDlgItem(dialog, id));
}

int32_t __stdcall HostOrd57_GetControlValue(HWND dialog, int16_t id, int16_t kind) {
    Log().Add("ord57", {P(dialog), C(id), C(kind)});
    switch (kind) {
    // CB_GETCURSEL answers -1 for no selection, so adding one gives 0 for none and 1 for the first
    // item.
    case 0: return static_cast<int32_t>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0)) + 1;
    case 2: return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0;
    case 3: {
        BOOL ok = FALSE;
        int value = static_cast<int>(GetDlgItemInt(dialog, id, &ok, TRUE));
        // Text that is not a number reads as 0, the same as a typed zero.
        return ok ? value : 0;
    }
    }
    return 0;
}

void __stdcall HostOrd58_SetControlValue(HWND dialog, int16_t id, int16_t kind, int32_t value) {
    Log().Add("ord58", {P(dialog), C(id), C(kind), C(value)});
    switch (kind) {
    // The inverse of the getter: 0 becomes -1, which clears the selection.
    case 0: SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(value - 1), 0); break;
    case 2: CheckDlgButton(dialog, id, value ? BST_CHECKED : BST_UNCHECKED); break;
    case 3: SetDlgItemInt(dialog, id, static_cast<UINT>(value), TRUE); break;
    }
}

void __stdcall HostOrd59_GetControlText(HWND dialog, int16_t id, char* buffer, int32_t size) {
    GetDlgItemTextA(dialog, id, buffer, size);
    Log().Add("ord59", {P(dialog), C(id), C(size)}, buffer);
}

void __stdcall HostOrd60_SetControlText(HWND dialog, int16_t id, const char* text) {
    Log().Add("ord60", {P(dialog), C(id)}, text ? text : "");
    SetDlgItemTextA(dialog, id, text);
}

}  // extern "C"
