// What the measure-range tests share: the documents they open the dialog over and the states of
// the range's radio buttons and edits.
#pragma once
#include <windows.h>

#include <utility>

#include "dialog/dialog_ids.h"
#include "support/dialog_fixture.h"

namespace testbed {

// Forty measures in four systems, the leftmost measure on screen 12.
inline void FortyMeasures(DocumentBuilder& b) {
    b.Staves(3).Measures(40).Leftmost(12);
    for (int16_t s = 0; s < 4; ++s) b.System(static_cast<int16_t>(10 * s + 1), static_cast<int16_t>(10 * s + 10), {1, 2, 3});
}

// The top of the 16-bit range; the stand-in keeps music sparse, so this costs nothing.
inline void LongestDocument(DocumentBuilder& b) { b.Staves(2).Measures(32767).Music(1, 32767); }

class MeasureRangeTest : public OpenDialogTest {
protected:
    struct Radios {
        bool startMeasure, startLeftmost, stopMeasure, stopEnd;
        bool operator==(const Radios& o) const {
            return startMeasure == o.startMeasure && startLeftmost == o.startLeftmost && stopMeasure == o.stopMeasure &&
                   stopEnd == o.stopEnd;
        }
    };
    Radios RadioStates() {
        return Radios{Checked(IDC_START_MEASURE_RADIO), Checked(IDC_START_LEFTMOST_RADIO),
                      Checked(IDC_STOP_MEASURE_RADIO), Checked(IDC_STOP_END_RADIO)};
    }
    std::pair<DWORD, DWORD> EditSelection(int edit) {
        DWORD first = 99, last = 99;
        SendMessageA(Item(edit), EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
        return {first, last};
    }
};

}  // namespace testbed
