// A score's layout handed to the reader inside its tags. An exporter indents every element on a
// line of its own, and the reader under Wine keeps every piece of text it reads, each in a string
// of its own, until the walk ends: the indentation alone took it more than twice the file. So the
// whitespace between one tag and the next is moved into the next, after its name: "</pitch>\n\t\t
// <step>" goes on as "</pitch><step\n\t\t>", the same elements, text and line ends, each element
// ending on its line. The text of an element whose text is never read ("<stem>up</stem>") goes as
// its line ends alone, when it is plain text that cannot be wrong. Where the reader finds a fault
// it says where as it counts, and a tag's start may have moved up a line: the walk reads the file
// as written then. Line ends are made LF on the way, as XML has every reader do first. Internal to
// the score room.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "score/xml_walk.h"

namespace testbed {

class LayoutMover {
public:
    // `reader` tells which elements' text is read; the text of any other, when it is plain text
    // that cannot be wrong, goes as its line ends alone. Null: every element's is read.
    LayoutMover(const uint8_t* bytes, size_t size, const XmlHandler* reader) : in_(bytes), size_(size), reader_(reader) {}

    // The next bytes of the document as the reader takes it, at most `room`; 0 at its end.
    size_t Fill(uint8_t* out, size_t room);

private:
    enum class State : uint8_t { kText, kStartTag, kEndTag, kQuoted, kComment, kCData, kInstruction, kDeclaration };

    // Bytes handed on as they are, CR and CR-LF as LF, from `from` up to `to`; *taken of the file's.
    size_t Copy(size_t from, size_t to, uint8_t* out, size_t room, size_t* taken);
    bool At(size_t i, const char* text) const;
    void Open();
    size_t Text(uint8_t* out, size_t room);
    size_t Gap(uint8_t* out, size_t room);
    bool Unread(uint8_t* out, size_t room, size_t* handed);
    size_t Markup(uint8_t* out, size_t room);
    size_t Segment();
    size_t Closing(const char* close);
    void Change();
    bool MovingRun() const { return runFrom_ < runTo_ && !inName_; }
    // Scans go no further than what one Fill can hand on, so that small reads stay cheap.
    void Limit(size_t room) { limit_ = room < size_ - at_ ? at_ + room : size_; }

    const uint8_t* in_;
    size_t size_;
    const XmlHandler* reader_;
    size_t at_ = 0;                     // the next byte of the file to hand on
    size_t limit_ = 0;                  // how far the piece being scanned may reach
    State state_ = State::kText;
    State back_ = State::kText;         // what a comment or instruction returns to: a DOCTYPE's
    size_t openEnd_ = 0;                // past the "<", "</", "<!--", ... of the markup being read
    size_t next_ = 0;                   // the end of a piece whose last byte changes the state
    uint8_t quote_ = 0;                 // of the attribute value or literal being read
    int depth_ = 0;                     // of the brackets of a DOCTYPE's internal subset
    bool afterTag_ = false;             // the last byte handed on ended a start, end or empty tag
    bool leafOpen_ = false;             // and it was a start tag: whitespace before its end tag is its text
    bool textRead_ = true;              // of that start tag's element
    size_t runFrom_ = 0, runTo_ = 0;    // moved whitespace still to hand on, once the tag's name is
    bool inName_ = false;               // that name is being handed on
};

}  // namespace testbed
