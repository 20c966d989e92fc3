#pragma once

// The averaging tool: the method and whether redundant patches go as well, sent as the
// record {"AveragingMode", "AveragingRemoveRedundancies"} with message 5533.
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxAverageMethodPanel;

class MvwxAverageDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "AveragingDlgTitle";
    static constexpr const char* kHelpTopic = "AverageHelp";

    // Opens with the automatic method and the redundancy box checked, every time.
    MvwxAverageDlg(uint64_t commId, wxWindow* parent, const wxString& title);

    // Start sends the record and closes; every other button closes without it.
    virtual void OnButton(wxCommandEvent& event);
    void ShowHelp(const MvString& topic) override;

    MvwxAverageMethodPanel* MethodPanel = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};
