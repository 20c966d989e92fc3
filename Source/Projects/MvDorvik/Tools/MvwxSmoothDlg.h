#pragma once

// The smoothing tool: the method, the amount and the protection of light colours with
// which the library smooths the open data set. Stored as "PxMethodValue",
// "PxSmoothValue" and "PxSmoothProtectLights"; sent as {"SmoothAmount",
// "SmoothProtectLights", "SmoothMethod"} with message 5523. The sliders apply to the
// method "Default" only.
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxSmoothDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "SmoothingDlgTitle";
    static constexpr const char* kHelpTopic = "SmoothHelp";
    static constexpr const char* kMethodKey = "PxMethodValue";
    static constexpr const char* kAmountKey = "PxSmoothValue";
    static constexpr const char* kLightsKey = "PxSmoothProtectLights";
    // The methods as the library names them, shown as they are.
    static constexpr int kMethodCount = 5;
    static constexpr const char* kMethods[kMethodCount] = {"Default", "Model (Gradients)", "Model (Solids)",
        "Model (CxF/X-4)", "Model (CxF/X-4, simple opacity)"};

    MvwxSmoothDlg(uint64_t commId, wxWindow* parent, const wxString& title);

    // Buttons and the method choice.
    virtual void OnButton(wxCommandEvent& event);
    void ShowHelp(const MvString& topic) override;

private:
    void EnableSliders(int method);

    wxDECLARE_EVENT_TABLE();
};
