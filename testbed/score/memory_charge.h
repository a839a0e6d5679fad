// The memory charge: what the document and its music will take for each thing the file holds,
// counted as it is read, near enough to stop a file before it asks more of the host than
// kMostDocumentBytes, and the staves against the model's kMostStaves. Internal to the score room.
#pragma once
#include <stddef.h>

#include <string>

#include "model/document.h"
#include "score/raw_score.h"
#include "score/score_import.h"

namespace testbed {

// A staff with its entries in two lists, and its timed music.
const size_t kStaffBytes = sizeof(Staff) + 2 * sizeof(IUEntry) + kTimedStaffBytes + 64;
// A note with its music-set entry and its timed note.
const size_t kNoteBytes = sizeof(RawNote) + kTimedNoteBytes + 48;
// A node of a set or map.
const size_t kEntryBytes = 48;
// What a note asks of a player beyond its marks, with what the music as played keeps of it.
const size_t kGestureBytes = sizeof(RawGesture) + 64;

class MemoryCharge {
public:
    // Charges `bytes`; false once the whole is past the limit, with the reason in *refusal.
    bool Add(size_t bytes, std::string* refusal);
    // Charges `more` staves of a part whose name has `nameLength` characters, each named after it;
    // false past either limit, with the reason in *refusal.
    bool AddStaves(int more, size_t nameLength, std::string* refusal);

private:
    size_t bytes_ = 0;  // what the document will take, as far as it has been read
    int staves_ = 0;    // declared so far, in every part
};

}  // namespace testbed
