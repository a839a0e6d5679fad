// Opening the dialog: the first invocation has the host build it, a second one brings the same
// dialog back, and a host that made no window is asked again.
#include <windows.h>

#include "support/dialog_fixture.h"
#include "model/sample_document.h"

namespace testbed {
namespace {

using DialogOpenTest = OpenDialogTest;

TEST_F(DialogOpenTest, TheFirstInvocationHasTheHostCreateTemplate20128UnderItsMainWindow) {
    OpenSample();
    uint32_t d = Cell(dialog);
    uint32_t proc = Cell(reinterpret_cast<void*>(PluginDialogProcedure()));
    uint32_t hook = Cell(reinterpret_cast<void*>(Host().notifyHook));
    EXPECT_TRUE(SameCalls(CallsOf({"ord15", "FTX_SetDlgPos", "FENNIX_SetNotifyHook"}),
                          {{"ord15", {20128, proc, Cell(Host().mainWindow), 0, 0}},
                           {"FTX_SetDlgPos", {d, C(-32768), C(-32768)}},
                           {"FTX_SetDlgPos", {d, C(-32768), C(-32768)}},
                           {"FENNIX_SetNotifyHook", {hook, 1}}}));
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(Host().mainWindow, GetWindow(dialog, GW_OWNER));
}

TEST_F(DialogOpenTest, ASecondInvocationRestoresTheMinimisedDialogAndRegistersTheHookAgain) {
    OpenSample();
    SetText(IDC_START_MEASURE_EDIT, "5");
    ASSERT_EQ(7, SendMessageA(Item(IDC_SCOPE_COMBO), CB_GETCOUNT, 0, 0));
    ChooseScope(3);
    PressMinimiseBox(dialog);
    ActivateWindow(Host().mainWindow);
    PumpMessages();
    ASSERT_TRUE(IsIconic(dialog));
    Log().calls.clear();

    EXPECT_EQ(1, Invoke());
    PumpMessages();
    uint32_t d = Cell(dialog);
    EXPECT_TRUE(SameCalls(CallsOf({"ord15", "ShowWindow", "SetActiveWindow", "FENNIX_SetNotifyHook"}),
                          {{"ShowWindow", {d, SW_RESTORE}},
                           {"SetActiveWindow", {d}},
                           {"FENNIX_SetNotifyHook", {Cell(reinterpret_cast<void*>(Host().notifyHook)), 1}}}));
    EXPECT_FALSE(IsIconic(dialog));
    EXPECT_EQ(dialog, GetActiveWindow());
    EXPECT_EQ(dialog, PluginDialog()) << "no second dialog";
    EXPECT_EQ(2, Host().notifyHookRegistrations);
    EXPECT_EQ("5", Text(IDC_START_MEASURE_EDIT));
    EXPECT_EQ(3, SendMessageA(Item(IDC_SCOPE_COMBO), CB_GETCURSEL, 0, 0));
}

TEST_F(DialogOpenTest, WhenTheHostMakesNoWindowTheNextInvocationTriesAgain) {
    BuildSampleDocument(Doc());
    Boot();
    Host().dialogCreationFails = true;
    EXPECT_EQ(1, Invoke());
    EXPECT_EQ(nullptr, PluginDialog());
    Host().dialogCreationFails = false;
    Log().calls.clear();
    EXPECT_EQ(1, Invoke());
    EXPECT_EQ(1u, CallsOf({"ord15"}).size());
    EXPECT_EQ(0u, CallsOf({"ShowWindow", "SetActiveWindow"}).size()) << "no stale handle was re-activated";
    EXPECT_NE(nullptr, PluginDialog());
}

}  // namespace
}  // namespace testbed
