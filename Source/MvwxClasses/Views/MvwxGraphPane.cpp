/*
 * Keeps a drawing as a growing text of commands and replays that whole text into a bitmap on every
 * paint. The recording methods append through AddCommand, where only a bare "show" repaints. One
 * state object holds the range, the domain rectangle, the colours and the grid; the interpreter,
 * the background drawing and the pixel conversions share it. A paint first fits the domain to the
 * current size, then draws background and grid, resets the state and runs the commands, and that
 * order matters.
 */
#include "MvwxClasses/Views/MvwxGraphPane.h"

#include <algorithm>
#include <memory>

#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "MvCore/MvError.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Views/MvwxGraphContextSurface.h"

namespace {
constexpr int kPaintFontPoints = 6;
const MvGraphColour kOpaqueBlack{0, 0, 0, 255};

// The background repaint of "clear" through the pane's own virtual operations.
class PaneBackground : public MvGraphBackground {
public:
    PaneBackground(MvwxGraphPane& pane, wxGraphicsContext* context) : mPane(pane), mContext(context) {}
    void RepaintBackground(MvGraphSurface& surface, MvGraphState& state) override
    {
        // Copied before the repaint, because the background and grid draw through surfaces of
        // their own on the same context and leave their brush and pen in it. Applying the kept
        // colour afterwards lets the commands that follow go on in the colour they had.
        const MvGraphColour kept = state.applied;
        mPane.DrawBackground(mContext);
        if (state.grid)
            mPane.DrawGrid(mContext);
        state.ApplyColour(surface, kept);
    }

private:
    MvwxGraphPane& mPane;
    wxGraphicsContext* mContext;
};
}  // namespace

wxBEGIN_EVENT_TABLE(MvwxGraphPane, wxWindow)
    EVT_PAINT(MvwxGraphPane::OnPaint)
    EVT_SIZE(MvwxGraphPane::OnSize)
    EVT_LEFT_DOWN(MvwxGraphPane::OnLeftDown)
    EVT_MOTION(MvwxGraphPane::OnMotion)
wxEND_EVENT_TABLE()

MvwxGraphPane::MvwxGraphPane(wxWindow* parent, wxWindowID id, const wxSize& size, uint64_t commId) :
    wxWindow(parent, id, wxDefaultPosition, size, 0, "panel"), MvCommObject(commId)
{
    // Pixel rows grow downwards, so bottom holds the larger number. A default size of -1 counts as
    // 0.
    mState.left = 0;
    mState.bottom = size.y > 0 ? size.y : 0;
    mState.right = size.x > 0 ? size.x : 0;
    mState.top = 0;
    mFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // Tells wxWidgets that the paint handler covers the whole area, so no separate erase comes
    // before it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetDoubleBuffered(true);
}

MvwxGraphPane::~MvwxGraphPane() { FreeImage(); }

void* MvwxGraphPane::Cast(const char* className)
{
    // The pointer travels as void*, so the receiver must cast it back to exactly the class it
    // asked for; with two base classes the addresses can differ.
    if (ClassNameEquals(className, kClassName))
        return static_cast<void*>(this);
    return MvCommObject::Cast(className);
}

const char* MvwxGraphPane::GetClassName() const { return kClassName; }

void MvwxGraphPane::HandleMessage(const MvAppMessage& message)
{
    if (message.Id == MvGraphCommands)
        AddCommand(message.Text);
}

// Appends the command after a space, so that neighbouring commands stay separate words. "show" and
// "clear" act at once only when they are the entire command; inside a longer text they are just
// stored for the interpreter.
void MvwxGraphPane::AddCommand(const MvString& command)
{
    mCommands += " ";
    mCommands += command;
    if (command == "show") {
        Redraw();
    } else if (command == "clear") {
        mState.gridX0 = mState.gridY0 = mState.gridX1 = mState.gridY1 = 0;
        mState.rangeX0 = mState.rangeY0 = 0;
        mState.rangeX1 = mState.rangeY1 = 1;
        // Emptied last, so the word "clear" just appended goes too. Nothing is repainted until the
        // next "show" or paint event.
        mCommands = MvString();
    }
}

void MvwxGraphPane::Clear()
{
    mCommands = MvString();
    mState.rangeX0 = mState.rangeY0 = 0;
    mState.rangeX1 = mState.rangeY1 = 1;
    mState.gridX0 = mState.gridY0 = mState.gridX1 = mState.gridY1 = 0;
}

void MvwxGraphPane::MoveTo(double x, double y) { AddCommand(MvString::Format("m %f %f", x, y)); }
void MvwxGraphPane::LineTo(double x, double y) { AddCommand(MvString::Format("l %f %f", x, y)); }
void MvwxGraphPane::DrawPoint(double x, double y) { AddCommand(MvString::Format("p %f %f", x, y)); }

void MvwxGraphPane::FillRect(double x0, double y0, double x1, double y1)
{
    AddCommand(MvString::Format("f %f %f %f %f", x0, y0, x1, y1));
}

void MvwxGraphPane::DrawText(const MvString& text, double x, double y)
{
    AddCommand(MvString::Format("t \"%s\" %f %f", text.c_str(), x, y));
}

void MvwxGraphPane::SetColour(int red, int green, int blue)
{
    AddCommand(MvString::Format("c %d %d %d", red, green, blue));
}

void MvwxGraphPane::SetBackgroundColour(int red, int green, int blue, int opacity)
{
    AddCommand(MvString::Format("bo %d", opacity));
    AddCommand(MvString::Format("bc %d %d %d", red, green, blue));
}

void MvwxGraphPane::SetLineWidth(int width) { AddCommand(MvString::Format("lw %d", width)); }
void MvwxGraphPane::SetFontSize(int size) { AddCommand(MvString::Format("fs %d", size)); }
void MvwxGraphPane::SetFontWeight(int weight) { AddCommand(MvString::Format("fw %d", weight)); }

void MvwxGraphPane::SetTextAlignment(int horizontal, int vertical)
{
    AddCommand(MvString::Format("al %d %d", horizontal, vertical));
    mState.alignH = horizontal;
    mState.alignV = vertical;
}

void MvwxGraphPane::SetTextRotation(int degrees)
{
    AddCommand(MvString::Format("rot %d", degrees));
    mState.rotation = degrees;
}

void MvwxGraphPane::SetRange(double x0, double y0, double x1, double y1)
{
    AddCommand(MvString::Format("r %f %f %f %f", x0, y0, x1, y1));
    // The state is set now as well as by the recorded command, so conversions between pixels and
    // graph coordinates need not wait for the next paint.
    mState.SetRange(x0, y0, x1, y1);
}

void MvwxGraphPane::Clip(int x0, int y0, int x1, int y1)
{
    AddCommand(MvString::Format("clip %d %d %d %d", x0, y0, x1, y1));
}

void MvwxGraphPane::Unclip() { AddCommand("unclip"); }

void MvwxGraphPane::SetDomain(int left, int bottom, int right, int top, int mode)
{
    const wxSize size = GetClientSize();
    // Mode 0 ignores the rectangle passed in and replaces it, so the recorded command carries the
    // real pane size.
    if (mode == 0) {
        left = 0;
        bottom = size.y;
        right = size.x;
        top = 0;
    } else if (mode == 2) {
        // Mode 2 remembers distances to the edges: in a 400 by 300 pane, right 380 and bottom 270
        // give insets of 20 and 30. After growth to 500 by 400, RecomputeDomain yields right 480
        // and bottom 370.
        mRightInset = std::max(0, size.x - right);
        mBottomInset = std::max(0, size.y - bottom);
    }
    mDomainMode = mode;
    mState.left = left;
    mState.bottom = bottom;
    mState.right = right;
    mState.top = top;
    AddCommand(MvString::Format("domain %d %d %d %d %d", left, bottom, right, top, mode));
}

// Fits the domain to the present client size. Mode 1 is left alone, being a fixed rectangle.
void MvwxGraphPane::RecomputeDomain()
{
    wxSize size = GetClientSize();
    if (mDomainMode == 0) {
        // Before layout the pane may have no size yet, so the minimum size stands in; its unset
        // value of -1 is raised to 0.
        if (size.x == 0 && size.y == 0) {
            const wxSize min = GetMinSize();
            size = wxSize(std::max(0, min.x), std::max(0, min.y));
        }
        mState.left = 0;
        mState.bottom = size.y;
        mState.right = size.x;
        mState.top = 0;
    } else if (mDomainMode == 2) {
        mState.right = size.x - mRightInset;
        mState.bottom = size.y - mBottomInset;
        // At least one pixel is kept in each direction when the pane is smaller than its insets,
        // so the domain neither collapses nor turns over.
        if (mState.right <= mState.left)
            mState.right = mState.left + 1;
        if (mState.bottom <= mState.top)
            mState.bottom = mState.top + 1;
    }
}

void MvwxGraphPane::SyncPaneSize()
{
    const wxSize size = GetClientSize();
    mState.paneWidth = size.x;
    mState.paneHeight = size.y;
}

// Update forces the paint before this returns, rather than leaving it to the event loop.
void MvwxGraphPane::Redraw()
{
    Refresh(false);
    Update();
}

// IsOk matters because a file that exists may still fail to load as an image.
bool MvwxGraphPane::HasBackgroundImage() const { return mImage && mImage->image && mImage->image->IsOk(); }

void MvwxGraphPane::FreeImage()
{
    if (mImage) {
        delete mImage->image;
        delete mImage;
        mImage = nullptr;
    }
}

void MvwxGraphPane::SetBackgroundImage(const MvString& fileName)
{
    const wxSize size = GetClientSize();
    const wxPoint origin = GetClientAreaOrigin();
    auto record = std::make_unique<BackgroundImage>();
    // The anchor is stored in graph coordinates, computed from the range and domain of this
    // moment; a later change of range therefore moves the image.
    record->x = PixelToGraphX(origin.x);
    record->y = PixelToGraphY(mDomainMode == 2 ? size.y : origin.y);
    record->width = size.x;
    record->height = size.y;
    // The former image goes before the file is checked, so a missing file leaves the pane without
    // one.
    FreeImage();
    const wxString name = wxString::FromUTF8(fileName.c_str());
    if (!wxFileName::FileExists(name))
        MV_RAISE(PtrInvalid, "background image not found: " + fileName);
    record->image = new wxImage(name, wxBITMAP_TYPE_ANY);
    mImage = record.release();
}

void MvwxGraphPane::SetBackgroundImagePosition(double x, double y)
{
    if (!HasBackgroundImage())
        return;
    mImage->x = x;
    mImage->y = y;
}

void MvwxGraphPane::SetBackgroundImageSize(int width, int height)
{
    if (!mImage)
        return;
    mImage->width = width;
    mImage->height = height;
}

// Linear mapping from the domain to the range: with left 0, right 200 and range 0 to 10, column 50
// gives 2.5. An empty domain gives 0 instead of a division by zero.
double MvwxGraphPane::PixelToGraphX(int column) const
{
    if (mState.right == mState.left)
        return 0.0;
    return mState.rangeX0 +
           (double(column) - mState.left) * (mState.rangeX1 - mState.rangeX0) / (double(mState.right) - mState.left);
}

// Measured from the bottom up: with top 0, bottom 100 and range 0 to 1, row 25 gives 0.75.
double MvwxGraphPane::PixelToGraphY(int row) const
{
    if (mState.top == mState.bottom)
        return 0.0;
    return mState.rangeY0 +
           (double(row) - mState.bottom) * (mState.rangeY1 - mState.rangeY0) / (double(mState.top) - mState.bottom);
}

int MvwxGraphPane::GraphToPixelX(double x) const { return mState.MapX(x); }
int MvwxGraphPane::GraphToPixelY(double y) const { return mState.MapY(y); }

void MvwxGraphPane::DrawBackground(wxGraphicsContext* context)
{
    SyncPaneSize();
    MvwxGraphContextSurface surface(context, mFont);
    surface.SetPenWidth(mState.lineWidth);
    surface.SetColour(mState.background);
    surface.Rectangle(0, 0, mState.paneWidth, mState.paneHeight);
    if (!HasBackgroundImage() || mImage->width < 1 || mImage->height < 1)
        return;
    const int x = GraphToPixelX(mImage->x), y = GraphToPixelY(mImage->y);
    if (mDomainMode == 2) {
        // The lower edge sits on the bottom of the domain.
        if (y < 1)
            return;
        // Here y serves as the height of the scaled image. With a pane height of 400, a bottom
        // inset of 40 and y of 300, it is drawn from row 60 to row 360.
        const wxBitmap bitmap(mImage->image->Scale(mImage->width, y, wxIMAGE_QUALITY_HIGH));
        context->DrawBitmap(bitmap, x, mState.paneHeight - mBottomInset - y, mImage->width, y);
    } else {
        const wxBitmap bitmap(mImage->image->Scale(mImage->width, mImage->height, wxIMAGE_QUALITY_HIGH));
        context->DrawBitmap(bitmap, x, y, mImage->width, mImage->height);
    }
}

void MvwxGraphPane::DrawGrid(wxGraphicsContext* context)
{
    SyncPaneSize();
    MvwxGraphContextSurface surface(context, mFont);
    surface.SetPenWidth(mState.lineWidth);
    const bool image = HasBackgroundImage() && mImage->width >= 1 && mImage->height >= 1;
    MvGraphDrawGrid(surface, mState, image);
}

wxBitmap MvwxGraphPane::PaintToBitmap()
{
    const wxSize size = GetClientSize();
    // A bitmap needs at least one pixel each way, even while the pane has no size.
    wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y), 24);
    wxMemoryDC memory(bitmap);
    std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(memory));
    wxFont font = memory.GetFont();
    if (!font.IsOk())
        font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(kPaintFontPoints);
    // DrawBackground and DrawGrid build their surfaces from mFont, so it must hold this font
    // before they run.
    mFont = font;
    memory.SetFont(font);
    MvwxGraphContextSurface surface(context.get(), font);
    surface.SetFont(kPaintFontPoints, font.GetNumericWeight(), kOpaqueBlack);
    surface.SetPenWidth(mState.lineWidth);

    // Both steps must precede any drawing, since graph coordinates are mapped through the domain
    // they refresh.
    RecomputeDomain();
    SyncPaneSize();
    mState.ApplyColour(surface, kOpaqueBlack);
    PaneBackground background(*this, context.get());
    // Drawn before the reset below, so it uses the background, range and grid the state holds from
    // earlier.
    background.RepaintBackground(surface, mState);

    mState.ResetForInterpretation();
    // Set after the reset, so that interpretation starts from the weight of the font in use.
    mState.fontWeight = font.GetNumericWeight();
    mInterpreter.Run(mCommands.c_str(), size_t(mCommands.GetLength()), mState, surface, &background);
    // The context draws into the memory DC, so it is destroyed first, which completes its output;
    // only then is the bitmap released from the DC and returned.
    context.reset();
    memory.SelectObject(wxNullBitmap);
    return bitmap;
}

void MvwxGraphPane::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxBitmap bitmap = PaintToBitmap();
    dc.DrawBitmap(bitmap, 0, 0);
}

void MvwxGraphPane::OnSize(wxSizeEvent& event)
{
    // Done here and not only in the paint, so conversions are right as soon as the size changes.
    RecomputeDomain();
    Refresh(true);
    Update();
    event.Skip();
}

void MvwxGraphPane::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    const wxSize before = GetClientSize();
    wxWindow::DoSetSize(x, y, width, height, sizeFlags);
    // The image grows and shrinks with the client area. A width of 30 shrunk by 50 becomes -20 and
    // is not drawn, but the value is kept, so growing by 50 brings back 30.
    if (mImage) {
        const wxSize after = GetClientSize();
        mImage->width += after.x - before.x;
        mImage->height += after.y - before.y;
    }
}

void MvwxGraphPane::OnLeftDown(wxMouseEvent& event)
{
    const wxPoint at = event.GetPosition();
    const wxSize size = GetClientSize();
    if (at.x < 0 || at.x >= size.x || at.y < 0 || at.y > size.y)
        return;
    const double x = PixelToGraphX(at.x), y = PixelToGraphY(at.y);
    // The listener runs before the message goes out; both get the same graph position, in the
    // message as text with six decimals.
    if (mouseListener)
        mouseListener->OnClick(x, y);
    SendToApp(MvAppMessage(MvGraphClick, CommId, 0, MvString::Format("%f %f", x, y), 0));
}

void MvwxGraphPane::OnMotion(wxMouseEvent& event)
{
    if (!event.Dragging() || !event.LeftIsDown())
        return;
    const wxPoint at = event.GetPosition();
    // Differences are old minus new, so upward movement is positive: from row 100 to row 90 the
    // listener gets 10.
    const int dx = mLastDragX - at.x, dy = mLastDragY - at.y;
    mLastDragX = at.x;
    mLastDragY = at.y;
    const double x = PixelToGraphX(at.x), y = PixelToGraphY(at.y);
    if ((dx != 0 || dy != 0) && mouseListener)
        mouseListener->OnDrag(x, y, dy);
}
