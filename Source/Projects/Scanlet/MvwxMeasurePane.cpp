/*
 * Parses a colour text and paints it as the patch of a monitor dialog. SetColour stores the colour
 * and the pattern mode and repaints at once; Draw then chooses between test pattern, filled pane
 * and round spot from the stored members alone. Entering and leaving the pane swap the cursor, and
 * other mouse events go on to the parent.
 */
#include "MvwxMeasurePane.h"
#include "MvScanletMessageIds.h"

#include <cstdint>

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(MvwxMeasurePane, wxWindow)
    EVT_PAINT(MvwxMeasurePane::OnPaintEvent)
    EVT_ENTER_WINDOW(MvwxMeasurePane::OnEnterWindow)
    EVT_LEAVE_WINDOW(MvwxMeasurePane::OnLeaveWindow)
    EVT_MOUSE_EVENTS(MvwxMeasurePane::OnMouse)
    EVT_SIZE(MvwxMeasurePane::OnSize)
wxEND_EVENT_TABLE()

namespace {
// White space as the C locale knows it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
} // namespace

// Entries that were not read keep their old content: "12 -7 x" returns 2 and leaves values[2]
// alone.
int MvwxReadThreeInts(const MvString& text, int32_t values[3])
{
    const char* p = text.c_str();
    int count = 0;
    while (count < 3) {
        while (IsSpace(*p))
            ++p;
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        if (*p < '0' || *p > '9')
            break;
        int64_t value = 0;
        // Past 2^31 further digits are consumed but no longer added, so the 64-bit value can't
        // overflow: "99999999999" ends as 2147483647.
        for (; *p >= '0' && *p <= '9'; ++p)
            if (value <= INT64_C(0x80000000))
                value = value * 10 + (*p - '0');
        if (negative)
            value = value > INT64_C(0x80000000) ? INT32_MIN : -value;
        else if (value > INT32_MAX)
            value = INT32_MAX;
        values[count++] = static_cast<int32_t>(value);
    }
    return count;
}

MvwxMeasurePane::MvwxMeasurePane(
    wxWindow* parent, const wxSize& size, const wxColour& frame, int32_t pen, int32_t full) :
    wxWindow(parent, MvScMeasurePaneId, wxDefaultPosition, size, 0, "panel"),
    frameColour(frame), penWidth(pen), fullScreen(full)
{
    savedCursor = GetCursor();
}

void MvwxMeasurePane::SetColour(const MvString& text)
{
    int32_t v[3] = {0, 0, 0};
    if (MvwxReadThreeInts(text, v) < 3)
        return;
    // Any negative first number is stored, but Draw gives only -1 a pattern. The mask wraps the
    // channels: 300 becomes 44 and -1 becomes 255.
    patternMode = v[0] < 0 ? v[0] : 0;
    patchColour = wxColour(v[0] & 255, v[1] & 255, v[2] & 255, 255);
    Refresh(false);
    Update();
}

void MvwxMeasurePane::Draw(wxDC& dc)
{
    const wxSize size = GetSize();
    const int w = size.GetWidth();
    const int h = size.GetHeight();
    dc.SetPen(wxPen(frameColour, penWidth, wxPENSTYLE_SOLID));
    if (patternMode == -1) {
        dc.SetBrush(wxBrush(wxColour(0, 0, 0), wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(0, 0, w, h / 2);
        dc.SetBrush(wxBrush(wxColour(255, 255, 255), wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(0, h / 2, w, h); // past the bottom: no outline along it
    } else if (fullScreen) {
        DrawFullScreen(dc, w, h);
    } else {
        DrawWindowed(dc, w, h);
    }
    dc.SetBrush(wxNullBrush);
    dc.SetPen(wxNullPen);
}

void MvwxMeasurePane::DrawFullScreen(wxDC& dc, int width, int height)
{
    dc.SetBrush(wxBrush(patchColour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, width, height);
}

void MvwxMeasurePane::DrawWindowed(wxDC& dc, int width, int height)
{
    dc.SetBrush(wxBrush(patchColour, wxBRUSHSTYLE_SOLID));
    // The inset of 3 leaves room for the rim, since half of a 5-pixel pen lies outside the
    // outline; a 200-pixel pane gets a 194-pixel spot.
    dc.DrawEllipse(3, 3, width - 6, height - 6);
}

void MvwxMeasurePane::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}

void MvwxMeasurePane::OnEnterWindow(wxMouseEvent&)
{
    // Saved on each entry, so leaving restores a cursor that was set in the meantime.
    savedCursor = GetCursor();
    SetCursor(wxCursor(cursorKind));
}

void MvwxMeasurePane::OnLeaveWindow(wxMouseEvent&) { SetCursor(savedCursor); }

// Enter and leave events don't arrive here: their own handlers stand earlier in the table and
// don't skip them.
void MvwxMeasurePane::OnMouse(wxMouseEvent& event)
{
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(event);
}

// Erases too, because the round spot doesn't cover the corners.
void MvwxMeasurePane::OnSize(wxSizeEvent&) { Refresh(true); }
