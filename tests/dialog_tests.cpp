// The playback dialog as the host and the user meet it: the template in the plug-in's
// resources, the window the host builds from it, the procedure's answer to each message, the
// dialog's life across invocations, and the host events it reacts to.
#include <windows.h>
#include <commctrl.h>
#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "host_fixture.h"
#include "host/window_picture.h"
#include "model/sample_document.h"

namespace testbed {
namespace {

// Converts a signed coordinate to the unsigned 32-bit form in which logged arguments are compared.
// It keeps the sign extension: C(-32768) is 0xFFFF8000.
uint32_t C(int32_t value) { return static_cast<uint32_t>(value); }

// Settings bytes as the registry holds them.
const size_t kScopeOffset = 0;
// The position is two signed 16-bit values at bytes 20 to 23, the same places that
// SettingsWithPosition fills.
const size_t kPositionXOffset = 20;
const size_t kPositionYOffset = 22;
int16_t Field(const std::vector<uint8_t>& bytes, size_t offset) {
    // A block that is too short gives 0x7777, a value no test here expects, so a missing setting
    // fails as a mismatch and nothing is read past the end. Otherwise the low byte comes first: 00
    // 80 gives -32768.
    if (bytes.size() < offset + 2) return 0x7777;
    return static_cast<int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Keeps the handle of the dialog under test and the steps the tests share. Most tests call Open,
// clear the call log, act, and then compare the logged calls with the expected ones.
class DialogTest : public HostTest {
protected:
    // Starts the host over the sample score and invokes the plug-in once.
    void Open() {
        // The document is filled before the plug-in is invoked, so the dialog finds the sample
        // score when it loads its controls.
        BuildSampleDocument(Doc());
        Boot();
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // with whatever dialog then holds.
        ASSERT_EQ(1, Invoke());
        dialog = PluginDialog();
        ASSERT_NE(nullptr, dialog);
        // Handles the messages left over from creation, so that they do not turn up in the log
        // after a test has cleared it.
        PumpMessages();
    }
    // A fresh host and plug-in, for tables whose cases must not see each other.
    void Restart() {
        // Runs the fixture's own end and start in the middle of a test. The handle is reset
        // because it belonged to the host just torn down.
        TearDown();
        SetUp();
        dialog = nullptr;
    }
    // The procedure's own 16-bit answer, which SendMessageA does not pass back for most messages.
    int16_t Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
        // Calls the procedure directly, past the window manager and the dialog manager, so the
        // return value is the procedure's own answer.
        return PluginDialogProcedure()(dialog, message, wParam, lParam, 0xDEADBEEF);
    }
    HWND Item(int id) { return GetDlgItem(dialog, id); }
    POINT Position() {
        // Starts at zero, so asking after the window is gone gives 0, 0. Tests that need the
        // position of a closing dialog read it beforehand.
        RECT r = {};
        GetWindowRect(dialog, &r);
        return POINT{r.left, r.top};
    }
    // Leaves size, stacking order and activation alone, so a move brings position changes but no
    // activation, which would add FTX_ToggleWindowSize calls to the log.
    void MoveTo(int x, int y) { SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); }
    // What the plug-in hands the registry at shutdown.
    std::vector<uint8_t> StoredSettings() {
        // This ends the plug-in, so it must be the last thing done with it in a test or in a table
        // case. Nothing can be invoked again before a Restart.
        EXPECT_EQ(0u, plugin.Terminate(0));
        return ReadSettingsValue();
    }
    // Sets the combo box without its notification: the scope mode stays as it was.
    void SelectScopeItem(int item) {
        // Guards the index passed below. CB_SETCURSEL sends no CBN_SELCHANGE to the parent, which
        // is why the procedure does not learn of the new choice.
        ASSERT_EQ(7, SendMessageA(Item(IDC_SCOPE_COMBO), CB_GETCOUNT, 0, 0));
        SendMessageA(Item(IDC_SCOPE_COMBO), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    }
    // The address of the companion's window size block, as the plug-in passes it.
    uint32_t SizeStateCell() {
        // The address is taken from the third argument of a logged toggle. If none has been
        // logged, an activation is delivered to provoke one, so this call may itself add to the
        // log; tests that compare calls exactly clear the log afterwards.
        std::vector<Call> toggles = CallsOf({"FTX_ToggleWindowSize"});
        if (toggles.empty()) {
            Deliver(WM_ACTIVATE, WA_ACTIVE, 0);
            toggles = CallsOf({"FTX_ToggleWindowSize"});
        }
        return toggles.empty() ? 0 : toggles.back().args[2];
    }

    // Stays set after the window is destroyed. Tests still use the old value then, to compare it
    // with logged arguments or to ask IsWindow.
    HWND dialog = nullptr;
};

// ---- the template ----------------------------------------------------------------------------

// One control of the template; the ids are the numbers the host and the companion use.
struct TemplateControl {
    // The same number serves for the template's id cell, for GetDlgCtrlID and for GetDlgItem on
    // the live dialog.
    uint16_t id;
    uint16_t classAtom;      // 0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x85 combo box; 0: by name
    // Written in lower case, because the template test lowers only the name it has read.
    const char* className;   // the class when given by name
    const char* text;
    int16_t x, y, cx, cy;
    DWORD style;             // without WS_CHILD | WS_VISIBLE, which every control has
};

// The ordinals by which a dialog template refers to the predefined window classes, in the form
// OrdinalOrText returns them.
const uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85;
// The rows stand in creation order, and both the template walk and the child window walk rely on
// it. The order also shows which controls form a radio group: a group runs from one WS_GROUP row
// up to the next.
const TemplateControl kTemplateControls[] = {
    {102, kComboBox, nullptr, "", 5, 5, 112, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {103, kListBox, nullptr, "", 125, 5, 81, 111, LBS_NOTIFY | WS_BORDER | WS_VSCROLL},
    {114, kListBox, nullptr, "", 125, 5, 81, 111, LBS_NOTIFY | LBS_MULTIPLESEL | WS_BORDER | WS_VSCROLL},
    {115, kButton, nullptr, "All", 209, 21, 42, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {116, kButton, nullptr, "None", 209, 42, 42, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {117, kButton, nullptr, "Invert", 209, 70, 42, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {104, kEdit, nullptr, "", 140, 5, 35, 12, ES_LEFT | WS_BORDER | WS_TABSTOP},
    {118, 0, "msctls_updown32", "", 170, 5, 10, 11, 0xB6},
    {105, kStatic, nullptr, "Text", 7, 51, 198, 23, SS_LEFT | WS_GROUP},
    {106, kButton, nullptr, "Start at", 5, 22, 112, 41, BS_GROUPBOX},
    {107, kButton, nullptr, "&Measure", 8, 33, 54, 12, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {108, kButton, nullptr, "&Leftmost measure", 8, 46, 105, 12, BS_AUTORADIOBUTTON},
    {109, kEdit, nullptr, "", 74, 33, 35, 12, ES_LEFT | WS_BORDER | WS_TABSTOP},
    {119, 0, "msctls_updown32", "", 100, 33, 10, 11, 0xB4},
    {110, kButton, nullptr, "Stop at", 5, 68, 112, 41, BS_GROUPBOX},
    {111, kButton, nullptr, "Mea&sure", 8, 79, 54, 12, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {112, kButton, nullptr, "&End of piece", 8, 92, 105, 12, BS_AUTORADIOBUTTON},
    {113, kEdit, nullptr, "", 74, 79, 35, 12, ES_LEFT | WS_BORDER | WS_TABSTOP},
    {120, 0, "msctls_updown32", "", 100, 79, 10, 11, 0xB4},
    {1, kButton, nullptr, "&Play", 45, 121, 45, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {8, kButton, nullptr, "&Close", 105, 121, 45, 14, BS_PUSHBUTTON | WS_TABSTOP},
    {101, kButton, nullptr, "&Options...", 169, 121, 55, 14, BS_PUSHBUTTON | WS_TABSTOP},
};
// Taken from the table, so the header's item count and the number of child windows are both
// checked against the rows themselves.
const size_t kControlCount = sizeof(kTemplateControls) / sizeof(kTemplateControls[0]);

// Reads a standard dialog template: 16-bit cells, strings and ordinals as the format has them.
struct TemplateReader {
    // Moves forward with each read and knows no end. Callers read the fields in the order of the
    // format, since one read skipped would misplace the rest.
    const uint8_t* at;
    uint16_t Word() {
        // Put together from bytes, low byte first, so it works at any address.
        uint16_t w = static_cast<uint16_t>(at[0] | (at[1] << 8));
        at += 2;
        return w;
    }
    DWORD Dword() {
        // Needs a statement of its own: within one expression the two Word() calls could run in
        // either order and swap the halves.
        DWORD low = Word();
        return low | (static_cast<DWORD>(Word()) << 16);
    }
    std::string Text() {
        std::string s;
        // Stops at the 0 cell and leaves the cursor behind it. Characters are narrowed to one
        // byte, which keeps ASCII text intact.
        for (uint16_t c = Word(); c; c = Word()) s += static_cast<char>(c);
        return s;
    }
    // An ordinal (0xFFFF, value) or a text; the ordinal is 0 for a text.
    uint16_t OrdinalOrText(std::string* text) {
        // Only peeks, so that a text keeps its first character. After the 0xFFFF marker exactly
        // one more cell, the ordinal, is consumed.
        if (at[0] == 0xFF && at[1] == 0xFF) {
            at += 2;
            return Word();
        }
        *text = Text();
        return 0;
    }
    // Measures from the template's start, where the format counts its alignment from: an offset of
    // 50 becomes 52.
    void AlignDword(const uint8_t* base) {
        while ((at - base) % 4) ++at;
    }
};

std::string Lower(std::string s) {
    // Converted to unsigned char first, because tolower accepts only EOF and values that fit an
    // unsigned char.
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads the resource itself, without creating a dialog, so it needs Boot but no invocation. The
// fields are consumed strictly in sequence, and later results depend on the earlier reads having
// the right length.
TEST_F(DialogTest, TheTemplateIsAStandardLanguageNeutralDialogWithTheTwentyTwoControlsInOrder) {
    Boot();
    // Names the neutral language explicitly, which FindResourceA offers no way to do. The dialog
    // type is an integer carried in a pointer, so the cast only changes its type.
    HRSRC found = FindResourceExA(PluginModule(), reinterpret_cast<LPCSTR>(RT_DIALOG), MAKEINTRESOURCEA(20128),
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    ASSERT_NE(nullptr, found) << "template 20128, language neutral, in the plug-in's own resources";
    const uint8_t* base = static_cast<const uint8_t*>(LockResource(LoadResource(PluginModule(), found)));
    ASSERT_NE(nullptr, base);
    TemplateReader t{base};

    DWORD style = t.Dword();
    // In an extended template the first two words are 1 and 0xFFFF. The test stops there, because
    // the reads below follow the standard layout.
    ASSERT_FALSE(LOWORD(style) == 1 && HIWORD(style) == 0xFFFF) << "an extended template";
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME |
                                 DS_SETFONT),
              style);
    EXPECT_EQ(0u, t.Dword()) << "extended style";
    EXPECT_EQ(kControlCount, t.Word());
    EXPECT_EQ(6, static_cast<int16_t>(t.Word()));
    EXPECT_EQ(23, static_cast<int16_t>(t.Word()));
    EXPECT_EQ(253, static_cast<int16_t>(t.Word()));
    EXPECT_EQ(138, static_cast<int16_t>(t.Word()));
    std::string menu, windowClass;
    // Menu, window class and title come in this fixed order. Absent ones still take up a single 0
    // cell each, so they have to be read even though they are expected to be empty.
    EXPECT_EQ(0, t.OrdinalOrText(&menu));
    EXPECT_EQ("", menu);
    EXPECT_EQ(0, t.OrdinalOrText(&windowClass));
    EXPECT_EQ("", windowClass) << "the standard dialog class";
    EXPECT_EQ("Orvo Playback  v. 1.00b", t.Text());
    // The font's size and name are stored only when DS_SETFONT is in the style, which was checked
    // above.
    EXPECT_EQ(8, t.Word());
    EXPECT_EQ("MS Sans Serif", t.Text());

    for (const TemplateControl& expected : kTemplateControls) {
        SCOPED_TRACE("control " + std::to_string(expected.id));
        // Has to come before the item's first field: the previous item ends after strings of
        // varying length, and the next one starts at a multiple of 4 bytes.
        t.AlignDword(base);
        EXPECT_EQ(WS_CHILD | WS_VISIBLE | expected.style, t.Dword());
        EXPECT_EQ(0u, t.Dword()) << "extended style";
        EXPECT_EQ(expected.x, static_cast<int16_t>(t.Word()));
        EXPECT_EQ(expected.y, static_cast<int16_t>(t.Word()));
        EXPECT_EQ(expected.cx, static_cast<int16_t>(t.Word()));
        EXPECT_EQ(expected.cy, static_cast<int16_t>(t.Word()));
        EXPECT_EQ(expected.id, t.Word());
        std::string className, text;
        // The three spin rows give ordinal 0 and fill className; the others give their ordinal and
        // leave it empty.
        EXPECT_EQ(expected.classAtom, t.OrdinalOrText(&className));
        // Class names are compared as Windows compares them: some resource compilers store
        // them in capitals.
        if (expected.className) {
            EXPECT_EQ(expected.className, Lower(className));
        }
        EXPECT_EQ(0, t.OrdinalOrText(&text));
        EXPECT_EQ(expected.text, text);
        uint16_t extra = t.Word();
        EXPECT_EQ(0, extra) << "creation data";
        // Adds nothing when the count is the expected 0, so the next item's alignment starts from
        // the end of this one.
        t.at += extra;
    }
}

// ---- the window built from it ------------------------------------------------------------------

std::string ClassOf(HWND window) {
    // Empty from the start, so a failed call reads as an empty class name and not as leftover
    // memory.
    char name[64] = "";
    GetClassNameA(window, name, sizeof(name));
    return name;
}

std::string TextOf(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

const char* ClassNameOf(const TemplateControl& c) {
    // Gives the registered name for a predefined ordinal. Ordinal 0 matches no case and falls
    // through to the name stored in the row.
    switch (c.classAtom) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x85: return "ComboBox";
    }
    return c.className;
}

// Compares the live window with the table, allowing for what Windows itself changes while creating
// the controls: the tab stops of radio buttons, borders, and some class-specific style bits.
TEST_F(DialogTest, TheHostBuildsTheWindowWithTheControlsInTemplateOrderAndTheirClassesAndStyles) {
    Open();
    EXPECT_EQ("Orvo Playback  v. 1.00b", TextOf(dialog));
    LONG style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    // Compared as a whole because WS_CAPTION combines two bits, one of which is plain WS_BORDER.
    EXPECT_EQ(WS_CAPTION, style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) << "a fixed frame";
    EXPECT_TRUE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    EXPECT_EQ("#32770", ClassOf(dialog));

    std::vector<HWND> children;
    // Goes through the children from the top of the stacking order. The dialog manager takes the
    // same order for the Tab key, so it stands for keyboard order below.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    // Must hold before the loop, which uses one index for both the table and this list.
    ASSERT_EQ(kControlCount, children.size());
    std::vector<int> tabStops;
    for (size_t i = 0; i < kControlCount; ++i) {
        const TemplateControl& expected = kTemplateControls[i];
        SCOPED_TRACE("control " + std::to_string(expected.id));
        HWND child = children[i];
        EXPECT_EQ(expected.id, GetDlgCtrlID(child)) << "keyboard order is template order";
        EXPECT_EQ(Lower(ClassNameOf(expected)), Lower(ClassOf(child)));
        LONG childStyle = GetWindowLongA(child, GWL_STYLE);
        EXPECT_TRUE(childStyle & WS_CHILD);
        // Checking an automatic radio button moves its group's tab stop to it.
        bool radio = (expected.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON && expected.classAtom == kButton;
        // A radio button's tab stop follows its check mark, not the table: 108 and 112 are
        // expected to have one although their rows lack the flag, and 107 and 111 to have none
        // although theirs carry it.
        DWORD tabStop = radio ? (IsDlgButtonChecked(dialog, expected.id) ? WS_TABSTOP : 0) : expected.style & WS_TABSTOP;
        EXPECT_EQ(tabStop | (expected.style & WS_GROUP), static_cast<DWORD>(childStyle & (WS_TABSTOP | WS_GROUP)));
        // The dialog manager draws a bordered control with a sunken client edge instead.
        bool bordered = (childStyle & WS_BORDER) || (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        EXPECT_EQ((expected.style & WS_BORDER) != 0, bordered);
        // The bits that decide each control's kind; the rest some classes adjust at creation.
        LONG kindMask = expected.classAtom == kButton    ? BS_TYPEMASK
                        : expected.classAtom == kListBox  ? LBS_NOTIFY | LBS_MULTIPLESEL
                        : expected.classAtom == kComboBox ? 3
                        : !expected.classAtom             ? 0xFFFF
                                                          : 0;
        // Only the masked bits count. The mask is 0 for edits and statics, whose line passes
        // trivially, and the full low word for the spins.
        EXPECT_EQ(static_cast<LONG>(expected.style) & kindMask, childStyle & kindMask);
        if (childStyle & WS_TABSTOP) tabStops.push_back(GetDlgCtrlID(child));
    }
    // With the stored choices "Leftmost measure" and "End of piece" checked.
    EXPECT_EQ((std::vector<int>{102, 115, 116, 117, 104, 108, 109, 112, 113, 1, 8, 101}), tabStops);
}

// Gives the control's outer rectangle in the dialog's client coordinates, which is the system
// MapDialogRect results are measured in.
RECT PlaceInDialog(HWND dialog, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(DialogTest, ControlsThatDoNotMoveSitWhereTheTemplatePutsThemAndTheListsShareOnePlace) {
    Open();
    for (const TemplateControl& expected : kTemplateControls) {
        // Spins place themselves at their edit's right edge, which narrows the edit, and the
        // combo box's template height includes its dropped-down list.
        if (!expected.classAtom || expected.classAtom == kEdit || expected.classAtom == kComboBox) continue;
        SCOPED_TRACE("control " + std::to_string(expected.id));
        // The dialog manager converts position and size each on its own.
        RECT units = {expected.x, expected.y, expected.cx, expected.cy};
        // MapDialogRect scales left and right by the horizontal unit and top and bottom by the
        // vertical one, so right and bottom come back as width and height in pixels.
        MapDialogRect(dialog, &units);
        RECT have = PlaceInDialog(dialog, Item(expected.id));
        EXPECT_EQ(units.left, have.left);
        EXPECT_EQ(units.top, have.top);
        EXPECT_EQ(units.right, have.right - have.left);
        // A list box without LBS_NOINTEGRALHEIGHT trims itself to whole rows.
        if (expected.classAtom == kListBox) {
            // Half a row or so may be cut off the bottom, so the height is compared with 16 pixels
            // of tolerance while the top edge must match exactly.
            EXPECT_NEAR(units.bottom, have.bottom - have.top, 16);
        } else {
            EXPECT_EQ(units.bottom, have.bottom - have.top);
        }
    }
    // An exact comparison of the two lists with each other, which the tolerance above would not
    // give.
    RECT single = PlaceInDialog(dialog, Item(IDC_SCOPE_LIST)), multiple = PlaceInDialog(dialog, Item(IDC_SPECIFIC_LIST));
    EXPECT_TRUE(EqualRect(&single, &multiple));
}

TEST_F(DialogTest, EachSpinTakesTheEditBeforeItAsBuddyAndSitsAtItsRightEdge) {
    Open();
    const struct {
        int spin, edit;
    } pairs[] = {{IDC_STAFF_SYSTEM_SPIN, IDC_STAFF_SYSTEM_EDIT},
                 {IDC_START_MEASURE_SPIN, IDC_START_MEASURE_EDIT},
                 {IDC_STOP_MEASURE_SPIN, IDC_STOP_MEASURE_EDIT}};
    for (const auto& p : pairs) {
        SCOPED_TRACE("spin " + std::to_string(p.spin));
        // The template names no buddy. Each spin finds its own when it is created, so this pairing
        // depends on the edit standing directly before its spin in the table.
        EXPECT_EQ(Item(p.edit), reinterpret_cast<HWND>(SendMessageA(Item(p.spin), UDM_GETBUDDY, 0, 0)));
        RECT spin, edit;
        GetWindowRect(Item(p.spin), &spin);
        GetWindowRect(Item(p.edit), &edit);
        // Compared in screen coordinates: the spin's left edge may differ from the edit's right
        // edge by up to 2 pixels.
        EXPECT_NEAR(edit.right, spin.left, 2) << "UDS_ALIGNRIGHT";
        EXPECT_EQ(edit.top, spin.top);
    }
}

TEST_F(DialogTest, TheTwoRadioPairsSwitchIndependently) {
    Open();
    // Puts both pairs on Measure and then only the first back on Leftmost. If the pairs were one
    // group, the later clicks would clear the choice made in the other pair.
    SendMessageA(Item(IDC_START_MEASURE_RADIO), BM_CLICK, 0, 0);
    SendMessageA(Item(IDC_STOP_MEASURE_RADIO), BM_CLICK, 0, 0);
    SendMessageA(Item(IDC_START_LEFTMOST_RADIO), BM_CLICK, 0, 0);
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, IDC_START_MEASURE_RADIO));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_START_LEFTMOST_RADIO));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_STOP_MEASURE_RADIO));
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, IDC_STOP_END_RADIO));
    // The same check the other way round: switching the second pair must leave the first on
    // Leftmost.
    SendMessageA(Item(IDC_STOP_END_RADIO), BM_CLICK, 0, 0);
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dialog, IDC_STOP_MEASURE_RADIO));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_STOP_END_RADIO));
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(dialog, IDC_START_LEFTMOST_RADIO));
}

TEST_F(DialogTest, TheStaffSystemSpinWritesItsEditByItselfAndItsNotificationChangesNothingElse) {
    Open();
    // Gives the spin room to step, so that one step up from 3 lands on 4 and does not stop at a
    // bound.
    SendMessageA(Item(IDC_STAFF_SYSTEM_SPIN), UDM_SETRANGE32, 1, 10);
    SendMessageA(Item(IDC_STAFF_SYSTEM_SPIN), UDM_SETPOS32, 0, 3);
    std::string start = TextOf(Item(IDC_START_MEASURE_EDIT)), stop = TextOf(Item(IDC_STOP_MEASURE_EDIT));
    // Cleared after the range and position are set, so the calls examined below come from the key
    // press alone.
    Log().calls.clear();
    // The key goes to the edit, not to the spin, because the up-down control watches its buddy's
    // arrow keys.
    SendMessageA(Item(IDC_STAFF_SYSTEM_EDIT), WM_KEYDOWN, VK_UP, 0);  // one step through the arrow keys
    EXPECT_EQ("4", TextOf(Item(IDC_STAFF_SYSTEM_EDIT)));
    EXPECT_EQ(start, TextOf(Item(IDC_START_MEASURE_EDIT)));
    EXPECT_EQ(stop, TextOf(Item(IDC_STOP_MEASURE_EDIT)));
    EXPECT_TRUE(CallsOf({"ord58", "ord60", "FTX_MeasureToString"}).empty());
}

TEST_F(DialogTest, ClickingAMeasureRadioPutsTheCaretInItsEditWithTheWholeTextSelected) {
    Open();
    SetDlgItemTextA(dialog, IDC_STOP_MEASURE_EDIT, "17");
    // Puts the focus somewhere else first, so that finding it in the edit afterwards proves the
    // click moved it.
    SetFocus(Item(IDC_SCOPE_COMBO));
    SendMessageA(Item(IDC_STOP_MEASURE_RADIO), BM_CLICK, 0, 0);
    EXPECT_EQ(Item(IDC_STOP_MEASURE_EDIT), GetFocus());
    // The start value of 99 shows whether EM_GETSEL has filled the variables. For the two
    // characters of "17" a full selection runs from 0 to 2.
    DWORD first = 99, last = 99;
    SendMessageA(Item(IDC_STOP_MEASURE_EDIT), EM_GETSEL, reinterpret_cast<WPARAM>(&first),
                 reinterpret_cast<LPARAM>(&last));
    EXPECT_EQ(0u, first);
    EXPECT_EQ(2u, last);
}

// One pair of bounds, in the 16-bit width the probed function takes.
struct SpinRangeCase {
    int16_t lower, upper;
};

TEST_F(DialogTest, SetSpinRangeGivesTheSpinItsLowerAndUpperBound) {
    Open();
    // The plug-in's own operation, built into the probe, on the plug-in's dialog.
    ASSERT_NE(nullptr, LoadProbe());
    // The arguments are the dialog, the spin's id and the two bounds, so the function looks the
    // control up itself.
    auto setSpinRange = ProbeFn<LRESULT(__stdcall*)(HWND, int16_t, int16_t, int16_t)>("Probe_SetSpinRange");
    ASSERT_NE(nullptr, setSpinRange);
    // Besides an ordinary range, these cover equal bounds, a lower bound above the upper, a
    // negative bound and the largest 16-bit value. Each is expected back unchanged and in the same
    // order.
    const SpinRangeCase cases[] = {{1, 24}, {1, 1}, {3, 2}, {-5, 300}, {1, 32767}};
    for (const SpinRangeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.lower) + ".." + std::to_string(c.upper));
        setSpinRange(dialog, IDC_START_MEASURE_SPIN, c.lower, c.upper);
        // A value that none of the cases uses, so a variable the message did not fill cannot pass.
        // The answer is read in 32 bits, which also shows that -5 kept its sign.
        INT lower = 0x7777, upper = 0x7777;
        SendMessageA(Item(IDC_START_MEASURE_SPIN), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower),
                     reinterpret_cast<LPARAM>(&upper));
        EXPECT_EQ(c.lower, lower);
        EXPECT_EQ(c.upper, upper);
    }
}

// ---- the procedure's routing -------------------------------------------------------------------

// The calls by which the routes show themselves.
const std::vector<std::string> kRouteCalls = {"FTX_GetDlgPos", "FTX_SetDlgPos", "FTX_ErrorBeep",
                                              "FTX_ToggleWindowSize", "ord16", "ord36", "ord58",
                                              "EnableWindow", "FTX_FinaleVersion"};

// One message sent straight to the procedure, with its answer, the calls it should leave in the
// log, and whether the window survives.
struct RouteCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    // Compared with Deliver's result. Commands answer 0 here, while the notifications, WM_CLOSE
    // and the position messages answer 1.
    int16_t result;
    // The expected calls, given the dialog's cell and its position.
    std::vector<ExpectedCall> (*expected)(uint32_t dialog, POINT at);
    // Checked with IsWindow after delivery, so it speaks of the real window and not only of the
    // logged calls.
    bool closes;
};

// For routes that must leave none of the kRouteCalls entries in the log. Other calls are filtered
// out and stay unnoticed.
std::vector<ExpectedCall> Nothing(uint32_t, POINT) { return {}; }
// The companion's window size block, which the Play case's hiding and showing pass on.
uint32_t gSizeStateCell;
// The playback run hides the dialog and shows it again; each brings a position change and an
// activation change of its own.
std::vector<ExpectedCall> PlaysAndShowsAgain(uint32_t d, POINT at) {
    // The block's address comes through a global because the table holds plain function pointers,
    // which cannot capture it. The third value of FTX_ToggleWindowSize is that address; the second
    // is 0 for the hiding and 1 for the showing.
    return {{"FTX_GetDlgPos", {d, C(at.x), C(at.y)}},
            {"EnableWindow", {d, 1}},
            {"FTX_ToggleWindowSize", {d, 0, gSizeStateCell, 0}},
            {"EnableWindow", {d, 1}},
            {"FTX_ToggleWindowSize", {d, 1, gSizeStateCell, 0}}};
}
std::vector<ExpectedCall> Closes(uint32_t d, POINT at) {
    // The order matters: the position is read first, since after ord16 there is no window left to
    // ask.
    return {{"FTX_GetDlgPos", {d, C(at.x), C(at.y)}}, {"ord16", {d}}};
}

// Packs the control id into the low word and the notification code into the high word, as
// WM_COMMAND carries them. The default code 0 equals BN_CLICKED.
WPARAM Command(int id, int code = 0) { return MAKEWPARAM(id, code); }

// The calls up to the host's destruction of the dialog; what the window's own end brings after
// it (deactivation, a last position change) belongs to the destruction.
std::vector<Call> UpToDestruction(std::vector<Call> calls) {
    // Cuts after the first ord16 and keeps that call itself: FTX_GetDlgPos, ord16, EnableWindow
    // becomes the first two. A list without ord16 comes back whole.
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].fn == "ord16") {
            calls.resize(i + 1);
            break;
        }
    return calls;
}

TEST_F(DialogTest, TheProcedureRoutesEachMessageAndControlAndGivesItsResult) {
    const RouteCase cases[] = {
        // The controls are loaded first (the scope, each edit's text bringing its EN_CHANGE,
        // the staff system, the stored radio pairs, the scope again after the translation).
        {"initialisation", WM_INITDIALOG, 0, 1,
         [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
             // Filling the two measure edits triggers their change notices, which switch both
             // pairs to Measure. Only then are the stored choices applied, which is why each pair
             // appears twice, ending on Leftmost and End. The last call passes the position with
             // nothing saved yet.
             return {{"ord58", {d, IDC_SCOPE_COMBO, 0, 1}},          {"ord58", {d, IDC_START_MEASURE_RADIO, 2, 1}},
                     {"ord58", {d, IDC_START_LEFTMOST_RADIO, 2, 0}}, {"ord58", {d, IDC_STOP_MEASURE_RADIO, 2, 1}},
                     {"ord58", {d, IDC_STOP_END_RADIO, 2, 0}},       {"ord58", {d, IDC_STAFF_SYSTEM_EDIT, 3, 1}},
                     {"ord58", {d, IDC_START_LEFTMOST_RADIO, 2, 1}}, {"ord58", {d, IDC_START_MEASURE_RADIO, 2, 0}},
                     {"ord58", {d, IDC_STOP_END_RADIO, 2, 1}},       {"ord58", {d, IDC_STOP_MEASURE_RADIO, 2, 0}},
                     {"ord58", {d, IDC_SCOPE_COMBO, 0, 1}},          {"FTX_SetDlgPos", {d, C(-32768), C(-32768)}}};
         },
         false},
        {"Play", WM_COMMAND, Command(IDC_PLAY_BUTTON, BN_CLICKED), 0, PlaysAndShowsAgain, false},
        {"Close button", WM_COMMAND, Command(IDC_CLOSE_BUTTON, BN_CLICKED), 0, Closes, true},
        {"scope combo, selection change", WM_COMMAND, Command(IDC_SCOPE_COMBO, CBN_SELCHANGE), 0, Nothing, false},
        {"start Measure radio", WM_COMMAND, Command(IDC_START_MEASURE_RADIO, BN_CLICKED), 0,
         [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
             // The ord36 call names the edit belonging to the clicked radio, which is how the
             // caret gets there.
             return {{"ord36", {d, IDC_START_MEASURE_EDIT}}};
         },
         false},
        {"stop Measure radio, any notification", WM_COMMAND, Command(IDC_STOP_MEASURE_RADIO, BN_DOUBLECLICKED), 0,
         [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
             // Sent with BN_DOUBLECLICKED rather than BN_CLICKED, so the route is shown to depend
             // on the id and not on the code.
             return {{"ord36", {d, IDC_STOP_MEASURE_EDIT}}};
         },
         false},
        {"start measure typed", WM_COMMAND, Command(IDC_START_MEASURE_EDIT, EN_CHANGE), 0,
         [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
             // Typing a measure turns the Measure radio on and Leftmost off, two explicit calls.
             // Other notices from the same edit, such as EN_UPDATE, must do nothing.
             return {{"ord58", {d, IDC_START_MEASURE_RADIO, 2, 1}}, {"ord58", {d, IDC_START_LEFTMOST_RADIO, 2, 0}}};
         },
         false},
        {"stop measure typed", WM_COMMAND, Command(IDC_STOP_MEASURE_EDIT, EN_CHANGE), 0,
         [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
             // The counterpart for the stop row, touching only the stop pair.
             return {{"ord58", {d, IDC_STOP_MEASURE_RADIO, 2, 1}}, {"ord58", {d, IDC_STOP_END_RADIO, 2, 0}}};
         },
         false},
        {"start edit, other notification", WM_COMMAND, Command(IDC_START_MEASURE_EDIT, EN_UPDATE), 0, Nothing, false},
        {"stop edit, focus lost", WM_COMMAND, Command(IDC_STOP_MEASURE_EDIT, EN_KILLFOCUS), 0, Nothing, false},
        {"All", WM_COMMAND, Command(IDC_SELECT_ALL_BUTTON, BN_CLICKED), 0, Nothing, false},
        {"None", WM_COMMAND, Command(IDC_SELECT_NONE_BUTTON, BN_CLICKED), 0, Nothing, false},
        {"Invert", WM_COMMAND, Command(IDC_SELECT_INVERT_BUTTON, BN_CLICKED), 0, Nothing, false},
        {"Escape (IDCANCEL)", WM_COMMAND, Command(IDCANCEL, BN_CLICKED), 0, Nothing, false},
        {"Options", WM_COMMAND, Command(IDC_OPTIONS_BUTTON, BN_CLICKED), 0, Nothing, false},
        {"Leftmost radio", WM_COMMAND, Command(IDC_START_LEFTMOST_RADIO, BN_CLICKED), 0, Nothing, false},
        {"unknown id", WM_COMMAND, Command(999, 0), 0, Nothing, false},
        {"notify from the staff-system spin", WM_NOTIFY, IDC_STAFF_SYSTEM_SPIN, 1, Nothing, false},
        // A step of 0 writes the same measure again, and the new text selects the row's radio.
        {"notify from the start spin", WM_NOTIFY, IDC_START_MEASURE_SPIN, 1,
         [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
             // The answer is 1, but the visible calls come from the edit's EN_CHANGE, which the
             // rewritten text sends on its own.
             return {{"ord58", {d, IDC_START_MEASURE_RADIO, 2, 1}}, {"ord58", {d, IDC_START_LEFTMOST_RADIO, 2, 0}}};
         },
         false},
        {"notify from the stop spin", WM_NOTIFY, IDC_STOP_MEASURE_SPIN, 1,
         [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
             // Same path as for the start spin, ending in the stop pair.
             return {{"ord58", {d, IDC_STOP_MEASURE_RADIO, 2, 1}}, {"ord58", {d, IDC_STOP_END_RADIO, 2, 0}}};
         },
         false},
        {"notify whose sender id has a high word", WM_NOTIFY, 0x10077, 1, Nothing, false},
        {"close box", WM_CLOSE, 0, 1, Closes, true},
        {"destroyed", WM_DESTROY, 0, 1, Nothing, false},
        {"position changing", WM_WINDOWPOSCHANGING, 0, 1,
         [](uint32_t d, POINT) -> std::vector<ExpectedCall> {
             // Enables the dialog here because the host's main window is enabled; a later test
             // disables that window and sees 0 passed on.
             return {{"EnableWindow", {d, 1}}};
         },
         false},
        {"position changed after the first time", WM_WINDOWPOSCHANGED, 0, 1, Nothing, false},
        {"size", WM_SIZE, 0, 0, Nothing, false},
        {"dialog colour", WM_CTLCOLORDLG, 0, 0, Nothing, false},
        {"timer", WM_TIMER, 1, 0, Nothing, false},
        {"a private message", WM_USER + 5, 0, 0, Nothing, false},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own host and dialog, since some close the window and the
        // initialisation case loads the controls a second time.
        Restart();
        Open();
        // Gives the dialog a known place, and also uses up its first position change, so the later
        // WM_WINDOWPOSCHANGED case sees one that is not the first.
        MoveTo(140, 95);
        PumpMessages();
        // Notifications carry a real up-down header for the spins' sake.
        NMUPDOWN notification = {};
        // Only the low word names the control. For the sender 0x10077 that is 0x77, or 119, the
        // start spin, while idFrom keeps the full value; no calls are expected, so the high word
        // must count in the match.
        notification.hdr.hwndFrom = Item(static_cast<int>(c.wParam & 0xFFFF));
        notification.hdr.idFrom = c.wParam;
        // The rest of the structure stays zero, including the step, so a spin case moves the
        // measure by 0.
        notification.hdr.code = UDN_DELTAPOS;
        WINDOWPOS windowPos = {dialog, nullptr, 140, 95, 0, 0, SWP_NOSIZE | SWP_NOZORDER};
        // Only these messages carry a pointer in lParam. The rest get 0, which also means no
        // control handle for the commands.
        LPARAM lParam = c.message == WM_NOTIFY ? reinterpret_cast<LPARAM>(&notification)
                      : c.message == WM_WINDOWPOSCHANGING || c.message == WM_WINDOWPOSCHANGED
                          ? reinterpret_cast<LPARAM>(&windowPos)
                          : 0;
        // Read before the message is delivered, because the closing cases leave no window to
        // measure.
        POINT at = Position();
        // Has to come before the log is cleared, as finding the address may itself log an
        // activation.
        if (c.expected == PlaysAndShowsAgain) gSizeStateCell = SizeStateCell();
        Log().calls.clear();
        EXPECT_EQ(c.result, Deliver(c.message, c.wParam, lParam));
        // Filtered to the calls that mark a route, then cut at the destruction. A message that
        // should do nothing must give an empty list.
        EXPECT_TRUE(SameCalls(UpToDestruction(CallsOf(kRouteCalls)), c.expected(Cell(dialog), at)));
        EXPECT_EQ(!c.closes, IsWindow(dialog) != 0);
    }
}

// A global because a hook procedure is a plain callback and has no access to the test object.
bool gSawCancel;
LRESULT CALLBACK WatchForCancel(int code, WPARAM wParam, LPARAM lParam) {
    // For a WH_CALLWNDPROC hook, lParam points to the message being sent, so the hook sees it
    // before the window does and changes nothing.
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (sent->message == WM_COMMAND && LOWORD(sent->wParam) == IDCANCEL) gSawCancel = true;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Unlike the Escape row of the routing table, which delivers IDCANCEL directly, this starts from
// the key itself and also proves that IDCANCEL was really sent.
TEST_F(DialogTest, EscapeThroughTheDialogManagerClosesNothing) {
    Open();
    gSawCancel = false;
    // The module is null because the procedure lives in this process and the hook covers only the
    // current thread.
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchForCancel, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    SetFocus(Item(IDC_SELECT_NONE_BUTTON));
    Log().calls.clear();
    // Posted, not sent, so that the key passes through the message loop, where the dialog manager
    // can translate it.
    PostMessageA(Item(IDC_SELECT_NONE_BUTTON), WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(Item(IDC_SELECT_NONE_BUTTON), WM_KEYUP, VK_ESCAPE, 0xC0000001);
    PumpMessages();
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(gSawCancel) << "the dialog manager turned Escape into IDCANCEL";
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(dialog, PluginDialog());
    // Neither the reading of the position nor the destruction may appear: Escape takes no part of
    // the closing path.
    EXPECT_TRUE(CallsOf({"FTX_GetDlgPos", "ord16"}).empty());
}

// ---- opening and re-activating -------------------------------------------------------------------

TEST_F(DialogTest, TheFirstInvocationHasTheHostCreateTemplate20128UnderItsMainWindow) {
    Open();
    uint32_t d = Cell(dialog);
    uint32_t proc = Cell(reinterpret_cast<void*>(PluginDialogProcedure()));
    uint32_t hook = Cell(reinterpret_cast<void*>(Host().notifyHook));
    // Open has not cleared the log, so this is the whole start. The unset position -32768 is
    // passed twice, once during initialisation and once at the first position change, and the hook
    // is registered last.
    EXPECT_TRUE(SameCalls(CallsOf({"ord15", "FTX_SetDlgPos", "FENNIX_SetNotifyHook"}),
                          {{"ord15", {20128, proc, Cell(Host().mainWindow), 0, 0}},
                           {"FTX_SetDlgPos", {d, C(-32768), C(-32768)}},
                           {"FTX_SetDlgPos", {d, C(-32768), C(-32768)}},
                           {"FENNIX_SetNotifyHook", {hook, 1}}}));
    EXPECT_TRUE(IsWindowVisible(dialog));
    // The main window is the owner and not a parent: the dialog is a popup, for which GW_OWNER is
    // the matching question.
    EXPECT_EQ(Host().mainWindow, GetWindow(dialog, GW_OWNER));
}

TEST_F(DialogTest, ASecondInvocationRestoresTheMinimisedDialogAndRegistersTheHookAgain) {
    Open();
    // This text and the scope index 3 serve as marks. A rebuilt dialog would have lost them.
    SetDlgItemTextA(dialog, IDC_START_MEASURE_EDIT, "5");
    SelectScopeItem(3);
    ShowWindow(dialog, SW_MINIMIZE);
    // Takes the activation away from the dialog, so that finding it active at the end is the work
    // of the second invocation.
    SetActiveWindow(Host().mainWindow);
    PumpMessages();
    ASSERT_TRUE(IsIconic(dialog));
    Log().calls.clear();

    EXPECT_EQ(1, Invoke());
    PumpMessages();
    uint32_t d = Cell(dialog);
    // The filter includes ord15 although none is expected, so creating another dialog would fail
    // this comparison.
    EXPECT_TRUE(SameCalls(CallsOf({"ord15", "ShowWindow", "SetActiveWindow", "FENNIX_SetNotifyHook"}),
                          {{"ShowWindow", {d, SW_RESTORE}},
                           {"SetActiveWindow", {d}},
                           {"FENNIX_SetNotifyHook", {Cell(reinterpret_cast<void*>(Host().notifyHook)), 1}}}));
    EXPECT_FALSE(IsIconic(dialog));
    EXPECT_EQ(dialog, GetActiveWindow());
    EXPECT_EQ(dialog, PluginDialog()) << "no second dialog";
    // One registration from Open and one from the second invocation: the hook is registered again
    // without first being dropped.
    EXPECT_EQ(2, Host().notifyHookRegistrations);
    EXPECT_EQ("5", TextOf(Item(IDC_START_MEASURE_EDIT)));
    EXPECT_EQ(3, SendMessageA(Item(IDC_SCOPE_COMBO), CB_GETCURSEL, 0, 0));
}

TEST_F(DialogTest, WhenTheHostMakesNoWindowTheNextInvocationTriesAgain) {
    BuildSampleDocument(Doc());
    Boot();
    // The invocation still answers 1 when no window comes out of it, so the failure shows only in
    // the missing dialog.
    Host().dialogCreationFails = true;
    EXPECT_EQ(1, Invoke());
    EXPECT_EQ(nullptr, PluginDialog());
    Host().dialogCreationFails = false;
    Log().calls.clear();
    EXPECT_EQ(1, Invoke());
    // The creation is attempted anew because no handle was kept from the failed one.
    EXPECT_EQ(1u, CallsOf({"ord15"}).size());
    EXPECT_EQ(0u, CallsOf({"ShowWindow", "SetActiveWindow"}).size()) << "no stale handle was re-activated";
    EXPECT_NE(nullptr, PluginDialog());
}

// ---- closing -----------------------------------------------------------------------------------

struct CloseCase {
    // One way to end or use the dialog. The action gets the handle as an argument because a plain
    // function pointer cannot capture it.
    const char* name;
    void (*act)(HWND dialog);
    bool closes;
};

TEST_F(DialogTest, CloseBoxCloseButtonEvent52AndPlayLeaveThePositionAndScopeInTheSettings) {
    const CloseCase cases[] = {
        {"close box", [](HWND d) { SendMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, true},
        {"Close button", [](HWND d) { SendMessageA(GetDlgItem(d, IDC_CLOSE_BUTTON), BM_CLICK, 0, 0); }, true},
        {"host event 52", [](HWND) { FireHostEvent(52, 0); }, true},
        {"Play", [](HWND d) { SendMessageA(GetDlgItem(d, IDC_PLAY_BUTTON), BM_CLICK, 0, 0); }, false},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case because StoredSettings ends the plug-in at the bottom of the loop.
        Restart();
        Open();
        MoveTo(123, 77);
        SelectScopeItem(2);  // selected measures: a scope whose choice is always usable
        PumpMessages();
        Log().calls.clear();
        c.act(dialog);
        PumpMessages();
        // Play reads the position as the closing routes do, but is not followed by ord16. The
        // handle is only compared as a number, so it may already be destroyed.
        std::vector<ExpectedCall> expected = {{"FTX_GetDlgPos", {Cell(dialog), 123, 77}}};
        if (c.closes) expected.push_back({"ord16", {Cell(dialog)}});
        EXPECT_TRUE(SameCalls(CallsOf({"FTX_GetDlgPos", "ord16"}), expected));
        EXPECT_EQ(!c.closes, IsWindow(dialog) != 0);
        std::vector<uint8_t> stored = StoredSettings();
        // SelectScopeItem sent no notification, so the stored 2 can only come from reading the
        // combo box at the time of the action.
        EXPECT_EQ(2, Field(stored, kScopeOffset));
        EXPECT_EQ(123, Field(stored, kPositionXOffset));
        EXPECT_EQ(77, Field(stored, kPositionYOffset));
    }
}

TEST_F(DialogTest, AClosedDialogIsBuiltAfreshAtItsSavedPlace) {
    Open();
    MoveTo(210, 130);
    SendMessageA(Item(IDC_CLOSE_BUTTON), BM_CLICK, 0, 0);
    // Makes sure the dialog has really been forgotten; otherwise the next invocation would merely
    // bring it back and the place would prove nothing.
    ASSERT_EQ(nullptr, PluginDialog());
    Log().calls.clear();
    EXPECT_EQ(1, Invoke());
    dialog = PluginDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(1u, CallsOf({"ord15"}).size());
    // The place comes from the running plug-in's settings: nothing has been terminated or reloaded
    // between closing and reopening.
    EXPECT_EQ(210, Position().x);
    EXPECT_EQ(130, Position().y);
}

TEST_F(DialogTest, ADestructionByTheHostAloneSavesNothingAndTheNextInvocationBuildsANewDialog) {
    Open();
    MoveTo(123, 77);
    SelectScopeItem(2);
    Log().calls.clear();
    // DestroyWindow sends WM_DESTROY without WM_CLOSE, so the closing path that reads the position
    // and the scope does not run.
    DestroyWindow(dialog);
    PumpMessages();
    EXPECT_TRUE(CallsOf({"FTX_GetDlgPos", "ord16"}).empty());
    // The second argument of ord57 is the control id. Other controls may be read, but not the
    // staff system edit, which belongs to reading the scope choice.
    for (const Call& c : CallsOf({"ord57"}))
        EXPECT_NE(static_cast<uint32_t>(IDC_STAFF_SYSTEM_EDIT), c.args[1]) << "the scope choice was not read";
    EXPECT_EQ(1, Invoke());
    EXPECT_EQ(1u, CallsOf({"ord15"}).size());
    EXPECT_TRUE(CallsOf({"ShowWindow", "SetActiveWindow"}).empty());
    std::vector<uint8_t> stored = StoredSettings();
    // The scope is still 0 and not the 2 set above, and both coordinates are still unset. The
    // second dialog is open at this point and does not change that either.
    EXPECT_EQ(0, Field(stored, kScopeOffset));
    EXPECT_EQ(-32768, Field(stored, kPositionXOffset));
    EXPECT_EQ(-32768, Field(stored, kPositionYOffset));
}

TEST_F(DialogTest, ClosingAHandleThatNamesNoWindowOnlyForgetsIt) {
    Open();
    // Creates a window only to destroy it, which yields a handle value that was once valid but
    // names no window now.
    HWND gone = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    Log().calls.clear();
    // Called directly because Deliver would pass the fixture's own dialog. The answer is 1 as for
    // a normal close, though nothing is read or destroyed.
    EXPECT_EQ(1, PluginDialogProcedure()(gone, WM_CLOSE, 0, 0, 0));
    EXPECT_TRUE(CallsOf({"FTX_GetDlgPos", "ord57", "ord16"}).empty());
    // The first dialog still exists on the screen, yet a new one is created: the plug-in keeps a
    // single handle, and closing any handle clears it.
    EXPECT_EQ(1, Invoke());
    EXPECT_EQ(1u, CallsOf({"ord15"}).size()) << "the forgotten dialog is not re-activated";
    std::vector<uint8_t> stored = StoredSettings();
    EXPECT_EQ(-32768, Field(stored, kPositionXOffset));
}

// ---- the screen position -------------------------------------------------------------------------

std::vector<uint8_t> SettingsWithPosition(int16_t x, int16_t y) {
    std::vector<uint8_t> bytes = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00,
                                  0x01, 0x00, 0x0F, 0x27, 0x01, 0x00, 0x01, 0x00, 0x00, 0x80, 0x00, 0x80};
    // Overwrites the last four bytes, low byte first: x = 200 becomes C8 00. The other fields keep
    // the values given above.
    bytes[20] = static_cast<uint8_t>(x);
    bytes[21] = static_cast<uint8_t>(x >> 8);
    bytes[22] = static_cast<uint8_t>(y);
    bytes[23] = static_cast<uint8_t>(y >> 8);
    return bytes;
}

struct VersionCase {
    // The value the host reports as its version, including -1 as an odd one that must count as
    // older than 2001.
    int32_t version;
    size_t applications;  // FTX_SetDlgPos calls for one window
};

// One application belongs to the initialisation and happens on all versions listed. The second
// comes with the window's first position change and needs version 2001 or later.
TEST_F(DialogTest, TheSavedPositionIsAppliedOnceMoreAtTheFirstPositionChangeOnHostsFrom2001) {
    const VersionCase cases[] = {{2000, 1}, {2001, 2}, {2002, 2}, {-1, 1}};
    for (const VersionCase& c : cases) {
        SCOPED_TRACE("host version " + std::to_string(c.version));
        Restart();
        std::vector<uint8_t> stored = SettingsWithPosition(200, 150);
        // Stored before Boot and Invoke, so that the new dialog is created with a saved position
        // to apply.
        StoreSettingsValue(stored.data(), static_cast<DWORD>(stored.size()));
        BuildSampleDocument(Doc());
        Boot();
        // Set before the invocation, because the first position change already happens while the
        // dialog is being opened.
        Host().finaleVersion = c.version;
        ASSERT_EQ(1, Invoke());
        dialog = PluginDialog();
        PumpMessages();
        EXPECT_EQ(c.applications, CallsOf({"FTX_SetDlgPos"}).size());
        // The place is right with one application as well as with two, so only the count tells the
        // versions apart.
        EXPECT_EQ(200, Position().x);
        EXPECT_EQ(150, Position().y);
        // Later moves of the same window never apply it again.
        MoveTo(300, 260);
        // Two moves, to show that neither the first nor a later one brings the saved position back
        // once the window is open.
        MoveTo(310, 270);
        PumpMessages();
        EXPECT_EQ(c.applications, CallsOf({"FTX_SetDlgPos"}).size());
        EXPECT_EQ(310, Position().x);
        // Each new window applies it again.
        SendMessageA(Item(IDC_CLOSE_BUTTON), BM_CLICK, 0, 0);
        Log().calls.clear();
        ASSERT_EQ(1, Invoke());
        dialog = PluginDialog();
        PumpMessages();
        // The same count as before, so the once-only state is kept per window and starts over with
        // each new one.
        EXPECT_EQ(c.applications, CallsOf({"FTX_SetDlgPos"}).size());
    }
}

TEST_F(DialogTest, ReapplyingThePositionIsNotRepeatedByThePositionChangeItCauses) {
    std::vector<uint8_t> stored = SettingsWithPosition(200, 150);
    StoreSettingsValue(stored.data(), static_cast<DWORD>(stored.size()));
    BuildSampleDocument(Doc());
    Boot();
    // On an older host the first position change passes without the second application, so the
    // pending state is still there when the version is raised below.
    Host().finaleVersion = 2000;  // leaves the re-apply pending
    ASSERT_EQ(1, Invoke());
    dialog = PluginDialog();
    PumpMessages();
    Host().finaleVersion = 2001;
    // Drops the application made during initialisation, leaving exactly one to be expected.
    Log().calls.clear();
    MoveTo(400, 300);  // the re-application moves the window back, inside this move
    PumpMessages();
    // Applying the position moves the window and so causes another position change, nested in the
    // first. The pending state must be cleared before the call, or the nested change would apply
    // it again.
    EXPECT_TRUE(SameCalls(CallsOf({"FTX_SetDlgPos"}), {{"FTX_SetDlgPos", {Cell(dialog), 200, 150}}}));
    // The window ends at the saved 200, 150 and not at the 400, 300 asked for, which proves that
    // the application ran inside the move.
    EXPECT_EQ(200, Position().x);
    EXPECT_EQ(150, Position().y);
}

// ---- enabled state -------------------------------------------------------------------------------

TEST_F(DialogTest, TheDialogTakesOnTheHostMainWindowsEnabledStateAtItsNextPositionChange) {
    Open();
    // Disabling the main window does not reach the dialog by itself, since an owned window keeps
    // its own enabled state.
    EnableWindow(Host().mainWindow, FALSE);
    EXPECT_TRUE(IsWindowEnabled(dialog)) << "nothing changes before the dialog moves";
    Log().calls.clear();
    MoveTo(150, 100);
    EXPECT_FALSE(IsWindowEnabled(dialog));
    EXPECT_TRUE(SameCalls(CallsOf({"EnableWindow"}), {{"EnableWindow", {Cell(dialog), 0}}}));
    EnableWindow(Host().mainWindow, TRUE);
    // Goes to a different place than the first move, so that there is a real position change to
    // react to.
    MoveTo(160, 110);
    EXPECT_TRUE(IsWindowEnabled(dialog));
}

// ---- activation and the window size block ----------------------------------------------------------

struct ActivateCase {
    const char* name;
    // Passed on whole, because the last case has WA_INACTIVE in the low word and 1 in the high
    // word: the value is 0x10000, not zero, so it counts as active.
    WPARAM wParam;
    // The second argument expected in the toggle call: 0 for a wParam of exactly 0, otherwise 1.
    uint32_t active;
};

TEST_F(DialogTest, ActivationTogglesTheWindowSizeWithTheWholeWParamTestedAndAnswers0) {
    Open();
    // Asked for once, before the loop. Comparing each case with this one address shows that the
    // same block is passed every time.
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
        EXPECT_EQ(0, Deliver(WM_ACTIVATE, c.wParam, 0));
        // The whole route filter is used, so an activation that also moved or enabled the dialog
        // would fail. The last argument is 0 here, where host event 5 passes 1.
        EXPECT_TRUE(SameCalls(CallsOf(kRouteCalls), {{"FTX_ToggleWindowSize", {Cell(dialog), c.active, state, 0}}}));
    }
}

// Compared with the text logged for a toggle, which holds the block's bytes as hex digits at the
// moment of the call.
const char kZeroBlock[] = "0000000000000000000000000000";

TEST_F(DialogTest, EachNewWindowStartsWithTheWindowSizeBlockAllZero) {
    Open();
    // Called for its side effect only: it makes sure at least one toggle is logged, and the next
    // line adds another.
    SizeStateCell();
    Deliver(WM_ACTIVATE, WA_ACTIVE, 0);
    std::vector<Call> toggles = CallsOf({"FTX_ToggleWindowSize"});
    // The check protects front and back, which must not be called on an empty list, and makes them
    // two different calls.
    ASSERT_GE(toggles.size(), 2u);
    EXPECT_EQ(kZeroBlock, toggles.front().text) << "the first call of a new window";
    EXPECT_EQ("5C", toggles.back().text.substr(0, 2)) << "later calls see what the companion left";
    // Sends the toggle by the other route, the host event. Seeing the changed first byte there
    // shows that both routes pass the same block.
    FireHostEvent(5, 0);
    EXPECT_EQ("5C", CallsOf({"FTX_ToggleWindowSize"}).back().text.substr(0, 2)) << "one block for both callers";

    SendMessageA(Item(IDC_CLOSE_BUTTON), BM_CLICK, 0, 0);
    Log().calls.clear();
    ASSERT_EQ(1, Invoke());
    dialog = PluginDialog();
    SizeStateCell();
    // The first toggle after reopening sees zeros again, although the closed window had left the
    // block changed. The clearing therefore belongs to each new window, not to the start of the
    // plug-in.
    EXPECT_EQ(kZeroBlock, CallsOf({"FTX_ToggleWindowSize"}).front().text);
}

// ---- host events -----------------------------------------------------------------------------------

struct EventCase {
    const char* name;
    int32_t event;
    // The value delivered along with the event. For event 5 only 0 leads to a toggle; 1 and -1 do
    // nothing.
    int16_t data;
    // Gets the address of the size block as well, since event 5 passes it on. A function that does
    // not need an argument leaves it unnamed.
    std::vector<ExpectedCall> (*expected)(uint32_t dialog, uint32_t sizeState, POINT at);
    bool closes;
};

const std::vector<std::string> kEventCalls = {"FTX_GetDlgPos", "FTX_SetDlgPos", "FTX_ToggleWindowSize",
                                              "FTX_ErrorBeep", "FTX_printfOutput", "ord16"};

// Means none of the calls in kEventCalls. Events 1 and 53 still refresh texts or scope, which this
// filter does not show.
std::vector<ExpectedCall> NoCalls(uint32_t, uint32_t, POINT) { return {}; }

TEST_F(DialogTest, HostEventsWithTheDialogOpenActOnItAndTheHookAnswers0) {
    const EventCase cases[] = {
        {"1: texts and scope again", 1, 0, NoCalls, false},
        {"5 with 0: window size", 5, 0,
         [](uint32_t d, uint32_t s, POINT) -> std::vector<ExpectedCall> {
             // Same block as on activation, but with 1 as the last argument where the activation
             // route gives 0.
             return {{"FTX_ToggleWindowSize", {d, 1, s, 1}}};
         },
         false},
        {"5 with 1", 5, 1, NoCalls, false},
        {"5 with -1", 5, -1, NoCalls, false},
        {"52: close", 52, 0,
         [](uint32_t d, uint32_t, POINT at) -> std::vector<ExpectedCall> {
             return {{"FTX_GetDlgPos", {d, C(at.x), C(at.y)}}, {"ord16", {d}}};
         },
         true},
        {"53: scope again", 53, 0, NoCalls, false},
        {"102: the dump", 102, 0,
         [](uint32_t d, uint32_t, POINT at) -> std::vector<ExpectedCall> {
             // Two lines are printed before the position is read and two after it, because the
             // third line contains the coordinates.
             return {{"FTX_printfOutput", {}}, {"FTX_printfOutput", {}}, {"FTX_GetDlgPos", {d, C(at.x), C(at.y)}},
                     {"FTX_printfOutput", {}}, {"FTX_printfOutput", {}}};
         },
         false},
        {"0", 0, 0, NoCalls, false},
        {"2", 2, 0, NoCalls, false},
        {"54", 54, 0, NoCalls, false},
        {"101", 101, 0, NoCalls, false},
        {"103", 103, 0, NoCalls, false},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Open();
        MoveTo(133, 88);
        // Taken before the log is cleared, because it may have to provoke a toggle of its own.
        uint32_t state = SizeStateCell();
        POINT at = Position();
        Log().calls.clear();
        EXPECT_EQ(0, FireHostEvent(c.event, c.data));
        // Event 52 destroys the window, and what follows ord16 comes from that destruction, so it
        // is cut off as in the routing test.
        std::vector<Call> calls = UpToDestruction(CallsOf(kEventCalls));
        for (Call& call : calls)
            if (call.fn == "FTX_printfOutput") call.args.clear();  // the text's address is the plug-in's
        EXPECT_TRUE(SameCalls(calls, c.expected(Cell(dialog), state, at)));
        EXPECT_EQ(!c.closes, IsWindow(dialog) != 0);
        // The plug-in's own view has to agree with the window's: no dialog after closing, the same
        // one otherwise.
        EXPECT_EQ(c.closes ? nullptr : dialog, PluginDialog());
    }
}

TEST_F(DialogTest, HostEventsWithNoDialogOpenAreIgnoredExceptTheDump) {
    // The dialog is opened and closed again so that the hook is registered and can be called with
    // no dialog behind it.
    Open();
    SendMessageA(Item(IDC_CLOSE_BUTTON), BM_CLICK, 0, 0);
    ASSERT_FALSE(IsWindow(dialog));
    // Event 102 is left out because it prints its lines even with no dialog open, as a later test
    // shows. The 7 stands for an event with no route.
    const int32_t events[] = {1, 5, 52, 53, 7};
    for (int32_t event : events) {
        SCOPED_TRACE(event);
        Log().calls.clear();
        EXPECT_EQ(0, FireHostEvent(event, 0));
        EXPECT_TRUE(CallsOf(kEventCalls).empty());
        EXPECT_TRUE(CallsOf({"ord15"}).empty());
    }
}

TEST_F(DialogTest, Event5WithoutDataDoesNothing) {
    Open();
    Log().calls.clear();
    // Calls the hook directly in order to pass a null data pointer. Event 5 must then do nothing,
    // although the same event with a value of 0 toggles the window.
    EXPECT_EQ(0, Host().notifyHook(5, 0, nullptr));
    EXPECT_TRUE(CallsOf({"FTX_ToggleWindowSize"}).empty());
}

std::vector<std::string> PrintedLines() {
    std::vector<std::string> lines;
    // Keeps the order of the calls, one entry for each, so line breaks stay inside the entries.
    for (const Call& c : CallsOf({"FTX_printfOutput"})) lines.push_back(c.text);
    return lines;
}

TEST_F(DialogTest, TheDumpOfEvent102ShowsThePositionOfTheOpenDialogWithoutSavingIt) {
    Open();
    MoveTo(-40, -25);  // negative coordinates come out sign-extended
    Log().calls.clear();
    // The host collects the output as one text besides the call log, so both have to be emptied
    // before the event.
    Host().printfOutput.clear();
    EXPECT_EQ(0, FireHostEvent(102, 0));
    const std::vector<std::string> expected = {"========\n", "FTXNE_DEBUG2 was sent to Orvo Playback.\n",
                                               "Position of modeless dialog: -40, -25\n", "========\n"};
    EXPECT_EQ(expected, PrintedLines());
    // Checks the joined output as well, which shows that the host received the lines complete and
    // without anything in between.
    EXPECT_EQ(expected[0] + expected[1] + expected[2] + expected[3], Host().printfOutput);
    EXPECT_TRUE(IsWindow(dialog));
    std::vector<uint8_t> stored = StoredSettings();
    // The dump reads the position with the same call that closing uses, yet the settings must
    // still hold the unset value.
    EXPECT_EQ(-32768, Field(stored, kPositionXOffset));
    EXPECT_EQ(-32768, Field(stored, kPositionYOffset));
}

TEST_F(DialogTest, TheDumpOfEvent102WithNoDialogSaysSoAndDoesNothingElse) {
    BuildSampleDocument(Doc());
    Boot();
    // This is how the hook comes to be registered without a dialog: the invocation finishes, but
    // no window is made.
    Host().dialogCreationFails = true;
    ASSERT_EQ(1, Invoke());  // registers the hook, makes no window
    Log().calls.clear();
    Host().printfOutput.clear();
    EXPECT_EQ(0, FireHostEvent(102, 0));
    const std::vector<std::string> expected = {"========\n", "FTXNE_DEBUG2 was sent to Orvo Playback.\n",
                                               "The modeless dialog is not open.\n", "========\n"};
    EXPECT_EQ(expected, PrintedLines());
    // The C runtime looks up a formatting helper of its own the first time; that is not the dump's.
    std::vector<Call> calls;
    // Drops the arguments, because the address of each text is the plug-in's own, and keeps the
    // text for comparison. The whole log is used rather than a filter, so an unexpected call of
    // another kind is noticed.
    for (const Call& c : Log().calls)
        if (c.fn != "GetProcAddress") calls.push_back(Call{c.fn, {}, c.text});
    EXPECT_TRUE(SameCalls(calls, {{"FTX_printfOutput", {}, expected[0].c_str()},
                                        {"FTX_printfOutput", {}, expected[1].c_str()},
                                        {"FTX_printfOutput", {}, expected[2].c_str()},
                                        {"FTX_printfOutput", {}, expected[3].c_str()}}))
        << "nothing but the four lines";
}

// ---- a picture for people ----------------------------------------------------------------------------

TEST_F(DialogTest, TheDialogIsDrawnAndKeptAsAPicture) {
    Open();
    // Moves the dialog to a fixed place on top of the other windows before it is captured.
    SetWindowPos(dialog, HWND_TOP, 40, 60, 0, 0, SWP_NOSIZE);
    // Repaints frame, background and children, and RDW_UPDATENOW has it done before the call
    // returns, so the capture does not depend on a later paint message.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpMessages();
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(CaptureWindow(dialog, &width, &height, &rgb));
    RECT frame;
    GetWindowRect(dialog, &frame);
    // The picture covers the whole window with its frame and caption, so its size is that of the
    // window rectangle and not of the client area.
    EXPECT_EQ(frame.right - frame.left, width);
    EXPECT_EQ(frame.bottom - frame.top, height);

    // The caption bar and the dialog face are painted in different colours.
    auto pixel = [&](int x, int y) {
        // Three bytes for each pixel, rows from the top without padding. With a width of 400, the
        // pixel at x = 2, y = 1 starts at (400 + 2) * 3 = 1206.
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
    };
    RECT client;
    GetClientRect(dialog, &client);
    // Three pixels in from the bottom right corner. By the template no control reaches there: the
    // lowest buttons end at 224 of 253 units across.
    POINT face = {client.right - 3, client.bottom - 3};
    // From client to screen coordinates. Subtracting the frame's corner below then gives a place
    // within the picture.
    MapWindowPoints(dialog, nullptr, &face, 1);
    int facePixel = pixel(face.x - frame.left, face.y - frame.top);
    // The middle of the caption's height, reached by passing the frame first and then going half a
    // caption down.
    int captionPixel = pixel(width / 2, GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2);
    EXPECT_NE(facePixel, captionPixel);
    // GetSysColor has red in the lowest byte, while the picture's pixel has it in the highest, so
    // the pixel's ends are swapped: 0xF0E1D2 becomes 0xD2E1F0.
    EXPECT_EQ(static_cast<int>(GetSysColor(COLOR_BTNFACE) & 0xFFFFFF),
              ((facePixel & 0xFF) << 16) | (facePixel & 0xFF00) | (facePixel >> 16))
        << "the dialog face";

    // The text is appended without a separator, so ExeFolder has to end in a backslash.
    std::string folder = ExeFolder() + "..\\artifacts";
    // The result is not looked at, because the call also fails when the folder already exists. If
    // there is no folder at all, the write below reports it.
    CreateDirectoryA(folder.c_str(), nullptr);
    EXPECT_TRUE(WritePng(folder + "\\playback-dialog.png", width, height, rgb));
}

TEST(PngWriterTest, APictureEndsWithTheStandardEndChunkAndCarriesItsSizeInTheHeader) {
    // A picture 3 wide and 2 high needs 3 * 2 * 3 = 18 bytes, here all with the same value.
    std::vector<uint8_t> png = EncodePng(3, 2, std::vector<uint8_t>(18, 0x40));
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const std::vector<uint8_t> end = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    // Fatal, because the slices below take the first 8 and the last 12 bytes. The end chunk is
    // those 12 bytes: length 0, its name and its checksum.
    ASSERT_GT(png.size(), signature.size() + end.size());
    EXPECT_EQ(signature, std::vector<uint8_t>(png.begin(), png.begin() + 8));
    EXPECT_EQ(end, std::vector<uint8_t>(png.end() - 12, png.end()));
    // IHDR of a 3 x 2 RGB picture, with its known CRC.
    const std::vector<uint8_t> header = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 3, 0, 0, 0, 2,
                                         8, 2, 0, 0, 0, 0x12, 0x16, 0xF1, 0x4D};
    // IHDR must follow the 8 signature bytes directly. It takes 25 bytes: 4 for the length, 4 for
    // the name, 13 of data and 4 for the checksum.
    EXPECT_EQ(header, std::vector<uint8_t>(png.begin() + 8, png.begin() + 8 + header.size()));
}

}  // namespace
}  // namespace testbed
