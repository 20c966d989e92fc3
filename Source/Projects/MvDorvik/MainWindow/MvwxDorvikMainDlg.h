#pragma once

// The main window of the data editor: the list of open data sets, the history, the tool
// panel, the banners and the menus; the endpoint through which the user's commands reach
// the application library and the library's results are shown.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/dnd.h>
#include <wx/timer.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "MvTools/MvDate.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikCmpDlg.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikLogDlg.h"

class MvwxBannerBottomPane;
class MvwxBannerTopPane;
class MvwxDorvikCmpLink;
struct MvwxDorvikViewDataObject;
class MvwxDorvikToolPanel;
class MvwxDorvikViewLink;
class wxActivateEvent;
class wxArrayString;
class wxDialog;
class wxFileDialog;
class wxGenericProgressDialog;
class wxHyperlinkEvent;
class wxKeyEvent;
class wxListEvent;
class wxListView;
class wxMenu;
class wxMenuBar;
class wxMenuEvent;
class wxSizer;
class wxSplitterWindow;

constexpr int kChartAppendSeparator = -2; // Param of the chart-append list: a separator

class MvwxDorvikMainDlg : public MvwxFrame, public MvwxDorvikLogOwner, public MvwxDorvikCmpOwner {
public:
    static constexpr const char* kClassName = "MvwxDorvikMainDlg";

    MvwxDorvikMainDlg(wxWindow* parent, uint64_t commId);
    ~MvwxDorvikMainDlg() override;
    MvwxDorvikMainDlg(const MvwxDorvikMainDlg&) = delete;
    MvwxDorvikMainDlg& operator=(const MvwxDorvikMainDlg&) = delete;

    // ---- Frame side ----
    void OnInternalIdle() override;
    void OnSize(wxSizeEvent& event) override;
    // Update-UI events from idle are not sent to this window.
    void UpdateWindowUI(long flags = wxUPDATE_UI_NONE) override;

    // ---- Comm side ----
    void* Cast(const char* className) override;
    const char* GetClassName() const override;
    void HandleMessage(const MvAppMessage& message) override;
    // Queues 6 {path} for the next heartbeat.
    virtual void OpenFile(const MvString& path);
    void RequestClose(wxCloseEvent& event) override;
    // "HelpPrefix" + the topic's text (or "MainHelp"'s) + "HelpPostfix", opened when an
    // http, https or file address; nothing when empty.
    virtual void ShowHelp(const MvString& topic);

    // ---- Window ----
    void UpdateInfoLine();
    void LocalizeWindow();
    bool IsViewWindowAlive();
    bool IsCompareWindowAlive();
    bool IsViewDensityShown();
    // The companion windows the library had the main window create (not owned).
    MvwxWinBase* GetViewWindow() { return IsViewWindowAlive() ? mViewWindow : nullptr; }
    MvwxWinBase* GetCompareWindow() { return IsCompareWindowAlive() ? mCompareWindow : nullptr; }
    void SetViewWindow(MvwxWinBase* window) { mViewWindow = window; }
    void SetCompareWindow(MvwxWinBase* window) { mCompareWindow = window; }
    wxDialog* GetToolDialog() const { return mToolDialog; }
    void SetToolDialog(wxDialog* dialog) { mToolDialog = dialog; }
    bool IsToolDialogOpen() const { return mToolDialog != nullptr; }

    // ---- Menus ----
    wxMenuBar* CreateMenuBar();
    void FillToolMenu();
    static MvString GetCommandStringKey(int commandId);
    static void EnableMenuBarCommand(wxMenuBar* menuBar, int commandId, bool enable);
    static void FillRecentFilesMenu(wxMenu* submenu, const MvString& text, int index);
    void UpdateChartAppendMenus(const MvAppMessage& message);
    wxMenu* GetToolMenu() const { return mToolMenu.get(); }
    const MvArray<int32_t>& GetChartAppendIds() const { return mChartAppendIds; }
    // The "Open Recent" submenus of the menu bar and of the tool menu.
    wxMenu* GetBarRecentMenu();
    wxMenu* GetToolRecentMenu();

    // ---- Layout persistence ----
    void RestoreLayout();
    void SaveLayout();
    // The minimum size: the content's fitting size with 20 more in height, title bar and
    // borders included. Those are known only once the window manager has framed the
    // window, so the size event applies the same content minimum to the new frame.
    void FitMinimumSize();
    void ApplyMinimumSize();
    int GetSaveFilterIndex() const { return mSaveFilterIndex; }

    // ---- Messages, lists and toggles ----
    void EnableCommand(int commandId, bool enable);
    void UpdateCommandStates();
    bool ShowCompareWindow(bool enableControls, bool show);
    bool ShowViewWindow(bool enableControls, bool show);
    bool IsBusy() const { return mBusy != 0; }
    // Set by the launcher while its request for the primaries editor is outstanding.
    bool IsEditPrimariesRequested() const { return mEditPrimariesRequested; }

    // ---- History log export ----
    void ExportHistoryLog(wxWindow* parent, const MvString& defaultName, int historyIndex) override;
    // The comm id the history-log messages carry: the main window's once it filled the
    // log window, 0 before.
    uint64_t GetLogOwnerId() const { return mLogOwnerId; }

    // ---- Commands ----
    void DispatchCommand(wxCommandEvent& event) override;
    void OpenPreferences();
    void LaunchTool(int id);
    // The dialog's modal result; -1 when none was made.
    int RunPatchesFromImage(const MvString& imagePath);
    wxDialog* CreatePatchesFromImageDlg(uint64_t ownerId, wxWindow* parent, const MvString& imagePath);
    void OpenFiles();
    void SaveAs();
    void ExportLab();
    void ExportXYZ();
    void ExportDensity(int commandId);
    void SaveJob();
    void DeleteSelectedFiles();
    void OpenReport();
    void CloseMainWindow();
    static MvString ApplyFilterExtension(const MvString& fileName, const MvString& wildcard, int filterIndex);
    // The local time of the save-job name; the system clock unless set.
    void SetClock(std::function<MvDate()> clock) { mClock = std::move(clock); }

    wxListView* GetDataList() const { return mDataList; }
    wxSplitterWindow* GetSplitter() const { return mSplitter; }
    wxTimer& GetColumnTimer() { return mColumnTimer; }
    const MvString& GetInfoText() const { return mInfoText; }
    bool HasPendingActivation() const { return mPendingActivation != nullptr; }

    // The drop target of the main window's lists and of the data view's 2D pane.
    class FileDropTarget : public wxFileDropTarget {
    public:
        explicit FileDropTarget(MvCommObject* owner) : mOwner(owner) { }
        bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

    private:
        MvCommObject* mOwner; // not owned; the window the target is set on
    };

protected:
    // Event operations of the table.
    void OnMainHelpCommand(wxCommandEvent& event);
    void OnMainMenuCommand(wxCommandEvent& event);
    void OnToolPanelLink(wxHyperlinkEvent& event);
    void OnToolButton(wxCommandEvent& event);
    void HistoryListEvent(wxCommandEvent& event);
    void DataListSelectionChanged(wxListEvent& event);
    void DataListActivated(wxListEvent& event);
    void DataListRightClick(wxCommandEvent& event);
    void DataListColumnTimer(wxTimerEvent& event);
    void OnMainActivate(wxActivateEvent& event);
    // Bound at construction.
    void DataListKeyDown(wxKeyEvent& event);
    void DataListLeftDown(wxMouseEvent& event);
    void RecentMenuOpened(wxMenuEvent& event);
    // Pops the tool menu up at the mouse (tests replace the modal pop-up).
    virtual void PopupToolMenu();
    // Runs a file chooser; on OK the chosen paths and filter index.
    virtual int RunFileDialog(wxFileDialog& dialog, wxArrayString& paths, int& filterIndex);

private:
    void HandleReport(const MvAppMessage& message);
    void UpdateDataList(const MvAppMessage& message);
    void ShowToolMenu(const MvAppMessage& message);
    void ChooseColorSpace();
    void ChooseMeasurementCondition(const MvAppMessage& message);
    // The current data set: the one selected entry, else 0; its name from column 0.
    int CurrentDataSet(MvString* name) const;
    void RunSaveDialog(int commandId);
    void FinishPendingActivation();
    // The comparison window's geometry and help, for the window and for its stand-ins.
    void SaveCompareGeometry();
    void ShowCompareHelp();
    void CloseSplash();
    void HandleCommandState(const MvAppMessage& message);
    // 5622: the progress of a file's reading, shown while it lasts.
    void ShowReadProgress(const MvAppMessage& message);
    wxWindow* FindInfoPanel();

    int mFirstToolCommand = MvDkFirstToolCommand;
    int mToolSubmenuBase = MvDkLayoutMenu;
    wxSizer* mViewSizer = nullptr;
    wxSizer* mCompareSizer = nullptr;
    wxSizer* mSaveLogSizer = nullptr;
    MvwxBannerTopPane* mTopBanner = nullptr;
    MvwxBannerBottomPane* mBottomBanner = nullptr;
    MvwxDorvikToolPanel* mToolPanel = nullptr;
    MvArray<int32_t> mChartAppendIds;
    std::unique_ptr<wxMenu> mToolMenu;
    MvwxWinBase* mViewWindow = nullptr; // not owned, validated before use
    MvwxWinBase* mCompareWindow = nullptr; // not owned, validated before use
    wxDialog* mToolDialog = nullptr; // not owned: the modal tool dialog while it runs
    wxSplitterWindow* mSplitter = nullptr;
    wxListView* mDataList = nullptr;
    std::unique_ptr<wxListEvent> mPendingActivation;
    std::unique_ptr<MvwxDorvikViewDataObject> mPendingKey; // the pending event's client data
    wxTimer mColumnTimer;
    MvString mInfoText;
    int mSaveFilterIndex = 0;
    MvString mOpenFolder; // folder of the last files opened; the documents folder before
    uint8_t mInSize = 0;
    wxSize mMinimumClient; // the content's minimum, client size
    wxSize mMinimumDecoration; // frame minus client size when the minimum was applied
    uint8_t mBusy = 0;
    // The press of the button that selects a row had neither Ctrl nor Shift held.
    bool mPlainClick = false;
    bool mEditPrimariesRequested = false;
    uint64_t mLogOwnerId = 0;
    // Whether the library saves history logs (its answer to the state query of 5612).
    bool mSaveLogAvailable = true;
    // The folder of each data-list row's set ("Folder" of its record), empty where the
    // library names none; the save dialogs open there.
    std::vector<MvString> mRowFolders;
    wxGenericProgressDialog* mReadProgress = nullptr; // owned while a file is read
    std::function<MvDate()> mClock;
    wxDECLARE_EVENT_TABLE();
};

