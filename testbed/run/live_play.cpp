// The host's side of the live player: one pipe to it, opened once, and its state file read on a
// timer, so that the sound stops as soon as the dialog is gone and the window can follow it.
#include "run/live_play.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include <vector>

#include "host/host_runtime.h"
#include "host/host_window.h"
#include "host/staff_view.h"
#include "run/play_options.h"
#include "listen/play_plan.h"
#include "run/run_files.h"

namespace testbed {

namespace {

// Named by the run command: the folder of the player's pipe and state, or "none" when it could
// not start, which the host then says, with why when the run command knows (ORVO_LIVE_WHY: no
// sound font); else there was no sound server to play on.
const wchar_t kLiveFolderVariable[] = L"ORVO_LIVE_FOLDER";
const wchar_t kLiveWhyVariable[] = L"ORVO_LIVE_WHY";
const UINT kTickMs = 40;
// A player whose state has not moved for this long is gone.
const DWORD kGoneMs = 2000;

struct LiveState {
    std::string folder;      // Linux path; empty: not live
    HANDLE pipe = INVALID_HANDLE_VALUE;
    int lastPlay = 0;        // the last play sent
    UINT_PTR timer = 0;
    bool dialogSeen = false;  // a play was sent with the dialog open
    struct Beat {
        double ms;       // when the measure begins, from the play's start
        int16_t measure;
    };
    std::vector<Beat> measures;  // the last play's, in the order it plays them
};
LiveState gLive;

bool Send(const std::string& line) {
    if (gLive.pipe == INVALID_HANDLE_VALUE) return false;
    std::string text = line + "\n";
    DWORD written = 0;
    return WriteFile(gLive.pipe, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

struct PlayerState {
    int play = 0;
    bool sounding = false;
    double ms = 0;
};

bool ReadState(PlayerState* state) {
    std::string text, problem;
    if (!ReadWholeText(gLive.folder + "/live.state", &text, &problem)) return false;
    char word[16] = "";
    if (sscanf(text.c_str(), "%d %15s %lf", &state->play, word, &state->ms) != 3) return false;
    state->sounding = std::string(word) == "sounding";
    return true;
}

bool DialogOpen() { return PluginDialog() && IsWindow(PluginDialog()) && IsWindowVisible(PluginDialog()); }

int16_t MeasureAt(double ms) {
    int16_t measure = 0;
    for (const LiveState::Beat& beat : gLive.measures)
        if (beat.ms <= ms) measure = beat.measure;
    return measure;
}

// The dialog closed stops the sound, as the host's Stop would; the window follows the sound.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    PlayerState state;
    bool sounding = ReadState(&state) && state.sounding && state.play == gLive.lastPlay;
    if (sounding && gLive.dialogSeen && !DialogOpen()) {
        LiveStop();
        sounding = false;
    }
    StaffViewMarkSounding(StaffView(), sounding ? MeasureAt(state.ms) : 0);
}

}  // namespace

namespace {

// The one line of a run whose plays cannot be heard, in the words of what was asked.
void SayNotHeard(LiveAsked asked, const std::string& midi) {
    const wchar_t* why = _wgetenv(kLiveWhyVariable);
    bool server = !why || !*why;
    std::string line = server ? "no sound server" : Utf8FromWide(why);
    line += midi.empty() ? ": the plays are not heard" : ": the plays are not heard, only written to " + midi;
    line += server ? "; start PulseAudio or PipeWire" : "; set ORVO_SOUND_FONT to a sound font";
    line += asked == LiveAsked::ByOption ? ", or leave out --live" : " to hear them";
    printf("%s\n", line.c_str());
    fflush(stdout);
}

}  // namespace

void StartLive(LiveAsked asked, const std::string& midi) {
    if (asked == LiveAsked::No) return;
    const wchar_t* folder = _wgetenv(kLiveFolderVariable);
    std::string named = folder ? Utf8FromWide(folder) : "";
    if (named.empty() || named == "none") {
        SayNotHeard(asked, midi);
        return;
    }
    std::wstring pipe = WidePath(named + "/live.fifo");
    gLive.pipe = pipe.empty() ? INVALID_HANDLE_VALUE
                              : CreateFileW(pipe.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            OPEN_EXISTING, 0, nullptr);
    if (gLive.pipe == INVALID_HANDLE_VALUE) {
        SayNotHeard(asked, midi);
        return;
    }
    gLive.folder = named;
    gLive.timer = SetTimer(nullptr, 0, kTickMs, Tick);
}

bool LiveOn() { return !gLive.folder.empty(); }

std::string LiveMidiFile() { return gLive.folder + "/live.mid"; }

void LivePlay(int playNumber, const std::string& midiPath, const ScoreMusic& music, const PlayDescription& play,
              const MidiOptions& options) {
    if (!LiveOn()) return;
    // The measures at the times the play's MIDI file sounds them: the writer's own plan of the play.
    PlayPlan plan;
    std::string unplanned;
    gLive.measures.clear();
    if (PlanPlay(music, play, options, &plan, &unplanned))
        for (size_t i = 0; i < plan.order.size(); ++i)
            gLive.measures.push_back({plan.startSeconds[i] * 1000, plan.order[i]});
    gLive.lastPlay = playNumber;
    gLive.dialogSeen = DialogOpen();
    Send("play " + std::to_string(playNumber) + " " + LinuxPath(midiPath));
}

void LiveStop() { Send("stop"); }

bool LiveSounding(double* ms) {
    PlayerState state;
    if (!LiveOn() || !ReadState(&state) || !state.sounding || state.play != gLive.lastPlay) return false;
    *ms = state.ms;
    return true;
}

namespace {

// Whether a wait for SECONDS (below 0: the sounding play's end) that began at `start` is over.
bool WaitOver(double seconds, DWORD start, DWORD now, DWORD* moved, PlayerState* last) {
    if (seconds >= 0) return now - start >= static_cast<DWORD>(seconds * 1000);
    PlayerState state;
    if (!LiveOn() || gLive.lastPlay == 0) return true;
    if (ReadState(&state)) {
        if (state.play == gLive.lastPlay && !state.sounding) return true;
        if (state.play != last->play || state.ms != last->ms || state.sounding != last->sounding) *moved = now;
        *last = state;
    }
    return now - *moved >= kGoneMs;
}

}  // namespace

void LiveWait(double seconds) {
    DWORD start = GetTickCount(), moved = start;
    PlayerState last;
    for (;;) {
        PumpMessages();
        if (WaitOver(seconds, start, GetTickCount(), &moved, &last)) break;
        if (LiveOn()) Tick(nullptr, 0, 0, 0);
        Sleep(10);
    }
    // What the window shows when the wait ends is the sound's state at that moment, read after the
    // wait was judged over: a play that ended between two readings leaves no cursor behind.
    if (LiveOn()) Tick(nullptr, 0, 0, 0);
}

void EndLive() {
    if (gLive.timer) KillTimer(nullptr, gLive.timer);
    gLive.timer = 0;
    StaffViewMarkSounding(StaffView(), 0);
    if (gLive.pipe != INVALID_HANDLE_VALUE) {
        LiveStop();
        CloseHandle(gLive.pipe);
    }
    gLive = LiveState();
}

bool ParseWait(const std::string& word, Action* action, std::string* wrong) {
    action->edge = word == "end";
    if (action->edge) return true;
    char* end = nullptr;
    double seconds = strtod(word.c_str(), &end);
    if (!word.empty() && end && !*end && seconds >= 0 && seconds <= 3600) {
        action->value = static_cast<int32_t>(seconds * 1000 + 0.5);
        return true;
    }
    *wrong = "expected \"end\" or a number of seconds from 0 to 3600 such as 2.5";
    return false;
}

bool WaitForSound(const Action& action, PlayRun*, std::string*) {
    LiveWait(action.edge ? -1 : action.value / 1000.0);
    return true;
}

bool SilenceSound(const Action&, PlayRun*, std::string*) {
    LiveStop();
    return true;
}

}  // namespace testbed
