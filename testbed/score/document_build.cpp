// The plug-in sees only the model's numbers: staves, layers, groups, systems and pages counted
// from 1 in score order. The part list, not the order of the parts in the file, gives that order.
#include "score/document_build.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <set>
#include <utility>

#include "model/limits.h"
#include "score/model_terms.h"
#include "score/named_files.h"

namespace testbed {

namespace {

// Counted in int: a 16-bit counter would wrap before it passed the last of 32767 staves.
std::vector<IUEntry> EveryStaff(int count) {
    std::vector<IUEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int s = 1; s <= count; ++s) entries.push_back(StaffEntry(static_cast<int16_t>(s)));
    return entries;
}

void BuildLayout(int16_t measures, int16_t staves, const std::set<int>& systemBreaks, const std::set<int>& pageBreaks,
                 int systemMeasures, Document* doc) {
    std::set<int> systemStarts = {1}, pageStarts = {1};
    for (int m : systemBreaks)
        if (m <= measures) systemStarts.insert(m);
    for (int m : pageBreaks)
        if (m <= measures) systemStarts.insert(m), pageStarts.insert(m);
    if (systemStarts.size() == 1 && systemMeasures > 0)
        for (int m = 1; m <= measures; m += systemMeasures) systemStarts.insert(m);
    std::vector<int> starts(systemStarts.begin(), systemStarts.end());
    // Every system holds every staff, so all share one list: the layout grows with the staves
    // plus the systems, not with their product.
    doc->iuLists[kFirstSystemIUList] = EveryStaff(staves);
    for (size_t k = 0; k < starts.size(); ++k) {
        int last = k + 1 < starts.size() ? starts[k + 1] - 1 : measures;
        doc->systems.push_back(
            StaffSystem{kFirstSystemIUList, static_cast<int16_t>(starts[k]), static_cast<int16_t>(last)});
    }
    std::vector<int16_t> firstSystems;
    for (size_t k = 0; k < starts.size(); ++k)
        if (pageStarts.count(starts[k])) firstSystems.push_back(static_cast<int16_t>(k + 1));
    for (size_t p = 0; p < firstSystems.size(); ++p) {
        int16_t last = p + 1 < firstSystems.size() ? static_cast<int16_t>(firstSystems[p + 1] - 1)
                                                   : static_cast<int16_t>(starts.size());
        doc->pages.push_back(Page{firstSystems[p], last});
    }
}

// Groups from the part list: a start opens the group of its number, the stop of that number
// closes it; parts listed in between are its parts. By their starts, in part-list order.
struct GroupSpan {
    size_t mark;         // its start, in score.groupMarks
    size_t first, end;   // its parts [first, end), in part-list order
};
std::vector<GroupSpan> GroupSpans(const RawScore& score, size_t parts) {
    struct Open {
        size_t mark;       // its start, in score.groupMarks
        size_t firstPart;  // parts listed before it
    };
    std::map<std::wstring, Open> open;
    std::vector<GroupSpan> spans;
    for (size_t i = 0; i < score.groupMarks.size(); ++i) {
        const GroupMark& mark = score.groupMarks[i];
        if (mark.start) {
            open[mark.number] = Open{i, mark.partsBefore};
            continue;
        }
        auto it = open.find(mark.number);
        if (it == open.end()) continue;
        spans.push_back(GroupSpan{it->second.mark, it->second.firstPart, std::min(mark.partsBefore, parts)});
        open.erase(it);
    }
    for (const auto& unclosed : open) spans.push_back(GroupSpan{unclosed.second.mark, unclosed.second.firstPart, parts});
    std::sort(spans.begin(), spans.end(), [](const GroupSpan& a, const GroupSpan& b) { return a.mark < b.mark; });
    return spans;
}

void BuildGroups(const RawScore& score, const std::vector<size_t>& listOrder,
                 const std::vector<int16_t>& firstStaffOfPart, const std::vector<int16_t>& lastStaffOfPart,
                 Document* doc) {
    int16_t number = 0;  // the handler lets no more than kMostGroups start
    for (const GroupSpan& span : GroupSpans(score, listOrder.size())) {
        if (span.first >= span.end) continue;  // a group of no parts has no staves to name
        ++number;
        GroupRecord record = {};
        record.firstStaff = firstStaffOfPart[span.first];
        record.lastStaff = lastStaffOfPart[span.end - 1];
        doc->groups[std::make_pair(static_cast<int16_t>(0), number)] = record;
        const std::wstring& name = score.groupMarks[span.mark].name;
        if (!name.empty()) doc->groupNames[number] = Narrow(name);
    }
}

// A name of numbers alone ("1 2", "3", "II") counts the players of an instrument its group names.
bool NamesAnInstrument(const std::wstring& name) {
    for (wchar_t c : name)
        if (!iswdigit(c) && !iswspace(c) && !iswpunct(c) && c != L'I' && c != L'V' && c != L'X') return true;
    return false;
}

// Each part as a listener tells it from the others, in score order: its name, after the name of
// the innermost group that names its instrument where its own only counts ("Horns in F 1 2"), or
// its id; as long as a legend has room for.
std::vector<std::string> InstrumentNames(const RawScore& score, const std::vector<size_t>& order) {
    std::vector<GroupSpan> spans = GroupSpans(score, order.size());
    std::vector<std::string> names;
    for (size_t k = 0; k < order.size(); ++k) {
        std::wstring name = score.parts[order[k]].name;
        const GroupSpan* inner = nullptr;
        for (const GroupSpan& span : spans)
            if (span.first <= k && k < span.end && NamesAnInstrument(score.groupMarks[span.mark].name) &&
                (!inner || span.end - span.first <= inner->end - inner->first))
                inner = &span;
        if (!NamesAnInstrument(name) && inner) name = score.groupMarks[inner->mark].name + (name.empty() ? std::wstring() : L" " + name);
        if (name.empty()) name = score.parts[order[k]].id;
        if (name.size() > kLongestInstrumentName) name = name.substr(0, kLongestInstrumentName - 1) + L"\u2026";
        names.push_back(Utf8FromWide(name));
    }
    return names;
}

// Score order is the part list's; parts the list forgot follow in file order.
std::vector<size_t> ScoreOrder(const RawScore& score) {
    std::vector<size_t> order;
    for (size_t i = 0; i < score.parts.size(); ++i)
        if (score.parts[i].listed) order.push_back(i);
    for (size_t i = 0; i < score.parts.size(); ++i)
        if (!score.parts[i].listed) order.push_back(i);
    return order;
}

// The measures of the longest part; false with the reason when the parts hold no staves or
// measures the model can number.
bool CountMeasures(const RawScore& score, const std::vector<size_t>& order, int16_t* measures, std::string* error) {
    if (order.empty()) {
        *error = "not a MusicXML file (no parts)";
        return false;
    }
    long long staffCount = 0;
    size_t measureCount = 0;
    for (size_t p : order) {
        staffCount += score.parts[p].staves;
        measureCount = std::max(measureCount, score.parts[p].measureStart.size());
    }
    if (staffCount > kMostStaves) {
        *error = std::to_string(staffCount) + " staves, more than the document model's " + std::to_string(kMostStaves);
        return false;
    }
    if (measureCount == 0) {
        *error = "the score has no measures";
        return false;
    }
    *measures = static_cast<int16_t>(measureCount);
    return true;
}

// Each part's staves in score order, named after it; the first and last staff of each.
void BuildStaves(const RawScore& score, const std::vector<size_t>& order, Document* built,
                 std::vector<int16_t>* firstStaff, std::vector<int16_t>* lastStaff) {
    for (size_t p : order) {
        const RawPart& part = score.parts[p];
        std::wstring name = part.name.empty() ? part.id : part.name;
        firstStaff->push_back(static_cast<int16_t>(built->staves.size() + 1));
        for (int s = 1; s <= part.staves; ++s) {
            std::wstring staffName = part.staves == 1 ? name : name + L" (" + std::to_wstring(s) + L")";
            built->staves.push_back(
                Staff{static_cast<int16_t>(built->staves.size() + 1), Narrow(staffName), Utf8FromWide(staffName)});
        }
        lastStaff->push_back(static_cast<int16_t>(built->staves.size()));
    }
    built->iuLists[kScoreIUList] = EveryStaff(static_cast<int16_t>(built->staves.size()));
}

// Voices become layers per staff in the order they first turn up there; the fifth and later
// share the last layer. The layer of each note, by part in score order, and the music they make.
std::vector<std::vector<int>> BuildLayers(const RawScore& score, const std::vector<size_t>& order,
                                          const std::vector<int16_t>& firstStaff, Document* built) {
    std::vector<std::vector<int>> layerOfNote(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const RawPart& part = score.parts[order[k]];
        std::vector<std::map<std::wstring, int>> layers(static_cast<size_t>(part.staves));
        for (const RawNote& note : part.notes) {
            int staff = std::min(note.partStaff, part.staves);
            std::map<std::wstring, int>& map = layers[staff - 1];
            auto it = map.find(note.voice);
            int layer = it != map.end() ? it->second : std::min(static_cast<int>(map.size()), 3);
            if (it == map.end()) map[note.voice] = layer;
            layerOfNote[k].push_back(layer);
            if (!note.rest)
                built->music.insert(std::make_tuple(static_cast<int16_t>(firstStaff[k] + staff - 1),
                                                    static_cast<int16_t>(note.measure), layer));
        }
    }
    return layerOfNote;
}

// Work and movement, as a title page names the piece.
std::wstring Title(const RawScore& score) {
    std::wstring title = score.workTitle;
    if (!score.movementTitle.empty() && score.movementTitle != title)
        title = title.empty() ? score.movementTitle : title + L": " + score.movementTitle;
    return title;
}

}  // namespace

bool BuildDocument(RawScore score, const ImportOptions& options, Document* doc, ImportedNotes* notes,
                   std::string* error) {
    std::vector<size_t> order = ScoreOrder(score);
    int16_t measures = 0;
    if (!CountMeasures(score, order, &measures, error)) return false;
    Document built;
    built.measureCount = measures;
    std::vector<int16_t> firstStaff, lastStaff;
    BuildStaves(score, order, &built, &firstStaff, &lastStaff);
    std::vector<std::vector<int>> layerOfNote = BuildLayers(score, order, firstStaff, &built);
    built.title = Utf8FromWide(Title(score));
    BuildGroups(score, order, firstStaff, lastStaff, &built);
    BuildLayout(measures, static_cast<int16_t>(built.staves.size()), score.systemBreaks, score.pageBreaks,
                options.systemMeasures, &built);
    if (notes) {
        notes->score = std::move(score);
        notes->order = std::move(order);
        notes->firstStaff = std::move(firstStaff);
        notes->layerOfNote = std::move(layerOfNote);
        notes->instruments = InstrumentNames(notes->score, notes->order);
        notes->measures = measures;
    }
    *doc = std::move(built);
    return true;
}

}  // namespace testbed
