// A Standard MIDI File (format 1) of what one Play chose: the notes of the played staves in the
// played measures, so that a person can listen to it. Test infrastructure only.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "listen/music_timing.h"
#include "listen/play_plan.h"
#include "model/play_description.h"

namespace testbed {

// Writes track 0 with the tempo map, then one track per played staff in the play's order, named
// after the staff, with its program and its notes, as PlanPlay plans the play; a note that began
// before the range and still sounds at its start is heard from there. Cue notes are left out.
// False with a reason when a staff or the range is not in the music, the play is longer than a
// MIDI file can count, or the file cannot be written. *endSeconds, when asked for, is where the
// play's last note lets go, in seconds by the file's tempo map: what a render must not cut before.
// A play longer than the longest written is written to there; *cut, when asked for, is then the one
// line that says where and why it stops (empty for a play written whole).
bool WritePlayMidi(const ScoreMusic& music, const PlayDescription& play, const MidiOptions& options,
                   const std::string& path, std::string* error, double* endSeconds = nullptr,
                   std::string* cut = nullptr);

}  // namespace testbed
