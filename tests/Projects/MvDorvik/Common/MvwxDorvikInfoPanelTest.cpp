// The info panel: class registration, icon visibility, wrapping and refitting.
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"

#include <memory>

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "../MvDorvikChromeSupport.h"
#include "MvTools/MvDebug.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

namespace {

// Checks which calls show the icon, how texts wrap and how the panel's size follows its text. Most
// tests take a panel from PlacedPanel, set a text through SetInfoText or SetLabel, then read back
// label, icon and sizes. The panel is laid out before the text is set, so that it already has a
// width to wrap in. Heights are compared with extents measured at run time, which keeps the tests
// independent of the font.
class MvwxDorvikInfoPanelTest : public MvChromeTest {
protected:
    // A panel expanded across a 300-pixel column, as the main window places it.
    MvwxDorvikInfoPanel* PlacedPanel()
    {
        // The frame owns the host and the host owns the panel: wxWidgets parents delete their
        // children, so a test must not delete the returned pointer.
        auto* host = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(300, 400));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* panel = new MvwxDorvikInfoPanel(host, 10320);
        sizer->Add(panel, 0, wxEXPAND);
        host->SetSizer(sizer);
        // Lays the host out at once, without waiting for a size event.
        host->Layout();
        return panel;
    }
};

TEST_F(MvwxDorvikInfoPanelTest, RegisteredForFoundByIdChecks)
{
    const wxClassInfo* info = wxClassInfo::FindClass("MvwxDorvikInfoPanel");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxPanel)));
    // Only the default constructor runs here, so there are no child controls, and with no parent
    // to delete it the object needs the unique_ptr.
    std::unique_ptr<wxObject> made(info->CreateObject());
    auto* bare = dynamic_cast<MvwxDorvikInfoPanel*>(made.get());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetTextControl(), nullptr);
    EXPECT_EQ(bare->GetIcon(), nullptr);
    // Both setters must cope with the missing text control; the label then stays empty.
    bare->SetInfoText("text");
    bare->SetLabel("label");
    EXPECT_EQ(bare->GetLabel(), "");

    MvPictureFolder folder({"blue_info16x16.gif"});
    auto* panel = new MvwxDorvikInfoPanel(frame, 10320);
    wxWindow* found = frame->FindWindow(10320);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->IsKindOf(wxCLASSINFO(MvwxDorvikInfoPanel)));
    EXPECT_EQ(found->GetName(), "DorvikInfoPanel");
    EXPECT_EQ(panel->GetTextControl()->GetName(), "staticText");
    EXPECT_EQ(panel->GetIcon()->GetName(), "staticBitmap");
    EXPECT_EQ(panel->GetIcon()->GetBitmap().GetSize(), wxSize(16, 16));
}

TEST_F(MvwxDorvikInfoPanelTest, IconFollowsTheLastInfoText)
{
    MvPictureFolder folder({});  // without its icon the panel works as before
    MvwxDorvikInfoPanel* panel = PlacedPanel();
    EXPECT_FALSE(panel->GetIcon()->GetBitmap().IsOk());
    EXPECT_TRUE(panel->GetIcon()->IsShown());
    struct Step {
        const char* call;  // "info" or "label"
        const char* text;
        bool iconShown;
    };
    // The steps build on each other: SetInfoText shows the icon for a text and hides it for an
    // empty one, while SetLabel leaves it as it was. So the empty label after "Profiling" keeps it
    // shown, and "A label" keeps it hidden.
    const Step steps[] = {
        {"info", "", false}, {"info", "Profiling", true}, {"label", "", true},
        {"info", "", false}, {"label", "A label", false}, {"info", "again", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.call) + " '" + s.text + "'");
        if (std::string(s.call) == "info")
            panel->SetInfoText(s.text);
        else
            panel->SetLabel(s.text);
        EXPECT_EQ(panel->GetIcon()->IsShown(), s.iconShown);
        EXPECT_EQ(panel->GetLabel(), s.text);
    }
}

TEST_F(MvwxDorvikInfoPanelTest, LongTextWrapsAndRaisesTheMinimumHeight)
{
    MvPictureFolder folder({"blue_info16x16.gif"});
    MvwxDorvikInfoPanel* panel = PlacedPanel();
    panel->SetInfoText("Short");
    const int oneLine = panel->GetMinSize().y;
    const int lineHeight = panel->GetTextControl()->GetTextExtent("Short").y;
    EXPECT_GT(oneLine, 0);

    const MvString text = "The profile of this data set is built from the measured patches and the "
                          "chosen illuminant; the black point is taken from the darkest patch.";
    panel->GetParent()->Layout();
    panel->SetInfoText(text);
    const wxString label = panel->GetLabel();
    // Two line breaks make three lines.
    const int lines = int(label.Freq('\n')) + 1;
    EXPECT_GE(lines, 3);
    EXPECT_NE(label, MvwxToWxString(text));
    // Wrapping may only turn spaces into breaks; turned back, they must give the original text
    // with no word lost or split.
    wxString joined = label;
    joined.Replace("\n", " ");
    EXPECT_EQ(joined, MvwxToWxString(text));
    // Three lines need at least oneLine + 2 * lineHeight - 2, with two pixels of slack.
    EXPECT_GE(panel->GetMinSize().y, oneLine + (lines - 1) * lineHeight - 2);
    EXPECT_EQ(panel->GetMinSize(), panel->GetSize());

    // Empty again: back to the empty text's fitting size.
    panel->SetInfoText("");
    // Fails if the height of the wrapped text sticks.
    EXPECT_LT(panel->GetMinSize().y, oneLine + lineHeight);
    EXPECT_EQ(panel->GetLabel(), "");
}

TEST_F(MvwxDorvikInfoPanelTest, CarriageReturnLineFeedBecomesLineBreak)
{
    MvwxDorvikInfoPanel* panel = PlacedPanel();
    panel->SetInfoText("First\r\nSecond");
    EXPECT_EQ(panel->GetLabel(), "First\nSecond");
    const int lineHeight = panel->GetTextControl()->GetTextExtent("First").y;
    EXPECT_GE(panel->GetTextControl()->GetSize().y, 2 * lineHeight);
}

TEST_F(MvwxDorvikInfoPanelTest, LabelFitsTheTextHeight)
{
    MvwxDorvikInfoPanel* panel = PlacedPanel();
    panel->SetInfoText("One");
    const int before = panel->GetMinSize().y;
    // Two lines more than "One", so the minimum must grow by at least two line heights.
    panel->SetLabel("One\nTwo\nThree");
    EXPECT_EQ(panel->GetLabel(), "One\nTwo\nThree");
    const int lineHeight = panel->GetTextControl()->GetTextExtent("One").y;
    EXPECT_GE(panel->GetMinSize().y, before + 2 * lineHeight);
    EXPECT_TRUE(panel->GetIcon()->IsShown());
}

TEST_F(MvwxDorvikInfoPanelTest, SizeTraceGoesToTheDebugLog)
{
    MvwxDorvikInfoPanel* panel = PlacedPanel();
    MvDebugCategoriesScope categories;
    SetDebugCategory(0, true);
    MvLogCapture log;
    testing::internal::CaptureStdout();
    panel->SetInfoText("Traced");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Read after the call, since the trace reports the refitted size: 300 by 20 would be logged as
    // "panel size: 300x20".
    const wxSize size = panel->GetSize();
    EXPECT_NE(log.Text().find("panel size: " + std::to_string(size.x) + "x" + std::to_string(size.y)),
        std::string::npos)
        << log.Text();
}

}  // namespace
