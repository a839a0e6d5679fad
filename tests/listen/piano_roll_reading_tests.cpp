// The piano roll as a musician reads it: measures labelled as the score prints them, a colour and
// a name for every staff, rows of a long play in which a 16th stays wider than a pixel, levels
// told apart at a glance, and a play of any size drawn. Each play is written as the run command
// writes it and its picture drawn from the MIDI file read back.
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "fuzz/score_forms.h"
#include "support/midi_reader.h"
#include "support/score_xml.h"
#include "support/test_files.h"
#include "listen/piano_roll.h"
#include "score/score_import.h"
#include "open/open_score.h"

namespace testbed {

namespace {

// ---- plays of small scores -----------------------------------------------------------------------

// A score in 4/4 at `divisions` a quarter.
ScoreXml FourFour(int divisions = 1) {
    ScoreXml score;
    score.Divisions(divisions).Time(4, 4);
    return score;
}

// The white key `index` steps above C0, as written: 14 is C2.
std::string WhiteKey(int index) { return std::string(1, "CDEFGAB"[index % 7]) + std::to_string(index / 7); }

// The whole score played on every staff, its MIDI file written and drawn back.
struct DrawnPlay {
    ScoreMusic music;
    PlayPlan plan;
    RollPicture picture;
};

::testing::AssertionResult DrawWhole(const std::string& xml, DrawnPlay* drawn) {
    Document doc;
    std::string error;
    if (!OpenScore(std::vector<uint8_t>(xml.begin(), xml.end()), "roll.musicxml", ImportOptions(), &doc,
                   &drawn->music, &error))
        return ::testing::AssertionFailure() << "import: " << error;
    std::vector<int16_t> staves;
    for (size_t s = 1; s <= drawn->music.staves.size(); ++s) staves.push_back(static_cast<int16_t>(s));
    PlayDescription play = PlayOf(1, static_cast<int16_t>(drawn->music.measureStart.size() - 1), staves);
    TempFolder temp;
    std::string midiPath = temp.Path("roll.mid");
    if (!WritePlayMidi(drawn->music, play, MidiOptions(), midiPath, &error) ||
        !PlanPlay(drawn->music, play, MidiOptions(), &drawn->plan, &error) ||
        !DrawPlayRoll(drawn->music, play, MidiOptions(), midiPath, &drawn->picture, &error))
        return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
}

// The pixels of an area, row by row, to tell whether two areas show the same.
std::vector<uint8_t> Area(const RollPicture& picture, int x, int y, int w, int h) {
    std::vector<uint8_t> area;
    for (int row = y; row < y + h; ++row)
        for (int column = x; column < x + w; ++column) {
            RollColour c = picture.At(column, row);
            area.insert(area.end(), {c.red, c.green, c.blue});
        }
    return area;
}

// The number over a place of the play order.
std::vector<uint8_t> Label(const RollPicture& picture, size_t place) {
    const RollScale& scale = picture.scale;
    return Area(picture, picture.measureX.at(place) + 1, scale.measuresTop + picture.measureRow.at(place) * scale.rowPitch,
                24, 13);
}

// A moment of a note, by its row.
RollColour NoteAt(const RollPicture& picture, double seconds, int key) {
    const RollScale& scale = picture.scale;
    return picture.At(scale.X(seconds), scale.KeyY(key, scale.Row(seconds)) + 1);
}

// ---- the measures as printed ---------------------------------------------------------------------

// Measures of a whole note each, numbered as the case prints them; each place's label must read
// as the reference's label of the same text, where the reference (measures 1 to 13, numbered by
// their place) has one, or unlike every one of them.
struct NumberCase {
    const char* name;
    std::vector<std::string> printed;  // "" for a measure without a number
    std::vector<size_t> asReference;   // the reference's measure with the same label, 0 none
    bool timewise;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }

const NumberCase kNumberCases[] = {
    {"APickupCountsFromNought", {"0", "1", "2", "3"}, {0, 1, 2, 3}, false},
    {"APickupInATimewiseScore", {"0", "1", "2", "3"}, {0, 1, 2, 3}, true},
    {"AnInsertedMeasure", {"11", "12", "12a", "13"}, {11, 12, 0, 13}, false},
    {"LetteredNumbers", {"X1", "X2", "1"}, {0, 0, 1}, false},
    {"NoNumbersCountByPlace", {"", "", ""}, {1, 2, 3}, false},
};

std::string NumberedScore(const std::vector<std::string>& printed) {
    ScoreXml score = FourFour();
    score.Part("Flute");
    for (const std::string& number : printed)
        (number.empty() ? score.Unnumbered() : score.Numbered(number)).Measure(Note("C5", 4));
    return score.Bytes();
}

class PianoRollNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(PianoRollNumberTest, MeasuresAreLabelledAsTheScorePrintsThem) {
    const NumberCase& c = GetParam();
    DrawnPlay reference, drawn;
    std::vector<std::string> byPlace;
    for (int m = 1; m <= 13; ++m) byPlace.push_back(std::to_string(m));
    ASSERT_TRUE(DrawWhole(NumberedScore(byPlace), &reference));
    std::string xml = NumberedScore(c.printed);
    ASSERT_TRUE(DrawWhole(c.timewise ? Timewise(xml) : xml, &drawn));
    ASSERT_EQ(c.printed.size(), drawn.picture.measureX.size());
    ASSERT_EQ(reference.picture.scale.measuresTop, drawn.picture.scale.measuresTop);
    std::vector<uint8_t> blank(Label(drawn.picture, 0).size(), 255);
    for (size_t place = 0; place < c.printed.size(); ++place) {
        SCOPED_TRACE("place " + std::to_string(place + 1) + ", printed \"" + c.printed[place] + "\"");
        std::vector<uint8_t> label = Label(drawn.picture, place);
        EXPECT_NE(blank, label) << "a measure without its number";
        for (size_t m = 1; m <= 13; ++m)
            EXPECT_EQ(m == c.asReference[place], label == Label(reference.picture, m - 1)) << "beside measure " << m;
    }
}

INSTANTIATE_TEST_SUITE_P(Printed, PianoRollNumberTest, ::testing::ValuesIn(kNumberCases),
                         [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// The play line and the plan still count measures by their place: a pickup is measure 1.
TEST(PianoRollNumberTest, ThePlanCountsByPlaceBesideThePrintedNumbers) {
    DrawnPlay drawn;
    ASSERT_TRUE(DrawWhole(NumberedScore({"0", "1", "2"}), &drawn));
    EXPECT_EQ((std::vector<int16_t>{1, 2, 3}), drawn.plan.order);
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), drawn.plan.measureNumbers);
}

// ---- a colour and a name for every staff ---------------------------------------------------------

// CIE 1976 lightness and colour, whose distance is how far apart two colours look.
struct Lab {
    double l, a, b;
};
Lab LabOf(const RollColour& c) {
    auto Linear = [](uint8_t v) {
        double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    double r = Linear(c.red), g = Linear(c.green), b = Linear(c.blue);
    auto F = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    double x = F((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047), y = F(0.2126 * r + 0.7152 * g + 0.0722 * b),
           z = F((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
    return Lab{116 * y - 16, 500 * (x - y), 200 * (y - z)};
}
double Apart(const RollColour& p, const RollColour& q) {
    Lab a = LabOf(p), b = LabOf(q);
    return std::sqrt((a.l - b.l) * (a.l - b.l) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

// Thirty-four one-staff parts, each a whole note on a key of its own: the first thirty-two look
// plainly unlike one another and the white of the picture, and the two past them are told from
// the first two by the white line through them.
TEST(PianoRollStaffTest, ThirtyTwoStavesHaveColoursOfTheirOwn) {
    const int staves = 34;
    ScoreXml score = FourFour();
    for (int p = 0; p < staves; ++p) score.Part("Viola " + std::to_string(p + 1)).Measure(Note(WhiteKey(14 + p), 4));
    DrawnPlay drawn;
    ASSERT_TRUE(DrawWhole(score.Bytes(), &drawn));
    std::vector<RollColour> seen;
    for (int p = 0; p < staves; ++p) seen.push_back(NoteAt(drawn.picture, 1, drawn.music.staves[p].notes.at(0).pitch));
    const double kPlainlyApart = 12;  // the smallest difference a glance tells is about 2
    for (int p = 0; p < 32; ++p) {
        EXPECT_LT(kPlainlyApart, Apart(seen[p], RollColour{255, 255, 255})) << "staff " << p + 1;
        for (int q = 0; q < p; ++q)
            EXPECT_LT(kPlainlyApart, Apart(seen[p], seen[q])) << "staves " << q + 1 << " and " << p + 1;
    }
    const RollScale& scale = drawn.picture.scale;
    for (int p = 32; p < staves; ++p) {
        int key = drawn.music.staves[p].notes.at(0).pitch, first = drawn.music.staves[p - 32].notes.at(0).pitch;
        EXPECT_EQ(seen[p - 32], seen[p]) << "staff " << p + 1;
        EXPECT_EQ((RollColour{255, 255, 255}), drawn.picture.At(scale.X(1), scale.KeyY(key) + 2)) << "staff " << p + 1;
        EXPECT_EQ(seen[p - 32], drawn.picture.At(scale.X(1), scale.KeyY(first) + 2)) << "staff " << p - 31;
    }
}

// Players counted by number under their group's name, a part of two staves, and names that say
// the instrument already: the legend reads as one of parts named plainly so does.
TEST(PianoRollStaffTest, TheLegendNamesInstrumentAndStaff) {
    const std::string one = Note("C4", 4);
    ScoreXml grouped = FourFour();
    grouped.GroupStart(1, "Brass")
        .GroupStart(2, "Horns in F").Part("1\n2").Measure(one).Part("3 4").Measure(one).GroupStop(2)
        .GroupStart(2, "1\n2").Part("Trumpets in C").Measure(one).GroupStop(2)
        .GroupStart(2, "Trombones").Part("3").Measure(one).GroupStop(2)
        .GroupStop(1)
        .Part("Harp").Staves(2).Measure(one + Backup(4) + Note("C3", 4).Staff(2))
        .GroupStart(1, "Violins").Part("Violin I").Measure(one).Part("II").Measure(one).GroupStop(1);
    const std::vector<std::string> legend = {"Horns in F 1 2", "Horns in F 3 4", "Trumpets in C", "Trombones 3",
                                             "Harp, staff 1",  "Harp, staff 2",  "Violin I",      "Violins II"};
    ScoreXml plain = FourFour();
    for (const std::string& name : legend) plain.Part(name).Measure(one);
    DrawnPlay named, reference;
    ASSERT_TRUE(DrawWhole(grouped.Bytes(), &named));
    ASSERT_TRUE(DrawWhole(plain.Bytes(), &reference));
    ASSERT_EQ(legend.size(), named.music.staves.size());
    for (size_t s = 0; s < legend.size(); ++s) EXPECT_EQ(legend[s], reference.music.staves[s].instrument);
    EXPECT_EQ("Horns in F", named.music.staves[0].instrument.substr(0, 10)) << "the innermost group that names it";
    EXPECT_EQ("Trumpets in C", named.music.staves[2].instrument) << "a group named by numbers names nothing";
    EXPECT_EQ("Harp", named.music.staves[4].instrument);
    EXPECT_EQ(2, named.music.staves[5].staffOfPart);
    ASSERT_EQ(reference.picture.width, named.picture.width);
    int top = named.picture.scale.measuresTop;
    ASSERT_EQ(reference.picture.scale.measuresTop, top);
    EXPECT_TRUE(Area(reference.picture, 0, 0, named.picture.width, top) == Area(named.picture, 0, 0, named.picture.width, top))
        << "the legend reads otherwise than one of parts named as expected";
}

// ---- a long play in rows -------------------------------------------------------------------------

// Measures of sixteen 16ths at 120, rising and falling between two keys; each case as long as a
// play a musician listens to, and one far longer than a picture holds at any readable scale.
struct RowCase {
    const char* name;
    int measures;
    bool fullScale;  // at 40 pixels a second
    bool readable;   // a 16th wider than a pixel, the rows starting where measures do
};

void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

const RowCase kRowCases[] = {
    {"TenMinutesAtTheFullScale", 300, true, true},
    {"FortyMinutesInFewerPixelsASecond", 1200, false, true},
    {"EightHoursFillTheTallestPicture", 14400, false, false},
};

class PianoRollRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(PianoRollRowTest, ALongPlayIsLaidOutInRows) {
    const RowCase& c = GetParam();
    std::string sixteenths;
    for (int n = 0; n < 16; ++n) sixteenths += Note(n % 2 ? "E5" : "C5", 1);
    DrawnPlay drawn;
    ASSERT_TRUE(DrawWhole(FourFour(4).Part("Flute").Measures(c.measures, sixteenths).Bytes(), &drawn));
    const RollPicture& picture = drawn.picture;
    const RollScale& scale = picture.scale;
    EXPECT_LE(picture.width, kRollWidestPicture);
    EXPECT_LE(picture.height, kRollTallestPicture);
    EXPECT_EQ(static_cast<size_t>(picture.width) * picture.height * 3, picture.rgb.size());
    ASSERT_LT(1u, scale.rowStarts.size());
    EXPECT_EQ(c.fullScale, scale.pixelsPerSecond == kRollPixelsPerSecond) << scale.pixelsPerSecond;
    EXPECT_EQ(c.readable, scale.pixelsPerSecond * 0.125 >= 2) << "a 16th is " << scale.pixelsPerSecond * 0.125 << " pixels";
    const std::vector<double>& starts = drawn.plan.startSeconds;
    for (size_t row = 1; row < scale.rowStarts.size() && c.readable; ++row) {
        SCOPED_TRACE("row " + std::to_string(row + 1));
        size_t measure = std::lower_bound(starts.begin(), starts.end(), scale.rowStarts[row] - 1e-9) - starts.begin();
        ASSERT_LT(measure, starts.size() - 1);
        EXPECT_NEAR(starts[measure], scale.rowStarts[row], 1e-9) << "a row starts within a measure";
        EXPECT_EQ(static_cast<int>(row), picture.measureRow[measure]);
        EXPECT_EQ(scale.timeLeft, picture.measureX[measure]);
    }
    // The last measure's first two 16ths, in the last row: each on its key, not on the other's.
    double last = starts[starts.size() - 2];
    EXPECT_EQ(static_cast<int>(scale.rowStarts.size()) - 1, scale.Row(last));
    ASSERT_EQ(static_cast<size_t>(c.measures), picture.measureRow.size());
    if (!c.readable) return;
    EXPECT_EQ(StaffColour(0), NoteAt(picture, last + 0.01, 72));
    EXPECT_NE(StaffColour(0), NoteAt(picture, last + 0.01, 76));
    EXPECT_EQ(StaffColour(0), NoteAt(picture, last + 0.135, 76));
    EXPECT_NE(StaffColour(0), NoteAt(picture, last + 0.135, 72));
}

INSTANTIATE_TEST_SUITE_P(Long, PianoRollRowTest, ::testing::ValuesIn(kRowCases),
                         [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

// ---- levels --------------------------------------------------------------------------------------

// Two measures of one staff, the first at the softer dynamic, the second at the louder: the notes
// keep the staff's colour, and their strikes' sticks beneath the keys stand as tall as they are
// loud, far enough apart to tell at a glance.
struct LevelCase {
    const char* softer;
    const char* louder;
};

void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.softer << " and " << c.louder; }

const LevelCase kLevelCases[] = {{"p", "mf"}, {"pp", "p"}, {"mf", "f"}, {"p", "ff"}};

class PianoRollLevelTest : public ::testing::TestWithParam<LevelCase> {};

// The height of the stick of a strike at x in row 0.
int StickHeight(const RollPicture& picture, int x, RollColour colour) {
    const RollScale& scale = picture.scale;
    int height = 0;
    for (int y = scale.levelsTop + scale.levelsHeight - 1; y >= scale.levelsTop && picture.At(x, y) == colour; --y) ++height;
    return height;
}

TEST_P(PianoRollLevelTest, TwoLevelsAreToldApart) {
    const LevelCase& c = GetParam();
    ScoreXml score = FourFour();
    score.Part("Flute").Measure(Dynamic(c.softer) + Note("C5", 4)).Measure(Dynamic(c.louder) + Note("C5", 4));
    DrawnPlay drawn;
    ASSERT_TRUE(DrawWhole(score.Bytes(), &drawn));
    const RollPicture& picture = drawn.picture;
    const RollScale& scale = picture.scale;
    ASSERT_EQ(2u, drawn.music.staves[0].notes.size());
    int velocity[2], height[2];
    for (int m = 0; m < 2; ++m) {
        velocity[m] = drawn.music.staves[0].notes[m].shade;
        height[m] = StickHeight(picture, scale.X(2.0 * m) + 1, StaffColour(0));
        EXPECT_EQ(scale.levelsTop + scale.levelsHeight - scale.LevelY(velocity[m]), height[m]) << "measure " << m + 1;
        EXPECT_EQ(StaffColour(0), NoteAt(picture, 2.0 * m + 1, 72)) << "measure " << m + 1;
    }
    EXPECT_LT(velocity[0], velocity[1]);
    EXPECT_LE(5, height[1] - height[0]) << "sticks of " << height[0] << " and " << height[1] << " pixels";
}

INSTANTIATE_TEST_SUITE_P(Dynamics, PianoRollLevelTest, ::testing::ValuesIn(kLevelCases),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             return std::string(info.param.softer) + "And" + info.param.louder;
                         });

// ---- a play of any size --------------------------------------------------------------------------

// 4,096 one-measure repeats each taken 64 times, a chord of 40 16ths in each: some 10 million
// notes in 9 hours (within the longest play written), a MIDI file of some 80 MB, drawn from the
// file read a piece at a time.
TEST(PianoRollSizeTest, AHugePlayIsDrawnInBoundedMemory) {
    std::string chord = Note(WhiteKey(14), 1);
    for (int k = 1; k < 40; ++k) chord += Note(WhiteKey(14 + k), 1).Chord().Xml();
    DrawnPlay drawn;
    std::string xml = FourFour(4).Part("Organ").Measures(4096, ForwardRepeat() + chord + BackwardRepeat(64)).Bytes();
    ASSERT_TRUE(DrawWhole(xml, &drawn));
    const RollPicture& picture = drawn.picture;
    ASSERT_EQ(4096u * 64, picture.measureX.size());
    EXPECT_LE(picture.width, kRollWidestPicture);
    EXPECT_LE(picture.height, kRollTallestPicture);
    EXPECT_EQ(static_cast<size_t>(picture.width) * picture.height * 3, picture.rgb.size());
    double last = drawn.plan.startSeconds[drawn.plan.startSeconds.size() - 2];
    for (int key : {drawn.music.staves[0].notes.at(0).pitch, drawn.music.staves[0].notes.at(39).pitch})
        EXPECT_EQ(StaffColour(0), NoteAt(picture, last + 0.05, key)) << "key " << key;
}

}  // namespace
}  // namespace testbed
