#pragma once

// The tone value tool: the target curves of the data set's channels come from a
// reference (an output profile, or a dropped measurement-data file), from a standard
// aim, or channel by channel from the curve rows. The graph shows the tone value
// increase live; the library computes every curve. Start sends the record with 5526.
#include <memory>

#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "Mvio/MvFileSpec.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxCustomToneValueDlg;
class MvwxCustomToneValuePanel;
class MvwxRecentFilesMenu;
class MvwxTVIGraphPane;
class wxActivateEvent;
class wxMouseEvent;

class MvwxToneValueDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "ToneValueDlgTitle";
    static constexpr const char* kHelpTopic = "ToneValueHelp";
    static constexpr uint64_t kCanSaveCurves = 0x6C696E78;
    // A separator entry's folder holds this run.
    static constexpr const char* kSeparatorRun = "--------";
    // The message the graph shows without curve data.
    static constexpr const char* kNoCurves = "Curves could not be calculated, measurement data incomplete!";
    // The message for curve data that is empty because the set's device values are RGB
    // (bit 0 of the answer's second parameter), which have no tone values.
    static constexpr const char* kNoRgbCurves = "RGB data is not supported for TVI";
    static constexpr uint64_t kRgbAnswer = 1;
    // The localised message for an empty curve answer with that second parameter.
    static MvString NoCurvesText(uint64_t param2);

    MvwxToneValueDlg(uint64_t commId, wxWindow* parent, const wxString& title);
    ~MvwxToneValueDlg() override;

    // The mode of the options: 0 profile, 8 measurement data, 1, 4, 5, 7 the aims,
    // 2 manual; -1 when none is determinable.
    int GetMode() const;
    // The record value of "ToneValueMode" of a mode; empty for none.
    static const char* ModeName(int mode);

    void OnButton(wxCommandEvent& event);
    void OnActivate(wxActivateEvent& event);
    // Items of the recent-files menu; any other menu command goes on (F1 to help).
    void OnRecentFile(wxCommandEvent& event);
    void OnProfileRightClick(wxMouseEvent& event);
    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;

    MvArray<MvFileSpec> ProfileList;
    MvwxCustomToneValuePanel* Rows = nullptr; // 10473
    MvwxTVIGraphPane* Graph = nullptr; // 10474
    MvFileSpec RefProfile;
    MvFileSpec RefMeasData;
    MvDataBase Channels; // the last channel record
    MvwxCustomToneValueDlg* CustomDlg = nullptr; // while one is open
    bool Started = false;
    std::unique_ptr<MvwxRecentFilesMenu> RecentMenu;

private:
    int ItemOfEntry(int entry) const { return entry + (mHasMeasEntry ? 1 : 0); }
    int EntryOfItem(int item) const { return item - (mHasMeasEntry ? 1 : 0); }
    // The item of the reference profile's entry (entry 1 for one not listed, or for
    // entry 0), within the list; -1 for an empty list.
    int ReferenceItem() const;
    void RequestProfiles(uint64_t param2);
    void RequestCurves();
    void Start();
    void OnProfileChoice();
    void UpdateMeasEntry();
    void PutMeasEntryInFront(bool select);
    bool ShowsName(const MvString& name) const;
    void EmptyProfileBox();
    void OnChannels(const MvString& text);
    void OnCurveLists(const MvString& text);
    void OnListEnd();
    void RowCommand(int row, int control);
    void ChooseCurve(int row);
    void EditCurve(int row);
    void DeleteCurve(int row);

    bool mHasMeasEntry = false;
    // The aim chosen last, kept while the data set does not offer it.
    int mAimMode = -1;

    wxDECLARE_EVENT_TABLE();
};
