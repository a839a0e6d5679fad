// Scores made to be hard, as real exports and hostile files are: comment lines between measures,
// one huge comment, every encoding, DOCTYPE subsets and their attacks, counts at the document
// model's limits and archives that inflate without end. Each ends in a document or in one line
// that says why; the files are written here.
#include <windows.h>

#include <string>
#include <tuple>
#include <vector>

#include "model/limits.h"
#include "support/score_files.h"
#include "listen/music_timing.h"
#include "listen/play_order.h"
#include "score/score_import.h"
#include "fuzz/score_forms.h"
#include "fuzz/zip_writer.h"

namespace testbed {
namespace {

const char kNote[] = "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>";
const char kCommentLine[] = "<!--=====================================================================-->";

// A one-part score: `doctype` after the declaration, the part named `name` with `staves` staves,
// and `measures` one-note measures, each after `before`, with a system break from the second on
// when `breaks`.
std::string Score(const std::string& name, int staves = 1, int measures = 1, const std::string& before = "",
                  bool breaks = false, const std::string& doctype = "", const std::string& encoding = "UTF-8") {
    std::string xml = "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n" + doctype +
                      "<score-partwise version=\"3.1\">\n<part-list><score-part id=\"P1\"><part-name>" + name +
                      "</part-name></score-part></part-list>\n<part id=\"P1\">\n";
    for (int m = 1; m <= measures; ++m) {
        xml += before + "<measure number=\"" + std::to_string(m) + "\">";
        if (breaks && m > 1) xml += "<print new-system=\"yes\"/>";
        if (m == 1) xml += "<attributes><divisions>1</divisions><staves>" + std::to_string(staves) + "</staves></attributes>";
        xml += std::string(kNote) + "</measure>\n";
    }
    return xml + "</part>\n</score-partwise>\n";
}

// Two parts of `first` and `second` staves.
std::string TwoParts(int first, int second) {
    std::string xml = "<?xml version=\"1.0\"?><score-partwise><part-list>"
                      "<score-part id=\"A\"><part-name>Upper</part-name></score-part>"
                      "<score-part id=\"B\"><part-name>Lower</part-name></score-part></part-list>";
    for (const auto& part : {std::make_pair("A", first), std::make_pair("B", second)})
        xml += std::string("<part id=\"") + part.first + "\"><measure><attributes><staves>" +
               std::to_string(part.second) + "</staves></attributes>" + kNote + "</measure></part>";
    return xml + "</score-partwise>";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// UTF-8 text as UTF-16 or UTF-32 with a byte-order mark.
std::string Wide(const std::string& utf8, int unitBytes, bool bigEndian) {
    std::wstring text(utf8.size(), L'\0');
    text.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &text[0], static_cast<int>(text.size()))));
    text.insert(text.begin(), L'\xFEFF');
    std::string out;
    for (wchar_t c : text)
        for (int i = 0; i < unitBytes; ++i) {
            int shift = bigEndian ? 8 * (unitBytes - 1 - i) : 8 * i;
            out += static_cast<char>(shift < 16 ? (c >> shift) & 0xFF : 0);
        }
    return out;
}

std::string Mxl(const ZipMember& score) {
    return Zip({{"META-INF/container.xml", Container("score.xml"), true}, score});
}

// The score entry inflates to `bytes` spaces, and its directory states `stated` as its size.
std::string InflatingMxl(size_t bytes, uint32_t stated) {
    uint32_t crc = 0;
    std::string compressed = DeflateRepeated(std::string(1 << 16, ' '), bytes >> 16, &crc);
    return Mxl({"score.xml", "", true, compressed, stated, crc});
}

// The same archive with the last directory entry's ZIP64 field stating `size` as the entry's size.
std::string WithZip64Size(std::string archive, uint64_t size) {
    size_t entry = archive.rfind("PK\x01\x02");
    size_t nameLength = static_cast<uint8_t>(archive[entry + 28]) | static_cast<uint8_t>(archive[entry + 29]) << 8;
    for (int i = 0; i < 8; ++i) archive[entry + 46 + nameLength + 4 + i] = static_cast<char>(size >> (8 * i));
    return archive;
}

std::string Laughs() {
    std::string subset = "<!DOCTYPE score-partwise [\n<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        subset += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) subset += "&lol" + std::to_string(i - 1) + ";";
        subset += "\">\n";
    }
    return Score("&lol9;", 1, 1, "", false, subset + "]>\n");
}

// ` a0="" a1="" ...`: `count` attributes of distinct names, each value `length` long.
std::string Attributes(size_t count, size_t length = 0) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += " a" + std::to_string(i) + "=\"" + std::string(length, 'v') + "\"";
    return out;
}

struct HardFile {
    const char* what;
    const char* name;
    std::string bytes;
    const char* reason;  // a part of the one-line reason; null when the file opens
    // What it opens as.
    int staves = 0;
    int16_t measures = 0;
    size_t systems = 0;
    const char* firstStaff = "";
};

TEST(HardScoreTest, EachFileOpensOrGivesOneLineWithTheTrueReason) {
    TempFolder temp;
    uint32_t bombCrc = 0;
    std::string secret = temp.Write("secret.txt", "SECRET-OUTSIDE");
    std::string dtd = temp.Write("outside.dtd", "<!ENTITY outside \"FROM-OUTSIDE\">\n");
    const std::string legitimate =
        "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" "
        "\"http://www.musicxml.org/dtds/partwise.dtd\" [\n"
        "  <!-- the names this file spells once -->\n"
        "  <!ENTITY maker \"Co&#46;\">\n"
        "  <!ENTITY flute 'Fl&#246;te &amp; &maker;'>\n"
        "  <!ENTITY id \"P1\">\n"
        "  <!ELEMENT remark ANY>\n"
        "  <!ATTLIST remark kind CDATA \"none\">\n"
        "  <!ENTITY % unused \"never referred to\">\n"
        "]>\n";
    const HardFile cases[] = {
        {"3000 measures, each after a comment line", "comments.musicxml",
         Score("Flute", 1, 3000, std::string(kCommentLine) + "\n"), nullptr, 1, 3000, 1, "Flute"},
        {"the same with old-style CR line ends", "comments-cr.musicxml",
         Replaced(Score("Flute", 1, 3000, std::string(kCommentLine) + "\n"), "\n", "\r"), nullptr, 1, 3000, 1, "Flute"},
        {"one comment of 190 KB", "big-comment.musicxml",
         Score("Flute", 1, 1, "<!--" + std::string(190 << 10, '=') + "-->\n"), nullptr, 1, 1, 1, "Flute"},
        {"an .mxl entry that inflates to 255 MB", "bomb.mxl", InflatingMxl(255u << 20, 255u << 20),
         "zip entry score.xml inflates to 255 MB, more than the 128 MB a score may take"},
        {"an .mxl entry that states 1 MB and inflates to 255 MB", "liar.mxl", InflatingMxl(255u << 20, 1u << 20),
         "zip entry score.xml inflates to more than its stated 1048576 bytes"},
        {"an .mxl entry that inflates a thousand times over", "ratio.mxl", InflatingMxl(4u << 20, 4u << 20),
         "times its compressed size, more than the 250 times a score may"},
        {"<staves> of exactly 32767", "staves.musicxml", Score("Strings", 32767), nullptr, 32767, 1, 1, "Strings (1)"},
        {"parts adding up to exactly 32767 staves", "parts.musicxml", TwoParts(32766, 1), nullptr, 32767, 1, 1,
         "Upper (1)"},
        {"parts adding up to 32768 staves", "parts-over.musicxml", TwoParts(32767, 1),
         "more than 32767 staves, beyond what the document model holds"},
        {"5000 staves with 5000 system breaks", "systems.musicxml", Score("Choir", 5000, 5000, "", true), nullptr, 5000,
         5000, 5000, "Choir (1)"},
        {"a legitimate internal subset", "subset.musicxml",
         Replaced(Score("&flute;", 1, 1, "", false, legitimate), "id=\"P1\"><part-name>", "id=\"&id;\"><part-name>"),
         nullptr, 1, 1, 1, "Fl\xF6te & Co."},
        {"an entity expansion attack", "laughs.musicxml", Laughs(),
         "the entity &lol9; expands beyond 128 MB, the most the import reads"},
        {"a 64 KB entity used 3000 times", "quadratic.musicxml",
         Score(Replaced(std::string(3000, '*'), "*", "&big;"), 1, 1, "", false,
               "<!DOCTYPE score-partwise [<!ENTITY big \"" + std::string(64 << 10, 'x') + "\">]>\n"),
         "its entities expand it beyond 128 MB, the most the import reads"},
        {"an entity that refers to itself", "loop.musicxml",
         Score("&a;", 1, 1, "", false, "<!DOCTYPE score-partwise [<!ENTITY a \"x&b;\"><!ENTITY b \"&a;y\">]>\n"),
         "the entity &a; refers to itself"},
        {"an external entity", "external.musicxml",
         Score("&secret;", 1, 1, "", false, "<!DOCTYPE score-partwise [<!ENTITY secret SYSTEM \"secret.txt\">]>\n"),
         "refers to the external entity &secret; (secret.txt), and the import reads nothing outside the score file"},
        {"an external entity by its full path", "external-path.musicxml",
         Score("&secret;", 1, 1, "", false,
               "<!DOCTYPE score-partwise [<!ENTITY secret SYSTEM \"file:///" + Replaced(secret, "\\", "/") + "\">]>\n"),
         "and the import reads nothing outside the score file"},
        {"an external entity that is never used", "external-unused.musicxml",
         Score("Flute", 1, 1, "", false, "<!DOCTYPE score-partwise [<!ENTITY secret SYSTEM \"secret.txt\">]>\n"), nullptr,
         1, 1, 1, "Flute"},
        {"an external parameter entity", "parameter.musicxml",
         Score("Flute", 1, 1, "", false, "<!DOCTYPE score-partwise [<!ENTITY % outside SYSTEM \"outside.dtd\">%outside;]>\n"),
         "the document type uses the parameter entity %outside; (outside.dtd), and the import reads nothing outside"},
        {"an entity only its DTD file declares", "dtd-only.musicxml",
         Score("&outside;", 1, 1, "", false, "<!DOCTYPE score-partwise SYSTEM \"outside.dtd\">\n"),
         "not well-formed XML at line 4, column"},
        {"an undefined entity in a part name", "nope.musicxml", Score("&nope;"), "not well-formed XML at line 3"},
        {"UTF-16 big-endian, CR line ends", "utf16be.musicxml",
         Wide(Replaced(Score("Fl\xC3\xB6te", 1, 1, "", false, "", "UTF-16"), "\n", "\r"), 2, true), nullptr, 1, 1, 1,
         "Fl\xF6te"},
        {"UTF-16 little-endian, CR-LF line ends", "utf16le.musicxml",
         Wide(Replaced(Score("Fl\xC3\xB6te", 1, 1, "", false, "", "UTF-16"), "\n", "\r\n"), 2, false), nullptr, 1, 1, 1,
         "Fl\xF6te"},
        {"half of a UTF-16 surrogate pair", "surrogate.musicxml",
         Replaced(Wide(Score("FlXte", 1, 1, "", false, "", "UTF-16"), 2, false), std::string("X\0", 2),
                  std::string("\x00\xD8", 2)),
         "holds half of a UTF-16 surrogate pair at line 3, column 45, which is no character"},
        {"ISO-8859-1", "latin.musicxml", Score("Fl\xF6te", 1, 1, "", false, "", "ISO-8859-1"), nullptr, 1, 1, 1,
         "Fl\xF6te"},
        {"windows-1252", "windows.musicxml", Score("Fl\xF6te \x80", 1, 1, "", false, "", "windows-1252"), nullptr, 1, 1,
         1, "Fl\xF6te \x80"},
        {"an encoding the reader does not know", "klingon.musicxml", Score("Flute", 1, 1, "", false, "", "x-klingon"),
         "written in the character encoding \"x-klingon\", which the XML reader does not know"},
        {"UTF-32", "utf32.musicxml", Wide(Score("Flute", 1, 1, "", false, "", "UTF-32"), 4, false),
         "written in UTF-32, which the XML reader does not read"},
        {"UTF-16 without its byte-order mark", "nomark.musicxml",
         Wide(Score("Flute").substr(Score("Flute").find('\n') + 1), 2, true).substr(2),
         "written in UTF-16 without the byte-order mark that XML asks of it"},
        {"a NUL byte in a name", "nul-byte.musicxml", Score(std::string("Fl\0te", 5)),
         "holds a NUL character at line 3, column 45, which XML does not allow"},
        {"bytes that are not UTF-8", "latin-unsaid.musicxml", Score("Fl\xF6te"), "not well-formed XML at line 3"},
        {"bytes that are not UTF-8 before the first element", "latin-first.musicxml",
         Replaced(Score("Flute"), "<score-partwise", "<!-- Fl\xF6te -->\n<score-partwise"),
         "not well-formed XML at line"},
        {"an .mxl with an empty container.xml", "empty-container.mxl",
         Zip({{"META-INF/container.xml", "", true}, {"score.xml", Score("Flute"), true}}),
         "META-INF/container.xml: is empty"},
        {"elements nested 300 deep", "deep.musicxml",
         Replaced(Score("Flute"), "<part-name>", Replaced(std::string(300, '*'), "*", "<x>") + "<part-name>"),
         "elements nested more than 256 deep"},
        {"a score-part and a measure where neither belongs", "misplaced.musicxml",
         "<score-partwise><credit><score-part id=\"X\"><part-name>Lost</part-name><midi-instrument id=\"X\">"
         "<midi-program>3</midi-program></midi-instrument></score-part><part id=\"Q\"><measure><note><rest/>"
         "</note></measure></part></credit><part-list/><part id=\"P1\"><measure>" + std::string(kNote) +
             "</measure></part></score-partwise>",
         nullptr, 1, 1, 1, "P1"},
        // Wine's reader quotes a name or a literal in its message and crashes when that is long.
        {"a start tag of a 1000-character name that the end cuts off", "long-tag.musicxml",
         Score("Flute").substr(0, Score("Flute").find("<part id")) + "<" + std::string(1000, 'g'),
         "has a name of more than 64 characters at line 4, which would crash the XML reader"},
        {"an encoding of a 1000-character name", "long-encoding.musicxml",
         Score("Flute", 1, 1, "", false, "", std::string(1000, 'e')),
         "has a literal of more than 160 characters at line 1, which would crash the XML reader"},
        {"a name of 1.5 million characters", "long-name.musicxml", Score(std::string(1536 << 10, 'n')),
         "the text of <part-name> is longer than 1048576 characters"},
        {"a long name on 32767 staves", "heavy.musicxml", Score(std::string(8000, 'n'), 32767),
         "the document would take more than 256 MB of memory, the most one may take"},
        {"a timewise score", "timewise.musicxml", Timewise(TwoParts(2, 1)), nullptr, 3, 1, 1, "Upper (1)"},
        {"an internal entity in an attribute default", "attlist.musicxml",
         Score("Flute", 1, 1, "", false, "<!DOCTYPE score-partwise [<!ENTITY who \"P1\"><!ATTLIST part id CDATA \"&who;\">]>\n"),
         nullptr, 1, 1, 1, "Flute"},
        {"an attribute default naming an external entity", "attlist-external.musicxml",
         Score("Flute", 1, 1, "", false,
               "<!DOCTYPE score-partwise [<!ENTITY who SYSTEM \"secret.txt\"><!ATTLIST part id CDATA \"&who;\">]>\n"),
         "an attribute default of <!ATTLIST part> names the external entity &who; (secret.txt), which XML does not "
         "allow in an attribute value"},
        {"an attribute value naming an external entity", "attribute-external.musicxml",
         Replaced(Score("Flute", 1, 1, "", false, "<!DOCTYPE score-partwise [<!ENTITY who SYSTEM \"secret.txt\">]>\n"),
                  "id=\"P1\"><part-name>", "id=\"&who;\"><part-name>"),
         "an attribute value names the external entity &who; (secret.txt), which XML does not allow in an attribute value"},
        {"an attribute default naming an entity declared after it", "attlist-early.musicxml",
         Score("Flute", 1, 1, "", false, "<!DOCTYPE score-partwise [<!ATTLIST part id CDATA \"&who;\"><!ENTITY who \"P1\">]>\n"),
         "an attribute default of <!ATTLIST part> refers to the entity &who; before it is declared"},
        {"an entity whose text begins a comment", "entity-comment.musicxml",
         Score("Flu&c;te", 1, 1, "", false, "<!DOCTYPE score-partwise [<!ENTITY c \"<!--\">]>\n") + "<!-- -->\n",
         "the entity &c; is not well-formed on its own: comment not terminated"},
        {"an entity whose text begins a reference", "entity-reference.musicxml",
         Score("Flute &a;p; Co", 1, 1, "", false, "<!DOCTYPE score-partwise [<!ENTITY a \"&#38;am\">]>\n"),
         "the entity &a; is not well-formed on its own: reference not terminated"},
        {"an .mxl from a streaming zipper", "streamed.mxl",
         Zip({{"META-INF/container.xml", Container("score.xml"), true}, {"score.xml", Score("Flute", 1, 3), true}},
             ZipForm::kStreamed),
         nullptr, 1, 3, 1, "Flute"},
        {"an .mxl with ZIP64 end records", "zip64-end.mxl",
         Zip({{"META-INF/container.xml", Container("score.xml"), false}, {"score.xml", Score("Flute", 1, 3), true}},
             ZipForm::kZip64End),
         nullptr, 1, 3, 1, "Flute"},
        {"a streamed .mxl entry that inflates to 255 MB", "streamed-bomb.mxl",
         Zip({{"META-INF/container.xml", Container("score.xml"), true},
              {"score.xml", "", true, DeflateRepeated(std::string(1 << 16, ' '), 255 * 16, &bombCrc), 255u << 20, bombCrc}},
             ZipForm::kStreamed),
         "zip entry score.xml inflates to 255 MB, more than the 128 MB a score may take"},
        {"a streamed .mxl entry whose ZIP64 size is beyond 4 GB", "streamed-huge.mxl",
         WithZip64Size(Zip({{"META-INF/container.xml", Container("score.xml"), true},
                            {"score.xml", Score("Flute"), true}},
                           ZipForm::kStreamed),
                       (1ull << 32) + 1),
         "zip entry score.xml inflates to 4096 MB, more than the 128 MB a score may take"},
        {"a start tag of exactly 1048576 characters", "tag-most.musicxml",
         Replaced(Score("Flute"), "<part id=\"P1\">", "<part id=\"P1\" x=\"" + std::string((1 << 20) - 19, 'v') + "\">"),
         nullptr, 1, 1, 1, "Flute"},
        {"a start tag of 1000 attributes of 1100 characters each", "tag-long.musicxml",
         Replaced(Score("Flute"), "<part id=\"P1\">", "<part id=\"P1\"" + Attributes(1000, 1100) + ">"),
         "has a start tag of more than 1048576 characters at line 4, the most the import reads"},
        {"an attribute value of 10 MB", "value-huge.musicxml",
         Replaced(Score("Flute"), "<part id=\"P1\">", "<part id=\"P1\" x=\"" + std::string(10 << 20, 'v') + "\">"),
         "has an attribute value of more than 1048576 characters at line 4, the most the import reads"},
        {"a comment of 10 MB", "comment-huge.musicxml",
         Score("Flute", 1, 1, "", false, "<!--" + std::string(10 << 20, '=') + "-->\n"),
         "has a comment of more than 1048576 characters at line 2, the most the import reads"},
        {"an entity's text of 10 MB", "entity-huge.musicxml",
         Score("&e;", 1, 1, "", false, "<!DOCTYPE score-partwise [<!ENTITY e \"" + std::string(10 << 20, 'e') + "\">]>\n"),
         "has a DOCTYPE of more than 1048576 characters at line 2, the most the import reads"},
        {"1024 attributes on one element", "attributes-most.musicxml",
         Replaced(Score("Flute"), "<part id=\"P1\">", "<part id=\"P1\"" + Attributes(1023) + ">"), nullptr, 1, 1, 1,
         "Flute"},
        {"1.2 million attributes on one element", "attributes-many.musicxml",
         Replaced(Score("Flute"), "<part id=\"P1\">", "<part id=\"P1\"" + Attributes(1200000) + ">"),
         "has an element with more than 1024 attributes at line 4, the most the import reads"},
    };
    for (const HardFile& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        doc.measureCount = 99;
        ScoreMusic music;
        std::string error;
        bool opened = ImportMusic(temp.Write(c.name, c.bytes), ImportOptions(), &doc, &music, &error);
        if (c.reason) {
            EXPECT_FALSE(opened);
            EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
            EXPECT_EQ(std::string::npos, error.find('\n')) << error;
            EXPECT_EQ(99, doc.measureCount);
            continue;
        }
        ASSERT_TRUE(opened) << error;
        ASSERT_EQ(static_cast<size_t>(c.staves), doc.staves.size());
        EXPECT_EQ(c.firstStaff, doc.staves[0].name);
        EXPECT_EQ(c.measures, doc.measureCount);
        EXPECT_EQ(1u, doc.music.count(std::make_tuple(static_cast<int16_t>(1), c.measures, 0)));
        ASSERT_EQ(c.systems, doc.systems.size());
        // The systems share one list of every staff, beside the score's own.
        EXPECT_EQ(2u, doc.iuLists.size());
        EXPECT_EQ(doc.systems.front().iuList, doc.systems.back().iuList);
        EXPECT_EQ(static_cast<size_t>(c.staves), doc.iuLists[doc.systems.back().iuList].size());
        EXPECT_EQ(static_cast<size_t>(c.staves), music.staves.size());
    }
}

// ---- the shared scores, as other exporters write them ---------------------------------------------

// The first difference between two imports, or "" when there is none.
std::string Difference(const Document& a, const ScoreMusic& am, const Document& b, const ScoreMusic& bm) {
    if (a.staves.size() != b.staves.size()) return "staves";
    for (size_t s = 0; s < a.staves.size(); ++s)
        if (a.staves[s].number != b.staves[s].number || a.staves[s].name != b.staves[s].name)
            return "staff " + std::to_string(s + 1);
    if (a.measureCount != b.measureCount) return "measures";
    if (a.music != b.music) return "music";
    if (a.groups.size() != b.groups.size() || a.groupNames != b.groupNames) return "groups";
    for (auto ga = a.groups.begin(), gb = b.groups.begin(); ga != a.groups.end(); ++ga, ++gb)
        if (ga->first != gb->first || ga->second.firstStaff != gb->second.firstStaff ||
            ga->second.lastStaff != gb->second.lastStaff)
            return "group " + std::to_string(ga->first.second);
    if (a.systems.size() != b.systems.size()) return "systems";
    for (size_t k = 0; k < a.systems.size(); ++k)
        if (a.systems[k].firstMeasure != b.systems[k].firstMeasure || a.systems[k].lastMeasure != b.systems[k].lastMeasure)
            return "system " + std::to_string(k + 1);
    if (a.pages.size() != b.pages.size()) return "pages";
    bool sameTempos = am.tempos.size() == bm.tempos.size();
    for (size_t k = 0; sameTempos && k < am.tempos.size(); ++k)
        sameTempos = am.tempos[k].tick == bm.tempos[k].tick && am.tempos[k].perMinute == bm.tempos[k].perMinute;
    auto Order = [](const ScoreMusic& m) {
        int16_t measures = static_cast<int16_t>(m.measureStart.size() - 1);
        return PlayedOrder(m.flow, measures, 1, measures, [](int16_t) { return true; });
    };
    if (am.ticksPerQuarter != bm.ticksPerQuarter || !sameTempos || am.measureStart != bm.measureStart ||
        Order(am) != Order(bm))
        return "timing";
    for (size_t s = 0; s < am.staves.size(); ++s) {
        const std::vector<ScoreNote>&x = am.staves[s].notes, &y = bm.staves[s].notes;
        if (x.size() != y.size()) return "notes of staff " + std::to_string(s + 1);
        for (size_t n = 0; n < x.size(); ++n)
            if (x[n].onset != y[n].onset || x[n].duration != y[n].duration || x[n].pitch != y[n].pitch ||
                x[n].layer != y[n].layer || x[n].velocity != y[n].velocity)
                return "note " + std::to_string(n + 1) + " of staff " + std::to_string(s + 1);
    }
    return "";
}

// A comment line before every measure, and every line end made `lineEnd`.
std::string Exported(const std::string& xml, const std::string& lineEnd) {
    std::string out;
    for (size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] == '\r' && i + 1 < xml.size() && xml[i + 1] == '\n') continue;
        if (xml[i] == '\r' || xml[i] == '\n') {
            out += lineEnd;
            continue;
        }
        if (xml.compare(i, 9, "<measure ") == 0 || xml.compare(i, 9, "<measure>") == 0)
            out += std::string(kCommentLine) + lineEnd;
        out += xml[i];
    }
    return out;
}

// Real scores as an exporter that writes comment lines between measures leaves them, with its
// old-style CR line ends and with LF: the same document, so the same plays, and the same music.
TEST(HardRealScoreTest, CommentLinesAndOldLineEndsChangeNothing) {
    SKIP_WITHOUT_SCORES();
    TempFolder temp;
    for (const char* name : {"schumann_robert-opus41no1-movement1.xml", "ActorPreludeSample.xml", "NR_01_XML_01.xml",
                             "layoutTestMore.xml", "41c-StaffGroups.xml", "tutorial-apres-un-reve.musicxml"}) {
        Document original;
        ScoreMusic originalMusic;
        std::string error;
        ASSERT_TRUE(ImportMusic(ScorePath(name), ImportOptions(), &original, &originalMusic, &error)) << name << error;
        std::string xml = ReadFileBytes(ScorePath(name));
        for (const char* lineEnd : {"\r", "\n"}) {
            SCOPED_TRACE(std::string(name) + (lineEnd[0] == '\r' ? " with CR" : " with LF"));
            Document doc;
            ScoreMusic music;
            std::string exported = Exported(xml, lineEnd);
            ASSERT_NE(xml.size(), exported.size());
            ASSERT_TRUE(ImportMusic(temp.Write("exported.xml", exported), ImportOptions(), &doc, &music, &error)) << error;
            EXPECT_EQ("", Difference(original, originalMusic, doc, music));
        }
    }
}

// Real scores written timewise are the same music as they are partwise.
TEST(HardRealScoreTest, TimewiseScoresAreTheSameMusic) {
    SKIP_WITHOUT_SCORES();
    TempFolder temp;
    for (const char* name : {"schumann_robert-opus41no1-movement1.xml", "ActorPreludeSample.xml", "NR_01_XML_01.xml",
                             "41c-StaffGroups.xml", "tutorial-apres-un-reve.musicxml", "parts-groups.musicxml"}) {
        SCOPED_TRACE(name);
        Document partwise, timewise;
        ScoreMusic partwiseMusic, timewiseMusic;
        std::string error;
        ASSERT_TRUE(ImportMusic(ScorePath(name), ImportOptions(), &partwise, &partwiseMusic, &error)) << error;
        std::string xml = Timewise(ReadFileBytes(ScorePath(name)));
        ASSERT_NE(std::string::npos, xml.find("<score-timewise"));
        ASSERT_TRUE(ImportMusic(temp.Write("timewise.xml", xml), ImportOptions(), &timewise, &timewiseMusic, &error))
            << error;
        EXPECT_EQ("", Difference(partwise, partwiseMusic, timewise, timewiseMusic));
    }
}

}  // namespace
}  // namespace testbed
