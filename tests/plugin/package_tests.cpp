// The release zip as a Windows user installs it. This program sits in package-check\host, beside
// the Plug-ins folder that cmake/check_package.cmake laid out from the unpacked zip, so the
// fixture's normal start-up loads the zip's own plug-in.
#include <windows.h>

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "score/score_import.h"
#include "support/host_fixture.h"

namespace testbed {
namespace {

std::string UnpackedFile(const char* name) { return ExeFolder() + "..\\unzipped\\" ORVO_RELEASE_TOP "\\" + name; }

std::string FullPath(const std::string& path) {
    char full[MAX_PATH];
    DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return std::string(full, n);
}

// The text as a reader sees it, line ends made plain.
std::string ReadText(const std::string& path) {
    std::string text = ReadFileBytes(path);
    std::string plain;
    for (char c : text)
        if (c != '\r') plain += c;
    return plain;
}

// How INSTALL.txt quotes a message box: its caption, then its text indented by four spaces.
std::string QuotedInInstallText(const std::string& caption, const std::string& text) {
    std::string quoted = "A box titled \"" + caption + "\" that says:\n\n";
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        quoted += (line.empty() ? "" : "    ") + line + "\n";
        start = end + 1;
    }
    return quoted;
}

// ---- the section table of a PE file, read off the file --------------------------------------------

static_assert(sizeof(IMAGE_DOS_HEADER) == 64 && offsetof(IMAGE_DOS_HEADER, e_lfanew) == 60, "DOS header");
static_assert(sizeof(IMAGE_FILE_HEADER) == 20, "COFF file header");
static_assert(sizeof(IMAGE_SECTION_HEADER) == 40, "section header");
const size_t kCoffSymbolSize = 18;  // a symbol table entry; the string table follows the last

struct PeSection {
    std::string name;
    DWORD address;      // relative virtual address
    DWORD memorySize;   // its size once loaded
    std::string bytes;  // what the file holds of it, at most memorySize
};
struct PeFile {
    bool read = false;  // the headers and every section were in the file
    DWORD symbols = 0;  // entries of the COFF symbol table
    std::vector<PeSection> sections;
};

template <typename T>
bool ReadAt(const std::string& file, size_t offset, T* value) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    memcpy(value, file.data() + offset, sizeof(T));
    return true;
}

// A name longer than eight bytes is "/" and its decimal offset in the string table.
std::string SectionName(const std::string& file, const IMAGE_FILE_HEADER& coff, const IMAGE_SECTION_HEADER& header) {
    std::string name(reinterpret_cast<const char*>(header.Name), strnlen(reinterpret_cast<const char*>(header.Name), 8));
    if (name.empty() || name[0] != '/') return name;
    size_t strings = coff.PointerToSymbolTable + size_t(coff.NumberOfSymbols) * kCoffSymbolSize;
    size_t at = strings + strtoul(name.c_str() + 1, nullptr, 10);
    if (!coff.PointerToSymbolTable || at >= file.size()) return name;
    return std::string(file.c_str() + at, strnlen(file.c_str() + at, file.size() - at));
}

PeFile ReadPe(const std::string& path) {
    PeFile pe;
    std::string file = ReadFileBytes(path);
    IMAGE_DOS_HEADER dos;
    DWORD signature = 0;
    IMAGE_FILE_HEADER coff;
    if (!ReadAt(file, 0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return pe;
    if (!ReadAt(file, dos.e_lfanew, &signature) || signature != IMAGE_NT_SIGNATURE) return pe;
    if (!ReadAt(file, dos.e_lfanew + sizeof(signature), &coff)) return pe;
    pe.symbols = coff.NumberOfSymbols;
    size_t table = dos.e_lfanew + sizeof(signature) + sizeof(coff) + coff.SizeOfOptionalHeader;
    for (WORD i = 0; i < coff.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER header;
        if (!ReadAt(file, table + i * sizeof(header), &header)) return pe;
        DWORD held = header.SizeOfRawData < header.Misc.VirtualSize ? header.SizeOfRawData : header.Misc.VirtualSize;
        if (held && (header.PointerToRawData > file.size() || file.size() - header.PointerToRawData < held)) return pe;
        pe.sections.push_back({SectionName(file, coff, header), header.VirtualAddress, header.Misc.VirtualSize,
                               file.substr(header.PointerToRawData, held)});
    }
    pe.read = true;
    return pe;
}

bool IsDebugSection(const PeSection& section) { return section.name.compare(0, 7, ".debug_") == 0; }

std::vector<std::string> SectionNames(const std::vector<PeSection>& sections) {
    std::vector<std::string> names;
    for (const PeSection& section : sections) names.push_back(section.name);
    return names;
}

// The zip's plug-in is the build's with its debugging sections and symbols taken out: the build's
// keeps them for the debugger, and every other section is the build's, byte for byte, where it was.
TEST(ReleasePackageFileTest, TheZipsPluginIsTheBuildsWithoutItsDebuggingSections) {
    PeFile built = ReadPe(ORVO_BUILT_PLUGIN);
    PeFile packed = ReadPe(UnpackedFile("orvoplayback9798.fxt"));
    ASSERT_TRUE(built.read) << ORVO_BUILT_PLUGIN;
    ASSERT_TRUE(packed.read);

    std::vector<PeSection> kept;
    size_t debugSections = 0;
    for (const PeSection& section : built.sections) {
        if (IsDebugSection(section))
            ++debugSections;
        else
            kept.push_back(section);
    }
    EXPECT_NE(0u, debugSections);
    std::vector<std::string> builtNames = SectionNames(built.sections);
    EXPECT_NE(builtNames.end(), std::find(builtNames.begin(), builtNames.end(), ".debug_info"));
    EXPECT_NE(0u, built.symbols);

    EXPECT_EQ(0, std::count_if(packed.sections.begin(), packed.sections.end(), IsDebugSection));
    EXPECT_EQ(0u, packed.symbols);
    ASSERT_EQ(SectionNames(kept), SectionNames(packed.sections));
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(kept[i].name);
        EXPECT_EQ(kept[i].address, packed.sections[i].address);
        EXPECT_EQ(kept[i].memorySize, packed.sections[i].memorySize);
        EXPECT_TRUE(kept[i].bytes == packed.sections[i].bytes);
    }
}

class ReleasePackageTest : public HostTest {};

TEST_F(ReleasePackageTest, TheZipsPluginStartsOpensItsDialogAndShutsDown) {
    Boot();
    char loaded[MAX_PATH];
    GetModuleFileNameA(PluginModule(), loaded, MAX_PATH);
    EXPECT_STRCASEEQ(FullPath(ExeFolder() + "..\\Plug-ins\\orvoplayback9798.fxt").c_str(), loaded);

    EXPECT_EQ(0x03800000u, plugin.Version(0));
    char record[196] = {};
    EXPECT_EQ(1, plugin.Enumerate(0, 0, record));
    EXPECT_STREQ("Orvo Playback [v 1.00b]...", record);
    EXPECT_EQ(1, plugin.GetMenuStatus(0));

    Log().calls.clear();
    EXPECT_EQ(1, Invoke());
    PumpMessages();
    HMODULE companion = GetModuleHandleA("Fennix9798.fxt");
    EXPECT_TRUE(SameCalls(CallsOf({"LoadLibraryA", "LoadLibraryExA", "FreeLibrary", "MessageBoxA"}),
                          {{"LoadLibraryExA", {0, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS}, "Fennix9798.fxt"},
                           {"FreeLibrary", {Cell(companion)}}}));
    ASSERT_NE(nullptr, PluginDialog());
    char caption[64] = "";
    GetWindowTextA(PluginDialog(), caption, sizeof(caption));
    EXPECT_STREQ("Orvo Playback  v. 1.00b", caption);
    EXPECT_TRUE(IsWindowVisible(PluginDialog()));

    EXPECT_EQ(0u, plugin.Terminate(0));
}

// One version everywhere: the one the menu item shows, "[v 1.00b]".
TEST_F(ReleasePackageTest, TheZipsPluginCarriesTheReleaseVersion) {
    EXPECT_STREQ("orvoplayback9798-1.00b-win32", ORVO_RELEASE_TOP);
    EXPECT_EQ(0u, ReadText(UnpackedFile("INSTALL.txt")).find("Orvo Playback for Windows, release 1.00b\n"));

    std::string path = UnpackedFile("orvoplayback9798.fxt");
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_NE(0u, size) << path;
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(0, 1)), fixed->dwFileVersionMS);
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(0, 0)), fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
    EXPECT_EQ(static_cast<DWORD>(VFT_DLL), fixed->dwFileType);

    const char* text = nullptr;
    for (const char* value : {"\\StringFileInfo\\040904B0\\FileVersion", "\\StringFileInfo\\040904B0\\ProductVersion"}) {
        ASSERT_TRUE(VerQueryValueA(info.data(), value, reinterpret_cast<void**>(const_cast<char**>(&text)), &length))
            << value;
        EXPECT_STREQ("1.00b", text) << value;
    }
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\StringFileInfo\\040904B0\\OriginalFilename",
                               reinterpret_cast<void**>(const_cast<char**>(&text)), &length));
    EXPECT_STREQ("orvoplayback9798.fxt", text);
}

// Each box the zip's plug-in shows when it cannot start is quoted word for word in INSTALL.txt.
struct LoadFailure {
    const char* name;
    CompanionPlacement placement;
    const char* variant;
    const char* missingFunction;  // INSTALL.txt writes it as %s; null when the text names none
};

class ReleasePackageMessageTest : public HostTest, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(ReleasePackageMessageTest, IsQuotedInTheInstallText) {
    const LoadFailure& failure = GetParam();
    Boot(failure.placement, failure.variant);
    EXPECT_EQ(0, Invoke());
    ASSERT_EQ(1u, MessageBoxes().size());
    std::string text = MessageBoxes()[0].text;
    if (failure.missingFunction) {
        std::string name = failure.missingFunction;
        ASSERT_GE(text.size(), name.size());
        ASSERT_EQ(name, text.substr(text.size() - name.size()));
        text.replace(text.size() - name.size(), name.size(), "%s");
    }
    std::string install = ReadText(UnpackedFile("INSTALL.txt"));
    ASSERT_FALSE(install.empty());
    std::string quoted = QuotedInInstallText(MessageBoxes()[0].caption, text);
    EXPECT_NE(std::string::npos, install.find(quoted)) << quoted;
}

const LoadFailure kLoadFailures[] = {
    {"NoCompanion", CompanionPlacement::Absent, "", nullptr},
    {"CompanionNotLoadedByTheHost", CompanionPlacement::SearchableOnly, "", nullptr},
    {"CompanionLackingAFunction", CompanionPlacement::LoadedByHost, "no-initbyfinale", "pFENNIX_InitByFinale"},
};
INSTANTIATE_TEST_SUITE_P(LoadFailures, ReleasePackageMessageTest, ::testing::ValuesIn(kLoadFailures),
                         [](const ::testing::TestParamInfo<LoadFailure>& info) { return info.param.name; });

}  // namespace
}  // namespace testbed
