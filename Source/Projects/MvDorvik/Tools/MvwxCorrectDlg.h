#pragma once

// The correction tool: whether the library corrects bad measurements and optimises
// overprints of the open data set, and how strongly it protects light colours. Stored as
// "PxCorrectionMode" (bit 0 the errors, bit 1 the overprints) and
// "PxCorrectProtectLights"; sent as {"CorrectErrors", "CorrectOverprint",
// "CorrectProtectLights"} with message 5522.
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxCorrectDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "CorrectionDlgTitle";
    static constexpr const char* kHelpTopic = "CorrectHelp";
    static constexpr const char* kModeKey = "PxCorrectionMode";
    static constexpr const char* kLightsKey = "PxCorrectProtectLights";

    // Opens with the stored corrections (bad measurements alone by default); Start is
    // enabled while one of them is chosen.
    MvwxCorrectDlg(uint64_t commId, wxWindow* parent, const wxString& title);

    // Buttons and the two check boxes.
    virtual void OnButton(wxCommandEvent& event);
    void ShowHelp(const MvString& topic) override;

private:
    wxDECLARE_EVENT_TABLE();
};
