/*
 * Paints window chrome directly on a device context: two banners and the tool panel's header and
 * footer strips, beside a panel that leaves its picture to a child control. Pictures are loaded in
 * the constructors, and an invalid one is skipped while drawing. A paint event passes a paint DC
 * and the client size to Draw, which fills the background first and then layers pictures and text
 * over it. A size event invalidates the whole pane, because contents are placed from the right and
 * bottom edges.
 */
#include "Projects/MvDorvik/Common/MvwxBannerPanes.h"

#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

namespace {

// wxFONTFAMILY_DEFAULT and wxFONTSTYLE_NORMAL by their numbers; 0 and -1 keep the base
// font's weight and underline.
constexpr int kFamilyDefault = 70;
constexpr int kStyleNormal = 90;
constexpr int kKeep = 0;
constexpr int kKeepUnderline = -1;

// The banners read their pictures without asking whether the files exist; a missing
// file only leaves the picture invalid, without an error box.
wxImage LoadPng(const wxString& file)
{
    // The guard silences the toolkit's log until the function returns, so it also covers a file
    // that exists but cannot be decoded.
    wxLogNull quiet;
    wxImage image;
    if (wxFileExists(file))
        image.LoadFile(file, wxBITMAP_TYPE_PNG);
    return image;
}

wxBitmap LoadPngBitmap(const wxString& file)
{
    const wxImage image = LoadPng(file);
    // A bitmap must not be built from an invalid image, as the toolkit asserts on that; the caller
    // gets an invalid bitmap to test with IsOk instead.
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

// Without an outline: a stroked rectangle leaves a blended last row and column under
// the toolkit's anti-aliasing, the fill alone covers every pixel exactly.
void Fill(wxDC& dc, const wxColour& colour, int width, int height)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, width, height);
    // The transparent pen would otherwise stay selected and make any line drawn later on this DC
    // invisible.
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
}

MvString Text(const char* key, bool addMissing, const char* defaultText)
{
    return MvLanguage::Get()->GetString(key, defaultText, addMissing);
}

// Invalidates without erasing; the paint covers every pixel.
void RepaintOnSize(wxWindow* window, wxSizeEvent& event)
{
    // The whole pane is invalidated and not just the newly exposed strip, since contents anchored
    // to the right or bottom edge move with the size. Skipping the event lets the toolkit's own
    // size handling go on.
    window->Refresh(false);
    event.Skip();
}

}  // namespace

wxBEGIN_EVENT_TABLE(MvwxBannerTopPane, wxWindow)
    EVT_PAINT(MvwxBannerTopPane::OnPaint)
    EVT_SIZE(MvwxBannerTopPane::OnSize)
wxEND_EVENT_TABLE()

MvwxBannerTopPane::MvwxBannerTopPane(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(-1, 66), 0, "panel")
{
    // Colours and pictures are read once here, so a later change of them shows only in a new pane.
    // The banner text, by contrast, is looked up at each paint.
    mTextColour = MvwxColourFromStrings("TopBannerTextColor", "242 242 242");
    mBackColour = MvwxColourFromStrings("TopBannerBackColor", "0 43 71");
    mRainbow = LoadPng("Rainbow.png");
    mLogo = LoadPngBitmap("Banner.png");
    mLeftPicture = LoadPngBitmap("BannerLeftPict.png");
}

MvwxBannerTopPane::~MvwxBannerTopPane() = default;

void MvwxBannerTopPane::Draw(wxDC& dc, int width, int height)
{
    const wxFont font = MvwxMakeFont(GetFont(), 120, 12, kFamilyDefault, kKeep, kKeep, kKeepUnderline, wxString());
    Fill(dc, mBackColour, width, height);
    // The drawing order is the stacking order: the left picture lies under the logo, the line and
    // the text wherever they overlap.
    if (mLeftPicture.IsOk())
        dc.DrawBitmap(mLeftPicture, 0, 0, true);
    // A missing logo counts as width 0, so the line then runs to the right margin. With a width of
    // 800 and a logo of 200, the logo starts at 580 and the line is 560 wide from x = 20, ending
    // where the logo begins. Without the logo the line is 760 wide and ends at 780.
    const int logoWidth = mLogo.IsOk() ? mLogo.GetWidth() : 0;
    if (mLogo.IsOk())
        dc.DrawBitmap(mLogo, width - logoWidth - 20, 4, true);
    // Scaling to no width is undefined in the toolkit: a banner narrower than the logo
    // and its margins shows no line.
    const int lineWidth = width - logoWidth - 40;
    if (mRainbow.IsOk() && lineWidth >= 1)
        dc.DrawBitmap(wxBitmap(mRainbow.Scale(lineWidth, 1, wxIMAGE_QUALITY_NORMAL)), 20, height - 11, true);
    dc.SetTextForeground(mTextColour);
    dc.SetFont(font);
    // Both offsets count from the bottom: in a pane 66 pixels high the text's top edge is at 35
    // and the line at 55, so a taller pane moves them down together.
    dc.DrawText(MvwxToWxString(Text("TopBannerText", true, "")), 20, height - 31);
}

void MvwxBannerTopPane::OnPaint(wxPaintEvent&)
{
    // The paint DC has to be created in each paint handler even if nothing were drawn; on Windows
    // it is what marks the area as painted, and without it paint events would keep coming.
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    Draw(dc, size.x, size.y);
}

void MvwxBannerTopPane::OnSize(wxSizeEvent& event) { RepaintOnSize(this, event); }

wxBEGIN_EVENT_TABLE(MvwxBannerBottomPane, wxWindow)
    EVT_PAINT(MvwxBannerBottomPane::OnPaint)
    EVT_SIZE(MvwxBannerBottomPane::OnSize)
    EVT_LEFT_DOWN(MvwxBannerBottomPane::OnLeftDown)
wxEND_EVENT_TABLE()

MvwxBannerBottomPane::MvwxBannerBottomPane(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxSize(-1, 22), 0, "panel")
{
    // Composed once, with each key as its own default: a database without these entries gives
    // "AppName vAppVersion, AppCopyright".
    mLeftText = Text("AppName", true, "AppName") + " v" + Text("AppVersion", true, "AppVersion") + ", " +
        Text("AppCopyright", true, "AppCopyright");
    mTextColour = MvwxColourFromStrings("BottomBannerTextColor", "242 242 242");
    mBackColour = MvwxColourFromStrings("BottomBannerBackColor", "0 43 71");
}

MvwxBannerBottomPane::~MvwxBannerBottomPane() = default;

void MvwxBannerBottomPane::Draw(wxDC& dc, int width, int height)
{
    const wxFont font = MvwxMakeFont(GetFont(), 110, 8, kFamilyDefault, kKeep, kKeep, kKeepUnderline, wxString());
    Fill(dc, mBackColour, width, height);
    dc.SetFont(font);
    dc.SetTextForeground(mTextColour);
    dc.DrawText(MvwxToWxString(mLeftText), 20, height - 18);
    // The width is measured with the font set above, so the font must be selected first. A text
    // 150 wide in a pane of 800 starts at 630 and ends 20 pixels before the edge. The left text is
    // not clipped against it, so long texts can overlap in a narrow window.
    if (!mRightText.IsEmpty()) {
        const wxString right = MvwxToWxString(mRightText);
        const int textWidth = dc.GetTextExtent(right).x;
        dc.DrawText(right, width - textWidth - 20, height - 18);
    }
}

void MvwxBannerBottomPane::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    Draw(dc, size.x, size.y);
}

void MvwxBannerBottomPane::OnSize(wxSizeEvent& event) { RepaintOnSize(this, event); }

void MvwxBannerBottomPane::OnLeftDown(wxMouseEvent& event)
{
    // The parent handles the same event object, so the position in it is still relative to this
    // pane. The event is not skipped here and ends with the parent's handlers.
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(event);
    else
        event.Skip();
}

wxBEGIN_EVENT_TABLE(MvwxSliderPanelHeader, wxWindow)
    EVT_PAINT(MvwxSliderPanelHeader::OnPaint)
    EVT_SIZE(MvwxSliderPanelHeader::OnSize)
wxEND_EVENT_TABLE()

MvwxSliderPanelHeader::MvwxSliderPanelHeader(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxWindow(parent, id, wxDefaultPosition, size, 0, "panel"), mCaption("MvwxSliderPanelHeader")
{
    mRainbow = LoadPng("Rainbow.png");
    mLeftPicture = LoadPng("BannerLeftPict.png");
}

MvwxSliderPanelHeader::~MvwxSliderPanelHeader() = default;

void MvwxSliderPanelHeader::SetLabel(const MvString& text) { mCaption = text; }

void MvwxSliderPanelHeader::Draw(wxDC& dc, int width, int height)
{
    Fill(dc, MvwxColourFromStrings("SliderHeaderBGColor", "0 43 71"), width, height);
    // Scaled once per size: a resize of the main window repaints every strip.
    if (mScaledSize != wxSize(width, height)) {
        // The size is stored even when a picture is missing or the pane has no area, so the empty
        // bitmaps are kept and the scaling is not tried again until the size changes. A new pane
        // starts at 0 x 0 with empty bitmaps, which already match that size.
        mScaledSize = wxSize(width, height);
        mScaledLeft = mLeftPicture.IsOk() && width > 0 && height > 0
            ? wxBitmap(mLeftPicture.Scale(width, height, wxIMAGE_QUALITY_NORMAL))
            : wxBitmap();
        // The line is scaled in width only and is always one pixel high, so unlike the left
        // picture it does not depend on the pane's height.
        mScaledRainbow = mRainbow.IsOk() && width > 0
            ? wxBitmap(mRainbow.Scale(width, 1, wxIMAGE_QUALITY_NORMAL))
            : wxBitmap();
    }
    if (mScaledLeft.IsOk())
        dc.DrawBitmap(mScaledLeft, 0, 0, true);
    if (mScaledRainbow.IsOk())
        dc.DrawBitmap(mScaledRainbow, 0, height - 1, true);
    dc.SetTextForeground(MvwxColourFromStrings("SliderHeaderFGColor", "255 255 255"));
    dc.SetFont(MvwxMakeFont(GetFont(), 110, 12, kFamilyDefault, kStyleNormal, kKeep, kKeepUnderline, wxString()));
    const wxString caption = MvwxToWxString(mCaption);
    const int textHeight = dc.GetTextExtent(caption).y;
    // Centres the caption vertically: a text 16 high in a strip of 24 starts at 4. A text taller
    // than the strip gets a negative start and is cut at top and bottom.
    dc.DrawText(caption, 10, (height - textHeight) / 2);
}

void MvwxSliderPanelHeader::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    Draw(dc, size.x, size.y);
}

void MvwxSliderPanelHeader::OnSize(wxSizeEvent& event) { RepaintOnSize(this, event); }

wxBEGIN_EVENT_TABLE(MvwxSliderPanelFooter, wxWindow)
    EVT_PAINT(MvwxSliderPanelFooter::OnPaint)
    EVT_SIZE(MvwxSliderPanelFooter::OnSize)
wxEND_EVENT_TABLE()

MvwxSliderPanelFooter::MvwxSliderPanelFooter(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxWindow(parent, id, wxDefaultPosition, size, 0, "panel")
{
}

MvwxSliderPanelFooter::~MvwxSliderPanelFooter() = default;

void MvwxSliderPanelFooter::Draw(wxDC& dc, int width, int height)
{
    // The fill is the whole content, so no picture or size has to be remembered between paints.
    Fill(dc, MvwxColourFromStrings("SliderFooterBGColor", "0 43 71"), width, height);
}

void MvwxSliderPanelFooter::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    Draw(dc, size.x, size.y);
}

void MvwxSliderPanelFooter::OnSize(wxSizeEvent& event) { RepaintOnSize(this, event); }

MvwxBitmapPanel::MvwxBitmapPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    mStaticBitmap = new wxStaticBitmap(this, wxID_ANY, wxBitmap(), wxDefaultPosition, wxDefaultSize, 0, "staticBitmap");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(mStaticBitmap, 0, wxALIGN_CENTRE, 0);
    SetSizer(sizer);
    // This fits the panel to a picture that is still empty and makes that tiny size the minimum.
    // The display size must therefore be set afterwards, or the panel would collapse.
    sizer->SetSizeHints(this);
    SetSize(mDisplayWidth, mDisplayHeight);
    SetMinSize(wxSize(mDisplayWidth, mDisplayHeight));
}

MvwxBitmapPanel::~MvwxBitmapPanel() = default;
