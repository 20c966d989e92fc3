#pragma once

// The option wizard of the i1iSis 2 chart reader: measurement condition, page of a
// multi-page chart, rows, columns, patch size and barcode mode from the library's
// attribute records; the user's chart settings go back as 4613 {Param 109} (the
// condition) and {Param 107} (a record of device commands). "Ok" confirms a page.
#include "MvwxClasses/Wizards/MvwxDeviceSelection.h"

// Selectors of the i1iSis 2 wizard's 4613 messages.
constexpr int32_t kI1iSis2PageChanged = 100;    // from the library: "page;pages", page 0-based
constexpr int32_t kI1iSis2RowsColumns = 101;    // from the library: "rows;columns"
constexpr int32_t kI1iSis2ChartSettings = 107;  // to the library: the settings record's text
constexpr int32_t kI1iSis2Condition = 109;      // to the library: the condition's index

class MvwxDeviceOptionsi1iSis2Dlg : public MvwxDeviceOptionsBaseDlg {
public:
    MvwxDeviceOptionsi1iSis2Dlg(wxWindow* parent, uint64_t commId, const MvString& deviceName);

    // Merges the record into the attributes held and shows them; an empty text does nothing.
    void OnDeviceAttributes(const MvAppMessage& message) override;
    void OnWizardButton(wxCommandEvent& event) override;
    // 4613 {Param 119, Param2 = result, "1" for 5100 or 1, else "0"}, then the base's end.
    void EndWizard(int32_t result) override;
    // 4612 (after the base: Param 1 refills the view), 4613 {100, 101, 111, 119}, 7008;
    // 1000 to 1002, 1017 and 4603 dropped; the rest to the base.
    void HandleMessage(const MvAppMessage& message) override;
    // Showing sends 4613 {Param 111} first.
    bool Show(bool show = true) override;
    // Page, rows and columns: the change is sent at once.
    virtual void OnSpinChange(wxSpinEvent& event);

    void LocalizeLabels();
    // "Page %1 of %2" from the attributes for more than one page, the setup text otherwise.
    void UpdateStatusText();
    // The tab-separated names as the choice's items, untranslated; the choice is enabled
    // only for more than one.
    void SetConditionNames(const MvString& names);
    // When changed: 4613 {Param 109} then {Param 107}; clears the changed flag.
    void SendChartSettings();

    MvwxGridCheckboxCtrl* GetGrid() const { return mGrid; }
    bool IsChanged() const { return mChanged; }
    const MvDataBase& GetAttributes() const { return mAttributes; }

private:
    void SelectCondition(int index);
    void ApplyPage(int page, int pages);

    MvwxGridCheckboxCtrl* mGrid = nullptr;  // a child window, not owned; null without the view
    bool mChanged = false;                  // the user's edits since the last send or record
    MvDataBase mAttributes;                 // every attribute record merged

    wxDECLARE_EVENT_TABLE();
};
