// Fonts, colours from strings, sizer walks, freezing, monitor and display geometry and
// the guarded yield under the virtual X server.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "MvSystem/MvMonitorMgr.h"
#include "MvwxClasses/MvwxBase.h"
#include "MvwxTestSupport.h"

namespace {

// Checks the shared window helpers through their visible effect on real wx objects. Fonts and
// colours are compared as computed values; sizer walks, freezing and geometry use a small frame of
// buttons built by a fixture; the yield guard is tested from a call queued to run inside a yield.
// Many cases pass a null window or sizer, an unknown id or an out-of-range monitor, which the
// helpers must accept without any effect.
TEST(MvwxFonts, MakeFontFillsAndScales)
{
    const wxFont none;
    const wxFont plain = MvwxMakeFont(none, 0, -1, -1, -1, -1, -1, wxString());
    EXPECT_EQ(plain.GetPointSize(), 10);
    EXPECT_EQ(plain.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(plain.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_FALSE(plain.GetUnderlined());
    struct Case {
        int scale, size, expected;
    } cases[] = {{150, 9, 14}, {100, 9, 9}, {0, 9, 9}, {-20, 9, 9}, {50, 9, 5}, {200, 0, 20}};
    // Halves round up: 150 percent of 9 is 13.5 and gives 14, 50 percent is 4.5 and gives 5. A
    // scale of zero or less leaves the size as it is. Size 0 without a base font becomes 10 before
    // scaling, hence 20 at 200 percent.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.size);
        EXPECT_EQ(MvwxMakeFont(none, c.scale, c.size, -1, -1, -1, -1, wxString()).GetPointSize(), c.expected);
    }
    const wxFont base(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, true);
    // A size, style or weight of 0 keeps the base font's value. Underline needs -1 for that,
    // because 0 switches it off, as the next font shows.
    const wxFont kept = MvwxMakeFont(base, 100, 0, 0, 0, 0, -1, wxString());
    EXPECT_EQ(kept.GetPointSize(), 12);
    EXPECT_EQ(kept.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(kept.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(kept.GetUnderlined());
    const wxFont changed = MvwxMakeFont(base, 100, 8, 0, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, 0, wxString());
    EXPECT_EQ(changed.GetPointSize(), 8);
    EXPECT_EQ(changed.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_FALSE(changed.GetUnderlined());

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Fonts");
    auto* label = new wxStaticText(frame, wxID_ANY, "Text");
    MvwxSetWindowFont(label, 150, 10, -1, -1, -1, 1, wxString());
    EXPECT_EQ(label->GetFont().GetPointSize(), 15);
    EXPECT_TRUE(label->GetFont().GetUnderlined());
    MvwxSetFixedFont(label, 9);
    EXPECT_EQ(label->GetFont().GetPointSize(), 9);
    EXPECT_TRUE(label->GetFont().IsFixedWidth());
    MvwxSetWindowFont(nullptr, 100, 9, -1, -1, -1, -1, wxString());
    EXPECT_EQ(MvwxGetLabelExtent(nullptr), wxSize(-1, -1));
    // The width is the larger of the text's and the control's: at 5 pixels the text decides, at
    // 500 the control does.
    label->SetSize(5, 20);
    const wxSize extent = MvwxGetLabelExtent(label);
    EXPECT_EQ(extent, label->GetTextExtent("Text"));
    label->SetSize(500, 20);
    EXPECT_EQ(MvwxGetLabelExtent(label).x, 500);
    frame->Destroy();
}

// Numbers replace the parts of a starting colour of 255 255 255 with alpha 0, so "1 2" changes
// only red and green. Three numbers make the colour opaque and a fourth sets the alpha. A number
// above 255 keeps its low byte: 300 - 256 = 44.
TEST(MvwxColours, FromStringsOrTheirDefault)
{
    struct Case {
        const char* text;
        wxColour expected;
    } cases[] = {
        {"10 20 30", wxColour(10, 20, 30, 255)},
        {"10 20 30 40", wxColour(10, 20, 30, 40)},
        {"300 20 30", wxColour(44, 20, 30, 255)},
        {"1 2", wxColour(1, 2, 255, 0)},
        {"none", wxColour(255, 255, 255, 0)},
        {"", wxColour(255, 255, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const wxColour colour = MvwxColourFromStrings("NoSuchColourKey", c.text);
        EXPECT_EQ(colour, c.expected);
        EXPECT_EQ(colour.Alpha(), c.expected.Alpha());
    }
}

// The third button sits in a nested sizer, so a walk over direct items alone would miss it, and
// the spacer is an item without a window that a walk has to pass over. The frame owns the windows,
// and the panel owns the sizers; the pointers here only refer to them.
class Windows : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, 900, "Layout", wxPoint(40, 50), wxSize(300, 200));
        panel = new wxPanel(frame, 100);
        one = new wxButton(panel, 101, "One");
        two = new wxButton(panel, 102, "Two");
        three = new wxButton(panel, 103, "Three");
        auto* inner = new wxBoxSizer(wxVERTICAL);
        inner->Add(three);
        sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(one);
        sizer->AddSpacer(10);
        sizer->Add(two);
        sizer->Add(inner);
        panel->SetSizer(sizer);
    }
    void TearDown() override
    {
        frame->Destroy();
        // Destroying a frame is deferred, so events are pumped to let it go before the next test
        // builds its own.
        MvwxPump(20);
    }
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    wxButton *one = nullptr, *two = nullptr, *three = nullptr;
    wxBoxSizer* sizer = nullptr;
};

TEST_F(Windows, SizerWalksReachNestedWindows)
{
    MvwxEnableSizer(sizer, false);
    EXPECT_FALSE(one->IsEnabled());
    EXPECT_FALSE(two->IsEnabled());
    EXPECT_FALSE(three->IsEnabled());
    MvwxEnableSizer(sizer, true);
    EXPECT_TRUE(three->IsEnabled());
    MvwxSetSizerBackgroundColour(sizer, wxColour(1, 2, 3));
    MvwxSetSizerForegroundColour(sizer, wxColour(4, 5, 6));
    EXPECT_EQ(three->GetBackgroundColour(), wxColour(1, 2, 3));
    EXPECT_EQ(one->GetForegroundColour(), wxColour(4, 5, 6));
    MvwxEnableSizer(nullptr, false);
}

TEST_F(Windows, FreezeHelperFreezesForItsScope)
{
    MvArray<int32_t> ids;
    ids.Append(101);
    ids.Append(103);
    ids.Append(900); // the frame: top-level windows stay as they are
    ids.Append(555); // none
    {
        // Ids are looked up below the frame. Button 102 is not in the list and stays live, and 555
        // matches no window and is skipped.
        MvwxFreezeHelper helper(frame, ids, true);
        EXPECT_TRUE(one->IsFrozen());
        EXPECT_TRUE(three->IsFrozen());
        EXPECT_FALSE(two->IsFrozen());
        EXPECT_FALSE(frame->IsFrozen());
        helper.Refreeze(); // no second freeze: one thaw ends it
    }
    EXPECT_FALSE(one->IsFrozen());
    EXPECT_FALSE(three->IsFrozen());
    {
        MvwxFreezeHelper helper(panel, true);
        EXPECT_TRUE(panel->IsFrozen());
        // Freeze(false) thaws early and Refreeze restores the freeze within the same scope; the
        // destructor then has one freeze left to undo.
        helper.Freeze(false);
        EXPECT_FALSE(panel->IsFrozen());
        helper.Refreeze();
        EXPECT_TRUE(panel->IsFrozen());
    }
    EXPECT_FALSE(panel->IsFrozen());
    {
        // A helper created with false has no freeze to restore, so Refreeze must leave the panel
        // alone.
        MvwxFreezeHelper idle(panel, false);
        idle.Refreeze();
        EXPECT_FALSE(panel->IsFrozen());
    }
    MvwxFreezeHelper none(nullptr, true);
    none.Freeze(true);
}

TEST_F(Windows, MonitorAndDisplayGeometry)
{
    frame->Show();
    // Positions are read back below, so the frame has to be on screen first.
    ASSERT_TRUE(MvwxWaitFor([&] { return frame->IsShownOnScreen(); }));
    MvMonitorMgr* monitors = GetMonitorMgr();
    ASSERT_NE(monitors, nullptr);
    ASSERT_GE(monitors->GetCount(), 1);
    const MvRect rect = monitors->GetMonitorRect(0);
    const wxSize size = frame->GetSize();
    MvwxCentreOnMonitor(frame, 0);
    // On a monitor from 0 to 1280, a frame 300 wide would start at (0 + 1280 - 300) / 2 = 490.
    EXPECT_EQ(frame->GetPosition(), wxPoint((rect.left + rect.right - size.x) / 2, (rect.top + rect.bottom - size.y) / 2));
    const wxPoint centred = frame->GetPosition();
    // Valid monitors run from 0 to the count less one. The count itself, -1 and a null window must
    // leave the frame where it is.
    MvwxCentreOnMonitor(frame, monitors->GetCount());
    MvwxCentreOnMonitor(frame, -1);
    MvwxCentreOnMonitor(nullptr, 0);
    EXPECT_EQ(frame->GetPosition(), centred);

    const wxRect client = wxDisplay(0u).GetClientArea();
    MvwxSetWindowGeometry(frame, client.x + 20, client.y + 30, 320, 240);
    EXPECT_EQ(frame->GetPosition(), wxPoint(client.x + 20, client.y + 30));
    EXPECT_EQ(frame->GetSize(), wxSize(320, 240));
    const wxRect before = frame->GetRect();
    MvwxSetWindowGeometry(frame, client.GetRight() + 5000, 10, 200, 200); // no such display
    MvwxSetWindowGeometry(frame, client.x + 5, client.y + 5, 0, 200);
    MvwxSetWindowGeometry(frame, client.x + 5, client.y + 5, 200, -1);
    // Each of the three calls is refused as a whole: a position on no display, a zero width or a
    // negative height also keeps the other values from being applied.
    EXPECT_EQ(frame->GetRect(), before);
    EXPECT_EQ(MvwxGetDisplayOfWindow(frame), 0);
    EXPECT_EQ(MvwxGetDisplayOfWindow(nullptr), -1);
    MvwxSetHelpAccelerator(frame);
    MvwxSetHelpAccelerator(nullptr);
    MvwxSetDoubleBuffered(frame, true);
}

TEST(MvwxYield, ANestedYieldReturnsAtOnce)
{
    int calls = 0;
    bool flagInside = false;
    // The call waits in the event queue until the yield below dispatches it, which is how it sees
    // the flag set. It captures locals by reference, so it has to run before the test returns.
    wxTheApp->CallAfter([&] {
        ++calls;
        flagInside = MvwxIsYielding();
        MvwxSafeYield(); // inside the running yield: returns at once
    });
    EXPECT_FALSE(MvwxIsYielding());
    MvwxSafeYield();
    EXPECT_FALSE(MvwxIsYielding());
    MvwxPump(20);
    // Exactly one call shows that neither the nested yield nor the later pump ran it again.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(flagInside);
}

}  // namespace
