// The benchmark: what one Play costs on large stand-in scores, what opening the dialog and Invert
// cost on long lists, and whether the process grows over many Plays and openings. The plug-in is
// started and driven as the host drives it; each time is set against a loop of this program that
// makes the same host calls and status-bar messages directly. It prints figures and asserts none.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "model/document_builder.h"
#include "host/host_runtime.h"
#include "shell/settings.h"

using namespace testbed;

namespace {

// ---- options -------------------------------------------------------------------------------------

struct BenchOptions {
    bool help = false;
    int divisor = 1;   // --quick: a tenth of the repetitions and cycles
    std::string part;  // --part: only this part of the table; empty: all
};

const char kUsage[] =
    "usage: FINALE.EXE [--quick] [--part play|lists|memory] [--help]\n"
    "  --quick        a tenth of the repetitions and of the memory cycles, for a fast look\n"
    "  --part play    only the unit costs and the Play rows\n"
    "  --part lists   only the dialog openings and Invert\n"
    "  --part memory  only the memory cycles\n"
    "  --help         this text\n";

bool ParseOptions(int argc, char** argv, BenchOptions* options) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0) {
            options->help = true;
        } else if (strcmp(argv[i], "--quick") == 0) {
            options->divisor = 10;
        } else if (strcmp(argv[i], "--part") == 0) {
            std::string part = i + 1 < argc ? argv[++i] : "";
            if (part != "play" && part != "lists" && part != "memory") {
                fprintf(stderr, "FINALE.EXE: --part: expected play, lists or memory\n");
                return false;
            }
            options->part = part;
        } else {
            fprintf(stderr, "FINALE.EXE: %s: unknown option\n", argv[i]);
            return false;
        }
    }
    return true;
}

// ---- what the benchmark holds ------------------------------------------------------------------------

typedef void*(__stdcall* LoadLayerContentFn)(uint16_t, int16_t, int16_t, int16_t, int32_t);
typedef void(__stdcall* ReleaseRecordFn)(void*);
typedef void(__stdcall* DestroyDialogFn)(HWND);
typedef int32_t(__stdcall* PlayMeasuresFn)(int16_t, int16_t, int16_t, uint16_t);
typedef int16_t(__stdcall* SlotInListFn)(int16_t, uint16_t);
typedef int32_t(__stdcall* LoadOtherFn)(uint32_t, uint32_t, uint32_t, void*, uint32_t);
typedef int32_t(__stdcall* LoadDetailFn)(uint32_t, uint32_t, uint32_t, void*, uint32_t);
typedef const char*(__stdcall* NameFn)(uint32_t, uint32_t, uint32_t, uint32_t);
typedef HWND(__stdcall* FinaleWindowFn)(void);
typedef void(__stdcall* RunPlaybackFn)(HWND, int16_t, int16_t, int16_t, uint16_t);
typedef int32_t(__stdcall* HandShakeStepFn)(int32_t, int32_t);

// The host's ordinals as the plug-in imports them, and the companion's functions by name.
struct OutsideFunctions {
    LoadLayerContentFn loadLayerContent;  // ordinal 2
    ReleaseRecordFn releaseRecord;        // ordinal 4
    DestroyDialogFn destroyDialog;        // ordinal 16
    PlayMeasuresFn playMeasures;          // ordinal 17
    SlotInListFn slotInList;              // ordinal 31
    LoadOtherFn loadOther;
    LoadDetailFn loadDetail;
    NameFn staffSetName;
    NameFn staffName;
    NameFn groupName;
    FinaleWindowFn finaleWindow;
};

struct BenchState {
    BenchOptions options;
    PluginEntryPoints plugin;           // the real plug-in's entry points
    HMODULE companion;                  // the stand-in companion the host loaded
    RunPlaybackFn probeRunPlayback;     // the plug-in's playback run behind the test probe
    OutsideFunctions outside;
    HWND baselineDialog;                // the baseline's window from the same template, or null
    bool dialogPlays;                   // Play through the dialog reaches the host's ordinal 17
    bool baselineAsPlugin;              // the baseline also does what the plug-in adds (see BaselinePlay)
};
BenchState gBench;

template <typename Fn>
Fn ProcAs(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool FindOutsideFunctions() {
    HMODULE host = GetModuleHandleA(nullptr);
    OutsideFunctions& f = gBench.outside;
    f.loadLayerContent = ProcAs<LoadLayerContentFn>(host, MAKEINTRESOURCEA(2));
    f.releaseRecord = ProcAs<ReleaseRecordFn>(host, MAKEINTRESOURCEA(4));
    f.destroyDialog = ProcAs<DestroyDialogFn>(host, MAKEINTRESOURCEA(16));
    f.playMeasures = ProcAs<PlayMeasuresFn>(host, MAKEINTRESOURCEA(17));
    f.slotInList = ProcAs<SlotInListFn>(host, MAKEINTRESOURCEA(31));
    f.loadOther = ProcAs<LoadOtherFn>(gBench.companion, "pFTX_LoadOther");
    f.loadDetail = ProcAs<LoadDetailFn>(gBench.companion, "pFTX_LoadDetail");
    f.staffSetName = ProcAs<NameFn>(gBench.companion, "pFTX_GetStaffsetName");
    f.staffName = ProcAs<NameFn>(gBench.companion, "pFTX_GetInstNameInIUList");
    f.groupName = ProcAs<NameFn>(gBench.companion, "pFTX_GetGroupName");
    f.finaleWindow = ProcAs<FinaleWindowFn>(gBench.companion, "pFTX_FinaleWindow");
    return f.loadLayerContent && f.releaseRecord && f.destroyDialog && f.playMeasures && f.slotInList &&
           f.loadOther && f.loadDetail && f.staffSetName && f.staffName && f.groupName && f.finaleWindow;
}

// ---- time and memory -------------------------------------------------------------------------------

double Seconds() {
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

SIZE_T PrivateUsage() {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    return counters.PrivateUsage;
}

// Wine answers 0 for PrivateUsage, so the committed private pages are also added up directly.
SIZE_T CommittedPrivateBytes() {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (uintptr_t at = 0; VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof(info)) == sizeof(info);) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
        uintptr_t next = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return total;
}

// One side of a comparison: made ready untimed, run timed, tidied untimed.
struct Side {
    std::function<void()> prepare;
    std::function<void()> run;
    std::function<void()> after;
};

struct Timing {
    double plugin;    // median seconds of one run
    double baseline;
};

// The two sides take turns, so that both see the same state of the process.
Timing Compare(int repetitions, const Side& plugin, const Side& baseline) {
    std::vector<double> p, b;
    for (int i = 0; i < repetitions; ++i) {
        for (int side = 0; side < 2; ++side) {
            const Side& s = side == 0 ? plugin : baseline;
            if (s.prepare) s.prepare();
            double t0 = Seconds();
            s.run();
            double t1 = Seconds();
            if (s.after) s.after();
            (side == 0 ? p : b).push_back(t1 - t0);
        }
    }
    return Timing{Median(p), Median(b)};
}

int Repetitions(int full) { return std::max(1, full / gBench.options.divisor); }

// ---- the plug-in as the host drives it ---------------------------------------------------------------

const char kSettingsKey[] = "Software\\OrvoPlugins\\OrvoPlayback100";

void DeleteSettingsKey() { RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKey); }

void StoreSettings(const PlaybackSettings& settings) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, "UserDialog", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&settings), sizeof(settings));
    RegCloseKey(key);
}

PlaybackSettings SettingsForScope(int16_t scope) {
    // Start at measure 1, stop at the end of the piece.
    PlaybackSettings s = {scope, 1, 1, 1, 1, 0, 1, 9999, 0, 1, -32768, -32768};
    return s;
}

void DestroyBaselineDialog() {
    if (gBench.baselineDialog) DestroyWindow(gBench.baselineDialog);
    gBench.baselineDialog = nullptr;
}

// The host destroying the plug-in's dialog: nothing of it is saved, so the next opening reads
// the settings as they are.
void DestroyPluginDialog() {
    if (PluginDialog()) gBench.outside.destroyDialog(PluginDialog());
}

void DestroyBothDialogs() {
    DestroyPluginDialog();
    DestroyBaselineDialog();
    PumpMessages();
}

int16_t Invoke() { return gBench.plugin.Invoke(0, 0, 0, 0); }

// Starts the plug-in again with these settings stored, as a new run of the host would, and opens
// its dialog.
HWND OpenWithSettings(const PlaybackSettings& settings) {
    DestroyBothDialogs();
    StoreSettings(settings);
    gBench.plugin.Init(0, 0);
    Invoke();
    PumpMessages();
    return PluginDialog();
}

void ResetCounters() {
    Host().layerContentCalls = 0;
    Host().statusTextsSet = 0;
    Host().plays.clear();
    Host().statusTexts.clear();
}

void PlayThroughDialog() {
    HWND dialog = PluginDialog();
    SendMessageA(GetDlgItem(dialog, IDC_PLAY_BUTTON), BM_CLICK, 0, 0);
}

// What the play request does for the whole score once the range 1 to the end is validated.
void PlayThroughProbe() { gBench.probeRunPlayback(PluginDialog(), 1, 0, 0, kScoreIUList); }

void PlayOnce() {
    if (gBench.dialogPlays)
        PlayThroughDialog();
    else
        PlayThroughProbe();
}

const char* PlayPath() { return gBench.dialogPlays ? "dialog" : "probe"; }

// ---- the baseline: the same host calls and status-bar messages, made directly ----------------------

const char kFirstLabel[] = "Adjusting first measure.";
const char kLastLabel[] = "Adjusting last measure.";

// The status bar as the baseline reaches it: the handle it holds, or, when it does what the
// plug-in adds, looked up again before every message as the plug-in does.
LRESULT SendToBar(HWND bar, UINT message, const void* text) {
    if (gBench.baselineAsPlugin)
        bar = FindWindowExA(gBench.outside.finaleWindow(), nullptr, STATUSCLASSNAMEA, nullptr);
    return SendMessageA(bar, message, 0, reinterpret_cast<LPARAM>(text));
}

bool BaselineMeasureHasMusic(HWND bar, uint16_t list, int16_t slot, int16_t measure, const char* label) {
    char progress[100];
    wsprintfA(progress, "%s Measure = %d", label, measure);
    SendToBar(bar, SB_SETTEXTA, progress);
    for (int16_t layer = 0; layer < 4; ++layer) {
        void* record = gBench.outside.loadLayerContent(list, slot, measure, layer, 0);
        if (!record) return false;
        int16_t flag;
        memcpy(&flag, static_cast<const char*>(record) + 18, sizeof(flag));
        gBench.outside.releaseRecord(record);
        if (flag) return true;
    }
    return false;
}

// One end of the trimming: the status text saved, the label and a progress text per test, the
// text put back. The host knows its own lists, so no entries are counted.
int32_t BaselineTrim(HWND bar, int32_t from, int32_t to, int step, int16_t staff, uint16_t list,
                     const char* label) {
    int length = LOWORD(SendToBar(bar, SB_GETTEXTLENGTHA, nullptr)) + 1;
    std::vector<char> saved(length);
    SendToBar(bar, SB_GETTEXTA, saved.data());
    SendToBar(bar, SB_SETTEXTA, label);
    int32_t firstSlot = 1, lastSlot = static_cast<int32_t>(Doc().iuLists[list].size());
    if (staff) firstSlot = lastSlot = gBench.outside.slotInList(staff, list);
    int32_t found = to - step;  // none: one past the other end
    for (int32_t m = from; step > 0 ? m <= to : m >= to; m += step) {
        bool music = false;
        for (int32_t slot = firstSlot; slot <= lastSlot && !music; ++slot)
            music = BaselineMeasureHasMusic(bar, list, static_cast<int16_t>(slot), static_cast<int16_t>(m), label);
        if (music) {
            found = m;
            break;
        }
    }
    SendToBar(bar, SB_SETTEXTA, saved.data());
    return found;
}

// Doing what the plug-in adds means: the status bar looked up before each message, and the
// dialog hidden during the scan and shown again, so that what is left of the difference is the
// plug-in's own code.
void BaselinePlay(int16_t start, int16_t stop, int16_t staff, uint16_t list) {
    HWND bar = Host().statusBar;
    if (gBench.baselineAsPlugin) ShowWindow(PluginDialog(), SW_HIDE);
    if (stop == 0) stop = Doc().measureCount;
    int32_t first = BaselineTrim(bar, start, stop, 1, staff, list, kFirstLabel);
    int32_t last = BaselineTrim(bar, stop, first, -1, staff, list, kLastLabel);
    if (first <= last)
        gBench.outside.playMeasures(static_cast<int16_t>(first), static_cast<int16_t>(last), staff, list);
    if (gBench.baselineAsPlugin) ShowWindow(PluginDialog(), SW_SHOWNORMAL);
}

INT_PTR CALLBACK BaselineDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The rows of a scope's list, from the same companion calls, with the same list messages.
int BaselineFill(HWND dialog, int16_t scope) {
    const OutsideFunctions& f = gBench.outside;
    int listId = scope == 6 ? IDC_SPECIFIC_LIST : IDC_SCOPE_LIST;
    HWND list = GetDlgItem(dialog, listId);
    IUEntry entry;
    GroupRecord group;
    int rows = 0;
    if (scope != 1) SendMessageA(list, WM_SETREDRAW, 0, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    if (scope == 1) {
        for (uint32_t number = kFirstStaffSetIUList; number <= kFirstStaffSetIUList + 7u; ++number)
            if (f.loadOther(kIUEntryTag, number, 0, &entry, sizeof(entry))) {
                const char* name = f.staffSetName((number + 37) & 0xFFFF, 0, 30, 0);
                SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
                ++rows;
            }
    } else if (scope == 3 || scope == 6) {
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
    if (scope != 6 && rows) SendMessageA(list, LB_SETCURSEL, 0, 0);
    return rows;
}

void BaselineOpen(int16_t scope) {
    gBench.baselineDialog = CreateDialogParamA(PluginModule(), MAKEINTRESOURCEA(IDD_PLAYBACK_DIALOG),
                                               Host().mainWindow, BaselineDialogProc, 0);
    BaselineFill(gBench.baselineDialog, scope);
}

// Invert with the same list messages, the old selection looked up in a table instead of searched.
void BaselineInvert(HWND list) {
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    int selected = static_cast<int>(SendMessageA(list, LB_GETSELCOUNT, 0, 0));
    std::vector<int32_t> rows(selected > 0 ? selected : 1);
    SendMessageA(list, LB_GETSELITEMS, selected, reinterpret_cast<LPARAM>(rows.data()));
    std::vector<char> was(count > 0 ? count : 1, 0);
    for (int i = 0; i < selected; ++i)
        if (rows[i] >= 0 && rows[i] < count) was[rows[i]] = 1;
    SendMessageA(list, WM_SETREDRAW, 0, 0);
    LRESULT top = SendMessageA(list, LB_GETTOPINDEX, 0, 0);
    for (int i = 0; i < count; ++i) SendMessageA(list, LB_SETSEL, !was[i], i);
    SendMessageA(list, LB_SETTOPINDEX, top, 0);
    SendMessageA(list, WM_SETREDRAW, 1, 0);
}

// ---- what one action asks of the outside -------------------------------------------------------

// Every host, companion and watched system call of one action, by name, in first-seen order.
std::string CallProfile(const std::function<void()>& action) {
    Log().calls.clear();
    Log().recording = true;
    action();
    Log().recording = false;
    std::vector<std::pair<std::string, int>> counts;
    for (const Call& call : Log().calls) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const std::pair<std::string, int>& c) {
            return c.first == call.fn;
        });
        if (it == counts.end())
            counts.push_back({call.fn, 1});
        else
            ++it->second;
    }
    Log().calls.clear();
    Log().calls.shrink_to_fit();
    std::string text;
    for (const auto& c : counts) text += (text.empty() ? "" : ", ") + c.first + " " + std::to_string(c.second);
    return text;
}

int CountOf(const std::string& profile, const std::string& fn) {
    size_t at = profile.find(fn + " ");
    while (at != std::string::npos && at != 0 && profile.compare(at - 2, 2, ", ") != 0)
        at = profile.find(fn + " ", at + 1);
    return at == std::string::npos ? 0 : atoi(profile.c_str() + at + fn.size() + 1);
}

// ---- the table ------------------------------------------------------------------------------------

void PrintHeader() {
    printf("%-44s %-7s %10s %11s %12s %12s %8s  %s\n", "case", "path", "ord2 calls", "status set", "plug-in ms",
           "baseline ms", "ratio", "result");
}

void PrintRow(const std::string& name, const char* path, const std::string& ord2, const std::string& status,
              const Timing& t, const std::string& result) {
    double ratio = t.baseline > 0 ? t.plugin / t.baseline : 0;
    printf("%-44s %-7s %10s %11s %12.4f %12.4f %8.2f  %s\n", name.c_str(), path, ord2.c_str(), status.c_str(),
           t.plugin * 1e3, t.baseline * 1e3, ratio, result.c_str());
    fflush(stdout);
}

std::string PlayedText() {
    if (Host().plays.empty()) return "nothing played";
    const PlayedRequest& p = Host().plays.back();
    return "played " + std::to_string(p.first) + "-" + std::to_string(p.last) + " of list " +
           std::to_string(p.iuList);
}

void BuildTypical() {
    DocumentBuilder builder(Doc());
    builder.Staves(30).Measures(200);
    for (int16_t staff = 1; staff <= 30; ++staff) builder.MusicRange(staff, 1, 200);
}

void BuildWorst() { DocumentBuilder(Doc()).Staves(200).Measures(2000).Music(100, 1000); }

void BuildLongLists() {
    DocumentBuilder builder(Doc());
    builder.Staves(300).Measures(100).MusicRange(1, 1, 100);
    for (int16_t set = 1; set <= 8; ++set)
        builder.StaffSet(set, {static_cast<int16_t>(set), static_cast<int16_t>(set + 100)});
    for (int16_t group = 1; group <= 99; ++group)
        builder.Group(group, static_cast<int16_t>(3 * group - 2), static_cast<int16_t>(3 * group));
}

// Whether Play through the dialog reaches the host, or the probe has to stand in for it.
void ChoosePlayPath() {
    ResetCounters();
    PlayThroughDialog();
    PumpMessages();
    gBench.dialogPlays = !Host().plays.empty();
    ResetCounters();
}

// Shown: the status bar repaints at each changed text, as under Wine comctl32 it does at once.
// Hidden: the same messages reach a status bar that paints nothing, which leaves the plug-in's
// own cost plus that of the messages.
void ShowStatusBar(bool shown) { ShowWindow(Host().statusBar, shown ? SW_SHOWNA : SW_HIDE); }

// One Play of the whole score from measure 1 to the end; the counters of each side's runs are
// compared, so the baseline is known to make the same calls.
void PlayCase(const char* name, void (*build)(), bool statusBarShown, int repetitions,
              bool baselineAsPlugin = false) {
    gBench.baselineAsPlugin = baselineAsPlugin;
    DestroyBothDialogs();
    Doc() = Document();
    build();
    OpenWithSettings(SettingsForScope(0));
    ShowStatusBar(statusBarShown);

    uint32_t ord2 = 0, status = 0;
    std::string result, baselineResult;
    Side plugin = {ResetCounters, PlayOnce, [&] {
                       ord2 = Host().layerContentCalls;
                       status = Host().statusTextsSet;
                       result = PlayedText();
                       if (Host().outstandingLayerRecords) result += "; layer records not handed back";
                       PumpMessages();
                   }};
    Side baseline = {ResetCounters, [] { BaselinePlay(1, 0, 0, kScoreIUList); }, [&] {
                         baselineResult = std::to_string(Host().layerContentCalls) + " " +
                                          std::to_string(Host().statusTextsSet) + " " + PlayedText();
                         PumpMessages();
                     }};
    Timing t = Compare(Repetitions(repetitions), plugin, baseline);
    if (baselineResult != std::to_string(ord2) + " " + std::to_string(status) + " " + result)
        result += "; baseline differs: " + baselineResult;
    ShowStatusBar(true);
    gBench.baselineAsPlugin = false;
    PrintRow(name, PlayPath(), std::to_string(ord2), std::to_string(status), t, result);
}

int ListRows(HWND dialog, int16_t scope) {
    int id = scope == 6 ? IDC_SPECIFIC_LIST : IDC_SCOPE_LIST;
    return static_cast<int>(SendDlgItemMessageA(dialog, id, LB_GETCOUNT, 0, 0));
}

const char* RowNameFunction(int16_t scope) {
    return scope == 1 ? "FTX_GetStaffsetName" : scope == 4 ? "FTX_GetGroupName" : "FTX_GetInstNameInIUList";
}

void OpenCase(const char* name, int16_t scope, int repetitions) {
    OpenWithSettings(SettingsForScope(scope));
    DestroyBothDialogs();
    int pluginNames = CountOf(CallProfile([] { Invoke(); }), RowNameFunction(scope));
    int pluginRows = PluginDialog() ? ListRows(PluginDialog(), scope) : -1;
    DestroyBothDialogs();
    int baselineNames = CountOf(CallProfile([scope] { BaselineOpen(scope); }), RowNameFunction(scope));
    int baselineRows = ListRows(gBench.baselineDialog, scope);

    Side plugin = {DestroyBothDialogs, [] { Invoke(); }, PumpMessages};
    Side baseline = {DestroyBothDialogs, [scope] { BaselineOpen(scope); }, PumpMessages};
    Timing t = Compare(Repetitions(repetitions), plugin, baseline);
    PrintRow(name, "dialog", "-", "-", t,
             std::to_string(pluginRows) + " rows, " + std::to_string(pluginNames) + " names fetched (baseline " +
                 std::to_string(baselineRows) + ", " + std::to_string(baselineNames) + ")");
}

// Untimed, so without painting each row.
void SelectEveryOtherRow(HWND list) {
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int row = 1; row < count; row += 2) SendMessageA(list, LB_SETSEL, TRUE, row);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
}

bool IsEveryOtherRowFromZero(HWND list) {
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
        if ((SendMessageA(list, LB_GETSEL, row, 0) > 0) != (row % 2 == 0)) return false;
    return count > 0;
}

void InvertCase(int repetitions) {
    HWND dialog = OpenWithSettings(SettingsForScope(6));
    HWND list = GetDlgItem(dialog, IDC_SPECIFIC_LIST);
    std::string note;
    if (SendMessageA(list, LB_GETCOUNT, 0, 0) != 300) {
        // The dialog did not fill the list; rows of the benchmark's own stand in for them.
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        for (int row = 0; row < 300; ++row) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row"));
        note = "; rows added by the benchmark, the dialog left the list empty";
    }
    SelectEveryOtherRow(list);
    SendMessageA(GetDlgItem(dialog, IDC_SELECT_INVERT_BUTTON), BM_CLICK, 0, 0);
    std::string result = IsEveryOtherRowFromZero(list) ? "150 of 300 selected, inverted" : "selection not inverted";
    SelectEveryOtherRow(list);
    BaselineInvert(list);
    if (!IsEveryOtherRowFromZero(list)) result += "; baseline did not invert";

    // Timed as the button's own notification, so that the button's click handling is not counted.
    HWND button = GetDlgItem(dialog, IDC_SELECT_INVERT_BUTTON);
    Side plugin = {[list] { SelectEveryOtherRow(list); },
                   [dialog, button] {
                       SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_SELECT_INVERT_BUTTON, BN_CLICKED),
                                    reinterpret_cast<LPARAM>(button));
                   },
                   PumpMessages};
    Side baseline = {[list] { SelectEveryOtherRow(list); }, [list] { BaselineInvert(list); }, PumpMessages};
    Timing t = Compare(Repetitions(repetitions), plugin, baseline);
    PrintRow("Invert on 300 rows (list 114)", "dialog", "-", "-", t, result + note);
}

// ---- where the time of a Play goes ------------------------------------------------------------

double MeanMicroseconds(int n, const std::function<void(int)>& f) {
    double t0 = Seconds();
    for (int i = 0; i < n; ++i) f(i);
    return (Seconds() - t0) / n * 1e6;
}

void SetStatusText(int i, bool changed) {
    char text[100];
    wsprintfA(text, "%s Measure = %d", kFirstLabel, changed ? i : 1);
    SendMessageA(Host().statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
}

void PrintUnitCosts() {
    const int n = Repetitions(5000);
    HWND main = Host().mainWindow;
    HWND dialog = PluginDialog();
    HWND list = GetDlgItem(dialog, IDC_SPECIFIC_LIST);
    const OutsideFunctions& f = gBench.outside;
    struct {
        const char* what;
        int count;
        std::function<void(int)> run;
    } costs[] = {
        {"FTX_FinaleWindow (companion, log off)", n, [&](int) { f.finaleWindow(); }},
        {"FindWindowExA of the status bar", n,
         [&](int) { FindWindowExA(main, nullptr, STATUSCLASSNAMEA, nullptr); }},
        {"SB_SETTEXTA, same text again", n, [](int i) { SetStatusText(i, false); }},
        {"SB_SETTEXTA, new text, status bar hidden", n, [](int i) {
             if (i == 0) ShowStatusBar(false);
             SetStatusText(i, true);
         }},
        {"SB_SETTEXTA, new text, status bar shown", Repetitions(100), [](int i) {
             if (i == 0) ShowStatusBar(true);
             SetStatusText(i, true);
         }},
        {"host ordinal 2 + ordinal 4", n, [&](int) { f.releaseRecord(f.loadLayerContent(0, 1, 1, 0, 0)); }},
        {"GetDlgItem of list 114", n, [dialog](int) { GetDlgItem(dialog, IDC_SPECIFIC_LIST); }},
        {"LB_GETCOUNT by SendDlgItemMessageA", n,
         [dialog](int) { SendDlgItemMessageA(dialog, IDC_SPECIFIC_LIST, LB_GETCOUNT, 0, 0); }},
        {"LB_GETCOUNT by SendMessageA to the list", n,
         [list](int) { SendMessageA(list, LB_GETCOUNT, 0, 0); }},
        {"the dialog hidden and shown again", Repetitions(100), [dialog](int) {
             ShowWindow(dialog, SW_HIDE);
             ShowWindow(dialog, SW_SHOWNORMAL);
         }},
    };
    printf("\nUnit costs in this process (mean of each loop; typical score open):\n");
    for (const auto& c : costs) {
        printf("  %-48s %12.2f us\n", c.what, MeanMicroseconds(c.count, c.run));
        fflush(stdout);
    }
    ShowStatusBar(true);
    PumpMessages();
}

// ---- memory -----------------------------------------------------------------------------------

struct MemoryReading {
    SIZE_T privateUsage;  // psapi
    SIZE_T committed;     // committed private pages
};
MemoryReading ReadMemory() { return MemoryReading{PrivateUsage(), CommittedPrivateBytes()}; }

void PrintMemory(const char* what, int cycles, const std::function<void(int)>& cycle) {
    for (int i = 0; i < 10; ++i) cycle(i);  // first-use allocations are not growth
    MemoryReading before = ReadMemory();
    for (int i = 0; i < cycles / 2; ++i) cycle(i);
    MemoryReading middle = ReadMemory();
    for (int i = cycles / 2; i < cycles; ++i) cycle(i);
    MemoryReading after = ReadMemory();
    auto kb = [](SIZE_T bytes) { return static_cast<unsigned long>(bytes / 1024); };
    long long growth = static_cast<long long>(after.committed) - static_cast<long long>(before.committed);
    long long late = static_cast<long long>(after.committed) - static_cast<long long>(middle.committed);
    printf("%-44s PrivateUsage %lu -> %lu KB; committed private %lu -> %lu KB (%+lld KB, second half %+lld "
           "bytes per cycle)\n",
           what, kb(before.privateUsage), kb(after.privateUsage), kb(before.committed), kb(after.committed),
           growth / 1024, late / std::max(1, cycles - cycles / 2));
    fflush(stdout);
}

// How much of a known allocation each reading shows, so that "no growth" is known to mean it.
void PrintMemorySensitivity() {
    MemoryReading before = ReadMemory();
    std::vector<void*> blocks;
    for (int i = 0; i < 1024; ++i) {
        blocks.push_back(malloc(1000));
        memset(blocks.back(), 0x5A, 1000);
    }
    MemoryReading after = ReadMemory();
    for (void* block : blocks) free(block);
    printf("%-44s PrivateUsage %+lld KB; committed private %+lld KB\n", "check: 1024 blocks of 1000 bytes kept",
           (static_cast<long long>(after.privateUsage) - static_cast<long long>(before.privateUsage)) / 1024,
           (static_cast<long long>(after.committed) - static_cast<long long>(before.committed)) / 1024);
}

void MemoryCases() {
    printf("\nPrivate memory before and after the cycles (after 10 warm-up cycles; status bar hidden so\n"
           "that the cycles are not spent painting it, messages pumped every 50 Plays):\n");
    PrintMemorySensitivity();
    DestroyBothDialogs();
    Doc() = Document();
    BuildTypical();
    OpenWithSettings(SettingsForScope(0));
    ShowStatusBar(false);
    int plays = Repetitions(10000);
    PrintMemory((std::to_string(plays) + " Plays (typical, " + PlayPath() + ")").c_str(), plays, [](int i) {
        PlayOnce();
        if (i % 50 == 0) PumpMessages();
        ResetCounters();
    });
    ShowStatusBar(true);

    DestroyBothDialogs();
    Doc() = Document();
    BuildLongLists();
    int opens = Repetitions(1000);
    // A quarter of the cycles in each list scope; the Close button ends each, as a user would.
    const int16_t scopes[] = {1, 3, 4, 6};
    int16_t lastScope = -1;
    PrintMemory((std::to_string(opens) + " open/close (4 list scopes, 300 staves)").c_str(), opens, [&](int i) {
        int16_t scope = scopes[(i * 4 / opens) % 4];
        if (scope != lastScope) {
            StoreSettings(SettingsForScope(scope));
            gBench.plugin.Init(0, 0);
            lastScope = scope;
        }
        Invoke();
        PumpMessages();
        if (PluginDialog()) SendMessageA(GetDlgItem(PluginDialog(), IDC_CLOSE_BUTTON), BM_CLICK, 0, 0);
        PumpMessages();
    });
}

// ---- start-up -------------------------------------------------------------------------------------

bool StartPlugin() {
    gBench.companion = LoadCompanion(PluginFolder());
    if (!gBench.companion) {
        fprintf(stderr, "FINALE.EXE: %sFennix9798.fxt: cannot be loaded\n", PluginFolder().c_str());
        return false;
    }
    std::string path = PluginFolder() + "orvoplayback9798.fxt";
    if (!LoadPlugin(path, &gBench.plugin) || !gBench.plugin.Init || !gBench.plugin.Invoke) {
        fprintf(stderr, "FINALE.EXE: %s: cannot be loaded\n", path.c_str());
        return false;
    }
    std::string probePath = ExeFolder() + "..\\probe\\orvoprobe.dll";
    HMODULE probe = LoadWatchedModule(probePath);
    HandShakeStepFn handShake = probe ? ProcAs<HandShakeStepFn>(probe, "Probe_HandShakeStep") : nullptr;
    gBench.probeRunPlayback = probe ? ProcAs<RunPlaybackFn>(probe, "Probe_RunPlayback") : nullptr;
    if (!handShake || !gBench.probeRunPlayback || handShake(2, 4) != 1) {
        fprintf(stderr, "FINALE.EXE: %s: cannot be loaded or bound\n", probePath.c_str());
        return false;
    }
    if (!FindOutsideFunctions()) {
        fprintf(stderr, "FINALE.EXE: %s: host ordinals or companion functions missing\n", path.c_str());
        return false;
    }
    gBench.plugin.Init(0, 0);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!ParseOptions(argc, argv, &gBench.options)) return 2;
    if (gBench.options.help) {
        fputs(kUsage, stdout);
        return 0;
    }
    if (!StartHost()) {
        fprintf(stderr, "FINALE.EXE: host window: cannot be created\n");
        return 1;
    }
    DeleteSettingsKey();
    if (!StartPlugin()) return 1;
    // The log would keep millions of calls; the host's counters count what the table needs.
    Log().recording = false;

    const std::string& part = gBench.options.part;
    printf("Times are medians of runs taken in turns with the baseline. Path: dialog = Play button or\n"
           "Invoke on the real dialog; probe = the plug-in's playback run (RunPlayback 1..end, whole\n"
           "score) through the test probe, used when Play through the dialog plays nothing.\n");
    Doc() = Document();
    BuildTypical();
    OpenWithSettings(SettingsForScope(0));
    ChoosePlayPath();
    if (part.empty() || part == "play") {
        PrintUnitCosts();
        printf("\nCalls of one typical Play (%s): %s\n", PlayPath(), CallProfile(PlayOnce).c_str());
        PumpMessages();
        printf("\n");
        PrintHeader();
        PlayCase("Play typical 30x200, status bar shown", BuildTypical, true, 40);
        PlayCase("Play typical 30x200, status bar hidden", BuildTypical, false, 200);
        PlayCase("Play worst 200x2000 (m1000), bar shown", BuildWorst, true, 1);
        PlayCase("Play worst 200x2000 (m1000), bar hidden", BuildWorst, false, 3);
        printf("Where the difference goes: the baseline also looks the status bar up before each\n"
               "message and hides and shows the dialog around the scan, as the plug-in does:\n");
        PlayCase("  typical, bar hidden, baseline as plug-in", BuildTypical, false, 200, true);
        PlayCase("  worst, bar hidden, baseline as plug-in", BuildWorst, false, 2, true);
    }
    if (part.empty() || part == "lists") {
        DestroyBothDialogs();
        Doc() = Document();
        BuildLongLists();
        if (!part.empty()) printf("\n"), PrintHeader();
        OpenCase("Open, Staff Set (8 sets, 300 staves)", 1, 60);
        OpenCase("Open, Single Staff (300 staves)", 3, 60);
        OpenCase("Open, Group (99 groups)", 4, 60);
        OpenCase("Open, Specific staves (300 staves)", 6, 60);
        InvertCase(200);
    }
    if (part.empty() || part == "memory") MemoryCases();

    DestroyBothDialogs();
    gBench.plugin.Terminate(0);
    UnloadPlugin();
    UnloadCompanion();
    StopHost();
    DeleteSettingsKey();
    return 0;
}
