// The mover reads the file once, as the reader asks for it, knowing only what it must: where tags,
// attribute values, comments, CDATA sections, processing instructions and the DOCTYPE begin and
// end. Anything it does not recognise is handed on as it is, for the reader to judge.
#include "score/xml_layout.h"

#include <string.h>

#include "score/xml_units.h"

namespace testbed {

namespace {

// A byte that may begin a name; past ASCII, a UTF-8 character's first byte.
bool NameStart(uint8_t c) { return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; }
bool NameByte(uint8_t c) { return NameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Whitespace of more than this stays text: moved into a tag, it would make the tag longer than the
// reader under Wine takes.
const size_t kMostMoved = 4096;

}  // namespace

bool LayoutMover::At(size_t i, const char* text) const {
    size_t n = strlen(text);
    return i + n <= size_ && memcmp(in_ + i, text, n) == 0;
}

size_t LayoutMover::Copy(size_t from, size_t to, uint8_t* out, size_t room, size_t* taken) {
    size_t n = 0, i = from;
    while (n < room && i < to) {
        const void* cr = memchr(in_ + i, '\r', to - i);
        size_t plain = (cr ? static_cast<size_t>(static_cast<const uint8_t*>(cr) - in_) : to) - i;
        if (plain > room - n) plain = room - n;
        memcpy(out + n, in_ + i, plain);
        n += plain;
        i += plain;
        if (n == room || i == to) break;
        // A CR, or a CR-LF, even when the LF lies just past what was asked for.
        out[n++] = '\n';
        if (++i < size_ && in_[i] == '\n') ++i;
    }
    *taken = i - from;
    return n;
}

// What the '<' at the place begins.
void LayoutMover::Open() {
    static const struct {
        const char* opening;
        State state;
    } kKinds[] = {{"<!--", State::kComment},   {"<![CDATA[", State::kCData}, {"<!", State::kDeclaration},
                  {"<?", State::kInstruction}, {"</", State::kEndTag},       {"<", State::kStartTag}};
    for (const auto& kind : kKinds)
        if (At(at_, kind.opening)) {
            state_ = kind.state;
            openEnd_ = at_ + strlen(kind.opening);
            break;
        }
    back_ = State::kText;
    afterTag_ = false;
    quote_ = 0;
    depth_ = 0;
}

size_t LayoutMover::Text(uint8_t* out, size_t room) {
    if (in_[at_] == '<') {
        Open();
        return 0;
    }
    size_t dropped = 0;
    if (afterTag_ && leafOpen_ && !textRead_ && Unread(out, room, &dropped)) return dropped;
    if (afterTag_ && IsXmlSpace(in_[at_])) return Gap(out, room);
    afterTag_ = false;
    Limit(room);
    const void* open = memchr(in_ + at_, '<', limit_ - at_);
    size_t to = open ? static_cast<size_t>(static_cast<const uint8_t*>(open) - in_) : limit_, taken = 0;
    size_t n = Copy(at_, to, out, room, &taken);
    at_ += taken;
    return n;
}

// The text of an element whose text is not read, up to its end tag, as its line ends alone; false,
// nothing handed on, when it is not such text. Text the reader could find a fault in (a reference,
// a byte beyond ASCII, a control character, "]]>") is the reader's.
bool LayoutMover::Unread(uint8_t* out, size_t room, size_t* handed) {
    size_t end = at_;
    while (end < size_ && end - at_ <= kMostMoved && in_[end] != '<' &&
           ((in_[end] >= 0x20 && in_[end] < 0x7F && in_[end] != '&' && in_[end] != '>') || IsXmlSpace(in_[end])))
        ++end;
    if (!(end < size_ && end - at_ <= kMostMoved && in_[end] == '<' && end + 1 < size_ && in_[end + 1] == '/'))
        return false;
    size_t& n = *handed;
    while (n < room && at_ < end) {
        uint8_t c = in_[at_++];
        if (c == '\r' && at_ < size_ && in_[at_] == '\n') ++at_;
        if (c == '\r' || c == '\n') out[n++] = '\n';
    }
    return true;
}

// Whitespace after a tag: moved into the tag that follows it, else handed on as the text it is.
size_t LayoutMover::Gap(uint8_t* out, size_t room) {
    size_t end = at_;
    while (end < size_ && end - at_ <= kMostMoved && IsXmlSpace(in_[end])) ++end;
    afterTag_ = false;
    bool endTag = end + 1 < size_ && in_[end + 1] == '/';
    size_t name = end + (endTag ? 2 : 1);
    // Before the end tag of the element it follows the start of, it is that element's text.
    if (end - at_ <= kMostMoved && end < size_ && in_[end] == '<' && name < size_ && NameStart(in_[name]) &&
        !(endTag && leafOpen_)) {
        runFrom_ = at_;
        runTo_ = end;
        at_ = end;
        Open();
        inName_ = true;
        return 0;
    }
    size_t taken = 0, n = Copy(at_, end, out, room, &taken);
    at_ += taken;
    return n;
}

// The bytes of the markup being read, up to what changes how the rest is read.
size_t LayoutMover::Markup(uint8_t* out, size_t room) {
    size_t to = openEnd_;
    next_ = static_cast<size_t>(-1);
    Limit(room);
    if (at_ >= openEnd_) to = Segment();
    size_t taken = 0, n = Copy(at_, to, out, room, &taken);
    at_ += taken;
    if (at_ >= to && to == next_) Change();
    return n;
}

// Past the `close` that ends the comment, CDATA section or instruction being read, which may have
// begun before the place when the piece was handed on in parts.
size_t LayoutMover::Closing(const char* close) {
    size_t n = strlen(close), from = at_ >= openEnd_ + n - 1 ? at_ - (n - 1) : openEnd_;
    for (size_t i = from; i < limit_; ++i) {
        const void* first = memchr(in_ + i, close[0], limit_ - i);
        if (!first) break;
        i = static_cast<size_t>(static_cast<const uint8_t*>(first) - in_);
        if (At(i, close)) return next_ = i + n;
    }
    return limit_;
}

// The end of the piece to hand on next; next_ is that end when handing it on changes the state.
size_t LayoutMover::Segment() {
    size_t to = at_;
    switch (state_) {
    case State::kStartTag:
    case State::kEndTag:
        if (inName_) {
            while (to < limit_ && NameByte(in_[to])) ++to;
            if (to == at_) next_ = to;  // the name has ended: the moved whitespace follows
            return to;
        }
        while (to < limit_ && in_[to] != '>' && (state_ == State::kEndTag || (in_[to] != '"' && in_[to] != '\''))) ++to;
        break;
    case State::kQuoted: {
        const void* close = memchr(in_ + at_, quote_, limit_ - at_);
        to = close ? static_cast<size_t>(static_cast<const uint8_t*>(close) - in_) : limit_;
        break;
    }
    case State::kComment:
        return Closing("-->");
    case State::kCData:
        return Closing("]]>");
    case State::kInstruction:
        return Closing("?>");
    case State::kDeclaration:
        if (quote_) {
            const void* close = memchr(in_ + at_, quote_, limit_ - at_);
            to = close ? static_cast<size_t>(static_cast<const uint8_t*>(close) - in_) : limit_;
            break;
        }
        // A comment or an instruction of the internal subset, read as one, back to the DOCTYPE after.
        if (At(at_, "<!--") || At(at_, "<?")) {
            bool comment = At(at_, "<!--");
            state_ = comment ? State::kComment : State::kInstruction;
            openEnd_ = at_ + (comment ? 4 : 2);
            back_ = State::kDeclaration;
            return openEnd_;
        }
        while (to < limit_ && !memchr("\"'[]>", in_[to], 5) && !At(to, "<!--") && !At(to, "<?")) ++to;
        if (to > at_) return to;
        break;
    case State::kText:
        break;
    }
    if (to >= limit_) return limit_;
    next_ = to + 1;
    return to + 1;
}

// The last byte of a piece handed on: a tag ends, a value opens or closes, the markup ends.
void LayoutMover::Change() {
    uint8_t last = in_[next_ - 1];
    switch (state_) {
    case State::kStartTag:
    case State::kEndTag:
        if (inName_) {
            inName_ = false;
        } else if (last == '>') {
            leafOpen_ = state_ == State::kStartTag && next_ >= 2 && in_[next_ - 2] != '/';
            state_ = State::kText;
            afterTag_ = true;
            size_t name = openEnd_;
            while (leafOpen_ && name < next_ && NameByte(in_[name])) ++name;
            textRead_ = !leafOpen_ || !reader_ || reader_->ReadsText(in_ + openEnd_, name - openEnd_);
        } else {
            quote_ = last;
            state_ = State::kQuoted;
        }
        return;
    case State::kQuoted:
        state_ = State::kStartTag;
        return;
    case State::kDeclaration:
        if (quote_) quote_ = 0;
        else if (last == '"' || last == '\'') quote_ = last;
        else if (last == '[') ++depth_;
        else if (last == ']') --depth_;
        else if (last == '>' && depth_ <= 0) state_ = State::kText;
        return;
    default:  // a comment, CDATA section or instruction has ended
        state_ = back_;
        back_ = State::kText;
        return;
    }
}

size_t LayoutMover::Fill(uint8_t* out, size_t room) {
    size_t n = 0;
    while (n < room) {
        if (inName_ && at_ >= size_) inName_ = false;
        if (MovingRun()) {
            size_t taken = 0;
            n += Copy(runFrom_, runTo_, out + n, room - n, &taken);
            runFrom_ += taken;
        } else if (at_ >= size_) {
            break;
        } else {
            n += state_ == State::kText ? Text(out + n, room - n) : Markup(out + n, room - n);
        }
    }
    return n;
}

}  // namespace testbed
