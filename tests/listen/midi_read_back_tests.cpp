// The piano roll's reader of a MIDI file: the tracks walked side by side as a player merges them,
// so that a key sounds from its strike to whatever lets it go on its channel, in any track.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "listen/midi_reader.h"

namespace testbed {
namespace {

// An event of a track: ticks after the one before, then its bytes.
struct Event {
    uint32_t delta;
    std::string bytes;
};

std::string Number(uint32_t value, int bytes) {
    std::string out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xFF);
    return out;
}

std::string Delta(uint32_t value) {
    std::string out(1, static_cast<char>(value & 0x7F));
    while (value >>= 7) out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return out;
}

// A file of 96 ticks a quarter: a tempo track, then the tracks given, each named and ended.
std::string File(const std::vector<std::vector<Event>>& tracks) {
    std::string file = "MThd" + Number(6, 4) + Number(1, 2) + Number(static_cast<uint32_t>(tracks.size() + 1), 2) +
                       Number(96, 2);
    std::string tempo = Delta(0) + "\xFF\x51\x03" + Number(500000, 3) + Delta(0) + std::string("\xFF\x2F\x00", 3);
    file += "MTrk" + Number(static_cast<uint32_t>(tempo.size()), 4) + tempo;
    for (size_t t = 0; t < tracks.size(); ++t) {
        std::string name = "staff " + std::to_string(t + 1);
        std::string body = Delta(0) + "\xFF\x03" + static_cast<char>(name.size()) + name;
        for (const Event& e : tracks[t]) body += Delta(e.delta) + e.bytes;
        body += Delta(0) + std::string("\xFF\x2F\x00", 3);
        file += "MTrk" + Number(static_cast<uint32_t>(body.size()), 4) + body;
    }
    return file;
}

Event On(uint32_t delta, int channel, int key, int velocity = 80) {
    return Event{delta, std::string{static_cast<char>(0x90 | channel), static_cast<char>(key), static_cast<char>(velocity)}};
}
Event Off(uint32_t delta, int channel, int key) {
    return Event{delta, std::string{static_cast<char>(0x80 | channel), static_cast<char>(key), 0}};
}

using Heard = std::tuple<int64_t, int64_t, int, int, size_t>;  // on, off, key, velocity, staff

struct JoinCase {
    const char* name;
    std::vector<std::vector<Event>> tracks;
    std::vector<Heard> heard;
};

void PrintTo(const JoinCase& c, std::ostream* out) { *out << c.name; }

const JoinCase kJoinCases[] = {
    {"LetGoInAnotherTrack", {{On(0, 0, 60)}, {Off(100, 0, 60)}}, {Heard{0, 100, 60, 80, 0}}},
    {"LetGoOnlyOnItsChannel", {{On(0, 0, 60), Off(50, 1, 60), Off(50, 0, 60)}}, {Heard{0, 100, 60, 80, 0}}},
    {"StruckAgainBeforeItIsLetGo",
     {{On(0, 0, 60), On(50, 0, 60, 90), Off(50, 0, 60), Off(20, 0, 60)}},
     {Heard{0, 50, 60, 80, 0}, Heard{50, 100, 60, 90, 0}}},
    // At one tick the ends come first, whichever track or order they are in.
    {"StruckAndLetGoAtOneTick",
     {{On(0, 0, 60), On(100, 0, 60, 90), Off(0, 0, 60), Off(100, 0, 60)}},
     {Heard{0, 100, 60, 80, 0}, Heard{100, 200, 60, 90, 0}}},
    {"LetGoInALaterTrackAtTheTickItIsStruck",
     {{On(0, 0, 60), On(100, 0, 60, 90), Off(100, 0, 60)}, {Off(100, 0, 60)}},
     {Heard{0, 100, 60, 80, 0}, Heard{100, 200, 60, 90, 0}}},
    {"StruckInTwoTracksAtOnce",
     {{On(0, 0, 60)}, {On(0, 0, 60, 90), Off(40, 0, 60)}},
     {Heard{0, 0, 60, 80, 0}, Heard{0, 40, 60, 90, 1}}},
    {"NeverLetGoSoundsToTheFilesEnd", {{On(10, 2, 64)}, {Event{300, "\xFF\x01\x01x"}}}, {Heard{10, 300, 64, 80, 0}}},
    {"RunningStatusAndASilentStrike",
     {{On(0, 0, 60), Event{0, std::string("\x40\x50", 2)}, Event{30, std::string("\x3C\x00", 2)}, Off(30, 0, 64)}},
     {Heard{0, 30, 60, 80, 0}, Heard{0, 60, 64, 80, 0}}},
};

class MidiReadBackTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(MidiReadBackTest, NotesSoundAsAPlayerMergesTheTracks) {
    const JoinCase& c = GetParam();
    std::string bytes = File(c.tracks), error;
    MidiSource source(bytes);
    MidiOutline outline;
    ASSERT_TRUE(ReadMidiOutline(source, &outline, &error)) << error;
    EXPECT_EQ(96, outline.division);
    ASSERT_EQ(c.tracks.size(), outline.staves.size());
    EXPECT_EQ("staff 1", outline.staves[0]);
    std::vector<Heard> heard;
    ASSERT_TRUE(ForEachSoundedNote(source, outline, [&](const SoundedNote& n) {
        heard.push_back(Heard{n.on, n.off, n.key, n.velocity, n.staff});
    }, &error)) << error;
    std::sort(heard.begin(), heard.end());
    std::vector<Heard> expected = c.heard;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, heard);
    int low = 127, high = 0;
    for (const Heard& h : expected) low = std::min(low, std::get<2>(h)), high = std::max(high, std::get<2>(h));
    EXPECT_EQ(low, outline.lowKey);
    EXPECT_EQ(high, outline.highKey);
}

INSTANTIATE_TEST_SUITE_P(Joins, MidiReadBackTest, ::testing::ValuesIn(kJoinCases),
                         [](const ::testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testbed
