#pragma once

// The redundancies tool: how the library combines redundant patches (automatic,
// arithmetic mean, median, weighted mean) and whether duplicates go. The choice is
// stored ("PxRedundanceMode", "PxRedundanceRemove") and sent as {"RedundancyMode",
// "RedundancyRemove"} with message 5521.
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxRemoveDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "RedundanciesDlgTitle";
    static constexpr const char* kHelpTopic = "RemoveHelp";
    static constexpr const char* kModeKey = "PxRedundanceMode";
    static constexpr const char* kRemoveKey = "PxRedundanceRemove";

    // Opens with the stored mode (a stored mode outside the radio box's items selects
    // the automatic mode) and duplicates option.
    MvwxRemoveDlg(uint64_t commId, wxWindow* parent, const wxString& title);

    // Start stores and sends the choice and closes; every other button closes without it.
    virtual void OnButton(wxCommandEvent& event);
    void ShowHelp(const MvString& topic) override;

private:
    wxDECLARE_EVENT_TABLE();
};
