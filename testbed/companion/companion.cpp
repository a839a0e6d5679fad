// The stand-in companion library: every lookup name exported, the called ones working over the
// stand-in host's document, each call recorded with its argument cells as they arrived.
// Variants are built from this one source with the FENNIX_STANDIN_* definitions; with
// FENNIX_STANDIN_LONG_TEXTS every name, translation and measure text is that long.
#include <windows.h>
#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "model/host_state.h"

#ifndef FENNIX_STANDIN_VERSION
#define FENNIX_STANDIN_VERSION 2
#endif

using namespace testbed;
// Arguments come in as whole 32-bit cells and are logged that way. A function that needs a
// narrower number cuts it out itself, with Low16 or a mask, so that noise in the upper bits
// reaches the log but not the lookup.
typedef uint32_t Cell;
typedef int32_t(__stdcall* NotifyHook)(int32_t, int32_t, const int16_t*);

namespace {

// The companion's own state.
struct CompanionState {
    bool initialisedByHost;      // set by the host's FinaleExtensionInit call
    Services* services;          // the host's document, state and log; null outside the stand-in host
    std::string lastText;        // texts handed out stay owned here until the next call
};
CompanionState gCompanion;

// Looks the host up on first use, not at load. GetModuleHandleA(nullptr) is the program that
// started the process, so the export must sit in the executable itself. Only a found result is
// kept; after a miss the next call tries again.
Services* S() {
    if (!gCompanion.services) {
        TestbedHostServicesFn fn =
            reinterpret_cast<TestbedHostServicesFn>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA(nullptr), "TestbedHostServices")));
        if (fn) gCompanion.services = fn();
    }
    return gCompanion.services;
}
// Doc and Host dereference S() without a test, so exports that use them need a host that offers
// TestbedHostServices. Exports that only call Record also run without one.
Document& Doc() { return *S()->document; }
HostState& Host() { return *S()->host; }
// Without a host the call is simply not logged. The text carries what a bare cell cannot show,
// such as the string behind a pointer or the name handed back.
void Record(const char* fn, std::vector<uint32_t> args, const std::string& text = std::string()) {
    if (S()) S()->log->Add(fn, std::move(args), text);
}
// A pointer fits one cell exactly in a 32-bit process; a wider one would lose its upper half here.
uint32_t P(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
// Keeps the lower half and reads it as signed: 0x00050003 gives 3, 0x1234FFFF gives -1.
int16_t Low16(Cell c) { return static_cast<int16_t>(c & 0xFFFF); }

#ifdef FENNIX_STANDIN_LONG_TEXTS
// Every text handed out is stretched to this length: the text itself first, so that tests can
// still tell the texts apart, then filler.
std::string Stretched(const std::string& text, char filler = '#') {
    std::string out = text;
    // resize cuts as well as pads, so the result has exactly the set length. With a length of 8,
    // "Play" becomes "Play####".
    out.resize(FENNIX_STANDIN_LONG_TEXTS, filler);
    return out;
}
#else
std::string Stretched(const std::string& text, char = '#') { return text; }
#endif

// All names and translations share this one buffer, so a pointer handed out holds only until the
// next call that comes through here; a caller that needs two texts at once must copy the first.
const char* Hand(const std::string& text) {
    gCompanion.lastText = Stretched(text);
    return gCompanion.lastText.c_str();
}

// Word list of FTX_TranslateID: English and, so a language switch shows, German.
const char* WordById(int id, int language) {
    // The German word for 7 is written as two literals because a hex escape takes every hex digit
    // after it, and the "e" of "en" is one.
    static const struct { int id; const char* english; const char* german; } kWords[] = {
        {14, "Play", "Wiedergabe"}, {7, "Close", "Schlie\xDF" "en"}, {16, "Options", "Optionen"},
        {12, "All", "Alle"},        {13, "None", "Keine"},
    };
    for (const auto& w : kWords)
        if (w.id == id) return language == 2 ? w.german : w.english;
    // An unknown id gives an empty text, never null, so the callers can build a string from it.
    return "";
}

// Laid over the caller's table through a cast, so the order and size of these fields must match
// the entries the caller passes.
struct TableEntry {
    const char* text;
    int32_t language;
};

}  // namespace

extern "C" {

// ---- the host's plug-in protocol ------------------------------------------------------------------
uint32_t __stdcall FinaleExtensionVersion(uint32_t) { return 0x03800000; }
// Has to run before pFENNIX_InitByFinale is asked, since that answer reads the flag set here.
int16_t __stdcall FinaleExtensionInit(uint32_t, uint32_t) {
    gCompanion.initialisedByHost = true;
    return 1;
}

// ---- start-up and handshake ---------------------------------------------------------------------
int32_t __stdcall pFENNIX_InitByFinale(void) {
    Record("FENNIX_InitByFinale", {});
    // The answer is in the low 16 bits only: 1 after the host's init call, else 0. Both values are
    // non-zero as a whole, so a caller that tests all 32 bits would take either for yes.
    return gCompanion.initialisedByHost ? 0x00010001 : 0x00010000;  // high half is noise
}
int32_t __stdcall pFENNIX_Version(int32_t* cell) {
    Record("FENNIX_Version", {P(cell)});
    // The cell is filled with something other than the version, which goes back as the return
    // value; a caller reading the wrong one gets 0x7777.
    if (cell) *cell = 0x7777;
    return FENNIX_STANDIN_VERSION;
}
int32_t __stdcall pFENNIX_HandShake(Cell requested, Cell second) {
    Record("FENNIX_HandShake", {requested, second});
#ifdef FENNIX_STANDIN_HANDSHAKE
    // A variant with this definition gives the same answer whatever version is requested.
    return FENNIX_STANDIN_HANDSHAKE;
#else
    // Accepts any version up to its own, compared as signed numbers: with version 2, requests 1
    // and 2 give 1, and 3 gives 0.
    return static_cast<int32_t>(requested) <= FENNIX_STANDIN_VERSION ? 1 : 0;
#endif
}
int32_t __stdcall pFENNIX_SetNotifyHook(NotifyHook hook, Cell flag) {
    Record("FENNIX_SetNotifyHook", {P(reinterpret_cast<void*>(hook)), flag});
    Host().notifyHook = hook;
    // Counts every call, also one that passes the same hook again or null, while notifyHook holds
    // just the latest.
    ++Host().notifyHookRegistrations;
    return 1;
}

// ---- host and document ----------------------------------------------------------------------------
HWND __stdcall pFTX_FinaleWindow(void) {
    Record("FTX_FinaleWindow", {});
    return Host().mainWindow;
}
int32_t __stdcall pFTX_FinaleVersion(void) {
    Record("FTX_FinaleVersion", {});
    return Host().finaleVersion;
}
HWND __stdcall pFTX_GetDocumentWindow(void) {
    Record("FTX_GetDocumentWindow", {});
    return Host().documentWindow;
}
int32_t __stdcall pFTX_CountItems(Cell kind) {
    Record("FTX_CountItems", {kind});
    // Only the lowest byte chooses the kind: 0x00000103 counts systems just as 3 does. Other kinds
    // give 0.
    switch (static_cast<int8_t>(kind & 0xFF)) {
    case 1: return Doc().measureCount;
    case 3: return static_cast<int32_t>(Doc().systems.size());
    }
    return 0;
}
int32_t __stdcall pFTX_IsPageView(void) {
    Record("FTX_IsPageView", {});
    // As in pFENNIX_InitByFinale, the low half is the answer and the high half is set either way.
    return Doc().pageView ? 0x00020001 : 0x00020000;
}
int32_t __stdcall pFTX_GetCurrentPage(void) {
    Record("FTX_GetCurrentPage", {});
    return Doc().currentPage;
}
int32_t __stdcall pFTX_SystemRangeOnPage(Cell page, int16_t* first, int16_t* last) {
    Record("FTX_SystemRangeOnPage", {page, P(first), P(last)});
    // Pages are numbered from 1 and the vector from 0, hence the p - 1 below. For a page out of
    // range, first and last stay untouched.
    int16_t p = Low16(page);
    if (p < 1 || p > static_cast<int>(Doc().pages.size())) return 7;  // the stand-in's "no such page"
    *first = Doc().pages[p - 1].firstSystem;
    *last = Doc().pages[p - 1].lastSystem;
    // Zero means success here, as in pFTX_GetLayoutInfo and pFTX_MeasureToString; the record
    // functions below answer 1 for success and 0 for failure.
    return 0;
}
int32_t __stdcall pFTX_GetLayoutInfo(Cell system, void* info, Cell flag) {
    Record("FTX_GetLayoutInfo", {system, P(info), flag});
    SystemLayoutInfo* layout = static_cast<SystemLayoutInfo*>(info);
    int16_t s = Low16(system);
    // The caller must fill in length before the call. It is checked before the system number, so a
    // wrong length gives 2 even when the system does not exist either.
    if (layout->length != 102) return 2;
    if (s < 1 || s > static_cast<int>(Doc().systems.size())) return 1;
    const StaffSystem& sys = Doc().systems[s - 1];
    layout->iuList = static_cast<int16_t>(sys.iuList);
    layout->firstMeasure = sys.firstMeasure;
    layout->lastMeasure = sys.lastMeasure;
    return 0;
}
int32_t __stdcall pFTX_LeftmostMeasure(void) {
    Record("FTX_LeftmostMeasure", {});
    return Doc().leftmostMeasure;
}

// Measures as texts: the stand-in writes and reads plain decimal numbers.
int32_t __stdcall pFTX_StringToMeasure(const char* text) {
    Record("FTX_StringToMeasure", {P(text)}, text ? text : "");
    if (!text) return 0;
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    while (end && *end == ' ') ++end;
    // The whole text must be a number, with trailing spaces allowed: "12  " gives 12, while "12a"
    // and an empty text give 0. Since measures start at 1, 0 can serve as "no measure".
    if (end == text || (end && *end)) return 0;
    return static_cast<int32_t>(value);
}
int32_t __stdcall pFTX_MeasureToString(Cell measure, char* buffer) {
    Record("FTX_MeasureToString", {measure, P(buffer)});
    // On failure the buffer is left as it was, so the caller has to look at the return value
    // first.
    if (Host().measureToStringFails || Low16(measure) < 1) return 1;
    // Trailing spaces still read back as the measure; the caller's buffer holds 100 bytes.
    snprintf(buffer, 100, "%s", Stretched(std::to_string(Low16(measure)), ' ').c_str());
    return 0;
}

// ---- records --------------------------------------------------------------------------------------
int32_t __stdcall pFTX_LoadOther(Cell tag, Cell list, Cell position, void* buffer, Cell size) {
    Record("FTX_LoadOther", {tag, list, position, P(buffer), size});
    if (tag != kIUEntryTag) return 0;
    const IUEntry* entry = Doc().Entry(static_cast<uint16_t>(list), Low16(position));
    if (!entry) return 0;
    // Copies no more than the smaller of the two sizes: a short buffer gets the start of the
    // entry, and a larger one keeps its own bytes past the end.
    memcpy(buffer, entry, size < sizeof(IUEntry) ? size : sizeof(IUEntry));
    // The answer is set by the host's state, not by the copy, so the buffer is already filled
    // whatever is returned.
    return Host().loadOtherAnswer;
}
int32_t __stdcall pFTX_SaveOther(Cell tag, Cell list, Cell position, void* buffer, Cell size) {
    Record("FTX_SaveOther", {tag, list, position, P(buffer), size});
    // Stricter than loading: the size must match the entry exactly, as a partial entry cannot be
    // stored.
    if (tag != kIUEntryTag || size != sizeof(IUEntry)) return 0;
    // The index operator creates a list that does not exist yet, which is how a save at position 0
    // starts a new one.
    std::vector<IUEntry>& entries = Doc().iuLists[static_cast<uint16_t>(list)];
    int16_t pos = Low16(position);
    // With three entries, positions 0 to 2 overwrite, 3 appends and 4 is refused.
    if (pos < 0 || pos > static_cast<int>(entries.size())) return 0;  // positions have no gaps
    IUEntry entry;
    memcpy(&entry, buffer, sizeof(entry));
    if (pos == static_cast<int>(entries.size()))
        entries.push_back(entry);
    else
        entries[pos] = entry;
    return 1;
}
int32_t __stdcall pFTX_DeleteOther(Cell tag, Cell list, Cell position) {
    Record("FTX_DeleteOther", {tag, list, position});
    // Uses find, unlike saving, so that deleting from an unknown list does not create it.
    auto it = Doc().iuLists.find(static_cast<uint16_t>(list));
    int16_t pos = Low16(position);
    if (tag != kIUEntryTag || it == Doc().iuLists.end() || pos < 0 || pos >= static_cast<int>(it->second.size()))
        return 0;
    // Later entries move down by one: after deleting position 1 of A, B, C, position 1 holds C. A
    // caller clearing a list should go from the end or keep deleting position 0.
    it->second.erase(it->second.begin() + pos);
    return 1;
}
int32_t __stdcall pFTX_LoadDetail(Cell tag, Cell key1, Cell group, void* buffer, Cell size) {
    Record("FTX_LoadDetail", {tag, key1, group, P(buffer), size});
    if (tag != kGroupRecordTag) return 0;
    // Groups are keyed by both numbers together, each cut to signed 16 bits.
    auto it = Doc().groups.find(std::make_pair(Low16(key1), Low16(group)));
    if (it == Doc().groups.end()) return 0;
    memcpy(buffer, &it->second, size < sizeof(GroupRecord) ? size : sizeof(GroupRecord));
    return 1;
}

// ---- dialog help ----------------------------------------------------------------------------------
int32_t __stdcall pFTX_ShowControl(HWND dialog, Cell control, Cell show) {
    Record("FTX_ShowControl", {P(dialog), control, show});
    ShowWindow(GetDlgItem(dialog, static_cast<int>(control)), (show & 0xFF) ? SW_SHOW : SW_HIDE);
    return 1;
}
int32_t __stdcall pFTX_GetDlgPos(HWND dialog, int16_t* x, int16_t* y) {
    RECT r = {};
    GetWindowRect(dialog, &r);
    *x = static_cast<int16_t>(r.left);
    *y = static_cast<int16_t>(r.top);
    // Logged after the query because the log holds the coordinates found, not the pointers.
    // Negative ones are sign-extended: -8 is logged as 0xFFFFFFF8.
    Record("FTX_GetDlgPos", {P(dialog), static_cast<uint32_t>(*x), static_cast<uint32_t>(*y)});
    return 1;
}
// -32768 means no position stored yet: the window stays where its template put it.
int32_t __stdcall pFTX_SetDlgPos(HWND dialog, int16_t* x, int16_t* y) {
    Record("FTX_SetDlgPos", {P(dialog), static_cast<uint32_t>(*x), static_cast<uint32_t>(*y)});
    // One unset coordinate is enough to leave the window alone. The call is logged all the same.
    if (*x == -32768 || *y == -32768) return 0;
    // SWP_NOSIZE makes the two zeros for width and height meaningless; the other flags keep the
    // window's stacking order and the focus.
    SetWindowPos(dialog, nullptr, *x, *y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}
// The block is the companion's own: record what it held on entry, then leave a mark in it.
int32_t __stdcall pFTX_ToggleWindowSize(HWND dialog, Cell flag, void* state, Cell flag2) {
    // Two hex digits for each of 14 bytes plus the terminator. The caller's block must hold at
    // least those 14 bytes.
    char hex[14 * 2 + 1] = "";
    const uint8_t* bytes = static_cast<const uint8_t*>(state);
    for (int i = 0; i < 14; ++i) sprintf(hex + 2 * i, "%02X", bytes[i]);
    Record("FTX_ToggleWindowSize", {P(dialog), flag, P(state), flag2}, hex);
    // Must come after Record, or the log would show the mark instead of the entry state. If the
    // caller keeps the block unchanged, the next call's text starts with 5C.
    static_cast<uint8_t*>(state)[0] = 0x5C;
    return 1;
}
int32_t __stdcall pFTX_ErrorBeep(void) {
    Record("FTX_ErrorBeep", {});
    ++Host().errorBeeps;
    return 1;
}
int32_t __stdcall pFTX_printfOutput(const char* text) {
    Record("FTX_printfOutput", {P(text)}, text ? text : "");
    // Texts are joined with nothing between them, so line breaks have to come from the caller.
    if (text) Host().printfOutput += text;
    return 1;
}
// Gives each listed control a shortcut letter no other listed control has.
int32_t __stdcall pFTXW_ResolveShortcuts(HWND dialog, const int32_t* ids, Cell count, Cell a, Cell b) {
    std::string list;
    for (int i = 0; i < Low16(count); ++i) list += (i ? "," : "") + std::to_string(ids[i]);
    Record("FTXW_ResolveShortcuts", {P(dialog), P(ids), count, a, b}, list);
    bool used[256] = {};
    // Earlier controls choose first, so the order of ids matters: for "Close" then "Clear", the
    // first takes C and the second falls back to L, giving "&Close" and "C&lear".
    for (int i = 0; i < Low16(count); ++i) {
        HWND control = GetDlgItem(dialog, ids[i]);
        std::vector<char> text(GetWindowTextLengthA(control) + 1, '\0');
        GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
        // Old marks are dropped before a letter is chosen, so a second call does not pile up
        // ampersands.
        std::string plain;
        for (const char* c = text.data(); *c; ++c)
            if (*c != '&') plain += *c;
        size_t at = std::string::npos;
        for (size_t k = 0; k < plain.size() && at == std::string::npos; ++k) {
            // Upper case makes "c" and "C" the same shortcut. The inner cast is needed because
            // toupper is undefined for negative char values.
            unsigned char up = static_cast<unsigned char>(toupper(static_cast<unsigned char>(plain[k])));
            if (isalnum(up) && !used[up]) {
                used[up] = true;
                at = k;
            }
        }
        // When every letter and digit of the text is taken, the control is left with no mark at
        // all.
        if (at != std::string::npos) plain.insert(at, "&");
        SetDlgItemTextA(dialog, ids[i], plain.c_str());
    }
    return 1;
}

// ---- names ----------------------------------------------------------------------------------------
const char* __stdcall pFTX_GetGroupName(Cell group, Cell a, Cell b, Cell c) {
    int16_t g = Low16(group);
    auto it = Doc().groupNames.find(g);
    std::string name = it != Doc().groupNames.end() ? it->second : "Group " + std::to_string(g);
    // The log gets the plain name; Hand stretches it only afterwards, so log entries read the same
    // in the long-text variants.
    Record("FTX_GetGroupName", {group, a, b, c}, name);
    return Hand(name);
}
const char* __stdcall pFTX_GetStaffsetName(Cell set, Cell a, Cell b, Cell c) {
    int16_t s = Low16(set);
    auto it = Doc().staffSetNames.find(s);
    std::string name = it != Doc().staffSetNames.end() ? it->second : "Staff Set " + std::to_string(s);
    Record("FTX_GetStaffsetName", {set, a, b, c}, name);
    return Hand(name);
}
const char* __stdcall pFTX_GetInstNameInIUList(Cell staff, Cell a, Cell b, Cell c) {
    const Staff* s = Doc().FindStaff(Low16(staff));
    // A staff the document does not know still gets a name, such as "Staff 5", as with groups and
    // staff sets above.
    std::string name = s ? s->name : "Staff " + std::to_string(Low16(staff));
    Record("FTX_GetInstNameInIUList", {staff, a, b, c}, name);
    return Hand(name);
}

// ---- translation ----------------------------------------------------------------------------------
const char* __stdcall pFTX_TranslateID(Cell word, Cell a, Cell b, Cell c, Cell d, Cell e, Cell f) {
    int id = Low16(word);
    auto over = Host().wordOverride.find(id);
    // An override wins in every language; the word list is only asked when there is none.
    std::string text = over != Host().wordOverride.end() ? over->second : WordById(id, Host().userLanguage);
    Record("FTX_TranslateID", {word, a, b, c, d, e, f}, text);
    return Hand(text);
}
const char* __stdcall pFTX_TranslateWord(const char* word, Cell a, Cell b, Cell c, Cell d, Cell e) {
    std::string text = word ? word : "";
    // This is the one word translated here; others come back as given, and null as an empty text.
    if (text == "Measure" && Host().userLanguage == 2) text = "Takt";
    Record("FTX_TranslateWord", {P(word), a, b, c, d, e}, text);
    return Hand(text);
}
// The entry of the user language; English when the table has none.
const char* __stdcall pFTX_TranslateFromTable(const void* table, Cell pairs, Cell a, Cell b, Cell c, Cell d) {
    const TableEntry* entries = static_cast<const TableEntry*>(table);
    const char* found = nullptr;
    const char* english = nullptr;
    for (int i = 0; i < Low16(pairs); ++i) {
        // The first entry of a language wins, so later duplicates are ignored.
        if (entries[i].language == Host().userLanguage && !found) found = entries[i].text;
        if (entries[i].language == 0 && !english) english = entries[i].text;
    }
    // Falls back in steps: the user's language, then English (0), then the first entry of any
    // language, then an empty text for an empty table.
    if (!found) found = english ? english : (Low16(pairs) > 0 ? entries[0].text : "");
    // Overrides are keyed by the English text, whatever language was found, so a table without an
    // English entry cannot be overridden.
    auto over = english ? Host().tableOverride.find(english) : Host().tableOverride.end();
    if (over != Host().tableOverride.end()) found = Hand(over->second);
    Record("FTX_TranslateFromTable", {P(table), pairs, a, b, c, d}, found);
#ifdef FENNIX_STANDIN_LONG_TEXTS
    // found may already point into lastText after an override. That works because the argument
    // becomes a string of its own before lastText is replaced, and stretching a text of full
    // length changes nothing.
    return Hand(found);
#else
    // Without an override this points straight into the caller's table and lives as long as that
    // does, unlike the texts from Hand.
    return found;
#endif
}

// ---- bound but never called -------------------------------------------------------------------------
#define FENNIX_UNUSED_EXPORT(name) \
    void __stdcall name(void) { Record(#name, {}); }
#include "unused_exports.inc"
#undef FENNIX_UNUSED_EXPORT

}  // extern "C"

// Does no work at load; the host is looked up on the first call that needs it.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
