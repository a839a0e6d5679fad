// Over-long texts from the companion, against the hardened build of the plug-in: every
// translation, measure text and staff, staff-set and group name is 1,000 characters. Wine checks
// the heap meanwhile (the test program runs with WINEDEBUG=warn+heap), so an overrun ends the
// test instead of passing unnoticed. The checks say what the user then sees in each control.
#include <windows.h>
#include <commctrl.h>

#include <stdlib.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/dialog_fixture.h"

namespace testbed {
namespace {

const size_t kLongText = 1000;  // what the long-texts companion hands out

std::string Stretched(const std::string& text, char filler = '#') {
    std::string out = text;
    out.resize(kLongText, filler);
    return out;
}

// A control's text as the user reads it: without the shortcut mark.
std::string TextAsRead(HWND control) {
    std::string text(GetWindowTextLengthA(control) + 1, '\0');
    text.resize(GetWindowTextA(control, &text[0], static_cast<int>(text.size())));
    std::string plain;
    for (char c : text)
        if (c != '&') plain += c;
    return plain;
}

std::string ComboItem(HWND combo, int item) {
    LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
    if (length < 0) return "<no row>";
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(length));
    return text;
}

// Four named staves in two staff sets and two groups, 40 measures in three systems.
void FourNamedStaves(DocumentBuilder& b) {
    b.Staves(4)
        .Measures(40)
        .StaffSet(1, {1, 2}, "Strings")
        .StaffSet(3, {3, 4}, "Winds")
        .Group(1, 1, 2, "Upper")
        .Group(2, 3, 4, "Lower")
        .System(1, 12, {1, 2, 3, 4})
        .System(13, 30, {1, 2, 3, 4})
        .System(31, 40, {1, 2, 3, 4})
        .Selection(1, 2, 3, 5);
}

class LongTextTest : public OpenDialogTest {
protected:
    void SetUp() override {
        OpenDialogTest::SetUp();
        UsePluginFolder(HardenedPluginFolder());
        companion = "long-texts";
    }
    void Open() { OpenUnstored(FourNamedStaves); }
    // The scope chosen, and what the choice brings handled.
    void Choose(int scope) {
        ChooseScope(scope);
        PumpMessages();
    }
};

TEST_F(LongTextTest, TheHardenedBuildIsTheOneLoaded) {
    Open();
    char path[MAX_PATH] = "";
    GetModuleFileNameA(PluginModule(), path, MAX_PATH);
    EXPECT_NE(std::string::npos, std::string(path).find("Plug-ins-hardened")) << path;
}

// How a driver that has no fixture option of its own picks the hardened build.
TEST_F(LongTextTest, TheEnvironmentCanChooseTheHardenedBuild) {
    UsePluginFolder("");
    _putenv("ORVO_PLUGIN_FOLDER=Plug-ins-hardened");
    Boot();
    _putenv("ORVO_PLUGIN_FOLDER=");
    char path[MAX_PATH] = "";
    GetModuleFileNameA(PluginModule(), path, MAX_PATH);
    EXPECT_NE(std::string::npos, std::string(path).find("Plug-ins-hardened")) << path;
    EXPECT_EQ(std::string::npos, PluginPath().find("Plug-ins-hardened")) << "the default again";
}

struct TranslatedControl {
    int id;
    const char* english;
};

TEST_F(LongTextTest, TranslatedControlsShowTheWholeTranslation) {
    Open();
    const TranslatedControl controls[] = {
        {IDC_PLAY_BUTTON, "Play"},         {IDC_CLOSE_BUTTON, "Close"},
        {IDC_START_MEASURE_RADIO, "Measure"}, {IDC_STOP_MEASURE_RADIO, "Measure"},
        {IDC_START_FRAME, "Start at"},     {IDC_START_LEFTMOST_RADIO, "Leftmost measure"},
        {IDC_STOP_FRAME, "Stop at"},       {IDC_STOP_END_RADIO, "End of piece"},
        {IDC_SELECT_ALL_BUTTON, "All"},    {IDC_SELECT_NONE_BUTTON, "None"},
        {IDC_SELECT_INVERT_BUTTON, "Invert"},
    };
    for (const TranslatedControl& c : controls) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(Stretched(c.english), TextAsRead(Item(c.id)));
    }
}

TEST_F(LongTextTest, TheOptionsTextIsCutToItsHundredByteBufferWithoutTheEllipsis) {
    Open();
    // 99 characters of the word and the terminator fill the buffer; no room is left for "...".
    EXPECT_EQ(Stretched("Options").substr(0, 99), TextAsRead(Item(IDC_OPTIONS_BUTTON)));
}

TEST_F(LongTextTest, ScopeNamesAreWholeInTheComboBox) {
    Open();
    const char* const english[] = {"Full Score", "Staff Set", "Selected measures"};
    ASSERT_EQ(7, SendMessageA(Item(IDC_SCOPE_COMBO), CB_GETCOUNT, 0, 0));
    for (int item = 0; item < 7; ++item) {
        SCOPED_TRACE(item);
        std::string text = ComboItem(Item(IDC_SCOPE_COMBO), item);
        EXPECT_EQ(kLongText, text.size());
        if (item < 3) {
            EXPECT_EQ(Stretched(english[item]), text);
        }
    }
}

TEST_F(LongTextTest, RetranslatingAgainAndAgainKeepsTheSameTexts) {
    Open();
    std::string play = TextAsRead(Item(IDC_PLAY_BUTTON));
    for (int i = 0; i < 20; ++i) FireHostEvent(1, 0);
    EXPECT_EQ(play, TextAsRead(Item(IDC_PLAY_BUTTON)));
    EXPECT_EQ(7, SendMessageA(Item(IDC_SCOPE_COMBO), CB_GETCOUNT, 0, 0));
}

TEST_F(LongTextTest, MeasureEditsHoldTheWholeMeasureTextTheBufferAllows) {
    Open();
    // The companion fills the 100-byte buffer it is given: the number, then spaces.
    EXPECT_EQ(Stretched("1", ' ').substr(0, 99), TextAsRead(Item(IDC_START_MEASURE_EDIT)));
    EXPECT_EQ(Stretched("40", ' ').substr(0, 99), TextAsRead(Item(IDC_STOP_MEASURE_EDIT)));
    // A spin step reads the whole text back through its 100-byte buffer and writes the next one.
    Spin(IDC_START_MEASURE_SPIN, 1);
    EXPECT_EQ(Stretched("2", ' ').substr(0, 99), TextAsRead(Item(IDC_START_MEASURE_EDIT)));
}

struct ListScope {
    int scope;
    int list;
    std::vector<std::string> rows;
};

TEST_F(LongTextTest, ListRowsShowTheWholeNames) {
    Open();
    const ListScope scopes[] = {
        {1, IDC_SCOPE_LIST, {Stretched("Strings"), Stretched("Winds")}},
        {3, IDC_SCOPE_LIST, {Stretched("Staff 1"), Stretched("Staff 2"), Stretched("Staff 3"), Stretched("Staff 4")}},
        {4, IDC_SCOPE_LIST, {Stretched("Upper"), Stretched("Lower")}},
        {6, IDC_SPECIFIC_LIST, {Stretched("Staff 1"), Stretched("Staff 2"), Stretched("Staff 3"), Stretched("Staff 4")}},
    };
    for (const ListScope& s : scopes) {
        SCOPED_TRACE(s.scope);
        Choose(s.scope);
        EXPECT_EQ(s.rows, Rows(s.list));
    }
}

TEST_F(LongTextTest, PlaceholderRowsAreWholeToo) {
    OpenUnstored([](DocumentBuilder& b) { b.Staves(2).Measures(8); });
    Choose(1);
    EXPECT_EQ(std::vector<std::string>{Stretched("<No Staff Sets>")}, Rows(IDC_SCOPE_LIST));
    Choose(4);
    EXPECT_EQ(std::vector<std::string>{Stretched("<No Groups>")}, Rows(IDC_SCOPE_LIST));
}

struct InformationCase {
    const char* name;
    bool pageView;
    int16_t page;
    std::string shown;  // the translated format with its numbers filled in
};

// CTest names each case with this.
void PrintTo(const InformationCase& c, std::ostream* out) { *out << c.name; }

const std::string kPageRange = "(The current page contains staff system 2 to 3.\nThe document has 3 staff systems.)";
const InformationCase kInformationCases[] = {
    {"scroll view", false, 1, "(The document has 3 staff systems.)" + std::string(kLongText - 36, '#')},
    {"page view", true, 2, kPageRange + std::string(kLongText - (kPageRange.size() + 3), '#')},
    {"a page the companion does not know", true, 9, "<Error: code = 7>" + std::string(kLongText - 18, '#')},
};

// Each view in a host of its own.
class LongInformationTest : public LongTextTest, public ::testing::WithParamInterface<InformationCase> {};

TEST_P(LongInformationTest, TheStaffSystemInformationShowsTheWholeFormattedText) {
    const InformationCase& c = GetParam();
    OpenUnstored([&c](DocumentBuilder& b) {
        b.Page(1, 1).Page(2, 3);
        if (c.pageView) b.PageView(c.page);
        FourNamedStaves(b);
    });
    Choose(5);
    Activate(true);
    PumpMessages();
    // Its buffer holds all that wsprintfA can write (1,024 characters), so nothing is cut.
    EXPECT_EQ(c.shown, TextAsRead(Item(IDC_STAFF_SYSTEM_INFO)));
}

INSTANTIATE_TEST_SUITE_P(Views, LongInformationTest, ::testing::ValuesIn(kInformationCases),
                         [](const ::testing::TestParamInfo<InformationCase>& info) {
                             return TestCaseName(info.param.name);
                         });

TEST_F(LongTextTest, EveryScopeSurvivesPlayActivationAndHostEvents) {
    Open();
    for (int round = 0; round < 3; ++round) {
        for (int scope = 0; scope < 7; ++scope) {
            SCOPED_TRACE(scope);
            Choose(scope);
            if (scope == 6) Click(IDC_SELECT_ALL_BUTTON);
            Activate(false);
            Activate(true);
            FireHostEvent(1, 0);
            FireHostEvent(53, 0);
            FireHostEvent(102, 0);
            Click(IDC_PLAY_BUTTON);
            PumpMessages();
            ASSERT_TRUE(IsWindow(dialog));
        }
    }
    Click(IDC_CLOSE_BUTTON);
    EXPECT_EQ(0u, plugin.Terminate(0));
    EXPECT_EQ(24u, ReadSettingsValue().size());
}

}  // namespace
}  // namespace testbed
