// One play as every reader of it tells it: the range, the staves that sound with their names, and
// the IU list they came from. The play line, the interactive log and the MIDI writer all start
// from it, so that they can never disagree about what was played.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "model/document.h"
#include "model/host_state.h"

namespace testbed {

struct PlayedStaff {
    int16_t number;
    std::string name;  // as the document names it (ANSI), or "staff N" when the document has no such staff
};

struct PlayDescription {
    int16_t first = 0;
    int16_t last = 0;
    uint16_t iuList = 0;
    bool oneStaff = false;            // the host was asked for one staff of the list
    std::vector<PlayedStaff> staves;  // the staves that sound, in the list's order
};

// The staves of a request that sound: its one staff, or every staff its list held.
std::vector<int16_t> PlayedStaves(const PlayedRequest& play);
// The play the host was asked for, told with the document's names.
PlayDescription DescribePlay(const PlayedRequest& play, const Document& doc);
// A play of these staves over that range, for whoever plays without a host request.
PlayDescription PlayOf(int16_t first, int16_t last, const std::vector<int16_t>& staves, const Document* doc = nullptr);

}  // namespace testbed
