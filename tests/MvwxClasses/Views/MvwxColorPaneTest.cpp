// The patch grid pane and the colour swatch: layout arithmetic with injected sizes,
// colour decoding, setters, and painting into memory DCs.
#include "MvwxClasses/Views/MvwxColorPane.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "MvCore/MvError.h"
#include "MvwxTestSupport.h"

namespace {
// The pane with its sizes given by the test instead of the window manager.
class SizedPane : public MvwxColorPatchesPane {
public:
    using MvwxColorPatchesPane::MvwxColorPatchesPane;
    // The size overrides let the margin, centring and hit arithmetic run on exact numbers, with no
    // window shown and no dependence on the desktop's scroll bars.
    wxSize GetPaneVirtualSize() const override { return virtualSize; }
    wxSize GetPaneFullSize() const override { return fullSize; }
    int GetVScrollbarWidth() const override { return scrollbarWidth; }
    // Writes the member alone. Rows and columns stay as they were until SetLayout is called, so
    // tests set the count first and the layout after it.
    void SetCount(int count) { m_count = count; }
    void SetAspect(int mode) { m_aspectMode = mode; }
    // Replaces all flags, including the column-order bit that SetLayout keeps among them. Call
    // this before SetLayout or that bit is lost.
    void SetRawFlags(int flags) { m_flags = flags; }
    void SetMode(int mode) { m_displayMode = mode; }
    wxSize virtualSize{300, 100};
    wxSize fullSize{300, 100};
    int scrollbarWidth = 15;
};

// Writes each float as eight lower-case hex digits, lowest byte first, the form DecodePatchColours
// reads. For example 1.0f has the bits 3f800000 and becomes "0000803f". The extra bytes let a test
// end the text in the middle of a record.
std::string HexOfFloats(const std::vector<float>& values, int extraBytes = 0)
{
    std::string hex;
    // Two digits and the closing zero that snprintf writes.
    char buffer[3];
    auto put = [&](uint8_t byte) {
        std::snprintf(buffer, sizeof buffer, "%02x", byte);
        hex += buffer;
    };
    for (float value : values) {
        uint32_t bits;
        // Copying the bytes gives the bit pattern without reading a float through a pointer of
        // another type.
        std::memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i)
            put(uint8_t(bits >> (8 * i)));
    }
    for (int i = 0; i < extraBytes; ++i)
        put(0xab);
    return hex;
}

// Records of red, green and blue (and three unused zeros).
std::string Records(const std::vector<std::array<float, 3>>& colours)
{
    // Six floats make a record of 24 bytes, or 48 digits. Each colour here is given on the 0 to
    // 255 scale, not 0 to 1.
    std::vector<float> values;
    for (const auto& c : colours)
        values.insert(values.end(), {c[0], c[1], c[2], 0, 0, 0});
    return HexOfFloats(values);
}

// Lines may be antialiased by half a pixel.
bool Near(const wxColour& a, const wxColour& b)
{
    // Each channel is compared on its own, so a shift in one of them is not hidden by the other
    // two.
    return std::abs(a.Red() - b.Red()) <= 48 && std::abs(a.Green() - b.Green()) <= 48 &&
        std::abs(a.Blue() - b.Blue()) <= 48;
}

// Counts relayouts, repaint requests (with their erase flag) and paints.
template <class Base>
class Counting : public Base {
public:
    using Base::Base;
    using Base::Draw;
    // Counts first and then forwards to the base class, so the pane behaves as usual while it is
    // being watched. A relayout caused from inside the base class is counted too, since the call
    // is virtual.
    void UpdateLayout() override
    {
        ++layouts;
        Base::UpdateLayout();
    }
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        (rect ? parts : refreshes).push_back(erase);
        Base::Refresh(erase, rect);
    }
    // A Draw declared here would hide any other Draw overload of the base by name; the
    // using-declaration above keeps them reachable.
    void Draw(wxDC& dc) override
    {
        ++draws;
        Base::Draw(dc);
    }
    // Called after the set-up steps, so the counts that follow belong to the step under test
    // alone.
    void Reset()
    {
        layouts = draws = 0;
        refreshes.clear();
        parts.clear();
    }
    int layouts = 0;
    int draws = 0;
    std::vector<bool> refreshes; // of the whole pane
    std::vector<bool> parts;     // of a rectangle of it
};

class PatchPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "patches", wxDefaultPosition, wxSize(400, 300));
        // The frame owns the pane as its child window, so TearDown destroys the frame and nothing
        // deletes the pane directly. The frame is not shown: these tests call the layout and
        // drawing methods themselves.
        pane = new SizedPane(frame, wxID_ANY, wxSize(300, 100), 0);
    }
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
    SizedPane* pane = nullptr;
};
}  // namespace

// A positive layout is a number of rows filled column by column; a negative one is a number of
// columns filled row by row. SetLayout returns the other dimension, rounded up: 12 patches in 3
// rows need 4 columns, and in 5 columns they need 3 rows.
TEST_F(PatchPane, TwelvePatchExampleInColumnOrder)
{
    pane->SetCount(12);
    EXPECT_EQ(pane->SetLayout(3), 4);
    EXPECT_EQ(pane->GetRowCount(), 3);
    EXPECT_EQ(pane->GetColumnCount(), 4);
    EXPECT_TRUE(pane->GetFlags() & kMvPatchColumnOrder);
    int w = 0, h = 0;
    // The cell is 300 / 4 = 75 wide and 100 / 3 = 33 high, and the patch is the square that fits
    // in it.
    pane->GetPatchSize(&w, &h, wxSize(300, 100));
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 33);
    int x = 0, y = 0;
    // Patch 4 in columns of three is column 4 / 3 = 1, row 4 % 3 = 1, so it starts at (33, 33).
    pane->GetPatchPosition(4, w, h, &x, &y, wxSize(300, 100));
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 33);

    EXPECT_EQ(pane->SetLayout(-5), 3);
    EXPECT_EQ(pane->GetColumnCount(), 5);
    EXPECT_EQ(pane->GetRowCount(), 3);
    EXPECT_FALSE(pane->GetFlags() & kMvPatchColumnOrder);
}

TEST_F(PatchPane, LayoutZeroAndMostNegativeAreMathErrors)
{
    pane->SetCount(12);
    // Zero would be a division by zero, and the most negative int has no positive counterpart to
    // use as a column count. Both must be reported before any arithmetic is done with them.
    for (int value : {0, INT_MIN}) {
        try {
            pane->SetLayout(value);
            ADD_FAILURE() << value;
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::MathErr);
        }
    }
    // One above the minimum is still valid: it asks for INT_MAX columns, so all 12 patches fit in
    // a single row.
    EXPECT_EQ(pane->SetLayout(INT_MIN + 1), 1);
}

TEST_F(PatchPane, AspectModes)
{
    pane->SetCount(12);
    pane->SetLayout(3);  // grid 300 x 100: cells 75 x 33
    // Mode 3 keeps 4:3, so a height of 33 gives 33 * 4 / 3 = 44. Mode 5 fills the cell. The
    // unknown mode 9 gives the same square as mode 0.
    const struct {
        int mode, w, h;
    } cases[] = {{0, 33, 33}, {1, 75, 75}, {2, 33, 33}, {3, 44, 33}, {4, 75, 75}, {5, 75, 33}, {9, 33, 33}};
    for (const auto& c : cases) {
        pane->SetAspect(c.mode);
        int w = 0, h = 0;
        pane->GetPatchSize(&w, &h, wxSize(300, 100));
        EXPECT_EQ(w, c.w) << c.mode;
        EXPECT_EQ(h, c.h) << c.mode;
    }
    // 4:3 with a tall cell: the height follows the width.
    pane->SetAspect(3);
    int w = 0, h = 0;
    // The cell is 40 / 4 = 10 by 300 / 3 = 100. Here the width is the limit, and 10 * 3 / 4 = 7.5
    // is cut to 7.
    pane->GetPatchSize(&w, &h, wxSize(40, 300));
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 7);
}

TEST_F(PatchPane, NoRowsOrColumnsGiveOnePixelAndNoHits)
{
    int w = 0, h = 0;
    // With no patches the column count is 0, and the size calculation has to answer 1 x 1 instead
    // of dividing by it.
    pane->SetLayout(3);  // no patches: zero columns
    pane->GetPatchSize(&w, &h, wxSize(300, 100));
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(pane->HitTest(wxPoint(0, 0), wxSize(300, 100)), -1);
    pane->SetCount(5);
    pane->SetLayout(3);
    // Five patches in three rows need two columns, so the cell height is 2 / 3 = 0. A hit test
    // divides by the patch size and must refuse this case first.
    EXPECT_EQ(pane->HitTest(wxPoint(1, 1), wxSize(2, 2)), -1);  // patch size 0
}

TEST_F(PatchPane, MarginsPerDisplayMode)
{
    pane->SetRawFlags(kMvPatchRowLetters | kMvPatchColumnNumbers);
    pane->scrollbarWidth = 15;
    // Row labels take 25 pixels on the left and column labels 20 at the top. Mode 1 adds the
    // scroll bar's 15 on the left, giving 40 and a width of 260. Mode 3 reports the same margins
    // as mode 0 but leaves the size at 300 x 100.
    const struct {
        int mode, left, top, width, height;
    } cases[] = {{0, 25, 20, 275, 80}, {1, 40, 20, 260, 80}, {2, 25, 20, 275, 80}, {3, 25, 20, 300, 100}};
    for (const auto& c : cases) {
        pane->SetMode(c.mode);
        int left = 0, top = 0;
        wxSize size(300, 100);
        pane->GetMargins(&left, &top, &size);
        EXPECT_EQ(left, c.left) << c.mode;
        EXPECT_EQ(top, c.top) << c.mode;
        EXPECT_EQ(size, wxSize(c.width, c.height)) << c.mode;
    }
    // Overlay scroll bars report a negative width.
    pane->SetMode(1);
    // The negative width must count as no scroll bar; adding it as it stands would give a margin
    // of 24.
    pane->scrollbarWidth = -1;
    int left = 0, top = 0;
    wxSize size(300, 100);
    pane->GetMargins(&left, &top, &size);
    EXPECT_EQ(left, 25);
}

// Checks that HitTest undoes GetPatchPosition for both fill orders, with and without centring and
// label margins. Testing the first and last pixel of each patch catches an error of one at either
// edge.
TEST_F(PatchPane, HitTestInvertsEveryPosition)
{
    const struct {
        int count, layout, flags, fullW, fullH;
    } cases[] = {
        {12, 3, 0, 300, 100},
        {12, -5, 0, 300, 100},
        {12, 3, kMvPatchCentred, 300, 100},
        {12, -5, kMvPatchCentred, 300, 100},
        {7, -3, kMvPatchCentred | kMvPatchRowLetters | kMvPatchColumnLetters, 320, 130},
        {7, 2, kMvPatchRowNumbers | kMvPatchColumnNumbers, 300, 100},
    };
    for (const auto& c : cases) {
        // The flags go in before the layout, because SetLayout then sets or clears the
        // column-order bit in them.
        pane->SetRawFlags(c.flags);
        pane->SetCount(c.count);
        pane->SetLayout(c.layout);
        pane->fullSize = wxSize(c.fullW, c.fullH);
        wxSize size = pane->fullSize;
        int w = 0, h = 0;
        pane->GetPatchSize(&w, &h, size);
        // A patch of one pixel could be the fallback for an empty grid, and its two corners would
        // be the same point, which would prove little.
        ASSERT_GT(w, 1);
        for (int i = 0; i < c.count; ++i) {
            int x = 0, y = 0;
            pane->GetPatchPosition(i, w, h, &x, &y, size);
            EXPECT_EQ(pane->HitTest(wxPoint(x, y), size), i) << c.layout << " " << i;
            EXPECT_EQ(pane->HitTest(wxPoint(x + w - 1, y + h - 1), size), i) << c.layout << " " << i;
        }
        // Where there is no margin these points have a coordinate of -1. Integer division rounds
        // towards zero, so -1 / 33 would give column 0 if negative offsets were not turned away
        // first.
        int x = 0, y = 0;
        pane->GetPatchPosition(0, w, h, &x, &y, size);
        EXPECT_EQ(pane->HitTest(wxPoint(x - 1, y), size), -1);
        EXPECT_EQ(pane->HitTest(wxPoint(x, y - 1), size), -1);
    }
    // A cell of the grid past the last patch answers -1.
    pane->SetRawFlags(0);
    pane->SetCount(11);
    pane->SetLayout(3);
    // The point is in column 3, row 2, which is index 3 * 3 + 2 = 11, while the last of the 11
    // patches has index 10.
    EXPECT_EQ(pane->HitTest(wxPoint(3 * 33 + 1, 2 * 33 + 1), wxSize(300, 100)), -1);
}

TEST_F(PatchPane, CentringOffsetsUseTheFullSize)
{
    pane->SetCount(12);
    pane->SetLayout(3);
    pane->fullSize = wxSize(300, 100);
    int x = 0, y = 0;
    // The offsets are added to what x and y already hold, so they start at 0 here.
    pane->AddCentringOffsets(&x, &y);
    // Four patches of 33 leave 168 pixels over, 84 on each side. In height 1 pixel is left, and
    // half of it is cut to 0.
    EXPECT_EQ(x, (300 - 4 * 33) / 2);
    EXPECT_EQ(y, (100 - 3 * 33) / 2);
}

// The smaller the patch, the larger the step between labels, with 10 as the largest value in the
// table. An extent of 0 also answers 10, so a grid without a usable patch size causes no division
// by zero.
TEST_F(PatchPane, LabelSteps)
{
    const struct {
        int extent, step;
    } cases[] = {{2, 10}, {20, 2}, {40, 1}, {0, 10}, {31, 1}, {9, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(MvwxColorPatchesPane::LabelStep(c.extent), c.step) << c.extent;
}

// Channels are cut, not rounded, and limited to a byte: 254.99 gives 254, -0.5 gives 0 and 1e30
// gives 255. A NaN becomes 0. These limits must be applied before the conversion, since turning an
// out-of-range float into an integer is undefined in C++.
TEST_F(PatchPane, DecodingClampsAndLengths)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    int count = -1;
    // The caller owns the returned array of three bytes per patch and frees it with delete[]. The
    // temporary text lives until the end of this statement, so its pointer is valid throughout the
    // call.
    uint8_t* colours = pane->DecodePatchColours(
        Records({{255.9f, -0.5f, 254.99f}, {nan, inf, -inf}, {0.0f, 255.0f, 1e30f}}).c_str(), &count);
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(count, 3);
    const uint8_t expected[] = {255, 0, 254, 0, 255, 0, 0, 255, 255};
    // Nine bytes are three patches of red, green and blue; the other three floats of each record
    // leave no trace in the result.
    EXPECT_EQ(std::memcmp(colours, expected, 9), 0);
    delete[] colours;

    // 47 bytes: one record, the rest ignored.
    colours = pane->DecodePatchColours(HexOfFloats({10, 20, 30, 1, 2, 3}, 23).c_str(), &count);
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(colours[2], 30);
    delete[] colours;

    for (const char* bad : {"", "abc", "zz", "0102"}) {
        // The count starts at -1 so that the check shows it is written even when decoding fails.
        // "0102" is valid hex but, at two bytes, shorter than one record.
        count = -1;
        EXPECT_EQ(pane->DecodePatchColours(bad, &count), nullptr) << bad;
        EXPECT_EQ(count, 0) << bad;
    }
    // Upper case digits are accepted.
    std::string upper = HexOfFloats({1, 2, 3, 0, 0, 0});
    for (char& ch : upper)
        ch = char(std::toupper(ch));
    colours = pane->DecodePatchColours(upper.c_str(), &count);
    EXPECT_EQ(count, 1);
    delete[] colours;
}

// Choosing a mode rewrites some flag bits and leaves others. Mode 0 turns 0x130 into 0x180: the
// two bits of 0x30 go, 0x80 is set and 0x100 stays. Mode 3 turns 0x90 into 0x30. Modes 1 and 3
// also select aspect 4, the others aspect 0.
TEST_F(PatchPane, DisplayModesSetFlagsAndAspect)
{
    const struct {
        int mode, startFlags, flags, aspect;
    } cases[] = {
        {0, 0x130, 0x180, 0},
        {0, 0x80, 0x80, 0},
        {1, 0xb0, 0x10, 4},
        {1, 0x10, 0x10, 4},
        {2, 0xb1, 0x81, 0},
        {3, 0x90, 0x30, 4},
        {3, 0x30, 0x30, 4},
    };
    for (const auto& c : cases) {
        pane->SetRawFlags(c.startFlags);
        pane->SetDisplayMode(c.mode);
        // The column-order bit is masked out because it belongs to the layout, not to the display
        // mode.
        EXPECT_EQ(pane->GetFlags() & ~kMvPatchColumnOrder, c.flags) << c.mode;
        EXPECT_EQ(pane->GetAspectMode(), c.aspect) << c.mode;
        EXPECT_EQ(pane->GetDisplayMode(), c.mode);
    }
    try {
        pane->SetDisplayMode(4);
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::ArgErr);
        EXPECT_STREQ(e.GetMessage(), "Undefined display mode!");
    }
    EXPECT_EQ(pane->GetDisplayMode(), 3);
}

TEST_F(PatchPane, SetFlagsReturnsTheOldFlags)
{
    // The new value replaces the flags as a whole and is not merged with them: 0x10 after 0x30
    // leaves 0x10.
    EXPECT_EQ(pane->SetFlags(0x30), 0);
    EXPECT_EQ(pane->SetFlags(0x10), 0x30);
    EXPECT_EQ(pane->GetFlags(), 0x10);
}

TEST_F(PatchPane, PatchDataReplacesOnlyOnChange)
{
    std::string data = Records({{10, 20, 30}, {40, 50, 60}, {70, 80, 90}});
    pane->SetPatchData(data.c_str(), -3);
    EXPECT_EQ(pane->GetPatchCount(), 3);
    EXPECT_EQ(pane->GetColumnCount(), 3);
    wxColour colour;
    pane->GetPatchColour(1, &colour);
    EXPECT_EQ(colour, wxColour(40, 50, 60));
    // An index past the end or below zero gives white instead of reading outside the colour array.
    pane->GetPatchColour(3, &colour);
    EXPECT_EQ(colour, *wxWHITE);
    pane->GetPatchColour(-1, &colour);
    EXPECT_EQ(colour, *wxWHITE);

    // Same bytes, new layout: the colours stay, the layout follows.
    pane->SetPatchData(data.c_str(), 1);
    EXPECT_EQ(pane->GetRowCount(), 1);
    EXPECT_EQ(pane->GetPatchCount(), 3);

    // New colours of the same count.
    pane->SetPatchData(Records({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}).c_str(), 1);
    pane->GetPatchColour(2, &colour);
    EXPECT_EQ(colour, wxColour(7, 8, 9));

    // A layout of 0 clears instead of throwing; bad text clears too.
    pane->SetPatchData(data.c_str(), 0);
    EXPECT_EQ(pane->GetPatchCount(), 0);
    pane->SetPatchData(data.c_str(), 3);
    EXPECT_EQ(pane->GetPatchCount(), 3);
    pane->SetPatchData("xyz", 3);
    EXPECT_EQ(pane->GetPatchCount(), 0);
}

// The steps run in order on one pane, so each row's expectation depends on the row before it. A
// change of count or arrangement repaints with erasing, because cells that no longer exist would
// otherwise stay on screen. When just the colours differ, each cell is painted over and no erasing
// is needed.
TEST_F(PatchPane, PatchColoursRelayOutAndRepaintOnlyOnChange)
{
    auto* counted = new Counting<SizedPane>(frame, wxID_ANY, wxSize(300, 100), 0);
    std::vector<std::array<float, 3>> colours(12, {{50, 60, 70}});
    const std::string twelve = Records(colours);
    // The smallest change that can show: green of one patch goes from 60 to 61, with the count and
    // text length unchanged.
    colours[5][1] = 61;
    const std::string oneByteOff = Records(colours);
    colours.push_back({{1, 2, 3}});
    const std::string thirteen = Records(colours);
    // refresh: 0 none, 1 without erasing, 2 with erasing.
    const struct {
        const std::string* text;
        int n, count, rows, columns, layouts, refresh;
    } steps[] = {
        {&twelve, 3, 12, 3, 4, 1, 2},
        {&twelve, 3, 12, 3, 4, 0, 0},      // the same block again: nothing
        {&twelve, -5, 12, 3, 5, 1, 2},     // new arrangement, same colours
        {&oneByteOff, -5, 12, 3, 5, 1, 1}, // new colours, same arrangement
        {&oneByteOff, -5, 12, 3, 5, 0, 0},
        {&thirteen, -5, 13, 3, 5, 1, 2},   // another count
        {&thirteen, 0, 0, 3, 5, 1, 2},     // n = 0: cleared, still relaid out, nothing thrown
        {&thirteen, -5, 13, 3, 5, 1, 2},
    };
    int row = 0;
    for (const auto& step : steps) {
        counted->Reset();
        // Because the text sits in a new string each time, the pane must compare contents to
        // notice that nothing changed.
        const MvString text(step.text->c_str());  // a fresh copy each time
        EXPECT_NO_THROW(counted->SetPatchData(text, step.n)) << row;
        EXPECT_EQ(counted->GetPatchCount(), step.count) << row;
        EXPECT_EQ(counted->GetRowCount(), step.rows) << row;
        EXPECT_EQ(counted->GetColumnCount(), step.columns) << row;
        EXPECT_EQ(counted->layouts, step.layouts) << row;
        // An empty vector means no repaint at all; otherwise exactly one is expected, so a second,
        // redundant request fails too.
        const std::vector<bool> expected =
            step.refresh == 0 ? std::vector<bool>{} : std::vector<bool>{step.refresh == 2};
        EXPECT_EQ(counted->refreshes, expected) << row;
        ++row;
    }
    // Patch 12 exists only in the longer block, so its colour shows that the last step restored
    // the data after the clearing.
    wxColour colour;
    counted->GetPatchColour(12, &colour);
    EXPECT_EQ(colour, wxColour(1, 2, 3));
}

// Records of a run of patches replace those patches' colours in place and repaint their
// cells only; a run that does not fall on the patches held changes nothing.
TEST_F(PatchPane, PatchColoursFromAPatchOnReplaceThatRun)
{
    auto* counted = new Counting<SizedPane>(frame, wxID_ANY, wxSize(300, 100), 0);
    std::vector<std::array<float, 3>> colours(12, {{10, 20, 30}});
    counted->SetPatchData(Records(colours).c_str(), -4);
    // Drops the layout and repaint recorded while the pane was first filled.
    counted->Reset();
    // Two records starting at patch 5 replace patches 5 and 6; the loop then checks that the ten
    // others kept their colour.
    EXPECT_TRUE(counted->SetPatchColoursFrom(5, Records({{200, 0, 0}, {0, 200, 0}}).c_str()));
    for (int i = 0; i < 12; ++i) {
        wxColour colour;
        counted->GetPatchColour(i, &colour);
        EXPECT_EQ(colour, i == 5 ? wxColour(200, 0, 0) : i == 6 ? wxColour(0, 200, 0) : wxColour(10, 20, 30)) << i;
    }
    EXPECT_EQ(counted->layouts, 0);
    EXPECT_TRUE(counted->refreshes.empty()) << "the cells alone, not the pane";
    // Both cells are covered by a single request for a rectangle, without erasing.
    EXPECT_EQ(counted->parts, std::vector<bool>{false});
    // The first run starts on the last patch but has two records, so it would end past the array;
    // the others start below zero or hold no usable record. All are refused as a whole.
    for (const auto& [first, text] : std::vector<std::pair<int, std::string>>{
             {11, Records({{1, 1, 1}, {2, 2, 2}})}, {-1, Records({{1, 1, 1}})}, {0, "zz"}, {0, ""}}) {
        SCOPED_TRACE(first);
        EXPECT_FALSE(counted->SetPatchColoursFrom(first, text.c_str()));
    }
    // Patch 11 was the one valid target of the overlong run. It keeps its colour, so nothing was
    // written before the run was refused.
    wxColour last;
    counted->GetPatchColour(11, &last);
    EXPECT_EQ(last, wxColour(10, 20, 30));
}

// A paint of part of the pane draws the patches that meet that part, whatever the order of
// the grid; a paint of all of it (printing) every patch.
TEST_F(PatchPane, PaintingPartOfTheGridDrawsThePatchesItMeets)
{
    struct Area : SizedPane {
        using SizedPane::SizedPane;
        // Notes the index and then draws as usual, so the list holds exactly the patches that the
        // grid loop asked for.
        void DrawPatch(wxDC& dc, int index, const wxRect& rect) override
        {
            drawn.push_back(index);
            SizedPane::DrawPatch(dc, index, rect);
        }
        // Sets the paint area around a single Draw and empties it afterwards. An empty area means
        // that everything is to be drawn, which the end of this test relies on.
        void Paint(wxDC& dc, const wxRect& area)
        {
            drawn.clear();
            m_paintArea = area;
            Draw(dc);
            m_paintArea = wxRect();
        }
        std::vector<int> drawn;
    };
    auto* area = new Area(frame, wxID_ANY, wxSize(300, 100), 0);
    // 12 patches in a 300 x 100 pane (aspect 0): three rows of four (cells of 33), or four
    // rows of three (cells of 25).
    std::vector<std::array<float, 3>> colours(12, {{10, 20, 30}});
    struct Case {
        int layout;
        wxRect part;
        std::vector<int> expected;
    };
    // The area's first and last pixels are divided by the cell size. Columns 40 to 79 over cells
    // of 33 touch columns 1 and 2, and in row 1 of four these are patches 5 and 6. In the fifth
    // case pixels 0 to 99 would reach column 3, but the grid has three columns, so the range stops
    // at column 2.
    const Case cases[] = {
        {-4, wxRect(40, 40, 10, 10), {5}},             // row order, cells of 33: row 1, column 1
        {-4, wxRect(40, 40, 40, 10), {5, 6}},          // and the column beside it
        {-4, wxRect(30, 30, 10, 10), {0, 1, 4, 5}},    // the corner of four cells
        {4, wxRect(30, 30, 10, 10), {5}},              // column order, cells of 25: column 1, row 1
        {4, wxRect(0, 80, 100, 5), {3, 7, 11}},        // the last row
        {-4, wxRect(0, 0, 300, 100), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        area->SetPatchData(Records(colours).c_str(), c.layout);
        MvwxDrawToImage(300, 100, [&](wxDC& dc) { area->Paint(dc, c.part); });
        std::vector<int> drawn = area->drawn;
        // Sorted because the order of drawing differs between row and column layouts and is not
        // what is checked here.
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, c.expected);
    }
    // With no paint area set, all twelve patches must be drawn.
    area->drawn.clear();
    MvwxDrawToImage(300, 100, [&](wxDC& dc) { area->Draw(dc); });
    EXPECT_EQ(area->drawn.size(), 12u);
}

// The row and column labels of a paint of part of the pane: those level with and above the
// part are laid out, the others not (on a large chart they cost more than its patches).
TEST_F(PatchPane, PaintingPartOfTheGridDrawsTheLabelsBesideIt)
{
    struct Area : SizedPane {
        using SizedPane::SizedPane;
        wxImage Paint(const wxRect& area)
        {
            return MvwxDrawToImage(300, 100, [&](wxDC& dc) {
                m_paintArea = area;
                Draw(dc);
                m_paintArea = wxRect();
            });
        }
    };
    auto* area = new Area(frame, wxID_ANY, wxSize(300, 100), 0);
    area->SetBackgroundColour(*wxWHITE);
    // The flags are written first because filling in the data works out the layout and stores its
    // fill order in them.
    area->SetRawFlags(kMvPatchRowNumbers | kMvPatchColumnLetters);
    area->SetPatchData(Records(std::vector<std::array<float, 3>>(12, {{10, 20, 30}})).c_str(), -4);
    int w = 0, h = 0, x0 = 0, y0 = 0;
    area->GetPatchSize(&w, &h, area->GetPaneVirtualSize());
    area->GetPatchOrigin(0, &x0, &y0);
    // Both margins must really exist; bands of no width would make the label checks below
    // meaningless.
    ASSERT_GT(x0, 10);
    ASSERT_GT(y0, 10);
    // The labels' bands: the row labels left of the grid, the column labels above it.
    const auto rowLabel = [&](int r) { return wxRect(0, y0 + h * r, x0, h); };
    const auto columnLabel = [&](int c) { return wxRect(x0 + w * c, 0, w, y0); };
    // Text is detected as any second colour in the band, so this works with any font but needs a
    // plain background.
    const auto written = [](const wxImage& image, const wxRect& band) {
        return !MvwxIsOneColour(image.GetSubImage(band));
    };
    // The full paint is the control: it proves that each band gets a label, so a blank band in the
    // second image is due to the limited area.
    const wxImage whole = area->Paint(wxRect(0, 0, 300, 100));
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(written(whole, rowLabel(r))) << r;
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(written(whole, columnLabel(c))) << c;
    // The last patch (row 3, column D) alone.
    const wxImage last = area->Paint(wxRect(x0 + 3 * w + 2, y0 + 2 * h + 2, w - 4, h - 4));
    EXPECT_TRUE(written(last, rowLabel(2)));
    EXPECT_TRUE(written(last, columnLabel(3)));
    for (int r = 0; r < 2; ++r)
        EXPECT_FALSE(written(last, rowLabel(r))) << r;
    for (int c = 0; c < 3; ++c)
        EXPECT_FALSE(written(last, columnLabel(c))) << c;
}

TEST_F(PatchPane, UnknownDisplayModeChangesNothing)
{
    // Starts with a bit that mode 1 keeps, so the expected flags are 0x01 and 0x10 together. They
    // must be the same after each refusal, which means that the mode is checked before any member
    // is changed.
    pane->SetRawFlags(0x1);
    pane->SetDisplayMode(1);
    for (int mode : {4, -1}) {
        try {
            pane->SetDisplayMode(mode);
            ADD_FAILURE() << mode;
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::ArgErr);
            EXPECT_STREQ(e.GetMessage(), "Undefined display mode!");
        }
        EXPECT_EQ(pane->GetDisplayMode(), 1);
        EXPECT_EQ(pane->GetAspectMode(), 4);
        EXPECT_EQ(pane->GetFlags() & ~kMvPatchColumnOrder, 0x11);
    }
}

TEST_F(PatchPane, ZoomKeepsThePatchSizeInRange)
{
    pane->SetPatchData(Records({{1, 2, 3}, {4, 5, 6}}).c_str(), 1);
    // Zooming by nothing still switches to display mode 3, with both bits of 0x30 set.
    pane->Zoom(0);
    EXPECT_EQ(pane->GetDisplayMode(), 3);
    EXPECT_EQ(pane->GetFlags() & 0x30, 0x30);
    // Both extremes must be held within limits. No size is compared here; the calls just have to
    // return normally.
    pane->Zoom(-100000);
    pane->Zoom(INT_MAX);  // no overflow of the virtual size
    SUCCEED();
}

TEST_F(PatchPane, ScrollToPatchNeedsScrolling)
{
    pane->SetPatchData(Records({{1, 2, 3}, {4, 5, 6}}).c_str(), 1);
    pane->SetDisplayMode(0);
    // Mode 0 fits the grid into the pane and does not scroll, so a valid index is refused. In mode
    // 3 scrolling is possible and the index itself is the reason for refusal.
    EXPECT_FALSE(pane->ScrollToPatch(1));
    pane->SetDisplayMode(3);
    EXPECT_FALSE(pane->ScrollToPatch(-1));
}

TEST_F(PatchPane, CtrlKeysZoom)
{
    const struct {
        int key;
        bool ctrl, zooms;
    } cases[] = {{'=', true, true}, {'-', true, true}, {'+', false, false}, {WXK_NUMPAD_ADD, true, true},
        {'a', true, false}};
    for (const auto& c : cases) {
        // Each row starts in mode 0, since zooming switches to mode 3 and that change is how a
        // zoom is recognised.
        pane->SetDisplayMode(0);
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = c.key;
        // Plain characters carry their code in both fields; the keypad key has no character and
        // gets 0.
        event.m_uniChar = c.key < 128 ? c.key : 0;
        event.SetControlDown(c.ctrl);
        pane->OnKeyDown(event);
        EXPECT_EQ(pane->GetDisplayMode() == 3, c.zooms) << c.key;
        // A key that zooms is used up; any other must be skipped so that it goes on to further
        // handlers.
        EXPECT_EQ(event.GetSkipped(), !c.zooms) << c.key;
    }
}

TEST_F(PatchPane, EmptyPaneDrawsGreyFrameAndDiagonals)
{
    pane->virtualSize = wxSize(60, 40);
    wxImage image = MvwxDrawToImage(60, 40, [&](wxDC& dc) { pane->Draw(dc); });
    const wxColour grey(128, 128, 128);
    EXPECT_EQ(MvwxPixel(image, 30, 0), grey);
    EXPECT_EQ(MvwxPixel(image, 0, 20), grey);
    EXPECT_EQ(MvwxPixel(image, 59, 20), grey);
    EXPECT_EQ(MvwxPixel(image, 30, 39), grey);
    // The exact pixel of the crossing depends on how the lines are rasterised, so any marked pixel
    // in these seven rows will do.
    int onDiagonal = 0;  // the diagonals cross near the centre
    for (int y = 17; y <= 23; ++y)
        onDiagonal += MvwxPixel(image, 30, y) != *wxWHITE;
    EXPECT_GE(onDiagonal, 1);
    // At x = 15 the falling line is at 15 * 39 / 59, about 10, and the rising one at 39 - 15 * 39
    // / 60, about 29.
    EXPECT_NE(MvwxPixel(image, 15, 10), *wxWHITE);  // on (0, 0)-(59, 39)
    EXPECT_NE(MvwxPixel(image, 15, 29), *wxWHITE);  // on (0, 39)-(60, 0)
    EXPECT_NE(MvwxPixel(image, 30, 10), grey);
}

TEST_F(PatchPane, PatchColoursOutlinesAndLabels)
{
    pane->SetBackgroundColour(*wxWHITE);
    pane->SetRawFlags(kMvPatchOutline);
    pane->SetPatchData(Records({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}}).c_str(), 2);
    // Two rows and two columns in 80 x 80 give patches of 40, so the sampled points at 20 and 60
    // are patch centres, and 0 and 39 are the edges where the outline runs.
    pane->virtualSize = wxSize(80, 80);
    wxImage image = MvwxDrawToImage(80, 80, [&](wxDC& dc) { pane->Draw(dc); });
    // Column order, two rows: patch 1 below patch 0, patch 2 right of patch 0.
    EXPECT_EQ(MvwxPixel(image, 20, 20), wxColour(255, 0, 0));
    EXPECT_EQ(MvwxPixel(image, 20, 60), wxColour(0, 255, 0));
    EXPECT_EQ(MvwxPixel(image, 60, 20), wxColour(0, 0, 255));
    EXPECT_EQ(MvwxPixel(image, 60, 60), wxColour(10, 20, 30));
    EXPECT_EQ(MvwxPixel(image, 0, 20), *wxBLACK);
    EXPECT_EQ(MvwxPixel(image, 39, 20), *wxBLACK);

    // Row labels take a left margin and paint text there.
    pane->SetRawFlags(kMvPatchRowNumbers | kMvPatchColumnOrder);
    // The 25 extra pixels are the label margin. The patches stay 40 wide and the centre of patch 0
    // moves from 20 to 45.
    pane->virtualSize = wxSize(105, 80);
    image = MvwxDrawToImage(105, 80, [&](wxDC& dc) { pane->Draw(dc); });
    EXPECT_EQ(MvwxPixel(image, 45, 20), wxColour(255, 0, 0));
    EXPECT_FALSE(MvwxIsOneColour(image.GetSubImage(wxRect(0, 0, 25, 80))));
}

TEST_F(PatchPane, DrawerDrawPaintsTheGrid)
{
    pane->SetPatchData(Records({{0, 128, 0}}).c_str(), 1);
    pane->virtualSize = wxSize(30, 30);
    // Calls through the base class, as code that knows only the Drawer interface would, to check
    // that the page call reaches the grid painting.
    Drawer* drawer = pane;
    wxImage image = MvwxDrawToImage(30, 30, [&](wxDC& dc) { drawer->Draw(dc, 1); });
    EXPECT_EQ(MvwxPixel(image, 15, 15), wxColour(0, 128, 0));
    int w = -1, h = -1;
    EXPECT_EQ(drawer->GetDrawSize(&w, &h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(drawer->GetPageCount(), 1);
}

// Uses a shown window and real paint events, since it checks that no repaint is even queued.
TEST(PatchPaneWindow, UnchangedTenThousandPatchBlockCostsNoRepaint)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "unchanged", wxDefaultPosition, wxSize(400, 300));
    auto* pane = new Counting<MvwxColorPatchesPane>(frame, wxID_ANY, wxSize(300, 200), 0);
    pane->SetSize(0, 0, 300, 200);
    std::vector<std::array<float, 3>> colours(10000);
    // The index is split over red and green, so no two of the 10000 patches share a colour.
    for (int i = 0; i < 10000; ++i)
        colours[size_t(i)] = {{float(i % 256), float(i / 256), 128}};
    const std::string block = Records(colours);
    pane->SetPatchData(MvString(block.c_str()), -100);
    frame->Show();
    // The first paint arrives through the event loop. Waiting for it and then letting remaining
    // events run keeps late start-up paints out of the counts.
    ASSERT_TRUE(MvwxWaitFor([&] { return pane->draws > 0; }));
    MvwxPump(100);
    pane->Reset();

    pane->SetPatchData(MvString(block.c_str()), -100);
    // Gives a wrongly queued paint time to arrive; without this the check for zero draws could
    // pass too early.
    MvwxPump(200);
    EXPECT_EQ(pane->layouts, 0);
    EXPECT_TRUE(pane->refreshes.empty());
    EXPECT_EQ(pane->draws, 0);
    EXPECT_EQ(pane->GetPatchCount(), 10000);

    // The hook does see a real change.
    colours[9999][2] = 0;
    pane->SetPatchData(MvString(Records(colours).c_str()), -100);
    EXPECT_TRUE(MvwxWaitFor([&] { return pane->draws > 0; }));
    frame->Destroy();
    // A shown frame is deleted later, from the event loop, so events are run once more before the
    // next test.
    MvwxPump(50);
}

namespace {
class Swatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "swatch", wxDefaultPosition, wxSize(200, 200));
        // The border colour comes before the fill colour here, the reverse of SetColours. The pen
        // width of 1 follows them.
        swatch = new MvwxColorPane(frame, 10034, wxSize(100, 100), blue, red, 1, 0);
    }
    void TearDown() override { frame->Destroy(); }
    // Draws into an image of the given size, whatever size the window has, so each test can choose
    // dimensions with simple arithmetic.
    wxImage Paint(int w, int h) { return MvwxDrawToImage(w, h, [&](wxDC& dc) { swatch->DrawSwatch(dc, w, h); }); }
    const wxColour red{255, 0, 0};
    const wxColour blue{0, 0, 255};
    const wxColour green{0, 255, 0};
    wxFrame* frame = nullptr;
    MvwxColorPane* swatch = nullptr;
};
}  // namespace

TEST_F(Swatch, ConstructorTakesBorderFirst)
{
    EXPECT_EQ(swatch->GetBorderColour(), blue);
    EXPECT_EQ(swatch->GetFillColour(), red);
    EXPECT_EQ(swatch->GetThirdColour(), wxColour(128, 128, 128));
    // Without a width argument the pen keeps its width of 1.
    swatch->SetBorderColour(green);
    EXPECT_EQ(swatch->GetPenWidth(), 1);
    swatch->SetThirdColour(green, 4);
    EXPECT_EQ(swatch->GetPenWidth(), 4);
    // The fill comes first in this call, and a negative width means that the current one stays.
    swatch->SetColours(blue, red, -1);
    EXPECT_EQ(swatch->GetFillColour(), blue);
    EXPECT_EQ(swatch->GetBorderColour(), red);
    EXPECT_EQ(swatch->GetPenWidth(), 4);
}

TEST_F(Swatch, FramedRectangleAndUnknownStyles)
{
    // Style 7 is not a defined style and must look the same as style 0.
    for (int style : {0, 7}) {
        swatch->SetStyle(style);
        wxImage image = Paint(40, 30);
        EXPECT_EQ(MvwxPixel(image, 20, 15), red) << style;
        EXPECT_EQ(MvwxPixel(image, 0, 15), blue) << style;
    }
    // One pixel wide: a vertical line in the border colour.
    wxImage line = Paint(1, 30);
    // The line may be blended with the background, so these pixels are compared with a tolerance.
    for (int y : {0, 5, 28})
        EXPECT_TRUE(Near(MvwxPixel(line, 0, y), blue)) << y;
}

TEST_F(Swatch, DiagonalSplitEllipseAndThreeParts)
{
    // A frame width of 10 would show at (30, 3) if the diagonal style used it; that pixel must
    // still have the fill colour.
    swatch->SetBorderColour(blue, 10);
    swatch->SetStyle(1);
    wxImage image = Paint(40, 40);
    EXPECT_EQ(MvwxPixel(image, 5, 5), red);
    EXPECT_EQ(MvwxPixel(image, 34, 34), blue);
    EXPECT_EQ(MvwxPixel(image, 30, 3), red);  // pen width 1 whatever the frame width

    swatch->SetBorderColour(blue, 1);
    swatch->SetStyle(2);
    image = Paint(40, 40);
    EXPECT_EQ(MvwxPixel(image, 20, 20), red);
    EXPECT_EQ(MvwxPixel(image, 0, 0), *wxWHITE);  // corners keep the background

    swatch->SetThirdColour(green);
    swatch->SetStyle(3);
    // A height of 33 puts the boundary at row 14: the fill above it, the border colour below on
    // the left and the third colour below on the right.
    image = Paint(40, 33);
    EXPECT_EQ(MvwxPixel(image, 20, 5), red);
    EXPECT_EQ(MvwxPixel(image, 5, 28), blue);
    EXPECT_EQ(MvwxPixel(image, 30, 28), green);
}

TEST_F(Swatch, ColourSettersRepaintAtOnceDrawStyleDoesNot)
{
    struct CountingSwatch : MvwxColorPane {
        using MvwxColorPane::MvwxColorPane;
        void Refresh(bool erase = true, const wxRect* rect = nullptr) override
        {
            // Upper case records a repaint with erasing and lower case one without, so "ru" is a
            // repaint without erasing followed by an immediate update.
            log += erase ? "R" : "r";
            MvwxColorPane::Refresh(erase, rect);
        }
        // Just logged and not passed on, so no paint happens in the middle of a setter.
        void Update() override { log += "u"; }
        std::string log;
    };
    auto* counted = new CountingSwatch(frame, wxID_ANY, wxSize(50, 50), blue, red, 3, 0);
    // The rows share one swatch, so each lists the full state after all the setters before it.
    // Widths below zero are ignored, but 0 is a real width: the third row stores it.
    const struct {
        const char* name;
        std::function<void()> set;
        wxColour fill, second, third;
        int width;
        const char* log;
    } cases[] = {
        {"fill", [&] { counted->SetFillColour(green); }, green, blue, wxColour(128, 128, 128), 3, "ru"},
        {"second", [&] { counted->SetBorderColour(red, -1); }, green, red, wxColour(128, 128, 128), 3, "ru"},
        {"second+width", [&] { counted->SetBorderColour(blue, 0); }, green, blue, wxColour(128, 128, 128), 0, "ru"},
        {"third", [&] { counted->SetThirdColour(red, 7); }, green, blue, red, 7, "ru"},
        {"both", [&] { counted->SetColours(blue, green, -5); }, blue, green, red, 7, "ru"},
        {"style", [&] { counted->SetStyle(3); }, blue, green, red, 7, ""},
    };
    for (const auto& c : cases) {
        // Clearing first also removes any repaint logged while the swatch was created.
        counted->log.clear();
        c.set();
        EXPECT_EQ(counted->log, c.log) << c.name;
        EXPECT_EQ(counted->GetFillColour(), c.fill) << c.name;
        EXPECT_EQ(counted->GetBorderColour(), c.second) << c.name;
        EXPECT_EQ(counted->GetThirdColour(), c.third) << c.name;
        EXPECT_EQ(counted->GetPenWidth(), c.width) << c.name;
    }
    EXPECT_EQ(counted->GetStyle(), 3);
}

TEST(SwatchBoundary, HeightOverTwoPointTwoTruncated)
{
    // The stored 2.2 is slightly above the true value, so 33 / 2.2 comes out just under 15 and is
    // cut to 14. Rounding, or integer arithmetic with 10 / 22, would give 15 and move the boundary
    // by a row.
    EXPECT_EQ(MvwxColorPane::ThreePartBoundary(33), 14);
    EXPECT_EQ(MvwxColorPane::ThreePartBoundary(22), 10);
    EXPECT_EQ(MvwxColorPane::ThreePartBoundary(100), 45);
}

// Two columns in 80 x 40 give patches of 40 that touch: pixel 39 belongs to the first and pixel 40
// to the second, with no gap or overlap from a pen.
TEST_F(PatchPane, FillCoversExactlyThePatchRectangle)
{
    pane->SetPatchData(Records({{255, 0, 0}, {0, 255, 0}}).c_str(), -2);
    pane->virtualSize = wxSize(80, 40);
    wxImage image = MvwxDrawToImage(80, 40, [&](wxDC& dc) { pane->Draw(dc); });
    EXPECT_EQ(MvwxPixel(image, 0, 0), wxColour(255, 0, 0));
    EXPECT_EQ(MvwxPixel(image, 39, 39), wxColour(255, 0, 0));
    EXPECT_EQ(MvwxPixel(image, 40, 0), wxColour(0, 255, 0));
    EXPECT_EQ(MvwxPixel(image, 79, 39), wxColour(0, 255, 0));
}

TEST(PatchPaneWindow, ZoomGrowsTheVirtualSizeAndScrollsToAPatch)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "zoom", wxDefaultPosition, wxSize(400, 300));
    auto* pane = new MvwxColorPatchesPane(frame, wxID_ANY, wxSize(200, 100), 0);
    pane->SetSize(0, 0, 200, 100);
    std::vector<std::array<float, 3>> colours(40, {{100, 100, 100}});
    pane->SetPatchData(Records(colours).c_str(), -10);  // 10 columns, 4 rows
    // Enters the zoomed mode without changing the size, which gives the starting patch width for
    // the comparison below.
    pane->Zoom(0);
    int w0 = 0, h0 = 0;
    pane->GetPatchSize(&w0, &h0, pane->GetVirtualSize());
    pane->Zoom(30);
    int w1 = 0, h1 = 0;
    pane->GetPatchSize(&w1, &h1, pane->GetVirtualSize());
    EXPECT_EQ(w1, w0 + 30);
    EXPECT_GE(pane->GetVirtualSize().x, 10 * w1);
    // Patch 39 is the last one, at the bottom right, so reaching it has to move the view sideways.
    EXPECT_TRUE(pane->ScrollToPatch(39));
    int x = 0, y = 0;
    pane->GetViewStart(&x, &y);
    EXPECT_GT(x, 0);
    EXPECT_TRUE(pane->IsPatchVisible(39));
    // The result tells whether the view moved, so a second request for a visible patch answers
    // false.
    EXPECT_FALSE(pane->ScrollToPatch(39));  // already visible
    // Shrinking far beyond nothing must stop at a width of at least one pixel, as later divisions
    // use it.
    pane->Zoom(-100000);
    pane->GetPatchSize(&w1, &h1, pane->GetVirtualSize());
    EXPECT_GE(w1, 1);

    // Centred: no scrolling, so the request is refused and the view stays.
    pane->Zoom(30);
    // Leaving the zoomed mode comes first; the view position is read after it, so the comparison
    // sees just what the refused request does.
    pane->SetDisplayMode(0);
    pane->GetViewStart(&x, &y);
    EXPECT_FALSE(pane->ScrollToPatch(0));
    int x2 = -1, y2 = -1;
    pane->GetViewStart(&x2, &y2);
    EXPECT_EQ(x2, x);
    EXPECT_EQ(y2, y);
    // Zooming again from the fitted mode must respect the same lower limit on the patch width.
    pane->Zoom(-100000);
    pane->GetPatchSize(&w1, &h1, pane->GetVirtualSize());
    EXPECT_GE(w1, 1);
    frame->Destroy();
}
