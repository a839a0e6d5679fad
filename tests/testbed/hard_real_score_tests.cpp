// Real scores as other exporters write them: with comment lines between measures and old-style
// line ends, timewise, and in UTF-16, which the reader is handed with its layout unmoved; the same
// music either way. And what moving a file's layout into its tags must leave as it is.
#include <windows.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "support/score_xml.h"
#include "support/test_files.h"
#include "listen/music_timing.h"
#include "listen/play_order.h"
#include "score/score_import.h"
#include "fuzz/score_forms.h"
#include "open/open_score.h"

namespace testbed {
namespace {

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
            out += std::string(kMeasureCommentLine) + lineEnd;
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
        ASSERT_TRUE(OpenScore(ScorePath(name), ImportOptions(), &original, &originalMusic, &error)) << name << error;
        std::string xml = ReadFileBytes(ScorePath(name));
        for (const char* lineEnd : {"\r", "\n"}) {
            SCOPED_TRACE(std::string(name) + (lineEnd[0] == '\r' ? " with CR" : " with LF"));
            Document doc;
            ScoreMusic music;
            std::string exported = Exported(xml, lineEnd);
            ASSERT_NE(xml.size(), exported.size());
            ASSERT_TRUE(OpenScore(temp.Write("exported.xml", exported), ImportOptions(), &doc, &music, &error)) << error;
            EXPECT_EQ("", Difference(original, originalMusic, doc, music));
        }
    }
}

// The first difference between a real score and another form of it, both opened; "" when there
// is none, and what stopped either opening when one did.
std::string FormDifference(const TempFolder& temp, const char* name, const std::string& form) {
    Document doc, formed;
    ScoreMusic music, formedMusic;
    std::string error;
    if (!OpenScore(ScorePath(name), ImportOptions(), &doc, &music, &error)) return "the score: " + error;
    if (!OpenScore(temp.Write("form.xml", form), ImportOptions(), &formed, &formedMusic, &error))
        return "its form: " + error;
    return Difference(doc, music, formed, formedMusic);
}

// Real scores written timewise are the same music as they are partwise.
TEST(HardRealScoreTest, TimewiseScoresAreTheSameMusic) {
    SKIP_WITHOUT_SCORES();
    TempFolder temp;
    for (const char* name : {"schumann_robert-opus41no1-movement1.xml", "ActorPreludeSample.xml", "NR_01_XML_01.xml",
                             "41c-StaffGroups.xml", "tutorial-apres-un-reve.musicxml", "parts-groups.musicxml"}) {
        SCOPED_TRACE(name);
        std::string xml = Timewise(ReadFileBytes(ScorePath(name)));
        ASSERT_NE(std::string::npos, xml.find("<score-timewise"));
        EXPECT_EQ("", FormDifference(temp, name, xml));
    }
}

// ---- the layout of an export, as the reader is handed it ------------------------------------------

// The score in UTF-16, which the reader is handed as it is: its layout between the tags unmoved.
std::string AsUtf16(std::string xml) {
    size_t key = xml.find("encoding=\""), close = xml.find("?>");
    bool latin = key < close && xml.compare(key + 10, 10, "ISO-8859-1") == 0;
    if (key < close) xml.replace(key + 10, xml.find('"', key + 10) - key - 10, "UTF-16");
    if (!latin) return Encoded(xml, "UTF-16");
    std::string utf8;
    for (unsigned char c : xml) utf8 += c < 0x80 ? std::string(1, static_cast<char>(c))
                                                 : std::string{static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    return Encoded(utf8, "UTF-16");
}

// The whitespace between tags goes to the reader inside the next tag, which keeps less of it: the
// same scores, so the same document and music, as when it is handed on as it is written.
TEST(HardRealScoreTest, TheLayoutMovedIntoTheTagsChangesNothing) {
    SKIP_WITHOUT_SCORES();
    TempFolder temp;
    for (const char* name : {"schumann_robert-opus41no1-movement1.xml", "ActorPreludeSample.xml", "NR_01_XML_01.xml",
                             "layoutTestMore.xml", "41c-StaffGroups.xml", "tutorial-apres-un-reve.musicxml"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ("", FormDifference(temp, name, AsUtf16(ReadFileBytes(ScorePath(name)))));
    }
}

// What the mover must leave alone, among the tags it moves whitespace into: comments, CDATA and
// attribute values holding "> <", an internal subset with its own comments, instructions, empty
// elements, CR-LF line ends; and a file broken anywhere is said at the same line and column. Its
// bytes are the point, so it is written as it is.
TEST(HardScoreTest, MovedLayoutReadsAndFailsAsTheFileIsWritten) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE score-partwise [\r\n  <!-- a > <b> comment -->\r\n"
        "  <!ENTITY who \"<x> <y> \">\r\n  <?keep > <this?>\r\n]>\r\n<score-partwise>\r\n\t<work>\r\n"
        "\t\t<work-title>Title &gt; <![CDATA[ > <z> ]]> end</work-title>\r\n\t</work>\r\n"
        "\t<!-- > <part-list> -->\r\n\t<part-list>\r\n\t\t<score-part id=\"P1\" x=\"> q\">\r\n"
        "\t\t\t<part-name> Flute </part-name>\r\n\t\t</score-part>\r\n\t</part-list>\r\n\t<part id=\"P1\">\r\n"
        "\t\t<measure number=\"1\">\r\n\t\t\t<attributes>\r\n\t\t\t\t<divisions>1</divisions>\r\n\t\t\t</attributes>\r\n"
        "\t\t\t<note>\r\n\t\t\t\t<pitch>\r\n\t\t\t\t\t<step>C</step>\r\n\t\t\t\t\t<octave>4</octave>\r\n"
        "\t\t\t\t</pitch>\r\n\t\t\t\t<duration>1</duration>\r\n\t\t\t\t<tie type=\"start\"/>\r\n\t\t\t</note>\r\n"
        "\t\t\t<?instruction > <x?>\r\n\t\t\t<note>\r\n\t\t\t\t<rest/>\r\n\t\t\t\t<duration>1</duration>\r\n"
        "\t\t\t</note>\r\n\t\t</measure>\r\n\t</part>\r\n</score-partwise>\r\n";
    const std::pair<const char*, const char*> breaks[] = {
        {"", ""},                                       // as it is: it opens
        {"</step>", "</stpe>"},                         // an end tag on an indented line
        {"<duration>1</duration>\r\n\t\t\t\t<tie", "<duration>1</duration>\r\n\t\t\t\t<tie type=start"},
        {"<rest/>", "<rest/ >"},
        {"\t\t\t<note>\r\n\t\t\t\t<rest/>", "\t\t\t<note>\r\n\t\t\t\t<1rest/>"},
        {"\t</part>", "\t</part"},
        {"</score-partwise>\r\n", "</score-partwise>\r\n<more/>"},
    };
    TempFolder temp;
    for (const auto& broken : breaks) {
        SCOPED_TRACE(broken.second);
        std::string text = xml;
        if (*broken.first) text.replace(text.find(broken.first), strlen(broken.first), broken.second);
        Document doc, asWritten;
        ScoreMusic music, asWrittenMusic;
        std::string error, asWrittenError;
        bool opened = OpenScore(temp.Write("moved.musicxml", text), ImportOptions(), &doc, &music, &error);
        bool openedAsWritten = OpenScore(temp.Write("utf16.musicxml", AsUtf16(text)), ImportOptions(), &asWritten,
                                         &asWrittenMusic, &asWrittenError);
        EXPECT_EQ(!*broken.first, opened) << error;
        EXPECT_EQ(openedAsWritten, opened);
        EXPECT_EQ(asWrittenError, error);
        if (!opened || !openedAsWritten) continue;
        EXPECT_EQ("", Difference(doc, music, asWritten, asWrittenMusic));
        EXPECT_EQ("Title > > <z> end", doc.title);
        EXPECT_EQ("Flute", doc.staves[0].name);
    }
}

}  // namespace
}  // namespace testbed
