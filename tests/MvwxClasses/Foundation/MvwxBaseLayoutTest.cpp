// Fonts, colours from strings, sizer walks, freezing, monitor and display geometry and
// the guarded yield under the virtual X server.
#include <cmath>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "MvCore/MvError.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxTestSupport.h"

namespace {

// A missing base font, a size of 0 and -1 for the rest give plain 10 point text. The last cases
// keep a base font's own attributes where no new value is passed.
TEST(MvwxFonts, MakeFontFillsAndScales)
{
    const wxFont none;
    const wxFont plain = MvwxMakeFont(none, 0, -1, -1, -1, -1, -1, wxString());
    EXPECT_EQ(plain.GetPointSize(), 10);
    EXPECT_EQ(plain.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_EQ(plain.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_FALSE(plain.GetUnderlined());
    // The size is scaled in percent and rounded to the nearest point: 9 at 150 is 13.5 and becomes
    // 14, 9 at 50 is 4.5 and becomes 5. A scale of 0 or below counts as 100. Size 0 without a base
    // font takes the default 10 first, so 200 percent of it is 20.
    struct Case {
        int scale, size, expected;
    } cases[] = {{150, 9, 14}, {100, 9, 9}, {0, 9, 9}, {-20, 9, 9}, {50, 9, 5}, {200, 0, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.size);
        EXPECT_EQ(MvwxMakeFont(none, c.scale, c.size, -1, -1, -1, -1, wxString()).GetPointSize(), c.expected);
    }
    const wxFont base(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_ITALIC, wxFONTWEIGHT_BOLD, true);
    // Zeros for size, family, style and weight keep the base font's values. Underlining needs -1
    // for that, because 0 is a real value there and switches it off, as the next font shows.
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
    // The same scaling reaches a control: 10 points at 150 percent are 15, and the 1 turns
    // underlining on.
    MvwxSetWindowFont(label, 150, 10, -1, -1, -1, 1, wxString());
    EXPECT_EQ(label->GetFont().GetPointSize(), 15);
    EXPECT_TRUE(label->GetFont().GetUnderlined());
    MvwxSetFixedFont(label, 9);
    EXPECT_EQ(label->GetFont().GetPointSize(), 9);
    EXPECT_TRUE(label->GetFont().IsFixedWidth());
    // A null window is ignored by the setter, and the extent query answers it with (-1, -1).
    MvwxSetWindowFont(nullptr, 100, 9, -1, -1, -1, -1, wxString());
    EXPECT_EQ(MvwxGetLabelExtent(nullptr), wxSize(-1, -1));
    // At 5 pixels the control is narrower than its text, so the extent is that of the text. At 500
    // pixels the control is wider and its own width counts, so x is the larger of the two.
    label->SetSize(5, 20);
    const wxSize extent = MvwxGetLabelExtent(label);
    EXPECT_EQ(extent, label->GetTextExtent("Text"));
    label->SetSize(500, 20);
    EXPECT_EQ(MvwxGetLabelExtent(label).x, 500);
    frame->Destroy();
}

TEST(MvwxColours, FromStringsOrTheirDefault)
{
    // Three numbers give an opaque colour and a fourth sets the alpha. Components are kept to a
    // byte, so 300 becomes 300 - 256 = 44. Parts that are not given stay at 255, 255, 255 with
    // alpha 0, which is why "1 2" has blue 255 and is transparent.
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
        // The key has no entry in the string database, so the second argument is the text that
        // gets parsed.
        const wxColour colour = MvwxColourFromStrings("NoSuchColourKey", c.text);
        EXPECT_EQ(colour, c.expected);
        // Alpha is compared on its own too, so the check does not rest on how wxColour's equality
        // treats it.
        EXPECT_EQ(colour.Alpha(), c.expected.Alpha());
    }
}

// Builds a hidden frame (900) with a panel (100) and three buttons (101 to 103) whose ids the
// tests look up. The third button sits in a nested sizer and a spacer lies between the first two,
// so a sizer walk meets windows, a spacer and a sizer. Tests that need the frame on screen show it
// themselves.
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
        // The panel owns the sizer tree from here on, and the buttons are its children, so
        // destroying the frame releases everything.
        panel->SetSizer(sizer);
    }
    void TearDown() override
    {
        // Destroy on a frame only queues the deletion. Pumping the event loop lets it happen
        // before the next test builds its own windows.
        frame->Destroy();
        MvwxPump(20);
    }
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    wxButton *one = nullptr, *two = nullptr, *three = nullptr;
    wxBoxSizer* sizer = nullptr;
};

TEST_F(Windows, SizerWalksReachNestedWindows)
{
    // The third button proves the walk goes down into the inner sizer; the spacer on the way has
    // no window and must be passed over.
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
    // A null sizer must be accepted without effect.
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
        // The ids are looked up below the frame, and true freezes the windows found at once. The
        // destructor thaws them when the scope ends.
        MvwxFreezeHelper helper(frame, ids, true);
        EXPECT_TRUE(one->IsFrozen());
        EXPECT_TRUE(three->IsFrozen());
        EXPECT_FALSE(two->IsFrozen());
        EXPECT_FALSE(frame->IsFrozen());
        helper.Refreeze(); // no second freeze: one thaw ends it
    }
    // wxWindow counts nested freezes, so a second freeze from Refreeze would leave these buttons
    // frozen after the single thaw of the destructor.
    EXPECT_FALSE(one->IsFrozen());
    EXPECT_FALSE(three->IsFrozen());
    {
        MvwxFreezeHelper helper(panel, true);
        EXPECT_TRUE(panel->IsFrozen());
        // Freeze(false) thaws early, inside the scope. Refreeze can then take the freeze up again
        // because this helper was created with freezing on.
        helper.Freeze(false);
        EXPECT_FALSE(panel->IsFrozen());
        helper.Refreeze();
        EXPECT_TRUE(panel->IsFrozen());
    }
    EXPECT_FALSE(panel->IsFrozen());
    {
        MvwxFreezeHelper idle(panel, false);
        // A helper created with false never froze its window, so Refreeze has nothing to restore.
        idle.Refreeze();
        EXPECT_FALSE(panel->IsFrozen());
    }
    // A null window makes the helper idle: the constructor, Freeze and the destructor must all
    // cope with it.
    MvwxFreezeHelper none(nullptr, true);
    none.Freeze(true);
}

TEST_F(Windows, MonitorAndDisplayGeometry)
{
    frame->Show();
    // The X server maps windows asynchronously, so the geometry is read after the frame has really
    // appeared.
    ASSERT_TRUE(MvwxWaitFor([&] { return frame->IsShownOnScreen(); }));
    MvMonitorMgr* monitors = GetMonitorMgr();
    ASSERT_NE(monitors, nullptr);
    ASSERT_GE(monitors->GetCount(), 1);
    const MvRect rect = monitors->GetMonitorRect(0);
    const wxSize size = frame->GetSize();
    MvwxCentreOnMonitor(frame, 0);
    // The frame's middle falls on the monitor's middle. With edges at 0 and 1000 and a frame 300
    // wide, x is (0 + 1000 - 300) / 2 = 350.
    EXPECT_EQ(frame->GetPosition(), wxPoint((rect.left + rect.right - size.x) / 2, (rect.top + rect.bottom - size.y) / 2));
    const wxPoint centred = frame->GetPosition();
    // Valid indexes run from 0 to the count less one. The count itself, -1 and a null window must
    // leave the frame where it is.
    MvwxCentreOnMonitor(frame, monitors->GetCount());
    MvwxCentreOnMonitor(frame, -1);
    MvwxCentreOnMonitor(nullptr, 0);
    EXPECT_EQ(frame->GetPosition(), centred);

    // Positions are taken from the client area, which leaves out desktop panels, so that a window
    // manager has no reason to move the frame.
    const wxRect client = wxDisplay(0u).GetClientArea();
    MvwxSetWindowGeometry(frame, client.x + 20, client.y + 30, 320, 240);
    EXPECT_EQ(frame->GetPosition(), wxPoint(client.x + 20, client.y + 30));
    EXPECT_EQ(frame->GetSize(), wxSize(320, 240));
    const wxRect before = frame->GetRect();
    // Each of these requests is refused as a whole: a point on no display, a zero width and a
    // negative height. The valid position in the last two is not applied either.
    MvwxSetWindowGeometry(frame, client.GetRight() + 5000, 10, 200, 200); // no such display
    MvwxSetWindowGeometry(frame, client.x + 5, client.y + 5, 0, 200);
    MvwxSetWindowGeometry(frame, client.x + 5, client.y + 5, 200, -1);
    EXPECT_EQ(frame->GetRect(), before);
    EXPECT_EQ(MvwxGetDisplayOfWindow(frame), 0);
    EXPECT_EQ(MvwxGetDisplayOfWindow(nullptr), -1);
    // These calls are just required to return; the effect of the accelerator is tested with a real
    // key press in the F1 test.
    MvwxSetHelpAccelerator(frame);
    MvwxSetHelpAccelerator(nullptr);
    MvwxSetDoubleBuffered(frame, true);
}

TEST(MvwxYield, ANestedYieldReturnsAtOnce)
{
    int calls = 0;
    bool flagInside = false;
    // CallAfter queues the function, so it runs when the yield below handles pending events. That
    // puts its own MvwxSafeYield call inside a running one.
    wxTheApp->CallAfter([&] {
        ++calls;
        flagInside = MvwxIsYielding();
        MvwxSafeYield(); // inside the running yield: returns at once
    });
    EXPECT_FALSE(MvwxIsYielding());
    MvwxSafeYield();
    EXPECT_FALSE(MvwxIsYielding());
    // Further pumping must not run the function again, so the count stays at one.
    MvwxPump(20);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(flagInside);
}

// Measures a single line in the window's own font. The text tests use it as their reference, so
// they hold for whatever font the system supplies.
wxSize LineExtent(wxWindow* window, const wxString& text)
{
    wxClientDC dc(window);
    dc.SetFont(window->GetFont());
    return dc.GetTextExtent(text);
}

// Mode 1 returns the number of lines and the height of one line, mode 0 the width and height of
// the wrapped block, and mode 2 the extent of the widest word. The control is found by its id
// below the given parent and supplies the font and width.
TEST_F(Windows, TextSizeInItsThreeModes)
{
    auto* label = new wxStaticText(panel, 200, "short", wxPoint(0, 0), wxSize(100, 20));
    // Sets the 100 pixels that the expected values rely on, whatever size the constructor settled
    // on.
    label->SetSize(100, 20);
    const wxString longLine = "a line that is far wider than the control of a hundred pixels";
    const wxSize longSize = LineExtent(label, longLine);
    ASSERT_GT(longSize.x, 200);
    // The number of extra lines the long text takes. At 350 pixels it is 350 / 100.5, cut to 3;
    // with the line "a" and the long text's own first line that makes 2 + 3 = 5 lines. The "\r\n"
    // counts as one break.
    const int wraps = static_cast<int>(longSize.x / 100.5);
    const wxString text = "a\r\n" + longLine;
    const wxSize lines = MvwxGetTextSize(panel, 200, text, 1);
    EXPECT_EQ(lines.x, 2 + wraps);
    EXPECT_EQ(lines.y, longSize.y);
    const wxSize block = MvwxGetTextSize(panel, 200, text, 0);
    EXPECT_EQ(block.x, 100);
    EXPECT_EQ(block.y, longSize.y * (2 + wraps));
    // Words end at spaces and not at hyphens, so the hyphenated part is measured in one piece.
    const wxSize words = MvwxGetTextSize(panel, 200, "wide-wide-word a", 2);
    EXPECT_EQ(words, LineExtent(label, "wide-wide-word"));
    // The label stands in for an empty text.
    EXPECT_EQ(MvwxGetTextSize(panel, 200, "", 1).x, 1);
    // An unknown id gives (-1, -1), while a null parent is an error and throws.
    EXPECT_EQ(MvwxGetTextSize(panel, 555, "x", 0), wxSize(-1, -1));
    EXPECT_THROW(MvwxGetTextSize(nullptr, 200, "x", 0), MvError);
}

TEST_F(Windows, WrappedLabelFitsTheControlWidth)
{
    auto* label = new wxStaticText(panel, 201, "x", wxPoint(0, 0), wxSize(120, 20));
    label->SetSize(120, 20);
    const wxString text = "several words that together are much wider than one hundred and twenty pixels";
    MvwxSetWrappedLabel(panel, 201, text, nullptr, false);
    EXPECT_LE(label->GetSize().x, 120);
    // Two lines or more in height and a line break in the label show that the text was really
    // wrapped, not just cut off.
    EXPECT_GE(label->GetSize().y, 2 * LineExtent(label, "x").y);
    EXPECT_NE(label->GetLabel().Find('\n'), wxNOT_FOUND);
    // The minimum size follows the new size, so a later sizer layout does not squeeze the wrapped
    // label.
    EXPECT_EQ(label->GetMinSize(), label->GetSize());
    // A text that fits stays on one line.
    MvwxSetWrappedLabel(panel, 201, "fits", nullptr, true);
    EXPECT_EQ(label->GetLabel(), "fits");
    // An unknown id and a null parent are both ignored.
    MvwxSetWrappedLabel(panel, 555, "none", sizer, false);
    MvwxSetWrappedLabel(nullptr, 201, "none", nullptr, false);
}

TEST(MvwxFitTextHeight, TallEnoughForTheLines)
{
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "Fit");
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* label = new wxStaticText(dialog, 300, "x");
    top->Add(label, 0, wxALL, 4);
    top->Add(new wxButton(dialog, wxID_OK, "OK"));
    dialog->SetSizer(top);
    // Three lines are counted here: the break at the end opens an empty last one.
    const wxString text = "first line\r\nsecond line that is long enough to need wrapping at a small width\n";
    const int lh = LineExtent(label, "first line").y;
    // Not laid out yet: the sizer has no width and every line counts once.
    MvwxFitTextHeight(dialog, 300, text, 1);
    // The last argument adds a margin in pixels, 5 for 1 and 8 further down for 2. With a line
    // height of 17 this minimum is 5 + 3 * 17 = 56.
    EXPECT_EQ(label->GetMinSize().y, 5 + 3 * lh);
    EXPECT_GE(dialog->GetMinSize().y, label->GetMinSize().y);
    top->SetDimension(0, 0, 150, 100);
    // The sizer is 150 wide and the label has a border of 4 on both sides, which leaves 142 for
    // the text.
    const int width = 150 - 8;
    const int second = LineExtent(label, "second line that is long enough to need wrapping at a small width").x;
    ASSERT_GT(second, width);
    MvwxFitTextHeight(dialog, 300, text, 2);
    EXPECT_EQ(label->GetMinSize().x, width);
    EXPECT_EQ(label->GetMinSize().y, 8 + lh + static_cast<int>(std::ceil(double(second) / width)) * lh + lh);
    EXPECT_EQ(dialog->GetSize(), dialog->GetMinSize());
    MvwxFitTextHeight(nullptr, 300, text, 0);
    MvwxFitTextHeight(dialog, 555, text, 0);
    dialog->Destroy();
    MvwxPump(20);
}

// The item with the id MvOpenRecent is searched through the menus of the bar and replaced in its
// place, with its id and label kept and the given menu below it.
TEST(MvwxMenus, RecentFilesItemBecomesASubmenu)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Menus");
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(1, "Open");
    file->Append(MvOpenRecent, "Recent files");
    file->Append(2, "Quit");
    auto* view = new wxMenu;
    view->Append(3, "Zoom");
    bar->Append(file, "File");
    bar->Append(view, "View");
    frame->SetMenuBar(bar);
    auto* recent = new wxMenu;
    recent->Append(10, "/data/a.txt");
    MvwxSetRecentFilesSubmenu(bar, recent);
    ASSERT_EQ(file->GetMenuItemCount(), 3u);
    wxMenuItem* item = file->FindItemByPosition(1);
    EXPECT_EQ(item->GetId(), MvOpenRecent);
    EXPECT_EQ(item->GetItemLabel(), "Recent files");
    EXPECT_EQ(item->GetSubMenu(), recent);
    // A menu without that item is left alone.
    EXPECT_EQ(view->GetMenuItemCount(), 1u);
    // Null in place of a submenu takes the item out, so "Quit" moves up to position 1.
    MvwxSetRecentFilesSubmenu(bar, nullptr);
    ASSERT_EQ(file->GetMenuItemCount(), 2u);
    EXPECT_EQ(file->FindItemByPosition(1)->GetId(), 2);
    MvwxSetRecentFilesSubmenu(nullptr, nullptr);
    frame->Destroy();
    MvwxPump(20);
}

TEST(MvwxHelp, F1SendsTheHelpCommand)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Help", wxPoint(30, 30), wxSize(200, 150));
    auto* button = new wxButton(frame, wxID_ANY, "Focus");
    int helpCommands = 0;
    // The accelerator arrives as an ordinary menu command with the id MvHelpId, so a menu handler
    // on the frame receives it.
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++helpCommands; }, MvHelpId);
    MvwxSetHelpAccelerator(frame);
    frame->Show();
    ASSERT_TRUE(MvwxWaitFor([&] { return frame->IsShownOnScreen(); }));
    // A simulated key goes to the window that has the focus. The frame is raised, the button
    // focused and the loop pumped so that the focus is in place before the key is sent.
    frame->Raise();
    button->SetFocus();
    MvwxPump(100);
    wxUIActionSimulator().Char(WXK_F1);
    // The key travels through the X server, so the command comes some time after Char returns and
    // has to be waited for.
    EXPECT_TRUE(MvwxWaitFor([&] { return helpCommands > 0; }, 2000));
    frame->Destroy();
    MvwxPump(20);
}

}  // namespace
