#pragma once

// The measuring controller: turns the library's messages into changes of the main
// window (device panel, measuring panel, patch pane, menus, status line) and the user's
// commands into messages. Not a window: the main window embeds it, gives it its own
// comm id and forwards its control, page and menu events.
#include <cstdint>

#include <type_traits> // the toolkit's weak reference needs it first

#include <wx/dialog.h>
#include <wx/weakref.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvData/MvDataBase.h"
#include "MvData/MvDictionary.h"
#include "MvMath/MvMatrix.h"
#include "MvScanletMessageIds.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Wizards/MvwxDeviceSelection.h"
#include "MvwxMeasureAmbientObj.h"

class MvwxBook;
class MvwxCmpColorPatchesPane;
class MvwxScanletColorInputDialog;
class MvwxScanletExportDialog;
class wxBookCtrlEvent;
class wxCommandEvent;
class wxMenuBar;
class wxMouseEvent;
class wxSizer;
class wxWindow;

// One entry of the Open Predefined submenu.
struct PredefinedChartEntry {
    int32_t value = -1; // Param2 of the message that made it
    int32_t reserved = 0;
    MvMatrix values;
    MvMatrix references;
    MvString name;
    MvString text; // as the library sent it, before an accelerator was appended
    MvString path;
    MvString info;
    MvString extra;
    MvDataBase record;
    MvFileSpec file;
    int32_t menuId = 0;
};

class MvwxScanletObj : public MvCommObject {
public:
    MvwxScanletObj();
    ~MvwxScanletObj() override;

    bool Accepts(const MvAppMessage& message) override;
    void HandleMessage(const MvAppMessage& message) override;

    // Event slots of the main window.
    virtual void OnCommand(wxCommandEvent& event);
    virtual void OnAmbientCommand(wxCommandEvent& event);
    virtual void OnPageChanged(wxBookCtrlEvent& event);
    virtual void OnDevicePageChanging(wxBookCtrlEvent& event);
    virtual void OnMenuCommand(wxCommandEvent& event);
    virtual void RefreshLabels();
    virtual void OnOtherCommand(wxCommandEvent& event);

    // Set-up by the main window after its layout.
    void SetMainWindow(wxWindow* window) { mMainWindow = window; }
    void AttachToWindow();
    void LocalizePanels();

    // Menus.
    wxMenuBar* CreateMenuBar();
    void SyncViewMenu(wxMenuBar* menuBar);
    void UpdateRecentMenu(wxMenuBar* menuBar, const MvAppMessage& message);
    void UpdatePredefinedMenu(wxMenuBar* menuBar, MvArray<PredefinedChartEntry>& entries, const MvAppMessage& message);
    void OnFileMenuItem(wxCommandEvent& event);

    // Measuring panel.
    void ApplyPaneOptions();
    void ShowHelp(const MvString& topicKey);
    int ShowOverview(bool transfer);
    wxDialog* OpenMonitorDialog(const MvAppMessage& message);

    // Device panel.
    void SetConnected(bool connect);
    void SelectDevice();
    bool ShowSelectedDevice(int32_t number, const MvString& name);
    void EnableProfileSelection(bool enable);
    void ShowEvaluationProfile();
    void UpdateDeviceState();
    void ShowModeButton(bool show, bool enable);
    void SetModeButton(bool on);
    void ShowProfileFileMenu(wxMouseEvent& event);

    // Status line.
    void UpdateStatusLine();
    void ClearStatusLine();
    void SetStatusText(const MvString& text);
    void SetStatusIcon(int32_t code);
    void EnableUI(bool enable);

    // The device names in list order: every real instrument first, then the simulated,
    // file and profile ones, each part ascending by byte value.
    MvArray<MvString> SortDeviceList() const;

    // What tests and the main window read.
    wxMenuBar* GetMenuBar() const { return mMenuBar; }
    MvwxDeviceOptionsBaseDlg* GetWizard() const { return mWizard.Get(); }
    const MvArray<PredefinedChartEntry>& GetPredefinedCharts() const { return mPredefinedCharts; }
    bool IsConnected() const { return mConnected; }
    bool IsCalibrated() const { return mCalibrated; }
    bool IsDeviceFound() const { return mDeviceFound; }
    const MvString& GetDeviceName() const { return mDeviceName; }
    int32_t GetCurrentPage() const { return mCurrentPage; }
    int32_t GetCurrentPredefined() const { return mCurrentPredefined; }
    const MvString& GetEvaluationProfile() const { return mEvaluationProfile; }
    const MvString& GetShownStatusText() const { return mShownStatusText; }
    int32_t GetShownStatusCode() const { return mShownStatusCode; }
    bool GetShowReferenceData() const { return mShowReferenceData; }
    bool GetFitToWidth() const { return mFitToWidth; }
    MvwxMeasureAmbientObj& GetAmbient() { return mAmbient; }
    MvwxScanletColorInputDialog* GetColorInputDialog() const;
    const MvArray<MvFileSpec>& GetProfileList() const { return mProfileList; }

    // Process-wide values, reset for a fresh main window (tests start many).
    static void ResetProcessState();
    static int32_t GetMeasuredChartCount();
    // The code of the status icon last drawn (-1 before the first).
    static int32_t GetLastIconCode();

    // How pop-up menus open; tests replace it to choose an entry. Returns the chosen id,
    // or wxID_NONE.
    using PopupFn = int (*)(wxWindow* window, wxMenu* menu);
    static PopupFn SetPopupHandler(PopupFn popup);

private:
    // Commands 34 and 40: the support data file chooser, the debug settings dialog.
    void SaveSupportData();
    void RunDebugSettings();
    void HandleBoxOrStatus(const MvAppMessage& message);
    void HandleDeviceStatus(const MvAppMessage& message, int32_t code);
    void HandleControlState(const MvAppMessage& message);
    void HandleMeasuredChart(const MvAppMessage& message);
    void HandleReferenceCharts(const MvAppMessage& message);
    void HandleDataSets(const MvAppMessage& message);
    void HandleConditionDialog(const MvAppMessage& message);
    void HandleInstrument(const MvAppMessage& message);
    void HandleColorInput(const MvAppMessage& message);
    void HandleFilter(const MvAppMessage& message);
    void HandleMenuState(const MvAppMessage& message);
    void ShowTip(const MvString& text);
    void ShowReferenceTips();
    void CloseWizard();
    void RunWizard();
    void SetMeasurePage(int page);
    int Box(const MvString& text, const MvString& captionKey, long style);
    void Send(int32_t id, uint64_t param, const MvString& text = MvString(), uint64_t param2 = 0);
    void SendTo(uint64_t target, int32_t id, uint64_t param, const MvString& text = MvString(), uint64_t param2 = 0);
    void LayoutSizerOf(int id);
    // Opens on the main window unless another window is given.
    int Popup(wxMenu* menu, wxWindow* on = nullptr);
    void ResetStatusIcon();
    void OnDeviceCommand(wxCommandEvent& event);

    wxWindow* mMainWindow = nullptr;
    MvwxBook* mMeasureBook = nullptr;
    MvwxBook* mDeviceBook = nullptr;
    MvwxCmpColorPatchesPane* mPatchPane = nullptr;
    MvwxWizardHolder mWizard;
    MvwxScanletExportDialog* mExportDialog = nullptr;
    wxWeakRef<wxDialog> mColorInputDialog;
    wxMenuBar* mMenuBar = nullptr;
    MvArray<PredefinedChartEntry> mPredefinedCharts;
    // The ambient-light page's object: an id of its own once the library gives one
    // (10450); off the bus once its page is built, it hears the library through this
    // controller only.
    MvwxMeasureAmbientObj mAmbient;
    wxDialog* mMonitorDialog = nullptr;
    MvDictionary<int32_t> mDeviceNames; // display name to device number
    bool mConnected = false;
    bool mCalibrated = false;
    bool mDeviceFound = false;
    bool mWaiting = false; // the library reports a wait of the instrument that Cancel ends
    MvString mDeviceName;
    bool mShowReferenceData = true;
    bool mFitToWidth = true;
    int32_t mCurrentPredefined = -1;
    MvString mEvaluationProfile;
    MvString mProfileFolders;
    MvString mPendingStatusText;
    int32_t mPendingStatusCode = 0;
    MvString mShownStatusText;
    int32_t mShownStatusCode = 0;
    int32_t mCurrentPage = 0;
    MvArray<MvFileSpec> mProfileList;
    MvwxRecentFilesMenu mFileMenu;
    // The layout's sizers of this window, taken when it attaches (the layout's handles
    // follow the window built last).
    wxSizer* mDevicePanelSizer = nullptr;
    wxSizer* mDeviceSelectionSizer = nullptr;
    wxSizer* mConditionSizer = nullptr;
    wxSizer* mDeviceInfoSizer = nullptr;
    wxSizer* mChartOptionsSizer = nullptr;
    wxSizer* mChartInfoSizer = nullptr;
    wxSizer* mMeasureGridSizer = nullptr;
};

// The choice's items by the library's codes: index -1 clears, -2 deletes from the index
// in text on, -3 selects the item equal to text (else item 0), -5 replaces the items by
// the lines of text ("$key" lines looked up); an index >= 0 pads with " " items up to
// it, then selects it (empty text), renames it or appends text.
void MvwxScanletSetChoiceItem(wxWindow* parent, int id, int index, const MvString& text);
// The process-wide values of the menus and of the device choice, back to their start.
void MvwxScanletResetMenuState();
void MvwxScanletResetDeviceChoice();
