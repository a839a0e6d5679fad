// The importer's only view of XML: a document as a stream of start, text and end events, so that
// the handlers never see which reader the system provides. Internal to the score room.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace testbed {

struct Attribute {
    std::wstring name;
    std::wstring value;
};

class XmlHandler {
public:
    virtual ~XmlHandler() {}
    virtual void Start(const std::wstring& name, const std::vector<Attribute>& attributes) = 0;
    virtual void End(const std::wstring& name, const std::wstring& text) = 0;
    // Set by a handler that has seen enough or found the content wrong; the walk stops.
    bool stop = false;
    std::string failure;
};

const std::wstring* Find(const std::vector<Attribute>& attributes, const wchar_t* name);
bool IsYes(const std::vector<Attribute>& attributes, const wchar_t* name);

// A score in one of the common 8-bit encodings becomes UTF-8, its declaration along with it, as
// not every reader knows those encodings; anything else is left as it is.
void ConvertEightBitToUtf8(std::vector<uint8_t>* bytes);

// Walks the document; false with a reason when it is not well-formed, ends early, or the handler
// stopped with a failure.
bool WalkXml(const std::vector<uint8_t>& bytes, XmlHandler* handler, std::string* error);

}  // namespace testbed
