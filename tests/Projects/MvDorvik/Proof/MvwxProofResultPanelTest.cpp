// The pass mark of the proof results: the letter size fitted to the panel, and what each
// proof type and state paints, read at fixed pixels of a memory device context.
#include "Projects/MvDorvik/Proof/MvwxProofResultPanel.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "MvwxTestSupport.h"

namespace {

// Pixels of the program's pictures (16 x 16, white where transparent): a pixel of the
// tick of "ok.tif" and one of the cross of "notok.tif".
constexpr int kTickX = 2, kTickY = 8;
const wxColour kTick(40, 160, 40);
constexpr int kCrossX = 3, kCrossY = 3;
const wxColour kCross(210, 30, 30);

class ProofResultPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFrame = new wxFrame(nullptr, wxID_ANY, "Panels", wxPoint(20, 20), wxSize(200, 200));
        mFrame->Show();
    }
    void TearDown() override
    {
        mFrame->Destroy();
        MvwxPump(20);
    }
    MvwxProofResultPanel* Make(int side, const char* ok = "ok.tif", const char* notOk = "notok.tif")
    {
        auto* panel = new MvwxProofResultPanel(mFrame, wxID_ANY, wxSize(side, side));
        panel->LoadImages(ok, notOk);
        return panel;
    }
    wxFrame* mFrame = nullptr;
};

// The panel painted over white.
wxImage Paint(const MvwxProofResultPanel& panel)
{
    const wxSize size = panel.GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        panel.Draw(dc);
    }
    return bitmap.ConvertToImage();
}

wxColour At(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

bool AllWhite(const wxImage& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (At(image, x, y) != *wxWHITE)
                return false;
    return true;
}

// The most saturated pixel of the text: the one with the least red, where the glyph
// covers the pixel wholly.
wxColour TextColour(const wxImage& image)
{
    wxColour best = *wxWHITE;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (At(image, x, y).Red() < best.Red())
                best = At(image, x, y);
    return best;
}

TEST_F(ProofResultPanel, PicturesOfTheIsoMethods)
{
    struct Case {
        int type, state;
        const char* shows; // "ok", "notok" or "nothing"
    };
    const Case cases[] = {
        {1, 1, "ok"},
        {3, 1, "ok"},
        {1, 0, "notok"},
        {3, 0, "notok"},
        {1, 2, "ok"},
        // Not yet evaluated: no mark, so nothing passes before a result.
        {1, -1, "nothing"},
        {3, -1, "nothing"},
        // Ungraded in a PSD method: the not-OK mark.
        {6, -1, "notok"},
        {7, 5, "notok"},
    };
    MvwxProofResultPanel* panel = Make(16);
    ASSERT_TRUE(panel->GetOkBitmap().IsOk());
    ASSERT_TRUE(panel->GetNotOkBitmap().IsOk());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.state));
        panel->SetProofType(c.type);
        panel->SetState(c.state);
        const wxImage image = Paint(*panel);
        const std::string shows = c.shows;
        if (shows == "nothing") {
            EXPECT_TRUE(AllWhite(image));
            continue;
        }
        EXPECT_EQ(At(image, kTickX, kTickY), shows == "ok" ? kTick : *wxWHITE);
        EXPECT_EQ(At(image, kCrossX, kCrossY), shows == "notok" ? kCross : *wxWHITE);
        EXPECT_EQ(At(image, 0, 0), *wxWHITE) << "white is masked";
    }
}

TEST_F(ProofResultPanel, LettersAndNoValueInTheirGreens)
{
    struct Case {
        int type, state;
        wxColour colour;
    };
    const Case cases[] = {
        {6, 0, wxColour(0, 128, 0)},
        {7, 1, wxColour(0, 160, 0)},
        {6, 2, wxColour(0, 192, 0)},
        {1, -2, wxColour(0, 160, 0)},
        {7, -2, wxColour(0, 160, 0)},
    };
    MvwxProofResultPanel* panel = Make(32);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.state));
        panel->SetProofType(c.type);
        panel->SetState(c.state);
        const wxImage image = Paint(*panel);
        EXPECT_EQ(TextColour(image), c.colour);
        // Centred: the corners stay white.
        EXPECT_EQ(At(image, 0, 0), *wxWHITE);
        EXPECT_EQ(At(image, 31, 31), *wxWHITE);
    }
}

TEST_F(ProofResultPanel, UnreadablePicturesDrawNothing)
{
    MvwxProofResultPanel* panel = Make(16, "missing.tif", "notok.tif");
    EXPECT_FALSE(panel->GetOkBitmap().IsOk());
    for (int state : {0, 1}) {
        panel->SetState(state);
        EXPECT_TRUE(AllWhite(Paint(*panel))) << state;
    }
}

// The size is the first from 10 at which a letter no longer fits, checked against the
// text extents measured here.
TEST_F(ProofResultPanel, LetterSizeFitsTheClientArea)
{
    auto fits = [](wxWindow* window, int size) {
        wxClientDC dc(window);
        wxFont font = window->GetFont();
        font.SetPointSize(size);
        dc.SetFont(font);
        const wxSize client = window->GetClientSize();
        for (const char* letter : {"A", "B", "C"}) {
            const wxSize extent = dc.GetTextExtent(letter);
            if (extent.x >= client.x || extent.y >= client.y)
                return false;
        }
        return true;
    };
    for (int side : {4, 16, 32, 40, 1000}) {
        SCOPED_TRACE(side);
        MvwxProofResultPanel* panel = Make(side);
        const int size = panel->GetLetterSize();
        EXPECT_EQ(panel->GetLetterScale(), 120);
        ASSERT_GE(size, 10);
        ASSERT_LE(size, 48);
        if (size < 48) {
            EXPECT_FALSE(fits(panel, size));
        }
        if (size > 10) {
            EXPECT_TRUE(fits(panel, size - 1));
        }
        if (side == 4) {
            EXPECT_EQ(size, 10);
        }
        if (side == 1000) {
            EXPECT_EQ(size, 48);
        }
        panel->Destroy();
    }
    // A resize fits again.
    MvwxProofResultPanel* panel = Make(4);
    panel->SetSize(1000, 1000);
    EXPECT_EQ(panel->GetLetterSize(), 48);
}

} // namespace
