// The dialog fixture's opening and reading sides: the dialog opened over a document, the texts,
// rows, selections and spin ranges of the real controls, and the record the plug-in stores at
// shutdown.
#include "support/dialog_fixture.h"

#include <string.h>

#include "model/sample_document.h"

namespace testbed {

// Puts the playback dialog on the screen for a test and reads back what its controls show. Each
// way of opening starts from an empty document, fills it, boots the plug-in through the base
// fixture and then invokes it, which leaves the window in `dialog` for all the readers. Texts,
// rows and ranges come from the controls by window messages, while the call readers filter the
// shared call log. PrintTo lets GoogleTest name the fields of two records that differ instead of
// dumping their bytes.
void PrintTo(const SettingsRecord& r, std::ostream* out) {
    *out << "{scope " << r.scope << ", staff set " << r.staffSet << ", single staff " << r.singleStaff << ", group "
         << r.group << ", staff system " << r.staffSystem << ", specific count " << r.specificCount << ", start "
         << r.startMeasure << ", stop " << r.stopMeasure << ", leftmost " << r.startAtLeftmost << ", end "
         << r.stopAtEnd << ", position " << r.positionX << ", " << r.positionY << "}";
}

void OpenDialogTest::Open(const DocumentSetup& setup, const SettingsRecord& stored) {
    // The record goes into the registry before the plug-in is loaded, so it is there however early
    // the plug-in reads it.
    StoreSettingsValue(&stored, sizeof(stored));
    OpenUnstored(setup);
}

void OpenDialogTest::OpenUnstored(const DocumentSetup& setup) {
    BootOver(setup);
    ShowDialog();
}

void OpenDialogTest::BootOver(const DocumentSetup& setup) {
    // Assigning a new Document drops whatever an earlier setup left, so the builder starts from
    // nothing.
    Doc() = Document();
    DocumentBuilder builder(Doc());
    setup(builder);
    Boot(CompanionPlacement::LoadedByHost, companion);
}

void OpenDialogTest::OpenSample() {
    Doc() = Document();
    BuildSampleDocument(Doc());
    Boot(CompanionPlacement::LoadedByHost, companion);
    ShowDialog();
}

// Void because the ASSERT macros return from the function they stand in. The pending messages are
// pumped last, so the dialog has handled them before a test reads a control.
void OpenDialogTest::ShowDialog() {
    ASSERT_EQ(1, Invoke());
    dialog = PluginDialog();
    ASSERT_NE(nullptr, dialog);
    PumpMessages();
}

std::string OpenDialogTest::Text(int id) {
    // The buffer starts empty, so an id without a control reads as "". A text longer than 511
    // characters comes back cut.
    char text[512] = "";
    GetWindowTextA(Item(id), text, sizeof(text));
    return text;
}

std::vector<std::string> OpenDialogTest::Rows(int list) {
    std::vector<std::string> rows;
    int count = static_cast<int>(SendMessageA(Item(list), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // Each row read whole, however long the companion made it.
        LRESULT length = SendMessageA(Item(list), LB_GETTEXTLEN, i, 0);
        // One byte more than the length leaves room for the terminating zero that the list box
        // writes: a row of 5 characters gets 6 bytes and is trimmed back to 5 below. An empty or
        // failed row stays in the result as "", so that indexes still match the rows of the list.
        std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
        if (length > 0) SendMessageA(Item(list), LB_GETTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
        text.resize(length > 0 ? static_cast<size_t>(length) : 0);
        rows.push_back(text);
    }
    return rows;
}

std::vector<std::string> OpenDialogTest::ComboItems(int combo) {
    std::vector<std::string> items;
    int count = static_cast<int>(SendMessageA(Item(combo), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // A combo box has its own messages for this, but the length and terminator are treated as
        // in Rows.
        LRESULT length = SendMessageA(Item(combo), CB_GETLBTEXTLEN, i, 0);
        std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
        if (length > 0) SendMessageA(Item(combo), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
        text.resize(length > 0 ? static_cast<size_t>(length) : 0);
        items.push_back(text);
    }
    return items;
}

std::vector<int> OpenDialogTest::SelectedRows(int list) {
    std::vector<int> rows;
    int count = static_cast<int>(SendMessageA(Item(list), LB_GETCOUNT, 0, 0));
    // LB_GETSEL answers a negative number on an error, so only a positive answer counts as
    // selected.
    for (int i = 0; i < count; ++i)
        if (SendMessageA(Item(list), LB_GETSEL, i, 0) > 0) rows.push_back(i);
    return rows;
}

std::pair<int, int> OpenDialogTest::SpinRange(int spin) {
    // Both ends start at the same filler, which comes back unchanged when no control answers. The
    // 32-bit message is used so that limits beyond 16 bits are not cut.
    INT lower = 0x7777, upper = 0x7777;
    SendMessageA(Item(spin), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    return {lower, upper};
}

POINT OpenDialogTest::Position() {
    RECT r = {};
    GetWindowRect(dialog, &r);
    return POINT{r.left, r.top};
}

uint32_t OpenDialogTest::SizeStateCell() {
    std::vector<Call> toggles = CallsOf({"FTX_ToggleWindowSize"});
    if (toggles.empty()) {
        Activate(true);
        // CallsOf returns copies, so the log has to be read again after the activation. If there
        // is still no call, the answer is 0.
        toggles = CallsOf({"FTX_ToggleWindowSize"});
    }
    return toggles.empty() ? 0 : toggles.back().args[2];
}

SettingsRecord OpenDialogTest::Stored() {
    // This runs the plug-in's Terminate, so call it after everything the test wants to see in the
    // record.
    EXPECT_EQ(0u, plugin.Terminate(0));
    std::vector<uint8_t> bytes = ReadSettingsValue();
    SettingsRecord record;
    record.scope = 0x7777;  // a record that was not stored matches nothing
    EXPECT_EQ(sizeof(record), bytes.size());
    // Bytes are copied only when the size matches. Otherwise the failed expectation is reported
    // and the marked record is returned.
    if (bytes.size() == sizeof(record)) memcpy(static_cast<void*>(&record), bytes.data(), sizeof(record));
    return record;
}

std::vector<Call> OpenDialogTest::MessagesTo(int id) {
    std::vector<Call> out;
    for (const Call& c : CallsOf({"SendDlgItemMessageA"}))
        if (c.args.size() == 5 && static_cast<int>(c.args[1]) == id) out.push_back(c);
    return out;
}

ExpectedCall Message(HWND dialog, int id, UINT message, uint32_t wParam, uint32_t lParam) {
    // The five cells stand in the order in which MessagesTo reads them, with the control id
    // second.
    return ExpectedCall{"SendDlgItemMessageA", {Cell(dialog), static_cast<uint32_t>(id), message, wParam, lParam}};
}

std::vector<Call> RouteCalls() {
    return CallsOf({"FTX_GetDlgPos", "FTX_SetDlgPos", "FTX_ErrorBeep", "FTX_ToggleWindowSize", "ord16", "ord36",
                    "ord58", "EnableWindow", "FTX_FinaleVersion"});
}

std::vector<Call> UpToDestruction(std::vector<Call> calls) {
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].fn == "ord16") {
            // The destroying call itself is kept: with `ord16` second of four calls, two remain.
            // Without one the list comes back whole.
            calls.resize(i + 1);
            break;
        }
    return calls;
}

}  // namespace testbed
