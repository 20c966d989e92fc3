/*
 * Collects the averaging mode and the redundancy option into a record's text for StartOrCancel,
 * with the help button listed before the catch-all entry because the first match gets the click.
 */
#include "MvwxAverageDlg.h"

#include "MvData/MvDataBase.h"
#include "MvwxAverageMethodPanel.h"
#include "MvwxClasses/MvMessageIds.h"
#include "MvwxClasses/MvwxBase.h"
#include "MvwxClasses/MvwxDorvikTools_wdr.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxAverageDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxAverageDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxAverageDlg::OnButton)
wxEND_EVENT_TABLE()
// clang-format on

MvwxAverageDlg::MvwxAverageDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    MethodPanel = new MvwxAverageMethodPanel(this, ID_AVERAGE_METHODS);
    AverageDlgFunc(this, true, true);
    LocalizeWindow(this);
    WrapInfoText(ID_AVERAGE_INFO);
    // Fit comes last so that the size follows the translated, wrapped text.
    Fit();
}

void MvwxAverageDlg::OnButton(wxCommandEvent& event)
{
    // The lambda locks the method panel and builds the parameter text only when StartOrCancel
    // calls it.
    StartOrCancel(event, MvDkAveraging, [this] {
        MethodPanel->Disable();
        MvDataBase record;
        record.SetInt("AveragingMode", MethodPanel->Method);
        record.SetBool(
            "AveragingRemoveRedundancies", MvwxControlAccessor(this, ID_AVERAGE_REDUNDANCIES).GetBool());
        return record.ToString();
    });
}

void MvwxAverageDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
