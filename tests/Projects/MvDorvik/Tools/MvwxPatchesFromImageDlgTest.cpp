// The patches-from-image dialog: the stored options at opening, what Start stores and
// sends (with Start locked during the send), and the ways out.
#include "Projects/MvDorvik/Tools/MvwxPatchesFromImageDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

using namespace MvToolTest;
using PatchesFromImageDlg = ToolDialogTest;

int Count(wxWindow* dialog)
{
    return dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(ID_PI_COUNT))->GetValue();
}

bool Corners(wxWindow* dialog)
{
    return dynamic_cast<wxCheckBox*>(dialog->FindWindow(ID_PI_CORNERS))->GetValue();
}

// Setting a spin control from code sends no event, so what Start sends must be read from the
// control itself.
void SetCount(wxWindow* dialog, int count)
{
    dynamic_cast<wxSpinCtrl*>(dialog->FindWindow(ID_PI_COUNT))->SetValue(count);
}

TEST_F(PatchesFromImageDlg, OpensWithTheStoredOptions)
{
    struct Case {
        const char* count; // null: none stored
        const char* corners;
        int opensWith;
        bool cornersOn;
    };
    // With nothing stored the dialog opens with 20 and no corners. For the corners both "true" and
    // "1" mean on; a count of 0 is raised to 1, while 10000 is taken unchanged.
    const Case cases[] = {
        {nullptr, nullptr, 20, false}, {"64", "true", 64, true}, {"1", "false", 1, false},
        {"10000", "1", 10000, true}, {"0", nullptr, 1, false}, // the spin's range starts at 1
        {"", "", 20, false}, // an empty value is no value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << (c.count ? c.count : "none") << " " << (c.corners ? c.corners : "none"));
        // Empties the settings, so that null really means none stored. Without it the case "0"
        // would still find the corners value "1" of the case before and open with the box checked.
        DialogStandIn().Reset();
        if (c.count)
            DialogStandIn().SeedStore(1013, MvwxPatchesFromImageDlg::kCountKey, c.count);
        if (c.corners)
            DialogStandIn().SeedStore(1013, MvwxPatchesFromImageDlg::kCornersKey, c.corners);
        auto* dialog = new MvwxPatchesFromImageDlg(kOwner, mParent, "Patches from Image");
        EXPECT_EQ(Count(dialog), c.opensWith);
        EXPECT_EQ(Corners(dialog), c.cornersOn);
        EXPECT_EQ(Sent(), std::vector<std::string>{}) << "opening sends nothing";
        dialog->Destroy();
    }
}

TEST_F(PatchesFromImageDlg, StartStoresTheOptionsForTheNextOpening)
{
    auto* dialog = new MvwxPatchesFromImageDlg(kOwner, mParent, "Patches from Image");
    SetCount(dialog, 64);
    Check(dialog, ID_PI_CORNERS, true);
    // The modal run ends with 5001, not with the id of the button clicked.
    EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, wxID_OK); }), 5001);
    // Both options are stored before the tool message goes out. The stored keys carry a group in
    // front, the record's keys don't.
    EXPECT_EQ(Sent(),
        (std::vector<std::string>{"1013 -1 1 0 DorvikPatchesFromImage/PatchCount = 64",
            "1013 -1 1 0 DorvikPatchesFromImage/AddCornerPoints = true",
            "5507 4711 0 0 PatchCount = 64\r\nAddCornerPoints = true\r\n", "5496 4711 0 0 "}));
    // There is no Reset between the two dialogs, since the second has to find what the first
    // stored.
    dialog->Destroy();
    auto* again = new MvwxPatchesFromImageDlg(kOwner, mParent, "Patches from Image");
    EXPECT_EQ(Count(again), 64);
    EXPECT_TRUE(Corners(again));
    again->Destroy();
}

// A second click while the library works (a box of its own is open) must not start the
// tool twice.
TEST_F(PatchesFromImageDlg, StartIsLockedDuringTheSend)
{
    auto* dialog = new MvwxPatchesFromImageDlg(kOwner, mParent, "Patches from Image");
    bool lockedMeanwhile = false;
    BoxRecorder boxes;
    // Runs while the warning box is open, thus in the middle of the first click's send. It notes
    // whether Start is disabled and then clicks it again.
    boxes.look = [&] {
        lockedMeanwhile = !dialog->FindWindow(wxID_OK)->IsEnabled();
        Click(dialog, wxID_OK);
    };
    RunModal(dialog, [&] {
        DialogStandIn().Reset();
        Respond(MvDkPatchesFromImage, {Warning("The image has few colours")});
        Click(dialog, wxID_OK);
    });
    EXPECT_TRUE(lockedMeanwhile);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    // Two clicks, one message: the second click had no effect.
    EXPECT_EQ(SentToLibrary(MvDkPatchesFromImage).size(), 1u);
    dialog->Destroy();
}

TEST_F(PatchesFromImageDlg, UserActionsAndWhatTheySend)
{
    const std::string closed = "5496 4711 0 0 ";
    std::vector<ToolAction> actions = WaysOut();
    actions.push_back({"Start with the defaults", [](wxDialog* d) { Click(d, wxID_OK); },
        {"1013 -1 1 0 DorvikPatchesFromImage/PatchCount = 20",
            "1013 -1 1 0 DorvikPatchesFromImage/AddCornerPoints = false",
            "5507 4711 0 0 PatchCount = 20\r\nAddCornerPoints = false\r\n", closed}});
    // Shows that the options are written by Start and not as they are changed: no 1013 line is
    // expected, only the closing message, which comes twice on this way out.
    actions.push_back({"Cancel after changes stores nothing",
        [](wxDialog* d) {
            SetCount(d, 99);
            Check(d, ID_PI_CORNERS, true);
            Click(d, wxID_CANCEL);
        },
        {closed, closed}});
    actions.push_back({"another button does nothing",
        [](wxDialog* d) {
            // Made before the click as a child of the dialog, so that its button event travels up
            // to the dialog like that of the others.
            new wxButton(d, 10999, "other");
            Click(d, 10999);
        },
        {}, kStillOpen});
    // Each run opens on empty settings, whatever the run before stored.
    ExpectActions(
        [this] {
            DialogStandIn().Reset();
            return new MvwxPatchesFromImageDlg(kOwner, mParent, "Patches from Image");
        },
        actions);
    // The settings are emptied at each opening, so this sees only what the last run left. That run
    // clicked a button the dialog ignores, and nothing may be stored.
    EXPECT_EQ(StoredSetting(MvwxPatchesFromImageDlg::kCountKey), "<missing>");
}

} // namespace
