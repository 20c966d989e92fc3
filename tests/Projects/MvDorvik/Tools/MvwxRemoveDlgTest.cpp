// The redundancies dialog: the stored mode and duplicates option at opening (a stored
// mode outside the radio box selects the automatic mode), what Start stores and sends,
// and the ways out.
#include "Projects/MvDorvik/Tools/MvwxRemoveDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

using namespace MvToolTest;
using RemoveDlg = ToolDialogTest;

// Checks the redundancies dialog from its stored choice to what Start sends. The mode travels as
// the index of the radio item and the duplicates option as true or false, both in the settings and
// in the record sent with 5521. The tests seed the settings before they make the dialog, or let
// one dialog store them and open a second. ChooseMode and Check stand for the user, and the action
// table compares the lines of each way out. A last test loads a long text and measures how the
// dialog wraps it.
wxRadioBox* Modes(wxWindow* dialog)
{
    return dynamic_cast<wxRadioBox*>(dialog->FindWindow(ID_REMOVE_MODE));
}

bool Duplicates(wxWindow* dialog)
{
    return dynamic_cast<wxCheckBox*>(dialog->FindWindow(ID_REMOVE_DUPLICATES))->GetValue();
}

// Selecting an item from code sends no event, so the radio event is built by hand after the
// selection is set. As a command event it goes from the box up to the dialog.
void ChooseMode(wxWindow* dialog, int mode)
{
    Modes(dialog)->SetSelection(mode);
    wxCommandEvent event(wxEVT_RADIOBOX, ID_REMOVE_MODE);
    event.SetEventObject(Modes(dialog));
    event.SetInt(mode);
    Modes(dialog)->ProcessWindowEvent(event);
}

TEST_F(RemoveDlg, OpensWithTheStoredChoice)
{
    struct Case {
        const char* mode; // null: none stored
        const char* remove;
        int selected;
        bool checked;
    };
    // The four items have the indexes 0 to 3, so 4, -1 and the largest int all open with item 0.
    // An index of -1 is wxNOT_FOUND in wx and would name no item at all.
    const Case cases[] = {
        {nullptr, nullptr, 0, false},
        {"2", "true", 2, true},
        {"3", "1", 3, true},
        {"1", "5", 1, true}, // any non-zero number is true
        {"0", "false", 0, false},
        {"4", "0", 0, false}, // outside the four items
        {"-1", nullptr, 0, false},
        {"2147483647", nullptr, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << (c.mode ? c.mode : "none") << " " << (c.remove ? c.remove : "none"));
        // Each case starts on empty settings; a null in the table would otherwise let the value of
        // an earlier case show through.
        DialogStandIn().Reset();
        if (c.mode)
            DialogStandIn().SeedStore(1013, MvwxRemoveDlg::kModeKey, c.mode);
        if (c.remove)
            DialogStandIn().SeedStore(1013, MvwxRemoveDlg::kRemoveKey, c.remove);
        auto* dialog = new MvwxRemoveDlg(kOwner, mParent, "Remove Redundancies");
        EXPECT_EQ(Modes(dialog)->GetSelection(), c.selected);
        EXPECT_EQ(Duplicates(dialog), c.checked);
        dialog->Destroy();
    }
}

TEST_F(RemoveDlg, StartStoresTheChoiceForTheNextOpening)
{
    auto* dialog = new MvwxRemoveDlg(kOwner, mParent, "Remove Redundancies");
    ChooseMode(dialog, 2);
    Check(dialog, ID_REMOVE_DUPLICATES, true);
    RunModal(dialog, [&] { Click(dialog, wxID_OK); });
    // The stored keys and the record's keys are different names for the same two values, and the
    // settings are written before the tool message is sent.
    EXPECT_EQ(Sent(),
        (std::vector<std::string>{"1013 -1 1 0 PxRedundanceMode = 2", "1013 -1 1 0 PxRedundanceRemove = true",
            "5521 4711 0 0 RedundancyMode = 2\r\nRedundancyRemove = true\r\n", "5496 4711 0 0 "}));
    dialog->Destroy();
    // Opened without a Reset, so the choice can only come from what the first dialog stored.
    auto* again = new MvwxRemoveDlg(kOwner, mParent, "Remove Redundancies");
    EXPECT_EQ(Modes(again)->GetSelection(), 2);
    EXPECT_TRUE(Duplicates(again));
    again->Destroy();
}

TEST_F(RemoveDlg, UserActionsAndWhatTheySend)
{
    const std::string closed = "5496 4711 0 0 ";
    std::vector<ToolAction> actions = WaysOut();
    actions.push_back({"Start with the defaults",
        [](wxDialog* d) {
            Click(d, wxID_OK);
            // Checked once the click has returned: Start stays disabled after the send and isn't
            // unlocked again.
            EXPECT_FALSE(d->FindWindow(wxID_OK)->IsEnabled());
        },
        {"1013 -1 1 0 PxRedundanceMode = 0", "1013 -1 1 0 PxRedundanceRemove = false",
            "5521 4711 0 0 RedundancyMode = 0\r\nRedundancyRemove = false\r\n", closed}});
    // Item 3 is the last of the box, so this covers the upper end of the range that may be stored.
    actions.push_back({"weighted mean",
        [](wxDialog* d) {
            ChooseMode(d, 3);
            Click(d, wxID_OK);
        },
        {"1013 -1 1 0 PxRedundanceMode = 3", "1013 -1 1 0 PxRedundanceRemove = false",
            "5521 4711 0 0 RedundancyMode = 3\r\nRedundancyRemove = false\r\n", closed}});
    actions.push_back({"Cancel after changes stores nothing",
        [](wxDialog* d) {
            ChooseMode(d, 1);
            Check(d, ID_REMOVE_DUPLICATES, true);
            Click(d, wxID_CANCEL);
        },
        {closed, closed}});
    // Unlike the merge, patches and rescale dialogs, which stay open, this one treats an unknown
    // button like Cancel: it closes, sends the closing message twice and stores nothing.
    actions.push_back({"any other button closes",
        [](wxDialog* d) {
            new wxButton(d, 10999, "other");
            Click(d, 10999);
        },
        {closed, closed}});
    // Each run opens on empty settings, whatever the run before stored.
    ExpectActions(
        [this] {
            DialogStandIn().Reset();
            return new MvwxRemoveDlg(kOwner, mParent, "Remove Redundancies");
        },
        actions);
    // Looks at the settings of the last run only, as every opening empties them; the unknown
    // button must not have stored a mode.
    EXPECT_EQ(StoredSetting(MvwxRemoveDlg::kModeKey), "<missing>");
}

// The info text is wrapped to its width: all its lines are shown.
TEST_F(RemoveDlg, TheInfoTextIsWrapped)
{
    // Loaded before the dialog is made, since the info text is wrapped during construction. The
    // text is long enough to need more than one line at the fixed width.
    LoadStrings(
        "RedundanciesInfo|Combines the redundant patches of the current data set, patches measured more "
        "than once, into one patch each, by the method chosen below.");
    auto* dialog = new MvwxRemoveDlg(kOwner, mParent, "Remove Redundancies");
    auto* info = dynamic_cast<wxStaticText*>(dialog->FindWindow(ID_REMOVE_INFO));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetSize().GetWidth(), kToolInfoWidth);
    // Allows two pixels less than two full lines. With a character height of 16 the text must be
    // higher than 30, which a single line doesn't reach.
    EXPECT_GT(info->GetSize().GetHeight(), 2 * info->GetCharHeight() - 2) << "two lines at least";
    // Wrapping a static text puts line breaks into its label, so a label without one was not
    // wrapped.
    EXPECT_NE(info->GetLabel().Find('\n'), wxNOT_FOUND);
    dialog->Destroy();
}

} // namespace
