#pragma once

// The data editor's colour comparison window: the comparison base with the data-set
// choices filled in batches, separator entries refused, fifteen named mark boxes, its own
// geometry keys, Ctrl+R, help, and menu commands handed to the main window.
#include <cstdint>

#include "MvData/MvArray.h"
#include "MvwxClasses/Panels/MvwxColorCmpWinBase.h"

class wxActivateEvent;
class wxChoice;

// What the comparison window asks of the main window that creates it. The main window
// also is a comm object (its registration tells whether it still exists) and holds the
// compare toggle 10325.
class MvwxDorvikCmpOwner {
public:
    virtual ~MvwxDorvikCmpOwner() = default;
    // The main window's shared command dispatcher.
    virtual void DispatchCommand(wxCommandEvent& event) = 0;
};

class MvwxDorvikCmpDlg : public MvwxColorCmpWinBase {
public:
    static constexpr const char* kClassName = "MvwxDorvikCmpDlg";
    // The style the main window creates it with.
    static constexpr long kStyle =
        wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER;
    static constexpr int kMinWidth = 720, kMinHeight = 660;

    // mainWindow: the creating main window (not owned, may be null); the frame has no
    // parent. Left hidden: the main window hands it the 3030 and shows it.
    MvwxDorvikCmpDlg(wxWindow* mainWindow, uint64_t commId, long style = kStyle);
    ~MvwxDorvikCmpDlg() override;

    void* Cast(const char* className) override;
    const char* GetClassName() const override;
    void HandleMessage(const MvAppMessage& message) override;
    void RequestClose(wxCloseEvent& event) override;

    virtual void SaveCmpGeometry();
    virtual void RestoreCmpGeometry();
    // A record of "%d/Name" entries names the mark boxes 10126 to 10140.
    virtual void ApplyMarkNames(const MvString& record);
    virtual void OnActivate(wxActivateEvent& event);
    virtual void OnMenuCommand(wxCommandEvent& event);
    virtual void OnDataSetChoice(wxCommandEvent& event);
    virtual void OnHelpCommand(wxCommandEvent& event);
    virtual void OnControlCommand(wxCommandEvent& event);
    // "HelpPrefix" + "CmpHelp" + "HelpPostfix" opened by the shell; the topic is unused.
    virtual void ShowHelp(const MvString& topic);

    // Entries of the data-set choices holding these are separators.
    static bool IsSeparator(const MvString& text);

    int GetFirstSelection() const { return mSelection[0]; }
    int GetSecondSelection() const { return mSelection[1]; }
    uint32_t GetNameMask() const { return mExtraGroupMask; }
    // The main window while it is on the bus; null once it is gone.
    wxWindow* GetMainWindow();

private:
    void OnCmpKey(wxKeyEvent& event);
    void HandleDataSetList(int which, const MvAppMessage& message);
    void LocalisePage(wxWindow* page);
    wxChoice* DataSetChoice(int which);

    wxWindow* mMainWindow = nullptr;
    MvCommObject* mMainEndpoint = nullptr; // compared by address only
    int mSelection[2] = {-1, -1};
    // Texts of the reference and sample lists waiting for their commit.
    MvArray<MvString> mPending[2];
    std::vector<wxWindow*> mKeyWindows;

    wxDECLARE_EVENT_TABLE();
};
