// MSXML 6's SAX2 reader behind the event stream of xml_walk.h. What that reader leaves unsaid or
// cannot take under Wine (UTF-32, a NUL, the document's own entities, long names, how deep
// elements nest, whether the input simply ended) is found out here, so that no handler has to
// know it.
#include "score/xml_walk.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <msxml2.h>

#include <string.h>

#include <algorithm>

#include "model/limits.h"
#include "score/model_terms.h"
#include "score/xml_entities.h"
#include "score/xml_layout.h"
#include "score/xml_names.h"
#include "score/xml_units.h"

namespace testbed {

namespace {

// MinGW-w64's msxml2.h declares the interfaces without their ids and names no 6.0 class.
const CLSID kSaxReader60 = {0x88d96a0c, 0xf192, 0x11d4, {0xa6, 0x5f, 0x00, 0x40, 0x96, 0x32, 0x51, 0xe5}};
const IID kISAXXMLReader = {0xa4f96ed0, 0xf829, 0x476e, {0x81, 0xc0, 0xcd, 0xc7, 0xbd, 0x2a, 0x08, 0x02}};
const IID kISAXContentHandler = {0x1545cdfa, 0x9e4e, 0x4497, {0xa8, 0xa4, 0x2b, 0xf7, 0xd0, 0x11, 0x2c, 0x44}};
const IID kISAXErrorHandler = {0xa60511c4, 0xccf5, 0x479e, {0x98, 0xa3, 0xdc, 0x8d, 0xc5, 0x45, 0xb7, 0xd0}};

// The reader's message on one line, without its trailing stop; it may quote the file at length.
std::string OneLine(const wchar_t* message) {
    std::string out;
    for (const wchar_t* c = message; c && *c && out.size() < 200; ++c) {
        bool space = *c == L' ' || *c == L'\t' || *c == L'\r' || *c == L'\n';
        if (space && (out.empty() || out.back() == ' ')) continue;
        out += space ? ' ' : (*c >= 0x20 && *c < 0x7F ? static_cast<char>(*c) : '?');
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    return out;
}

// The document handed to the reader in pieces, the first only the few bytes it tells the encoding
// by: the reader then parses each piece as it comes, and a fault it finds only once asked past
// the last byte is one the end of the file cut short. Line ends are made LF on the way, as XML
// has every reader do first; the reader under Wine takes a CR-LF score a sixth longer. A score in
// an encoding whose markup is ASCII goes with its layout inside its tags (xml_layout.h).
class ByteStream : public ISequentialStream {
public:
    ByteStream(const std::vector<uint8_t>& bytes, XmlUnits units, bool moveLayout, const XmlHandler* reader)
        : bytes_(bytes), width_(units == XmlUnits::Bytes ? 1 : 2), big_(units == XmlUnits::Utf16Big),
          mover_(bytes.data(), bytes.size(), reader), moving_(moveLayout && width_ == 1) {}
    bool ended = false;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        *out = id == IID_IUnknown || id == IID_ISequentialStream ? this : nullptr;
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // Lives on the walk's stack, longer than the reader that holds it.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override {
        size_t room = first_ ? std::min<ULONG>(size, 4) : size;
        first_ = false;
        room -= room % width_;
        uint8_t* out = static_cast<uint8_t*>(buffer);
        size_t n = moving_ ? mover_.Fill(out, room) : 0;
        while (!moving_ && n < room && at_ < bytes_.size()) {
            if (!IsCr(at_)) {
                // Up to the next CR in one copy.
                size_t most = std::min(room - n, bytes_.size() - at_), end = at_ + width_;
                if (width_ == 1) {
                    const void* cr = memchr(bytes_.data() + at_, '\r', most);
                    end = cr ? static_cast<size_t>(static_cast<const uint8_t*>(cr) - bytes_.data()) : at_ + most;
                } else {
                    while (end - at_ < most && !IsCr(end)) end += width_;
                    end = std::min(end, at_ + most);
                }
                memcpy(out + n, bytes_.data() + at_, end - at_);
                n += end - at_;
                at_ = end;
                continue;
            }
            out[n + (big_ ? width_ - 1 : 0)] = '\n';
            if (width_ == 2) out[n + (big_ ? 0 : 1)] = 0;
            n += width_;
            at_ += width_;
            if (IsUnit(at_, '\n')) at_ += width_;
        }
        ended = n == 0;
        if (read) *read = static_cast<ULONG>(n);
        return n > 0 ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }

private:
    bool IsUnit(size_t at, uint8_t ascii) const {
        if (at + width_ > bytes_.size()) return false;
        if (width_ == 1) return bytes_[at] == ascii;
        return big_ ? bytes_[at] == 0 && bytes_[at + 1] == ascii : bytes_[at] == ascii && bytes_[at + 1] == 0;
    }
    bool IsCr(size_t at) const { return IsUnit(at, '\r'); }

    const std::vector<uint8_t>& bytes_;
    size_t width_;         // bytes a unit
    bool big_;             // UTF-16 big-endian
    size_t at_ = 0;        // the next byte to hand out
    bool first_ = true;    // nothing has been handed out yet
    LayoutMover mover_;    // what is handed out instead, when moving_: the layout inside the tags
    bool moving_;
    ULONG references_ = 1;
};

struct Fault {
    bool found = false;
    std::string message;
    int line = 0, column = 0;
    bool atEnd = false;      // found only once the reader was asked past the last byte
    bool open = false;       // inside an element
    std::wstring inside;     // the innermost element then that the file began in full
};

// The reader's events as the handler's, with the limits the reader under Wine does not keep.
class Events : public ISAXContentHandler, public ISAXErrorHandler {
public:
    Events(XmlHandler* handler, const ByteStream* stream) : handler_(handler), stream_(stream) {}
    Fault fault;
    std::string refusal;  // one of the import's own limits
    bool rootSeen = false, rootClosed = false;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id == IID_IUnknown || id == kISAXContentHandler)
            *out = static_cast<ISAXContentHandler*>(this);
        else if (id == kISAXErrorHandler)
            *out = static_cast<ISAXErrorHandler*>(this);
        else
            *out = nullptr;
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override { return --references_; }

    HRESULT STDMETHODCALLTYPE putDocumentLocator(ISAXLocator* locator) override {
        locator_ = locator;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE startDocument() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE endDocument() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE startPrefixMapping(const wchar_t*, int, const wchar_t*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE endPrefixMapping(const wchar_t*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE startElement(const wchar_t*, int, const wchar_t*, int, const wchar_t* name, int length,
                                           ISAXAttributes* attributes) override {
        if (!Deliver()) return E_ABORT;
        if (depth_ >= static_cast<size_t>(kMostXmlDepth))
            return Refuse("elements nested more than " + std::to_string(kMostXmlDepth) + " deep");
        int count = 0;
        if (attributes) attributes->getLength(&count);
        attributes_.resize(static_cast<size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i) {
            const wchar_t *attributeName = nullptr, *value = nullptr;
            int nameLength = 0, valueLength = 0;
            attributes->getQName(i, &attributeName, &nameLength);
            attributes->getValue(i, &value, &valueLength);
            attributes_[i].name.assign(attributeName, static_cast<size_t>(std::max(nameLength, 0)));
            attributes_[i].value.assign(value, static_cast<size_t>(std::max(valueLength, 0)));
        }
        if (depth_ > 0) {
            Top().parent = true;
            Top().text.clear();
        }
        if (depth_ == elements_.size()) elements_.emplace_back();
        Open& element = elements_[depth_++];
        element.name.assign(name, static_cast<size_t>(std::max(length, 0)));
        element.text.clear();
        element.parent = false;
        element.late = stream_->ended;
        // A start tag reported only once the reader has read past the last byte may be one the
        // end cut off, and a fault follows at once; the handler sees it when anything else does.
        pending_ = true;
        return element.late || Deliver() ? S_OK : E_ABORT;
    }
    HRESULT STDMETHODCALLTYPE endElement(const wchar_t*, int, const wchar_t*, int, const wchar_t*, int) override {
        if (!Deliver()) return E_ABORT;
        if (depth_ == 0) return E_UNEXPECTED;
        handler_->End(Top().name, Top().text);
        --depth_;
        rootClosed = depth_ == 0;
        return Stopped() ? E_ABORT : S_OK;
    }
    HRESULT STDMETHODCALLTYPE characters(const wchar_t* text, int length) override {
        if (!Deliver()) return E_ABORT;
        // Text beside elements is layout, never a value of the score's.
        if (depth_ == 0 || Top().parent) return S_OK;
        std::wstring& own = Top().text;
        if (own.size() + static_cast<size_t>(length) > kMostElementText)
            return Refuse("the text of <" + Shown(Top().name) +
                          "> is longer than " + std::to_string(kMostElementText) + " characters");
        own.append(text, static_cast<size_t>(length));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ignorableWhitespace(const wchar_t*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE processingInstruction(const wchar_t*, int, const wchar_t*, int) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE skippedEntity(const wchar_t*, int) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE error(ISAXLocator* locator, const wchar_t* message, HRESULT code) override {
        return fatalError(locator, message, code);
    }
    HRESULT STDMETHODCALLTYPE fatalError(ISAXLocator* locator, const wchar_t* message, HRESULT code) override {
        // Only the first fault is the file's; a stop of the walk's own comes back as one too.
        if (fault.found || handler_->stop || !refusal.empty()) return code;
        fault.found = true;
        fault.message = OneLine(message);
        if (locator) {
            locator->getLineNumber(&fault.line);
            locator->getColumnNumber(&fault.column);
        }
        fault.atEnd = stream_->ended;
        // A start tag the end cut off may still have been reported; the element it is in is meant.
        for (size_t k = depth_; k-- > 0 && fault.inside.empty();)
            if (!elements_[k].late) fault.inside = elements_[k].name;
        fault.open = depth_ > 0;
        return code;
    }
    HRESULT STDMETHODCALLTYPE ignorableWarning(ISAXLocator*, const wchar_t*, HRESULT) override { return S_OK; }

private:
    struct Open {
        ElementName name;
        std::wstring text;
        bool parent = false;  // holds an element
        bool late = false;    // reported once the reader had read past the last byte
    };

    // The newest start to the handler, unless it waits; false when the handler stops.
    bool Deliver() {
        if (!pending_) return true;
        pending_ = false;
        rootSeen = true;
        handler_->Start(Top().name, attributes_);
        return !Stopped();
    }

    HRESULT Refuse(const std::string& reason) {
        refusal = reason + AtLine();
        return E_ABORT;
    }
    std::string AtLine() const {
        int line = 0;
        if (locator_) locator_->getLineNumber(&line);
        return line > 0 ? " (line " + std::to_string(line) + ")" : "";
    }
    // The handler stopped the walk; a failure of what it was reading says where.
    bool Stopped() {
        if (!handler_->stop) return false;
        if (handler_->failureAtLine) handler_->failure += AtLine();
        handler_->failureAtLine = false;
        return true;
    }

    XmlHandler* handler_;
    const ByteStream* stream_;
    ISAXLocator* locator_ = nullptr;
    // The open elements; each depth keeps its strings from one element to the next, so that a
    // long walk seldom allocates.
    std::vector<Open> elements_;
    size_t depth_ = 0;
    Open& Top() { return elements_[depth_ - 1]; }
    std::vector<Attribute> attributes_;  // of the newest start
    bool pending_ = false;
    ULONG references_ = 1;
};

// Line and column of a unit, counted as a reader counts them.
std::string Place(const std::vector<uint8_t>& bytes, size_t width, size_t unit) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < unit; ++i) {
        bool newline = width == 1 ? bytes[i] == '\n' : (bytes[2 * i] == '\n' && bytes[2 * i + 1] == 0) ||
                                                            (bytes[2 * i] == 0 && bytes[2 * i + 1] == '\n');
        column = newline ? 1 : column + 1;
        if (newline) ++line;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The form the characters are stored in, told by the first bytes, and where the first character
// begins, past a byte-order mark; false with the reason for a form the reader under Wine misnames.
bool DetectUnits(const std::vector<uint8_t>& bytes, XmlUnits* units, size_t* first, std::string* error) {
    uint8_t b[4] = {};
    for (size_t i = 0; i < 4 && i < bytes.size(); ++i) b[i] = bytes[i];
    auto starts = [&](uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        return bytes.size() >= 4 && b[0] == b0 && b[1] == b1 && b[2] == b2 && b[3] == b3;
    };
    if (starts(0, 0, 0xFE, 0xFF) || starts(0xFF, 0xFE, 0, 0) || starts(0, 0, 0, '<') || starts('<', 0, 0, 0)) {
        *error = "written in UTF-32, which the XML reader does not read";
        return false;
    }
    *first = 0;
    *units = XmlUnits::Bytes;
    if ((b[0] == 0xFE && b[1] == 0xFF) || starts(0, '<', 0, '?')) {
        *units = XmlUnits::Utf16Big;
        *first = b[0] == 0xFE ? 1 : 0;
    } else if ((b[0] == 0xFF && b[1] == 0xFE) || starts('<', 0, '?', 0)) {
        *units = XmlUnits::Utf16Little;
        *first = b[0] == 0xFF ? 1 : 0;
    } else if (bytes.size() >= 4 && ((b[0] == 0 && b[2] == 0 && b[1] && b[3]) || (b[1] == 0 && b[3] == 0 && b[0] && b[2]))) {
        *error = "written in UTF-16 without the byte-order mark that XML asks of it";
        return false;
    } else if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        *first = 3;
    }
    return true;
}

// A NUL, which no XML document holds, and in UTF-16 a surrogate out of its pair, which is no
// character: the reader under Wine stops on one without a word, and says why on the console instead.
bool CheckCharacters(const std::vector<uint8_t>& bytes, const UnitRun& run, size_t first, std::string* error) {
    size_t width = run.Width();
    if (width == 1) {
        const void* nul = memchr(bytes.data() + first, 0, bytes.size() - first);
        if (!nul) return true;
        size_t at = static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes.data());
        *error = "holds a NUL character at " + Place(bytes, width, at) + ", which XML does not allow";
        return false;
    }
    for (size_t k = first; k < run.count; ++k) {
        unsigned u = run.At(k);
        if (u == 0) {
            *error = "holds a NUL character at " + Place(bytes, width, k) + ", which XML does not allow";
            return false;
        }
        bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
        unsigned next = k + 1 < run.count ? run.At(k + 1) : 0;
        if (low || (high && !(next >= 0xDC00 && next <= 0xDFFF))) {
            *error = "holds half of a UTF-16 surrogate pair at " + Place(bytes, width, k) + ", which is no character";
            return false;
        }
        if (high) ++k;
    }
    return true;
}

// What the reader under Wine would misname or not notice at all: the form the characters are
// stored in, whether it is XML at all, and a NUL, which no XML document holds.
bool CheckBytes(const std::vector<uint8_t>& bytes, XmlUnits* units, std::string* error) {
    if (bytes.empty()) {
        *error = "is empty";
        return false;
    }
    size_t first = 0;
    if (!DetectUnits(bytes, units, &first, error)) return false;
    UnitRun run = {bytes.data(), 0, *units};
    run.count = bytes.size() / run.Width();
    size_t i = first;
    while (i < run.count && IsXmlSpace(run.At(i))) ++i;
    if (i >= run.count || run.At(i) != '<') {
        *error = "not an XML file";
        return false;
    }
    return CheckCharacters(bytes, run, first, error);
}

// The encoding the declaration names, in lower case; empty when it names none.
std::string DeclaredEncoding(const std::vector<uint8_t>& bytes) {
    std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 256));
    size_t close = head.find("?>"), key = head.find("encoding");
    if (head.compare(0, 5, "<?xml") != 0 || close == std::string::npos || key == std::string::npos || key > close)
        return std::string();
    size_t quote = head.find_first_of("\"'", key);
    size_t end = quote == std::string::npos ? quote : head.find(head[quote], quote + 1);
    if (end == std::string::npos || end > close) return std::string();
    std::string name = head.substr(quote + 1, end - quote - 1);
    std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(tolower(c)); });
    return name;
}

// An encoding whose every byte below 0x80 is that ASCII character, so that no byte of another
// character is a '<', a '>' or whitespace.
bool AsciiMarkup(const std::string& encoding) {
    for (const char* same : {"", "utf-8", "utf8", "us-ascii", "ascii"})
        if (encoding == same) return true;
    for (const char* family : {"iso-8859-", "windows-125", "latin"})
        if (encoding.compare(0, strlen(family), family) == 0) return true;
    return false;
}

std::string Describe(const Fault& fault, const std::vector<uint8_t>& bytes, bool rootSeen) {
    if (fault.atEnd && fault.open)
        return fault.inside.empty() ? "truncated (the XML ends inside its first tag)"
                                    : "truncated (the XML ends inside <" +
                                          Shown(fault.inside) + ">)";
    if (fault.atEnd && !rootSeen) return "truncated (the XML ends before its first element)";
    std::string encoding = DeclaredEncoding(bytes), message = fault.message;
    std::transform(message.begin(), message.end(), message.begin(), [](char c) { return static_cast<char>(tolower(c)); });
    // A reader that cannot read a declared encoding says so by its name; UTF-8 and UTF-16 it always
    // reads, and names them only for a byte that is wrong.
    bool unicode = encoding == "utf-8" || encoding == "utf8" || encoding == "utf-16" || encoding == "utf16";
    if (!rootSeen && !encoding.empty() && !unicode && message.find(encoding) != std::string::npos)
        return "written in the character encoding \"" + Shown(encoding) + "\", which the XML reader does not know (" +
               fault.message + ")";
    return "not well-formed XML at line " + std::to_string(fault.line) + ", column " + std::to_string(fault.column) +
           ": " + fault.message;
}

// COM for the walk's thread, whichever way the program set it up.
class ComThread {
public:
    ComThread() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComThread() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }

private:
    HRESULT result_;
};

void SetFeature(ISAXXMLReader* reader, const wchar_t* name, bool on) {
    reader->putFeature(name, on ? VARIANT_TRUE : VARIANT_FALSE);
}

// The system's reader, set to read a score; null with the reason when it cannot start.
ISAXXMLReader* StartReader(std::string* error) {
    ISAXXMLReader* reader = nullptr;
    HRESULT created =
        CoCreateInstance(kSaxReader60, nullptr, CLSCTX_INPROC_SERVER, kISAXXMLReader, reinterpret_cast<void**>(&reader));
    if (FAILED(created)) {
        char text[96];
        wsprintfA(text, "the XML reader (MSXML 6) cannot start (0x%08lX)", static_cast<unsigned long>(created));
        *error = text;
        return nullptr;
    }
    // MusicXML names its DTD but is read without it: never fetched, nor any entity outside the
    // file. Elements are known by the names they are written with.
    SetFeature(reader, L"prohibit-dtd", false);
    SetFeature(reader, L"http://xml.org/sax/features/external-general-entities", false);
    SetFeature(reader, L"http://xml.org/sax/features/external-parameter-entities", false);
    SetFeature(reader, L"http://xml.org/sax/features/namespaces", false);
    VARIANT depth;
    VariantInit(&depth);
    depth.vt = VT_I4;
    depth.lVal = kMostXmlDepth;
    reader->putProperty(L"max-element-depth", depth);  // Wine has no such limit; Events keeps it then
    return reader;
}

// How the walk ended, first the handler's word, then the import's limits, then the reader's.
bool Ended(const XmlHandler& handler, const Events& events, HRESULT parsed, const std::vector<uint8_t>& input,
           std::string* error) {
    if (handler.stop) {
        if (handler.failure.empty()) return true;
        *error = handler.failure;
        return false;
    }
    if (!events.refusal.empty()) {
        *error = events.refusal;
        return false;
    }
    if (events.fault.found) {
        *error = Describe(events.fault, input, events.rootSeen);
        return false;
    }
    if (FAILED(parsed) || !events.rootClosed) {
        char text[96];
        wsprintfA(text, "the XML reader stopped without saying why (0x%08lX)", static_cast<unsigned long>(parsed));
        *error = events.rootSeen ? text : "not an XML file (no root element)";
        return false;
    }
    return true;
}

// One walk of the reader over the input, its layout moved or not; false with the reason, and
// *faulted when that is the reader's own.
bool ReadOnce(const std::vector<uint8_t>& input, XmlUnits units, XmlHandler* handler, bool moveLayout, bool* faulted,
              std::string* error) {
    ISAXXMLReader* reader = StartReader(error);
    if (!reader) return false;
    ByteStream stream(input, units, moveLayout, handler);
    Events events(handler, &stream);
    reader->putContentHandler(&events);
    reader->putErrorHandler(&events);
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_UNKNOWN;
    source.punkVal = &stream;
    HRESULT parsed = reader->parse(source);
    reader->Release();
    *faulted = !handler->stop && events.refusal.empty() && events.fault.found;
    return Ended(*handler, events, parsed, input, error);
}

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

bool WalkXml(const std::vector<uint8_t>& bytes, XmlHandler* handler, std::string* error) {
    XmlUnits units;
    if (!CheckBytes(bytes, &units, error)) return false;
    std::vector<uint8_t> expanded;
    if (!ExpandDocumentEntities(bytes, units, &expanded, error)) return false;
    const std::vector<uint8_t>& input = expanded.empty() ? bytes : expanded;
    if (!CheckNameLengths(input, units, error)) return false;

    ComThread com;
    bool moving = units == XmlUnits::Bytes && AsciiMarkup(DeclaredEncoding(input)), faulted = false;
    bool read = ReadOnce(input, units, handler, moving, &faulted, error);
    if (read || !moving || !faulted) return read;
    // The reader tells a fault's place as it counts, which the moved layout misleads: the file as
    // written, read again for nothing else, tells it as it is.
    NoHandler none;
    std::string asWritten;
    if (!ReadOnce(input, units, &none, false, &faulted, &asWritten)) *error = asWritten;
    return false;
}

}  // namespace testbed
