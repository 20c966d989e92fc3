// The white and black correction, optical brightener and CIE conversion tools against the
// stand-in's default mode, which answers none of their requests: the panels keep the
// values of their layouts, and what the dialogs send is only kept in the message log.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include "../MvDorvikDialogsTestSupport.h"
#include "MvTestSupport.h"
#include "Projects/MvDorvik/Common/MvwxBannerPanes.h"
#include "Projects/MvDorvik/Tools/MvwxBlackWhiteDlg.h"
#include "Projects/MvDorvik/Tools/MvwxBlackWhitePanel.h"
#include "Projects/MvDorvik/Tools/MvwxBrightenerDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCombineDlg.h"
#include "Projects/MvDorvik/Charts/MvwxExportCxFX4Dlg.h"
#include "Projects/MvDorvik/Tools/MvwxLayoutDlg.h"
#include "Projects/MvDorvik/Tools/MvwxCIEConversionDlg.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"
#include "Projects/MvDorvik/Charts/CustomChartColorMenu.h"
#include "Projects/MvDorvik/Charts/MvwxCustomChartDlg.h"
#include "Projects/MvDorvik/Proof/MvwxProofDlg.h"
#include "Projects/MvDorvik/Proof/MvwxReportDlg.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Charts/MvwxExportChartDlg.h"
#include "Projects/MvDorvik/Tools/MvwxToneValueDlg.h"
#include "MvwxTestSupport.h"
#include "../MvwxToolDlgTestSupport.h"

namespace {

constexpr uint64_t kOwnerId = 92;
constexpr uint64_t kReaderId = 93;

// The stand-in's message log, read through its diagnostic report (33, report 1).
class MessageLog : public MvCommObject {
public:
    MessageLog() : MvCommObject(kReaderId, true) { }
    void HandleMessage(const MvAppMessage& message) override
    {
        if (message.Id == 33 && message.Target == kReaderId)
            lines.push_back(message.Text.c_str());
    }
    std::vector<std::string> Read()
    {
        lines.clear();
        SendToApp(MvAppMessage(33, kReaderId, 1, MvString(), 0));
        return lines;
    }
    bool Holds(const std::string& line)
    {
        for (const std::string& l : Read())
            if (l == line)
                return true;
        return false;
    }
    std::vector<std::string> lines;
};

class ToolsDefaultMode : public DialogTest {
protected:
    ToolsDefaultMode() { mFace = 0; }
    void SetUp() override
    {
        // The default mode keeps its settings in a file: one of this test's own.
        setenv("XDG_CONFIG_HOME", mDir.File("config").c_str(), 1);
        DialogTest::SetUp();
    }

    MvTempDir mDir;
    MvEnvScope mEnv{"XDG_CONFIG_HOME"};
};

TEST_F(ToolsDefaultMode, PanelsKeepTheirLayoutValuesAndTheStartsAreLogged)
{
    MessageLog log;
    auto* white = new MvwxBlackWhiteDlg(kOwnerId, mParent, "White");
    for (MvwxBlackWhitePanel* panel : {white->GetWhitePanel(), white->GetBlackPanel()}) {
        SCOPED_TRACE(panel->GetId());
        EXPECT_EQ(dynamic_cast<wxTextCtrl*>(panel->FindWindow(ID_BW_VALUE))->GetValue(), "");
        for (int id : ID_BW_SLIDERS)
            EXPECT_EQ(dynamic_cast<wxSlider*>(panel->FindWindow(id))->GetValue(), 50);
        EXPECT_EQ(panel->GetPipetteMenu(), nullptr);
    }
    EXPECT_TRUE(log.Holds("5544 92 1279485984 0 "));
    EXPECT_TRUE(log.Holds("5609 92 0 0 "));
    RunModal(white, [&] { Click(white, wxID_OK); });
    white->Destroy();
    EXPECT_TRUE(log.Holds("5524 92 0 0 WhiteMode = 0\r\nWhiteColorSpace = 1279485984\r\nWhiteColor = \r\n"
                          "BlackColor = \r\n"));

    auto* brightener = new MvwxBrightenerDlg(kOwnerId, mParent, "Brightener");
    EXPECT_EQ(dynamic_cast<wxSlider*>(brightener->FindWindow(ID_BRIGHTENER_SLIDER))->GetValue(), 100);
    RunModal(brightener, [&] { Click(brightener, wxID_OK); });
    brightener->Destroy();
    EXPECT_TRUE(log.Holds("5525 92 0 0 BrightenerAmount = 100\r\n"));

    auto* cie = new MvwxCIEConversionDlg(kOwnerId, mParent, "CIE");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(cie->FindWindow(ID_CIE_VALUE))->GetValue(), "");
    RunModal(cie, [&] { Click(cie, wxID_OK); });
    cie->Destroy();
    EXPECT_TRUE(log.Holds("5594 92 0 0 Mode = 0\r\nValue = \r\nObserver = 0\r\n"));
    EXPECT_TRUE(log.Holds("5537 92 0 0 Mode = 0\r\nValue = \r\nObserver = 0\r\n"));
    EXPECT_TRUE(log.Holds("5496 92 0 0 "));
}

// The export chart dialog against the default mode: the set-up names the open data set
// and its colour type, a size change comes back with one page (the export's file is
// checked in MvDorvikToolsRunTest).
TEST_F(ToolsDefaultMode, ExportChartSetUpSizesAndExport)
{
    MessageLog log;
    const std::string path = mDir.File("Press Sheet.txt");
    std::ofstream(path)
        << "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
           "END_DATA_FORMAT\nBEGIN_DATA\n1 0 0 0 0 95 0 -2\n2 100 0 0 0 55 -37 -50\nEND_DATA\n";
    log.SendToApp(MvAppMessage(6, kOwnerId, 0, path.c_str(), 0));
    auto* dialog = new MvwxExportChartDlg(kOwnerId, mParent, "Export");
    EXPECT_EQ(dialog->GetFileName(), "Press Sheet");
    EXPECT_TRUE(
        std::string(dialog->GetWildcard().c_str()).find("|CGATS text (*.txt)|*.txt") != std::string::npos)
        << dialog->GetWildcard().c_str();
    EXPECT_EQ(dialog->GetChannelCount(), 4);
    EXPECT_TRUE(dialog->FindWindow(ID_EC_INK_LIMIT)->IsShown());

    // The first Enter finds every filled field new and reports the last of them, the
    // height; the next one the width alone.
    auto* width = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_EC_CHART_WIDTH));
    auto* height = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_EC_CHART_HEIGHT));
    for (const char* typed : {"250", "251"}) {
        SCOPED_TRACE(typed);
        width->ChangeValue(typed);
        wxKeyEvent enter(wxEVT_KEY_DOWN);
        enter.m_keyCode = WXK_RETURN;
        enter.SetEventObject(width);
        width->ProcessWindowEvent(enter);
    }
    EXPECT_EQ(height->GetValue(), "297.0") << "the sizes come back in the unit's format";
    EXPECT_EQ(width->GetValue(), "251.0");
    EXPECT_EQ(dialog->GetPageCount(), 1);
    EXPECT_TRUE(dialog->FindWindow(ID_TOOL_START)->IsThisEnabled());
    EXPECT_FALSE(dialog->FindWindow(ID_EC_NEXT)->IsThisEnabled());

    // The page as the library draws it, scaled into the preview box: 251 x 297 mm give
    // 473 x 560 pixels; paper in the corner, the cyan solid (patch 2) beside the first.
    dialog->RequestPreview();
    const wxBitmap preview = dialog->GetPreviewPanel()->mStaticBitmap->GetBitmap();
    ASSERT_TRUE(preview.IsOk());
    EXPECT_EQ(preview.GetWidth(), 473);
    EXPECT_EQ(preview.GetHeight(), 560);
    const wxImage page = preview.ConvertToImage();
    const double scale = 560.0 / 297;
    EXPECT_EQ(page.GetRed(2, 2), 255);
    const int x = int((10 + 6 + 2.5) * scale), y = int((10 + 2.5) * scale);
    EXPECT_LT(page.GetRed(x, y), 100) << "cyan";
    EXPECT_GT(page.GetBlue(x, y), 150);
    dialog->Destroy();
    MvwxPump(50);
    EXPECT_TRUE(log.Holds("13001 92 0 0 "));
}

} // namespace

// The default mode offers no reference and evaluates nothing: the proof dialog opens in
// reference data mode with an empty table and every method; the report's start is kept in
// the message log (its box is MvDorvikToolsRunTest's).
namespace {

TEST_F(ToolsDefaultMode, ProofDialogWithoutReferencesAndTheReportLogged)
{
    MessageLog log;
    auto* proof = new MvwxProofDlg(kOwnerId, mParent, "Proof");
    EXPECT_TRUE(MvwxControlAccessor(proof, ID_PROOF_REF_DATA).GetBool());
    EXPECT_EQ(MvwxControlAccessor(proof, ID_PROOF_METHOD).GetCount(), 4);
    EXPECT_EQ(proof->GetProfiles().GetSize(), 0);
    EXPECT_EQ(std::string(proof->FindWindow(ProofResultRow(0)->firstId + kProofResult)->GetLabel().utf8_str()), "-");
    EXPECT_TRUE(log.Holds("3 92 5519 7 "));
    RunModal(proof, [&] { proof->Close(); });
    proof->Destroy();
    EXPECT_TRUE(log.Holds("5496 92 0 0 "));

    auto* report = new MvwxReportDlg(kOwnerId, mParent, "Report", "Data_REPORT", 0);
    RunModal(report, [&] { Click(report, wxID_OK); });
    report->Destroy();
    bool logged = false;
    for (const std::string& line : log.Read())
        logged = logged || line.rfind("5518 92 0 0 ReportFile = Data_REPORT\r\n", 0) == 0;
    EXPECT_TRUE(logged);
}

} // namespace

// Without a profile list the tone value dialog opens on its aims: the library's empty
// list ends, and the profile choice is off.
TEST_F(ToolsDefaultMode, ToneValueDialogOpensOnItsAimsWithoutProfiles)
{
    auto* tone = new MvwxToneValueDlg(kOwnerId, mParent, "Tone Value");
    EXPECT_FALSE(tone->FindWindow(ID_TV_REFERENCE)->IsEnabled());
    EXPECT_NE(tone->GetMode(), 0);
    EXPECT_EQ(tone->ProfileList.GetSize(), 0);
    tone->Destroy();
}

// The combine dialog opens with every mode possible, the patch layout dialog with the
// open data set's patches in a near square, the CxF/X-4 export with its base name; their
// starts reach the library (their results are checked in MvDorvikToolsRunTest).
namespace {

TEST_F(ToolsDefaultMode, CombineAndLayoutOpenUsable)
{
    MessageLog log;
    auto* combine = new MvwxCombineDlg(kOwnerId, mParent, "Combine");
    for (int id : {ID_COMBINE_LINK, ID_COMBINE_MERGE_CIE_DCS, ID_COMBINE_CHANNEL_NAME_MERGE})
        EXPECT_TRUE(combine->FindWindow(id)->IsThisEnabled()) << id;
    MvToolTest::Select(combine, ID_COMBINE_CHANNEL_NAME_MERGE);
    RunModal(combine, [&] { Click(combine, wxID_OK); });
    combine->Destroy();
    EXPECT_TRUE(log.Holds("5534 92 0 0 Mode = 2"));

    // Without a data set there is no layout to propose.
    auto* empty = new MvwxLayoutDlg(kOwnerId, mParent, "Layout");
    EXPECT_EQ(MvwxControlAccessor(empty, ID_LAYOUT_WIDTH).GetInt(), 0);
    empty->Destroy();

    const std::string path = mDir.File("Ten.txt");
    std::ofstream file(path);
    file << "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    for (int i = 1; i <= 10; ++i)
        file << i << " " << 10 * i - 5 << " 0 0\n";
    file << "END_DATA\n";
    file.close();
    log.SendToApp(MvAppMessage(6, kOwnerId, 0, path.c_str(), 0));
    auto* layout = new MvwxLayoutDlg(kOwnerId, mParent, "Layout");
    EXPECT_EQ(layout->PatchTotal, 10);
    EXPECT_EQ(MvwxControlAccessor(layout, ID_LAYOUT_WIDTH).GetInt(), 4); // 3 rows of 4 hold 10
    EXPECT_EQ(MvwxControlAccessor(layout, ID_LAYOUT_HEIGHT).GetInt(), 3);
    RunModal(layout, [&] { Click(layout, wxID_OK); });
    layout->Destroy();
    EXPECT_TRUE(log.Holds("5501 92 0 0 Width = 4\r\nHeight = 3\r\n"));

    // The CxF/X-4 export proposes the data set's base name; a set without spot inks gives
    // it none.
    auto* cxf = new MvwxExportCxFX4Dlg(kOwnerId, mParent, "Export CxF/X-4");
    EXPECT_EQ(cxf->FileName, MvString("Ten"));
    EXPECT_EQ(cxf->Panel->GetFilledCount(), 0);
    EXPECT_FALSE(cxf->FindWindow(ID_CXF_K_GRADIENT)->IsEnabled());
    {
        MvToolTest::ChooserAnswers answers({{mDir.File("Ten.cxf"), 0}});
        RunModal(cxf, [&] { Click(cxf, wxID_OK); });
    }
    cxf->Destroy();
    bool exported = false;
    for (const std::string& line : log.Read())
        exported = exported || line.rfind("5516 92 0 0 Name = ", 0) == 0;
    EXPECT_TRUE(exported);
}

} // namespace

// The colour editor against the default mode, which answers none of its requests: it
// opens with an empty list, and its edits and its start are only logged.
namespace {

TEST_F(ToolsDefaultMode, ColorEditorOpensEmptyAndItsEditsAreLogged)
{
    MessageLog log;
    auto* editor = new MvwxColorEditorDlg(kOwnerId, mParent, "Colour Editor");
    RunModal(editor, [&] {
        EXPECT_EQ(editor->List->GetItemCount(), 0);
        EXPECT_EQ(editor->Entries.GetCount(), 0);
        Click(editor, ID_CE_ADD);
        EXPECT_EQ(editor->List->GetItemCount(), 1) << "the added colour's row";
        Click(editor, ID_TOOL_START);
    });
    editor->Destroy();
    EXPECT_TRUE(log.Holds("12579 92 1 0 "));
    EXPECT_TRUE(log.Holds("12500 92 0 0 "));
    EXPECT_TRUE(log.Holds("5541 92 5531 0 Add = \"50.0 0.0 0.0\"\r\n"));
    EXPECT_TRUE(log.Holds("5531 92 0 0 "));
}

} // namespace

// The custom chart dialog against the default mode: the set-up answer is empty, so the
// stored settings apply; a second dialog opens where Start left the first; the chart
// itself is only logged.
TEST_F(ToolsDefaultMode, CustomChartStartsFromTheStoredSettings)
{
    MessageLog log;
    auto* first = new MvwxCustomChartDlg(kOwnerId, mParent, "Custom Chart");
    EXPECT_EQ(first->GetChoiceValue(ID_CC_SPACE), 1) << "nothing stored: Gray";
    EXPECT_EQ(first->GetColorMenu()->GetMenu()->GetMenuItemCount(), 1u) << "no colour groups";
    EXPECT_TRUE(log.Holds("5600 92 0 0 "));
    auto* choice = dynamic_cast<wxChoice*>(first->FindWindow(ID_CC_SPACE));
    choice->SetSelection(2); // CMYK
    wxCommandEvent chosen(wxEVT_CHOICE, ID_CC_SPACE);
    chosen.SetEventObject(choice);
    choice->ProcessWindowEvent(chosen);
    auto* size = dynamic_cast<wxChoice*>(first->FindWindow(ID_CC_SIZE));
    size->SetSelection(2); // Large
    wxCommandEvent sized(wxEVT_CHOICE, ID_CC_SIZE);
    sized.SetEventObject(size);
    size->ProcessWindowEvent(sized);
    RunModal(first, [&] { Click(first, wxID_OK); });
    first->Destroy();
    bool logged = false;
    for (const std::string& line : log.Read())
        logged = logged || line.rfind("5506 92 0 0 ColorSpace = 1129142603\r\nMinPatches = 1800\r\n", 0) == 0;
    EXPECT_TRUE(logged);

    auto* second = new MvwxCustomChartDlg(kOwnerId, mParent, "Custom Chart");
    EXPECT_EQ(second->GetChoiceValue(ID_CC_SPACE), 3);
    EXPECT_EQ(second->GetChoiceValue(ID_CC_SIZE), 2);
    EXPECT_EQ(second->GetChannels().GetName(3), "Black");
    second->Destroy();
}
