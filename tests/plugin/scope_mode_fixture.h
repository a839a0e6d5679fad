// What the scope-mode tests share: the controls each scope shows or hides, the sample score's
// staves, and the dialog opened in a stored scope.
#pragma once
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialog/dialog_ids.h"
#include "model/sample_document.h"
#include "support/dialog_fixture.h"

namespace testbed {

// Every control a scope shows or hides, and the measure-range group among them.
const std::vector<int> kSwitchedControls = {
    IDC_SCOPE_LIST,         IDC_SPECIFIC_LIST,       IDC_STAFF_SYSTEM_EDIT,    IDC_STAFF_SYSTEM_SPIN,
    IDC_STAFF_SYSTEM_INFO,  IDC_SELECT_ALL_BUTTON,   IDC_SELECT_NONE_BUTTON,   IDC_SELECT_INVERT_BUTTON,
    IDC_START_FRAME,        IDC_START_MEASURE_RADIO, IDC_START_LEFTMOST_RADIO, IDC_START_MEASURE_EDIT,
    IDC_START_MEASURE_SPIN, IDC_STOP_FRAME,          IDC_STOP_MEASURE_RADIO,   IDC_STOP_END_RADIO,
    IDC_STOP_MEASURE_EDIT,  IDC_STOP_MEASURE_SPIN,   IDC_OPTIONS_BUTTON};
const std::vector<int> kRangeGroup = {
    IDC_START_FRAME, IDC_START_MEASURE_RADIO, IDC_START_LEFTMOST_RADIO, IDC_START_MEASURE_EDIT, IDC_START_MEASURE_SPIN,
    IDC_STOP_FRAME,  IDC_STOP_MEASURE_RADIO,  IDC_STOP_END_RADIO,       IDC_STOP_MEASURE_EDIT,  IDC_STOP_MEASURE_SPIN};

const std::vector<int> kStaffSystemGroup = {IDC_STAFF_SYSTEM_EDIT, IDC_STAFF_SYSTEM_INFO, IDC_STAFF_SYSTEM_SPIN};
const std::vector<int> kSpecificGroup = {IDC_SPECIFIC_LIST, IDC_SELECT_ALL_BUTTON, IDC_SELECT_NONE_BUTTON,
                                         IDC_SELECT_INVERT_BUTTON};

inline std::vector<int> With(std::vector<int> ids, const std::vector<int>& more) {
    ids.insert(ids.end(), more.begin(), more.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

inline void SampleScore(DocumentBuilder&) { BuildSampleDocument(Doc()); }

const std::vector<std::string> kSampleStaves = {"Flute", "Clarinet in Bb", "Piano (right)", "Piano (left)",
                                                "Violoncello"};

class ScopeModeTest : public OpenDialogTest {
protected:
    std::vector<int> ShownControls() {
        std::vector<int> shown;
        for (int id : kSwitchedControls)
            if (Shown(id)) shown.push_back(id);
        std::sort(shown.begin(), shown.end());
        return shown;
    }
    void OpenInScope(int16_t scope, const DocumentSetup& setup = SampleScore) {
        SettingsRecord stored;
        stored.scope = scope;
        Open(setup, stored);
    }
    // Play, as the user presses it; the record as it then reaches the registry.
    SettingsRecord PlayAndStore() {
        Click(IDC_PLAY_BUTTON);
        return Stored();
    }
};

// Pointers into the plug-in's stack say nothing; the calls are compared without them.
inline std::vector<Call> WithoutPointers(std::vector<Call> calls) {
    for (Call& c : calls) {
        if (c.fn == "FTX_SystemRangeOnPage") c.args.clear();
        if (c.fn == "FTX_LoadOther" || c.fn == "FTX_LoadDetail") c.args.erase(c.args.begin() + 3);
    }
    return calls;
}

}  // namespace testbed
