// The CxF/X-4 embedding dialog: the list of the PDF's spot colours and the button states
// for the library's reports, the replace option, the source by "Select..." and by drops
// on both targets, the start record after the file chooser, and the ways out.
#include "Projects/MvDorvik/Charts/MvwxEmbedCxFX4Dlg.h"

#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvTestSupport.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"

namespace {

using namespace MvToolTest;
using EmbedCxFX4Dlg = ToolDialogTest;

// One spot colour of a made-up report. The two flags are independent: a colour may hold data and
// still be unable to take new data.
struct Colour {
    const char* name;
    bool hasCxF, canEmbed;
    // Null leaves the RGB line out of the report, which is a different case from a text that
    // cannot be read.
    const char* rgb; // null: none
};

// Writes the report text that the dialog parses: HasOI first, then a SpotInk block with one
// numbered block per colour, counted from 0. A colour {"Green", false, true, "0 160 80"} becomes
// block 0 with Name = "Green", HasCxF = false, CanEmbedCxF = true and RGB = "0 160 80". Names go
// in unescaped, so they must not contain a double quote.
std::string Report(bool outputIntent, const std::vector<Colour>& colours)
{
    std::string text = std::string("HasOI = ") + (outputIntent ? "true" : "false") + "\nSpotInk = \n{\n";
    for (size_t i = 0; i < colours.size(); ++i) {
        const Colour& c = colours[i];
        text += std::to_string(i) + " = \n{\nName = \"" + c.name + "\"\nHasCxF = "
            + (c.hasCxF ? "true" : "false") + "\nCanEmbedCxF = " + (c.canEmbed ? "true" : "false") + "\n";
        if (c.rgb)
            text += std::string("RGB = \"") + c.rgb + "\"\n";
        text += "}\n";
    }
    return text + "}\n";
}

// Null when the id is not a list control; the callers rely on the layout having one.
wxListCtrl* List(wxWindow* dialog)
{
    return dynamic_cast<wxListCtrl*>(dialog->FindWindow(ID_EMBED_LIST));
}

// Each row as "name|has|embed".
std::vector<std::string> Rows(wxWindow* dialog)
{
    std::vector<std::string> rows;
    wxListCtrl* list = List(dialog);
    for (int row = 0; row < list->GetItemCount(); ++row)
        rows.push_back(std::string(
            (list->GetItemText(row, 0) + "|" + list->GetItemText(row, 1) + "|" + list->GetItemText(row, 2))
                .utf8_str()));
    return rows;
}

// Asks for the control's own flag, so a disabled parent does not change the answer.
bool Enabled(wxWindow* dialog, int id)
{
    return dialog->FindWindow(id)->IsThisEnabled();
}

MvwxEmbedCxFX4Dlg* Open(wxWindow* parent)
{
    DialogStandIn().Reset();
    LoadStrings("yes|Yes|no|No|EmbedCxFNoSpotColorsFound|No spot colours|EmbedCxFNoOI|No output intent|"
                "EmbedCxF_X-4::Spotcolors|Spot colours");
    return new MvwxEmbedCxFX4Dlg(kOwner, parent, "Embed CxF/X-4");
}

// Drives the application's timer handler by hand until its queue is empty. The limit of four
// rounds keeps a queue that never empties from hanging the test.
void Ticks()
{
    wxTimerEvent tick(MvwxApp::Get()->GetTimer());
    for (int i = 0; i < 4 && MvwxApp::Get()->GetQueueSize() > 0; ++i)
        MvwxApp::Get()->OnTick(tick);
}

TEST_F(EmbedCxFX4Dlg, OpensWithNothingToEmbed)
{
    MvwxEmbedCxFX4Dlg* dialog = Open(mParent);
    EXPECT_FALSE(Enabled(dialog, wxID_OK));
    EXPECT_FALSE(Enabled(dialog, ID_EMBED_REPLACE));
    EXPECT_TRUE(MvwxControlAccessor(dialog, ID_EMBED_REPLACE).GetBool()) << "checked by the layout";
    ASSERT_EQ(List(dialog)->GetColumnCount(), 3);
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(List(dialog)->GetColumnWidth(column), 200);
    wxListItem title;
    title.SetMask(wxLIST_MASK_TEXT);
    List(dialog)->GetColumn(0, title);
    EXPECT_EQ(title.GetText(), "Spot colours");
    // The list and the dialog share one image list, so a swatch changed in Images is the one the
    // list draws.
    EXPECT_EQ(List(dialog)->GetImageList(wxIMAGE_LIST_SMALL), dialog->Images.get());
    int width = 0, height = 0;
    dialog->Images->GetSize(0, width, height);
    EXPECT_EQ(wxSize(width, height), wxSize(16, 16));
    EXPECT_EQ(dialog->InfoPanel, dialog->FindWindow(ID_EMBED_INFO_PANEL));
    // Opening alone sends nothing to the library.
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    dialog->Destroy();
}

TEST_F(EmbedCxFX4Dlg, TheReportFillsTheListAndTheButtons)
{
    struct Case {
        const char* how;
        bool outputIntent;
        std::vector<Colour> colours;
        std::vector<std::string> rows; // with the replace option checked
        bool start, replace;
        const char* info;
    };
    // With the option checked, a row says Yes in the last column when its colour can take data.
    // Start needs at least one such row. The replace option needs a colour that both has data and
    // can take it, so Silver, which has data but cannot take more, leaves it disabled. Without an
    // output intent the rows stay empty even though the report names Orange.
    const Case cases[] = {
        {"one with CxF data, one without", true,
            {{"Orange", true, true, "255 128 0"}, {"Green", false, true, "0 160 80"}},
            {"Orange|Yes|Yes", "Green|No|Yes"}, true, true, ""},
        {"nothing to replace", true, {{"Green", false, true, "0 160 80"}}, {"Green|No|Yes"}, true, false, ""},
        {"a colour that cannot take data", true,
            {{"Gold", false, false, nullptr}, {"Silver", true, false, nullptr}},
            {"Gold|No|No", "Silver|Yes|No"}, false, false, ""},
        {"no spot colours", true, {}, {}, false, false, "No spot colours"},
        {"no output intent", false, {{"Orange", false, true, nullptr}}, {}, false, false, "No output intent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MvwxEmbedCxFX4Dlg* dialog = Open(mParent);
        // Message 5615 carries the report when its Param is 1; with Param 0 it carries the source
        // path.
        FromLibrary(5615, 1, Report(c.outputIntent, c.colours));
        EXPECT_EQ(Rows(dialog), c.rows);
        EXPECT_EQ(Enabled(dialog, wxID_OK), c.start);
        EXPECT_EQ(Enabled(dialog, ID_EMBED_REPLACE), c.replace);
        EXPECT_EQ(std::string(dialog->InfoPanel->GetLabel().utf8_str()), c.info);
        // The panel is visible exactly when it has something to say.
        EXPECT_EQ(dialog->InfoPanel->IsShown(), *c.info != 0);
        for (int row = 0; row < List(dialog)->GetItemCount(); ++row)
            EXPECT_EQ(List(dialog)->GetItemData(row), row);
        dialog->Destroy();
    }
}

TEST_F(EmbedCxFX4Dlg, TheReplaceOptionDecidesForColoursWithData)
{
    MvwxEmbedCxFX4Dlg* dialog = Open(mParent);
    FromLibrary(5615, 1, Report(true, {{"Orange", true, true, nullptr}, {"Green", false, true, nullptr}}));
    // Unchecking turns only Orange to No, because it already has data. Green has nothing to
    // replace and stays Yes, which keeps Start enabled.
    Check(dialog, ID_EMBED_REPLACE, false);
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Orange|Yes|No", "Green|No|Yes"}));
    EXPECT_TRUE(Enabled(dialog, wxID_OK));
    Check(dialog, ID_EMBED_REPLACE, true);
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"Orange|Yes|Yes", "Green|No|Yes"}));
    // With only a colour that has data, the option alone decides Start.
    FromLibrary(5615, 1, Report(true, {{"Orange", true, true, nullptr}}));
    Check(dialog, ID_EMBED_REPLACE, false);
    EXPECT_FALSE(Enabled(dialog, wxID_OK));
    // The option must stay enabled while it is unchecked, or the user could not turn it back on.
    EXPECT_TRUE(Enabled(dialog, ID_EMBED_REPLACE));
    Check(dialog, ID_EMBED_REPLACE, true);
    EXPECT_TRUE(Enabled(dialog, wxID_OK));
    // Switching the option recomputes the rows in the dialog without asking the library again.
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    dialog->Destroy();
}

TEST_F(EmbedCxFX4Dlg, SwatchesAreTheClampedColoursInPlace)
{
    struct Case {
        const char* rgb;
        wxColour colour;
    };
    // Each component is limited to 0 to 255, so "300 -5 12" becomes 255, 0, 12. A missing or
    // unreadable text gives white.
    const Case cases[] = {
        {"300 -5 12", wxColour(255, 0, 12)}, {"10 20 30", wxColour(10, 20, 30)}, {nullptr, *wxWHITE},
        {"abc", *wxWHITE}, {"12 34", *wxWHITE}, // two numbers are no colour
    };
    std::vector<Colour> colours;
    for (const Case& c : cases)
        colours.push_back({"C", false, true, c.rgb});
    MvwxEmbedCxFX4Dlg* dialog = Open(mParent);
    FromLibrary(5615, 1, Report(true, colours));
    ASSERT_EQ(dialog->Images->GetImageCount(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].rgb ? cases[i].rgb : "none");
        EXPECT_EQ(dialog->GetSpotInkColour(int(i)), cases[i].colour);
        // Pixel 8, 8 lies in the middle of the 16 by 16 swatch, clear of any edge.
        const wxImage swatch = dialog->Images->GetBitmap(int(i)).ConvertToImage();
        EXPECT_EQ(
            wxColour(swatch.GetRed(8, 8), swatch.GetGreen(8, 8), swatch.GetBlue(8, 8)), cases[i].colour);
        wxListItem item;
        item.SetId(long(i));
        item.SetMask(wxLIST_MASK_IMAGE);
        List(dialog)->GetItem(item);
        // Row, colour and image share one index, so a row shows its own swatch.
        EXPECT_EQ(item.GetImage(), int(i));
    }
    // A second report with fewer colours replaces the rows and the images in place.
    FromLibrary(5615, 1, Report(true, {{"New", false, true, "0 0 255"}}));
    EXPECT_EQ(Rows(dialog), std::vector<std::string>{"New|No|Yes"});
    // The image list does not shrink: one row remains, but all five images stay and only the first
    // is repainted. The image count therefore says nothing about the number of colours.
    EXPECT_EQ(dialog->Images->GetImageCount(), int(std::size(cases)));
    const wxImage first = dialog->Images->GetBitmap(0).ConvertToImage();
    EXPECT_EQ(wxColour(first.GetRed(8, 8), first.GetGreen(8, 8), first.GetBlue(8, 8)), wxColour(0, 0, 255));
    dialog->Destroy();
}

TEST_F(EmbedCxFX4Dlg, TheSourceBySelectOrByADrop)
{
    MvwxEmbedCxFX4Dlg* dialog = Open(mParent);
    {
        ChooserAnswers answers({{"/pdf/Job.pdf", 0}, {"", 0}});
        Click(dialog, ID_EMBED_SELECT);
        Click(dialog, ID_EMBED_SELECT); // cancelled: nothing sent
        ASSERT_EQ(answers.shown.size(), 2u);
        EXPECT_EQ(answers.shown[0].wildcard, "EmbedCxFX4Wildcard");
        EXPECT_TRUE(answers.shown[0].style & wxFD_OPEN);
    }
    EXPECT_EQ(Sent(), std::vector<std::string>{"5615 4711 0 0 /pdf/Job.pdf"});
    // The source field and the button each have a drop target of their own, and both must lead to
    // the same message as the chooser.
    for (int id : {ID_EMBED_SOURCE, ID_EMBED_SELECT}) {
        SCOPED_TRACE(id);
        DialogStandIn().Reset();
        auto* target = dynamic_cast<wxFileDropTarget*>(dialog->FindWindow(id)->GetDropTarget());
        ASSERT_NE(target, nullptr);
        wxArrayString files;
        files.Add("/pdf/Dropped.pdf");
        EXPECT_TRUE(target->OnDropFiles(0, 0, files));
        // The queue is run before Sent() is read, since OnDropFiles may return before the message
        // has gone out.
        Ticks();
        EXPECT_EQ(Sent(), std::vector<std::string>{"5615 4711 0 0 /pdf/Dropped.pdf"});
    }
    // The library's answer names the source; other Params are ignored.
    FromLibrary(5615, 0, "/pdf/Dropped.pdf");
    // Were Param 2 not ignored, Other.pdf would replace the source checked below.
    FromLibrary(5615, 2, "/pdf/Other.pdf");
    EXPECT_EQ(MvwxControlAccessor(dialog, ID_EMBED_SOURCE).GetValue(), MvString("/pdf/Dropped.pdf"));
    EXPECT_EQ(dialog->SourceFile.GetPath(), MvString("/pdf/Dropped.pdf"));
    dialog->Destroy();
}

TEST_F(EmbedCxFX4Dlg, StartAsksForTheTargetBesideTheSource)
{
    // The source's folder exists: the chooser opens there.
    MvTempDir pdf;
    const std::string folder = pdf.Path().string(), source = folder + "/Job.pdf";
    struct Case {
        const char* how;
        bool uncheck;
        std::string record;
    };
    // NeedsReplaceExisting is true in both records, because Orange has data whatever the option
    // says; only ReplaceExisting follows the check box. In the keeping case Green still leaves
    // something to embed, so Start stays enabled.
    const Case cases[] = {
        {"replacing", false,
            "NeedsReplaceExisting = true\r\nReplaceExisting = true\r\nSrcFile = " + source + "\r\n"
            "DstFile = /out/Job_CxFX4_embedded.pdf\r\n"},
        {"keeping", true,
            "NeedsReplaceExisting = true\r\nReplaceExisting = false\r\nSrcFile = " + source + "\r\n"
            "DstFile = /out/Job_CxFX4_embedded.pdf\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MvwxEmbedCxFX4Dlg* dialog = Open(mParent);
        FromLibrary(5615, 0, source);
        FromLibrary(
            5615, 1, Report(true, {{"Orange", true, true, nullptr}, {"Green", false, true, nullptr}}));
        if (c.uncheck)
            Check(dialog, ID_EMBED_REPLACE, false);
        ChooserAnswers answers({{"/out/Job_CxFX4_embedded.pdf", 0}});
        // Resetting after the setup and just before Start leaves only the messages of Start itself
        // in Sent().
        DialogStandIn().Reset();
        EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, wxID_OK); }), 5001);
        ASSERT_EQ(answers.shown.size(), 1u);
        EXPECT_EQ(answers.shown[0].folder, folder + "/");
        // The suggestion is the source's name without its extension plus a suffix: Job.pdf gives
        // Job_CxFX4_embedded.
        EXPECT_EQ(answers.shown[0].file, "Job_CxFX4_embedded");
        EXPECT_EQ(answers.shown[0].wildcard, "PDF Files (*.pdf)|*.pdf");
        EXPECT_TRUE(answers.shown[0].style & wxFD_OVERWRITE_PROMPT);
        // The order matters here: the record goes out first, then 5496 with no text.
        EXPECT_EQ(
            Sent(), (std::vector<std::string>{std::string("5517 4711 0 0 ") + c.record, "5496 4711 0 0 "}));
        dialog->Destroy();
    }
}

TEST_F(EmbedCxFX4Dlg, UserActionsAndWhatTheySend)
{
    // The common ways out are extended by one action of this dialog: cancelling the target chooser
    // sends nothing and leaves the dialog open.
    std::vector<ToolAction> actions = WaysOut();
    actions.push_back({"Start, the chooser cancelled",
        [](wxDialog* d) {
            ChooserAnswers answers({{"", 0}});
            Click(d, wxID_OK);
            EXPECT_EQ(answers.shown.size(), 1u);
        },
        {}, kStillOpen});
    // A function that opens the dialog is passed, not a dialog, since a way out uses up the one it
    // acts on.
    ExpectActions(
        [this] {
            MvwxEmbedCxFX4Dlg* dialog = Open(mParent);
            FromLibrary(5615, 0, "/pdf/Job.pdf");
            // Green can take data, so Start is enabled; otherwise the click in the added action
            // would never reach the chooser.
            FromLibrary(5615, 1, Report(true, {{"Green", false, true, nullptr}}));
            return dialog;
        },
        actions);
}

} // namespace
