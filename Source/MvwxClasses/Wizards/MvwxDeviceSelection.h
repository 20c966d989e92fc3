#pragma once

// The instrument option wizards: modal setup dialogs, one per instrument family, that
// the measuring controller creates by device name. A wizard never talks to an instrument;
// it shows what the application library sends to its comm id and reports every choice
// back as messages with that id as Target. The library answers synchronously: a reply
// reaches HandleMessage before the send returns.
#include <cstdint>

#include <wx/event.h>
#include <wx/weakref.h>

#include "MvCore/MvString.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/Mvwx.h"

class MvwxGridCheckboxCtrl;
class wxSpinEvent;
class wxTimerEvent;
class wxBookCtrlEvent;

// Messages between the wizards, the measuring controller and the application library.
constexpr int32_t MvWizardControl = 4611;       // to the controller: create (0), run (1), close (-1)
constexpr int32_t MvWizardData = 4612;          // Param 0 attribute record, 1 stored options
constexpr int32_t MvWizardReport = 4613;        // settings and requests, a selector in Param
constexpr int32_t MvWizardHeadCommand = 4614;   // head commands of the table instruments
constexpr int32_t MvDeviceStatusBox = 4603;
constexpr int32_t MvConditionList = 7007;       // item code in Param, text as the choice codes take it
constexpr int32_t MvConditionSelect = 7008;     // index in Param

// Selectors of MvWizardData and MvWizardReport shared by the wizards.
constexpr int32_t kWizardAttributes = 0;
constexpr int32_t kWizardSettings = 1;
constexpr int32_t kWizardReportRun = 111;    // to the library: shown; from it: run modally
constexpr int32_t kWizardReportEnded = 119;  // to the library: the run's result in Param2; from it: end with 1

// ---- Base of every wizard ---------------------------------------------------------------

// The comm id given at construction is the wizard's bus id and the Target of all it sends.
// Ownership: the factory hands out one reference; the owner gives it back with Release
// (MvwxWizardHolder does). The last release takes the wizard off the bus and leaves the
// deletion to the toolkit, after a modal run still on the stack has returned. The toolkit
// may delete the window first (its parent goes, the program ends); holders keep weak
// references for that.
class MvwxDeviceOptionsBaseDlg : public MvwxModalDialog {
public:
    MvwxDeviceOptionsBaseDlg(wxWindow* parent, uint64_t commId, const MvString& deviceName);
    ~MvwxDeviceOptionsBaseDlg() override;

    // Fills the pages from the attribute record in the message text.
    virtual void OnDeviceAttributes(const MvAppMessage& message) = 0;
    virtual void SetWizardValue(int32_t value);
    virtual int32_t GetWizardValue();
    virtual MvString GetDeviceName();
    // Every control event the event tables route here, dispatched on the window id.
    virtual void OnWizardButton(wxCommandEvent& event);
    // Ends a modal run with result, else hides the wizard.
    virtual void EndWizard(int32_t result);
    // Replaces the settings record by the text's entries (empty text: empty record).
    virtual void LoadSettingsText(const MvString& text);

    // 0 at once when shown or modal already; else centred and run, the result EndWizard gave.
    int ShowModal() override;
    bool Show(bool show = true) override;
    // A close that can be vetoed ends the wizard with 0 and is vetoed; any other is passed on.
    void RequestClose(wxCloseEvent& event) override;
    // 4612: Param 0 OnDeviceAttributes, 1 LoadSettingsText, others nothing. Other ids go
    // to the dialog's own handling while the wizard is shown, and nowhere while hidden.
    void HandleMessage(const MvAppMessage& message) override;
    void Release() override;

    const MvDataBase& GetSettings() const { return mSettings; }
    bool IsBusy() const { return mBusy; }
    void SetBusy(bool busy) { mBusy = busy; }

protected:
    // ShowModal, then 4613 {Param 119, Param2 = the result sign-extended} in every case.
    int ShowModalAndReport();
    // Id, Param, Text and Param2 to the library with the wizard's comm id as Target.
    void SendReport(int32_t id, int64_t param, const MvString& text = MvString(), int64_t param2 = 0);
    // Looked up in the string database, recorded when missing.
    static MvString Localize(const MvString& key, const MvString& defaultText);

    // The event tables' entry: the virtual OnWizardButton, no exception let out.
    void RouteToWizardButton(wxCommandEvent& event);

    int32_t mWizardValue = 1;
    bool mBusy = false;
    MvString mDeviceName;
    MvDataBase mSettings;

private:
    int32_t mModalRuns = 0;   // ShowModal frames on the stack
    bool mReleased = false;   // the last reference is gone; deletion waits for the runs

    wxDECLARE_EVENT_TABLE();
};

// The wizard for the device name, unshown; null for a name no wizard takes. Names match
// exactly (case and every byte), in the order of the factory table. The caller owns the
// reference.
MvwxDeviceOptionsBaseDlg* CreateDeviceOptionsDialog(wxWindow* parent, uint64_t commId, const MvString& deviceName);

// The owner's handle on one wizard: holds the factory's reference and forgets the wizard
// when the toolkit deletes it first, so no owner keeps a pointer to a destroyed wizard.
class MvwxWizardHolder {
public:
    MvwxWizardHolder() = default;
    ~MvwxWizardHolder() { Reset(); }
    MvwxWizardHolder(const MvwxWizardHolder&) = delete;
    MvwxWizardHolder& operator=(const MvwxWizardHolder&) = delete;

    // Takes over the caller's reference (a second one to the wizard held is given back);
    // the wizard held before is closed and released.
    void Adopt(MvwxDeviceOptionsBaseDlg* wizard);
    // Null when none is held or the toolkit has deleted it.
    MvwxDeviceOptionsBaseDlg* Get() const { return mWizard.get(); }
    // Asks the wizard to close (it vetoes and ends a modal run with 0), then releases it.
    void Reset();

private:
    wxWeakRef<MvwxDeviceOptionsBaseDlg> mWizard;
};

// ---- Wizard classes ---------------------------------------------------------------------
// Each class's event table routes the control events of interest to OnWizardButton, as
// the wizard's own handling needs; a table that chains to MvwxModalDialog's gets no
// routing from the base's entries. The Barbieri, Techkon, eXact, FD-9, i1iO and i1iSis 2
// wizards have their own headers.

// The i1Pro wizard: the measurement condition from the library's list and the ruler
// option, which the condition at index 1 forces on; below the page the read-only view of
// the settings record when the global setting "MDExtendedOptionsView" is on.
class MvwxDeviceOptionsi1ProDlg : public MvwxDeviceOptionsBaseDlg {
public:
    MvwxDeviceOptionsi1ProDlg(wxWindow* parent, uint64_t commId, const MvString& deviceName);

    void OnDeviceAttributes(const MvAppMessage& message) override;
    void OnWizardButton(wxCommandEvent& event) override;
    // 4612 (after the base: Param 1 refills the view), 4613, 7007 and 7008; 1000 to 1002,
    // 1017 and 4603 dropped; the rest to the base.
    void HandleMessage(const MvAppMessage& message) override;
    int ShowModal() override;
    // Showing sends 4613 {Param 111} first.
    bool Show(bool show = true) override;

    void LocalizeLabels();
    // The tab-separated names as the choice's items, untranslated.
    void SetConditionNames(const MvString& names);
    // Selects index, then applies the selection: the ruler is forced on at index 1.
    void SelectCondition(int index);
    void EnableRuler(bool enable);
    // 4613 {Param 107, "SetUseRuler=%d;"}.
    void SendUseRuler();
    // 4613 {Param 109, the selected index} when the user changed the condition.
    void SendSettings();
    MvwxGridCheckboxCtrl* GetGrid() const { return mGrid; }
    bool IsChanged() const { return mChanged; }

private:
    void ApplyCondition();

    MvwxGridCheckboxCtrl* mGrid = nullptr;  // a child window, not owned
    bool mChanged = false;

    wxDECLARE_EVENT_TABLE();
};

// Selectors of the i1Pro wizard's reports.
constexpr int32_t kI1ProReportUseRuler = 107;
constexpr int32_t kI1ProReportCondition = 109;

// Rebuilds the grid's rows from the wizard's settings record: one read-only row per entry,
// the key as row label, the value with each ";" as a line break, "NO" under "R/W".
// Nothing without a grid.
void FillExtendedOptionsView(MvwxGridCheckboxCtrl* grid, const MvDataBase& settings);
// The grid set-up: row labels, no check-box column, the columns "Value" and "R/W".
void SetupExtendedOptionsView(MvwxGridCheckboxCtrl* grid);
