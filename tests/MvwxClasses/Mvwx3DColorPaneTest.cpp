// The 3D colour pane on the toolkit's GL canvas under the virtual X server, with Mesa's
// software renderer.
#include "MvwxClasses/Mvwx3DColorPane.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "MvwxClasses/GLLegacyHelper.h"
#include "MvwxClasses/MvMessageIds.h"
#include "MvwxGLRecorder.h"
#include "MvwxTestSupport.h"

namespace {
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "3D", wxDefaultPosition, wxSize(240, 200));
        pane = Mvwx3DColorPane::Create(frame, wxID_ANY, wxSize(200, 160), 777);
    }
    void TearDown() override { frame->Destroy(); MvwxPump(50); }
    void ShowAndWait()
    {
        frame->Show();
        ASSERT_TRUE(MvwxWaitFor([&] { return pane->GetBackEnd() != nullptr; }));
    }
    void Send(int32_t id, uint64_t param, const std::string& text = {})
    {
        pane->HandleMessage(MvAppMessage(id, 777, param, MvString(text.c_str()), 0));
    }
    wxFrame* frame = nullptr;
    Mvwx3DColorPane* pane = nullptr;
};

bool Near(const wxColour& c, int r, int g, int b, int tolerance = 3)
{
    return std::abs(c.Red() - r) <= tolerance && std::abs(c.Green() - g) <= tolerance &&
           std::abs(c.Blue() - b) <= tolerance;
}
}  // namespace

TEST_F(PaneTest, PendingStateReachesTheBackEndAtTheFirstPaint)
{
    EXPECT_EQ(pane->CommId, 777u);
    pane->SetMaxPointSize(10);
    pane->SetPointSize(4);
    pane->SetZoomPercent(20);
    Send(MvColorSetData, 0, MvwxPointHex({{255, 0, 0, 0.5f, 0.5f, 0.5f}, {0, 0, 255, 0.9f, 0.9f, 0.9f}}));
    Send(MvColor3DHide, 0, "1");
    EXPECT_EQ(pane->GetBackEnd(), nullptr);
    EXPECT_EQ(pane->GetPointSize(), 4.0f);
    EXPECT_EQ(pane->GetZoomPercent(), 20.0f);
    ShowAndWait();
    GLHelper* h = pane->GetBackEnd();
    ASSERT_NE(dynamic_cast<GLLegacyHelper*>(h), nullptr);
    EXPECT_EQ(h->GetPointCount(), 2);
    EXPECT_TRUE(h->IsHidden(1));
    EXPECT_EQ(pane->GetPointSize(), 4.0f);
    EXPECT_NEAR(pane->GetZoomPercent(), 20.0f, 1e-4);
    EXPECT_EQ(pane->CommId, 777u);
}

TEST_F(PaneTest, KnownCloudIsDrawnAndPicked)
{
    ShowAndWait();
    pane->SetMaxPointSize(10);
    Send(MvColorSetData, 0, MvwxPointHex({{255, 0, 0, 0.5f, 0.5f, 0.5f}}));
    pane->SetPointSize(10);
    Send(MvView3DColorMode, 2);  // colours without lighting
    Send(MvView3DToggleOption, kGLFlagGrid);
    const wxImage frameImage = pane->CaptureFrame();
    ASSERT_TRUE(frameImage.IsOk());
    MvwxSaveArtefact(frameImage, "Mvwx3DColorPane-cloud.png");
    const int w = frameImage.GetWidth(), hgt = frameImage.GetHeight();
    // The background grey 192 in the corner, the point's colour where the centre of the
    // cube projects: the middle of the viewport.
    EXPECT_TRUE(Near(MvwxPixel(frameImage, 1, 1), 192, 192, 192));
    EXPECT_TRUE(Near(MvwxPixel(frameImage, w / 2, hgt / 2), 255, 0, 0))
        << MvwxPixel(frameImage, w / 2, hgt / 2).GetAsString().ToStdString();

    // The index-colour pick finds the point at the centre, nothing on the background.
    GLHelper* h = pane->GetBackEnd();
    EXPECT_EQ(h->PickByColour(w / 2, hgt / 2), 0);
    EXPECT_EQ(h->PickByColour(2, 2), -1);

    // A hidden point is neither drawn nor picked.
    Send(MvColor3DHide, 0, "0");
    const wxImage hidden = pane->CaptureFrame();
    EXPECT_FALSE(Near(MvwxPixel(hidden, w / 2, hgt / 2), 255, 0, 0));
    EXPECT_EQ(h->PickByColour(w / 2, hgt / 2), -1);
}
