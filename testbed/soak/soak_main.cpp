// The soak: the real plug-in in the stand-in host under a long, seeded, random sequence of what
// users and the host do, with the invariants checked after every step. Its command line is in
// kUsage and kOptions; a broken invariant prints its seed and step, and the same two numbers
// replay it.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <commctrl.h>
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <exception>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "host/dialog_driver.h"
#include "host/host_runtime.h"
#include "host/option_rows.h"
#include "host/stored_settings.h"
#include "soak/random_document.h"

using namespace testbed;

namespace {

// Drives the plug-in through its dialog with weighted random actions. The main function parses the
// options, seeds the generator, builds a document, stores random settings and starts the plug-in;
// then each pass of its loop clears the host's logs, lets Step carry out one action and has
// CheckInvariants inspect the host. The state lives in gSoak, which the watchdog thread reads too.
// All random choices draw from its one generator, so a change in the number or order of draws
// changes what a seed replays. A failure found anywhere goes through Fail, which ends the process.
const DWORD kStepTimeLimitMs = 30000;

// The values index kActionNames, kActionWeights and Tally::actions, so a new action needs its name
// and weight at the same place. The compiler does not object to a short list: it would leave a
// null name and a weight of 0.
enum Action {
    kInvoke, kScope, kRowClick, kStaffClick, kSelectButton, kRadio, kTypeText, kSpin, kActivate, kDeactivate,
    kHostEvent, kPlay, kClose, kHostDestroys, kDocumentChange, kRestart, kActionCount
};
const char* const kActionNames[kActionCount] = {
    "invoke", "scope", "row click", "staff click", "all/none/invert", "radio", "type", "spin", "activate",
    "deactivate", "host event", "play", "close", "host destroys dialog", "document change", "terminate and init"};
// How often each action comes up, in the order above.
const int kActionWeights[kActionCount] = {4, 10, 8, 8, 5, 6, 10, 8, 4, 3, 5, 10, 2, 1, 2, 1};

struct SoakOptions {
    long steps = 0;
    uint32_t seed = 0;
    std::string pluginFolder;
    std::vector<std::string> plain;  // STEPS and SEED as given
    bool help = false;
};

struct Tally {
    long actions[kActionCount] = {};
    long played = 0;       // host ordinal 17 calls
    long beeps = 0;
    long restarts = 0;
};

// The run's state: where it is, for the report of a failure, and what the invariants compare with.
struct SoakRecords {
    SoakOptions options;
    std::mt19937 rng;
    volatile long step = 0;
    // Written by the main thread and read by the watchdog, in GetTickCount's milliseconds.
    volatile LONG stepStartedAt = 0;
    volatile Action action = kInvoke;
    PluginEntryPoints plugin = {};
    std::map<uint16_t, std::vector<IUEntry>> listsBefore;  // every list but the temporary one
    Tally tally;
};
SoakRecords gSoak;

int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(gSoak.rng); }

// Ends the process at once with status 1, without unwinding or destructors, so it works from the
// watchdog thread while the main thread is stuck. The failing step becomes STEPS of the replay:
// step 812 under seed 7 prints "soak 812 7", and that run repeats the 812 steps.
void Fail(const char* what, const std::string& detail = "") {
    fprintf(stderr, "soak: seed %u, step %ld (%s): %s%s%s\n", gSoak.options.seed, gSoak.step,
            kActionNames[gSoak.action], what, detail.empty() ? "" : ": ", detail.c_str());
    fprintf(stderr, "replay: ./run.sh soak %ld %u\n", gSoak.step, gSoak.options.seed);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 1);
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
    char code[32];
    sprintf(code, "exception 0x%08lX", info->ExceptionRecord->ExceptionCode);
    Fail("crash", code);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Runs on a thread of its own, since a main thread stuck inside the plug-in could not report
// itself. It looks once a second, so a hang is noticed up to about a second after the limit.
DWORD WINAPI Watchdog(void*) {
    for (;;) {
        Sleep(1000);
        if (GetTickCount() - static_cast<DWORD>(gSoak.stepStartedAt) > kStepTimeLimitMs) Fail("hang", "no answer in 30 s");
    }
}

// ---- the host side ---------------------------------------------------------------------------------

std::map<uint16_t, std::vector<IUEntry>> ListsButTemporary() {
    std::map<uint16_t, std::vector<IUEntry>> lists = Doc().iuLists;
    lists.erase(kTemporaryIUList);
    // Empty lists are dropped so that an absent list and an empty one compare as equal. Looking a
    // number up with operator[], as CheckInvariants does, is enough to create an empty one.
    for (auto it = lists.begin(); it != lists.end();) it = it->second.empty() ? lists.erase(it) : ++it;
    return lists;
}

bool SameEntries(const std::vector<IUEntry>& a, const std::vector<IUEntry>& b) {
    // The sizes are compared first, which keeps memcmp inside both vectors.
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size() * sizeof(IUEntry)) == 0;
}

std::string StatusBarShows() {
    char text[512] = "";
    SendMessageA(Host().statusBar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

void StoreRandomSettings() {
    if (Between(0, 9) == 0) {
        DeleteSettingsKey();
        return;
    }
    std::vector<BYTE> bytes(Between(0, 64));
    for (BYTE& b : bytes) b = static_cast<BYTE>(Between(0, 255));
    // Mostly plausible records with wild fields, sometimes anything at all.
    if (bytes.size() >= 24 && Between(0, 1)) {
        int16_t* fields = reinterpret_cast<int16_t*>(bytes.data());
        for (int i = 0; i < 12; ++i) fields[i] = static_cast<int16_t>(Between(-3, 12));
    }
    // Half the draws give REG_BINARY; the others store the same bytes under a type that need not
    // suit them.
    const DWORD types[] = {REG_BINARY, REG_BINARY, REG_BINARY, REG_DWORD, REG_SZ, REG_NONE};
    const DWORD type = types[Between(0, 5)];
    StoreSettingsBytes(bytes.data(), static_cast<DWORD>(bytes.size()), type);
}

void Start() {
    std::string error;
    if (!StartPlugin(gSoak.options.pluginFolder, &gSoak.plugin, &error)) Fail("start", error);
}

void Stop() {
    LONG status = static_cast<LONG>(StopPlugin(gSoak.plugin));
    if (status != 0) Fail("FinaleExtensionTerminate failed", std::to_string(status));
    // Settings are whole records after any start, whatever was stored before.
    size_t size = ReadSettingsValue().size();
    if (size != 24) Fail("the stored settings are not a 24-byte record", std::to_string(size));
}

// ---- the user side ---------------------------------------------------------------------------------

HWND Dialog() { return PluginDialog(); }

HWND Reachable(int id) { return ReachableControl(Dialog(), id); }

// Two of the eight draws reach the default, a number that is mostly plausible: with 100 measures
// it gives 0 to 105, of which 0 and 101 to 105 lie outside the document. The other cases are
// empty, far too long, not a number, negative or too large for 32 bits.
std::string RandomText() {
    switch (Between(0, 7)) {
    case 0: return "";
    case 1: return std::string(200, static_cast<char>('0' + Between(0, 9)));
    case 2: return "abc";
    case 3: return "-" + std::to_string(Between(0, 40000));
    case 4: return "99999999999999";
    case 5: return std::to_string(Between(1, 9)) + "x";
    default: return std::to_string(Between(0, Doc().measureCount + 5));
    }
}

void Invoke() {
    HWND before = Dialog();
    bool existed = before && IsWindow(before);
    if (gSoak.plugin.Invoke(1, 2, 3, 4) != 1) Fail("FinaleExtensionInvoke did not answer 1");
    size_t created = 0;
    // The log is cleared before each step, so the ord15 calls counted here were made during this
    // step. The count must be 0 if a dialog was open and exactly 1 if none was.
    for (const Call& c : Log().calls) created += c.fn == "ord15";
    if (existed && (created != 0 || Dialog() != before)) Fail("a second dialog was made while one was open");
    if (!existed && (created != 1 || !IsWindow(Dialog()))) Fail("no dialog was made although none was open");
}

void ChooseScope() {
    HWND combo = Reachable(IDC_SCOPE_COMBO);
    if (!combo) return;
    int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    // Covers an empty combo and CB_ERR, which is -1; either would make the range of the draw below
    // invalid.
    if (count <= 0) return;
    ChooseComboItem(Dialog(), IDC_SCOPE_COMBO, Between(0, count - 1));
}

void ClickRow() {
    HWND list = Reachable(IDC_SCOPE_LIST);
    if (!list) return;
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    if (count <= 0) return;
    PickListRow(Dialog(), IDC_SCOPE_LIST, Between(0, count - 1));
}

void ClickStaff() {
    HWND list = Reachable(IDC_SPECIFIC_LIST);
    if (!list) return;
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    if (count <= 0) return;
    int row = Between(0, count - 1);
    // LB_GETSEL answers a positive number for a selected row, 0 for an unselected one and -1 on
    // error. The click then reverses the state.
    BOOL selected = SendMessageA(list, LB_GETSEL, row, 0) > 0;
    SetListRowSelected(Dialog(), IDC_SPECIFIC_LIST, row, !selected);
}

void Click(int id) {
    if (HWND button = Reachable(id)) PressButton(button);
}

void TypeIntoAnEdit() {
    const int edits[] = {IDC_START_MEASURE_EDIT, IDC_STOP_MEASURE_EDIT, IDC_STAFF_SYSTEM_EDIT};
    if (HWND edit = Reachable(edits[Between(0, 2)])) SetEditText(edit, RandomText());
}

void Spin() {
    const int spins[] = {IDC_START_MEASURE_SPIN, IDC_STOP_MEASURE_SPIN, IDC_STAFF_SYSTEM_SPIN};
    int id = spins[Between(0, 2)];
    HWND spin = Reachable(id);
    if (!spin) return;
    int position = SpinPosition(spin);
    StepSpin(Dialog(), id, Between(0, 1) ? 1 : -1, position);
}

void FireRandomEvent() {
    const int32_t events[] = {1, 5, 52, 53, 102, 0, 2, 54, 200};
    FireHostEvent(events[Between(0, 8)], static_cast<int16_t>(Between(-2, 40)));
}

void Play() {
    HWND play = Reachable(IDC_PLAY_BUTTON);
    if (!play) return;
    std::string shownBefore = StatusBarShows();
    // Plays from this index on belong to this press; earlier ones have been checked already.
    size_t playsBefore = Host().plays.size();
    PressButton(play);
    // The text is compared as soon as PressButton returns, so the plug-in must have restored it by
    // then.
    if (StatusBarShows() != shownBefore) Fail("the host's status text was not put back", StatusBarShows());
    for (size_t i = playsBefore; i < Host().plays.size(); ++i) {
        const PlayedRequest& p = Host().plays[i];
        std::string what = std::to_string(p.first) + "-" + std::to_string(p.last) + " of " +
                           std::to_string(Doc().measureCount) + ", list " + std::to_string(p.iuList);
        // Measures count from 1 and both ends are included: in a document of 100 measures 1-100
        // and 100-100 pass, while 0-5, 8-7 and 90-101 fail.
        if (p.first < 1 || p.first > p.last || p.last > Doc().measureCount) Fail("a play outside the document", what);
        if (p.staves.empty()) Fail("a play of a list without staves", what);
        // Staff 0 is accepted without a look at the list; any other number must be among the
        // list's staves.
        bool staffInList = p.staff == 0;
        for (int16_t s : p.staves) staffInList |= s == p.staff;
        if (!staffInList) Fail("a play of a staff its list does not hold", what);
        ++gSoak.tally.played;
    }
    // Keeps a long run from growing without bound. Clearing comes after the checks, and the next
    // press takes its starting index afresh.
    if (Host().plays.size() > 1000) Host().plays.clear();
}

void Step(Action action) {
    // Without a dialog most actions have nothing to act on, so they become an invoke. The change
    // comes before the action is recorded, so the tally and a failure report name what really ran:
    // a spin drawn just after a close counts as an invoke.
    if (action != kInvoke && action != kDocumentChange && action != kRestart && !(Dialog() && IsWindow(Dialog())))
        action = kInvoke;
    gSoak.action = action;
    ++gSoak.tally.actions[action];
    switch (action) {
    case kInvoke: Invoke(); break;
    case kScope: ChooseScope(); break;
    case kRowClick: ClickRow(); break;
    case kStaffClick: ClickStaff(); break;
    // Relies on the three buttons having consecutive ids, starting with IDC_SELECT_ALL_BUTTON.
    case kSelectButton: Click(IDC_SELECT_ALL_BUTTON + Between(0, 2)); break;
    case kRadio: {
        const int radios[] = {IDC_START_MEASURE_RADIO, IDC_START_LEFTMOST_RADIO, IDC_STOP_MEASURE_RADIO,
                              IDC_STOP_END_RADIO};
        Click(radios[Between(0, 3)]);
        break;
    }
    case kTypeText: TypeIntoAnEdit(); break;
    case kSpin: Spin(); break;
    case kActivate: SendActivation(Dialog(), true, nullptr); break;
    case kDeactivate: SendActivation(Dialog(), false, nullptr); break;
    case kHostEvent: FireRandomEvent(); break;
    case kPlay: Play(); break;
    case kClose:
        if (Between(0, 1)) Click(IDC_CLOSE_BUTTON); else SendMessageA(Dialog(), WM_CLOSE, 0, 0);
        break;
    case kHostDestroys: DestroyPluginDialog(Dialog()); break;
    case kDocumentChange:
        BuildRandomDocument(gSoak.rng, &Doc());
        // The new document brings its own lists; without a fresh snapshot CheckInvariants would
        // report them as changed.
        gSoak.listsBefore = ListsButTemporary();
        break;
    case kRestart:
        Stop();
        // Comes after Stop, whose size check must see the record the plug-in left, and before
        // Start, which has to cope with whatever is stored here.
        if (Between(0, 1)) StoreRandomSettings();
        Start();
        ++gSoak.tally.restarts;
        break;
    default: break;
    }
    // Lets messages that the action posted be handled before the invariants are checked.
    PumpMessages();
}

void CheckInvariants() {
    if (!Doc().iuLists[kTemporaryIUList].empty()) Fail("the temporary IU list is not empty outside a Play");
    std::map<uint16_t, std::vector<IUEntry>> lists = ListsButTemporary();
    // Equal counts together with the loop below rule out lists added as well as lists lost. A lost
    // list reads as empty there, and so differs from its snapshot, which holds no empty lists.
    if (lists.size() != gSoak.listsBefore.size()) Fail("the document's IU lists changed");
    for (const auto& [number, entries] : gSoak.listsBefore)
        if (!SameEntries(entries, lists[number])) Fail("an IU list changed", std::to_string(number));
    if (Host().outstandingLayerRecords != 0)
        Fail("layer records not handed back", std::to_string(Host().outstandingLayerRecords));
    if (!MessageBoxes().empty()) Fail("a message box", MessageBoxes().front().text);
    HWND dialog = Dialog();
    if (dialog && !IsWindow(dialog)) Fail("the host's dialog record outlived its window");
    if (dialog) {
        // CB_GETCURSEL answers -1 when nothing is selected, which fails here as well.
        LRESULT scope = SendDlgItemMessageA(dialog, IDC_SCOPE_COMBO, CB_GETCURSEL, 0, 0);
        if (scope < 0 || scope > 6) Fail("the scope combo shows no scope 0..6", std::to_string(scope));
    }
    for (const Call& c : Log().calls) gSoak.tally.beeps += c.fn == "FTX_ErrorBeep";
}

Action RandomAction() {
    // Weights are relative and add up to 87, so a play is drawn about 10 times in 87 and a restart
    // once. Invokes run more often than their 4 in 87, because Step also falls back to them.
    static std::discrete_distribution<int> pick(std::begin(kActionWeights), std::end(kActionWeights));
    return static_cast<Action>(pick(gSoak.rng));
}

const char kUsage[] = "usage: FINALE.EXE STEPS [SEED] [--plugins FOLDER]\n";

bool ApplyPlugins(const std::string& value, const char* name, const char*, SoakOptions* o, std::string* error) {
    if (value.empty()) return OptionFail(error, name, "needs a folder");
    o->pluginFolder = value;
    // The folder is later joined to a file name by plain concatenation, so it has to end in a
    // separator. The test for an empty value above must come first, as back() needs a character.
    if (value.back() != '\\' && value.back() != '/') o->pluginFolder += '\\';
    return true;
}

const OptionRow<SoakOptions> kOptions[] = {
    {"--plugins", "FOLDER", "FOLDER", "run the plug-in of FOLDER (the hardened build's, say)", ApplyPlugins},
    Flag("--help", &SoakOptions::help, "this text"),
};

bool TakePlain(const std::string& arg, SoakOptions* o, std::string*) {
    o->plain.push_back(arg);
    return true;
}

std::string SoakUsage() {
    return std::string(kUsage) +
           "Works the real dialog STEPS times at random, from SEED (else one of the clock's), and checks the\n"
           "invariants after every step; a broken one prints its seed and step, which replay it. The\n"
           "companion is always the one of the plug-in folder beside the program.\n"
           "\n"
           "Options:\n" +
           OptionHelp(kOptions) + "\nExit status: 0 no invariant broken, 1 one broken, 2 a usage error.\n";
}

// False with the reason in *error: what is wrong with which argument.
bool ParseOptions(int argc, char** argv, SoakOptions* options, std::string* error) {
    // The default is set before the rows are parsed, so that --plugins can replace it.
    options->pluginFolder = PluginFolder();
    if (!ParseOptionRows(std::vector<std::string>(argv + 1, argv + argc), kOptions, options, TakePlain, error))
        return false;
    // Leaves before the checks on STEPS, so --help is accepted on its own.
    if (options->help) return true;
    const std::vector<std::string>& plain = options->plain;
    if (plain.empty()) {
        *error = "STEPS: the number of steps is missing";
        return false;
    }
    if (plain.size() > 2) {
        *error = plain[2] + ": only STEPS and SEED are taken";
        return false;
    }
    char* end = nullptr;
    errno = 0;
    options->steps = strtol(plain[0].c_str(), &end, 10);
    // Since long has 32 bits on Windows, 2147483648 sets errno to ERANGE; errno was cleared above
    // because strtol does not reset it. A trailing character, as in "100x", shows in *end.
    if (plain[0].empty() || *end || errno || options->steps < 1) {
        *error = "STEPS: expected a number of steps from 1 to 2147483647, got \"" + plain[0] + "\"";
        return false;
    }
    if (plain.size() == 2) {
        unsigned long long seed = strtoull(plain[1].c_str(), &end, 10);
        // The first character must be a digit because strtoull also takes a sign, and would turn
        // "-1" into a huge number without an error. The upper bound refuses 4294967296, the first
        // value that does not fit the 32-bit seed.
        if (plain[1].empty() || !isdigit(static_cast<unsigned char>(plain[1][0])) || *end || seed > 0xFFFFFFFFull) {
            *error = "SEED: expected a seed from 0 to 4294967295, got \"" + plain[1] + "\"";
            return false;
        }
        options->seed = static_cast<uint32_t>(seed);
    } else {
        // The process id makes two runs started within the same tick differ. The reports print the
        // seed, so such a run can be replayed too.
        options->seed = GetTickCount() ^ GetCurrentProcessId();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Lines end in "\n" alone: the readers are people and scripts on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    std::string error;
    if (!ParseOptions(argc, argv, &gSoak.options, &error)) {
        fprintf(stderr, "FINALE.EXE: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (gSoak.options.help) {
        fputs(SoakUsage().c_str(), stdout);
        return 0;
    }
    // Fail ends the process without flushing stdout, so buffered progress lines would be lost.
    setvbuf(stdout, nullptr, _IONBF, 0);
    SetUnhandledExceptionFilter(OnCrash);
    std::set_terminate([] { Fail("the host program ended abnormally (an exception or abort)"); });
    gSoak.rng.seed(gSoak.options.seed);
    // Has to be set before the watchdog starts: from 0 the difference would be the system's whole
    // uptime, and be taken for a hang. Starting the host and the plug-in counts against the same
    // limit.
    gSoak.stepStartedAt = static_cast<LONG>(GetTickCount());
    CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);

    if (!StartHost()) Fail("start", "the host window could not be created");
    BuildRandomDocument(gSoak.rng, &Doc());
    gSoak.listsBefore = ListsButTemporary();
    // Stored before the first Start, so that this one also meets arbitrary settings.
    StoreRandomSettings();
    Start();
    for (gSoak.step = 1; gSoak.step <= gSoak.options.steps; ++gSoak.step) {
        // Restarts the watchdog's clock, so the limit applies to one step and not to the run.
        gSoak.stepStartedAt = static_cast<LONG>(GetTickCount());
        // The host's records grow with every call; a long run keeps only the step's own.
        Log().calls.clear();
        Host().statusTexts.clear();
        Step(RandomAction());
        CheckInvariants();
        if (gSoak.step % 10000 == 0) printf("soak: seed %u, %ld steps so far\n", gSoak.options.seed, gSoak.step);
    }
    // Gives a failure in the final Stop the name of a restart rather than that of the last random
    // action.
    gSoak.action = kRestart;
    Stop();

    const Tally& t = gSoak.tally;
    printf("soak: %ld steps, seed %u: no invariant broken\n", gSoak.options.steps, gSoak.options.seed);
    printf("  plug-in: %sorvoplayback9798.fxt\n", gSoak.options.pluginFolder.c_str());
    printf("  %ld plays asked of the host, %ld beeps, %ld restarts\n", t.played, t.beeps, t.restarts);
    printf("  actions:");
    for (int a = 0; a < kActionCount; ++a) printf("%s %s %ld", a ? "," : "", kActionNames[a], t.actions[a]);
    printf("\n");
    return 0;
}
