// The internal subset is read as far as its entity declarations go; the body is then copied with
// each reference to one of them written out, in content or in an attribute value, as the reader
// would have expanded it. Markup is all ASCII, so bytes and UTF-16 units are scanned alike.
#include "score/xml_entities.h"

#include <string.h>

#include <map>

#include "model/limits.h"

namespace testbed {

namespace {

const size_t kNowhere = static_cast<size_t>(-1);

// Units of the document or of an entity's text, in the document's form.
struct Run {
    const uint8_t* data;
    size_t count;
};

struct Entity {
    bool external = false;
    bool unparsed = false;
    std::string systemId;
    std::vector<uint8_t> text;  // the replacement text, character references to ASCII resolved
    long long size = -1;        // units once written out, or one of the marks below
    bool open = false;          // being written out
};

enum class Outcome { kRead, kLeave, kRefuse };

const long long kUncounted = -1, kCounting = -2, kSelfReferring = -3;

bool Space(unsigned c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool Predefined(const std::wstring& name) {
    return name == L"lt" || name == L"gt" || name == L"amp" || name == L"apos" || name == L"quot";
}

class Expander {
public:
    Expander(const std::vector<uint8_t>& bytes, XmlUnits units)
        : bytes_(bytes), units_(units), width_(units == XmlUnits::Bytes ? 1 : 2) {}

    bool Expand(std::vector<uint8_t>* expanded, std::string* error);

private:
    unsigned At(const Run& r, size_t i) const {
        if (i >= r.count) return 0;  // a NUL never reaches here: the walk refuses it first
        const uint8_t* p = r.data + i * width_;
        if (width_ == 1) return p[0];
        return units_ == XmlUnits::Utf16Little ? (p[0] | p[1] << 8) : (p[0] << 8 | p[1]);
    }
    bool StartsWith(const Run& r, size_t i, const char* ascii) const {
        for (size_t k = 0; ascii[k]; ++k)
            if (At(r, i + k) != static_cast<unsigned char>(ascii[k])) return false;
        return true;
    }
    // Just past the first `ascii` at or after i, or kNowhere.
    size_t After(const Run& r, size_t i, const char* ascii) const {
        for (; i < r.count; ++i)
            if (StartsWith(r, i, ascii)) return i + strlen(ascii);
        return kNowhere;
    }
    size_t SkipSpace(const Run& r, size_t i) const {
        while (i < r.count && Space(At(r, i))) ++i;
        return i;
    }
    // A quoted literal at *i; *i moves past its closing quote.
    bool SkipLiteral(const Run& r, size_t* i) const {
        unsigned quote = At(r, *i);
        if (quote != '"' && quote != '\'') return false;
        for (size_t k = *i + 1; k < r.count; ++k)
            if (At(r, k) == quote) {
                *i = k + 1;
                return true;
            }
        return false;
    }
    // The '>' that ends a declaration, quoted literals passed over.
    size_t DeclarationEnd(const Run& r, size_t i) const {
        while (i < r.count) {
            unsigned c = At(r, i);
            if (c == '>') return i;
            if ((c == '"' || c == '\'') && !SkipLiteral(r, &i)) return kNowhere;
            if (c != '"' && c != '\'') ++i;
        }
        return kNowhere;
    }
    std::wstring Name(const Run& r, size_t from, size_t to) const {
        std::wstring name;
        for (size_t i = from; i < to; ++i) name += static_cast<wchar_t>(At(r, i));
        return name;
    }
    static std::string Shown(const std::wstring& text) {
        std::string out;
        for (wchar_t c : text) out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        return out;
    }

    void Put(std::vector<uint8_t>* out, unsigned unit) const {
        if (width_ == 1) {
            out->push_back(static_cast<uint8_t>(unit));
        } else if (units_ == XmlUnits::Utf16Little) {
            out->push_back(static_cast<uint8_t>(unit));
            out->push_back(static_cast<uint8_t>(unit >> 8));
        } else {
            out->push_back(static_cast<uint8_t>(unit >> 8));
            out->push_back(static_cast<uint8_t>(unit));
        }
    }
    void PutAscii(const char* text) {
        for (; *text; ++text) Put(&out_, static_cast<unsigned char>(*text));
    }
    void Copy(const Run& r, size_t from, size_t to) {
        if (to > r.count) to = r.count;
        if (from < to) out_.insert(out_.end(), r.data + from * width_, r.data + to * width_);
    }

    Outcome Subset(const Run& doc, size_t* at, std::string* error);
    Outcome Declaration(const Run& doc, size_t* at, std::string* error);
    Outcome Replacement(const Run& doc, size_t from, size_t to, const std::wstring& name, std::vector<uint8_t>* text,
                        std::string* error);
    long long Size(Entity* entity);
    bool Content(const Run& r, int* balance, std::string* error);
    bool AttributeValue(const Run& r, size_t* i, unsigned quote, bool inEntity, std::string* error);
    bool Reference(const Run& r, size_t* i, unsigned quote, std::string* error);
    bool Refuse(const std::string& reason, std::string* error) {
        *error = reason;
        return false;
    }

    const std::vector<uint8_t>& bytes_;
    XmlUnits units_;
    size_t width_;
    std::map<std::wstring, Entity> entities_;           // general entities, by name
    std::map<std::wstring, std::string> parameters_;    // parameter entity -> its system id, "" inside
    std::vector<uint8_t> out_;
};

bool Expander::Expand(std::vector<uint8_t>* expanded, std::string* error) {
    Run doc = {bytes_.data(), bytes_.size() / width_};
    size_t i = 0;
    if (width_ == 1 && StartsWith(doc, 0, "\xEF\xBB\xBF")) i = 3;
    if (width_ == 2 && At(doc, 0) == 0xFEFF) i = 1;
    for (;;) {
        i = SkipSpace(doc, i);
        if (StartsWith(doc, i, "<?"))
            i = After(doc, i + 2, "?>");
        else if (StartsWith(doc, i, "<!--"))
            i = After(doc, i + 4, "-->");
        else
            break;
        if (i == kNowhere) return true;
    }
    if (!StartsWith(doc, i, "<!DOCTYPE")) return true;
    i = SkipSpace(doc, i + 9);
    while (i < doc.count && !Space(At(doc, i)) && At(doc, i) != '[' && At(doc, i) != '>') ++i;
    i = SkipSpace(doc, i);
    if (StartsWith(doc, i, "SYSTEM") || StartsWith(doc, i, "PUBLIC")) {
        bool twoLiterals = At(doc, i) == 'P';
        i = SkipSpace(doc, i + 6);
        if (!SkipLiteral(doc, &i)) return true;
        if (twoLiterals) {
            i = SkipSpace(doc, i);
            if (!SkipLiteral(doc, &i)) return true;
        }
        i = SkipSpace(doc, i);
    }
    if (At(doc, i) != '[') return true;
    ++i;
    Outcome subset = Subset(doc, &i, error);
    if (subset != Outcome::kRead) return subset == Outcome::kLeave;
    if (entities_.empty()) return true;

    out_.reserve(bytes_.size());
    Copy(doc, 0, i);
    if (!Content(Run{doc.data + i * width_, doc.count - i}, nullptr, error)) return false;
    if (bytes_.size() % width_) out_.push_back(bytes_.back());
    if (out_.size() > kMostXmlBytes)
        return Refuse("its entities expand it beyond " + std::to_string(kMostXmlBytes >> 20) +
                          " MB, the most the import reads",
                      error);
    expanded->swap(out_);
    return true;
}

// From just inside '[' to just past the '>' that closes the DOCTYPE.
Outcome Expander::Subset(const Run& doc, size_t* at, std::string* error) {
    size_t i = *at;
    for (;;) {
        i = SkipSpace(doc, i);
        if (i >= doc.count) return Outcome::kLeave;
        unsigned c = At(doc, i);
        if (c == ']') break;
        if (c == '%') {
            size_t end = i + 1;
            while (end < doc.count && At(doc, end) != ';' && !Space(At(doc, end))) ++end;
            std::wstring name = Name(doc, i + 1, end);
            auto declared = parameters_.find(name);
            std::string where = declared != parameters_.end() && !declared->second.empty()
                                    ? " (" + declared->second + "), and the import reads nothing outside the score file"
                                    : ", which the import does not read";
            *error = "the document type uses the parameter entity %" + Shown(name) + ";" + where;
            return Outcome::kRefuse;
        }
        Outcome read = Outcome::kRead;
        if (StartsWith(doc, i, "<!--")) {
            i = After(doc, i + 4, "-->");
        } else if (StartsWith(doc, i, "<?")) {
            i = After(doc, i + 2, "?>");
        } else if (StartsWith(doc, i, "<!ENTITY") && Space(At(doc, i + 8))) {
            read = Declaration(doc, &i, error);
        } else if (StartsWith(doc, i, "<!")) {
            i = DeclarationEnd(doc, i + 2);
            if (i != kNowhere) ++i;
        } else {
            return Outcome::kLeave;
        }
        if (read != Outcome::kRead) return read;
        if (i == kNowhere) return Outcome::kLeave;
    }
    i = SkipSpace(doc, i + 1);
    if (At(doc, i) != '>') return Outcome::kLeave;
    *at = i + 1;
    return Outcome::kRead;
}

Outcome Expander::Declaration(const Run& doc, size_t* at, std::string* error) {
    size_t i = SkipSpace(doc, *at + 8);
    bool parameter = At(doc, i) == '%';
    if (parameter) i = SkipSpace(doc, i + 1);
    size_t nameStart = i;
    while (i < doc.count && !Space(At(doc, i)) && At(doc, i) != '>' && At(doc, i) != '"' && At(doc, i) != '\'') ++i;
    std::wstring name = Name(doc, nameStart, i);
    if (name.empty()) return Outcome::kLeave;
    i = SkipSpace(doc, i);
    Entity entity;
    unsigned c = At(doc, i);
    if (c == '"' || c == '\'') {
        size_t valueStart = i + 1;
        if (!SkipLiteral(doc, &i)) return Outcome::kLeave;
        if (!parameter) {
            Outcome value = Replacement(doc, valueStart, i - 1, name, &entity.text, error);
            if (value != Outcome::kRead) return value;
        }
    } else if (StartsWith(doc, i, "SYSTEM") || StartsWith(doc, i, "PUBLIC")) {
        bool twoLiterals = c == 'P';
        i = SkipSpace(doc, i + 6);
        size_t literal = i;
        if (!SkipLiteral(doc, &i)) return Outcome::kLeave;
        if (twoLiterals) {
            literal = i = SkipSpace(doc, i);
            if (!SkipLiteral(doc, &i)) return Outcome::kLeave;
        }
        entity.external = true;
        entity.systemId = Shown(Name(doc, literal + 1, i - 1));
        entity.unparsed = StartsWith(doc, SkipSpace(doc, i), "NDATA");
    } else {
        return Outcome::kLeave;
    }
    size_t end = DeclarationEnd(doc, i);
    if (end == kNowhere) return Outcome::kLeave;
    *at = end + 1;
    // The first declaration of a name is the one that holds.
    if (parameter)
        parameters_.insert({name, entity.external ? entity.systemId : std::string()});
    else if (!Predefined(name))
        entities_.insert({name, entity});
    return Outcome::kRead;
}

// Character references are resolved where the entity is declared; those that give ASCII become
// the character itself, which may be markup, and the rest stay for the reader to resolve.
Outcome Expander::Replacement(const Run& doc, size_t from, size_t to, const std::wstring& name,
                              std::vector<uint8_t>* text, std::string* error) {
    for (size_t i = from; i < to; ++i) {
        unsigned c = At(doc, i);
        if (c == '%') {
            *error = "the entity &" + Shown(name) + "; holds a parameter entity, which the import does not read";
            return Outcome::kRefuse;
        }
        if (c == '&' && At(doc, i + 1) == '#') {
            bool hex = At(doc, i + 2) == 'x';
            size_t k = i + (hex ? 3 : 2);
            unsigned long value = 0;
            size_t digits = 0;
            for (; k < to && digits < 8; ++k, ++digits) {
                unsigned d = At(doc, k);
                if (d >= '0' && d <= '9') value = value * (hex ? 16 : 10) + (d - '0');
                else if (hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f') value = value * 16 + ((d | 0x20) - 'a' + 10);
                else break;
            }
            bool ascii = (value >= 0x20 && value < 0x7F) || value == '\t' || value == '\n' || value == '\r';
            if (digits > 0 && k < to && At(doc, k) == ';' && ascii) {
                Put(text, static_cast<unsigned>(value));
                i = k;
                continue;
            }
        }
        Put(text, c);
    }
    return Outcome::kRead;
}

// Units the entity's text takes once written out, or kSelfReferring.
long long Expander::Size(Entity* entity) {
    if (entity->size == kCounting) return kSelfReferring;
    if (entity->size != kUncounted) return entity->size;
    entity->size = kCounting;
    Run r = {entity->text.data(), entity->text.size() / width_};
    long long size = 0;
    for (size_t i = 0; i < r.count; ++i) {
        size_t end = i + 1;
        if (At(r, i) == '&')
            while (end < r.count && At(r, end) != ';' && !Space(At(r, end)) && At(r, end) != '&') ++end;
        auto inner = At(r, i) == '&' && end < r.count && At(r, end) == ';' ? entities_.find(Name(r, i + 1, end))
                                                                           : entities_.end();
        if (inner == entities_.end() || inner->second.external) {
            ++size;
            continue;
        }
        long long part = Size(&inner->second);
        if (part < 0) return entity->size = kSelfReferring;
        size += part;
        if (size > static_cast<long long>(kMostXmlBytes)) size = kMostXmlBytes + 1LL;  // enough to refuse
        i = end;
    }
    return entity->size = size;
}

// Content of the document or of an entity; *balance, when given, counts the elements an entity
// opens and closes, which must come out even.
bool Expander::Content(const Run& r, int* balance, std::string* error) {
    size_t i = 0;
    while (i < r.count) {
        size_t plain = i;
        while (plain < r.count && At(r, plain) != '<' && At(r, plain) != '&') ++plain;
        Copy(r, i, plain);
        i = plain;
        if (i >= r.count) break;
        if (At(r, i) == '&') {
            if (!Reference(r, &i, 0, error)) return false;
            continue;
        }
        const char* close = StartsWith(r, i, "<!--")        ? "-->"
                            : StartsWith(r, i, "<![CDATA[") ? "]]>"
                            : StartsWith(r, i, "<?")        ? "?>"
                            : StartsWith(r, i, "<!") || StartsWith(r, i, "</") ? ">"
                                                                                : nullptr;
        if (close) {
            size_t end = After(r, i + 2, close);
            if (end == kNowhere) end = r.count;
            if (balance && StartsWith(r, i, "</") && --*balance < 0) return true;
            Copy(r, i, end);
            i = end;
            continue;
        }
        // A start tag, its attribute values written out too.
        size_t k = i + 1;
        while (k < r.count && At(r, k) != '>') {
            unsigned c = At(r, k);
            if (c != '"' && c != '\'') {
                ++k;
                continue;
            }
            Copy(r, i, k + 1);
            i = k + 1;
            if (!AttributeValue(r, &i, c, false, error)) return false;
            k = i;
        }
        if (balance && !(k > i && At(r, k - 1) == '/')) ++*balance;
        Copy(r, i, k + 1);
        i = k + 1;
    }
    return true;
}

// From just inside the quote of an attribute value in the document, to just past its end; in an
// entity's text, the whole text. The reader normalizes what is written out as it would have.
bool Expander::AttributeValue(const Run& r, size_t* at, unsigned quote, bool inEntity, std::string* error) {
    size_t i = *at;
    while (i < r.count) {
        unsigned c = At(r, i);
        if (c == '&') {
            if (!Reference(r, &i, quote, error)) return false;
            continue;
        }
        if (c == quote && !inEntity) {
            Copy(r, i, i + 1);
            ++i;
            break;
        }
        if (c == quote) PutAscii(quote == '"' ? "&#34;" : "&#39;");
        else Copy(r, i, i + 1);
        ++i;
    }
    *at = i;
    return true;
}

// At '&': a reference to one of the document's entities is written out; anything else is copied
// for the reader to resolve or refuse. `quote` is the attribute value's quote, 0 in content.
bool Expander::Reference(const Run& r, size_t* at, unsigned quote, std::string* error) {
    size_t i = *at, end = i + 1;
    while (end < r.count && At(r, end) != ';' && !Space(At(r, end)) && At(r, end) != '<' &&
           At(r, end) != '&' && At(r, end) != '"' && At(r, end) != '\'')
        ++end;
    auto it = end < r.count && At(r, end) == ';' ? entities_.find(Name(r, i + 1, end)) : entities_.end();
    if (it == entities_.end()) {
        Copy(r, i, i + 1);
        *at = i + 1;
        return true;
    }
    const std::string shown = "&" + Shown(it->first) + ";";
    Entity& entity = it->second;
    if (entity.unparsed) return Refuse("refers to the unparsed entity " + shown + ", which cannot stand in the text", error);
    if (entity.external)
        return Refuse("refers to the external entity " + shown + " (" + entity.systemId +
                          "), and the import reads nothing outside the score file",
                      error);
    long long size = Size(&entity);
    if (entity.open || size < 0) return Refuse("the entity " + shown + " refers to itself", error);
    const std::string most = std::to_string(kMostXmlBytes >> 20) + " MB, the most the import reads";
    if (static_cast<unsigned long long>(size) * width_ > kMostXmlBytes)
        return Refuse("the entity " + shown + " expands beyond " + most, error);
    if (out_.size() + static_cast<unsigned long long>(size) * width_ > kMostXmlBytes)
        return Refuse("its entities expand it beyond " + most, error);
    entity.open = true;
    Run text = {entity.text.data(), entity.text.size() / width_};
    bool ok;
    if (quote) {
        size_t k = 0;
        ok = AttributeValue(text, &k, quote, true, error);
    } else {
        int balance = 0;
        ok = Content(text, &balance, error);
        if (ok && balance != 0)
            ok = Refuse("the entity " + shown + " holds part of an element, which XML does not allow", error);
    }
    entity.open = false;
    *at = end + 1;
    return ok;
}

}  // namespace

bool ExpandDocumentEntities(const std::vector<uint8_t>& bytes, XmlUnits units, std::vector<uint8_t>* expanded,
                            std::string* error) {
    expanded->clear();
    Expander expander(bytes, units);
    return expander.Expand(expanded, error);
}

}  // namespace testbed
