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
#include "score/score_import.h"

namespace testbed {
namespace {

// Two measures of a flute, each element on a line of its own: measure 1 holds `first` after its
// divisions, measure 2 holds `second`; `instrument` goes into the part list's score-part.
std::string TwoMeasures(const std::string& first, const std::string& second, const std::string& instrument = "") {
    return "<?xml version=\"1.0\"?>\n<score-partwise>\n<part-list>\n<score-part id=\"P1\">\n"
           "<part-name>Flute</part-name>\n" + instrument + "</score-part>\n</part-list>\n<part id=\"P1\">\n"
           "<measure number=\"1\">\n<attributes>\n<divisions>1</divisions>\n</attributes>\n" + first +
           "</measure>\n<measure number=\"2\">\n" + second + "</measure>\n</part>\n</score-partwise>\n";
}

// A quarter note of step, alteration (none when empty) and octave as the file writes them.
std::string Note(const std::string& step, const std::string& alter, const std::string& octave) {
    return "<note>\n<pitch>\n<step>" + step + "</step>\n" + (alter.empty() ? "" : "<alter>" + alter + "</alter>\n") +
           "<octave>" + octave + "</octave>\n</pitch>\n<duration>1</duration>\n</note>\n";
}
const std::string kMiddleC = Note("C", "", "4");

std::string Transpose(const std::string& chromatic, const std::string& octaveChange = "") {
    return "<attributes>\n<transpose>\n<chromatic>" + chromatic + "</chromatic>\n" +
           (octaveChange.empty() ? "" : "<octave-change>" + octaveChange + "</octave-change>\n") +
           "</transpose>\n</attributes>\n";
}

std::string Words(const std::string& words) {
    return "<direction>\n<direction-type>\n<words>" + words + "</words>\n</direction-type>\n</direction>\n";
}

std::string Sound(const std::string& attributes) { return "<direction>\n<sound " + attributes + "/>\n</direction>\n"; }

std::string Instrument(const std::string& volume) {
    return "<midi-instrument id=\"I1\">\n<volume>" + volume + "</volume>\n</midi-instrument>\n";
}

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
    ASSERT_FALSE(ImportMusicBytes(std::vector<uint8_t>(c.xml.begin(), c.xml.end()), "hostile.musicxml",
                                  ImportOptions(), &doc, &music, &error));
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
    {"OctaveOfLetters", TwoMeasures(kMiddleC, Note("D", "", "abc")), "octave", "abc", kOctaves},
    {"OctaveBelowNought", TwoMeasures(Note("C", "", "-5"), kMiddleC), "octave", "-5", kOctaves},
    {"OctaveAboveNine", TwoMeasures(Note("C", "", "10"), kMiddleC), "octave", "10", kOctaves},
    {"OctaveOfAFraction", TwoMeasures(Note("C", "", "4.5"), kMiddleC), "octave", "4.5", kOctaves},
    {"EmptyOctave", TwoMeasures(Note("C", "", ""), kMiddleC), "octave", "", kOctaves},
    {"AlterOfAWord", TwoMeasures(Note("F", "sharp", "4"), kMiddleC), "alter", "sharp", kSemitones},
    {"AlterNaN", TwoMeasures(Note("F", "NaN", "4"), kMiddleC), "alter", "NaN", kSemitones},
    {"AlterWithAnExponent", TwoMeasures(Note("F", "1e3", "4"), kMiddleC), "alter", "1e3", kSemitones},
    {"ChromaticOfWords", TwoMeasures(Transpose("minus two") + kMiddleC, kMiddleC), "chromatic", "minus two",
     kSemitones},
    {"OctaveChangeOfAFraction", TwoMeasures(Transpose("-2", "0.5") + kMiddleC, kMiddleC), "octave-change", "0.5",
     "a whole number of octaves"},
    {"DisplayOctaveOfLetters",
     TwoMeasures("<note>\n<unpitched>\n<display-step>E</display-step>\n<display-octave>four</display-octave>\n"
                 "</unpitched>\n<duration>1</duration>\n</note>\n",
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
    ASSERT_TRUE(ImportMusicBytes(std::vector<uint8_t>(c.xml.begin(), c.xml.end()), "numbers.musicxml", ImportOptions(),
                                 &doc, &music, &error))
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

const std::string kD = Note("D", "", "4");

const Read kRead[] = {
    // Keys: a microtone to the nearest, half a semitone away from the note as written.
    {"SpacesAndSignsAroundNumbers", TwoMeasures(Note("C", " +1 ", " 4 "), Note("C", "-1.0", "+4")), {61, 59}, {120}, {}},
    {"QuarterTones", TwoMeasures(Note("C", "0.5", "4"), Note("C", "-0.5", "4")), {61, 59}, {120}, {}},
    {"AWholeTransposition", TwoMeasures(Transpose("-2.0", "-1") + kMiddleC, kD), {46, 48}, {120}, {}},
    // Beyond MIDI's keys no note sounds, however far.
    {"AlterOfAThousand", TwoMeasures(Note("C", "1000", "4"), kD), {62}, {120}, {}},
    {"ATranspositionBeyondEveryKey", TwoMeasures(kMiddleC, Transpose("-2147483648", "-100000") + kD), {60}, {120}, {}},
    {"AboveTheHighestKey", TwoMeasures(Note("G", "", "9"), Note("G", "1", "9")), {127}, {120}, {}},
    {"TransposedAboveTheHighestKey", TwoMeasures(Transpose("12") + Note("B", "", "9"), kD), {74}, {120}, {}},
    {"TransposedBelowTheLowestKey", TwoMeasures(Transpose("-13") + Note("C", "", "0"), Note("D", "", "0")), {1}, {120}, {}},
    // Tempos: written as words, by a metronome or by a <sound>; none that is no tempo.
    {"ATempoInWords", TwoMeasures(kMiddleC, Words("\xE2\x99\xA9 = 72") + kD), {60, 62}, {120, 72}, {}},
    {"ANegativeTempoInWords", TwoMeasures(kMiddleC, Words("\xE2\x99\xA9 = -5") + kD), {60, 62}, {120}, {}},
    {"ANearlyStillTempoInWords", TwoMeasures(kMiddleC, Words("\xE2\x99\xA9. = 0.0000001") + kD), {60, 62}, {120}, {}},
    {"ASoundTempo", TwoMeasures(kMiddleC, Sound("tempo=\"40\"") + kD), {60, 62}, {120, 40}, {}},
    {"ASoundTempoOfABillion", TwoMeasures(kMiddleC, Sound("tempo=\"1e9\"") + kD), {60, 62}, {120}, {}},
    {"ASoundTempoOfAThousandAndOne", TwoMeasures(kMiddleC, Sound("tempo=\"1001\"") + kD), {60, 62}, {120}, {}},
    {"ASoundTempoNaN", TwoMeasures(kMiddleC, Sound("tempo=\"NaN\"") + kD), {60, 62}, {120}, {}},
    {"ANegativeMetronomeMark",
     TwoMeasures(kMiddleC, "<direction>\n<direction-type>\n<metronome>\n<beat-unit>quarter</beat-unit>\n"
                           "<per-minute>-5</per-minute>\n</metronome>\n</direction-type>\n</direction>\n" + kD),
     {60, 62}, {120}, {}},
    // Levels: a volume that is no number sets none, and leaves the part heard.
    {"AVolume", TwoMeasures(kMiddleC, kD, Instrument("80")), {60, 62}, {120}, {102}},
    {"AVolumeNaN", TwoMeasures(kMiddleC, kD, Instrument("NaN")), {60, 62}, {120}, {}},
    {"ANegativeVolume", TwoMeasures(kMiddleC, kD, Instrument("-5")), {60, 62}, {120}, {}},
    {"AVolumeAboveFull", TwoMeasures(kMiddleC, kD, Instrument("150")), {60, 62}, {120}, {127}},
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
        std::string note = kD;
        note.replace(0, 6, std::string("<note dynamics=\"") + c.dynamics + "\">");
        std::string xml = TwoMeasures(Sound(std::string("dynamics=\"") + c.dynamics + "\"") + kMiddleC, note);
        Document doc;
        ScoreMusic music;
        std::string error;
        ASSERT_TRUE(ImportMusicBytes(std::vector<uint8_t>(xml.begin(), xml.end()), "levels.musicxml", ImportOptions(),
                                     &doc, &music, &error))
            << error;
        ASSERT_EQ(2u, music.staves[0].notes.size());
        EXPECT_EQ(c.velocity, music.staves[0].notes[0].velocity);
        EXPECT_EQ(c.velocity, music.staves[0].notes[1].velocity);
    }
}

}  // namespace
}  // namespace testbed
