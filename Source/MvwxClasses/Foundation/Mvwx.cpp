/*
 * Connects the application library to wxWidgets: messages from the bus become window actions,
 * dialogs and menus, and user actions go back through SendToApp. Settings accessors write and read
 * "key = value" texts, and the window bases use them to keep geometry under the window's name.
 * Service requests with Target 0 are handled by the application object, those with a window's id
 * by that window, which forwards them with itself as parent. The boxes and choosers run modally
 * while a request counter is up, and the timer tick sends neither idle ticks nor queued messages
 * until it is back at zero. Replies to a read arrive inside SendToApp, so the asking object must
 * be on the bus before it asks.
 */
#include "MvwxClasses/Foundation/Mvwx.h"

#include <algorithm>
#include <clocale>
#include <exception>

#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxFrontEndServices.h"

namespace {
constexpr const char* kSeparator = " = ";
// Must stay the length of kSeparator: HandleMessage compares this many characters and skips as
// many to reach the value.
constexpr int kSeparatorLength = 3;
}  // namespace

// Accessors share kCommId, so a reply is offered to all that are alive at the time; the message
// id, the asked key and mReading decide which one keeps it.
MvwxData::MvwxData(int32_t messageId) : MvCommObject(kCommId, true), mMessageId(messageId) { }

MvwxData::~MvwxData()
{
    UnregisterCommObject(this);
    mReply = MvString();
}

void* MvwxData::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<void*>(this);
    return MvCommObject::Cast(className);
}

const char* MvwxData::GetClassName() const { return kClassName; }

// Runs inside the SendToApp call of GetString. Outside a read mReading is false and the message is
// dropped; if several replies match during one read, the last one stays.
void MvwxData::HandleMessage(const MvAppMessage& message)
{
    if (message.Id != mMessageId || !mReading)
        return;
    // "key = value": the value is everything behind the separator that follows the asked
    // key, so a value may itself hold " = " and a reply to another read is left alone.
    const MvString& text = message.Text;
    const int keyLength = mAskedKey.GetLength();
    // With the asked key "GUI/Main" (8 characters) the text "GUI/Main = 10 20" needs at least 11
    // characters, and the value "10 20" starts at position 11. A key that merely begins with the
    // asked one fails the separator test, as "GUI/Main2 = 5" does.
    if (keyLength > 0 && text.GetLength() >= keyLength + kSeparatorLength && text.Mid(0, keyLength) == mAskedKey
        && text.Mid(keyLength, kSeparatorLength) == kSeparator)
        mReply = text.Mid(keyLength + kSeparatorLength);
}

// Sends the read and returns what HandleMessage stored in mReply meanwhile. A stored empty value
// and a missing reply look the same here: both give defaultValue.
MvString MvwxData::GetString(const MvString& key, const MvString& defaultValue)
{
    // A read from a handler that runs inside this accessor's own read keeps the outer
    // read's state for when it returns.
    struct ReadScope {
        ReadScope(MvwxData& data, const MvString& key) :
            data(data), oldKey(data.mAskedKey), oldReading(data.mReading)
        {
            data.mAskedKey = key;
            data.mReading = true;
        }
        // Runs also when SendToApp throws, so the accessor does not stay in reading mode with a
        // stale key.
        ~ReadScope()
        {
            data.mAskedKey = oldKey;
            data.mReading = oldReading;
        }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;
        MvwxData& data;
        MvString oldKey;
        bool oldReading;
    };

    // Cleared before the request, or a key without a reply would return the value of the previous
    // read.
    mReply = MvString();
    MvString reply;
    {
        ReadScope scope(*this, key);
        // Param 0 marks a read; SetString sends the same message id with Param 1 for a write.
        SendToApp(MvAppMessage(mMessageId, kCommId, 0, key, 0));
        // Taken while the scope still stands, so the result no longer depends on the member that a
        // nested read overwrites.
        reply = mReply;
    }
    mReply = reply;
    return reply.IsEmpty() ? defaultValue : reply;
}

bool MvwxData::GetBool(const MvString& key, bool defaultValue)
{
    // Asks with an empty default so that a missing value can be told apart and defaultValue
    // returned, instead of converting an empty text.
    const MvString value = GetString(key, MvString());
    return value.IsEmpty() ? defaultValue : value.ToBool();
}

int32_t MvwxData::GetInt(const MvString& key, int32_t defaultValue)
{
    const MvString value = GetString(key, MvString());
    return value.IsEmpty() ? defaultValue : value.ToInt();
}

void MvwxData::SetString(const MvString& key, const MvString& value)
{
    // The text has the same form that HandleMessage takes apart: key, separator, value.
    SendToApp(MvAppMessage(mMessageId, kCommId, 1, key + kSeparator + value, 0));
}

void MvwxData::SetBool(const MvString& key, bool value) { SetString(key, value ? "true" : "false"); }

void MvwxData::SetInt(const MvString& key, int32_t value) { SetString(key, MvString().SetLong(value)); }

// Sends MvSavePreferences and not mMessageId, so the message is the same from whichever accessor
// it is called.
void MvwxData::NotifyChanged() { SendToApp(MvAppMessage(MvSavePreferences, kCommId, 0, MvString(), 0)); }

// The three accessors differ just in the message id, which picks the store they read and write.
MvwxPrefs::MvwxPrefs() : MvwxData(MvPrefsValue) { }

MvwxAppData::MvwxAppData() : MvwxData(MvAppDataValue) { }

MvwxGlobalData::MvwxGlobalData() : MvwxData(MvGlobalDataValue) { }

// ---- Window bases -------------------------------------------------------------------

namespace {
// Has no name in the shared id list. HandleTopLevelMessage passes it to HandleGeometryRequest,
// which reports or sets the position and size.
constexpr int32_t kGeometryRequest = 1105;
// When set, it receives the requests that windows forward; while null, MvwxApp::HandleAppRequest
// does.
MvwxAppRequestFn gAppRequestHandler = nullptr;
}  // namespace

// True for 1000 to 1004, 1007 to 1009, 1015, 1017 and 1022 to 1027. The settings message 1005 and
// the reply 1006 lie between these ranges and must stay out, since windows handle 1005 themselves.
// An id added here also needs a case in HandleAppRequest.
bool MvwxIsServiceRequest(int32_t id)
{
    return (id >= MvShowAlert - 1 && id <= MvAskOKCancel)
        || (id >= MvSelectSaveFile && id <= MvSelectLoadFiles) || id == MvSelectRadioBox
        || id == MvShowNotification || (id >= MvAskNoYes && id <= MvSelectFolder);
}

void MvwxSetAppRequestHandler(MvwxAppRequestFn handler) { gAppRequestHandler = handler; }
MvwxAppRequestFn MvwxGetAppRequestHandler() { return gAppRequestHandler; }

MvString MvwxGeometryKey(const MvString& windowName) { return MvString("GUI/") + windowName; }

// The order x, y, width, height is the one in which RestoreGeometry and SetChildGeometry read the
// numbers back.
MvString MvwxFormatGeometry(int x, int y, int width, int height)
{
    return MvString::Format(" %d %d %d %d", x, y, width, height);
}

// A resizable window also gets the minimize and maximize boxes; a fixed-size one keeps its style
// unchanged.
long MvwxFrameStyle(long style)
{
    return (style & wxRESIZE_BORDER) ? (style | wxMINIMIZE_BOX | wxMAXIMIZE_BOX) : style;
}

MvwxWinBase::~MvwxWinBase() { UnregisterCommObject(this); }

// Closing comes first and asks nobody: the question to the library is put earlier, by
// RequestClose, and this message is what really closes the window.
void MvwxWinBase::HandleMessage(const MvAppMessage& message)
{
    if (message.Id == MvQuit || message.Id == MvCloseWindow) {
        CloseNow(0);
        return;
    }
    if (MvwxIsServiceRequest(message.Id)) {
        // A request with Target 0 reaches all registered objects and is answered by
        // MvwxApp::HandleMessage. Forwarding it here too would open one more box per window.
        if (message.Target != 0)
            ForwardToApp(message, GetWindow());
        return;
    }
    HandleWindowState(message);
}

void MvwxWinBase::OnFileDropped(int /*tag*/, int /*x*/, int /*y*/, const MvString& /*path*/) { }

int MvwxWinBase::OnDragOver(int /*x*/, int /*y*/, int suggested) { return suggested; }

// The window's name is the key, so the name must be final before tracking starts; two windows with
// one name would overwrite each other's entry.
void MvwxWinBase::SaveGeometry()
{
    wxWindow* window = GetWindow();
    const wxPoint position = window->GetPosition();
    const wxSize size = window->GetSize();
    MvwxPrefs prefs;
    prefs.SetString(MvwxGeometryKey(MvwxToMvString(window->GetName())),
        MvwxFormatGeometry(position.x, position.y, size.x, size.y));
}

// Gives the window its unique name, looks up the geometry stored under it and switches tracking
// on. The order matters: the name is the lookup key, and tracking before the lookup would let
// early size events overwrite the stored value.
void MvwxWinBase::RestoreGeometry(const MvString& name)
{
    wxWindow* window = GetWindow();
    const MvString base = name.IsEmpty() ? MvwxToMvString(window->GetName()) : name;
    if (!base.IsEmpty()) {
        // The window's own name is cleared first; otherwise SetUniqueName would find this very
        // window under the name and choose "name-2".
        window->SetName(wxString());
        SetUniqueName(base);
    }
    // The accessor lives for the read alone and is off the bus again before the window is moved.
    MvString value;
    {
        MvwxPrefs prefs;
        value = prefs.GetString(MvwxGeometryKey(MvwxToMvString(window->GetName())), MvString());
    }
    // Nothing stored yet, as on the first start: the window is centred.
    if (value.IsEmpty()) {
        window->Centre(wxBOTH);
    } else {
        int numbers[4] = {0, 0, 0, 0};
        int pos = 0;
        for (int& number : numbers) {
            const MvString token = value.NextToken(pos);
            // Missing numbers count as 0, so the text "10 20" gives x 10, y 20 and a zero width
            // and height.
            number = token.IsEmpty() ? 0 : token.ToInt();
        }
        int x = numbers[0], y = numbers[1], width = numbers[2], height = numbers[3];
        MvMonitorMgr* monitors = GetMonitorMgr();
        // With a single monitor the window is pulled back onto it; with several, the stored values
        // are used as they are.
        if (monitors && monitors->GetCount() == 1) {
            const MvRect rect = monitors->GetMonitorRect(0);
            const int monitorWidth = rect.right - rect.left;
            const int monitorHeight = rect.bottom - rect.top;
            width = std::min(width, monitorWidth);
            height = std::min(height, monitorHeight);
            // The size is cut before the shift. On a width of 1920, x 1800 with width 400 reaches
            // 280 too far and x becomes 1520; x 100 with width 2000 becomes width 1920 and x 0.
            x -= std::max(0, x + width - monitorWidth);
            y -= std::max(0, y + height - monitorHeight);
        }
        MvwxSetWindowGeometry(window, x, y, width, height);
    }
    // From here on OnMove, OnSize and CloseNow save the geometry.
    mTracking = true;
}

// A settings message with Target 0 reaches all windows, so each compares the name and ignores
// values meant for another. Unlike RestoreGeometry it does not fit the values to the monitor.
void MvwxWinBase::SetChildGeometry(const MvString& name, const MvString& value)
{
    wxWindow* window = GetWindow();
    if (name != MvwxToMvString(window->GetName()))
        return;
    int numbers[4] = {0, 0, 0, 0};
    int pos = 0;
    for (int& number : numbers) {
        const MvString token = value.NextToken(pos);
        number = token.IsEmpty() ? 0 : token.ToInt();
    }
    MvwxSetWindowGeometry(window, numbers[0], numbers[1], numbers[2], numbers[3]);
}

// Tries "View", then "View-2" up to "View-998", and takes the first name that no window carries.
// If all are in use, "View-999" is set without a check.
void MvwxWinBase::SetUniqueName(const MvString& name)
{
    MvString chosen;
    for (int n = 1; n < 999; ++n) {
        const MvString candidate = n == 1 ? name : MvString::Format("%s-%d", name.c_str(), n);
        if (!wxWindow::FindWindowByName(MvwxToWxString(candidate))) {
            chosen = candidate;
            break;
        }
    }
    if (chosen.IsEmpty())
        chosen = MvString::Format("%s-%d", name.c_str(), 999);
    GetWindow()->SetName(MvwxToWxString(chosen));
}

void MvwxWinBase::LocalizeControl(int controlId)
{
    MvwxControlAccessor control(GetWindow(), controlId);
    const MvString text = control.GetValue();
    // A control without text is left as it is.
    if (!text.IsEmpty())
        control.SetText(text, text);
}

// With a CommId the window just tells the library and stays open; it closes when a MvCloseWindow
// or MvQuit message comes back to HandleMessage. With CommId 0 the library has no id to address it
// by, so it closes at once.
void MvwxWinBase::RequestClose(wxCloseEvent& /*event*/)
{
    if (CommId == 0) {
        CloseNow(0);
        return;
    }
    SendToApp(MvAppMessage(MvCloseWindow, CommId, 0, MvString(), 0));
}

void MvwxWinBase::OnCommand(wxCommandEvent& event)
{
    // A menu entry with the number of the close message takes the same way as the close button,
    // including the question to the library.
    if (event.GetId() == MvCloseWindow) {
        wxCloseEvent close;
        RequestClose(close);
        return;
    }
    // The event table catches all menu ids, so a command not handled here must be skipped to reach
    // other handlers.
    event.Skip();
}

void MvwxWinBase::OnMove(wxMoveEvent& event)
{
    event.Skip();
    // Events before RestoreGeometry has run come from building the window and must not replace the
    // stored geometry.
    if (mTracking)
        SaveGeometry();
}

void MvwxWinBase::OnSize(wxSizeEvent& event)
{
    if (mTracking)
        SaveGeometry();
    event.Skip();
}

// Hands the request on with this window as parent of the box. The reply address is in Param and
// stays untouched; Target, which named this window, becomes 0 as in a request to the application
// object.
void MvwxWinBase::ForwardToApp(const MvAppMessage& message, wxWindow* parent)
{
    MvAppMessage copy = message;
    copy.Target = 0;
    if (gAppRequestHandler)
        gAppRequestHandler(copy, parent);
    else
        MvwxApp::Get()->HandleAppRequest(copy, parent);
}

void MvwxWinBase::RequestHelp(const MvString& text)
{
    SendToApp(MvAppMessage(MvHelp, 0, 0, text, 0));
}

// The first word is the window name and the rest its geometry: "Main 10 20 300 200" gives the name
// "Main" and the value "10 20 300 200". Ids other than MvGUISettings are ignored.
void MvwxWinBase::HandleWindowState(const MvAppMessage& message)
{
    if (message.Id != MvGUISettings)
        return;
    const MvString& text = message.Text;
    int pos = 0;
    const MvString name = text.NextToken(pos, false, "\t ");
    const MvString value = pos < text.GetLength() ? text.Mid(pos) : MvString();
    SetChildGeometry(name, value);
}

// An empty text asks for the geometry, any other text sets it.
void MvwxWinBase::HandleGeometryRequest(const MvAppMessage& message)
{
    wxWindow* window = GetWindow();
    if (message.Text.IsEmpty()) {
        const wxPoint position = window->GetPosition();
        const wxSize size = window->GetSize();
        // Param's low 32 bits are the address for the answer, widened with their sign: 0xFFFFFFFF
        // becomes -1 and so 64 set bits.
        const uint64_t target = static_cast<uint64_t>(static_cast<int64_t>(message.GetParamInt()));
        SendToApp(MvAppMessage(MvCustomCmd, target, 0,
            MvString::Format("%d %d %d %d", position.x, position.y, size.x, size.y), 0));
        return;
    }
    int x = 0, y = 0, width = 0, height = 0;
    // All four numbers must be readable; with fewer, the window is left unchanged.
    if (ScanFormatted(message.Text.c_str(), "%d%d%d%d", &x, &y, &width, &height) == 4)
        window->SetSize(x, y, width, height, wxSIZE_AUTO);
}

wxBEGIN_EVENT_TABLE_TEMPLATE1(MvwxTopLevel, WxBase, WxBase)
    EVT_MENU(wxID_ANY, MvwxTopLevel<WxBase>::OnMenuEvent)
    EVT_CLOSE(MvwxTopLevel<WxBase>::OnCloseEvent)
    EVT_MOVE(MvwxTopLevel<WxBase>::OnMoveEvent)
    EVT_SIZE(MvwxTopLevel<WxBase>::OnSizeEvent)
wxEND_EVENT_TABLE()

template <class WxBase>
MvwxTopLevel<WxBase>::MvwxTopLevel(uint64_t commId, wxWindow* parent, wxWindowID id, const wxString& title,
    const wxPoint& position, const wxSize& size, long style, const wxString& name) :
    WxBase(parent, id, title, position, size, MvwxFrameStyle(style), name), MvwxWinBase(commId)
{
    // Makes F1 arrive in OnMenuEvent as the command MvHelpId.
    MvwxSetHelpAccelerator(this);
}

template <class WxBase>
void MvwxTopLevel<WxBase>::OnMenuEvent(wxCommandEvent& event)
{
    // The window title is the text of the help request. With mMenuHelp off, as in modal dialogs,
    // the command goes to OnCommand, which skips it.
    if (mMenuHelp && event.GetId() == MvHelpId)
        RequestHelp(MvwxToMvString(this->GetTitle()));
    else
        OnCommand(event);
}

// Takes the messages that a top-level window alone can carry out and leaves the rest to
// MvwxWinBase.
template <class WxBase>
void MvwxTopLevel<WxBase>::HandleTopLevelMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvWindowTitle:
        this->SetTitle(MvwxToWxString(message.Text));
        break;
    case kGeometryRequest:
        HandleGeometryRequest(message);
        break;
    case MvShowWindow:
        // Brings the window to the front; it does not show a hidden one.
        this->Raise();
        break;
    default:
        // The call names the base class on purpose: the virtual HandleMessage of MvwxFrame leads
        // back into this method and would recurse without end.
        MvwxWinBase::HandleMessage(message);
    }
}

// The geometry is saved while the window still has it. Destroy lets the toolkit delete a top-level
// window later from its event loop, so the message handler that led here can still return through
// the object.
template <class WxBase>
void MvwxTopLevel<WxBase>::CloseNow(int /*argument*/)
{
    if (mTracking)
        SaveGeometry();
    this->Destroy();
}

// The bodies of these member templates stand in this file, so another toolkit base class needs its
// own instantiation line here.
template class MvwxTopLevel<wxFrame>;
template class MvwxTopLevel<wxDialog>;

MvwxFrame::MvwxFrame(uint64_t commId, wxWindow* parent, wxWindowID id, const wxString& title,
    const wxPoint& position, const wxSize& size, long style, const wxString& name) :
    MvwxTopLevel(commId, parent, id, title, position, size, style, name)
{
}

// MvCustomCmd is used up here, with other texts than the two ignored; all other ids go on to
// HandleTopLevelMessage.
void MvwxFrame::HandleMessage(const MvAppMessage& message)
{
    if (message.Id != MvCustomCmd) {
        HandleTopLevelMessage(message);
    } else if (message.Text == "Freeze") {
        // The toolkit counts nested Freeze calls. With the two checks, repeated "Freeze" messages
        // freeze once and a single "Thaw" is enough to release the window.
        if (!IsFrozen())
            Freeze();
    } else if (message.Text == "Thaw") {
        if (IsFrozen())
            Thaw();
    }
}

MvwxDialog::MvwxDialog(uint64_t commId, wxWindow* parent, wxWindowID id, const wxString& title,
    const wxPoint& position, const wxSize& size, long style, const wxString& name) :
    MvwxTopLevel(commId, parent, id, title, position, size, style, name)
{
}

MvwxModalDialog::MvwxModalDialog(uint64_t commId, wxWindow* parent, wxWindowID id, const wxString& title,
    const wxPoint& position, const wxSize& size, long style, const wxString& name) :
    MvwxTopLevel(commId, parent, id, title, position, size, style, name)
{
    // F1 in a modal dialog sends no help request; OnMenuEvent passes the command on instead.
    mMenuHelp = false;
}

// Without an id of its own such a dialog closes in RequestClose at once, without asking the
// library.
MvwxModalDialog::MvwxModalDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
    const wxSize& size, long style, const wxString& name) :
    MvwxModalDialog(0, parent, id, title, position, size, style, name)
{
}

// Ends or hides the dialog but does not destroy it: the code that called ShowModal still reads the
// return code and the controls, and destroys the dialog itself.
void MvwxModalDialog::CloseNow(int /*argument*/)
{
    if (mTracking)
        SaveGeometry();
    // A code that a button has already set is kept; 0 means none was set and becomes wxID_CLOSE.
    const int code = GetReturnCode() != 0 ? GetReturnCode() : wxID_CLOSE;
    // EndModal is allowed only for a dialog running in ShowModal; otherwise the code is stored and
    // the dialog hidden.
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

MvwxBasePanel::MvwxBasePanel(wxWindow* parent, uint64_t commId) :
    wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
    MvCommObject(commId, true)
{
}

MvwxBasePanel::~MvwxBasePanel() { UnregisterCommObject(this); }

// The base panel reports zero sizes; either pointer may be null.
int MvwxBasePanel::GetDrawSize(int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    return 0;
}

// Climbs from the item to the root and puts each label in front, so B below A below the root gives
// "A/B". The root's own label is left out, and the root itself, a null tree or an invalid item
// gives an empty path.
MvString MvwxGetTreeItemPath(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    if (!tree || !item.IsOk())
        return MvString();
    const wxTreeItemId root = tree->GetRootItem();
    MvString path;
    bool first = true;
    for (wxTreeItemId at = item; at.IsOk() && at != root; at = tree->GetItemParent(at)) {
        const MvString label = MvwxToMvString(tree->GetItemText(at));
        path = first ? label : label + MvString("/") + path;
        first = false;
    }
    return path;
}

// ---- Choice dialog ------------------------------------------------------------------

namespace {
// A colour wheel quarter on white.
const char* const kIcon16[] = {
    "16 16 4 1", "  c None", ". c #D02020", "+ c #20A040", "@ c #2040D0",
    "                ", "     ......     ", "   ..........   ", "  ............  ",
    " .......+++++++ ", " ......++++++++ ", "......+++++++++ ", "......++++++++++",
    "@@@@@@++++++++++", "@@@@@@@+++++++++", " @@@@@@@+++++++ ", " @@@@@@@@++++++ ",
    "  @@@@@@@@@+++  ", "   @@@@@@@@@@   ", "     @@@@@@     ", "                ",
};

// The text is both the key and the default for the lookup.
MvString Translated(const MvString& text) { return MvLanguage::Get()->GetString(text, text, true); }
}  // namespace

wxIcon MvwxGetIcon16()
{
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(kIcon16));
    return icon;
}

wxBEGIN_EVENT_TABLE(MvwxRadioBoxDialog, wxDialog)
    EVT_RADIOBUTTON(wxID_ANY, MvwxRadioBoxDialog::OnRadioButton)
wxEND_EVENT_TABLE()

MvwxRadioBoxDialog::MvwxRadioBoxDialog(wxWindow* parent, const MvArray<MvString>& items, const wxString& title,
    int preselection, const wxSize& size, const wxPoint& position) :
    wxDialog(parent, wxID_ANY, title, position, size, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog"),
    mPreselection(preselection < 0 || preselection >= items.GetSize() ? 0 : preselection)
{
    CreateControls(this, items);
    SetIcon(MvwxGetIcon16());
}

// The first item is the window title and the second the prompt. "AddSeparator" and "AddBitmap" add
// a line and a picture, and any other item becomes a radio button. Title, prompt, "Red",
// "AddSeparator", "Blue" give Red index 0 and Blue index 1, because choice counts buttons alone.
// An empty list creates no controls and returns null.
wxSizer* MvwxRadioBoxDialog::CreateControls(wxWindow* parent, const MvArray<MvString>& items)
{
    if (items.GetSize() == 0)
        return nullptr;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxStdDialogButtonSizer* buttons = CreateStdDialogButtonSizer(wxOK | wxCANCEL);
    auto* prompt = new wxStaticText(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    wxStaticBitmap* picture = nullptr;
    int choice = 0;
    for (int i = 0; i < items.GetSize(); ++i) {
        const MvString& item = items[i];
        if (i == 0) {
            SetTitle(MvwxToWxString(item));
        } else if (i == 1) {
            prompt->SetLabel(MvwxToWxString(item));
        } else if (item == "AddSeparator") {
            auto* line = new wxStaticLine(parent, wxID_ANY, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL, "staticLine");
            column->Add(line, 1, wxEXPAND | wxALL, 5);
        } else if (item == "AddBitmap") {
            // One picture at most is kept. The earlier one is not in a sizer yet, as the picture
            // is added to the row after the loop.
            if (picture)
                picture->Destroy();
            picture = new wxStaticBitmap(parent, wxID_ANY, wxBitmap());
        } else {
            auto* radio = new wxRadioButton(parent, mFirstId + choice, MvwxToWxString(item), wxDefaultPosition,
                wxDefaultSize, 0, wxDefaultValidator, "radioButton");
            column->Add(radio, 0, wxEXPAND | wxALL, 5);
            // Setting the button from code sends no event, so the choice is recorded here;
            // otherwise OK without a click would report nothing chosen.
            if (choice == mPreselection) {
                radio->SetValue(true);
                mChosenIndex = choice;
                mChosenText = MvwxToMvString(radio->GetLabel());
            }
            ++choice;
        }
    }
    if (picture)
        row->Add(picture, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(column, 1, wxEXPAND | wxALL, 5);
    box->Add(prompt, 0, wxEXPAND | wxALL, 5);
    box->Add(row, 1, wxEXPAND, 0);
    top->Add(box, 1, wxEXPAND | wxALL, 5);
    if (buttons) {
        top->Add(buttons, 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
        // The button sizer also holds spacers, which have no window and are passed over.
        for (wxSizerItem* entry : buttons->GetChildren())
            if (wxWindow* button = entry->GetWindow())
                button->SetLabel(MvwxToWxString(Translated(MvwxToMvString(button->GetLabel()))));
    }
    SetSizer(top);
    // Fits the dialog to its contents and makes that its smallest size.
    top->SetSizeHints(parent);
    return top;
}

void MvwxRadioBoxDialog::OnRadioButton(wxCommandEvent& event)
{
    // Button ids run on from mFirstId without gaps, so the difference is the index that
    // CreateControls counted.
    mChosenIndex = event.GetId() - mFirstId;
    mChosenText = MvwxControlAccessor(this, event.GetId()).GetValue();
}

// ---- Chooser answers ----------------------------------------------------------------

namespace {
// The dialog's class decides what is read: files with the filter index, or one folder. Another
// kind of dialog gives an empty choice.
MvwxChooserChoice ReadChooser(wxDialog* chooser)
{
    MvwxChooserChoice choice;
    if (auto* files = dynamic_cast<wxFileDialog*>(chooser)) {
        // A chooser for several files must be read with GetPaths; GetPath is meant for single
        // selection.
        if (files->HasFlag(wxFD_MULTIPLE))
            files->GetPaths(choice.paths);
        else
            choice.paths.Add(files->GetPath());
        choice.filterIndex = files->GetFilterIndex();
    } else if (auto* folders = dynamic_cast<wxDirDialog*>(chooser)) {
        choice.paths.Add(folders->GetPath());
    }
    return choice;
}

MvwxChooserReader gChooserReader = ReadChooser;
}  // namespace

// Returns the reader in force so that the caller can put it back. Null restores ReadChooser, so
// gChooserReader is never null and is called without a check.
MvwxChooserReader MvwxSetChooserReader(MvwxChooserReader reader)
{
    const MvwxChooserReader old = gChooserReader;
    gChooserReader = reader ? reader : ReadChooser;
    return old;
}

// ---- Recent-files menu --------------------------------------------------------------

namespace {
// This number travels both ways: BuildMenu sends it to ask for the list, and HandleMessage
// receives it once per file.
constexpr int32_t kRecentList = 4391;
constexpr int32_t kRecentDead = 4392;
constexpr int32_t kRecentLoaded = 4393;
}  // namespace

// The base is built unregistered because the id is the object's own address; it is set before the
// object joins the bus, so that list replies find the menu that asked.
MvwxRecentFilesMenu::MvwxRecentFilesMenu() : MvCommObject(0, false)
{
    CommId = reinterpret_cast<uint64_t>(this);
    RegisterCommObject(this);
}

MvwxRecentFilesMenu::~MvwxRecentFilesMenu()
{
    UnregisterCommObject(this);
    // The menu belongs to this object. A pointer returned by BuildMenu ends here, or earlier when
    // SetList or a rebuild deletes the menu.
    delete mMenu;
}

void MvwxRecentFilesMenu::HandleMessage(const MvAppMessage& message)
{
    if (message.Id != kRecentList)
        return;
    // Files are kept in the order of arrival, which becomes the order of the menu entries. An
    // override of AcceptFile can leave some out.
    const MvFileSpec file(message.Text);
    if (AcceptFile(file))
        mFiles.Append(file);
}

bool MvwxRecentFilesMenu::AcceptFile(const MvFileSpec& /*file*/) { return true; }

void MvwxRecentFilesMenu::SetList(const MvString& listName, const MvString& wildcard)
{
    if (listName != mListName) {
        delete mMenu;
        // Null makes the next BuildMenu create a new menu.
        mMenu = nullptr;
        mListName = listName;
    }
    mWildcard = wildcard;
}

// Returns the existing menu unless force is set. Otherwise it fetches the file list if needed and
// builds the menu from it.
wxMenu* MvwxRecentFilesMenu::BuildMenu(bool force)
{
    if (!force && mMenu)
        return mMenu;
    if (force || mFiles.GetSize() == 0) {
        mFiles.RemoveAll();
        // Param carries this object's id as the return address. The replies come through
        // HandleMessage before SendToApp returns, so mFiles is filled when the entries are added
        // below.
        SendToApp(MvAppMessage(kRecentList, 0, CommId, mListName, 0));
    }
    delete mMenu;
    mMenu = new wxMenu;
    int id = kFirstId;
    // With a wildcard, "Load..." takes kFirstId and the files start at kFirstId + 1; without one
    // they start at kFirstId. The separator uses up no id. IndexOf relies on the same layout.
    if (!mWildcard.IsEmpty()) {
        mMenu->Append(id++, MvwxToWxString(MvLanguage::Get()->GetString("LoadButton", "Load...")));
        mMenu->AppendSeparator();
    }
    for (int i = 0; i < mFiles.GetSize(); ++i)
        mMenu->Append(id++, MvwxToWxString(mFiles[i].GetFileName()));
    return mMenu;
}

bool MvwxRecentFilesMenu::IsFileId(int menuId) const
{
    // With "Load..." and three files the ids run from kFirstId to kFirstId + 3, hence the
    // inclusive upper end.
    return menuId >= kFirstId && menuId <= kFirstId + mFiles.GetSize();
}

// The "Load..." entry gives -1, and an id beyond the list an index past its end, so callers check
// the range.
int MvwxRecentFilesMenu::IndexOf(int menuId) const
{
    return mWildcard.IsEmpty() ? menuId - kFirstId : menuId - (kFirstId + 1);
}

// True means that the caller can go on to GetFileForId. False means that the id names no entry or
// that its file no longer exists; in the latter case the user is asked whether to delete the
// entry.
bool MvwxRecentFilesMenu::OnMenuSelection(int menuId)
{
    if (!mWildcard.IsEmpty() && menuId == kFirstId)
        return true;
    const int index = IndexOf(menuId);
    if (index < 0 || index >= mFiles.GetSize())
        return false;
    if (FileExists(mFiles[index]))
        return true;
    MvLanguage* strings = MvLanguage::Get();
    const int answer = MvwxMessageBox(nullptr,
        strings->GetString("RecentFilesInvalidEntryText", "Invalid file entry found. Should it be deleted?"),
        strings->GetString("RecentFilesDialogTitle", "Recent Files"), wxYES_NO);
    // The answer is compared with both forms the toolkit has for Yes, the dialog id and the style
    // flag. A Yes reports the entry to the library; mFiles is not changed here.
    if (answer == wxID_YES || answer == wxYES)
        SendToApp(MvAppMessage(kRecentDead, 0, static_cast<uint64_t>(index), mFiles[index].GetPath(), 0));
    return false;
}

// For "Load..." it opens a file chooser, reports the chosen path to the library and returns it;
// cancelling gives an empty file. For other ids it returns the listed file, or an empty one
// outside the list.
MvFileSpec MvwxRecentFilesMenu::GetFileForId(int menuId)
{
    if (!mWildcard.IsEmpty() && menuId == kFirstId) {
        // The wildcard is stored with "*.", and the filter is built from bare extensions: "*.txt"
        // becomes "txt".
        const MvString extensions = mWildcard.Replace("*.", "");
        const wxString filter = MvwxToWxString(MvFileSpec::WildcardForExtensions(extensions));
        const MvString message = MvLanguage::Get()->GetString("Select a file", "Select a file");
        auto* chooser = new MvwxFileDialog(nullptr, MvwxToWxString(message), wxString(), wxString(), filter,
            wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
        MvFileSpec chosen;
        if (chooser->ShowModal() == wxID_OK) {
            const MvwxChooserChoice choice = gChooserReader(chooser);
            chosen = MvwxToFileSpec(choice.paths.empty() ? wxString() : choice.paths[0]);
            SendToApp(MvAppMessage(kRecentLoaded, 0, 0, chosen.GetPath(), 0));
        }
        // The choice is read before this point, since it comes from the dialog itself.
        chooser->Destroy();
        return chosen;
    }
    const int index = IndexOf(menuId);
    return index >= 0 && index < mFiles.GetSize() ? mFiles[index] : MvFileSpec();
}

// ---- Application object -------------------------------------------------------------

namespace {
// The first application object constructed; later ones leave it alone.
MvwxApp* gApp = nullptr;
// How many boxes and requests are open, nested ones included. OnTick stays idle while it is above
// 0.
int gRequestCount = 0;
int gBusyCount = 0;
bool gAppYielding = false;

// The counter up for a scope, down again also when the scope is left by an exception.
struct RequestScope {
    RequestScope() { ++gRequestCount; }
    ~RequestScope() { --gRequestCount; }
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;
};

// Removes the stay-on-top style of the parent's top-level window for the scope.
class StayOnTopScope {
public:
    // Climbs to the outermost parent, since the flag matters on the top-level window, which could
    // otherwise cover the dialog. mTop is set just when the flag was there, so the destructor
    // gives it back to no other window. That window must outlive the scope.
    explicit StayOnTopScope(wxWindow* parent)
    {
        wxWindow* top = parent;
        while (top && top->GetParent())
            top = top->GetParent();
        if (top && top->HasFlag(wxSTAY_ON_TOP)) {
            mTop = top;
            top->SetWindowStyleFlag(top->GetWindowStyleFlag() & ~wxSTAY_ON_TOP);
            top->Refresh();
        }
    }
    ~StayOnTopScope()
    {
        if (mTop) {
            mTop->SetWindowStyleFlag(mTop->GetWindowStyleFlag() | wxSTAY_ON_TOP);
            mTop->Refresh();
        }
    }
    StayOnTopScope(const StayOnTopScope&) = delete;
    StayOnTopScope& operator=(const StayOnTopScope&) = delete;

private:
    wxWindow* mTop = nullptr;
};

// A yield that leaves user input queued, so no click or close runs inside a library call.
void YieldWithoutInput()
{
    // A yield must not start inside another one, whether begun here or elsewhere in the front end.
    if (gAppYielding || MvwxIsYielding())
        return;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop)
        return;
    gAppYielding = true;
    try {
        loop->YieldFor(wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
    } catch (...) {
        // Without the reset an exception would leave the flag set, and OnTick would never reach
        // the library again.
        gAppYielding = false;
        throw;
    }
    gAppYielding = false;
}

wxString Caption(const char* word) { return MvwxToWxString(Translated(word)); }
}  // namespace

wxBEGIN_EVENT_TABLE(MvwxApp, wxApp)
    EVT_TIMER(wxID_ANY, MvwxApp::OnTimer)
wxEND_EVENT_TABLE()

MvwxApp::MvwxApp() : MvCommObject(0, true), mServices(std::make_unique<MvwxFrontEndServices>())
{
    // Level 0 is the toolkit's fatal level, so its lesser errors and warnings are not logged.
    wxLog::SetLogLevel(0);
    // A later application object replaces neither the instance nor its services.
    if (!gApp) {
        gApp = this;
        SetFrontEndServices(mServices.get());
    }
}

MvwxApp::~MvwxApp()
{
    if (gApp == this)
        gApp = nullptr;
    // The services are removed only if they are this object's own; they die with mServices, and
    // the global pointer must not outlast them.
    if (GetFrontEndServices() == mServices.get())
        SetFrontEndServices(nullptr);
    mTimer.Stop();
    UnregisterCommObject(this);
}

MvwxApp* MvwxApp::Get()
{
    // The result of new is not stored here because the constructor puts the object into gApp
    // itself.
    if (!gApp)
        new MvwxApp();
    return gApp;
}

bool MvwxApp::OnInit()
{
    // The toolkit takes the number format from the environment; texts keep a point.
    std::setlocale(LC_NUMERIC, "C");
    mTimer.SetOwner(this, wxID_ANY);
    // Fires OnTick four times a second for as long as the application runs.
    mTimer.Start(250, wxTIMER_CONTINUOUS);
    // The toolkit's own OnInit is not called, so its parsing of the command line does not run.
    return true;
}

int MvwxApp::OnExit()
{
    mTimer.Stop();
    return wxApp::OnExit();
}

bool MvwxIsSizerFlagsAssertion(const wxString& message)
{
    // wxWidgets 3.2 ends every report of these checks with the way to switch them off.
    return message.Contains("WXSUPPRESS_SIZER_FLAGS_CHECK");
}

void MvwxApp::OnAssertFailure(
    const wxChar* file, int line, const wxChar* function, const wxChar* condition, const wxChar* message)
{
    static const wxString dropped[] = {"Vertical alignment flags are ignored in vertical sizers",
        "Horizontal alignment flags are ignored in horizontal sizers",
        "Vertical alignment flags are ignored with wxEXPAND", "Horizontal alignment flags are ignored with wxEXPAND"};
    // The message may be null; it then counts as empty, matches none of the texts and goes on to
    // the toolkit.
    const wxString text = message ? wxString(message) : wxString();
    for (const wxString& d : dropped)
        if (text == d)
            return;
    if (MvwxIsSizerFlagsAssertion(text))
        return;
    wxApp::OnAssertFailure(file, line, function, condition, message);
}

// Must be called while an exception is being handled, because it rethrows that one to learn its
// type. The two caught types are logged, and true keeps the main loop running; any other type
// leaves through the rethrow.
bool MvwxApp::OnExceptionInMainLoop()
{
    try {
        throw;
    } catch (const MvError& error) {
        LogPrintf(0, "Exception in an event handler: %s", error.GetMessage() ? error.GetMessage() : "MvError");
    } catch (const std::exception& error) {
        LogPrintf(0, "Exception in an event handler: %s", error.what());
    }
    return true;
}

void MvwxApp::OnTick(wxTimerEvent& /*event*/)
{
    // Timer events also arrive while a modal box or a yield runs its own loop. The library may
    // then still be inside the call that opened it and must not be entered again.
    if (MvwxIsYielding() || gAppYielding || gRequestCount > 0)
        return;
    // A tick sends either one idle message or the queued messages, not both.
    if (mQueue.GetSize() == 0) {
        SendToApp(MvAppMessage(MvIdleTick, 0, 0, MvString(), 0));
        return;
    }
    // The queue is copied and emptied first, because sending can queue new messages. These wait
    // for the next tick instead of growing the array during the loop.
    MvArray<MvAppMessage> taken = mQueue;
    mQueue.RemoveAll();
    for (int i = 0; i < taken.GetSize(); ++i)
        SendToApp(taken[i]);
}

void MvwxApp::InitLanguage() { MvLanguage::Get()->SetTextMode(1); }

// The message is sent by a later OnTick, outside the caller's event handler.
void MvwxApp::QueueMessage(const MvAppMessage& message) { mQueue.Append(message); }

int MvwxApp::GetRequestCount() { return gRequestCount; }
int MvwxApp::GetBusyCursorCount() { return gBusyCount; }

void MvwxApp::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvIdleTick:
        // Lets the window repaint and other events through during long work of the library, while
        // clicks and keys wait.
        YieldWithoutInput();
        return;
    case MvQuit:
        // Ends the main loop only when it is the innermost one; while a modal dialog runs its own
        // loop, the message does nothing here.
        if (GetMainLoop() && wxEventLoopBase::GetActive() == GetMainLoop())
            ExitMainLoop();
        return;
    case MvTranslate:
        SendToApp(MvAppMessage(MvTranslate, CommId, 0, Translated(message.Text), 0));
        return;
    case MvCustomCmd:
        if (message.Text == "BeginBusyCursor") {
            // Begin and End may nest: the cursor changes at the first Begin and goes back at the
            // last End. A surplus End is ignored and does not push the count below 0.
            if (++gBusyCount == 1)
                wxBeginBusyCursor();
        } else if (message.Text == "EndBusyCursor") {
            if (gBusyCount > 0 && --gBusyCount == 0)
                wxEndBusyCursor();
        } else if (message.Text == "SendIdle") {
            // Runs the tick later from the event loop, after the present message has been
            // delivered, so the library is not called back from within its own broadcast.
            CallAfter([this] {
                wxTimerEvent tick(mTimer);
                OnTick(tick);
            });
        }
        return;
    default:
        // Requests with another Target belong to the window with that id, which forwards them with
        // itself as parent.
        if (MvwxIsServiceRequest(message.Id) && message.Target == 0)
            HandleAppRequest(message, nullptr);
    }
}

// Returns true only for a Yes to one of the two questions; information, alert, error and an
// unknown kind give false.
bool MvwxApp::ShowMessageBox(wxWindow* parent, const MvString& textIn, int kind, const wxPoint& position, bool localise)
{
    RequestScope scope;
    const MvString text = localise ? Translated(textIn) : textIn;
    long style = 0;
    wxString caption;
    switch (kind) {
    case MvShowAlert - 1: style = wxOK | wxICON_INFORMATION; caption = Caption("Information"); break;
    case MvShowAlert: style = wxOK | wxICON_WARNING; caption = Caption("Alert"); break;
    case MvShowError: style = wxOK | wxICON_ERROR; caption = Caption("Error"); break;
    case MvAskYesNo: style = wxYES_NO | wxICON_QUESTION; caption = Caption("Question"); break;
    case MvAskNoYes: style = wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION; caption = Caption("Question"); break;
    default: return false;
    }
    // An empty information, alert or error text shows no box. A question is asked even without
    // text, because its sender waits for an answer.
    if (kind <= MvShowError && text.IsEmpty())
        return false;
    const int answer = MvwxMessageBox(parent, text, MvwxToMvString(caption), style, position);
    return (kind == MvAskYesNo || kind == MvAskNoYes) && (answer == wxID_YES || answer == wxYES);
}

// The text holds message, caption and button labels, separated by tabs. The two-way kinds return 1
// for OK or Yes and -1 for Cancel or No; the three-way kinds return 1 for Yes, 0 for No and -1 for
// anything else.
int32_t MvwxApp::ShowQuestionBox(
    wxWindow* parent, const MvString& descriptionIn, int kind, const wxPoint& position, bool localise)
{
    RequestScope scope;
    const bool twoWay = kind == MvAskOKCancel || kind == MvAskOKCancelAlert;
    // An unknown kind opens no box and counts as Cancel.
    if (!twoWay && (kind < MvAskYesNoCancel || kind > MvAskYesNoCancelCancel))
        return -1;
    // The whole text is looked up before it is split, so a translation is keyed by the text with
    // its tabs.
    const MvString description = localise ? Translated(descriptionIn) : descriptionIn;
    // Every tab separates; empty fields are kept.
    MvArray<MvString> fields;
    description.Split(fields, '\t', kMvSplitTrailingEmpty);
    const MvString message = fields.GetSize() > 0 ? fields[0] : MvString();
    MvString caption = fields.GetSize() > 1 ? fields[1] : MvString();
    const MvString labels = fields.GetSize() > 2 ? fields[2] : MvString();
    // In "Replace?\t\tReplace" the middle field is empty, so the caption is the translated
    // "Question", or "Alert" for the warning kind.
    if (caption.IsEmpty())
        caption = Translated(kind == MvAskOKCancelAlert ? "Alert" : "Question");
    long style = kind == MvAskOKCancelAlert ? wxICON_WARNING : wxICON_QUESTION;
    // Own labels turn OK and Cancel into a Yes/No pair, which is why the result below treats Yes
    // like OK and No like Cancel. In both forms the refusing button is the default.
    if (twoWay)
        style |= labels.IsEmpty() ? (wxOK | wxCANCEL | wxCANCEL_DEFAULT) : (wxYES_NO | wxNO_DEFAULT);
    else
        style |= wxYES_NO | wxCANCEL
            | (kind == MvAskYesNoCancelNo            ? wxNO_DEFAULT
                    : kind == MvAskYesNoCancelCancel ? wxCANCEL_DEFAULT
                                                     : 0);
    const int answer = MvwxMessageBox(parent, message, caption, style, position, labels);
    const bool yes = answer == wxID_YES || answer == wxYES;
    const bool ok = answer == wxID_OK || answer == wxOK;
    const bool no = answer == wxID_NO || answer == wxNO;
    const bool cancel = answer == wxID_CANCEL || answer == wxCANCEL;
    if (twoWay)
        return (ok || yes) ? 1 : (cancel || no) ? -1 : 0;
    return yes ? 1 : no ? 0 : -1;
}

// Shows the box or chooser for one service request and returns when the user has closed it.
// Questions and choosers are answered with MvReply; information, alert and error boxes send no
// reply.
void MvwxApp::HandleAppRequest(const MvAppMessage& message, wxWindow* parent)
{
    RequestScope scope;
    StayOnTopScope stayOnTop(parent);
    int kind = message.Id;
    if (kind == MvShowNotification) {
        const int param = message.GetParamInt();
        // A notification names its box in Param, 1000 to 1002. Any other value becomes -1, which
        // matches no case, so nothing is shown.
        kind = param >= MvShowAlert - 1 && param <= MvShowError ? param : -1;
    }
    // For questions and choosers Param is the sender's id. Its low 32 bits are widened with their
    // sign, as the library reads that id as a signed 32-bit number.
    const uint64_t target = static_cast<uint64_t>(static_cast<int64_t>(message.GetParamInt()));
    auto answer = [&](int64_t param, const MvString& text, int64_t param2) {
        SendToApp(MvAppMessage(MvReply, target, static_cast<uint64_t>(param), text, static_cast<uint64_t>(param2)));
    };
    const wxPoint position(-1, -1);
    switch (kind) {
    case MvShowAlert - 1:
    case MvShowAlert:
    case MvShowError: {
        MvString text = message.Text;
        // The notification's own Param chooses the box; the number text comes from a plain request.
        if (text.IsEmpty() && message.Id != MvShowNotification && message.Param >= 10000 && message.Param <= 19998)
            text = MvString::Format("%d", static_cast<int>(message.Param));
        ShowMessageBox(parent, text, kind, position, true);
        break;
    }
    case MvAskYesNo:
    case MvAskNoYes:
        answer(ShowMessageBox(parent, message.Text, kind, position, true) ? 1 : 0, MvString(), 0);
        break;
    case MvAskOKCancel:
    case MvAskYesNoCancel:
    case MvAskYesNoCancelNo:
    case MvAskYesNoCancelCancel:
    case MvAskOKCancelAlert:
        // The result can be -1; it travels as 64 set bits, and its low 32 bits read as -1 again.
        answer(ShowQuestionBox(parent, message.Text, kind, position, true), MvString(), 0);
        break;
    case MvSelectSaveFile:
    case MvSelectLoadFile:
    case MvSelectLoadFiles: {
        // The deleter calls Destroy, as the toolkit wants for its windows, on each way out of the
        // case, exceptions included.
        std::unique_ptr<MvwxFileDialog, void (*)(MvwxFileDialog*)> chooser(
            kind == MvSelectLoadFiles ? MvwxCreateFileDialog(parent, message.Text, kMvwxOpenFilesDialogStyle)
                                      : MvwxCreateOpenSaveDialog(kind == MvSelectSaveFile, message.Text, parent),
            [](MvwxFileDialog* d) { if (d) d->Destroy(); });
        if (!chooser)
            break;
        if (chooser->ShowModal() != wxID_OK) {
            answer(0, MvString(), 0);
            break;
        }
        const MvwxChooserChoice choice = gChooserReader(chooser.get());
        // Several files go back as one text joined with ";", and the filter index goes in Param2.
        MvString paths;
        for (size_t i = 0; i < choice.paths.size(); ++i) {
            if (i > 0)
                paths += ";";
            paths += MvwxToMvString(choice.paths[i]);
        }
        answer(1, paths, choice.filterIndex);
        break;
    }
    case MvSelectRadioBox: {
        // The items are separated by tabs and translated one by one, and Param2 is the index of
        // the button chosen at the start. On OK the reply carries 1, the label of the chosen
        // button and its index.
        MvArray<MvString> items;
        message.Text.Split(items, '\t');
        for (int i = 0; i < items.GetSize(); ++i)
            items[i] = Translated(items[i]);
        std::unique_ptr<MvwxRadioBoxDialog, void (*)(MvwxRadioBoxDialog*)> dialog(
            new MvwxRadioBoxDialog(parent, items, "test box", message.GetParam2Int(), wxSize(300, -1)),
            [](MvwxRadioBoxDialog* d) { d->Destroy(); });
        dialog->Centre(wxBOTH);
        if (dialog->ShowModal() == wxID_OK)
            answer(1, dialog->GetSelectionText(), dialog->GetSelection());
        else
            answer(0, MvString(), 0);
        break;
    }
    case MvSelectFolder: {
        std::unique_ptr<wxDirDialog, void (*)(wxDirDialog*)> chooser(
            MvwxCreateDirDialog(message.Text, parent), [](wxDirDialog* d) { if (d) d->Destroy(); });
        if (!chooser)
            break;
        if (chooser->ShowModal() == wxID_OK) {
            const MvwxChooserChoice choice = gChooserReader(chooser.get());
            // A confirmed chooser without a path still answers 1, with an empty text.
            answer(1, choice.paths.empty() ? MvString() : MvwxToMvString(choice.paths[0]), 0);
        } else
            answer(0, MvString(), 0);
        break;
    }
    default:
        break;
    }
}

// ---- File drop target ---------------------------------------------------------------

bool MvwxFileDropTarget::OnDropFiles(wxCoord /*x*/, wxCoord /*y*/, const wxArrayString& paths)
{
    wxBusyCursor busy;
    MvwxApp* app = MvwxApp::Get();
    // One message per dropped path, with the same id, target and parameters. They are queued, so
    // the library gets them on a later tick and not inside the toolkit's drop handler.
    for (const wxString& path : paths)
        app->QueueMessage(MvAppMessage(mId, mTarget, mParam, MvwxToMvString(path), mParam2));
    return true;
}

void MvwxSetFileDropTarget(wxWindow* window, int32_t id, uint64_t target, uint64_t param, uint64_t param2)
{
    // The window takes ownership of the drop target and deletes the one it had before.
    if (window)
        window->SetDropTarget(new MvwxFileDropTarget(id, target, param, param2));
}

MvwxChooserChoice MvwxReadChooser(wxDialog* chooser)
{
    // Goes through gChooserReader, so a reader set with MvwxSetChooserReader also applies to
    // callers outside this file.
    return gChooserReader(chooser);
}
