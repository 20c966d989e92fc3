/*
 * Paints a scrollable grid of colour patches decoded from hex text and, in a second and simpler
 * pane, a single swatch in up to three colours. In the patch pane the text becomes RGB bytes in
 * m_colours, the patch count and a layout value give rows and columns, and UpdateLayout then sets
 * scroll bars and virtual size. Drawing, hit testing and scrolling work the cell size out again
 * from the pane size through GetPatchSize and GetGridRect, so they agree on where a patch lies.
 * The count must be stored before SetLayout runs, and the layout updated before a repaint.
 */
#include "MvwxClasses/Views/MvwxColorPane.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "MvColor/Charts/MvColorChartInfo.h"
#include "MvCore/MvError.h"

namespace {
// Upper limit, in pixels, of the cell width and height that Zoom asks for.
constexpr int kMaxPatchExtent = 4096;

// Truncates instead of rounding, so 254.9 gives 254. The range is checked first because converting
// a NaN or an out-of-range float to an integer is undefined.
uint8_t ToByte(float value)
{
    if (std::isnan(value) || value < 0.0f)
        return 0;
    if (value > 255.0f)
        return 255;
    return static_cast<uint8_t>(value);
}

// Built from single bytes, so neither the host's byte order nor the alignment of p matters.
float ReadFloatLE(const uint8_t* p)
{
    uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float value;
    // Copying the bits avoids the aliasing violation of a pointer cast.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Rectangle or, for a one-pixel extent, the diagonal line.
void DrawCell(wxDC& dc, const wxRect& rect)
{
    if (rect.width == 1 || rect.height == 1)
        dc.DrawLine(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
    else
        dc.DrawRectangle(rect);
}
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxColorPatchesPane, wxScrolledWindow)
    EVT_PAINT(MvwxColorPatchesPane::OnPaint)
    EVT_SIZE(MvwxColorPatchesPane::OnSize)
wxEND_EVENT_TABLE()
// clang-format on

MvwxColorPatchesPane::MvwxColorPatchesPane(wxWindow* parent, wxWindowID id, const wxSize& size, int flags)
    : wxScrolledWindow(parent, id, wxDefaultPosition, size, wxHSCROLL | wxVSCROLL, "panel"), m_flags(flags)
{
    // wxAutoBufferedPaintDC in OnPaint requires this style; the pane then has to paint its own
    // background, which EraseBackground does.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    EnableScrollingByFlags();
    SetScrollbars(0, 0, 0, 0, 0, 0, false);
    Bind(wxEVT_KEY_DOWN, &MvwxColorPatchesPane::OnKeyDown, this);
}

MvwxColorPatchesPane::~MvwxColorPatchesPane()
{
    // The pane owns this array, which DecodePatchColours allocated with new[].
    delete[] m_colours;
    m_colours = nullptr;
    m_count = 0;
    Unbind(wxEVT_KEY_DOWN, &MvwxColorPatchesPane::OnKeyDown, this);
}

void MvwxColorPatchesPane::EnableScrollingByFlags()
{
    EnableScrolling((m_flags & kMvPatchScrollHorizontal) != 0, (m_flags & kMvPatchScrollVertical) != 0);
}

int MvwxColorPatchesPane::GetPatchCount() { return m_count; }

// Returns the former flags. A change lays the pane out again but does not repaint it;
// SetDisplayMode, which calls this, refreshes afterwards.
int MvwxColorPatchesPane::SetFlags(int flags)
{
    int old = m_flags;
    m_flags = flags;
    if (old != flags) {
        EnableScrollingByFlags();
        UpdateLayout();
    }
    return old;
}

// Modes 1 and 3 size square cells from the column width over the virtual size; modes 0 and 2 fit
// the smaller cell side into the client area. Each mode also forces some flag bits: starting from
// 0xb0, mode 0 gives 0x80, mode 1 gives 0x10, mode 2 gives 0x80 and mode 3 gives 0x30. An unknown
// mode throws before any member has changed.
void MvwxColorPatchesPane::SetDisplayMode(int mode)
{
    int flags = m_flags;
    switch (mode) {
    case 0:
        m_aspectMode = 0;
        flags = (flags & ~0x30) | 0x80;
        break;
    case 1:
        m_aspectMode = 4;
        flags = (flags & ~0xa0) | 0x10;
        break;
    case 2:
        m_aspectMode = 0;
        flags &= ~0x30;
        break;
    case 3:
        m_aspectMode = 4;
        flags = (flags & ~0x80) | 0x30;
        break;
    default:
        throw MvError(MvErr::ArgErr, "Undefined display mode!", __FILE__, __LINE__);
    }
    // The mode first, so that the relayout of a flag change already sizes for it.
    m_displayMode = mode;
    // SetFlags skips the layout when the flags stay equal, as they can between modes 0 and 2, so
    // the layout is updated once more below.
    SetFlags(flags);
    UpdateLayout();
    Refresh(true);
}

// The sign picks the filling order. A positive value is the number of rows, filled column by
// column; a negative one is the number of columns, filled row by row. The other dimension is
// rounded up and returned: with 10 patches, 4 gives 4 rows and (10 + 3) / 4 = 3 columns, while -4
// gives 4 columns and 3 rows.
int MvwxColorPatchesPane::SetLayout(int value)
{
    // INT_MIN has no positive counterpart.
    if (value == 0 || value == INT_MIN)
        throw MvError(MvErr::MathErr, nullptr, __FILE__, __LINE__);
    // Remembered so that SetPatchData can tell whether a later call changes the layout.
    m_layoutParam = value;
    if (value > 0) {
        m_rows = value;
        m_columns = static_cast<int>((int64_t(m_count) + value - 1) / value);
        m_flags |= kMvPatchColumnOrder;
        return m_columns;
    }
    m_columns = -value;
    m_rows = static_cast<int>((int64_t(m_count) + m_columns - 1) / m_columns);
    m_flags &= ~kMvPatchColumnOrder;
    return m_rows;
}

// Replaces the patches when their number or a byte of them differs, so setting the same text and
// layout again causes no repaint. Text that can't be decoded counts as zero patches and empties
// the pane.
void MvwxColorPatchesPane::SetPatchData(const MvString& text, int layout)
{
    int count = 0;
    std::unique_ptr<uint8_t[]> decoded(DecodePatchColours(text, &count));
    // Both comparisons need the old m_count and must come before it is overwritten below.
    bool layoutChanged = count != m_count || layout != m_layoutParam;
    bool coloursChanged = count != m_count ||
        (decoded && m_colours && std::memcmp(decoded.get(), m_colours, size_t(count) * 3) != 0);
    if (coloursChanged) {
        ClearPatches();
        // Ownership passes to the pane here; ClearPatches has just freed the former array.
        m_colours = decoded.release();
        m_count = count;
    }
    try {
        // Runs after m_count is stored, since the missing dimension is computed from it.
        SetLayout(layout);
    } catch (const MvError&) {
        // A refused layout value, such as 0, leaves the pane empty; m_rows, m_columns and
        // m_layoutParam keep their former values.
        ClearPatches();
        coloursChanged = true;
    }
    if (coloursChanged || layoutChanged) {
        UpdateLayout();
        Refresh(layoutChanged);
    }
}

// Overwrites a run of patches starting at first. The count and layout stay as they are, so it is
// enough to repaint the cells concerned.
bool MvwxColorPatchesPane::SetPatchColoursFrom(int first, const MvString& text)
{
    const int count = DecodeColoursInto(m_colours, m_count, first, text);
    if (count < 0)
        return false;
    m_reduced = wxBitmap(); // the colours changed in place
    RefreshPatches(first, count);
    return true;
}

// Returns the number of colours written, or -1 with the buffer untouched. The whole run has to
// fit: with size 10 and first 8, three colours are refused because 8 + 3 > 10. The sum is made in
// 64 bits so that a large first can't overflow.
int MvwxColorPatchesPane::DecodeColoursInto(uint8_t* colours, int size, int first, const MvString& text)
{
    int count = 0;
    std::unique_ptr<uint8_t[]> decoded(DecodePatchColours(text, &count));
    if (!decoded || !colours || first < 0 || int64_t(first) + count > size)
        return -1;
    std::memcpy(colours + size_t(first) * 3, decoded.get(), size_t(count) * 3);
    return count;
}

// Invalidates the bounding box of the run. When the run wraps into another row or column, the box
// also takes in patches outside the run.
void MvwxColorPatchesPane::RefreshPatches(int first, int count)
{
    int w = 0;
    int h = 0;
    GetPatchSize(&w, &h, GetPaneVirtualSize());
    wxRect area;
    for (int i = first; i < first + count; ++i) {
        int x = 0;
        int y = 0;
        GetPatchOrigin(i, &x, &y);
        // Patch origins are positions in the scrolled content, while RefreshRect expects client
        // coordinates.
        area.Union(wxRect(CalcScrolledPosition(wxPoint(x, y)), wxSize(std::max(w, 1), std::max(h, 1))));
    }
    if (!area.IsEmpty())
        RefreshRect(area, false);
}

// Leaves the rows, columns and layout value alone; a caller that stores a new count has to call
// SetLayout afterwards.
void MvwxColorPatchesPane::ClearPatches()
{
    delete[] m_colours;
    m_colours = nullptr;
    m_count = 0;
    m_reduced = wxBitmap(); // new colours may come at the same address
}

// An index outside the patches, or a pane without patches, gives opaque white.
void MvwxColorPatchesPane::GetPatchColour(int index, wxColour* colour)
{
    if (!m_colours || index < 0 || index >= m_count) {
        colour->Set(255, 255, 255, 255);
        return;
    }
    const uint8_t* p = m_colours + size_t(index) * 3;
    colour->Set(p[0], p[1], p[2], 255);
}

// Size of the whole grid with its label margins. With 3 columns, 4 rows, cells of 20 by 20, both
// kinds of label and display mode 3, this is 60 + 25 = 85 by 80 + 20 = 100. GetMargins also
// shrinks the local size, which is not used further.
wxSize MvwxColorPatchesPane::GetSizeForPatchSize(int width, int height)
{
    if (int64_t(width) * m_columns > 0 || int64_t(height) * m_rows > 0) {
        int left = 0;
        int top = 0;
        wxSize size = GetPaneVirtualSize();
        GetMargins(&left, &top, &size);
        return wxSize(width * m_columns + left, height * m_rows + top);
    }
    return GetPaneVirtualSize();
}

// Divides the grid area by columns and rows, then shapes the cell by aspect mode. An area of 300
// by 200 with 6 columns and 5 rows starts as 50 by 40: mode 1 gives 50 by 50, mode 3 gives 50 by
// 37, mode 4 gives 50 by 50, mode 5 keeps 50 by 40 and other modes give 40 by 40. With more
// columns than pixels the division gives 0, which callers must expect.
void MvwxColorPatchesPane::GetPatchSize(int* width, int* height, const wxSize& size)
{
    wxRect grid = GetGridRect(size);
    // Without a layout there is nothing to divide by, so a one-pixel cell is reported.
    if (m_columns == 0 || m_rows == 0) {
        *width = 1;
        *height = 1;
        return;
    }
    int w = grid.width / m_columns;
    int h = grid.height / m_rows;
    switch (m_aspectMode) {
    case 1:
        w = h = std::max(w, h);
        break;
    case 3:
        // Picks the largest cell in the proportion 4:3 that fits within w by h.
        if (4 * h < 3 * w)
            w = 4 * h / 3;
        else
            h = 3 * w / 4;
        break;
    case 4:
        h = w;
        break;
    case 5:
        break;
    default:
        w = h = std::min(w, h);
        break;
    }
    *width = std::max(w, 0);
    *height = std::max(h, 0);
}

void MvwxColorPatchesPane::SetAspectMode(int mode)
{
    m_aspectMode = mode;
    UpdateLayout();
}

void MvwxColorPatchesPane::UpdateLayout()
{
    ApplyScrollbars(m_displayMode == 1 || m_displayMode == 3 ? GetPaneVirtualSize() : GetClientSize());
}

// One scroll unit is one cell, so the view moves by whole columns and rows. An axis whose flag is
// off gets a unit and a range of 0.
void MvwxColorPatchesPane::ApplyScrollbars(const wxSize& size)
{
    int w = 0;
    int h = 0;
    GetPatchSize(&w, &h, size);
    int x = 0;
    int y = 0;
    // Read before SetScrollbars can clamp it; the same position is restored at the end.
    GetViewStart(&x, &y);
    EnableScrollingByFlags();
    bool horizontal = (m_flags & kMvPatchScrollHorizontal) != 0;
    bool vertical = (m_flags & kMvPatchScrollVertical) != 0;
    // The final true suppresses the repaint, which is left to the callers.
    SetScrollbars(horizontal ? w : 0, vertical ? h : 0, horizontal ? std::max(m_columns, 0) : 0,
        vertical ? std::max(m_rows, 0) : 0, x, y, true);
    GetBestPaneSize();
    // The scroll bars clamped the view to the grid without its labels; with the whole
    // size known the view goes back where it was, so a new layout does not move it.
    Scroll(x, y);
}

// Sets the virtual size instead of returning one. In modes 1 and 3 it takes the larger of the grid
// with its labels and the present size, so labels can still be scrolled into view; other modes use
// the client size.
void MvwxColorPatchesPane::GetBestPaneSize()
{
    wxSize size;
    if (m_displayMode == 1 || m_displayMode == 3) {
        int w = 0;
        int h = 0;
        wxSize virt = GetPaneVirtualSize();
        GetPatchSize(&w, &h, virt);
        wxSize grid = GetSizeForPatchSize(w, h);
        size = wxSize(std::max(grid.x, virt.x), std::max(grid.y, virt.y));
    } else {
        size = GetClientSize();
    }
    SetVirtualSize(size);
}

void MvwxColorPatchesPane::Draw(wxDC& dc, int /*page*/) { Draw(dc); }

// Background first, then patches, then labels on top. A pane without patches shows a crossed
// frame, and cells below one pixel are shown as a scaled picture without labels. An empty
// m_paintArea means that the whole chart is drawn.
void MvwxColorPatchesPane::Draw(wxDC& dc)
{
    EraseBackground(dc);
    int count = GetPatchCount();
    if (count < 1) {
        DrawEmpty(dc);
        return;
    }
    int w = 0;
    int h = 0;
    GetPatchSize(&w, &h, GetPaneVirtualSize());
    if (w < 1 || h < 1) {
        DrawReduced(dc);
        return;
    }
    const auto draw = [&](int i) {
        int x = 0;
        int y = 0;
        GetPatchOrigin(i, &x, &y);
        wxRect rect(x, y, w, h);
        DrawPatch(dc, i, rect);
        DrawPatchOutline(dc, i, rect);
    };
    const int rows = std::max(m_rows, 1);
    const int columns = std::max(m_columns, 1);
    if (m_paintArea.IsEmpty()) {
        for (int i = 0; i < count; ++i)
            draw(i);
    } else {
        // Only the rows and columns that meet the area: a large chart repaints as fast as
        // the part of it that changed. Patch 0's origin is the grid's.
        const wxRect& area = m_paintArea;
        int x0 = 0;
        int y0 = 0;
        GetPatchOrigin(0, &x0, &y0);
        // The lower limit of 0 covers an area that begins in the label margin. With x0 = 25 and w
        // = 20, an area from x = 130 to 189 gives columns 105 / 20 = 5 to 164 / 20 = 8.
        const auto first = [](int from, int origin, int step) { return std::max(0, (from - origin) / step); };
        const int c0 = first(area.x, x0, w);
        const int c1 = std::min(columns - 1, (area.GetRight() - x0) / w);
        const int r0 = first(area.y, y0, h);
        const int r1 = std::min(rows - 1, (area.GetBottom() - y0) / h);
        const bool columnOrder = (m_flags & kMvPatchColumnOrder) != 0;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const int64_t i = columnOrder ? int64_t(c) * rows + r : int64_t(r) * columns + c;
                // The last row or column can be partly filled: 10 patches in 4 rows and 3 columns
                // leave 2 of the 12 cells without a patch.
                if (i < count)
                    draw(static_cast<int>(i));
            }
    }
    DrawLabels(dc);
}

// Inverse of GetPatchPosition. The point must be in unscrolled coordinates, and size must be the
// one used for drawing. Returns -1 where there is no patch.
int MvwxColorPatchesPane::HitTest(const wxPoint& point, const wxSize& size)
{
    int count = GetPatchCount();
    if (count < 1)
        return -1;
    wxRect grid = GetGridRect(size);
    int w = 0;
    int h = 0;
    GetPatchSize(&w, &h, size);
    // Guards the divisions below; reduced cells can't be hit.
    if (w == 0 || h == 0)
        return -1;
    int dx = point.x - grid.x;
    int dy = point.y - grid.y;
    if (m_flags & kMvPatchCentred) {
        int ox = 0;
        int oy = 0;
        AddCentringOffsets(&ox, &oy);
        dx -= ox;
        dy -= oy;
    }
    // The sign is tested first because integer division truncates toward zero: -3 / 20 is 0 and
    // would hit the first column from inside the margin.
    int column = dx < 0 ? -1 : dx / w;
    int row = dy < 0 ? -1 : dy / h;
    int64_t index;
    if (m_flags & kMvPatchColumnOrder) {
        // A row past the end would otherwise wrap into the next column: with 4 rows, row 5 of
        // column 0 would give index 5, which lies in column 1. Columns need no upper check here,
        // as the index is compared with the count below.
        if (row < 0 || row >= m_rows || column < 0)
            return -1;
        index = int64_t(column) * m_rows + row;
    } else {
        if (column < 0 || column >= m_columns || row < 0)
            return -1;
        index = int64_t(row) * m_columns + column;
    }
    return index >= 0 && index < count ? static_cast<int>(index) : -1;
}

int MvwxColorPatchesPane::HitTestAtPointer()
{
    // Screen position made relative to the pane; the scroll offset is added back in the next step.
    wxPoint p = wxGetMousePosition() - GetScreenPosition();
    return HitTest(CalcUnscrolledPosition(p), GetPaneVirtualSize());
}

// Switches to mode 3 even for a step of 0. Otherwise the cell grows or shrinks by step pixels and
// the virtual size is set to fit: 10 columns and 6 rows of 20-pixel cells with step 1 ask for 210
// by 126.
void MvwxColorPatchesPane::Zoom(int step)
{
    SetDisplayMode(3);
    if (step == 0)
        return;
    int w = 0;
    int h = 0;
    GetPatchSize(&w, &h, GetPaneVirtualSize());
    w = static_cast<int>(std::clamp<int64_t>(int64_t(w) + step, 1, kMaxPatchExtent));
    h = static_cast<int>(std::clamp<int64_t>(int64_t(h) + step, 1, kMaxPatchExtent));
    // Products in 64 bits, since 4096 pixels times a large column count can exceed an int; the
    // result is capped at INT_MAX.
    int64_t width = int64_t(w) * std::max(m_columns, 0);
    int64_t height = int64_t(h) * std::max(m_rows, 0);
    SetVirtualSize(static_cast<int>(std::min<int64_t>(width, INT_MAX)),
        static_cast<int>(std::min<int64_t>(height, INT_MAX)));
    // Has to follow SetVirtualSize, because in mode 3 the layout starts from the virtual size.
    UpdateLayout();
    Refresh(true);
}

// Returns true when it has moved the view, and false when the patch is already wholly visible, the
// index is negative or neither axis may scroll.
bool MvwxColorPatchesPane::ScrollToPatch(int index)
{
    if (!(m_flags & (kMvPatchScrollVertical | kMvPatchScrollHorizontal)) || index < 0)
        return false;
    wxPoint pos;
    if (IsPatchVisible(index, &pos))
        return false;
    int w = 0;
    int h = 0;
    GetPatchSize(&w, &h, GetPaneVirtualSize());
    int ux = 0;
    int uy = 0;
    GetScrollPixelsPerUnit(&ux, &uy);
    // An axis without scrolling reports 0 pixels per unit, which would be a division by zero
    // below.
    ux = std::max(ux, 1);
    uy = std::max(uy, 1);
    // Aims one cell before the patch, so that its neighbour to the left and above stays in view.
    // With pos.x = 225, w = 20 and ux = 20, this is 205 / 20 = 10.25, rounded to unit 10.
    int x = std::max(0, static_cast<int>(double(pos.x - w) / ux + 0.5));
    int y = std::max(0, static_cast<int>(double(pos.y - h) / uy + 0.5));
    Scroll(x, y);
    return true;
}

int MvwxColorPatchesPane::GetVScrollbarWidth() const
{
    return wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, const_cast<MvwxColorPatchesPane*>(this));
}

// Gives the strips taken by the row and column labels and removes them from size. With both kinds
// of label in mode 0, 400 by 300 becomes 375 by 280 with the grid starting at (25, 20).
void MvwxColorPatchesPane::GetMargins(int* left, int* top, wxSize* size)
{
    *left = 0;
    *top = 0;
    if (m_flags & (kMvPatchRowLetters | kMvPatchRowNumbers))
        *left += 25;
    if (m_flags & (kMvPatchColumnNumbers | kMvPatchColumnLetters))
        *top += 20;
    // In mode 3 the margins move the grid but don't shrink it, so size goes back unchanged.
    if (m_displayMode == 3)
        return;
    if (m_displayMode == 1)
        *left += std::max(GetVScrollbarWidth(), 0);  // overlay scroll bars report -1
    size->x -= *left;
    size->y -= *top;
}

// Adds half of the unused space to the values passed in: a full width of 300 with 6 columns of 40
// adds 30 to x.
void MvwxColorPatchesPane::AddCentringOffsets(int* x, int* y)
{
    wxSize full = GetPaneFullSize();
    int w = 0;
    int h = 0;
    GetPatchSize(&w, &h, full);
    *x += std::abs(full.x - m_columns * w) / 2;
    *y += std::abs(full.y - m_rows * h) / 2;
}

// True when the whole cell lies in the view beyond the label margins; a partly cut cell counts as
// not visible. The position is filled in either case, in unscrolled coordinates, and ScrollToPatch
// relies on that.
bool MvwxColorPatchesPane::IsPatchVisible(int index, wxPoint* position)
{
    int w = 0;
    int h = 0;
    GetPatchSize(&w, &h, GetPaneVirtualSize());
    wxSize full = GetPaneFullSize();
    int x = 0;
    int y = 0;
    GetPatchPosition(index, w, h, &x, &y, full);
    if (position)
        *position = wxPoint(x, y);
    int left = 0;
    int top = 0;
    GetMargins(&left, &top, &full);
    wxPoint client = CalcScrolledPosition(wxPoint(x, y));
    wxRect visible(left, top, full.x, full.y);
    return visible.Contains(wxRect(client.x, client.y, w, h));
}

wxRect MvwxColorPatchesPane::GetGridRect(const wxSize& size)
{
    int left = 0;
    int top = 0;
    wxSize reduced = size;
    GetMargins(&left, &top, &reduced);
    return wxRect(left, top, reduced.x, reduced.y);
}

// In column order with 4 rows, index 9 is column 9 / 4 = 2 and row 9 % 4 = 1; with 20-pixel cells
// and the grid at (25, 20) that is (65, 40) before centring. At least one row or column is
// assumed, so a missing layout can't divide by zero.
void MvwxColorPatchesPane::GetPatchPosition(int index, int width, int height, int* x, int* y, const wxSize& size)
{
    wxRect grid = GetGridRect(size);
    int row = 0;
    if (m_flags & kMvPatchColumnOrder) {
        int rows = std::max(m_rows, 1);
        *x = width * (index / rows) + grid.x;
        row = index % rows;
    } else {
        int columns = std::max(m_columns, 1);
        *x = width * (index % columns) + grid.x;
        row = index / columns;
    }
    *y = height * row + grid.y;
    if (m_flags & kMvPatchCentred)
        AddCentringOffsets(x, y);
}

void MvwxColorPatchesPane::GetPatchOrigin(int index, int* x, int* y)
{
    wxSize size = GetPaneVirtualSize();
    int w = 0;
    int h = 0;
    GetPatchSize(&w, &h, size);
    GetPatchPosition(index, w, h, x, y, size);
}

// Reads records of 24 bytes and uses the first three floats as red, green and blue, ignoring the
// other 12 bytes. An incomplete last record is dropped: 60 bytes give 2 colours. The caller owns
// the array and must free it with delete[]; on failure the result is null and the count 0.
uint8_t* MvwxColorPatchesPane::DecodePatchColours(const MvString& text, int* count)
{
    *count = 0;
    if (text.IsEmpty())
        return nullptr;
    try {
        int length = text.GetHexLength();
        int records = length / 24;
        if (records < 1)
            return nullptr;
        std::unique_ptr<uint8_t[]> raw(new uint8_t[length]);
        text.GetHex(raw.get());
        std::unique_ptr<uint8_t[]> colours(new uint8_t[size_t(records) * 3]);
        for (int i = 0; i < records; ++i) {
            const uint8_t* record = raw.get() + size_t(i) * 24;
            uint8_t* out = colours.get() + size_t(i) * 3;
            out[0] = ToByte(ReadFloatLE(record));
            out[1] = ToByte(ReadFloatLE(record + 4));
            out[2] = ToByte(ReadFloatLE(record + 8));
        }
        *count = records;
        return colours.release();
    } catch (const MvError&) {
        return nullptr;
    }
}

void MvwxColorPatchesPane::DrawPatch(wxDC& dc, int index, const wxRect& rect)
{
    wxColour colour;
    GetPatchColour(index, &colour);
    if (rect.width == 1 || rect.height == 1) {
        dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
        DrawCell(dc, rect);
        return;
    }
    // A one-pixel pen of the fill colour covers the same pixels as the fill alone, and the
    // fill without a stroke is much cheaper on cairo.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(rect);
}

// Drawn after the fill of the same cell, with a transparent brush so that the colour stays
// visible.
void MvwxColorPatchesPane::DrawPatchOutline(wxDC& dc, int /*index*/, const wxRect& rect)
{
    if (!(m_flags & kMvPatchOutline))
        return;
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    DrawCell(dc, rect);
}

// Labels every how many cells, so that they don't crowd on small ones; the result is between 1 and
// 10. A 40-pixel cell gives 1, a 20-pixel cell 32 / 21 = 1.52, rounded to 2, and a 2-pixel cell
// 10.67, limited to 10.
int MvwxColorPatchesPane::LabelStep(int extent)
{
    double step = 32.0 / (extent + 1.0);
    if (step <= 1.0)
        step = 1.0;
    step = std::min(step, 10.0);
    return static_cast<int>(std::lround(step));
}

void MvwxColorPatchesPane::DrawLabels(wxDC& dc)
{
    bool rows = (m_flags & (kMvPatchRowLetters | kMvPatchRowNumbers)) != 0;
    bool columns = (m_flags & (kMvPatchColumnNumbers | kMvPatchColumnLetters)) != 0;
    if (!rows && !columns)
        return;
    wxSize size = GetPaneVirtualSize();
    int w = 0;
    int h = 0;
    GetPatchSize(&w, &h, size);
    int x0 = 0;
    int y0 = 0;
    GetPatchPosition(0, w, h, &x0, &y0, size);
    MvString label;
    // A paint of part of the pane lays out the labels beside that part only: the row labels
    // level with it, the column labels above it (a label's text may run past its cell:
    // twice the average character width a character is taken as its widest).
    const wxRect& area = m_paintArea;
    const bool part = !area.IsEmpty();
    const int textHeight = std::max(16, dc.GetCharHeight());
    const int charWidth = 2 * std::max(1, dc.GetCharWidth());
    if (rows) {
        // Letters win when both row flags are set.
        int kind = (m_flags & kMvPatchRowLetters) ? kMvChartLabelLetters : kMvChartLabelNumber;
        // Centres the label in the cell for a nominal text height of 16 pixels.
        int top = y0 + (h - 16) / 2;
        int step = LabelStep(h);
        for (int r = 0; r < m_rows; r += step) {
            if (part && (h * r + top > area.GetBottom() || h * r + top + textHeight < area.y))
                continue;
            MvChartIndexLabel(r, &label, kind, "%02d");
            wxString text = wxString::FromUTF8(label.c_str());
            int tw = dc.GetTextExtent(text).x;
            // Centred in the strip left of the grid, but never starting left of the content.
            int x = std::max(0, static_cast<int>((x0 - tw) * 0.5));
            dc.DrawText(text, x, h * r + top);
        }
    }
    if (columns) {
        int kind = (m_flags & kMvPatchColumnLetters) ? kMvChartLabelLetters : kMvChartLabelNumber;
        int step = LabelStep(w);
        for (int c = 0; c < m_columns; c += step) {
            MvChartIndexLabel(c, &label, kind, "%02d");
            // A rough width from the character count decides first, so labels outside the area are
            // not measured.
            const int textWidth = std::max(w, charWidth * label.GetLength());
            if (part && (w * c + x0 > area.GetRight() || w * c + x0 + textWidth < area.x))
                continue;
            wxString text = wxString::FromUTF8(label.c_str());
            int tw = dc.GetTextExtent(text).x;
            // A label wider than its cell starts at the cell's left edge and runs on to the right.
            int x = w * c + std::max(0, static_cast<int>((w - tw) * 0.5)) + x0;
            dc.DrawText(text, x, 0);
        }
    }
}

// Used when a cell would be less than a pixel. The chart is built with one pixel per patch and
// averaged down to the grid area, and the result is kept in m_reduced for later paints.
void MvwxColorPatchesPane::DrawReduced(wxDC& dc)
{
    const wxRect grid = GetGridRect(GetPaneVirtualSize());
    const int columns = std::max(m_columns, 1), rows = std::max(m_rows, 1);
    if (grid.width < 1 || grid.height < 1)
        return;
    // The chart's shape kept: the scale that fits both directions.
    const double scale = std::min(double(grid.width) / columns, double(grid.height) / rows);
    const wxSize size(std::max(1, int(columns * scale)), std::max(1, int(rows * scale)));
    // The array is compared by address, so code that changes colours in place has to reset
    // m_reduced itself, as SetPatchColoursFrom does.
    if (!m_reduced.IsOk() || m_reducedColours != m_colours || m_reducedSize != size) {
        wxImage full(columns, rows, false);
        const wxColour background = GetBackgroundColour().IsOk() ? GetBackgroundColour() : *wxWHITE;
        // The image is created without clearing its pixels, so cells after the last patch need a
        // colour of their own.
        full.SetRGB(wxRect(0, 0, columns, rows), background.Red(), background.Green(), background.Blue());
        unsigned char* pixels = full.GetData();
        const bool columnOrder = (m_flags & kMvPatchColumnOrder) != 0;
        for (int i = 0; i < m_count; ++i) {
            const int column = columnOrder ? i / rows : i % columns;
            const int row = columnOrder ? i % rows : i / columns;
            // Keeps the copy below inside the image when there are more patches than cells.
            if (column >= columns || row >= rows)
                continue;
            std::memcpy(pixels + (size_t(row) * size_t(columns) + size_t(column)) * 3, m_colours + size_t(i) * 3, 3);
        }
        m_reduced = wxBitmap(full.Scale(size.x, size.y, wxIMAGE_QUALITY_BOX_AVERAGE));
        m_reducedColours = m_colours;
        m_reducedSize = size;
    }
    int x = grid.x, y = grid.y;
    if (m_flags & kMvPatchCentred) {
        x += (grid.width - size.x) / 2;
        y += (grid.height - size.y) / 2;
    }
    dc.DrawBitmap(m_reduced, x, y);
}

// A grey frame with both diagonals marks a pane without patches.
void MvwxColorPatchesPane::DrawEmpty(wxDC& dc)
{
    wxSize size = GetPaneVirtualSize();
    int W = size.x;
    int H = size.y;
    dc.SetPen(wxPen(wxColour(128, 128, 128), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(0, 0, W - 1, 0);
    dc.DrawLine(0, 0, 0, H - 1);
    dc.DrawLine(W - 1, H - 1, W - 1, 0);
    dc.DrawLine(W - 1, H - 1, 0, H - 1);
    dc.DrawLine(0, 0, W - 1, H - 1);
    dc.DrawLine(0, H - 1, W, 0);
}

void MvwxColorPatchesPane::EraseBackground(wxDC& dc)
{
    wxColour background = GetBackgroundColour();
    if (!background.IsOk())
        return;
    dc.SetBackground(wxBrush(background, wxBRUSHSTYLE_SOLID));
    dc.Clear();
}

void MvwxColorPatchesPane::OnPaint(wxPaintEvent& /*event*/)
{
    wxAutoBufferedPaintDC dc(this);
    // Shifts the origin by the scroll position, so that Draw can work in content coordinates.
    DoPrepareDC(dc);
    const wxRect box = GetUpdateRegion().GetBox();
    // Unscrolled like the patch positions it is compared with in Draw and DrawLabels.
    m_paintArea = wxRect(CalcUnscrolledPosition(box.GetPosition()), box.GetSize());
    Draw(dc);
    // Reset so that a Draw call from outside a paint event covers the whole chart.
    m_paintArea = wxRect();
}

void MvwxColorPatchesPane::OnSize(wxSizeEvent& /*event*/)
{
    UpdateLayout();
    Refresh(true);
}

void MvwxColorPatchesPane::OnKeyDown(wxKeyEvent& event)
{
    // Keys without a character report 0 as their Unicode key, so the key code is used for them.
    int key = event.GetUnicodeKey() != 0 ? int(event.GetUnicodeKey()) : event.GetKeyCode();
    if (event.ControlDown()) {
        if (key == '+' || key == '=' || key == '0' || key == WXK_ADD || key == WXK_NUMPAD_ADD) {
            Zoom(1);
            return;
        }
        if (key == '-' || key == WXK_SUBTRACT || key == WXK_NUMPAD_SUBTRACT) {
            Zoom(-1);
            return;
        }
    }
    // Keys not used for zooming go on to the next handler.
    event.Skip();
}

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxColorPane, wxWindow)
    EVT_PAINT(MvwxColorPane::OnPaint)
    EVT_SIZE(MvwxColorPane::OnSize)
wxEND_EVENT_TABLE()
// clang-format on

MvwxColorPane::MvwxColorPane(wxWindow* parent, wxWindowID id, const wxSize& size, const wxColour& border,
    const wxColour& fill, int penWidth, int style)
    : wxWindow(parent, id, wxDefaultPosition, size, 0, "panel"),
      m_fillColour(fill),
      m_borderColour(border),
      m_thirdColour(128, 128, 128),
      m_penWidth(penWidth),
      m_style(style)
{
}

// Refresh merely marks the pane as dirty; Update paints at once, so a new colour is on screen when
// the setter returns.
void MvwxColorPane::Repaint()
{
    Refresh(false);
    Update();
}

void MvwxColorPane::SetFillColour(const wxColour& colour)
{
    m_fillColour = colour;
    Repaint();
}

// A negative pen width keeps the present one; the same holds for the other setters that take a
// width.
void MvwxColorPane::SetBorderColour(const wxColour& colour, int penWidth)
{
    m_borderColour = colour;
    if (penWidth >= 0)
        m_penWidth = penWidth;
    Repaint();
}

// Shares m_penWidth with the border, so a width given here also changes the border's.
void MvwxColorPane::SetThirdColour(const wxColour& colour, int penWidth)
{
    m_thirdColour = colour;
    if (penWidth >= 0)
        m_penWidth = penWidth;
    Repaint();
}

void MvwxColorPane::SetColours(const wxColour& fill, const wxColour& border, int penWidth)
{
    m_fillColour = fill;
    m_borderColour = border;
    if (penWidth >= 0)
        m_penWidth = penWidth;
    Repaint();
}

// Does not repaint, unlike the colour setters; the new style shows at the next paint.
void MvwxColorPane::SetStyle(int style) { m_style = style; }

// Row where the upper part of style 3 ends: a height of 100 gives 45.45, cut to 45.
int MvwxColorPane::ThreePartBoundary(int height) { return static_cast<int>(height / 2.2); }

void MvwxColorPane::DrawSwatch(wxDC& dc, int W, int H)
{
    // Takes at most four points, the size of the local array. The pen has the fill's colour, so
    // the outline belongs to the shape.
    auto polygon = [&dc](const wxColour& colour, std::initializer_list<wxPoint> points) {
        dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
        wxPoint p[4];
        int n = 0;
        for (const wxPoint& point : points)
            p[n++] = point;
        dc.DrawPolygon(n, p, 0, 0, wxODDEVEN_RULE);
    };
    switch (m_style) {
    case 1:
        // Two triangles split from the top right to the bottom left corner; the second is drawn
        // over the shared diagonal.
        polygon(m_fillColour, {{0, 0}, {W - 1, 0}, {0, H - 1}});
        polygon(m_borderColour, {{W - 1, 0}, {0, H - 1}, {W - 1, H - 1}});
        break;
    case 2:
        dc.SetPen(wxPen(m_borderColour, m_penWidth, wxPENSTYLE_SOLID));
        dc.SetBrush(wxBrush(m_fillColour, wxBRUSHSTYLE_SOLID));
        // Inset by 3 pixels on each side, which leaves room for the pen around the edge.
        dc.DrawEllipse(3, 3, W - 6, H - 6);
        break;
    case 3: {
        int h22 = ThreePartBoundary(H);
        polygon(m_borderColour, {{0, H - 1}, {0, H / 3 - 1}, {W / 2 - 1, h22}, {W / 2 - 1, H - 1}});
        polygon(m_thirdColour, {{W / 2 - 1, h22}, {W / 2 - 1, H - 1}, {W - 1, H - 1}, {W - 1, h22}});
        // Painted last so that it covers the slanted top of the border-coloured part. At a height
        // of 100 that part starts at row 32 on the left, while this one reaches down to row 45.
        polygon(m_fillColour, {{W - 1, h22}, {W - 1, 0}, {0, 0}, {0, h22}});
        break;
    }
    default:
        // A one-pixel extent is drawn as a line in the border colour; a pane without any extent
        // draws nothing.
        if (W == 1 || H == 1) {
            dc.SetPen(wxPen(m_borderColour, m_penWidth, wxPENSTYLE_SOLID));
            dc.DrawLine(0, 0, W - 1, H - 1);
        } else if (W >= 1 && H >= 1) {
            dc.SetPen(wxPen(m_borderColour, m_penWidth, wxPENSTYLE_SOLID));
            dc.SetBrush(wxBrush(m_fillColour, wxBRUSHSTYLE_SOLID));
            dc.DrawRectangle(0, 0, W, H);
        }
        break;
    }
}

void MvwxColorPane::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    wxSize size = GetSize();
    DrawSwatch(dc, size.x, size.y);
}

// The shapes depend on the full size, so the whole pane is repainted and not just the newly
// exposed strip.
void MvwxColorPane::OnSize(wxSizeEvent& /*event*/) { Refresh(true); }
