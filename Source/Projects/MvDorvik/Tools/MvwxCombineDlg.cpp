/*
 * Offers a choice of combine modes and starts the tool with the one chosen. While the dialog is
 * being built it asks the library which modes are possible; the answers arrive in HandleMessage,
 * which hands index and flag to the method panel. The panel keeps the choice, and a start reads it
 * back from there.
 */
#include "Projects/MvDorvik/Tools/MvwxCombineDlg.h"

#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Tools/MvwxCombineMethodPanel.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxCombineDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxCombineDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxCombineDlg::OnButton)
wxEND_EVENT_TABLE()
// clang-format on

MvwxCombineDlg::MvwxCombineDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    // Set before the modes request below, since the answers use MethodPanel unchecked.
    MethodPanel = new MvwxCombineMethodPanel(this, ID_COMBINE_METHODS);
    CombineDlgFunc(this, true, true);
    LocalizeWindow(this);
    // The library answers inside the send, before the dialog is fitted.
    SendToolMessage(MvSupportsCommand, kModesRequest, MvDkLink);
    WrapInfoText(ID_COMBINE_INFO);
    Fit();
}

void MvwxCombineDlg::HandleMessage(const MvAppMessage& message)
{
    if (message.Id != MvSupportsCommand) {
        MvwxToolDlg::HandleMessage(message);
        return;
    }
    MethodPanel->EnableMode(message.Text.ToInt(), message.GetParam2Int() != 0);
}

void MvwxCombineDlg::OnButton(wxCommandEvent& event)
{
    StartOrCancel(event, MvDkLink, [this] {
        // The third radio button has index 2 and gives "Mode = 2".
        const int mode = MethodPanel->Mode;
        MethodPanel->Disable();
        return MvString::Format("Mode = %d", mode);
    });
}

void MvwxCombineDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
