#pragma once

// The option wizard of the FD-9 and MYIRO-9 chart readers: one settings page with the
// measurement condition, the number of rows, the measure mode (freeform or chart
// definition) and the patch and gap sizes. The instrument's setup is a record the library
// sends inside the attribute record ("DeviceSetupDB"); the page writes into it and sends
// it back as text (4613 {Param 108}) on each change of a spin or size field, and with
// "Start" after any change.
#include "MvwxClasses/Wizards/MvwxDeviceSelection.h"

// 4613 Params of this wizard.
constexpr int32_t kFD9ChartPages = 100;  // from the library: "count;page"
constexpr int32_t kFD9Setup = 108;       // the setup text, both ways

class MvwxDeviceOptionsFD9Dlg : public MvwxDeviceOptionsBaseDlg {
public:
    MvwxDeviceOptionsFD9Dlg(wxWindow* parent, uint64_t commId, const MvString& deviceName);

    // Showing sends 4613 {Param 111}; hiding sends nothing.
    bool Show(bool show = true) override;
    // Conditions, information, the setup record, limits and pages; sends nothing.
    void OnDeviceAttributes(const MvAppMessage& message) override;
    void OnWizardButton(wxCommandEvent& event) override;
    // 1017, 4613 {100, 108, 111, 119}, 7007 and 7008; the rest to the base.
    void HandleMessage(const MvAppMessage& message) override;

    void LocalizeLabels();
    void SetConditionNames(const MvString& names);
    // Spin ranges from "MaxRows" and "MaxCols", the page count from "Pages".
    void ApplyLimits(const MvDataBase& record);
    // "count;page": the count at least 1, the page as given.
    void SetChartPages(const MvString& text);
    // The chart-definition rows enabled outside freeform mode; the chart size never.
    void UpdateModeControls();
    void ShowPage();
    // Writes the 14 keys from the controls into the setup record; its text form.
    MvString GetSetupText();
    void SetControlsFromSetup();
    virtual void OnSpinCtrl(wxSpinEvent& event);

    bool IsModified() const { return mModified; }
    const MvDataBase& GetSetup() const { return mSetup; }
    int32_t GetPage() const { return mPage; }
    int32_t GetPageCount() const { return mPageCount; }

private:
    void SendSetup();
    void SetPageCount(int32_t count);

    bool mModified = false;
    MvDataBase mSetup;          // the instrument's setup, unknown keys kept
    int32_t mPageIndex = 0;     // the book page shown; always 0
    int32_t mPage = 0;
    int32_t mPageCount = 0;

    wxDECLARE_EVENT_TABLE();
};
