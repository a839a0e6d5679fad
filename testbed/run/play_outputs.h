// What a run makes of each play the host is asked for, whether a script or a person pressed Play:
// its line, printed at once, and its outputs: the MIDI file and its piano roll, the sound, and the
// audio the run command renders after the run. The host tells each play once, described (HostState::onPlay); a script's Play holds
// the outputs back until the press has printed its own lines. Test infrastructure only.
#pragma once
#include <string>

#include "listen/music_timing.h"
#include "model/document.h"
#include "model/play_description.h"
#include "run/play_options.h"

namespace testbed {

// From now on each play prints its line and writes what the options ask of it, `live` whether it
// sounds as well. False with "WHAT: what is wrong" when the audio cannot be prepared.
bool StartPlayOutputs(const PlayOptions& o, const ScoreMusic& music, bool live, std::string* error);
// No more plays; audio asked for with nothing played is said.
void EndPlayOutputs(const PlayOptions& o);
// Whether a play was cut at the longest a play is written for, its line said on stderr: the run
// did not write all it was asked for.
bool PlayWasCut();

// A script's Play: the play it asks for prints its line at once and keeps its outputs for
// ReleasePlay, so that they come after the press's own lines.
void HoldPlay();
// Whether the host was asked to play since HoldPlay.
bool PlayHeld();
// Writes the held play's outputs, if there is one, and holds no more. False with "FILE: reason"
// when one cannot be written.
bool ReleasePlay(std::string* error);

// "play START-STOP staves S1,S2,... (NAME1, NAME2, ...) list L", in UTF-8 with the names as the
// document's score writes them.
std::string PlayLine(const PlayDescription& play, const Document& doc);

// The one error line of the program, "FINALE.EXE: WHAT", on stderr.
void PrintError(const std::string& what);

}  // namespace testbed
