// The stand-in host as a program: opens a MusicXML score, loads the companion and the plug-in from
// its plug-in folder as the real host does, chooses the plug-in's menu item, works the dialog with
// the user's actions and prints what the plug-in asked the host to play.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "host/host_runtime.h"
#include "host/interactive_view.h"
#include "score/midi_file.h"
#include "host/play_options.h"
#include "score/score_import.h"
#include "host/user_actions.h"

using namespace testbed;

namespace {

const char kProgram[] = "FINALE.EXE";
const int kExitRunFailed = 1;
const int kExitUsage = 2;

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

// What a play by hand writes, as the interactive window's plays come one by one.
struct InteractivePlays {
    const ScoreMusic* music;  // the notes of the open score
    std::string midi;         // empty: no MIDI files
    int files;                // MIDI files written so far
};
InteractivePlays gInteractive;

int Refuse(const std::string& what, int status) {
    fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
    return status;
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

// The same line as a scripted play (the scan is not over yet when the host is asked), and its MIDI
// file; a file that cannot be written is said on stderr and the session goes on.
void PrintInteractivePlay(const PlayedRequest& play) {
    printf("%s\n", PlayLine(play, Doc()).c_str());
    fflush(stdout);
    if (gInteractive.midi.empty()) return;
    std::string path = MidiPathForPlay(gInteractive.midi, ++gInteractive.files), reason;
    std::vector<int16_t> staves = play.staff ? std::vector<int16_t>{play.staff} : play.staves;
    if (!WritePlayMidi(*gInteractive.music, play.first, play.last, staves, path, &reason))
        Refuse(path + ": " + reason, 0);
}

// Fills in what a run without a score or without actions does.
void AddDefaults(PlayOptions* o) {
    std::string ignored;  // the built-in options and scripts are well formed
    if (o->score.empty()) {
        o->score = ExeFolder() + kSampleScore;
        PlayOptions sample;
        ParsePlayOptions(std::vector<std::string>(std::begin(kSampleOptions), std::end(kSampleOptions)), &sample,
                         &ignored);
        if (o->staffSets.empty()) o->staffSets = sample.staffSets;
        if (!o->select.given) o->select = sample.select;
        if (!o->actionsGiven) {
            ParseActions(kSampleScript, ';', "built-in script", &o->actions, &ignored);
            std::string folder = ExeFolder() + "..\\artifacts";
            CreateDirectoryA(folder.c_str(), nullptr);
            ParseActions("screenshot " + folder + "\\" + kSampleScreenshot, ';', "built-in script", &o->actions,
                         &ignored);
        }
    }
    if (!o->actionsGiven && o->actions.empty()) ParseActions(kFullScoreScript, ';', "built-in script", &o->actions, &ignored);
}

// Loads the companion and the plug-in and calls Init, Enumerate and GetMenuStatus as the host does
// at start-up.
bool StartPlugin(PluginEntryPoints* plugin, std::string* error) {
    if (!LoadCompanion(PluginFolder())) {
        *error = PluginFolder() + "Fennix9798.fxt: cannot be loaded";
        return false;
    }
    std::string path = PluginFolder() + "orvoplayback9798.fxt";
    if (!LoadPlugin(path, plugin) || !plugin->Init || !plugin->Enumerate || !plugin->Invoke || !plugin->Terminate) {
        *error = path + ": cannot be loaded as a plug-in";
        return false;
    }
    plugin->Init(0, 0);
    char item[196] = "";
    if (!plugin->Enumerate(0, 0, item)) {
        *error = path + ": the plug-in offers no menu item";
        return false;
    }
    return true;
}

// Closes the dialog with its close command and terminates the plug-in, as the host does at exit.
void StopPlugin(const PluginEntryPoints& plugin) {
    if (PluginDialog() && IsWindow(PluginDialog())) SendMessageA(PluginDialog(), WM_CLOSE, 0, 0);
    PumpMessages();
    if (plugin.Terminate) plugin.Terminate(0);
    UnloadPlugin();
    UnloadCompanion();
}

int Run(PlayOptions& o) {
    if (!StartHost()) return Refuse("the host window cannot be created", kExitRunFailed);
    AddDefaults(&o);

    ImportOptions import;
    import.systemMeasures = o.systemMeasures;
    ScoreMusic music;
    std::string error;
    if (!ImportScore(o.score, import, &Doc(), &music, &error)) return Refuse(o.score + ": " + error, kExitRunFailed);
    if (!ApplyDocumentOptions(o, &Doc(), &error)) return Refuse(error, kExitUsage);
    if (o.hostVersionGiven) Host().finaleVersion = o.hostVersion;
    if (o.languageGiven) Host().userLanguage = o.language;

    PlayRun run;
    if (!StartPlugin(&run.plugin, &error)) return Refuse(error, kExitRunFailed);

    if (o.interactive) {
        gInteractive = InteractivePlays{&music, o.midi, 0};
        Host().onPlay = PrintInteractivePlay;
        int status = RunInteractiveSession(run.plugin);
        Host().onPlay = nullptr;
        StopPlugin(run.plugin);
        StopHost();
        return status;
    }

    int midiFiles = 0;
    if (!o.midi.empty())
        run.onPlayed = [&](const PlayedRequest& play, std::string* why) {
            std::string path = MidiPathForPlay(o.midi, ++midiFiles);
            std::vector<int16_t> staves = play.staff ? std::vector<int16_t>{play.staff} : play.staves;
            std::string reason;
            if (WritePlayMidi(music, play.first, play.last, staves, path, &reason)) return true;
            *why = path + ": " + reason;
            return false;
        };

    // Choosing the menu item.
    if (run.plugin.Invoke(0, 0, 0, 0) != 1) {
        // The plug-in's own message box says why; the host shows none, so its words go here.
        std::string why = "orvoplayback9798.fxt: choosing its menu item opened no dialog";
        for (const MessageBoxRecord& box : MessageBoxes()) {
            std::string text = box.text;
            for (char& c : text)
                if (c == '\r' || c == '\n') c = ' ';
            why += " (\"" + box.caption + "\": " + text + ")";
        }
        StopPlugin(run.plugin);
        return Refuse(why, kExitRunFailed);
    }
    PumpMessages();
    for (const Action& action : o.actions) {
        if (PerformAction(action, &run, &error)) continue;
        StopPlugin(run.plugin);
        StopHost();
        return Refuse(error, kExitRunFailed);
    }
    StopPlugin(run.plugin);
    StopHost();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Lines end in "\n" alone: the readers are people and scripts on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    PlayOptions options;
    std::string error;
    if (!ParsePlayOptions(std::vector<std::string>(argv + 1, argv + argc), &options, &error))
        return Refuse(error, kExitUsage);
    if (options.help) {
        fputs(PlayUsage().c_str(), stdout);
        return 0;
    }
    return Run(options);
}
