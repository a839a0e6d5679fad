// Runs worked by hand: the interactive window of a run, driven from this process as a person
// drives it, prints each play as a scripted run does and ends with the window.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "host/interactive_view.h"
#include "run/play_run_fixture.h"

namespace testbed {
namespace {

struct WindowSearch {
    DWORD process;
    const char* windowClass;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND w, LPARAM p) {
    WindowSearch* s = reinterpret_cast<WindowSearch*>(p);
    DWORD owner = 0;
    char name[64] = "";
    GetWindowThreadProcessId(w, &owner);
    GetClassNameA(w, name, sizeof(name));
    if (owner != s->process || lstrcmpA(name, s->windowClass) != 0 || !IsWindowVisible(w)) return TRUE;
    s->found = w;
    return FALSE;
}

// A shown top-level window of that process and class, waited for.
HWND WindowOf(DWORD process, const char* windowClass) {
    WindowSearch search = {process, windowClass, nullptr};
    for (int tries = 0; tries < 200 && !search.found; ++tries) {
        EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(50);
    }
    return search.found;
}

// By hand: the person chooses the menu item, presses Play and closes the window; each play is
// printed as in a scripted run, and the session ends with the window.
TEST_F(PlayRunTest, AnInteractiveSessionPrintsEachPlayAndEndsWithTheWindow) {
    std::string midi = temp.Path("by-hand.mid");
    bool drove = false;
    RunResult r = RunHost({SampleScore(), "--interactive", "--midi", midi}, [&](const RunningHost& run) {
        HWND main = WindowOf(run.process, "TestbedFinaleMain");
        if (!main) return;
        PostMessageA(main, WM_COMMAND, PluginMenuCommand(0), 0);
        HWND dialog = WindowOf(run.process, "#32770");
        if (!dialog) return;
        SendMessageA(GetDlgItem(dialog, IDC_PLAY_BUTTON), BM_CLICK, 0, 0);
        PostMessageA(main, WM_CLOSE, 0, 0);
        drove = true;
    });
    ASSERT_TRUE(drove) << "the host's window or the plug-in's dialog did not appear";
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_EQ("play 1-12 staves 1,2,3,4,5 (Flute, Clarinet in Bb, Piano (1), Piano (2), Violoncello) list 0\n", r.out);
    EXPECT_EQ(0u, ReadFileBytes(midi).find("MThd"));
}

// By hand after a script: the actions run first and their lines are out while the window is still
// open for the person, whose own plays follow; the run ends when they close the window.
TEST_F(PlayRunTest, WithActionsTheInteractiveWindowOpensAfterThemAndStaysUntilClosed) {
    std::string printedWhileOpen, statusWhileOpen;
    bool drove = false;
    std::vector<std::string> args = {SampleScore(), "--interactive", "--do", "scope staff; row 1; play"};
    RunResult r = RunHost(args, [&](const RunningHost& run) {
        HWND main = WindowOf(run.process, "TestbedFinaleMain");
        HWND dialog = main ? WindowOf(run.process, "#32770") : nullptr;
        if (!dialog) return;
        Sleep(500);  // the window is open, and stays so
        printedWhileOpen = run.Printed();
        char text[256] = "";
        // WM_GETTEXT, unlike the status bar's own messages, crosses processes: it reads part 0.
        SendMessageA(FindWindowExA(main, nullptr, STATUSCLASSNAMEA, nullptr), WM_GETTEXT, sizeof(text),
                     reinterpret_cast<LPARAM>(text));
        statusWhileOpen = text;
        SendMessageA(GetDlgItem(dialog, IDC_CLOSE_BUTTON), BM_CLICK, 0, 0);
        PostMessageA(main, WM_COMMAND, PluginMenuCommand(0), 0);
        dialog = WindowOf(run.process, "#32770");
        if (dialog) SendMessageA(GetDlgItem(dialog, IDC_PLAY_BUTTON), BM_CLICK, 0, 0);
        PostMessageA(main, WM_CLOSE, 0, 0);
        drove = dialog != nullptr;
    });
    ASSERT_TRUE(drove) << "the host's window or the plug-in's dialog did not appear";
    EXPECT_EQ(0u, r.status) << r.err;
    const char script[] = "play 1-9 staves 1 (Flute) list 0\nscan: 5 tests, status text restored\n";
    EXPECT_EQ(script, printedWhileOpen);
    EXPECT_EQ("Played measures 1 to 9: Flute", statusWhileOpen) << "the host's own words on the script's play";
    EXPECT_EQ(std::string(script) + "play 1-9 staves 1 (Flute) list 0\n", r.out)
        << "the reopened list starts at its first row";
    EXPECT_EQ("", r.err);
}

// By hand the window has its menus before a script's actions run, so that the dialog they open
// lies below the menu bar, on a display without a window manager as the tests' is.
TEST_F(PlayRunTest, ByHandTheDialogOfAScriptOpensBelowTheMenuBar) {
    RECT box = {};
    POINT client = {0, 0};
    bool drove = false;
    RunResult r = RunHost({SampleScore(), "--interactive", "--do", "close; open; play"}, [&](const RunningHost& run) {
        HWND main = WindowOf(run.process, "TestbedFinaleMain");
        // The dialog the script opened again, once its play is out.
        for (int tries = 0; tries < 200 && run.Printed().find("play ") == std::string::npos; ++tries) Sleep(50);
        HWND dialog = main ? WindowOf(run.process, "#32770") : nullptr;
        if (!dialog) return;
        GetWindowRect(dialog, &box);
        ClientToScreen(main, &client);
        PostMessageA(main, WM_CLOSE, 0, 0);
        drove = true;
    });
    ASSERT_TRUE(drove) << "the host's window or the plug-in's dialog did not appear";
    EXPECT_EQ(0u, r.status) << r.err;
    EXPECT_GE(box.top, client.y) << "the dialog covers the menu bar";
}

}  // namespace
}  // namespace testbed
