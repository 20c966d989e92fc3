#pragma once

// The rescale tool: the data set of the library's list (5574) by which the library
// rescales the open data set, and optionally a reference profile of a second list (the
// profile list protocol 2004 to 2006). Sent as {"RescaleFile", "RescaleProfile"} with
// message 5527; the reference option and profile are stored ("RescaleRefProfileMode",
// "RescaleRefProfileName").
#include "MvData/MvArray.h"
#include "Mvio/MvFileSpec.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class wxActivateEvent;

class MvwxRescaleDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "RescaleDlgTitle";
    static constexpr const char* kHelpTopic = "RescaleHelp";
    static constexpr const char* kProfileNameKey = "RescaleRefProfileName";
    static constexpr const char* kProfileModeKey = "RescaleRefProfileMode";
    // A separator entry's folder holds this run.
    static constexpr const char* kSeparatorRun = "--------";
    static constexpr int kWidth = 500;

    MvwxRescaleDlg(uint64_t commId, wxWindow* parent, const wxString& title);
    ~MvwxRescaleDlg() override;

    // ---- Virtual operations, in slot order ----
    // Buttons, the data-set choice, the reference switch and the profile box.
    virtual void OnButton(wxCommandEvent& event);
    // Becoming active with the reference on refreshes both lists.
    virtual void OnActivate(wxActivateEvent& event);

    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;

    MvArray<MvFileSpec> ProfileList;
    MvFileSpec RefProfile;
    MvString DataSetText; // the data set chosen last

private:
    void RequestProfiles(uint64_t param2);
    // Entry 1 (the first entry after the list's head), entry 0 in a one-entry list, -1
    // in an empty one.
    int FallbackProfile() const;
    void SelectProfile(int index);
    void OnProfileChosen();
    void OnDataSetMessage(const MvAppMessage& message);
    void Start();

    wxDECLARE_EVENT_TABLE();
};
