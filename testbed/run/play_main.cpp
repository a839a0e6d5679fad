// The stand-in host as a program: opens a MusicXML score, starts the companion and the plug-in as
// the real host does, from no stored settings unless asked to keep them, chooses the plug-in's menu
// item, works the dialog with the user's actions and prints what the plug-in asked the host to
// play, with each play's outputs (run/play_outputs).
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "host/host_runtime.h"
#include "host/host_window.h"
#include "host/interactive_view.h"
#include "host/stored_settings.h"
#include "open/open_score.h"
#include "run/live_play.h"
#include "run/play_options.h"
#include "run/play_outputs.h"
#include "run/play_scores.h"
#include "run/run_files.h"
#include "run/run_needs.h"
#include "run/run_phases.h"
#include "run/user_actions.h"

using namespace testbed;

namespace {

const int kExitRunFailed = 1;
const int kExitUsage = 2;
// What this program asks of the run command before its run (run/run_needs.h).
const char kHomeNeed[] = "home";  // the slot where --keep-settings keeps the settings
const char kDesktopNeed[] = "desktop";
const char kLiveNeed[] = "live";

// Beside the program; the build puts it there.
const char kSampleScore[] = "sample-score.musicxml";

// With no score: the sample, its staff sets and selection, and one play of every scope.
const char* const kSampleOptions[] = {"--staff-set", "1=1,2", "--staff-set", "2=2,5", "--select", "3-4:5-8"};
const char kSampleScript[] =
    "scope full; start 1; stop end; play;"
    "scope set; row 2; play;"
    "scope selection; play;"
    "scope staff; row 1; play;"
    "scope group; row 1; start 2; stop 6; play;"
    "scope system; system 3; play;"
    "scope staves; rows 1,5; start 1; stop end; play";
const char kSampleScreenshot[] = "play-sample.png";
// With a score and no actions.
const char kFullScoreScript[] = "scope full; start 1; stop end; play";

int Refuse(const std::string& what, int status) {
    PrintError(what);
    return status;
}

// Every file the run writes, checked before anything runs, so that a run never fails at its first
// play for a folder that was never there.
bool CheckOutputs(const PlayOptions& o, std::string* error) {
    std::string problem;
    for (const std::string* file : {&o.midi, &o.wav})
        if (!file->empty() && !CheckOutputFile(*file, &problem)) {
            *error = *file + ": " + problem;
            return false;
        }
    for (const Action& action : o.actions)
        if (!action.file.empty() && !CheckOutputFile(action.file, &problem)) {
            *error = action.origin + ": " + action.text + ": " + problem;
            return false;
        }
    return true;
}

// The options that shape the document, checked against the score they apply to.
bool ApplyDocumentOptions(const PlayOptions& o, Document* doc, std::string* error) {
    int staves = static_cast<int>(doc->iuLists[kScoreIUList].size());
    for (const StaffSetOption& set : o.staffSets) {
        std::vector<IUEntry> entries;
        for (int16_t staff : set.staves) {
            if (!doc->FindStaff(staff)) {
                *error = "--staff-set: staff " + std::to_string(staff) + " is not in the score, which has " +
                         std::to_string(doc->staves.size()) + " staves";
                return false;
            }
            IUEntry entry = {};
            entry.staff = staff;
            entries.push_back(entry);
        }
        doc->iuLists[static_cast<uint16_t>(kFirstStaffSetIUList + set.set - 1)] = entries;
    }
    if (o.select.given) {
        if (o.select.lastSlot > staves) {
            *error = "--select: slot " + std::to_string(o.select.lastSlot) + " is beyond the score's " +
                     std::to_string(staves) + " staves";
            return false;
        }
        if (o.select.endMeasure > doc->measureCount) {
            *error = "--select: measure " + std::to_string(o.select.endMeasure) + " is beyond the score's " +
                     std::to_string(doc->measureCount) + " measures";
            return false;
        }
        doc->selection.present = true;
        doc->selection.region = SelectionRegion();
        doc->selection.region.iuList = kScoreIUList;
        doc->selection.region.firstSlot = o.select.firstSlot;
        doc->selection.region.lastSlot = o.select.lastSlot;
        doc->selection.region.startMeasure = o.select.startMeasure;
        doc->selection.region.endMeasure = o.select.endMeasure;
    }
    if (o.leftmost) {
        if (o.leftmost > doc->measureCount) {
            *error = "--leftmost: measure " + std::to_string(o.leftmost) + " is beyond the score's " +
                     std::to_string(doc->measureCount) + " measures";
            return false;
        }
        doc->leftmostMeasure = o.leftmost;
    }
    if (o.pageView) doc->pageView = true;
    if (o.currentPage) {
        if (o.currentPage > static_cast<int>(doc->pages.size())) {
            *error = "--current-page: page " + std::to_string(o.currentPage) + " is beyond the score's " +
                     std::to_string(doc->pages.size()) + " pages";
            return false;
        }
        doc->currentPage = o.currentPage;
    }
    return true;
}

// --system-measures applies to a score without system breaks: systems of N measures from the first.
bool SystemsOfLength(const Document& doc, int measures) {
    for (size_t k = 0; k < doc.systems.size(); ++k)
        if (doc.systems[k].firstMeasure != static_cast<int>(1 + k * measures)) return false;
    return static_cast<int>(doc.systems.size()) == (doc.measureCount + measures - 1) / measures;
}

// Fills in what a run without a score or without actions does; by hand, only what the person
// asked for runs before the window is theirs.
void AddDefaults(PlayOptions* o) {
    std::string ignored;  // the built-in options and scripts are well formed
    if (o->score.empty()) {
        o->score = ExeFolder() + kSampleScore;
        PlayOptions sample;
        ParsePlayOptions(std::vector<std::string>(std::begin(kSampleOptions), std::end(kSampleOptions)), &sample,
                         &ignored);
        if (o->staffSets.empty()) o->staffSets = sample.staffSets;
        if (!o->select.given) o->select = sample.select;
        if (!o->actionsGiven && !o->interactive) {
            ParseActions(kSampleScript, ';', "built-in script", &o->actions, &ignored);
            std::string folder = ExeFolder() + "..\\artifacts";
            CreateDirectoryA(folder.c_str(), nullptr);
            ParseActions("screenshot " + folder + "\\" + kSampleScreenshot, ';', "built-in script", &o->actions,
                         &ignored);
        }
    }
    if (!o->actionsGiven && !o->interactive && o->actions.empty()) ParseActions(kFullScoreScript, ';', "built-in script", &o->actions, &ignored);
}

// Closes the dialog with its close command and ends the plug-in, as the host does at exit.
void EndPlugin(const PluginEntryPoints& plugin) {
    if (PluginDialog() && IsWindow(PluginDialog())) SendMessageA(PluginDialog(), WM_CLOSE, 0, 0);
    PumpMessages();
    StopPlugin(plugin);
}

// Choosing the menu item; false with the plug-in's own words when it opened no dialog.
bool ChooseMenuItem(const PluginEntryPoints& plugin, std::string* error) {
    if (plugin.Invoke(0, 0, 0, 0) == 1) return true;
    // The plug-in's own message box says why; the host shows none, so its words go here.
    *error = "orvoplayback9798.fxt: choosing its menu item opened no dialog";
    for (const MessageBoxRecord& box : MessageBoxes()) {
        std::string text = box.text;
        for (char& c : text)
            if (c == '\r' || c == '\n') c = ' ';
        *error += " (\"" + Utf8FromAnsi(box.caption) + "\": " + Utf8FromAnsi(text) + ")";
    }
    return false;
}

// What the run command gives a run before it starts: the settings the last run that kept them
// ended with, the user's own display for the window by hand, and the player for plays heard as
// they are asked, which by hand they always are.
std::vector<std::string> NeedsFirst(const PlayOptions& o) {
    std::vector<std::string> needs;
    if (o.keepSettings) needs.push_back(kHomeNeed);
    if (o.interactive) needs.push_back(kDesktopNeed);
    if (o.live || o.interactive) needs.push_back(kLiveNeed);
    return needs;
}

// The actions one after another; the first that fails ends the run with its error.
int PerformActions(const PlayOptions& o, PlayRun* run) {
    std::string error;
    TellPlays(true);
    if (!ChooseMenuItem(run->plugin, &error)) return Refuse(error, kExitRunFailed);
    PumpMessages();
    MarkPhase("dialog");
    for (const Action& action : o.actions)
        if (!PerformAction(action, run, &error)) return Refuse(error, kExitRunFailed);
    return 0;
}

int Run(PlayOptions& o) {
    if (!StartHost()) return Refuse("the host window cannot be created", kExitRunFailed);
    Log().recording = false;  // the actions watch what they need: a scan makes millions of calls
    MarkPhase("host");
    AddDefaults(&o);

    ImportOptions import;
    import.systemMeasures = o.systemMeasures;
    ScoreMusic music;
    std::string error;
    if (!OpenScore(o.score, import, &Doc(), &music, &error)) return Refuse(o.score + ": " + error, kExitRunFailed);
    MarkPhase("score");
    if (!ApplyDocumentOptions(o, &Doc(), &error)) return Refuse(error, kExitUsage);
    if (o.systemMeasures && !SystemsOfLength(Doc(), o.systemMeasures))
        PrintError("--system-measures " + std::to_string(o.systemMeasures) +
                   ": ignored, as the score has system breaks of its own (" + std::to_string(Doc().systems.size()) +
                   " systems)");
    ShowOpenDocument();
    if (o.hostVersionGiven) Host().finaleVersion = o.hostVersion;
    if (o.languageGiven) Host().userLanguage = o.language;
    // By hand the run command's player is there as well.
    bool live = o.live || (o.interactive && Given(kLiveNeed));
    if (!StartPlayOutputs(o, music, live, &error)) return Refuse(error, kExitUsage);

    // What the plug-in's Init reads: nothing, so that a run's lines depend on its command and score
    // alone, or what the last run that kept its settings ended with.
    if (o.keepSettings)
        RestoreKeptSettings();
    else
        DeleteSettingsKey();
    PlayRun run;
    run.watched = o.interactive || live;
    if (!StartPlugin(PluginFolder(), &run.plugin, &error)) {
        EndLive();
        EndPlayOutputs(o);
        return Refuse(error, kExitRunFailed);
    }
    MarkPhase("plugin");

    int status = 0;
    // By hand the window has its menus before any action, as the screen then shows it; the
    // actions first, and then the window stays the person's until they close it.
    if (o.interactive && !OpenInteractiveView(run.plugin))
        status = Refuse("the host window cannot be opened", kExitRunFailed);
    if (status == 0 && (!o.interactive || o.actionsGiven)) status = PerformActions(o, &run);
    // A script's run lasts as long as its last play sounds.
    if (!o.interactive && status == 0) LiveWait(-1);
    if (o.interactive && status == 0) status = RunInteractiveView();
    if (o.interactive) CloseInteractiveView();
    MarkPhase("actions");
    EndLive();
    EndPlugin(run.plugin);
    // Terminate has written what the dialog ended with.
    if (o.keepSettings) KeepStoredSettings();
    StopHost();
    EndPlayOutputs(o);
    MarkPhase("end");
    return status == 0 && PlayWasCut() ? kExitRunFailed : status;
}

// Many scores: each is a run of its own, which the run command starts; this run checks what they
// would write and asks for them.
int AskForScores(const PlayOptions& o) {
    std::vector<std::string> scores;
    std::string error;
    if (!ListScores(o, &scores, &error) || !CheckManyScores(o, scores, &error)) return Refuse(error, kExitUsage);
    PlayOptions first = o;
    NameOutputsAfterScore(scores[0], &first);
    if (!CheckOutputs(first, &error)) return Refuse(error, kExitUsage);
    if (RunFolder().empty())
        return Refuse("many scores: each is a run of ./run.sh play, which did not start this one", kExitUsage);
    AskFirst(ScoresNeeds(o, scores));
    return kExitAsks;
}

}  // namespace

int main() {
    MarkPhase("main");
    // Lines end in "\n" alone: the readers are people and scripts on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // What the run command keeps of this program, asked once a build: its help, which needs no run.
    if (KeepAnswer("--help", PlayUsage())) return 0;
    PlayOptions options;
    std::string error;
    // The arguments as the command line has them, UTF-8 from Wine's UTF-16: argv holds them in
    // the ANSI code page, where a name such as 日本.musicxml is lost.
    if (!ParsePlayOptions(CommandLineArguments(), &options, &error))
        return Refuse(error, kExitUsage);
    if (options.help) {
        fputs(PlayUsage().c_str(), stdout);
        return 0;
    }
    std::string own = RunScore();
    if (!own.empty())
        options.score = own;
    else if (ManyScores(options))
        return AskForScores(options);
    NameOutputsAfterScore(options.score.empty() ? kSampleScore : options.score, &options);
    if (!CheckOutputs(options, &error)) return Refuse(error, kExitUsage);
    if (AskFirst(NeedsFirst(options))) return kExitAsks;
    return Run(options);
}
