// Numbers a hostile file writes where a score asks for one. Where MusicXML asks for a number of a
// pitch (an octave, an alteration, a transposition), text that is none, or an octave beyond 0 to
// 9, is refused in one line naming the element and its line. A tempo or a level that is no number,
// or none music uses, is passed by as an unread word is. A key beyond MIDI's, after the part's
// transposition, does not sound, and its measure still holds music.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listen/music_timing.h"
#include "open/open_score.h"
#include "score/score_import.h"
#include "support/score_xml.h"

namespace testbed {
namespace {

// A flute of a quarter a division; `instrument` is what the part's <midi-instrument> holds.
ScoreXml Flute(const std::string& instrument = "") {
    ScoreXml score;
    score.Part("Flute");
    if (!instrument.empty()) score.Instrument(instrument);
    score.Divisions(1);
    return score;
}

// Two measures of a flute: measure 1 holds `first` after its divisions, measure 2 holds `second`.
std::string TwoMeasures(const std::string& first, const std::string& second, const std::string& instrument = "") {
    return Flute(instrument).Measure(first).Measure(second).Bytes();
}

const std::string kMiddleC = Note("C4", 1);
const std::string kD = Note("D4", 1);

// The line, from 1, of the first `text` in `xml`.
int LineOf(const std::string& xml, const std::string& text) {
    size_t at = xml.find(text);
    return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(xml.begin(), xml.begin() + at, '\n'));
}

// ---- refused: no number where MusicXML asks for one ------------------------------------------------

struct Refused {
    const char* name;
    std::string xml;
    const char* element;  // refused, on a line of its own
    const char* text;     // as it holds it
    const char* asked;    // what MusicXML asks for there
};

void PrintTo(const Refused& c, std::ostream* out) { *out << c.name; }

class RefusedNumberTest : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedNumberTest, IsOneLineNamingTheElementAndItsLine) {
    const Refused& c = GetParam();
    Document doc;
    doc.measureCount = 99;
    ScoreMusic music;
    std::string error;
    ASSERT_FALSE(OpenScore(std::vector<uint8_t>(c.xml.begin(), c.xml.end()), "hostile.musicxml", ImportOptions(),
                           &doc, &music, &error));
    std::string element = c.element;
    int line = LineOf(c.xml, "<" + element + ">" + c.text + "</" + element + ">");
    ASSERT_GT(line, 1);
    EXPECT_EQ("<" + element + "> holds \"" + c.text + "\" where MusicXML asks for " + c.asked + " (line " +
                  std::to_string(line) + ")",
              error);
    EXPECT_EQ(99, doc.measureCount);
}

const char kOctaves[] = "a whole number from 0 to 9";
const char kSemitones[] = "a number of semitones";

const Refused kRefused[] = {
    {"OctaveOfLetters", TwoMeasures(kMiddleC, WrittenNote("D", "", "abc", 1)), "octave", "abc", kOctaves},
    {"OctaveBelowNought", TwoMeasures(WrittenNote("C", "", "-5", 1), kMiddleC), "octave", "-5", kOctaves},
    {"OctaveAboveNine", TwoMeasures(WrittenNote("C", "", "10", 1), kMiddleC), "octave", "10", kOctaves},
    {"OctaveOfAFraction", TwoMeasures(WrittenNote("C", "", "4.5", 1), kMiddleC), "octave", "4.5", kOctaves},
    {"EmptyOctave", TwoMeasures(WrittenNote("C", "", "", 1), kMiddleC), "octave", "", kOctaves},
    {"AlterOfAWord", TwoMeasures(WrittenNote("F", "sharp", "4", 1), kMiddleC), "alter", "sharp", kSemitones},
    {"AlterNaN", TwoMeasures(WrittenNote("F", "NaN", "4", 1), kMiddleC), "alter", "NaN", kSemitones},
    {"AlterWithAnExponent", TwoMeasures(WrittenNote("F", "1e3", "4", 1), kMiddleC), "alter", "1e3", kSemitones},
    {"ChromaticOfWords", Flute().Transpose("minus two").Measure(kMiddleC).Measure(kMiddleC).Bytes(), "chromatic",
     "minus two", kSemitones},
    {"OctaveChangeOfAFraction", Flute().Transpose("-2", "0.5").Measure(kMiddleC).Measure(kMiddleC).Bytes(),
     "octave-change", "0.5", "a whole number of octaves"},
    {"DisplayOctaveOfLetters",
     TwoMeasures(NoteXml("<unpitched><display-step>E</display-step><display-octave>four</display-octave></unpitched>", 1),
                 kMiddleC),
     "display-octave", "four", kOctaves},
};

INSTANTIATE_TEST_SUITE_P(Numbers, RefusedNumberTest, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

// ---- read: the keys heard, the tempos and the volume ---------------------------------------------

struct Read {
    const char* name;
    std::string xml;
    std::vector<int> keys;            // of the notes heard, in order
    std::vector<double> tempos;       // the tempo map as played, from the start
    std::vector<int> volumes;         // the CC7 values the part sets
};

void PrintTo(const Read& c, std::ostream* out) { *out << c.name; }

class ReadNumberTest : public ::testing::TestWithParam<Read> {};

TEST_P(ReadNumberTest, GivesTheKeysTempoAndVolumeOfTheMusic) {
    const Read& c = GetParam();
    Document doc;
    ScoreMusic music;
    std::string error;
    ASSERT_TRUE(OpenScore(std::vector<uint8_t>(c.xml.begin(), c.xml.end()), "numbers.musicxml", ImportOptions(), &doc,
                          &music, &error))
        << error;
    std::vector<int> keys, volumes;
    for (const ScoreNote& note : music.staves[0].notes) keys.push_back(note.pitch);
    EXPECT_EQ(c.keys, keys);
    std::vector<double> tempos;
    for (const TempoChange& t : music.playedTempos) tempos.push_back(t.perMinute);
    EXPECT_EQ(c.tempos, tempos);
    for (const StaffControl& control : music.controls)
        if (control.controller == 7) volumes.push_back(control.value);
    EXPECT_EQ(c.volumes, volumes);
    // A note that is not heard is still the music of its measure, as the file writes it.
    EXPECT_EQ(2u, doc.music.size());
}

const Read kRead[] = {
    // Keys: a microtone to the nearest, half a semitone away from the note as written.
    {"SpacesAndSignsAroundNumbers", TwoMeasures(WrittenNote("C", " +1 ", " 4 ", 1), WrittenNote("C", "-1.0", "+4", 1)),
     {61, 59}, {120}, {}},
    {"QuarterTones", TwoMeasures(WrittenNote("C", "0.5", "4", 1), WrittenNote("C", "-0.5", "4", 1)), {61, 59}, {120}, {}},
    {"AWholeTransposition", Flute().Transpose("-2.0", "-1").Measure(kMiddleC).Measure(kD).Bytes(), {46, 48}, {120}, {}},
    // Beyond MIDI's keys no note sounds, however far.
    {"AlterOfAThousand", TwoMeasures(WrittenNote("C", "1000", "4", 1), kD), {62}, {120}, {}},
    {"ATranspositionBeyondEveryKey", Flute().Measure(kMiddleC).Transpose("-2147483648", "-100000").Measure(kD).Bytes(),
     {60}, {120}, {}},
    {"AboveTheHighestKey", TwoMeasures(WrittenNote("G", "", "9", 1), WrittenNote("G", "1", "9", 1)), {127}, {120}, {}},
    {"TransposedAboveTheHighestKey", Flute().Transpose("12").Measure(WrittenNote("B", "", "9", 1)).Measure(kD).Bytes(),
     {74}, {120}, {}},
    {"TransposedBelowTheLowestKey",
     Flute().Transpose("-13").Measure(WrittenNote("C", "", "0", 1)).Measure(WrittenNote("D", "", "0", 1)).Bytes(), {1},
     {120}, {}},
    // Tempos: written as words, by a metronome or by a <sound>; none that is no tempo.
    {"ATempoInWords", TwoMeasures(kMiddleC, Words("\xE2\x99\xA9 = 72") + kD), {60, 62}, {120, 72}, {}},
    {"ANegativeTempoInWords", TwoMeasures(kMiddleC, Words("\xE2\x99\xA9 = -5") + kD), {60, 62}, {120}, {}},
    {"ANearlyStillTempoInWords", TwoMeasures(kMiddleC, Words("\xE2\x99\xA9. = 0.0000001") + kD), {60, 62}, {120}, {}},
    {"ASoundTempo", TwoMeasures(kMiddleC, SoundDirection("tempo=\"40\"") + kD), {60, 62}, {120, 40}, {}},
    {"ASoundTempoOfABillion", TwoMeasures(kMiddleC, SoundDirection("tempo=\"1e9\"") + kD), {60, 62}, {120}, {}},
    {"ASoundTempoOfAThousandAndOne", TwoMeasures(kMiddleC, SoundDirection("tempo=\"1001\"") + kD), {60, 62}, {120}, {}},
    {"ASoundTempoNaN", TwoMeasures(kMiddleC, SoundDirection("tempo=\"NaN\"") + kD), {60, 62}, {120}, {}},
    {"ANegativeMetronomeMark",
     TwoMeasures(kMiddleC, Metronome("quarter", "-5") + kD),
     {60, 62}, {120}, {}},
    // Levels: a volume that is no number sets none, and leaves the part heard.
    {"AVolume", TwoMeasures(kMiddleC, kD, "<volume>80</volume>"), {60, 62}, {120}, {102}},
    {"AVolumeNaN", TwoMeasures(kMiddleC, kD, "<volume>NaN</volume>"), {60, 62}, {120}, {}},
    {"ANegativeVolume", TwoMeasures(kMiddleC, kD, "<volume>-5</volume>"), {60, 62}, {120}, {}},
    {"AVolumeAboveFull", TwoMeasures(kMiddleC, kD, "<volume>150</volume>"), {60, 62}, {120}, {127}},
};

INSTANTIATE_TEST_SUITE_P(Numbers, ReadNumberTest, ::testing::ValuesIn(kRead),
                         [](const ::testing::TestParamInfo<Read>& info) { return std::string(info.param.name); });

// A level the file gives for a note or a dynamic that is none music uses leaves the level as it was.
TEST(HostileLevelTest, ADynamicThatIsNoLevelLeavesTheLevelAsItWas) {
    const struct {
        const char* dynamics;
        int velocity;  // of the second note
    } cases[] = {{"100", 90}, {"1e9", 80}, {"NaN", 80}, {"-5", 80}, {"5000", 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dynamics);
        std::string xml = TwoMeasures(SoundDirection(std::string("dynamics=\"") + c.dynamics + "\"") + kMiddleC,
                                      Note("D4", 1).Dynamics(c.dynamics));
        Document doc;
        ScoreMusic music;
        std::string error;
        ASSERT_TRUE(OpenScore(std::vector<uint8_t>(xml.begin(), xml.end()), "levels.musicxml", ImportOptions(), &doc,
                              &music, &error))
            << error;
        ASSERT_EQ(2u, music.staves[0].notes.size());
        EXPECT_EQ(c.velocity, music.staves[0].notes[0].velocity);
        EXPECT_EQ(c.velocity, music.staves[0].notes[1].velocity);
    }
}

}  // namespace
}  // namespace testbed
