// The host window's caption names the open score as written, whatever its script: a title from
// the score, or its file's name when it has none.
#include <windows.h>

#include <string>

#include "host/host_window.h"
#include "open/open_score.h"
#include "score/named_files.h"
#include "support/host_fixture.h"
#include "support/score_xml.h"
#include "support/test_files.h"

namespace testbed {
namespace {

class WindowCaptionTest : public HostTest {
protected:
    // The caption once the score written under that name is open.
    std::string CaptionOf(const std::string& name) {
        ScoreMusic music;
        std::string error;
        EXPECT_TRUE(OpenScore(temp.LinuxPath(name), ImportOptions(), &Doc(), &music, &error)) << error;
        ShowOpenDocument();
        wchar_t caption[256] = L"";
        GetWindowTextW(Host().mainWindow, caption, 256);
        return Utf8FromWide(caption);
    }
    TempFolder temp;
};

TEST_F(WindowCaptionTest, TheCaptionShowsTheScoresNameAsWritten) {
    const struct {
        const char* name;
        std::string title;  // "" none
        const char* caption;
    } cases[] = {
        {"\xE6\x97\xA5\xE6\x9C\xAC.musicxml", "", "\xE6\x97\xA5\xE6\x9C\xAC.musicxml - Stand-in host"},
        {"titled.musicxml", "\xD0\x92\xD0\xB5\xD1\x81\xD0\xBD\xD0\xB0 \xE2\x99\xA9",
         "\xD0\x92\xD0\xB5\xD1\x81\xD0\xBD\xD0\xB0 \xE2\x99\xA9 - Stand-in host"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        std::string xml = ScoreXml().Part("Solo").Divisions(1).Measure(Note("C4", 4)).Bytes();
        if (!c.title.empty())
            xml.insert(xml.find("<part-list>"), "<work><work-title>" + c.title + "</work-title></work>");
        temp.Write(c.name, xml);
        EXPECT_EQ(c.caption, CaptionOf(c.name));
    }
}

}  // namespace
}  // namespace testbed
