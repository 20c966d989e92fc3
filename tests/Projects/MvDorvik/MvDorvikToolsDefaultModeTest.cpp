// The white and black correction, optical brightener and CIE conversion tools against the
// stand-in's default mode, which answers none of their requests: the panels keep the
// values of their layouts, and what the dialogs send is only kept in the message log.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "MvDorvikDialogsTestSupport.h"
#include "MvTestSupport.h"
#include "MvwxBlackWhiteDlg.h"
#include "MvwxBlackWhitePanel.h"
#include "MvwxBrightenerDlg.h"
#include "MvwxCIEConversionDlg.h"
#include "MvwxProofDlg.h"
#include "MvwxReportDlg.h"
#include "MvwxClasses/MvwxBase.h"
#include "MvwxClasses/MvCommObject.h"
#include "MvwxClasses/MvwxDorvikTools_wdr.h"
#include "MvwxTestSupport.h"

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

} // namespace

// The default mode offers no reference and evaluates nothing: the proof dialog opens in
// reference data mode with an empty table and every method; the report is only logged.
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
