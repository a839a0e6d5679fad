// The playback dialog's template in the plug-in's resources, and the window the host builds from
// it: the controls in order with their classes, styles, places and spin buddies.
#include <windows.h>
#include <commctrl.h>
#include <ctype.h>

#include <string>
#include <vector>

#include "support/dialog_fixture.h"

namespace testbed {
namespace {

using DialogTemplateTest = OpenDialogTest;

// ---- the template ----------------------------------------------------------------------------

// One control of the template; the ids are the numbers the host and the companion use.
struct TemplateControl {
    uint16_t id;
    uint16_t classAtom;      // 0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x85 combo box; 0: by name
    const char* className;   // the class when given by name
    const char* text;
    int16_t x, y, cx, cy;
    DWORD style;             // without WS_CHILD | WS_VISIBLE, which every control has
};

const uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85;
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
const size_t kControlCount = sizeof(kTemplateControls) / sizeof(kTemplateControls[0]);

// Reads a standard dialog template: 16-bit cells, strings and ordinals as the format has them.
struct TemplateReader {
    const uint8_t* at;
    uint16_t Word() {
        uint16_t w = static_cast<uint16_t>(at[0] | (at[1] << 8));
        at += 2;
        return w;
    }
    DWORD Dword() {
        DWORD low = Word();
        return low | (static_cast<DWORD>(Word()) << 16);
    }
    std::string Text() {
        std::string s;
        for (uint16_t c = Word(); c; c = Word()) s += static_cast<char>(c);
        return s;
    }
    // An ordinal (0xFFFF, value) or a text; the ordinal is 0 for a text.
    uint16_t OrdinalOrText(std::string* text) {
        if (at[0] == 0xFF && at[1] == 0xFF) {
            at += 2;
            return Word();
        }
        *text = Text();
        return 0;
    }
    void AlignDword(const uint8_t* base) {
        while ((at - base) % 4) ++at;
    }
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST_F(DialogTemplateTest, TheTemplateIsAStandardLanguageNeutralDialogWithTheTwentyTwoControlsInOrder) {
    Boot();
    HRSRC found = FindResourceExA(PluginModule(), reinterpret_cast<LPCSTR>(RT_DIALOG), MAKEINTRESOURCEA(20128),
                                  MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    ASSERT_NE(nullptr, found) << "template 20128, language neutral, in the plug-in's own resources";
    const uint8_t* base = static_cast<const uint8_t*>(LockResource(LoadResource(PluginModule(), found)));
    ASSERT_NE(nullptr, base);
    TemplateReader t{base};

    DWORD style = t.Dword();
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
    EXPECT_EQ(0, t.OrdinalOrText(&menu));
    EXPECT_EQ("", menu);
    EXPECT_EQ(0, t.OrdinalOrText(&windowClass));
    EXPECT_EQ("", windowClass) << "the standard dialog class";
    EXPECT_EQ("Orvo Playback  v. 1.00b", t.Text());
    EXPECT_EQ(8, t.Word());
    EXPECT_EQ("MS Sans Serif", t.Text());

    for (const TemplateControl& expected : kTemplateControls) {
        SCOPED_TRACE("control " + std::to_string(expected.id));
        t.AlignDword(base);
        EXPECT_EQ(WS_CHILD | WS_VISIBLE | expected.style, t.Dword());
        EXPECT_EQ(0u, t.Dword()) << "extended style";
        EXPECT_EQ(expected.x, static_cast<int16_t>(t.Word()));
        EXPECT_EQ(expected.y, static_cast<int16_t>(t.Word()));
        EXPECT_EQ(expected.cx, static_cast<int16_t>(t.Word()));
        EXPECT_EQ(expected.cy, static_cast<int16_t>(t.Word()));
        EXPECT_EQ(expected.id, t.Word());
        std::string className, text;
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
        t.at += extra;
    }
}

// ---- the window built from it ------------------------------------------------------------------

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof(name));
    return name;
}

std::string CaptionOf(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

const char* ClassNameOf(const TemplateControl& c) {
    switch (c.classAtom) {
    case 0x80: return "Button";
    case 0x81: return "Edit";
    case 0x82: return "Static";
    case 0x83: return "ListBox";
    case 0x85: return "ComboBox";
    }
    return c.className;
}

TEST_F(DialogTemplateTest, TheHostBuildsTheWindowWithTheControlsInTemplateOrderAndTheirClassesAndStyles) {
    OpenSample();
    EXPECT_EQ("Orvo Playback  v. 1.00b", CaptionOf(dialog));
    LONG style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_EQ(WS_CAPTION, style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MAXIMIZEBOX)) << "a fixed frame";
    EXPECT_TRUE(GetWindowLongA(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    EXPECT_EQ("#32770", ClassOf(dialog));

    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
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
        EXPECT_EQ(static_cast<LONG>(expected.style) & kindMask, childStyle & kindMask);
        if (childStyle & WS_TABSTOP) tabStops.push_back(GetDlgCtrlID(child));
    }
    // With the stored choices "Leftmost measure" and "End of piece" checked.
    EXPECT_EQ((std::vector<int>{102, 115, 116, 117, 104, 108, 109, 112, 113, 1, 8, 101}), tabStops);
}

RECT PlaceInDialog(HWND dialog, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(DialogTemplateTest, ControlsThatDoNotMoveSitWhereTheTemplatePutsThemAndTheListsShareOnePlace) {
    OpenSample();
    for (const TemplateControl& expected : kTemplateControls) {
        // Spins place themselves at their edit's right edge, which narrows the edit, and the
        // combo box's template height includes its dropped-down list.
        if (!expected.classAtom || expected.classAtom == kEdit || expected.classAtom == kComboBox) continue;
        SCOPED_TRACE("control " + std::to_string(expected.id));
        // The dialog manager converts position and size each on its own.
        RECT units = {expected.x, expected.y, expected.cx, expected.cy};
        MapDialogRect(dialog, &units);
        RECT have = PlaceInDialog(dialog, Item(expected.id));
        EXPECT_EQ(units.left, have.left);
        EXPECT_EQ(units.top, have.top);
        EXPECT_EQ(units.right, have.right - have.left);
        // A list box without LBS_NOINTEGRALHEIGHT trims itself to whole rows.
        if (expected.classAtom == kListBox) {
            EXPECT_NEAR(units.bottom, have.bottom - have.top, 16);
        } else {
            EXPECT_EQ(units.bottom, have.bottom - have.top);
        }
    }
    RECT single = PlaceInDialog(dialog, Item(IDC_SCOPE_LIST)), multiple = PlaceInDialog(dialog, Item(IDC_SPECIFIC_LIST));
    EXPECT_TRUE(EqualRect(&single, &multiple));
}

TEST_F(DialogTemplateTest, EachSpinTakesTheEditBeforeItAsBuddyAndSitsAtItsRightEdge) {
    OpenSample();
    const struct {
        int spin, edit;
    } pairs[] = {{IDC_STAFF_SYSTEM_SPIN, IDC_STAFF_SYSTEM_EDIT},
                 {IDC_START_MEASURE_SPIN, IDC_START_MEASURE_EDIT},
                 {IDC_STOP_MEASURE_SPIN, IDC_STOP_MEASURE_EDIT}};
    for (const auto& p : pairs) {
        SCOPED_TRACE("spin " + std::to_string(p.spin));
        EXPECT_EQ(Item(p.edit), reinterpret_cast<HWND>(SendMessageA(Item(p.spin), UDM_GETBUDDY, 0, 0)));
        RECT spin, edit;
        GetWindowRect(Item(p.spin), &spin);
        GetWindowRect(Item(p.edit), &edit);
        EXPECT_NEAR(edit.right, spin.left, 2) << "UDS_ALIGNRIGHT";
        EXPECT_EQ(edit.top, spin.top);
    }
}

}  // namespace
}  // namespace testbed
