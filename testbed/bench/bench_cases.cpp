// Each case builds its document, opens the real dialog with stored settings as a new run of the
// host would, and times the plug-in and the baseline in turns.
#include "bench/bench_cases.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bench/baseline.h"
#include "bench/measure.h"
#include "dialog/dialog_ids.h"
#include "host/dialog_driver.h"
#include "host/stored_settings.h"
#include "model/document_builder.h"

namespace testbed {

namespace {

// What the cases drive.
struct CasesState {
    PluginEntryPoints plugin;  // the real plug-in, started
    // Must not be 0, since Repetitions divides by it. It is 0 until PrepareCases has run.
    int divisor;               // --quick: a tenth of the repetitions and cycles
};
CasesState gCases;

// Integer division, but at least one run: with a divisor of 10, 200 becomes 20, while 3 would
// become 0 and is raised to 1.
int Repetitions(int full) { return std::max(1, full / gCases.divisor); }

SettingsRecord SettingsForScope(int16_t scope) {
    // Start at measure 1, stop at the end of the piece.
    SettingsRecord s;
    s.scope = scope;
    s.startAtLeftmost = 0;
    return s;
}

// The host destroying the plug-in's dialog: nothing of it is saved, so the next opening reads
// the settings as they are.
void DestroyBothDialogs() {
    // Either window may be absent. The messages left over from destroying them are handled here,
    // so that they do not fall into the next measurement.
    if (PluginDialog()) DestroyPluginDialog(PluginDialog());
    DestroyBaselineDialog();
    PumpMessages();
}

int16_t Invoke() { return gCases.plugin.Invoke(0, 0, 0, 0); }

// Starts the plug-in again with these settings stored, as a new run of the host would, and opens
// its dialog.
HWND OpenWithSettings(const SettingsRecord& settings) {
    // The old dialog goes first, then the settings are stored, and only then is the plug-in
    // initialised, because a start reads what is stored at that moment. The result is null when no
    // dialog came up.
    DestroyBothDialogs();
    StoreSettings(settings);
    gCases.plugin.Init(0, 0);
    Invoke();
    PumpMessages();
    return PluginDialog();
}

// The plug-in and the baseline count into the same host counters. They are therefore cleared
// before each side's run, and each side's figures must be read before the other side begins.
void ResetCounters() {
    Host().layerContentCalls = 0;
    Host().statusTextsSet = 0;
    Host().plays.clear();
    Host().statusTexts.clear();
}

void PlayOnce() { PressButton(GetDlgItem(PluginDialog(), IDC_PLAY_BUTTON)); }

// Times arrive in seconds and are printed in milliseconds. The ratio is plug-in time over baseline
// time, or 0 when the baseline time is 0. The column widths match those in PrintHeader and must be
// changed in both.
void PrintRow(const std::string& name, const std::string& ord2, const std::string& status, const Timing& t,
              const std::string& result) {
    double ratio = t.baseline > 0 ? t.plugin / t.baseline : 0;
    printf("%-44s %-7s %10s %11s %12.4f %12.4f %8.2f  %s\n", name.c_str(), "dialog", ord2.c_str(), status.c_str(),
           t.plugin * 1e3, t.baseline * 1e3, ratio, result.c_str());
    // Long cases follow one another, so each finished row is pushed out at once even when the
    // output goes to a pipe.
    fflush(stdout);
}

// Describes the last request only, for example "played 1-200 of list" and the list number.
// PlayCase compares this text between the two sides, so a different range shows up as a
// difference.
std::string PlayedText() {
    if (Host().plays.empty()) return "nothing played";
    const PlayedRequest& p = Host().plays.back();
    return "played " + std::to_string(p.first) + "-" + std::to_string(p.last) + " of list " +
           std::to_string(p.iuList);
}

// Every staff has music from measure 1 to 200, so both trimming scans find music at the first
// measure they look at. This case is mostly fixed cost.
void BuildTypical() {
    DocumentBuilder builder(Doc());
    builder.Staves(30).Measures(200);
    for (int16_t staff = 1; staff <= 30; ++staff) builder.MusicRange(staff, 1, 200);
}

// The only music is on staff 100 in measure 1000, so both scans go deep. From the front, 999
// measures of 200 staves and 100 staves of measure 1000 make 199,900 tests; from the back, 1000
// measures and again 100 staves make 200,100. Each test also sets a progress text.
void BuildWorst() { DocumentBuilder(Doc()).Staves(200).Measures(2000).Music(100, 1000); }

// Fills the lists of all four list scopes at once: 300 staves, 8 staff sets and 99 groups. Set 1
// holds staves 1 and 101. Groups take three staves each without overlap, from 1 to 3 for group 1
// up to 295 to 297 for group 99.
void BuildLongLists() {
    DocumentBuilder builder(Doc());
    builder.Staves(300).Measures(100).MusicRange(1, 1, 100);
    for (int16_t set = 1; set <= 8; ++set)
        builder.StaffSet(set, {static_cast<int16_t>(set), static_cast<int16_t>(set + 100)});
    for (int16_t group = 1; group <= 99; ++group)
        builder.Group(group, static_cast<int16_t>(3 * group - 2), static_cast<int16_t>(3 * group));
}

// Shown: the status bar repaints at each changed text, as under Wine comctl32 it does at once.
// Hidden: the same messages reach a status bar that paints nothing, which leaves the plug-in's
// own cost plus that of the messages.
void ShowStatusBar(bool shown) { ShowWindow(Host().statusBar, shown ? SW_SHOWNA : SW_HIDE); }

// One Play of the whole score from measure 1 to the end; the counters of each side's runs are
// compared, so the baseline is known to make the same calls.
void PlayCase(const char* name, void (*build)(), bool statusBarShown, int repetitions, bool baselineAsPlugin = false) {
    // Set before the first baseline run and cleared again at the end, as it is shared state that
    // would otherwise carry over into the cases that follow.
    SetBaselineAsPlugin(baselineAsPlugin);
    DestroyBothDialogs();
    Doc() = Document();
    build();
    OpenWithSettings(SettingsForScope(0));
    ShowStatusBar(statusBarShown);

    // The functions below fill these by reference, so after the comparison they hold the figures
    // of each side's last run.
    uint32_t ord2 = 0, status = 0;
    std::string result, baselineResult;
    Side plugin = {ResetCounters, PlayOnce, [&] {
                       ord2 = Host().layerContentCalls;
                       status = Host().statusTextsSet;
                       result = PlayedText();
                       // A layer record still outstanding after a Play means that one was loaded
                       // and not released; the row then says so.
                       if (Host().outstandingLayerRecords) result += "; layer records not handed back";
                       PumpMessages();
                   }};
    // The arguments mean from measure 1 to the end (stop 0), all staves (staff 0), in the score's
    // list. That matches the settings of scope 0 with which the dialog was opened.
    Side baseline = {ResetCounters, [] { BaselinePlay(1, 0, 0, kScoreIUList); }, [&] {
                         baselineResult = std::to_string(Host().layerContentCalls) + " " +
                                          std::to_string(Host().statusTextsSet) + " " + PlayedText();
                         PumpMessages();
                     }};
    Timing t = Compare(Repetitions(repetitions), plugin, baseline);
    // Both sides are written in the same form, layer calls, status texts and the range played, and
    // compared as text. A difference is added to the row and does not stop the benchmark, but the
    // ratio of such a row compares unequal work.
    if (baselineResult != std::to_string(ord2) + " " + std::to_string(status) + " " + result)
        result += "; baseline differs: " + baselineResult;
    ShowStatusBar(true);
    SetBaselineAsPlugin(false);
    PrintRow(name, std::to_string(ord2), std::to_string(status), t, result);
}

int ListRows(HWND dialog, int16_t scope) {
    int id = scope == 6 ? IDC_SPECIFIC_LIST : IDC_SCOPE_LIST;
    return static_cast<int>(SendDlgItemMessageA(dialog, id, LB_GETCOUNT, 0, 0));
}

// Names the call whose count tells how many row names were fetched. Scopes 3 and 6 both list
// staves and share the last one.
const char* RowNameFunction(int16_t scope) {
    return scope == 1 ? "FTX_GetStaffsetName" : scope == 4 ? "FTX_GetGroupName" : "FTX_GetInstNameInIUList";
}

// Counts first and times afterwards: one opening of each side is run with its calls counted, and
// only then do the timed runs start, so the counting does not weigh on the times.
void OpenCase(const char* name, int16_t scope, int repetitions) {
    // Stores the scope and starts the plug-in with it. The dialog this opens is closed again at
    // once, so that the counted opening below starts without one.
    OpenWithSettings(SettingsForScope(scope));
    DestroyBothDialogs();
    int pluginNames = CountOf(CountCalls([] { Invoke(); }), RowNameFunction(scope));
    // A row count of -1 means that the plug-in opened no dialog, which differs from an opened
    // dialog with an empty list.
    int pluginRows = PluginDialog() ? ListRows(PluginDialog(), scope) : -1;
    DestroyBothDialogs();
    int baselineNames = CountOf(CountCalls([scope] { BaselineOpen(scope); }), RowNameFunction(scope));
    int baselineRows = ListRows(BaselineDialog(), scope);

    // Both dialogs are destroyed before each run of either side, so each run is a real opening and
    // not the raising of a window that is already there.
    Side plugin = {DestroyBothDialogs, [] { Invoke(); }, PumpMessages};
    Side baseline = {DestroyBothDialogs, [scope] { BaselineOpen(scope); }, PumpMessages};
    Timing t = Compare(Repetitions(repetitions), plugin, baseline);
    PrintRow(name, "-", "-", t,
             std::to_string(pluginRows) + " rows, " + std::to_string(pluginNames) + " names fetched (baseline " +
                 std::to_string(baselineRows) + ", " + std::to_string(baselineNames) + ")");
}

// Untimed, so without painting each row.
void SelectEveryOtherRow(HWND list) {
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    // Row -1 addresses all rows, so this clears the selection. The loop then selects rows 1, 3, 5
    // and so on, which is 150 of 300.
    SendMessageA(list, LB_SETSEL, FALSE, -1);
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int row = 1; row < count; row += 2) SendMessageA(list, LB_SETSEL, TRUE, row);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
}

// The state that one inversion of SelectEveryOtherRow must give: even rows selected, odd rows not.
// An empty list counts as a failure, and an error reply is below 0 and so reads as not selected.
bool IsEveryOtherRowFromZero(HWND list) {
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
        if ((SendMessageA(list, LB_GETSEL, row, 0) > 0) != (row % 2 == 0)) return false;
    return count > 0;
}

// Checks both sides for a right result once before timing them. It expects the document of
// BuildLongLists, whose 300 staves give the 300 rows.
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
    PressButton(GetDlgItem(dialog, IDC_SELECT_INVERT_BUTTON));
    std::string result = IsEveryOtherRowFromZero(list) ? "150 of 300 selected, inverted" : "selection not inverted";
    // The plug-in's inversion has changed the selection, so the starting pattern is laid again
    // before the baseline is tried.
    SelectEveryOtherRow(list);
    BaselineInvert(list);
    if (!IsEveryOtherRowFromZero(list)) result += "; baseline did not invert";

    // Timed as the button's own notification, so that the button's click handling is not counted.
    HWND button = GetDlgItem(dialog, IDC_SELECT_INVERT_BUTTON);
    // Inverting twice would restore the old selection, so each run first gets the same starting
    // pattern.
    Side plugin = {[list] { SelectEveryOtherRow(list); },
                   [dialog, button] {
                       SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_SELECT_INVERT_BUTTON, BN_CLICKED),
                                    reinterpret_cast<LPARAM>(button));
                   },
                   PumpMessages};
    Side baseline = {[list] { SelectEveryOtherRow(list); }, [list] { BaselineInvert(list); }, PumpMessages};
    Timing t = Compare(Repetitions(repetitions), plugin, baseline);
    PrintRow("Invert on 300 rows (list 114)", "-", "-", t, result + note);
}

// With changed set, the text follows the index and the status bar gets something new each time;
// without it the text stays at "Measure = 1".
void SetStatusText(int i, bool changed) {
    char text[100];
    wsprintfA(text, "%s Measure = %d", kFirstMeasureLabel, changed ? i : 1);
    SendMessageA(Host().statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(text));
}

// Takes three readings, before, halfway and after. Growth that stops in the first half is a cache
// filling up, while growth in the second half points to memory lost in each cycle. The warm-up
// passes indices 0 to 9, and the counted cycles begin at 0 again.
void PrintMemory(const char* what, int cycles, const std::function<void(int)>& cycle) {
    for (int i = 0; i < 10; ++i) cycle(i);  // first-use allocations are not growth
    MemoryReading before = ReadMemory();
    for (int i = 0; i < cycles / 2; ++i) cycle(i);
    MemoryReading middle = ReadMemory();
    for (int i = cycles / 2; i < cycles; ++i) cycle(i);
    MemoryReading after = ReadMemory();
    auto kb = [](SIZE_T bytes) { return static_cast<unsigned long>(bytes / 1024); };
    // The readings are unsigned, so they are converted before the subtraction; memory given back
    // then shows as a negative figure.
    long long growth = static_cast<long long>(after.committed) - static_cast<long long>(before.committed);
    long long late = static_cast<long long>(after.committed) - static_cast<long long>(middle.committed);
    long long heapGrowth = static_cast<long long>(after.heapInUse) - static_cast<long long>(before.heapInUse);
    long long heapLate = static_cast<long long>(after.heapInUse) - static_cast<long long>(middle.heapInUse);
    // The second half is the larger one for an odd number: 5 cycles split into 2 and 3. The lower
    // bound keeps the division below valid for 0 cycles.
    int lateCycles = std::max(1, cycles - cycles / 2);
    printf("%-44s heap in use %lu -> %lu KB (%+lld KB, second half %+lld bytes per cycle); committed private "
           "%lu -> %lu KB (%+lld KB, second half %+lld bytes per cycle)\n",
           what, kb(before.heapInUse), kb(after.heapInUse), heapGrowth / 1024, heapLate / lateCycles,
           kb(before.committed), kb(after.committed), growth / 1024, late / lateCycles);
    fflush(stdout);
}

// How much of a known allocation each reading shows, so that "no growth" is known to mean it.
void PrintMemorySensitivity() {
    MemoryReading before = ReadMemory();
    std::vector<void*> blocks;
    for (int i = 0; i < 1024; ++i) {
        blocks.push_back(malloc(1000));
        // Writing to each block makes sure that its memory is really in use. In all 1,024,000
        // bytes are held, 1000 KB, and the second reading has to come before they are freed.
        memset(blocks.back(), 0x5A, 1000);
    }
    MemoryReading after = ReadMemory();
    for (void* block : blocks) free(block);
    printf("%-44s heap in use %+lld KB; committed private %+lld KB\n", "check: 1024 blocks of 1000 bytes kept",
           (static_cast<long long>(after.heapInUse) - static_cast<long long>(before.heapInUse)) / 1024,
           (static_cast<long long>(after.committed) - static_cast<long long>(before.committed)) / 1024);
}

}  // namespace

// Must run before the other cases, as it sets the divisor and the plug-in's entry points. It
// leaves the typical score open in the dialog, which DialogPlays and PrintUnitCosts rely on.
void PrepareCases(const PluginEntryPoints& plugin, int divisor) {
    gCases = CasesState{plugin, divisor};
    Doc() = Document();
    BuildTypical();
    OpenWithSettings(SettingsForScope(0));
}

// Tries one Play and reports whether a request reached the host. The counters are cleared
// afterwards so that this trial does not count towards later figures.
bool DialogPlays() {
    ResetCounters();
    PlayOnce();
    PumpMessages();
    bool played = !Host().plays.empty();
    ResetCounters();
    return played;
}

void PrintUnitCosts() {
    const int n = Repetitions(5000);
    HWND main = Host().mainWindow;
    HWND dialog = PluginDialog();
    HWND list = GetDlgItem(dialog, IDC_SPECIFIC_LIST);
    const OutsideFunctions& f = Outside();
    // The function of each row gets the loop index. Some rows use index 0 to show or hide the
    // status bar, so that switch is part of their mean; the order of the rows matters too, since
    // the bar stays as the last switch left it.
    struct {
        const char* what;
        // Rows that repaint windows get 100 repetitions instead of 5000, because each of theirs
        // takes far longer.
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
        {"LB_GETCOUNT by SendMessageA to the list", n, [list](int) { SendMessageA(list, LB_GETCOUNT, 0, 0); }},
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
    // The list above switches the status bar off and on, so it is left visible here for whatever
    // follows.
    ShowStatusBar(true);
    PumpMessages();
}

void PrintPlayCalls() {
    printf("\nCalls of one typical Play (dialog): %s\n", CountsText(CountCalls(PlayOnce)).c_str());
    PumpMessages();
}

void PrintHeader() {
    printf("%-44s %-7s %10s %11s %12s %12s %8s  %s\n", "case", "path", "ord2 calls", "status set", "plug-in ms",
           "baseline ms", "ratio", "result");
}

// Runs the same two documents first against the bare baseline and then against one that also does
// what the plug-in adds. What remains in the last two rows is the plug-in's own work. The worst
// case repeats only a few times because of its length.
void PlayCases() {
    PlayCase("Play typical 30x200, status bar shown", BuildTypical, true, 40);
    PlayCase("Play typical 30x200, status bar hidden", BuildTypical, false, 200);
    PlayCase("Play worst 200x2000 (m1000), bar shown", BuildWorst, true, 1);
    PlayCase("Play worst 200x2000 (m1000), bar hidden", BuildWorst, false, 3);
    printf("Where the difference goes: the baseline also looks the status bar up before each\n"
           "message and hides and shows the dialog around the scan, as the plug-in does:\n");
    PlayCase("  typical, bar hidden, baseline as plug-in", BuildTypical, false, 200, true);
    PlayCase("  worst, bar hidden, baseline as plug-in", BuildWorst, false, 2, true);
}

void ListCases() {
    DestroyBothDialogs();
    Doc() = Document();
    BuildLongLists();
    OpenCase("Open, Staff Set (8 sets, 300 staves)", 1, 60);
    OpenCase("Open, Single Staff (300 staves)", 3, 60);
    OpenCase("Open, Group (99 groups)", 4, 60);
    OpenCase("Open, Specific staves (300 staves)", 6, 60);
    // Comes last and uses the document built above; with another one the list would not have its
    // 300 rows.
    InvertCase(200);
}

void MemoryCases() {
    printf("\nMemory before and after the cycles (after 10 warm-up cycles; status bar hidden so\n"
           "that the cycles are not spent painting it, messages pumped every 50 Plays):\n");
    // Shows first what a known allocation looks like in both readings, so that a small growth
    // further down can be judged.
    PrintMemorySensitivity();
    DestroyBothDialogs();
    Doc() = Document();
    BuildTypical();
    OpenWithSettings(SettingsForScope(0));
    ShowStatusBar(false);
    int plays = Repetitions(10000);
    PrintMemory((std::to_string(plays) + " Plays (typical, dialog)").c_str(), plays, [](int i) {
        PlayOnce();
        if (i % 50 == 0) PumpMessages();
        // The host keeps a list of plays and of status texts. Without this they would grow with
        // each Play and appear as growth of the plug-in.
        ResetCounters();
    });
    ShowStatusBar(true);

    DestroyBothDialogs();
    Doc() = Document();
    BuildLongLists();
    int opens = Repetitions(1000);
    // A quarter of the cycles in each list scope; the Close button ends each, as a user would.
    const int16_t scopes[] = {1, 3, 4, 6};
    // Matches no scope, so the first cycle stores its settings and starts the plug-in.
    int16_t lastScope = -1;
    PrintMemory((std::to_string(opens) + " open/close (4 list scopes, 300 staves)").c_str(), opens, [&](int i) {
        // Splits the cycles into four equal runs: with 1000 openings, indices 0 to 249 give scope
        // 1, 250 to 499 scope 3, and 999 gives scope 6. The remainder keeps the index in range
        // when the ten warm-up cycles go beyond a small number of openings.
        int16_t scope = scopes[(i * 4 / opens) % 4];
        // Storing and starting again happen only when the scope changes, so within a run the
        // memory figures cover opening and closing alone.
        if (scope != lastScope) {
            StoreSettings(SettingsForScope(scope));
            gCases.plugin.Init(0, 0);
            lastScope = scope;
        }
        Invoke();
        PumpMessages();
        if (PluginDialog()) PressButton(GetDlgItem(PluginDialog(), IDC_CLOSE_BUTTON));
        PumpMessages();
    });
}

// The dialog has to be gone before the plug-in is stopped, since its window still belongs to the
// plug-in's code.
void FinishCases() {
    DestroyBothDialogs();
    StopPlugin(gCases.plugin);
}

}  // namespace testbed
