// Time as a player keeps it: the span of a rit. or accel. and the tempo it leaves, a fermata on a
// barline or a rest, the order a range is played in, the notes a player shortens, shares or strikes
// once. Each case is a small score written here, its MIDI file read back.
#include <windows.h>

#include <string>
#include <vector>

#include "listen/midi_file.h"
#include "score/score_import.h"
#include "support/midi_reader.h"
#include "support/score_files.h"

namespace testbed {
namespace {

// ---- the scores of the cases --------------------------------------------------------------------

// A key by its name ("C4", "F#3") as MusicXML writes it.
std::string PitchXml(const std::string& name) {
    bool sharp = name.size() == 3 && name[1] == '#';
    return "<pitch><step>" + name.substr(0, 1) + "</step>" + (sharp ? "<alter>1</alter>" : "") + "<octave>" +
           name.substr(name.size() - 1) + "</octave></pitch>";
}
// A note of `divisions` length; `inside` goes in after its duration.
std::string N(const std::string& key, int divisions, const std::string& inside = "") {
    return "<note>" + PitchXml(key) + "<duration>" + std::to_string(divisions) + "</duration>" + inside + "</note>";
}
std::string Grace(const std::string& key, const std::string& inside = "") {
    return "<note><grace/>" + PitchXml(key) + inside + "</note>";
}
std::string Hidden(const std::string& key, int divisions, const std::string& inside = "") {
    return "<note print-object=\"no\">" + PitchXml(key) + "<duration>" + std::to_string(divisions) + "</duration>" +
           inside + "</note>";
}
std::string R(int divisions, const std::string& inside = "") {
    return "<note><rest/><duration>" + std::to_string(divisions) + "</duration>" + inside + "</note>";
}
std::string Words(const std::string& words) {
    return "<direction><direction-type><words>" + words + "</words></direction-type></direction>";
}
std::string Dashes(const char* type) {
    return std::string("<direction><direction-type><dashes type=\"") + type + "\"/></direction-type></direction>";
}
std::string Bar(const char* location, const std::string& inside) {
    return std::string("<barline location=\"") + location + "\">" + inside + "</barline>";
}
const char kForward[] = "<barline location=\"left\"><repeat direction=\"forward\"/></barline>";
std::string Back(int times = 2) {
    return "<barline location=\"right\"><repeat direction=\"backward\" times=\"" + std::to_string(times) + "\"/></barline>";
}
std::string Ending(const char* number, const char* type) {
    return std::string("<barline><ending number=\"") + number + "\" type=\"" + type + "\"/></barline>";
}
const std::string kFour = N("C4", 1) + N("D4", 1) + N("E4", 1) + N("F4", 1);

// Parts of 4/4 measures, each measure its MusicXML, `divisions` a quarter.
std::string Score(const std::vector<std::vector<std::string>>& parts, int divisions = 1) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise><part-list>";
    for (size_t p = 1; p <= parts.size(); ++p)
        xml += "<score-part id=\"P" + std::to_string(p) + "\"><part-name>Part</part-name></score-part>";
    xml += "</part-list>";
    for (size_t p = 1; p <= parts.size(); ++p) {
        xml += "<part id=\"P" + std::to_string(p) + "\">";
        const std::vector<std::string>& measures = parts[p - 1];
        for (size_t m = 0; m < measures.size(); ++m)
            xml += "<measure number=\"" + std::to_string(m + 1) + "\">" +
                   (m ? "" : "<attributes><divisions>" + std::to_string(divisions) +
                                 "</divisions><time><beats>4</beats><beat-type>4</beat-type></time></attributes>") +
                   measures[m] + "</measure>";
        xml += "</part>";
    }
    return xml + "</score-partwise>";
}

// Measure m holds a whole note of the m-th white key from C1 on, and what `marks` gives it.
std::string WhiteKey(int m) { return std::string(1, "CDEFGAB"[m % 7]) + std::to_string(1 + m / 7); }
std::string Numbered(int count, const std::vector<std::pair<int, std::string>>& marks) {
    std::vector<std::string> measures;
    for (int m = 1; m <= count; ++m) {
        measures.push_back(N(WhiteKey(m), 4));
        for (const auto& mark : marks)
            if (mark.first == m) measures.back() += mark.second;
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
    EXPECT_TRUE(ImportMusic(temp.Write("score.musicxml", xml), ImportOptions(), &doc, &music, &error)) << error;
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
     Score({{kFour, Words("rit.") + kFour, kFour, kFour}, {kFour, N("C3", 1) + Words("rit.") + N("D3", 3), kFour, kFour}}),
     4, Joined({0}, Quarters(1920, 8)), Joined({500000}, kRitSteps)},
    // On the third beat before a double bar: it arrives at 90 by the double bar.
    {"ARitArrivesByTheDoubleBarThatEndsItsPhrase",
     Score({{kFour, N("C4", 1) + N("D4", 1) + Words("rall.") + N("E4", 1) + N("F4", 1) +
                        Bar("right", "<bar-style>light-light</bar-style>"), kFour, kFour}}),
     4, {0, 2880, 3360}, {500000, 571429, 666667}},
    // Dashes from measure 2 to the end of measure 4 stretch it over twelve quarters.
    {"DashesStretchARitToWhereTheyStop",
     Score({{kFour,
             "<direction><direction-type><words>rit.</words></direction-type><direction-type><dashes type=\"start\"/>"
             "</direction-type></direction>" + kFour,
             kFour, kFour + Dashes("stop"), kFour}}),
     5, Joined({0}, Quarters(1920, 12)),
     {500000, 510638, 521739, 533333, 545455, 558140, 571429, 585366, 600000, 615385, 631579, 648649, 666667}},
    // An accel. in measure 2 leading to 160 at measure 5 arrives there within its span, by measure 4.
    {"AnAccelArrivesAtTheTempoItLeadsToWithinItsSpan",
     Score({{kFour, Words("accel.") + kFour, kFour, kFour, "<sound tempo=\"160\"/>" + kFour}}), 5,
     Joined({0}, Quarters(1920, 8)), {500000, 480000, 461538, 444444, 428571, 413793, 400000, 387097, 375000}},
    // A fermata on the barline holds the beat before it 1.75 times, as one on a note or a rest does,
    // whether the barline is written at the end of its measure or at the start of the next.
    {"AFermataOnABarlineHoldsTheBeatBeforeIt", Score({{kFour + Bar("right", "<fermata/>"), kFour}}), 2,
     {0, 1440, 1920}, {500000, 875000, 500000}},
    {"AFermataOnTheLeftBarlineOfTheNextMeasureHoldsTheSameBeat", Score({{kFour, Bar("left", "<fermata/>") + kFour}}),
     2, {0, 1440, 1920}, {500000, 875000, 500000}},
    {"AFermataOnARestHoldsIt",
     Score({{N("C4", 1) + N("D4", 1) + N("E4", 1) + R(1, "<notations><fermata/></notations>"), kFour}}), 2,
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

const std::string kDaCapo = "<direction><direction-type><words>D.C.</words></direction-type><sound dacapo=\"yes\"/></direction>";

const OrderCase kOrderCases[] = {
    // A quartet's coda: ending 2 after a backward repeat, no ending 1 anywhere before it.
    {"ASecondEndingRightAfterARepeatPlaysOnItsSecondPass",
     Numbered(5, {{2, kForward}, {3, Back()}, {4, Ending("2", "start") + Ending("2", "discontinue")}}), 1, 5,
     {1, 2, 3, 2, 3, 4, 5}},
    // Measures 1-4 of a score that repeats 2 to 6: the repeat's end lies outside the range.
    {"ARepeatWhoseBackwardBarlineLiesPastTheRangeIsNotTaken", Numbered(8, {{2, kForward}, {6, Back()}}), 1, 4,
     {1, 2, 3, 4}},
    {"ARangeThatStartsInsideARepeatGoesBackToItsStart", Numbered(8, {{2, kForward}, {6, Back()}}), 4, 6,
     {4, 5, 6, 4, 5, 6}},
    {"APlayThatStartsInASecondEndingPlaysIt",
     Numbered(4, {{1, kForward},
                  {2, Ending("1", "start") + Ending("1", "stop") + Back()},
                  {3, Ending("2", "start") + Ending("2", "discontinue")}}),
     3, 4, {3, 4}},
    {"AJumpPastTheRangeIsNotTaken", Numbered(5, {{2, "<sound fine=\"yes\"/>"}, {4, kDaCapo}}), 1, 3, {1, 2, 3}},
    {"AJumpInsideTheRangeToBeforeItGoesToItsStart", Numbered(5, {{2, "<sound fine=\"yes\"/>"}, {4, kDaCapo}}), 3, 4,
     {3, 4, 3, 4}},
    {"AToCodaToPastTheRangeEndsThePlay",
     Numbered(5, {{2, "<sound segno=\"s\"/>"}, {3, "<sound tocoda=\"c\"/>"}, {4, "<sound dalsegno=\"s\"/>"},
                  {5, "<sound coda=\"c\"/>"}}),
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

const std::string kTremolo = "<notations><ornaments><tremolo type=\"single\">3</tremolo></ornaments></notations>";
std::string HiddenRoll() {
    std::string roll = N("E3", 8, kTremolo) + "<backup><duration>8</duration></backup>";
    for (int k = 0; k < 8; ++k) roll += Hidden("E3", 1, "<voice>2</voice>");
    return roll;
}
const std::string kSlurStart = "<notations><slur type=\"start\"/></notations>";

const NotesCase kNotesCases[] = {
    // A Nachschlag: a grace note after the last note of its measure, slurred from it, sounds at
    // that note's end before the barline; the next measure starts on time.
    {"AGraceNoteAfterTheLastNoteOfAMeasureSoundsBeforeItsBarline",
     Score({{N("C4", 4, kSlurStart) + Grace("D4", "<notations><slur type=\"stop\"/></notations>"), N("E4", 4)}}),
     2, false, {{60, 0, 1860}, {62, 1860, 60}, {64, 1920, 1882}}},
    // A whole chord at 40 lets go 13 ticks (0.04 s) before the next measure; quarters at 200, 64.
    {"APlainNoteEndsTheSameShortTimeBeforeTheNextAtAnyTempo",
     Score({{"<sound tempo=\"40\"/>" + N("C4", 4) + N("E4", 4, "<chord/>"),
             "<sound tempo=\"200\"/>" + N("C4", 1) + N("C4", 1) + N("C4", 1) + N("C4", 1)}}),
     2, false, {{60, 0, 1907}, {64, 0, 1907}, {60, 1920, 416}, {60, 2400, 416}, {60, 2880, 416}, {60, 3360, 416}}},
    // A whole note under a quarter of the same key in another voice: one strike, held to the end.
    {"TwoVoicesStrikingOneKeyAtOnceStrikeItOnceHeldToTheLongerEnd",
     Score({{N("C4", 4) + "<backup><duration>4</duration></backup>" + N("C4", 1, "<voice>2</voice>") +
             R(3, "<voice>2</voice>")}}),
     1, false, {{60, 0, 1882}}},
    {"TwoVoicesInUnisonAreStruckOnceAsWrittenToo",
     Score({{N("C4", 4) + "<backup><duration>4</duration></backup>" + N("C4", 1, "<voice>2</voice>") +
             R(3, "<voice>2</voice>")}}),
     1, true, {{60, 0, 4}}},
    // Before a dotted quarter an appoggiatura takes two thirds of it, before a quarter half.
    {"AnAppoggiaturaTakesTwoThirdsOfADottedNoteAndHalfOfAPlainOne",
     Score({{Grace("D5") + N("C5", 3) + R(1) + Grace("D5") + N("C5", 2) + R(2)}}, 2), 1, false,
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
        measures.push_back(kForward + (rests ? R(1) : N(WhiteKey(m % 50), 64)) + Back(times));
    return Score({measures}, 16);
}
const std::string& EveryMeasureSixtyFourTimes() {
    static const std::string xml = Repeated(32767, 64);
    return xml;
}
std::string DaCapoInEveryMeasure() {
    std::vector<std::string> measures(1000, N("C4", 4) + kDaCapo);
    return Score({measures});
}
std::string TrillOfAHundredThousandQuarters() {
    return Score({{N("C4", 100000, "<notations><ornaments><trill-mark/></ornaments></notations>")}});
}
std::string TenThousandGraceNotes() {
    std::string graces;
    for (int k = 0; k < 10000; ++k) graces += Grace("D5");
    return Score({{graces + N("C5", 4), N("E5", 4)}});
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
