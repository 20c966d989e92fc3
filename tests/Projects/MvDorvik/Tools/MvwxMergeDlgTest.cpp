// The black correction dialog: the coupling of its three check boxes, the record each
// choice sends, the ways out, and the gauge during a run.
#include "Projects/MvDorvik/Tools/MvwxMergeDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

using namespace MvToolTest;
using MergeDlg = ToolDialogTest;

// Drives the black correction dialog through its check boxes and compares the box states, the
// messages sent and the gauge. Boxes reads the three states in the order gray, neutral, perfect,
// and the step table is compared with that list. The action table clicks through the dialog and
// compares the sent lines, while the precedence test calls FillRecord without any dialog. The last
// test looks at the gauge from inside a message box, the one moment when the run is halted between
// two progress messages.
struct BoxState {
    bool checked;
    bool enabled;
    bool operator==(const BoxState& o) const { return checked == o.checked && enabled == o.enabled; }
};

// Lets the test library print a state such as "checked/disabled" when a comparison fails, instead
// of raw bytes. It has to stay in the namespace of BoxState to be found.
std::ostream& operator<<(std::ostream& out, const BoxState& s)
{
    return out << (s.checked ? "checked" : "unchecked") << (s.enabled ? "/enabled" : "/disabled");
}

std::vector<BoxState> Boxes(wxWindow* dialog)
{
    std::vector<BoxState> out;
    for (int id : {ID_MERGE_GRAY, ID_MERGE_NEUTRAL, ID_MERGE_PERFECT}) {
        auto* box = dynamic_cast<wxCheckBox*>(dialog->FindWindow(id));
        // IsThisEnabled reads the box's own flag. IsEnabled would also be false when a parent
        // window is disabled, and a lock could not be told from that.
        out.push_back({box->GetValue(), box->IsThisEnabled()});
    }
    return out;
}

TEST_F(MergeDlg, TheBoxesImplyAndLockTheOnesBefore)
{
    // A locked box is checked but disabled: a later box implies it, and the user can't take it
    // back alone.
    const BoxState on{true, true}, off{false, true}, locked{true, false};
    struct Step {
        int id;
        bool check;
        std::vector<BoxState> after; // gray, neutral, perfect
    };
    // The rows run on one dialog, so each starts from the state the row before left. Perfect, for
    // example, is checked while neutral is already on, and unchecking it still clears neutral and
    // gray rather than going back to neutral.
    const Step steps[] = {
        {ID_MERGE_GRAY, true, {on, off, off}}, // gray alone implies nothing
        {ID_MERGE_GRAY, false, {off, off, off}},
        {ID_MERGE_NEUTRAL, true, {locked, on, off}},
        {ID_MERGE_PERFECT, true, {locked, locked, on}},
        {ID_MERGE_PERFECT, false, {off, off, off}}, // unlocks and clears both
        {ID_MERGE_NEUTRAL, true, {locked, on, off}},
        {ID_MERGE_NEUTRAL, false, {off, off, off}},
    };
    auto* dialog = new MvwxMergeDlg(kOwner, mParent, "Black Correction");
    EXPECT_EQ(Boxes(dialog), (std::vector<BoxState>{off, off, off}));
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.id << (step.check ? " on" : " off"));
        Check(dialog, step.id, step.check);
        EXPECT_EQ(Boxes(dialog), step.after);
    }
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "the boxes send nothing";
    dialog->Destroy();
}

TEST_F(MergeDlg, UserActionsAndWhatTheySend)
{
    // The text after the four numbers is empty, so the line ends in a blank, which the exact
    // comparison needs.
    const std::string closed = "5496 4711 0 0 ";
    std::vector<ToolAction> actions = WaysOut();
    actions.push_back({"Start with nothing checked", [](wxDialog* d) { Click(d, wxID_OK); },
        {"5538 4711 5100 0 BlackOverPrintMode = Default\r\n", closed}});
    actions.push_back({"gray",
        [](wxDialog* d) {
            Check(d, ID_MERGE_GRAY, true);
            Click(d, wxID_OK);
        },
        {"5538 4711 5100 0 BlackOverprintMode = Gray\r\n", closed}});
    actions.push_back({"neutral",
        [](wxDialog* d) {
            Check(d, ID_MERGE_NEUTRAL, true);
            Click(d, wxID_OK);
        },
        {"5538 4711 5100 0 BlackOverprintMode = Neutral\r\n", closed}});
    actions.push_back({"perfect",
        [](wxDialog* d) {
            Check(d, ID_MERGE_PERFECT, true);
            Click(d, wxID_OK);
        },
        {"5538 4711 5100 0 BlackOverprintMode = Perfect\r\n", closed}});
    // Unchecking perfect clears the two boxes it implied, so Start sends the same record as with
    // nothing checked.
    actions.push_back({"perfect taken back",
        [](wxDialog* d) {
            Check(d, ID_MERGE_PERFECT, true);
            Check(d, ID_MERGE_PERFECT, false);
            Click(d, wxID_OK);
        },
        {"5538 4711 5100 0 BlackOverPrintMode = Default\r\n", closed}});
    actions.push_back({"another button does nothing",
        [](wxDialog* d) {
            Check(d, ID_MERGE_GRAY, true);
            Click(d, 10999);
        },
        {}, kStillOpen});
    // The dialog is made anew by this function, so boxes checked in one action don't carry over to
    // the next. The button 10999 is added here because the dialog has none that it leaves
    // unhandled.
    ExpectActions(
        [this] {
            auto* dialog = new MvwxMergeDlg(kOwner, mParent, "Black Correction");
            new wxButton(dialog, 10999, "other");
            return dialog;
        },
        actions);
}

TEST_F(MergeDlg, RecordPrecedence)
{
    struct Case {
        bool gray, neutral, perfect;
        const char* text;
    };
    // Includes combinations the boxes can't show, such as neutral without gray. The strongest
    // choice wins: perfect before neutral before gray, so true, true, true gives Perfect.
    const Case cases[] = {
        {false, false, false, "BlackOverPrintMode = Default\r\n"},
        {true, false, false, "BlackOverprintMode = Gray\r\n"},
        {false, true, false, "BlackOverprintMode = Neutral\r\n"},
        {true, true, false, "BlackOverprintMode = Neutral\r\n"},
        {false, false, true, "BlackOverprintMode = Perfect\r\n"},
        {true, true, true, "BlackOverprintMode = Perfect\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new record for each case, so that the text compared holds one entry only.
        MvDataBase record;
        MvwxMergeDlg::FillRecord(c.gray, c.neutral, c.perfect, record);
        EXPECT_STREQ(record.ToString().c_str(), c.text);
    }
}

TEST_F(MergeDlg, ProgressMovesTheGaugeDuringTheRun)
{
    auto* dialog = new MvwxMergeDlg(kOwner, mParent, "Black Correction");
    ASSERT_EQ(dialog->Gauge, dialog->FindWindow(ID_MERGE_GAUGE));
    // The gauge can't show -1, so the value tells whether the function below ran at all.
    int during = -1;
    BoxRecorder boxes;
    // Runs while the warning box is open. The replies are 250, the warning, then 1000, so the
    // gauge must stand at 250 here and at 1000 after the run.
    boxes.look = [&] { during = dialog->Gauge->GetValue(); };
    RunModal(dialog, [&] {
        // Done inside the modal run, so the two messages counted at the end are the tool's own and
        // the closing one.
        DialogStandIn().Reset();
        Respond(5538, {Progress(250), Warning("K is not neutral"), Progress(1000)});
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(during, 250);
    EXPECT_EQ(dialog->Gauge->GetValue(), 1000);
    // The one box is the warning; the progress messages must not open any.
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_EQ(Sent().size(), 2u);
    dialog->Destroy();
}

} // namespace
