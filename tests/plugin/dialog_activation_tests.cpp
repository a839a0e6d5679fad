// The dialog's activation and the companion's window size block: each activation change toggles
// the window size, and each new window starts with the block all zero.
#include <windows.h>

#include <string>
#include <vector>

#include "support/dialog_fixture.h"

namespace testbed {
namespace {

using DialogActivationTest = OpenDialogTest;

struct ActivateCase {
    const char* name;
    WPARAM wParam;
    uint32_t active;
};

TEST_F(DialogActivationTest, ActivationTogglesTheWindowSizeWithTheWholeWParamTestedAndAnswers0) {
    OpenSample();
    uint32_t state = SizeStateCell();
    ASSERT_NE(0u, state);
    const ActivateCase cases[] = {
        {"inactive", WA_INACTIVE, 0},
        {"active", WA_ACTIVE, 1},
        {"activated by a click", WA_CLICKACTIVE, 1},
        {"only the minimised flag in the high word", MAKEWPARAM(WA_INACTIVE, 1), 1},
    };
    for (const ActivateCase& c : cases) {
        SCOPED_TRACE(c.name);
        Log().calls.clear();
        // Straight to the procedure: its answer and its reading of the whole wParam are tested.
        EXPECT_EQ(0, Deliver(WM_ACTIVATE, c.wParam, 0));
        EXPECT_TRUE(SameCalls(RouteCalls(), {{"FTX_ToggleWindowSize", {Cell(dialog), c.active, state, 0}}}));
    }
}

const char kZeroBlock[] = "0000000000000000000000000000";

TEST_F(DialogActivationTest, EachNewWindowStartsWithTheWindowSizeBlockAllZero) {
    OpenSample();
    SizeStateCell();
    Activate(true);
    std::vector<Call> toggles = CallsOf({"FTX_ToggleWindowSize"});
    ASSERT_GE(toggles.size(), 2u);
    EXPECT_EQ(kZeroBlock, toggles.front().text) << "the first call of a new window";
    EXPECT_EQ("5C", toggles.back().text.substr(0, 2)) << "later calls see what the companion left";
    FireHostEvent(5, 0);
    EXPECT_EQ("5C", CallsOf({"FTX_ToggleWindowSize"}).back().text.substr(0, 2)) << "one block for both callers";

    Click(IDC_CLOSE_BUTTON);
    Log().calls.clear();
    ASSERT_EQ(1, Invoke());
    dialog = PluginDialog();
    SizeStateCell();
    EXPECT_EQ(kZeroBlock, CallsOf({"FTX_ToggleWindowSize"}).front().text);
}

}  // namespace
}  // namespace testbed
