#pragma once

// The black correction tool: gray balance by 100 % black, a neutral black or a perfect
// black, each implying the ones before it; Start sends the choice with message 5538.
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvDataBase;

class MvwxMergeDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "BlackCorrectionDlgTitle";
    static constexpr const char* kHelpTopic = "MergeHelp";

    MvwxMergeDlg(uint64_t commId, wxWindow* parent, const wxString& title);

    // Buttons and check boxes: Start, Cancel, and the coupling of the three boxes.
    virtual void OnButton(wxCommandEvent& event);
    void ShowHelp(const MvString& topic) override;

    // The start record of the boxes' states: "BlackOverprintMode" = "Perfect", "Neutral"
    // or "Gray" by precedence, else "BlackOverPrintMode" = "Default" (the library's own
    // spelling of that key).
    static void FillRecord(bool gray, bool neutral, bool perfect, MvDataBase& record);

private:
    wxDECLARE_EVENT_TABLE();
};
