// The score's header: its titles and the part list, with the parts it names and the groups it
// marks around them. Internal to the score room.
#pragma once
#include <stddef.h>

#include <string>
#include <vector>

#include "score/raw_score.h"
#include "score/score_reading.h"
#include "score/xml_walk.h"

namespace testbed {

class PartListReader {
public:
    explicit PartListReader(Reading& reading) : reading_(reading) {}

    // Starts.
    void ListPart(const ElementName&, const std::vector<Attribute>& attributes);
    void ListGroup(const ElementName&, const std::vector<Attribute>& attributes);
    // Ends.
    void WorkTitle(const ElementName&, const std::wstring& text);
    void MovementTitle(const ElementName&, const std::wstring& text);
    void PartName(const ElementName&, const std::wstring& text);
    void GroupName(const ElementName&, const std::wstring& text);
    void PartListed(const ElementName&, const std::wstring&);
    void GroupListed(const ElementName&, const std::wstring&);

private:
    Reading& reading_;
    size_t listed_ = 0;       // score-parts the part list has closed
    GroupMark group_ = {};    // the part-group being read
    bool inGroup_ = false;    // it starts or stops a group: any other type marks nothing
    int groupStarts_ = 0;     // so far, against the model's limit
};

}  // namespace testbed
