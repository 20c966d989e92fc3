#pragma once

// The CxF/X-4 export tool: a description of each spot ink of the open data set and two
// options. The library sends the spot inks and the default file name (5605) when the
// dialog opens; Start asks for the file and sends {"Name", "SpotInkInfo[n]"...,
// "RemoveRedundantPatches", "IncludeKGradient"} with message 5516. The library writes
// the file.
#include <wx/scrolwin.h>

#include "MvData/MvArray.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvDataBase;
class MvwxSpotInkPanel;
class wxBoxSizer;

// The scrolled stack of spot-ink panels, one per spot ink (ids 15000 + n) with a line
// between two. Panels are only added, never removed.
class MvwxExportCxFX4Panel : public wxScrolledWindow {
public:
    // An empty text gives one empty panel (15000) that sizes the stack; otherwise one
    // panel per top-level entry of the record text.
    MvwxExportCxFX4Panel(wxWindow* parent, wxWindowID id, const MvString& text);
    ~MvwxExportCxFX4Panel() override;

    // Panel i takes spot ink i (made when missing, after a line); then the stack is laid
    // out again.
    void SetSpotInks(const MvDataBase& inks);
    // The panels that spot inks filled, from the first: the ones the export describes.
    int GetFilledCount() const { return mFilled; }

    MvArray<MvwxSpotInkPanel*> SpotInks; // the window tree owns them
    wxBoxSizer* Stack = nullptr;

private:
    void AddPanel(bool withLine);

    int mFilled = 0;
};

class MvwxExportCxFX4Dlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "ExportCxF_X-4Title";
    static constexpr const char* kHelpTopic = "ExportCxF_X-4Help";
    static constexpr const char* kWildcardKey = "ExportCxF_X-4Wildcard";
    static constexpr const char* kRedundantKey = "DorvikExportCxFX4/RemoveRedundantPatches";
    static constexpr const char* kKGradientKey = "DorvikExportCxFX4/IncludeKGradient";

    MvwxExportCxFX4Dlg(uint64_t commId, wxWindow* parent, const wxString& title);
    ~MvwxExportCxFX4Dlg() override;

    // Start asks for the file and exports; any other button closes without it.
    virtual void OnCommand(wxCommandEvent& event);
    // 5605: the export information; the rest goes to the base.
    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;

    // The K gradient option follows "HasKGradient"; the spot-ink entry (the first, or
    // the second after "HasKGradient") gives the file name and the spot inks.
    void SetExportInfo(const MvString& text);
    // The export record for the target path.
    MvDataBase BuildRecord(const MvString& path);

    MvwxExportCxFX4Panel* Panel = nullptr; // 10292
    MvString FileName; // proposed by Start

private:
    void Start();

    wxDECLARE_EVENT_TABLE();
};
