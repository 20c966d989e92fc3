// The interactive and the comparison patch pane: their messages, context menus, marks,
// hover redraws and the comparison drawing.
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/textdlg.h>

#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxTestSupport.h"

namespace {
// Drives the two patch panes headlessly through hand-built mouse, menu and application messages,
// and compares what they send, redraw and paint with literal expectations. Colour sets enter as
// hex text from the encoder below. The Recording template then sits on top of either pane class,
// fixes its size and stores outgoing messages, menus and repaint requests in vectors. Those
// vectors and the pane's hover, marks and flags persist through a test, so tests clear the vectors
// before the step they measure. The fixtures build a fresh frame and pane for each test.
std::string Records(const std::vector<std::array<float, 3>>& colours)
{
    std::string hex;
    char buffer[3];
    for (const auto& c : colours) {
        // A record is six floats, with the colour in the first three and zeros after it. That
        // makes 24 bytes or 48 hex digits per colour; 255.0f, for example, becomes 00007f43. The
        // buffer holds two digits and the terminator.
        float values[6] = {c[0], c[1], c[2], 0, 0, 0};
        uint8_t bytes[24];
        std::memcpy(bytes, values, 24);  // little-endian host
        for (uint8_t b : bytes) {
            std::snprintf(buffer, sizeof buffer, "%02x", b);
            hex += buffer;
        }
    }
    return hex;
}

// Flattens a menu to comparable text: a separator becomes "-", and any other item its label
// without mnemonic or accelerator, then "=" and its id, as in "Add=20002".
std::vector<std::string> Labels(wxMenu* menu)
{
    std::vector<std::string> labels;
    for (wxMenuItem* item : menu->GetMenuItems())
        labels.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().ToStdString() + "=" +
                std::to_string(item->GetId()));
    return labels;
}

// Replaces the pane's outward calls with recorders, so a test needs neither a receiving
// application nor a popup waiting for the user. Being a template, it puts the same recorders on
// both pane classes.
template <class Base>
class Recording : public Base {
public:
    using Base::Base;
    // Both sizes are pinned to 200 x 100, so patch rectangles do not depend on how the platform
    // lays out the window. Four patches in a row then get 200 / 4 = 50 pixels each.
    wxSize GetPaneVirtualSize() const override { return wxSize(200, 100); }
    wxSize GetPaneFullSize() const override { return wxSize(200, 100); }
    uint32_t SendToApp(const MvAppMessage& message) override
    {
        sent.push_back(message);
        return 0;
    }
    // The labels are read during the call and the pointer is not kept, so the recorded menu stays
    // usable whatever happens to the wxMenu afterwards.
    void ShowContextMenu(wxMenu* menu, const wxPoint&) override { menus.push_back(Labels(menu)); }
    // Only the rectangle is stored and the base is not called, so hover tests count requests and
    // nothing is painted here.
    void RedrawPatchRect(const wxRect& rect) override { redrawn.push_back(rect); }
    // Records both the erase flag and whether a rectangle was given, then still forwards to the
    // real Refresh.
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        refreshes.push_back(erase);
        wholeRefreshes.push_back(rect == nullptr);
        Base::Refresh(erase, rect);
    }
    // Gives tests access to the mark lookup, which tells an unmarked patch from a marked one;
    // GetMarkColour cannot, as it falls back to the patch colour. The this-> is needed because
    // Base depends on the template parameter.
    bool MarkOf(int index, wxColour* colour) const { return this->FindMark(index, colour); }
    std::vector<MvAppMessage> sent;
    std::vector<bool> refreshes;
    std::vector<bool> wholeRefreshes; // each repaint request: of the whole pane, not a rectangle
    std::vector<std::vector<std::string>> menus;
    std::vector<wxRect> redrawn;
};
using ExPane = Recording<MvwxColorPatchesExPane>;
using CmpPane = Recording<MvwxCmpColorPatchesPane>;

// Sets the event fields directly, so handlers can be called with exact client coordinates without
// a real pointer.
wxMouseEvent Mouse(wxEventType type, int x, int y, bool alt = false)
{
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.m_altDown = alt;
    return event;
}

struct Msg {
    int id, param, param2;
    std::string text;
};
// Compares the whole sequence in order, so an extra, absent or swapped message fails. Every
// message must also carry the pane's communication id as its target.
void ExpectSent(const std::vector<MvAppMessage>& sent, const std::vector<Msg>& expected, uint64_t commId)
{
    // A size mismatch leaves this helper at once, which keeps the loop from indexing past the
    // shorter list. The calling test carries on after it.
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].Id, expected[i].id) << i;
        EXPECT_EQ(sent[i].GetParamInt(), expected[i].param) << i;
        EXPECT_EQ(sent[i].GetParam2Int(), expected[i].param2) << i;
        EXPECT_STREQ(sent[i].Text.c_str(), expected[i].text.c_str()) << i;
        EXPECT_EQ(sent[i].Target, commId) << i;
    }
}

// Four patches of 50 x 50 in one row (200 x 100 pane, layout -4, aspect 0).
class ExPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "ex", wxDefaultPosition, wxSize(400, 300));
        pane = new ExPane(frame, wxID_ANY, wxSize(200, 100), 7001, 0);
        // The two greys differ by one in red, giving component sums of 384 and 383. They lie on
        // either side of the point where the hover frame changes from black to white.
        pane->SetPatchData(Records({{255, 255, 255}, {0, 0, 0}, {128, 128, 128}, {127, 128, 128}}).c_str(), -4);
        // Loading the patches may already have sent or redrawn something, so the record starts
        // empty here. The refresh vectors are not cleared; tests that check them do so themselves.
        pane->sent.clear();
        pane->redrawn.clear();
    }
    // Destroying the frame also destroys its child windows, so the pane must not be deleted
    // separately.
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
    ExPane* pane = nullptr;
};
}  // namespace

TEST_F(ExPaneTest, HoverSendsOncePerPatchAndRedrawsTwoPatches)
{
    auto move = [&](int x, bool alt = false) {
        wxMouseEvent e = Mouse(wxEVT_MOTION, x, 10, alt);
        pane->OnMouseMotion(e);
    };
    // With no patch hovered before, this move redraws only patch 0. Later changes redraw two
    // patches, the one left and the one entered.
    move(10);
    move(20);    // same patch
    move(60);    // patch 1
    move(110, true);  // Alt: nothing
    move(160);
    ExpectSent(pane->sent, {{3013, 0, 0, ""}, {3013, 1, 0, ""}, {3013, 3, 0, ""}}, 7001);
    // The terms are the moves to patches 0, 1 and 3; the repeated and the Alt move add none.
    // Indices 3 and 4 are therefore the last change, patch 1 being left and patch 3 entered.
    ASSERT_EQ(pane->redrawn.size(), 1u + 2u + 2u);
    EXPECT_EQ(pane->redrawn[3], wxRect(50, 0, 50, 50));
    EXPECT_EQ(pane->redrawn[4], wxRect(150, 0, 50, 50));
    // Off all patches.
    move(10);
    pane->sent.clear();
    // The row of patches ends at y = 50, so y = 80 hits none and the pane reports index -1.
    wxMouseEvent off = Mouse(wxEVT_MOTION, 10, 80);
    pane->OnMouseMotion(off);
    ExpectSent(pane->sent, {{3013, -1, 0, ""}}, 7001);
}

TEST_F(ExPaneTest, ClicksSendTheirMessages)
{
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, 120, 20);
    pane->OnLeftDown(down);
    EXPECT_EQ(pane->GetSelectedPatch(), 2);
    wxMouseEvent dclick = Mouse(wxEVT_LEFT_DCLICK, 60, 20);
    pane->OnLeftDClick(dclick);
    // The second parameter of 3013 tells the actions apart: 0 for hovering, 1 for a press and 2
    // for a double click. The press also sends 4605 with the pressed patch, here 120 / 50 = 2.
    ExpectSent(pane->sent, {{3013, 2, 1, ""}, {4605, 2, 0, ""}, {3013, 1, 2, ""}}, 7001);

    pane->sent.clear();
    pane->SetInteractive(false);
    wxMouseEvent again = Mouse(wxEVT_LEFT_DOWN, 120, 20);
    pane->OnLeftDown(again);
    // A pane that is not interactive skips the event, so other handlers can still receive it.
    EXPECT_TRUE(again.GetSkipped());
    EXPECT_TRUE(pane->sent.empty());
}

TEST_F(ExPaneTest, ContextMenuFollowsTheFlags)
{
    const struct {
        // Bit 0x1 enables the menu and the other bits add entries. With 0x1 alone an empty menu is
        // still passed on, while 0x7f adds six editing entries and no separator. The groups from
        // 0x80 upwards put a separator first, even when nothing follows it, as with 0x1001.
        int flags;
        // The spectrum entry needs two things, bit 0x80 and availability announced by message 3
        // for 4690. That is why 0x81 appears twice, with different results.
        bool spectrum;
        std::vector<std::string> labels;
    } cases[] = {
        {0x1, false, {}},
        {0x401, false, {"-", "Find...=20011", "Clear Selection=20009"}},
        {0x7f, false, {"Edit...=20000", "Add=20002", "Delete=20001", "Cut=20003", "Copy=20004", "Paste=20005"}},
        {0x81, false, {}},
        {0x81, true, {"-", "Spectrum Dialog=20006"}},
        {0x301, false, {"-", "Set Reference=20007", "Set Sample=20008"}},
        {0x1001, false, {"-"}},
        {0x2801, false, {"-", "Append...=20012", "Invert Selection=20010"}},
    };
    for (const auto& c : cases) {
        pane->SetMenuFlags(c.flags);
        // Availability is sent for each case because the pane remembers it, and a value left by an
        // earlier case would change the menu.
        pane->HandleMessage(MvAppMessage(3, 7001, 4690, c.spectrum ? "true" : "0", 0));
        pane->menus.clear();
        wxMouseEvent right = Mouse(wxEVT_RIGHT_DOWN, 60, 10);
        pane->OnRightDown(right);
        // Stops before menus[0] is read if no menu was recorded.
        ASSERT_EQ(pane->menus.size(), 1u) << c.flags;
        EXPECT_EQ(pane->menus[0], c.labels) << std::hex << c.flags;
    }
    // Without bit 0x1 there is no menu.
    pane->SetMenuFlags(0x400);
    pane->menus.clear();
    wxMouseEvent right = Mouse(wxEVT_RIGHT_DOWN, 60, 10);
    pane->OnRightDown(right);
    EXPECT_TRUE(pane->menus.empty());
    // With the menu disabled the click is passed on instead of being consumed.
    EXPECT_TRUE(right.GetSkipped());
}

TEST_F(ExPaneTest, MenuCommandsSendCodesForTheRightClickedPatch)
{
    // Sets every flag bit used by the menu cases, so no command is tested with its entry switched
    // off.
    pane->SetMenuFlags(0x3fff);
    const struct {
        int id, code;
    } cases[] = {{20000, 3}, {20001, 4}, {20002, 5}, {20003, 6}, {20004, 7}, {20005, 8}, {20006, 9},
        {20007, 13}, {20008, 14}, {20009, 11}, {20010, 12}};
    for (const auto& c : cases) {
        pane->sent.clear();
        // Each command needs its own right click, because the command consumes the stored point.
        // Position 160 lies in patch 3 (160 / 50 = 3), which is the index the messages must carry.
        wxMouseEvent right = Mouse(wxEVT_RIGHT_DOWN, 160, 10);
        pane->OnRightDown(right);
        wxCommandEvent command(wxEVT_MENU, c.id);
        pane->OnMenuCommand(command);
        pane->OnMenuCommand(command);  // the point is used once
        ExpectSent(pane->sent, {{3013, 3, c.code, ""}}, 7001);
    }
    pane->sent.clear();
    wxCommandEvent append(wxEVT_MENU, 20012);
    // Append needs no right click. It sends code 10 with index 0, then code 3, the same code as
    // Edit, for index 3, the last of the four patches.
    pane->OnMenuCommand(append);
    ExpectSent(pane->sent, {{3013, 0, 10, ""}, {3013, 3, 3, ""}}, 7001);
}

namespace {
// Answers the text-entry dialog with a fixed text.
class TextAnswer : public wxModalDialogHook {
public:
    // The hook is active exactly as long as the object lives, so a test limits it with a block
    // scope.
    explicit TextAnswer(const char* text) : answer(text) { Register(); }
    ~TextAnswer() override { Unregister(); }
    // Returning anything but wxID_NONE makes ShowModal return that value without showing the
    // dialog, so the test never waits for input. Dialogs of another kind are cancelled.
    int Enter(wxDialog* dialog) override
    {
        auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
        if (!entry)
            return wxID_CANCEL;
        // The title is copied now because the test reads it after the command has returned, when
        // the dialog may be gone.
        caption = entry->GetTitle().ToStdString();
        entry->SetValue(answer);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
    wxString answer;
    std::string caption;
};
}  // namespace

TEST_F(ExPaneTest, FindSendsTheEnteredText)
{
    {
        TextAnswer hook("Cyan 50");
        wxCommandEvent find(wxEVT_MENU, 20011);
        pane->OnMenuCommand(find);
        EXPECT_EQ(hook.caption, "Find");
    }
    {
        // Confirming with an empty text sends nothing, which is why the final check expects only
        // the message of the first block. That block has ended, so its hook no longer answers.
        TextAnswer hook("");
        wxCommandEvent find(wxEVT_MENU, 20011);
        pane->OnMenuCommand(find);
    }
    ExpectSent(pane->sent, {{30, 0, 0, "Cyan 50"}}, 7001);
}

TEST_F(ExPaneTest, MessagesFromTheLibrary)
{
    pane->HandleMessage(MvAppMessage(3013, 7001, 2, "", 0));
    EXPECT_EQ(pane->GetHoverPatch(), 2);
    pane->HandleMessage(MvAppMessage(3014, 7001, 0, "255 0 0 1 3", 0));
    EXPECT_EQ(pane->GetMarkCount(), 2);
    // Without a number the command selects patch 0; with " 3" it selects patch 3.
    pane->HandleMessage(MvAppMessage(1112, 7001, 0, "ScrollToPatch", 0));
    EXPECT_EQ(pane->GetSelectedPatch(), 0);
    pane->HandleMessage(MvAppMessage(1112, 7001, 0, "ScrollToPatch 3", 0));
    EXPECT_EQ(pane->GetSelectedPatch(), 3);
    for (const char* text : {"yes", "TRUE", "1"}) {
        // Availability is switched off first, so each word has to switch it on by itself and
        // cannot pass on the previous round's state. "TRUE" shows that case does not matter.
        pane->HandleMessage(MvAppMessage(3, 7001, 4690, "0", 0));
        pane->HandleMessage(MvAppMessage(3, 7001, 4690, text, 0));
        EXPECT_TRUE(pane->IsSpectrumAvailable()) << text;
    }
    pane->HandleMessage(MvAppMessage(3, 7001, 4690, "no", 0));
    EXPECT_FALSE(pane->IsSpectrumAvailable());
    // State set by incoming messages is not echoed back, unlike the same changes made with the
    // mouse.
    EXPECT_TRUE(pane->sent.empty());
}

TEST_F(ExPaneTest, MarksReplaceOneColourAtATime)
{
    wxColour c;
    // A mark text is three colour components followed by patch indices. Setting one replaces the
    // earlier marks of that same colour, so the second call leaves only patch 2 red.
    pane->SetMarks("255 0 0 3 1");
    pane->SetMarks("255 0 0 2");
    EXPECT_EQ(pane->GetMarkCount(), 1);
    pane->SetMarks("0 0 511 1 2");  // low eight bits: blue 255; patch 2 changes colour
    EXPECT_EQ(pane->GetMarkCount(), 2);
    pane->GetMarkColour(2, &c);
    EXPECT_EQ(c, wxColour(0, 0, 255));
    pane->GetMarkColour(3, &c);  // unmarked: the patch colour
    EXPECT_EQ(c, wxColour(127, 128, 128));
    pane->SetMarks("");
    EXPECT_EQ(pane->GetMarkCount(), 0);
}

TEST_F(ExPaneTest, MarksAreReplacedPerColour)
{
    const wxColour red(255, 0, 0), blue(0, 0, 255), magenta(255, 0, 255);
    using Marks = std::map<int, wxColour>;
    // The steps build on each other, and each row lists all marks expected after its text. Indices
    // 7 and 9 lie beyond the four patches, yet their marks are kept. A colour without indices
    // removes that colour's marks, and an empty text removes all of them.
    const struct {
        const char* text;
        Marks marks;
    } steps[] = {
        {"255 0 0 3 7", {{3, red}, {7, red}}},
        {"255 0 0 9", {{9, red}}},
        {"0 0 255 7", {{7, blue}, {9, red}}},
        // The old blue set goes; 9 turns from red to blue; trailing blanks end the list.
        {"0 0 255 9 9  ", {{9, blue}}},
        {"-1 256 511 2", {{2, magenta}, {9, blue}}},  // components modulo 256
        {"0 0 255", {{2, magenta}}},
        {"", {}},
    };
    for (const auto& step : steps) {
        pane->refreshes.clear();
        pane->SetMarks(step.text);
        EXPECT_EQ(pane->GetMarkCount(), int(step.marks.size())) << step.text;
        // Runs past the highest index used, 9, so a stray mark is noticed as well as an absent
        // one.
        for (int i = 0; i < 12; ++i) {
            wxColour colour;
            const auto it = step.marks.find(i);
            ASSERT_EQ(pane->MarkOf(i, &colour), it != step.marks.end()) << step.text << " " << i;
            if (it != step.marks.end()) {
                EXPECT_EQ(colour, it->second) << step.text << " " << i;
            }
        }
        // Each call asks for exactly one repaint, without erasing, however many marks change.
        EXPECT_EQ(pane->refreshes, std::vector<bool>{false}) << step.text;
    }
}

// Marks added (3014 with Param2 1) join those there are, of every colour; a patch marked
// again takes the new colour; only the patches whose mark changed are repainted, until
// the first mark, which switches every patch's frame.
TEST_F(ExPaneTest, MarksAddedKeepTheOthersAndRepaintTheirPatches)
{
    const wxColour red(255, 0, 0), green(0, 170, 0);
    // This mark is set first so that the additions below are not the pane's first mark, which
    // would repaint everything.
    pane->SetMarks("255 0 0 3");
    pane->wholeRefreshes.clear();
    pane->HandleMessage(MvAppMessage(MvColorMarkColors, 7001, 0, "0 170 0 1 2", kMvMarksAdded));
    pane->HandleMessage(MvAppMessage(MvColorMarkColors, 7001, 0, "0 170 0 3", kMvMarksAdded));
    wxColour colour;
    for (const auto& [index, expected] : std::vector<std::pair<int, wxColour>>{{1, green}, {2, green}, {3, green}}) {
        ASSERT_TRUE(pane->MarkOf(index, &colour)) << index;
        EXPECT_EQ(colour, expected) << index;
    }
    EXPECT_FALSE(pane->MarkOf(0, &colour));
    // Patch 3 turned from red to green and is counted once, so the total is patches 1, 2 and 3.
    EXPECT_EQ(pane->GetMarkCount(), 3);
    EXPECT_EQ(std::count(pane->wholeRefreshes.begin(), pane->wholeRefreshes.end(), true), 0)
        << "no repaint of the whole pane";
    // The same mark again changes nothing; an empty text adds nothing.
    pane->HandleMessage(MvAppMessage(MvColorMarkColors, 7001, 0, "0 170 0 3", kMvMarksAdded));
    pane->HandleMessage(MvAppMessage(MvColorMarkColors, 7001, 0, "", kMvMarksAdded));
    EXPECT_EQ(pane->GetMarkCount(), 3);
    // Replacing one colour's set leaves the added ones of other colours.
    pane->SetMarks("255 0 0 0");
    // No red mark is left, since patch 3 is green by now. Setting red on patch 0 therefore removes
    // nothing and gives 3 + 1 = 4.
    EXPECT_EQ(pane->GetMarkCount(), 4);
    ASSERT_TRUE(pane->MarkOf(0, &colour));
    EXPECT_EQ(colour, red);

    pane->SetMarks("");
    pane->wholeRefreshes.clear();
    pane->AddMarks("0 170 0 2");
    EXPECT_EQ(pane->wholeRefreshes, std::vector<bool>{true}) << "the first mark repaints the pane";
}

TEST_F(ExPaneTest, HighlightRedrawsOldAndNewPatchInPlace)
{
    // Patches are 50 x 50 in one row; 9 lies past the four patches.
    const struct {
        // With four columns, index 9 maps to column 1 and row 2, giving (50, 100). It is redrawn
        // when it becomes the hover patch but not when it is left, because the old index must be a
        // real patch.
        int index;
        std::vector<wxRect> redrawn;
    } steps[] = {
        {2, {wxRect(100, 0, 50, 50)}},
        {2, {}},
        {0, {wxRect(100, 0, 50, 50), wxRect(0, 0, 50, 50)}},
        {9, {wxRect(0, 0, 50, 50), wxRect(50, 100, 50, 50)}},
        {1, {wxRect(50, 0, 50, 50)}},  // the old 9 is outside the patches
        {-1, {wxRect(50, 0, 50, 50)}},
    };
    pane->refreshes.clear();
    for (const auto& step : steps) {
        pane->redrawn.clear();
        pane->SetHoverPatch(step.index);
        EXPECT_EQ(pane->GetHoverPatch(), step.index);
        EXPECT_EQ(pane->redrawn, step.redrawn) << step.index;
    }
    // Changing the hover patch repaints single rectangles only, and doing so from code sends no
    // message.
    EXPECT_TRUE(pane->refreshes.empty());
    EXPECT_TRUE(pane->sent.empty());
}

TEST_F(ExPaneTest, MarkContrastAndHoverFrames)
{
    // A mark too close to its patch colour is shifted before use. On white, 250 is halved to 125;
    // on black it is kept. A dark mark on black goes the other way: (10 + 255) / 2 gives 132 in
    // whole numbers.
    pane->SetMarks("250 250 250 0 1");
    wxColour c;
    pane->GetMarkColour(0, &c);  // on white
    EXPECT_EQ(c, wxColour(125, 125, 125));
    pane->GetMarkColour(1, &c);  // on black
    EXPECT_EQ(c, wxColour(250, 250, 250));
    wxColour dark(10, 10, 10);
    pane->AdjustMarkContrast(&dark, wxColour(0, 0, 0));
    EXPECT_EQ(dark, wxColour(132, 132, 132));

    pane->SetHoverPatch(2);
    pane->GetMarkColour(2, &c);
    // The hover frame is black from a component sum of 384 upwards and white at 383 and below, so
    // it stands out from the patch.
    EXPECT_EQ(c, *wxBLACK);  // sum 384
    pane->SetHoverPatch(3);
    pane->GetMarkColour(3, &c);
    EXPECT_EQ(c, *wxWHITE);  // sum 383

    // Painted: the hover frame on the grey patch, the mark's double frame on white.
    pane->SetHoverPatch(2);
    wxImage image = MvwxDrawToImage(200, 100, [&](wxDC& dc) { pane->Draw(dc); });
    // Two adjacent columns are read because the frame is two pixels wide; the centre pixel shows
    // that the fill is left alone.
    EXPECT_EQ(MvwxPixel(image, 100, 25), *wxBLACK);
    EXPECT_EQ(MvwxPixel(image, 101, 25), *wxBLACK);
    EXPECT_EQ(MvwxPixel(image, 125, 25), wxColour(128, 128, 128));
    EXPECT_EQ(MvwxPixel(image, 0, 25), wxColour(125, 125, 125));
    EXPECT_EQ(MvwxPixel(image, 1, 25), wxColour(125, 125, 125));
    EXPECT_EQ(MvwxPixel(image, 25, 25), *wxWHITE);

    // On the black patch the hover frame is white.
    pane->SetHoverPatch(1);
    image = MvwxDrawToImage(200, 100, [&](wxDC& dc) { pane->Draw(dc); }, *wxRED);
    // Patch 1 also carries the 250 mark. Pure white at its edge shows that the hover frame takes
    // precedence over the mark's frame.
    EXPECT_EQ(MvwxPixel(image, 50, 25), *wxWHITE);
    EXPECT_EQ(MvwxPixel(image, 75, 25), *wxBLACK);
}

TEST_F(ExPaneTest, ClampScrollPositionStaysInRange)
{
    wxPoint p = pane->ClampScrollPosition(-5, -5);
    EXPECT_EQ(p, wxPoint(0, 0));
}

TEST(ExPaneWindow, ClampScrollPositionLimitsEachAxis)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "clamp", wxDefaultPosition, wxSize(400, 300));
    // Uses the plain class, since the recording one fixes the virtual size at 200 x 100 and would
    // leave no room to scroll.
    auto* pane = new MvwxColorPatchesExPane(frame, wxID_ANY, wxSize(200, 100), 7003, 0);
    pane->SetSize(0, 0, 200, 100);
    std::vector<std::array<float, 3>> colours(40, {{100, 100, 100}});
    pane->SetPatchData(Records(colours).c_str(), -10);
    pane->Zoom(0);
    pane->Zoom(30);
    pane->Scroll(1, 1);
    int x0 = 0, y0 = 0;
    pane->GetViewStart(&x0, &y0);
    // The view start counts scroll units: the room beyond the client, in whole units.
    const wxSize pixels = pane->GetVirtualSize() - pane->GetClientSize();
    int ux = 0, uy = 0;
    pane->GetScrollPixelsPerUnit(&ux, &uy);
    // An axis that does not scroll can report zero pixels per unit, which would divide by zero
    // below.
    ux = std::max(ux, 1);
    uy = std::max(uy, 1);
    // Rounds up, so a partly filled last unit can still be reached: 95 pixels at 10 per unit give
    // 10 units.
    const wxSize room((pixels.x + ux - 1) / ux, (pixels.y + uy - 1) / uy);
    // The cases need real room on both axes, otherwise the clamped and the unclamped results could
    // coincide.
    ASSERT_GT(room.x, 5);
    ASSERT_GT(room.y, 2);
    const struct {
        // The arguments are offsets from the current view start, not positions. So -x0 - 10 aims
        // ten units before the origin and is clamped to 0, and each axis is limited independently
        // of the other.
        int dx, dy;
        wxPoint expected;
    } cases[] = {
        {0, 0, {x0, y0}},
        {2, 1, {x0 + 2, y0 + 1}},
        {-x0 - 10, -y0 - 10, {0, 0}},
        {100000, 100000, {room.x, room.y}},
        {-100000, 100000, {0, room.y}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pane->ClampScrollPosition(c.dx, c.dy), c.expected) << c.dx << " " << c.dy;
    frame->Destroy();
    MvwxPump(20);
}

namespace {
class CmpPaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "cmp", wxDefaultPosition, wxSize(400, 300));
        // The swatch starts blue with a pen width of 1, values the pane does not write in these
        // tests, so any update from the pane is visible.
        swatch = new MvwxColorPane(frame, 10034, wxSize(100, 100), *wxBLUE, *wxBLUE, 1, 0);
        pane = new CmpPane(frame, wxID_ANY, wxSize(200, 100), 7002);
        pane->SetSwatchId(10034);
    }
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
    MvwxColorPane* swatch = nullptr;
    CmpPane* pane = nullptr;
};
}  // namespace

TEST_F(CmpPaneTest, CountIsTheSmallerSet)
{
    std::vector<std::array<float, 3>> twenty(20, {{10, 10, 10}});
    std::vector<std::array<float, 3>> twelve(12, {{20, 20, 20}});
    pane->SetPatchData(Records(twenty).c_str(), -4);
    // Patches are comparisons of two sets, so with only the first one loaded there are none. With
    // 20 and 12 colours the count becomes 12.
    EXPECT_EQ(pane->GetPatchCount(), 0);
    pane->SetSecondColours(Records(twelve).c_str());
    EXPECT_EQ(pane->GetPatchCount(), 12);
    EXPECT_EQ(pane->GetSecondCount(), 12);
    wxColour c;
    // Index 12 is one past the last second colour and yields white instead of reading outside the
    // set.
    pane->GetSecondColour(12, &c);
    EXPECT_EQ(c, *wxWHITE);
    // Emptying the second set resets the linked swatch to grey.
    pane->SetSecondColours("");
    EXPECT_EQ(swatch->GetFillColour(), wxColour(128, 128, 128));
    EXPECT_EQ(swatch->GetBorderColour(), wxColour(128, 128, 128));
    EXPECT_EQ(swatch->GetPenWidth(), 10);
}

TEST_F(CmpPaneTest, SplitTrianglesOverrideSetAndSwatch)
{
    pane->SetPatchData(Records({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}}).c_str(), -4);
    pane->SetSecondColours(Records({{0, 0, 255}, {255, 0, 0}, {0, 255, 0}, {255, 255, 255}}).c_str());
    // The dividing line runs from lower left to upper right, where x + y = 50 inside a patch.
    // Point (10, 10) sums to 20 and lies in the first colour, (40, 40) sums to 80 and lies in the
    // second.
    wxImage image = MvwxDrawToImage(200, 100, [&](wxDC& dc) { pane->Draw(dc); });
    EXPECT_EQ(MvwxPixel(image, 10, 10), wxColour(255, 0, 0));   // upper-left: first set
    EXPECT_EQ(MvwxPixel(image, 40, 40), wxColour(0, 0, 255));   // lower-right: second set
    EXPECT_EQ(MvwxPixel(image, 60, 10), wxColour(0, 255, 0));
    EXPECT_EQ(MvwxPixel(image, 90, 40), wxColour(255, 0, 0));

    pane->SetShowSecond(false);
    image = MvwxDrawToImage(200, 100, [&](wxDC& dc) { pane->Draw(dc); });
    EXPECT_EQ(MvwxPixel(image, 40, 40), wxColour(255, 0, 0));

    // A third set of the wrong count is dropped; of the right count it paints whole patches.
    pane->SetOverrideColours(Records({{9, 9, 9}}).c_str());
    wxColour c;
    pane->GetOverrideColour(0, &c);
    EXPECT_EQ(c, *wxBLACK);
    pane->SetOverrideColours(Records({{200, 200, 0}, {0, 200, 200}, {200, 0, 200}, {50, 50, 50}}).c_str());
    image = MvwxDrawToImage(200, 100, [&](wxDC& dc) { pane->Draw(dc); });
    EXPECT_EQ(MvwxPixel(image, 10, 10), wxColour(200, 200, 0));
    EXPECT_EQ(MvwxPixel(image, 40, 40), wxColour(200, 200, 0));
    EXPECT_EQ(MvwxPixel(image, 0, 25), *wxBLACK);  // unmarked frame stays black

    // The swatch gets the two compared colours, the first as fill and the second as border, not
    // the override colour that the patch itself shows.
    pane->SetHoverPatch(1);
    EXPECT_EQ(swatch->GetStyle(), 1);
    EXPECT_EQ(swatch->GetFillColour(), wxColour(0, 255, 0));
    EXPECT_EQ(swatch->GetBorderColour(), wxColour(255, 0, 0));
    EXPECT_EQ(swatch->GetPenWidth(), 10);
}

TEST_F(CmpPaneTest, HighlightByCellKind)
{
    const std::string first = Records({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}});
    const std::string second = Records({{0, 0, 255}, {10, 20, 30}, {0, 255, 0}, {255, 255, 255}});
    const std::string overlay = Records({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}});
    const struct {
        const char* name;
        bool overlay, split, second;
        // Without a second set the patch count is 0. A plain pane then redraws patch 1 when it
        // becomes the hover patch but not when it is left, hence 1. Split or override drawing
        // without a second set redraws nothing.
        int redraws;  // patch 1 highlighted, then none
        bool swatch;
    } cases[] = {
        {"plain", false, false, true, 2, false},
        {"split", false, true, true, 2, true},
        {"overlay", true, false, true, 2, true},
        {"overlay and split", true, true, true, 2, true},
        {"split without second set", false, true, false, 0, false},
        {"overlay without second set", true, false, false, 0, false},
        {"plain without second set", false, false, false, 1, false},
    };
    for (const auto& c : cases) {
        // A new pane per case keeps colour sets and the override from carrying over. The swatch is
        // shared by all cases, so it is put back to blue before each one.
        auto* cmp = new CmpPane(frame, wxID_ANY, wxSize(200, 100), 7004);
        cmp->SetSwatchId(10034);
        cmp->SetPatchData(first.c_str(), -4);
        if (c.second)
            cmp->SetSecondColours(second.c_str());
        if (c.overlay)
            cmp->SetOverrideColours(overlay.c_str());
        cmp->SetShowSecond(c.split);
        swatch->SetStyle(0);
        swatch->SetColours(*wxBLUE, *wxBLUE, 1);
        cmp->redrawn.clear();
        cmp->SetHoverPatch(1);
        EXPECT_EQ(cmp->GetHoverPatch(), 1) << c.name;
        if (c.swatch) {
            EXPECT_EQ(swatch->GetStyle(), 1) << c.name;
            EXPECT_EQ(swatch->GetFillColour(), wxColour(0, 255, 0)) << c.name;
            EXPECT_EQ(swatch->GetBorderColour(), wxColour(10, 20, 30)) << c.name;
            EXPECT_EQ(swatch->GetPenWidth(), 10) << c.name;
        } else {
            EXPECT_EQ(swatch->GetStyle(), 0) << c.name;
            EXPECT_EQ(swatch->GetFillColour(), *wxBLUE) << c.name;
            EXPECT_EQ(swatch->GetPenWidth(), 1) << c.name;
        }
        cmp->SetHoverPatch(-1);
        EXPECT_EQ(int(cmp->redrawn.size()), c.redraws) << c.name;
        // Leaving the patch does not reset the swatch; it keeps the last colours compared.
        EXPECT_EQ(swatch->GetFillColour(), c.swatch ? wxColour(0, 255, 0) : *wxBLUE) << c.name;
        cmp->Destroy();
    }
}

TEST_F(CmpPaneTest, NewSecondColoursReapplyTheHighlight)
{
    pane->SetPatchData(Records({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}).c_str(), -3);
    pane->SetSecondColours(Records({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}).c_str());
    pane->SetHoverPatch(2);
    EXPECT_EQ(swatch->GetBorderColour(), wxColour(3, 3, 3));

    const struct {
        const char* name;
        std::string text;
        wxColour border;
        std::vector<bool> refreshes;
    } steps[] = {
        {"new set", Records({{1, 1, 1}, {2, 2, 2}, {90, 80, 70}}), wxColour(90, 80, 70), {true}},
        {"same set", Records({{1, 1, 1}, {2, 2, 2}, {90, 80, 70}}), wxColour(90, 80, 70), {}},
        {"empty", "", wxColour(128, 128, 128), {true}},
    };
    for (const auto& step : steps) {
        // Overwriting the border first shows whether the call writes the swatch. For the same set
        // it does so even though no repaint is requested, so the highlight is reapplied regardless
        // of a change.
        swatch->SetBorderColour(*wxBLUE);
        pane->refreshes.clear();
        pane->SetSecondColours(step.text.c_str());
        EXPECT_EQ(pane->GetHoverPatch(), 2) << step.name;
        EXPECT_EQ(swatch->GetBorderColour(), step.border) << step.name;
        EXPECT_EQ(pane->refreshes, step.refreshes) << step.name;
    }
    EXPECT_EQ(swatch->GetFillColour(), wxColour(128, 128, 128));
    EXPECT_EQ(swatch->GetPenWidth(), 10);
}

TEST_F(CmpPaneTest, CopyMenuAndCommands)
{
    pane->HandleMessage(MvAppMessage(3, 7002, 1112, "CopyMarkedData", 0));
    // Announcing the copy command sets bits 0x1, 0x400 and 0x800 at once, so no SetMenuFlags call
    // is needed.
    EXPECT_EQ(pane->GetMenuFlags(), 0xc01);
    wxMouseEvent right = Mouse(wxEVT_RIGHT_DOWN, 10, 10);
    pane->OnRightDown(right);
    // Holding Alt while right-clicking offers the unmarked patches in place of the marked ones.
    wxMouseEvent altRight = Mouse(wxEVT_RIGHT_DOWN, 10, 10, true);
    pane->OnRightDown(altRight);
    ASSERT_EQ(pane->menus.size(), 2u);
    EXPECT_EQ(pane->menus[0], (std::vector<std::string>{"Copy Marked Reference Data=20020", "Copy Marked Sample Data=20021"}));
    EXPECT_EQ(pane->menus[1],
        (std::vector<std::string>{"Copy Unmarked Reference Data=20022", "Copy Unmarked Sample Data=20023"}));
    // The last id, 20000, is Edit in the interactive pane. This pane sends nothing for it, so four
    // messages are expected from five commands.
    for (int id : {20020, 20021, 20022, 20023, 20000}) {
        wxCommandEvent command(wxEVT_MENU, id);
        pane->OnMenuCommand(command);
    }
    ExpectSent(pane->sent,
        {{1112, 0, 0, "CopyMarkedReferenceData"}, {1112, 0, 0, "CopyMarkedSampleData"},
            {1112, 0, 0, "CopyUnmarkedReferenceData"}, {1112, 0, 0, "CopyUnmarkedSampleData"}},
        7002);
}

TEST_F(ExPaneTest, EventTableRoutesMouseAndMenuEvents)
{
    wxMouseEvent down = Mouse(wxEVT_LEFT_DOWN, 60, 10);
    down.SetEventObject(pane);
    // Goes through the event table instead of calling the handler, which proves the binding as
    // well as the handler.
    pane->GetEventHandler()->ProcessEvent(down);
    wxMouseEvent dclick = Mouse(wxEVT_LEFT_DCLICK, 60, 10);
    dclick.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(dclick);
    wxCommandEvent append(wxEVT_MENU, 20012);
    append.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(append);
    wxCommandEvent other(wxEVT_MENU, 20020);  // not in this pane's table
    other.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(other);
    ExpectSent(pane->sent, {{3013, 1, 1, ""}, {4605, 1, 0, ""}, {3013, 1, 2, ""}, {3013, 0, 10, ""}, {3013, 3, 3, ""}},
        7001);
}

TEST_F(CmpPaneTest, EventTableRoutesCopyCommandsOnly)
{
    // Only the first id belongs to this pane. The Append and Edit ids of the interactive pane must
    // have no effect when they arrive here.
    for (int id : {20021, 20012, 20000}) {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(pane);
        pane->GetEventHandler()->ProcessEvent(command);
    }
    ExpectSent(pane->sent, {{1112, 0, 0, "CopyMarkedSampleData"}}, 7002);
}
