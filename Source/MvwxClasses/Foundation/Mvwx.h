#pragma once

// Settings accessors: user preferences, application data and global data live in the
// application library and are read and written by message. An accessor is a short-lived
// local object; it is on the bus for its whole life. The window bases below join
// toolkit windows to the bus.
#include <cstdint>
#include <memory>

#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "MvCore/MvDefs.h"
#include "MvCore/MvString.h"
#include "MvData/MvArray.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"

// One store, fixed by its message id. A read sends {id, all-ones, 0, key} and takes the
// library's synchronous reply "key = value"; a write sends {id, all-ones, 1, "key = value"}.
// Every accessor has the all-ones id, so a reply reaches every accessor of its store: a
// reply is taken only by an accessor that is reading and only when it names the key that
// accessor asked for.
class MV_EXPORT MvwxData : public MvCommObject {
public:
    static constexpr const char* kClassName = "MvwxData";
    static constexpr uint64_t kCommId = ~uint64_t(0);

    ~MvwxData() override;

    void* Cast(const char* className) override;
    const char* GetClassName() const override;
    void HandleMessage(const MvAppMessage& message) override;

    // The stored value; defaultValue when there is none, it is empty, or no library
    // answers.
    MvString GetString(const MvString& key, const MvString& defaultValue);
    // The default for an empty value, else MvString::ToBool.
    bool GetBool(const MvString& key, bool defaultValue);
    // The default for an empty value, else MvString::ToInt (0 for a value without digits).
    int32_t GetInt(const MvString& key, int32_t defaultValue);
    // Lost without notice while no library is bound.
    void SetString(const MvString& key, const MvString& value);
    void SetBool(const MvString& key, bool value);
    void SetInt(const MvString& key, int32_t value);
    // Tells the library that settings were changed (1012).
    void NotifyChanged();

    int32_t GetMessageId() const { return mMessageId; }

protected:
    explicit MvwxData(int32_t messageId);

private:
    MvString mReply;
    int32_t mMessageId;
    MvString mAskedKey; // the key of the read under way
    bool mReading = false;
};

// User preferences (1013).
class MV_EXPORT MvwxPrefs : public MvwxData {
public:
    MvwxPrefs();
};

// Application data (1016).
class MV_EXPORT MvwxAppData : public MvwxData {
public:
    MvwxAppData();
};

// Global data (1018).
class MV_EXPORT MvwxGlobalData : public MvwxData {
public:
    MvwxGlobalData();
};

// ---- Window bases -------------------------------------------------------------------
// Every own top-level window joins a toolkit window with a comm object: the library may
// set its title, ask for or set its geometry, raise, freeze or close it and address
// service requests to it; closing is negotiated over 1101; the geometry is kept in the
// user preferences under "GUI/" + the window's name.
class wxCloseEvent;
class wxCommandEvent;
class wxMoveEvent;
class wxSizeEvent;
class wxTreeCtrl;
class wxTreeItemId;
class wxWindow;

class MV_EXPORT MvwxCommObject : public MvCommObject {
public:
    using MvCommObject::MvCommObject;
};

// Where windows hand the service requests addressed to them (message with Target 0,
// parent window). Null, the default: `MvwxApp::HandleAppRequest` of `MvwxApp::Get`.
using MvwxAppRequestFn = void (*)(const MvAppMessage& message, wxWindow* parent);
MV_EXPORT void MvwxSetAppRequestHandler(MvwxAppRequestFn handler);
MV_EXPORT MvwxAppRequestFn MvwxGetAppRequestHandler();

class MV_EXPORT MvwxWinBase : public MvwxCommObject {
public:
    explicit MvwxWinBase(uint64_t commId) : MvwxCommObject(commId, true) { }
    ~MvwxWinBase() override;

    void HandleMessage(const MvAppMessage& message) override;

    virtual void OnFileDropped(int tag, int x, int y, const MvString& path);
    virtual int OnDragOver(int x, int y, int suggested);
    virtual void SaveGeometry();
    virtual void RestoreGeometry(const MvString& name = MvString());
    virtual void SetChildGeometry(const MvString& name, const MvString& value);
    virtual void SetUniqueName(const MvString& name);
    virtual void LocalizeControl(int controlId);
    virtual wxWindow* GetWindow() = 0;
    virtual void CloseNow(int argument = 0) = 0;
    virtual void RequestClose(wxCloseEvent& event);
    virtual void OnCommand(wxCommandEvent& event);
    virtual void OnMove(wxMoveEvent& event);
    virtual void OnSize(wxSizeEvent& event);
    virtual void ForwardToApp(const MvAppMessage& message, wxWindow* parent);
    virtual void RequestHelp(const MvString& text);

    void HandleWindowState(const MvAppMessage& message);
    bool IsTracking() const { return mTracking; }

protected:
    // 1105: the geometry answered (empty text) or applied (four numbers).
    void HandleGeometryRequest(const MvAppMessage& message);

    bool mTracking = false;
};

// "GUI/" + name, " %d %d %d %d" (x, y, width, height).
MV_EXPORT MvString MvwxGeometryKey(const MvString& windowName);
MV_EXPORT MvString MvwxFormatGeometry(int x, int y, int width, int height);
// Window styles: a resize border brings the minimise and maximise boxes.
MV_EXPORT long MvwxFrameStyle(long style);

// A top-level window on the bus, over wxFrame or wxDialog (the only two instantiations,
// made in Mvwx.cpp): its menu commands, close, move and size events reach the comm object,
// the help command asks for help with the window title, and CloseNow saves the geometry of
// a tracked window and destroys it.
template <class WxBase>
class MV_EXPORT MvwxTopLevel : public WxBase, public MvwxWinBase {
public:
    using WxBase::GetName; // the window name, not the object name
    MvwxTopLevel(uint64_t commId, wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
        const wxSize& size, long style, const wxString& name);

    using MvwxWinBase::SaveGeometry; // not the toplevel window's serializer form
    wxWindow* GetWindow() override { return this; }
    void CloseNow(int argument = 0) override;
    void OnSize(wxSizeEvent& event) override { MvwxWinBase::OnSize(event); }
    void OnCommand(wxCommandEvent& event) override { MvwxWinBase::OnCommand(event); }

protected:
    // The title, geometry (1105) and show messages; the others go to MvwxWinBase.
    void HandleTopLevelMessage(const MvAppMessage& message);

    // False: the help command is a command like any other.
    bool mMenuHelp = true;

private:
    void OnMenuEvent(wxCommandEvent& event);
    void OnCloseEvent(wxCloseEvent& event) { RequestClose(event); }
    void OnMoveEvent(wxMoveEvent& event) { OnMove(event); }
    void OnSizeEvent(wxSizeEvent& event) { OnSize(event); }
    wxDECLARE_EVENT_TABLE();
};

extern template class MvwxTopLevel<wxFrame>;
extern template class MvwxTopLevel<wxDialog>;

class MV_EXPORT MvwxFrame : public MvwxTopLevel<wxFrame> {
public:
    MvwxFrame(uint64_t commId, wxWindow* parent, wxWindowID id, const wxString& title,
        const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
        long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);

    // Also "Freeze" and "Thaw" (MvCustomCmd).
    void HandleMessage(const MvAppMessage& message) override;
};

class MV_EXPORT MvwxDialog : public MvwxTopLevel<wxDialog> {
public:
    MvwxDialog(uint64_t commId, wxWindow* parent, wxWindowID id, const wxString& title,
        const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
        long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);

    void HandleMessage(const MvAppMessage& message) override { HandleTopLevelMessage(message); }
};

// Its messages go to MvwxWinBase as they are, the help command is a command, and closing
// ends the modal loop (or hides the dialog) instead of destroying it.
class MV_EXPORT MvwxModalDialog : public MvwxTopLevel<wxDialog> {
public:
    MvwxModalDialog(uint64_t commId, wxWindow* parent, wxWindowID id, const wxString& title,
        const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
        long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);
    // Comm id 0: closes without asking the library.
    MvwxModalDialog(wxWindow* parent, wxWindowID id, const wxString& title,
        const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
        long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);

    void CloseNow(int argument = 0) override;
};

// A panel on the bus; derived panels override HandleMessage.
class MV_EXPORT MvwxBasePanel : public wxPanel, public MvCommObject {
public:
    using wxPanel::GetName;
    MvwxBasePanel(wxWindow* parent, uint64_t commId);
    ~MvwxBasePanel() override;
    // 0 into each given output; returns 0.
    virtual int GetDrawSize(int* width, int* height);
};

// The labels below the root down to item, joined with "/"; the root gives "".
MV_EXPORT MvString MvwxGetTreeItemPath(wxTreeCtrl* tree, const wxTreeItemId& item);

// ---- Choice dialog ------------------------------------------------------------------
class wxSizer;

// The program's small icon "Icon16", compiled in.
MV_EXPORT wxIcon MvwxGetIcon16();

// Items: the title, the prompt, then choices, each a radio button with id 1000 + its
// index among the choices; "AddSeparator" puts a line between choices, "AddBitmap" a
// picture place beside them. Until a button is preselected or clicked the selection is
// -1 with an empty text.
class MV_EXPORT MvwxRadioBoxDialog : public wxDialog {
public:
    static constexpr int kFirstId = MvRadioBoxFirstId;

    MvwxRadioBoxDialog(wxWindow* parent, const MvArray<MvString>& items, const wxString& title, int preselection,
        const wxSize& size = wxDefaultSize, const wxPoint& position = wxDefaultPosition);

    virtual wxSizer* CreateControls(wxWindow* parent, const MvArray<MvString>& items);
    virtual void OnRadioButton(wxCommandEvent& event);
    virtual int GetSelection() const { return mChosenIndex; }
    virtual MvString GetSelectionText() const { return mChosenText; }

private:
    int mFirstId = kFirstId;
    int mChosenIndex = -1;
    int mPreselection = 0;
    MvString mChosenText;
    wxDECLARE_EVENT_TABLE();
};

// ---- Recent-files menu --------------------------------------------------------------

class wxMenu;

// A pop-up menu of the files the library lists under a name, optionally headed by a
// "Load..." entry (id 10000) that opens a chooser. Its comm id is its own address.
class MV_EXPORT MvwxRecentFilesMenu : public MvCommObject {
public:
    static constexpr int kFirstId = MvRecentFilesFirstId;

    MvwxRecentFilesMenu();
    ~MvwxRecentFilesMenu() override;

    void HandleMessage(const MvAppMessage& message) override;
    virtual bool AcceptFile(const MvFileSpec& file);

    void SetList(const MvString& listName, const MvString& wildcard);
    wxMenu* BuildMenu(bool force);
    bool IsFileId(int menuId) const;
    bool OnMenuSelection(int menuId);
    MvFileSpec GetFileForId(int menuId);
    int GetFileCount() const { return mFiles.GetSize(); }

    int32_t Tag = -1; // the owner's

private:
    int IndexOf(int menuId) const;

    wxMenu* mMenu = nullptr;
    MvString mListName;
    MvString mWildcard = "*.*";
    MvArray<MvFileSpec> mFiles;
};

// ---- Application object -------------------------------------------------------------

class MvwxFrontEndServices;

// The application base of both front ends: the 250 ms heartbeat with its outgoing
// queue, the library's service dialogs answered with 1006, and a few text commands.
// On the bus with comm id 0.
// What an answered chooser holds: the chosen paths (one for the single-file choosers and
// the folder chooser) and the filter index. The toolkit's choosers keep the choice in the
// platform's widget, filled only by a user; tests install a reader of their own. Returns
// the reader installed before; null restores the toolkit's.
struct MvwxChooserChoice {
    wxArrayString paths;
    int filterIndex = 0;
};
using MvwxChooserReader = MvwxChooserChoice (*)(wxDialog* chooser);
MV_EXPORT MvwxChooserReader MvwxSetChooserReader(MvwxChooserReader reader);

// A report of the toolkit's sizer-flag consistency checks (an alignment that the sizer
// ignores, wxEXPAND beside alignments): the layouts keep such flags as designed.
MV_EXPORT bool MvwxIsSizerFlagsAssertion(const wxString& message);

class MV_EXPORT MvwxApp : public wxApp, public MvCommObject {
public:
    MvwxApp();
    ~MvwxApp() override;

    // The first application object constructed; one is made when there is none.
    static MvwxApp* Get();

    bool OnInit() override;
    int OnExit() override;
    void OnAssertFailure(const wxChar* file, int line, const wxChar* function, const wxChar* condition,
        const wxChar* message) override;
    // An exception out of an event handler is logged and the program goes on.
    bool OnExceptionInMainLoop() override;
    void HandleMessage(const MvAppMessage& message) override;

    virtual void OnTick(wxTimerEvent& event);
    virtual void InitLanguage();
    virtual void HandleAppRequest(const MvAppMessage& message, wxWindow* parent);
    virtual void QueueMessage(const MvAppMessage& message);

    static bool ShowMessageBox(wxWindow* parent, const MvString& text, int kind, const wxPoint& position, bool localise);
    static int32_t ShowQuestionBox(
        wxWindow* parent, const MvString& description, int kind, const wxPoint& position, bool localise);

    static int GetRequestCount();
    static int GetBusyCursorCount();
    int GetQueueSize() const { return mQueue.GetSize(); }
    wxTimer& GetTimer() { return mTimer; }

private:
    void OnTimer(wxTimerEvent& event) { OnTick(event); }

    wxTimer mTimer;
    MvArray<MvAppMessage> mQueue;
    std::unique_ptr<MvwxFrontEndServices> mServices;
    wxDECLARE_EVENT_TABLE();
};

// ---- File drop target ---------------------------------------------------------------

// Every dropped file becomes one queued message {id, target, param, path, param2}, sent
// with the next heartbeat.
class MV_EXPORT MvwxFileDropTarget : public wxFileDropTarget {
public:
    MvwxFileDropTarget(int32_t id, uint64_t target, uint64_t param, uint64_t param2) :
        mId(id), mTarget(target), mParam(param), mParam2(param2)
    {
    }
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& paths) override;

private:
    int32_t mId;
    uint64_t mTarget;
    uint64_t mParam;
    uint64_t mParam2;
};

// Makes window accept dropped files (the window owns the target; a new target replaces
// the old one). Nothing without a window.
MV_EXPORT void MvwxSetFileDropTarget(wxWindow* window, int32_t id, uint64_t target, uint64_t param, uint64_t param2);

// What an answered chooser holds, read by the installed reader (MvwxSetChooserReader).
class wxDialog;
MV_EXPORT MvwxChooserChoice MvwxReadChooser(wxDialog* chooser);

// The library's service requests (boxes, questions, choosers, notifications), which a
// window with a comm id shows with itself as parent.
MV_EXPORT bool MvwxIsServiceRequest(int32_t id);
