// orvo-live FONT FOLDER: the run command's resident player. It opens the user's sound server once,
// with the sound font loaded, so that a play sounds as soon as the host names its MIDI file, and
// reads the host's commands from FOLDER/live.fifo, one a line:
//   play N FILE   stop what sounds (all notes off, controllers reset) and sound play N's file
//   stop          stop what sounds
// Where it is, it keeps in FOLDER/live.state ("N sounding MS" or "N ended MS", MS the milliseconds
// sounded), rewritten every few hundredths of a second while it runs, so that the host can wait
// for a play's end and see how far it has come; the file is first written once the sound server
// has taken its stream. Without one, or without the font, one line on stderr says why, and status
// 3. Each play's start is one line on stdout. A signal, or its parent ending, ends it, and the
// sound stops with it.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fluidsynth.h>

#include <string>

namespace {

const int kExitNoSound = 3;
const int kPollMs = 20;

volatile sig_atomic_t gEnding = 0;
void OnSignal(int) { gEnding = 1; }

struct Live {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    fluid_player_t* player = nullptr;
    std::string statePath;
    long play = 0;           // the play sounding or last sounded; 0: none yet
    bool sounding = false;
    double startedAt = 0;    // monotonic seconds
    double endedMs = 0;
};
Live gLive;

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Written beside and renamed over, so that the host never reads half a line.
void WriteState() {
    double ms = gLive.sounding ? (Now() - gLive.startedAt) * 1000 : gLive.endedMs;
    std::string scratch = gLive.statePath + ".new";
    FILE* f = fopen(scratch.c_str(), "w");
    if (!f) return;
    fprintf(f, "%ld %s %.0f\n", gLive.play, gLive.sounding ? "sounding" : "ended", ms);
    fclose(f);
    rename(scratch.c_str(), gLive.statePath.c_str());
}

// All notes off and the controllers as a fresh synthesizer has them, so that nothing of one play
// sounds into the next.
void StopSound() {
    if (gLive.player) {
        fluid_player_stop(gLive.player);
        fluid_player_join(gLive.player);
        delete_fluid_player(gLive.player);
        gLive.player = nullptr;
    }
    if (gLive.sounding) gLive.endedMs = (Now() - gLive.startedAt) * 1000;
    gLive.sounding = false;
    for (int channel = 0; channel < 16; ++channel) fluid_synth_all_sounds_off(gLive.synth, channel);
    fluid_synth_system_reset(gLive.synth);
}

void Play(long number, const std::string& file) {
    StopSound();
    gLive.play = number;
    gLive.player = new_fluid_player(gLive.synth);
    if (!gLive.player || fluid_player_add(gLive.player, file.c_str()) != FLUID_OK ||
        fluid_player_play(gLive.player) != FLUID_OK) {
        fprintf(stderr, "live: %s cannot be played\n", file.c_str());
        if (gLive.player) delete_fluid_player(gLive.player);
        gLive.player = nullptr;
        gLive.endedMs = 0;
        WriteState();
        return;
    }
    gLive.sounding = true;
    gLive.startedAt = Now();
    WriteState();
    const char* name = strrchr(file.c_str(), '/');
    printf("live: sounding %s\n", name ? name + 1 : file.c_str());
    fflush(stdout);
}

// The player's own end comes seconds after the file's last event; the file's end is its last tick.
bool Ended(fluid_player_t* player) {
    int total = fluid_player_get_total_ticks(player);
    return fluid_player_get_status(player) == FLUID_PLAYER_DONE ||
           (total > 0 && fluid_player_get_current_tick(player) >= total);
}

void Command(const std::string& line) {
    long number = 0;
    int used = 0;
    if (line == "stop") {
        StopSound();
        WriteState();
    } else if (sscanf(line.c_str(), "play %ld %n", &number, &used) == 1 && used > 0) {
        Play(number, line.substr(static_cast<size_t>(used)));
    } else if (!line.empty()) {
        fprintf(stderr, "live: unknown command: %s\n", line.c_str());
    }
}

// The user's sound server with the font loaded; false with the one reason.
bool OpenSound(const char* font, std::string* why) {
    fluid_set_log_function(FLUID_PANIC, nullptr, nullptr);
    fluid_set_log_function(FLUID_ERR, nullptr, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    gLive.settings = new_fluid_settings();
    fluid_settings_setstr(gLive.settings, "audio.driver", "pulseaudio");
    fluid_settings_setstr(gLive.settings, "audio.pulseaudio.media-role", "music");
    // Short periods: the time from a command to the speaker is mostly the server's buffer.
    fluid_settings_setint(gLive.settings, "audio.period-size", 256);
    fluid_settings_setint(gLive.settings, "audio.periods", 4);
    fluid_settings_setint(gLive.settings, "audio.pulseaudio.adjust-latency", 0);
    // The level of the rendered WAV's synthesizer before its normalising, a little louder.
    fluid_settings_setnum(gLive.settings, "synth.gain", 0.6);
    gLive.synth = new_fluid_synth(gLive.settings);
    struct stat st;
    if (stat(font, &st) != 0 || fluid_synth_sfload(gLive.synth, font, 1) == FLUID_FAILED) {
        *why = std::string("no sound font at ") + font;
        return false;
    }
    gLive.driver = new_fluid_audio_driver(gLive.settings, gLive.synth);
    if (!gLive.driver) {
        *why = "the sound server did not take a stream";
        return false;
    }
    return true;
}

void CloseSound() {
    StopSound();
    if (gLive.driver) delete_fluid_audio_driver(gLive.driver);
    if (gLive.synth) delete_fluid_synth(gLive.synth);
    if (gLive.settings) delete_fluid_settings(gLive.settings);
}

// The host's commands as they come, and the state file kept, until a signal ends it.
void Serve(int fd) {
    std::string pending;
    char buffer[4096];
    while (!gEnding) {
        pollfd p = {fd, POLLIN, 0};
        int ready = poll(&p, 1, kPollMs);
        if (ready > 0) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) pending.append(buffer, static_cast<size_t>(n));
            size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, end);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                pending.erase(0, end + 1);
                Command(line);
            }
        }
        if (gLive.sounding && Ended(gLive.player)) {
            // The file has ended; its last notes' release still sounds a moment, as after any
            // play.
            gLive.endedMs = (Now() - gLive.startedAt) * 1000;
            gLive.sounding = false;
            delete_fluid_player(gLive.player);
            gLive.player = nullptr;
        }
        WriteState();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: orvo-live FONT FOLDER\n");
        return 2;
    }
    // Ends with the run command, even when it is killed outright.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    if (getppid() == 1) return 1;

    std::string folder = argv[2], fifo = folder + "/live.fifo";
    gLive.statePath = folder + "/live.state";
    std::string why;
    if (!OpenSound(argv[1], &why)) {
        fprintf(stderr, "live: %s\n", why.c_str());
        CloseSound();
        return kExitNoSound;
    }
    // Read and write: the host's closing it is no end of file, and opening it never waits.
    int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        fprintf(stderr, "live: %s: %s\n", fifo.c_str(), strerror(errno));
        CloseSound();
        return kExitNoSound;
    }
    // Ready: the state file is there.
    WriteState();
    Serve(fd);
    CloseSound();
    close(fd);
    return 0;
}
