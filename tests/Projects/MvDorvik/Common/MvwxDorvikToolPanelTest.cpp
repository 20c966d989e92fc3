// The tool panel: its children by id, the grid rows, the caption sizes of texts with
// line breaks, the footer link, and clicks reaching the owner.
#include "Projects/MvDorvik/Common/MvwxDorvikToolPanel.h"

#include <map>
#include <vector>

#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/stattext.h>

#include "../MvDorvikChromeSupport.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvik_wdr.h"
#include "Projects/MvDorvik/Common/MvwxBannerPanes.h"

namespace {

// The tools as the main window knows them, in layout order.
struct ExpectedTool {
    int section, button;
    const char* picture;
    int caption;
    const char* key;
    int command;
};
const ExpectedTool kExpected[] = {
    {1, 10336, "automatic.png", 10100, "AutoLbl", 5500},
    {2, 10201, "chart.png", 10338, "CustomChartLbl", 5506},
    {2, 10339, "export.png", 10340, "ExportChartLbl", 5509},
    {2, 10341, "measure.png", 10342, "MeasureLbl", 2008},
    {2, 10343, "report.png", 10344, "ReportLbl", 5518},
    {2, 10345, "embedCxF.png", 10346, "EmbedCxFLbl", 5517},
    {3, 10348, "redund.png", 10349, "RedundanciesLbl", 5521},
    {3, 10350, "correct.png", 10351, "CorrectionLbl", 5522},
    {3, 10352, "smooth.png", 10353, "SmoothingLbl", 5523},
    {3, 10354, "whtcorrect.png", 10355, "WhiteCorrectionLbl", 5524},
    {3, 10356, "brt.png", 10142, "BrightenerLbl", 5525},
    {3, 10357, "tv.png", 10358, "ToneValueLbl", 5526},
    {3, 10359, "rescale.png", 10360, "RescaleLbl", 5527},
    {3, 10361, "primary.png", 10362, "EditPrimariesLbl", 5530},
    {3, 10363, "editColors.png", 10364, "EditColorsLbl", 5531},
    {4, 10366, "average.png", 10367, "AveragingLbl", 5533},
    {4, 10368, "link.png", 10369, "LinkLbl", 5534},
    {4, 10370, "icctrans.png", 10371, "ICCTransLbl", 5536},
    {4, 10372, "cieconv.png", 10373, "CIEConvLbl", 5537},
};

std::vector<const char*> AllPictures()
{
    std::vector<const char*> files{"shadowRight.png", "Rainbow.png", "BannerLeftPict.png"};
    for (const ExpectedTool& t : kExpected)
        files.push_back(t.picture);
    return files;
}

// A folder holding every picture of the panel.
class MvAllPictures {
public:
    MvAllPictures()
    {
        for (const char* name : AllPictures())
            std::filesystem::copy_file(MvDorvikResourceFolder() / name, mDir.Path() / name);
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mDir.Path());
    }
    ~MvAllPictures() { std::filesystem::current_path(mPrevious); }

private:
    MvTempDir mDir;
    std::filesystem::path mPrevious;
};

using MvwxDorvikToolPanelTest = MvChromeTest;

TEST_F(MvwxDorvikToolPanelTest, ChildrenByIdWithKindPictureAndCaptionKey)
{
    MvAllPictures pictures;
    auto* panel = new MvwxDorvikToolPanel(frame, ID_DORVIK_TOOL_PANEL);
    EXPECT_EQ(panel->GetName(), "panel");
    ASSERT_EQ(std::size(kDorvikTools), std::size(kExpected));
    for (size_t i = 0; i < std::size(kExpected); ++i) {
        const ExpectedTool& e = kExpected[i];
        SCOPED_TRACE(e.button);
        const DorvikTool& t = kDorvikTools[i];
        EXPECT_EQ(t.section, e.section);
        EXPECT_EQ(t.buttonId, e.button);
        EXPECT_STREQ(t.picture, e.picture);
        EXPECT_EQ(t.captionId, e.caption);
        EXPECT_STREQ(t.captionKey, e.key);
        EXPECT_EQ(t.command, e.command);
        EXPECT_EQ(FindDorvikToolByCommand(e.command), &t);

        auto* button = dynamic_cast<MvwxBitmapButton*>(panel->FindWindow(e.button));
        ASSERT_NE(button, nullptr);
        // 43 x 43 and the framework button's 2-pixel margin on every side.
        EXPECT_EQ(button->GetSize(), wxSize(43 + 4, 43 + 4));
        EXPECT_TRUE(button->GetBitmapNormal().IsOk());
        EXPECT_TRUE(button->IsEnabled());
        auto* caption = dynamic_cast<wxStaticText*>(panel->FindWindow(e.caption));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->GetLabel(), e.key);  // no string files: the key
        EXPECT_EQ(caption->GetName(), "staticText");
    }
    EXPECT_EQ(FindDorvikToolByCommand(5540), nullptr);

    const int headers[] = {10335, 10337, 10347, 10365};
    for (int i = 0; i < 4; ++i) {
        auto* header = dynamic_cast<MvwxSliderPanelHeader*>(panel->FindWindow(headers[i]));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->GetSize().y, 35);
        const std::string key = "Header" + std::to_string(i + 1) + "Lbl";
        EXPECT_EQ(std::string(header->GetCaption().c_str()), key);
        // Recorded as missing for the translators.
        MvLanguage* db = MvLanguage::Get();
        ASSERT_GE(db->GetMissingStringsIndex(), 0);
        EXPECT_TRUE(db->GetFile(db->GetMissingStringsIndex()).GetEntries().Exists(MvString((key + "/eng").c_str())));
    }
    auto* footer = dynamic_cast<MvwxSliderPanelFooter*>(panel->FindWindow(10374));
    ASSERT_NE(footer, nullptr);
    EXPECT_GE(footer->GetSize().y, 20);
    auto* shadow = dynamic_cast<MvwxScaledImageWindow*>(panel->FindWindow(10375));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->GetSize().x, 10);
    EXPECT_TRUE(shadow->GetImage().IsOk());
    // Header strips and shadow run the panel's full width and height.
    EXPECT_EQ(shadow->GetSize().y, panel->GetClientSize().y);
    EXPECT_EQ(shadow->GetPosition().x + 10, panel->GetClientSize().x);
    EXPECT_EQ(panel->GetMinSize(), panel->GetClientSize());
}

TEST_F(MvwxDorvikToolPanelTest, SectionsTwoToFourInTheirGrids)
{
    MvAllPictures pictures;
    auto* panel = new MvwxDorvikToolPanel(frame, ID_DORVIK_TOOL_PANEL);
    std::map<int, wxRect> at;
    for (const ExpectedTool& e : kExpected)
        at[e.button] = panel->FindWindow(e.button)->GetRect();
    const int width = panel->GetClientSize().x - 10;  // the tool column, left of the shadow
    // Rows: their buttons, left to right.
    const std::vector<std::vector<int>> rows = {
        {10336},
        {10201, 10339, 10341, 10343, 10345},
        {10348, 10350, 10352, 10354},
        {10356, 10357, 10359, 10361, 10363},
        {10366, 10368, 10370, 10372},
    };
    int previousY = -1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.front());
        const int y = at[row.front()].y;
        EXPECT_GT(y, previousY);
        previousY = y;
        for (size_t k = 1; k < row.size(); ++k) {
            EXPECT_EQ(at[row[k]].y, y);
            EXPECT_GT(at[row[k]].x, at[row[k - 1]].x + 43);
        }
        const double half = at[row.front()].width / 2.0;
        const double firstCentre = at[row.front()].x + half, lastCentre = at[row.back()].x + half;
        // Equal cells: the row is symmetric about the column's middle.
        EXPECT_NEAR((firstCentre + lastCentre) / 2, width / 2.0, 2.0);
        const double cell = row.size() > 1 ? (lastCentre - firstCentre) / double(row.size() - 1) : width;
        if (row.size() == 5) {
            EXPECT_NEAR(firstCentre, cell / 2, 2.0);
        } else if (row.size() == 4) {
            EXPECT_NEAR(firstCentre, 40 + cell / 2, 2.0);  // 40-pixel side borders
        }
    }
    // Each section's header stands above its first row.
    EXPECT_LT(panel->FindWindow(10337)->GetRect().GetBottom(), at[10201].y);
    EXPECT_LT(panel->FindWindow(10347)->GetRect().GetBottom(), at[10348].y);
    EXPECT_LT(panel->FindWindow(10365)->GetRect().GetBottom(), at[10366].y);
    EXPECT_GT(panel->FindWindow(10374)->GetPosition().y, at[10366].GetBottom());
}

TEST_F(MvwxDorvikToolPanelTest, CaptionSizeOfTextsWithLineBreaks)
{
    // A measure of 10 pixels per byte and 12 per line, recording what it was given.
    std::string measured;
    auto measure = [&measured](const wxString& part) {
        const wxScopedCharBuffer utf8 = part.utf8_str();
        measured.assign(utf8.data(), utf8.length());
        return wxSize(int(utf8.length()) * 10, 12);
    };
    struct Case {
        const char* text;
        const char* measuredPart;  // null: no break, natural size
    };
    const Case cases[] = {
        {"Smoothing", nullptr},
        {"Tone\nvalue", "value"},        // more bytes after the break
        {"Averaging\nall", "Averaging"}, // more bytes before it
        {"abc\r\nd", "abc\r"},           // split after the LF; the CR stays with the first part
        {"ab\rcdefg", "cdefg"},          // a CR alone breaks too
        {"a\nb\rc", "a\nb"},             // the later of the first CR and the first LF
        {"a\nbb\nccc", "bb\nccc"},       // only the first break counts
        {"abc\nxyz", "xyz"},             // equal lengths: the second
        {"\xc3\xa4\xc3\xa4\xc3\xa4\nabcd", "\xc3\xa4\xc3\xa4\xc3\xa4"},  // bytes, not characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        measured.clear();
        const wxSize size = DorvikCaptionSize(MvString(c.text), measure);
        if (!c.measuredPart) {
            EXPECT_EQ(size, wxSize(-1, -1));
            EXPECT_TRUE(measured.empty());
            continue;
        }
        EXPECT_EQ(measured, c.measuredPart);
        EXPECT_EQ(size, wxSize(int(std::strlen(c.measuredPart)) * 10, 24));
    }
}

TEST_F(MvwxDorvikToolPanelTest, LocalisedCaptionsWithBreaksTakeTheirLineSize)
{
    MvPictureFolder folder({});  // without pictures the panel is built all the same
    strings.Add({{"ToneValueLbl", "WWWW\niiiiiii"}, {"AutoLbl", "Automatic"}, {"LinkLbl", "Combine\nsets"},
        {"AveragingLbl", "a\nbbbb\ncccccc"}});
    auto* panel = new MvwxDorvikToolPanel(frame, ID_DORVIK_TOOL_PANEL);
    EXPECT_FALSE(dynamic_cast<MvwxBitmapButton*>(panel->FindWindow(10357))->GetBitmapNormal().IsOk());
    auto* plain = dynamic_cast<wxStaticText*>(panel->FindWindow(10100));
    EXPECT_EQ(plain->GetLabel(), "Automatic");
    EXPECT_EQ(plain->GetMinSize(), wxDefaultSize);
    // The line with more bytes is the narrower one on screen: the caption is narrower
    // than the wide line.
    auto* tone = dynamic_cast<wxStaticText*>(panel->FindWindow(10358));
    // String files come with CR LF line ends.
    EXPECT_EQ(tone->GetLabel(), "WWWW\r\niiiiiii");
    const wxSize narrow = tone->GetTextExtent("iiiiiii");
    ASSERT_LT(narrow.x, tone->GetTextExtent("WWWW").x);
    EXPECT_EQ(tone->GetMinSize(), wxSize(narrow.x, 2 * narrow.y));
    auto* link = dynamic_cast<wxStaticText*>(panel->FindWindow(10369));
    // "Combine\r" has more bytes; measured as one line, so two lines high.
    const wxSize combine = link->GetTextExtent("Combine");
    EXPECT_EQ(link->GetMinSize(), wxSize(combine.x, 2 * combine.y));
    // Three lines: still sized for two, on the part after the first break.
    auto* three = dynamic_cast<wxStaticText*>(panel->FindWindow(10367));
    const wxSize rest = three->GetTextExtent("bbbbcccccc");
    EXPECT_EQ(three->GetMinSize(), wxSize(rest.x, 2 * rest.y));
    // Captions without an entry show their key.
    EXPECT_EQ(dynamic_cast<wxStaticText*>(panel->FindWindow(10342))->GetLabel(), "MeasureLbl");
}

TEST_F(MvwxDorvikToolPanelTest, FooterLinkColoursAndFont)
{
    MvPictureFolder folder({});
    auto* panel = new MvwxDorvikToolPanel(frame, ID_DORVIK_TOOL_PANEL);
    auto* link = dynamic_cast<wxGenericHyperlinkCtrl*>(panel->FindWindow(10204));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetParent(), panel->FindWindow(10374));
    EXPECT_EQ(link->GetLabel(), "Preferences");
    EXPECT_EQ(link->GetName(), "hyperlink");
    EXPECT_EQ(link->GetNormalColour(), wxColour(255, 255, 255));
    EXPECT_EQ(link->GetHoverColour(), wxColour(255, 255, 255));
    EXPECT_EQ(link->GetVisitedColour(), wxColour(255, 255, 255));
    EXPECT_EQ(link->GetBackgroundColour(), wxColour(0, 43, 71));
    EXPECT_EQ(link->GetFont().GetPointSize(), 9);
    EXPECT_EQ(link->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
    // At the right end of the footer.
    const wxWindow* footer = link->GetParent();
    EXPECT_NEAR(link->GetRect().GetRight(), footer->GetClientSize().x - 6, 2);
    MvLanguage* db = MvLanguage::Get();
    EXPECT_TRUE(db->GetFile(db->GetMissingStringsIndex()).GetEntries().Exists("Preferences/eng"));
}

TEST_F(MvwxDorvikToolPanelTest, FooterColoursFromStrings)
{
    MvPictureFolder folder({});
    strings.Add({{"ToolPanelFooterFGColor", "1 2 3"}, {"ToolPanelFooterBGColor", "4 5 6"}, {"Preferences", "Settings"}});
    auto* panel = new MvwxDorvikToolPanel(frame, ID_DORVIK_TOOL_PANEL);
    auto* link = dynamic_cast<wxGenericHyperlinkCtrl*>(panel->FindWindow(10204));
    EXPECT_EQ(link->GetLabel(), "Settings");
    EXPECT_EQ(link->GetNormalColour(), wxColour(1, 2, 3));
    EXPECT_EQ(link->GetBackgroundColour(), wxColour(4, 5, 6));
}

TEST_F(MvwxDorvikToolPanelTest, ClicksTravelUpToTheOwner)
{
    MvPictureFolder folder({});
    auto* panel = new MvwxDorvikToolPanel(frame, ID_DORVIK_TOOL_PANEL);
    frame->SetClientSize(panel->GetSize());
    std::vector<int> buttons;
    std::vector<int> links;
    auto onButton = [&buttons](wxCommandEvent& e) { buttons.push_back(e.GetId()); };
    auto onLink = [&links](wxHyperlinkEvent& e) { links.push_back(e.GetId()); };
    frame->Bind(wxEVT_BUTTON, onButton);
    frame->Bind(wxEVT_HYPERLINK, onLink);
    MvwxPump(50);
    auto click = [](wxWindow* window) {
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetEventObject(window);
            event.SetPosition(wxPoint(3, 3));
            window->GetEventHandler()->ProcessEvent(event);
        }
    };
    click(panel->FindWindow(10356));
    click(panel->FindWindow(10341));
    click(panel->FindWindow(10204));
    MvwxPump(30);
    EXPECT_TRUE(frame->Unbind(wxEVT_BUTTON, onButton));
    EXPECT_TRUE(frame->Unbind(wxEVT_HYPERLINK, onLink));
    EXPECT_EQ(buttons, (std::vector<int>{10356, 10341}));
    EXPECT_EQ(links, (std::vector<int>{10204}));
}

}  // namespace
