// Each play's line and outputs. The host calls OnPlay inside the plug-in's run, while its scan still
// holds the status bar; the line goes out at once, the files now or, for a script's Play, when the
// press has said what came of it.
#include "run/play_outputs.h"

#include <windows.h>
#include <stdio.h>

#include "host/host_runtime.h"
#include "host/interactive_view.h"
#include "host/window_picture.h"
#include "listen/midi_file.h"
#include "listen/piano_roll.h"
#include "run/live_play.h"
#include "run/run_files.h"
#include "run/run_needs.h"

namespace testbed {

namespace {

// Audio is rendered on the Linux side by the run command after the run: a need of the run's
// (run/run_needs.h), "wav FIRST.wav" (when --wav names it) and "listen" first, then one "render MIDI
// WAV END" a play (END: the seconds where its last note lets go).
const char kWavNeed[] = "wav";
const char kListenNeed[] = "listen";
const char kRenderNeed[] = "render";

// What every play writes beside its line.
struct PlayOutputs {
    const ScoreMusic* music;  // the notes of the open score
    std::string midi;         // FILE.mid for the first play, numbered after; empty: none
    std::string wav;          // FILE.wav likewise, rendered from the MIDI file; empty: none
    MidiOptions midiOptions;
    bool audio;               // each play is rendered after the run
    int plays;                // plays written so far
    bool holding;             // a script's Play is under way: its play's outputs wait for it
    bool held;                // and the host was asked for that play
    PlayDescription heldPlay; // that play, described
    bool cut;                 // a play was cut at the longest written: the run says it did not write all
};
PlayOutputs gOutputs;

// A scratch file of the temporary folder under a plain name, for a writer that takes no other.
std::string ScratchFile(const char* extension) {
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "orvo-play-" + std::to_string(GetCurrentProcessId()) + extension;
}

// Audio needs the run command's folder: MIDI files go there when none were asked for, the list of
// what to render, and the audio that is only listened to, which goes with the run.
bool OpenAudioOutputs(const PlayOptions& o, std::string* error) {
    if (o.wav.empty() && !o.listen) return true;
    std::string folder = RunFolder();
    if (folder.empty()) {
        *error = std::string(o.wav.empty() ? "--listen" : "--wav") +
                 ": audio is rendered by ./run.sh play, which did not start this run";
        return false;
    }
    if (gOutputs.wav.empty()) gOutputs.wav = folder + "/play.wav";
    if (gOutputs.midi.empty()) gOutputs.midi = folder + "/play.mid";
    // "wav" names the audio the user asked for; audio only listened to has none.
    if ((!o.wav.empty() && !NeedAfter(std::string(kWavNeed) + "\t" + gOutputs.wav)) ||
        (o.listen && !NeedAfter(kListenNeed))) {
        *error = folder + ": the run's needs cannot be written there";
        return false;
    }
    gOutputs.audio = true;
    return true;
}

// The play's MIDI file, its piano roll, its sound and its audio; false with "FILE: reason" when a
// file cannot be written.
bool WritePlayOutputs(const PlayDescription& play, std::string* error) {
    if (gOutputs.midi.empty()) return true;
    ++gOutputs.plays;
    // The writers take plain Windows names; the files go where the user named them afterwards, the
    // picture drawn from the very MIDI file it stands beside.
    std::string path = MidiPathForPlay(gOutputs.midi, gOutputs.plays), scratch = ScratchFile(".mid"), reason;
    double end = 0;
    std::string cut;
    if (!WritePlayMidi(*gOutputs.music, play, gOutputs.midiOptions, scratch, &reason, &end, &cut)) {
        DeleteFileA(scratch.c_str());
        *error = path + ": " + reason;
        return false;
    }
    RollPicture roll;
    std::string picture = PianoRollPath(path), scratchPicture = ScratchFile(".png");
    bool drawn = DrawPlayRoll(*gOutputs.music, play, gOutputs.midiOptions, scratch, &roll, &reason);
    if (!CopyIntoPlace(scratch, path, &reason)) {
        *error = path + ": " + reason;
        return false;
    }
    if (!drawn || !WritePng(scratchPicture, roll.width, roll.height, roll.rgb) ||
        !CopyIntoPlace(scratchPicture, picture, &reason)) {
        DeleteFileA(scratchPicture.c_str());
        *error = picture + ": " + (reason.empty() ? "cannot be written" : reason);
        return false;
    }
    if (!cut.empty()) {
        PrintError(path + ": " + cut);
        gOutputs.cut = true;
    }
    LivePlay(gOutputs.plays, path, *gOutputs.music, play, gOutputs.midiOptions);
    if (gOutputs.audio) {
        char seconds[32];
        snprintf(seconds, sizeof(seconds), "%.3f", end);
        NeedAfter(std::string(kRenderNeed) + "\t" + path + "\t" + MidiPathForPlay(gOutputs.wav, gOutputs.plays) + "\t" +
                  seconds);
    }
    return true;
}

// The one printer of the play line (the scan is not over yet when the host is asked). A person's
// play that cannot write a file says so on stderr, and the session goes on.
void OnPlay(const PlayDescription& play) {
    printf("%s\n", PlayLine(play, Doc()).c_str());
    fflush(stdout);
    if (gOutputs.holding) {
        gOutputs.held = true;
        gOutputs.heldPlay = play;
        return;
    }
    std::string error;
    if (!WritePlayOutputs(play, &error)) PrintError(error);
}

}  // namespace

bool StartPlayOutputs(const PlayOptions& o, const ScoreMusic& music, bool live, std::string* error) {
    LiveAsked asked = !live ? LiveAsked::No : o.live ? LiveAsked::ByOption : LiveAsked::ByHand;
    MidiOptions midi;
    midi.repeats = !o.noRepeats;
    midi.literal = o.literal;
    gOutputs = PlayOutputs{&music, o.midi, o.wav, midi, false, 0, false, false, PlayDescription(), false};
    if (!OpenAudioOutputs(o, error)) return false;
    StartLive(asked, o.midi);
    SetStopSound(LiveStop);
    if (LiveOn() && gOutputs.midi.empty()) gOutputs.midi = LiveMidiFile();
    Host().onPlay = OnPlay;
    return true;
}

void EndPlayOutputs(const PlayOptions& o) {
    Host().onPlay = nullptr;
    if (gOutputs.plays > 0) return;
    // No file of an earlier run is left under the name this run was to write first.
    if (!o.midi.empty()) {
        RemoveFile(o.midi);
        RemoveFile(PianoRollPath(o.midi));
        printf("midi: nothing was played\n");
    }
    if (!o.wav.empty()) {
        RemoveFile(o.wav);
        printf("wav: nothing was played\n");
    }
    if (o.listen) printf("listen: nothing was played\n");
    fflush(stdout);
}

void HoldPlay() {
    gOutputs.holding = true;
    gOutputs.held = false;
}

bool PlayHeld() { return gOutputs.held; }

bool PlayWasCut() { return gOutputs.cut; }

bool ReleasePlay(std::string* error) {
    bool held = gOutputs.held;
    gOutputs.holding = gOutputs.held = false;
    return !held || WritePlayOutputs(gOutputs.heldPlay, error);
}

std::string PlayLine(const PlayDescription& play, const Document& doc) {
    std::string numbers, names;
    for (size_t i = 0; i < play.staves.size(); ++i) {
        numbers += (i ? "," : "") + std::to_string(play.staves[i].number);
        // As the score writes it; the document's 8-bit name is what the plug-in's lists show.
        const Staff* staff = doc.FindStaff(play.staves[i].number);
        names += (i ? ", " : "") + (staff && !staff->written.empty() ? staff->written : Utf8FromAnsi(play.staves[i].name));
    }
    return "play " + std::to_string(play.first) + "-" + std::to_string(play.last) + " staves " + numbers + " (" +
           names + ") list " + std::to_string(play.iuList);
}

void PrintError(const std::string& what) { fprintf(stderr, "FINALE.EXE: %s\n", what.c_str()); }

}  // namespace testbed
