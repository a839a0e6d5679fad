// The host's document window: the open score's staves by measures, with their music, the host's
// selection, the staff systems and every play of the session, the last one filled. A score wider
// than the window scrolls, and follows each play so that it is in view.
#pragma once
#include <windows.h>
#include <stdint.h>

namespace testbed {

extern const char kStaffViewClass[];
bool RegisterStaffView(HINSTANCE instance);

// The document changed: back to its first measure, and drawn again.
void StaffViewShowDocument(HWND view);
// A play was asked: scrolled so that it is in view, and drawn again.
void StaffViewFollowPlay(HWND view);
// The measure of the last play that sounds now is marked (scrolled into view when it is not);
// 0: none, and the play's outline alone is left.
void StaffViewMarkSounding(HWND view, int16_t measure);
int16_t StaffViewSounding();

// The first measure the view shows.
int StaffViewFirstMeasure(HWND view);

// Where the view draws the cell of the staff in that row (0 = first staff of the document) and
// that measure, in its client coordinates (left of the window when scrolled past); false when the
// document has no such cell.
bool StaffViewCell(HWND view, int row, int16_t measure, RECT* cell);

// The colours the view paints a cell with, for whoever reads its picture.
const COLORREF kViewMusic = RGB(0x3C, 0x4B, 0x6E);
const COLORREF kViewEmpty = RGB(0xFF, 0xFF, 0xFF);
const COLORREF kViewSelected = RGB(0xC4, 0xDA, 0xFF);
const COLORREF kViewPlayed = RGB(0xFF, 0xC2, 0x6B);
const COLORREF kViewEarlierPlay = RGB(0x2E, 0x8B, 0x57);  // outline of a play before the last
const COLORREF kViewSounding = RGB(0xE0, 0x10, 0x70);  // the play cursor: the measure sounding
const COLORREF kViewSystemStart = RGB(0x80, 0x80, 0x80);  // line where a staff system begins

}  // namespace testbed
