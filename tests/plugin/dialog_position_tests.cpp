// The dialog's place on the screen and its enabled state: the saved position applied to each new
// window, once more at the first position change on hosts from 2001, and the host main window's
// enabled state taken on at each position change.
#include <windows.h>

#include <ostream>
#include <string>

#include "support/dialog_fixture.h"
#include "model/sample_document.h"

namespace testbed {
namespace {

SettingsRecord WithPosition(int16_t x, int16_t y) {
    SettingsRecord r;
    r.positionX = x;
    r.positionY = y;
    return r;
}

struct VersionCase {
    int32_t version;
    size_t applications;  // FTX_SetDlgPos calls for one window
};

// CTest names each case with this.
void PrintTo(const VersionCase& c, std::ostream* out) { *out << "host version " << c.version; }

// Each host version in a host of its own.
class DialogHostVersionTest : public OpenDialogTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(DialogHostVersionTest, TheSavedPositionIsAppliedOnceMoreAtTheFirstPositionChangeOnHostsFrom2001) {
    const VersionCase& c = GetParam();
    SettingsRecord stored = WithPosition(200, 150);
    StoreSettingsValue(&stored, sizeof(stored));
    BuildSampleDocument(Doc());
    Boot();
    Host().finaleVersion = c.version;
    ASSERT_EQ(1, Invoke());
    dialog = PluginDialog();
    PumpMessages();
    EXPECT_EQ(c.applications, CallsOf({"FTX_SetDlgPos"}).size());
    EXPECT_EQ(200, Position().x);
    EXPECT_EQ(150, Position().y);
    // Later moves of the same window never apply it again.
    MoveTo(300, 260);
    MoveTo(310, 270);
    PumpMessages();
    EXPECT_EQ(c.applications, CallsOf({"FTX_SetDlgPos"}).size());
    EXPECT_EQ(310, Position().x);
    // Each new window applies it again.
    Click(IDC_CLOSE_BUTTON);
    Log().calls.clear();
    ASSERT_EQ(1, Invoke());
    dialog = PluginDialog();
    PumpMessages();
    EXPECT_EQ(c.applications, CallsOf({"FTX_SetDlgPos"}).size());
}

const VersionCase kVersionCases[] = {{2000, 1}, {2001, 2}, {2002, 2}, {-1, 1}};

INSTANTIATE_TEST_SUITE_P(Hosts, DialogHostVersionTest, ::testing::ValuesIn(kVersionCases),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                             return TestCaseName("version " + std::to_string(info.param.version));
                         });

using DialogPositionTest = OpenDialogTest;

TEST_F(DialogPositionTest, ReapplyingThePositionIsNotRepeatedByThePositionChangeItCauses) {
    SettingsRecord stored = WithPosition(200, 150);
    StoreSettingsValue(&stored, sizeof(stored));
    BuildSampleDocument(Doc());
    Boot();
    Host().finaleVersion = 2000;  // leaves the re-apply pending
    ASSERT_EQ(1, Invoke());
    dialog = PluginDialog();
    PumpMessages();
    Host().finaleVersion = 2001;
    Log().calls.clear();
    MoveTo(400, 300);  // the re-application moves the window back, inside this move
    PumpMessages();
    EXPECT_TRUE(SameCalls(CallsOf({"FTX_SetDlgPos"}), {{"FTX_SetDlgPos", {Cell(dialog), 200, 150}}}));
    EXPECT_EQ(200, Position().x);
    EXPECT_EQ(150, Position().y);
}

TEST_F(DialogPositionTest, TheDialogTakesOnTheHostMainWindowsEnabledStateAtItsNextPositionChange) {
    OpenSample();
    EnableWindow(Host().mainWindow, FALSE);
    EXPECT_TRUE(IsWindowEnabled(dialog)) << "nothing changes before the dialog moves";
    Log().calls.clear();
    MoveTo(150, 100);
    EXPECT_FALSE(IsWindowEnabled(dialog));
    EXPECT_TRUE(SameCalls(CallsOf({"EnableWindow"}), {{"EnableWindow", {Cell(dialog), 0}}}));
    EnableWindow(Host().mainWindow, TRUE);
    MoveTo(160, 110);
    EXPECT_TRUE(IsWindowEnabled(dialog));
}

}  // namespace
}  // namespace testbed
