#pragma once

// The optical brightener tool: one slider sets the amount of the correction (0 to 100);
// Start stores it and sends it with message 5525, and the library moves the gauge.
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxBrightenerDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "BrightenerDlgTitle";
    static constexpr const char* kHelpTopic = "BrightenerHelp";
    static constexpr const char* kAmountKey = "PxBrightenerValue";

    MvwxBrightenerDlg(uint64_t commId, wxWindow* parent, const wxString& title);

    // Start, and every other button as Cancel.
    virtual void OnButton(wxCommandEvent& event);
    void ShowHelp(const MvString& topic) override;

private:
    wxDECLARE_EVENT_TABLE();
};
