// The real playback dialog, opened over a document the test builds and driven by the messages a
// user's actions bring: combo selections with their notification, clicks on buttons and list
// rows, typed text, spin steps, activation.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "model/document_builder.h"
#include "host_fixture.h"

namespace testbed {

// The settings record as the registry holds it, with the plug-in's defaults.
#pragma pack(push, 1)
struct SettingsRecord {
    int16_t scope = 0;
    int16_t staffSet = 1;
    int16_t singleStaff = 1;
    int16_t group = 1;
    int16_t staffSystem = 1;
    int16_t specificCount = 0;
    int16_t startMeasure = 1;
    int16_t stopMeasure = 9999;
    int16_t startAtLeftmost = 1;
    int16_t stopAtEnd = 1;
    int16_t positionX = -32768;
    int16_t positionY = -32768;
};
#pragma pack(pop)
static_assert(sizeof(SettingsRecord) == 24, "the stored value is 24 bytes");
bool operator==(const SettingsRecord& a, const SettingsRecord& b);
void PrintTo(const SettingsRecord& r, std::ostream* out);

typedef std::function<void(DocumentBuilder&)> DocumentSetup;

class OpenDialogTest : public HostTest {
protected:
    // Stores the record, builds the document, starts the plug-in and invokes it once.
    void Open(const DocumentSetup& setup, const SettingsRecord& stored = SettingsRecord());
    // A fresh host and plug-in, for tables whose cases must not see each other.
    void Restart();

    HWND Item(int id) { return GetDlgItem(dialog, id); }
    bool Shown(int id) { return (GetWindowLongA(Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != 0; }
    bool Checked(int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    std::string Text(int id);
    std::vector<std::string> Rows(int list);
    int CurrentRow(int list) { return static_cast<int>(SendMessageA(Item(list), LB_GETCURSEL, 0, 0)); }
    std::vector<int> SelectedRows(int list);
    int TopRow(int list) { return static_cast<int>(SendMessageA(Item(list), LB_GETTOPINDEX, 0, 0)); }
    // The range an up-down control was given.
    std::pair<int, int> SpinRange(int spin);

    // The user picks combo item `item`; the combo box tells the dialog with `code`.
    void ChooseScope(int item, WORD code = CBN_SELCHANGE);
    // A mouse click on a row of a list box (the row is scrolled into view first).
    void ClickRow(int list, int row);
    void Click(int button) { SendMessageA(Item(button), BM_CLICK, 0, 0); }
    // Replaces the edit's whole text by typing.
    void Type(int edit, const std::string& text);
    // Replaces the edit's text at once, for texts wider than the edit lets a user type.
    void SetText(int edit, const std::string& text) { SetWindowTextA(Item(edit), text.c_str()); }
    // A spin's UDN_DELTAPOS notification (or another code) as the dialog receives it.
    void Spin(int spin, int delta, UINT code = UDN_DELTAPOS, int position = 0);
    void Activate(bool active) { SendMessageA(dialog, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0); }

    // What the plug-in hands the registry at shutdown.
    SettingsRecord Stored();
    // The messages the plug-in sent to one control, in order.
    std::vector<Call> MessagesTo(int id);
    bool Beeped() { return !CallsOf({"FTX_ErrorBeep"}).empty(); }
    bool Played() { return !CallsOf({"ord17"}).empty(); }

    HWND dialog = nullptr;
};

// An expected message to a control: the message and its two parameters.
ExpectedCall Message(HWND dialog, int id, UINT message, uint32_t wParam, uint32_t lParam);

}  // namespace testbed
