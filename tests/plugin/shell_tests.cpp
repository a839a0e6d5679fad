// The entry points as the host sees them.
#include <string.h>

#include "support/host_fixture.h"

namespace testbed {
namespace {

class ShellTest : public HostTest {};

TEST_F(ShellTest, VersionAndMenuStatusAreConstantsThatNeedNoStartUp) {
    PluginEntryPoints entries;
    ASSERT_NE(nullptr, LoadPlugin(PluginPath(), &entries));
    EXPECT_EQ(0x03800000u, entries.Version(0xDEADBEEF));
    EXPECT_EQ(1, entries.GetMenuStatus(0xDEADBEEF));
    // Loading alone touches nothing: no settings key, no companion.
    EXPECT_TRUE(ReadSettingsValue().empty());
    EXPECT_TRUE(Log().calls.empty());
}

// The record as the host reads it: three 64-byte texts padded with NULs, two 16-bit zeros.
std::vector<uint8_t> ExpectedItemRecord() {
    std::vector<uint8_t> record(196, 0);
    memcpy(&record[0], "Orvo Playback [v 1.00b]...", 26);
    memcpy(&record[64], "Playback", 8);
    memcpy(&record[128], "Orvo Playback", 13);
    return record;
}

struct EnumerateCase {
    const char* name;
    uint32_t index;
    int16_t result;
};

TEST_F(ShellTest, EnumerateFillsTheOneItemForIndexZeroOrNegativeLow16Bits) {
    Boot();
    const EnumerateCase cases[] = {
        {"index 0", 0, 1},
        {"index 1", 1, 0},
        {"index 2", 2, 0},
        {"low half 0xFFFF is -1", 0xFFFF, 1},
        {"low half 0x8000 is negative", 0x8000, 1},
        {"65536 is index 0", 65536, 1},
        {"65537 is index 1", 65537, 0},
        {"0x7FFF is positive", 0x7FFF, 0},
    };
    for (const EnumerateCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buffer(300, 0xCC);
        EXPECT_EQ(c.result, plugin.Enumerate(0xDEADBEEF, c.index, buffer.data()));
        if (c.result) {
            EXPECT_EQ(ExpectedItemRecord(), std::vector<uint8_t>(buffer.begin(), buffer.begin() + 196));
        } else {
            EXPECT_EQ(std::vector<uint8_t>(196, 0xCC), std::vector<uint8_t>(buffer.begin(), buffer.begin() + 196));
        }
        EXPECT_EQ(std::vector<uint8_t>(104, 0xCC), std::vector<uint8_t>(buffer.begin() + 196, buffer.end()))
            << "nothing is written beyond byte 195";
    }
}

TEST_F(ShellTest, EnumerateOverwritesOldRecordContentsWithNulPadding) {
    Boot();
    std::vector<uint8_t> buffer(196, 'x');
    ASSERT_EQ(1, plugin.Enumerate(0, 0, buffer.data()));
    EXPECT_EQ(ExpectedItemRecord(), buffer);
}

TEST_F(ShellTest, TerminateWithAWritableRegistryReturnsZeroAndStoresTheRecord) {
    Boot();
    EXPECT_EQ(0u, plugin.Terminate(0));
    EXPECT_EQ(24u, ReadSettingsValue().size());
}

TEST_F(ShellTest, TerminateReturnsTheErrorOfAFailingKeyCreationAndWritesNothing) {
    Boot();
    Host().registryCreateError = ERROR_ACCESS_DENIED;
    EXPECT_EQ(static_cast<uint32_t>(ERROR_ACCESS_DENIED), plugin.Terminate(0));
    EXPECT_TRUE(ReadSettingsValue().empty());
}

}  // namespace
}  // namespace testbed
