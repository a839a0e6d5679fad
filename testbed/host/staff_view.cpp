// Painting the staff view: only the measures in the window are drawn, off screen first, so that a
// long score repaints as fast as a short one and nothing flickers during a play.
#include "host/staff_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/host_runtime.h"
#include "model/play_description.h"

namespace testbed {

// Draws the score as a grid of staves by measures and keeps it scrolled to what is being played.
// Painting, scrolling and cell lookup all take their geometry from MeasureGrid, so they agree on
// where a measure lies. The first measure shown is kept in the window's user data and written by
// ScrollTo, which also sets the scroll bar and asks for a repaint. The document and the plays are
// read afresh from the host at each paint, so a change there shows only once the window is
// invalidated. The sounding measure is one value shared by all windows of this class.
const char kStaffViewClass[] = "TestbedStaffView";

namespace {

// Sizes in pixels. Rows and cells shrink to fit the window down to their minimum; past that,
// measures scroll sideways, while rows run on below the window's foot.
enum {
    kRowHeightMax = 32,
    kRowHeightMin = 4,
    kCellWidthMax = 48,
    kCellWidthMin = 12,  // narrower, a measure is no longer a cell one can point at
    kHeaderHeight = 34,  // staff systems, then measure numbers
    kLegendHeight = 24,
    kMargin = 8,
};

// The measure sounding now, marked over the last play; 0: none.
int16_t gSounding = 0;

// What the view shows of the document; the scroll position is the window's own.
struct Grid {
    // Starts at 0,0, so right and bottom are the width and height.
    RECT client;
    // Includes a margin on both sides of the text, and is also where the cells begin.
    int nameWidth;   // staff names at the left
    int cellWidth;
    int rowHeight;
    int left;        // x of the first measure shown
    int top;         // y of the first staff
    int first;       // the first measure shown
    // Whole cells only and at least 1; it can exceed the measures the document has.
    int shown;       // how many measures fit
    int labelStep;   // measure numbers every so many measures
    int labelWidth;  // room for one measure number
};

// A stock object, so callers need not delete it.
HFONT Font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The user data is 0 until the first ScrollTo, hence the floor of 1. The value may lie too far
// right for the present width; MeasureGrid limits it.
int FirstMeasure(HWND view) { return std::max<int>(1, static_cast<int>(GetWindowLongPtrA(view, GWLP_USERDATA))); }

// Works out the layout for the present window size and document. The caller must have selected the
// view's font into dc, since the name and label widths are measured with it.
Grid MeasureGrid(HWND view, HDC dc) {
    Grid g = {};
    GetClientRect(view, &g.client);
    const Document& doc = Doc();
    int nameWidth = 0;
    for (const Staff& staff : doc.staves) {
        SIZE size = {};
        GetTextExtentPoint32A(dc, staff.name.c_str(), static_cast<int>(staff.name.size()), &size);
        nameWidth = std::max(nameWidth, static_cast<int>(size.cx));
    }
    // Long names get at most a third of the window, so that cells keep some room; the painter
    // shortens them with an ellipsis.
    g.nameWidth = std::min<int>(nameWidth, g.client.right / 3) + 2 * kMargin;
    int measures = std::max<int>(1, doc.measureCount);
    int rows = std::max<int>(1, static_cast<int>(doc.staves.size()));
    int width = std::max<int>(1, g.client.right - g.nameWidth - kMargin);
    int height = g.client.bottom - kHeaderHeight - kLegendHeight - 2 * kMargin;
    // With 686 pixels for 24 measures a cell is 28 wide and all 24 fit. With 100 measures the
    // quotient 6 is raised to 12, 57 cells fit and the view scrolls.
    g.cellWidth = std::max<int>(kCellWidthMin, std::min<int>(kCellWidthMax, width / measures));
    g.rowHeight = std::max<int>(kRowHeightMin, std::min<int>(kRowHeightMax, height / rows));
    g.shown = std::max(1, width / g.cellWidth);
    // Stops where the last measure reaches the right edge: 100 measures with 57 shown start at 44
    // at the latest.
    g.first = std::min(FirstMeasure(view), std::max(1, measures - g.shown + 1));
    g.left = g.nameWidth;
    g.top = kMargin + kHeaderHeight;
    SIZE digits = {};
    // Five digits serve as the widest measure number.
    GetTextExtentPoint32A(dc, "00000", 5, &digits);
    g.labelWidth = digits.cx;
    // Measure numbers every 1, 2, 5, 10, 20, 50 ... measures, as many as fit.
    const int steps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
    // Kept when no smaller step is wide enough. With a label of 30 pixels and cells of 12, steps 1
    // and 2 give 12 and 24, so 5 is taken.
    g.labelStep = 1000;
    for (int step : steps)
        if (step * g.cellWidth >= digits.cx) {
            g.labelStep = step;
            break;
        }
    return g;
}

// For a document without measures this is 0, below g.first, so the loops over measures draw
// nothing.
int LastShown(const Grid& g) { return std::min<int>(Doc().measureCount, g.first + g.shown - 1); }

// Does not clip: a measure before g.first gets a rectangle left of the grid. Right and bottom are
// exclusive, so neighbouring cells meet without a gap.
RECT CellRect(const Grid& g, int row, int measure) {
    RECT r = {g.left + (measure - g.first) * g.cellWidth, g.top + row * g.rowHeight, 0, 0};
    r.right = r.left + g.cellWidth;
    r.bottom = r.top + g.rowHeight;
    return r;
}

// ---- what each cell shows ---------------------------------------------------------------------

bool HoldsMusic(int16_t staff, int16_t measure) {
    // Music in a single layer is enough to mark the cell.
    for (int layer = 0; layer < 4; ++layer)
        if (Doc().music.count(std::make_tuple(staff, measure, layer))) return true;
    return false;
}

// The region names slots of a staff list, not staves, so each slot is looked up and its staff
// compared. Slots count from 1 and the lookup from 0.
bool InSelection(int16_t staff, int16_t measure) {
    const Selection& selection = Doc().selection;
    if (!selection.present) return false;
    const SelectionRegion& region = selection.region;
    // An end of 0 is the end of the piece.
    int16_t end = region.endMeasure ? region.endMeasure : Doc().measureCount;
    if (measure < region.startMeasure || measure > end) return false;
    for (int slot = region.firstSlot; slot <= region.lastSlot; ++slot) {  // int: 32767 is a slot
        const IUEntry* entry = Doc().Entry(static_cast<uint16_t>(region.iuList), slot - 1);
        // A slot without an entry is passed over.
        if (entry && entry->staff == staff) return true;
    }
    return false;
}

// Asked for every cell, so without copying the play's staves.
bool Plays(const PlayedRequest& play, int16_t staff, int16_t measure) {
    if (measure < play.first || measure > play.last) return false;
    // A nonzero staff means a play of that staff alone; with 0 the staves list decides, and an
    // empty list matches nothing.
    if (play.staff) return play.staff == staff;
    return std::find(play.staves.begin(), play.staves.end(), staff) != play.staves.end();
}

bool LastPlayed(int16_t staff, int16_t measure) {
    return !Host().plays.empty() && Plays(Host().plays.back(), staff, measure);
}

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    // Each call makes its own brush, and GDI handles are limited, so it must be freed here.
    DeleteObject(brush);
}

// Draws one-pixel rings, each a pixel further in, so thickness grows inward and the outer edge
// stays at r.
void Frame(HDC dc, const RECT& r, COLORREF colour, int thickness) {
    HBRUSH brush = CreateSolidBrush(colour);
    for (int i = 0; i < thickness; ++i) {
        RECT f = {r.left + i, r.top + i, r.right - i, r.bottom - i};
        FrameRect(dc, &f, brush);
    }
    DeleteObject(brush);
}

// Draws a swatch in one of three styles: a small block inside an empty cell, a coloured outline,
// or a plain fill. *x is moved past the text, ready for the next entry.
void DrawLegendEntry(HDC dc, int* x, int y, COLORREF colour, bool block, bool outline, const char* text) {
    RECT swatch = {*x, y + 4, *x + 14, y + 18};
    Fill(dc, swatch, block || outline ? kViewEmpty : colour);
    if (block) {
        RECT inner = {swatch.left + 3, swatch.top + 3, swatch.right - 3, swatch.bottom - 3};
        Fill(dc, inner, colour);
    }
    Frame(dc, swatch, outline ? colour : RGB(0x90, 0x90, 0x90), outline ? 2 : 1);
    *x += 20;
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    TextOutA(dc, *x, y + 4, text, lstrlenA(text));
    *x += size.cx + 18;
}

void DrawHeader(HDC dc, const Grid& g) {
    const Document& doc = Doc();
    int last = LastShown(g);
    SetTextColor(dc, RGB(0x20, 0x20, 0x20));
    for (int m = g.first; m <= last; ++m) {
        // Measure 1 is numbered besides the multiples: step 5 gives 1, 5, 10.
        if (m != 1 && m % g.labelStep != 0) continue;
        char label[8];
        wsprintfA(label, "%d", m);
        RECT r = CellRect(g, 0, m);
        int centre = (r.left + r.right) / 2;
        // Wider than the cell on purpose, since a number may span several narrow cells. It takes
        // the lower half of the header; system names take the upper half.
        RECT box = {centre - g.labelWidth, kMargin + kHeaderHeight / 2, centre + g.labelWidth, g.top};
        DrawTextA(dc, label, -1, &box, DT_SINGLELINE | DT_CENTER | DT_BOTTOM);
    }
    // Each staff system from its first measure, named where it starts.
    SetTextColor(dc, kViewSystemStart);
    for (size_t k = 0; k < doc.systems.size(); ++k) {
        int start = doc.systems[k].firstMeasure;
        // A system that began before the first measure shown gets no name here.
        if (start < g.first || start > last) continue;
        char label[16];
        wsprintfA(label, "S%d", static_cast<int>(k + 1));
        RECT r = CellRect(g, 0, start);
        RECT box = {r.left + 2, kMargin, r.left + 2 + 6 * g.labelWidth, kMargin + kHeaderHeight / 2};
        DrawTextA(dc, label, -1, &box, DT_SINGLELINE | DT_LEFT | DT_TOP);
    }
}

// Lays down the background colour first, then the selection band, the grid line and the music,
// each over the one before. System lines follow in a second pass, because later cells would paint
// over them.
void DrawCells(HDC dc, const Grid& g) {
    const Document& doc = Doc();
    const int rows = static_cast<int>(doc.staves.size());
    int last = LastShown(g);
    for (int row = 0; row < rows; ++row) {
        int16_t staff = doc.staves[row].number;
        for (int m = g.first; m <= last; ++m) {
            int16_t measure = static_cast<int16_t>(m);
            RECT r = CellRect(g, row, m);
            bool played = LastPlayed(staff, measure), selected = InSelection(staff, measure);
            // Being played wins over being selected.
            Fill(dc, r, played ? kViewPlayed : selected ? kViewSelected : kViewEmpty);
            // A selection under the last play still shows, as a band along the cell's foot.
            if (played && selected && g.rowHeight > 12) {
                RECT band = {r.left, r.bottom - 4, r.right, r.bottom};
                Fill(dc, band, kViewSelected);
            }
            // Rows of 6 pixels or less get no grid line, and their music fills the whole cell.
            bool roomy = g.rowHeight > 6;
            if (roomy) Frame(dc, r, RGB(0xD0, 0xD0, 0xD0), 1);
            if (HoldsMusic(staff, measure)) {
                RECT note = r;
                // Leaves a third of the row free above and below: a row of 32 keeps 10 on each
                // side and a block 12 high.
                if (roomy) note = {r.left + 3, r.top + g.rowHeight / 3, r.right - 3, r.bottom - g.rowHeight / 3};
                Fill(dc, note, kViewMusic);
            }
        }
    }
    for (const StaffSystem& system : doc.systems) {
        // A system starting at the first measure shown gets no line, as it would fall on the
        // grid's left edge.
        if (system.firstMeasure <= g.first || system.firstMeasure > last) continue;
        RECT line = CellRect(g, 0, system.firstMeasure);
        line = {line.left - 1, g.top - 4, line.left + 1, g.top + rows * g.rowHeight + 4};
        Fill(dc, line, kViewSystemStart);
    }
}

bool SamePlay(const PlayedRequest& a, const PlayedRequest& b) {
    // The staves are compared in order, so the same staves listed differently count as another
    // play.
    return a.first == b.first && a.last == b.last && a.staff == b.staff && a.staves == b.staves;
}

// The plays drawn, in their order: of plays of the same measures and staves the latest, and of
// those the latest kMostOutlines, so that a run of thousands of plays draws no more than a few.
std::vector<size_t> OutlinedPlays(const std::vector<PlayedRequest>& plays) {
    const size_t kMostOutlines = 100;
    std::vector<size_t> drawn;
    // Walks from the newest play back. Testing k before lowering it ends the loop at 0 and copes
    // with an empty list.
    for (size_t k = plays.size(); k-- > 0 && drawn.size() < kMostOutlines;) {
        bool later = false;
        for (size_t other : drawn) later = later || SamePlay(plays[other], plays[k]);
        // For plays A, B, A this keeps indexes 2 and 1 and drops 0; reversed, 1 and 2 are drawn
        // with the numbers 2 and 3.
        if (!later) drawn.push_back(k);
    }
    std::reverse(drawn.begin(), drawn.end());
    return drawn;
}

// Each play as one block per run of adjacent played rows, with its number at its corner; the
// last one is drawn last, over the others.
void DrawPlays(HDC dc, const Grid& g) {
    const Document& doc = Doc();
    const int rows = static_cast<int>(doc.staves.size());
    const std::vector<PlayedRequest>& plays = Host().plays;
    for (size_t k : OutlinedPlays(plays)) {
        const PlayedRequest& play = plays[k];
        // The newest play is the first one kept above, so it is present whenever there are plays.
        bool lastPlay = k + 1 == plays.size();
        // Cuts the play to the document and to the measures in view; nothing is drawn when no
        // measure is left.
        int first = std::max<int>(std::max<int>(play.first, 1), g.first);
        int last = std::min<int>(std::min<int>(play.last, doc.measureCount), LastShown(g));
        if (first > last) continue;
        COLORREF colour = lastPlay ? RGB(0xD0, 0x5A, 0x00) : kViewEarlierPlay;
        for (int row = 0; row < rows; ++row) {
            // The staves are the same throughout a play, so testing one of its measures settles
            // the whole row.
            if (!Plays(play, doc.staves[row].number, static_cast<int16_t>(first))) continue;
            int end = row;
            while (end + 1 < rows && Plays(play, doc.staves[end + 1].number, static_cast<int16_t>(first))) ++end;
            RECT a = CellRect(g, row, first), b = CellRect(g, end, last);
            // Earlier plays step inward by 1, 2 or 3 pixels in turn, so the outlines of neighbours
            // in the list do not coincide.
            int inset = lastPlay ? 0 : 1 + static_cast<int>(k % 3);  // overlapping plays stay apart
            RECT block = {a.left - 1 + inset, a.top - 1 + inset, b.right + 1 - inset, b.bottom + 1 - inset};
            Frame(dc, block, colour, 2);
            // The play's number in its top right corner, clear of the cells' own marks.
            char number[16];
            wsprintfA(number, "%d", static_cast<int>(k + 1));
            SIZE size = {};
            GetTextExtentPoint32A(dc, number, lstrlenA(number), &size);
            SetTextColor(dc, colour);
            // Left out when the row is too low to hold the digits.
            if (g.rowHeight > size.cy) TextOutA(dc, block.right - size.cx - 3, block.top + 2, number, lstrlenA(number));
            // Resumes after this block: with rows 0, 1 and 3 played, the first block covers 0 and
            // 1 and the second covers 3.
            row = end;
        }
    }
}

// The play cursor: the sounding measure's column of the last play's staves, framed over its outline.
void DrawSounding(HDC dc, const Grid& g) {
    const Document& doc = Doc();
    // Nothing is marked when no measure sounds, no play exists or the measure is scrolled out of
    // view.
    if (!gSounding || Host().plays.empty() || gSounding < g.first || gSounding > LastShown(g)) return;
    const PlayedRequest& play = Host().plays.back();
    const int rows = static_cast<int>(doc.staves.size());
    // One frame runs from the first played row to the last, so rows between them that are not
    // played lie inside it too.
    int top = -1, bottom = -1;
    for (int row = 0; row < rows; ++row)
        if (Plays(play, doc.staves[row].number, gSounding)) {
            if (top < 0) top = row;
            bottom = row;
        }
    // Also the way out when the sounding measure lies outside the last play.
    if (top < 0) return;
    RECT a = CellRect(g, top, gSounding), b = CellRect(g, bottom, gSounding);
    RECT column = {a.left + 1, a.top + 1, b.right - 1, b.bottom - 1};
    Frame(dc, column, kViewSounding, 3);
}

// Draws everything into a bitmap and copies it to the window in one step. The order matters:
// outlines go over the cells, and the play cursor over the outlines.
void PaintStaffView(HWND view, HDC target) {
    RECT client;
    GetClientRect(view, &client);
    HDC dc = CreateCompatibleDC(target);
    // Made from the target: a fresh memory DC holds a monochrome bitmap, and one made to match it
    // would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    // Must come before MeasureGrid, which measures text with this DC.
    HGDIOBJ oldFont = SelectObject(dc, Font());
    SetBkMode(dc, TRANSPARENT);
    Fill(dc, client, RGB(0xF4, 0xF4, 0xF0));

    const Document& doc = Doc();
    Grid g = MeasureGrid(view, dc);
    const int rows = static_cast<int>(doc.staves.size());
    SetTextColor(dc, RGB(0x20, 0x20, 0x20));
    for (int row = 0; row < rows; ++row) {
        const std::string& name = doc.staves[row].name;
        RECT line = {kMargin, g.top + row * g.rowHeight, g.nameWidth - kMargin, g.top + (row + 1) * g.rowHeight};
        DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &line, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    DrawHeader(dc, g);
    DrawCells(dc, g);
    DrawPlays(dc, g);
    DrawSounding(dc, g);

    // The legend follows the last row, so it moves with the row height.
    int x = g.left, y = g.top + rows * g.rowHeight + kMargin;
    SetTextColor(dc, RGB(0x20, 0x20, 0x20));
    DrawLegendEntry(dc, &x, y, kViewMusic, true, false, "music");
    DrawLegendEntry(dc, &x, y, kViewSelected, false, false, "host selection");
    DrawLegendEntry(dc, &x, y, kViewPlayed, false, false, "last played");
    DrawLegendEntry(dc, &x, y, kViewEarlierPlay, false, true, "earlier plays");

    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldFont);
    // The bitmap must be out of the DC before it can be deleted.
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// Gives the layout outside painting. It selects the font the painter uses; another font would
// change the name width and shift the cells.
Grid GridOf(HWND view) {
    HDC dc = GetDC(view);
    HGDIOBJ old = SelectObject(dc, Font());
    Grid g = MeasureGrid(view, dc);
    SelectObject(dc, old);
    ReleaseDC(view, dc);
    return g;
}

// The one place that stores the scroll position. Any number may be passed, since it is limited to
// the range that keeps the view filled.
void ScrollTo(HWND view, int first) {
    Grid g = GridOf(view);
    first = std::max(1, std::min(first, std::max(1, Doc().measureCount - g.shown + 1)));
    SetWindowLongPtrA(view, GWLP_USERDATA, first);
    // With the range 1 to the measure count and a page of g.shown, Windows lets the thumb go as
    // far as the limit above. The bar is disabled, not hidden, when all fits, so the client height
    // stays the same.
    SCROLLINFO info = {sizeof(info), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 1,
                       std::max<int>(1, Doc().measureCount), static_cast<UINT>(g.shown), first, 0};
    SetScrollInfo(view, SB_HORZ, &info, TRUE);
    InvalidateRect(view, nullptr, FALSE);
}

// Works out the wanted first measure and leaves the limits to ScrollTo, so steps past either end
// and SB_RIGHT's last measure need no check here.
void OnHorizontalScroll(HWND view, int request) {
    Grid g = GridOf(view);
    int first = g.first;
    switch (request) {
    case SB_LINELEFT: --first; break;
    case SB_LINERIGHT: ++first; break;
    case SB_PAGELEFT: first -= g.shown; break;
    case SB_PAGERIGHT: first += g.shown; break;
    case SB_LEFT: first = 1; break;
    case SB_RIGHT: first = Doc().measureCount; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // Asks for the 32-bit track position, as the message itself carries just 16 bits.
        SCROLLINFO info = {sizeof(info), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(view, SB_HORZ, &info);
        first = info.nTrackPos;
        break;
    }
    // Other requests, such as the end of a scroll, move nothing.
    default: return;
    }
    ScrollTo(view, first);
}

void OnPaint(HWND view) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(view, &ps);
    PaintStaffView(view, dc);
    EndPaint(view, &ps);
}

LRESULT CALLBACK StaffViewProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Claims the background is erased; the paint covers the whole client area, and erasing first
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: OnPaint(view); return 0;
    case WM_HSCROLL: OnHorizontalScroll(view, LOWORD(wParam)); return 0;
    // A new width changes how many measures fit, so the position is limited again and the scroll
    // bar's page updated.
    case WM_SIZE: ScrollTo(view, FirstMeasure(view)); return 0;
    }
    return DefWindowProcA(view, message, wParam, lParam);
}

}  // namespace

bool RegisterStaffView(HINSTANCE instance) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = StaffViewProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kStaffViewClass;
    // Already registered by an earlier start of the host in this process.
    return RegisterClassA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Going through ScrollTo also gives the scroll bar the new document's range.
void StaffViewShowDocument(HWND view) {
    if (view) ScrollTo(view, 1);
}

void StaffViewFollowPlay(HWND view) {
    if (!view || Host().plays.empty()) return;
    const PlayedRequest& play = Host().plays.back();
    Grid g = GridOf(view);
    // A play wholly in view leaves the scroll position alone; only its marks need drawing.
    if (play.first >= g.first && play.last <= LastShown(g)) {
        InvalidateRect(view, nullptr, FALSE);
        return;
    }
    // A measure of what comes before, where the play leaves room for it.
    ScrollTo(view, play.last - play.first + 1 >= g.shown ? play.first : play.first - 1);
}

// Called with the same measure again it does nothing, which spares a repaint. The new value is
// stored before the repaint is asked for.
void StaffViewMarkSounding(HWND view, int16_t measure) {
    if (!view || measure == gSounding) return;
    gSounding = measure;
    Grid g = GridOf(view);
    // Scrolling puts the measure at the left edge, so the view turns like a page instead of
    // creeping along. Measure 0 only repaints.
    if (measure && (measure < g.first || measure > LastShown(g)))
        ScrollTo(view, measure);
    else
        InvalidateRect(view, nullptr, FALSE);
}

int16_t StaffViewSounding() { return gSounding; }

// Taken from the layout, so it is the limited value the painter uses, not the raw stored one.
int StaffViewFirstMeasure(HWND view) { return GridOf(view).first; }

// On false *cell is left untouched. True does not mean the cell is visible: it may lie outside the
// client area on either side.
bool StaffViewCell(HWND view, int row, int16_t measure, RECT* cell) {
    if (!view || !cell || row < 0 || row >= static_cast<int>(Doc().staves.size()) || measure < 1 ||
        measure > Doc().measureCount)
        return false;
    *cell = CellRect(GridOf(view), row, measure);
    return true;
}

}  // namespace testbed
