// Where the tests find the real scores and where they write files of their own.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testbed {

// The folder of real scores as the build names it, and one score in it.
std::string ScoresFolder();
std::string ScorePath(const std::string& name);
bool ScoresPresent();
// Skips the test when the real scores are not where the build says.
#define SKIP_WITHOUT_SCORES()                                                                          \
    do {                                                                                               \
        if (!ScoresPresent())                                                                          \
            GTEST_SKIP() << "the real scores are not in " << ScoresFolder()                            \
                         << " (set ORVO_SCORES_DIR when configuring to point elsewhere)";              \
    } while (0)

// A fresh folder under the Windows temp folder, removed with its files when the test ends.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    std::string Path(const std::string& name) const { return folder_ + "\\" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const;  // the file's path

private:
    std::string folder_;
};


// ---- small scores that tests write (their .mxl archives by fuzz/zip_writer.h) --------------------

// A one-part score of `measures` measures: a quarter C in each, or whole rests.
std::string SmallScore(int measures, bool notes = true, const std::string& attributes = "<divisions>1</divisions>");

// A container file naming `rootFile` as the MusicXML score.
std::string Container(const std::string& rootFile);

}  // namespace testbed
