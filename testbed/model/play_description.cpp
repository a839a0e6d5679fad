// A request told with the document's names; a staff the document does not have keeps its number.
#include "model/play_description.h"

namespace testbed {

PlayDescription PlayOf(int16_t first, int16_t last, const std::vector<int16_t>& staves, const Document* doc) {
    PlayDescription play;
    play.first = first;
    play.last = last;
    for (int16_t number : staves) {
        const Staff* staff = doc ? doc->FindStaff(number) : nullptr;
        play.staves.push_back(PlayedStaff{number, staff ? staff->name : "staff " + std::to_string(number)});
    }
    return play;
}

std::vector<int16_t> PlayedStaves(const PlayedRequest& play) {
    return play.staff ? std::vector<int16_t>{play.staff} : play.staves;
}

PlayDescription DescribePlay(const PlayedRequest& request, const Document& doc) {
    PlayDescription play = PlayOf(request.first, request.last, PlayedStaves(request), &doc);
    play.iuList = request.iuList;
    play.oneStaff = request.staff != 0;
    return play;
}

}  // namespace testbed
