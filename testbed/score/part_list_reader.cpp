/*
 * Takes titles, part names and part groups from the score's header into the shared reading. A
 * group is gathered from its start tag, gains its name when that child ends, and joins the score
 * only as the group itself ends. Path depths differ by one because a start counts its own element
 * and an end no longer does: 3, then 2.
 */
#include "score/part_list_reader.h"

#include "model/document.h"
#include "model/limits.h"
#include "score/memory_charge.h"
#include "score/musicxml_values.h"

namespace testbed {

void PartListReader::ListPart(const ElementName&, const std::vector<Attribute>& attributes) {
    if (reading_.path.size() != 3) return;
    reading_.part = reading_.PartById(ValueOf(attributes, L"id"), true);
}

void PartListReader::ListGroup(const ElementName&, const std::vector<Attribute>& attributes) {
    if (reading_.path.size() != 3) return;
    const std::wstring* type = Find(attributes, L"type");
    const std::wstring* number = Find(attributes, L"number");
    // Replaced whole, so a group without a name does not inherit the last one's. Starts and stops
    // without a number pair up as "1".
    group_ = GroupMark{type && *type == L"start", number ? *number : L"1", std::wstring(), listed_};
    inGroup_ = type && (*type == L"start" || *type == L"stop");
}

void PartListReader::WorkTitle(const ElementName&, const std::wstring& text) {
    if (reading_.path.size() == 2) reading_.score.workTitle = Collapse(text);
}

void PartListReader::MovementTitle(const ElementName&, const std::wstring& text) {
    reading_.score.movementTitle = Collapse(text);
}

void PartListReader::PartName(const ElementName&, const std::wstring& text) {
    if (!reading_.InListedPart()) return;
    RawPart& part = reading_.Part();
    part.name = Collapse(text);
    // Each of the part's staves is named after it, in the document and in its music.
    reading_.Charge((1 + 2 * static_cast<size_t>(part.staves)) * part.name.size() * sizeof(wchar_t));
}

void PartListReader::GroupName(const ElementName&, const std::wstring& text) { group_.name = Collapse(text); }

void PartListReader::PartListed(const ElementName&, const std::wstring&) {
    if (reading_.path.size() == 2) ++listed_;
}

void PartListReader::GroupListed(const ElementName&, const std::wstring&) {
    if (reading_.path.size() != 2 || !inGroup_) return;
    // A stop never reaches the increment, so only starts use up the limit: kMostGroups of them
    // pass and the next fails.
    if (group_.start && ++groupStarts_ > kMostGroups) {
        reading_.Fail("more than " + std::to_string(kMostGroups) + " part groups, beyond what the document model holds");
        return;
    }
    // Charged before the mark is stored, so a refused charge leaves the list as it was.
    if (!reading_.Charge(sizeof(GroupMark) + sizeof(GroupRecord) + kEntryBytes + 2 * group_.name.size() * sizeof(wchar_t)))
        return;
    reading_.score.groupMarks.push_back(group_);
}

}  // namespace testbed
