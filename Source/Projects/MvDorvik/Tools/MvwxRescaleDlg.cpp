/*
 * Rescales to a chosen data set, optionally with an ICC profile. The dialog requests the data sets
 * and profiles from the library, and HandleMessage fills the controls from the answers, entry by
 * entry. ProfileList runs parallel to the profile box, so an index in the box finds the file.
 * RefProfile and DataSetText hold the user's choices apart from the controls, because activating
 * the dialog can refill both lists. Start turns the current selections into the record, stores the
 * profile settings and runs the tool.
 */
#include "Projects/MvDorvik/Tools/MvwxRescaleDlg.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Common/MvwxProfileList.h"

namespace {
// Sent as the second parameter when the dialog opens with a profile or the check box is ticked; a
// refresh on activation sends 0 instead.
constexpr uint64_t kListRequest = uint64_t(-1);
constexpr int kInfoBorder = 5; // the layout's border around the info text

// The text of the chosen data set; empty without a choice.
MvString ChosenDataSet(wxWindow* dialog)
{
    auto* choice = dynamic_cast<wxChoice*>(dialog->FindWindow(ID_RESCALE_DATA_SET));
    return choice ? MvwxToMvString(choice->GetStringSelection()) : MvString();
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxRescaleDlg, MvwxToolDlg)
    EVT_CHOICE(wxID_ANY, MvwxRescaleDlg::OnButton)
    EVT_BUTTON(MvHelpId, MvwxRescaleDlg::OnHelp)
    EVT_CHECKBOX(wxID_ANY, MvwxRescaleDlg::OnButton)
    EVT_BUTTON(wxID_ANY, MvwxRescaleDlg::OnButton)
    EVT_COMBOBOX(wxID_ANY, MvwxRescaleDlg::OnButton)
    EVT_ACTIVATE(MvwxRescaleDlg::OnActivate)
wxEND_EVENT_TABLE()
// clang-format on

MvwxRescaleDlg::MvwxRescaleDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    ProfileList.SetGrowBy(10000);
    RescaleDlgFunc(this, true, true);
    LocalizeWindow(this);
    Gauge = FindGauge(ID_RESCALE_GAUGE);
    // The library fills the data-set choice inside the send.
    SendToolMessage(MvDkRescaleDataSets, MvString(), MvDkRescale);
    int mode = 0;
    {
        MvwxPrefs prefs;
        // The stored profile must be known before the list is requested, because the end-of-list
        // message looks it up. It is loaded even when the profile option is off.
        RefProfile.SetPath(prefs.GetString(kProfileNameKey, MvString()));
        mode = prefs.GetString(kProfileModeKey, "0").ToInt();
    }
    MvwxControlAccessor profiles(this, ID_RESCALE_PROFILE);
    if (mode != 0) {
        RequestProfiles(kListRequest);
        SelectProfile(FallbackProfile());
        profiles.Enable(true);
    } else {
        profiles.Enable(false);
    }
    if (wxSizer* sizer = GetSizer()) {
        wxSize size = sizer->ComputeFittingWindowSize(this);
        size.SetWidth(kWidth);
        SetSize(size);
        SetMinSize(size);
    }
    MvwxControlAccessor(this, ID_RESCALE_USE_PROFILE).SetBool(mode > 0);
    // The info text wraps to the width the dialog leaves it, and the height follows.
    if (auto* info = dynamic_cast<wxStaticText*>(FindWindow(ID_RESCALE_INFO))) {
        // The border counts on both sides: a client width of 400 leaves 390 for the text.
        const int width = GetClientSize().GetWidth() - 2 * kInfoBorder;
        info->SetMinSize(wxSize(width, -1));
        info->SetSize(wxSize(width, -1));
    }
    WrapInfoText(ID_RESCALE_INFO);
    // A height of -1 drops the minimum height set above, which could otherwise keep the dialog
    // taller than the wrapped text needs.
    SetMinSize(wxSize(kWidth, -1));
    const wxSize best(kWidth, GetBestSize().GetHeight());
    SetSize(best);
    SetMinSize(best);
    Layout();
}

MvwxRescaleDlg::~MvwxRescaleDlg() = default;

void MvwxRescaleDlg::RequestProfiles(uint64_t param2)
{
    SendToolMessage(MvDkProfileListEntry, MvString(), MvDkRescale, param2);
}

int MvwxRescaleDlg::FallbackProfile() const
{
    // The second entry, or the only one: three entries give 1, one gives 0, and an empty list
    // gives -1, which SelectProfile ignores.
    return std::min(1, ProfileList.GetSize() - 1);
}

void MvwxRescaleDlg::SelectProfile(int index)
{
    MvwxControlAccessor box(this, ID_RESCALE_PROFILE);
    if (index >= 0 && index < box.GetCount())
        box.SetInt(index);
}

void MvwxRescaleDlg::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvDkProfileListEntry:
        // An empty text starts a new list. Box and ProfileList are cleared together and grow
        // together, which keeps their indices equal.
        if (message.Text.IsEmpty()) {
            ProfileList.RemoveAll();
            MvwxControlAccessor(this, ID_RESCALE_PROFILE).Clear();
        } else {
            MvFileSpec file;
            file.SetPath(message.Text);
            MvwxControlAccessor box(this, ID_RESCALE_PROFILE);
            box.SetItemString(box.GetCount(), file.GetFileName());
            ProfileList.Append(file);
        }
        return;
    case MvDkProfileListEnd: {
        // The profile is looked up by file, since its position may differ in the new list.
        const int index = MvProfileIndex(ProfileList, RefProfile);
        SelectProfile(index >= 0 ? index : FallbackProfile());
        return;
    }
    case MvDkRescaleDataSets:
        OnDataSetMessage(message);
        return;
    default:
        MvwxToolDlg::HandleMessage(message);
    }
}

void MvwxRescaleDlg::OnDataSetMessage(const MvAppMessage& message)
{
    MvwxControlAccessor sets(this, ID_RESCALE_DATA_SET);
    const int32_t param = message.GetParamInt();
    const int32_t param2 = message.GetParam2Int();
    // This message empties the choice before new entries arrive. DataSetText is left alone, so the
    // selection can be found again at the end of the list.
    if (param == -MvDkRescale) {
        sets.Clear();
    } else if (param2 == MvDkRescale) {
        // An entry is replaced or appended; other indices would clear the list or pad it
        // with blank entries.
        if (param >= 0 && param <= sets.GetCount())
            sets.SetItemString(param, message.Text);
    } else if (param == 0 && param2 == 0 && message.Text.IsEmpty()) {
        auto* choice = dynamic_cast<wxChoice*>(FindWindow(ID_RESCALE_DATA_SET));
        if (!choice || choice->IsEmpty())
            return;
        // The end of the list restores the remembered data set, ignoring case; without one, or
        // when it is gone, the first entry is selected.
        const int found = choice->FindString(MvwxToWxString(DataSetText), false);
        choice->SetSelection(found == wxNOT_FOUND || DataSetText.IsEmpty() ? 0 : found);
    }
}

void MvwxRescaleDlg::OnActivate(wxActivateEvent& event)
{
    // Skipping lets the default activation handling run as well.
    event.Skip();
    if (!event.GetActive() || !MvwxControlAccessor(this, ID_RESCALE_USE_PROFILE).GetBool())
        return;
    Guarded([&] {
        // Lists may have changed while another window was active. Without the profile option
        // neither list is refreshed.
        RequestProfiles(0);
        SendToolMessage(MvDkRescaleDataSets, MvString(), MvDkRescale);
    });
}

void MvwxRescaleDlg::OnButton(wxCommandEvent& event)
{
    Guarded([&] {
        switch (event.GetId()) {
        case ID_TOOL_START:
            Start();
            break;
        case ID_TOOL_CANCEL:
            CancelTool();
            break;
        case ID_RESCALE_DATA_SET:
            // Only a choice by the user is remembered here; selections made while the list is
            // filled do not change DataSetText.
            DataSetText = ChosenDataSet(this);
            break;
        case ID_RESCALE_USE_PROFILE: {
            MvwxControlAccessor box(this, ID_RESCALE_PROFILE);
            if (MvwxControlAccessor(this, ID_RESCALE_USE_PROFILE).GetBool()) {
                RequestProfiles(kListRequest);
                box.Enable(true);
            } else {
                // Only the box is emptied; ProfileList keeps its entries until the next list
                // starts, and RefProfile keeps the choice for when the option is ticked again.
                box.Clear();
                box.Enable(false);
            }
            break;
        }
        case ID_RESCALE_PROFILE:
            OnProfileChosen();
            break;
        default:
            break;
        }
    });
}

void MvwxRescaleDlg::OnProfileChosen()
{
    const int index = MvwxControlAccessor(this, ID_RESCALE_PROFILE).GetInt();
    if (index < 0) {
        SelectProfile(FallbackProfile());
        return;
    }
    if (index >= ProfileList.GetSize())
        return;
    if (MvIsProfileSeparator(ProfileList[index], kSeparatorRun)) {
        // A separator is no profile: RefProfile stays as it was, and the selection moves back to a
        // real choice.
        const int back = MvProfileIndex(ProfileList, RefProfile);
        SelectProfile(back >= 1 ? back : FallbackProfile());
        return;
    }
    RefProfile = ProfileList[index];
}

void MvwxRescaleDlg::Start()
{
    MvDataBase record;
    record.SetString("RescaleFile", ChosenDataSet(this));
    {
        MvwxPrefs prefs;
        if (MvwxControlAccessor(this, ID_RESCALE_USE_PROFILE).GetBool()) {
            const int index = MvwxControlAccessor(this, ID_RESCALE_PROFILE).GetInt();
            // Without a valid selection the path is empty, and the empty path is both sent and
            // stored.
            const MvString path
                = index >= 0 && index < ProfileList.GetSize() ? ProfileList[index].GetPath() : MvString();
            record.SetString("RescaleProfile", path);
            prefs.SetString(kProfileNameKey, path);
            prefs.SetString(kProfileModeKey, "1");
        } else {
            record.SetString("RescaleProfile", MvString());
            // Only the mode is stored here, so the profile name from an earlier run stays for the
            // next opening.
            prefs.SetString(kProfileModeKey, "0");
        }
    }
    // The selections are already in the record, so locking the controls before the run does not
    // affect what is sent.
    MvwxControlAccessor(this, ID_RESCALE_DATA_SET).Enable(false);
    MvwxControlAccessor(this, ID_TOOL_START).Enable(false);
    RunTool(MvDkRescale, record.ToString());
}

void MvwxRescaleDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
