// Scores made to be hard, as real exports and hostile files are: comment lines between measures,
// one huge comment, every encoding, DOCTYPE subsets and their attacks, counts at the document
// model's limits and archives that inflate without end. Each ends in a document or in one line
// that says why; the files are written here, the hostile ones cut and spliced from a plain score
// where their bytes are the point.
#include <windows.h>

#include <string>
#include <tuple>
#include <vector>

#include "fuzz/score_forms.h"
#include "fuzz/zip_writer.h"
#include "listen/music_timing.h"
#include "support/score_xml.h"
#include "support/test_files.h"
#include "open/open_score.h"

namespace testbed {
namespace {

// A score of one part named `name`, of one staff, and one measure holding a quarter C.
ScoreXml OneNote(const std::string& name) {
    // The name goes into <part-name> as XML text and is not escaped, which is why cases can pass
    // an entity reference such as &lol9; or raw bytes through it.
    return ScoreXml().Part(name).Divisions(1).Staves(1).Measure(Note("C4", 1));
}

// `measures` measures of a quarter C, each after the comment `comment`.
ScoreXml Commented(int measures, const std::string& comment) {
    ScoreXml score;
    score.Part("Flute").Divisions(1).Staves(1);
    // The comment is written as it is given, so it must bring its own line end; callers pass one
    // ending in "\n", which LineEnds may then turn into CR.
    for (int m = 0; m < measures; ++m) score.Raw(comment).Measure(Note("C4", 1));
    return score;
}

// Two parts of `first` and `second` staves.
std::string TwoParts(int first, int second) {
    // The two counts add up to the staves of the document: 32766 and 1 just reach the limit of
    // 32767, and 32767 and 1 go one beyond it.
    return ScoreXml()
        .Part("Upper", "A").Staves(first).Measure(Note("C4", 1))
        .Part("Lower", "B").Staves(second).Measure(Note("C4", 1))
        .Bytes();
}

// Replaces every occurrence of `from`, which must not be empty or the loop would not end. Text
// without a match comes back unchanged, so a pattern that no longer fits what ScoreXml writes
// would quietly leave a case with the plain score. Callers also use it to repeat a string: 300
// asterisks with "*" replaced by "<x>" give 300 start tags.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains `from` is not
    // replaced again. With "**" and "<x>" for "*", the matches are at 0 and 3, and the search from
    // 6 finds nothing.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The container names score.xml as the score, so the member passed in must have that name to be
// the one opened.
std::string Mxl(const ZipMember& score) {
    return Zip({{"META-INF/container.xml", Container("score.xml"), true}, score});
}

// The score entry inflates to `bytes` spaces, and its directory states `stated` as its size.
std::string InflatingMxl(size_t bytes, uint32_t stated) {
    uint32_t crc = 0;
    // The data is made of 64 KB blocks, so `bytes` should be a multiple of 65536; a remainder
    // would be dropped by the shift. For 255 MB this asks for 4080 blocks, and the whole text is
    // not built here first.
    std::string compressed = DeflateRepeated(std::string(1 << 16, ' '), bytes >> 16, &crc);
    // The stated size is passed apart from the compressed data, so the directory can tell a
    // different size from the one the data inflates to. The checksum was filled in by the call
    // above and must be read after it.
    return Mxl({"score.xml", "", true, compressed, stated, crc});
}

// The same archive with the last directory entry's ZIP64 field stating `size` as the entry's size.
std::string WithZip64Size(std::string archive, uint64_t size) {
    // PK\x01\x02 begins an entry of the central directory, and searching from the end finds the
    // last one, which is the score when the container is written first.
    size_t entry = archive.rfind("PK\x01\x02");
    // The name's length is a little-endian 16-bit number at offset 28 of the entry. The bytes are
    // made unsigned first, since a char of 0x80 or more could otherwise turn negative and spoil
    // the sum.
    size_t nameLength = static_cast<uint8_t>(archive[entry + 28]) | static_cast<uint8_t>(archive[entry + 29]) << 8;
    // The fixed part of an entry is 46 bytes, then come the name and the extra field, whose first
    // 4 bytes are its id and length. For score.xml, 9 characters long, the size therefore starts
    // at 59. The archive must already have its ZIP64 field there, as nothing is inserted, only
    // overwritten, low byte first: 2^32 + 1 becomes 01 00 00 00 01 00 00 00.
    for (int i = 0; i < 8; ++i) archive[entry + 46 + nameLength + 4 + i] = static_cast<char>(size >> (8 * i));
    return archive;
}

// Builds nested entities of which each refers ten times to the one before it. From the 3
// characters of lol0, lol1 grows to 30 and lol9 to 3,000,000,000, while the file itself stays
// small. The limit of 128 MB is already passed at lol8, with 300,000,000.
std::string Laughs() {
    std::string subset = "<!DOCTYPE score-partwise [\n<!ENTITY lol0 \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        subset += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) subset += "&lol" + std::to_string(i - 1) + ";";
        subset += "\">\n";
    }
    // The declarations alone expand nothing; the part name refers to lol9, and so asks for the
    // whole chain.
    return OneNote("&lol9;").Prolog(subset + "]>\n").Bytes();
}

// ` a0="" a1="" ...`: `count` attributes of distinct names, each value `length` long.
std::string Attributes(size_t count, size_t length = 0) {
    std::string out;
    // The index keeps the names distinct, because XML forbids the same attribute twice on one
    // element and the file would then fail for that reason. Each attribute starts with a space, so
    // the result can follow straight after another attribute.
    for (size_t i = 0; i < count; ++i) out += " a" + std::to_string(i) + "=\"" + std::string(length, 'v') + "\"";
    return out;
}

// The plain score with its part's start tag replaced by `tag`.
std::string WithPartTag(const std::string& tag) {
    // The text to find must be exactly the start tag that ScoreXml writes for a first part. The
    // new tag has to open a part element too, since the end tag stays where it was.
    return Replaced(OneNote("Flute").Bytes(), "<part id=\"P1\">", tag);
}

// One file to open and what must come of it. A row with a reason is a refusal and leaves the
// fields after it at their defaults, which the test then does not look at; a row with a null
// reason has to fill them in, because each is compared.
struct HardFile {
    const char* what;
    const char* name;
    std::string bytes;
    const char* reason;  // a part of the one-line reason; null when the file opens
    // What it opens as.
    int staves = 0;
    // Besides being compared with the document's count, this is part of the key under which the
    // test looks for the music of the last measure.
    int16_t measures = 0;
    // A score without any system break still has one system, so the plain files say 1 here and not
    // 0.
    size_t systems = 0;
    // Compared as the document keeps it: in Windows-1252 bytes, and with a number behind it when
    // the part has several staves, as in "Strings (1)".
    const char* firstStaff = "";
};

// ---- the cases, by what makes them hard -----------------------------------------------------------

// Many comments, one long comment, and counts at the document model's limits.
std::vector<HardFile> LargeFiles() {
    // The line end belongs to the comment here, because Commented puts nothing between it and the
    // measure.
    std::string comment = std::string(kMeasureCommentLine) + "\n";
    ScoreXml systems;
    systems.Part("Choir").Divisions(1).Staves(5000).Measure(Note("C4", 1));
    // The first measure is written before the loop, as the first system needs no break. The 4999
    // breaks added here make 5000 systems of one measure each. With 5000 staves, a staff list for
    // each system would come to 25,000,000 entries, which is why the test wants the systems to
    // share one.
    for (int m = 2; m <= 5000; ++m) systems.NewSystem().Measure(Note("C4", 1));
    // Pairs on the two sides of a limit show where it lies: 32767 staves open, whether from one
    // part or two, and 32768 do not. The long name has 1,572,864 characters, above the 1,048,576
    // allowed. The heavy case stays below both of these limits with a name of 8000 characters on
    // 32767 staves, but one copy for each staff comes to 262,136,000 bytes, close to the
    // 268,435,456 of 256 MB before anything else is counted, so it is refused for its memory.
    return {
        {"3000 measures, each after a comment line", "comments.musicxml", Commented(3000, comment).Bytes(), nullptr,
         1, 3000, 1, "Flute"},
        {"the same with old-style CR line ends", "comments-cr.musicxml",
         Commented(3000, comment).LineEnds("\r").Bytes(), nullptr, 1, 3000, 1, "Flute"},
        {"one comment of 190 KB", "big-comment.musicxml",
         Commented(1, "<!--" + std::string(190 << 10, '=') + "-->\n").Bytes(), nullptr, 1, 1, 1, "Flute"},
        {"<staves> of exactly 32767", "staves.musicxml",
         ScoreXml().Part("Strings").Divisions(1).Staves(32767).Measure(Note("C4", 1)).Bytes(), nullptr, 32767, 1, 1,
         "Strings (1)"},
        {"parts adding up to exactly 32767 staves", "parts.musicxml", TwoParts(32766, 1), nullptr, 32767, 1, 1,
         "Upper (1)"},
        {"parts adding up to 32768 staves", "parts-over.musicxml", TwoParts(32767, 1),
         "more than 32767 staves, beyond what the document model holds"},
        {"5000 staves with 5000 system breaks", "systems.musicxml", systems.Bytes(), nullptr, 5000, 5000, 5000,
         "Choir (1)"},
        {"a name of 1.5 million characters", "long-name.musicxml", OneNote(std::string(1536 << 10, 'n')).Bytes(),
         "the text of <part-name> is longer than 1048576 characters"},
        {"a long name on 32767 staves", "heavy.musicxml",
         ScoreXml().Part(std::string(8000, 'n')).Divisions(1).Staves(32767).Measure(Note("C4", 1)).Bytes(),
         "the document would take more than 256 MB of memory, the most one may take"},
    };
}

// Compressed scores: archives that inflate without end, and the forms streaming zippers write.
std::vector<HardFile> ArchiveFiles() {
    uint32_t bombCrc = 0;
    // The same 255 MB of spaces as InflatingMxl makes, 4080 blocks of 64 KB, but kept as bare data
    // so that it can also go into a streamed archive.
    std::string bomb = DeflateRepeated(std::string(1 << 16, ' '), 255 * 16, &bombCrc);
    std::string flute = OneNote("Flute").Bytes();
    std::string threeMeasures = ScoreXml().Part("Flute").Divisions(1).Staves(1).Measures(3, Note("C4", 1)).Bytes();
    // The three inflating entries meet three different limits. The first states its 255 MB and is
    // refused for its size. The second states 1 MB, which is within the limit, so inflating itself
    // has to stop at 1048576 bytes. The third has only 4 MB, far below 128 MB, and can fail only
    // by its ratio. The first is also far beyond that ratio, so its expected reason holds the size
    // check to come before the ratio check.
    return {
        {"an .mxl entry that inflates to 255 MB", "bomb.mxl", InflatingMxl(255u << 20, 255u << 20),
         "zip entry score.xml inflates to 255 MB, more than the 128 MB a score may take"},
        {"an .mxl entry that states 1 MB and inflates to 255 MB", "liar.mxl", InflatingMxl(255u << 20, 1u << 20),
         "zip entry score.xml inflates to more than its stated 1048576 bytes"},
        {"an .mxl entry that inflates a thousand times over", "ratio.mxl", InflatingMxl(4u << 20, 4u << 20),
         "times its compressed size, more than the 250 times a score may"},
        {"an .mxl with an empty container.xml", "empty-container.mxl",
         Zip({{"META-INF/container.xml", "", true}, {"score.xml", flute, true}}), "META-INF/container.xml: is empty"},
        {"an .mxl from a streaming zipper", "streamed.mxl",
         Zip({{"META-INF/container.xml", Container("score.xml"), true}, {"score.xml", threeMeasures, true}},
             ZipForm::kStreamed),
         nullptr, 1, 3, 1, "Flute"},
        {"an .mxl with ZIP64 end records", "zip64-end.mxl",
         Zip({{"META-INF/container.xml", Container("score.xml"), false}, {"score.xml", threeMeasures, true}},
             ZipForm::kZip64End),
         nullptr, 1, 3, 1, "Flute"},
        {"a streamed .mxl entry that inflates to 255 MB", "streamed-bomb.mxl",
         Zip({{"META-INF/container.xml", Container("score.xml"), true},
              {"score.xml", "", true, bomb, 255u << 20, bombCrc}},
             ZipForm::kStreamed),
         "zip entry score.xml inflates to 255 MB, more than the 128 MB a score may take"},
        {"a streamed .mxl entry whose ZIP64 size is beyond 4 GB", "streamed-huge.mxl",
         WithZip64Size(Zip({{"META-INF/container.xml", Container("score.xml"), true}, {"score.xml", flute, true}},
                           ZipForm::kStreamed),
                       (1ull << 32) + 1),
         "zip entry score.xml inflates to 4096 MB, more than the 128 MB a score may take"},
    };
}

// A subset of the kinds of declaration a real score's DOCTYPE holds.
const char kLegitimateSubset[] =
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

// A DOCTYPE's entities: what the file declares is read, its attacks are refused, and nothing
// outside the file (the `secret` it names) is read.
std::vector<HardFile> DoctypeFiles(const std::string& secret) {
    auto Declaring = [](const std::string& name, const std::string& subset) {
        return OneNote(name).Prolog("<!DOCTYPE score-partwise [" + subset + "]>\n").Bytes();
    };
    // &flute; opens as "Flöte & Co." by way of &maker;, whose &#46; is the full stop. The 64 KB
    // entity has no nesting, yet 3000 uses make 196,608,000 characters, beyond the 134,217,728 of
    // 128 MB. Near the end, the comment added behind the score would give a pasted-in "<!--" an
    // end to find, and "&#38;am" followed by "p;" would spell &amp;, so both entities must be
    // judged on their own text and not by what surrounds their use.
    return {
        {"a legitimate internal subset", "subset.musicxml",
         Replaced(OneNote("&flute;").Prolog(kLegitimateSubset).Bytes(), "id=\"P1\"><part-name>",
                  "id=\"&id;\"><part-name>"),
         nullptr, 1, 1, 1, "Fl\xF6te & Co."},
        {"an entity expansion attack", "laughs.musicxml", Laughs(),
         "the entity &lol9; expands beyond 128 MB, the most the import reads"},
        {"a 64 KB entity used 3000 times", "quadratic.musicxml",
         Declaring(Replaced(std::string(3000, '*'), "*", "&big;"),
                   "<!ENTITY big \"" + std::string(64 << 10, 'x') + "\">"),
         "its entities expand it beyond 128 MB, the most the import reads"},
        {"an entity that refers to itself", "loop.musicxml",
         Declaring("&a;", "<!ENTITY a \"x&b;\"><!ENTITY b \"&a;y\">"), "the entity &a; refers to itself"},
        {"an external entity", "external.musicxml", Declaring("&secret;", "<!ENTITY secret SYSTEM \"secret.txt\">"),
         "refers to the external entity &secret; (secret.txt), and the import reads nothing outside the score file"},
        {"an external entity by its full path", "external-path.musicxml",
         Declaring("&secret;", "<!ENTITY secret SYSTEM \"file:///" + Replaced(secret, "\\", "/") + "\">"),
         "and the import reads nothing outside the score file"},
        {"an external entity that is never used", "external-unused.musicxml",
         Declaring("Flute", "<!ENTITY secret SYSTEM \"secret.txt\">"), nullptr, 1, 1, 1, "Flute"},
        {"an external parameter entity", "parameter.musicxml",
         Declaring("Flute", "<!ENTITY % outside SYSTEM \"outside.dtd\">%outside;"),
         "the document type uses the parameter entity %outside; (outside.dtd), and the import reads nothing outside"},
        {"an entity only its DTD file declares", "dtd-only.musicxml",
         OneNote("&outside;").Prolog("<!DOCTYPE score-partwise SYSTEM \"outside.dtd\">\n").Bytes(),
         "not well-formed XML at line 4, column"},
        {"an undefined entity in a part name", "nope.musicxml", OneNote("&nope;").Bytes(),
         "not well-formed XML at line 3"},
        {"an internal entity in an attribute default", "attlist.musicxml",
         Declaring("Flute", "<!ENTITY who \"P1\"><!ATTLIST part id CDATA \"&who;\">"), nullptr, 1, 1, 1, "Flute"},
        {"an attribute default naming an external entity", "attlist-external.musicxml",
         Declaring("Flute", "<!ENTITY who SYSTEM \"secret.txt\"><!ATTLIST part id CDATA \"&who;\">"),
         "an attribute default of <!ATTLIST part> names the external entity &who; (secret.txt), which XML does not "
         "allow in an attribute value"},
        {"an attribute value naming an external entity", "attribute-external.musicxml",
         Replaced(Declaring("Flute", "<!ENTITY who SYSTEM \"secret.txt\">"), "id=\"P1\"><part-name>",
                  "id=\"&who;\"><part-name>"),
         "an attribute value names the external entity &who; (secret.txt), which XML does not allow in an attribute value"},
        {"an attribute default naming an entity declared after it", "attlist-early.musicxml",
         Declaring("Flute", "<!ATTLIST part id CDATA \"&who;\"><!ENTITY who \"P1\">"),
         "an attribute default of <!ATTLIST part> refers to the entity &who; before it is declared"},
        {"an entity whose text begins a comment", "entity-comment.musicxml",
         Declaring("Flu&c;te", "<!ENTITY c \"<!--\">") + "<!-- -->\n",
         "the entity &c; is not well-formed on its own: comment not terminated"},
        {"an entity whose text begins a reference", "entity-reference.musicxml",
         Declaring("Flute &a;p; Co", "<!ENTITY a \"&#38;am\">"),
         "the entity &a; is not well-formed on its own: reference not terminated"},
    };
}

// Every encoding a file may be in, the ones the reader refuses, and bytes that are in none.
std::vector<HardFile> EncodingFiles() {
    // Names are given to ScoreXml in UTF-8, and Encoding writes them in the file's encoding; the
    // document has them in Windows-1252, so the euro sign E2 82 AC is expected as 80. For the
    // surrogate case the X, in little-endian UTF-16 the bytes 58 00, is replaced by 00 D8, which
    // is D800 without its second half. Strings that hold a NUL are built with their length,
    // because they would otherwise end at it.
    return {
        {"UTF-16 big-endian, CR line ends", "utf16be.musicxml",
         OneNote("Fl\xC3\xB6te").Encoding("UTF-16").BigEndian().LineEnds("\r").Bytes(), nullptr, 1, 1, 1, "Fl\xF6te"},
        {"UTF-16 little-endian, CR-LF line ends", "utf16le.musicxml",
         OneNote("Fl\xC3\xB6te").Encoding("UTF-16").LineEnds("\r\n").Bytes(), nullptr, 1, 1, 1, "Fl\xF6te"},
        {"half of a UTF-16 surrogate pair", "surrogate.musicxml",
         Replaced(OneNote("FlXte").Encoding("UTF-16").Bytes(), std::string("X\0", 2), std::string("\x00\xD8", 2)),
         "holds half of a UTF-16 surrogate pair at line 3, column 45, which is no character"},
        {"ISO-8859-1", "latin.musicxml", OneNote("Fl\xC3\xB6te").Encoding("ISO-8859-1").Bytes(), nullptr, 1, 1, 1,
         "Fl\xF6te"},
        {"windows-1252", "windows.musicxml", OneNote("Fl\xC3\xB6te \xE2\x82\xAC").Encoding("windows-1252").Bytes(),
         nullptr, 1, 1, 1, "Fl\xF6te \x80"},
        {"an encoding the reader does not know", "klingon.musicxml", OneNote("Flute").Encoding("x-klingon").Bytes(),
         "written in the character encoding \"x-klingon\", which the XML reader does not know"},
        {"UTF-32", "utf32.musicxml", OneNote("Flute").Encoding("UTF-32").Bytes(),
         "written in UTF-32, which the XML reader does not read"},
        {"UTF-16 without its byte-order mark", "nomark.musicxml",
         OneNote("Flute").WithoutDeclaration().Encoding("UTF-16").BigEndian().WithoutByteOrderMark().Bytes(),
         "written in UTF-16 without the byte-order mark that XML asks of it"},
        {"a NUL byte in a name", "nul-byte.musicxml", OneNote(std::string("Fl\0te", 5)).Bytes(),
         "holds a NUL character at line 3, column 45, which XML does not allow"},
        {"bytes that are not UTF-8", "latin-unsaid.musicxml", OneNote("Fl\xF6te").Bytes(),
         "not well-formed XML at line 3"},
        {"bytes that are not UTF-8 before the first element", "latin-first.musicxml",
         OneNote("Flute").Prolog("<!-- Fl\xF6te -->\n").Bytes(), "not well-formed XML at line"},
        {"an encoding of a 1000-character name", "long-encoding.musicxml",
         OneNote("Flute").Encoding(std::string(1000, 'e')).Bytes(),
         "has a literal of more than 160 characters at line 1, which would crash the XML reader"},
    };
}

// Elements, tags, attributes, comments and entities beyond what the import reads, and elements
// where they do not belong.
std::vector<HardFile> ShapeFiles() {
    // The plain score from which the cases below are cut or changed.
    std::string flute = OneNote("Flute").Bytes();
    // The longest allowed start tag is counted out: the text around the value has 19 characters,
    // 17 before it and 2 after, so a value of 1048576 - 19 gives exactly 1048576. The id and 1023
    // more make the 1024 attributes allowed. A thousand values of 1100 characters each stay below
    // the limit for one value and together exceed that for a tag. The 300 <x> tags are not closed,
    // so the depth must be reported before the missing end tags are. With an empty part list, the
    // misplaced case takes its staff name from the id P1.
    return {
        {"elements nested 300 deep", "deep.musicxml",
         Replaced(flute, "<part-name>", Replaced(std::string(300, '*'), "*", "<x>") + "<part-name>"),
         "elements nested more than 256 deep"},
        {"a score-part and a measure where neither belongs", "misplaced.musicxml",
         "<score-partwise><credit><score-part id=\"X\"><part-name>Lost</part-name><midi-instrument id=\"X\">"
         "<midi-program>3</midi-program></midi-instrument></score-part><part id=\"Q\"><measure><note><rest/>"
         "</note></measure></part></credit><part-list/><part id=\"P1\"><measure>" + Note("C4", 1) +
             "</measure></part></score-partwise>",
         nullptr, 1, 1, 1, "P1"},
        // Wine's reader quotes a name or a literal in its message and crashes when that is long.
        {"a start tag of a 1000-character name that the end cuts off", "long-tag.musicxml",
         flute.substr(0, flute.find("<part id")) + "<" + std::string(1000, 'g'),
         "has a name of more than 64 characters at line 4, which would crash the XML reader"},
        {"a timewise score", "timewise.musicxml", Timewise(TwoParts(2, 1)), nullptr, 3, 1, 1, "Upper (1)"},
        {"a listed part with a volume and no measures", "unplayed.musicxml",
         Replaced(ScoreXml().Part("Flute").Divisions(1).Staves(1).Measure(Note("C4", 1))
                      .Part("Silent").Instrument("<volume>80</volume><pan>-90</pan>").Bytes(),
                  "<part id=\"P2\">\n</part>\n", ""),
         nullptr, 2, 1, 1, "Flute"},
        {"a start tag of exactly 1048576 characters", "tag-most.musicxml",
         WithPartTag("<part id=\"P1\" x=\"" + std::string((1 << 20) - 19, 'v') + "\">"), nullptr, 1, 1, 1, "Flute"},
        {"a start tag of 1000 attributes of 1100 characters each", "tag-long.musicxml",
         WithPartTag("<part id=\"P1\"" + Attributes(1000, 1100) + ">"),
         "has a start tag of more than 1048576 characters at line 4, the most the import reads"},
        {"an attribute value of 10 MB", "value-huge.musicxml",
         WithPartTag("<part id=\"P1\" x=\"" + std::string(10 << 20, 'v') + "\">"),
         "has an attribute value of more than 1048576 characters at line 4, the most the import reads"},
        {"a comment of 10 MB", "comment-huge.musicxml",
         OneNote("Flute").Prolog("<!--" + std::string(10 << 20, '=') + "-->\n").Bytes(),
         "has a comment of more than 1048576 characters at line 2, the most the import reads"},
        {"an entity's text of 10 MB", "entity-huge.musicxml",
         OneNote("&e;").Prolog("<!DOCTYPE score-partwise [<!ENTITY e \"" + std::string(10 << 20, 'e') + "\">]>\n")
             .Bytes(),
         "has a DOCTYPE of more than 1048576 characters at line 2, the most the import reads"},
        {"1024 attributes on one element", "attributes-most.musicxml",
         WithPartTag("<part id=\"P1\"" + Attributes(1023) + ">"), nullptr, 1, 1, 1, "Flute"},
        {"1.2 million attributes on one element", "attributes-many.musicxml",
         WithPartTag("<part id=\"P1\"" + Attributes(1200000) + ">"),
         "has an element with more than 1024 attributes at line 4, the most the import reads"},
    };
}

// Writes each case into a fresh folder, opens it as a user's file would be and checks either the
// refusal or the document. The cases run in one test, with SCOPED_TRACE naming the one that fails.
TEST(HardScoreTest, EachFileOpensOrGivesOneLineWithTheTrueReason) {
    TempFolder temp;
    // The files that the DOCTYPE cases refer to really exist beside the scores, so a refusal
    // cannot come from a missing file, and reading one would show in the result. Write also
    // returns the full Windows path that DoctypeFiles turns into a file URL.
    std::string secret = temp.Write("secret.txt", "SECRET-OUTSIDE");
    temp.Write("outside.dtd", "<!ENTITY outside \"FROM-OUTSIDE\">\n");
    std::vector<HardFile> cases;
    // Takes the list by value so that its elements can be moved out: some files are 10 MB and
    // more, and a move hands over their bytes without a second copy.
    auto add = [&cases](std::vector<HardFile> kind) {
        for (HardFile& c : kind) cases.push_back(std::move(c));
    };
    // All the cases are built before the first is opened, so their bytes are in memory together
    // until the test ends.
    add(LargeFiles());
    add(ArchiveFiles());
    add(DoctypeFiles(secret));
    add(EncodingFiles());
    add(ShapeFiles());
    for (const HardFile& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        // A mark to recognise the document by: no case has 99 measures, so a refused import that
        // had written its count would be noticed below.
        doc.measureCount = 99;
        ScoreMusic music;
        std::string error;
        bool opened = OpenScore(temp.Write(c.name, c.bytes), ImportOptions(), &doc, &music, &error);
        if (c.reason) {
            EXPECT_FALSE(opened);
            // The reason is only a part of the message, so the text around it may change without
            // breaking the case. The whole message is printed when the part is not found.
            EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
            EXPECT_EQ(std::string::npos, error.find('\n')) << error;
            // A refusal has to leave the caller's document as it was, and the mark set above must
            // still be there.
            EXPECT_EQ(99, doc.measureCount);
            continue;
        }
        // An assertion that fails here ends the whole test, the later cases included, because the
        // checks after it would read a document that was not filled.
        ASSERT_TRUE(opened) << error;
        // Asserted before staves[0] is read, since a document without staves would have no such
        // element.
        ASSERT_EQ(static_cast<size_t>(c.staves), doc.staves.size());
        EXPECT_EQ(c.firstStaff, doc.staves[0].name);
        EXPECT_EQ(c.measures, doc.measureCount);
        // The key holds the number of the last measure, (1, 3000, 0) for the files with 3000
        // comments, so the music must have been read through to the end and not just counted.
        EXPECT_EQ(1u, doc.music.count(std::make_tuple(static_cast<int16_t>(1), c.measures, 0)));
        // Asserted because front() and back() below need at least one system.
        ASSERT_EQ(c.systems, doc.systems.size());
        // The systems share one list of every staff, beside the score's own.
        EXPECT_EQ(2u, doc.iuLists.size());
        // The first and last system must name the same list. Together with the total of two lists
        // above, this leaves no room for one list per system, even with 5000 of them.
        EXPECT_EQ(doc.systems.front().iuList, doc.systems.back().iuList);
        EXPECT_EQ(static_cast<size_t>(c.staves), doc.iuLists[doc.systems.back().iuList].size());
        // The music to be played has an entry for every staff too, also for one without notes: the
        // listed part that has no measures counts as the second of its file's two staves.
        EXPECT_EQ(static_cast<size_t>(c.staves), music.staves.size());
    }
}

}  // namespace
}  // namespace testbed
