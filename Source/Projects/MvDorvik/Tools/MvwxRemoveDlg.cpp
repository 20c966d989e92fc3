/*
 * Lets the user pick how redundant patches are combined and whether duplicates are removed. The
 * constructor restores both settings from the preferences, and Start writes them back and returns
 * the record that StartOrCancel sends. The mode is the index of the radio item in the preferences
 * as well as in the record, so reordering the items would change the meaning of stored and sent
 * values.
 */
#include "Projects/MvDorvik/Tools/MvwxRemoveDlg.h"

#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxRemoveDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxRemoveDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxRemoveDlg::OnButton)
wxEND_EVENT_TABLE()
// clang-format on

MvwxRemoveDlg::MvwxRemoveDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    RemoveDlgFunc(this, true, true);
    LocalizeWindow(this);
    {
        MvwxPrefs prefs;
        MvwxControlAccessor modes(this, ID_REMOVE_MODE);
        // With four items, a stored 3 is kept, while 4 or -1 falls back to item 0.
        const int mode = prefs.GetInt(kModeKey, 0);
        // The toolkit asserts on a missing item.
        modes.SetInt(mode >= 0 && mode < modes.GetCount() ? mode : 0);
        MvwxControlAccessor(this, ID_REMOVE_DUPLICATES).SetBool(prefs.GetBool(kRemoveKey, false));
    }
    Layout();
    // Wrapping changes the height of the text, so Fit comes after it.
    WrapInfoText(ID_REMOVE_INFO);
    Fit();
}

void MvwxRemoveDlg::OnButton(wxCommandEvent& event)
{
    StartOrCancel(event, MvDkRedundancies, [this] {
        const int mode = MvwxControlAccessor(this, ID_REMOVE_MODE).GetInt();
        const bool remove = MvwxControlAccessor(this, ID_REMOVE_DUPLICATES).GetBool();
        {
            MvwxPrefs prefs;
            prefs.SetInt(kModeKey, mode);
            prefs.SetBool(kRemoveKey, remove);
        }
        MvDataBase record;
        record.SetInt("RedundancyMode", mode);
        record.SetBool("RedundancyRemove", remove);
        return record.ToString();
    });
}

void MvwxRemoveDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
