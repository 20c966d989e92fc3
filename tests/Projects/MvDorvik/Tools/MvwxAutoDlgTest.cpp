// The automatic processing dialog: what Start and the ways out send, the status line the
// library rewrites during the run, and the gauge.
#include "Projects/MvDorvik/Tools/MvwxAutoDlg.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/gauge.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

using namespace MvToolTest;
using AutoDlg = ToolDialogTest;

// Measures in the window's own font, since a fresh client DC need not have it selected and the
// width would then not match what the label draws.
int TextWidth(wxWindow* window, const wxString& text)
{
    wxClientDC dc(window);
    dc.SetFont(window->GetFont());
    return dc.GetTextExtent(text).GetWidth();
}

TEST_F(AutoDlg, UserActionsAndWhatTheySend)
{
    std::vector<ToolAction> actions = WaysOut();
    actions.push_back(
        {"Start", [](wxDialog* d) { Click(d, wxID_OK); }, {"5500 4711 0 0 ", "5496 4711 0 0 "}});
    // Same pair as the test's other closing route without a run: 5496 twice and no 5500, which
    // only Start is expected to send.
    actions.push_back({"another button closes without applying",
        [](wxDialog* d) {
            // The dialog is the parent and deletes the button with itself, so the raw new needs no
            // matching delete.
            new wxButton(d, 10999, "other");
            Click(d, 10999);
        },
        {"5496 4711 0 0 ", "5496 4711 0 0 "}});
    ExpectActions([this] { return new MvwxAutoDlg(kOwner, mParent, "Automatic Processing"); }, actions);
}

TEST_F(AutoDlg, OpensReadyWithAnEmptyGauge)
{
    auto* dialog = new MvwxAutoDlg(kOwner, mParent, "Automatic Processing");
    wxWindow* status = dialog->FindWindow(ID_AUTO_STATUS);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetLabel(), "Press <Start> to process.");
    EXPECT_TRUE(IsRecordedMissing("Press <Start> to process."));
    EXPECT_EQ(status->GetMinSize().GetWidth(), 500);
    ASSERT_EQ(dialog->Gauge, dialog->FindWindow(ID_AUTO_GAUGE));
    EXPECT_EQ(dialog->Gauge->GetRange(), 1000);
    EXPECT_EQ(dialog->Gauge->GetValue(), 0);
    dialog->Destroy();
}

TEST_F(AutoDlg, TheRunRewritesTheStatusLineAndMovesTheGauge)
{
    // Even at 2 pixels per letter, 400 letters take 800 pixels, so this text cannot fit the 500
    // pixel line.
    const std::string wide(400, 'W');
    auto* dialog = new MvwxAutoDlg(kOwner, mParent, "Automatic Processing");
    wxWindow* status = dialog->FindWindow(ID_AUTO_STATUS);
    std::vector<std::string> shown;
    // Starts at -1, a value the gauge cannot report, so a callback that never ran fails the check
    // for 500.
    int gaugeAtStatus = -1;
    RunModal(dialog, [&] {
        DialogStandIn().Reset();
        // The wide text comes last, so the label read after the click shows it in place of
        // "Averaging".
        Respond(5500, {Status("Averaging"), Progress(500), Status(wide.c_str())});
        Click(dialog, wxID_OK);
        shown.push_back(std::string(status->GetLabel().utf8_str()));
        gaugeAtStatus = dialog->Gauge->GetValue();
    });
    EXPECT_EQ(Sent(), (std::vector<std::string>{"5500 4711 0 0 ", "5496 4711 0 0 "}));
    EXPECT_EQ(gaugeAtStatus, 500) << "half of the range 1000";
    ASSERT_EQ(shown.size(), 1u);
    const std::string cut = shown[0];
    ASSERT_GT(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    // The number of letters kept depends on the font, so only the form is fixed: a 43 character
    // result must be 40 letters W and three dots.
    EXPECT_EQ(cut.substr(0, cut.size() - 3), std::string(cut.size() - 3, 'W'));
    EXPECT_LE(TextWidth(status, cut), 500);
    dialog->Destroy();

    // A text that fits is shown as it is.
    dialog = new MvwxAutoDlg(kOwner, mParent, "Automatic Processing");
    // Sent straight to the new dialog, with no modal run and no click on Start.
    FromLibrary(5567, 0, "Removing redundant patches");
    EXPECT_EQ(dialog->FindWindow(ID_AUTO_STATUS)->GetLabel(), "Removing redundant patches");
    dialog->Destroy();
}

} // namespace
