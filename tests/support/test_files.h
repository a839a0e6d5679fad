// The files of the tests: the shared scores, read where they lie; a folder of each test's own for
// what it writes; the pictures left for a person to look at. Every file a test reads back it reads
// whole with the score room's ReadFileBytes (score/score_import.h), by a Windows or a Linux path.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "score/score_import.h"

namespace testbed {

// The folder of the shared scores as the build names it (a Linux path), and one score in it.
std::string ScoresFolder();
std::string ScorePath(const std::string& name);
bool ScoresPresent();
// Skips the test when the shared scores are not where the build says.
#define SKIP_WITHOUT_SCORES()                                                                          \
    do {                                                                                               \
        if (!ScoresPresent())                                                                          \
            GTEST_SKIP() << "the real scores are not in " << ScoresFolder()                            \
                         << " (set ORVO_SCORES_DIR when configuring to point elsewhere)";              \
    } while (0)

// A fresh folder of the test's own in the build, removed with all it holds when the test ends,
// whatever its files and folders are called.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder and a file in it, as Windows names them.
    const std::string& Folder() const { return folder_; }
    std::string Path(const std::string& name) const { return folder_ + "\\" + name; }
    // The same as Linux names them, for names that Windows reads otherwise (CON, what?, a final dot).
    std::string LinuxFolder() const;
    std::string LinuxPath(const std::string& name) const { return LinuxFolder() + "/" + name; }
    // Writes the file under exactly that name and gives its Path; the test fails when it cannot.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string folder_;
};

// A picture left in the build's artifacts folder for a person to look at.
std::string ArtifactPath(const std::string& name);

// Whether a file or folder of that (Windows or Linux) name is there.
bool Exists(const std::string& path);

}  // namespace testbed
