// The real playback dialog, opened over a document the test builds and driven by the messages a
// user's actions bring: combo selections with their notification, clicks on buttons and list
// rows, typed text, spin steps, keys, moves, activation. Every dialog test acts through this one
// fixture and the dialog driver behind it.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "host/dialog_driver.h"
#include "model/document_builder.h"
#include "support/host_fixture.h"

namespace testbed {

void PrintTo(const SettingsRecord& r, std::ostream* out);

typedef std::function<void(DocumentBuilder&)> DocumentSetup;

class OpenDialogTest : public HostTest {
protected:
    // Stores the record, builds the document, starts the plug-in and invokes it once.
    void Open(const DocumentSetup& setup, const SettingsRecord& stored = SettingsRecord());
    // The same with nothing stored, so that the plug-in starts from its own defaults, or with
    // whatever the test itself put in the registry.
    void OpenUnstored(const DocumentSetup& setup);
    // Builds the document and starts the plug-in without invoking it, for what the host changes
    // between its start and the first invocation; ShowDialog then opens the dialog.
    void BootOver(const DocumentSetup& setup);
    // The project's sample score, nothing stored.
    void OpenSample();
    // The plug-in invoked once more over what is already started, and the dialog it opens.
    void ShowDialog();

    HWND Item(int id) { return GetDlgItem(dialog, id); }
    bool Shown(int id) { return (GetWindowLongA(Item(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool Enabled(int id) { return IsWindowEnabled(Item(id)) != 0; }
    bool Checked(int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    std::string Text(int id);
    std::vector<std::string> Rows(int list);
    std::vector<std::string> ComboItems(int combo);
    int CurrentRow(int list) { return static_cast<int>(SendMessageA(Item(list), LB_GETCURSEL, 0, 0)); }
    std::vector<int> SelectedRows(int list);
    int TopRow(int list) { return static_cast<int>(SendMessageA(Item(list), LB_GETTOPINDEX, 0, 0)); }
    // The range an up-down control was given.
    std::pair<int, int> SpinRange(int spin);

    // The user's hand, through the dialog driver that the run command and the soak use too.
    // The user picks combo item `item`; the combo box tells the dialog with `code`.
    void ChooseScope(int item, WORD code = CBN_SELCHANGE) { ChooseComboItem(dialog, IDC_SCOPE_COMBO, item, code); }
    // A mouse click on a row of a list box (the row is scrolled into view first).
    void ClickRow(int list, int row) { ClickListRow(Item(list), row); }
    // A row chosen with the keyboard, and a row of the multiple-selection list selected so.
    void PickRow(int list, int row) { PickListRow(dialog, list, row); }
    void SelectRow(int list, int row) { SetListRowSelected(dialog, list, row, true); }
    // The list scrolled by its scroll box until `row` is the top row.
    void ScrollTo(int list, int row) { ScrollListTo(Item(list), row); }
    void Click(int button) { PressButton(Item(button)); }
    // Replaces the edit's whole text by typing.
    void Type(int edit, const std::string& text) { TypeEditText(Item(edit), text); }
    // Replaces the edit's text at once, for texts wider than the edit lets a user type.
    void SetText(int edit, const std::string& text) { SetEditText(Item(edit), text); }
    // A spin's UDN_DELTAPOS notification (or another code) as the dialog receives it.
    void Spin(int spin, int delta, UINT code = UDN_DELTAPOS, int position = 0) {
        StepSpin(dialog, spin, delta, position, code);
    }
    void Activate(bool active) { SendActivation(dialog, active, nullptr); }
    // A key pressed on a control, delivered through the host's message loop and dialog manager.
    void Press(int id, UINT key) {
        PressKey(Item(id), key);
        PumpMessages();
    }
    void MoveTo(int x, int y) { DragWindow(dialog, x, y); }

    // The procedure's own 16-bit answer, which SendMessageA does not pass back for most messages:
    // for the tests of the answer itself and of messages no user action brings.
    int16_t Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
        return PluginDialogProcedure()(dialog, message, wParam, lParam, 0xDEADBEEF);
    }
    // The dialog's top left corner on the screen.
    POINT Position();
    // The address of the companion's window size block, as the plug-in passes it; the dialog is
    // activated once when it has not yet passed it.
    uint32_t SizeStateCell();

    // What the plug-in hands the registry at shutdown.
    SettingsRecord Stored();
    // The messages the plug-in sent to one control, in order.
    std::vector<Call> MessagesTo(int id);
    bool Beeped() { return !CallsOf({"FTX_ErrorBeep"}).empty(); }
    bool Played() { return !CallsOf({"ord17"}).empty(); }

    HWND dialog = nullptr;
    std::string companion;  // the companion variant Open loads; "" the plug-in folder's own
};

// An expected message to a control: the message and its two parameters.
ExpectedCall Message(HWND dialog, int id, UINT message, uint32_t wParam, uint32_t lParam);

// The calls by which the procedure's routes show themselves.
std::vector<Call> RouteCalls();
// The calls up to the host's destruction of the dialog; what the window's own end brings after
// it (deactivation, a last position change) belongs to the destruction.
std::vector<Call> UpToDestruction(std::vector<Call> calls);

}  // namespace testbed
