// Plug-in texts in every supported host language.
//
// Each table is handed whole, with its entry count, to the companion
// library's table translation call, which picks the text for the host's
// user language. The plug-in never reads an entry itself.
#pragma once

#include <stddef.h>
#include <stdint.h>

// One (text, host language code) pair. The companion library walks whole
// arrays of these, so the layout is fixed: 8 bytes per entry on the 32-bit
// platform, pointer first.
#pragma pack(push, 4)
struct TextTableEntry {
    const char* text;   // zero-terminated, Windows-1252
    int32_t language;   // host user-language code
};
#pragma pack(pop)

static_assert(sizeof(TextTableEntry) == 8, "TextTableEntry must be 8 bytes (32-bit target)");
static_assert(offsetof(TextTableEntry, text) == 0, "TextTableEntry::text must be at offset 0");
static_assert(offsetof(TextTableEntry, language) == 4, "TextTableEntry::language must be at offset 4");

// Every table holds one entry for each of the nine supported languages.
enum { kTextTableEntries = 9 };
typedef TextTableEntry TextTable[kTextTableEntries];

static_assert(sizeof(TextTable) == 72, "TextTable must be 72 bytes (32-bit target)");

// A scope name: its table and that table's entry count, as the translation
// call takes them.
struct ScopeNameDescriptor {
    const TextTableEntry* table;
    int16_t count;
};

enum { kScopeCount = 7 };

// Scope names (items of the scope combo box).
extern const TextTable FullScoreText, StaffSetText, SelectedMeasuresText, SingleStaffText,
    GroupText, StaffSystemText, SpecificStavesText;

// Dialog captions.
extern const TextTable StartAtText, LeftmostMeasureText, StopAtText, EndOfPieceText, InvertText;

// Placeholder rows of the staff list and the system-range error text.
extern const TextTable NoStaffSetsText, NoGroupsText, SystemRangeErrorText;

// Staff-system information texts; wsprintfA formats with %d placeholders.
extern const TextTable PageSystemRangeText, DocumentSystemCountText;

// The seven scope-name tables in PlaybackScope order, each with count 9.
extern const ScopeNameDescriptor ScopeNameTable[kScopeCount];
