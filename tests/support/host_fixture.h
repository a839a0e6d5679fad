// The test fixture: a fresh stand-in host per test, with the companion placed as the test needs
// and the real plug-in loaded from the plug-in folder.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_runtime.h"
#include "host/stored_settings.h"

namespace testbed {

// Where the companion is when the plug-in looks for it.
enum class CompanionPlacement {
    LoadedByHost,   // the host loaded and initialised it from its folder, as the real host does
    SearchableOnly, // not loaded, but its folder is on the DLL search path
    Absent,         // nowhere to be found
};

std::string VariantFolder(const std::string& variant);  // "" is the plug-in folder's own companion
// The plug-in loaded by Boot: from the folder UsePluginFolder chose, else from the folder that the
// environment variable ORVO_PLUGIN_FOLDER names beside the test program's folder (for instance
// "Plug-ins-hardened"), else from the plug-in folder.
std::string PluginPath();
void UsePluginFolder(const std::string& folder);  // "" goes back to the default; SetUp does that
std::string HardenedPluginFolder();

// The start of the loader's missing-function message; the lookup name follows.
extern const char kMissingFunctionPrefix[];
// The stand-in companion's lookup names in binding order, and orders first..last of them.
std::vector<std::string> LookupNames();
std::vector<std::string> Orders(int first, int last);
// The companion names the plug-in looked up, in order; its library loads and releases.
std::vector<std::string> LookedUp();
int LibraryLoads();
int LibraryReleases();

// The plug-in's registry value set to these bytes; the test fails when the key cannot be made.
void StoreSettingsValue(const void* bytes, DWORD size);

// Calls of the given function names, in order.
std::vector<Call> CallsOf(const std::vector<std::string>& names);

// Expected call: the name, the argument cells, and optionally the text.
struct ExpectedCall {
    std::string fn;
    std::vector<uint32_t> args;
    const char* text = nullptr;  // null: not compared
};
// Compares whole sequences and prints both at the caller's place on a mismatch.
::testing::AssertionResult SameCalls(const std::vector<Call>& actual, const std::vector<ExpectedCall>& expected);

uint32_t Cell(const void* p);
// A signed number as a cell of the call log holds it.
uint32_t C(int32_t value);

// A case's words as the name of its test: "scope combo, selection change" becomes
// ScopeComboSelectionChange, "5 with -1" 5WithMinus1.
std::string TestCaseName(const std::string& words);
// The name of a parameterised case whose parameter has a `name` in words.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return TestCaseName(info.param.name);
}

// What part 0 of the host's status bar shows now.
std::string StatusBarShows();

// The test-only probe built from the plug-in's own code, loaded watched; null on failure.
HMODULE LoadProbe();
// One of the probe's exports, typed as the test calls it.
template <typename Fn>
Fn ProbeFn(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("orvoprobe.dll"), name)));
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Places the companion, loads the plug-in and calls its Init, as the host does at start-up.
    void Boot(CompanionPlacement placement = CompanionPlacement::LoadedByHost, const std::string& variant = "");
    int16_t Invoke() { return plugin.Invoke(0x11111111, 0x22222222, 0x33333333, 0x44444444); }

    PluginEntryPoints plugin = {};
};

}  // namespace testbed
