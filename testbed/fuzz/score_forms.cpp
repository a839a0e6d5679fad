// The timewise form is made by cutting the text, not by reading it: measures never nest, and a
// part holds nothing but its measures.
#include "fuzz/score_forms.h"

#include <vector>

namespace testbed {

namespace {

// The search resumes after the inserted text, so a replacement that itself holds `from` is not
// replaced again. `from` must not be empty, since an empty string matches everywhere and the loop
// would not end.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The first start tag `<name` at or after `from`, not one of a longer name.
size_t FindTag(const std::string& xml, const std::string& name, size_t from) {
    for (size_t at = xml.find("<" + name, from); at != std::string::npos; at = xml.find("<" + name, at + 1)) {
        // The character after the name decides the match: looking for "part", `<part-list>` is
        // passed over because '-' follows, while `<part id="P1">` is taken. A tag cut off at the
        // end of the text reads as '\0' and is no match.
        char after = at + 1 + name.size() < xml.size() ? xml[at + 1 + name.size()] : '\0';
        if (after == ' ' || after == '>' || after == '/' || after == '\n' || after == '\t' || after == '\r') return at;
    }
    return std::string::npos;
}

}  // namespace

std::string Timewise(const std::string& partwise) {
    struct Measure {
        std::string tag, inside;
    };
    struct Part {
        std::string tag;
        std::vector<Measure> measures;
    };
    std::vector<Part> parts;
    size_t first = FindTag(partwise, "part", partwise.find("</part-list>"));
    for (size_t at = first; at != std::string::npos;) {
        size_t tagEnd = partwise.find('>', at), close = partwise.find("</part>", tagEnd);
        Part part{partwise.substr(at, tagEnd + 1 - at), {}};
        // A missing next measure gives npos, which is never below `close`, so the same test ends
        // the loop at the part's end and at the text's end.
        for (size_t m = FindTag(partwise, "measure", tagEnd); m < close; m = FindTag(partwise, "measure", m)) {
            size_t end = partwise.find('>', m);
            if (end == std::string::npos) break;
            bool empty = partwise[end - 1] == '/';
            // An empty measure becomes an open tag, because its content and end tag are written
            // separately below: `<measure number="3"/>` is cut before the slash and stored as
            // `<measure number="3">`.
            std::string tag = partwise.substr(m, end + (empty ? -1 : 0) - m) + ">";
            size_t closed = empty ? end + 1 : partwise.find("</measure>", end);
            if (closed == std::string::npos) break;
            part.measures.push_back({tag, empty ? "" : partwise.substr(end + 1, closed - end - 1)});
            // 10 is the length of `</measure>`.
            m = empty ? closed : closed + 10;
        }
        parts.push_back(part);
        at = FindTag(partwise, "part", close);
    }
    std::string out = Replaced(partwise.substr(0, first), "score-partwise", "score-timewise");
    for (size_t k = 0;; ++k) {
        std::string measure;
        for (const Part& part : parts) {
            // Parts may differ in length. With three measures in one part and two in another, the
            // third measure holds only the first part, and the round after it finds none and ends
            // the loop.
            if (k >= part.measures.size()) continue;
            if (measure.empty()) measure = part.measures[k].tag;
            measure += part.tag + part.measures[k].inside + "</part>";
        }
        if (measure.empty()) break;
        out += measure + "</measure>\n";
    }
    return out + "</score-timewise>\n";
}

}  // namespace testbed
