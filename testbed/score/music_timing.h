// The notes of a score in time, for whoever wants to hear a play: parts keep their own count of
// time in the file, so everything is put on one grid of ticks that every staff shares, with the
// tempo map, each note's velocity and the order the measures are played in. Internal to the score room.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "model/document.h"
#include "score/musicxml_handler.h"
#include "score/score_import.h"

namespace testbed {

// The parts in score order, the document staff each of them starts at, the layer of each of their
// notes (by part in that order, by note in file order) and the document built from them; false
// with a reason when a time is beyond what a tick can count.
bool BuildMusic(const RawScore& score, const std::vector<size_t>& order, const std::vector<int16_t>& firstStaff,
                const std::vector<std::vector<int>>& layerOfNote, int16_t measures, const Document& doc,
                ScoreMusic* music, std::string* error);

}  // namespace testbed
