// The dialog read back as the plug-in reads it at Play: first the choice its scope needs, then,
// for the scopes with a typed range, the start row and the stop row in that order.
#include "run/play_refusal.h"

#include <stdlib.h>

#include "dialog/dialog_ids.h"

namespace testbed {

namespace {

// The scope combo's items, from 0, as the plug-in numbers its scopes.
enum { kFull, kStaffSet, kSelection, kOneStaff, kGroup, kSystem, kStaves };

bool Checked(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::string EditText(HWND dialog, int id) {
    char text[128] = "";
    GetDlgItemTextA(dialog, id, text, sizeof(text));
    return text;
}

// A measure as the stand-in companion reads an edit's text: a whole number, spaces after it.
bool MeasureIn(const std::string& text, long* measure) {
    char* end = nullptr;
    *measure = strtol(text.c_str(), &end, 10);
    while (end && *end == ' ') ++end;
    return end != text.c_str() && end && !*end;
}

// What the scope needs chosen before any range is read.
std::string MissingChoice(HWND dialog, int scope, const Document& doc) {
    if ((scope == kStaffSet || scope == kOneStaff || scope == kGroup) &&
        SendDlgItemMessageA(dialog, IDC_SCOPE_LIST, LB_GETCURSEL, 0, 0) < 0)
        return "no row of the list is chosen";
    if (scope == kStaves && SendDlgItemMessageA(dialog, IDC_SPECIFIC_LIST, LB_GETSELCOUNT, 0, 0) < 1)
        return "no staff is chosen in the staff list";
    if (scope == kSystem) {
        long system = 0;
        std::string text = EditText(dialog, IDC_STAFF_SYSTEM_EDIT);
        size_t systems = doc.systems.size();
        if (!MeasureIn(text, &system) || system < 1 || static_cast<size_t>(system) > systems)
            return "system " + text + " is not one of the score's " + std::to_string(systems) +
                   (systems == 1 ? " staff system" : " staff systems");
    }
    return "";
}

// One end of the range: empty when it is one of the score's measures.
std::string OutOfScore(const char* end, const std::string& text, long measure, bool number, int16_t measures) {
    if (!number) return "the " + std::string(end) + " \"" + text + "\" is not a measure number";
    if (measure < 1) return std::string(end) + " " + text + " is before measure 1";
    if (measure > measures)
        return std::string(end) + " " + text + " is past the score's " + std::to_string(measures) +
               (measures == 1 ? " measure" : " measures");
    return "";
}

std::string BadRange(HWND dialog, const Document& doc) {
    int16_t measures = doc.measureCount;
    long first = doc.leftmostMeasure, last = measures;
    bool leftmost = Checked(dialog, IDC_START_LEFTMOST_RADIO);
    std::string start = EditText(dialog, IDC_START_MEASURE_EDIT), stop = EditText(dialog, IDC_STOP_MEASURE_EDIT);
    if (!leftmost) {
        bool number = MeasureIn(start, &first);
        std::string wrong = OutOfScore("start", start, first, number, measures);
        if (!wrong.empty()) return wrong;
    }
    if (Checked(dialog, IDC_STOP_END_RADIO)) return "";
    bool number = MeasureIn(stop, &last);
    std::string wrong = OutOfScore("stop", stop, last, number, measures);
    if (!wrong.empty()) return wrong;
    if (last < first)
        return "the start " + std::to_string(first) + (leftmost ? " (the leftmost measure)" : "") +
               " is after the stop " + std::to_string(last);
    return "";
}

}  // namespace

std::string RefusalReason(HWND dialog, const Document& doc) {
    if (!dialog || !IsWindow(dialog)) return "";
    int scope = static_cast<int>(SendDlgItemMessageA(dialog, IDC_SCOPE_COMBO, CB_GETCURSEL, 0, 0));
    std::string missing = MissingChoice(dialog, scope, doc);
    if (!missing.empty() || scope == kSelection || scope == kSystem) return missing;
    return BadRange(dialog, doc);
}

}  // namespace testbed
