#pragma once

// The combine tool: the mode in which the library links or merges the open data. The
// library tells which modes are possible right after the dialog is built (message 3
// {Param 5534, Text "Modes"}, one answer per mode: Text the index, Param2 non-zero when
// possible); Start sends "Mode = <index>" with message 5534.
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxCombineMethodPanel;

class MvwxCombineDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "LinkDlgTitle";
    static constexpr const char* kHelpTopic = "CombineHelp";
    static constexpr const char* kModesRequest = "Modes";

    MvwxCombineDlg(uint64_t commId, wxWindow* parent, const wxString& title);

    // Start sends the mode and closes; every other button closes without it.
    virtual void OnButton(wxCommandEvent& event);
    // 3: a mode's answer; the rest goes to the base.
    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;

    MvwxCombineMethodPanel* MethodPanel = nullptr;

private:
    wxDECLARE_EVENT_TABLE();
};
