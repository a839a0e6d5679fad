// The interactive host window over the sample document: its Plug-ins menu drives the plug-in's
// entry points, its staff view shows music, selection and the last play, its log pane lists the
// plays. The pictures are left in build/artifacts for a person to look at.
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "model/document_builder.h"
#include "support/host_fixture.h"
#include "host/dialog_driver.h"
#include "host/interactive_view.h"
#include "model/sample_document.h"
#include "host/window_picture.h"
#include "score/score_import.h"
#include "support/test_files.h"

namespace testbed {
namespace {

typedef int32_t(__stdcall* PlayMeasuresFn)(int16_t first, int16_t last, int16_t staff, uint16_t list);

// The host's ordinal 17, called as the plug-in calls it.
PlayMeasuresFn HostPlayMeasures() {
    return reinterpret_cast<PlayMeasuresFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(17))));
}

std::string MenuText(HMENU menu, int position) {
    char text[128] = "";
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof(text), MF_BYPOSITION);
    return text;
}

std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    HWND pane = InteractiveLogPane();
    int count = static_cast<int>(SendMessageA(pane, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char line[512] = "";
        SendMessageA(pane, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
        lines.push_back(line);
    }
    return lines;
}

// Lets every pending paint reach the screen before a picture is taken.
void Settle() {
    for (int i = 0; i < 5; ++i) {
        PumpMessages();
        Sleep(40);
    }
}

bool WriteScreenPicture(const RECT& area, const char* name) {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    return CaptureScreenArea(area, &width, &height, &rgb) && WritePng(ArtifactPath(name), width, height, rgb);
}

RECT Union(HWND a, HWND b) {
    RECT ra, rb, both;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    UnionRect(&both, &ra, &rb);
    return both;
}

// The staff view as drawn, its pixels read in the view's own client coordinates.
struct ViewPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    POINT offset = {0, 0};  // client origin within the captured window

    bool Take() {
        HWND view = InteractiveStaffView();
        if (!view) return false;
        RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Settle();
        if (!CaptureWindow(view, &width, &height, &rgb)) return false;
        RECT frame;
        GetWindowRect(view, &frame);
        POINT origin = {0, 0};
        ClientToScreen(view, &origin);
        offset = POINT{origin.x - frame.left, origin.y - frame.top};
        return true;
    }
    bool Holds(int x, int y) const {
        return x + offset.x >= 0 && x + offset.x < width && y + offset.y >= 0 && y + offset.y < height;
    }
    COLORREF Pixel(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y + offset.y) * width + x + offset.x) * 3];
        return RGB(p[0], p[1], p[2]);
    }
    void Save(const char* name) const { WritePng(ArtifactPath(name), width, height, rgb); }
};

class InteractiveViewTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        BuildSampleDocument(Doc());
    }
    void TearDown() override {
        CloseInteractiveView();
        HostTest::TearDown();
    }
    HWND Main() { return Host().mainWindow; }
};

TEST_F(InteractiveViewTest, ThePluginsMenuHoldsThePluginsItemAndChoosingItInvokesThePlugin) {
    Boot();
    ASSERT_TRUE(OpenInteractiveView(plugin));
    HMENU bar = GetMenu(Main());
    ASSERT_NE(nullptr, bar);
    ASSERT_EQ(2, GetMenuItemCount(bar));
    EXPECT_EQ("&Plug-ins", MenuText(bar, 0));
    EXPECT_EQ("Play&back", MenuText(bar, 1)) << "the host's own Stop, for a play heard live";
    ASSERT_EQ(1, GetMenuItemCount(GetSubMenu(bar, 1)));
    EXPECT_EQ("&Stop", MenuText(GetSubMenu(bar, 1), 0));
    HMENU items = GetSubMenu(bar, 0);
    ASSERT_EQ(1, GetMenuItemCount(items));
    EXPECT_EQ("Orvo Playback [v 1.00b]...", MenuText(items, 0));
    EXPECT_EQ(PluginMenuCommand(0), GetMenuItemID(items, 0));

    SendMessageA(Main(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(items), 0);
    EXPECT_EQ(0u, GetMenuState(items, 0, MF_BYPOSITION) & MF_GRAYED) << "GetMenuStatus answers 1";

    for (int choice = 1; choice <= 2; ++choice) {
        SCOPED_TRACE(choice);
        SendMessageA(Main(), WM_COMMAND, MAKEWPARAM(PluginMenuCommand(0), 0), 0);
        PumpMessages();
        ASSERT_NE(nullptr, PluginDialog());
        EXPECT_TRUE(IsWindowVisible(PluginDialog()));
        EXPECT_EQ(static_cast<size_t>(choice), CallsOf({"FENNIX_HandShake"}).size()) << "one Invoke per choice";
        std::vector<Call> created = CallsOf({"ord15"});
        ASSERT_EQ(1u, created.size()) << "the second choice re-activates the open dialog";
        EXPECT_EQ(20128u, created[0].args[0]);
        EXPECT_EQ(Cell(Main()), created[0].args[2]) << "the dialog belongs to the host's main window";
    }
    EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(InteractiveViewTest, WithoutPluginItemsTheMenuSaysSoAndInvokesNothing) {
    PluginEntryPoints none = {};
    ASSERT_TRUE(OpenInteractiveView(none));
    HMENU items = GetSubMenu(GetMenu(Main()), 0);
    ASSERT_EQ(1, GetMenuItemCount(items));
    EXPECT_EQ("(no plug-in items)", MenuText(items, 0));
    EXPECT_NE(0u, GetMenuState(items, 0, MF_BYPOSITION) & MF_GRAYED);
}

// Background of a cell, away from its music mark, its middle, where the mark is, and its foot,
// where a selection under the last play shows.
struct CellCase {
    const char* name;
    int row;          // 0 = staff 1
    int16_t measure;
    COLORREF background;
    COLORREF middle;
    COLORREF foot;
};

TEST_F(InteractiveViewTest, TheLogListsEveryPlayAndTheStaffViewShowsMusicSelectionAndTheLastPlay) {
    DocumentBuilder(Doc()).Selection(2, 3, 5, 8);  // staves 2 and 3, measures 5 to 8
    int chainedPlays = 0;
    static int* chained;
    chained = &chainedPlays;
    Host().onPlay = [](const PlayDescription&) { ++*chained; };
    PluginEntryPoints none = {};
    ASSERT_TRUE(OpenInteractiveView(none));

    PlayMeasuresFn play = HostPlayMeasures();
    ASSERT_NE(nullptr, play);
    play(3, 10, 0, kScoreIUList);
    play(8, 14, 3, kScoreIUList);
    EXPECT_EQ(2, chainedPlays) << "the handler set before the view still hears every play";
    EXPECT_EQ((std::vector<std::string>{
                  "Play 1: measures 3 to 10 of staves 1, 2, 3, 4, 5 (IU list 0, every staff)",
                  "Play 2: measures 8 to 14 of staff 3 (IU list 0, one staff)",
              }),
              LogLines());

    ViewPicture picture;
    ASSERT_TRUE(picture.Take());
    auto pixel = [&](int x, int y) { return picture.Pixel(x, y); };

    // Music in the sample: staff s holds music in measures 3..23 where (measure + s) % 4 != 0.
    const CellCase cases[] = {
        {"staff 3 in the last play", 2, 13, kViewPlayed, kViewPlayed, kViewPlayed},
        {"staff 3 played with music", 2, 14, kViewPlayed, kViewMusic, kViewPlayed},
        {"staff 3 played and selected", 2, 8, kViewPlayed, kViewMusic, kViewSelected},
        {"staff 2 beside the last play", 1, 13, kViewEmpty, kViewMusic, kViewEmpty},
        {"staff 3 selected, played only before", 2, 6, kViewSelected, kViewMusic, kViewSelected},
        {"staff 2 selected, empty", 1, 6, kViewSelected, kViewSelected, kViewSelected},
        {"staff 1 outside the selection", 0, 6, kViewEmpty, kViewMusic, kViewEmpty},
        {"staff 1 empty measure", 0, 3, kViewEmpty, kViewEmpty, kViewEmpty},
        {"staff 5 before the music starts", 4, 1, kViewEmpty, kViewEmpty, kViewEmpty},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        RECT cell;
        ASSERT_TRUE(StaffViewCell(c.row, c.measure, &cell));
        ASSERT_GT(cell.right - cell.left, 8);
        ASSERT_GT(cell.bottom - cell.top, 8);
        EXPECT_EQ(c.background, pixel(cell.left + 2, cell.top + 2));
        EXPECT_EQ(c.middle, pixel((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
        EXPECT_EQ(c.foot, pixel(cell.left + 2, cell.bottom - 2));
    }
    RECT outside;
    EXPECT_FALSE(StaffViewCell(5, 1, &outside)) << "the sample has five staves";
    EXPECT_FALSE(StaffViewCell(0, 25, &outside)) << "and 24 measures";
    EXPECT_FALSE(StaffViewCell(0, 0, &outside));
    picture.Save("interactive-view.png");
}

// A score wider than the window starts at its first measure and scrolls to each play, so that
// what was played is always in view with its music.
TEST_F(InteractiveViewTest, ALongScoreScrollsToEachPlayAndShowsItsMusic) {
    Doc() = Document();
    DocumentBuilder(Doc()).Staves(12).Measures(400).MusicRange(7, 1, 400).Music(3, 399);
    PluginEntryPoints none = {};
    ASSERT_TRUE(OpenInteractiveView(none));
    ShowOpenDocument();
    ViewPicture picture;
    auto middle = [&](int row, int16_t measure) {
        RECT cell = {};
        EXPECT_TRUE(StaffViewCell(row, measure, &cell));
        int x = (cell.left + cell.right) / 2, y = (cell.top + cell.bottom) / 2;
        return picture.Holds(x, y) ? picture.Pixel(x, y) : CLR_INVALID;
    };
    ASSERT_TRUE(picture.Take());
    EXPECT_EQ(1, StaffViewFirstMeasure(InteractiveStaffView()));
    EXPECT_EQ(kViewMusic, middle(6, 1));
    EXPECT_EQ(CLR_INVALID, middle(6, 400)) << "the end is beyond the window";

    HostPlayMeasures()(395, 400, 0, kScoreIUList);
    ASSERT_TRUE(picture.Take());
    EXPECT_EQ(kViewMusic, middle(6, 400));
    EXPECT_EQ(kViewMusic, middle(2, 399));
    EXPECT_EQ(kViewPlayed, middle(2, 398)) << "played, and without music";
    EXPECT_EQ(CLR_INVALID, middle(6, 1)) << "the start is scrolled out";
    picture.Save("interactive-long-score.png");
}

// Should Enter not reach the item, the menu is closed rather than left waiting for a hand.
void CALLBACK CloseAnyMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    EndMenu();
}

// Stands in for a person's hand while the menu is open: takes the picture, then presses Enter
// on the item the keyboard opened the menu at.
void CALLBACK PictureTheOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    RECT area;
    GetWindowRect(Host().mainWindow, &area);
    WriteScreenPicture(area, "interactive-menu.png");
    PostMessageA(Host().mainWindow, WM_KEYDOWN, VK_RETURN, 0);
    SetTimer(nullptr, 0, 3000, CloseAnyMenu);
}

TEST_F(InteractiveViewTest, ChoosingTheMenuItemAndPressingPlayLeavesAPictureOfTheWindow) {
    DocumentBuilder(Doc()).Selection(1, 2, 9, 12);
    Boot();
    ASSERT_TRUE(OpenInteractiveView(plugin));
    Settle();

    // Alt+P opens the Plug-ins menu at its first item, as a person would with the keyboard.
    SetTimer(nullptr, 0, 300, PictureTheOpenMenu);
    SendMessageA(Main(), WM_SYSCOMMAND, SC_KEYMENU, 'p');
    PumpMessages();
    ASSERT_NE(nullptr, PluginDialog()) << "Enter on the item invoked the plug-in";
    EXPECT_EQ(1u, CallsOf({"FENNIX_HandShake"}).size());

    // Where its template puts it, the dialog opens beside the staff view, not over it.
    HWND dialog = PluginDialog();
    RECT box, view, both;
    GetWindowRect(dialog, &box);
    GetWindowRect(InteractiveStaffView(), &view);
    EXPECT_FALSE(IntersectRect(&both, &box, &view)) << "the dialog covers the staff view";
    Settle();

    Log().calls.clear();
    PressButton(GetDlgItem(dialog, IDC_PLAY_BUTTON));
    Settle();
    EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << "the dialog is back after the Play";
    // The stored defaults: the full score from the leftmost measure to the end, trimmed to the
    // sample's measures with music.
    ASSERT_EQ(1u, Host().plays.size());
    EXPECT_EQ(3, Host().plays[0].first);
    EXPECT_EQ(23, Host().plays[0].last);
    EXPECT_EQ((std::vector<std::string>{"Play 1: measures 3 to 23 of staves 1, 2, 3, 4, 5 (IU list 0, every staff)"}),
              LogLines());

    EXPECT_TRUE(WriteScreenPicture(Union(Main(), dialog), "interactive.png"));
}

// Real scores in the host window as a run leaves them: the title in the caption, the view at the
// play, the dialog beside it in the user's language.
class ScoreWindowTest : public HostTest {
protected:
    void OpenScore(const char* name) {
        std::string error;
        ASSERT_TRUE(ImportScore(ScorePath(name), ImportOptions(), &Doc(), nullptr, &error)) << error;
        ShowOpenDocument();
    }
    void OpenDialog(const SettingsRecord& stored) {
        StoreSettingsValue(&stored, sizeof(stored));
        Boot();
        TellPlays(true);
        ASSERT_EQ(1, Invoke());
        Settle();
    }
    std::string Caption() {
        char text[256] = "";
        GetWindowTextA(Host().mainWindow, text, sizeof(text));
        return text;
    }
    bool Picture(const char* name) { return WriteScreenPicture(Union(Host().mainWindow, PluginDialog()), name); }
};

TEST_F(ScoreWindowTest, ALatePlayOfALongScoreIsInViewAndTheStatusBarSaysWhatWasPlayed) {
    SKIP_WITHOUT_SCORES();
    OpenScore("schumann_robert-opus41no1-movement1.xml");
    EXPECT_EQ("schumann_robert-opus41no1-movement1.xml - Stand-in host", Caption()) << "untitled: its file's name";
    SettingsRecord stored;
    stored.startAtLeftmost = stored.stopAtEnd = 0;
    stored.startMeasure = 300;
    stored.stopMeasure = 320;
    OpenDialog(stored);
    PressButton(GetDlgItem(PluginDialog(), IDC_PLAY_BUTTON));
    Settle();
    ASSERT_EQ(1u, Host().plays.size());
    const PlayedRequest& play = Host().plays[0];
    RECT first, last, view;
    ASSERT_TRUE(StaffViewCell(0, play.first, &first));
    ASSERT_TRUE(StaffViewCell(0, play.last, &last));
    GetClientRect(InteractiveStaffView(), &view);
    EXPECT_GE(first.left, 0) << "measure " << play.first << " is in view";
    EXPECT_LE(last.right, view.right) << "measure " << play.last << " is in view";
    EXPECT_GT(StaffViewFirstMeasure(InteractiveStaffView()), 200) << "scrolled from the start";
    EXPECT_EQ("Played measures " + std::to_string(play.first) + " to " + std::to_string(play.last) + " of 4 staves",
              StatusBarShows());
    EXPECT_TRUE(Picture("window-late-play.png"));
}

struct DialogLanguageCase {
    int32_t language;
    const char* scope;
    const char* picture;
};

const DialogLanguageCase kDialogLanguageCases[] = {
    {0, "Full Score", "window-dialog-english.png"},
    {2, "Ganze Partitur", "window-dialog-german.png"},
};

// CTest names each case with this.
void PrintTo(const DialogLanguageCase& c, std::ostream* out) { *out << c.picture; }

// Each language in a host of its own.
class ScoreWindowLanguageTest : public ScoreWindowTest, public ::testing::WithParamInterface<DialogLanguageCase> {};

TEST_P(ScoreWindowLanguageTest, TheDialogOverAScoreInTheUsersLanguage) {
    SKIP_WITHOUT_SCORES();
    const DialogLanguageCase& c = GetParam();
    OpenScore("tutorial-apres-un-reve.musicxml");
    EXPECT_EQ("Apr\xE8s un r\xEAve - Stand-in host", Caption());
    Host().userLanguage = c.language;
    OpenDialog(SettingsRecord());
    char scope[64] = "";
    GetDlgItemTextA(PluginDialog(), IDC_SCOPE_COMBO, scope, sizeof(scope));
    EXPECT_STREQ(c.scope, scope);
    RECT box, view, both;
    GetWindowRect(PluginDialog(), &box);
    GetWindowRect(InteractiveStaffView(), &view);
    EXPECT_FALSE(IntersectRect(&both, &box, &view)) << "the dialog covers the staff view";
    EXPECT_TRUE(Picture(c.picture));
}

INSTANTIATE_TEST_SUITE_P(Languages, ScoreWindowLanguageTest, ::testing::ValuesIn(kDialogLanguageCases),
                         [](const ::testing::TestParamInfo<DialogLanguageCase>& info) {
                             return info.param.language == 0 ? std::string("English") : std::string("German");
                         });

}  // namespace
}  // namespace testbed
