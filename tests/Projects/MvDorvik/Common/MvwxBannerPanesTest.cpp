// The banners, section strips and the bitmap panel painted into memory DCs: colours,
// picture placement, text positions and the rainbow line's minimum width.
#include "MvwxClasses/Views/MvwxQualityPane.h"
#include "Projects/MvDorvik/Common/MvwxBannerPanes.h"

#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/statbmp.h>

#include "../MvDorvikChromeSupport.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

namespace {

// Background expected of the banners and strips as long as no colour string overrides it. Ink
// searches below treat it as the empty colour, so a wrong background would make the whole image
// count as ink.
const wxColour kBannerBack(0, 43, 71);

// Logo width of the program's "Banner.png".
int LogoWidth()
{
    // Reading the real picture keeps the expected positions in step with its width. The caller
    // asserts that the width is above 0 before it computes with it.
    wxImage logo((MvDorvikResourceFolder() / "Banner.png").string(), wxBITMAP_TYPE_PNG);
    return logo.GetWidth();
}

// Calls the draw function directly on a canvas that starts white, without a paint event. A pixel
// that drawing leaves untouched stays white and so fails a comparison with the dark background.
wxImage Paint(std::function<void(wxDC&, int, int)> draw, int w, int h)
{
    return MvwxDrawToImage(w, h, [&](wxDC& dc) { draw(dc, w, h); }, *wxWHITE);
}

using MvwxBannerPanes = MvChromeTest;

TEST_F(MvwxBannerPanes, TopBannerWithoutPicturesShowsBackgroundAndText)
{
    MvPictureFolder folder({});
    strings.Add({{"TopBannerText", "Measurement data"}});
    // The frame owns the banner as its parent and destroys it, so the test never deletes it.
    auto* banner = new MvwxBannerTopPane(frame, 10322);
    EXPECT_EQ(banner->GetSize().y, 66);
    EXPECT_EQ(banner->GetName(), "panel");
    const int w = 400, h = 66;
    const wxImage image = Paint([&](wxDC& dc, int w_, int h_) { banner->Draw(dc, w_, h_); }, w, h);
    for (const wxPoint p : {wxPoint(0, 0), wxPoint(w - 1, 0), wxPoint(0, h - 1), wxPoint(w - 1, h - 1)})
        EXPECT_EQ(MvwxPixel(image, p.x, p.y), kBannerBack) << p.x << "," << p.y;
    // No rainbow line without its picture.
    for (int x = 0; x < w; x += 7)
        EXPECT_EQ(MvwxPixel(image, x, h - 11), kBannerBack) << x;
    // The 14-point text starts at (20, h - 31) in the text colour.
    wxImage text = image.GetSubImage(wxRect(0, h - 31, w, 28));
    // The box is relative to the cropped strip, which begins at row 35 of the image. Its x values
    // need no correction because the crop starts at column 0.
    const wxRect ink = MvInkBox(text, kBannerBack);
    ASSERT_FALSE(ink.IsEmpty());
    // The first glyph may begin slightly to the right of the text origin, so a few pixels of
    // leeway are allowed.
    EXPECT_GE(ink.x, 20);
    EXPECT_LE(ink.x, 23);
    // Glyph edges blend with the background, so one pixel close to the text colour is enough.
    bool textColour = false;
    for (int y = ink.y; y < ink.GetBottom(); ++y)
        for (int x = ink.x; x < ink.GetRight(); ++x)
            textColour |= MvNear(MvwxPixel(text, x, y), wxColour(242, 242, 242), 12);
    EXPECT_TRUE(textColour);
}

TEST_F(MvwxBannerPanes, TopBannerRainbowSpansBetweenMarginAndLogo)
{
    MvPictureFolder folder({"Rainbow.png", "Banner.png"});
    auto* banner = new MvwxBannerTopPane(frame, 10322);
    const int logo = LogoWidth();
    ASSERT_GT(logo, 0);
    // The line starts at x 20 and is w - L - 40 wide, so its last column is 20 + (w - L - 40) - 1
    // = w - L - 21. With a logo 200 wide and w = 600 that is 360 columns, 20 to 379.
    struct Case {
        int width;
        int lastRainbowX;  // -1: no line
    };
    // The line is w - L - 40 wide from x 20; at w = L + 40 it has no width.
    const Case cases[] = {{600, 600 - logo - 21}, {logo + 41, 20}, {logo + 40, -1}, {logo + 10, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const int h = 66;
        const wxImage image = Paint([&](wxDC& dc, int w_, int h_) { banner->Draw(dc, w_, h_); }, c.width, h);
        EXPECT_EQ(MvwxPixel(image, 0, 0), kBannerBack);
        EXPECT_EQ(MvwxPixel(image, c.width - 1, h - 1), kBannerBack);
        // These three neighbours pin the line down: nothing to the left of x 20, and nothing in
        // the rows above and below, so it is one pixel high at row h - 11.
        EXPECT_EQ(MvwxPixel(image, 19, h - 11), kBannerBack);
        EXPECT_EQ(MvwxPixel(image, 20, h - 12), kBannerBack);
        EXPECT_EQ(MvwxPixel(image, 20, h - 10), kBannerBack);
        // Width logo + 10 would give a line of -30 pixels. It must draw nothing, just like the
        // case of exactly zero.
        if (c.lastRainbowX < 0) {
            EXPECT_EQ(MvwxPixel(image, 20, h - 11), kBannerBack);
            continue;
        }
        // Every column is checked, so a gap in the line would show up.
        for (int x = 20; x <= c.lastRainbowX; ++x)
            EXPECT_NE(MvwxPixel(image, x, h - 11), kBannerBack) << x;
        // This column is already the logo's first one, since the logo starts at w - L - 20. At
        // this row the background must still be visible there.
        EXPECT_EQ(MvwxPixel(image, c.lastRainbowX + 1, h - 11), kBannerBack);
    }
    // The logo's bar, 4 pixels from the top and 20 from the right edge.
    const wxImage wide = Paint([&](wxDC& dc, int w_, int h_) { banner->Draw(dc, w_, h_); }, 600, 66);
    EXPECT_EQ(MvwxPixel(wide, 600 - logo - 20 + 100, 4 + 18), wxColour(242, 242, 242));
    // The logo's last column is 600 - 21, so this is the first pixel of the right margin.
    EXPECT_EQ(MvwxPixel(wide, 600 - 20, 4 + 18), kBannerBack);
}

TEST_F(MvwxBannerPanes, BottomBannerTextsAndClick)
{
    MvPictureFolder folder({});
    auto* panel = new wxPanel(frame, wxID_ANY);
    // The extra panel between frame and banner exists to count the clicks that reach the banner's
    // parent.
    int parentClicks = 0;
    panel->Bind(wxEVT_LEFT_DOWN, [&parentClicks](wxMouseEvent&) { ++parentClicks; });
    auto* banner = new MvwxBannerBottomPane(panel, 10333);
    EXPECT_EQ(banner->GetSize().y, 22);
    // With no strings added, the keys themselves appear in the text.
    EXPECT_EQ(std::string(banner->GetLeftText().c_str()), "AppName vAppVersion, AppCopyright");
    const int w = 500, h = 22;
    auto paint = [&] { return Paint([&](wxDC& dc, int w_, int h_) { banner->Draw(dc, w_, h_); }, w, h); };

    // Only the left text while the right one is empty.
    wxImage image = paint();
    wxRect ink = MvInkBox(image, kBannerBack);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GE(ink.x, 20);
    EXPECT_LE(ink.x, 22);
    EXPECT_GE(ink.y, h - 18);
    // The left text has to stay in the left half, because the check of the right text looks only
    // at the other half.
    EXPECT_LT(ink.GetRight(), w / 2);
    EXPECT_EQ(MvwxPixel(image, 0, 0), kBannerBack);

    // The right text ends 20 pixels from the right edge.
    banner->mRightText = "12 data sets";
    image = paint();
    // Cropping to the right half keeps the left text out of the box. The result is then relative
    // to the crop, hence the w / 2 added back below.
    ink = MvInkBox(image.GetSubImage(wxRect(w / 2, 0, w / 2, h)), kBannerBack);
    ASSERT_FALSE(ink.IsEmpty());
    const int right = w / 2 + ink.GetRight();
    // Text ending 20 pixels from the edge has its last possible column at w - 21 = 479. Ink may
    // stop up to three pixels earlier.
    EXPECT_LE(right, w - 21);
    EXPECT_GE(right, w - 24);

    // wxWidgets does not propagate mouse events to parent windows by itself, so a count of 1 means
    // that the banner hands the click on, and does so once.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(banner);
    banner->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(parentClicks, 1);
}

TEST_F(MvwxBannerPanes, BottomBannerNamesTheProgram)
{
    strings.Add({{"AppName", "Quillon"}, {"AppVersion", "8.1"}, {"AppCopyright", "(c) 2026"}});
    auto* banner = new MvwxBannerBottomPane(frame, 10333);
    // Only the three values come from the strings; the "v", the comma and the spaces are added by
    // the banner.
    EXPECT_EQ(std::string(banner->GetLeftText().c_str()), "Quillon v8.1, (c) 2026");
}

TEST_F(MvwxBannerPanes, HeaderCaptionStartsAtTenAndIsCentredVertically)
{
    MvPictureFolder folder({});
    auto* header = new MvwxSliderPanelHeader(frame, 10335, wxSize(-1, 35));
    // Until a label is set, the caption reads as the class name.
    EXPECT_EQ(std::string(header->GetCaption().c_str()), "MvwxSliderPanelHeader");
    const int w = 300, h = 35;
    auto paint = [&] { return Paint([&](wxDC& dc, int w_, int h_) { header->Draw(dc, w_, h_); }, w, h); };
    header->SetLabel("Tools");
    const wxImage image = paint();
    EXPECT_EQ(MvwxPixel(image, 0, 0), kBannerBack);
    EXPECT_EQ(MvwxPixel(image, w - 1, h - 1), kBannerBack);
    const wxRect ink = MvInkBox(image, kBannerBack);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GE(ink.x, 10);
    EXPECT_LE(ink.x, 12);
    // The text box, not its ink, is centred: the ink lies inside it.
    wxMemoryDC dc;
    // A memory DC needs a bitmap selected before it can measure text; the bitmap's size does not
    // matter.
    wxBitmap bitmap(10, 10);
    dc.SelectObject(bitmap);
    dc.SetFont(MvwxMakeFont(header->GetFont(), 110, 12, 70, 90, 0, -1, wxString()));
    const int textHeight = dc.GetTextExtent("Tools").y;
    // The bitmap is declared after the DC and is destroyed first, so it must be deselected before
    // that happens.
    dc.SelectObject(wxNullBitmap);
    // A text height of 17, for example, gives (35 - 17) / 2 = 9. Measuring instead of hard-coding
    // lets the expectation follow the platform's font.
    const int top = (h - textHeight) / 2;
    EXPECT_GE(ink.y, top);
    EXPECT_LE(ink.GetBottom(), top + textHeight);
    // Compares the free rows above and below the ink. They may differ because "Tools" has no
    // descender, which leaves the bottom of its text box empty.
    EXPECT_LE(std::abs((ink.y - 0) - (h - 1 - ink.GetBottom())), 8);
}

TEST_F(MvwxBannerPanes, StripsReadTheirColoursAtEveryPaint)
{
    MvPictureFolder folder({});
    auto* header = new MvwxSliderPanelHeader(frame, 10335, wxSize(-1, 35));
    auto* footer = new MvwxSliderPanelFooter(frame, 10374, wxSize(-1, 20));
    EXPECT_EQ(footer->GetName(), "panel");
    auto headerImage = [&] { return Paint([&](wxDC& dc, int w, int h) { header->Draw(dc, w, h); }, 200, 35); };
    auto footerImage = [&] { return Paint([&](wxDC& dc, int w, int h) { footer->Draw(dc, w, h); }, 200, 20); };
    // Painting once with the default colours first matters: colours cached at construction or at
    // the first paint would make the checks after the strings change fail.
    EXPECT_EQ(MvwxPixel(footerImage(), 100, 10), kBannerBack);
    EXPECT_EQ(MvwxPixel(headerImage(), 199, 0), kBannerBack);
    // A colour string may hold three numbers or four; with 255 as the fourth, the footer shows the
    // plain 40, 50, 60.
    strings.Add({{"SliderHeaderBGColor", "10 20 30"}, {"SliderFooterBGColor", "40 50 60 255"},
        {"SliderHeaderFGColor", "250 0 0"}});
    EXPECT_EQ(MvwxPixel(footerImage(), 100, 10), wxColour(40, 50, 60));
    const wxImage image = headerImage();
    EXPECT_EQ(MvwxPixel(image, 199, 0), wxColour(10, 20, 30));
    // The search needs the new background colour, otherwise the whole strip would count as ink.
    const wxRect ink = MvInkBox(image, wxColour(10, 20, 30));
    bool red = false;
    for (int y = ink.y; y < ink.GetBottom(); ++y)
        for (int x = ink.x; x < ink.GetRight(); ++x)
            red |= MvNear(MvwxPixel(image, x, y), wxColour(250, 0, 0), 30);
    EXPECT_TRUE(red);
}

TEST_F(MvwxBannerPanes, HeaderPicturesFollowTheWidth)
{
    MvPictureFolder folder({"Rainbow.png"});
    auto* header = new MvwxSliderPanelHeader(frame, 10335, wxSize(-1, 35));
    header->SetLabel("");
    // The same header is painted at both widths, so the picture has to fit the width of each
    // paint, not an earlier one.
    for (int w : {120, 340}) {
        SCOPED_TRACE(w);
        const wxImage image = Paint([&](wxDC& dc, int w_, int h_) { header->Draw(dc, w_, h_); }, w, 35);
        // Both ends of the bottom row are covered while the row above it is still background in
        // the middle.
        EXPECT_NE(MvwxPixel(image, 0, 34), kBannerBack);
        EXPECT_NE(MvwxPixel(image, w - 1, 34), kBannerBack);
        EXPECT_EQ(MvwxPixel(image, w / 2, 33), kBannerBack);
    }
}

TEST_F(MvwxBannerPanes, SizeEventsGoOnToTheDefaultHandling)
{
    MvPictureFolder folder({});
    wxWindow* windows[] = {new MvwxBannerTopPane(frame, 1), new MvwxBannerBottomPane(frame, 2),
        new MvwxSliderPanelHeader(frame, 3, wxSize(100, 35)), new MvwxSliderPanelFooter(frame, 4, wxSize(100, 20))};
    for (wxWindow* window : windows) {
        SCOPED_TRACE(window->GetId());
        wxSizeEvent event(wxSize(120, 30), window->GetId());
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
        // A size handler that does not call Skip ends the processing there, which would keep
        // wxWidgets from doing its own work on the event, such as laying out a sizer.
        EXPECT_TRUE(event.GetSkipped());
    }
}

TEST_F(MvwxBannerPanes, BitmapPanelIsSquareAroundItsPicture)
{
    auto* panel = new MvwxBitmapPanel(frame, 10286);
    EXPECT_EQ(panel->GetSize(), wxSize(560, 560));
    // The minimum size keeps a sizer from shrinking the panel below its square.
    EXPECT_EQ(panel->GetMinSize(), wxSize(560, 560));
    // An assertion rather than an expectation, because the next lines dereference the pointer.
    ASSERT_NE(panel->mStaticBitmap, nullptr);
    EXPECT_EQ(panel->mStaticBitmap->GetParent(), panel);
    EXPECT_EQ(panel->mStaticBitmap->GetName(), "staticBitmap");
    EXPECT_EQ(panel->GetName(), "panel");
}

TEST_F(MvwxBannerPanes, ProgramPicturesLoadInTheirFormats)
{
    struct Case {
        const char* file;
        wxBitmapType type;
        wxSize size;  // -1: any
    };
    const Case cases[] = {
        {"quality_pane_bg.tif", wxBITMAP_TYPE_TIFF, {282, 16}},
        {"blue_info16x16.gif", wxBITMAP_TYPE_GIF, {16, 16}},
        {"Rainbow.png", wxBITMAP_TYPE_PNG, {-1, -1}},
        {"Banner.png", wxBITMAP_TYPE_PNG, {-1, -1}},
        {"BannerLeftPict.png", wxBITMAP_TYPE_PNG, {-1, 66}},
        {"shadowRight.png", wxBITMAP_TYPE_PNG, {10, -1}},
        {"Spectrum380-730.png", wxBITMAP_TYPE_PNG, {400, 135}},
        {"HelpBtn.png", wxBITMAP_TYPE_PNG, {24, 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        wxImage image;
        // Naming the type makes wxWidgets use that format's handler alone, so a file stored in
        // another format fails despite its extension. The handlers must be registered beforehand.
        ASSERT_TRUE(image.LoadFile((MvDorvikResourceFolder() / c.file).string(), c.type));
        if (c.size.x > 0) {
            EXPECT_EQ(image.GetWidth(), c.size.x);
        }
        if (c.size.y > 0) {
            EXPECT_EQ(image.GetHeight(), c.size.y);
        }
    }
    // The proof results' pane takes the size of its picture.
    wxImage background((MvDorvikResourceFolder() / "quality_pane_bg.tif").string(), wxBITMAP_TYPE_TIFF);
    auto* pane = new MvwxPATQualityPane(frame, wxID_ANY, wxBitmap(background), wxSize(282, 16));
    pane->SetState(100);
    // Checked after SetState, so changing the state must not resize the pane either.
    EXPECT_EQ(pane->GetSize(), wxSize(282, 16));
}

}  // namespace
