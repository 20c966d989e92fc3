// The graph pane under the virtual X server: its recorded texts, domains, messages and
// a painted bitmap.
#include "MvwxClasses/Views/MvwxGraphPane.h"

#include <clocale>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "MvCore/MvError.h"
#include "MvwxTestSupport.h"

namespace {
// Keeps what the pane sends to the library.
class RecordingPane : public MvwxGraphPane {
public:
    using MvwxGraphPane::MvwxGraphPane;
    // Does not call the base method, so a message stops in the list and the click test can count
    // and read it without a receiver.
    uint32_t SendToApp(const MvAppMessage& message) override
    {
        sent.push_back(message);
        return 0;
    }
    std::vector<MvAppMessage> sent;
};

class MvwxGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame owns the pane. The expected domains, click fractions and pixels in the tests
        // all rest on a pane of 200 by 100, hence the explicit SetSize after construction,
        // whatever the size of the frame.
        frame = new wxFrame(nullptr, wxID_ANY, "graph", wxDefaultPosition, wxSize(400, 300));
        pane = new RecordingPane(frame, wxID_ANY, wxSize(200, 100), 0);
        pane->SetSize(0, 0, 200, 100);
    }
    // Destroying the frame takes its child pane along, so the pane must not be deleted separately.
    void TearDown() override { frame->Destroy(); }
    wxFrame* frame = nullptr;
    RecordingPane* pane = nullptr;
};
}  // namespace

TEST_F(MvwxGraph, EmittersWriteTheirCommandsInTheCLocale)
{
    // Every command starts with a space, so texts can be joined without a separator. Doubles are
    // written with six decimals, integers as they come: the colour part 300 is not clamped here.
    // SetBackgroundColour writes its fourth argument first, as bo. Domain mode 0 ignores the four
    // numbers passed and writes the size of the pane, 200 by 100, as left 0, bottom 100, right
    // 200, top 0.
    const struct {
        std::function<void(MvwxGraphPane&)> emit;
        const char* text;
    } cases[] = {
        {[](MvwxGraphPane& p) { p.MoveTo(1.5, -2); }, " m 1.500000 -2.000000"},
        {[](MvwxGraphPane& p) { p.LineTo(0.25, 1e3); }, " l 0.250000 1000.000000"},
        {[](MvwxGraphPane& p) { p.DrawPoint(0, 1); }, " p 0.000000 1.000000"},
        {[](MvwxGraphPane& p) { p.FillRect(0, 0.5, 1, 2); }, " f 0.000000 0.500000 1.000000 2.000000"},
        {[](MvwxGraphPane& p) { p.DrawText("Ink Value (%)", 3, 4); }, " t \"Ink Value (%)\" 3.000000 4.000000"},
        {[](MvwxGraphPane& p) { p.SetColour(1, 2, 300); }, " c 1 2 300"},
        {[](MvwxGraphPane& p) { p.SetBackgroundColour(1, 2, 3, 4); }, " bo 4 bc 1 2 3"},
        {[](MvwxGraphPane& p) { p.SetLineWidth(2); }, " lw 2"},
        {[](MvwxGraphPane& p) { p.SetFontSize(-1); }, " fs -1"},
        {[](MvwxGraphPane& p) { p.SetFontWeight(700); }, " fw 700"},
        {[](MvwxGraphPane& p) { p.SetTextAlignment(2, 3); }, " al 2 3"},
        {[](MvwxGraphPane& p) { p.SetTextRotation(90); }, " rot 90"},
        {[](MvwxGraphPane& p) { p.SetRange(0, 0, 100, 1); }, " r 0.000000 0.000000 100.000000 1.000000"},
        {[](MvwxGraphPane& p) { p.Clip(1, 2, 3, 4); }, " clip 1 2 3 4"},
        {[](MvwxGraphPane& p) { p.Unclip(); }, " unclip"},
        {[](MvwxGraphPane& p) { p.SetDomain(9, 9, 9, 9, 0); }, " domain 0 100 200 0 0"},
        {[](MvwxGraphPane& p) { p.SetDomain(10, 90, 180, 5, 1); }, " domain 10 90 180 5 1"},
        {[](MvwxGraphPane& p) { p.AddCommand("clear show"); }, " clear show"},
    };
    // The same texts under a comma-decimal locale.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        // A locale that is not installed is skipped, so on such a machine only the C round checks
        // the texts.
        if (!std::setlocale(LC_NUMERIC, locale))
            continue;
        for (const auto& c : cases) {
            // The commands accumulate, so each case needs an empty text to compare with its own
            // command alone.
            pane->Clear();
            c.emit(*pane);
            EXPECT_EQ(std::string(pane->GetCommands().c_str()), c.text) << c.text << " " << locale;
        }
    }
    // The locale holds for the whole process and would reach later tests. The name was copied into
    // a string because a later setlocale call may overwrite the buffer it returned.
    std::setlocale(LC_NUMERIC, saved.c_str());
    // The setters change the state at once as well as recording text; no painting is needed before
    // it can be read.
    pane->SetTextAlignment(1, 2);
    pane->SetTextRotation(45);
    pane->SetRange(0, 0, 100, 1);
    EXPECT_EQ(pane->GetState().alignH, 1);
    EXPECT_EQ(pane->GetState().alignV, 2);
    EXPECT_EQ(pane->GetState().rotation, 45);
    EXPECT_EQ(pane->GetState().rangeX1, 100.0);
    pane->AddCommand("gridrange 1 2 3 4");
    // The lone word clear is carried out instead of recorded: it empties the text and puts the
    // range back, so rangeX1 falls from 100 to 1. In the table above, "clear show" is recorded
    // like other commands.
    pane->AddCommand("clear");
    EXPECT_TRUE(pane->GetCommands().IsEmpty());
    EXPECT_EQ(pane->GetState().rangeX1, 1.0);
}

TEST_F(MvwxGraph, DomainModesFollowTheSize)
{
    // Without a SetDomain call the domain spans the whole pane.
    pane->RecomputeDomain();
    // A reference, so the checks below see the values of the latest RecomputeDomain.
    const MvGraphState& s = pane->GetState();
    EXPECT_EQ(s.right, 200);
    EXPECT_EQ(s.bottom, 100);

    // Mode 2 keeps the distances to the right and bottom edges: 200 - 180 = 20 and 100 - 90 = 10.
    // At 250 by 100 this gives right 250 - 20 = 230 and bottom 100 - 10 = 90.
    pane->SetDomain(10, 90, 180, 5, 2);  // insets 20 and 10
    pane->SetSize(0, 0, 250, 100);
    pane->RecomputeDomain();
    EXPECT_EQ(s.left, 10);
    EXPECT_EQ(s.right, 230);
    EXPECT_EQ(s.bottom, 90);
    // The insets would give right 20 - 20 = 0 and bottom 12 - 10 = 2, before left 10 and top 5.
    // Each is held one past its opposite side instead: 11 and 6.
    pane->SetSize(0, 0, 20, 12);  // the domain never turns over
    pane->RecomputeDomain();
    EXPECT_EQ(s.right, 11);
    EXPECT_EQ(s.bottom, 6);

    // Mode 1 takes the numbers as fixed pixels, so neither the small pane here nor the larger one
    // below changes them.
    pane->SetDomain(10, 90, 180, 5, 1);
    pane->SetSize(0, 0, 300, 300);
    pane->RecomputeDomain();
    EXPECT_EQ(s.right, 180);
    EXPECT_EQ(s.bottom, 90);

    // A pane without any extent falls back to its minimum size for the domain.
    auto* empty = new MvwxGraphPane(frame, wxID_ANY, wxSize(0, 0), 0);
    empty->SetSize(0, 0, 0, 0);
    empty->SetMinSize(wxSize(40, 30));
    empty->RecomputeDomain();
    EXPECT_EQ(empty->GetState().right, 40);
    EXPECT_EQ(empty->GetState().bottom, 30);
}

TEST_F(MvwxGraph, TakesCommandsFromTheBusAndReportsClicks)
{
    // Id 4331 adds its text as a command, with the leading space; 4330 must leave the commands as
    // they are.
    BroadcastMessage(MvAppMessage(4331, 0, 0, "m 0 0 l 1 1", 0));
    BroadcastMessage(MvAppMessage(4330, 0, 0, "ignored", 0));
    EXPECT_EQ(std::string(pane->GetCommands().c_str()), " m 0 0 l 1 1");

    struct Listener : MvwxGraphPane::MouseListener {
        std::vector<std::string> seen;
        void OnClick(double x, double y) override { seen.push_back(std::to_string(x) + " " + std::to_string(y)); }
        void OnDrag(double, double, int dy) override { seen.push_back("drag " + std::to_string(dy)); }
    } listener;

    wxMouseEvent click(wxEVT_LEFT_DOWN);
    // The reported y runs upwards: x is 50 / 200 = 0.25 and y is 1 - 25 / 100 = 0.75.
    click.SetPosition(wxPoint(50, 25));  // a quarter across and down
    click.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(pane->sent.size(), 1u);
    EXPECT_EQ(pane->sent[0].Id, 4332);
    EXPECT_EQ(std::string(pane->sent[0].Text.c_str()), "0.250000 0.750000");

    // Column 200 is one past the last of a pane 200 wide, so no second message may appear.
    click.SetPosition(wxPoint(200, 10));  // outside
    pane->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(pane->sent.size(), 1u);

    pane->mouseListener = &listener;
    click.SetPosition(wxPoint(100, 50));
    pane->GetEventHandler()->ProcessEvent(click);
    wxMouseEvent drag(wxEVT_MOTION);
    // Motion counts as a drag only with the left button down.
    drag.SetLeftDown(true);
    drag.SetPosition(wxPoint(100, 40));
    pane->GetEventHandler()->ProcessEvent(drag);
    ASSERT_EQ(listener.seen.size(), 2u);
    // The distance is the last position minus the new one, 0 - 40. The click at y 50 did not set
    // that last position, or the result would be 10.
    EXPECT_EQ(listener.seen[1], "drag -40");  // from the last drag position (0, 0)
}

TEST_F(MvwxGraph, PaintsBackgroundGridAndCommands)
{
    // With range 0 to 1 on 200 by 100 pixels, the grid area covers columns 50 to 200 and rows 0 to
    // 75, and the red rectangle columns 180 to 200 and rows 80 to 90. The pixels below are picked
    // from these areas.
    pane->AddCommand("lw 2 gridrange 0.25 0.25 1 1 clear c 255 0 0 f 0.9 0.1 1 0.2");
    const wxImage image = pane->PaintToBitmap().ConvertToImage();
    MvwxSaveArtefact(image, "graph-pane");
    EXPECT_EQ(MvwxPixel(image, 10, 90), wxColour(224, 224, 224));  // background
    EXPECT_EQ(MvwxPixel(image, 110, 35), wxColour(255, 255, 255)); // plot area
    EXPECT_EQ(MvwxPixel(image, 60, 35), wxColour(192, 192, 192));  // x = 0.3
    EXPECT_EQ(MvwxPixel(image, 50, 45), wxColour(0, 0, 0));        // frame of the grid area
    EXPECT_EQ(MvwxPixel(image, 190, 85), wxColour(255, 0, 0));     // the filled rectangle

    // The inner catch checks the code and throws again, so that EXPECT_THROW still sees the
    // exception.
    EXPECT_THROW(
        try { pane->SetBackgroundImage("/nonexistent/picture.png"); } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), 20);
            throw;
        },
        MvError);
    EXPECT_FALSE(pane->HasBackgroundImage());
}

TEST_F(MvwxGraph, BackgroundImageCoversThePaneAndFollowsItsSize)
{
    // SaveFile needs a registered PNG handler; wxImage owns the one added here.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // CreateTempFileName already creates an empty file under the name without .png, so two files
    // have to be removed at the end.
    const wxString path = wxFileName::CreateTempFileName("mvgraph") + ".png";
    wxImage red(10, 10);
    red.SetRGB(wxRect(0, 0, 10, 10), 255, 0, 0);
    ASSERT_TRUE(red.SaveFile(path, wxBITMAP_TYPE_PNG));

    pane->SetBackgroundImage(path.utf8_string().c_str());
    ASSERT_TRUE(pane->HasBackgroundImage());
    wxImage image = pane->PaintToBitmap().ConvertToImage();
    EXPECT_EQ(MvwxPixel(image, 110, 75), wxColour(255, 0, 0));  // the default size is the pane's

    pane->SetBackgroundImageSize(50, 50);
    pane->SetBackgroundImagePosition(0, 1);
    image = pane->PaintToBitmap().ConvertToImage();
    EXPECT_EQ(MvwxPixel(image, 15, 15), wxColour(255, 0, 0));
    EXPECT_EQ(MvwxPixel(image, 110, 75), wxColour(224, 224, 224));  // no plot area over an image
    EXPECT_EQ(MvwxPixel(image, 63, 52), wxColour(224, 224, 224));
    // Both sides grow by a tenth, and without a new size call the image now reaches pixel (63,
    // 52), which it missed before.
    pane->SetSize(0, 0, 220, 110);  // the image grows with the pane
    image = pane->PaintToBitmap().ConvertToImage();
    EXPECT_EQ(MvwxPixel(image, 63, 52), wxColour(255, 0, 0));
    wxRemoveFile(path);
    wxRemoveFile(path.BeforeLast('.'));
}
