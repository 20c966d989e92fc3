#pragma once

// The data view window of the data editor: one data set on the pages "2D", "3D", "TVI",
// "Spider Web" and "Curves". The library computes every picture; the window asks for
// what the shown page needs and hands the answers to its panes.
#include <cstdint>
#include <memory>

#include <wx/clntdata.h>
#include <wx/timer.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "Projects/MvDorvik/MainWindow/MvwxDorvikCompanions.h"

class wxBookCtrlEvent;
class wxCommandEvent;
class wxDropTarget;
class wxKeyEvent;
class wxMenu;
class wxMouseEvent;
class wxNotebook;
class wxPanel;
class MvwxColor2DPanel;
class MvwxPrinter;
class MvwxDorvikMainDlg;
class MvwxColor3DPanelEx;
class MvwxGraphPane;
class MvwxTVIGraphPane;

// What the view needs of the window that created it. The view keeps a plain pointer and
// checks the owner's bus registration before every use.
class MvwxDorvikViewOwner {
public:
    virtual ~MvwxDorvikViewOwner() = default;
    // True while the owner shows a tool dialog; file drops are refused then.
    virtual bool HasToolDialog() = 0;
    // A command of the view that the view does not handle itself.
    virtual void DispatchCommand(wxCommandEvent& event) = 0;
    // The owner's kind of file drop target, sending for receiver; the caller installs it.
    virtual wxDropTarget* MakeFileDropTarget(MvwxWinBase* receiver) = 0;
    // Asked once, at the view's construction: the owner's bus endpoint (checked before
    // every use) and its window (which holds the view toggle).
    virtual MvCommObject* GetOwnerEndpoint() { return dynamic_cast<MvCommObject*>(this); }
    virtual wxWindow* GetOwnerWindow() { return dynamic_cast<wxWindow*>(this); }
};

class MvwxDorvikViewDlg : public MvwxFrame, public MvwxDorvikViewLink {
public:
    static constexpr const char* kClassName = "MvwxDorvikViewDlg";

    // The key of a data set: history index and data-set index; (-1, -1) marks an entry
    // that cannot be chosen.
    using ViewDataObject = MvwxDorvikViewDataObject;

    // owner: the window that created the view (may be null).
    MvwxDorvikViewDlg(MvwxDorvikViewOwner* owner, uint64_t commId);
    // The data editor's main window as the owner.
    MvwxDorvikViewDlg(MvwxDorvikMainDlg* owner, uint64_t commId);
    ~MvwxDorvikViewDlg() override;

    // Virtual operations, in slot order.
    bool IsToolDialogOpen() override;
    void SelectDataSet(int32_t history, int32_t dataSet) override;
    void SelectDataSetByName(const MvString& text) override;
    void SaveViewGeometry() override;
    virtual void RestoreViewGeometry();
    void OnMenuCommand(wxCommandEvent& event) override;
    virtual void On2DPaneMouse(wxMouseEvent& event);
    virtual void On3DPaneDoubleClick(wxMouseEvent& event);
    virtual void OnControlCommand(wxCommandEvent& event);
    virtual void OnPageChanged(wxBookCtrlEvent& event);
    virtual void OnHelpCommand(wxCommandEvent& event);
    virtual void ViewHook() { }

    // Comm side.
    void* Cast(const char* className) override;
    const char* GetClassName() const override;
    bool Accepts(const MvAppMessage& message) override;
    void HandleMessage(const MvAppMessage& message) override;
    void SetChildGeometry(const MvString& name, const MvString& value) override;
    void RequestClose(wxCloseEvent& event) override;
    void RequestHelp(const MvString& topic) override { ShowHelp(topic); }
    // "HelpPrefix" + "ViewHelp" + "HelpPostfix", opened when a web or file address.
    void ShowHelp(const MvString& topic) override;

    void OnInternalIdle() override;

    void ApplyPreferences() override;
    void ApplyDataSetSelection();
    void RequestPageData();
    void RequestToneValueData();
    void LinkSpectrumWindow();
    void ApplyToneValueChannels(const MvString& text);
    void ApplyOptionState(const MvAppMessage& message);

    // Labels of the direct children from the string database (key = default = the
    // label); the window is fitted afterwards when fit is set.
    static void LocalizeWindowChildren(wxWindow* window, bool fit = true);
    static void LocalizeDialogButtons(wxWindow* dialog);

    // The tone-value method bit of radio box 10513: 1, 2 or 4.
    uint32_t ToneValueMethodBit();

    // The patch popup of the 2D pane; the caller owns it.
    wxMenu* BuildPatchMenu() const;

    // Read access for the owner and tests.
    wxNotebook* GetNotebook() const { return mNotebook; }
    MvwxColor2DPanel* Get2DPanel() const { return m2DPanel; }
    MvwxColor3DPanelEx* Get3DPanel() const { return m3DPanel; }
    MvwxTVIGraphPane* GetTviGraph() const { return mTviGraph; }
    wxPanel* GetTviPage() const { return mTviPage; }
    uint64_t GetPanelCommId() const { return mPanelCommId; }
    uint32_t GetDisplayFlags() const { return mDisplayFlags; }
    uint32_t GetChannelMask() const { return mChannelMask; }
    int32_t GetDataSetSelection() const { return mDataSetSelection; }
    bool HasSpectralData() const { return mSpectralData; }
    bool IsSpectrumShowPending() const { return mPendingSpectrumShow; }
    const MvArray<MvFileSpec>& GetProfileFiles() const { return mProfileFiles; }
    const MvString& GetChosenProfile() const { return mChosenProfile; }
    wxTimer& GetTimer() { return mTimer; }
    int PendingEntryCount(bool comparison) const
    {
        return comparison ? mPendingCompare.GetSize() : mPendingDataSets.GetSize();
    }

    // The spectrum window the library asked for, registered on the bus; the view
    // neither owns nor destroys it. Null forgets it.
    void SetSpectrumWindow(MvwxWinBase* window) { mSpectrum = window; }
    MvwxWinBase* GetSpectrumWindow();

    int32_t GetCurrentPatch() const { return mCurrentPatch; }

protected:
    // Pops a menu up over window; tests replace it.
    virtual void PopupAt(wxWindow* window, wxMenu* menu, const wxPoint& point);
    void OnActivate(wxActivateEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnProfileRightDown(wxMouseEvent& event);

private:
    struct PendingEntry {
        MvString text;
        int32_t h = 0;
        int32_t d = 0;
    };

    // Live owner or null (a stale one is forgotten).
    MvwxDorvikViewOwner* Owner();
    MvString Localized(const char* key, bool addMissing) const;
    void Send(int32_t id, int64_t param, const MvString& text = MvString(), int64_t param2 = 0);
    int CurrentPage() const;
    wxWindow* PatchesPane() const;
    void HandleDataSetList(const MvAppMessage& message, int choiceId, MvArray<PendingEntry>& pending);
    void HandleProfileEntry(const MvString& path);
    void HandleGraphCommands(const MvAppMessage& message);
    void HandleCurveBoxes(int32_t param, const MvString& text);
    void HandleMethodRadio(const MvAppMessage& message);
    void HandleColorValues(const MvAppMessage& message);
    void HandleSpectrumWindow(const MvAppMessage& message);
    void HandleChosenDataSet(const MvAppMessage& message);
    void HandleToneValueCurves(const MvAppMessage& message);
    void ApplyOptionFlags(uint32_t flags);
    void SetPanelCommIds(uint64_t commId);
    void OnOptionBox(int id, bool state);
    void OnChannelBox(int id, bool state);
    void SendOptionState();
    // The item of the control whose text equals text without case, else fallback.
    static void SelectItemNoCase(wxWindow* parent, int id, const MvString& text, int fallback);
    // Messages 25, 26 and 27: print, preview and page set-up of the current page's panel.
    void PrintCurrentPane(int32_t id);

    std::unique_ptr<MvwxDorvikViewOwner> mOwnerAdapter; // for a main window as owner
    MvwxDorvikViewOwner* mOwner = nullptr;
    MvCommObject* mOwnerComm = nullptr;
    wxWindow* mOwnerWindow = nullptr;
    wxNotebook* mNotebook = nullptr;
    MvwxColor2DPanel* m2DPanel = nullptr;
    MvwxColor3DPanelEx* m3DPanel = nullptr;
    // The printer object of the last print preview, its preview frame's parent (hidden;
    // destroyed with the next preview or this window).
    MvwxPrinter* mPreviewPrinter = nullptr;
    wxPanel* mTviPage = nullptr;
    wxPanel* mSpiderPage = nullptr;
    wxPanel* mCurvesPage = nullptr;
    MvwxTVIGraphPane* mTviGraph = nullptr;
    MvwxWinBase* mSpectrum = nullptr;
    bool mPendingSpectrumShow = false;
    bool mSpectralData = false;
    int32_t mDataSetSelection = 0;
    int32_t mChannelCount = 0;
    int32_t mCurrentPatch = 0;
    uint32_t mDisplayFlags = 0;
    uint32_t mChannelMask = 0;
    uint64_t mPanelCommId = 0; // the 2D panel's id once the library gave one
    MvArray<MvFileSpec> mProfileFiles;
    MvString mChosenProfile;
    MvString mChosenComparison;
    MvwxRecentFilesMenu mProfileMenu;
    wxTimer mTimer;
    // Entries announced by 5485 and 5486, shown on the next commit; one pair of lists
    // per window.
    MvArray<PendingEntry> mPendingDataSets;
    MvArray<PendingEntry> mPendingCompare;

    wxDECLARE_EVENT_TABLE();
};
