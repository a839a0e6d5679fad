// Binding the companion: the loader's failures as the user sees them, the handshake at every
// invocation, and the argument cells and answers of the wrappers as the companion sees them.
#include <stdio.h>
#include <string.h>

#include <ostream>

#include "support/host_fixture.h"

namespace testbed {
namespace {

const char kNotFound[] =
    "The Fennix Plug-in (Fennix9798.fxt) could not be found.\n\nIf you don't have this file, you should be able "
    "to\ndownload it from the same location as where you got\nthis plug-in.";
const char kNotPlaced[] =
    "The Fennix plug-in is not placed in your Plug-in\nfolder for this version of Finale, which means that\nit "
    "cannot be called correctly.\n\nPlease exit Finale, correct the problem and restart.";
const char kHandShakeWarning[] =
    "You've made an incorrect HandShake. The function needs a later requested version.\n\nIncrease the requested "
    "version in the FENNIX_HandShake call.";

class BindingTest : public HostTest {};

TEST_F(BindingTest, ACompanionPlantedInTheCurrentFolderIsNotLoaded) {
    Boot(CompanionPlacement::Absent);
    char previous[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(VariantFolder("").c_str()));
    EXPECT_EQ(0, Invoke());
    SetCurrentDirectoryA(previous);
    ASSERT_EQ(1u, MessageBoxes().size());
    EXPECT_EQ(kNotFound, MessageBoxes()[0].text);
    EXPECT_EQ(nullptr, GetModuleHandleA("Fennix9798.fxt"));
}

TEST_F(BindingTest, TheTableHasEightyFiveNamesInBindingOrder) {
    std::vector<std::string> names = LookupNames();
    ASSERT_EQ(85u, names.size());
    EXPECT_EQ("pFENNIX_InitByFinale", names[0]);
    EXPECT_EQ("pFTX_LoadGlobal", names[52]);
    EXPECT_EQ("pFTXW_GetINIFileName", names[53]);
    EXPECT_EQ("pFTX_TranslateString", names[84]);
}

TEST_F(BindingTest, FirstInvocationBindsBothTiersOnceAndReleasesItsHandle) {
    Boot();
    HMODULE hostInstance = GetModuleHandleA("Fennix9798.fxt");
    ASSERT_NE(nullptr, hostInstance);
    ASSERT_EQ(1, Invoke());

    std::vector<Call> loads = CallsOf({"LoadLibraryA", "LoadLibraryExA"});
    ASSERT_EQ(1u, loads.size());
    EXPECT_EQ("Fennix9798.fxt", loads[0].text) << "a bare name, no path";
    EXPECT_EQ("LoadLibraryExA", loads[0].fn);
    EXPECT_EQ(static_cast<uint32_t>(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS), loads[0].args[1])
        << "the current folder and PATH are not searched";
    EXPECT_EQ(LookupNames(), LookedUp());
    EXPECT_TRUE(SameCalls(CallsOf({"FreeLibrary"}), {{"FreeLibrary", {Cell(hostInstance)}}}))
        << "the handle is the host's own instance, released once";
    std::vector<Call> versions = CallsOf({"FENNIX_Version"});
    ASSERT_EQ(1u, versions.size());
    EXPECT_NE(0u, versions[0].args[0]) << "a cell of the loader's own";
    EXPECT_TRUE(SameCalls(CallsOf({"FENNIX_InitByFinale", "FENNIX_Version", "FENNIX_HandShake"}),
                          {{"FENNIX_InitByFinale", {}}, {"FENNIX_Version", versions[0].args},
                           {"FENNIX_HandShake", {2, 4}}}));
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(hostInstance, GetModuleHandleA("Fennix9798.fxt")) << "still loaded by the host";
}

TEST_F(BindingTest, LaterInvocationsOnlyRepeatTheHandshake) {
    Boot();
    ASSERT_EQ(1, Invoke());
    Log().calls.clear();
    ASSERT_EQ(1, Invoke());
    EXPECT_EQ(0, LibraryLoads());
    EXPECT_TRUE(LookedUp().empty());
    EXPECT_TRUE(SameCalls(CallsOf({"FENNIX_InitByFinale", "FENNIX_Version", "FENNIX_HandShake"}),
                          {{"FENNIX_HandShake", {2, 4}}}));
}

TEST_F(BindingTest, WithoutACompanionEveryInvocationShowsTheNotFoundBox) {
    Boot(CompanionPlacement::Absent);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(0, Invoke());
        ASSERT_EQ(static_cast<size_t>(attempt), MessageBoxes().size());
        const MessageBoxRecord& box = MessageBoxes().back();
        EXPECT_EQ(kNotFound, box.text);
        EXPECT_EQ("Fennix Load Error", box.caption);
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), box.style);
        EXPECT_EQ(GetActiveWindow(), box.owner);
        EXPECT_EQ(attempt, LibraryLoads());
        EXPECT_EQ(0, LibraryReleases()) << "nothing to release";
    }
}

TEST_F(BindingTest, ACompanionTheHostDidNotInitialiseIsRefusedAndReleased) {
    Boot(CompanionPlacement::SearchableOnly);
    EXPECT_EQ(0, Invoke());
    ASSERT_EQ(1u, MessageBoxes().size());
    EXPECT_EQ(kNotPlaced, MessageBoxes()[0].text);
    EXPECT_EQ("Fennix Load Error", MessageBoxes()[0].caption);
    EXPECT_EQ((std::vector<std::string>{"pFENNIX_InitByFinale"}), LookedUp());
    EXPECT_EQ(1, LibraryLoads());
    EXPECT_EQ(1, LibraryReleases());
    EXPECT_EQ(nullptr, GetModuleHandleA("Fennix9798.fxt")) << "the plug-in's own load is undone";
    EXPECT_TRUE(CallsOf({"FENNIX_HandShake"}).empty());
}

struct MissingCase {
    const char* variant;
    const char* missing;
    int lastLookedUp;  // binding order of the last name looked up: the missing one
};

const MissingCase kMissingCases[] = {
    {"no-initbyfinale", "pFENNIX_InitByFinale", 0},
    {"no-countitems-loadurl", "pFTX_CountItems", 7},
    {"no-translatestring", "pFTX_TranslateString", 84},
};

// CTest names each case with this.
void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.variant; }

// Each variant in a host of its own.
class MissingNameTest : public BindingTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingNameTest, AMissingNameFailsTheBindingWithOneBoxNamingIt) {
    const MissingCase& c = GetParam();
    Boot(CompanionPlacement::LoadedByHost, c.variant);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        Log().calls.clear();
        MessageBoxes().clear();
        EXPECT_EQ(0, Invoke());
        ASSERT_EQ(1u, MessageBoxes().size());
        EXPECT_EQ(std::string(kMissingFunctionPrefix) + c.missing, MessageBoxes()[0].text);
        EXPECT_EQ("Fennix Load Error", MessageBoxes()[0].caption);
        EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), MessageBoxes()[0].style);
        // Every attempt starts again at order 0 and stops at the missing name.
        EXPECT_EQ(Orders(0, c.lastLookedUp), LookedUp());
        EXPECT_EQ(1, LibraryLoads());
        EXPECT_EQ(1, LibraryReleases());
        EXPECT_TRUE(CallsOf({"FENNIX_HandShake"}).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, MissingNameTest, ::testing::ValuesIn(kMissingCases),
                         [](const ::testing::TestParamInfo<MissingCase>& info) {
                             return TestCaseName(info.param.variant);
                         });

TEST_F(BindingTest, AVersionOneCompanionBindsTheFirstTierOnly) {
    Boot(CompanionPlacement::LoadedByHost, "version1");
    // The binding succeeds; the handshake then refuses version 2, so nothing opens.
    EXPECT_EQ(0, Invoke());
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(Orders(0, 52), LookedUp());
    EXPECT_EQ(1, LibraryReleases());
    Log().calls.clear();
    EXPECT_EQ(0, Invoke());
    EXPECT_EQ(0, LibraryLoads()) << "bound once; only the handshake is repeated";
    EXPECT_TRUE(SameCalls(CallsOf({"FENNIX_HandShake"}), {{"FENNIX_HandShake", {2, 4}}}));
}

struct HandShakeCase {
    const char* variant;
    int16_t invokeResult;
};

const HandShakeCase kHandShakeCases[] = {
    {"handshake-0", 0},
    {"handshake-10000", 0},
    {"handshake-10001", 1},
};

// CTest names each case with this.
void PrintTo(const HandShakeCase& c, std::ostream* out) { *out << c.variant; }

// Each variant in a host of its own.
class HandShakeAnswerTest : public BindingTest, public ::testing::WithParamInterface<HandShakeCase> {};

TEST_P(HandShakeAnswerTest, OnlyTheLowHalfOfTheHandshakeAnswerCounts) {
    const HandShakeCase& c = GetParam();
    Boot(CompanionPlacement::LoadedByHost, c.variant);
    EXPECT_EQ(c.invokeResult, Invoke());
    EXPECT_EQ(c.invokeResult, Invoke());
    EXPECT_EQ(1, LibraryLoads()) << "a refused handshake keeps the binding";
    EXPECT_EQ(2u, CallsOf({"FENNIX_HandShake"}).size());
    EXPECT_TRUE(MessageBoxes().empty()) << "a refusal shows nothing";
}

INSTANTIATE_TEST_SUITE_P(Variants, HandShakeAnswerTest, ::testing::ValuesIn(kHandShakeCases),
                         [](const ::testing::TestParamInfo<HandShakeCase>& info) {
                             return TestCaseName(info.param.variant);
                         });

// ---- the wrappers, through the probe built from the plug-in's own code ----------------------------

TEST_F(BindingTest, AVersionOneCompanionLeavesTheSecondTierEmpty) {
    ASSERT_NE(nullptr, LoadCompanion(VariantFolder("version1")));
    ASSERT_NE(nullptr, LoadProbe());
    EXPECT_EQ(0, ProbeFn<int32_t(__stdcall*)(int32_t, int32_t)>("Probe_HandShakeStep")(2, 4));
    void** table = ProbeFn<void**(__stdcall*)(void)>("Probe_Bindings")();
    for (int order = 0; order < 85; ++order) {
        SCOPED_TRACE(order);
        if (order <= 52)
            EXPECT_NE(nullptr, table[order]);
        else
            EXPECT_EQ(nullptr, table[order]);
    }
}

class WrapperTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ASSERT_NE(nullptr, LoadCompanion(VariantFolder("")));
        ASSERT_NE(nullptr, LoadProbe());
    }
    void Bind(int32_t requestedVersion) {
        auto handShake = ProbeFn<int32_t(__stdcall*)(int32_t, int32_t)>("Probe_HandShakeStep");
        ASSERT_EQ(1, handShake(requestedVersion, 4));
        Log().calls.clear();
        MessageBoxes().clear();
    }
    // The cells of the companion's last call of a function.
    std::vector<uint32_t> LastCells(const char* fn) {
        std::vector<Call> calls = CallsOf({fn});
        return calls.empty() ? std::vector<uint32_t>() : calls.back().args;
    }
};

TEST_F(WrapperTest, CountItemsSignExtendsItsEightBitKind) {
    Bind(2);
    auto countItems = ProbeFn<int32_t(__stdcall*)(int32_t)>("Probe_CountItems");
    const struct {
        int32_t kind;
        uint32_t cell;
    } cases[] = {{3, 3}, {1, 1}, {0x80, 0xFFFFFF80u}, {0x103, 3}, {-1, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        countItems(c.kind);
        EXPECT_EQ(std::vector<uint32_t>{c.cell}, LastCells("FTX_CountItems"));
    }
}

TEST_F(WrapperTest, ShowControlZeroExtendsItsEightBitFlag) {
    Bind(2);
    auto showControl = ProbeFn<int32_t(__stdcall*)(HWND, int32_t, int32_t)>("Probe_ShowControl");
    showControl(Host().mainWindow, 0x10066, 0x1FF);
    EXPECT_EQ((std::vector<uint32_t>{Cell(Host().mainWindow), 0x10066, 0xFF}), LastCells("FTX_ShowControl"));
}

TEST_F(WrapperTest, LoadOtherNarrowsListAndPositionAndAnswersFromTheLowHalf) {
    Bind(2);
    IUEntry entry = {};
    entry.staff = 5;
    Doc().iuLists[kTemporaryIUList] = {entry};
    auto loadOther = ProbeFn<int32_t(__stdcall*)(uint32_t, int32_t, int32_t, void*, int32_t)>("Probe_LoadOther");
    const struct {
        int32_t answer;
        int32_t result;
    } cases[] = {{65536, 0}, {7, 1}, {0x10001, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Host().loadOtherAnswer = c.answer;
        uint8_t buffer[12];
        EXPECT_EQ(c.result, loadOther(kIUEntryTag, -7, 0x10000, buffer, 12));
        EXPECT_EQ((std::vector<uint32_t>{kIUEntryTag, 0xFFF9, 0, Cell(buffer), 12}), LastCells("FTX_LoadOther"));
    }
}

TEST_F(WrapperTest, IsPageViewIsABooleanOfTheLowHalf) {
    Bind(2);
    auto isPageView = ProbeFn<int32_t(__stdcall*)(void)>("Probe_IsPageView");
    Doc().pageView = false;  // the stand-in answers 0x20000
    EXPECT_EQ(0, isPageView());
    Doc().pageView = true;   // 0x20001
    EXPECT_EQ(1, isPageView());
}

TEST_F(WrapperTest, TranslationWrappersAddTheirFixedTrailingZeros) {
    Bind(2);
    ProbeFn<const char*(__stdcall*)(int32_t, int32_t, int32_t, int32_t)>("Probe_TranslateID")(14, 1, 10000, 0);
    EXPECT_EQ((std::vector<uint32_t>{14, 1, 10000, 0, 0, 0, 0}), LastCells("FTX_TranslateID"));

    const char word[] = "Measure";
    ProbeFn<const char*(__stdcall*)(const char*, int32_t, int32_t, int32_t, int32_t)>("Probe_TranslateWord")(
        word, 1, 10000, 0, 0);
    EXPECT_EQ((std::vector<uint32_t>{Cell(word), 1, 10000, 0, 0, 0}), LastCells("FTX_TranslateWord"));

    struct {
        const char* text;
        int32_t language;
    } table[2] = {{"English", 0}, {"Deutsch", 2}};
    Host().userLanguage = 2;
    const char* text = ProbeFn<const char*(__stdcall*)(const void*, int32_t, int32_t, int32_t, int32_t)>(
        "Probe_TranslateFromTable")(table, 0x10002, 0, 10000, 0);
    EXPECT_EQ((std::vector<uint32_t>{Cell(table), 2, 0, 10000, 0, 0}), LastCells("FTX_TranslateFromTable"));
    EXPECT_STREQ("Deutsch", text);
}

TEST_F(WrapperTest, PrintfHandsOnTheFormattedLineAndReturnsItsLength) {
    Bind(2);
    auto printfTwo = ProbeFn<int32_t(__stdcall*)(const char*, int32_t, int32_t)>("Probe_PrintfTwo");
    EXPECT_EQ(36, printfTwo("Position of modeless dialog: %d, %d\n", 10, -5));
    EXPECT_EQ("Position of modeless dialog: 10, -5\n", Host().printfOutput);
}

TEST_F(WrapperTest, PrintfOfAnOverlongTextIsCutAtTheBufferAndStillCounted) {
    Bind(2);
    auto printfText = ProbeFn<int32_t(__stdcall*)(const char*, const char*)>("Probe_PrintfText");
    std::string longText(20000, 'x');
    EXPECT_EQ(20002, printfText("<%s>", longText.c_str()));
    ASSERT_EQ(9999u, Host().printfOutput.size()) << "the 10000-character buffer holds 9999 and the terminator";
    EXPECT_EQ('<', Host().printfOutput[0]);
    EXPECT_EQ(std::string(9998, 'x'), Host().printfOutput.substr(1));
    // The plug-in's heap is still sound after the call.
    EXPECT_EQ(36, ProbeFn<int32_t(__stdcall*)(const char*, int32_t, int32_t)>("Probe_PrintfTwo")(
                      "Position of modeless dialog: %d, %d\n", 10, -5));
}

TEST_F(WrapperTest, GuardedWrappersWarnBelowVersionTwoAndCallAnyway) {
    Bind(1);
    auto errorBeep = ProbeFn<int32_t(__stdcall*)(void)>("Probe_ErrorBeep");
    errorBeep();
    ASSERT_EQ(1u, MessageBoxes().size());
    EXPECT_EQ(kHandShakeWarning, MessageBoxes()[0].text);
    EXPECT_EQ("Fennix HandShake Error", MessageBoxes()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_ICONERROR), MessageBoxes()[0].style);
    EXPECT_TRUE(SameCalls(CallsOf({"MessageBoxA", "FTX_ErrorBeep"}),
                          {{"MessageBoxA", {Cell(GetActiveWindow()), MB_ICONERROR}}, {"FTX_ErrorBeep", {}}}))
        << "the warning comes first, then the call";
}

TEST_F(WrapperTest, GuardedWrappersAreSilentAtVersionTwo) {
    Bind(2);
    ProbeFn<int32_t(__stdcall*)(void)>("Probe_ErrorBeep")();
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(1u, CallsOf({"FTX_ErrorBeep"}).size());
}

}  // namespace
}  // namespace testbed
