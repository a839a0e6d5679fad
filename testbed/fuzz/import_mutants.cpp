// Each mutation is one row of a table, named so that a report says what was done: bytes flipped,
// cut or moved, numbers made huge or negative, nesting, long names, bad UTF-8, every encoding,
// DOCTYPE subsets and attacks, timewise scores, and for archives ZIP64 forms, bad CRCs, sizes,
// bombs, names and containers.
#include "fuzz/import_mutants.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>

#include "score/score_import.h"
#include "fuzz/score_forms.h"
#include "fuzz/zip_writer.h"

namespace testbed {

namespace {

const char kMediaType[] = "application/vnd.recordare.musicxml+xml";

// Puts rootFile into the attribute unescaped, so a caller's path must hold no quote, ampersand or
// '<' if the XML is to stay well formed; the names MakeArchive passes have none. A second argument
// swaps the media type, which is how an archive gets a root file that claims to be a PDF.
std::string ContainerFor(const std::string& rootFile, const char* mediaType = kMediaType) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container><rootfiles><rootfile full-path=\"" + rootFile +
           "\" media-type=\"" + mediaType + "\"/></rootfiles></container>\n";
}

// The fuzzer's own scores: what the import reads, each in a few measures.
std::string RichScore() {
    // Each part counts in its own divisions, so the same length is written differently: the pickup
    // measure is one quarter note, which is duration 2 in P1 (divisions 2), 3 in P2 (divisions 3)
    // and 1 in P3 and P4 (divisions 1). P1's tie runs across a system break, and P3 uses backup to
    // fill its second staff. Keep the literal <part-name>, <voice> and id="P1" here: LongNames and
    // Doctype search for exactly those strings.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
           "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" "
           "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
           "<score-partwise version=\"3.1\">\n<part-list>\n"
           "<part-group type=\"start\" number=\"1\"><group-name>Winds</group-name></part-group>\n"
           "<score-part id=\"P1\"><part-name>Flute</part-name>"
           "<midi-instrument id=\"P1-I1\"><midi-channel>1</midi-channel><midi-program>74</midi-program></midi-instrument>"
           "</score-part>\n"
           "<score-part id=\"P2\"><part-name>Clarinet in Bb</part-name></score-part>\n"
           "<part-group type=\"stop\" number=\"1\"/>\n"
           "<score-part id=\"P3\"><part-name>Piano</part-name></score-part>\n"
           "<score-part id=\"P4\"><part-name>Drums</part-name><score-instrument id=\"P4-X\"><instrument-name>Snare"
           "</instrument-name></score-instrument><midi-instrument id=\"P4-X\"><midi-unpitched>39</midi-unpitched>"
           "</midi-instrument></score-part>\n</part-list>\n"
           "<part id=\"P1\">\n<measure number=\"0\" implicit=\"yes\"><attributes><divisions>2</divisions>"
           "</attributes><sound tempo=\"96\"/><note><rest/><duration>2</duration></note></measure>\n"
           "<measure number=\"1\"><note><pitch><step>C</step><alter>1</alter><octave>5</octave></pitch>"
           "<duration>4</duration><tie type=\"start\"/><voice>1</voice></note></measure>\n"
           "<measure number=\"2\"><print new-system=\"yes\"/><note><pitch><step>C</step><alter>1</alter>"
           "<octave>5</octave></pitch><duration>4</duration><tie type=\"stop\"/><voice>1</voice></note></measure>\n"
           "<measure number=\"3\"><print new-page=\"yes\"/><note><grace/><pitch><step>D</step><octave>5</octave>"
           "</pitch></note><note><pitch><step>E</step><octave>5</octave></pitch><duration>8</duration></note>"
           "</measure>\n</part>\n"
           "<part id=\"P2\">\n<measure number=\"0\"><attributes><divisions>3</divisions><transpose><diatonic>-1"
           "</diatonic><chromatic>-2</chromatic><octave-change>0</octave-change></transpose></attributes>"
           "<note><rest/><duration>3</duration></note></measure>\n"
           "<measure number=\"1\"><note><pitch><step>G</step><octave>4</octave></pitch><duration>6</duration></note>"
           "<note><chord/><pitch><step>B</step><octave>4</octave></pitch><duration>6</duration></note>"
           "<forward><duration>6</duration></forward></measure>\n"
           "<measure number=\"2\"><note><cue/><pitch><step>A</step><octave>4</octave></pitch><duration>12</duration>"
           "</note></measure>\n<measure number=\"3\"/>\n</part>\n"
           "<part id=\"P3\">\n<measure number=\"0\"><attributes><divisions>1</divisions><staves>2</staves>"
           "</attributes><note><pitch><step>C</step><octave>3</octave></pitch><duration>1</duration><voice>5</voice>"
           "<staff>2</staff></note><backup><duration>1</duration></backup><note><rest/><duration>1</duration>"
           "<voice>1</voice><staff>1</staff></note></measure>\n"
           "<measure number=\"1\"><note><pitch><step>F</step><octave>4</octave></pitch><duration>2</duration>"
           "<voice>1</voice><staff>1</staff><notations><tied type=\"start\"/></notations></note>"
           "<backup><duration>2</duration></backup><note><pitch><step>F</step><octave>2</octave></pitch>"
           "<duration>2</duration><voice>2</voice><staff>2</staff></note></measure>\n"
           "<measure number=\"2\"><note><pitch><step>F</step><octave>4</octave></pitch><duration>2</duration>"
           "<voice>1</voice><staff>1</staff><notations><tied type=\"stop\"/></notations></note></measure>\n"
           "<measure number=\"3\"><note><rest measure=\"yes\"/><duration>4</duration></note></measure>\n</part>\n"
           "<part id=\"P4\">\n<measure number=\"0\"><attributes><divisions>1</divisions></attributes>"
           "<note><unpitched><display-step>C</display-step><display-octave>5</display-octave></unpitched>"
           "<duration>1</duration><instrument id=\"P4-X\"/></note></measure>\n"
           "<measure number=\"1\"><note><unpitched><display-step>E</display-step><display-octave>4</display-octave>"
           "</unpitched><duration>4</duration></note></measure>\n<measure number=\"2\"/><measure number=\"3\"/>\n"
           "</part>\n</score-partwise>\n";
}

// Builds one part with one whole note a measure: divisions 4 makes a quarter note 4 units, so
// duration 16 fills four quarters. It has no <voice> element and no DOCTYPE of its own, unlike the
// rich score.
std::string PlainScore(int measures) {
    std::string xml = "<?xml version=\"1.0\"?>\n<score-partwise><part-list><score-part id=\"P1\"><part-name>Voice"
                      "</part-name></score-part></part-list>\n<part id=\"P1\">\n";
    for (int m = 1; m <= measures; ++m) {
        xml += "<measure number=\"" + std::to_string(m) + "\">";
        // The divisions stated in the first measure carry over to the later ones, so repeating
        // them would add nothing.
        if (m == 1) xml += "<attributes><divisions>4</divisions></attributes>";
        // The step walks round the seven letters starting from D, as m begins at 1: measure 1
        // gives D, measure 6 gives B, measure 7 wraps to C.
        xml += "<note><pitch><step>" + std::string(1, "CDEFGAB"[m % 7]) +
               "</step><octave>4</octave></pitch><duration>16</duration></note></measure>\n";
    }
    return xml + "</part>\n</score-partwise>\n";
}

// N is deduced from the array, so a table can grow without a count to keep in step. Growing or
// reordering one does change which entry a given seed picks, and with it the mutants that old
// seeds make. The result refers into the table, which must outlive its use.
template <typename T, size_t N>
const T& Pick(const T (&table)[N], Random& random) {
    return table[random.Below(N)];
}

// Where text or attribute values begin: after '>' or after '="'.
std::vector<size_t> ValueStarts(const std::string& xml, bool numbers) {
    // With numbers set, a start needs a digit, '-' or '.', which also takes in version="1.0" in
    // the XML declaration and measure numbers. Without it, any character but '<' and '"' will do,
    // so the line break between two tags counts as text too. An empty value has no start either
    // way.
    std::vector<size_t> starts;
    for (size_t i = 1; i < xml.size(); ++i) {
        bool after = xml[i - 1] == '>' || (i >= 2 && xml[i - 1] == '"' && xml[i - 2] == '=');
        if (!after) continue;
        char c = xml[i];
        if (numbers ? ((c >= '0' && c <= '9') || c == '-' || c == '.') : (c != '<' && c != '"')) starts.push_back(i);
    }
    return starts;
}

// Stops at '<' for text and at '"' for an attribute, whichever comes first, without knowing which
// kind of value it is in. A value that was cut off by an earlier mutation has neither and runs to
// the end of the string.
size_t ValueEnd(const std::string& xml, size_t at) {
    size_t end = xml.find_first_of("<\"", at);
    return end == std::string::npos ? xml.size() : end;
}

// ---- mutations of XML ------------------------------------------------------------------------------

void FlipBytes(std::string& xml, Random& r) {
    // Touches one to eight bytes. Half the flips change a single bit, which tends to give a near
    // neighbour of the old character; the others XOR with 1 to 255. Zero is left out of that range
    // because it would leave the byte as it was.
    for (size_t n = 1 + r.Below(8); n > 0 && !xml.empty(); --n)
        xml[r.Below(xml.size())] ^= static_cast<char>(r.OneIn(2) ? 1 << r.Below(8) : 1 + r.Below(255));
}
// The new length is below the old one, so at least one byte goes, and the cut may fall inside a
// tag or a UTF-8 sequence.
void Truncate(std::string& xml, Random& r) { xml.resize(r.Below(xml.size())); }
void DuplicateSpan(std::string& xml, Random& r) {
    // The length is held to what remains after the start and to 4096 bytes, so that repeated
    // rounds cannot double a large score. The span is copied out by substr before the insert,
    // which lets the new place lie inside the span itself or at the very end of the text.
    size_t at = r.Below(xml.size()), length = 1 + r.Below(std::min<size_t>(xml.size() - at, 4096));
    xml.insert(r.Below(xml.size() + 1), xml.substr(at, length));
}
void DeleteSpan(std::string& xml, Random& r) {
    size_t at = r.Below(xml.size());
    xml.erase(at, 1 + r.Below(std::min<size_t>(xml.size() - at, 4096)));
}
void HugeNumbers(std::string& xml, Random& r) {
    static const char* const numbers[] = {"0", "-1", "-2147483649", "2147483648", "99999999999999999999999", "1e308",
                                          "-1e308", "1e-320", "NaN", "inf", "-inf", "0.0000001", "32767", "32768",
                                          "65535", "65536", "-32768", "-32769", "4294967296", "", "x", " 7 ", "1,5"};
    std::vector<size_t> starts = ValueStarts(xml, true);
    for (size_t n = 1 + r.Below(8); n > 0 && !starts.empty(); --n) {
        size_t at = starts[r.Below(starts.size())];
        size_t end = ValueEnd(xml, at);
        std::string number = Pick(numbers, r);
        xml.replace(at, end - at, number);
        // A replacement is rarely as long as the number it replaces, so the old offsets would
        // point into the wrong places and have to be found again. For example, 4 becoming 32768
        // moves everything behind it by four bytes. Values such as "NaN" or "" no longer look like
        // numbers and drop out of the list, which can empty it and end the loop early.
        starts = ValueStarts(xml, true);
    }
}
void DeepNesting(std::string& xml, Random& r) {
    static const size_t depths[] = {255, 257, 1000, 100000};
    // The first "<part" in the built-in scores is <part-list>, so the nesting goes in there and
    // not in a part. When the text has no such tag, as after a change to UTF-16, the inner find
    // gives npos, a search from npos finds nothing either, and the one test below covers both.
    size_t depth = Pick(depths, r), at = xml.find('>', xml.find("<part"));
    if (at == std::string::npos) return;
    std::string open, close;
    for (size_t i = 0; i < depth; ++i) open += "<n>", close += "</n>";
    // One time in four the closing tags are left off, so the document is both deep and unfinished.
    xml.insert(at + 1, open + (r.OneIn(4) ? "" : close));
}
void LongNames(std::string& xml, Random& r) {
    static const size_t lengths[] = {1000, 65536, 1048576, 1048577, 3000000};
    std::string name(Pick(lengths, r), static_cast<char>('a' + r.Below(26)));
    // Used by the first case below; the other two overwrite it with the end of the first tag that
    // starts with "<part". A score without the tag that was drawn, such as a plain score and
    // <voice>, passes through that case unchanged.
    size_t at = xml.find(r.OneIn(2) ? "<part-name>" : "<voice>");
    switch (r.Below(3)) {
    case 0:  // a name's text
        if (at != std::string::npos) xml.insert(xml.find('>', at) + 1, name);
        break;
    case 1:  // an element's name
        at = xml.find('>', xml.find("<part"));
        if (at != std::string::npos) xml.insert(at + 1, "<" + name + "/>");
        break;
    default:  // an attribute's value
        at = xml.find('>', xml.find("<part"));
        // Inserted before the '>' and not after it, so that the text becomes one more attribute of
        // the tag.
        if (at != std::string::npos) xml.insert(at, " id=\"" + name + "\"");
    }
}
void BadUtf8(std::string& xml, Random& r) {
    static const char* const sequences[] = {"\xFF", "\xC0\x80", "\x80", "\xE2\x82", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80",
                                            "\xF4\x90\x80\x80", "\xC3", "\xEF\xBF\xBE"};
    // Found once and kept for all the inserts, unlike in HugeNumbers. Inserting makes the text
    // longer, so an old offset stays within it; at worst a later sequence lands a few bytes ahead
    // of the value it was meant for, which is bad UTF-8 all the same.
    std::vector<size_t> starts = ValueStarts(xml, false);
    for (size_t n = 1 + r.Below(3); n > 0 && !starts.empty(); --n)
        xml.insert(starts[r.Below(starts.size())], Pick(sequences, r));
}

// Replaces the declaration, or removes it when encoding is empty. It changes the label alone: the
// bytes of the body stay as they are, so labelling UTF-8 text as ISO-8859-1 makes each byte of a
// multi-byte character count as a character of its own.
std::string DeclarationWith(const std::string& xml, const std::string& encoding) {
    std::string body = xml.compare(0, 5, "<?xml") == 0 ? xml.substr(xml.find("?>") + 2) : xml;
    return encoding.empty() ? body : "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>" + body;
}
// Goes through UTF-16 and writes every unit in unitBytes bytes, low or high byte first. The letter
// A (0x41) in four bytes comes out as 00 00 00 41 when big and 41 00 00 00 otherwise. The first
// call to MultiByteToWideChar only measures; an empty text gives count 0 and skips the second.
std::string Units(const std::string& utf8, int unitBytes, bool big, bool mark) {
    int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(count), L'\0');
    if (count > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &text[0], count);
    if (mark) text.insert(text.begin(), L'\xFEFF');
    std::string out;
    for (wchar_t c : text)
        for (int i = 0; i < unitBytes; ++i) {
            // In four-byte units the two high bytes have a shift of 16 or 24, beyond a 16-bit
            // wchar_t, and are written as zero.
            int shift = big ? 8 * (unitBytes - 1 - i) : 8 * i;
            out += static_cast<char>(shift < 16 ? (c >> shift) & 0xFF : 0);
        }
    return out;
}
// The first four cases convert the bytes as well as the declaration; the others change only what
// the text says of itself, and case 7 can set a UTF-8 byte order mark against a declaration of
// UTF-16. Once the text is in wide units, tag searches by later mutations find nothing, so each
// has to cope with a missing tag.
void Encoding(std::string& xml, Random& r) {
    switch (r.Below(10)) {
    case 0: xml = Units(DeclarationWith(xml, "UTF-16"), 2, false, true); break;
    case 1: xml = Units(DeclarationWith(xml, "UTF-16"), 2, true, true); break;
    case 2: xml = Units(DeclarationWith(xml, "UTF-16"), 2, r.OneIn(2), false); break;
    case 3: xml = Units(DeclarationWith(xml, "UTF-32"), 4, r.OneIn(2), r.OneIn(2)); break;
    case 4: xml = DeclarationWith(xml, "ISO-8859-1"); break;
    case 5: xml = DeclarationWith(xml, "windows-1252"); break;
    case 6: xml = DeclarationWith(xml, r.OneIn(2) ? "x-fuzz" : "latin1"); break;
    case 7: xml = "\xEF\xBB\xBF" + DeclarationWith(xml, r.OneIn(2) ? "UTF-8" : "UTF-16"); break;
    case 8: xml = DeclarationWith(xml, ""); break;
    // The old declaration is stripped first, as a second one would be an error of its own and hide
    // the version being tried.
    default: xml = "<?xml version=\"" + std::string(r.OneIn(2) ? "1.1" : "2.0") + "\"?>" + DeclarationWith(xml, ""); break;
    }
}

// A DOCTYPE of one kind, and a reference to its entity where the part's name is.
void Doctype(std::string& xml, Random& r, const std::string& outside) {
    // Most cases define an entity called e and refer to it as &e;. A case that needs another
    // reference sets use itself.
    std::string subset, use = "&e;";
    std::string chain;
    switch (r.Below(13)) {
    case 0: subset = "<!ENTITY e \"Fl&#246;te &amp; &f;\"><!ENTITY f 'Co&#46;'><!-- legitimate --><!ELEMENT x ANY>"; break;
    // Each level names the one below ten times, so the text grows tenfold a level while the subset
    // stays small. Level 1 is ten times "lol", 30 bytes; three levels make 3,000 bytes and the
    // most, twelve, would make 3,000,000,000,000.
    case 1:
        for (size_t level = 1, top = 3 + r.Below(10); level <= top; ++level) {
            std::string inner;
            for (int k = 0; k < 10; ++k) inner += level == 1 ? "lol" : "&l" + std::to_string(level - 1) + ";";
            subset += "<!ENTITY l" + std::to_string(level) + " \"" + inner + "\">";
            use = "&l" + std::to_string(level) + ";";
        }
        break;
    // No nesting here, just one long entity named many times: 5,000 references to 65,536 bytes
    // come to 327,680,000 bytes. A guard that looks at depth alone would not notice it.
    case 2:
        subset = "<!ENTITY e \"" + std::string(65536, 'q') + "\">";
        for (size_t n = 1 + r.Below(5000); n > 0; --n) chain += "&e;";
        use = chain;
        break;
    case 3: subset = "<!ENTITY e SYSTEM \"" + outside + "\">"; break;
    case 4: subset = "<!ENTITY e SYSTEM \"http://127.0.0.1:9/e.xml\">"; break;
    case 5: subset = "<!ENTITY % p SYSTEM \"" + outside + "\">%p;"; break;
    case 6: subset = "<!ENTITY % p \"<!ENTITY e 'inside'>\">%p;"; break;
    // The two entities refer to each other, so expanding either has no end.
    case 7: subset = "<!ENTITY e \"a&g;\"><!ENTITY g \"&e;b\">"; break;
    // A chain in which e names e1, e1 names e2 and so on. The last link names an entity that is
    // not declared: with 300 links, e299 refers to e300.
    case 8:
        for (size_t n = 0, top = r.OneIn(2) ? 300 : 20000; n < top; ++n)
            subset += "<!ENTITY e" + std::string(n ? std::to_string(n) : "") + " \"&e" + std::to_string(n + 1) + ";\">";
        break;
    case 9: subset = "<!ENTITY e \"<b>\">"; break;
    case 10: subset = "<!ENTITY e SYSTEM \"x.png\" NDATA png><!NOTATION png SYSTEM \"image/png\">"; break;
    // The value of q holds a quote and a '<', which matter most when the reference stands inside
    // an attribute, as it may below.
    case 11: subset = "<!ENTITY e \"P1\"><!ENTITY q '\"<'>"; use = "&q;"; break;
    default: subset = "<!ENTITY e \"unfinished"; break;
    }
    // An XML declaration has to be the first thing in a document, so the DOCTYPE goes right behind
    // it, or at the very start where there is none.
    size_t close = xml.compare(0, 5, "<?xml") == 0 ? xml.find("?>") : std::string::npos;
    xml.insert(close == std::string::npos ? 0 : close + 2, "<!DOCTYPE score-partwise [" + subset + "]>");
    size_t name = xml.find("<part-name>");
    if (name != std::string::npos) xml.insert(name + 11, use);
    // Looked up after both inserts, since they move it. The 7 in the replace is the length of
    // id="P1", and the 11 above is that of <part-name>. OneIn comes first in the condition so that
    // the draw is made whether or not the id is there.
    size_t id = xml.find("id=\"P1\"");
    if (r.OneIn(3) && id != std::string::npos) xml.replace(id, 7, "id=\"" + use + "\"");
}

// One row of the table below: the words that go into the report and the function that changes the
// text in place. Doctype has no row because it also needs the path of an outside file; MutateXml
// calls it by itself.
struct XmlMutation {
    const char* name;
    void (*mutate)(std::string&, Random&);
};
const XmlMutation kXmlMutations[] = {
    {"bytes flipped", FlipBytes},      {"truncated", Truncate},     {"a span duplicated", DuplicateSpan},
    {"a span deleted", DeleteSpan},    {"numbers made huge", HugeNumbers}, {"nested deep", DeepNesting},
    {"long names", LongNames},         {"bad UTF-8", BadUtf8},      {"another encoding", Encoding},
};

// ---- mutations of archives -----------------------------------------------------------------------

uint32_t Read32(const std::string& b, size_t at) {
    return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
void Write32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
void Write64(std::string& b, size_t at, uint64_t v) {
    if (at + 8 > b.size()) return;
    Write32(b, at, static_cast<uint32_t>(v));
    Write32(b, at + 4, static_cast<uint32_t>(v >> 32));
}
void Write16(std::string& b, size_t at, uint32_t v) {
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
}
// What is done to an archive's members before it is packed; kFields leaves them and always
// mutates the packed archive's fields.
enum ArchiveKind { kAsIs, kBomb, kNames, kNoContainer, kEmptyContainer, kBadContainer, kDuplicate, kFields, kArchiveKinds };

// Offsets of the central directory's entries.
std::vector<size_t> DirectoryEntries(const std::string& archive) {
    std::vector<size_t> at;
    for (size_t i = 0; i + 46 <= archive.size(); ++i)
        if (Read32(archive, i) == 0x02014b50) at.push_back(i);
    return at;
}

// Fields of the directory and its end record, and the bytes themselves.
void MutateFields(std::string& archive, Random& random, std::string* how) {
    std::vector<size_t> entries = DirectoryEntries(archive);
    size_t entry = entries.empty() ? 0 : entries[random.Below(entries.size())];
    size_t end = archive.size() - 22;
    static const uint32_t sizes[] = {0, 1, 0x7FFFFFFF, 0xFFFFFFFF, 200u << 20, 4096};
    static const uint64_t wideSizes[] = {0, 1, 0xFFFFFFFFull, 1ull << 32, (1ull << 32) + 100, 200ull << 20,
                                         0x7FFFFFFFFFFFFFFFull, ~0ull};
    size_t zip64End = archive.rfind("PK\x06\x06"), locator = archive.rfind("PK\x06\x07");
    switch (entries.empty() ? 11 : random.Below(12)) {
    case 0:
        Write32(archive, entry + 16, Read32(archive, entry + 16) ^ (1u << random.Below(32)));
        *how += ", a bad CRC";
        break;
    case 1:
        Write32(archive, entry + 24, random.OneIn(2) ? Pick(sizes, random) : Read32(archive, entry + 24) + 1);
        *how += ", a stated size";
        break;
    case 2:
        Write32(archive, entry + 20, random.OneIn(2) ? Pick(sizes, random) : Read32(archive, entry + 20) - 1);
        *how += ", a compressed size";
        break;
    case 3: Write16(archive, entry + 10, random.OneIn(2) ? 0 : 12 + random.Below(90)); *how += ", a method"; break;
    case 4: Write16(archive, entry + 8, 1); *how += ", encrypted"; break;
    case 5: Write32(archive, entry + 42, Pick(sizes, random)); *how += ", a local header offset"; break;
    case 6: Write16(archive, entry + 28, 0xFFFF); *how += ", a name length"; break;
    case 7: Write16(archive, end + 10, random.OneIn(2) ? 0xFFFF : random.Below(10)); *how += ", an entry count"; break;
    case 8: Write32(archive, end + 16, Pick(sizes, random)); *how += ", a directory offset"; break;
    case 9: {
        // One of the values of an entry's ZIP64 field, where it has one.
        size_t extra = entry + 46 + (static_cast<uint8_t>(archive[entry + 28]) | static_cast<uint8_t>(archive[entry + 29]) << 8);
        Write64(archive, extra + 4 + 8 * random.Below(3), Pick(wideSizes, random));
        *how += ", a ZIP64 field";
        break;
    }
    case 10:
        // The ZIP64 end record's count, size or offset, or where the locator says it is.
        if (zip64End != std::string::npos && (locator == std::string::npos || random.OneIn(2)))
            Write64(archive, zip64End + 32 + 8 * random.Below(3), Pick(wideSizes, random));
        else if (locator != std::string::npos)
            Write64(archive, locator + 8, Pick(wideSizes, random));
        *how += ", a ZIP64 end record";
        break;
    default:
        if (random.OneIn(2)) FlipBytes(archive, random), *how += ", bytes flipped";
        else Truncate(archive, random), *how += ", cut";
    }
}

}  // namespace

// The state moves on by a fixed odd step and the result is a scrambled copy of it, so the sequence
// depends on the seed alone. The multiplications are meant to wrap at 64 bits. Changing any
// constant changes every mutant that a recorded seed stands for.
uint64_t Random::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

MutantMaker::MutantMaker(const std::string& sharedFolder) {
    // These three are not marked large, so Make's search for a base always has something to settle
    // on, even when the shared folder is missing or empty. Make picks by position, so a score
    // added to or removed from the list changes which mutants a seed gives.
    bases_.push_back(Base{"the rich score", RichScore(), "", 0, false});
    bases_.push_back(Base{"a plain score", PlainScore(12), "", 0, false});
    bases_.push_back(Base{"a one-measure score", PlainScore(1), "", 0, false});
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((sharedFolder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // The size tests come before the compares because size() - 4 would wrap round for a
            // shorter name. ".musicxml" needs its own test, as its last four characters are
            // "cxml".
            bool score = name.size() > 4 && (name.compare(name.size() - 4, 4, ".xml") == 0 ||
                                             (name.size() > 9 && name.compare(name.size() - 9, 9, ".musicxml") == 0));
            std::string xml = score ? ReadFileBytes(sharedFolder + "\\" + name) : std::string();
            if (!xml.empty()) bases_.push_back(Base{name, xml, "", 0, xml.size() > 200000});
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    for (Base& base : bases_) {
        // Deflated once here, so that an archive around an unchanged score need not compress it
        // again for each mutant. The CRC is taken over the plain XML, as a ZIP entry states it for
        // the unpacked bytes.
        base.deflated = RawDeflate(base.xml);
        base.crc = crc32(0, reinterpret_cast<const Bytef*>(base.xml.data()), static_cast<uInt>(base.xml.size()));
    }
    // 4,080 blocks of 65,536 spaces are 255 MiB, the same as the first entry of bombSizes in
    // MakeArchive; the other sizes there understate it. Built once, since it does not depend on
    // the seed.
    bomb_ = DeflateRepeated(std::string(1 << 16, ' '), 255 * 16, &bombCrc_);
    // A file every Windows has, at the same place whatever folder the fuzzer runs from, so that a
    // seed makes the same mutants in every checkout.
    char system[MAX_PATH] = "";
    GetSystemDirectoryA(system, MAX_PATH);
    outsideFile_ = std::string(system) + "\\kernel32.dll";
}

Mutant MutantMaker::Make(uint64_t seed) const {
    Random random(seed);
    // Large scores are read a tenth as often, so that a run of hundreds takes seconds.
    const Base* base = &bases_[random.Below(bases_.size())];
    while (base->large && !random.OneIn(10)) base = &bases_[random.Below(bases_.size())];
    Mutant mutant;
    mutant.how = base->label;
    bool archive = random.OneIn(3);
    // A bare file is always mutated, an archive half the time. With one mutant in three an
    // archive, about one in six keeps its XML whole, so that damage to the archive is reached
    // without the XML failing first.
    bool mutated = !archive || random.OneIn(2);
    mutant.name = archive ? "mutant.mxl" : "mutant.musicxml";
    mutant.bytes = mutated ? MutateXml(base->xml, random, &mutant.how) : base->xml;
    // The null pointer tells MakeArchive to use the base's ready deflated data. It copies the
    // bytes it is given and returns a new string, so mutant.bytes can be both its input and its
    // target.
    if (archive) mutant.bytes = MakeArchive(*base, mutated ? &mutant.bytes : nullptr, random, &mutant.how);
    return mutant;
}

std::string MutantMaker::MutateXml(const std::string& xml, Random& random, std::string* how) const {
    std::string out = xml;
    // A timewise score first, so that the mutations below break it as they break the others.
    if (random.OneIn(8)) {
        out = Timewise(out);
        *how += ", timewise";
    }
    // One to three mutations, each working on what the last one left. The labels are added in the
    // same order, so the report reads as the steps were applied, and a label is added even when a
    // mutation found nothing to change.
    for (size_t n = 1 + random.Below(3); n > 0; --n) {
        if (random.OneIn(10)) {
            Doctype(out, random, outsideFile_);
            *how += ", a DOCTYPE";
            continue;
        }
        const XmlMutation& mutation = Pick(kXmlMutations, random);
        mutation.mutate(out, random);
        *how += std::string(", ") + mutation.name;
    }
    return out;
}

std::string MutantMaker::MakeArchive(const Base& base, const std::string* mutated, Random& random,
                                     std::string* how) const {
    ZipMember score = mutated ? ZipMember{"score/score.xml", *mutated, true}
                              : ZipMember{"score/score.xml", "", true, base.deflated,
                                          static_cast<uint32_t>(base.xml.size()), base.crc};
    ZipMember container = {"META-INF/container.xml", ContainerFor("score/score.xml"), random.OneIn(2)};
    std::vector<ZipMember> members = {{"mimetype", "application/vnd.recordare.musicxml", false}, container, score};
    *how += ", as an .mxl";
    int kind = static_cast<int>(random.Below(kArchiveKinds));
    MutateMembers(kind, members, random, how);
    static const ZipForm forms[] = {ZipForm::kPlain, ZipForm::kPlain, ZipForm::kPlain, ZipForm::kPlain,
                                    ZipForm::kStreamed, ZipForm::kZip64End};
    ZipForm form = Pick(forms, random);
    if (form == ZipForm::kStreamed) *how += ", streamed with ZIP64 fields";
    if (form == ZipForm::kZip64End) *how += ", with ZIP64 end records";
    std::string archive = Zip(members, form);
    if (kind != kFields && !random.OneIn(4)) return archive;
    MutateFields(archive, random, how);
    return archive;
}

// The archive's members changed as `kind` says: a bomb, odd names, containers missing, empty or
// bad, the score twice.
void MutantMaker::MutateMembers(int kind, std::vector<ZipMember>& members, Random& random, std::string* how) const {
    static const uint32_t bombSizes[] = {255u << 20, 129u << 20, 128u << 20, 64u << 20, 1u << 20, 0};
    switch (kind) {
    case kBomb:
        members[2] = ZipMember{"score/score.xml", "", true, bomb_, Pick(bombSizes, random), bombCrc_};
        *how += ", a bomb";
        break;
    case kNames: {
        static const char* const names[] = {"../../score.xml", "/score.xml", "C:\\score.xml", "score/../../score.xml",
                                            "", nullptr};
        const char* picked = Pick(names, random);
        std::string name = picked ? picked : std::string(300, 'd');
        members[2].name = name;
        members[1].bytes = ContainerFor(random.OneIn(2) ? name : "score/score.xml");
        *how += ", a root named \"" + name.substr(0, 40) + "\"";
        break;
    }
    case kNoContainer: members.erase(members.begin() + 1); *how += ", no container"; break;
    case kEmptyContainer: members[1].bytes.clear(); *how += ", an empty container"; break;
    case kBadContainer: {
        static const char* const containers[] = {"rootfile=score.xml", "<container/>",
                                                 "<container><rootfiles><rootfile full-path=\"\"/></rootfiles></container>",
                                                 "<container><rootfiles><rootfile/></rootfiles></container>"};
        members[1].bytes = random.OneIn(3) ? ContainerFor("missing.xml")
                           : random.OneIn(2) ? ContainerFor("score/score.xml", "application/pdf")
                                             : Pick(containers, random);
        *how += ", a bad container";
        break;
    }
    case kDuplicate: members.push_back(members[2]); *how += ", the score twice"; break;
    default: break;
    }
}

}  // namespace testbed
