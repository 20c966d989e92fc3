// The name dialog: the current name in its field, the localised captions, OK enabled by a
// non-empty name, and the results of its buttons.
#include "Projects/MvDorvik/Charts/MvwxEditPrimaryNameDlg.h"

#include <string>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

namespace {

using namespace MvToolTest;
using EditPrimaryNameDlg = ToolDialogTest;

// Gives null when the id is missing or belongs to another kind of window. The tests use the result
// without a check, so the layout has to keep a wxTextCtrl under this id.
wxTextCtrl* Field(wxWindow* dialog)
{
    return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_PRIMARY_NAME));
}

TEST_F(EditPrimaryNameDlg, OpensWithTheNameAndLocalisedCaptions)
{
    // Keys and texts alternate. The texts differ from their keys (OK becomes Take), so a caption
    // that bypassed the string table would fail below.
    LoadStrings("PrimaryNameLbl|Name of the primary:|OK|Take|Cancel|Leave");
    for (const char* name : {"Spot Orange", ""}) {
        SCOPED_TRACE(name);
        MvwxEditPrimaryNameDlg dialog(mParent, name, "Rename");
        EXPECT_EQ(dialog.GetTitle(), "Rename");
        EXPECT_EQ(Field(&dialog)->GetValue(), name);
        EXPECT_EQ(dialog.GetEnteredName(), name);
        EXPECT_EQ(dialog.FindWindow(ID_PRIMARY_NAME_LABEL)->GetLabel(), "Name of the primary:");
        EXPECT_EQ(dialog.FindWindow(ID_TOOL_START)->GetLabel(), "Take");
        EXPECT_EQ(dialog.FindWindow(ID_TOOL_CANCEL)->GetLabel(), "Leave");
        EXPECT_TRUE(dialog.FindWindow(ID_TOOL_START)->IsThisEnabled()) << "even for an empty name";
        EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(ID_TOOL_START));
        EXPECT_GE(Field(&dialog)->GetSize().GetWidth(), 200);
        // The mask covers both flags, so either one being set fails the test.
        EXPECT_EQ(dialog.GetWindowStyleFlag() & (wxCLOSE_BOX | wxRESIZE_BORDER), 0);
    }
}

TEST_F(EditPrimaryNameDlg, ButtonsEndItAndANameEnablesOk)
{
    struct Case {
        int button;
        int result;
    };
    for (const Case& c : {Case{ID_TOOL_START, 5100}, Case{ID_TOOL_CANCEL, 5101}, Case{5006, 5101}}) {
        SCOPED_TRACE(c.button);
        MvwxEditPrimaryNameDlg dialog(mParent, "Old", "Rename");
        // The press is sent to the dialog itself while it runs modally, so a case needs only an id
        // and no button carrying it.
        const int result = RunModal(&dialog, [&] {
            wxCommandEvent press(wxEVT_BUTTON, c.button);
            press.SetEventObject(&dialog);
            dialog.GetEventHandler()->ProcessEvent(press);
        });
        EXPECT_EQ(result, c.result);
    }
    MvwxEditPrimaryNameDlg dialog(mParent, "Old", "Rename");
    wxWindow* ok = dialog.FindWindow(ID_TOOL_START);
    // The button opens enabled, so it is switched off by hand first; otherwise the check after
    // "New" would prove nothing. SetValue, unlike ChangeValue, sends the text event that the
    // dialog reacts to.
    ok->Enable(false);
    Field(&dialog)->SetValue("");
    EXPECT_FALSE(ok->IsThisEnabled());
    Field(&dialog)->SetValue("New");
    EXPECT_TRUE(ok->IsThisEnabled());
    // Enabling goes one way: text switches the button on, and emptying the field leaves it as it
    // was.
    Field(&dialog)->SetValue("");
    EXPECT_TRUE(ok->IsThisEnabled()) << "emptying the field does not disable it";
    EXPECT_EQ(dialog.GetEnteredName(), "");
}

} // namespace
