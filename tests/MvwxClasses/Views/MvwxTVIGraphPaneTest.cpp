// The tone-value graph pane: the command texts its rebuilds write from curve data.
#include "MvwxClasses/Views/MvwxTVIGraphPane.h"

#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"

namespace {
class MvwxTVIGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tvi", wxDefaultPosition, wxSize(500, 400));
        pane = new MvwxTVIGraphPane(frame, wxID_ANY, wxSize(300, 200), 0);
        // The axis texts below are worked out for 300 by 200.
        pane->SetSize(0, 0, 300, 200);
    }
    void TearDown() override { frame->Destroy(); }
    std::string Commands() const { return pane->GetCommands().c_str(); }
    int Count(const std::string& part) const
    {
        const std::string s = Commands();
        int n = 0;
        // Goes on one character after each hit, so overlapping matches count too.
        for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1))
            ++n;
        return n;
    }
    // Returns the text from the last occurrence of the marker to the end, or an empty string
    // without one, so a test can compare the exact tail of the commands.
    std::string After(const std::string& marker) const
    {
        const std::string s = Commands();
        const size_t at = s.rfind(marker);
        return at == std::string::npos ? "" : s.substr(at);
    }
    wxFrame* frame = nullptr;
    MvwxTVIGraphPane* pane = nullptr;
};

// The domain keeps 30 pixels free on each side: 300 - 30 = 270 and 200 - 30 = 170. The range has
// the same numbers, so the axes are written in pixel units, but with y running upwards.
const char kAxesStart[] =
    " domain 30 170 270 30 2 r 30.000000 30.000000 270.000000 170.000000 bo 255 bc 242 242 242";
}  // namespace

TEST_F(MvwxTVIGraph, EmptyDataDrawsTheAxesAndTheMessage)
{
    pane->SetData("");
    // rfind with position 0 matches only at the start, which makes it a prefix test. The first
    // vertical grid line stands at 54, since ten percent of ink value is 240 / 10 = 24 pixels from
    // 30.
    EXPECT_EQ(Commands().rfind(std::string(kAxesStart) + " c 255 255 255 f 30.000000 30.000000 270.000000 170.000000 lw 1 c 220 220 220 m 30.000000 30.000000 l 30.000000 170.000000 m 54.000000", 0), 0u)
        << Commands();
    // y -50 to 50: grid every 10 from -50 to 40, ticks and labels -50 to 50.
    // 10 grid lines, the zero line, the grid line and tick at x 100, two frame sides.
    EXPECT_EQ(Count(" l 270.000000 "), 10 + 1 + 2 + 2);
    // The labels of the y axis share x 27, three units left of the axis.
    EXPECT_EQ(Count(" 27.000000 "), 11);
    EXPECT_NE(Commands().find(" t \"-50\" 27.000000 30.000000"), std::string::npos);
    EXPECT_NE(Commands().find(" t \"100\" 270.000000 25.000000"), std::string::npos);
    // The titles are centred on the plot: (30 + 270) / 2 = 150 and (30 + 170) / 2 = 100. The
    // rotation returns to 0 after the vertical one, or later texts would be turned as well.
    EXPECT_NE(Commands().find(" al 2 4 t \"Ink Value (%)\" 150.000000 16.000000"), std::string::npos);
    EXPECT_NE(Commands().find(" al 2 3 rot 90 t \"Tone Value Increase\" 16.000000 100.000000 rot 0"),
              std::string::npos);
    // Both setters rewrite the commands without a new SetData. An empty title leaves the default
    // of the mode in place; any other text replaces it.
    pane->SetDifferenceMode(1);
    pane->SetYAxisTitle("");
    EXPECT_NE(Commands().find("t \"Ink Value Difference (%)\""), std::string::npos);
    pane->SetYAxisTitle("Own");
    EXPECT_NE(Commands().find("t \"Own\""), std::string::npos);

    // The message comes last in the text and puts colour, font size and weight back after itself.
    pane->SetMessage("Curves could not be calculated, measurement data incomplete!", 30, 30);
    EXPECT_EQ(After(" c 255 0 0"),
              " c 255 0 0 fs 12 fw 700 al 0 3 t \"Curves could not be calculated, measurement data "
              "incomplete!\" 30.000000 30.000000 c 0 0 0 fs 0 fw 400");

    // Equal limits would leave no height to scale by, so the range becomes 0 to 30.
    pane->SetYRange(10, 10);
    EXPECT_EQ(pane->GetYMin(), 0);
    EXPECT_EQ(pane->GetYMax(), 30);
    // New data drops the message and redraws the axes with the new range. The label 5 then lies at
    // 30 + 140 x 5 / 30 = 53.333333.
    pane->SetData("");
    EXPECT_TRUE(pane->GetMessage().IsEmpty());
    EXPECT_EQ(Count(" 27.000000 "), 7);  // 0, 5, ..., 30
    EXPECT_NE(Commands().find(" t \"5\" 27.000000 53.333333"), std::string::npos);
}

TEST_F(MvwxTVIGraph, SingleCurveUsesTheChannelColoursAndDotsSupportPoints)
{
    // After the name and two further words come a count of support points written x/y, then a
    // count of curve points as plain pairs. The rest, 0, 0 and 1 with the pair 5 5, are three more
    // curves, drawn in grey.
    pane->SetData("Cyan a b 3 0/0 50/12 100/0 3 0 0 50 10 100 0 0 0 1 5 5");
    EXPECT_EQ(Commands().rfind(std::string(kAxesStart) + " c 231 255 255 f", 0), 0u);
    // The curve passes 50 at y 10, but the dot goes to the support point's own y 12. The pen then
    // moves back to 50 10 so that the line continues unbroken. The support points at 0 and 100 get
    // no dot.
    EXPECT_EQ(After(" r 0.000000 -50.000000"),
              " r 0.000000 -50.000000 100.000000 50.000000 clip 0 -50 100 50 c 0 255 255"
              " m 0.000000 0.000000 l 50.000000 10.000000 m 50.000000 12.000000 p 50.000000 12.000000"
              " m 50.000000 10.000000 l 100.000000 0.000000 c 192 192 192 c 192 192 192 c 192 192 192"
              " m 5.000000 5.000000 unclip");

    // The three further curves may be left out, and without support points the curve has no dots.
    pane->SetData("Black x y 0 2 0 0 100 30");
    EXPECT_EQ(Commands().rfind(std::string(kAxesStart) + " c 232 232 232 f", 0), 0u);
    EXPECT_NE(Commands().find("clip 0 -50 100 50 c 0 0 0 m 0.000000 0.000000 l 100.000000 30.000000"),
              std::string::npos);

    // A support point without its y past the end of the y list dots at the curve's y.
    pane->SetData("Cyan a b 2 30/4 60 2 30 3 60 6 0 0 0");
    EXPECT_NE(Commands().find("p 30.000000 4.000000"), std::string::npos);
    EXPECT_NE(Commands().find("p 60.000000 6.000000"), std::string::npos);
    // A huge count ends with the text.
    pane->SetData("Cyan a b 2000000000 1/1 2000000000 1 1");
    // The closing unclip shows that the rebuild reached its end instead of trusting the count.
    EXPECT_NE(Commands().find("unclip"), std::string::npos);
}

TEST_F(MvwxTVIGraph, MultiCurveSectionsAndMissingChannels)
{
    // Each numbered channel may carry a Reference and an Original entry, which follow it in the
    // colour list: Cyan, CyanReference, Magenta, MagentaOriginal.
    MvDataBase record;
    record.SetString("0/Name", "Cyan");
    record.SetString("0/Color", "0 200 255");
    record.SetString("0/Reference/Name", "Cyan");
    record.SetString("0/Reference/Color", "1 2 3 4");
    record.SetString("1/Name", "Magenta");
    record.SetString("1/Color", "300 0 -1");
    record.SetString("1/Original/Name", "MagentaOriginal");
    record.SetString("1/Original/Color", "5 6 7");
    pane->SetChannelColours(record);
    const auto& colours = pane->GetChannelColours();
    ASSERT_EQ(colours.size(), 4u);
    // The entry's kind is added to the plain name Cyan, while MagentaOriginal, which already has
    // it, stays unchanged.
    EXPECT_EQ(std::string(colours[1].name.c_str()), "CyanReference");
    EXPECT_EQ(colours[1].colour, wxColour(1, 2, 3, 4));
    // Parts outside 0 to 255 wrap to a byte: 300 - 256 = 44 and -1 becomes 255. A missing alpha
    // counts as 255.
    EXPECT_EQ(colours[2].colour, wxColour(44, 0, 255, 255));
    EXPECT_EQ(std::string(colours[3].name.c_str()), "MagentaOriginal");
    // The index is the channel's number in the record, not the position 3 in the list.
    EXPECT_EQ(colours[3].index, 1);

    // After a support count of 0, the word true or 1 marks a channel as missing and 0 does not. So
    // Mag"x and Yellow are reported, but Black is not. The quoted name with its escaped quote is
    // read as one word.
    pane->SetData("3 Cyan a b 2 0/0 50/5 2 0 0 50 5 \"Mag\\\"x\" a b 0 true Yellow a b 0 1 Black a b 0 0");
    EXPECT_EQ(Commands().rfind(kAxesStart, 0), 0u);
    EXPECT_NE(Commands().find("clip 0 -50 100 50 c 0 200 255 m 0.000000 0.000000 l 50.000000 5.000000 m 50.000000 5.000000 p"),
              std::string::npos);
    EXPECT_EQ(pane->GetMissingCount(), 2);
    EXPECT_EQ(std::string(pane->GetMessage().c_str()), "Could not find data for channel: Mag\"x, Yellow");
    EXPECT_EQ(Count(" fs 14 fw 700 c 0 0 0 t \"Could not find data"), 2);

    pane->SetData("1 Cyan a b 1 50/5 1 50 5");  // first word 1, mode off: no axes
    EXPECT_EQ(Commands().find("domain"), std::string::npos);
    EXPECT_EQ(Commands().rfind(" r 0.000000 -50.000000 100.000000 50.000000 clip", 0), 0u);
    // Rebuild works on the data already set, so switching the mode needs no second SetData.
    pane->SetMultiCurveMode(true);
    pane->Rebuild();
    EXPECT_EQ(Commands().rfind(kAxesStart, 0), 0u);
}

// The second curve set (the reference curves) is drawn beneath the first, after the
// axes, each section in the colour its name has in the channel record, so that a measured
// curve running along its reference keeps its ink's colour; the set stays through later
// first sets, and an empty first set still shows it over the axes.
TEST_F(MvwxTVIGraph, SecondCurveSetIsDrawnBeneathTheFirst)
{
    MvDataBase record;
    record.SetString("0/Name", "Cyan");
    record.SetString("0/Color", "0 200 255");
    record.SetString("0/Reference/Name", "Cyan Reference");
    record.SetString("0/Reference/Color", "128 128 128");
    pane->SetChannelColours(record);
    pane->SetMultiCurveMode(true);
    pane->SetData("1 Cyan a b 1 50/5 2 0 0 100 10");
    // Both curves run from 0 0 to 100 10, so the one drawn later covers the other. The section
    // Gone is marked missing, yet must not raise the missing count.
    pane->SetSecondCurveData("1 \"Cyan Reference\" a b 1 50/8 2 0 0 100 10 \"Gone\" a b 0 true");
    const std::string first = "c 0 200 255 m 0.000000 0.000000 l 100.000000 10.000000";
    const std::string second = "c 128 128 128 m 0.000000 0.000000 l 100.000000 10.000000";
    // Hides the fixture's window of the same name; this text is written with the axes and marks
    // their place in the commands.
    const std::string frame = "t \"Tone Value Increase\"";
    const size_t axes = Commands().find(frame), below = Commands().find(second), above = Commands().find(first);
    ASSERT_NE(axes, std::string::npos) << Commands();
    ASSERT_NE(below, std::string::npos) << Commands();
    ASSERT_NE(above, std::string::npos) << Commands();
    EXPECT_LT(axes, below);
    EXPECT_LT(below, above);
    EXPECT_EQ(pane->GetMissingCount(), 0) << "the reference set reports no channel missing";

    // Painted: three quarters along the common line (ink value 75, pixel column 210, about
    // row 90; the zero line lies at row 100) the strongest pixel of that column is the
    // measured curve's cyan, not grey.
    const wxImage image = pane->PaintToBitmap().ConvertToImage();
    // Starts one above the sum of a white pixel, 765, so the first row read always replaces it.
    // Rows 84 to 95 hold the curve but not the zero line.
    int darkest = 3 * 255 + 1, red = 0, blue = 0;
    for (int y = 84; y < 96; ++y) {
        const int sum = image.GetRed(210, y) + image.GetGreen(210, y) + image.GetBlue(210, y);
        if (sum < darkest) {
            darkest = sum;
            red = image.GetRed(210, y);
            blue = image.GetBlue(210, y);
        }
    }
    // The ink has red 0 and blue 255, the reference 128 in each. The limits leave room for blended
    // edge pixels, yet pure grey fails both.
    EXPECT_LT(red, 100) << "grey over the cyan line";
    EXPECT_GT(blue, 150);

    // This first set has no curve points, so the reference curve found here can only come from the
    // second set.
    pane->SetData("1 Cyan a b 0 0");
    EXPECT_NE(Commands().find(second), std::string::npos) << "kept until replaced";
    pane->SetData("");
    EXPECT_EQ(Commands().rfind(kAxesStart, 0), 0u);
    EXPECT_NE(Commands().find(second), std::string::npos);
    // Only an empty second set takes the reference curve away.
    pane->SetSecondCurveData("");
    EXPECT_EQ(Commands().find("c 128 128 128"), std::string::npos);
}

TEST_F(MvwxTVIGraph, ColourTextsMustBeRgbOrRgba)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1 2", "Curve colors for TVI were not RGB"},
        {"1 2 3 4 5", "Curve colors for TVI were not RGBA"},
    };
    for (const auto& [text, message] : cases) {
        MvDataBase record;
        record.SetString("0/Name", "Cyan");
        record.SetString("0/Color", "1 2 3");
        record.SetString("1/Name", "Black");
        record.SetString("1/Color", text);
        try {
            pane->SetChannelColours(record);
            // Reached only if nothing was thrown.
            ADD_FAILURE() << text;
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), 2);
            EXPECT_STREQ(e.GetMessage(), message);
        }
        // Channel 0 is valid and stays in the list although channel 1 throws. The size is 1 in the
        // second round too, so each call starts a new list instead of adding to the old one.
        EXPECT_EQ(pane->GetChannelColours().size(), 1u);
    }
}

TEST_F(MvwxTVIGraph, RebuildsOnEverySizeChange)
{
    pane->SetData("");
    pane->SetSize(0, 0, 400, 300);
    // Sent by hand, so the rebuild does not depend on when the window system delivers its own
    // event. The insets stay at 30: right 400 - 30 = 370, bottom 300 - 30 = 270.
    wxSizeEvent size(wxSize(400, 300));
    size.SetEventObject(pane);
    pane->GetEventHandler()->ProcessEvent(size);
    EXPECT_EQ(Commands().rfind(" domain 30 270 370 30 2", 0), 0u);
    // The grid here consists of plain line commands, so the state's own grid flag stays off.
    EXPECT_FALSE(pane->GetState().grid);
}
