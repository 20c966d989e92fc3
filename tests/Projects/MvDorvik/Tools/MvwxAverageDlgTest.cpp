// The averaging dialog: its record by the user's choices, every way out, a run that the
// library reports into, and a new dialog showing the defaults again.
#include "Projects/MvDorvik/Tools/MvwxAverageDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Tools/MvwxAverageMethodPanel.h"

namespace {

using namespace MvToolTest;
using AverageDlg = ToolDialogTest;

// Each action pairs what a user does with the exact messages the library must receive, in order.
// An action's list ends with 5496, the message of the closing dialog.
TEST_F(AverageDlg, UserActionsAndWhatTheySend)
{
    const std::string closed = "5496 4711 0 0 ";
    std::vector<ToolAction> actions = WaysOut();
    // The untouched dialog sends mode 0 with redundancies removed. Mode 0 is the automatic button,
    // as the mapping test below shows.
    actions.push_back({"Start with the defaults", [](wxDialog* d) { Click(d, wxID_OK); },
        {"5533 4711 0 0 AveragingMode = 0\r\nAveragingRemoveRedundancies = true\r\n", closed}});
    actions.push_back({"median, redundancies kept",
        [](wxDialog* d) {
            Select(d, ID_AVERAGE_MEDIAN);
            Check(d, ID_AVERAGE_REDUNDANCIES, false);
            Click(d, wxID_OK);
        },
        {"5533 4711 0 0 AveragingMode = 2\r\nAveragingRemoveRedundancies = false\r\n", closed}});
    // The second radio button replaces the first, so the record carries 1 for arithmetic and
    // nothing of the 3 for weighted.
    actions.push_back({"weighted, then arithmetic",
        [](wxDialog* d) {
            Select(d, ID_AVERAGE_WEIGHTED);
            Select(d, ID_AVERAGE_ARITHMETIC);
            Click(d, wxID_OK);
        },
        {"5533 4711 0 0 AveragingMode = 1\r\nAveragingRemoveRedundancies = true\r\n", closed}});
    // The button is made on the spot with an id the dialog does not know. No 5533 may leave, and
    // 5496 is expected twice, against once after a Start.
    actions.push_back({"any other button closes",
        [](wxDialog* d) {
            new wxButton(d, 10999, "other");
            Click(d, 10999);
        },
        {closed, closed}});
    ExpectActions([this] { return new MvwxAverageDlg(kOwner, mParent, "Averaging"); }, actions);
}

TEST_F(AverageDlg, ARunWithProgressAndAWarningStillCloses)
{
    auto* dialog = new MvwxAverageDlg(kOwner, mParent, "Averaging");
    BoxRecorder boxes;
    bool lockedDuringRun = false;
    // The warning's box is the one moment at which the test can look into the run. The flag starts
    // false, so the expectation below also fails if no box comes up.
    boxes.look = [&] {
        lockedDuringRun = dialog->IsModal() && !dialog->MethodPanel->IsEnabled()
            && !dialog->FindWindow(wxID_OK)->IsEnabled();
    };
    // Reset drops the messages of the opening, so the list below begins with Start. The answers to
    // 5533 are set before the click, because the click sends it.
    RunModal(dialog, [&] {
        DialogStandIn().Reset();
        Respond(5533, {Progress(500), Warning("Patch 3 measured once")});
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(Sent(),
        (std::vector<std::string>{
            "5533 4711 0 0 AveragingMode = 0\r\nAveragingRemoveRedundancies = true\r\n", "5496 4711 0 0 "}));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].message, "Patch 3 measured once");
    EXPECT_TRUE(lockedDuringRun) << "open, with the methods and Start disabled, while the library works";
    EXPECT_FALSE(dialog->CloseAfterRun);
    EXPECT_FALSE(dialog->IsModal()) << "the averaging closes whatever the library reported";
    EXPECT_EQ(dialog->Gauge, nullptr) << "no gauge: progress changes nothing";
    dialog->Destroy();
}

// The first dialog is changed but never started. Its choices must end with it and not reach the
// second through shared state.
TEST_F(AverageDlg, EachDialogOpensWithTheDefaults)
{
    auto* first = new MvwxAverageDlg(kOwner, mParent, "Averaging");
    RunModal(first, [&] {
        Select(first, ID_AVERAGE_WEIGHTED);
        Check(first, ID_AVERAGE_REDUNDANCIES, false);
    });
    EXPECT_EQ(first->MethodPanel->Method, MvwxAverageMethodPanel::kWeighted);
    first->Destroy();
    auto* second = new MvwxAverageDlg(kOwner, mParent, "Averaging");
    EXPECT_EQ(second->MethodPanel->Method, MvwxAverageMethodPanel::kAutomatic);
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(second->FindWindow(ID_AVERAGE_AUTOMATIC))->GetValue());
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(second->FindWindow(ID_AVERAGE_REDUNDANCIES))->GetValue());
    EXPECT_EQ(second->MethodPanel->GetId(), ID_AVERAGE_METHODS);
    second->Destroy();
}

TEST_F(AverageDlg, MethodPanelMapsItsRadioButtons)
{
    auto* panel = new MvwxAverageMethodPanel(mParent, ID_AVERAGE_METHODS);
    EXPECT_EQ(panel->GetSize(), panel->GetMinSize()) << "sized to its group";
    EXPECT_EQ(panel->GetSize(), panel->GetSizer()->GetMinSize());
    // Automatic comes last because a new dialog opens with it: picked first, it would prove
    // nothing.
    const std::pair<int, int32_t> cases[] = {{ID_AVERAGE_MEDIAN, 2}, {ID_AVERAGE_ARITHMETIC, 1},
        {ID_AVERAGE_WEIGHTED, 3}, {ID_AVERAGE_AUTOMATIC, 0}};
    for (const auto& [id, method] : cases) {
        SCOPED_TRACE(id);
        Select(panel, id);
        EXPECT_EQ(panel->Method, method);
    }
    // A radio button of another id changes nothing.
    panel->Method = MvwxAverageMethodPanel::kMedian;
    // wxRB_GROUP begins a new group, so selecting this button does not untick the panel's own. The
    // method is set to median beforehand, so a fall back to automatic would show.
    new wxRadioButton(panel, 10999, "other", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    Select(panel, 10999);
    EXPECT_EQ(panel->Method, MvwxAverageMethodPanel::kMedian);
    panel->Destroy();
}

} // namespace
