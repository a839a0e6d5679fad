// The shared scores, read in place, and the files a test writes for itself.
#include "support/score_files.h"

#include <windows.h>

#include "score/score_import.h"

namespace testbed {

// Names the folder of real scores fixed at build time, gives a test a private temp folder, and
// builds small MusicXML and container texts as plain strings. A test writes such a text, or any
// bytes, through the folder object, which hands back the full path to open. The files last as long
// as that object, since its destructor deletes them.
std::string ScoresFolder() { return ORVO_SCORES_DIR; }
std::string ScorePath(const std::string& name) { return ScoresFolder() + "/" + name; }

bool ScoresPresent() {
    DWORD attributes = GetFileAttributesA(WindowsPath(ScoresFolder()).c_str());
    // The failure value has every bit set, so the directory bit alone would also pass for a
    // missing path.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TempFolder::TempFolder() {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    // GetTempPathA ends its result with a backslash, so none is added; the process id keeps test
    // programs running side by side apart.
    folder_ = std::string(base) + "orvo-score-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount());
    CreateDirectoryA(folder_.c_str(), nullptr);
}

TempFolder::~TempFolder() {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(Path("*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // The "." and ".." entries carry the directory attribute and are passed over here.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA(Path(found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        // Closed before the removal below, as an open search can keep the folder in use.
        FindClose(search);
    }
    RemoveDirectoryA(folder_.c_str());
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
    std::string path = Path(name);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, file) << path;
    DWORD written = 0;
    // An empty text leaves the count at 0, which the size check below expects.
    if (!bytes.empty()) WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    EXPECT_EQ(bytes.size(), written) << path;
    return path;
}

std::string SmallScore(int measures, bool notes, const std::string& attributes) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<score-partwise version=\"3.1\">\n"
        "<part-list><score-part id=\"P1\"><part-name>Flute</part-name></score-part></part-list>\n<part id=\"P1\">\n";
    for (int m = 1; m <= measures; ++m) {
        xml += "<measure number=\"" + std::to_string(m) + "\">";
        if (m == 1) xml += "<attributes>" + attributes + "</attributes>";
        xml += notes ? "<note><pitch><step>C</step><octave>4</octave></pitch><duration>1</duration></note>"
                     : "<note><rest/><duration>4</duration></note>";
        xml += "</measure>\n";
    }
    return xml + "</part>\n</score-partwise>\n";
}

std::string Container(const std::string& rootFile) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container><rootfiles>\n"
           "<rootfile full-path=\"" + rootFile + "\" media-type=\"application/vnd.recordare.musicxml+xml\"/>\n"
           "</rootfiles></container>\n";
}

}  // namespace testbed
