// Plays heard as they are asked: the run command's resident player (testbed/listen/) sounds each
// play's MIDI file on the user's sound server; the host names the file to it over a pipe and reads
// back how far it has come. Test infrastructure only.
#pragma once
#include <string>

#include "listen/midi_file.h"
#include "listen/music_timing.h"
#include "model/play_description.h"

namespace testbed {

struct Action;
struct PlayRun;

// Whether this run sounds its plays: the run command started its player and named its folder.
// Asked for (--live) with no player, the one line that says so, and the run goes on.
void StartLive(bool asked);
bool LiveOn();
// Where a play's MIDI file goes when the run names none.
std::string LiveMidiFile();
// Sounds the n-th play's MIDI file, now in place (a Windows path of drive Z: or a Linux path);
// whatever sounded stops first. The play's measures in time, as its file plays them (its range in
// the score's played order, or in order without repeats, at its tempos), move the staff view's
// play cursor.
void LivePlay(int playNumber, const std::string& midiPath, const ScoreMusic& music, const PlayDescription& play,
              const MidiOptions& options);
void LiveStop();
// Pumps the host's messages until the last play has ended (seconds < 0), or for that long.
void LiveWait(double seconds);
// The milliseconds the play sounding has sounded; false when none sounds.
bool LiveSounding(double* ms);
// Stops the sound and closes the pipe.
void EndLive();

// The "wait" action: "wait end" or "wait SECONDS".
bool ParseWait(const std::string& word, Action* action, std::string* wrong);
bool WaitForSound(const Action& action, PlayRun* run, std::string* error);
// The "silence" action: the host's Stop, which ends the play sounding.
bool SilenceSound(const Action& action, PlayRun* run, std::string* error);

}  // namespace testbed
