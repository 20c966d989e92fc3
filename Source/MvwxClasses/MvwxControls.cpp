/*
 * Draws buttons from a small state machine, builds recolourable pictures in memory and runs a grid
 * whose row checks are toggled together with the selection. Mouse handlers move a button's mState
 * between normal, hover, pressed and disabled, while mValue holds the latched value the state
 * falls back to; painting reads both. Pictures are fitted to the minimum size less the margins, so
 * that size has to exist before a bitmap is set, and the normal bitmap before the variants derived
 * from it. A colour button keeps unscaled templates and rebuilds its bitmaps from them after each
 * recolouring. The grid shows a string table it holds as a member, so Setup attaches the table
 * before columns and rows are added.
 */
#include "MvwxClasses/MvwxControls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/tglbtn.h>

#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "Mvio/MvFileSpec.h"

// The text counts as a separator only if it is not empty, still has no file type once the type has
// been cleared on its file spec, and matches one of the three dash patterns.
bool IsSeparatorEntry(const MvString& text)
{
    if (text.IsEmpty())
        return false;
    MvFileSpec spec(text);
    spec.SetFileType(0);
    if (spec.GetFileType() != 0)
        return false;
    static const char* const patterns[] = {"--[*]--*", "- * -*", "----*"};
    for (const char* pattern : patterns)
        if (MatchWildcard(pattern, text.c_str()))
            return true;
    return false;
}

// ---- derived picture forms ----

namespace {

// Applies map to each colour byte. wxImage shares its pixels between copies, so the explicit Copy
// keeps the caller's image unchanged. Alpha lives in a separate buffer in wxImage, so the width *
// height * 3 bytes walked here are colour only and transparency survives. An invalid image comes
// back as it is.
template <typename F>
wxImage MapChannels(const wxImage& image, F map)
{
    wxImage result = image.Copy();
    if (!result.IsOk())
        return result;
    unsigned char* data = result.GetData();
    const size_t count = size_t(result.GetWidth()) * size_t(result.GetHeight()) * 3;
    for (size_t i = 0; i < count; ++i)
        data[i] = map(data[i]);
    return result;
}

// Raises middle tones most and keeps both ends: 0 stays 0, 255 stays 255, and 128 becomes 128 +
// 127 * 128 / 510 = 159. The added part is at most half the distance to 255, so the result cannot
// overflow the byte.
unsigned char Lighten(unsigned char c)
{
    return (unsigned char)(c + ((255 - c) * c) / 510);
}

// Takes about three quarters of the value, dividing first: 255 gives 31 * 6 = 186, 100 gives 12 *
// 6 = 72, and values below 8 become 0.
unsigned char Darken(unsigned char c)
{
    return (unsigned char)((c / 8) * 6);
}

wxImage Grey(const wxImage& image)
{
    wxImage result = image.Copy();
    unsigned char* data = result.GetData();
    const size_t pixels = size_t(result.GetWidth()) * size_t(result.GetHeight());
    for (size_t i = 0; i < pixels; ++i, data += 3) {
        // A plain mean without weights; the sum is formed in int, so three bytes cannot overflow
        // it. (200, 100, 30) becomes 110 in each channel.
        const unsigned char g = (unsigned char)((data[0] + data[1] + data[2]) / 3);
        data[0] = data[1] = data[2] = g;
    }
    return result;
}

MvString Text(const char* key)
{
    return MvLanguage::Get()->GetString(key, key, true);
}

} // namespace

wxImage MvwxLightenImage(const wxImage& image)
{
    return MapChannels(image, Lighten);
}

wxImage MvwxDarkenImage(const wxImage& image)
{
    return MapChannels(image, Darken);
}

// ---- MvwxCustomButton ----

wxIMPLEMENT_DYNAMIC_CLASS(MvwxCustomButton, wxControl);

// wxWidgets tries the entries in order and stops at a handler that does not skip. OnMouse
// therefore has to stay last: it gets motion, wheel, double clicks and the other buttons, while
// left down, left up, enter and leave end in their own handlers.
wxBEGIN_EVENT_TABLE(MvwxCustomButton, wxControl)
    EVT_PAINT(MvwxCustomButton::OnPaint)
    EVT_LEFT_DOWN(MvwxCustomButton::OnLeftDown)
    EVT_LEFT_UP(MvwxCustomButton::OnLeftUp)
    EVT_LEAVE_WINDOW(MvwxCustomButton::OnLeave)
    EVT_ENTER_WINDOW(MvwxCustomButton::OnEnter)
    EVT_MOUSE_EVENTS(MvwxCustomButton::OnMouse)
wxEND_EVENT_TABLE()

MvwxCustomButton::MvwxCustomButton() = default;

MvwxCustomButton::MvwxCustomButton(wxWindow* parent, wxWindowID id, const wxSize& size, const wxString& label)
    : wxControl(parent, id, wxDefaultPosition, size, wxBORDER_NONE, wxDefaultValidator, "control"),
      mFlags(kCentreY), mLabelX(5), mMarginX(2), mMarginY(2)
{
    MvwxCustomButton::SetLabel(label);
    // Has to follow SetLabel, which sets a minimum size of its own from the label. With margins of
    // 2, a size of 20 x 20 gives a minimum of 22 x 22.
    SetMinSize(wxSize(size.x + mMarginX, size.y + mMarginY));
}

void MvwxCustomButton::SetLabel(const wxString& text)
{
    wxControl::SetLabel(text);
    // wxWidgets caches the best size; without this call GetBestSize could return the measure of
    // the previous label.
    InvalidateBestSize();
    SetMinSize(GetBestSize());
    Refresh(true);
}

// Disabling forces kDisabled from whatever state the button is in, while enabling changes the
// state only if it was kDisabled, so enabling an enabled button does not drop its hover or pressed
// look. mValue is untouched, and the result is that of wxControl: whether anything changed.
bool MvwxCustomButton::Enable(bool enable)
{
    if (enable && mState == kDisabled)
        mState = kNormal;
    else if (!enable)
        mState = kDisabled;
    Refresh(false);
    const bool changed = wxControl::Enable(enable);
    Refresh(false);
    return changed;
}

// An empty label yields wxDefaultSize, meaning no preference. Otherwise the label offset is added
// once and the margin on both sides: a text 40 wide with an offset of 5 and a margin of 2 needs 40
// + 5 + 4 = 49.
wxSize MvwxCustomButton::DoGetBestSize() const
{
    const wxString label = GetLabel();
    if (label.empty())
        return wxDefaultSize;
    const wxSize extent = GetTextExtent(label);
    return wxSize(extent.x + mLabelX + 2 * mMarginX, extent.y + mLabelY + 2 * mMarginY);
}

// Latches the value and shows it at once. No command event is queued here; those come from the
// mouse release handlers, so setting a value from code does not set off the owner's handler.
void MvwxCustomButton::SetValue(int32_t value)
{
    mValue = value;
    mState = value ? kPressed : kNormal;
    Refresh(false);
    RedrawNow();
}

void MvwxCustomButton::RedrawNow()
{
    // A refresh and an update instead of a client drawing context: the same picture, and
    // reliable on every back end.
    Refresh(false);
    // Refresh only marks the area as dirty; Update paints it before returning, so a pressed look
    // appears even if the event loop is busy afterwards.
    Update();
}

// Starts from the font of the drawing context and falls back to the window's font. A positive
// mFontSize overrides the point size, and bold is applied to the local copy, not to the window's
// font.
void MvwxCustomButton::SetLabelFont(wxDC& dc) const
{
    wxFont font = dc.GetFont();
    if (!font.IsOk())
        font = GetFont();
    if (mFontSize > 0)
        font.SetPointSize(mFontSize);
    font.MakeBold();
    dc.SetFont(font);
}

void MvwxCustomButton::Draw(wxDC& dc)
{
    // The brush shows only through the rectangle that DrawLabel fills, so without a label nothing
    // is painted here.
    dc.SetBrush(mState == kPressed ? *wxRED_BRUSH : *wxGREY_BRUSH);
    if (!GetLabel().empty())
        DrawLabel(dc);
}

void MvwxCustomButton::DrawLabel(wxDC& dc)
{
    SetLabelFont(dc);
    dc.DrawRectangle(wxPoint(0, 0), dc.GetSize());
    dc.DrawText(GetLabel(), mLabelX, mLabelY);
}

void MvwxCustomButton::OnPaint(wxPaintEvent&)
{
    // A paint handler has to create a wxPaintDC even if it draws nothing: on Windows the area
    // otherwise stays invalid and paint events keep coming.
    wxPaintDC dc(this);
    PrepareDC(dc);
    Draw(dc);
}

// Queued rather than processed in place, so the owner's handler runs after the mouse handler has
// returned. wxQueueEvent takes ownership of the event. It carries just type and id, so a handler
// that needs the value has to ask the button.
void MvwxCustomButton::QueueCommand(wxEventType type)
{
    wxQueueEvent(GetEventHandler(), new wxCommandEvent(type, GetId()));
}

// Sends the parent a copy of the event with the position moved to the parent's client coordinates,
// by way of the screen: a click at (4, 5) in a button placed at (30, 10) arrives as (34, 15). The
// queue owns the copy.
void MvwxCustomButton::PassOn(const wxMouseEvent& event)
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    auto* copy = static_cast<wxMouseEvent*>(event.Clone());
    copy->SetPosition(parent->ScreenToClient(ClientToScreen(event.GetPosition())));
    wxQueueEvent(parent->GetEventHandler(), copy);
}

void MvwxCustomButton::OnLeftDown(wxMouseEvent&)
{
    if (mState == kDisabled)
        return;
    mState = kPressed;
    RedrawNow();
}

void MvwxCustomButton::OnLeftUp(wxMouseEvent&)
{
    // kHover is accepted as well, because leaving and re-entering with the mouse button held goes
    // through OnEnter and ends in kHover. Releases in the normal or disabled state send no
    // command.
    if (mState != kPressed && mState != kHover)
        return;
    mState = mValue ? kPressed : kNormal;
    RedrawNow();
    QueueCommand(wxEVT_BUTTON);
}

void MvwxCustomButton::OnEnter(wxMouseEvent& event)
{
    // IsEnabled also takes the ancestors into account, so this brings mState in line when a parent
    // was enabled or disabled without a call to this button's Enable.
    if (IsEnabled()) {
        if (mState == kDisabled)
            mState = kNormal;
    } else {
        mState = kDisabled;
    }
    Refresh(false);
    // Hover replaces even the pressed state of a latched button. Nothing is lost, since mValue
    // still holds the latch and OnLeave restores the state from it.
    if (mState != kDisabled)
        mState = kHover;
    RedrawNow();
    if (mFlags & kPassEnter)
        PassOn(event);
}

void MvwxCustomButton::OnLeave(wxMouseEvent& event)
{
    // A disabled button keeps its state; hover and an unfinished press both fall back to the look
    // that mValue calls for.
    if (mState == kPressed || mState == kHover) {
        mState = mValue ? kPressed : kNormal;
        RedrawNow();
    }
    if (mFlags & kPassLeave)
        PassOn(event);
}

void MvwxCustomButton::OnMouse(wxMouseEvent& event)
{
    if (mFlags & kPassMouse)
        PassOn(event);
    event.Skip();
}

// ---- MvwxBitmapButtonBase ----

MvwxBitmapButtonBase::MvwxBitmapButtonBase(wxWindow* parent, wxWindowID id, const wxSize& size,
    const wxBitmap& normal, const wxBitmap& disabled, const wxString& label)
    : MvwxCustomButton(parent, id, size == wxDefaultSize && normal.IsOk() ? normal.GetSize() : size, label)
{
    // FitImage takes its target from the minimum size, so this has to come before the bitmaps: 16
    // x 16 with margins of 2 gives 20 x 20 here and a target of 16 x 16 again. The normal bitmap
    // is set next because the disabled one may be derived from it.
    SetMinSize(GetSize() + wxSize(2 * mMarginX, 2 * mMarginY));
    SetBitmap(normal);
    SetBitmapDisabled(disabled);
}

// Scales the picture to the minimum size less the margins on both sides. Without a positive target
// width the picture keeps its own size.
wxImage MvwxBitmapButtonBase::FitImage(const wxBitmap& picture) const
{
    const wxSize target = GetMinSize() - wxSize(2 * mMarginX, 2 * mMarginY);
    wxImage image = picture.ConvertToImage();
    if (target.x > 0)
        image.Rescale(target.x, target.y, wxImageResizeQuality(mQuality));
    // Gives each fitted picture an alpha channel. InitAlpha also turns an existing mask into
    // transparency, which matters because Draw paints bitmaps without using a mask.
    if (image.IsOk() && !image.HasAlpha())
        image.InitAlpha();
    return image;
}

// An invalid picture is ignored and the previous one stays. The minimum size is then set from the
// fitted bitmap plus margins, so that a further picture is fitted to the same area.
void MvwxBitmapButtonBase::SetBitmap(const wxBitmap& picture)
{
    if (!picture.IsOk())
        return;
    const wxImage fitted = FitImage(picture);
    mNormal = fitted.IsOk() ? wxBitmap(fitted) : wxBitmap();
    if (mNormal.IsOk())
        SetMinSize(mNormal.GetSize() + wxSize(2 * mMarginX, 2 * mMarginY));
}

// Without a picture of its own, the disabled look is a grey copy of the normal bitmap. If neither
// is valid, the bitmap set earlier stays.
void MvwxBitmapButtonBase::SetBitmapDisabled(const wxBitmap& picture)
{
    if (picture.IsOk())
        mDisabledBitmap = wxBitmap(FitImage(picture));
    else if (mNormal.IsOk())
        mDisabledBitmap = wxBitmap(Grey(FitImage(mNormal)));
    if (mDisabledBitmap.IsOk()) {
        const wxSize normal = mNormal.IsOk() ? mNormal.GetSize() : wxSize(0, 0);
        SetMinSize(normal + wxSize(2 * mMarginX, 2 * mMarginY));
    }
}

void MvwxBitmapButtonBase::SetLabel(const wxString& text)
{
    MvwxCustomButton::SetLabel(text);
    InvalidateBestSize();
    SetMinSize(GetBestSize());
    Refresh(true);
}

// Label and picture sit side by side, so widths add up and the larger height counts. A label 40
// wide with an offset of 5, margins of 2 and a picture 16 wide give 40 + 5 + 4 + 16 = 65. Without
// a label it is the bare picture size.
wxSize MvwxBitmapButtonBase::DoGetBestSize() const
{
    const wxString label = GetLabel();
    wxSize size(0, 0);
    if (!label.empty()) {
        const wxSize extent = GetTextExtent(label);
        size = wxSize(extent.x + mLabelX + 2 * mMarginX, extent.y + mLabelY + 2 * mMarginY);
    }
    if (mNormal.IsOk()) {
        size.x += mNormal.GetWidth();
        size.y = std::max(size.y, mNormal.GetHeight());
    }
    return size;
}

// ---- MvwxBitmapButton ----

MvwxBitmapButton::MvwxBitmapButton(wxWindow* parent, wxWindowID id, const wxSize& size, const wxBitmap& normal,
    const wxBitmap& disabled, const wxBitmap& pressed, const wxBitmap& hover)
    : MvwxBitmapButtonBase(parent, id, size, normal, disabled, wxString())
{
    // Draw clears the whole area before painting the picture, which could flicker at each hover
    // change without double buffering.
    SetDoubleBuffered(true);
    SetBitmapPressed(pressed);
    SetBitmapHover(hover);
}

void MvwxBitmapButton::SetBitmapPressed(const wxBitmap& picture)
{
    if (picture.IsOk())
        mPressed = wxBitmap(FitImage(picture));
    else if (mNormal.IsOk())
        mPressed = wxBitmap(MvwxDarkenImage(FitImage(mNormal)));
}

void MvwxBitmapButton::SetBitmapHover(const wxBitmap& picture)
{
    if (picture.IsOk())
        mHover = wxBitmap(FitImage(picture));
    else if (mNormal.IsOk())
        mHover = wxBitmap(MvwxLightenImage(FitImage(mNormal)));
}

// Picks the bitmap for state and latch, falling back to mNormal where the wanted one was not set.
// The result can still be invalid if mNormal is, which is why Draw tests it.
const wxBitmap& MvwxBitmapButton::ChooseBitmap() const
{
    // The explicit reference return type is needed: without it the lambda would return a copy, and
    // the method would hand out a reference to a dead temporary.
    auto orNormal = [this](const wxBitmap& b) -> const wxBitmap& { return b.IsOk() ? b : mNormal; };
    switch (mState) {
    case kDisabled:
        return orNormal(mDisabledBitmap);
    case kHover:
        // A latched button keeps its pressed picture under the pointer, so hovering does not make
        // it look released.
        if (mValue && mPressed.IsOk())
            return mPressed;
        return orNormal(mHover);
    case kPressed:
        return orNormal(mPressed);
    default:
        // A latched button can be in the normal state: Enable(true) moves kDisabled to kNormal
        // without looking at mValue.
        return mValue ? orNormal(mPressed) : mNormal;
    }
}

wxPoint MvwxBitmapButton::GetBitmapPosition(wxDC& dc) const
{
    if (!mNormal.IsOk())
        return wxDefaultPosition;
    int x = mMarginX;
    const wxString label = GetLabel();
    // With the label on the left, the picture moves behind it: margin 2, text width 40 and label
    // offset 5 give x = 47.
    if (mFlags & kLabelLeft) {
        x += dc.GetTextExtent(label).x;
        if (!label.empty())
            x += mLabelX;
    }
    return wxPoint(x, mMarginY);
}

// In each direction the first matching flag wins, and without one the label sits at 0. The
// constructor sets kCentreY, so kLabelBottom has no effect until that flag is removed. Centring
// rounds halves up: height 25, margin 2 and text height 12 give 11.5 - 6 + 0.5 = 6.
wxPoint MvwxBitmapButton::GetLabelPosition(wxDC& dc) const
{
    const wxSize size = dc.GetSize();
    const wxSize extent = dc.GetTextExtent(GetLabel());
    int x = 0;
    int y = 0;
    if (mFlags & kLabelTop)
        y = 0;
    else if (mFlags & kCentreY)
        y = int((size.y - mMarginY) / 2.0 - extent.y / 2.0 + 0.5);
    else if (mFlags & kLabelBottom)
        y = size.y - mMarginY - extent.y;
    if (mFlags & kLabelLeft)
        x = 0;
    else if (mFlags & kCentreX)
        x = int((size.x - mMarginX) / 2.0 - extent.x / 2.0 + 0.5);
    else if (mFlags & kLabelRight)
        x = size.x - mMarginX - extent.x;
    return wxPoint(x, y);
}

// Paints from back to front: the parent's background, so that the button seems to have none of its
// own, then the highlight, the picture and the label. The highlight fills the whole area and would
// cover the picture if drawn later.
void MvwxBitmapButton::Draw(wxDC& dc)
{
    const wxColour background = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetBrush(wxBrush(background, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(background, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(wxPoint(0, 0), GetSize());
    if (mFlags & kHighlight)
        DrawHighlight(dc);
    const wxPoint position = GetBitmapPosition(dc);
    const wxBitmap& picture = ChooseBitmap();
    if (picture.IsOk())
        dc.DrawBitmap(picture, position, false);
    if (!GetLabel().empty())
        DrawLabel(dc);
}

void MvwxBitmapButton::DrawLabel(wxDC& dc)
{
    // Has to come before GetLabelPosition, which measures the text with the font currently set in
    // the drawing context.
    SetLabelFont(dc);
    wxWindow* parent = GetParent();
    dc.SetTextForeground(IsEnabled() ? (parent ? parent->GetForegroundColour() : GetForegroundColour())
                                     : wxColour(128, 128, 128));
    dc.DrawText(GetLabel(), GetLabelPosition(dc));
}

void MvwxBitmapButton::DrawHighlight(wxDC& dc)
{
    if (mState == kPressed || mState == kHover) {
        const wxColour frame(192, 192, 208);
        dc.SetBrush(wxBrush(frame, wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(frame, 1, wxPENSTYLE_SOLID));
    } else {
        // With a transparent brush and pen the rectangle below leaves no trace, so an idle or
        // disabled button gets no highlight.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(*wxTRANSPARENT_PEN);
    }
    dc.DrawRectangle(wxPoint(0, 0), dc.GetSize());
}

// ---- MvwxBitmapToggleButton ----

wxBEGIN_EVENT_TABLE(MvwxBitmapToggleButton, MvwxCustomButton)
    EVT_LEFT_UP(MvwxBitmapToggleButton::OnToggleLeftUp)
wxEND_EVENT_TABLE()

MvwxBitmapToggleButton::MvwxBitmapToggleButton(wxWindow* parent, wxWindowID id, const wxSize& size,
    const wxBitmap& normal, const wxBitmap& disabled, const wxBitmap& pressed, const wxBitmap& hover)
    : MvwxBitmapButton(parent, id, size, normal, disabled, pressed, hover)
{
}

// This class's event table is searched before the base table and the event is not skipped, so the
// base OnLeftUp does not run and no wxEVT_BUTTON is sent. If mCanToggleOff is false, a click can
// only switch the value on, as with a radio button.
void MvwxBitmapToggleButton::OnToggleLeftUp(wxMouseEvent&)
{
    if (mState == kDisabled)
        return;
    mValue = !mCanToggleOff ? 1 : (mValue ? 0 : 1);
    mState = mValue ? kPressed : kNormal;
    RedrawNow();
    QueueCommand(wxEVT_TOGGLEBUTTON);
}

// ---- MvwxRgbaBitmap ----

MvwxRgbaBitmap::MvwxRgbaBitmap(const wxSize& size, const wxColour& fill, const wxColour& border, int32_t borderWidth)
{
    Create(size, fill, border, borderWidth);
}

MvwxRgbaBitmap::MvwxRgbaBitmap(const wxSize& size, const wxColour& border, int32_t borderWidth)
{
    Create(size, wxNullColour, border, borderWidth);
}

MvwxRgbaBitmap::MvwxRgbaBitmap(
    const wxString& file, const wxColour& keyReplacement, const wxColour& transparentFill, const wxColour& key)
{
    CreateFromFile(file, keyReplacement, transparentFill, key);
}

bool MvwxRgbaBitmap::Allocate(int32_t width, int32_t height)
{
    // Computed in 64 bits, since 50000 x 50000 x 3 would overflow an int. The limit is tested
    // before the old pixels are released, so a refused size leaves the existing picture intact.
    const int64_t bytes = int64_t(width) * int64_t(height) * 3;
    if (bytes > kMaxPixelBytes)
        throw MvError(MvErr::ArgErr, MvString::Format("Image size %d x %d is too large", int(width), int(height)));
    mPixels.reset();
    mWidth = 0;
    mHeight = 0;
    mMask.SetSize(0);
    // Running out of memory is reported by the return value, not by an exception. Width and height
    // stay 0 until the caller has a picture to store, and GetBitmap treats that as empty.
    mPixels.reset(new (std::nothrow) uint8_t[size_t(bytes)]);
    return mPixels != nullptr;
}

// Builds a bordered rectangle and its mask: 0 marks the inside, which ColorBitmap may recolour,
// and 255 the border. A size of 0 or less throws; failed memory allocation leaves the object
// empty.
void MvwxRgbaBitmap::Create(const wxSize& size, const wxColour& fill, const wxColour& border, int32_t borderWidth)
{
    if (size.x <= 0 || size.y <= 0)
        throw MvError(MvErr::ArgErr, Text("Size for bitmap cannot be <= 0"));
    if (!Allocate(size.x, size.y))
        return;
    wxImage image(size.x, size.y, true);
    wxRect inner(0, 0, size.x, size.y);
    if (border.IsOk() && borderWidth > 0) {
        // The border colour first covers the whole area and the fill is then laid over the reduced
        // rectangle. For 20 x 20 and a width of 2, the inside is 16 x 16 starting at (2, 2).
        image.SetRGB(inner, border.Red(), border.Green(), border.Blue());
        inner.Deflate(borderWidth);
    }
    wxColour colour = fill;
    // The mask is found by comparing colours, so without a given fill the inside needs a colour
    // that the border does not use.
    if (!colour.IsOk()) {
        unsigned char r = 0;
        unsigned char g = 0;
        unsigned char b = 0;
        if (!image.FindFirstUnusedColour(&r, &g, &b, 1, 0, 0))
            throw MvError(MvErr::UnexpectedErr, Text("Could not find an unused color for a bitmap"));
        colour.Set(r, g, b);
    }
    if (inner.width > 0 && inner.height > 0)
        image.SetRGB(inner, colour.Red(), colour.Green(), colour.Blue());
    mWidth = size.x;
    mHeight = size.y;
    const int count = mWidth * mHeight;
    mMask.SetSize(count);
    const unsigned char* data = image.GetData();
    uint8_t* out = mPixels.get();
    for (int i = 0; i < count; ++i, data += 3, out += 3) {
        const bool inside = data[0] == colour.Red() && data[1] == colour.Green() && data[2] == colour.Blue();
        mMask[i] = inside ? 0 : 255;
        out[0] = data[0];
        out[1] = data[1];
        out[2] = data[2];
    }
}

// A file that cannot be loaded is passed over without a log message, and the object keeps its
// previous content. Otherwise pixels are copied one by one, with the mask set to 0 for transparent
// ones and 255 for the rest.
void MvwxRgbaBitmap::CreateFromFile(
    const wxString& file, const wxColour& keyReplacement, const wxColour& transparentFill, const wxColour& key)
{
    wxImage image;
    {
        wxLogNull quiet;
        if (!image.LoadFile(file, wxBITMAP_TYPE_ANY))
            return;
    }
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0)
        throw MvError(MvErr::ArgErr, "Image size cannot be <= 0");
    if (!Allocate(image.GetWidth(), image.GetHeight()))
        return;
    mWidth = image.GetWidth();
    mHeight = image.GetHeight();
    const int count = mWidth * mHeight;
    mMask.SetSize(count);
    uint8_t* out = mPixels.get();
    for (int i = 0; i < count; ++i, out += 3) {
        // Turns the running index into coordinates: at a width of 10, index 25 is x = 5, y = 2.
        const int x = i % mWidth;
        const int y = i / mWidth;
        wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        uint8_t mask = 255;
        // Transparency is tested before the key, so a transparent pixel in the key colour counts
        // as transparent. Pixels with alpha below 128 qualify. Key pixels get the replacement
        // colour but keep mask 255, so ColorBitmap does not touch them later.
        if (image.IsTransparent(x, y, 128)) {
            if (transparentFill.IsOk())
                c = transparentFill;
            mask = 0;
        } else if (key.IsOk() && c.Red() == key.Red() && c.Green() == key.Green() && c.Blue() == key.Blue()) {
            if (keyReplacement.IsOk())
                c = keyReplacement;
        }
        mMask[i] = mask;
        out[0] = c.Red();
        out[1] = c.Green();
        out[2] = c.Blue();
    }
}

// Repaints the pixels whose mask is 0. The mask itself does not change, so the same picture can be
// recoloured again and again. Throws if no picture was created or loaded before.
void MvwxRgbaBitmap::ColorBitmap(const wxColour& colour)
{
    if (mMask.IsEmpty())
        throw MvError(MvErr::FormatErr, Text("ColorBitmap: Bitmap data has no alpha channel information!"));
    uint8_t* out = mPixels.get();
    for (int i = 0; i < mMask.GetSize(); ++i, out += 3)
        if (mMask[i] == 0) {
            out[0] = colour.Red();
            out[1] = colour.Green();
            out[2] = colour.Blue();
        }
}

wxBitmap MvwxRgbaBitmap::GetBitmap() const
{
    if (!mPixels || mWidth <= 0 || mHeight <= 0)
        return wxBitmap();
    const size_t bytes = size_t(mWidth) * size_t(mHeight) * 3;
    // The wxImage below takes ownership of the buffer and releases it with free, so it has to come
    // from malloc. Handing over a copy keeps mPixels available for the next recolouring.
    auto* copy = static_cast<unsigned char*>(malloc(bytes));
    if (!copy)
        return wxBitmap();
    memcpy(copy, mPixels.get(), bytes);
    return wxBitmap(wxImage(mWidth, mHeight, copy, false));
}

// ---- MvwxColorButton ----

MvwxColorButton::MvwxColorButton(
    wxWindow* parent, wxWindowID id, const wxSize& size, const wxString& templateFile, const wxColour& key)
    : MvwxBitmapButton(parent, id, size, wxBitmap(), wxBitmap(), wxBitmap(), wxBitmap())
{
    mNormalTemplate.CreateFromFile(templateFile, wxNullColour, wxNullColour, wxNullColour);
    // Create refuses sizes of 0 or less, so this button needs an explicit size; wxDefaultSize
    // would throw here. No fill is given, so the inside gets an unused colour until SetColour is
    // called.
    mDisabledTemplate.Create(size, wxNullColour, wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER), 2);
    mHoverTemplate.CreateFromFile(templateFile, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT), *wxBLACK, key);
    UpdateBitmaps();
}

// Recolours the templates, not the fitted bitmaps, and then fits them anew, so repeated changes of
// colour do not add up scaling losses.
void MvwxColorButton::SetColour(const wxColour& colour)
{
    mNormalTemplate.ColorBitmap(colour);
    mDisabledTemplate.ColorBitmap(colour);
    mHoverTemplate.ColorBitmap(colour);
    UpdateBitmaps();
    Refresh(true);
}

// The normal bitmap goes first because the other two setters fall back to it. The pressed bitmap
// is not set here, and the constructor had no normal picture to derive it from, so ChooseBitmap
// shows the normal one for a press unless a pressed picture is set separately.
void MvwxColorButton::UpdateBitmaps()
{
    SetBitmap(mNormalTemplate.GetBitmap());
    SetBitmapDisabled(mDisabledTemplate.GetBitmap());
    SetBitmapHover(mHoverTemplate.GetBitmap());
}

// ---- MvwxScaledImageWindow ----

wxBEGIN_EVENT_TABLE(MvwxScaledImageWindow, wxWindow)
    EVT_PAINT(MvwxScaledImageWindow::OnPaint)
    EVT_SIZE(MvwxScaledImageWindow::OnSize)
wxEND_EVENT_TABLE()

MvwxScaledImageWindow::MvwxScaledImageWindow(wxWindow* parent, wxWindowID id, const wxSize& size, const wxString& file)
{
    // The platform answers the question only for a created window: the parent's.
    const bool transparent = parent && parent->IsTransparentBackgroundSupported();
    // The transparent style has to be chosen before the window exists, hence the
    // default-constructed base and the separate Create afterwards.
    SetBackgroundStyle(transparent ? wxBG_STYLE_TRANSPARENT : wxBG_STYLE_SYSTEM);
    Create(parent, id, wxDefaultPosition, size, 0, "panel");
    // Only PNG data is accepted. If the file is absent or cannot be read, mImage stays invalid and
    // the window paints just its background.
    if (wxFileName::FileExists(file)) {
        wxLogNull quiet;
        mImage.LoadFile(file, wxBITMAP_TYPE_PNG);
    }
}

void MvwxScaledImageWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetSize();
    PrepareDC(dc);
    dc.Clear();
    // Scales from the original image on each paint, so resizing back and forth does not degrade
    // it. An empty window is left out because Scale needs positive sizes.
    if (mImage.IsOk() && size.x > 0 && size.y > 0)
        dc.DrawBitmap(wxBitmap(mImage.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL)), 0, 0, false);
}

void MvwxScaledImageWindow::OnSize(wxSizeEvent& event)
{
    // The picture stretches with the window, so the whole area has to be repainted, not just the
    // newly exposed strip. Skipping the event lets the default layout handling run too.
    Refresh(false);
    event.Skip();
}

// ---- MvwxListCtrl ----

wxIMPLEMENT_DYNAMIC_CLASS(MvwxListCtrl, wxListCtrl);

MvwxListCtrl::~MvwxListCtrl()
{
    if (mImageList) {
        // SetImageList leaves ownership with the caller, so the list is deleted here, after
        // detaching it so that the control does not keep a pointer to a deleted list.
        SetImageList(nullptr, wxIMAGE_LIST_SMALL);
        delete mImageList;
    }
}

// ---- MvwxGridCheckboxCtrl ----

namespace {

const char* const kColumnRefused = "Column insertion at this position not allowed!";

} // namespace

MvwxGridCheckboxCtrl::MvwxGridCheckboxCtrl(
    wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style, const wxString& name)
    : wxGrid(parent, id, position, size, style, name)
{
    Bind(wxEVT_GRID_COL_AUTO_SIZE, &MvwxGridCheckboxCtrl::OnColAutoSize, this);
}

MvwxGridCheckboxCtrl::~MvwxGridCheckboxCtrl()
{
    Unbind(wxEVT_GRID_COL_AUTO_SIZE, &MvwxGridCheckboxCtrl::OnColAutoSize, this);
    // mTable is a member and is destroyed before the wxGrid base; detaching it keeps the base
    // destructor from using a dead table.
    SetTable(nullptr, false);
}

// Attaches the table and adds the check column. Call it before InsertColumns: the check column is
// appended at the end, while the row check methods expect it at index 0.
void MvwxGridCheckboxCtrl::Setup()
{
    mTable.Clear();
    // The grid does not own the table, as it is a member. It has to be attached before columns are
    // appended, so that the grid is told of the change.
    SetTable(&mTable, false, wxGridSelectRows);
    AutoSize();
    SetRowLabelSize(mRowLabels ? wxGRID_AUTOSIZE : 0);
    if (mCheckboxColumn && mTable.AppendCols(1)) {
        const int column = mTable.GetNumberCols() - 1;
        auto* attr = new wxGridCellAttr;
        attr->SetReadOnly();
        attr->SetRenderer(new wxGridCellBoolRenderer);
        attr->SetEditor(new wxGridCellBoolEditor);
        attr->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
        // The grid takes over the attribute, which in turn owns its renderer and editor, so none
        // of them is deleted here.
        SetColAttr(column, attr);
        SetColLabelValue(column, wxString());
        AutoSizeColLabelSize(column);
        SetColLabelSize(wxGRID_AUTOSIZE);
        // Counts the check column as fixed, which makes InsertColumns and SetCellValue refuse its
        // index.
        ++mFixedColumns;
    }
}

// Places one read-only text column per label from position on: two labels at position 1 become
// columns 1 and 2. Positions among the fixed columns throw before anything is inserted.
void MvwxGridCheckboxCtrl::InsertColumns(const wxArrayString& labels, int position)
{
    if (position < mFixedColumns)
        throw MvError(MvErr::IndexError, kColumnRefused);
    mTable.InsertCols(size_t(position), labels.size());
    for (size_t k = 0; k < labels.size(); ++k) {
        auto* attr = new wxGridCellAttr;
        attr->SetReadOnly();
        attr->SetRenderer(new wxGridCellStringRenderer);
        attr->SetEditor(new wxGridCellTextEditor);
        attr->SetAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
        SetColAttr(position + int(k), attr);
        SetColLabelValue(position + int(k), labels[k]);
    }
    SetColLabelSize(wxGRID_AUTOSIZE);
}

void MvwxGridCheckboxCtrl::AppendRow(const wxString& label)
{
    mTable.AppendRows(1);
    const int row = mTable.GetNumberRows() - 1;
    if (!label.empty())
        SetRowLabelValue(row, label);
    auto* attr = new wxGridCellAttr;
    attr->SetReadOnly();
    // Stripes the rows by index: row 0 is white, row 1 grey, and so on. The colour belongs to the
    // row attribute, which the grid owns.
    attr->SetBackgroundColour(row % 2 == 0 ? wxColour(255, 255, 255) : wxColour(227, 227, 227));
    SetRowAttr(row, attr);
}

// Writing to the row just after the last one creates it: with three rows, row 3 becomes the
// fourth. Fixed columns are refused, so checks have to go through SetRowChecked.
void MvwxGridCheckboxCtrl::SetCellValue(int row, int column, const wxString& text)
{
    if (column < mFixedColumns)
        throw MvError(MvErr::IndexError, kColumnRefused);
    if (row >= mTable.GetNumberRows())
        AppendRow(wxString());
    // One row is appended at most: a text for a row further on has no cell to go to.
    if (row < 0 || row >= mTable.GetNumberRows() || column >= mTable.GetNumberCols())
        throw MvError(MvErr::IndexError, MvString::Format("No cell at row %d, column %d", row, column));
    mTable.SetValue(row, column, text);
    AutoSizeColLabelSize(column);
}

void MvwxGridCheckboxCtrl::SetRowChecked(int row, bool checked)
{
    // "1" and the empty string are what the bool renderer shows as checked and unchecked. The text
    // goes straight into the table without a repaint, so callers refresh the grid themselves.
    mTable.SetValue(row, 0, checked ? "1" : "");
}

bool MvwxGridCheckboxCtrl::IsRowChecked(int row) const
{
    // GetValue is not const in wxWidgets, although it only reads here; the cast allows this method
    // to be const.
    return const_cast<wxGridStringTable&>(mTable).GetValue(row, 0) == "1";
}

bool MvwxGridCheckboxCtrl::IsRowSelected(int row) const
{
    return GetSelectedRows().Index(row) != wxNOT_FOUND;
}

// Without a selection it applies to all rows. The old state is compared before it is overwritten,
// and the result tells whether at least one row changed.
bool MvwxGridCheckboxCtrl::SetSelectedChecked(bool checked)
{
    wxArrayInt rows = GetSelectedRows();
    if (rows.empty())
        for (int r = 0; r < mTable.GetNumberRows(); ++r)
            rows.Add(r);
    bool changed = false;
    for (int r : rows) {
        changed = changed || IsRowChecked(r) != checked;
        SetRowChecked(r, checked);
    }
    return changed;
}

// An unselected row is toggled alone, and joins the selection when it becomes checked. For a
// selected row, the whole selection takes the opposite of that row's state: with rows 1 to 3
// selected and only row 1 checked, toggling row 2 checks all three.
bool MvwxGridCheckboxCtrl::ToggleRowAndSelection(int row)
{
    if (!IsRowSelected(row)) {
        const bool checked = IsRowChecked(row);
        if (checked)
            DeselectRow(row);
        else
            SelectRow(row, true);
        SetRowChecked(row, !checked);
        return true;
    }
    return SetSelectedChecked(!IsRowChecked(row));
}

void MvwxGridCheckboxCtrl::ToggleFromCheckColumn(wxGridEvent& event)
{
    const int row = event.GetRow();
    if (event.GetCol() == 0 && mCheckboxColumn) {
        if (!ToggleRowAndSelection(row)) {
            event.Skip();
            return;
        }
        Refresh(false);
        // The veto keeps the grid from going on with its own click handling, which would replace
        // the selection just made.
        event.Veto();
        return;
    }
    const bool checked = !IsRowChecked(row);
    SetRowChecked(row, checked);
    if (checked)
        DeselectRow(row);
    else
        SelectRow(row, true);
    event.Skip();
}

void MvwxGridCheckboxCtrl::ToggleFromDataColumn(wxGridEvent& event)
{
    // Column 0 is left out here. The event is skipped in either case, so the grid's normal click
    // handling still follows.
    if (event.GetCol() != 0 && ToggleRowAndSelection(event.GetRow()))
        Refresh(false);
    event.Skip();
}

void MvwxGridCheckboxCtrl::OnColAutoSize(wxGridSizeEvent& event)
{
    const int column = event.GetRowOrCol();
    // Column 0 keeps its width. Passing false does not make the fitted width the column's minimum,
    // so it can still be made narrower afterwards.
    if (column > 0)
        AutoSizeColumn(column, false);
}
