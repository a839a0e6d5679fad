// Scope modes and control states: the fills of the two lists, the staff-system information, the
// refresh at activation and the storing of each scope's choice, and the scope table that names
// them with the scope's play, at the end.
#include "dialog/scope_modes.h"

#include <stdlib.h>

#include "bindings/companion.h"
#include "bindings/host_api.h"
#include "dialog/dialog_controls.h"
#include "dialog/dialog_ids.h"
#include "dialog/measure_range.h"
#include "playback/iu_lists.h"
#include "playback/play_request.h"
#include "playback/temporary_iu_list.h"
#include "shell/settings.h"
#include "texts/dialog_texts.h"
#include "texts/text_tables.h"

namespace {

enum { kStaffSetCount = 8, kLastListedGroup = 99 };

// What the scope modes remember between calls.
struct ScopeModeState {
    int16_t lastScopeMode;                    // scope of the last completed switch; -1 until the first
    int16_t staffSetNumbers[kStaffSetCount];  // set number shown in each row of list 103 after a staff-set fill
};
ScopeModeState gScopeModes = {-1, {}};

// The controls a layout shows or hides, in the order they are switched.
struct LayoutControl {
    int16_t id;
    uint8_t shownBy;  // ScopeControl
};
const LayoutControl kLayoutControls[] = {
    {IDC_SCOPE_LIST, kShowSingleList},
    {IDC_SPECIFIC_LIST, kShowMultipleList},
    {IDC_STAFF_SYSTEM_EDIT, kShowStaffSystem},
    {IDC_STAFF_SYSTEM_SPIN, kShowStaffSystem},
    {IDC_STAFF_SYSTEM_INFO, kShowStaffSystem},
    {IDC_SELECT_ALL_BUTTON, kShowSelectionButtons},
    {IDC_SELECT_NONE_BUTTON, kShowSelectionButtons},
    {IDC_SELECT_INVERT_BUTTON, kShowSelectionButtons},
};

const int16_t kMeasureRangeControls[] = {
    IDC_START_FRAME, IDC_START_MEASURE_RADIO, IDC_START_LEFTMOST_RADIO, IDC_START_MEASURE_EDIT, IDC_START_MEASURE_SPIN,
    IDC_STOP_FRAME,  IDC_STOP_MEASURE_RADIO,  IDC_STOP_END_RADIO,       IDC_STOP_MEASURE_EDIT,  IDC_STOP_MEASURE_SPIN,
};

const int32_t kCountStaffSystems = 3;  // FTX_CountItems' kind

// wsprintfA writes at most 1024 characters and the terminator. The information formats are the
// companion's answers, so the buffer holds whatever wsprintfA can write, not just our own texts.
enum { kInfoTextSize = 1025 };

int16_t ScopeInCombo(HWND window) {
    return static_cast<int16_t>(Host_GetControlValue(window, IDC_SCOPE_COMBO, kControlComboItem) - 1);
}

bool HostHasSelection() {
    SelectionRegion region;
    return ReadHostSelection(&region);
}

// A staff set is listed when its IU list has a first entry.
bool FillStaffSets(HWND window, int16_t listId) {
    EmptyList(window, listId);
    int16_t rows = 0;
    for (uint32_t list = FIRST_STAFF_SET_IU_LIST; list <= LAST_STAFF_SET_IU_LIST; ++list) {
        IUEntry entry;
        if (!LoadEntry(static_cast<uint16_t>(list), 0, &entry)) continue;
        int16_t set = static_cast<int16_t>(StaffSetOfList(static_cast<uint16_t>(list)));
        ListAddRow(window, listId, FTX_GetStaffsetName(set, 0, 30, 0));
        gScopeModes.staffSetNumbers[rows++] = set;
    }
    if (rows == 0) ListAddRow(window, listId, TableText(NoStaffSetsText));
    return rows > 0;
}

// Row k is slot k + 1 of the score IU list.
bool FillScoreStaves(HWND window, int16_t listId) {
    SetListRedraw(window, listId, false);
    EmptyList(window, listId);
    bool added = false;
    IUEntry entry;
    for (int32_t position = 0; LoadEntry(SCORE_IU_LIST, position, &entry); ++position) {
        ListAddRow(window, listId, FTX_GetInstNameInIUList(entry.staff, 1, 0, 1));
        added = true;
    }
    SetListRedraw(window, listId, true);
    return added;
}

bool FillGroups(HWND window, int16_t listId) {
    SetListRedraw(window, listId, false);
    EmptyList(window, listId);
    bool added = false;
    for (int16_t group = 1; group <= kLastListedGroup; ++group) {
        GroupRecord record;
        if (!FTX_LoadDetail(GROUP_RECORD_TAG, 0, group, &record, sizeof(GroupRecord))) continue;
        ListAddRow(window, listId, FTX_GetGroupName(group, 0, 0, 0));
        added = true;
    }
    if (!added) ListAddRow(window, listId, TableText(NoGroupsText));
    SetListRedraw(window, listId, true);
    return added;
}

void ApplyLayout(HWND window, const ScopeMode& mode) {
    for (const LayoutControl& control : kLayoutControls)
        FTX_ShowControl(window, control.id, mode.shows & control.shownBy ? 1 : 0);
    ShowMeasureRangeControls(window, mode.shows & kShowMeasureRange ? 1 : 0);
}

void PrepareStaffSystem(HWND window, uint8_t flags) {
    if (flags & ScopeSwitchLayout) UpdateStaffSystemInfo(window);
    SetSpinRange(window, IDC_STAFF_SYSTEM_SPIN, 1, StaffSystemCount());
    if (flags & ScopeSwitchFocus) Host_FocusControl(window, IDC_STAFF_SYSTEM_EDIT);
}

// Runs the scope's fill and other work; true when the scope has something to play.
bool PrepareScope(HWND window, const ScopeMode& mode, uint8_t flags) {
    bool rows = false;
    if (mode.filledList) {
        rows = FillScopeList(window, mode.scope);
        Host_EnableControl(window, mode.filledList, rows ? 1 : 0);
    }
    if (mode.shows & kShowStaffSystem) PrepareStaffSystem(window, flags);
    switch (mode.enablePlay) {
    case kPlayAlways: return true;
    case kPlayWhenRows: return rows;
    case kPlayWhenSelection: return HostHasSelection();
    }
    return false;
}

bool Contains(const int32_t* rows, int32_t count, int32_t row) {
    for (int32_t i = 0; i < count; ++i)
        if (rows[i] == row) return true;
    return false;
}

// The selected rows of a multiple-selection list, in a heap array the caller frees; null when
// none is selected.
int32_t* SavedSelection(HWND window, int16_t listId, int16_t* count) {
    LRESULT selected = ListSelectedCount(window, listId);
    *count = selected > 0 ? static_cast<int16_t>(selected) : 0;
    if (*count == 0) return nullptr;
    int32_t* rows = static_cast<int32_t*>(calloc(*count, sizeof(int32_t)));
    if (!rows) {
        *count = 0;
        return nullptr;
    }
    ListSelectedRows(window, listId, *count, rows);
    return rows;
}

void InvertSpecificSelection(HWND window, int32_t rowCount) {
    int16_t count = 0;
    int32_t* selected = SavedSelection(window, IDC_SPECIFIC_LIST, &count);
    SetListRedraw(window, IDC_SPECIFIC_LIST, false);
    LRESULT top = ListTopIndex(window, IDC_SPECIFIC_LIST);
    for (int32_t row = 0; row < rowCount; ++row)
        ListSetRowSelection(window, IDC_SPECIFIC_LIST, !Contains(selected, count, row), row);
    free(selected);
    ListSetTopIndex(window, IDC_SPECIFIC_LIST, static_cast<int32_t>(top));
    SetListRedraw(window, IDC_SPECIFIC_LIST, true);
}

// The single-list scopes: the refill keeps the user's row while the list kept its length.
void RefreshSingleList(HWND window) {
    int16_t row = static_cast<int16_t>(ListSelectedRow(window, IDC_SCOPE_LIST));
    LRESULT count = ListRowCount(window, IDC_SCOPE_LIST);
    SwitchScopeMode(window, ScopeSwitchForce | ScopeSwitchFocus | ScopeSwitchLayout);
    if (ListRowCount(window, IDC_SCOPE_LIST) == count)
        ListSelectRow(window, IDC_SCOPE_LIST, row);
    else
        ListSelectRow(window, IDC_SCOPE_LIST, 0);
}

// The specific staves: the same row numbers are selected again and the list does not scroll.
void RefreshSpecificList(HWND window) {
    LRESULT top = ListTopIndex(window, IDC_SPECIFIC_LIST);
    int16_t count = 0;
    int32_t* rows = SavedSelection(window, IDC_SPECIFIC_LIST, &count);
    SwitchScopeMode(window, ScopeSwitchForce | ScopeSwitchFocus | ScopeSwitchLayout);
    RestoreMultiSelection(window, IDC_SPECIFIC_LIST, count, rows);
    ListSetTopIndex(window, IDC_SPECIFIC_LIST, static_cast<int32_t>(top));
    free(rows);
}

// A selection may have come or gone while the dialog was inactive.
void RefreshSelectionPlay(HWND window) { Host_EnableControl(window, IDC_PLAY_BUTTON, HostHasSelection() ? 1 : 0); }

bool StoreStaffSet(HWND, const ScopeChoice& choice) {
    // Only the staff-set fill writes the table, and it never lists more than eight rows.
    if (choice.row < 0 || choice.row >= kStaffSetCount) return false;
    gSettings.staffSet = gScopeModes.staffSetNumbers[choice.row];
    return true;
}

bool StoreSingleStaff(HWND, const ScopeChoice& choice) {
    if (choice.row < 0) return false;
    gSettings.singleStaff = static_cast<int16_t>(choice.row + 1);
    return true;
}

bool StoreGroup(HWND, const ScopeChoice& choice) {
    if (choice.row < 0) return false;
    gSettings.group = NthGroupNumber(static_cast<int16_t>(choice.row + 1));  // 0 when the host has no such record
    return true;
}

bool StoreStaffSystem(HWND, const ScopeChoice& choice) {
    if (choice.system < 1 || choice.system > StaffSystemCount()) return false;
    gSettings.staffSystem = static_cast<int16_t>(choice.system);
    return true;
}

bool StoreSpecificCount(HWND window, const ScopeChoice&) {
    int16_t selected = static_cast<int16_t>(ListSelectedCount(window, IDC_SPECIFIC_LIST));
    if (selected < 1) return false;
    gSettings.specificCount = selected;
    return true;
}

// What the staff-set, single-staff and group scopes show.
const uint8_t kSingleListControls = kShowSingleList | kShowMeasureRange;

// The scope table, in PlaybackScope order: the scope, the controls it shows, the list it fills
// and its fill, when Play is enabled; then what activation refreshes, how the choice is stored
// and how the scope plays.
constexpr ScopeMode kScopeModes[] = {
    {FullScore, kShowMeasureRange, 0, nullptr, kPlayAlways,
     nullptr, nullptr, PlayFullScore},
    {StaffSet, kSingleListControls, IDC_SCOPE_LIST, FillStaffSets, kPlayWhenRows,
     RefreshSingleList, StoreStaffSet, PlayStaffSet},
    {SelectedMeasures, 0, 0, nullptr, kPlayWhenSelection,
     RefreshSelectionPlay, nullptr, PlaySelectedMeasures},
    {SingleStaff, kSingleListControls, IDC_SCOPE_LIST, FillScoreStaves, kPlayWhenRows,
     RefreshSingleList, StoreSingleStaff, PlaySingleStaff},
    {Group, kSingleListControls, IDC_SCOPE_LIST, FillGroups, kPlayWhenRows,
     RefreshSingleList, StoreGroup, PlayGroup},
    {StaffSystem, kShowStaffSystem, 0, nullptr, kPlayAlways,
     nullptr, StoreStaffSystem, PlayStaffSystem},
    {SpecificStaves, kShowMultipleList | kShowSelectionButtons | kShowMeasureRange, IDC_SPECIFIC_LIST, FillScoreStaves,
     kPlayWhenRows, RefreshSpecificList, StoreSpecificCount, PlaySpecificStaves},
};
static_assert(sizeof(kScopeModes) / sizeof(kScopeModes[0]) == kScopeCount, "one row per scope");
static_assert(kScopeCount == SpecificStaves + 1, "the scope names and the scopes agree");

constexpr bool RowsInScopeOrder() {
    for (int16_t scope = 0; scope < kScopeCount; ++scope)
        if (kScopeModes[scope].scope != scope) return false;
    return true;
}
static_assert(RowsInScopeOrder(), "row k is scope k, as the combo box numbers them");

}  // namespace

const ScopeMode* ScopeModeOf(int16_t scope) {
    return scope >= 0 && scope < kScopeCount ? &kScopeModes[scope] : nullptr;
}

int16_t StaffSystemCount() { return static_cast<int16_t>(FTX_CountItems(kCountStaffSystems)); }

void SwitchScopeMode(HWND window, uint8_t flags) {
    int16_t scope = ScopeInCombo(window);
    if (scope == gScopeModes.lastScopeMode && !(flags & ScopeSwitchForce)) return;
    // A combo box without a selection names no scope: nothing changes but the remembered scope.
    if (const ScopeMode* mode = ScopeModeOf(scope)) {
        if (flags & ScopeSwitchLayout) ApplyLayout(window, *mode);
        bool playable = PrepareScope(window, *mode, flags);
        Host_EnableControl(window, IDC_PLAY_BUTTON, playable ? 1 : 0);
    }
    gScopeModes.lastScopeMode = scope;
}

bool FillScopeList(HWND window, int16_t scope) {
    const ScopeMode* mode = ScopeModeOf(scope);
    if (!mode || !mode->fill) return false;
    bool rows = mode->fill(window, mode->filledList);
    // A placeholder row stays unselected; the multiple-selection list starts with none.
    if (rows && mode->filledList == IDC_SCOPE_LIST) ListSelectRow(window, IDC_SCOPE_LIST, 0);
    return rows;
}

void ShowMeasureRangeControls(HWND window, uint8_t show) {
    for (int16_t id : kMeasureRangeControls) FTX_ShowControl(window, id, show);
    if (!show) return;
    int16_t measures = MeasureCount();
    SetSpinRange(window, IDC_START_MEASURE_SPIN, 1, measures);
    SetSpinRange(window, IDC_STOP_MEASURE_SPIN, 1, measures);
}

void UpdateStaffSystemInfo(HWND window) {
    char text[kInfoTextSize];
    if (FTX_IsPageView()) {
        int16_t page = static_cast<int16_t>(FTX_GetCurrentPage());
        int16_t first = 0, last = 0;
        int16_t result = static_cast<int16_t>(FTX_SystemRangeOnPage(page, &first, &last));
        if (result == 0)
            wsprintfA(text, TableText(PageSystemRangeText), static_cast<int>(first), static_cast<int>(last),
                      static_cast<int>(StaffSystemCount()));
        else
            wsprintfA(text, TableText(SystemRangeErrorText), static_cast<int>(result));
    } else {
        wsprintfA(text, TableText(DocumentSystemCountText), static_cast<int>(StaffSystemCount()));
    }
    Host_SetControlText(window, IDC_STAFF_SYSTEM_INFO, text);
}

void RefreshOnActivate(HWND window, uint8_t active) {
    const ScopeMode* mode = ScopeModeOf(ScopeInCombo(window));
    if (mode && (mode->shows & kShowStaffSystem)) {
        FTX_ShowControl(window, IDC_STAFF_SYSTEM_INFO, active ? 1 : 0);
        if (active) UpdateStaffSystemInfo(window);
    }
    if (!active) {
        Host_EnableControl(window, IDC_PLAY_BUTTON, 0);
        return;
    }
    if (!FTX_GetDocumentWindow()) {
        EmptyList(window, IDC_SCOPE_LIST);
        EmptyList(window, IDC_SPECIFIC_LIST);
        Host_EnableControl(window, IDC_PLAY_BUTTON, 0);
        return;
    }
    Host_EnableControl(window, IDC_PLAY_BUTTON, 1);
    if (mode && mode->refresh) mode->refresh(window);
}

void RestoreMultiSelection(HWND window, int16_t listId, int16_t count, const int32_t* rows) {
    SetListRedraw(window, listId, false);
    ListDeselectAll(window, listId, static_cast<int16_t>(ListRowCount(window, listId)));
    LRESULT top = ListTopIndex(window, listId);
    // Zero-extended: a row of -1 would select every row. A row beyond the list selects nothing.
    for (int16_t i = 0; i < count; ++i) ListSetRowSelection(window, listId, true, static_cast<uint16_t>(rows[i]));
    ListSetTopIndex(window, listId, static_cast<int32_t>(top));
    SetListRedraw(window, listId, true);
}

void ChangeSpecificSelection(HWND window, int16_t operation) {
    int32_t rowCount = static_cast<int32_t>(ListRowCount(window, IDC_SPECIFIC_LIST));
    switch (operation) {
    case SelectNone: ListDeselectAll(window, IDC_SPECIFIC_LIST, static_cast<int16_t>(rowCount)); break;
    case SelectAll: ListSelectRange(window, IDC_SPECIFIC_LIST, 0, rowCount - 1); break;
    case SelectInvert: InvertSpecificSelection(window, rowCount); break;
    default: break;
    }
}

bool ReadScopeChoice(HWND window) {
    // The scope is kept even when its choice then turns out unusable.
    int16_t scope = ScopeInCombo(window);
    gSettings.scope = scope;
    ScopeChoice choice;
    choice.row = static_cast<int32_t>(ListSelectedRow(window, IDC_SCOPE_LIST));
    choice.system = Host_GetControlValue(window, IDC_STAFF_SYSTEM_EDIT, kControlInteger);
    const ScopeMode* mode = ScopeModeOf(scope);
    return !mode || !mode->storeChoice || mode->storeChoice(window, choice);
}
