/*
 * Shows a picture with a horizontal result bar drawn over it. Each setter stores its value and
 * repaints before returning, and the paint handler fits the window to the picture before it calls
 * Draw. Value decides whether there is a bar, while the percentage mode decides whether its length
 * or its colour carries the result.
 */
#include "MvwxClasses/Views/MvwxQualityPane.h"

#include <wx/dcbuffer.h>

// Bar fill colours of the proof results: green for a pass, red for a failed state.
namespace {
const wxColour kPassColour(110, 170, 36);
const wxColour kFailColour(255, 0, 0);
}  // namespace

wxBEGIN_EVENT_TABLE(MvwxDATQualityPane, wxWindow)
    EVT_PAINT(MvwxDATQualityPane::OnPaint)
    EVT_ERASE_BACKGROUND(MvwxDATQualityPane::OnEraseBackground)
wxEND_EVENT_TABLE()

MvwxDATQualityPane::MvwxDATQualityPane(wxWindow* parent, wxWindowID id, const wxBitmap& picture)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel")
{
    if (picture.IsOk()) {
        SetSize(picture.GetWidth(), picture.GetHeight());
        mPicture = picture;
        Layout();
    }
    Refresh();
    Update();
}

MvwxDATQualityPane::~MvwxDATQualityPane() = default;

MvwxPATQualityPane::MvwxPATQualityPane(wxWindow* parent, wxWindowID id, const wxBitmap& picture, const wxSize& size)
    : MvwxDATQualityPane(parent, id, picture)
{
    // This size holds only until the first paint if there is a valid picture, because OnPaint then
    // resizes to the picture.
    SetInitialSize(size);
    Refresh();
}

void MvwxDATQualityPane::RepaintNow(bool erase)
{
    Refresh(erase);
    Update();
}

void MvwxDATQualityPane::SetState(int state)
{
    mState = state;
    RepaintNow(true);
}

void MvwxDATQualityPane::SetValue(int value)
{
    mValue = value;
    RepaintNow(false);
}

void MvwxDATQualityPane::SetPercentageMode(bool on)
{
    mPercentageMode = on;
    RepaintNow(false);
}

void MvwxDATQualityPane::Draw(wxDC& dc, int width, int height) const
{
    if (mPicture.IsOk())
        dc.DrawBitmap(mPicture, 0, 0, true);
    if (mValue <= 0)
        return;
    dc.SetPen(wxPen(*wxBLACK, 1));
    int barWidth = width - 2;
    wxColour fill = kPassColour;
    // A percentage bar stays green whatever the state: width 202 and value 25 give 50 pixels.
    // Otherwise the bar has full width and a state above 0 turns it red.
    if (mPercentageMode)
        barWidth = int(int64_t(width - 2) * mValue / 100);  // 64 bits: any value, no overflow
    else if (mState > 0)
        fill = kFailColour;
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(1, 4, barWidth, height - 8);
}

void MvwxDATQualityPane::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    PrepareDC(dc);
    if (mPicture.IsOk() && GetSize() != mPicture.GetSize())
        SetSize(mPicture.GetSize());
    // Read after the resize, so the bar matches the new size.
    const wxSize size = GetSize();
    Draw(dc, size.x, size.y);
    Layout();
}

void MvwxDATQualityPane::OnEraseBackground(wxEraseEvent&) { }
