#pragma once

// The option and setup wizard of the i1iO scanning table: a scan options page (rows, gap,
// chart pages, measurement condition, patch-by-patch measuring) and a chart corners page
// on which the library reports the corners the user teaches, page by page of the chart,
// until "Start" begins the measurement. Below the book a status box shows the library's
// texts.
#include "MvwxClasses/Wizards/MvwxDeviceSelection.h"

// Selectors of the i1iO wizard's 4613 messages.
constexpr int32_t kI1iOChartDimension = 0;  // from the library: "rows max;cols max;pages"
constexpr int32_t kI1iOScanOptions = 1;     // to the library: "rows;cols;gap;width;0/1"
constexpr int32_t kI1iOChartPage = 2;       // to: Param2 the page asked for; from: "count;index"
constexpr int32_t kI1iOCondition = 3;       // to the library: the condition's index
constexpr int32_t kI1iOWizardPage = 6;      // Param2 7 options page, 8 corners page
constexpr int32_t kI1iOShowOptions = 7;     // from the library: back to the options page
constexpr int32_t kI1iOSubmitOptions = 8;   // to: options done; from: status text, Param2 start allowed
constexpr int32_t kI1iOStart = 9;           // to: start (Param2 1); from: end with 1
constexpr int32_t kI1iOCornerStep = 10;     // from the library: Param2 the step, text the position
constexpr int32_t kI1iOResetCorners = 11;   // to: delete the taught corners; from: clear the display
constexpr int32_t kI1iOChartPageInfo = 109; // from the library: "count;index"
// Message 3 {Param 6} (the number of MvSupportsCommand, its own meaning here): the
// use-four-corners state, "1" or "0" to the library and back.
constexpr int32_t MvI1iOFourCorners = 3;
constexpr int32_t kI1iOFourCornersParam = 6;
constexpr int64_t kI1iOOptionsPageNotice = 7;
constexpr int64_t kI1iOCornersPageNotice = 8;

class MvwxDeviceOptionsi1iODlg : public MvwxDeviceOptionsBaseDlg {
public:
    MvwxDeviceOptionsi1iODlg(wxWindow* parent, uint64_t commId, const MvString& deviceName);

    // Showing sends 4613 {Param 111} first.
    bool Show(bool show = true) override;
    // The base's run, then 4613 {Param 119, Param2 = the result}.
    int ShowModal() override;
    void OnDeviceAttributes(const MvAppMessage& message) override;
    void OnWizardButton(wxCommandEvent& event) override;
    // Rows and columns: the scan options are sent at once.
    virtual void OnSpinChange(wxSpinEvent& event);
    void HandleMessage(const MvAppMessage& message) override;

    void LocalizeTexts();
    // Page 0 options, 1 corners; the buttons follow the page. MvErr::IndexError for a negative page.
    void ShowPage(int page);
    // The row, column, gap and width texts, each with ";", then "1" or "0" for patch by patch.
    MvString BuildScanOptionsText() const;
    // The library's corner step (2 to 6) with the taught position; a repeat of the step
    // shown last does nothing.
    void ShowCornerStep(int step, const MvString& text);
    // Every corner cleared and not taught, picture 0; any next step is shown.
    void ResetCorners();
    // "count;index": the chart page shown and the page navigation.
    void ApplyChartPageInfo(const MvString& text);
    // "rows max;cols max;pages": the spin ranges and the page count.
    void ApplyChartDimension(const MvString& text);

    int GetWizardPage() const { return mWizardPage; }
    int GetChartPage() const { return mChartPage; }
    int GetChartPageCount() const { return mChartPages; }
    bool IsOptionsChanged() const { return mOptionsChanged; }
    bool IsStartAllowed() const { return mStartAllowed; }

private:
    void ApplyChartMeasure(const MvString& text);
    void FillMeasurementConditions(const MvString& names);
    void SelectCondition(int index);
    void SubmitPage();
    void SendPageNotice();
    void SendChartPageRequest(int step);
    void SetStatusText(const MvString& text);
    void SetCornerIcon(int corner, bool taught);
    void SetCornerPicture(int index);

    bool mOptionsChanged = false;
    bool mStartAllowed = false;
    int32_t mWizardPage = 0;
    int32_t mChartPage = 0;       // 0-based, as the library reported it last
    int32_t mChartPages = 0;      // at least 1 once the library reported any
    int32_t mLastCornerStep = -1; // the step shown last; -1 lets any step through

    wxDECLARE_EVENT_TABLE();
};
