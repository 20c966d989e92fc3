#pragma once

// The one top-level window of the measuring program: the banners around the generated
// main layout, its control, page, menu and size events routed to the controller, a file
// dropped on the patch pane turned into "open file", and closing only on the library's
// 1101.
#include <cstdint>

#include <wx/dnd.h>
#include <wx/hyperlink.h>
#include <wx/timer.h>

#include "MvCore/MvString.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxScanletObj.h"

class wxBookCtrlEvent;

class MvwxScanletDlg : public MvwxFrame {
public:
    static constexpr int kDropDelayMs = 50;

    explicit MvwxScanletDlg(uint64_t commId);
    ~MvwxScanletDlg() override;

    void HandleMessage(const MvAppMessage& message) override;
    void OnFileDropped(int tag, int x, int y, const MvString& path) override;
    // The close box asks the library (12); the window stays until its 1101.
    void RequestClose(wxCloseEvent& event) override;

    MvwxScanletObj& GetController() { return mController; }
    wxTimer& GetDropTimer() { return mDropTimer; }
    const MvFileSpec& GetDroppedFile() const { return mDroppedFile; }
    int GetDropControlId() const { return mDropControlId; }

    void OnMenuEvent(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event) override;
    void OnDropTimer(wxTimerEvent& event);

private:
    void OnCommandEvent(wxCommandEvent& event) { mController.OnCommand(event); }
    void OnHyperlink(wxHyperlinkEvent& event) { mController.OnOtherCommand(event); }
    void OnPageChanged(wxBookCtrlEvent& event) { mController.OnPageChanged(event); }
    void OnDevicePageChanging(wxBookCtrlEvent& event) { mController.OnDevicePageChanging(event); }
    void OnSizeEvent(wxSizeEvent& event) { OnSize(event); }

    MvwxScanletObj mController;
    wxTimer mDropTimer;
    MvFileSpec mDroppedFile;
    int mDropControlId = 0;

    wxDECLARE_EVENT_TABLE();
};

// The drop target of the patch pane: every dropped file goes to the window's file-drop
// hook with the served control's id.
class MvwxFileDropTargetToGUI : public wxFileDropTarget {
public:
    MvwxFileDropTargetToGUI(MvwxWinBase* window, int controlId) : mWindow(window), mControlId(controlId) { }

    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& names) override;

private:
    MvwxWinBase* mWindow; // not owned
    int mControlId;
};
