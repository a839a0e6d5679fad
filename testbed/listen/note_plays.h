// What a few notes ask of a player beyond their marks, worked out once as the music is put in
// time: an arpeggio's roll, a harmonic's sounding pitch, a glissando or slide to the next note, a
// bend, the file's own attack and release, the passes a note is heard on, a mute; and the swing of
// the score. Internal to the listening room: the music in time is built with it and the MIDI writer
// plays it.
#pragma once
#include <stddef.h>

#include <vector>

#include "listen/music_timing.h"
#include "score/raw_score.h"

namespace testbed {

// Where a raw note of a part went in the music: its staff and its index there; -1 for none.
struct NoteSpot {
    int staff;
    int note;
};

// The NotePlays of one part's notes into music->plays (their notes marked played) and its notes'
// mutes into music->controls; its notes are placed already, at their times as played.
void GatherNotePlays(const RawPart& part, const std::vector<NoteSpot>& spots, ScoreMusic* music);

// The NotePlays and swings of every part in the order they are found: by staff and onset, by tick.
void SortNotePlays(ScoreMusic* music);

// A <swing> from the tick where it stands, on a grid of `ticksPerQuarter`.
SwingChange SwingOf(const RawSwing& swing, int32_t tick, int ticksPerQuarter);

// The NotePlay of a note of music.staves[staff]; null when it has none.
const NotePlay* FindPlay(const ScoreMusic& music, size_t staff, const ScoreNote& note);

}  // namespace testbed
