#pragma once

// The CIE conversion tool: the illuminant (a standard one, a colour temperature, an XYZ
// white or an emission spectrum from a file or a measurement) and the observer for which
// the data set's CIE values are computed again. Each accepted change of the illuminant or
// of its value goes to the library at once (5594), which may write back into the value
// field; Start sends mode, value and observer with message 5537. The stored settings are
// read, never written.
#include <memory>

#include <wx/timer.h>

#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxRecentFilesMenu;
class wxMouseEvent;

class MvwxCIEConversionDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "CIEConvDlgTitle";
    static constexpr const char* kHelpTopic = "CIEConvHelp";
    static constexpr int kMeasureDelayMs = 50;
    // Entries of the illuminant choice with a meaning of their own.
    static constexpr int kSeparatorIndex = 4;
    static constexpr int kKelvinIndex = 5;
    static constexpr int kXYZIndex = 6;
    static constexpr int kOpenFileIndex = 7;
    static constexpr int kMeasureIndex = 8;
    static constexpr const char* kEmissionWildcard
        = "Text files (*.txt;*.cie)|*.txt;*.cie|Color Exchange Format (*.cxf)|*.cxf";

    MvwxCIEConversionDlg(uint64_t commId, wxWindow* parent, const wxString& title);
    ~MvwxCIEConversionDlg() override;

    // The mode of an illuminant entry; -1 for an index outside 0 to 8.
    static int ModeForIndex(int index);
    // The first entry of that mode; -1 when none has it.
    static int IndexForMode(int mode);

    // The emission file's record {"Mode" = 7, "Value" = path} with 5594, then the value
    // field is locked.
    void SetEmissionFile(const MvString& path);
    // The recent measurement files, for the illuminant choice only.
    void OnIlluminantRightClick(wxMouseEvent& event);
    void OnCommand(wxCommandEvent& event);
    // Asks the data editor for the measurement of an emission spectrum.
    void OnMeasureTimer(wxTimerEvent& event);
    void OnRecentFileMenu(wxCommandEvent& event);

    // Only 1000 (cancelled measurement) and 5594 (the value field's text).
    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;

    int GetCurrentIndex() const { return mCurrent; }
    wxTimer& GetMeasureTimer() { return *mTimer; }

private:
    void SendIlluminant(const MvString& text, uint64_t param);
    // The observer's label and buttons, locked for an XYZ white.
    void EnableObserver(int index);
    // The emission file chooser; a cancel returns to the last accepted entry.
    void ChooseEmissionFile();

    std::unique_ptr<wxTimer> mTimer;
    std::unique_ptr<MvwxRecentFilesMenu> mRecent;
    int mCurrent = -1;

    wxDECLARE_EVENT_TABLE();
};
