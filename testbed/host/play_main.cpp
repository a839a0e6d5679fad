// The stand-in host as a program: opens a MusicXML score, starts the companion and the plug-in as
// the real host does, from no stored settings unless asked to keep them, chooses the plug-in's menu
// item, works the dialog with the user's actions and prints what the plug-in asked the host to
// play, writing each play's MIDI file and audio job.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

#include "host/host_runtime.h"
#include "host/host_window.h"
#include "host/interactive_view.h"
#include "host/live_play.h"
#include "host/play_options.h"
#include "host/run_files.h"
#include "host/stored_settings.h"
#include "host/user_actions.h"
#include "host/window_picture.h"
#include "model/play_description.h"
#include "listen/midi_file.h"
#include "listen/piano_roll.h"
#include "model/limits.h"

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

// Audio is rendered on the Linux side by the run command, which names a folder of its own here;
// the host writes there the list of what to render, one "render MIDI WAV END" line per play
// (END: the seconds where its last note lets go).
const wchar_t kAudioFolderVariable[] = L"ORVO_AUDIO_FOLDER";
const char kAudioJobs[] = "jobs.txt";

// What every play writes beside its line, whether a script or a person pressed Play.
struct PlayOutputs {
    const ScoreMusic* music;  // the notes of the open score
    std::string midi;         // FILE.mid for the first play, numbered after; empty: none
    std::string wav;          // FILE.wav likewise, rendered from the MIDI file; empty: none
    MidiOptions midiOptions;
    std::string audioFolder;  // the run command's folder for audio, a Linux path
    FILE* audioJobs;          // its list, open while the run lasts
    int plays;                // plays written so far
    bool cut;                 // a play was cut at the longest written: the run says it did not write all
};
PlayOutputs gOutputs;

// A scratch file of the temporary folder under a plain name, for a writer that takes no other.
std::string ScratchFile(const char* extension) {
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "orvo-play-" + std::to_string(GetCurrentProcessId()) + extension;
}

int Refuse(const std::string& what, int status) {
    fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
    return status;
}

// A Windows path of drive Z: as Linux knows it; the run command reads the audio list on Linux.
std::string LinuxPath(const std::string& path) {
    if (path.size() < 2 || (path[0] != 'Z' && path[0] != 'z') || path[1] != ':') return path;
    std::string out = path.substr(2);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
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

// Audio needs the run command's folder: MIDI files go there when none were asked for, and the list
// of what to render. Listening alone renders beside the build, where the run command said it would.
bool OpenAudioOutputs(const PlayOptions& o, std::string* error) {
    if (o.wav.empty() && !o.listen) return true;
    const wchar_t* folder = _wgetenv(kAudioFolderVariable);
    const char* option = o.wav.empty() ? "--listen" : "--wav";
    if (!folder || !*folder) {
        *error = std::string(option) + ": audio is rendered by ./run.sh play, which did not start this run";
        return false;
    }
    gOutputs.audioFolder = Utf8FromWide(folder);
    std::string jobs = gOutputs.audioFolder + "/" + kAudioJobs;
    std::wstring jobsPath = WidePath(jobs);
    gOutputs.audioJobs = jobsPath.empty() ? nullptr : _wfopen(jobsPath.c_str(), L"wb");
    if (!gOutputs.audioJobs) {
        *error = jobs + ": cannot be written";
        return false;
    }
    if (gOutputs.wav.empty()) {
        std::string build = ExeFolder();  // the program's folder, in the build's
        build = build.substr(0, build.find_last_of('\\', build.size() - 2) + 1);
        CreateDirectoryA((build + "artifacts").c_str(), nullptr);
        gOutputs.wav = LinuxPath(build) + "artifacts/play.wav";
    }
    if (gOutputs.midi.empty()) gOutputs.midi = gOutputs.audioFolder + "/play.mid";
    fprintf(gOutputs.audioJobs, "wav\t%s\n", gOutputs.wav.c_str());
    if (o.listen) fprintf(gOutputs.audioJobs, "listen\n");
    fflush(gOutputs.audioJobs);
    return true;
}

// Audio asked for and nothing to make it of is said, not left for the reader to notice.
void CloseAudioOutputs(const PlayOptions& o) {
    if (gOutputs.audioJobs) fclose(gOutputs.audioJobs);
    gOutputs.audioJobs = nullptr;
    if ((o.listen || !o.wav.empty()) && gOutputs.plays == 0) {
        printf("%s: nothing was played\n", o.listen ? "listen" : "wav");
        fflush(stdout);
    }
}

// The play's MIDI file, and its audio job; false with "FILE: reason" when the file cannot be written.
bool WritePlayOutputs(const PlayedRequest& request, std::string* error) {
    if (gOutputs.midi.empty()) return true;
    ++gOutputs.plays;
    // The writers take plain Windows names; the files go where the user named them afterwards, the
    // picture drawn from the very MIDI file it stands beside.
    std::string path = MidiPathForPlay(gOutputs.midi, gOutputs.plays), scratch = ScratchFile(".mid"), reason;
    double end = 0;
    std::string cut;
    if (!WritePlayMidi(*gOutputs.music, DescribePlay(request, Doc()), gOutputs.midiOptions, scratch, &reason, &end, &cut)) {
        DeleteFileA(scratch.c_str());
        *error = path + ": " + reason;
        return false;
    }
    RollPicture roll;
    std::string picture = PianoRollPath(path), scratchPicture = ScratchFile(".png");
    bool drawn = DrawPlayRoll(*gOutputs.music, DescribePlay(request, Doc()), gOutputs.midiOptions, scratch, &roll, &reason);
    if (!MoveIntoPlace(scratch, path, &reason)) {
        DeleteFileA(scratch.c_str());
        *error = path + ": " + reason;
        return false;
    }
    if (!drawn || !WritePng(scratchPicture, roll.width, roll.height, roll.rgb) ||
        !MoveIntoPlace(scratchPicture, picture, &reason)) {
        DeleteFileA(scratchPicture.c_str());
        *error = picture + ": " + (reason.empty() ? "cannot be written" : reason);
        return false;
    }
    if (!cut.empty()) {
        Refuse(path + ": " + cut, 0);
        gOutputs.cut = true;
    }
    LivePlay(gOutputs.plays, path, *gOutputs.music, DescribePlay(request, Doc()), gOutputs.midiOptions);
    if (gOutputs.audioJobs) {
        fprintf(gOutputs.audioJobs, "render\t%s\t%s\t%.3f\n", path.c_str(),
                MidiPathForPlay(gOutputs.wav, gOutputs.plays).c_str(), end);
        fflush(gOutputs.audioJobs);
    }
    return true;
}

// The same line as a scripted play (the scan is not over yet when the host is asked); a file that
// cannot be written is said on stderr and the session goes on.
void PrintInteractivePlay(const PlayedRequest& play) {
    printf("%s\n", PlayLine(DescribePlay(play, Doc()), Doc()).c_str());
    fflush(stdout);
    std::string error;
    if (!WritePlayOutputs(play, &error)) Refuse(error, 0);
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

// The actions one after another; the first that fails ends the run with its error.
int PerformActions(const PlayOptions& o, PlayRun* run) {
    std::string error;
    run->onPlayed = WritePlayOutputs;
    TellPlays(true);
    if (!ChooseMenuItem(run->plugin, &error)) return Refuse(error, kExitRunFailed);
    PumpMessages();
    for (const Action& action : o.actions)
        if (!PerformAction(action, run, &error)) return Refuse(error, kExitRunFailed);
    return 0;
}

int Run(PlayOptions& o) {
    if (!StartHost()) return Refuse("the host window cannot be created", kExitRunFailed);
    AddDefaults(&o);

    ImportOptions import;
    import.systemMeasures = o.systemMeasures;
    ScoreMusic music;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadScoreFile(o.score, kMostXmlBytes, &bytes, &error) ||
        !ImportMusicBytes(std::move(bytes), o.score, import, &Doc(), &music, &error))
        return Refuse(o.score + ": " + error, kExitRunFailed);
    if (!ApplyDocumentOptions(o, &Doc(), &error)) return Refuse(error, kExitUsage);
    ShowOpenDocument();
    if (o.hostVersionGiven) Host().finaleVersion = o.hostVersion;
    if (o.languageGiven) Host().userLanguage = o.language;
    MidiOptions midi;
    midi.repeats = !o.noRepeats;
    midi.literal = o.literal;
    gOutputs = PlayOutputs{&music, o.midi, o.wav, midi, "", nullptr, 0, false};
    if (!OpenAudioOutputs(o, &error)) return Refuse(error, kExitUsage);
    StartLive(o.live);
    SetStopSound(LiveStop);
    if (LiveOn() && gOutputs.midi.empty()) gOutputs.midi = LiveMidiFile();

    // What the plug-in's Init reads: nothing, so that a run's lines depend on its command and score
    // alone, or what the last run that kept its settings ended with.
    if (o.keepSettings)
        RestoreKeptSettings();
    else
        DeleteSettingsKey();
    PlayRun run;
    if (!StartPlugin(PluginFolder(), &run.plugin, &error)) {
        EndLive();
        CloseAudioOutputs(o);
        return Refuse(error, kExitRunFailed);
    }

    int status = 0;
    // The actions first; by hand, the window then stays the person's until they close it.
    if (!o.interactive || o.actionsGiven) status = PerformActions(o, &run);
    // A script's run lasts as long as its last play sounds.
    if (!o.interactive && status == 0) LiveWait(-1);
    if (o.interactive && status == 0) {
        Host().onPlay = PrintInteractivePlay;
        status = RunInteractiveSession(run.plugin);
        Host().onPlay = nullptr;
    }
    EndLive();
    EndPlugin(run.plugin);
    // Terminate has written what the dialog ended with.
    if (o.keepSettings) KeepStoredSettings();
    StopHost();
    CloseAudioOutputs(o);
    return status == 0 && gOutputs.cut ? kExitRunFailed : status;
}

}  // namespace

int main() {
    // Lines end in "\n" alone: the readers are people and scripts on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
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
    if (!CheckOutputs(options, &error)) return Refuse(error, kExitUsage);
    return Run(options);
}
