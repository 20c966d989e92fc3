// The splash window, the About window and the picture pane under the virtual X server.
#include "Projects/MvDorvik/Common/MvwxDorvikSplashDlg.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "../MvDorvikTestSupport.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvSystem/MvSystem.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

namespace {

constexpr int kPictureWidth = 520; // Splash.jpg of the resources
constexpr int kPictureHeight = 320;

// The bounding box of the pixels that differ from the background.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool near = false; // some pixel within 40 of the wanted colour in every channel
};

Ink FindInk(const wxImage& image, const wxColour& background, const wxColour& wanted)
{
    Ink ink;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const wxColour c = MvwxPixel(image, x, y);
            if (c == background)
                continue;
            ink.left = std::min(ink.left, x);
            ink.top = std::min(ink.top, y);
            ink.right = std::max(ink.right, x);
            ink.bottom = std::max(ink.bottom, y);
            ink.near = ink.near
                || (std::abs(c.Red() - wanted.Red()) < 40 && std::abs(c.Green() - wanted.Green()) < 40
                    && std::abs(c.Blue() - wanted.Blue()) < 40);
        }
    return ink;
}

wxPoint CentreOfMonitor0(const wxSize& size)
{
    const MvRect rect = GetMonitorMgr()->GetMonitorRect(0);
    return wxPoint((rect.left + rect.right - size.x) / 2, (rect.top + rect.bottom - size.y) / 2);
}

class SplashTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        MvwxDorvikSplashDlg::DestroyInstance();
        DestroyTopLevelWindows();
    }
    MvCurrentFolderScope folder{TestBinaryFolder()}; // Splash.jpg lies beside the tests
};

TEST_F(SplashTest, OneInstanceCentredAtEveryCallAndAgedFromItsConstruction)
{
    EXPECT_EQ(MvwxDorvikSplashDlg::GetAge(), 10000u);
    EXPECT_EQ(MvwxDorvikSplashDlg::GetExisting(), nullptr);
    MvwxDorvikSplashDlg* splash = MvwxDorvikSplashDlg::GetInstance();
    ASSERT_NE(splash, nullptr);
    EXPECT_LT(MvwxDorvikSplashDlg::GetAge(), 1000u);
    EXPECT_FALSE(splash->IsShown());
    EXPECT_EQ(splash->GetPosition(), CentreOfMonitor0(splash->GetSize()));

    splash->Move(3, 4);
    EXPECT_EQ(MvwxDorvikSplashDlg::GetInstance(), splash);
    EXPECT_EQ(splash->GetPosition(), CentreOfMonitor0(splash->GetSize()));

    // The picture sets the size: the pane is the picture, the window 5 pixels more around it.
    ASSERT_NE(splash->GetPane(), nullptr);
    EXPECT_EQ(splash->GetPane()->GetId(), MvDkSplashPicture);
    EXPECT_EQ(splash->GetPane()->GetMinSize(), wxSize(kPictureWidth, kPictureHeight));
    EXPECT_EQ(splash->GetClientSize(), wxSize(kPictureWidth + 10, kPictureHeight + 10));

    SleepMs(300);
    EXPECT_GE(MvwxDorvikSplashDlg::GetAge(), 300u);

    // A close hides it and keeps it; only destroying ends it.
    splash->Show();
    EXPECT_TRUE(splash->Close(false));
    EXPECT_FALSE(splash->IsShown());
    EXPECT_EQ(MvwxDorvikSplashDlg::GetExisting(), splash);
    MvwxDorvikSplashDlg::DestroyInstance();
    EXPECT_EQ(MvwxDorvikSplashDlg::GetExisting(), nullptr);
    EXPECT_EQ(MvwxDorvikSplashDlg::GetAge(), 10000u);
    MvwxWaitFor([] { return wxTopLevelWindows.empty(); });
    // A later call makes a fresh one.
    EXPECT_NE(MvwxDorvikSplashDlg::GetInstance(), nullptr);
    EXPECT_LT(MvwxDorvikSplashDlg::GetAge(), 1000u);
}

TEST_F(SplashTest, WithoutPictureThePaneKeepsNoPictureSize)
{
    MvTempFolder empty;
    MvCurrentFolderScope elsewhere(empty.Path());
    MvwxDorvikSplashDlg* splash = MvwxDorvikSplashDlg::GetInstance();
    ASSERT_NE(splash, nullptr);
    EXPECT_NE(splash->GetPane()->GetMinSize(), wxSize(kPictureWidth, kPictureHeight));
}

// The text, its colour and place, drawn into a bitmap; no picture, so only the text shows.
TEST_F(SplashTest, PaneDrawsTheVersionTextAboveTheBottom)
{
    struct Case {
        const char* name;
        std::string strings;
        const char* text;
        wxColour colour;
        wxColour background;
    };
    const Case cases[] = {
        {"no string files", "", "AppName AppVersion, build 44447,  AppCopyright", *wxBLACK, *wxWHITE},
        {"white text",
            StringEntry("AppName", "X") + StringEntry("AppVersion", "1.2") + StringEntry("AppCopyright", "C")
                + StringEntry("SplashTextColor", "255 255 255"),
            "X 1.2, build 44447,  C", *wxWHITE, wxColour(90, 90, 90)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvStringsScope strings(c.strings);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "pane");
        auto* pane = new MvwxDorvikBitMapPane(frame, MvDkSplashPicture, wxBitmap(), 0);
        EXPECT_EQ(std::string(pane->GetText().c_str()), c.text);

        const wxImage image = MvwxDrawToImage(300, 400, [&](wxDC& dc) { pane->Draw(dc, wxSize(300, 400)); },
            c.background);
        const Ink ink = FindInk(image, c.background, c.colour);
        // The text's top-left corner is (10, 378); glyphs start a pixel or two inside it.
        EXPECT_GE(ink.left, 10);
        EXPECT_LE(ink.left, 14);
        EXPECT_GE(ink.top, 378);
        EXPECT_LE(ink.top, 384);
        EXPECT_LT(ink.bottom, 400);
        EXPECT_TRUE(ink.near);

        // 80 % of the pane's font, rounded as (size * 80 + 50) / 100.
        wxBitmap bitmap(300, 400);
        wxMemoryDC dc(bitmap);
        pane->Draw(dc, wxSize(300, 400));
        EXPECT_EQ(dc.GetFont().GetPointSize(), (pane->GetFont().GetPointSize() * 80 + 50) / 100);
        dc.SelectObject(wxNullBitmap);
        frame->Destroy();
        MvwxWaitFor([] { return wxTopLevelWindows.empty(); });
    }
}

TEST_F(SplashTest, AClickAsksTheLibraryToCloseTheWindowOfItsCommId)
{
    MvStandInScope standIn;
    StandIn().UsePreset(kQuorvexPresetCloseEcho);
    standIn.Start();
    MvwxDorvikSplashDlg* splash = MvwxDorvikSplashDlg::GetInstance();
    ASSERT_NE(splash, nullptr);
    auto click = [&] {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(splash->GetPane());
        splash->GetPane()->GetEventHandler()->ProcessEvent(down);
    };
    click(); // no comm id yet: nothing
    EXPECT_TRUE(SentToApp({1101}).empty());

    splash->SetCommId(57);
    EXPECT_EQ(splash->CommId, 57u);
    EXPECT_EQ(splash->GetPane()->GetCommId(), 57u);
    click();
    const std::vector<MvSentMessage> sent = SentToApp({1101});
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, 57u);
    // The library's answer closes the window; the instance is gone with it.
    EXPECT_TRUE(MvwxWaitFor([] { return MvwxDorvikSplashDlg::GetExisting() == nullptr; }));
}

TEST_F(SplashTest, AboutWindowShowsThePictureWithItsCommId)
{
    auto* about = new MvwxDorvikAboutDlg(nullptr, 77);
    EXPECT_EQ(about->CommId, 77u);
    EXPECT_TRUE(about->GetTitle().empty());
    auto* pane = dynamic_cast<MvwxDorvikBitMapPane*>(about->FindWindow(MvDkSplashPicture));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetCommId(), 77u);
    EXPECT_EQ(pane->GetMinSize(), wxSize(kPictureWidth, kPictureHeight));
    EXPECT_TRUE(about->HasFlag(wxCAPTION));
    about->Destroy();
}

} // namespace
