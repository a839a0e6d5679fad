// Bad stored settings: values of every size, of other registry types, random bytes and no key
// at all. The plug-in starts, the dialog opens showing each field limited to the document, and
// Terminate writes a whole record back.
#include <string.h>

#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dialog/dialog_ids.h"
#include "support/dialog_fixture.h"

namespace testbed {
namespace {

// The plug-in's defaults, which a short value overlays.
const SettingsRecord kDefaults = SettingsRecord();

std::vector<uint8_t> Bytes(const SettingsRecord& record) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof(record));
}

SettingsRecord Record(const std::vector<uint8_t>& bytes) {
    SettingsRecord record = kDefaults;
    memcpy(&record, bytes.data(), bytes.size() < sizeof(record) ? bytes.size() : sizeof(record));
    return record;
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random() & 0xFF);
    return bytes;
}

int16_t Limited(int16_t value, int16_t count) {
    if (value > count) value = count;
    return value < 1 ? 1 : value;
}

// The document the dialog opens over: 40 measures in three staff systems, or nothing at all.
struct Score {
    const char* name;
    int16_t measures;
    int16_t systems;
};
const Score kScores[] = {{"40 measures, 3 systems", 40, 3}, {"an empty document", 0, 0}};

// CTest names each case with this.
void PrintTo(const Score& score, std::ostream* out) { *out << score.name; }

void Build(const Score& score, DocumentBuilder& build) {
    if (score.measures == 0) return;
    build.Staves(4).Measures(score.measures).System(1, 12, {1, 2, 3, 4}).System(13, 30, {1, 2, 3, 4})
        .System(31, 40, {1, 2, 3, 4});
}

class StoredSettingsTest : public OpenDialogTest {
protected:
    void StoreValue(DWORD type, const std::vector<uint8_t>& bytes) {
        HKEY key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                                                 &key, nullptr));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, kSettingsValue, 0, type, bytes.data(),
                                                static_cast<DWORD>(bytes.size())));
        RegCloseKey(key);
    }
    // What a 24-byte read of the value gives whatever its type, over the defaults; the defaults
    // alone when the read fails.
    SettingsRecord AsReadInto24Bytes() {
        SettingsRecord record = kDefaults;
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return record;
        SettingsRecord read = kDefaults;
        DWORD size = sizeof(read);
        if (RegQueryValueExA(key, kSettingsValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size) ==
            ERROR_SUCCESS)
            record = read;
        RegCloseKey(key);
        return record;
    }

    // Starts the plug-in over the score with the value as the test stored it, opens the dialog
    // and checks what each field shows for the loaded record, then that Terminate stores the
    // record with only the scope corrected.
    void OpenAndCheck(const Score& score, const SettingsRecord& loaded) {
        OpenUnstored([&score](DocumentBuilder& build) { Build(score, build); });
        if (HasFatalFailure()) return;

        bool scopeValid = loaded.scope >= 0 && loaded.scope <= 6;
        int16_t scope = scopeValid ? loaded.scope : 0;
        EXPECT_EQ(scope, SendMessageA(Item(IDC_SCOPE_COMBO), CB_GETCURSEL, 0, 0)) << "scope " << loaded.scope;
        EXPECT_EQ(std::to_string(Limited(loaded.startMeasure, score.measures)), Text(IDC_START_MEASURE_EDIT))
            << "start " << loaded.startMeasure;
        EXPECT_EQ(std::to_string(Limited(loaded.stopMeasure, score.measures)), Text(IDC_STOP_MEASURE_EDIT))
            << "stop " << loaded.stopMeasure;
        EXPECT_EQ(std::to_string(Limited(loaded.staffSystem, score.systems)), Text(IDC_STAFF_SYSTEM_EDIT))
            << "staff system " << loaded.staffSystem;
        bool leftmost = loaded.startAtLeftmost != 0, end = loaded.stopAtEnd != 0;
        EXPECT_EQ(leftmost, Checked(IDC_START_LEFTMOST_RADIO)) << "start at leftmost " << loaded.startAtLeftmost;
        EXPECT_EQ(!leftmost, Checked(IDC_START_MEASURE_RADIO));
        EXPECT_EQ(end, Checked(IDC_STOP_END_RADIO)) << "stop at end " << loaded.stopAtEnd;
        EXPECT_EQ(!end, Checked(IDC_STOP_MEASURE_RADIO));
        std::vector<Call> placed = CallsOf({"FTX_SetDlgPos"});
        ASSERT_FALSE(placed.empty());
        EXPECT_EQ(static_cast<uint32_t>(static_cast<int32_t>(loaded.positionX)), placed[0].args[1]) << "unchanged";
        EXPECT_EQ(static_cast<uint32_t>(static_cast<int32_t>(loaded.positionY)), placed[0].args[2]);

        SettingsRecord stored = loaded;
        stored.scope = scope;  // the one field the dialog corrects in the record
        EXPECT_EQ(0u, plugin.Terminate(0));
        EXPECT_EQ(Bytes(stored), ReadSettingsValue());
    }
};

// Every case in a host of its own, over each score: the plug-in reads the value at its start.
template <typename Case>
class OverEachScore : public StoredSettingsTest, public ::testing::WithParamInterface<std::tuple<Score, Case>> {
protected:
    const Score& TheScore() { return std::get<0>(this->GetParam()); }
    const Case& TheCase() { return std::get<1>(this->GetParam()); }
};

template <typename Case>
std::string ScoreAndCase(const ::testing::TestParamInfo<std::tuple<Score, Case>>& info, const std::string& c) {
    return TestCaseName(std::get<0>(info.param).name) + "_" + c;
}

using StoredSizeTest = OverEachScore<int>;

TEST_P(StoredSizeTest, BinaryValuesOfEverySizeUpTo64Bytes) {
    size_t size = static_cast<size_t>(TheCase());
    std::vector<uint8_t> bytes = RandomBytes(size, 1000 + static_cast<uint32_t>(size));
    StoreValue(REG_BINARY, bytes);
    // Up to 24 bytes overlay the defaults; a longer value is ignored as a whole.
    OpenAndCheck(TheScore(), size <= sizeof(SettingsRecord) ? Record(bytes) : kDefaults);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoredSizeTest,
                         ::testing::Combine(::testing::ValuesIn(kScores), ::testing::Range(0, 65)),
                         [](const ::testing::TestParamInfo<std::tuple<Score, int>>& info) {
                             return ScoreAndCase(info, std::to_string(std::get<1>(info.param)) + "Bytes");
                         });

using StoredSeedTest = OverEachScore<int>;

TEST_P(StoredSeedTest, RandomWholeRecords) {
    std::vector<uint8_t> bytes = RandomBytes(sizeof(SettingsRecord), static_cast<uint32_t>(TheCase()));
    StoreValue(REG_BINARY, bytes);
    OpenAndCheck(TheScore(), Record(bytes));
}

INSTANTIATE_TEST_SUITE_P(Seeds, StoredSeedTest,
                         ::testing::Combine(::testing::ValuesIn(kScores), ::testing::Range(1, 41)),
                         [](const ::testing::TestParamInfo<std::tuple<Score, int>>& info) {
                             return ScoreAndCase(info, "Seed" + std::to_string(std::get<1>(info.param)));
                         });

struct FieldCase {
    const char* name;
    SettingsRecord stored;
};

// CTest names each case with this.
void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.name; }

const FieldCase kFieldCases[] = {
    {"scope 6, the last one", {6, 1, 1, 1, 1, 0, 1, 9999, 1, 1, -32768, -32768}},
    {"scope 7", {7, 1, 1, 1, 1, 0, 1, 9999, 1, 1, -32768, -32768}},
    {"scope -1", {-1, 1, 1, 1, 1, 0, 1, 9999, 1, 1, -32768, -32768}},
    {"scope -32768", {-32768, 1, 1, 1, 1, 0, 1, 9999, 1, 1, -32768, -32768}},
    {"start 500, stop 9999", {0, 1, 1, 1, 1, 0, 500, 9999, 0, 0, 10, 20}},
    {"start 40, stop 41", {0, 1, 1, 1, 1, 0, 40, 41, 0, 0, 10, 20}},
    {"start 0, stop -1", {0, 1, 1, 1, 1, 0, 0, -1, 0, 0, 10, 20}},
    {"start -32768, stop 32767", {0, 1, 1, 1, 1, 0, -32768, 32767, 0, 0, 10, 20}},
    {"stop before start", {0, 1, 1, 1, 1, 0, 30, 5, 0, 0, 10, 20}},
    {"staff system 3 of 3", {5, 1, 1, 1, 3, 0, 1, 9999, 1, 1, -32768, -32768}},
    {"staff system 4", {5, 1, 1, 1, 4, 0, 1, 9999, 1, 1, -32768, -32768}},
    {"staff system 0", {5, 1, 1, 1, 0, 0, 1, 9999, 1, 1, -32768, -32768}},
    {"staff system -1", {5, 1, 1, 1, -1, 0, 1, 9999, 1, 1, -32768, -32768}},
    {"flags 2 and -1 count as set", {0, 1, 1, 1, 1, 0, 1, 9999, 2, -1, -32768, -32768}},
    {"flags 0", {0, 1, 1, 1, 1, 0, 3, 7, 0, 0, -32768, -32768}},
    {"choices beyond every list", {3, 9, 300, -4, 1, 999, 1, 9999, 1, 1, 0, 0}},
    {"a position far off the screen", {0, 1, 1, 1, 1, 0, 1, 9999, 1, 1, 32767, -32767}},
};

using StoredFieldTest = OverEachScore<FieldCase>;

TEST_P(StoredFieldTest, EachFieldAtAndBeyondItsLimits) {
    StoreValue(REG_BINARY, Bytes(TheCase().stored));
    OpenAndCheck(TheScore(), TheCase().stored);
}

INSTANTIATE_TEST_SUITE_P(Fields, StoredFieldTest,
                         ::testing::Combine(::testing::ValuesIn(kScores), ::testing::ValuesIn(kFieldCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Score, FieldCase>>& info) {
                             return ScoreAndCase(info, TestCaseName(std::get<1>(info.param).name));
                         });

struct TypeCase {
    const char* name;
    DWORD type;
    std::vector<uint8_t> bytes;
};

// CTest names each case with this.
void PrintTo(const TypeCase& c, std::ostream* out) { *out << c.name; }

std::vector<uint8_t> TextBytes(const std::string& text) {
    return std::vector<uint8_t>(text.c_str(), text.c_str() + text.size() + 1);
}

const TypeCase kTypeCases[] = {
    {"REG_DWORD", REG_DWORD, {0x03, 0x00, 0x05, 0x00}},
    {"REG_DWORD_BIG_ENDIAN", REG_DWORD_BIG_ENDIAN, {0x00, 0x09, 0x00, 0x02}},
    {"REG_QWORD", REG_QWORD, {0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00}},
    {"REG_NONE of 24 bytes", REG_NONE, RandomBytes(24, 77)},
    {"REG_SZ, short", REG_SZ, TextBytes("Play")},
    {"REG_SZ of 23 characters", REG_SZ, TextBytes("ABCDEFGHIJKLMNOPQRSTUVW")},
    {"REG_SZ of 40 characters", REG_SZ, TextBytes(std::string(40, 'x'))},
    {"REG_EXPAND_SZ", REG_EXPAND_SZ, TextBytes("%TEMP%")},
    {"REG_MULTI_SZ", REG_MULTI_SZ, {'a', 0, 'b', 'c', 0, 0}},
    {"REG_SZ, empty", REG_SZ, {}},
};

using StoredTypeTest = OverEachScore<TypeCase>;

TEST_P(StoredTypeTest, ValuesOfOtherTypesAreReadAsBytes) {
    StoreValue(TheCase().type, TheCase().bytes);
    OpenAndCheck(TheScore(), AsReadInto24Bytes());
}

INSTANTIATE_TEST_SUITE_P(Types, StoredTypeTest,
                         ::testing::Combine(::testing::ValuesIn(kScores), ::testing::ValuesIn(kTypeCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Score, TypeCase>>& info) {
                             return ScoreAndCase(info, TestCaseName(std::get<1>(info.param).name));
                         });

TEST_F(StoredSettingsTest, BinaryLikeTypesOverlayTheirBytesExactly) {
    StoreValue(REG_DWORD, {0x03, 0x00, 0x05, 0x00});
    SettingsRecord expected = kDefaults;
    expected.scope = 3;
    expected.staffSet = 5;
    EXPECT_EQ(Bytes(expected), Bytes(AsReadInto24Bytes())) << "the oracle of the type table reads bytes as stored";
    OpenAndCheck(kScores[0], expected);
}

class StoredNoKeyTest : public StoredSettingsTest, public ::testing::WithParamInterface<Score> {};

TEST_P(StoredNoKeyTest, NoKeyOpensWithTheDefaults) { OpenAndCheck(GetParam(), kDefaults); }

INSTANTIATE_TEST_SUITE_P(Scores, StoredNoKeyTest, ::testing::ValuesIn(kScores),
                         [](const ::testing::TestParamInfo<Score>& info) { return TestCaseName(info.param.name); });

}  // namespace
}  // namespace testbed
