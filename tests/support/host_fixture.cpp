// A fresh stand-in host for every test, the companion placed where the test needs it, and the
// readers of the call log that the tests compare against expected sequences.
#include "support/host_fixture.h"

#include <commctrl.h>
#include <ctype.h>
#include <stdlib.h>

#include <sstream>

#include "score/score_import.h"

namespace testbed {

// Prepares the surroundings of each test and turns the call log into something a test can compare.
// Boot picks the companion's folder, places the companion as asked, loads the plug-in from
// PluginPath and calls its Init, and TearDown takes these down in the opposite order. The chosen
// plug-in folder is shared by the whole process, so SetUp resets it before each test. CallsOf is
// the one reader of the log, on which the narrower readers are built, and SameCalls sets its
// result against the expected calls.
std::string VariantFolder(const std::string& variant) {
    if (variant.empty()) return PluginFolder();
    return ExeFolder() + "..\\companion-variants\\" + variant + "\\";
}

namespace {
std::string gPluginFolderChoice;  // set by UsePluginFolder for the current test
}

void UsePluginFolder(const std::string& folder) { gPluginFolderChoice = folder; }

std::string HardenedPluginFolder() { return ExeFolder() + "..\\Plug-ins-hardened\\"; }

std::string PluginPath() {
    std::string folder = gPluginFolderChoice;
    const char* named = getenv("ORVO_PLUGIN_FOLDER");
    // A variable that is set but empty counts as not set. The file name is appended directly
    // below, so a folder given to UsePluginFolder must end in a backslash.
    if (folder.empty() && named && *named) folder = ExeFolder() + "..\\" + named + "\\";
    if (folder.empty()) folder = PluginFolder();
    return folder + "orvoplayback9798.fxt";
}

const char kMissingFunctionPrefix[] =
    "A function in the Fennix plug-in was not found.\nThis is a internal design error (and should 'never'\nhappen "
    "in a perfect world).\n\nTo correct this, please download a newer version of\nthe Fennix (or the calling "
    "plug-in).\n\nThe missing function was: ";

std::vector<std::string> LookupNames() {
    std::istringstream table(ReadFileBytes(ORVO_SOURCE_DIR "/testbed/companion/exports.txt"));
    std::vector<std::string> names;
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        int order;
        std::string name;
        // The number is read only to get past it: a name's order is its position among the rows
        // kept. Reading by words also drops a carriage return at the line's end.
        row >> order >> name;
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> Orders(int first, int last) {
    std::vector<std::string> all = LookupNames(), out;
    // Both ends are included and counting starts at 0, so Orders(2, 4) gives the third to the
    // fifth name. An order past the table throws from at().
    for (int i = first; i <= last; ++i) out.push_back(all.at(i));
    return out;
}

std::vector<std::string> LookedUp() {
    std::vector<std::string> names;
    for (const Call& c : CallsOf({"GetProcAddress"}))
        if (!c.text.empty() && c.text[0] == 'p') names.push_back(c.text);
    return names;
}

int LibraryLoads() { return static_cast<int>(CallsOf({"LoadLibraryA", "LoadLibraryExA"}).size()); }
int LibraryReleases() { return static_cast<int>(CallsOf({"FreeLibrary"}).size()); }

void StoreSettingsValue(const void* bytes, DWORD size) { ASSERT_TRUE(StoreSettingsBytes(bytes, size)); }

std::vector<Call> CallsOf(const std::vector<std::string>& names) {
    std::vector<Call> out;
    // The log is the outer loop, so the result follows the order of the calls, not of the names. A
    // name listed twice would give its calls twice.
    for (const Call& c : Log().calls)
        for (const std::string& n : names)
            if (c.fn == n) out.push_back(c);
    return out;
}

uint32_t Cell(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
// C(-1) is 0xFFFFFFFF, and Show prints such a cell as -1 again.
uint32_t C(int32_t value) { return static_cast<uint32_t>(value); }

std::string TestCaseName(const std::string& words) {
    std::string name;
    bool wordStart = true;
    for (size_t i = 0; i < words.size(); ++i) {
        // The character functions are undefined for negative values, hence the unsigned char.
        unsigned char c = static_cast<unsigned char>(words[i]);
        if (isalnum(c)) {
            name += static_cast<char>(wordStart ? toupper(c) : c);
            wordStart = false;
            continue;
        }
        // A hyphen is a minus sign only before a digit and not after a letter or digit: "5 with
        // -1" gives 5WithMinus1, but "3-4" gives 34. GoogleTest does not accept the sign itself in
        // a name.
        if (c == '-' && i + 1 < words.size() && isdigit(static_cast<unsigned char>(words[i + 1])) &&
            (i == 0 || !isalnum(static_cast<unsigned char>(words[i - 1]))))
            name += "Minus";
        wordStart = true;
    }
    return name;
}

std::string StatusBarShows() {
    char text[256] = "";
    SendMessageA(Host().statusBar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

// ProbeFn finds the module by its name, so this has to succeed before ProbeFn is used.
HMODULE LoadProbe() { return LoadWatchedModule(ExeFolder() + "..\\probe\\orvoprobe.dll"); }

namespace {
std::string Show(const std::string& fn, const std::vector<uint32_t>& args, const char* text) {
    std::ostringstream s;
    s << fn << "(";
    for (size_t i = 0; i < args.size(); ++i) s << (i ? ", " : "") << static_cast<int32_t>(args[i]);
    s << ")";
    // An expected call without a text prints none, while an actual call prints its text even if
    // that is empty. A difference there alone is not the mismatch.
    if (text) s << " \"" << text << "\"";
    return s.str();
}
}  // namespace

::testing::AssertionResult SameCalls(const std::vector<Call>& actual, const std::vector<ExpectedCall>& expected) {
    // The sizes are compared first, which keeps the index within both lists.
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i)
        same = actual[i].fn == expected[i].fn && actual[i].args == expected[i].args &&
               (!expected[i].text || actual[i].text == expected[i].text);
    if (same) return ::testing::AssertionSuccess();
    std::ostringstream s;
    s << "\nexpected:\n";
    for (const ExpectedCall& e : expected) s << "  " << Show(e.fn, e.args, e.text) << "\n";
    s << "actual:\n";
    for (const Call& a : actual) s << "  " << Show(a.fn, a.args, a.text.c_str()) << "\n";
    return ::testing::AssertionFailure() << s.str();
}

void HostTest::SetUp() {
    UsePluginFolder("");
    // A record left in the registry would otherwise become the starting settings of this test.
    DeleteSettingsKey();
    ASSERT_TRUE(StartHost());
}

void HostTest::TearDown() {
    UnloadPlugin();
    UnloadCompanion();
    StopHost();
    // The key goes last, after the plug-in is unloaded, so that what it stored on its way out is
    // removed too.
    DeleteSettingsKey();
}

void HostTest::Boot(CompanionPlacement placement, const std::string& variant) {
    std::string folder = VariantFolder(variant);
    if (placement == CompanionPlacement::LoadedByHost) {
        ASSERT_NE(nullptr, LoadCompanion(folder));
    }
    if (placement == CompanionPlacement::SearchableOnly) {
        // Two search orders are covered: AddDllDirectory serves loads that ask for the user
        // directories by flag, SetDllDirectoryA the ordinary search. The first is looked up at run
        // time, so the test program does not import it.
        typedef void*(WINAPI * AddDllDirectoryFn)(PCWSTR);
        AddDllDirectoryFn add = reinterpret_cast<AddDllDirectoryFn>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "AddDllDirectory")));
        ASSERT_NE(nullptr, add);
        std::wstring wide(folder.begin(), folder.end());
        ASSERT_NE(nullptr, add(wide.c_str()));
        SetDllDirectoryA(folder.c_str());
    }
    ASSERT_NE(nullptr, LoadPlugin(PluginPath(), &plugin)) << PluginPath();
    // Every entry point is checked before the first one is called, so a missing export fails here
    // and not as a jump to null.
    ASSERT_TRUE(plugin.Version && plugin.Init && plugin.Enumerate && plugin.Invoke && plugin.Terminate &&
                plugin.GetMenuStatus);
    plugin.Init(0, 0);
}

}  // namespace testbed
