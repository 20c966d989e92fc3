// The correction dialog: the stored corrections and light protection at opening, Start
// enabled while a correction is chosen, what Start stores and sends, the ways out, and
// the gauge during a run.
#include "Projects/MvDorvik/Tools/MvwxCorrectDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/slider.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

using namespace MvToolTest;
using CorrectDlg = ToolDialogTest;

struct State {
    bool errors, overprints;
    int lights;
    // Whether the Start button, wxID_OK, can be pressed.
    bool start;
    bool operator==(const State& o) const
    {
        return errors == o.errors && overprints == o.overprints && lights == o.lights && start == o.start;
    }
};

std::ostream& operator<<(std::ostream& out, const State& s)
{
    return out << "errors " << s.errors << ", overprints " << s.overprints << ", lights " << s.lights
               << ", start " << s.start;
}

State StateOf(wxWindow* dialog)
{
    return {dynamic_cast<wxCheckBox*>(dialog->FindWindow(ID_CORRECT_ERRORS))->GetValue(),
        dynamic_cast<wxCheckBox*>(dialog->FindWindow(ID_CORRECT_OVERPRINTS))->GetValue(),
        dynamic_cast<wxSlider*>(dialog->FindWindow(ID_CORRECT_LIGHTS))->GetValue(),
        dialog->FindWindow(wxID_OK)->IsEnabled()};
}

MvwxCorrectDlg* Open(wxWindow* parent)
{
    return new MvwxCorrectDlg(kOwner, parent, "Correction");
}

TEST_F(CorrectDlg, OpensWithTheStoredSettings)
{
    struct Case {
        const char* mode; // null: none stored
        const char* lights;
        State opens;
    };
    // The stored mode is a set of bits, 1 for errors and 2 for overprints, so 3 checks both, and
    // so does 7, whose remaining bit no box shows. With no stored mode errors alone are checked,
    // as for 1. The lights are held to the slider's range of 0 to 50: 80 opens as 50 and -3 as 0.
    const Case cases[] = {
        {nullptr, nullptr, {true, false, 0, true}},
        {"1", "10", {true, false, 10, true}},
        {"2", nullptr, {false, true, 0, true}},
        {"3", "50", {true, true, 50, true}},
        {"0", nullptr, {false, false, 0, false}},
        {"4", nullptr, {false, false, 0, true}}, // neither bit, yet not 0: Start stays enabled
        {"7", "80", {true, true, 50, true}}, // the slider keeps its range
        {"1", "-3", {true, false, 0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << (c.mode ? c.mode : "none") << " " << (c.lights ? c.lights : "none"));
        // Removes the seeds of the case before, so that a null entry really means a missing
        // setting.
        DialogStandIn().Reset();
        if (c.mode)
            DialogStandIn().SeedStore(1013, MvwxCorrectDlg::kModeKey, c.mode);
        if (c.lights)
            DialogStandIn().SeedStore(1013, MvwxCorrectDlg::kLightsKey, c.lights);
        MvwxCorrectDlg* dialog = Open(mParent);
        EXPECT_EQ(StateOf(dialog), c.opens);
        EXPECT_EQ(dialog->Gauge, dialog->FindWindow(ID_CORRECT_GAUGE));
        dialog->Destroy();
    }
}

TEST_F(CorrectDlg, StartIsEnabledWhileACorrectionIsChosen)
{
    struct Step {
        int id;
        bool on;
        bool start;
    };
    // The steps build on one another and on the defaults, where errors alone are checked, so their
    // order matters. The first takes away the only correction and disables Start; the last takes
    // errors away again, but overprints is still checked and keeps Start enabled.
    const Step steps[] = {
        {ID_CORRECT_ERRORS, false, false},
        {ID_CORRECT_OVERPRINTS, true, true},
        {ID_CORRECT_OVERPRINTS, false, false},
        {ID_CORRECT_ERRORS, true, true},
        {ID_CORRECT_OVERPRINTS, true, true},
        {ID_CORRECT_ERRORS, false, true},
    };
    MvwxCorrectDlg* dialog = Open(mParent);
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.id << (step.on ? " on" : " off"));
        Check(dialog, step.id, step.on);
        EXPECT_EQ(dialog->FindWindow(wxID_OK)->IsEnabled(), step.start);
    }
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "the boxes send nothing";
    dialog->Destroy();
}

TEST_F(CorrectDlg, UserActionsAndWhatTheySend)
{
    const std::string closed = "5496 4711 0 0 ";
    auto lights = [](wxDialog* d, int value) {
        // Only the position is set and no slider event is sent, so the number in the records shows
        // that Start reads the slider when it is clicked.
        dynamic_cast<wxSlider*>(d->FindWindow(ID_CORRECT_LIGHTS))->SetValue(value);
    };
    std::vector<ToolAction> actions = WaysOut();
    // Start stores before it sends: two 1013 records with the mode and the lights, then 5522 with
    // the same settings spelled out, then the closing record. The mode is the sum of the chosen
    // bits, so errors and overprints together are stored as 3.
    actions.push_back({"Start with the defaults", [](wxDialog* d) { Click(d, wxID_OK); },
        {"1013 -1 1 0 PxCorrectionMode = 1", "1013 -1 1 0 PxCorrectProtectLights = 0",
            "5522 4711 0 0 CorrectErrors = true\r\nCorrectOverprint = false\r\nCorrectProtectLights = 0\r\n",
            closed}});
    // lights is captured by reference, which holds because ExpectActions() runs the actions while
    // this test's locals still exist.
    actions.push_back({"both corrections, lights 25",
        [&](wxDialog* d) {
            Check(d, ID_CORRECT_OVERPRINTS, true);
            lights(d, 25);
            Click(d, wxID_OK);
        },
        {"1013 -1 1 0 PxCorrectionMode = 3", "1013 -1 1 0 PxCorrectProtectLights = 25",
            "5522 4711 0 0 CorrectErrors = true\r\nCorrectOverprint = true\r\nCorrectProtectLights = 25\r\n",
            closed}});
    actions.push_back({"overprints alone",
        [&](wxDialog* d) {
            Check(d, ID_CORRECT_ERRORS, false);
            Check(d, ID_CORRECT_OVERPRINTS, true);
            Click(d, wxID_OK);
        },
        {"1013 -1 1 0 PxCorrectionMode = 2", "1013 -1 1 0 PxCorrectProtectLights = 0",
            "5522 4711 0 0 CorrectErrors = false\r\nCorrectOverprint = true\r\nCorrectProtectLights = 0\r\n",
            closed}});
    actions.push_back({"another button does nothing",
        [](wxDialog* d) {
            new wxButton(d, 10999, "other");
            Click(d, 10999);
        },
        {}, kStillOpen});
    // Each run opens on empty settings, whatever the run before stored.
    ExpectActions(
        [this] {
            // Without this, an action would open with the corrections and lights that an earlier
            // Start stored, and its expected records would no longer fit.
            DialogStandIn().Reset();
            return Open(mParent);
        },
        actions);
    // Holds only while the last action stores nothing: the Reset() before that run removed what
    // the earlier ones had stored. An action that presses Start, added at the end, would leave a
    // mode behind and fail here.
    EXPECT_EQ(StoredSetting(MvwxCorrectDlg::kModeKey), "<missing>")
        << "the stand-in was reset after the runs";
}

TEST_F(CorrectDlg, StartStoresForTheNextOpening)
{
    MvwxCorrectDlg* dialog = Open(mParent);
    Check(dialog, ID_CORRECT_ERRORS, false);
    Check(dialog, ID_CORRECT_OVERPRINTS, true);
    dynamic_cast<wxSlider*>(dialog->FindWindow(ID_CORRECT_LIGHTS))->SetValue(40);
    // No Reset() follows, so the second dialog opens on what this run stored: mode 2 for
    // overprints alone, and lights at 40.
    RunModal(dialog, [&] { Click(dialog, wxID_OK); });
    dialog->Destroy();
    EXPECT_EQ(StoredSetting(MvwxCorrectDlg::kModeKey), "2");
    MvwxCorrectDlg* again = Open(mParent);
    EXPECT_EQ(StateOf(again), (State{false, true, 40, true}));
    again->Destroy();
}

TEST_F(CorrectDlg, TheRunMovesTheGaugeWithStartLocked)
{
    MvwxCorrectDlg* dialog = Open(mParent);
    // No gauge position, so a -1 in the check below means that look was never called.
    int gauge = -1;
    bool startLocked = false;
    BoxRecorder boxes;
    // look runs when a message box comes up, here for the warning. At that point Progress(400) has
    // been handled and the run is not yet over, so the gauge and the locked button can be read in
    // mid-run.
    boxes.look = [&] {
        gauge = dialog->Gauge->GetValue();
        startLocked = !dialog->FindWindow(wxID_OK)->IsEnabled();
    };
    RunModal(dialog, [&] {
        DialogStandIn().Reset();
        // Prepared before the click, because Start sends its request at once and the replies
        // belong to that request.
        Respond(MvDkCorrection, {Progress(400), Warning("12 patches corrected")});
        Click(dialog, wxID_OK);
    });
    EXPECT_EQ(gauge, 400);
    EXPECT_TRUE(startLocked);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_FALSE(dialog->IsModal());
    dialog->Destroy();
}

} // namespace
