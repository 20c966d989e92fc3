/*
 * Offers three graded black options as check boxes and starts the correction with the strongest
 * one ticked. Ticking a stronger box ticks and locks the weaker ones, so the boxes show what the
 * choice implies, while FillRecord reduces them to a single mode for the record. The choice lives
 * only in the boxes and is not written to the preferences.
 */
#include "Projects/MvDorvik/Tools/MvwxMergeDlg.h"

#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxMergeDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxMergeDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxMergeDlg::OnButton)
    EVT_CHECKBOX(wxID_ANY, MvwxMergeDlg::OnButton)
wxEND_EVENT_TABLE()
// clang-format on

MvwxMergeDlg::MvwxMergeDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    MergeDlgFunc(this, true, true);
    LocalizeWindow(this);
    // The text is wrapped before Fit so that the dialog is sized for the wrapped lines.
    WrapInfoText(ID_MERGE_INFO);
    Fit();
    Layout();
    Gauge = FindGauge(ID_MERGE_GAUGE);
}

void MvwxMergeDlg::FillRecord(bool gray, bool neutral, bool perfect, MvDataBase& record)
{
    // The strongest option is tested first: with all three boxes ticked the mode is "Perfect", and
    // the implied ones are not sent.
    if (perfect)
        record.SetString("BlackOverprintMode", "Perfect");
    else if (neutral)
        record.SetString("BlackOverprintMode", "Neutral");
    else if (gray)
        record.SetString("BlackOverprintMode", "Gray");
    else
        record.SetString("BlackOverPrintMode", "Default");
}

void MvwxMergeDlg::OnButton(wxCommandEvent& event)
{
    Guarded([&] {
        MvwxControlAccessor gray(this, ID_MERGE_GRAY);
        MvwxControlAccessor neutral(this, ID_MERGE_NEUTRAL);
        MvwxControlAccessor perfect(this, ID_MERGE_PERFECT);
        switch (event.GetId()) {
        case ID_TOOL_START: {
            MvDataBase record;
            FillRecord(gray.GetBool(), neutral.GetBool(), perfect.GetBool(), record);
            MvwxControlAccessor(this, ID_TOOL_START).Enable(false);
            RunTool(MvDkBlackCorrection, record.ToString(), ID_TOOL_START);
            break;
        }
        case ID_TOOL_CANCEL:
            CancelTool();
            break;
        case ID_MERGE_NEUTRAL:
            // Clearing the neutral box also clears the gray one and unlocks it; an earlier
            // separate tick of gray is not restored.
            gray.SetBool(neutral.GetBool());
            gray.Enable(!neutral.GetBool());
            break;
        case ID_MERGE_PERFECT:
            // Both weaker boxes are set directly, without going through the neutral case. As
            // neutral is locked while perfect is ticked, it cannot be clicked to unlock gray.
            for (MvwxControlAccessor* below : {&neutral, &gray}) {
                below->SetBool(perfect.GetBool());
                below->Enable(!perfect.GetBool());
            }
            break;
        default:
            break;
        }
    });
}

void MvwxMergeDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
