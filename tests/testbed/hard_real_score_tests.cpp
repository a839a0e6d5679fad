// Real scores as other exporters write them: with comment lines between measures and old-style
// line ends, and timewise; the same music either way.
#include <windows.h>

#include <string>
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
        ASSERT_TRUE(OpenScore(ScorePath(name), ImportOptions(), &partwise, &partwiseMusic, &error)) << error;
        std::string xml = Timewise(ReadFileBytes(ScorePath(name)));
        ASSERT_NE(std::string::npos, xml.find("<score-timewise"));
        ASSERT_TRUE(OpenScore(temp.Write("timewise.xml", xml), ImportOptions(), &timewise, &timewiseMusic, &error))
            << error;
        EXPECT_EQ("", Difference(partwise, partwiseMusic, timewise, timewiseMusic));
    }
}

}  // namespace
}  // namespace testbed
