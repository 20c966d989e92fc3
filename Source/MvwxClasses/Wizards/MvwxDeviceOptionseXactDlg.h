#pragma once

// The option wizard of the eXact: one page with the measurement condition, the scan
// geometry of a strip (number of patches, patch, gap and chart width in millimetres), a
// paper-white field with its Measure button and the device information. The controls hold
// the values; a change sends the scan geometry as five 4613 messages half a second after the
// first change of a burst, and again with Apply or OK.
#include <wx/timer.h>

#include "MvwxClasses/Wizards/MvwxDeviceSelection.h"

// From the front end: Param is a code, 2 or more shows the box "Scan Options".
constexpr int32_t MveXactScanOptionsCode = 4601;

// 4613 Params of the scan values, both ways.
constexpr int32_t keXactPatchCount = 0;
constexpr int32_t keXactPatchWidth = 1;
constexpr int32_t keXactChartWidth = 2;
constexpr int32_t keXactGapWidth = 3;
constexpr int32_t keXactCondition = 4;
constexpr int32_t keXactDeviceInfo = 5;   // from the library only
constexpr int32_t keXactPaperWhite = 6;   // to the library: measure; from it: the result

class MvwxDeviceOptionseXactDlg : public MvwxDeviceOptionsBaseDlg {
public:
    MvwxDeviceOptionseXactDlg(wxWindow* parent, uint64_t commId, const MvString& deviceName);
    ~MvwxDeviceOptionseXactDlg() override;

    // Showing asks for the attribute record (4612 {0}) under a busy cursor, then 4613 {111};
    // hiding sends 4613 {119}.
    bool Show(bool show = true) override;
    // Fills the page from the record and hides what this instrument does not use.
    void OnDeviceAttributes(const MvAppMessage& message) override;
    void OnWizardButton(wxCommandEvent& event) override;
    // 1000 and 1017 into the status line, 4601, 4613 {0 to 6}; the rest to the base.
    void HandleMessage(const MvAppMessage& message) override;

    void LocalizeLabels();
    // Tab-separated names; the choice and Measure are enabled from two names on.
    void SetMeasConditionNames(const MvString& names);
    // "%.2f" into the field, without a text event.
    void SetPatchWidthText(double width);
    void SetGapWidthText(double width);
    void SetChartWidthText(double width);
    // (patch + gap) x count.
    double ChartWidthFromPatches() const;
    // (chart - gap x count) / count; 0 without patches.
    double PatchWidthFromChartWidth() const;
    void SetDeviceInfo(const MvString& text);
    void SetStatusText(const MvString& text);
    // 4613 with Params 3, 1, 2, 0 and 4; clears the changed flag.
    void SendChartValues();

    virtual void OnSpinCtrl(wxSpinEvent& event);
    virtual void OnTimer(wxTimerEvent& event);

    bool IsChanged() const { return mChanged; }
    bool GetShowScanOptions() const { return mShowScanOptions; }
    wxTimer& GetTimer() { return mTimer; }
    // The condition index last chosen in any eXact wizard of the process (-1 before the
    // first choice): a choice of that index again counts as no change.
    static int32_t GetRememberedCondition();
    static void ForgetRememberedCondition();  // for tests, which restore the process state

private:
    bool mChanged = false;          // scan values changed on the page, not sent yet
    bool mShowScanOptions = true;   // from 4601, applied by the next attribute record
    wxTimer mTimer;                 // the 500 ms one-shot timer

    wxDECLARE_EVENT_TABLE();
};
