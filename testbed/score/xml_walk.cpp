// XmlLite behind the event stream of xml_walk.h: the reader's quirks under Wine (8-bit
// encodings, a reader that stops advancing) are kept here, so that no handler has to know them.
#include "score/xml_walk.h"

#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <algorithm>

namespace testbed {

namespace {

// Declared here rather than taken from a uuid library, which not every toolchain has for XmlLite.
const GUID kIXmlReaderId = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

template <typename T>
struct Releaser {
    T* p = nullptr;
    ~Releaser() {
        if (p) p->Release();
    }
};

bool LooksLikeXml(const std::vector<uint8_t>& bytes) {
    size_t i = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
        return true;  // UTF-16 with its mark
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    return i < bytes.size() && bytes[i] == '<';
}

// Wine's XmlLite knows only the Unicode encodings, where Windows' own reads the common 8-bit
// ones too; so an 8-bit score is turned into UTF-8, its declaration along with it.
struct EightBitEncoding {
    const char* name;
    UINT codePage;
};
const EightBitEncoding kEightBitEncodings[] = {
    {"iso-8859-1", 28591}, {"latin1", 28591},       {"iso-8859-2", 28592},   {"iso-8859-15", 28605},
    {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252},
};

}  // namespace

const std::wstring* Find(const std::vector<Attribute>& attributes, const wchar_t* name) {
    for (const Attribute& a : attributes)
        if (a.name == name) return &a.value;
    return nullptr;
}

bool IsYes(const std::vector<Attribute>& attributes, const wchar_t* name) {
    const std::wstring* value = Find(attributes, name);
    return value && *value == L"yes";
}

void ConvertEightBitToUtf8(std::vector<uint8_t>* bytes) {
    const size_t look = std::min<size_t>(bytes->size(), 256);
    std::string head(bytes->begin(), bytes->begin() + look);
    if (head.compare(0, 5, "<?xml") != 0) return;
    size_t close = head.find("?>");
    size_t key = head.find("encoding");
    if (close == std::string::npos || key == std::string::npos || key > close) return;
    size_t quote = head.find_first_of("\"'", key);
    if (quote == std::string::npos || quote > close) return;
    size_t endQuote = head.find(head[quote], quote + 1);
    if (endQuote == std::string::npos || endQuote > close) return;
    std::string name = head.substr(quote + 1, endQuote - quote - 1);
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(tolower(c)); });
    UINT codePage = 0;
    for (const EightBitEncoding& e : kEightBitEncodings)
        if (name == e.name) codePage = e.codePage;
    if (codePage == 0) return;
    const char* text = reinterpret_cast<const char*>(bytes->data());
    int length = static_cast<int>(bytes->size());
    int wide = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (wide <= 0) return;
    std::wstring unicode(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(codePage, 0, text, length, &unicode[0], wide);
    int size = WideCharToMultiByte(CP_UTF8, 0, unicode.c_str(), wide, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, unicode.c_str(), wide, &utf8[0], size, nullptr, nullptr);
    // The declaration is plain ASCII, so its offsets are the same in the converted text.
    utf8.replace(quote + 1, endQuote - quote - 1, "UTF-8");
    bytes->assign(utf8.begin(), utf8.end());
}

bool WalkXml(const std::vector<uint8_t>& bytes, XmlHandler* handler, std::string* error) {
    if (!LooksLikeXml(bytes)) {
        *error = bytes.empty() ? "is empty" : "not an XML file";
        return false;
    }
    if (bytes.size() > 0xFFFFFFFFu) {
        *error = "is too large";
        return false;
    }
    Releaser<IStream> stream;
    stream.p = SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size()));
    Releaser<IXmlReader> reader;
    if (!stream.p || FAILED(CreateXmlReader(kIXmlReaderId, reinterpret_cast<void**>(&reader.p), nullptr))) {
        *error = "the XML reader cannot start";
        return false;
    }
    // MusicXML files name their DTD; it is never fetched, only allowed.
    reader.p->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Parse);
    if (FAILED(reader.p->SetInput(stream.p))) {
        *error = "the XML reader cannot start";
        return false;
    }

    std::vector<std::wstring> open;  // names of the open elements
    std::vector<std::wstring> texts; // their text so far
    std::vector<Attribute> attributes;
    bool rootClosed = false;
    // Wine's reader, at an end of input inside an element, hands out the last node again and
    // again; a node that comes back at the same place, or more nodes than bytes, ends the walk.
    UINT lastLine = 0, lastColumn = 0;
    XmlNodeType lastType = XmlNodeType_None;
    int repeats = 0;
    size_t reads = 0;
    bool stuck = false;
    XmlNodeType type;
    HRESULT hr;
    while (!handler->stop && (hr = reader.p->Read(&type)) == S_OK) {
        const WCHAR* value = nullptr;
        UINT length = 0;
        UINT line = 0, column = 0;
        reader.p->GetLineNumber(&line);
        reader.p->GetLinePosition(&column);
        repeats = type == lastType && line == lastLine && column == lastColumn ? repeats + 1 : 0;
        lastType = type;
        lastLine = line;
        lastColumn = column;
        if (repeats >= 2 || ++reads > bytes.size() + 64) {
            stuck = true;
            break;
        }
        switch (type) {
        case XmlNodeType_Element: {
            if (rootClosed) break;  // the reader reports a second root itself
            const WCHAR* name = nullptr;
            reader.p->GetLocalName(&name, &length);
            std::wstring elementName(name, length);
            bool empty = reader.p->IsEmptyElement() != FALSE;
            attributes.clear();
            for (HRESULT a = reader.p->MoveToFirstAttribute(); a == S_OK; a = reader.p->MoveToNextAttribute()) {
                Attribute attribute;
                reader.p->GetLocalName(&name, &length);
                attribute.name.assign(name, length);
                reader.p->GetValue(&value, &length);
                attribute.value.assign(value, length);
                attributes.push_back(attribute);
            }
            reader.p->MoveToElement();
            open.push_back(elementName);
            texts.push_back(std::wstring());
            handler->Start(elementName, attributes);
            if (empty && !handler->stop) {
                handler->End(elementName, std::wstring());
                open.pop_back();
                texts.pop_back();
                rootClosed = open.empty();
            }
            break;
        }
        case XmlNodeType_EndElement:
            if (open.empty()) break;
            handler->End(open.back(), texts.back());
            open.pop_back();
            texts.pop_back();
            rootClosed = open.empty();
            break;
        case XmlNodeType_Text:
        case XmlNodeType_CDATA:  // whitespace between elements is no value of the score's
            if (open.empty()) break;
            reader.p->GetValue(&value, &length);
            texts.back().append(value, length);
            break;
        default:
            break;
        }
    }
    if (handler->stop) {
        if (handler->failure.empty()) return true;
        *error = handler->failure;
        return false;
    }
    if (stuck) {
        *error = open.empty() ? "not well-formed XML (the reader stopped advancing)"
                              : "truncated (the XML ends inside an element)";
        return false;
    }
    if (FAILED(hr)) {
        UINT line = 0, column = 0;
        reader.p->GetLineNumber(&line);
        reader.p->GetLinePosition(&column);
        if (hr == static_cast<HRESULT>(WC_E_ENCNAME) || hr == static_cast<HRESULT>(MX_E_ENCODING)) {
            *error = "written in a character encoding the XML reader does not know";
        } else if (hr == static_cast<HRESULT>(MX_E_INPUTEND) || (!open.empty() && line >= 1 && bytes.size() > 0 &&
                                    static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1 <= line)) {
            *error = "truncated (the XML ends inside an element)";
        } else {
            char text[96];
            wsprintfA(text, "not well-formed XML at line %u, column %u (0x%08lX)", line, column,
                      static_cast<unsigned long>(hr));
            *error = text;
        }
        return false;
    }
    if (!rootClosed) {
        *error = open.empty() ? "not an XML file (no root element)" : "truncated (the XML ends inside an element)";
        return false;
    }
    return true;
}

}  // namespace testbed
