/*
 * Collects an averaging method and a redundancy option and hands them to the tool as one record,
 * which is built when StartOrCancel calls the function passed by OnButton.
 */
#include "Projects/MvDorvik/Tools/MvwxAverageDlg.h"

#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Tools/MvwxAverageMethodPanel.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxAverageDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxAverageDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxAverageDlg::OnButton)
wxEND_EVENT_TABLE()
// clang-format on

MvwxAverageDlg::MvwxAverageDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    // Created before AverageDlgFunc so that the panel already exists as a child under its id when
    // the layout is built.
    MethodPanel = new MvwxAverageMethodPanel(this, ID_AVERAGE_METHODS);
    AverageDlgFunc(this, true, true);
    LocalizeWindow(this);
    WrapInfoText(ID_AVERAGE_INFO);
    Fit();
}

void MvwxAverageDlg::OnButton(wxCommandEvent& event)
{
    StartOrCancel(event, MvDkAveraging, [this] {
        // Locks the choice once the tool starts; Method is a plain member, so it can still be read
        // afterwards.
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
