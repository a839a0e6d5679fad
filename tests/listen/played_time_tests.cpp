// Time as a player keeps it: the span of a rit. or accel. and the tempo it leaves, a fermata on a
// barline or a rest, the order a range is played in, the notes a player shortens, shares or strikes
// once. Each case is a small score written here, its MIDI file read back.
#include <windows.h>

#include <string>
#include <vector>

#include "listen/midi_file.h"
#include "score/score_import.h"
#include "support/midi_reader.h"
#include "support/score_xml.h"
#include "support/test_files.h"
#include "open/open_score.h"

namespace testbed {
namespace {

// ---- the scores of the cases --------------------------------------------------------------------

std::string Barline(const char* location, const std::string& inside) {
    return std::string("<barline location=\"") + location + "\">" + inside + "</barline>";
}
const std::string kFour = Note("C4", 1) + Note("D4", 1) + Note("E4", 1) + Note("F4", 1);

// Parts of 4/4 measures, each measure its MusicXML, `divisions` a quarter.
std::string Score(const std::vector<std::vector<std::string>>& parts, int divisions = 1) {
    ScoreXml score = ScoreXml().Divisions(divisions).Time(4, 4);
    for (const std::vector<std::string>& measures : parts) score.Part("Part").Measures(measures);
    return score.Bytes();
}

// Measure m holds a whole note of the m-th white key from C1 on, with what its marks put before
// and after it.
std::string WhiteKey(int m) { return std::string(1, "CDEFGAB"[m % 7]) + std::to_string(1 + m / 7); }
struct Marks {
    int measure;
    std::string before, after = "";
};
std::string Numbered(int count, const std::vector<Marks>& marks) {
    std::vector<std::string> measures;
    for (int m = 1; m <= count; ++m) {
        std::string before, after;
        for (const Marks& mark : marks)
            if (mark.measure == m) {
                before += mark.before;
                after += mark.after;
            }
        measures.push_back(before + Note(WhiteKey(m), 4) + after);
    }
    return Score({measures});
}
// The measure a key of Numbered stands for.
int MeasureOfKey(int key) {
    static const int kWhite[] = {0, 2, 4, 5, 7, 9, 11};
    for (int m = 1; m < 70; ++m)
        if (24 + 12 * (m / 7) + kWhite[m % 7] == key) return m;
    return 0;
}

// What the writer made of a play: the file read back, the line it says for a play it cut, and
// where the last note lets go.
struct Played {
    MidiFile midi;
    std::string cut;
    double end = 0;
};
Played Play(const std::string& xml, int16_t first, int16_t last, bool literal = false, int16_t staves = 1) {
    TempFolder temp;
    Document doc;
    ScoreMusic music;
    std::string error;
    Played played;
    EXPECT_TRUE(OpenScore(temp.Write("score.musicxml", xml), ImportOptions(), &doc, &music, &error)) << error;
    MidiOptions options;
    options.literal = literal;
    std::vector<int16_t> all;
    for (int16_t s = 1; s <= staves; ++s) all.push_back(s);
    std::string path = temp.Path("play.mid");
    EXPECT_TRUE(WritePlayMidi(music, PlayOf(first, last, all), options, path, &error, &played.end, &played.cut)) << error;
    played.midi = ReadMidi(ReadFileBytes(path));
    EXPECT_EQ("", played.midi.problem);
    return played;
}

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

// ---- the tempo as played ------------------------------------------------------------------------

// Quarters at 120 (500,000 microseconds a quarter), 480 ticks a quarter as played.
struct TempoCase {
    const char* name;
    std::string xml;
    int16_t measures;
    std::vector<uint32_t> ticks, tempos;  // of the tempo track
};
void PrintTo(const TempoCase& c, std::ostream* out) { *out << c.name; }

const std::vector<uint32_t> kRitSteps = {516129, 533333, 551724, 571429, 592593, 615385, 640000, 666667};
std::vector<uint32_t> Joined(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// n ticks from `from`, a quarter apart.
std::vector<uint32_t> Quarters(uint32_t from, uint32_t n) {
    std::vector<uint32_t> ticks;
    for (uint32_t k = 0; k < n; ++k) ticks.push_back(from + 480 * k);
    return ticks;
}

const TempoCase kTempoCases[] = {
    // From 120 to 90 in eight steps over measures 2 and 3, then 90 until the second rit. slows on
    // from there to 67.5 over measures 6 and 7, and the tempo stays: it never speeds up by itself.
    {"ARitSlowsOverItsSpanAndTheTempoStaysWhereItArrived",
     Score({{kFour, Words("rit.") + kFour, kFour, kFour, kFour, Words("ritard.") + kFour, kFour, kFour}}), 8,
     Joined(Joined({0}, Quarters(1920, 8)), Quarters(9600, 8)),
     Joined(Joined({500000}, kRitSteps), {688172, 711111, 735632, 761905, 790123, 820513, 853333, 888889})},
    // The same word in two parts a beat apart is one rit.
    {"TheSameRitInTwoPartsABeatApartIsOne",
     Score({{kFour, Words("rit.") + kFour, kFour, kFour}, {kFour, Note("C3", 1) + Words("rit.") + Note("D3", 3), kFour, kFour}}),
     4, Joined({0}, Quarters(1920, 8)), Joined({500000}, kRitSteps)},
    // On the third beat before a double bar: it arrives at 90 by the double bar.
    {"ARitArrivesByTheDoubleBarThatEndsItsPhrase",
     Score({{kFour, Note("C4", 1) + Note("D4", 1) + Words("rall.") + Note("E4", 1) + Note("F4", 1) +
                        Barline("right", "<bar-style>light-light</bar-style>"), kFour, kFour}}),
     4, {0, 2880, 3360}, {500000, 571429, 666667}},
    // Dashes from measure 2 to the end of measure 4 stretch it over twelve quarters.
    {"DashesStretchARitToWhereTheyStop",
     Score({{kFour, Words("rit.").And("<dashes type=\"start\"/>") + kFour, kFour,
             kFour + Direction("<dashes type=\"stop\"/>"), kFour}}),
     5, Joined({0}, Quarters(1920, 12)),
     {500000, 510638, 521739, 533333, 545455, 558140, 571429, 585366, 600000, 615385, 631579, 648649, 666667}},
    // An accel. in measure 2 leading to 160 at measure 5 arrives there within its span, by measure 4.
    {"AnAccelArrivesAtTheTempoItLeadsToWithinItsSpan",
     Score({{kFour, Words("accel.") + kFour, kFour, kFour, Sound("tempo=\"160\"") + kFour}}), 5,
     Joined({0}, Quarters(1920, 8)), {500000, 480000, 461538, 444444, 428571, 413793, 400000, 387097, 375000}},
    // A fermata on the barline holds the beat before it 1.75 times, as one on a note or a rest does,
    // whether the barline is written at the end of its measure or at the start of the next.
    {"AFermataOnABarlineHoldsTheBeatBeforeIt", Score({{kFour + Barline("right", "<fermata/>"), kFour}}), 2,
     {0, 1440, 1920}, {500000, 875000, 500000}},
    {"AFermataOnTheLeftBarlineOfTheNextMeasureHoldsTheSameBeat", Score({{kFour, Barline("left", "<fermata/>") + kFour}}),
     2, {0, 1440, 1920}, {500000, 875000, 500000}},
    {"AFermataOnARestHoldsIt",
     Score({{Note("C4", 1) + Note("D4", 1) + Note("E4", 1) + Rest(1).Notations("<fermata/>"), kFour}}), 2,
     {0, 1440, 1920}, {500000, 875000, 500000}},
};

class PlayedTempoTest : public ::testing::TestWithParam<TempoCase> {};

TEST_P(PlayedTempoTest, TheTempoTrackIsAsAPlayerKeepsTime) {
    const TempoCase& c = GetParam();
    Played played = Play(c.xml, 1, c.measures);
    ASSERT_EQ(480, played.midi.division);
    EXPECT_EQ(c.ticks, played.midi.tracks[0].tempoTicks);
    EXPECT_EQ(c.tempos, played.midi.tracks[0].tempos);
    EXPECT_EQ("", played.cut);
}

INSTANTIATE_TEST_SUITE_P(Marks, PlayedTempoTest, ::testing::ValuesIn(kTempoCases), CaseName<TempoCase>);

// ---- the order of a range -----------------------------------------------------------------------

struct OrderCase {
    const char* name;
    std::string xml;
    int16_t first, last;
    std::vector<int> order;  // the measures heard
};
void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

const std::string kDaCapo = Words("D.C.").Sound("dacapo=\"yes\"");

const OrderCase kOrderCases[] = {
    // A quartet's coda: ending 2 after a backward repeat, no ending 1 anywhere before it.
    {"ASecondEndingRightAfterARepeatPlaysOnItsSecondPass",
     Numbered(5, {{2, ForwardRepeat()}, {3, "", BackwardRepeat(2)}, {4, EndingStart("2"), EndingStop("2", "discontinue")}}),
     1, 5,
     {1, 2, 3, 2, 3, 4, 5}},
    // Measures 1-4 of a score that repeats 2 to 6: the repeat's end lies outside the range.
    {"ARepeatWhoseBackwardBarlineLiesPastTheRangeIsNotTaken",
     Numbered(8, {{2, ForwardRepeat()}, {6, "", BackwardRepeat(2)}}), 1, 4,
     {1, 2, 3, 4}},
    {"ARangeThatStartsInsideARepeatGoesBackToItsStart", Numbered(8, {{2, ForwardRepeat()}, {6, "", BackwardRepeat(2)}}),
     4, 6,
     {4, 5, 6, 4, 5, 6}},
    {"APlayThatStartsInASecondEndingPlaysIt",
     Numbered(4, {{1, ForwardRepeat()},
                  {2, EndingStart("1"), EndingStop("1") + BackwardRepeat(2)},
                  {3, EndingStart("2"), EndingStop("2", "discontinue")}}),
     3, 4, {3, 4}},
    {"AJumpPastTheRangeIsNotTaken", Numbered(5, {{2, "", Sound("fine=\"yes\"")}, {4, "", kDaCapo}}), 1, 3, {1, 2, 3}},
    {"AJumpInsideTheRangeToBeforeItGoesToItsStart", Numbered(5, {{2, "", Sound("fine=\"yes\"")}, {4, "", kDaCapo}}),
     3, 4,
     {3, 4, 3, 4}},
    {"AToCodaToPastTheRangeEndsThePlay",
     Numbered(5, {{2, Sound("segno=\"s\"")}, {3, "", Sound("tocoda=\"c\"")}, {4, "", Sound("dalsegno=\"s\"")},
                  {5, Sound("coda=\"c\"")}}),
     1, 4, {1, 2, 3, 4, 2, 3}},
};

class PlayedOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PlayedOrderTest, TheRangeIsPlayedAsAPlayerToldToPlayItPlaysIt) {
    const OrderCase& c = GetParam();
    Played played = Play(c.xml, c.first, c.last, true);
    ASSERT_EQ(2u, played.midi.tracks.size());
    std::vector<int> order;
    for (const MidiNote& note : played.midi.tracks[1].notes) order.push_back(MeasureOfKey(note.key));
    EXPECT_EQ(c.order, order);
}

INSTANTIATE_TEST_SUITE_P(Ranges, PlayedOrderTest, ::testing::ValuesIn(kOrderCases), CaseName<OrderCase>);

// ---- notes as a player sounds them ---------------------------------------------------------------

// 480 ticks a quarter as played; a plain note sounds its value less 0.04 s, 38 ticks at 120.
struct NotesCase {
    const char* name;
    std::string xml;
    int16_t measures;
    bool literal;
    std::vector<ExpectedNote> notes;  // of the first staff's track
};
void PrintTo(const NotesCase& c, std::ostream* out) { *out << c.name; }

std::string HiddenRoll() {
    std::string roll = Note("E3", 8).Ornaments("<tremolo type=\"single\">3</tremolo>") + Backup(8);
    for (int k = 0; k < 8; ++k) roll += Note("E3", 1).Hidden().Voice(2).Xml();
    return roll;
}

const NotesCase kNotesCases[] = {
    // A Nachschlag: a grace note after the last note of its measure, slurred from it, sounds at
    // that note's end before the barline; the next measure starts on time.
    {"AGraceNoteAfterTheLastNoteOfAMeasureSoundsBeforeItsBarline",
     Score({{Note("C4", 4).Notations("<slur type=\"start\"/>") + Grace("D4").Notations("<slur type=\"stop\"/>"),
             Note("E4", 4)}}),
     2, false, {{60, 0, 1860}, {62, 1860, 60}, {64, 1920, 1882}}},
    // A whole chord at 40 lets go 13 ticks (0.04 s) before the next measure; quarters at 200, 64.
    {"APlainNoteEndsTheSameShortTimeBeforeTheNextAtAnyTempo",
     Score({{Sound("tempo=\"40\"") + Note("C4", 4) + Note("E4", 4).Chord(),
             Sound("tempo=\"200\"") + Note("C4", 1) + Note("C4", 1) + Note("C4", 1) + Note("C4", 1)}}),
     2, false, {{60, 0, 1907}, {64, 0, 1907}, {60, 1920, 416}, {60, 2400, 416}, {60, 2880, 416}, {60, 3360, 416}}},
    // A whole note under a quarter of the same key in another voice: one strike, held to the end.
    {"TwoVoicesStrikingOneKeyAtOnceStrikeItOnceHeldToTheLongerEnd",
     Score({{Note("C4", 4) + Backup(4) + Note("C4", 1).Voice(2) + Rest(3).Voice(2)}}),
     1, false, {{60, 0, 1882}}},
    {"TwoVoicesInUnisonAreStruckOnceAsWrittenToo",
     Score({{Note("C4", 4) + Backup(4) + Note("C4", 1).Voice(2) + Rest(3).Voice(2)}}),
     1, true, {{60, 0, 4}}},
    // Before a dotted quarter an appoggiatura takes two thirds of it, before a quarter half.
    {"AnAppoggiaturaTakesTwoThirdsOfADottedNoteAndHalfOfAPlainOne",
     Score({{Grace("D5") + Note("C5", 3) + Rest(1) + Grace("D5") + Note("C5", 2) + Rest(2)}}, 2), 1, false,
     {{74, 0, 480}, {72, 480, 202}, {74, 960, 240}, {72, 1200, 202}}},
    // A tremolo on a whole note and eight hidden eighths of its key in another voice: one roll.
    {"ARollWrittenAsATremoloAndAsHiddenNotesIsStruckOnce", Score({{HiddenRoll()}}, 2), 1, false,
     {{52, 0, 240}, {52, 240, 240}, {52, 480, 240}, {52, 720, 240}, {52, 960, 240}, {52, 1200, 240},
      {52, 1440, 240}, {52, 1680, 202}}},
};

class PlayedNotesTest : public ::testing::TestWithParam<NotesCase> {};

TEST_P(PlayedNotesTest, EachNoteSoundsAsAPlayerPlaysIt) {
    const NotesCase& c = GetParam();
    Played played = Play(c.xml, 1, c.measures, c.literal);
    ASSERT_EQ(2u, played.midi.tracks.size());
    ExpectNotes(played.midi.tracks[1], c.notes);
    EXPECT_EQ(0, played.midi.tracks[1].hangingNotes);
}

INSTANTIATE_TEST_SUITE_P(Notes, PlayedNotesTest, ::testing::ValuesIn(kNotesCases), CaseName<NotesCase>);


// ---- plays of hostile length --------------------------------------------------------------------

// Whole notes at 120, two seconds a measure; a play stops 12 hours in (43,200 s) and says so.
struct LongCase {
    const char* name;
    std::string (*xml)();
    int16_t first, last;
    std::string cut;  // what the writer says of it; empty: written whole
    size_t notes;     // of the first staff's track
    double end;       // seconds, where its last note lets go
};
void PrintTo(const LongCase& c, std::ostream* out) { *out << c.name; }

// Measure m of `count`: a whole note (or a 64th rest when `rests`) and `mark`, repeated `times`.
std::string Repeated(int count, int times, bool rests = false) {
    std::vector<std::string> measures;
    for (int m = 1; m <= count; ++m)
        measures.push_back(ForwardRepeat() + (rests ? Rest(1) : Note(WhiteKey(m % 50), 64)) + BackwardRepeat(times));
    return Score({measures}, 16);
}
const std::string& EveryMeasureSixtyFourTimes() {
    static const std::string xml = Repeated(32767, 64);
    return xml;
}
std::string DaCapoInEveryMeasure() {
    std::vector<std::string> measures(1000, Note("C4", 4) + kDaCapo);
    return Score({measures});
}
std::string TrillOfAHundredThousandQuarters() {
    return Score({{Note("C4", 100000).Ornaments("<trill-mark/>")}});
}
std::string TenThousandGraceNotes() {
    std::string graces;
    for (int k = 0; k < 10000; ++k) graces += Grace("D5").Xml();
    return Score({{graces + Note("C5", 4), Note("E5", 4)}});
}

const char kLeftOut[] = ", the longest a play is written for; the rest is left out";
const LongCase kLongCases[] = {
    // 2,097,152 measures played, 1,165 hours: the first 21,600 are written, and the writer says so.
    {"AScoreOfEveryMeasureRepeatedStopsTwelveHoursInAndSaysWhere", [] { return EveryMeasureSixtyFourTimes(); }, 1,
     32767, std::string("the play stops 12 hours in, at the end of measure 338 (place 21600 of the play)") + kLeftOut,
     21600, 43199.96},
    // Its measures 30,000-30,010 play their 64 passes each, whatever comes before them.
    {"ARangeLateInThatScorePlaysEveryPassOfIt", [] { return EveryMeasureSixtyFourTimes(); }, 30000, 30010, "", 704,
     1407.96},
    {"ADaCapoInEveryMeasureStopsTwelveHoursIn", DaCapoInEveryMeasure, 1, 1000,
     std::string("the play stops 12 hours in, at the end of measure 72 (place 21600 of the play)") + kLeftOut, 21600,
     43199.96},
    // A trill's strikes up to the 12th hour; the last lets go there.
    {"ATrillOnANoteOfAHundredThousandQuartersStopsInsideIt", TrillOfAHundredThousandQuarters, 1, 1,
     std::string("the play stops 12 hours in, in measure 1 (place 1 of the play)") + kLeftOut, 691200, 43200},
    // 1,310,720 measures of a 64th rest, 11 hours: cut at the most measures a play is written for.
    {"APlayOfTooManyMeasuresStopsAtTheMostAndSaysWhere", [] { return Repeated(20480, 64, true); }, 1, 20480,
     "the play stops after 1048576 measures, at the end of measure 16384, the most a play is written for; the rest is "
     "left out",
     0, 0},
    // They share half their note's time, 64 of them a tick each (the rest get none and are not
    // heard): the note still sounds at 960, the next measure at 1920.
    {"TenThousandGraceNotesShareTheTimeTheyTakeAndKeepTheMeasure", TenThousandGraceNotes, 1, 2, "", 66, 3.96},
};

class LongestPlayTest : public ::testing::TestWithParam<LongCase> {};

TEST_P(LongestPlayTest, APlayIsWrittenWholeOrSaysWhereAndWhyItStops) {
    const LongCase& c = GetParam();
    Played played = Play(c.xml(), c.first, c.last);
    EXPECT_EQ(c.cut, played.cut);
    ASSERT_EQ(2u, played.midi.tracks.size());
    const MidiTrack& track = played.midi.tracks[1];
    EXPECT_EQ(c.notes, track.notes.size());
    EXPECT_EQ(0, track.hangingNotes);
    EXPECT_NEAR(c.end, played.end, 0.005);
    EXPECT_NEAR(c.end, c.notes ? Seconds(played.midi, LastNoteTick(played.midi)) : 0, 0.005);
    EXPECT_LE(played.end, 12 * 3600.0);
}

INSTANTIATE_TEST_SUITE_P(Hostile, LongestPlayTest, ::testing::ValuesIn(kLongCases), CaseName<LongCase>);

// The notes around ten thousand grace notes keep their places.
TEST(GraceRunTest, TenThousandGraceNotesLeaveTheirNoteAndTheNextMeasureOnTime) {
    Played played = Play(TenThousandGraceNotes(), 1, 2);
    const std::vector<MidiNote>& notes = played.midi.tracks[1].notes;
    ASSERT_EQ(66u, notes.size());
    for (size_t g = 0; g < 64; ++g) EXPECT_EQ(15 * g, notes[g].onset) << "grace " << g;
    EXPECT_EQ(960u, notes[64].onset);
    EXPECT_EQ(922u, notes[64].duration);
    EXPECT_EQ(1920u, notes[65].onset);
}

}  // namespace
}  // namespace testbed
