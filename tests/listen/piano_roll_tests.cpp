// The piano roll a play leaves beside its MIDI file, opened as a picture viewer opens it (through
// the system's imaging codecs) and read against what the MIDI file holds.
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <string>
#include <vector>

#include "listen/piano_roll.h"
#include "support/host_process.h"
#include "support/midi_reader.h"
#include "support/score_xml.h"
#include "support/test_files.h"
#include "open/open_score.h"

namespace testbed {

namespace {

// ---- the picture as a viewer finds it ------------------------------------------------------------

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::string problem;  // empty when the file was read as a picture

    RollColour At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return RollColour{0, 0, 0};
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return RollColour{p[0], p[1], p[2]};
    }
    // The pixels of an area, row by row, to tell whether two areas show the same.
    std::vector<uint8_t> Area(int x, int y, int w, int h) const {
        std::vector<uint8_t> area;
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column) {
                RollColour c = At(column, row);
                area.insert(area.end(), {c.red, c.green, c.blue});
            }
        return area;
    }
};

template <class T>
void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

Image DecodePng(const std::string& path) {
    Image image;
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    std::wstring name(path.begin(), path.end());
    UINT width = 0, height = 0;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr))
        hr = factory->CreateDecoderFromFilename(name.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                &decoder);
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(hr)) hr = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr))
        hr = converter->Initialize(frame, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr)) hr = converter->GetSize(&width, &height);
    std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
    if (SUCCEEDED(hr)) hr = converter->CopyPixels(nullptr, width * 3, static_cast<UINT>(bgr.size()), bgr.data());
    if (SUCCEEDED(hr)) {
        image.width = static_cast<int>(width), image.height = static_cast<int>(height);
        image.rgb = bgr;
        for (size_t i = 0; i < bgr.size(); i += 3) std::swap(image.rgb[i], image.rgb[i + 2]);
    } else {
        char text[32];
        snprintf(text, sizeof(text), "0x%08lx", static_cast<unsigned long>(hr));
        image.problem = path + ": not read as a picture (" + text + ")";
    }
    Release(converter);
    Release(frame);
    Release(decoder);
    Release(factory);
    if (SUCCEEDED(com)) CoUninitialize();
    return image;
}

// ---- a play with a repeat, its second ending and a slower tempo ----------------------------------

// Two staves, four quarters a measure at 120 until the second ending, which is at 60: played
// 1 2 1 3, the places start at 0, 2, 4 and 6 seconds and the play ends at 10. The flute is piano,
// the cello forte.
std::string RepeatScore() {
    return ScoreXml()
        .Divisions(1)
        .Time(4, 4)
        .Part("Flute")
        .Measure(Dynamic("p") + Note("C5", 2) + Note("E5", 2))
        .Measure(EndingStart("1") + Note("D5", 4) + EndingStop("1") + BackwardRepeat())
        .Measure(EndingStart("2") + Sound("tempo=\"60\"") + Note("G5", 4) + EndingStop("2", "discontinue"))
        .Part("Cello")
        .Measure(Dynamic("f") + Note("C3", 4))
        .Measure(Note("G2", 4))
        .Measure(Note("C3", 4))
        .Bytes();
}

const int kFlute = 0, kCello = 1;

// A note of the play, by where the picture must show it.
struct HeardNote {
    const char* what;
    int staff, key;
    double seconds;  // a moment it sounds
};

// The notes at the places and moments they are heard, each staff's colour in the shade of its
// loudness; the second pass skips the first ending.
void ExpectTheNotesWhereTheyAreHeard(const Image& png, const RollScale& scale, const std::string& midiPath) {
    MidiFile midi = ReadMidi(ReadFileBytes(midiPath));
    ASSERT_EQ("", midi.problem);
    ASSERT_EQ(3u, midi.tracks.size());
    int velocity[2] = {midi.tracks[1].notes.at(0).velocity, midi.tracks[2].notes.at(0).velocity};
    EXPECT_LT(velocity[kFlute], velocity[kCello]);
    const HeardNote heard[] = {
        {"the flute's D in the first ending", kFlute, 74, 3},
        {"the flute's C on the second pass", kFlute, 72, 4.5},
        {"the flute's G in the second ending, at the slower tempo", kFlute, 79, 9.5},
        {"the cello's G in the first ending", kCello, 43, 3},
        {"the cello's C on the second pass", kCello, 48, 5},
    };
    for (const HeardNote& note : heard) {
        SCOPED_TRACE(note.what);
        EXPECT_EQ(StaffColour(note.staff), png.At(scale.X(note.seconds), scale.KeyY(note.key) + kRollKeyPixels / 2));
    }
    EXPECT_FALSE(StaffColour(kFlute) == StaffColour(kCello));
    // The second pass skips the first ending: no D while the second ending's G sounds.
    EXPECT_EQ((RollColour{255, 255, 255}), png.At(scale.X(7), scale.KeyY(74) + kRollKeyPixels / 2));
}

// Measure 1 reads the same on both passes, and unlike 2 and 3; the places that do not follow the
// one before (the repeat, the second ending) are marked.
void ExpectTheMeasureNumbers(const Image& png, const RollPicture& drawn) {
    const RollScale& scale = drawn.scale;
    std::vector<std::vector<uint8_t>> numbers;
    for (int x : drawn.measureX) numbers.push_back(png.Area(x + 1, scale.measuresTop, 24, 13));
    std::vector<uint8_t> blank(numbers[0].size(), 255);
    for (const std::vector<uint8_t>& number : numbers) EXPECT_NE(blank, number) << "a measure without its number";
    EXPECT_EQ(numbers[0], numbers[2]);
    EXPECT_NE(numbers[0], numbers[1]);
    EXPECT_NE(numbers[0], numbers[3]);
    EXPECT_NE(numbers[1], numbers[3]);
    for (size_t i = 0; i < drawn.measureX.size(); ++i)
        EXPECT_EQ(i >= 2, png.At(drawn.measureX[i], scale.measuresTop + 8) == kJumpColour) << "place " << i + 1;
}

TEST(PianoRollTest, APlaysPictureShowsItsPlayOrderNotesAndTempo) {
    TempFolder temp;
    std::string score = temp.Write("repeat.musicxml", RepeatScore()), midiPath = temp.Path("take.mid");
    RunResult run = RunHost({score, "--midi", midiPath});
    ASSERT_EQ(0u, run.status) << run.out << run.err;
    Image png = DecodePng(temp.Path("take.png"));
    ASSERT_EQ("", png.problem);

    // Where things are, from the same file drawn here.
    Document doc;
    ScoreMusic music;
    std::string error;
    ASSERT_TRUE(OpenScore(score, ImportOptions(), &doc, &music, &error)) << error;
    RollPicture drawn;
    ASSERT_TRUE(DrawPlayRoll(music, PlayOf(1, 3, {1, 2}), MidiOptions(), midiPath, &drawn, &error)) << error;
    const RollScale& scale = drawn.scale;
    EXPECT_EQ(drawn.width, png.width);
    EXPECT_EQ(drawn.height, png.height);
    EXPECT_TRUE(drawn.rgb == png.rgb) << "the file holds another picture than its play draws";
    EXPECT_EQ(kRollPixelsPerSecond, scale.pixelsPerSecond);
    EXPECT_LT(scale.X(10), png.width);
    EXPECT_EQ((std::vector<int>{scale.X(0), scale.X(2), scale.X(4), scale.X(6)}), drawn.measureX);

    ASSERT_NO_FATAL_FAILURE(ExpectTheNotesWhereTheyAreHeard(png, scale, midiPath));
    ExpectTheMeasureNumbers(png, drawn);

    EXPECT_LT(scale.TempoY(120), scale.TempoY(60)) << "the slower tempo lower";
    EXPECT_EQ(kTempoColour, png.At(scale.X(1), scale.TempoY(120)));
    EXPECT_EQ(kTempoColour, png.At(scale.X(8), scale.TempoY(60)));
    EXPECT_FALSE(png.At(scale.X(8), scale.TempoY(120)) == kTempoColour);
}

// Seventy staves from the lowest C a score writes to the highest G a MIDI key holds, in a picture
// of the narrowest width: the legend keeps to its rows and every key keeps its row.
TEST(PianoRollTest, ManyStavesOverEveryKeyKeepThePictureBounded) {
    const int staves = 70;
    const char steps[] = "CDEFGAB";
    ScoreXml score;
    for (int p = 1; p <= staves; ++p) {
        int white = p == staves ? 9 * 7 + 4 : std::min(p - 1, 9 * 7 + 3);  // up the white keys from C0; G9 last
        std::string pitch = steps[white % 7] + std::to_string(white / 7);
        score.Part("Violoncello " + std::to_string(p)).Divisions(1).Measure(Note(pitch, 4));
    }
    std::string xml = score.Bytes();
    TempFolder temp;
    Document doc;
    ScoreMusic music;
    std::string error;
    ASSERT_TRUE(OpenScore(std::vector<uint8_t>(xml.begin(), xml.end()), "many.musicxml", ImportOptions(), &doc,
                          &music, &error))
        << error;
    std::vector<int16_t> all;
    for (int p = 1; p <= staves; ++p) all.push_back(static_cast<int16_t>(p));
    PlayDescription play = PlayOf(1, 1, all);
    std::string midiPath = temp.Path("many.mid");
    ASSERT_TRUE(WritePlayMidi(music, play, MidiOptions(), midiPath, &error)) << error;
    RollPicture picture;
    ASSERT_TRUE(DrawPlayRoll(music, play, MidiOptions(), midiPath, &picture, &error)) << error;
    EXPECT_EQ(1u, picture.scale.rowStarts.size());
    EXPECT_LE(picture.height, kRollTallestPicture);
    EXPECT_EQ(127, picture.scale.highKey);
    EXPECT_LE(picture.scale.lowKey, 12);
    MidiFile midi = ReadMidi(ReadFileBytes(midiPath));
    ASSERT_EQ(static_cast<size_t>(staves) + 1, midi.tracks.size());
    Image drawn{picture.width, picture.height, picture.rgb, ""};
    for (int s : {0, staves - 1}) {
        const MidiNote& note = midi.tracks[s + 1].notes.at(0);
        EXPECT_EQ(StaffColour(s), drawn.At(picture.scale.X(1), picture.scale.KeyY(note.key) + 2))
            << "staff " << s + 1 << ", key " << note.key;
    }
    EXPECT_EQ(12, midi.tracks[1].notes.at(0).key);
    EXPECT_EQ(127, midi.tracks[staves].notes.at(0).key);
}

TEST(PianoRollTest, BytesThatAreNoMidiFileAreRefusedWithTheirFault) {
    const std::string header("MThd\0\0\0\6\0\1\0\2\1\xE0", 14);
    const std::string track = std::string("MTrk\0\0\0", 7);
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"nothing", "", "not a MIDI file"},
        {"another file", "RIFF\0\0\0\0WAVE", "not a MIDI file"},
        {"a header cut short", header.substr(0, 10), "not a MIDI file"},
        {"frames", std::string("MThd\0\0\0\6\0\1\0\1\xE7\x28", 14), "a MIDI file that counts time in frames, not in quarter notes"},
        {"a track longer than the file", header + track + std::string("\x20\0\x90", 3), "a MIDI file cut short"},
        {"an event cut in half", header + track + std::string("\3\0\x90\x3C", 4), "a track ends in the middle of an event"},
        {"a data byte first", header + track + std::string("\3\0\x3C\x40", 4), "a data byte where an event should start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RollPicture picture;
        std::string error;
        EXPECT_FALSE(DrawPianoRoll(c.bytes, PlayPlan(), &picture, &error));
        EXPECT_EQ(c.error, error);
    }
}

TEST(PianoRollTest, ThePictureIsNamedAfterItsMidiFile) {
    EXPECT_EQ("out/take-2.png", PianoRollPath("out/take-2.mid"));
    EXPECT_EQ("Z:\\a.b\\take.png", PianoRollPath("Z:\\a.b\\take.MID"));
    EXPECT_EQ("a.b/take.png", PianoRollPath("a.b/take"));
}

// The sample's full play, left for a person to look at.
TEST(PianoRollTest, TheSamplePlaysPictureIsLeftInTheArtifacts) {
    RunResult run = RunHost({SampleScore(), "--midi", ArtifactPath("piano-roll-sample.mid")});
    ASSERT_EQ(0u, run.status) << run.out << run.err;
    Image png = DecodePng(ArtifactPath("piano-roll-sample.png"));
    ASSERT_EQ("", png.problem);
    EXPECT_GE(png.width, 12 * 2.5 * kRollPixelsPerSecond) << "twelve measures of four quarters at 96";
}

}  // namespace
}  // namespace testbed
