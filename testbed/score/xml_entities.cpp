// The internal subset is read as far as its entity declarations go; the body is then copied with
// each reference to one of them written out, in content or in an attribute value, as the reader
// would have expanded it. Markup is all ASCII, so bytes and UTF-16 units are scanned alike.
#include "score/xml_entities.h"

#include <map>

#include "model/limits.h"
#include "score/model_terms.h"

namespace testbed {

namespace {

const size_t kNowhere = UnitRun::kNowhere;

// What an entity's size is while it is not a count of units.
const long long kUncounted = -1, kCounting = -2, kSelfReferring = -3, kTooDeep = -4;

struct Entity {
    bool external = false;
    bool unparsed = false;
    std::string systemId;
    std::vector<uint8_t> text;  // the replacement text, character references to ASCII resolved
    long long size = kUncounted;  // units once written out
    bool open = false;            // being written out
    size_t order = 0;             // of the declarations, from 0
};

// The quoted default of an attribute, which may refer to the entities declared before it.
struct AttributeDefault {
    size_t from, to;         // units of the literal, its quotes included
    std::wstring element;    // the <!ATTLIST>'s
    size_t entitiesBefore;   // entities declared before it
};

enum class Outcome { kRead, kLeave, kRefuse };

bool Predefined(const std::wstring& name) {
    return name == L"lt" || name == L"gt" || name == L"amp" || name == L"apos" || name == L"quot";
}

class Expander {
public:
    Expander(const std::vector<uint8_t>& bytes, XmlUnits units)
        : bytes_(bytes), units_(units), width_(units == XmlUnits::Bytes ? 1 : 2) {}

    bool Expand(std::vector<uint8_t>* expanded, std::string* error);

private:
    UnitRun Text(const std::vector<uint8_t>& bytes) const {
        return UnitRun{bytes.data(), bytes.size() / width_, units_};
    }
    size_t SkipSpace(const UnitRun& r, size_t i) const {
        while (i < r.count && IsXmlSpace(r.At(i))) ++i;
        return i;
    }
    // A quoted literal at *i; *i moves past its closing quote.
    bool SkipLiteral(const UnitRun& r, size_t* i) const {
        unsigned quote = r.At(*i);
        if (quote != '"' && quote != '\'') return false;
        for (size_t k = *i + 1; k < r.count; ++k)
            if (r.At(k) == quote) {
                *i = k + 1;
                return true;
            }
        return false;
    }
    // The '>' that ends a declaration, quoted literals passed over.
    size_t DeclarationEnd(const UnitRun& r, size_t i) const {
        while (i < r.count) {
            unsigned c = r.At(i);
            if (c == '>') return i;
            if ((c == '"' || c == '\'') && !SkipLiteral(r, &i)) return kNowhere;
            if (c != '"' && c != '\'') ++i;
        }
        return kNowhere;
    }
    std::wstring Name(const UnitRun& r, size_t from, size_t to) const {
        std::wstring name;
        for (size_t i = from; i < to; ++i) name += static_cast<wchar_t>(r.At(i));
        return name;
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
    void Copy(const UnitRun& r, size_t from, size_t to) {
        if (to > r.count) to = r.count;
        if (from < to) out_.insert(out_.end(), r.data + from * width_, r.data + to * width_);
    }

    Outcome Subset(const UnitRun& doc, size_t* at, std::string* error);
    Outcome Declaration(const UnitRun& doc, size_t* at, std::string* error);
    Outcome AttributeList(const UnitRun& doc, size_t* at);
    bool Prolog(const UnitRun& doc, size_t end, std::string* error);
    Outcome Replacement(const UnitRun& doc, size_t from, size_t to, const std::wstring& name, std::vector<uint8_t>* text,
                        std::string* error);
    long long Size(Entity* entity, int depth);
    bool Content(const UnitRun& r, int* balance, std::string* error);
    bool AttributeValue(const UnitRun& r, size_t* i, unsigned quote, bool inEntity, std::string* error);
    bool Reference(const UnitRun& r, size_t* i, unsigned quote, std::string* error);
    bool MayWriteOut(Entity& entity, const std::string& shown, unsigned quote, std::string* error);
    bool WriteOut(Entity& entity, const std::string& shown, unsigned quote, std::string* error);
    bool Refuse(const std::string& reason, std::string* error) {
        *error = reason;
        return false;
    }
    // An entity's text is well-formed on its own or not at all; the reader would otherwise read
    // on past its end into the document.
    bool NotOnItsOwn(const std::string& fault, std::string* error) {
        return Refuse("the entity " + inside_ + " is not well-formed on its own: " + fault, error);
    }
    static const char* Unterminated(const UnitRun& r, size_t i) {
        return r.StartsWith(i, "<!--")        ? "comment not terminated"
               : r.StartsWith(i, "<![CDATA[") ? "CDATA section not terminated"
               : r.StartsWith(i, "<?")        ? "processing instruction not terminated"
                                              : "tag not terminated";
    }

    const std::vector<uint8_t>& bytes_;
    XmlUnits units_;
    size_t width_;                                       // bytes a unit
    std::map<std::wstring, Entity> entities_;           // general entities, by name
    std::map<std::wstring, std::string> parameters_;    // parameter entity -> its system id, "" inside
    std::vector<AttributeDefault> defaults_;             // in the subset's order
    std::vector<uint8_t> out_;                           // the document, its references written out
    int depth_ = 0;  // entities being written out, one inside the other
    std::string inside_;  // the innermost of them, as a message shows it
    const AttributeDefault* default_ = nullptr;  // the attribute default being written out
};

bool Expander::Expand(std::vector<uint8_t>* expanded, std::string* error) {
    UnitRun doc = Text(bytes_);
    size_t i = 0;
    if (width_ == 1 && doc.StartsWith(0, "\xEF\xBB\xBF")) i = 3;
    if (width_ == 2 && doc.At(0) == 0xFEFF) i = 1;
    for (;;) {
        i = SkipSpace(doc, i);
        if (doc.StartsWith(i, "<?"))
            i = doc.After(i + 2, "?>");
        else if (doc.StartsWith(i, "<!--"))
            i = doc.After(i + 4, "-->");
        else
            break;
        if (i == kNowhere) return true;
    }
    if (!doc.StartsWith(i, "<!DOCTYPE")) return true;
    i = SkipSpace(doc, i + 9);
    while (i < doc.count && !IsXmlSpace(doc.At(i)) && doc.At(i) != '[' && doc.At(i) != '>') ++i;
    i = SkipSpace(doc, i);
    if (doc.StartsWith(i, "SYSTEM") || doc.StartsWith(i, "PUBLIC")) {
        bool twoLiterals = doc.At(i) == 'P';
        i = SkipSpace(doc, i + 6);
        if (!SkipLiteral(doc, &i)) return true;
        if (twoLiterals) {
            i = SkipSpace(doc, i);
            if (!SkipLiteral(doc, &i)) return true;
        }
        i = SkipSpace(doc, i);
    }
    if (doc.At(i) != '[') return true;
    ++i;
    Outcome subset = Subset(doc, &i, error);
    if (subset != Outcome::kRead) return subset == Outcome::kLeave;
    if (entities_.empty()) return true;

    out_.reserve(bytes_.size());
    if (!Prolog(doc, i, error)) return false;
    if (!Content(UnitRun{doc.data + i * width_, doc.count - i, units_}, nullptr, error)) return false;
    if (bytes_.size() % width_) out_.push_back(bytes_.back());
    if (out_.size() > kMostXmlBytes)
        return Refuse("its entities expand it beyond " + std::to_string(kMostXmlBytes >> 20) +
                          " MB, the most the import reads",
                      error);
    expanded->swap(out_);
    return true;
}

// From just inside '[' to just past the '>' that closes the DOCTYPE.
Outcome Expander::Subset(const UnitRun& doc, size_t* at, std::string* error) {
    size_t i = *at;
    for (;;) {
        i = SkipSpace(doc, i);
        if (i >= doc.count) return Outcome::kLeave;
        unsigned c = doc.At(i);
        if (c == ']') break;
        if (c == '%') {
            size_t end = i + 1;
            while (end < doc.count && doc.At(end) != ';' && !IsXmlSpace(doc.At(end))) ++end;
            std::wstring name = Name(doc, i + 1, end);
            auto declared = parameters_.find(name);
            std::string where = declared != parameters_.end() && !declared->second.empty()
                                    ? " (" + declared->second + "), and the import reads nothing outside the score file"
                                    : ", which the import does not read";
            *error = "the document type uses the parameter entity %" + Shown(name) + ";" + where;
            return Outcome::kRefuse;
        }
        Outcome read = Outcome::kRead;
        if (doc.StartsWith(i, "<!--")) {
            i = doc.After(i + 4, "-->");
        } else if (doc.StartsWith(i, "<?")) {
            i = doc.After(i + 2, "?>");
        } else if (doc.StartsWith(i, "<!ENTITY") && IsXmlSpace(doc.At(i + 8))) {
            read = Declaration(doc, &i, error);
        } else if (doc.StartsWith(i, "<!ATTLIST") && IsXmlSpace(doc.At(i + 9))) {
            read = AttributeList(doc, &i);
        } else if (doc.StartsWith(i, "<!")) {
            i = DeclarationEnd(doc, i + 2);
            if (i != kNowhere) ++i;
        } else {
            return Outcome::kLeave;
        }
        if (read != Outcome::kRead) return read;
        if (i == kNowhere) return Outcome::kLeave;
    }
    i = SkipSpace(doc, i + 1);
    if (doc.At(i) != '>') return Outcome::kLeave;
    *at = i + 1;
    return Outcome::kRead;
}

Outcome Expander::Declaration(const UnitRun& doc, size_t* at, std::string* error) {
    size_t i = SkipSpace(doc, *at + 8);
    bool parameter = doc.At(i) == '%';
    if (parameter) i = SkipSpace(doc, i + 1);
    size_t nameStart = i;
    while (i < doc.count && !IsXmlSpace(doc.At(i)) && doc.At(i) != '>' && doc.At(i) != '"' && doc.At(i) != '\'') ++i;
    std::wstring name = Name(doc, nameStart, i);
    if (name.empty()) return Outcome::kLeave;
    i = SkipSpace(doc, i);
    Entity entity;
    unsigned c = doc.At(i);
    if (c == '"' || c == '\'') {
        size_t valueStart = i + 1;
        if (!SkipLiteral(doc, &i)) return Outcome::kLeave;
        if (!parameter) {
            Outcome value = Replacement(doc, valueStart, i - 1, name, &entity.text, error);
            if (value != Outcome::kRead) return value;
        }
    } else if (doc.StartsWith(i, "SYSTEM") || doc.StartsWith(i, "PUBLIC")) {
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
        entity.unparsed = doc.StartsWith(SkipSpace(doc, i), "NDATA");
    } else {
        return Outcome::kLeave;
    }
    size_t end = DeclarationEnd(doc, i);
    if (end == kNowhere) return Outcome::kLeave;
    *at = end + 1;
    // The first declaration of a name is the one that holds.
    entity.order = entities_.size();
    if (parameter)
        parameters_.insert({name, entity.external ? entity.systemId : std::string()});
    else if (!Predefined(name))
        entities_.insert({name, entity});
    return Outcome::kRead;
}

// Every literal of an attribute-list declaration is an attribute's default.
Outcome Expander::AttributeList(const UnitRun& doc, size_t* at) {
    size_t i = SkipSpace(doc, *at + 9), nameStart = i;
    while (i < doc.count && !IsXmlSpace(doc.At(i)) && doc.At(i) != '>') ++i;
    std::wstring element = Name(doc, nameStart, i);
    while (i < doc.count && doc.At(i) != '>') {
        unsigned c = doc.At(i);
        if (c != '"' && c != '\'') {
            ++i;
            continue;
        }
        size_t from = i;
        if (!SkipLiteral(doc, &i)) return Outcome::kLeave;
        defaults_.push_back(AttributeDefault{from, i, element, entities_.size()});
    }
    if (i >= doc.count) return Outcome::kLeave;
    *at = i + 1;
    return Outcome::kRead;
}

// The document up to `end`, just past its DOCTYPE, with the references in attribute defaults
// written out as those in the document's own attribute values are.
bool Expander::Prolog(const UnitRun& doc, size_t end, std::string* error) {
    size_t from = 0;
    for (const AttributeDefault& d : defaults_) {
        Copy(doc, from, d.from + 1);
        size_t k = d.from + 1;
        default_ = &d;
        bool ok = AttributeValue(doc, &k, doc.At(d.from), false, error);
        default_ = nullptr;
        if (!ok) return false;
        from = k;
    }
    Copy(doc, from, end);
    return true;
}

// Character references are resolved where the entity is declared; those that give ASCII become
// the character itself, which may be markup, and the rest stay for the reader to resolve.
Outcome Expander::Replacement(const UnitRun& doc, size_t from, size_t to, const std::wstring& name,
                              std::vector<uint8_t>* text, std::string* error) {
    for (size_t i = from; i < to; ++i) {
        unsigned c = doc.At(i);
        if (c == '%') {
            *error = "the entity &" + Shown(name) + "; holds a parameter entity, which the import does not read";
            return Outcome::kRefuse;
        }
        if (c == '&' && doc.At(i + 1) == '#') {
            bool hex = doc.At(i + 2) == 'x';
            size_t k = i + (hex ? 3 : 2);
            unsigned long value = 0;
            size_t digits = 0;
            for (; k < to && digits < 8; ++k, ++digits) {
                unsigned d = doc.At(k);
                if (d >= '0' && d <= '9') value = value * (hex ? 16 : 10) + (d - '0');
                else if (hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f') value = value * 16 + ((d | 0x20) - 'a' + 10);
                else break;
            }
            bool ascii = (value >= 0x20 && value < 0x7F) || value == '\t' || value == '\n' || value == '\r';
            if (digits > 0 && k < to && doc.At(k) == ';' && ascii) {
                Put(text, static_cast<unsigned>(value));
                i = k;
                continue;
            }
        }
        Put(text, c);
    }
    return Outcome::kRead;
}

// Units the entity's text takes once written out, or kSelfReferring or kTooDeep.
long long Expander::Size(Entity* entity, int depth) {
    if (entity->size == kCounting) return kSelfReferring;
    if (entity->size != kUncounted) return entity->size;
    if (depth > kMostXmlDepth) return kTooDeep;  // not kept: counted again from nearer the top
    entity->size = kCounting;
    UnitRun r = Text(entity->text);
    long long size = 0;
    for (size_t i = 0; i < r.count; ++i) {
        size_t end = i + 1;
        if (r.At(i) == '&')
            while (end < r.count && r.At(end) != ';' && !IsXmlSpace(r.At(end)) && r.At(end) != '&') ++end;
        auto inner = r.At(i) == '&' && end < r.count && r.At(end) == ';' ? entities_.find(Name(r, i + 1, end))
                                                                           : entities_.end();
        if (inner == entities_.end() || inner->second.external) {
            ++size;
            continue;
        }
        long long part = Size(&inner->second, depth + 1);
        if (part < 0) {
            entity->size = part == kTooDeep ? kUncounted : part;
            return part;
        }
        size += part;
        if (size > static_cast<long long>(kMostXmlBytes)) size = kMostXmlBytes + 1LL;  // enough to refuse
        i = end;
    }
    return entity->size = size;
}

// Content of the document or of an entity; *balance, when given, counts the elements an entity
// opens and closes, which must come out even.
bool Expander::Content(const UnitRun& r, int* balance, std::string* error) {
    size_t i = 0;
    while (i < r.count) {
        size_t plain = i;
        while (plain < r.count && r.At(plain) != '<' && r.At(plain) != '&') ++plain;
        Copy(r, i, plain);
        i = plain;
        if (i >= r.count) break;
        if (r.At(i) == '&') {
            if (!Reference(r, &i, 0, error)) return false;
            continue;
        }
        const char* close = r.StartsWith(i, "<!--")        ? "-->"
                            : r.StartsWith(i, "<![CDATA[") ? "]]>"
                            : r.StartsWith(i, "<?")        ? "?>"
                            : r.StartsWith(i, "<!") || r.StartsWith(i, "</") ? ">"
                                                                                : nullptr;
        if (close) {
            size_t end = r.After(i + 2, close);
            if (end == kNowhere && balance) return NotOnItsOwn(Unterminated(r, i), error);
            if (end == kNowhere) end = r.count;
            if (balance && r.StartsWith(i, "</") && --*balance < 0) return true;
            Copy(r, i, end);
            i = end;
            continue;
        }
        // A start tag, its attribute values written out too.
        size_t k = i + 1;
        while (k < r.count && r.At(k) != '>') {
            unsigned c = r.At(k);
            if (c != '"' && c != '\'') {
                ++k;
                continue;
            }
            Copy(r, i, k + 1);
            i = k + 1;
            if (!AttributeValue(r, &i, c, false, error)) return false;
            k = i;
        }
        if (balance && k >= r.count) return NotOnItsOwn("tag not terminated", error);
        if (balance && !(k > i && r.At(k - 1) == '/')) ++*balance;
        Copy(r, i, k + 1);
        i = k + 1;
    }
    return true;
}

// From just inside the quote of an attribute value in the document, to just past its end; in an
// entity's text, the whole text. The reader normalizes what is written out as it would have.
bool Expander::AttributeValue(const UnitRun& r, size_t* at, unsigned quote, bool inEntity, std::string* error) {
    size_t i = *at;
    while (i < r.count) {
        unsigned c = r.At(i);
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
bool Expander::Reference(const UnitRun& r, size_t* at, unsigned quote, std::string* error) {
    size_t i = *at, end = i + 1;
    while (end < r.count && r.At(end) != ';' && !IsXmlSpace(r.At(end)) && r.At(end) != '<' &&
           r.At(end) != '&' && r.At(end) != '"' && r.At(end) != '\'')
        ++end;
    bool whole = end < r.count && r.At(end) == ';';
    if (!whole && depth_ > 0) return NotOnItsOwn("reference not terminated", error);
    auto it = whole ? entities_.find(Name(r, i + 1, end)) : entities_.end();
    if (it == entities_.end()) {
        Copy(r, i, i + 1);
        *at = i + 1;
        return true;
    }
    const std::string shown = "&" + Shown(it->first) + ";";
    if (!MayWriteOut(it->second, shown, quote, error) || !WriteOut(it->second, shown, quote, error)) return false;
    *at = end + 1;
    return true;
}

// Whether the entity may stand where it is referred to, and be written out within the limits.
bool Expander::MayWriteOut(Entity& entity, const std::string& shown, unsigned quote, std::string* error) {
    if (default_ && depth_ == 0 && entity.order >= default_->entitiesBefore)
        return Refuse("an attribute default of <!ATTLIST " + Shown(default_->element) + "> refers to the entity " + shown +
                          " before it is declared, which XML does not allow",
                      error);
    if (quote && (entity.unparsed || entity.external))
        return Refuse(std::string(default_ ? "an attribute default of <!ATTLIST " + Shown(default_->element) + ">"
                                           : "an attribute value") +
                          " names the " + (entity.unparsed ? "unparsed" : "external") + " entity " + shown +
                          (entity.external ? " (" + entity.systemId + ")" : "") +
                          ", which XML does not allow in an attribute value",
                      error);
    if (entity.unparsed) return Refuse("refers to the unparsed entity " + shown + ", which cannot stand in the text", error);
    if (entity.external)
        return Refuse("refers to the external entity " + shown + " (" + entity.systemId +
                          "), and the import reads nothing outside the score file",
                      error);
    long long size = Size(&entity, depth_);
    if (size == kTooDeep || depth_ >= kMostXmlDepth)
        return Refuse("entities nested more than " + std::to_string(kMostXmlDepth) + " deep", error);
    if (entity.open || size < 0) return Refuse("the entity " + shown + " refers to itself", error);
    const std::string most = std::to_string(kMostXmlBytes >> 20) + " MB, the most the import reads";
    if (static_cast<unsigned long long>(size) * width_ > kMostXmlBytes)
        return Refuse("the entity " + shown + " expands beyond " + most, error);
    if (out_.size() + static_cast<unsigned long long>(size) * width_ > kMostXmlBytes)
        return Refuse("its entities expand it beyond " + most, error);
    return true;
}

// The entity's text, as an attribute value's part or as content, its references written out too.
bool Expander::WriteOut(Entity& entity, const std::string& shown, unsigned quote, std::string* error) {
    entity.open = true;
    ++depth_;
    std::string outer = inside_;
    inside_ = shown;
    UnitRun text = Text(entity.text);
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
    --depth_;
    inside_ = outer;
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
