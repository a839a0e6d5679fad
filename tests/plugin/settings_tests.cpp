// The settings record as it reaches the registry: loaded at Init, stored at Terminate.
#include <ostream>

#include "support/host_fixture.h"

namespace testbed {
namespace {

const std::vector<uint8_t> kDefaultBytes = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
                                            0x01, 0x00, 0x0F, 0x27, 0x01, 0x00, 0x01, 0x00, 0x00, 0x80, 0x00, 0x80};

// Runs the plug-in from start to shutdown, so a test sees only what goes in and comes out of the
// registry.
class SettingsTest : public HostTest {
protected:
    // What a start-up followed at once by a shutdown leaves in the registry.
    std::vector<uint8_t> RoundTrip() {
        Boot();
        // The record is written at Terminate, so the value must not be read before this call.
        EXPECT_EQ(0u, plugin.Terminate(0));
        return ReadSettingsValue();
    }
};

// Relies on no value being stored before the start.
TEST_F(SettingsTest, FirstRunStoresTheDefaultsByteForByte) { EXPECT_EQ(kDefaultBytes, RoundTrip()); }

TEST_F(SettingsTest, TerminateCreatesTheKeyAsABinaryValueOfTheCurrentUser) {
    RoundTrip();
    std::vector<Call> creates = CallsOf({"RegCreateKeyExA"});
    // Terminate must create the key exactly once. The ASSERT also guards creates[0] below.
    ASSERT_EQ(1u, creates.size());
    EXPECT_EQ(Cell(HKEY_CURRENT_USER), creates[0].args[0]);
    EXPECT_EQ(static_cast<uint32_t>(REG_OPTION_NON_VOLATILE), creates[0].args[1]);
    EXPECT_EQ(static_cast<uint32_t>(KEY_WRITE), creates[0].args[2]);
    EXPECT_EQ(kSettingsKey, creates[0].text);

    HKEY key;
    // The key is opened again by the test itself, to see what was really stored and not just what
    // was asked for.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key));
    DWORD type = 0;
    // No data buffer is passed, because only the type is wanted.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, kSettingsValue, nullptr, &type, nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
    RegCloseKey(key);
}

struct StoredCase {
    const char* name;
    std::vector<uint8_t> stored;
    std::vector<uint8_t> expected;
};

// Replaces the first bytes of base and keeps its length. With ten bytes over the 24 defaults,
// bytes 0 to 9 are new and 10 to 23 stay; anything in front beyond the end of base is dropped.
std::vector<uint8_t> Overlay(std::vector<uint8_t> base, const std::vector<uint8_t>& front) {
    for (size_t i = 0; i < front.size() && i < base.size(); ++i) base[i] = front[i];
    return base;
}

std::vector<StoredCase> StoredCases() {
    // Five fields of two bytes each, so the overlay ends on a field boundary.
    const std::vector<uint8_t> ten = {0x03, 0x00, 0x02, 0x00, 0x05, 0x00, 0x07, 0x00, 0x04, 0x00};
    std::vector<uint8_t> scopeNine = kDefaultBytes;
    // The scopes in these tests run from 0 to 6. The load does not correct a 9, and Terminate
    // writes it back as it was.
    scopeNine[0] = 9;
    // The low byte comes first: 0xF4 and 0x01 make 0x01F4, which is 500.
    scopeNine[12] = 0xF4;  // start measure 500
    scopeNine[13] = 0x01;
    scopeNine[20] = 0x10;  // a stored position
    scopeNine[22] = 0x20;
    // Six bytes longer than the record. None of them is taken over, not even the 24 that would
    // fit.
    std::vector<uint8_t> thirty(30, 0x42);
    return {
        {"24 bytes, scope 9, kept unchanged by the load", scopeNine, scopeNine},
        {"10 bytes overlay the first five fields", ten, Overlay(kDefaultBytes, ten)},
        {"30 bytes are ignored as a whole", thirty, kDefaultBytes},
        {"an empty value changes nothing", {}, kDefaultBytes},
    };
}

// CTest names each case with this.
void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.name; }

// Each value in a host of its own: the plug-in reads it at Init.
class StoredValueTest : public SettingsTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredValueTest, StoredValuesAreLoadedAtInitAndWrittenBackAtTerminate) {
    const StoredCase& c = GetParam();
    // Must come before RoundTrip, since the value is read only once, at Init.
    StoreSettingsValue(c.stored.data(), static_cast<DWORD>(c.stored.size()));
    EXPECT_EQ(c.expected, RoundTrip());
}

// The names in the table contain spaces and commas, while googletest accepts only letters, digits
// and underscores in a parameter name.
INSTANTIATE_TEST_SUITE_P(Values, StoredValueTest, ::testing::ValuesIn(StoredCases()),
                         [](const ::testing::TestParamInfo<StoredCase>& info) { return TestCaseName(info.param.name); });

// Unlike the empty value in the table above, here the key exists and the value does not.
TEST_F(SettingsTest, AKeyWithoutTheValueLeavesTheDefaults) {
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    // The handle was needed only to create the key, and is closed before the plug-in starts.
    RegCloseKey(key);
    EXPECT_EQ(kDefaultBytes, RoundTrip());
}

}  // namespace
}  // namespace testbed
