// The importer's only view of XML: a document as a stream of start, text and end events, so that
// the handlers never see which reader the system provides. Internal to the score room.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace testbed {

struct Attribute {
    std::wstring name;
    std::wstring value;
};

// An element's name as a handler compares it with the names it knows: by length first, which
// settles most comparisons of a walk.
class ElementName : public std::wstring {};

template <size_t N>
bool operator==(const ElementName& name, const wchar_t (&known)[N]) {
    return name.size() == N - 1 && std::char_traits<wchar_t>::compare(name.data(), known, N - 1) == 0;
}
template <size_t N>
bool operator!=(const ElementName& name, const wchar_t (&known)[N]) {
    return !(name == known);
}

class XmlHandler {
public:
    virtual ~XmlHandler() {}
    virtual void Start(const ElementName& name, const std::vector<Attribute>& attributes) = 0;
    // `text` is the element's own text when it holds no elements, and empty when it does.
    virtual void End(const ElementName& name, const std::wstring& text) = 0;
    // Whether the text of an element of this name, as the file's bytes spell it, is read at all: the
    // walk may leave out the text of one whose is not, and End then has none.
    virtual bool ReadsText(const uint8_t*, size_t) const { return true; }
    // Set by a handler that has seen enough or found the content wrong; the walk stops.
    bool stop = false;
    std::string failure;
    bool failureAtLine = false;  // the walk adds the line it stopped at to the failure, " (line L)"
};

// Reads nothing: a walk of the reader alone.
class NoHandler : public XmlHandler {
public:
    void Start(const ElementName&, const std::vector<Attribute>&) override {}
    void End(const ElementName&, const std::wstring&) override {}
    bool ReadsText(const uint8_t*, size_t) const override { return false; }
};

// The names of the open elements, as a handler keeps them: each depth keeps its string from one
// element to the next, so that a long walk seldom allocates.
class NameStack {
public:
    void push_back(const std::wstring& name) {
        if (depth_ == names_.size()) names_.emplace_back();
        names_[depth_++].assign(name);
    }
    void pop_back() { --depth_; }
    const ElementName& back() const { return names_[depth_ - 1]; }
    const ElementName& operator[](size_t i) const { return names_[i]; }
    size_t size() const { return depth_; }
    bool empty() const { return depth_ == 0; }
    std::vector<ElementName>::const_iterator begin() const { return names_.begin(); }
    std::vector<ElementName>::const_iterator end() const { return names_.begin() + static_cast<ptrdiff_t>(depth_); }

private:
    std::vector<ElementName> names_;
    size_t depth_ = 0;
};

const std::wstring* Find(const std::vector<Attribute>& attributes, const wchar_t* name);
bool IsYes(const std::vector<Attribute>& attributes, const wchar_t* name);

// Walks the document; false with a one-line reason when it is not well-formed, ends early, is in
// an encoding the reader does not read, goes beyond the reading limits of model/limits.h, or the
// handler stopped with a failure.
bool WalkXml(const std::vector<uint8_t>& bytes, XmlHandler* handler, std::string* error);

}  // namespace testbed
