/*
 * Paints the top and bottom banners from optional pictures and database strings. The pictures are
 * loaded once, in the constructor, while colours, texts and the scaled strip are worked out again
 * on each paint. Painting goes from back to front: the fill covers the whole client area, then
 * come the pictures and the strip, and the label last. A size change only asks for a repaint,
 * because positions are derived from the current client size.
 */
#include "MvwxScanletBannerPanes.h"

#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxScanletDlg_wdr.h"

namespace {

// The point sizes of the two banners' texts.
constexpr int kTopPoints = 14;
constexpr int kBottomPoints = 9;
// wxFONTFAMILY_DEFAULT by its number; 0 and -1 keep the pane's style, weight and underline.
constexpr int kFamilyDefault = 70;
constexpr int kKeep = 0;
constexpr int kKeepUnderline = -1;

// The name is relative, so the folder that is current at construction decides. A missing or
// unreadable file gives an invalid image without a log message, and callers test IsOk.
wxImage LoadPng(const char* file)
{
    wxLogNull quiet;
    wxImage image;
    if (wxFileExists(file))
        image.LoadFile(file, wxBITMAP_TYPE_PNG);
    return image;
}

wxBitmap LoadPngBitmap(const char* file)
{
    // Only a valid image may be turned into a bitmap, hence the check.
    const wxImage image = LoadPng(file);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

MvString Text(const char* key, const char* defaultText)
{
    return MvLanguage::Get()->GetString(key, defaultText, false);
}

// The fill alone: a stroked rectangle leaves a blended last row and column under the
// toolkit's anti-aliasing, the fill covers every pixel exactly. The pen of the colour
// is set afterwards.
void Fill(wxDC& dc, const wxColour& colour, const wxSize& size)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
}

wxFont Font(const wxFont& base, int points)
{
    return MvwxMakeFont(base, 0, points, kFamilyDefault, kKeep, kKeep, kKeepUnderline, wxString());
}

} // namespace

MvString GetAppInfoText() { return Text("AppName", "Scanlet") + " v" + Text("AppVersion", "4.0"); }

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxBannerTopPane, wxWindow)
    EVT_PAINT(MvwxBannerTopPane::OnPaint)
    EVT_SIZE(MvwxBannerTopPane::OnSize)
wxEND_EVENT_TABLE()
wxBEGIN_EVENT_TABLE(MvwxBannerBottomPane, wxWindow)
    EVT_PAINT(MvwxBannerBottomPane::OnPaint)
    EVT_SIZE(MvwxBannerBottomPane::OnSize)
wxEND_EVENT_TABLE()
// clang-format on

MvwxBannerTopPane::MvwxBannerTopPane(wxWindow* parent) :
    wxWindow(parent, ID_SC_TOP_BANNER, wxDefaultPosition, wxSize(-1, kHeight), 0, "panel")
{
    // Kept as an image at its original size, so each paint scales from the source and repeated
    // resizing doesn't degrade it.
    mStrip = LoadPng("Rainbow.png");
    mBanner = LoadPngBitmap("Banner.png");
    mLeft = LoadPngBitmap("BannerLeftPict.png");
}

void MvwxBannerTopPane::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const int w = size.x;
    const int h = size.y;
    Fill(dc, MvwxColourFromStrings("TopBannerBackColor", "0 43 71"), size);
    if (mLeft.IsOk())
        dc.DrawBitmap(mLeft, 0, 0, false);
    const int bannerWidth = mBanner.IsOk() ? mBanner.GetWidth() : 0;
    const int bannerHeight = mBanner.IsOk() ? mBanner.GetHeight() : 0;
    // A pane 800 wide with a picture 200 wide puts the picture at x 590. The strip below is then
    // 560 wide and runs from 20 to 580, which leaves a gap of 10.
    if (mBanner.IsOk())
        dc.DrawBitmap(mBanner, w - bannerWidth - 10, 4, true);
    // Cleared first, so that a paint without a strip doesn't place the label by the strip of an
    // earlier, wider pane.
    mScaledStrip = wxBitmap();
    // Scaling to no width is undefined in the toolkit: a pane narrower than the banner
    // picture and its margins shows no strip.
    const int stripWidth = mBanner.IsOk() ? w - bannerWidth - 40 : w - 40;
    if (mStrip.IsOk() && stripWidth >= 1) {
        mScaledStrip = wxBitmap(mStrip.Scale(stripWidth, 1, wxIMAGE_QUALITY_NORMAL));
        const int base = mBanner.IsOk() ? bannerHeight : mLeft.IsOk() ? mLeft.GetHeight() : h;
        // With a banner picture 50 high the strip lies at y 54, just under the picture, which
        // starts at y 4.
        dc.DrawBitmap(mScaledStrip, 20, base - mScaledStrip.GetHeight() + 5, false);
    }
    if (Text("TopBannerDrawLabel", "true").ToBool()) {
        const int m = mBanner.IsOk() && bannerHeight >= 1 ? bannerHeight : h;
        const int o = mScaledStrip.IsOk() ? mScaledStrip.GetHeight() + 1 : 10;
        const wxString label = MvwxToWxString(Text("AppName", "Scanlet"));
        // The font must be set before GetTextExtent, which measures with the font of the dc.
        dc.SetFont(Font(GetFont(), kTopPoints));
        dc.SetTextForeground(MvwxColourFromStrings("TopBannerTextColor", "242 242 242"));
        // The text's lower edge lies o above m: a picture 50 high and the one-pixel strip give 50
        // - 2 = 48, so a text 20 high starts at y 28.
        dc.DrawText(label, 20, m - o - dc.GetTextExtent(label).y);
    }
}

void MvwxBannerTopPane::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}

void MvwxBannerTopPane::OnSize(wxSizeEvent& event)
{
    // No erase is needed because Draw fills every pixel. Skip lets the default size handling run
    // as well.
    Refresh(false);
    event.Skip();
}

MvwxBannerBottomPane::MvwxBannerBottomPane(wxWindow* parent) :
    wxWindow(parent, ID_SC_BOTTOM_BANNER, wxDefaultPosition, wxSize(-1, kHeight), 0, "panel")
{
}

void MvwxBannerBottomPane::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    Fill(dc, MvwxColourFromStrings("BottomBannerBackColor", "0 43 71"), size);
    dc.SetFont(Font(GetFont(), kBottomPoints));
    dc.SetTextForeground(MvwxColourFromStrings("BottomBannerTextColor", "242 242 242"));
    // Placed from the bottom edge: at the height of 22 the text starts at y 4.
    dc.DrawText(MvwxToWxString(GetAppInfoText()), 20, size.y - 18);
}

void MvwxBannerBottomPane::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}

void MvwxBannerBottomPane::OnSize(wxSizeEvent& event)
{
    Refresh(false);
    event.Skip();
}
