#pragma once

// Diagnostic reports of the application library: a report kind with a parameter text is
// queried on "Update" or every second with "Auto"; the reply lines are shown in a
// fixed-pitch area, filtered to the lines holding a text. Modeless; several may be open.
#include <cstdint>

#include <wx/timer.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvwxClasses/Foundation/Mvwx.h"

class MvwxFilteredComboBox;
class wxTextCtrl;

class MvwxDiagnosticDlg : public MvwxDialog {
public:
    static constexpr int kRepeatMs = 1000;

    // Asks the library for the report kinds before it returns; the caller shows it.
    MvwxDiagnosticDlg(wxWindow* parent, uint64_t commId);
    ~MvwxDiagnosticDlg() override;

    void HandleMessage(const MvAppMessage& message) override;
    void OnCommand(wxCommandEvent& event) override;
    void OnTimer(wxTimerEvent& event);
    // Closes at once, without asking the library.
    void RequestClose(wxCloseEvent& event) override;
    void CloseNow(int argument = 0) override;

    // The lines of text (split at CR and LF, empty ones dropped) that contain filter,
    // letter case aside, each followed by a line feed; text itself for an empty filter.
    static MvString LineFilter(const MvString& text, const MvString& filter);

    wxTimer& GetRepeatTimer() { return *mTimer; }
    const MvString& GetShownText() const { return mLastShown; }

private:
    void LoadParameterText();
    void UpdateButtonState();
    void SendQuery();
    void ShowOutput();
    int SelectedIndex() const;
    int32_t SelectedItemData() const;
    void OnCommandEvent(wxCommandEvent& event) { OnCommand(event); }

    MvString mLastShown;
    MvString mBuffer; // reply lines of the running query, joined by line feeds
    wxTimer* mTimer = nullptr;
    bool mListing = false; // the report kinds asked for are arriving
    MvwxFilteredComboBox* mReports = nullptr;
    MvArray<int32_t> mReportData; // the item data of each report kind, by list index
    wxTextCtrl* mParameter = nullptr;
    wxTextCtrl* mFilter = nullptr;
    wxTextCtrl* mOutput = nullptr;

    wxDECLARE_EVENT_TABLE();
};
