// The dialog fixture's reading side: texts, rows, selections and spin ranges of the real controls,
// and the record the plug-in stores at shutdown.
#include "dialog_fixture.h"

#include <string.h>

namespace testbed {

// GoogleTest finds this through the record's namespace and uses it to print both records when a
// comparison fails.
void PrintTo(const SettingsRecord& r, std::ostream* out) {
    *out << "{scope " << r.scope << ", staff set " << r.staffSet << ", single staff " << r.singleStaff << ", group "
         << r.group << ", staff system " << r.staffSystem << ", specific count " << r.specificCount << ", start "
         << r.startMeasure << ", stop " << r.stopMeasure << ", leftmost " << r.startAtLeftmost << ", end "
         << r.stopAtEnd << ", position " << r.positionX << ", " << r.positionY << "}";
}

// The ASSERT lines return from Open alone, so after a failure the test body runs on, possibly with
// a null dialog, unless it checks HasFatalFailure.
void OpenDialogTest::Open(const DocumentSetup& setup, const SettingsRecord& stored) {
    StoreSettingsValue(&stored, sizeof(stored));
    // Starts from an empty document, so a second Open in one test doesn't build on the first one's
    // content.
    Doc() = Document();
    DocumentBuilder builder(Doc());
    setup(builder);
    Boot();
    ASSERT_EQ(1, Invoke());
    dialog = PluginDialog();
    ASSERT_NE(nullptr, dialog);
    PumpMessages();
}

// Runs the fixture's teardown and setup in mid-test. The old window handle is dropped, so Open
// must run again before any control is read.
void OpenDialogTest::Restart() {
    TearDown();
    SetUp();
    dialog = nullptr;
}

std::string OpenDialogTest::Text(int id) {
    char text[512] = "";
    GetWindowTextA(Item(id), text, sizeof(text));
    return text;
}

std::vector<std::string> OpenDialogTest::Rows(int list) {
    std::vector<std::string> rows;
    int count = static_cast<int>(SendMessageA(Item(list), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // LB_GETTEXT takes no buffer size, so a row must fit in 255 characters and its terminator.
        char text[256] = "";
        SendMessageA(Item(list), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        rows.push_back(text);
    }
    return rows;
}

std::vector<int> OpenDialogTest::SelectedRows(int list) {
    std::vector<int> rows;
    int count = static_cast<int>(SendMessageA(Item(list), LB_GETCOUNT, 0, 0));
    // LB_GETSEL gives LB_ERR, which is -1, on failure, hence the test for more than 0.
    for (int i = 0; i < count; ++i)
        if (SendMessageA(Item(list), LB_GETSEL, i, 0) > 0) rows.push_back(i);
    return rows;
}

std::pair<int, int> OpenDialogTest::SpinRange(int spin) {
    // If the control doesn't answer, both ends stay 0x7777 rather than a plausible 0.
    INT lower = 0x7777, upper = 0x7777;
    SendMessageA(Item(spin), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    return {lower, upper};
}

// Terminates the plug-in to make it store, so call this last or follow it with Restart.
SettingsRecord OpenDialogTest::Stored() {
    EXPECT_EQ(0u, plugin.Terminate(0));
    std::vector<uint8_t> bytes = ReadSettingsValue();
    SettingsRecord record;
    record.scope = 0x7777;  // a record that was not stored matches nothing
    EXPECT_EQ(sizeof(record), bytes.size());
    if (bytes.size() == sizeof(record)) memcpy(static_cast<void*>(&record), bytes.data(), sizeof(record));
    return record;
}

std::vector<Call> OpenDialogTest::MessagesTo(int id) {
    std::vector<Call> out;
    // Argument 0 is the dialog and argument 1 the control's id, the order Message below builds.
    for (const Call& c : CallsOf({"SendDlgItemMessageA"}))
        if (c.args.size() == 5 && static_cast<int>(c.args[1]) == id) out.push_back(c);
    return out;
}

ExpectedCall Message(HWND dialog, int id, UINT message, uint32_t wParam, uint32_t lParam) {
    return ExpectedCall{"SendDlgItemMessageA", {Cell(dialog), static_cast<uint32_t>(id), message, wParam, lParam}};
}

}  // namespace testbed
