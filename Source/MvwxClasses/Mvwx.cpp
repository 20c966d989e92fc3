/*
 * Ties toolkit windows to the application library by messages. The settings accessors send a key
 * and pick the matching reply out of HandleMessage while the send is still running. The window
 * bases use one of them to keep their place: RestoreGeometry names the window, reads and applies
 * the stored numbers and only then switches on tracking, after which moves, size changes and
 * closing write them back. Close requests of windows with a bus id take effect when the library
 * sends them back, and service requests go to one shared handler. A radio-button dialog and a
 * recent-files menu follow.
 */
#include "MvwxClasses/Mvwx.h"

#include <algorithm>

#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvMonitorMgr.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/MvMessageIds.h"
#include "MvwxClasses/MvwxBase.h"

namespace {
constexpr const char* kSeparator = " = ";
// Must stay the length of kSeparator, since HandleMessage cuts the reply by it.
constexpr int kSeparatorLength = 3;
}  // namespace

MvwxData::MvwxData(int32_t messageId) : MvCommObject(kCommId, true), mMessageId(messageId) { }

MvwxData::~MvwxData()
{
    // Leaving the bus comes first, so that no message is delivered while the members go away.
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

void MvwxData::HandleMessage(const MvAppMessage& message)
{
    if (message.Id != mMessageId || !mReading)
        return;
    // "key = value": the value is everything behind the separator that follows the asked
    // key, so a value may itself hold " = " and a reply to another read is left alone.
    const MvString& text = message.Text;
    // With the key "GUI/Main" (8 characters) the text "GUI/Main = 5" passes: its length 12 is at
    // least 8 + 3, the first 8 characters match, the next 3 are the separator, and the reply is
    // the rest from position 11, "5". An empty key takes nothing.
    const int keyLength = mAskedKey.GetLength();
    if (keyLength > 0 && text.GetLength() >= keyLength + kSeparatorLength && text.Mid(0, keyLength) == mAskedKey
        && text.Mid(keyLength, kSeparatorLength) == kSeparator)
        mReply = text.Mid(keyLength + kSeparatorLength);
}

// The send is synchronous: HandleMessage runs inside SendToApp and leaves the value in mReply,
// which is why it can be read on the very next line. With no answer mReply stays empty and the
// default is returned.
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
        // Runs on an exception from the send too, so the accessor is not left reading.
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

    // Without this an unanswered read would return the value of the key read before.
    mReply = MvString();
    MvString reply;
    {
        ReadScope scope(*this, key);
        SendToApp(MvAppMessage(mMessageId, kCommId, 0, key, 0));
        reply = mReply;
    }
    mReply = reply;
    return reply.IsEmpty() ? defaultValue : reply;
}

bool MvwxData::GetBool(const MvString& key, bool defaultValue)
{
    // The empty default marks a missing value, so any stored text, "false" included, goes through
    // ToBool and does not give way to defaultValue.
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
    SendToApp(MvAppMessage(mMessageId, kCommId, 1, key + kSeparator + value, 0));
}

void MvwxData::SetBool(const MvString& key, bool value) { SetString(key, value ? "true" : "false"); }

void MvwxData::SetInt(const MvString& key, int32_t value) { SetString(key, MvString().SetLong(value)); }

void MvwxData::NotifyChanged() { SendToApp(MvAppMessage(MvSavePreferences, kCommId, 0, MvString(), 0)); }

MvwxPrefs::MvwxPrefs() : MvwxData(MvPrefsValue) { }

MvwxAppData::MvwxAppData() : MvwxData(MvAppDataValue) { }

MvwxGlobalData::MvwxGlobalData() : MvwxData(MvGlobalDataValue) { }

// ---- Window bases -------------------------------------------------------------------

namespace {
constexpr int32_t kGeometryRequest = 1105;
constexpr int32_t kHelpCommand = 5009;
// One handler for the whole process, set by MvwxSetAppRequestHandler; while it is null,
// ForwardToApp drops requests without an answer.
MvwxAppRequestFn gAppRequestHandler = nullptr;

// The ranges rest on the numeric order of the message ids, so renumbering them or adding one in
// between changes what is matched here.
bool IsServiceRequest(int32_t id)
{
    return (id >= MvShowAlert - 1 && id <= MvAskOKCancel) || (id >= MvSelectSaveFile && id <= MvSelectLoadFiles)
        || id == MvSelectRadioBox || id == MvShowNotification || (id >= MvAskNoYes && id <= 1027);
}

}  // namespace

void MvwxSetAppRequestHandler(MvwxAppRequestFn handler) { gAppRequestHandler = handler; }
MvwxAppRequestFn MvwxGetAppRequestHandler() { return gAppRequestHandler; }

// SaveGeometry and RestoreGeometry both build the key here, so the entry written is the one read:
// "Main" gives "GUI/Main".
MvString MvwxGeometryKey(const MvString& windowName) { return MvString("GUI/") + windowName; }

MvString MvwxFormatGeometry(int x, int y, int width, int height)
{
    // Position first, then size, in the order RestoreGeometry reads them: (10, 20, 300, 200) gives
    // " 10 20 300 200" with a leading blank.
    return MvString::Format(" %d %d %d %d", x, y, width, height);
}

long MvwxFrameStyle(long style)
{
    return (style & wxRESIZE_BORDER) ? (style | wxMINIMIZE_BOX | wxMAXIMIZE_BOX) : style;
}

MvwxWinBase::~MvwxWinBase() { UnregisterCommObject(this); }

void MvwxWinBase::HandleMessage(const MvAppMessage& message)
{
    // A close asked for by RequestClose ends up here once the library sends the message back.
    if (message.Id == MvQuit || message.Id == MvCloseWindow) {
        CloseNow(0);
        return;
    }
    if (IsServiceRequest(message.Id)) {
        // ForwardToApp sends its copy with Target 0, so a request that comes round again in that
        // form stops here instead of being handled twice.
        if (message.Target != 0)
            ForwardToApp(message, GetWindow());
        return;
    }
    HandleWindowState(message);
}

void MvwxWinBase::OnFileDropped(int /*tag*/, int /*x*/, int /*y*/, const MvString& /*path*/) { }

int MvwxWinBase::OnDragOver(int /*x*/, int /*y*/, int suggested) { return suggested; }

void MvwxWinBase::SaveGeometry()
{
    // The entry hangs on the window name, so two windows of one name would overwrite each other;
    // SetUniqueName prevents that for windows placed by RestoreGeometry.
    wxWindow* window = GetWindow();
    const wxPoint position = window->GetPosition();
    const wxSize size = window->GetSize();
    MvwxPrefs prefs;
    prefs.SetString(MvwxGeometryKey(MvwxToMvString(window->GetName())),
        MvwxFormatGeometry(position.x, position.y, size.x, size.y));
}

void MvwxWinBase::RestoreGeometry(const MvString& name)
{
    wxWindow* window = GetWindow();
    const MvString base = name.IsEmpty() ? MvwxToMvString(window->GetName()) : name;
    if (!base.IsEmpty()) {
        // The window gives up its name first; otherwise SetUniqueName would find this very window
        // under it and choose "Main-2".
        window->SetName(wxString());
        SetUniqueName(base);
    }
    MvString value;
    {
        MvwxPrefs prefs;
        value = prefs.GetString(MvwxGeometryKey(MvwxToMvString(window->GetName())), MvString());
    }
    if (value.IsEmpty()) {
        window->Centre(wxBOTH);
    } else {
        int numbers[4] = {0, 0, 0, 0};
        int pos = 0;
        // A missing number counts as 0. The text "10 20" thus gives a width of 0, which
        // MvwxSetWindowGeometry refuses, and the window keeps its present place.
        for (int& number : numbers) {
            const MvString token = value.NextToken(pos);
            number = token.IsEmpty() ? 0 : token.ToInt();
        }
        int x = numbers[0], y = numbers[1], width = numbers[2], height = numbers[3];
        MvMonitorMgr* monitors = GetMonitorMgr();
        // The fitting is done for a single monitor; with several, the stored numbers go on as they
        // are and MvwxSetWindowGeometry decides by the display under the top left corner.
        if (monitors && monitors->GetCount() == 1) {
            const MvRect rect = monitors->GetMonitorRect(0);
            const int monitorWidth = rect.right - rect.left;
            const int monitorHeight = rect.bottom - rect.top;
            // Size before position, as the shift uses the reduced size. On a 1920 wide monitor x =
            // 1800 and width = 400 reach 2200, which is 280 too far, so x becomes 1520; a window
            // that fits is shifted by 0.
            width = std::min(width, monitorWidth);
            height = std::min(height, monitorHeight);
            x -= std::max(0, x + width - monitorWidth);
            y -= std::max(0, y + height - monitorHeight);
        }
        MvwxSetWindowGeometry(window, x, y, width, height);
    }
    // Set last: while it is false, OnMove and OnSize save nothing, so events from creating the
    // window cannot replace the stored place before it is read.
    mTracking = true;
}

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

void MvwxWinBase::SetUniqueName(const MvString& name)
{
    MvString chosen;
    // Tries "Main", then "Main-2" up to "Main-998", and takes the first that no window has. If all
    // are in use, "Main-999" is taken without a check.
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
    if (!text.IsEmpty())
        control.SetText(text, text);
}

void MvwxWinBase::RequestClose(wxCloseEvent& /*event*/)
{
    // Without a bus id no message could bring an answer, so the window closes at once. Otherwise
    // it just asks, and stays open until MvCloseWindow arrives in HandleMessage.
    if (CommId == 0) {
        CloseNow(0);
        return;
    }
    SendToApp(MvAppMessage(MvCloseWindow, CommId, 0, MvString(), 0));
}

void MvwxWinBase::OnCommand(wxCommandEvent& event)
{
    if (event.GetId() == MvCloseWindow) {
        wxCloseEvent close;
        RequestClose(close);
        return;
    }
    // The event tables catch every menu id, so what is not handled here must be passed on or no
    // other handler would see it.
    event.Skip();
}

void MvwxWinBase::OnMove(wxMoveEvent& event)
{
    event.Skip();
    if (mTracking)
        SaveGeometry();
}

void MvwxWinBase::OnSize(wxSizeEvent& event)
{
    if (mTracking)
        SaveGeometry();
    // Lets the toolkit's own size handling run, which lays out the contents.
    event.Skip();
}

void MvwxWinBase::ForwardToApp(const MvAppMessage& message, wxWindow* parent)
{
    MvAppMessage copy = message;
    copy.Target = 0;
    if (gAppRequestHandler)
        gAppRequestHandler(copy, parent);
}

void MvwxWinBase::RequestHelp(const MvString& text)
{
    SendToApp(MvAppMessage(MvHelp, 0, 0, text, 0));
}

void MvwxWinBase::HandleWindowState(const MvAppMessage& message)
{
    if (message.Id != MvGUISettings)
        return;
    const MvString& text = message.Text;
    int pos = 0;
    // "Main 10 20 300 200" splits into the name "Main" and the four numbers. A blank ends the
    // name, so a window whose name holds one is not reached this way.
    const MvString name = text.NextToken(pos, false, "\t ");
    const MvString value = pos < text.GetLength() ? text.Mid(pos) : MvString();
    SetChildGeometry(name, value);
}

void MvwxWinBase::HandleGeometryRequest(const MvAppMessage& message)
{
    wxWindow* window = GetWindow();
    if (message.Text.IsEmpty()) {
        const wxPoint position = window->GetPosition();
        const wxSize size = window->GetSize();
        // Widened with its sign, so a parameter of -1 addresses the all-ones id and not
        // 0xFFFFFFFF.
        const uint64_t target = static_cast<uint64_t>(static_cast<int64_t>(message.GetParamInt()));
        SendToApp(MvAppMessage(MvCustomCmd, target, 0,
            MvString::Format("%d %d %d %d", position.x, position.y, size.x, size.y), 0));
        return;
    }
    int x = 0, y = 0, width = 0, height = 0;
    // Fewer than four numbers change nothing. The place is not checked against the displays, and a
    // width or height of -1 leaves that size to the toolkit.
    if (ScanFormatted(message.Text.c_str(), "%d%d%d%d", &x, &y, &width, &height) == 4)
        window->SetSize(x, y, width, height, wxSIZE_AUTO);
}

wxBEGIN_EVENT_TABLE(MvwxFrame, wxFrame)
    EVT_MENU(wxID_ANY, MvwxFrame::OnMenuEvent)
    EVT_CLOSE(MvwxFrame::OnCloseEvent)
    EVT_MOVE(MvwxFrame::OnMoveEvent)
    EVT_SIZE(MvwxFrame::OnSizeEvent)
wxEND_EVENT_TABLE()

MvwxFrame::MvwxFrame(uint64_t commId, wxWindow* parent, wxWindowID id, const wxString& title,
    const wxPoint& position, const wxSize& size, long style, const wxString& name) :
    wxFrame(parent, id, title, position, size, MvwxFrameStyle(style), name), MvwxWinBase(commId)
{
    MvwxSetHelpAccelerator(this);
}

void MvwxFrame::OnMenuEvent(wxCommandEvent& event)
{
    // The title is the help text, so a title changed by MvWindowTitle changes what help is asked
    // for.
    if (event.GetId() == kHelpCommand)
        RequestHelp(MvwxToMvString(GetTitle()));
    else
        OnCommand(event);
}

void MvwxFrame::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvWindowTitle:
        SetTitle(MvwxToWxString(message.Text));
        break;
    case kGeometryRequest:
        HandleGeometryRequest(message);
        break;
    case MvCustomCmd:
        if (message.Text == "Freeze") {
            // The toolkit counts freezes. Checking first keeps the count at one, so that repeated
            // "Freeze" messages are undone by a single "Thaw".
            if (!IsFrozen())
                Freeze();
        } else if (message.Text == "Thaw") {
            if (IsFrozen())
                Thaw();
        }
        break;
    case MvShowWindow:
        Raise();
        break;
    default:
        MvwxWinBase::HandleMessage(message);
    }
}

void MvwxFrame::CloseNow(int /*argument*/)
{
    if (mTracking)
        SaveGeometry();
    // A top-level window is deleted later, from the event loop, so the message handler that led
    // here can still return.
    Destroy();
}

wxBEGIN_EVENT_TABLE(MvwxDialog, wxDialog)
    EVT_MENU(wxID_ANY, MvwxDialog::OnMenuEvent)
    EVT_CLOSE(MvwxDialog::OnCloseEvent)
    EVT_MOVE(MvwxDialog::OnMoveEvent)
    EVT_SIZE(MvwxDialog::OnSizeEvent)
wxEND_EVENT_TABLE()

MvwxDialog::MvwxDialog(uint64_t commId, wxWindow* parent, wxWindowID id, const wxString& title,
    const wxPoint& position, const wxSize& size, long style, const wxString& name) :
    wxDialog(parent, id, title, position, size, MvwxFrameStyle(style), name), MvwxWinBase(commId)
{
    MvwxSetHelpAccelerator(this);
}

void MvwxDialog::OnMenuEvent(wxCommandEvent& event)
{
    if (event.GetId() == kHelpCommand)
        RequestHelp(MvwxToMvString(GetTitle()));
    else
        OnCommand(event);
}

void MvwxDialog::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvWindowTitle:
        SetTitle(MvwxToWxString(message.Text));
        break;
    case kGeometryRequest:
        HandleGeometryRequest(message);
        break;
    case MvShowWindow:
        Raise();
        break;
    default:
        MvwxWinBase::HandleMessage(message);
    }
}

// Destroys the dialog and ends no modal loop; MvwxModalDialog has its own version for that.
void MvwxDialog::CloseNow(int /*argument*/)
{
    if (mTracking)
        SaveGeometry();
    Destroy();
}

wxBEGIN_EVENT_TABLE(MvwxModalDialog, wxDialog)
    EVT_MENU(wxID_ANY, MvwxModalDialog::OnMenuEvent)
    EVT_CLOSE(MvwxModalDialog::OnCloseEvent)
    EVT_MOVE(MvwxModalDialog::OnMoveEvent)
    EVT_SIZE(MvwxModalDialog::OnSizeEvent)
wxEND_EVENT_TABLE()

MvwxModalDialog::MvwxModalDialog(uint64_t commId, wxWindow* parent, wxWindowID id, const wxString& title,
    const wxPoint& position, const wxSize& size, long style, const wxString& name) :
    wxDialog(parent, id, title, position, size, MvwxFrameStyle(style), name), MvwxWinBase(commId)
{
    MvwxSetHelpAccelerator(this);
}

// Bus id 0 means that RequestClose closes the dialog directly and does not wait for the library.
MvwxModalDialog::MvwxModalDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
    const wxSize& size, long style, const wxString& name) :
    MvwxModalDialog(0, parent, id, title, position, size, style, name)
{
}

void MvwxModalDialog::CloseNow(int /*argument*/)
{
    if (mTracking)
        SaveGeometry();
    // A code set earlier is kept; 0 becomes wxID_CLOSE, so the caller of ShowModal gets a definite
    // id when the dialog was merely dismissed.
    const int code = GetReturnCode() != 0 ? GetReturnCode() : wxID_CLOSE;
    if (IsModal()) {
        // Neither branch destroys the dialog: its owner can still read the controls and has to
        // delete it.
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

int MvwxBasePanel::GetDrawSize(int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    return 0;
}

MvString MvwxGetTreeItemPath(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    if (!tree || !item.IsOk())
        return MvString();
    const wxTreeItemId root = tree->GetRootItem();
    MvString path;
    bool first = true;
    // Climbs from the item to the root and puts each label in front: for B below A below the root,
    // "B" becomes "A/B". The root's label is left out, so the root itself gives an empty path.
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

// The first item is the title, the second the prompt, and the rest become the rows. In {"Title",
// "Pick one", "A", "AddSeparator", "B"} the separator gets no number: A has the id mFirstId and B
// mFirstId + 1, so OnRadioButton can turn an id back into an index.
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
            // Just one picture has a place beside the column, so a later one replaces it;
            // destroying the old one keeps it from staying behind outside the sizer.
            if (picture)
                picture->Destroy();
            picture = new wxStaticBitmap(parent, wxID_ANY, wxBitmap());
        } else {
            auto* radio = new wxRadioButton(parent, mFirstId + choice, MvwxToWxString(item), wxDefaultPosition,
                wxDefaultSize, 0, wxDefaultValidator, "radioButton");
            column->Add(radio, 0, wxEXPAND | wxALL, 5);
            // Recorded here because setting a button from code sends no event, so OnRadioButton
            // would not note the choice.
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
        // The button sizer also holds spacers, which have no window.
        for (wxSizerItem* entry : buttons->GetChildren())
            if (wxWindow* button = entry->GetWindow())
                button->SetLabel(MvwxToWxString(Translated(MvwxToMvString(button->GetLabel()))));
    }
    SetSizer(top);
    top->SetSizeHints(parent);
    return top;
}

void MvwxRadioBoxDialog::OnRadioButton(wxCommandEvent& event)
{
    mChosenIndex = event.GetId() - mFirstId;
    mChosenText = MvwxControlAccessor(this, event.GetId()).GetValue();
}

// ---- Recent-files menu --------------------------------------------------------------

namespace {
constexpr int32_t kRecentList = 4391;
constexpr int32_t kRecentDead = 4392;
constexpr int32_t kRecentLoaded = 4393;
}  // namespace

MvwxRecentFilesMenu::MvwxRecentFilesMenu() : MvCommObject(0, false)
{
    // The object's own address serves as its bus id, unique among living objects. It is set before
    // registering, because BuildMenu names this id as the one to answer.
    CommId = reinterpret_cast<uint64_t>(this);
    RegisterCommObject(this);
}

MvwxRecentFilesMenu::~MvwxRecentFilesMenu()
{
    UnregisterCommObject(this);
    delete mMenu;
}

void MvwxRecentFilesMenu::HandleMessage(const MvAppMessage& message)
{
    if (message.Id != kRecentList)
        return;
    const MvFileSpec file(message.Text);
    if (AcceptFile(file))
        mFiles.Append(file);
}

bool MvwxRecentFilesMenu::AcceptFile(const MvFileSpec& /*file*/) { return true; }

void MvwxRecentFilesMenu::SetList(const MvString& listName, const MvString& wildcard)
{
    if (listName != mListName) {
        delete mMenu;
        mMenu = nullptr;
        mListName = listName;
    }
    mWildcard = wildcard;
}

wxMenu* MvwxRecentFilesMenu::BuildMenu(bool force)
{
    if (!force && mMenu)
        return mMenu;
    if (force || mFiles.GetSize() == 0) {
        // The old entries go first, since HandleMessage appends and a reload would list the files
        // twice.
        mFiles.RemoveAll();
        // The answers must all be in when this returns: the menu is filled from mFiles right
        // below.
        SendToApp(MvAppMessage(kRecentList, 0, CommId, mListName, 0));
    }
    // The object owns the menu, so a pointer from an earlier call is dead after this.
    delete mMenu;
    mMenu = new wxMenu;
    // With a wildcard kFirstId is the "Load..." entry and the files follow from kFirstId + 1;
    // without one the first file has kFirstId.
    int id = kFirstId;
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
    return menuId >= kFirstId && menuId <= kFirstId + mFiles.GetSize();
}

int MvwxRecentFilesMenu::IndexOf(int menuId) const
{
    // With a wildcard the id kFirstId + 3 gives index 2, the third file; without one it gives 3.
    // The result can be out of range, and both callers check it.
    return mWildcard.IsEmpty() ? menuId - kFirstId : menuId - (kFirstId + 1);
}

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
    // ShowModal answers with wxID_YES, while wxYES is the style flag; either is taken as yes.
    // Index and path go to the library, and mFiles keeps the entry until the next reload.
    if (answer == wxID_YES || answer == wxYES)
        SendToApp(MvAppMessage(kRecentDead, 0, static_cast<uint64_t>(index), mFiles[index].GetPath(), 0));
    return false;
}

MvFileSpec MvwxRecentFilesMenu::GetFileForId(int menuId)
{
    if (!mWildcard.IsEmpty() && menuId == kFirstId) {
        const MvString extensions = mWildcard.Replace("*.", "");
        const wxString filter = MvwxToWxString(MvFileSpec::WildcardForExtensions(extensions));
        const MvString message = MvLanguage::Get()->GetString("Select a file", "Select a file");
        auto* chooser = new MvwxFileDialog(nullptr, MvwxToWxString(message), wxString(), wxString(), filter,
            wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
        MvFileSpec chosen;
        // Cancelling returns an empty MvFileSpec and reports nothing.
        if (chooser->ShowModal() == wxID_OK) {
            chosen = MvwxToFileSpec(chooser->GetPath());
            SendToApp(MvAppMessage(kRecentLoaded, 0, 0, chosen.GetPath(), 0));
        }
        chooser->Destroy();
        return chosen;
    }
    const int index = IndexOf(menuId);
    return index >= 0 && index < mFiles.GetSize() ? mFiles[index] : MvFileSpec();
}
