// What the tests of the score heard as it is written share: a score written for the test, its
// play written as a MIDI file and read back.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "listen/midi_file.h"
#include "score/score_import.h"
#include "support/midi_reader.h"
#include "support/score_xml.h"
#include "support/test_files.h"
#include "open/open_score.h"

namespace testbed {

// A score of 4/4 measures; `divisions` count per quarter note, given in every part's first measure.
inline ScoreXml FourFour(int divisions = 1) { return ScoreXml().Divisions(divisions).Time(4, 4); }

class PlaybackTest : public ::testing::Test {
protected:
    // Imports the score and writes the play of measures first..last of these staves: literal, the
    // notes as written, unless the test is about what a player makes of the marks.
    MidiFile Play(const std::string& xml, int16_t first, int16_t last, const std::vector<int16_t>& staves,
                  bool repeats = true, bool literal = true) {
        Document doc;
        std::string error;
        EXPECT_TRUE(OpenScore(temp.Write("score.musicxml", xml), ImportOptions(), &doc, &music, &error)) << error;
        MidiOptions options;
        options.repeats = repeats;
        options.literal = literal;
        std::string path = temp.Path("play.mid");
        EXPECT_TRUE(WritePlayMidi(music, PlayOf(first, last, staves), options, path, &error)) << error;
        MidiFile midi = ReadMidi(ReadFileBytes(path));
        EXPECT_EQ("", midi.problem);
        return midi;
    }
    TempFolder temp;
    ScoreMusic music;
};

}  // namespace testbed
