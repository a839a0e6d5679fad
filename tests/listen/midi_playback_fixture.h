// What the tests of the score heard as it is written share: small scores written for a test and
// the play of them written as a MIDI file and read back.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "listen/midi_file.h"
#include "score/score_import.h"
#include "support/midi_reader.h"
#include "support/score_files.h"

namespace testbed {

// ---- scores written for a test ------------------------------------------------------------------

// <pitch> of a MIDI key, sharps for the black keys.
inline std::string Pitch(int key) {
    static const char* steps[] = {"C", "C", "D", "D", "E", "F", "F", "G", "G", "A", "A", "B"};
    static const bool sharp[] = {false, true, false, true, false, false, true, false, true, false, true, false};
    return std::string("<pitch><step>") + steps[key % 12] + "</step>" + (sharp[key % 12] ? "<alter>1</alter>" : "") +
           "<octave>" + std::to_string(key / 12 - 1) + "</octave></pitch>";
}
inline std::string Note(int key, int duration, const std::string& more = "") {
    return "<note>" + Pitch(key) + "<duration>" + std::to_string(duration) + "</duration>" + more + "</note>";
}
inline std::string Grace(int key, const std::string& grace = "<grace/>", const std::string& more = "") {
    return "<note>" + grace + Pitch(key) + more + "</note>";
}
inline std::string Rest(int duration, const std::string& more = "") {
    return "<note><rest/><duration>" + std::to_string(duration) + "</duration>" + more + "</note>";
}
inline std::string Backup(int duration) { return "<backup><duration>" + std::to_string(duration) + "</duration></backup>"; }
inline std::string Direction(const std::string& types, const std::string& rest = "") {
    return "<direction><direction-type>" + types + "</direction-type>" + rest + "</direction>";
}

struct PartXml {
    std::string id, name, instrument;  // instrument: the <midi-instrument> body, if any
    std::vector<std::string> measures;
};

// 4/4 measures; divisions count per quarter note, given once in the first measure.
inline std::string ScoreXml(const std::vector<PartXml>& parts, int divisions = 1, int staves = 1) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><score-partwise><part-list>";
    for (const PartXml& p : parts) {
        xml += "<score-part id=\"" + p.id + "\"><part-name>" + p.name + "</part-name>";
        if (!p.instrument.empty()) xml += "<midi-instrument id=\"" + p.id + "-I1\">" + p.instrument + "</midi-instrument>";
        xml += "</score-part>";
    }
    xml += "</part-list>";
    for (const PartXml& p : parts) {
        xml += "<part id=\"" + p.id + "\">";
        for (size_t m = 0; m < p.measures.size(); ++m) {
            xml += "<measure number=\"" + std::to_string(m + 1) + "\">";
            if (m == 0)
                xml += "<attributes><divisions>" + std::to_string(divisions) +
                       "</divisions><time><beats>4</beats><beat-type>4</beat-type></time><staves>" +
                       std::to_string(staves) + "</staves></attributes>";
            xml += p.measures[m] + "</measure>";
        }
        xml += "</part>";
    }
    return xml + "</score-partwise>";
}

class PlaybackTest : public ::testing::Test {
protected:
    // Imports the score and writes the play of measures first..last of these staves: literal, the
    // notes as written, unless the test is about what a player makes of the marks.
    MidiFile Play(const std::string& xml, int16_t first, int16_t last, const std::vector<int16_t>& staves,
                  bool repeats = true, bool literal = true) {
        Document doc;
        std::string error;
        EXPECT_TRUE(ImportMusic(temp.Write("score.musicxml", xml), ImportOptions(), &doc, &music, &error)) << error;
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
