#pragma once

// The report dialog: what the quality report on the selected data set checks and
// includes. The print standard is picked from the library's list or found as the best
// match; Save sends the options with 5518, and they are stored for the next report.
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "Mvio/MvFileSpec.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class wxActivateEvent;

class MvwxReportDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "Report";
    static constexpr const char* kHelpTopic = "ReportHelp";
    static constexpr const char* kOptionsKey = "ReportOptions";

    MvwxReportDlg(
        uint64_t commId, wxWindow* parent, const wxString& title, const wxString& reportFile, int selection);

    // ---- Virtual operations, in slot order ----
    virtual void OnCommand(wxCommandEvent& event);
    virtual void OnActivate(wxActivateEvent& event);

    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;

    // The list, the best-match and the colour-matching options follow the print
    // standard option.
    void UpdateEnabling();
    // The options record with the request's keys set from the controls and settings.
    MvDataBase BuildRequest();

    const MvArray<MvFileSpec>& GetPrintStandards() const { return mStandards; }
    const MvFileSpec& GetPrintStandard() const { return mStandard; }
    const MvDataBase& GetOptions() const { return mOptions; }

private:
    void AskForStandards(uint64_t param2);
    void AnswerOption(const MvString& option, int64_t answer);
    void AddStandard(const MvString& text);
    void ClearStandards(bool list);
    // The stored or default entry; none with an empty list.
    void ChooseFallbackStandard();
    void PrintStandardChanged(bool ticked);
    void ShowBestMatch(const MvString& text);
    void Save();

    int mSelection;
    MvString mReportFile;
    MvArray<MvFileSpec> mStandards;
    MvFileSpec mStandard;
    MvDataBase mOptions;

    wxDECLARE_EVENT_TABLE();
};
