// Closing the dialog: each way the user or the host closes it keeps the position and the scope
// in the settings; a closed dialog is built afresh at its saved place; a destruction by the host
// alone, or a handle that names no window, saves nothing.
#include <windows.h>

#include <ostream>
#include <vector>

#include "support/dialog_fixture.h"

namespace testbed {
namespace {

struct CloseCase {
    const char* name;
    void (*act)(HWND dialog);
    bool closes;
};

// CTest names each case with this.
void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

const CloseCase kCloseCases[] = {
    {"close box", [](HWND d) { PressCloseBox(d); }, true},
    {"Close button", [](HWND d) { PressButton(GetDlgItem(d, IDC_CLOSE_BUTTON)); }, true},
    {"host event 52", [](HWND) { FireHostEvent(52, 0); }, true},
    {"Play", [](HWND d) { PressButton(GetDlgItem(d, IDC_PLAY_BUTTON)); }, false},
};

// Each way on a dialog of its own.
class DialogCloseWayTest : public OpenDialogTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DialogCloseWayTest, LeavesThePositionAndScopeInTheSettings) {
    const CloseCase& c = GetParam();
    OpenSample();
    MoveTo(123, 77);
    ASSERT_EQ(7, SendMessageA(Item(IDC_SCOPE_COMBO), CB_GETCOUNT, 0, 0));
    ChooseScope(2);  // selected measures: a scope whose choice is always usable
    PumpMessages();
    Log().calls.clear();
    c.act(dialog);
    PumpMessages();
    std::vector<ExpectedCall> expected = {{"FTX_GetDlgPos", {Cell(dialog), 123, 77}}};
    if (c.closes) expected.push_back({"ord16", {Cell(dialog)}});
    EXPECT_TRUE(SameCalls(CallsOf({"FTX_GetDlgPos", "ord16"}), expected));
    EXPECT_EQ(!c.closes, IsWindow(dialog) != 0);
    SettingsRecord stored = Stored();
    EXPECT_EQ(2, stored.scope);
    EXPECT_EQ(123, stored.positionX);
    EXPECT_EQ(77, stored.positionY);
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogCloseWayTest, ::testing::ValuesIn(kCloseCases),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return TestCaseName(info.param.name); });

using DialogCloseTest = OpenDialogTest;

TEST_F(DialogCloseTest, AClosedDialogIsBuiltAfreshAtItsSavedPlace) {
    OpenSample();
    MoveTo(210, 130);
    Click(IDC_CLOSE_BUTTON);
    ASSERT_EQ(nullptr, PluginDialog());
    Log().calls.clear();
    EXPECT_EQ(1, Invoke());
    dialog = PluginDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(1u, CallsOf({"ord15"}).size());
    EXPECT_EQ(210, Position().x);
    EXPECT_EQ(130, Position().y);
}

TEST_F(DialogCloseTest, ADestructionByTheHostAloneSavesNothingAndTheNextInvocationBuildsANewDialog) {
    OpenSample();
    MoveTo(123, 77);
    ASSERT_EQ(7, SendMessageA(Item(IDC_SCOPE_COMBO), CB_GETCOUNT, 0, 0));
    ChooseScope(2);
    Log().calls.clear();
    DestroyWindow(dialog);
    PumpMessages();
    EXPECT_TRUE(CallsOf({"FTX_GetDlgPos", "ord16"}).empty());
    for (const Call& c : CallsOf({"ord57"}))
        EXPECT_NE(static_cast<uint32_t>(IDC_STAFF_SYSTEM_EDIT), c.args[1]) << "the scope choice was not read";
    EXPECT_EQ(1, Invoke());
    EXPECT_EQ(1u, CallsOf({"ord15"}).size());
    EXPECT_TRUE(CallsOf({"ShowWindow", "SetActiveWindow"}).empty());
    SettingsRecord stored = Stored();
    EXPECT_EQ(0, stored.scope);
    EXPECT_EQ(-32768, stored.positionX);
    EXPECT_EQ(-32768, stored.positionY);
}

TEST_F(DialogCloseTest, ClosingAHandleThatNamesNoWindowOnlyForgetsIt) {
    OpenSample();
    HWND gone = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    Log().calls.clear();
    // Straight to the procedure: no user action can close a window that is gone.
    EXPECT_EQ(1, PluginDialogProcedure()(gone, WM_CLOSE, 0, 0, 0));
    EXPECT_TRUE(CallsOf({"FTX_GetDlgPos", "ord57", "ord16"}).empty());
    EXPECT_EQ(1, Invoke());
    EXPECT_EQ(1u, CallsOf({"ord15"}).size()) << "the forgotten dialog is not re-activated";
    EXPECT_EQ(-32768, Stored().positionX);
}

}  // namespace
}  // namespace testbed
