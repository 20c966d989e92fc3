// The quality panes: size taken from the picture, the bar rule painted into a memory DC,
// and the setters.
#include "MvwxClasses/Views/MvwxQualityPane.h"

#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "MvwxTestSupport.h"

namespace {

const wxColour kGreen(110, 170, 36);
const wxColour kRed(255, 0, 0);
// Differs from both fills, from the black outline and from white, so one pixel tells the picture
// from the bar.
const wxColour kPictureColour(200, 210, 220);

wxBitmap Picture(int w, int h)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), kPictureColour.Red(), kPictureColour.Green(), kPictureColour.Blue());
    return wxBitmap(image);
}

class MvwxQualityPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "quality", wxDefaultPosition, wxSize(400, 100));
        // The frame has to be visible for its panes to get real paint events, which the last test
        // waits for.
        frame->Show();
    }
    void TearDown() override
    {
        frame->Destroy();
        // Destroy only queues a top-level window for deletion. Waiting until the queue is empty
        // keeps this test's panes out of the next one.
        MvwxWaitFor([] { return wxPendingDelete.IsEmpty(); });
    }
    // Calls Draw directly with the given size, so the result depends on neither a paint event nor
    // the current size of the pane.
    wxImage Paint(const MvwxDATQualityPane& pane, int w, int h)
    {
        return MvwxDrawToImage(w, h, [&](wxDC& dc) { pane.Draw(dc, w, h); });
    }
    wxFrame* frame = nullptr;
};

TEST_F(MvwxQualityPaneTest, PaneTakesThePictureSizeOrKeepsItsOwn)
{
    auto* fromPicture = new MvwxDATQualityPane(frame, wxID_ANY, Picture(282, 16));
    EXPECT_EQ(fromPicture->GetSize(), wxSize(282, 16));
    EXPECT_TRUE(fromPicture->GetPicture().IsOk());
    // The default name wxWidgets gives to a wxPanel.
    EXPECT_EQ(fromPicture->GetName(), "panel");

    // A size passed in also becomes the minimum size.
    auto* fixed = new MvwxPATQualityPane(frame, wxID_ANY, Picture(282, 16), wxSize(282, 16));
    EXPECT_EQ(fixed->GetSize(), wxSize(282, 16));
    EXPECT_EQ(fixed->GetMinSize(), wxSize(282, 16));

    // An invalid bitmap is accepted, and the pane starts with value 0, state -1 and percentage
    // mode off.
    auto* without = new MvwxPATQualityPane(frame, wxID_ANY, wxNullBitmap, wxSize(150, 12));
    EXPECT_EQ(without->GetSize(), wxSize(150, 12));
    EXPECT_FALSE(without->GetPicture().IsOk());
    EXPECT_EQ(without->GetValue(), 0);
    EXPECT_EQ(without->GetState(), -1);
    EXPECT_FALSE(without->IsPercentageMode());
}

TEST_F(MvwxQualityPaneTest, BarFollowsValueStateAndPercentageMode)
{
    // The bar is a rectangle at (1, 4) of height h - 8 with a black outline; the fill
    // covers its inside. 282 x 16: inner width 280, 40 % of it 112.
    struct Case {
        int value;
        int state;
        bool percentage;
        int barWidth;  // 0: no bar
        wxColour fill;
    };
    // Percentage mode scales the width, 280 x 40 / 100 = 112, and stays green in state 1.
    // Otherwise any positive value, even 5, fills all 280, red in state 1 and green in 0 or -1.
    // Zero and negative values draw no bar in either mode.
    const Case cases[] = {
        {40, -1, true, 112, kGreen},
        {40, 1, true, 112, kGreen},  // the state colours only the full bar
        {100, 1, false, 280, kRed},
        {100, 0, false, 280, kGreen},
        {5, -1, false, 280, kGreen},
        {0, 1, false, 0, kGreen},
        {-3, 1, true, 0, kGreen},
    };
    // One pane serves all cases, so each case sets all three properties and inherits nothing from
    // the one before.
    auto* pane = new MvwxPATQualityPane(frame, wxID_ANY, Picture(282, 16), wxSize(282, 16));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " state " << c.state << " percent " << c.percentage);
        pane->SetValue(c.value);
        pane->SetState(c.state);
        pane->SetPercentageMode(c.percentage);
        const wxImage image = Paint(*pane, 282, 16);
        // The bar covers rows 4 to 11, so column 0 and rows 2 and 13 must still show the picture.
        EXPECT_EQ(MvwxPixel(image, 0, 8), kPictureColour);
        EXPECT_EQ(MvwxPixel(image, 1, 2), kPictureColour);
        EXPECT_EQ(MvwxPixel(image, 1, 13), kPictureColour);
        if (c.barWidth == 0) {
            EXPECT_EQ(MvwxPixel(image, 1, 8), kPictureColour);
            EXPECT_EQ(MvwxPixel(image, 100, 8), kPictureColour);
            continue;
        }
        EXPECT_EQ(MvwxPixel(image, 1, 8), *wxBLACK);
        EXPECT_EQ(MvwxPixel(image, 2, 4), *wxBLACK);
        EXPECT_EQ(MvwxPixel(image, 2, 11), *wxBLACK);
        EXPECT_EQ(MvwxPixel(image, 2, 8), c.fill);
        // A bar 112 wide from x 1 has its outline in columns 1 and 112 and its fill from 2 to 111.
        // The full bar ends at column 280, which leaves 281 to the picture.
        EXPECT_EQ(MvwxPixel(image, c.barWidth - 1, 8), c.fill);
        EXPECT_EQ(MvwxPixel(image, c.barWidth, 8), *wxBLACK);
        if (c.barWidth + 1 < 282) {
            EXPECT_EQ(MvwxPixel(image, c.barWidth + 1, 8), kPictureColour);
        }
    }
}

TEST_F(MvwxQualityPaneTest, PaneWithoutPictureDrawsOnlyItsBar)
{
    auto* pane = new MvwxPATQualityPane(frame, wxID_ANY, wxNullBitmap, wxSize(100, 20));
    // The state alone draws nothing while the value is 0, so the image stays one colour.
    pane->SetState(100);
    wxImage image = Paint(*pane, 100, 20);
    EXPECT_TRUE(MvwxIsOneColour(image));
    pane->SetValue(50);
    pane->SetPercentageMode(true);
    image = Paint(*pane, 100, 20);
    EXPECT_EQ(MvwxPixel(image, 10, 10), kGreen);
    EXPECT_EQ(MvwxPixel(image, 49, 10), *wxBLACK);  // (100 - 2) x 50 / 100 = 49 wide from x 1
    EXPECT_EQ(MvwxPixel(image, 60, 10), *wxWHITE);
}

TEST_F(MvwxQualityPaneTest, PaintKeepsThePaneOnItsPicture)
{
    auto* pane = new MvwxPATQualityPane(frame, wxID_ANY, Picture(282, 16), wxSize(282, 16));
    pane->SetState(100);
    pane->SetSize(300, 30);
    pane->Refresh();
    // The paint that Refresh asks for runs while waiting and sets the pane back to the picture's
    // size. If that does not happen in time, the check below fails.
    MvwxWaitFor([&] { return pane->GetSize() == wxSize(282, 16); }, 2000);
    EXPECT_EQ(pane->GetSize(), wxSize(282, 16));
}

}  // namespace
