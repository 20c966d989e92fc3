/*
 * Offers a processing tool without settings: the constructor builds the window with a ready text,
 * OnButton leaves starting and closing to StartOrCancel, and HandleMessage puts status texts in
 * the label and passes other messages to the base class.
 */
#include "Projects/MvDorvik/Tools/MvwxAutoDlg.h"

#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Common/MvwxFittedLabel.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxAutoDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxAutoDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxAutoDlg::OnButton)
wxEND_EVENT_TABLE()
// clang-format on

MvwxAutoDlg::MvwxAutoDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    AutoDlgFunc(this, true, true);
    LocalizeWindow(this);
    WrapInfoText(ID_AUTO_INFO);
    Gauge = FindGauge(ID_AUTO_GAUGE);
    if (wxWindow* status = FindWindow(ID_AUTO_STATUS)) {
        status->SetLabel(MvwxToWxString(MvLanguage::Get()->GetString(kReadyText, kReadyText, true)));
        // A fixed minimum width keeps the short ready text from setting the label's size, so
        // longer status texts have room. It must be set before Fit, which sizes the dialog from
        // it.
        status->SetMinSize(wxSize(kStatusWidth, status->GetMinHeight()));
    }
    Fit();
    Layout();
}

void MvwxAutoDlg::OnButton(wxCommandEvent& event)
{
    StartOrCancel(event, MvDkAuto, [] { return MvString(); }); // no settings
}

void MvwxAutoDlg::HandleMessage(const MvAppMessage& message)
{
    if (message.Id == MvDkToolStatus) {
        MvwxSetFittedLabel(FindWindow(ID_AUTO_STATUS), MvwxToWxString(message.Text));
        return;
    }
    MvwxToolDlg::HandleMessage(message);
}

void MvwxAutoDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
