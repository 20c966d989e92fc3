/*
 * Collects a patch count and a corner-point option, stores them and has the library make the
 * patches. The constructor loads the controls from the same preference keys that Start writes, so
 * the last started choice comes back at the next opening. Start sends the record in one blocking
 * call and closes the dialog afterwards; cancelling stores nothing.
 */
#include "Projects/MvDorvik/Tools/MvwxPatchesFromImageDlg.h"

#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxPatchesFromImageDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxPatchesFromImageDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxPatchesFromImageDlg::OnButtonClicked)
wxEND_EVENT_TABLE()
// clang-format on

MvwxPatchesFromImageDlg::MvwxPatchesFromImageDlg(
        uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    PatchesFromImageDlgFunc(this, true, true);
    LocalizeWindow(this);
    MvwxPrefs prefs;
    MvwxControlAccessor(this, ID_PI_COUNT).SetInt(prefs.GetInt(kCountKey, kDefaultCount));
    MvwxControlAccessor(this, ID_PI_CORNERS).SetBool(prefs.GetBool(kCornersKey, false));
}

void MvwxPatchesFromImageDlg::OnButtonClicked(wxCommandEvent& event)
{
    Guarded([&] {
        switch (event.GetId()) {
        case ID_TOOL_START: {
            // The library may open dialogs of its own inside the send: a second click
            // there must not start the tool again.
            MvwxControlAccessor start(this, ID_TOOL_START);
            // The disabled button serves as the running flag: it is disabled just before the send
            // and enabled right after it.
            if (!start.IsEnabled())
                break;
            MvDataBase record;
            record.SetInt("PatchCount", MvwxControlAccessor(this, ID_PI_COUNT).GetInt());
            record.SetBool("AddCornerPoints", MvwxControlAccessor(this, ID_PI_CORNERS).GetBool());
            {
                MvwxPrefs prefs;
                // The values are read back from the record, so the stored options are the ones
                // sent. They are stored before the send, whatever its outcome.
                prefs.SetInt(kCountKey, record.GetInt("PatchCount", 1));
                prefs.SetBool(kCornersKey, record.GetBool("AddCornerPoints", false));
            }
            start.Enable(false);
            SendToolMessage(MvDkPatchesFromImage, record.ToString());
            start.Enable(true);
            // The dialog closes only after the send has returned, as this handler still uses its
            // Start button until then.
            Cancel();
            break;
        }
        case ID_TOOL_CANCEL:
            CancelTool();
            break;
        default:
            break;
        }
    });
}

void MvwxPatchesFromImageDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
