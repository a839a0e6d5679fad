// The dialog's texts in the host's user language: the companion translates its own words and
// the plug-in's text tables, then sorts out the shortcut letters.
#include "texts/dialog_texts.h"

#include <stdint.h>
#include <string.h>

#include "bindings/companion.h"
#include "dialog/dialog_controls.h"
#include "dialog/dialog_ids.h"
#include "bindings/host_api.h"
#include "texts/text_tables.h"

namespace {

// Word ids of the companion's own word list.
enum CompanionWord {
    kWordClose = 7,
    kWordAll = 12,
    kWordNone = 13,
    kWordPlay = 14,
    kWordOptions = 16,
};

// Where a control's translated text comes from.
enum TextSource {
    kFromWordList,     // the companion's word list, by id
    kFromEnglishWord,  // the companion's translation of an English word
    kFromTable,        // one of the plug-in's text tables
};

struct ControlText {
    int16_t control;
    TextSource source;
    int32_t word;                 // kFromWordList
    const TextTableEntry* table;  // kFromTable
};

// The controls whose texts follow the Options button, in the order they are set.
const ControlText kControlTexts[] = {
    {IDC_START_MEASURE_RADIO, kFromEnglishWord, 0, nullptr},
    {IDC_STOP_MEASURE_RADIO, kFromEnglishWord, 0, nullptr},
    {IDC_START_FRAME, kFromTable, 0, StartAtText},
    {IDC_START_LEFTMOST_RADIO, kFromTable, 0, LeftmostMeasureText},
    {IDC_STOP_FRAME, kFromTable, 0, StopAtText},
    {IDC_STOP_END_RADIO, kFromTable, 0, EndOfPieceText},
    {IDC_SELECT_ALL_BUTTON, kFromWordList, kWordAll, nullptr},
    {IDC_SELECT_NONE_BUTTON, kFromWordList, kWordNone, nullptr},
    {IDC_SELECT_INVERT_BUTTON, kFromTable, 0, InvertText},
};

const char kMeasureWord[] = "Measure";
const char kEllipsis[] = "...";

// The controls that get shortcut letters; the two frames have none.
const int32_t ShortcutControlIds[] = {
    IDC_CLOSE_BUTTON,        IDC_PLAY_BUTTON,        IDC_OPTIONS_BUTTON,     IDC_START_MEASURE_RADIO,
    IDC_START_LEFTMOST_RADIO, IDC_STOP_MEASURE_RADIO, IDC_STOP_END_RADIO,    IDC_SELECT_ALL_BUTTON,
    IDC_SELECT_NONE_BUTTON,  IDC_SELECT_INVERT_BUTTON,
};
enum { kShortcutControlCount = sizeof(ShortcutControlIds) / sizeof(ShortcutControlIds[0]) };
static_assert(kShortcutControlCount == 10, "ten controls get shortcut letters");

enum { kOptionsTextSize = 100 };

const char* WordListText(int32_t word) { return FTX_TranslateID(word, 1, 10000, 0); }
const char* EnglishWordText(const char* word) { return FTX_TranslateWord(word, 1, 10000, 0, 0); }

const char* TranslatedText(const ControlText& text) {
    switch (text.source) {
    case kFromWordList: return WordListText(text.word);
    case kFromEnglishWord: return EnglishWordText(kMeasureWord);
    case kFromTable: return TableText(text.table);
    }
    return "";
}

// The companion's word can be as long as it likes: copy what fits, then as much of the
// ellipsis as still fits, always terminated.
void SetOptionsText(HWND window) {
    char text[kOptionsTextSize];
    lstrcpynA(text, WordListText(kWordOptions), kOptionsTextSize);
    size_t used = strlen(text);
    strncat(text, kEllipsis, kOptionsTextSize - 1 - used);
    Host_SetControlText(window, IDC_OPTIONS_BUTTON, text);
}

}  // namespace

void TranslateDialogTexts(HWND window) {
    Host_SetControlText(window, IDC_PLAY_BUTTON, WordListText(kWordPlay));
    Host_SetControlText(window, IDC_CLOSE_BUTTON, WordListText(kWordClose));
    SetOptionsText(window);
    for (const ControlText& text : kControlTexts) Host_SetControlText(window, text.control, TranslatedText(text));

    // Refilling empties the combo box; the chosen scope is put back.
    int32_t scopeItem = Host_GetControlValue(window, IDC_SCOPE_COMBO, kControlComboItem);
    FillScopeCombo(window);
    Host_SetControlValue(window, IDC_SCOPE_COMBO, kControlComboItem, scopeItem);

    int32_t controls[kShortcutControlCount];
    memcpy(controls, ShortcutControlIds, sizeof(controls));
    FTXW_ResolveShortcuts(window, controls, kShortcutControlCount, 0, 1);
}

const char* TableText(const TextTableEntry* table, int16_t count) {
    return FTX_TranslateFromTable(table, count, 0, 10000, 0);
}

void FillScopeCombo(HWND window) {
    EmptyCombo(window, IDC_SCOPE_COMBO);
    // The combo box does not sort: item k is scope k.
    for (const ScopeNameDescriptor& scope : ScopeNameTable)
        AddComboItem(window, IDC_SCOPE_COMBO, TableText(scope.table, scope.count));
}
