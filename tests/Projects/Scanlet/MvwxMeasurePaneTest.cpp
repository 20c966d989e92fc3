// The monitor measuring pane: the colour texts it reads, the spot, the full-screen fill
// and the test pattern drawn into memory, the blank cursor and the mouse events it hands
// to its parent.
#include "MvwxMeasurePane.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "MvwxTestSupport.h"

namespace {

// The frame colour given to each pane. It differs from the fills and backgrounds of the drawing
// tests, so a grey pixel there can only come from an outline.
const wxColour kGrey(128, 128, 128);

// Each test gets a fresh frame that is already shown. The panes are its children and are deleted
// with it, so a test need not delete them itself.
class MeasurePaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Pane", wxPoint(30, 30), wxSize(400, 400));
        frame->Show();
    }
    void TearDown() override { MvwxDestroyAndWait(frame); }
    MvwxMeasurePane* Pane(const wxSize& size, int32_t pen, int32_t full)
    {
        return new MvwxMeasurePane(frame, size, kGrey, pen, full);
    }
    // Calls Draw directly on a memory DC of the pane's own size, so no paint event has to arrive.
    // Pixels that Draw leaves alone keep the background colour, which lets a test tell untouched
    // from painted.
    static wxImage Drawn(MvwxMeasurePane* pane, const wxColour& background = wxColour(10, 200, 30))
    {
        const wxSize size = pane->GetSize();
        return MvwxDrawToImage(size.GetWidth(), size.GetHeight(), [&](wxDC& dc) { pane->Draw(dc); }, background);
    }
    wxFrame* frame = nullptr;
};

// Leaves out alpha, so a test that cares about opacity has to check it separately.
std::string Rgb(const wxColour& c)
{
    return std::to_string(c.Red()) + " " + std::to_string(c.Green()) + " " + std::to_string(c.Blue());
}

// Reading stops at the first piece that is no integer, and the count tells how many came before
// it: the comma in "255,0,0" ends it after 1, and a sign apart from its digits, as in "- 1 2 3",
// gives 0. Values beyond 32 bits are held at the nearest limit.
TEST(MeasurePaneText, ThreeIntegersAsTheFormatReadsThem)
{
    struct Case {
        const char* text;
        int count;
        std::vector<int32_t> values;
    };
    const Case cases[] = {
        {"255 0 0", 3, {255, 0, 0}},
        {"  -1\t+2\n3 rest", 3, {-1, 2, 3}},
        {"255,0,0", 1, {255}},
        {"255 0", 2, {255, 0}},
        {"", 0, {}},
        {"- 1 2 3", 0, {}},
        {"99999999999 -99999999999 2147483648", 3, {INT32_MAX, INT32_MIN, INT32_MAX}},
        {"-2147483648 2147483647 0", 3, {INT32_MIN, INT32_MAX, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t values[3] = {7, 7, 7};
        // Must be an ASSERT: the loop below indexes the expected values up to this count, and a
        // wrong count could run past their end.
        ASSERT_EQ(MvwxReadThreeInts(c.text, values), c.count);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(values[i], c.values[i]);
    }
}

TEST_F(MeasurePaneTest, ConstructedAsTheDialogsNeedIt)
{
    MvwxMeasurePane* pane = Pane(wxSize(200, 200), 5, 0);
    EXPECT_EQ(pane->GetId(), 11011);
    EXPECT_EQ(pane->GetName(), "panel");
    EXPECT_EQ(pane->GetParent(), frame);
    EXPECT_EQ(pane->GetSize(), wxSize(200, 200));
    EXPECT_EQ(Rgb(pane->patchColour), "255 255 255");
    EXPECT_EQ(pane->frameColour, kGrey);
    EXPECT_EQ(pane->penWidth, 5);
    EXPECT_EQ(pane->fullScreen, 0);
    EXPECT_EQ(pane->patternMode, 0);
    EXPECT_EQ(pane->cursorKind, wxCURSOR_BLANK);
}

// One pane takes all rows in turn, so their order matters: the rows marked unchanged expect the
// colour left by "256 300 7". Each component keeps its low 8 bits, so 256 becomes 0, 300 becomes
// 44 and -1 becomes 255. A negative first number also becomes the pattern mode, and the next
// complete text without one sets it back to 0.
TEST_F(MeasurePaneTest, ColourTextsChooseColourOrPattern)
{
    MvwxMeasurePane* pane = Pane(wxSize(200, 200), 0, 1);
    struct Case {
        const char* text;
        const char* colour; // after the text
        int32_t mode;
    };
    const Case cases[] = {
        {"255 0 0", "255 0 0", 0},
        {"0 0 255", "0 0 255", 0},
        {"128 128 128", "128 128 128", 0},
        {"-1 0 0", "255 0 0", -1},
        {"0 255 0", "0 255 0", 0},
        {"-2 0 0", "254 0 0", -2},
        {"256 300 7", "0 44 7", 0},
        {"255,0,0", "0 44 7", 0},       // unchanged
        {"255 0", "0 44 7", 0},         // unchanged
        {"", "0 44 7", 0},              // unchanged
        {"1\n2\t3", "1 2 3", 0},
        {"99999999999 0 0", "255 0 0", 0}, // bounded, not overflowing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pane->SetColour(c.text);
        EXPECT_EQ(Rgb(pane->patchColour), c.colour);
        EXPECT_EQ(pane->patternMode, c.mode);
        EXPECT_EQ(pane->patchColour.Alpha(), 255);
    }
}

TEST_F(MeasurePaneTest, WindowedSpotWithItsRim)
{
    // The pen is 5 wide and centred on the ellipse's edge, so at x = 3 it covers roughly 1 to 5,
    // and the pixel at 4 lies well within the rim.
    MvwxMeasurePane* pane = Pane(wxSize(200, 200), 5, 0);
    pane->SetColour("255 0 0");
    const wxColour background(10, 200, 30);
    const wxImage image = Drawn(pane, background);
    EXPECT_EQ(MvwxPixel(image, 100, 100), wxColour(255, 0, 0));
    EXPECT_EQ(MvwxPixel(image, 50, 100), wxColour(255, 0, 0));
    // The rim on the ellipse in (3, 3, 194, 194): left, top and right edges.
    EXPECT_EQ(MvwxPixel(image, 4, 100), kGrey);
    EXPECT_EQ(MvwxPixel(image, 100, 4), kGrey);
    EXPECT_EQ(MvwxPixel(image, 195, 100), kGrey);
    // Corners outside the spot stay as they were.
    for (auto [x, y] : {std::pair{1, 1}, std::pair{198, 198}, std::pair{20, 20}, std::pair{0, 199}})
        EXPECT_EQ(MvwxPixel(image, x, y), background) << x << "," << y;
}

TEST_F(MeasurePaneTest, FullScreenFillWithAThinOutline)
{
    MvwxMeasurePane* pane = Pane(wxSize(300, 180), 0, 1);
    pane->SetColour("0 0 255");
    const wxImage image = Drawn(pane);
    // The outline along the left and top edges; where the toolkit puts the thinnest
    // line of the right and bottom edges (on the last pixel or just past it) is its own.
    EXPECT_EQ(MvwxPixel(image, 0, 90), kGrey);
    EXPECT_EQ(MvwxPixel(image, 150, 0), kGrey);
    for (auto [x, y] : {std::pair{1, 1}, std::pair{150, 90}, std::pair{298, 178}})
        EXPECT_EQ(MvwxPixel(image, x, y), wxColour(0, 0, 255)) << x << "," << y;
}

TEST_F(MeasurePaneTest, PatternBlackOverWhiteWithoutABottomLine)
{
    // The pattern must look the same in windowed and full-screen panes. The height of 201 is odd;
    // its half, rounded down to 100, is where the white part begins.
    for (int32_t full : {0, 1}) {
        SCOPED_TRACE(full);
        MvwxMeasurePane* pane = Pane(wxSize(120, 201), 0, full);
        pane->SetColour("-1 0 0");
        const wxImage image = Drawn(pane);
        EXPECT_EQ(MvwxPixel(image, 60, 50), wxColour(0, 0, 0));
        EXPECT_EQ(MvwxPixel(image, 60, 98), wxColour(0, 0, 0));
        EXPECT_EQ(MvwxPixel(image, 60, 100), kGrey); // the white rectangle's top edge at y 100
        EXPECT_EQ(MvwxPixel(image, 60, 150), wxColour(255, 255, 255));
        EXPECT_EQ(MvwxPixel(image, 60, 200), wxColour(255, 255, 255)); // no outline at the bottom
        EXPECT_EQ(MvwxPixel(image, 0, 150), kGrey);
        // Green again after the pattern.
        pane->SetColour("0 255 0");
        // The pixel (60, 100) is the middle of the pane, inside both the spot and the full fill.
        // It was grey in the pattern, so green here shows that the normal drawing is back.
        EXPECT_EQ(MvwxPixel(Drawn(pane), 60, 100), wxColour(0, 255, 0));
        pane->Destroy();
    }
}

TEST_F(MeasurePaneTest, BlankCursorInsideAndTheOldOneBack)
{
    MvwxMeasurePane* pane = Pane(wxSize(200, 200), 5, 0);
    const wxCursor before(wxCURSOR_HAND);
    pane->SetCursor(before);
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(enter);
    EXPECT_TRUE(pane->GetCursor().IsOk());
    // IsSameAs compares the shared data behind two cursors, not their looks, so the check after
    // leaving proves that the very cursor set before has returned.
    EXPECT_FALSE(pane->GetCursor().IsSameAs(before));
    EXPECT_TRUE(pane->savedCursor.IsSameAs(before));
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    leave.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(leave);
    EXPECT_TRUE(pane->GetCursor().IsSameAs(before));
}

// Records the mouse events that reach the frame.
class MouseRecorder : public wxEvtHandler {
public:
    std::vector<wxEventType> types;
    std::vector<int> ids;
    // Records first and then passes the event on, so the frame's normal handling still takes
    // place. wxWidgets does not propagate mouse events to parents by itself, so what arrives here
    // was handed on by the pane.
    bool ProcessEvent(wxEvent& event) override
    {
        if (event.IsKindOf(wxCLASSINFO(wxMouseEvent))) {
            types.push_back(event.GetEventType());
            ids.push_back(event.GetId());
        }
        return wxEvtHandler::ProcessEvent(event);
    }
};

TEST_F(MeasurePaneTest, MouseEventsGoToTheParentButNotEnterAndLeave)
{
    MvwxMeasurePane* pane = Pane(wxSize(200, 200), 5, 0);
    MouseRecorder recorder;
    // The recorder lives on the stack while the frame lasts until TearDown, so it has to be popped
    // before the test returns. Nothing between push and pop may leave the function early, such as
    // an ASSERT.
    frame->PushEventHandler(&recorder);
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_MOUSEWHEEL, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOTION}) {
        wxMouseEvent event(type);
        event.SetId(pane->GetId());
        event.SetEventObject(pane);
        pane->GetEventHandler()->ProcessEvent(event);
    }
    frame->PopEventHandler();
    EXPECT_EQ(recorder.types, (std::vector<wxEventType>{wxEVT_LEFT_DOWN, wxEVT_MOUSEWHEEL, wxEVT_MOTION}));
    EXPECT_EQ(recorder.ids, (std::vector<int>{11011, 11011, 11011}));
}

} // namespace
