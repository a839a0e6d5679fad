// MusicXML import into the document model: the real scores read where they lie, checked against
// the facts their sources list, and small broken files the tests write themselves.
#include <windows.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/score_xml.h"
#include "support/test_files.h"
#include "listen/music_timing.h"
#include "open/open_score.h"
#include "score/score_import.h"
#include "fuzz/zip_writer.h"

namespace testbed {
namespace {

// Imports MusicXML scores and checks the document model they give. Facts() holds one expected row
// per real score, and one test walks that table comparing staves, measures, groups, systems, pages
// and music; the tests after it each take a narrower rule, such as staff names or layers, on
// chosen scores. The later tests build their own input with ScoreXml, Zip and TempFolder: broken
// files must fail with a one-line reason and leave the output objects as they were, while the
// longest allowed score must import. Staves, measures, systems and pages count from 1, layers from
// 0.
struct GroupFact {
    int16_t number, first, last;
    const char* name;
};
struct SystemFact {
    int16_t first, last;
};
// The staff counts through the whole score and not within a part: the cello P21 of the actor
// prelude is staff 22, because P17 before it takes two staves.
struct MusicFact {
    int16_t staff, measure;
    bool music;  // in any layer
};

struct ScoreFacts {
    const char* file;
    int staves;
    int16_t measures;
    size_t groups;
    std::vector<GroupFact> someGroups;
    // When empty, both the system and the page comparison are skipped for that score.
    std::vector<SystemFact> systems;  // every system, in order
    std::vector<Page> pages;
    std::vector<MusicFact> music;
};

// The music is a set of (staff, measure, layer) keys with entries only where there are notes, so
// the lookup tries layers 0 to 3 and a measure of rests finds no key.
bool HasMusic(const Document& doc, int16_t staff, int16_t measure) {
    for (int layer = 0; layer < 4; ++layer)
        if (doc.music.count(std::make_tuple(staff, measure, layer))) return true;
    return false;
}

// Sums up the import for the trace of a failing check, such as "3 staves, 4 measures, 0 groups,
// systems 1-4" for the first row of Facts().
std::string Describe(const Document& doc) {
    std::string text = std::to_string(doc.staves.size()) + " staves, " + std::to_string(doc.measureCount) +
                       " measures, " + std::to_string(doc.groups.size()) + " groups, systems";
    for (const StaffSystem& s : doc.systems)
        text += " " + std::to_string(s.firstMeasure) + "-" + std::to_string(s.lastMeasure);
    return text;
}

// Staff numbers of a part follow the staves of the parts before it; lead and trail counts of
// rest-only measures give the first and last measure with music.
const std::vector<ScoreFacts>& Facts() {
    // Many music facts come as pairs around an edge. A lead count of 6 makes measure 6 false and 7
    // true; a trail count is taken from the total, so the upper harp's 0/9 in 41 measures gives 41
    // - 9 = 32 as the last measure with music and 33 as the first without.
    static const std::vector<ScoreFacts> facts = {
        {"tutorial-apres-un-reve.musicxml", 3, 4, 0, {}, {{1, 4}}, {{1, 1}},
         {{1, 1, false}, {1, 2, true}, {2, 1, true}, {3, 2, false}, {3, 3, true}, {3, 4, true}}},
        {"tutorial-chopin-prelude.musicxml", 2, 1, 0, {}, {{1, 1}}, {{1, 1}}, {{1, 1, true}, {2, 1, true}}},
        {"parts-groups.musicxml", 4, 3, 0, {}, {{1, 3}}, {{1, 1}},  // numbered 46..48 in the file
         {{1, 1, true}, {4, 3, true}}},
        {"41c-StaffGroups.xml", 30, 1, 11,
         {{1, 1, 12, nullptr}, {3, 4, 6, "Oboe through Clarinet"}, {8, 13, 19, nullptr}, {11, 26, 30, nullptr}},
         {{1, 1}}, {{1, 1}}, {{1, 1, true}, {30, 1, true}}},
        {"ActorPreludeSample.xml", 23, 41, 12,
         {{1, 1, 7, nullptr}, {2, 2, 2, "1 2"}, {6, 8, 9, "Horns in F"}, {9, 11, 12, "Trombones"},
          {11, 15, 16, "Percussion"}, {12, 19, 23, nullptr}},
         {{1, 8}, {9, 17}, {18, 25}, {26, 33}, {34, 41}}, {{1, 1}, {2, 3}, {4, 4}, {5, 5}},
         // flutes P2 6/0, trumpets P10 37/0, upper harp P17.1 0/9, lower harp P17.2 25/9, cello P21 3/0
         {{2, 6, false}, {2, 7, true}, {10, 37, false}, {10, 38, true}, {17, 1, true}, {17, 32, true},
          {17, 33, false}, {18, 25, false}, {18, 26, true}, {18, 33, false}, {22, 3, false}, {22, 4, true}}},
        {"NR_01_XML_01.xml", 12, 69, 4, {{1, 1, 4, nullptr}, {2, 5, 6, nullptr}, {3, 7, 7, nullptr}, {4, 10, 12, nullptr}},
         {{1, 69}}, {{1, 1}},
         // contrabassoon P4 59/1, timpani P7 has notes in its first and last measure
         {{4, 59, false}, {4, 60, true}, {4, 68, true}, {4, 69, false}, {7, 1, true}, {7, 69, true}}},
        {"schumann_robert-opus41no1-movement1.xml", 4, 374, 0, {}, {}, {}, // 32 systems, checked below
         {{1, 1, true}, {2, 1, false}, {2, 2, true}, {4, 4, false}, {4, 5, true}}},
        {"OSMD_Function_Test_System_and_Page_Breaks_4_pages.xml", 1, 8, 0, {},
         {{1, 1}, {2, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}, {{1, 3}, {4, 5}, {6, 6}, {7, 7}},
         {{1, 2, false}, {1, 3, true}}},
        {"layoutTestMore.xml", 5, 80, 1, {{1, 4, 5, nullptr}},
         {{1, 8}, {9, 17}, {18, 26}, {27, 34}, {35, 42}, {43, 50}, {51, 58}, {59, 66}, {67, 74}, {75, 80}},
         {{1, 5}, {6, 8}, {9, 10}},
         // P1 0/60, the organ P2 never plays, P3 0/77, P4 15/60
         {{1, 20, true}, {1, 21, false}, {2, 1, false}, {3, 40, false}, {4, 3, true}, {4, 4, false},
          {5, 15, false}, {5, 16, true}, {5, 20, true}, {5, 21, false}}},
    };
    return facts;
}

class RealScoreImportTest : public ::testing::Test {
protected:
    // Runs before each test of this fixture; the failure, limits and rules tests further down use
    // plain TEST and need no real scores.
    void SetUp() override { SKIP_WITHOUT_SCORES(); }
};

// ASSERT guards sizes that later lines index by, and it leaves the whole test, so the scores after
// a failing one go unchecked; EXPECT lets the remaining checks of the score run.
TEST_F(RealScoreImportTest, EveryScoreGivesItsStavesMeasuresGroupsSystemsAndMusic) {
    for (const ScoreFacts& facts : Facts()) {
        SCOPED_TRACE(facts.file);
        Document doc;
        std::string error;
        ASSERT_TRUE(ImportScore(ScorePath(facts.file), ImportOptions(), &doc, nullptr, &error)) << error;
        SCOPED_TRACE(Describe(doc));
        ASSERT_EQ(static_cast<size_t>(facts.staves), doc.staves.size());
        EXPECT_EQ(facts.measures, doc.measureCount);
        const std::vector<IUEntry>& score = doc.iuLists[kScoreIUList];
        ASSERT_EQ(doc.staves.size(), score.size());
        for (int16_t s = 1; s <= facts.staves; ++s) {
            EXPECT_EQ(s, doc.staves[s - 1].number);
            EXPECT_EQ(s, score[s - 1].staff);
        }

        EXPECT_EQ(facts.groups, doc.groups.size());
        for (const GroupFact& g : facts.someGroups) {
            SCOPED_TRACE("group " + std::to_string(g.number));
            auto it = doc.groups.find(std::make_pair(static_cast<int16_t>(0), g.number));
            ASSERT_NE(doc.groups.end(), it);
            EXPECT_EQ(g.first, it->second.firstStaff);
            EXPECT_EQ(g.last, it->second.lastStaff);
            // A group without a name must have no entry at all, not an empty one. The count comes
            // before the [] below, because [] on a map adds a missing key.
            EXPECT_EQ(g.name ? 1u : 0u, doc.groupNames.count(g.number));
            if (g.name) {
                EXPECT_EQ(g.name, doc.groupNames[g.number]);
            }
        }

        if (!facts.systems.empty()) {
            ASSERT_EQ(facts.systems.size(), doc.systems.size());
            for (size_t k = 0; k < facts.systems.size(); ++k) {
                EXPECT_EQ(facts.systems[k].first, doc.systems[k].firstMeasure) << "system " << k + 1;
                EXPECT_EQ(facts.systems[k].last, doc.systems[k].lastMeasure) << "system " << k + 1;
            }
            ASSERT_EQ(facts.pages.size(), doc.pages.size());
            for (size_t p = 0; p < facts.pages.size(); ++p) {
                EXPECT_EQ(facts.pages[p].firstSystem, doc.pages[p].firstSystem) << "page " << p + 1;
                EXPECT_EQ(facts.pages[p].lastSystem, doc.pages[p].lastSystem) << "page " << p + 1;
            }
        }
        // Every system plays every staff, from the one list they all share.
        for (size_t k = 0; k < doc.systems.size(); ++k) {
            // Systems refer to a list by number, so a system with a list of its own would fail
            // here even if that list held the same staves.
            EXPECT_EQ(kFirstSystemIUList, doc.systems[k].iuList);
            const std::vector<IUEntry>& list = doc.iuLists[doc.systems[k].iuList];
            ASSERT_EQ(doc.staves.size(), list.size());
            for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(static_cast<int16_t>(i + 1), list[i].staff);
        }

        for (const MusicFact& m : facts.music)
            EXPECT_EQ(m.music, HasMusic(doc, m.staff, m.measure)) << "staff " << m.staff << " measure " << m.measure;
    }
}

TEST_F(RealScoreImportTest, BreaksOfTheLongestScoreGiveItsSystemsOnOnePage) {
    Document doc;
    std::string error;
    ASSERT_TRUE(ImportScore(ScorePath("schumann_robert-opus41no1-movement1.xml"), ImportOptions(), &doc, nullptr, &error))
        << error;
    ASSERT_EQ(32u, doc.systems.size());  // 31 system breaks, none at measure 1
    EXPECT_EQ(1, doc.systems.front().firstMeasure);
    EXPECT_EQ(374, doc.systems.back().lastMeasure);
    // With the first system starting at 1 and the last ending at 374, each one starting right
    // after the one before leaves no room for a gap or an overlap.
    for (size_t k = 1; k < doc.systems.size(); ++k)
        EXPECT_EQ(doc.systems[k - 1].lastMeasure + 1, doc.systems[k].firstMeasure);
    ASSERT_EQ(1u, doc.pages.size());
    EXPECT_EQ(1, doc.pages[0].firstSystem);
    EXPECT_EQ(32, doc.pages[0].lastSystem);
}

// A part with one staff passes its name on unchanged, while a part with several adds the staff's
// place within the part: staff 3 of the score is the piano's second, hence "Piano (2)".
TEST_F(RealScoreImportTest, StavesOfAPartAreNumberedAndNamedAfterIt) {
    Document doc;
    std::string error;
    ASSERT_TRUE(ImportScore(ScorePath("tutorial-apres-un-reve.musicxml"), ImportOptions(), &doc, nullptr, &error)) << error;
    ASSERT_EQ(3u, doc.staves.size());
    EXPECT_EQ("Voice", doc.staves[0].name);
    EXPECT_EQ("Piano (1)", doc.staves[1].name);
    EXPECT_EQ("Piano (2)", doc.staves[2].name);
}

// Voices take layers per staff in the order they first appear there, rests included: the
// prelude's staff 1 has voices 1 and 2, its staff 2 voice 3 alone. The song's lower piano staff
// opens with a rest of voice 2, and in measure 3 voice 1 reaches down to it from the upper staff.
TEST_F(RealScoreImportTest, VoicesBecomeLayersInTheOrderTheyAppearOnTheirStaff) {
    Document prelude;
    std::string error;
    ASSERT_TRUE(ImportScore(ScorePath("tutorial-chopin-prelude.musicxml"), ImportOptions(), &prelude, nullptr, &error))
        << error;
    // Layers start again at 0 on each staff, so voice 3, alone on staff 2, gets layer 0 there.
    // Comparing whole sets also catches music in places that should have none.
    std::set<std::tuple<int16_t, int16_t, int>> expected = {
        std::make_tuple(1, 1, 0), std::make_tuple(1, 1, 1), std::make_tuple(2, 1, 0)};
    EXPECT_EQ(expected, prelude.music);

    Document song;
    ASSERT_TRUE(ImportScore(ScorePath("tutorial-apres-un-reve.musicxml"), ImportOptions(), &song, nullptr, &error))
        << error;
    std::set<std::tuple<int16_t, int16_t, int>> lowerStaff;
    for (const auto& entry : song.music)
        if (std::get<0>(entry) == 3) lowerStaff.insert(entry);
    // Voice 2 took layer 0 with its opening rest, so voice 1 gets layer 1 when it arrives in
    // measure 3. Rests leave no entry, which is why measures 1 and 2 are absent although the layer
    // was already taken.
    expected = {std::make_tuple(3, 3, 0), std::make_tuple(3, 3, 1), std::make_tuple(3, 4, 0), std::make_tuple(3, 4, 1)};
    EXPECT_EQ(expected, lowerStaff);
}

TEST_F(RealScoreImportTest, SystemsOfNMeasuresOnlyWhereTheScoreHasNoBreaks) {
    ImportOptions options;
    // Four measures in systems of three give 1-3 and a short last system, 4-4.
    options.systemMeasures = 3;
    Document doc;
    std::string error;
    ASSERT_TRUE(ImportScore(ScorePath("tutorial-apres-un-reve.musicxml"), options, &doc, nullptr, &error)) << error;
    ASSERT_EQ(2u, doc.systems.size());
    EXPECT_EQ(1, doc.systems[0].firstMeasure);
    EXPECT_EQ(3, doc.systems[0].lastMeasure);
    EXPECT_EQ(4, doc.systems[1].firstMeasure);
    EXPECT_EQ(4, doc.systems[1].lastMeasure);
    ASSERT_EQ(1u, doc.pages.size());
    EXPECT_EQ(2, doc.pages[0].lastSystem);

    // This score has breaks of its own, which win over the option: 8 measures in threes would give
    // 3 systems, not 7. The document still holds the two systems of the first import, so 7 also
    // shows that an import replaces the old systems and does not add to them.
    ASSERT_TRUE(ImportScore(ScorePath("OSMD_Function_Test_System_and_Page_Breaks_4_pages.xml"), options, &doc, nullptr,
                            &error))
        << error;
    EXPECT_EQ(7u, doc.systems.size());
}

TEST_F(RealScoreImportTest, AWindowsPathReadsTheSameScore) {
    Document unix, windows;
    std::string error;
    ASSERT_TRUE(ImportScore(ScorePath("tutorial-chopin-prelude.musicxml"), ImportOptions(), &unix, nullptr, &error))
        << error;
    std::string path = WindowsPath(ScorePath("tutorial-chopin-prelude.musicxml"));
    // Makes sure the path really has a drive letter and backslash; without this the test could
    // pass by reading the same Unix path twice.
    ASSERT_EQ("Z:\\", path.substr(0, 3));
    ASSERT_TRUE(ImportScore(path, ImportOptions(), &windows, nullptr, &error)) << error;
    EXPECT_EQ(unix.music, windows.music);
    EXPECT_EQ(unix.staves.size(), windows.staves.size());
}

// ---- compressed scores ------------------------------------------------------------------------

TEST_F(RealScoreImportTest, ACompressedScoreReadsAsItsRootFile) {
    TempFolder temp;
    std::string xml = ReadFileBytes(ScorePath("ActorPreludeSample.xml"));
    ASSERT_FALSE(xml.empty());
    // The root file comes after another score-like entry, so only the container can tell which.
    std::string path = temp.Write("actor.mxl", Zip({{"mimetype", "application/vnd.recordare.musicxml", false},
                                                    {"META-INF/container.xml", Container("score/actor.xml"), true},
                                                    {"other.xml", ScoreXml().Bytes(), true},
                                                    {"score/actor.xml", xml, true}}));
    Document plain, compressed;
    ScoreMusic plainMusic, compressedMusic;
    std::string error;
    ASSERT_TRUE(OpenScore(ScorePath("ActorPreludeSample.xml"), ImportOptions(), &plain, &plainMusic, &error)) << error;
    ASSERT_TRUE(OpenScore(path, ImportOptions(), &compressed, &compressedMusic, &error)) << error;
    EXPECT_EQ(plain.staves.size(), compressed.staves.size());
    EXPECT_EQ(plain.measureCount, compressed.measureCount);
    EXPECT_EQ(plain.music, compressed.music);
    EXPECT_EQ(plain.groups.size(), compressed.groups.size());
    EXPECT_EQ(plain.systems.size(), compressed.systems.size());
    ASSERT_EQ(plainMusic.staves.size(), compressedMusic.staves.size());
    for (size_t s = 0; s < plainMusic.staves.size(); ++s)
        EXPECT_EQ(plainMusic.staves[s].notes.size(), compressedMusic.staves[s].notes.size()) << "staff " << s + 1;
}

// ---- small files written here ------------------------------------------------------------------

struct BrokenFile {
    const char* what;
    // The ending takes part in the case: plain.mxl holds the valid plain score and is still
    // expected to be refused as no zip archive.
    const char* name;  // null: no file at all
    // May hold zero bytes. The binary case passes its length, 13, because the constructor would
    // otherwise stop at the zero after four bytes.
    std::string bytes;
    const char* reason;  // a part of the one-line reason
};

TEST(ScoreImportFailureTest, BrokenFilesGiveOneLineAndLeaveTheDocumentAlone) {
    TempFolder temp;
    std::string quarter = Note("C4", 1);
    std::string valid = ScoreXml().Part("Flute").Divisions(1).Measures(3, quarter).Bytes();
    std::string zip = Zip({{"META-INF/container.xml", Container("score.xml"), true}, {"score.xml", valid, true}});
    std::string corrupt = zip;
    // A zip entry starts with a 30-byte header and its name, here 22 characters, so without an
    // extra field the data of the first entry begins at offset 52 and byte 60 lies in it. The
    // container must therefore stay first in the archive. XOR with a nonzero value is sure to
    // change the byte.
    corrupt[60] = static_cast<char>(corrupt[60] ^ 0x55);  // inside the container's compressed bytes
    // The three cuts use the length of "<octave>", 8 characters: + 4 ends inside the tag, + 8
    // right after it and + 9 one character into its text. They rely on the valid score having that
    // tag past offset 300. 32768 is one more than an int16_t holds, and 40000 staves go past it
    // too. Half an archive lacks the directory that a zip keeps at its end, so it counts as no
    // zip.
    const BrokenFile cases[] = {
        {"missing file", nullptr, "", "no such file"},
        {"empty file", "empty.musicxml", "", "is empty"},
        {"not XML", "text.musicxml", "Dear reader, this is a letter.\n", "not an XML file"},
        {"binary", "noise.xml", std::string("\x01\x02\xFF\xFE\x00 garbage", 13), "not an XML file"},
        {"other XML", "page.xml", "<?xml version=\"1.0\"?><html><body/></html>", "not a MusicXML file (root element <html>)"},
        {"timewise without parts", "timewise.xml", "<score-timewise><part-list/></score-timewise>", "no parts"},
        {"mismatched tags", "bad.musicxml", "<score-partwise><part-list></score-partwise>\n<x/>", "not well-formed XML"},
        {"truncated inside a tag", "cut.musicxml", valid.substr(0, valid.find("<octave>", 300) + 4), "truncated"},
        {"truncated after a tag", "cut2.musicxml", valid.substr(0, valid.find("<octave>", 300) + 8), "truncated"},
        {"truncated inside text", "cut3.musicxml", valid.substr(0, valid.find("<octave>", 300) + 9), "truncated"},
        {"no parts", "noparts.xml", "<score-partwise><part-list/></score-partwise>", "no parts"},
        {"32768 measures", "long.musicxml", ScoreXml().Part("Flute").Divisions(1).Measures(32768, Rest(4)).Bytes(),
         "more than 32767 measures"},
        {"staves that do not fit", "wide.musicxml", ScoreXml().Part("Flute").Staves(40000).Measure(quarter).Bytes(),
         "do not fit"},
        {"zero staves", "narrow.musicxml", ScoreXml().Part("Flute").Staves(0).Measure(quarter).Bytes(), "do not fit"},
        {"mxl that is no zip", "plain.mxl", valid, "not a zip archive"},
        {"mxl without container", "nocontainer.mxl", Zip({{"score.xml", valid, true}}), "no META-INF/container.xml"},
        {"mxl naming a missing root", "noroot.mxl",
         Zip({{"META-INF/container.xml", Container("elsewhere.xml"), false}, {"score.xml", valid, true}}),
         "elsewhere.xml named in META-INF/container.xml is not in the archive"},
        {"mxl container not XML", "badcontainer.mxl",
         Zip({{"META-INF/container.xml", "rootfile=score.xml", false}, {"score.xml", valid, true}}),
         "META-INF/container.xml: not an XML file"},
        {"mxl with corrupt data", "corrupt.mxl", corrupt, "container.xml"},
        {"mxl cut short", "short.mxl", zip.substr(0, zip.size() / 2), "not a zip archive"},
    };
    for (const BrokenFile& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = c.name ? temp.Write(c.name, c.bytes) : temp.Path("absent.musicxml");
        Document doc;
        // Marker values set before the call, so that even a partial write to these outputs shows
        // up in the checks after it.
        doc.measureCount = 99;
        doc.staves.push_back(Staff{1, "kept"});
        ScoreMusic music;
        music.ticksPerQuarter = 33;
        std::string error;
        EXPECT_FALSE(OpenScore(path, ImportOptions(), &doc, &music, &error));
        EXPECT_NE(std::string::npos, error.find(c.reason)) << error;
        EXPECT_EQ(std::string::npos, error.find('\n')) << error;
        EXPECT_EQ(99, doc.measureCount);
        ASSERT_EQ(1u, doc.staves.size());
        EXPECT_EQ("kept", doc.staves[0].name);
        EXPECT_EQ(33, music.ticksPerQuarter);
    }
}

TEST(ScoreImportLimitsTest, TheLargestScoreTheModelHoldsStillImports) {
    TempFolder temp;
    Document doc;
    std::string error;
    // 32767 is the largest int16_t, and this is the counterpart of the 32768 case that must fail.
    // Rests fill the measures, so no music entries are expected.
    std::string longest = ScoreXml().Part("Flute").Divisions(1).Measures(32767, Rest(4)).Bytes();
    ASSERT_TRUE(ImportScore(temp.Write("longest.musicxml", longest), ImportOptions(), &doc, nullptr, &error)) << error;
    EXPECT_EQ(32767, doc.measureCount);
    EXPECT_TRUE(doc.music.empty());
}

// A pickup, six voices on one staff, a grace note, a nameless part and a group around both parts.
TEST(ScoreImportRulesTest, PickupMeasureIsOneAndFurtherVoicesShareTheLastLayer) {
    std::string voices;
    // Each note is followed by a step back of its own length, so all six voices start at the same
    // moment and the notes added after them start there as well. Staff(2) is the organ's second
    // staff, which is staff 3 of the score after part A's single one.
    for (int v = 1; v <= 6; ++v) voices += Note("D4", 1).Voice("v" + std::to_string(v)).Staff(2) + Backup(1);
    std::string xml = ScoreXml()
                          .Divisions(1)
                          .GroupStart(1, "Keys")
                          .Part("", "A").NumberedFrom(0).Measure(Rest(1)).Measure(Note("C4", 1))
                          .Part("Organ", "B").NumberedFrom(0).Staves(2)
                          .Measure(voices + Grace("E5").Voice(9) + Note("E5", 1).Voice(9))
                          .Measure()
                          .GroupStop(1)
                          .Bytes();
    TempFolder temp;
    Document doc;
    std::string error;
    ASSERT_TRUE(ImportScore(temp.Write("rules.xml", xml), ImportOptions(), &doc, nullptr, &error)) << error;
    // Measures count by position and not by their written number, so the pickup written as 0
    // becomes 1 and the next one 2.
    EXPECT_EQ(2, doc.measureCount);
    ASSERT_EQ(3u, doc.staves.size());
    EXPECT_EQ("A", doc.staves[0].name);  // a part without a name is known by its id
    EXPECT_EQ("Organ (1)", doc.staves[1].name);
    // Voices v1 to v3 take layers 0 to 2, and v4, v5 and v6 all land in layer 3, where the set
    // keeps one entry for them. Voice 9 names no staff and so goes to the organ's first, staff 2
    // of the score, where layers start again at 0.
    std::set<std::tuple<int16_t, int16_t, int>> expected = {
        std::make_tuple(1, 2, 0),                            // the rest of the pickup is no music
        std::make_tuple(3, 1, 0), std::make_tuple(3, 1, 1), std::make_tuple(3, 1, 2), std::make_tuple(3, 1, 3),
        std::make_tuple(2, 1, 0),                            // voice 9 with its grace note
    };
    EXPECT_EQ(expected, doc.music);
    ASSERT_EQ(1u, doc.groups.size());
    // One staff of part A and two of the organ lie between the group's start and stop, giving
    // staves 1 to 3.
    EXPECT_EQ(1, doc.groups.begin()->second.firstStaff);
    EXPECT_EQ(3, doc.groups.begin()->second.lastStaff);
    EXPECT_EQ("Keys", doc.groupNames[1]);
}

}  // namespace
}  // namespace testbed
