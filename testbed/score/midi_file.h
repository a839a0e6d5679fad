// A Standard MIDI File (format 1) of what one Play chose: the notes of the played staves in the
// played measures, so that a person can listen to it. Test infrastructure only.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "model/play_description.h"
#include "score/score_import.h"

namespace testbed {

// Writes track 0 with the tempo, then one track per played staff in the play's order, named after
// the staff, with its program and its notes of the play's measures. Times count from the start of
// the first measure. Grace and cue notes are left out: the file gives them no time of their own,
// or means them not to sound; so are notes of no length. False with a reason when a staff or the range is not in the music,
// or the file cannot be written.
bool WritePlayMidi(const ScoreMusic& music, const PlayDescription& play, const std::string& path,
                   std::string* error);

}  // namespace testbed
