// A scan of the markup alone: tags and their attribute names, end tags, processing instructions,
// references, and the declarations of the DOCTYPE. Text, comments, CDATA and most literals pass
// by unread; what is malformed is the reader's to report.
#include "score/xml_names.h"

#include <string.h>

#include "model/limits.h"

namespace testbed {

namespace {

// Which ASCII units end a name; every other unit may be in one.
struct NameEnds {
    bool ends[128] = {};
    NameEnds() {
        for (const char* c = "<>/=?\"'[]()|,*+%&;!# \t\r\n"; *c; ++c) ends[static_cast<unsigned char>(*c)] = true;
        ends[0] = true;
    }
};
const NameEnds kNameEnds;

bool NameUnit(unsigned c) { return c >= 128 || !kNameEnds.ends[c]; }

class NameScan {
public:
    NameScan(const std::vector<uint8_t>& bytes, XmlUnits units)
        : doc_{bytes.data(), bytes.size() / (units == XmlUnits::Bytes ? 1 : 2), units} {}

    bool Scan(std::string* error);

private:
    // Past the name at i, or kNowhere with *error set when it is too long.
    size_t Name(size_t i, std::string* error) const {
        size_t end = i;
        while (end < doc_.count && NameUnit(doc_.At(end))) ++end;
        if (end - i > kMostNameLength) return Fail(i, "a name", kMostNameLength, error);
        return end;
    }
    // Past the literal at i, which may be at most `most` long; kNowhere when it is longer.
    size_t Literal(size_t i, size_t most, std::string* error) const {
        unsigned quote = doc_.At(i);
        size_t end = i + 1;
        while (end < doc_.count && doc_.At(end) != quote) ++end;
        if (end - i - 1 > most) return Fail(i, "a literal", most, error);
        return end + 1;
    }
    size_t Fail(size_t at, const char* what, size_t most, std::string* error) const {
        *error = std::string("has ") + what + " of more than " + std::to_string(most) + " characters at line " +
                 std::to_string(Line(at)) + ", which would crash the XML reader";
        return UnitRun::kNowhere;
    }
    // Past a limit of the import's own, which the reader under Wine keeps badly or not at all.
    size_t Beyond(size_t at, const std::string& what, std::string* error) const {
        *error = "has " + what + " at line " + std::to_string(Line(at)) + ", the most the import reads";
        return UnitRun::kNowhere;
    }
    size_t TooLong(size_t at, const char* what, std::string* error) const {
        return Beyond(at, std::string(what) + " of more than " + std::to_string(kMostMarkupText) + " characters", error);
    }
    // Past the `close` of a comment, CDATA section or processing instruction begun at `at`, whose
    // text starts at `from`; kNowhere when it is longer than the import reads. One that the file
    // never closes is the reader's to report.
    size_t Piece(size_t at, size_t from, const char* close, const char* what, std::string* error) const {
        size_t end = doc_.After(from, close);
        size_t last = end == UnitRun::kNowhere ? doc_.count : end - strlen(close);
        if (last > from && last - from > kMostMarkupText) return TooLong(at, what, error);
        return end;
    }
    size_t Line(size_t at) const {
        size_t line = 1;
        for (size_t i = 0; i < at; ++i) line += doc_.At(i) == '\n';
        return line;
    }
    size_t NextMarkup(size_t i) const;
    size_t Tag(size_t i, std::string* error) const;
    size_t Doctype(size_t i, std::string* error) const;
    size_t Reference(size_t i, std::string* error) const { return Name(i + 1, error); }

    UnitRun doc_;
};

// The next '<' or '&' from i; text is most of a score, so bytes are run through directly.
size_t NameScan::NextMarkup(size_t i) const {
    if (doc_.units == XmlUnits::Bytes) {
        const uint8_t *p = doc_.data + i, *end = doc_.data + doc_.count;
        while (p < end && *p != '<' && *p != '&') ++p;
        return static_cast<size_t>(p - doc_.data);
    }
    while (i < doc_.count && doc_.At(i) != '<' && doc_.At(i) != '&') ++i;
    return i;
}

bool NameScan::Scan(std::string* error) {
    size_t i = 0;
    while (i != UnitRun::kNowhere && (i = NextMarkup(i)) < doc_.count) {
        unsigned c = doc_.At(i);
        if (c == '&') {
            i = Reference(i, error);
        } else if (doc_.StartsWith(i, "<!--")) {
            i = Piece(i, i + 4, "-->", "a comment", error);
        } else if (doc_.StartsWith(i, "<![CDATA[")) {
            i = Piece(i, i + 9, "]]>", "a CDATA section", error);
        } else if (doc_.StartsWith(i, "<?")) {
            // The declaration's own literals, its version and encoding, are quoted when wrong.
            bool declaration = doc_.StartsWith(i, "<?xml") && IsXmlSpace(doc_.At(i + 5));
            size_t end = Name(i + 2, error);
            while (declaration && end != UnitRun::kNowhere && end < doc_.count && !doc_.StartsWith(end, "?>"))
                end = doc_.At(end) == '"' || doc_.At(end) == '\'' ? Literal(end, kMostQuotedLiteral, error) : end + 1;
            i = end == UnitRun::kNowhere ? end : Piece(i, end, "?>", "a processing instruction", error);
        } else if (doc_.StartsWith(i, "<!DOCTYPE")) {
            // The reader under Wine takes in the whole internal subset before it reads any of it.
            size_t start = i;
            i = Doctype(i + 9, error);
            if (i != UnitRun::kNowhere && i - start > kMostMarkupText) i = TooLong(start, "a DOCTYPE", error);
        } else if (doc_.StartsWith(i, "</")) {
            i = Name(i + 2, error);
        } else {
            i = Tag(i + 1, error);
        }
    }
    return error->empty();
}

// From the element's name to the end of its start tag.
size_t NameScan::Tag(size_t i, std::string* error) const {
    size_t tag = i, count = 0;
    i = Name(i, error);
    while (i != UnitRun::kNowhere && i < doc_.count && doc_.At(i) != '>' && doc_.At(i) != '<') {
        unsigned c = doc_.At(i);
        if (!NameUnit(c)) {
            ++i;
            continue;
        }
        // An attribute: its name, and its value, which is quoted only when it declares a namespace.
        bool xmlns = doc_.StartsWith(i, "xmlns");
        // The reader under Wine takes time growing with the square of an element's attributes.
        if (++count > kMostAttributes)
            return Beyond(tag, "an element with more than " + std::to_string(kMostAttributes) + " attributes", error);
        i = Name(i, error);
        while (i != UnitRun::kNowhere && (IsXmlSpace(doc_.At(i)) || doc_.At(i) == '=')) ++i;
        if (i == UnitRun::kNowhere || (doc_.At(i) != '"' && doc_.At(i) != '\'')) continue;
        unsigned quote = doc_.At(i);
        size_t end = i + 1;
        while (end != UnitRun::kNowhere && end < doc_.count && doc_.At(end) != quote)
            end = doc_.At(end) == '&' ? Reference(end, error) : end + 1;
        if (end == UnitRun::kNowhere) return end;
        if (xmlns && end - i - 1 > kMostQuotedLiteral) return Fail(i, "a literal", kMostQuotedLiteral, error);
        if (end - i - 1 > kMostMarkupText) return TooLong(i, "an attribute value", error);
        i = end + 1;
    }
    // The reader under Wine takes in a whole start tag before it reads any of it.
    if (i != UnitRun::kNowhere && i - tag + 2 > kMostMarkupText) return TooLong(tag - 1, "a start tag", error);
    return i;
}

// The DOCTYPE's names and the literals of its entity and notation declarations, which the reader
// quotes as URIs; entity values and the DOCTYPE's own identifiers it never quotes.
size_t NameScan::Doctype(size_t i, std::string* error) const {
    bool subset = false, entity = false, external = false;
    while (i != UnitRun::kNowhere && i < doc_.count) {
        unsigned c = doc_.At(i);
        if (doc_.StartsWith(i, "<!--")) {
            i = Piece(i, i + 4, "-->", "a comment", error);
        } else if (doc_.StartsWith(i, "<?")) {
            size_t at = i;
            i = Name(i + 2, error);
            if (i != UnitRun::kNowhere) i = Piece(at, i, "?>", "a processing instruction", error);
        } else if (doc_.StartsWith(i, "<!")) {
            entity = doc_.StartsWith(i, "<!ENTITY") || doc_.StartsWith(i, "<!NOTATION");
            external = false;
            i = Name(i + 2, error);
        } else if (c == '"' || c == '\'') {
            i = Literal(i, entity && external ? kMostQuotedLiteral : static_cast<size_t>(-2), error);
        } else if (c == '[' || c == ']') {
            subset = c == '[';
            ++i;
        } else if (c == '>') {
            if (!subset) return i + 1;
            entity = external = false;
            ++i;
        } else if (c == '%') {
            i = Name(i + 1, error);
        } else if (NameUnit(c)) {
            size_t end = Name(i, error);
            if (end != UnitRun::kNowhere && (doc_.StartsWith(i, "SYSTEM") || doc_.StartsWith(i, "PUBLIC")) && end - i == 6)
                external = true;
            i = end;
        } else {
            ++i;
        }
    }
    return i;
}

}  // namespace

bool CheckNameLengths(const std::vector<uint8_t>& bytes, XmlUnits units, std::string* error) {
    std::string reason;
    NameScan scan(bytes, units);
    if (scan.Scan(&reason)) return true;
    *error = reason;
    return false;
}

}  // namespace testbed
