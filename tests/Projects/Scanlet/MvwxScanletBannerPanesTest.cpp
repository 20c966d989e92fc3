// The measuring program's banners drawn into memory: with and without their pictures,
// with and without the label, and colours from the string database.
#include "MvwxScanletBannerPanes.h"

#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "MvDorvikTestSupport.h"
#include "MvwxTestSupport.h"

namespace {

const wxColour kBack(0, 43, 71); // the default background of both banners

// Pictures of the test's own in a folder that is current while the scope lives.
class BannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Banners", wxPoint(10, 10), wxSize(1100, 200));
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    }
    void TearDown() override { MvwxDestroyAndWait(frame); }
    void WritePicture(const std::string& name, int width, int height, const wxColour& colour)
    {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
        ASSERT_TRUE(image.SaveFile(folder.File(name), wxBITMAP_TYPE_PNG));
    }
    wxImage DrawTop(int width)
    {
        MvCurrentFolderScope here(folder.Path());
        auto* pane = new MvwxBannerTopPane(frame);
        pane->SetSize(width, MvwxBannerTopPane::kHeight);
        const wxImage image = MvwxDrawToImage(width, MvwxBannerTopPane::kHeight, [pane](wxDC& dc) { pane->Draw(dc); });
        strip = pane->GetScaledStrip().IsOk() ? pane->GetScaledStrip().GetSize() : wxSize();
        pane->Destroy();
        return image;
    }
    // True when a row band holds a pixel other than the background: text was drawn.
    static bool HasInk(const wxImage& image, int x0, int x1, int y0, int y1, const wxColour& back)
    {
        for (int y = std::max(0, y0); y < std::min(image.GetHeight(), y1); ++y)
            for (int x = x0; x < std::min(image.GetWidth(), x1); ++x)
                if (MvwxPixel(image, x, y) != back)
                    return true;
        return false;
    }

    wxFrame* frame = nullptr;
    MvTempFolder folder;
    wxSize strip;
};

TEST_F(BannerTest, TopBannerWithoutPicturesShowsTheNameByTheLabelSetting)
{
    struct Case {
        const char* setting; // nullptr: the key is missing
        bool label;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"false", false}, Case{"0", false}, Case{"TRUE", true}}) {
        SCOPED_TRACE(c.setting ? c.setting : "missing");
        MvStringsScope strings(c.setting ? StringEntry("TopBannerDrawLabel", c.setting) : std::string());
        const wxImage image = DrawTop(600);
        EXPECT_EQ(MvwxPixel(image, 2, 2), kBack);
        EXPECT_EQ(MvwxPixel(image, 598, 63), kBack);
        EXPECT_EQ(strip, wxSize());
        // The name stands at x 20 on the line 66 - 10, its text above it.
        EXPECT_EQ(HasInk(image, 20, 200, 30, 56, kBack), c.label);
        EXPECT_FALSE(HasInk(image, 0, 600, 57, 66, kBack));
        EXPECT_FALSE(HasInk(image, 0, 18, 0, 66, kBack));
    }
}

TEST_F(BannerTest, TopBannerStripRunsFromTwentyToTheBannerPicture)
{
    const wxColour red(255, 0, 0);
    const wxColour green(0, 200, 0);
    WritePicture("Rainbow.png", 50, 1, red);
    WritePicture("Banner.png", 200, 40, green);
    MvStringsScope strings(StringEntry("TopBannerDrawLabel", "false"));
    const wxImage image = DrawTop(1000);
    // 1000 - 200 - 40 pixels wide, 1 high, on the banner's base line 40 - 1 + 5.
    EXPECT_EQ(strip, wxSize(760, 1));
    EXPECT_EQ(MvwxPixel(image, 19, 44), kBack);
    EXPECT_EQ(MvwxPixel(image, 20, 44), red);
    EXPECT_EQ(MvwxPixel(image, 779, 44), red);
    EXPECT_EQ(MvwxPixel(image, 780, 44), kBack);
    EXPECT_EQ(MvwxPixel(image, 400, 43), kBack);
    // The banner picture at (1000 - 200 - 10, 4).
    EXPECT_EQ(MvwxPixel(image, 790, 4), green);
    EXPECT_EQ(MvwxPixel(image, 989, 43), green);
    EXPECT_EQ(MvwxPixel(image, 789, 4), kBack);
    EXPECT_EQ(MvwxPixel(image, 990, 4), kBack);
}

// Without a banner picture the left picture gives the base line: the strip runs from 20
// to w - 20 just below it, and the name stands on the pane's bottom less the strip.
TEST_F(BannerTest, TopBannerLeftPictureSetsTheBaseLineWithoutABanner)
{
    const wxColour blue(0, 0, 255);
    const wxColour red(255, 0, 0);
    WritePicture("BannerLeftPict.png", 100, 30, blue);
    WritePicture("Rainbow.png", 50, 1, red);
    for (const char* label : {"false", "true"}) {
        SCOPED_TRACE(label);
        MvStringsScope strings(StringEntry("TopBannerDrawLabel", label));
        const wxImage image = DrawTop(600);
        // The picture at (0, 0), unscaled.
        EXPECT_EQ(MvwxPixel(image, 0, 0), blue);
        EXPECT_EQ(MvwxPixel(image, 99, 29), blue);
        EXPECT_EQ(MvwxPixel(image, 100, 0), kBack);
        EXPECT_EQ(MvwxPixel(image, 0, 30), kBack);
        // 600 - 40 wide on the line 30 - 1 + 5.
        EXPECT_EQ(strip, wxSize(560, 1));
        EXPECT_EQ(MvwxPixel(image, 19, 34), kBack);
        EXPECT_EQ(MvwxPixel(image, 20, 34), red);
        EXPECT_EQ(MvwxPixel(image, 579, 34), red);
        EXPECT_EQ(MvwxPixel(image, 580, 34), kBack);
        EXPECT_EQ(MvwxPixel(image, 300, 33), kBack);
        EXPECT_EQ(MvwxPixel(image, 300, 35), kBack);
        // The name ends on 66 - (1 + 1): the strip's height and one.
        EXPECT_EQ(HasInk(image, 20, 300, 40, 64, kBack), std::string(label) == "true");
        EXPECT_FALSE(HasInk(image, 0, 600, 64, 66, kBack));
    }
}

TEST_F(BannerTest, ColoursComeFromTheStringsOrTheirDefaults)
{
    {
        MvStringsScope strings(StringEntry("TopBannerBackColor", "10 20 30") + StringEntry("TopBannerDrawLabel", "0"));
        EXPECT_EQ(MvwxPixel(DrawTop(300), 5, 5), wxColour(10, 20, 30));
    }
    {
        // Not numbers: the default.
        MvStringsScope strings(StringEntry("TopBannerBackColor", "dark blue") + StringEntry("TopBannerDrawLabel", "0"));
        EXPECT_EQ(MvwxPixel(DrawTop(300), 5, 5), kBack);
    }
    // The bottom banner: its colours and the application info line at (20, h - 18).
    MvStringsScope strings(StringEntry("BottomBannerBackColor", "200 200 200") + StringEntry("AppVersion", "4.1"));
    EXPECT_EQ(std::string(GetAppInfoText().c_str()), "Scanlet v4.1");
    auto* bottom = new MvwxBannerBottomPane(frame);
    bottom->SetSize(500, MvwxBannerBottomPane::kHeight);
    EXPECT_EQ(bottom->GetId(), 10005);
    const wxImage image = MvwxDrawToImage(500, MvwxBannerBottomPane::kHeight, [bottom](wxDC& dc) { bottom->Draw(dc); });
    const wxColour back(200, 200, 200);
    EXPECT_EQ(MvwxPixel(image, 2, 2), back);
    EXPECT_TRUE(HasInk(image, 20, 200, 4, 22, back));
    EXPECT_FALSE(HasInk(image, 0, 19, 0, 22, back));
    bottom->Destroy();
}

} // namespace
