// Scope modes and control states: the scope table, the fills of the two lists, the staff-system
// information, the refresh at activation, and reading the scope's choice for Play.
#include "dialog/scope_modes.h"

#include <stdlib.h>

#include "bindings/companion.h"
#include "bindings/host_api.h"
#include "dialog/dialog_controls.h"
#include "dialog/dialog_ids.h"
#include "dialog/measure_range.h"
#include "playback/iu_lists.h"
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

// When a scope's Play button is enabled.
enum PlayRule : uint8_t {
    kPlayAlways,
    kPlayWhenRows,       // its list got real rows
    kPlayWhenSelection,  // the host has a selection
};

// One row of the scope table: the controls it shows, the list it fills, its Play rule.
struct ScopeMode {
    bool singleList;        // 103
    bool multipleList;      // 114
    bool staffSystem;       // 104, 118, 105
    bool selectionButtons;  // 115, 116, 117
    bool measureRange;      // 106-113, 119, 120
    int16_t filledList;     // the list FillScopeList fills, 0 for none
    PlayRule play;
};
const ScopeMode kScopeModes[kScopeCount] = {
    /* FullScore */        {false, false, false, false, true, 0, kPlayAlways},
    /* StaffSet */         {true, false, false, false, true, IDC_SCOPE_LIST, kPlayWhenRows},
    /* SelectedMeasures */ {false, false, false, false, false, 0, kPlayWhenSelection},
    /* SingleStaff */      {true, false, false, false, true, IDC_SCOPE_LIST, kPlayWhenRows},
    /* Group */            {true, false, false, false, true, IDC_SCOPE_LIST, kPlayWhenRows},
    /* StaffSystem */      {false, false, true, false, false, 0, kPlayAlways},
    /* SpecificStaves */   {false, true, false, true, true, IDC_SPECIFIC_LIST, kPlayWhenRows},
};

// The controls a layout shows or hides, in the order they are switched.
struct LayoutControl {
    int16_t id;
    bool ScopeMode::*shown;
};
const LayoutControl kLayoutControls[] = {
    {IDC_SCOPE_LIST, &ScopeMode::singleList},
    {IDC_SPECIFIC_LIST, &ScopeMode::multipleList},
    {IDC_STAFF_SYSTEM_EDIT, &ScopeMode::staffSystem},
    {IDC_STAFF_SYSTEM_SPIN, &ScopeMode::staffSystem},
    {IDC_STAFF_SYSTEM_INFO, &ScopeMode::staffSystem},
    {IDC_SELECT_ALL_BUTTON, &ScopeMode::selectionButtons},
    {IDC_SELECT_NONE_BUTTON, &ScopeMode::selectionButtons},
    {IDC_SELECT_INVERT_BUTTON, &ScopeMode::selectionButtons},
};

const int16_t kMeasureRangeControls[] = {
    IDC_START_FRAME, IDC_START_MEASURE_RADIO, IDC_START_LEFTMOST_RADIO, IDC_START_MEASURE_EDIT, IDC_START_MEASURE_SPIN,
    IDC_STOP_FRAME,  IDC_STOP_MEASURE_RADIO,  IDC_STOP_END_RADIO,       IDC_STOP_MEASURE_EDIT,  IDC_STOP_MEASURE_SPIN,
};

const int32_t kCountStaffSystems = 3;  // FTX_CountItems' kind

// wsprintfA writes at most 1024 characters and the terminator. The information formats are the
// companion's answers, so the buffer holds whatever wsprintfA can write, not just our own texts.
enum { kInfoTextSize = 1025 };

const ScopeMode* ModeOf(int16_t scope) { return scope >= 0 && scope < kScopeCount ? &kScopeModes[scope] : nullptr; }

int16_t ScopeInCombo(HWND window) {
    return static_cast<int16_t>(Host_GetControlValue(window, IDC_SCOPE_COMBO, kControlComboItem) - 1);
}

bool HostHasSelection() {
    SelectionRegion region;
    return ReadHostSelection(&region);
}

// A staff set is listed when its IU list has a first entry.
bool FillStaffSets(HWND window) {
    EmptyList(window, IDC_SCOPE_LIST);
    int16_t rows = 0;
    for (uint32_t list = FIRST_STAFF_SET_IU_LIST; list <= LAST_STAFF_SET_IU_LIST; ++list) {
        IUEntry entry;
        if (!LoadEntry(static_cast<uint16_t>(list), 0, &entry)) continue;
        int16_t set = static_cast<int16_t>(StaffSetOfList(static_cast<uint16_t>(list)));
        ListAddRow(window, IDC_SCOPE_LIST, FTX_GetStaffsetName(set, 0, 30, 0));
        gScopeModes.staffSetNumbers[rows++] = set;
    }
    if (rows == 0) ListAddRow(window, IDC_SCOPE_LIST, TableText(NoStaffSetsText));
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

bool FillGroups(HWND window) {
    SetListRedraw(window, IDC_SCOPE_LIST, false);
    EmptyList(window, IDC_SCOPE_LIST);
    bool added = false;
    for (int16_t group = 1; group <= kLastListedGroup; ++group) {
        GroupRecord record;
        if (!FTX_LoadDetail(GROUP_RECORD_TAG, 0, group, &record, sizeof(GroupRecord))) continue;
        ListAddRow(window, IDC_SCOPE_LIST, FTX_GetGroupName(group, 0, 0, 0));
        added = true;
    }
    if (!added) ListAddRow(window, IDC_SCOPE_LIST, TableText(NoGroupsText));
    SetListRedraw(window, IDC_SCOPE_LIST, true);
    return added;
}

void ApplyLayout(HWND window, const ScopeMode& mode) {
    for (const LayoutControl& control : kLayoutControls) FTX_ShowControl(window, control.id, mode.*control.shown ? 1 : 0);
    ShowMeasureRangeControls(window, mode.measureRange ? 1 : 0);
}

void PrepareStaffSystem(HWND window, uint8_t flags) {
    if (flags & ScopeSwitchLayout) UpdateStaffSystemInfo(window);
    SetSpinRange(window, IDC_STAFF_SYSTEM_SPIN, 1, StaffSystemCount());
    if (flags & ScopeSwitchFocus) Host_FocusControl(window, IDC_STAFF_SYSTEM_EDIT);
}

// Runs the scope's fill and other work; true when the scope has something to play.
bool PrepareScope(HWND window, int16_t scope, const ScopeMode& mode, uint8_t flags) {
    bool rows = false;
    if (mode.filledList) {
        rows = FillScopeList(window, scope);
        Host_EnableControl(window, mode.filledList, rows ? 1 : 0);
    }
    if (scope == StaffSystem) PrepareStaffSystem(window, flags);
    switch (mode.play) {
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

// Scopes 1, 3 and 4: the refill keeps the user's row while the list kept its length.
void RefreshSingleList(HWND window) {
    int16_t row = static_cast<int16_t>(ListSelectedRow(window, IDC_SCOPE_LIST));
    LRESULT count = ListRowCount(window, IDC_SCOPE_LIST);
    SwitchScopeMode(window, ScopeSwitchForce | ScopeSwitchFocus | ScopeSwitchLayout);
    if (ListRowCount(window, IDC_SCOPE_LIST) == count)
        ListSelectRow(window, IDC_SCOPE_LIST, row);
    else
        ListSelectRow(window, IDC_SCOPE_LIST, 0);
}

// Scope 6: the same row numbers are selected again and the list does not scroll.
void RefreshSpecificList(HWND window) {
    LRESULT top = ListTopIndex(window, IDC_SPECIFIC_LIST);
    int16_t count = 0;
    int32_t* rows = SavedSelection(window, IDC_SPECIFIC_LIST, &count);
    SwitchScopeMode(window, ScopeSwitchForce | ScopeSwitchFocus | ScopeSwitchLayout);
    RestoreMultiSelection(window, IDC_SPECIFIC_LIST, count, rows);
    ListSetTopIndex(window, IDC_SPECIFIC_LIST, static_cast<int32_t>(top));
    free(rows);
}

}  // namespace

int16_t StaffSystemCount() { return static_cast<int16_t>(FTX_CountItems(kCountStaffSystems)); }

void SwitchScopeMode(HWND window, uint8_t flags) {
    int16_t scope = ScopeInCombo(window);
    if (scope == gScopeModes.lastScopeMode && !(flags & ScopeSwitchForce)) return;
    // A combo box without a selection names no scope: nothing changes but the remembered scope.
    if (const ScopeMode* mode = ModeOf(scope)) {
        if (flags & ScopeSwitchLayout) ApplyLayout(window, *mode);
        bool playable = PrepareScope(window, scope, *mode, flags);
        Host_EnableControl(window, IDC_PLAY_BUTTON, playable ? 1 : 0);
    }
    gScopeModes.lastScopeMode = scope;
}

bool FillScopeList(HWND window, int16_t scope) {
    bool rows = false;
    switch (scope) {
    case StaffSet: rows = FillStaffSets(window); break;
    case SingleStaff: rows = FillScoreStaves(window, IDC_SCOPE_LIST); break;
    case Group: rows = FillGroups(window); break;
    case SpecificStaves: rows = FillScoreStaves(window, IDC_SPECIFIC_LIST); break;
    default: return false;
    }
    // A placeholder row stays unselected; the multiple-selection list starts with none.
    if (rows && scope != SpecificStaves) ListSelectRow(window, IDC_SCOPE_LIST, 0);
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
    int16_t scope = ScopeInCombo(window);
    if (scope == StaffSystem) {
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
    switch (scope) {
    case StaffSet:
    case SingleStaff:
    case Group: RefreshSingleList(window); break;
    case SelectedMeasures: Host_EnableControl(window, IDC_PLAY_BUTTON, HostHasSelection() ? 1 : 0); break;
    case SpecificStaves: RefreshSpecificList(window); break;
    default: break;
    }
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
    int32_t row = static_cast<int32_t>(ListSelectedRow(window, IDC_SCOPE_LIST));
    int32_t system = Host_GetControlValue(window, IDC_STAFF_SYSTEM_EDIT, kControlInteger);
    switch (scope) {
    case StaffSet:
        // Only the staff-set fill writes the table, and it never lists more than eight rows.
        if (row < 0 || row >= kStaffSetCount) return false;
        gSettings.staffSet = gScopeModes.staffSetNumbers[row];
        return true;
    case SingleStaff:
        if (row < 0) return false;
        gSettings.singleStaff = static_cast<int16_t>(row + 1);
        return true;
    case Group:
        if (row < 0) return false;
        gSettings.group = NthGroupNumber(static_cast<int16_t>(row + 1));  // 0 when the host has no such record
        return true;
    case StaffSystem:
        if (system < 1 || system > StaffSystemCount()) return false;
        gSettings.staffSystem = static_cast<int16_t>(system);
        return true;
    case SpecificStaves: {
        int16_t selected = static_cast<int16_t>(ListSelectedCount(window, IDC_SPECIFIC_LIST));
        if (selected < 1) return false;
        gSettings.specificCount = selected;
        return true;
    }
    default: return true;
    }
}
