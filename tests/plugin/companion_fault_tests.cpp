// Faulty companions: one variant lacking each of the 85 lookup names, and variants reporting
// the versions -1, 0, 1, 2, 3 and 10000 with one tier or both. Each case shows what the user is
// told, that the library goes back, that nothing of the failed start stays in use, and that a
// later start with a good companion works.
#include <ctype.h>

#include "support/host_fixture.h"

namespace testbed {
namespace {

struct FaultCase {
    std::string variant;     // folder under companion-variants
    std::string missing;     // the lookup name the message names; "" for no message
    int lastLookedUp;        // binding order of the last name looked up
    bool handshakeAsked;     // the binding succeeded, so the companion is asked
    int16_t invokeResult;
};

// CTest names each case with this.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.variant; }

// A test name from a folder: version\-1-first-tier becomes version_minus1_first_tier.
std::string CaseName(const std::string& variant) {
    std::string name;
    for (size_t i = 0; i < variant.size(); ++i) {
        char c = variant[i];
        if (c == '-' && i > 0 && variant[i - 1] == '\\')
            name += "minus";
        else
            name += isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

// Every missing name is in a tier that a version-2 companion must export.
std::vector<FaultCase> MissingNameCases() {
    std::vector<FaultCase> cases;
    std::vector<std::string> names = LookupNames();
    for (int order = 0; order < static_cast<int>(names.size()); ++order)
        cases.push_back({"missing\\" + std::to_string(order), names[order], order, false, 0});
    return cases;
}

// Below version 2 the second tier is neither asked for nor looked up, and the handshake refuses
// version 2; from version 2 on a first-tier-only companion lacks the first second-tier name.
const FaultCase kVersionCases[] = {
    {"version\\-1-first-tier", "", 52, true, 0},
    {"version\\-1-both-tiers", "", 52, true, 0},
    {"version\\0-first-tier", "", 52, true, 0},
    {"version\\0-both-tiers", "", 52, true, 0},
    {"version\\1-first-tier", "", 52, true, 0},
    {"version\\1-both-tiers", "", 52, true, 0},
    {"version\\2-first-tier", "pFTXW_GetINIFileName", 53, false, 0},
    {"version\\2-both-tiers", "", 84, true, 1},
    {"version\\3-first-tier", "pFTXW_GetINIFileName", 53, false, 0},
    {"version\\3-both-tiers", "", 84, true, 1},
    {"version\\10000-first-tier", "pFTXW_GetINIFileName", 53, false, 0},
    {"version\\10000-both-tiers", "", 84, true, 1},
};

class CompanionFaultTest : public HostTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // The first start against the case's companion, checked as the user and Windows see it.
    void FirstStart(const FaultCase& c) {
        Boot(CompanionPlacement::LoadedByHost, c.variant);
        HMODULE faulty = GetModuleHandleA("Fennix9798.fxt");
        ASSERT_NE(nullptr, faulty);

        EXPECT_EQ(c.invokeResult, Invoke());
        if (c.missing.empty()) {
            EXPECT_TRUE(MessageBoxes().empty());
        } else {
            ASSERT_EQ(1u, MessageBoxes().size());
            EXPECT_EQ(kMissingFunctionPrefix + c.missing, MessageBoxes()[0].text);
            EXPECT_EQ("Fennix Load Error", MessageBoxes()[0].caption);
            EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), MessageBoxes()[0].style);
            EXPECT_EQ(GetActiveWindow(), MessageBoxes()[0].owner);
        }
        EXPECT_EQ(Orders(0, c.lastLookedUp), LookedUp()) << "in binding order, stopping at the first missing name";
        EXPECT_EQ(1, LibraryLoads());
        EXPECT_TRUE(SameCalls(CallsOf({"FreeLibrary"}), {{"FreeLibrary", {Cell(faulty)}}}));
        if (c.handshakeAsked)
            EXPECT_TRUE(SameCalls(CallsOf({"FENNIX_HandShake"}), {{"FENNIX_HandShake", {2, 4}}}));
        else
            EXPECT_TRUE(CallsOf({"FENNIX_HandShake"}).empty());
        if (c.invokeResult == 0) {
            EXPECT_EQ(nullptr, PluginDialog());
            EXPECT_EQ(0, Host().notifyHookRegistrations);
        }
    }
    // The host lets go of its companion: nothing of the plug-in's keeps it loaded.
    void HostReleasesCompanion() {
        UnloadCompanion();
        EXPECT_EQ(nullptr, GetModuleHandleA("Fennix9798.fxt"));
    }
    // A good companion binds from order 0 and the dialog opens.
    void GoodStartWorks() {
        Log().calls.clear();
        MessageBoxes().clear();
        EXPECT_EQ(1, Invoke());
        EXPECT_EQ(LookupNames(), LookedUp());
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_NE(nullptr, PluginDialog());
        EXPECT_EQ(1, Host().notifyHookRegistrations);
    }
};

TEST_P(CompanionFaultTest, TellsTheUserReleasesTheLibraryAndALaterStartWorks) {
    const FaultCase& c = GetParam();
    FirstStart(c);
    HostReleasesCompanion();
    if (!c.handshakeAsked) {
        // A failed binding leaves the plug-in unbound: the same run binds a good companion anew.
        ASSERT_NE(nullptr, LoadCompanion(VariantFolder("")));
        GoodStartWorks();
    }
    // The next run of the host with a good companion.
    TearDown();
    SetUp();
    Boot();
    GoodStartWorks();
}

INSTANTIATE_TEST_SUITE_P(MissingName, CompanionFaultTest, ::testing::ValuesIn(MissingNameCases()),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return CaseName(info.param.variant) + "_" + info.param.missing;
                         });
INSTANTIATE_TEST_SUITE_P(Version, CompanionFaultTest, ::testing::ValuesIn(kVersionCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return CaseName(info.param.variant); });

TEST(CompanionFaultTable, CoversEveryLookupName) { EXPECT_EQ(85u, MissingNameCases().size()); }

}  // namespace
}  // namespace testbed
