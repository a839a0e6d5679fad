// The dialog's controls at work on their own: the two radio pairs, the staff-system spin, the
// caret a Measure radio places, and the spin range the plug-in sets.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "support/dialog_fixture.h"

namespace testbed {
namespace {

using DialogControlsTest = OpenDialogTest;

TEST_F(DialogControlsTest, TheTwoRadioPairsSwitchIndependently) {
    OpenSample();
    Click(IDC_START_MEASURE_RADIO);
    Click(IDC_STOP_MEASURE_RADIO);
    Click(IDC_START_LEFTMOST_RADIO);
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, IDC_START_MEASURE_RADIO));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_START_LEFTMOST_RADIO));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_STOP_MEASURE_RADIO));
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, IDC_STOP_END_RADIO));
    Click(IDC_STOP_END_RADIO);
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, IDC_STOP_MEASURE_RADIO));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_STOP_END_RADIO));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_START_LEFTMOST_RADIO));
}

TEST_F(DialogControlsTest, TheStaffSystemSpinWritesItsEditByItselfAndItsNotificationChangesNothingElse) {
    OpenSample();
    SendMessageA(Item(IDC_STAFF_SYSTEM_SPIN), UDM_SETRANGE32, 1, 10);
    SendMessageA(Item(IDC_STAFF_SYSTEM_SPIN), UDM_SETPOS32, 0, 3);
    std::string start = Text(IDC_START_MEASURE_EDIT), stop = Text(IDC_STOP_MEASURE_EDIT);
    Log().calls.clear();
    Press(IDC_STAFF_SYSTEM_EDIT, VK_UP);  // one step through the arrow keys
    EXPECT_EQ("4", Text(IDC_STAFF_SYSTEM_EDIT));
    EXPECT_EQ(start, Text(IDC_START_MEASURE_EDIT));
    EXPECT_EQ(stop, Text(IDC_STOP_MEASURE_EDIT));
    EXPECT_TRUE(CallsOf({"ord58", "ord60", "FTX_MeasureToString"}).empty());
}

TEST_F(DialogControlsTest, ClickingAMeasureRadioPutsTheCaretInItsEditWithTheWholeTextSelected) {
    OpenSample();
    SetText(IDC_STOP_MEASURE_EDIT, "17");
    SetFocus(Item(IDC_SCOPE_COMBO));
    Click(IDC_STOP_MEASURE_RADIO);
    EXPECT_EQ(Item(IDC_STOP_MEASURE_EDIT), GetFocus());
    DWORD first = 99, last = 99;
    SendMessageA(Item(IDC_STOP_MEASURE_EDIT), EM_GETSEL, reinterpret_cast<WPARAM>(&first),
                 reinterpret_cast<LPARAM>(&last));
    EXPECT_EQ(0u, first);
    EXPECT_EQ(2u, last);
}

struct SpinRangeCase {
    int16_t lower, upper;
};

TEST_F(DialogControlsTest, SetSpinRangeGivesTheSpinItsLowerAndUpperBound) {
    OpenSample();
    // The plug-in's own operation, built into the probe, on the plug-in's dialog.
    ASSERT_NE(nullptr, LoadProbe());
    auto setSpinRange = ProbeFn<LRESULT(__stdcall*)(HWND, int16_t, int16_t, int16_t)>("Probe_SetSpinRange");
    ASSERT_NE(nullptr, setSpinRange);
    const SpinRangeCase cases[] = {{1, 24}, {1, 1}, {3, 2}, {-5, 300}, {1, 32767}};
    for (const SpinRangeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.lower) + ".." + std::to_string(c.upper));
        setSpinRange(dialog, IDC_START_MEASURE_SPIN, c.lower, c.upper);
        std::pair<int, int> range = SpinRange(IDC_START_MEASURE_SPIN);
        EXPECT_EQ(c.lower, range.first);
        EXPECT_EQ(c.upper, range.second);
    }
}

}  // namespace
}  // namespace testbed
