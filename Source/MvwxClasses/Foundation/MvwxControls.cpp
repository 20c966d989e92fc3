/*
 * Implements owner-painted buttons, recolourable pictures, a scaled image window, a grid with a
 * tick column, and combo boxes whose list narrows while the user types. The buttons keep a state
 * and a value; mouse handlers change the state, repaint, and queue a command event. The filtered
 * box keeps the full item list itself and refills its popup with the matching part, each shown
 * entry carrying its full-list index. Typed text therefore runs from OnText through ApplyFilter to
 * RebuildList, and a timer opens the popup. Shown and full-list indexes differ while a filter is
 * on, so they must be translated.
 */
#include "MvwxClasses/Foundation/MvwxControls.h"

#include <algorithm>
#include <vector>
#include <cstdlib>
#include <cstring>
#include <new>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "MvColor/Charts/MvColorChartInfo.h"
#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

// Decides by the text alone, so the popup and the arrow keys can ask about an entry without its
// flags. Empty text is no separator; a text beginning with four hyphens matches the last pattern.
bool IsSeparatorEntry(const MvString& text)
{
    if (text.IsEmpty())
        return false;
    MvFileSpec fileSpec(text);
    fileSpec.SetFileType(0);
    if (fileSpec.GetFileType() != 0)
        return false;
    static const char* const patterns[] = {"--[*]--*", "- * -*", "----*"};
    for (const char* pattern : patterns)
        if (MatchWildcard(pattern, text.c_str()))
            return true;
    return false;
}

// ---- derived picture forms ----

namespace {

// Works on a deep copy, because writing through GetData would also change every image that shares
// the pixels. The alpha plane is copied but not mapped, so transparency stays as it was. An
// invalid image comes back invalid.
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

// Lifts the middle tones and leaves both ends: 0 stays 0, 255 stays 255, and 128 becomes 128 +
// 16256 / 510 = 159. The added part is at most half the distance to 255, so the result cannot
// overflow.
unsigned char Lighten(unsigned char c)
{
    return (unsigned char)(c + ((255 - c) * c) / 510);
}

// Takes about three quarters in steps of eight: 128 gives 96, 255 gives 31 * 6 = 186, and values
// below 8 give 0.
unsigned char Darken(unsigned char c)
{
    return (unsigned char)((c / 8) * 6);
}

// Plain average of the three channels, so (200, 100, 0) becomes 100 in each; alpha comes over with
// the copy.
wxImage Grey(const wxImage& image)
{
    wxImage result = image.Copy();
    unsigned char* data = result.GetData();
    const size_t pixels = size_t(result.GetWidth()) * size_t(result.GetHeight());
    for (size_t i = 0; i < pixels; ++i, data += 3) {
        const unsigned char g = (unsigned char)((data[0] + data[1] + data[2]) / 3);
        data[0] = data[1] = data[2] = g;
    }
    return result;
}

// The English text is both the key and the fallback argument.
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

// Table entries are tried in order, and a handler that does not skip ends the search. The four
// specific mouse handlers do not skip, so OnMouse sees only the other mouse events, such as motion
// and the right button. Moving EVT_MOUSE_EVENTS to the top would pass presses and releases to the
// parent under kPassMouse as well.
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
    // Must follow SetLabel, which sets the minimum size from the label: the size asked for wins
    // here. A size of 100 x 20 gives a minimum of 102 x 22.
    SetMinSize(wxSize(size.x + mMarginX, size.y + mMarginY));
}

void MvwxCustomButton::SetLabel(const wxString& text)
{
    wxControl::SetLabel(text);
    // The best size is cached; without this the next line would read the size of the old label.
    InvalidateBestSize();
    SetMinSize(GetBestSize());
    Refresh(true);
}

// Enabling touches the state only if it was kDisabled, so a repeated Enable(true) does not wipe
// out a hover or a press. A switched-on button returns as kNormal with its value kept, which
// ChooseBitmap takes into account.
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

wxSize MvwxCustomButton::DoGetBestSize() const
{
    const wxString label = GetLabel();
    // Without a label there is nothing to measure, and the default size makes no demand. With a
    // label 40 wide, the starting label offset of 5 and margins of 2, the width is 40 + 5 + 4 =
    // 49.
    if (label.empty())
        return wxDefaultSize;
    const wxSize extent = GetTextExtent(label);
    return wxSize(extent.x + mLabelX + 2 * mMarginX, extent.y + mLabelY + 2 * mMarginY);
}

// Changes value and look together and sends no event, so code may call it from a command handler
// without a loop.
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
    Update();
}

// Works on a local wxFont, so neither the size nor the bold weight reaches the control's own font.
// A size of 0 or less keeps the size of the context's font, or of the window's font if the context
// has none.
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

// The brush set here is used by the rectangle in DrawLabel; a plain button without a label
// therefore paints nothing.
void MvwxCustomButton::Draw(wxDC& dc)
{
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
    // The paint context must exist even if nothing is drawn: on Windows it validates the area, and
    // without it paint events would keep coming.
    wxPaintDC dc(this);
    PrepareDC(dc);
    Draw(dc);
}

void MvwxCustomButton::Press()
{
    if (IsEnabled())
        QueueCommand(wxEVT_BUTTON);
}

// The event is queued, so its handler runs from the event loop after the mouse handler has
// returned. It carries the id but no event object; receivers tell the buttons apart by id.
void MvwxCustomButton::QueueCommand(wxEventType type)
{
    wxQueueEvent(GetEventHandler(), new wxCommandEvent(type, GetId()));
}

// Sends the parent a copy, since the queue takes ownership and deletes what it gets. The position
// goes through screen coordinates: (3, 4) on a button at (10, 20) arrives as (13, 24).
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

// kHover counts as well: dragging out and back in with the button held turns the pressed state
// into hover, and the release is still a click. Afterwards the look follows the value, and hover
// returns only with the next enter event.
void MvwxCustomButton::OnLeftUp(wxMouseEvent&)
{
    if (mState != kPressed && mState != kHover)
        return;
    mState = mValue ? kPressed : kNormal;
    RedrawNow();
    QueueCommand(wxEVT_BUTTON);
}

void MvwxCustomButton::OnEnter(wxMouseEvent& event)
{
    // IsEnabled is also false while a parent is disabled, which does not pass through Enable here.
    // The state is therefore matched to it on each entry before hover is set.
    if (IsEnabled()) {
        if (mState == kDisabled)
            mState = kNormal;
    } else {
        mState = kDisabled;
    }
    Refresh(false);
    if (mState != kDisabled)
        mState = kHover;
    RedrawNow();
    if (mFlags & kPassEnter)
        PassOn(event);
}

void MvwxCustomButton::OnLeave(wxMouseEvent& event)
{
    // A disabled button keeps its state. Otherwise pressed or hover falls back to what the value
    // says, so a press dragged outside ends without a command.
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
    // FitImage scales to the minimum size less two margins, so this line has to come before the
    // pictures. For 16 x 16 and margins of 2 the minimum becomes 20 x 20 and the pictures stay 16
    // x 16; the base constructor's 18 x 18 would shrink them to 14 x 14.
    SetMinSize(GetSize() + wxSize(2 * mMarginX, 2 * mMarginY));
    SetBitmap(normal);
    // After the normal picture, because a null disabled picture is derived from it.
    SetBitmapDisabled(disabled);
}

// Brings a picture to the button's picture area. If the minimum width less the margins is not
// positive, the picture keeps its own size. InitAlpha also turns a mask into alpha; Draw paints
// with the mask argument off, so transparency has to be in the alpha plane.
wxImage MvwxBitmapButtonBase::FitImage(const wxBitmap& picture) const
{
    const wxSize target = GetMinSize() - wxSize(2 * mMarginX, 2 * mMarginY);
    wxImage image = picture.ConvertToImage();
    if (target.x > 0)
        image.Rescale(target.x, target.y, wxImageResizeQuality(mQuality));
    if (image.IsOk() && !image.HasAlpha())
        image.InitAlpha();
    return image;
}

// A null picture leaves the current one in place. Only the normal form changes: disabled, pressed
// and hover pictures derived earlier stay as they are until their own setters run again.
void MvwxBitmapButtonBase::SetBitmap(const wxBitmap& picture)
{
    if (!picture.IsOk())
        return;
    const wxImage fitted = FitImage(picture);
    mNormal = fitted.IsOk() ? wxBitmap(fitted) : wxBitmap();
    // Keeps the minimum size in step with the picture, so the next FitImage gives the same picture
    // size.
    if (mNormal.IsOk())
        SetMinSize(mNormal.GetSize() + wxSize(2 * mMarginX, 2 * mMarginY));
}

// A null picture means a grey copy of the normal one; with no normal picture either, the old one
// stays. The minimum size follows the normal picture, not the disabled one.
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

// Label and picture stand side by side: widths add up, and the height is the larger of the two. A
// label needing 49 pixels with a picture 16 wide asks for 65. Margins enter only with a label.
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
    // Draw clears the whole area before it paints, which would flicker on a directly painted
    // window.
    SetDoubleBuffered(true);
    // These two run after the base constructor has set the normal picture, from which null
    // pictures are derived.
    SetBitmapPressed(pressed);
    SetBitmapHover(hover);
}

// Without a picture of its own, the pressed form is a darkened copy of the normal one; with no
// normal picture, nothing changes and ChooseBitmap falls back to the normal slot.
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

const wxBitmap& MvwxBitmapButton::ChooseBitmap() const
{
    // The return type must be spelt out: a deduced one would return a copy, and ChooseBitmap would
    // then hand out a reference to a dead temporary.
    auto orNormal = [this](const wxBitmap& b) -> const wxBitmap& { return b.IsOk() ? b : mNormal; };
    switch (mState) {
    case kDisabled:
        return orNormal(mDisabledBitmap);
    case kHover:
        // A switched-on button stays in its pressed look under the mouse, so hovering does not
        // hide that it is on.
        if (mValue && mPressed.IsOk())
            return mPressed;
        return orNormal(mHover);
    case kPressed:
        return orNormal(mPressed);
    default:
        // kNormal with a value set occurs after a switched-on button is disabled and enabled
        // again.
        return mValue ? orNormal(mPressed) : mNormal;
    }
}

wxPoint MvwxBitmapButton::GetBitmapPosition(wxDC& dc) const
{
    if (!mNormal.IsOk())
        return wxDefaultPosition;
    int x = mMarginX;
    const wxString label = GetLabel();
    // A label on the left pushes the picture right by the text width and the label offset: 2 + 40
    // + 5 = 47 for a text 40 wide.
    if (mFlags & kLabelLeft) {
        x += dc.GetTextExtent(label).x;
        if (!label.empty())
            x += mLabelX;
    }
    return wxPoint(x, mMarginY);
}

// For each axis the first flag that is set wins, in the order tested, and no flag means 0. The
// centre is taken over the size less one margin: height 24, margin 2 and text height 12 give 11 -
// 6 + 0.5, cut to 5.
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

// Paints from back to front: the parent's background, the highlight, the picture, the label. The
// parent's colour makes the button blend in, and the highlight shows only where the picture is
// transparent or does not reach.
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
    // The font comes first, because GetLabelPosition measures the text with the font in the
    // context.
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
        // Transparent pen and brush let the rectangle below paint nothing, so the idle state needs
        // no separate exit.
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

// The derived table is searched before the base one, and this handler does not skip, so OnLeftUp
// never runs here: a toggle button sends the toggle event and not a button event as well.
void MvwxBitmapToggleButton::OnToggleLeftUp(wxMouseEvent&)
{
    if (mState != kDisabled)
        Press();
}

void MvwxBitmapToggleButton::Press()
{
    if (!IsEnabled())
        return;
    // If it cannot be toggled off, a press always leaves the value at 1, as with a radio button,
    // and the event is sent even when the value was 1 already. The event does not carry the value;
    // a handler has to ask the button.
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

// Checks the size before it drops anything, so the object is unchanged when it throws. The product
// is formed in 64 bits: 40000 x 40000 x 3 is 4.8 billion and would overflow an int. Afterwards the
// size is 0 and the mask empty until the caller fills them, and when memory runs out it stays that
// way and GetBitmap returns a null bitmap.
bool MvwxRgbaBitmap::Allocate(int32_t width, int32_t height)
{
    const int64_t bytes = int64_t(width) * int64_t(height) * 3;
    if (bytes > kMaxPixelBytes)
        throw MvError(MvErr::ArgErr, MvString::Format("Image size %d x %d is too large", int(width), int(height)));
    mPixels.reset();
    mWidth = 0;
    mHeight = 0;
    mMask.SetSize(0);
    mPixels.reset(new (std::nothrow) uint8_t[size_t(bytes)]);
    return mPixels != nullptr;
}

// Paints border and inside into an image and then reads the mask back from the colours: 0 for the
// fill colour, 255 for the rest. ColorBitmap later recolours the zeros. A border of the same
// colour as the fill counts as inside.
void MvwxRgbaBitmap::Create(const wxSize& size, const wxColour& fill, const wxColour& border, int32_t borderWidth)
{
    if (size.x <= 0 || size.y <= 0)
        throw MvError(MvErr::ArgErr, Text("Size for bitmap cannot be <= 0"));
    if (!Allocate(size.x, size.y))
        return;
    wxImage image(size.x, size.y, true);
    wxRect inner(0, 0, size.x, size.y);
    if (border.IsOk() && borderWidth > 0) {
        // The border colour fills everything and the inside is painted over it: 10 x 10 with a
        // border of 2 leaves 6 x 6 inside. If the border uses up the whole area, no inside is
        // painted.
        image.SetRGB(inner, border.Red(), border.Green(), border.Blue());
        inner.Deflate(borderWidth);
    }
    wxColour colour = fill;
    if (!colour.IsOk()) {
        unsigned char r = 0;
        unsigned char g = 0;
        unsigned char b = 0;
        // Without a fill colour the inside gets one that does not occur in the image, so it cannot
        // be mistaken for the border when the mask is read back.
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

void MvwxRgbaBitmap::CreateFromFile(
    const wxString& file, const wxColour& keyReplacement, const wxColour& transparentFill, const wxColour& key)
{
    wxImage image;
    {
        // Keeps wxWidgets from reporting a file that cannot be loaded. In that case the object
        // stays as it was; a new one stays empty.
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
        // Row by row from the top: at a width of 10, pixel 23 is x = 3, y = 2.
        const int x = i % mWidth;
        const int y = i / mWidth;
        wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
        uint8_t mask = 255;
        // Pixels with alpha below 128, or masked out, count as transparent. They get mask 0 and
        // can be recoloured later. Key pixels are only replaced and keep mask 255, so ColorBitmap
        // leaves them alone.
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

void MvwxRgbaBitmap::ColorBitmap(const wxColour& colour)
{
    // An empty mask means that no picture was made, for instance because its file did not load.
    if (mMask.IsEmpty())
        throw MvError(MvErr::FormatErr, Text("ColorBitmap: Bitmap data has no alpha channel information!"));
    uint8_t* out = mPixels.get();
    // The mask itself is not changed, so the same areas can be recoloured any number of times.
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
    // Allocated with malloc because the wxImage takes the buffer over and releases it with free.
    // The mask is not passed on, so the bitmap is opaque.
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
    // The base got null pictures but has set the minimum size, to which UpdateBitmaps then scales.
    // The normal form is the file as it is; the disabled one is a frame of 2 pixels around a
    // colourable inside, and needs a positive size or Create throws; in the hover form the key
    // colour becomes the highlight colour.
    mNormalTemplate.CreateFromFile(templateFile, wxNullColour, wxNullColour, wxNullColour);
    mDisabledTemplate.Create(size, wxNullColour, wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER), 2);
    mHoverTemplate.CreateFromFile(templateFile, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT), *wxBLACK, key);
    UpdateBitmaps();
}

// Recolours the templates and builds the button pictures again, since those are scaled copies. No
// pressed picture is ever set here, so a pressed button shows the normal one.
void MvwxColorButton::SetColour(const wxColour& colour)
{
    mNormalTemplate.ColorBitmap(colour);
    mDisabledTemplate.ColorBitmap(colour);
    mHoverTemplate.ColorBitmap(colour);
    UpdateBitmaps();
    Refresh(true);
}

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
    // A transparent background style has to be set before the window is created, hence the default
    // base constructor and the separate Create call.
    SetBackgroundStyle(transparent ? wxBG_STYLE_TRANSPARENT : wxBG_STYLE_SYSTEM);
    Create(parent, id, wxDefaultPosition, size, 0, "panel");
    if (wxFileName::FileExists(file)) {
        wxLogNull quiet;
        mImage.LoadFile(file, wxBITMAP_TYPE_PNG);
    }
}

// Scales from the loaded image each time, so repeated resizing does not add up losses. A zero
// width or height must not reach Scale, and without a valid image only the background is painted.
void MvwxScaledImageWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetSize();
    PrepareDC(dc);
    dc.Clear();
    if (mImage.IsOk() && size.x > 0 && size.y > 0)
        dc.DrawBitmap(wxBitmap(mImage.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL)), 0, 0, false);
}

void MvwxScaledImageWindow::OnSize(wxSizeEvent& event)
{
    // A new size changes the whole scaled picture, not just the newly uncovered strip.
    Refresh(false);
    event.Skip();
}

// ---- MvwxListCtrl ----

wxIMPLEMENT_DYNAMIC_CLASS(MvwxListCtrl, wxListCtrl);

// SetImageList leaves ownership with the caller. The list is detached before it is deleted, so the
// control never holds a pointer to freed memory.
MvwxListCtrl::~MvwxListCtrl()
{
    if (mImageList) {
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
    // The table is a member and is destroyed before the wxGrid base. Detaching it here keeps the
    // base destructor from using a dead table.
    SetTable(nullptr, false);
}

// Attaches the member table, with whole-row selection, and adds the tick column if one is wanted.
// Run it before columns and rows are added. In a table without columns the tick column becomes
// column 0, which the row-check methods rely on.
void MvwxGridCheckboxCtrl::Setup()
{
    mTable.Clear();
    SetTable(&mTable, false, wxGridSelectRows);
    AutoSize();
    SetRowLabelSize(mRowLabels ? wxGRID_AUTOSIZE : 0);
    if (mCheckboxColumn && mTable.AppendCols(1)) {
        const int column = mTable.GetNumberCols() - 1;
        auto* attr = new wxGridCellAttr;
        // Read-only, so no cell editor opens: ticks change only through SetRowChecked. The grid
        // takes over the attribute, and the attribute its renderer and editor, so nothing is
        // released here.
        attr->SetReadOnly();
        attr->SetRenderer(new wxGridCellBoolRenderer);
        attr->SetEditor(new wxGridCellBoolEditor);
        attr->SetAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
        SetColAttr(column, attr);
        SetColLabelValue(column, wxString());
        AutoSizeColLabelSize(column);
        SetColLabelSize(wxGRID_AUTOSIZE);
        // From now on InsertColumns and SetCellValue refuse column 0.
        ++mFixedColumns;
    }
}

// With a tick column, position 0 is refused and 1 is the first allowed one; the column count
// itself appends. Each column needs its own attribute, since the grid takes over the reference it
// is given.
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
    // Alternate rows are shaded, beginning with white for row 0. The colour is fixed when the row
    // is added and belongs to the row number.
    attr->SetBackgroundColour(row % 2 == 0 ? wxColour(255, 255, 255) : wxColour(227, 227, 227));
    SetRowAttr(row, attr);
}

// Refuses the fixed columns first, then adds a row if the given one does not exist yet. With 3
// rows, row 3 is created and filled; row 5 also adds one row, then throws, and the added row
// remains.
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
    // "1" and the empty string are the texts that the grid's boolean renderer reads as ticked and
    // not ticked.
    mTable.SetValue(row, 0, checked ? "1" : "");
}

bool MvwxGridCheckboxCtrl::IsRowChecked(int row) const
{
    return const_cast<wxGridStringTable&>(mTable).GetValue(row, 0) == "1";
}

bool MvwxGridCheckboxCtrl::IsRowSelected(int row) const
{
    return GetSelectedRows().Index(row) != wxNOT_FOUND;
}

// Applies to the selected rows or, if none is selected, to all rows. The result tells whether at
// least one tick differed; the comparison has to stand before SetRowChecked, which overwrites the
// old value.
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

// On an unselected row only that row toggles, and a newly ticked row is selected too. On a
// selected row the whole selection takes the opposite of the clicked row's tick: with rows 2 and 3
// selected and only 2 ticked, a click on 2 clears both.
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
        // Vetoed and not skipped, so the grid does not follow with its own selection change and
        // undo the one just made.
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

// Column 0 is left out here. The event is skipped in every case, so the grid's own handling still
// follows.
void MvwxGridCheckboxCtrl::ToggleFromDataColumn(wxGridEvent& event)
{
    if (event.GetCol() != 0 && ToggleRowAndSelection(event.GetRow()))
        Refresh(false);
    event.Skip();
}

// Fits a column when the user asks for it; column 0 keeps its width. The false keeps the fitted
// width from becoming the minimum, so the column can be made narrower again.
void MvwxGridCheckboxCtrl::OnColAutoSize(wxGridSizeEvent& event)
{
    const int column = event.GetRowOrCol();
    if (column > 0)
        AutoSizeColumn(column, false);
}

// ---- combo boxes ----

wxIMPLEMENT_ABSTRACT_CLASS(MvwxComboBox, wxOwnerDrawnComboBox);
wxIMPLEMENT_ABSTRACT_CLASS(MvwxChoiceCtrl, MvwxComboBox);
wxIMPLEMENT_ABSTRACT_CLASS(MvwxFilteredComboBox, MvwxComboBox);
wxIMPLEMENT_ABSTRACT_CLASS(MvwxVListBoxComboPopup, wxVListBox);
wxIMPLEMENT_ABSTRACT_CLASS(MvwxVListBoxFilteredComboPopup, MvwxVListBoxComboPopup);

namespace {

// Item lists of the boxes grow by this many entries at a time.
constexpr int kListGrowStep = 10000;

// The end of the text selection that Shift with Left or Right moves; shared by all boxes.
long gMovingEnd = 0;

// Looks for part at each start position without allocating. Only A to Z are folded; other bytes
// must match exactly. An empty part is found everywhere, and one longer than the text nowhere.
// "GLO" is found in "Epson Glossy" at start 6.
bool ContainsFolded(const char* text, int textLength, const char* part, int partLength)
{
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); };
    if (partLength == 0)
        return true;
    for (int start = 0; start + partLength <= textLength; ++start) {
        int k = 0;
        while (k < partLength && fold(text[start + k]) == fold(part[k]))
            ++k;
        if (k == partLength)
            return true;
    }
    return false;
}

} // namespace

// ---- MvwxComboBox ----

MvwxComboBox::MvwxComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position,
    const wxSize& size, int count, const wxString choices[], long style, const wxValidator& validator,
    const wxString& name)
    : wxOwnerDrawnComboBox(parent, id, value, position, size, count, choices, style, validator, name),
      mDefaultColour(parent ? parent->GetForegroundColour() : *wxBLACK)
{
    mItemFlags.SetGrowBy(kListGrowStep);
    mItemColours.SetGrowBy(kListGrowStep);
}

wxFont MvwxComboBox::GetBoldFont(const wxFont& font) const
{
    return MvwxMakeFont(font, 100, 0, 0, 0, 700, -1, wxString());
}

MvString MvwxComboBox::GetItemString(int index) const
{
    if (!const_cast<MvwxComboBox*>(this)->GetPopupControl() || index < 0 || index >= int(wxOwnerDrawnComboBox::GetCount()))
        return MvString();
    return MvwxToMvString(wxOwnerDrawnComboBox::GetString(index));
}

// Flags and colours are lists parallel to the items but may be shorter, hence the separate range
// checks. Dropping the entries here keeps later items matched with their own flags and colours.
void MvwxComboBox::DeleteItem(int index)
{
    if (index >= 0 && index < mItemFlags.GetSize())
        mItemFlags.RemoveAt(index);
    if (index >= 0 && index < mItemColours.GetSize())
        mItemColours.RemoveAt(index);
    Delete(index);
}

bool MvwxComboBox::IsItemSeparator(int index) const
{
    if (index < 0)
        throw MvError(MvErr::IndexError, "Item index is negative");
    // The flag list grows only as far as needed; an item beyond its end has no flags.
    return index < mItemFlags.GetSize() && (mItemFlags[index] & kSeparatorItem);
}

bool MvwxComboBox::IsItemGreyed(int index) const
{
    if (index < 0)
        throw MvError(MvErr::IndexError, "Item index is negative");
    return index < mItemFlags.GetSize() && (mItemFlags[index] & kGreyedItem);
}

// Fills the gap with zeros: with two entries, setting item 5 appends four. The given value
// replaces all flags of the item, so pass the separator bit again if it should stay.
void MvwxComboBox::SetItemFlags(int index, int32_t flags)
{
    while (mItemFlags.GetSize() <= index)
        mItemFlags.Append(0);
    mItemFlags[index] = flags;
}

void MvwxComboBox::SetItemColour(int index, const wxColour& colour)
{
    while (mItemColours.GetSize() <= index)
        mItemColours.Append(mDefaultColour);
    mItemColours[index] = colour;
}

void MvwxComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    const wxFont font = dc.GetFont();
    const wxColour colour = dc.GetTextForeground();
    // When the closed control is painted, item may be negative, for which IsItemSeparator would
    // throw; hence the test first.
    const bool separator = item >= 0 && IsItemSeparator(item);
    const bool greyed = item >= 0 && IsItemGreyed(item);
    if (separator)
        dc.SetFont(GetBoldFont(font));
    if (IsEnabled() && !greyed)
        dc.SetTextForeground(item >= 0 && item < mItemColours.GetSize() ? mItemColours[item] : mDefaultColour);
    else
        dc.SetTextForeground(wxColour(128, 128, 128));
    wxOwnerDrawnComboBox::OnDrawItem(dc, rect, item, flags);
    // The context is reused for the next entries, so the bold font must not stay in it.
    if (separator)
        dc.SetFont(font);
    if (greyed)
        dc.SetTextForeground(colour);
}

wxCoord MvwxComboBox::OnMeasureItem(size_t) const
{
    // -1 asks wxWidgets for the default height; the width method below does the same.
    return -1;
}

wxCoord MvwxComboBox::OnMeasureItemWidth(size_t) const
{
    return -1;
}

void MvwxComboBox::OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    wxOwnerDrawnComboBox::OnDrawBackground(dc, rect, item, flags);
}

// Flags and colours go together with the items, otherwise new items would inherit those of the old
// ones. A read-only box has no text control, so its text is cleared through SetText.
void MvwxComboBox::DoClear()
{
    mItemFlags.SetSize(0);
    mItemColours.SetSize(0);
    wxOwnerDrawnComboBox::DoClear();
    if (GetTextCtrl())
        GetTextCtrl()->Clear();
    else
        SetText(wxString());
}

// Moves the cursor, the text selection or the list selection, and returns true if the key is used
// up. Without a text control it does nothing. gMovingEnd remembers which end of the text selection
// Shift moves, and is reset as soon as nothing is selected.
bool MvwxComboBox::HandleNavigationKey(wxKeyEvent& event)
{
    wxTextCtrl* text = GetTextCtrl();
    if (!text)
        return false;
    const long insertion = text->GetInsertionPoint();
    const long last = text->GetLastPosition();
    long from = 0;
    long to = 0;
    text->GetSelection(&from, &to);
    if (from == to)
        gMovingEnd = 0;
    const bool shift = event.ShiftDown();
    bool handled = true;
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        ResetFilter();
        // Reported as not handled, so the key travels on after the filter is reset.
        handled = false;
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        // Setting the cursor drops the selection. The old position was read before, so Shift can
        // select from there to the end.
        text->SetInsertionPoint(last);
        if (shift && insertion < last)
            text->SetSelection(insertion, last);
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        text->SetInsertionPoint(0);
        if (shift && insertion > 0)
            text->SetSelection(0, insertion);
        break;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        if (!shift) {
            text->SetInsertionPoint(from != to ? from : std::max(0L, insertion - 1));
        } else {
            // If the right end is the moving one, the selection shrinks, otherwise it grows to the
            // left: 5 to 7 with moving end 7 becomes 5 to 6, with moving end 5 it becomes 4 to 7.
            if (gMovingEnd > from) {
                to = to - 1 > last ? last : to - 1;
                gMovingEnd = to;
            } else {
                from = std::max(0L, from - 1);
                gMovingEnd = from;
            }
            text->SetSelection(from, to);
        }
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        if (!shift) {
            text->SetInsertionPoint(from != to ? to : std::min(last, insertion + 1));
        } else {
            // The mirror case: 3 to 7 with moving end 3 becomes 4 to 7, with moving end 7 it
            // becomes 3 to 8.
            if (gMovingEnd < to) {
                from = from < 0 ? 0 : from + 1;
                gMovingEnd = from;
            } else {
                to = std::min(last, to + 1);
                gMovingEnd = to;
            }
            text->SetSelection(from, to);
        }
        break;
    case WXK_UP:
    case WXK_DOWN:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
    case WXK_NUMPAD_PAGEUP:
    case WXK_NUMPAD_PAGEDOWN: {
        auto* popup = dynamic_cast<wxVListBoxComboPopup*>(GetPopupControl());
        if (!popup)
            return false;
        const int code = event.GetKeyCode();
        const int step = (code == WXK_UP || code == WXK_NUMPAD_UP) ? -1
            : (code == WXK_DOWN || code == WXK_NUMPAD_DOWN)        ? 1
            : (code == WXK_PAGEUP || code == WXK_NUMPAD_PAGEUP)    ? -10
                                                                   : 10;
        const int count = int(popup->GetCount());
        int n = std::clamp(popup->GetSelection(), 0, count);
        bool passedSeparator = false;
        // Repeats the step while it lands on a separator; page keys repeat their step of 10.
        // Running past either end gives -1.
        do {
            n += step;
            if (n < 0 || n >= count) {
                n = -1;
                break;
            }
            passedSeparator = IsSeparatorEntry(MvwxToMvString(popup->GetString(n)));
        } while (passedSeparator);
        // Only a separator lay before the end of the list, so the selection stays: Up from entry 1
        // with a separator at 0 changes nothing, but the key counts as handled.
        if (n == -1 && passedSeparator)
            break;
        if (n >= 0) {
            // With the popup open, only its highlight moves and the choice waits for Enter. With
            // it closed, the selection is made at once.
            if (IsPopupShown())
                popup->SetSelection(n);
            else
                SetSelection(n);
        }
        if (!IsPopupShown()) {
            // Selecting from code sends no event, so the change is announced by hand, and handlers
            // run before the key handling returns.
            wxCommandEvent changed(wxEVT_COMBOBOX, GetId());
            changed.SetInt(n);
            changed.SetString(MvwxToWxString(n >= 0 ? GetItemString(n) : MvString()));
            changed.SetEventObject(this);
            GetEventHandler()->ProcessEvent(changed);
        }
        break;
    }
    default:
        handled = false;
    }
    text->GetSelection(&from, &to);
    if (from == to)
        gMovingEnd = 0;
    return handled;
}

// ---- MvwxVListBoxComboPopup ----

MvwxVListBoxComboPopup::MvwxVListBoxComboPopup()
{
    // Handlers bound at run time are tried before the event tables of the base classes, so the
    // base popup sees only what these handlers skip.
    Bind(wxEVT_KEY_DOWN, &MvwxVListBoxComboPopup::OnKey, this);
    Bind(wxEVT_CHAR, &MvwxVListBoxComboPopup::OnKey, this);
    Bind(wxEVT_LEFT_UP, &MvwxVListBoxComboPopup::OnLeftUp, this);
    Bind(wxEVT_SIZE, &MvwxVListBoxComboPopup::OnSizeEvent, this);
}

MvwxVListBoxComboPopup::~MvwxVListBoxComboPopup()
{
    Unbind(wxEVT_KEY_DOWN, &MvwxVListBoxComboPopup::OnKey, this);
    Unbind(wxEVT_CHAR, &MvwxVListBoxComboPopup::OnKey, this);
    Unbind(wxEVT_LEFT_UP, &MvwxVListBoxComboPopup::OnLeftUp, this);
    Unbind(wxEVT_SIZE, &MvwxVListBoxComboPopup::OnSizeEvent, this);
}

MvwxComboBox* MvwxVListBoxComboPopup::GetBox() const
{
    // Null if the popup is not attached or belongs to another kind of box; the callers check for
    // it.
    return dynamic_cast<MvwxComboBox*>(m_combo);
}

void MvwxVListBoxComboPopup::OnSizeEvent(wxSizeEvent& event)
{
    event.Skip();
}

void MvwxVListBoxComboPopup::SelectItem(int index)
{
    ChooseItem(index, false);
}

void MvwxVListBoxComboPopup::DeleteItem(int index)
{
    Delete(unsigned(index));
    if (mLastChosen >= 0)
        --mLastChosen;
}

// Common end of selecting from code, Enter and a click. An empty, separator or out-of-range entry
// is refused: the box is put back to the last choice if its text is found, and nothing closes or
// is announced. Otherwise, with close set, the popup closes and the event goes out before the
// selection is stored.
void MvwxVListBoxComboPopup::ChooseItem(int index, bool close)
{
    MvwxComboBox* box = GetBox();
    const bool inside = index >= 0 && index < int(GetCount());
    const wxString text = inside ? GetString(index) : wxString();
    if (text.empty() || IsSeparatorEntry(MvwxToMvString(text))) {
        if (box) {
            const int found = box->FindString(MvwxToWxString(box->GetItemString(mLastChosen)), false);
            if (found != wxNOT_FOUND)
                box->Select(found);
        }
        return;
    }
    if (close) {
        if (box)
            box->HidePopup(true);
        SendComboBoxEvent(index);
    }
    if (inside) {
        // The qualified call only moves the popup's own selection; the box is told separately.
        wxVListBoxComboPopup::SetSelection(index);
        if (box)
            box->Select(index);
        mLastChosen = index;
    }
}

void MvwxVListBoxComboPopup::OnKey(wxKeyEvent& event)
{
    if (event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    if (event.GetEventType() == wxEVT_KEY_DOWN) {
        const int code = event.GetKeyCode();
        if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
            ChooseItem(wxVListBoxComboPopup::GetSelection(), true);
            return;
        }
    } else if (event.GetEventType() != wxEVT_CHAR) {
        event.Skip();
        return;
    }
    // A copy, because its type may change and it needs a skip flag of its own, which is copied
    // back below.
    wxKeyEvent forwarded(event);
    // Space goes on as a character, so the filtered box treats it as typed text and not as a
    // navigation key.
    if (event.GetEventType() == wxEVT_KEY_DOWN && event.GetKeyCode() == WXK_SPACE)
        forwarded.SetEventType(wxEVT_CHAR);
    if (auto* filtered = dynamic_cast<MvwxFilteredComboBox*>(GetBox())) {
        filtered->OnKey(forwarded);
        event.Skip(forwarded.GetSkipped());
    } else {
        event.Skip();
    }
}

void MvwxVListBoxComboPopup::OnLeftUp(wxMouseEvent&)
{
    // wxVListBox's selection is the highlighted row under the mouse, whereas the popup class keeps
    // the chosen value. A click on a separator or greyed entry leaves the popup open.
    const int highlight = wxVListBox::GetSelection();
    if (highlight < 0)
        return;
    MvwxComboBox* box = GetBox();
    if (IsSeparatorEntry(MvwxToMvString(GetString(highlight))) || (box && box->IsItemGreyed(highlight)))
        return;
    ChooseItem(highlight, true);
}

// Replaces the whole list in one go. fullIndexes must have an entry for each text, and texts is
// left holding the old blanks because the contents are swapped.
void MvwxVListBoxFilteredComboPopup::Fill(wxArrayString& texts, const std::vector<int32_t>& fullIndexes)
{
    Clear();
    mFullTexts.SetSize(0);
    // The list is counted once, over blank entries whose texts are then swapped in: no
    // copy of any text, and the given order stands where the list would sort.
    wxArrayString blanks;
    blanks.Add(wxString(), texts.size());
    Populate(blanks);
    m_strings.swap(texts);
    const wxString value = m_combo->GetValue();
    m_value = value.empty() ? wxNOT_FOUND : m_strings.Index(value);
    m_clientDatas.resize(m_strings.size(), nullptr);
    // Each entry gets an object with its full-list index, which StoredFullIndex reads back. The
    // type set below tells the popup that it holds objects to delete.
    for (size_t k = 0; k < m_strings.size(); ++k)
        m_clientDatas[k] = new MvwxClientData(fullIndexes[k]);
    m_clientDataItemsType = wxClientData_Object;
}

void MvwxVListBoxFilteredComboPopup::InsertShortened(const wxString& text, int index)
{
    mFullTexts.Append(text);
    Insert(MvwxToWxString(MvAbbreviate(MvwxToMvString(text), 200)), unsigned(index));
}

// ---- MvwxFilteredComboBox ----

MvwxFilteredComboBox::MvwxFilteredComboBox(wxWindow* parent, wxWindowID id, const wxString& value,
    const wxPoint& position, const wxSize& size, int count, const wxString choices[], long style,
    const wxValidator& validator, const wxString& name)
    : MvwxComboBox(parent, id, value, position, size, 0, nullptr, style, validator, name), mTimer(this)
{
    mAllItems.SetGrowBy(kListGrowStep);
    mAllTexts.SetGrowBy(kListGrowStep);
    Bind(wxEVT_KEY_DOWN, &MvwxFilteredComboBox::OnKey, this);
    Bind(wxEVT_KEY_UP, &MvwxFilteredComboBox::OnKey, this);
    Bind(wxEVT_CHAR, &MvwxFilteredComboBox::OnKey, this);
    Bind(wxEVT_TEXT, &MvwxFilteredComboBox::OnText, this);
    Bind(wxEVT_SET_FOCUS, &MvwxFilteredComboBox::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &MvwxFilteredComboBox::OnKillFocus, this);
    Bind(wxEVT_TIMER, &MvwxFilteredComboBox::OnTimer, this);
    // Keeps wxComboCtrl from selecting the text when it gains focus; otherwise the next typed
    // character would replace it.
    m_iFlags |= wxCC_NO_TEXT_AUTO_SELECT;
    // Must stand before the items are added, since DoInsertItems already works with the popup. The
    // box takes ownership.
    SetPopupControl(new MvwxVListBoxFilteredComboPopup);
    if (GetTextCtrl())
        GetTextCtrl()->SetHint(MvwxToWxString(
            MvLanguage::Get()->GetString("ProfileSearchHint", "Please enter search term...", true)));
    // The base was given no choices, because during its construction the overridden DoInsertItems
    // is not reached yet and the full list would stay empty.
    for (int i = 0; i < count; ++i)
        Append(choices[i]);
}

MvwxFilteredComboBox::~MvwxFilteredComboBox()
{
    mTimer.Stop();
    Unbind(wxEVT_KEY_DOWN, &MvwxFilteredComboBox::OnKey, this);
    Unbind(wxEVT_KEY_UP, &MvwxFilteredComboBox::OnKey, this);
    Unbind(wxEVT_CHAR, &MvwxFilteredComboBox::OnKey, this);
    Unbind(wxEVT_TEXT, &MvwxFilteredComboBox::OnText, this);
    Unbind(wxEVT_SET_FOCUS, &MvwxFilteredComboBox::OnSetFocus, this);
    Unbind(wxEVT_KILL_FOCUS, &MvwxFilteredComboBox::OnKillFocus, this);
    Unbind(wxEVT_TIMER, &MvwxFilteredComboBox::OnTimer, this);
}

MvwxVListBoxFilteredComboPopup* MvwxFilteredComboBox::GetFilteredPopup() const
{
    return dynamic_cast<MvwxVListBoxFilteredComboPopup*>(const_cast<MvwxFilteredComboBox*>(this)->GetPopupControl());
}

int MvwxFilteredComboBox::GetVisibleCount() const
{
    auto* popup = GetFilteredPopup();
    return popup ? int(popup->GetCount()) : 0;
}

// Each change of text comes through here. Starting a running timer restarts it, so the popup opens
// only after a pause in typing, and not at all if nothing matches.
void MvwxFilteredComboBox::ApplyFilter()
{
    mFiltering = !mFilterText.IsEmpty();
    RebuildList();
    if (mFiltering && GetVisibleCount() > 0)
        mTimer.Start(kFilterDelayMs, wxTIMER_CONTINUOUS);
}

// Order matters: the filter is off before the rebuild, so the full list returns, and only then is
// the remembered full-list selection restored, which puts its text back. ClearFilter, in contrast,
// leaves the typed text alone.
void MvwxFilteredComboBox::ResetFilter()
{
    mFiltering = false;
    mFilterText = MvString();
    RebuildList();
    ClearText();
    SetSelection(mFullSelection);
    if (GetTextCtrl())
        GetTextCtrl()->SetInsertionPointEnd();
}

void MvwxFilteredComboBox::ClearFilter()
{
    mFiltering = false;
    mFilterText = MvString();
    RebuildList();
}

void MvwxFilteredComboBox::ClearText()
{
    if (wxTextCtrl* text = GetTextCtrl()) {
        text->SetForegroundColour(mDefaultColour);
        // ChangeValue sends no text event; SetValue would come back through OnText and apply a new
        // filter.
        text->ChangeValue(wxString());
    }
}

bool MvwxFilteredComboBox::MatchesFilter(int index) const
{
    if (index < 0 || index >= mAllItems.GetSize())
        return false;
    const MvString& text = mAllItems[index];
    return ContainsFolded(text.c_str(), text.GetLength(), mFilterText.c_str(), mFilterText.GetLength());
}

void MvwxFilteredComboBox::RebuildList()
{
    // Closing and refilling the list may change the text; with OnText still bound, that would
    // start another rebuild inside this one. It is bound again at the end, so an early return
    // added in between must bind it too.
    Unbind(wxEVT_TEXT, &MvwxFilteredComboBox::OnText, this);
    if (!IsPopupWindowState(Hidden))
        CancelPopup();
    EnsurePopupControl();
    // Only the shown items get a text and a client object.
    const bool filter = mFiltering && !mFilterText.IsEmpty();
    // indexes[k] is the full-list place of shown entry k. For Matte, Glossy, Semigloss and the
    // filter "glo" it holds 1 and 2.
    std::vector<int32_t> indexes;
    indexes.reserve(size_t(mAllItems.GetSize()));
    for (int i = 0; i < mAllItems.GetSize(); ++i) {
        const bool separator = i < mItemFlags.GetSize() && (mItemFlags[i] & kSeparatorItem);
        // Separators stay in a filtered list, whether or not their text matches.
        if (!filter || separator || MatchesFilter(i))
            indexes.push_back(i);
    }
    wxArrayString texts;
    texts.Add(wxString(), indexes.size());
    for (size_t k = 0; k < indexes.size(); ++k)
        texts[k] = mAllTexts[indexes[k]];
    if (HasFlag(wxCB_SORT)) {
        // The list's sorted insertion: case-insensitive, equal texts in list order.
        std::vector<size_t> order(indexes.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        std::stable_sort(order.begin(), order.end(),
            [&texts](size_t a, size_t b) { return texts[a].CmpNoCase(texts[b]) < 0; });
        wxArrayString sortedTexts;
        sortedTexts.Add(wxString(), order.size());
        std::vector<int32_t> sortedIndexes(order.size());
        for (size_t k = 0; k < order.size(); ++k) {
            sortedTexts[k].swap(texts[order[k]]);
            // Sorted in step with the texts, so each entry keeps the link to its place in the full
            // list.
            sortedIndexes[k] = indexes[order[k]];
        }
        texts.swap(sortedTexts);
        indexes.swap(sortedIndexes);
    }
    auto* popup = GetFilteredPopup();
    popup->Fill(texts, indexes);
    // The shown items carry client objects: the box's item container knows it, so that
    // replacing one deletes the old object.
    SetClientDataType(wxClientData_Object);
    for (size_t k = 0; k < indexes.size(); ++k)
        if (indexes[k] == mFullSelection) {
            // Moves only the popup's selection. Going through the box would write the item's text
            // over what the user is typing.
            popup->wxVListBoxComboPopup::SetSelection(int(k));
            break;
        }
    Bind(wxEVT_TEXT, &MvwxFilteredComboBox::OnText, this);
}

void MvwxFilteredComboBox::OnText(wxCommandEvent& event)
{
    mFilterText = MvwxToMvString(event.GetString());
    ApplyFilter();
}

void MvwxFilteredComboBox::OnTimer(wxTimerEvent& event)
{
    // The timer runs on until it finds the popup hidden, then opens it if there is something to
    // show, and stops.
    if (IsPopupWindowState(Hidden)) {
        EnsurePopupControl();
        if (GetVisibleCount() > 0)
            Popup();
        mTimer.Stop();
    }
    event.Skip();
}

void MvwxFilteredComboBox::OnKillFocus(wxFocusEvent& event)
{
    if (!IsPopupWindowState(Animating)) {
        // Focus moving between the box, its text, the popup window and the list stays inside the
        // control. If it goes elsewhere, or to no window of this program, the unfinished filter is
        // dropped.
        wxWindow* next = event.GetWindow();
        if (!next || (next != this && next != GetTextCtrl() && next != GetPopupWindow()
                         && next != GetPopupControl()->GetControl()))
            ResetFilter();
    }
    event.Skip();
}

void MvwxFilteredComboBox::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
}

void MvwxFilteredComboBox::OnPasteFilter(wxEvent& event)
{
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            mFilterText = MvwxToMvString(data.GetText());
        // Every successful Open needs its Close, or other programs could not use the clipboard. If
        // there is no text on it, the old filter is applied again.
        wxTheClipboard->Close();
    }
    ApplyFilter();
    event.Skip();
}

void MvwxFilteredComboBox::OnKey(wxKeyEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN) {
        event.Skip(!HandleNavigationKey(event));
        return;
    }
    if (type == wxEVT_CHAR) {
        const int code = event.GetKeyCode();
        // 24 and 3 are the control characters of Ctrl+X and Ctrl+C; cut and copy must not clear
        // the text.
        if (event.GetModifiers() == wxMOD_CONTROL && (code == 24 || code == 3)) {
            event.Skip();
            return;
        }
        if (code == WXK_ESCAPE) {
            ResetFilter();
            event.Skip(false);
            return;
        }
        // Deleting edits the text that stands there; it must not be cleared first as for a new
        // search.
        if (code == WXK_BACK || code == WXK_DELETE) {
            event.Skip();
            return;
        }
        // The first typed character begins a new search, so the text of the selected item makes
        // way for it.
        if (!mFiltering)
            ClearText();
        mFiltering = !mFilterText.IsEmpty();
        event.Skip();
        return;
    }
    event.Skip();
}

// Reads the full-list index from the entry's client object. The type is checked before the cast
// because untyped data is not a wxClientData, and the dynamic cast rejects objects of other kinds.
// Returns -1 if the entry has no usable index.
int MvwxFilteredComboBox::StoredFullIndex(int shown) const
{
    auto* popup = GetFilteredPopup();
    if (!popup || shown < 0 || shown >= int(popup->GetCount()) || GetClientDataType() != wxClientData_Object)
        return -1;
    auto* data = dynamic_cast<MvwxClientData*>(static_cast<wxClientData*>(popup->GetItemClientData(unsigned(shown))));
    return data && data->GetValue() >= 0 && data->GetValue() < mAllItems.GetSize() ? data->GetValue() : -1;
}

int MvwxFilteredComboBox::FullListIndex(int shown) const
{
    // A rebuilt list knows each item's place, also where it is sorted or texts repeat.
    const int stored = StoredFullIndex(shown);
    if (stored >= 0)
        return stored;
    if (!mFiltering)
        return shown;
    auto* popup = GetFilteredPopup();
    if (!popup || shown < 0 || shown >= int(popup->GetCount()))
        return -1;
    // Last resort while filtering: the first item with the same text.
    const MvString text = MvwxToMvString(popup->GetString(shown));
    for (int i = 0; i < mAllItems.GetSize(); ++i)
        if (mAllItems[i] == text)
            return i;
    return -1;
}

int MvwxFilteredComboBox::GetFullListSelection() const
{
    return FullListIndex(GetSelection());
}

// The way back from full list to popup. With shown entries 1 and 2, full index 2 has no entry at
// place 2, and the search finds it at place 1. Returns -1 if filtering hides the item.
int MvwxFilteredComboBox::ShownIndexOf(int fullIndex) const
{
    auto* popup = GetFilteredPopup();
    if (fullIndex >= 0 && StoredFullIndex(fullIndex) == fullIndex)
        return fullIndex; // the common case: the whole list shown in its order
    if (popup && fullIndex >= 0)
        for (int k = 0; k < int(popup->GetCount()); ++k)
            if (StoredFullIndex(k) == fullIndex)
                return k;
    if (!mFiltering)
        return fullIndex;
    if (!popup || fullIndex < 0 || fullIndex >= mAllItems.GetSize())
        return -1;
    return popup->FindString(mAllTexts[fullIndex], true);
}

// index is a place in the popup; the full-list place is remembered, so the choice survives a
// rebuild.
void MvwxFilteredComboBox::Select(int index)
{
    if (index < int(GetCount()))
        mFullSelection = FullListIndex(index);
    if (index < GetVisibleCount())
        wxOwnerDrawnComboBox::Select(index);
}

// Goes through the popup's ChooseItem, which refuses separators and calls back to Select.
void MvwxFilteredComboBox::SetSelection(int index)
{
    EnsurePopupControl();
    GetFilteredPopup()->SelectItem(index);
}

MvString MvwxFilteredComboBox::GetItemString(int index) const
{
    if (index < 0 || index >= mAllItems.GetSize())
        return MvString();
    return mAllItems[index];
}

void MvwxFilteredComboBox::DeleteItem(int index)
{
    EnsurePopupControl();
    GetFilteredPopup()->DeleteItem(index);
    if (index >= 0 && index < mItemFlags.GetSize())
        mItemFlags.RemoveAt(index);
    if (index >= 0 && index < mItemColours.GetSize())
        mItemColours.RemoveAt(index);
    DoDeleteOneItem(unsigned(index));
    // The rebuild gives every entry its index afresh; those behind the deleted item have moved
    // down by one.
    ResetFilter();
}

bool MvwxFilteredComboBox::IsItemSeparator(int index) const
{
    // Flags are kept in full-list order, so a shown place is translated first.
    const int stored = StoredFullIndex(index);
    return MvwxComboBox::IsItemSeparator(stored >= 0 ? stored : index);
}

// Counts the full list even while a filter is on; GetVisibleCount gives what the popup shows.
unsigned int MvwxFilteredComboBox::GetCount() const
{
    return unsigned(mAllItems.GetSize());
}

void MvwxFilteredComboBox::SetString(unsigned int index, const wxString& text)
{
    if (index >= GetCount()) {
        wxFAIL_COND_MSG("IsValid(n)", "MvwxFilteredComboBox::SetString");
        return;
    }
    // While filtering the item may stand elsewhere in the popup, or not at all.
    const int shown = ShownIndexOf(int(index));
    // Only after ShownIndexOf, which may have to look for the old text.
    mAllItems[int(index)] = MvwxToMvString(text);
    mAllTexts[int(index)] = text;
    while (mItemFlags.GetSize() <= int(index))
        mItemFlags.Append(0);
    // Only the separator bit follows the new text; a greyed item stays greyed.
    mItemFlags[int(index)] = (mItemFlags[int(index)] & ~kSeparatorItem)
        | (IsSeparatorEntry(MvwxToMvString(text)) ? kSeparatorItem : 0);
    if (shown >= 0 && shown < GetVisibleCount())
        GetFilteredPopup()->SetString(shown, text);
}

int MvwxFilteredComboBox::DoInsertItems(
    const wxArrayStringsAdapter& items, unsigned int position, void** clientData, wxClientDataType type)
{
    const int count = int(items.GetCount());
    for (int k = 0; k < count; ++k) {
        const MvString text = MvwxToMvString(items[k]);
        const int at = std::min(int(position) + k, mAllItems.GetSize());
        mAllItems.InsertAt(at, text);
        mAllTexts.InsertAt(at, items[k]);
        const int flagAt = std::min(at, mItemFlags.GetSize());
        mItemFlags.InsertAt(flagAt, IsSeparatorEntry(text) ? kSeparatorItem : 0);
        const int colourAt = std::min(at, mItemColours.GetSize());
        mItemColours.InsertAt(colourAt, mDefaultColour);
    }
    EnsurePopupControl();
    // A filtered popup can be shorter than the full list, so the place is limited to its end.
    const unsigned shownAt = std::min(position, unsigned(GetVisibleCount()));
    const int result = wxOwnerDrawnComboBox::DoInsertItems(items, shownAt, clientData, type);
    // The full-list selection stays on its item.
    if (mFullSelection >= int(position))
        mFullSelection += count;
    // True if old items stand behind the new ones; their stored indexes are then out of date and
    // the popup is rebuilt. Two items inserted at 1 into a list of 3 give 5 > 3; appended at 3
    // they give 5 > 5, and no rebuild is needed.
    if (mAllItems.GetSize() > int(position) + count)
        ResetFilter();
    return result;
}

void MvwxFilteredComboBox::DoClear()
{
    // The full list is emptied first, so a rebuild set off while the base clears finds no old
    // items.
    mAllItems.SetSize(0);
    mAllTexts.SetSize(0);
    mFullSelection = -1;
    MvwxComboBox::DoClear();
}

// Takes the item out of the full list only; DeleteItem sees to the popup, the flags and the
// colours. With item 5 selected, deleting item 2 makes the selection 4.
void MvwxFilteredComboBox::DoDeleteOneItem(unsigned int index)
{
    if (index >= GetCount())
        return;
    mAllItems.RemoveAt(int(index));
    mAllTexts.RemoveAt(int(index));
    // The full-list selection stays on its item, or goes with it.
    if (int(index) < mFullSelection)
        --mFullSelection;
    else if (int(index) == mFullSelection)
        mFullSelection = -1;
}

void MvwxFilteredComboBox::Popup()
{
    wxOwnerDrawnComboBox::Popup();
}

void MvwxFilteredComboBox::OnButtonClick()
{
    EnsurePopupControl();
    wxOwnerDrawnComboBox::OnButtonClick();
}

void MvwxFilteredComboBox::HidePopup(bool generateEvent)
{
    if (IsPopupWindowState(Hidden))
        return;
    if (!IsPopupWindowState(Animating)) {
        const wxString value = GetPopupControl()->GetStringValue();
        // ChangeValue sends no text event, so closing does not start a new filter. The lookup
        // ignores case, and the second ChangeValue takes over the spelling of the list.
        ChangeValue(value);
        const int found = GetFilteredPopup()->FindString(value, false);
        if (found != wxNOT_FOUND) {
            SetSelection(found);
            ChangeValue(GetFilteredPopup()->GetString(found));
        }
    }
    GetPopupWindow()->Hide();
    // Does the base class's closing work, so it comes after the window is hidden.
    OnPopupDismiss(generateEvent);
}

void MvwxFilteredComboBox::CancelPopup()
{
    wxWindow* window = GetPopupWindow();
    if (window && window->IsShown()) {
        window->Hide();
        // The dismissal routine is not called here, so the state is set by hand; otherwise the box
        // would still count as open. Focus returns to the text so that typing can go on.
        m_popupWinState = Hidden;
        if (GetTextCtrl())
            GetTextCtrl()->SetFocus();
    }
}
