#pragma once

// The automatic processing tool: no options; Start sends 5500 and the dialog shows the
// library's course meanwhile, its status line (5567) and its gauge (5495).
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxAutoDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "AutoDlgTitle";
    static constexpr const char* kHelpTopic = "AutoHelp";
    static constexpr const char* kReadyText = "Press <Start> to process.";
    static constexpr int kStatusWidth = 500;

    MvwxAutoDlg(uint64_t commId, wxWindow* parent, const wxString& title);

    // Start sends 5500 with an empty text and closes; every other button closes.
    virtual void OnButton(wxCommandEvent& event);
    // 5567 shows its text in the status line, cut with "..." to its width.
    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;

private:
    wxDECLARE_EVENT_TABLE();
};
