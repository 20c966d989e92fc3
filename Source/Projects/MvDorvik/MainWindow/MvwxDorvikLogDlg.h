#pragma once

// The history log window: the HTML page of one history entry with a button that exports
// that entry's log. At most one exists; it has no parent and is not on the message bus.
#include <cstdint>

#include <wx/frame.h>
#include <wx/html/htmlwin.h>

#include "MvCore/MvString.h"

class wxCloseEvent;
class wxCommandEvent;

class MvwxLogView : public wxHtmlWindow {
public:
    using wxHtmlWindow::wxHtmlWindow;
};

// Who exports a history log: the main window, which keeps the log owner's id.
class MvwxDorvikLogOwner {
public:
    virtual ~MvwxDorvikLogOwner() = default;
    virtual void ExportHistoryLog(wxWindow* parent, const MvString& defaultName, int historyIndex) = 0;
};

class MvwxDorvikLogDlg : public wxFrame {
public:
    // The window, made (no parent, id -1) when there is none.
    static MvwxDorvikLogDlg* GetInstance();
    // The window when there is one; never one being destroyed.
    static MvwxDorvikLogDlg* FindInstance();
    // Destroys the window when there is one (clearing the history destroys its log).
    static void DestroyInstance();
    // An owner that goes away is forgotten by the window that exports through it.
    static void ForgetOwner(MvwxDorvikLogOwner* owner);

    // Fills the window from a log page of the library: the owner that exports, the
    // history index (low 32 bits of param), the page; shown and raised.
    static MvwxDorvikLogDlg* ShowLog(MvwxDorvikLogOwner* owner, uint64_t param, const MvString& page);

    MvwxDorvikLogDlg(wxWindow* parent, wxWindowID id);
    ~MvwxDorvikLogDlg() override;

    void SetOwner(MvwxDorvikLogOwner* owner) { mOwner = owner; }
    MvwxDorvikLogOwner* GetOwner() const { return mOwner; }
    int32_t GetHistoryIndex() const { return mHistoryIndex; }
    void SetHistoryIndex(int32_t index) { mHistoryIndex = index; }
    MvwxLogView* GetView() const { return mView; }
    // Where the library cannot save a log the save button is off, its tooltip saying why.
    void SetExportAvailable(bool available);

    // MvDkLogExport exports the shown entry's log; MvCloseId, MvExitId and Cancel ask to close.
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

private:
    MvwxLogView* mView = nullptr;
    int32_t mHistoryIndex = 0;
    MvwxDorvikLogOwner* mOwner = nullptr;

    wxDECLARE_EVENT_TABLE();
};
