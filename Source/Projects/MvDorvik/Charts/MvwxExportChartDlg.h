#pragma once

// The export chart tool: paper, patch and margin sizes in the user's length unit, the gap,
// order and options of the patches, named layout presets kept by the library, a paged
// preview that the library renders, and the export itself (5509) to a chosen file. The
// dialog stays open after an export; every change goes to the library at once (5596) and
// the library answers with the recalculated sizes and the page count (5595).
#include <vector>

#include "MvData/MvDataBase.h"
#include "MvData/MvMap.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxBitmapPanel;
class MvwxBitmapToggleButton;
class MvwxDorvikInfoPanel;
class wxFocusEvent;
class wxGenericAnimationCtrl;
class wxKeyEvent;
class wxSpinEvent;

// The path with the extension of filter index of wildcard ("label|*.ext;*.e2|..."): the
// first pattern's text after its first dot. An index with bit 0x40000000, one outside the
// wildcard, or a pattern without a plain extension leaves the path as it is.
MvString PathWithFilterExtension(const MvString& path, const MvString& wildcard, int filterIndex);

// The name entry of a preset: the proposal without " (edited)" and " (imported)", ASCII
// only and at most 60 characters; empty when cancelled.
MvString AskPresetName(wxWindow* parent, const MvString& currentName);

class MvwxExportChartDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "ExportChartDlgTitle";
    static constexpr const char* kHelpTopic = "ExportChartHelp";
    static constexpr int kInkLimitMinimum = 100;
    static constexpr int kPreviewSide = 560;
    static constexpr int kSizeFieldCount = 8;
    // The size keys and their fields in visiting order.
    static constexpr const char* kSizeKeys[kSizeFieldCount] = {"PatchWidth", "PatchHeight", "ChartWidth",
        "ChartHeight", "LeftMargin", "RightMargin", "TopMargin", "BottomMargin"};
    static const int kSizeFields[kSizeFieldCount];
    // A focus change reports a field only when it moved by more than this.
    static constexpr double kFocusThreshold = 0.1;

    MvwxExportChartDlg(uint64_t commId, wxWindow* parent, const wxString& title);
    // Tells the library that the dialog is gone (13001).
    ~MvwxExportChartDlg() override;

    // Showing requests the preview of the current page.
    bool Show(bool show = true) override;
    // The ink-limit spin follows its lock toggle.
    void EnableControls(bool enable) override;
    // Margins, gap, vertical gaps, chart-to-page and labels, locked by the third
    // auto-position mode.
    virtual void UpdateAutoPosEnabling();

    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;

    // The current record updated from the controls, as a copy.
    MvDataBase GetSettingsRecord();
    // "key = value" of a control, stored with "Unit" in the current record.
    MvString GetControlLine(int id);
    // One 5596 {Param2 1} with the unit line and a line per control.
    void NotifyChangedControls(const std::vector<int>& ids);
    void ControlChanged(int id) { NotifyChangedControls({id}); }
    // The size keys of a record into the fields and the table, in the unit's format.
    void ApplySizes(const MvString& text);
    void ApplyPresetValues(const MvDataBase& record);
    // The page request (5598); none for a chart without a positive width and height.
    void RequestPreview();

    void OnCommand(wxCommandEvent& event);
    void OnSpin(wxSpinEvent& event);
    void OnSizeFieldKey(wxKeyEvent& event);
    void OnSizeFieldEnter(wxCommandEvent& event);
    void OnSizeFieldKillFocus(wxFocusEvent& event);

    int GetUnit() const { return mUnit; }
    int GetCurrentPage() const { return mCurrentPage; }
    int GetPageCount() const { return mPageCount; }
    int GetChannelCount() const { return mChannelCount; }
    int GetSelectedPreset() const { return mSelectedPreset; }
    bool GetCleanupFlag() const { return mCleanupFlag; }
    const MvString& GetFileName() const { return mFileName; }
    const MvString& GetWildcard() const { return mWildcard; }
    MvMap<MvString, double>& GetValueTable() { return mValues; }
    wxGenericAnimationCtrl* GetBusyAnimation() const { return mBusy; }
    MvwxBitmapPanel* GetPreviewPanel() const { return mPreview; }

private:
    // "%.3f" in inch, "%.1f" otherwise.
    MvString FormatLength(double value) const;
    bool IsInch() const;
    void Export();
    void SelectPreset();
    void DeletePreset();
    void CleanupPresets();
    void ToggleInkLock();
    void TurnPage(int step);
    void ApplyPageCount(const MvDataBase& record);
    void ShowPageText();
    void ShowPreview(const MvAppMessage& message);
    void FillPresets(const MvAppMessage& message);
    // Enter: each field that differs at all; focus loss: each that moved by more than
    // the threshold. The table takes their new numbers; the fields in visiting order.
    std::vector<int> CollectChangedFields(bool exact);
    void EnableAutoPosRows(bool isisRows, bool marginRows);
    bool IsInkLocked() const;
    void SendPresets(const MvString& text, int64_t param, int64_t param2);

    int mInkMinimum = kInkLimitMinimum;
    MvwxDorvikInfoPanel* mBottomInfo = nullptr;
    MvwxDorvikInfoPanel* mChartInfo = nullptr;
    MvwxDorvikInfoPanel* mPatchInfo = nullptr;
    MvwxDorvikInfoPanel* mMarginInfo = nullptr;
    MvwxDorvikInfoPanel* mOptionsInfo = nullptr;
    MvwxBitmapPanel* mPreview = nullptr;
    wxGenericAnimationCtrl* mBusy = nullptr;
    MvwxBitmapToggleButton* mInkLock = nullptr;
    int mPreviewWidth = kPreviewSide;
    int mPreviewHeight = kPreviewSide;
    MvMap<MvString, double> mValues;
    MvString mFileName;
    MvString mWildcard;
    MvString mUnitName;
    int mUnit = 103;
    int mSelectedPreset = 0;
    int mCurrentPage = 1;
    int mPageCount = 0;
    int mChannelCount = 0;
    MvDataBase mRecord;
    bool mCleanupFlag = false;

    wxDECLARE_EVENT_TABLE();
};
