/*
 * Fetches a version text from a server, compares it with the running version and shows the outcome
 * as an HTML page. Run takes a check from start to end: the constructor loads the settings,
 * CheckForUpdate fetches and compares, UpdateContent turns the result bits in mFlags into title
 * and text, and ShowPage displays them. Settings live in members between loading and the
 * destructor, which reads the controls back and stores them. A small window held by a thread
 * object tells the user that the search is running. Error details sit in one variable shared by
 * the dialogs.
 */
#include "Projects/MvDorvik/MainWindow/MvwxUpdateCheckDialog.h"

#include <cstdlib>
#include <exception>

#include <wx/animate.h>
#include <wx/checkbox.h>
#include <wx/html/htmlwin.h>
#include <wx/imaggif.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvData/MvArray.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDate.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

namespace {

// The last check's stand-in when none was stored.
constexpr const char* kNeverChecked = "2013-01-01 00:00:00";
constexpr int64_t kSecondsPerDay = 86400;
constexpr int kIntervalMax = 100;

// Outlives the dialog, so the detail can still be read through GetLastErrorDetail after Run has
// returned.
MvString gLastErrorDetail;

MvString Lang(const char* key, const char* defaultText)
{
    return MvLanguage::Get()->GetString(key, defaultText, true);
}

wxString WxLang(const char* key, const char* defaultText) { return MvwxToWxString(Lang(key, defaultText)); }

// Only a match at position 0 counts; a text that has the prefix further in is refused.
bool StartsWithNoCase(const MvString& text, const char* prefix) { return text.Find(prefix, 0, true) == 0; }

// Only an https address with something after the scheme is fetched.
bool IsSecureAddress(const MvString& address)
{
    return StartsWithNoCase(address, "https://") && address.GetLength() > 8;
}

// Dots and hyphens both separate, so "3.2-415" has three fields.
int FieldCount(const MvString& version)
{
    MvArray<MvString> fields;
    version.Tokenize(fields, ".-");
    return fields.GetSize();
}

// Versions of fewer than three fields get ".0" until they have three.
MvString PadVersion(MvString version)
{
    // "3" becomes "3.0.0" and "3.2" becomes "3.2.0". CheckForUpdate appends the build number
    // afterwards, and the padding puts it in fourth place for short versions too.
    while (FieldCount(version) <= 2)
        version += ".0";
    return version;
}

} // namespace

MvString MvHtmlEscape(const MvString& text)
{
    // The ampersand has to go first: the later replacements insert ampersands of their own, which
    // would otherwise be escaped again and appear as text on the page.
    return text.Replace("&", "&amp;").Replace("<", "&lt;").Replace(">", "&gt;").Replace("\"", "&quot;").Replace(
        "'", "&#39;");
}

// ---- Search indicator ---------------------------------------------------------------

MvwxSearchProgressDialog::MvwxSearchProgressDialog(const wxString& text, const wxPoint& position, const wxSize& size) :
    wxDialog(nullptr, wxID_ANY, wxString(), position, size, wxBORDER_NONE | wxSTAY_ON_TOP, "dialog")
{
    SetBackgroundColour(*wxWHITE);
    // The handler list belongs to the whole program and takes ownership, so a GIF handler is added
    // only when none is registered.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF))
        wxImage::AddHandler(new wxGIFHandler);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // With automatic resizing off the control keeps its 32 by 32 area. The animation loaded after
    // SetSizerAndFit therefore does not disturb the fitted layout, and without a picture the place
    // just stays empty.
    mAnimation = new wxAnimationCtrl(this, MvDkUpdateThrobber, wxNullAnimation, wxDefaultPosition,
        wxSize(32, 32), wxAC_NO_AUTORESIZE | wxBORDER_NONE);
    row->Add(mAnimation, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxStaticText(this, MvDkUpdateSearchText, text), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    SetSizerAndFit(row);
    // Checked first: the loader would report a missing file through the toolkit's log.
    if (FileExists(MvFileSpec("throbber.gif"))) {
        wxAnimation animation;
        if (animation.LoadFile("throbber.gif", wxANIMATION_TYPE_GIF)) {
            mAnimation->SetAnimation(animation);
            mAnimation->Play();
        }
    }
}

MvSearchVersionThread::MvSearchVersionThread(MvwxSearchProgressDialog* window) : mWindow(window) { }

// The thread object owns the window. Destroy is used instead of delete because the toolkit removes
// top-level windows only after their pending events are handled.
MvSearchVersionThread::~MvSearchVersionThread()
{
    if (mWindow)
        mWindow->Destroy();
}

void MvSearchVersionThread::Start()
{
    if (mWindow) {
        mWindow->Centre(wxBOTH);
        mWindow->Show();
        // Paints at once instead of waiting for the event loop, to which CheckForUpdate does not
        // return before it has made its request.
        mWindow->Update();
    }
    MvThread::Start();
}

void MvSearchVersionThread::Stop()
{
    // Hidden first, so the window is off the screen while StopSearchIndicator waits for the
    // thread.
    if (mWindow)
        mWindow->Hide();
    MvThread::Stop();
}

// ---- Dialog -------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MvwxUpdateCheckDialog, wxDialog) EVT_SIZE(MvwxUpdateCheckDialog::OnSize)
    EVT_CHECKBOX(MvDkUpdateAutoCheck, MvwxUpdateCheckDialog::OnCheckBox)
        EVT_HTML_LINK_CLICKED(MvDkUpdateHtml, MvwxUpdateCheckDialog::OnLinkClicked) wxEND_EVENT_TABLE()

int MvwxUpdateCheckDialog::Run(
    const MvString& internalName, const MvString& version, const MvString& build, bool onDemand, wxWindow* parent)
{
    // The on-demand bit lets CheckForUpdate ignore the interval and the enabled setting. As a
    // local object the dialog also stores its settings when Run returns, even if it was never
    // shown.
    MvwxUpdateCheckDialog dialog(parent, nullptr, (onDemand ? kUpdOnDemand : 0) | kUpdShowAutoRow);
    dialog.SetInternalName(internalName);
    const MvString address = dialog.GetVersionFileLocation(internalName);
    const int result = dialog.CheckForUpdate(address, version, build);
    // An automatic check stays silent when it was not due, found nothing newer or met an
    // unexpected error; a check on demand shows its outcome in all cases.
    if ((result & kUpdAvailable) || onDemand || (result & kUpdConnectionError)) {
        dialog.Centre(wxBOTH);
        dialog.ShowModal();
    }
    return dialog.GetFlags();
}

MvwxUpdateCheckDialog::MvwxUpdateCheckDialog(
    wxWindow* parent, MvwxData* accessor, int flags, const wxPoint& position, const wxSize& size) :
    wxDialog(parent, wxID_ANY, WxLang("UpdCheckDialogTitle", "Update check"), position, size,
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog"),
    mFlags(flags), mVersionDb(std::make_unique<MvLanguage>())
{
    mShowAutoRow = (flags & kUpdShowAutoRow) != 0;
    mShowIntervalRow = (flags & kUpdShowIntervalRow) != 0;
    mVersionDb->SetTextMode(1);
    if (accessor)
        mAccessor = accessor;
    else
        mAccessor.Adopt(new MvwxPrefs());
    // All three settings must be loaded before AskForAutomaticChecks, because its SaveSettings
    // call writes all three back and would overwrite stored values with unloaded ones.
    mEnabled = mAccessor->GetBool(kUpdEnabledKey, true);
    mInterval = mAccessor->GetInt(kUpdIntervalKey, 1);
    mLastCheck = mAccessor->GetString(kUpdLastCheckKey, MvString());
    // Has to come before CreateControls, which reads both row flags. A user who has just answered
    // the question does not get the same setting offered again in the rows.
    if (AskForAutomaticChecks())
        mShowAutoRow = mShowIntervalRow = false;

    mPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    CreateControls(mPanel);
    mSizer = new wxBoxSizer(wxVERTICAL);
    mSizer->Add(mPanel, 1, wxEXPAND, 0);
    SetSizer(mSizer);
    mSizer->Fit(this);

    WriteControls();
    mPanel->SetBackgroundColour(mPanelColour);
    // Works from the state of the check box, so it must follow WriteControls.
    EnableIntervalControls();
    UpdateContent();
    Layout();
}

MvwxUpdateCheckDialog::~MvwxUpdateCheckDialog()
{
    // The child windows still exist here, as the base class destroys them later. Reading before
    // saving keeps the user's last input however the dialog was closed.
    ReadControls();
    SaveSettings();
    StopSearchIndicator();
}

// Rows that are not wanted are created and hidden, not left out, so the methods that look controls
// up by id still find them.
void MvwxUpdateCheckDialog::CreateControls(wxWindow* panel)
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* space = new wxBoxSizer(wxHORIZONTAL);
    space->Add(new wxPanel(panel, MvDkUpdateTopSpace, wxDefaultPosition, wxSize(-1, 20)), 1,
        wxALIGN_CENTER_VERTICAL, 0);
    top->Add(space, 0, wxEXPAND, 0);

    // The page comes from outside: no internet file system is registered, so it can make
    // the program fetch nothing, and its links go through OnLinkClicked.
    top->Add(new wxHtmlWindow(panel, MvDkUpdateHtml, wxDefaultPosition, wxSize(600, 500), wxHW_SCROLLBAR_AUTO,
                 "htmlWindow"),
        1, wxEXPAND | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* check = new wxCheckBox(panel, MvDkUpdateAutoCheck, wxString());
    auto* checkText = new wxStaticText(panel, wxID_ANY, WxLang("UpdAutoCheckBoxText", "Enable automatic update check"));
    auto* text1 = new wxStaticText(
        panel, MvDkUpdateIntervalText1, WxLang("UpdAutoIntervalText1", "Check for updates every"));
    // The range starts at 0, and with 0 days IsCheckDue is true at any time while checks are
    // enabled.
    auto* spin = new wxSpinCtrl(panel, MvDkUpdateIntervalSpin, wxString::Format("%d", mInterval),
        wxDefaultPosition, wxSize(60, -1), wxSP_ARROW_KEYS, 0, kIntervalMax, mInterval, "wxSpinCtrl");
    auto* text2 = new wxStaticText(panel, MvDkUpdateIntervalText2, WxLang("UpdAutoIntervalText2", "days."));
    row->Add(check, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(checkText, 0, wxALIGN_CENTER_VERTICAL, 0);
    row->Add(20, 20, 1, wxALIGN_CENTER_VERTICAL, 0);
    row->Add(text1, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(text2, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(row, 0, wxEXPAND, 0);

    for (wxStaticText* label : {checkText, text1, text2}) {
        label->SetForegroundColour(mLabelColour);
        label->SetBackgroundColour(mPanelColour);
    }
    for (wxWindow* window : {static_cast<wxWindow*>(check), static_cast<wxWindow*>(checkText)}) {
        window->Show(mShowAutoRow);
        window->Enable(mShowAutoRow);
    }
    // Only visibility is set here; whether these controls are enabled follows the check box in
    // EnableIntervalControls.
    for (wxWindow* window : {static_cast<wxWindow*>(text1), static_cast<wxWindow*>(text2), static_cast<wxWindow*>(spin)})
        window->Show(mShowIntervalRow);
    panel->SetSizer(top);
}

bool MvwxUpdateCheckDialog::AskForAutomaticChecks()
{
    // The default of -1 tells "never answered" from a stored 0 or 1. SaveSettings writes one of
    // these two, so the question is not repeated with the same store.
    if (mAccessor->GetInt(kUpdEnabledKey, -1) >= 0)
        return false;
    wxWindow* parent = GetParent() ? GetParent() : this;
    const int answer = MvwxMessageBox(parent,
        Lang("UpdAskAutoUpdateMessage", "Enable automatic update checks at program start?"),
        Lang("UpdAskAutoUpdateCaption", "Update checks at program start?"), wxYES_NO | wxICON_QUESTION);
    // Both values count as yes: wxID_YES is the result of a modal dialog, wxYES that of the
    // toolkit's message box function.
    mEnabled = answer == wxID_YES || answer == wxYES;
    WriteControls();
    SaveSettings();
    return true;
}

bool MvwxUpdateCheckDialog::IsCheckDue()
{
    if (!mEnabled)
        return false;
    MvDate last;
    last.SetFromString(mLastCheck.IsEmpty() ? MvString(kNeverChecked) : mLastCheck);
    // The absolute value lets a last check that lies in the future, as after the clock was set
    // back, count by its distance too. The division drops part days: with an interval of 7, 601200
    // seconds give 6 and no check, 604800 give 7 and a check.
    const int64_t difference = std::llabs(GetLocalDate().ToTime() - last.ToTime());
    return difference / kSecondsPerDay >= mInterval;
}

void MvwxUpdateCheckDialog::EnableIntervalControls()
{
    const bool on = MvwxControlAccessor(this, MvDkUpdateAutoCheck).GetBool();
    for (int id : {MvDkUpdateIntervalText1, MvDkUpdateIntervalText2, MvDkUpdateIntervalSpin})
        MvwxControlAccessor(this, id).Enable(on);
}

void MvwxUpdateCheckDialog::SetInternalName(const MvString& name) { mInternalName = name; }

MvString MvwxUpdateCheckDialog::GetVersionFileLocation(const MvString& internalName)
{
    // No address is built in: only the string database can name the server.
    const MvString base = MvLanguage::Get()->GetString("VersionInfoURL", MvString(), false).Trim(" \t\r\n", true, true);
    if (base.IsEmpty())
        return MvString();
    // Nothing is put between base and name, so the stored base must bring its own trailing
    // separator.
    return base + internalName + ".vdb";
}

MvString MvwxUpdateCheckDialog::VersionText(const char* key, const char* defaultText) const
{
    // Reads the fetched text, not the program's language table. Until a fetch has been loaded,
    // callers get their default texts.
    return mVersionDb->GetString(key, defaultText, false);
}

int MvwxUpdateCheckDialog::CheckForUpdate(const MvString& address, const MvString& version, const MvString& build)
{
    // This variable holds the fetched text and also serves as the error detail. If the request
    // throws, the detail is this message; if reading the fetched text throws, it is that text.
    MvString result = Lang("UpdNoVersionFileErrText", "No version info file available!");
    // Leaves before anything is changed, so a check that is not due keeps the old date of the last
    // check.
    if (!IsCheckDue() && !(mFlags & kUpdOnDemand))
        return 0;
    StartSearchIndicator();
    int flags = 0;
    try {
        if (!address.IsEmpty() && !IsSecureAddress(address)) {
            result = Lang("UpdInsecureAddressText", "Version information is fetched from https addresses only: ")
                + address;
            // Raised only to reach the handlers below, so a refused address is reported in the
            // same way as other errors.
            MV_RAISE(ArgErr, result.c_str());
        }
        result = SendRequest(MvAppMessage(MvFetchText, 0, 0, address, 0)).Text;
        if (result.IsEmpty()) {
            flags = kUpdConnectionError;
        } else {
            // Loaded into a fresh object and moved over when complete; if loading throws,
            // mVersionDb keeps its former content.
            auto loaded = std::make_unique<MvLanguage>();
            loaded->SetTextMode(1);
            loaded->LoadText(result, true);
            loaded->ChooseLanguage();
            mVersionDb = std::move(loaded);
            const MvString remoteVersion = VersionText("Version", "0");
            const MvString remoteBuild = VersionText("Build", "");
            MvString ownBuild = build;
            // Without a build argument the fourth field of the version is used: "3.2.1-415" gives
            // "415".
            if (ownBuild.IsEmpty()) {
                MvArray<MvString> fields;
                version.Tokenize(fields, ".-");
                if (fields.GetSize() > 3)
                    ownBuild = fields[3];
            }
            // Stands if the fetched version is empty; otherwise the comparison replaces it.
            flags = kUpdUnexpectedError;
            if (!remoteVersion.IsEmpty()) {
                const MvVersion own(PadVersion(version) + "." + ownBuild);
                const MvVersion remote(PadVersion(remoteVersion) + "." + remoteBuild);
                flags = own < remote ? kUpdAvailable : kUpdUpToDate;
            }
        }
    } catch (const MvError&) {
        flags = kUpdUnexpectedError;
        gLastErrorDetail = result;
    } catch (const std::exception&) {
        flags = kUpdUnexpectedError;
        gLastErrorDetail = result;
    }
    // The result joins the option bits in mFlags, and UpdateContent chooses its message from
    // there, so this must come first.
    mFlags |= flags;
    // Set after failures as well, so the next automatic check waits the full interval again.
    mLastCheck = GetLocalDate().ToString();
    UpdateContent();
    StopSearchIndicator();
    return flags;
}

void MvwxUpdateCheckDialog::UpdateContent()
{
    // Header, text and footer of the fetched file are used as markup. Before a load, or where
    // entries are missing, the defaults give a coloured but empty page.
    mHeader = VersionText("Header", "<body bgcolor='#f2f2f2' text='#002b47'>");
    mText = VersionText("Text", "");
    mFooter = VersionText("Footer", "");
    MvString title;
    MvString text;
    // Errors are tested first and so win over the other results. Only the update case and the case
    // without a result show the fetched text; the others replace it with a message.
    if (mFlags & kUpdUnexpectedError) {
        title = Lang("UpdUnexpectedErrCaption", "Warning");
        // The detail may be fetched content: it is shown as text, never as markup.
        text = mMessagePrefix + Lang("UpdUnexpectedErrText", "An error has occurred.") + "\n"
            + MvHtmlEscape(gLastErrorDetail) + mMessageSuffix;
    } else if (mFlags & kUpdConnectionError) {
        title = Lang("UpdConnErrCaption", "Connection error");
        text = mMessagePrefix
            + Lang("UpdConnErrText", "Could not connect to version server. Please check your connection.")
            + mMessageSuffix;
    } else if (mFlags & kUpdUpToDate) {
        title = Lang("UpdLatestVersionCaption", "Info");
        text = mMessagePrefix + Lang("UpdLatestVersionText", "Your version is up-to-date.") + mMessageSuffix;
    } else if (mFlags & kUpdAvailable) {
        title = Lang("UpdNewVersionCaption", "Update available! New version: ") + VersionText("Version", "");
        const MvString remoteBuild = VersionText("Build", "");
        const MvString release = VersionText("Release", "");
        if (!remoteBuild.IsEmpty())
            title += " " + remoteBuild;
        if (!release.IsEmpty())
            title += " " + release;
        text = mText;
    } else {
        text = mText;
    }
    mText = text;
    SetTitle(MvwxToWxString(title));
    ShowPage();
}

void MvwxUpdateCheckDialog::ShowPage()
{
    auto* html = dynamic_cast<wxHtmlWindow*>(FindWindow(MvDkUpdateHtml));
    if (!html)
        return;
    MvString page;
    if (mHeader.Find("<body") < 0)
        page = "<body>";
    // Line ends become breaks in the text alone; header and footer are taken to be finished HTML.
    // With the default header and footer the opening body tag is already there and only the
    // closing one is added.
    page += mHeader + mText.ReplaceLineEnds("<br>") + mFooter;
    if (page.Find("</body>") < 0)
        page += "</body>";
    mPage = page;
    html->SetPage(MvwxToWxString(page));
}

void MvwxUpdateCheckDialog::SaveSettings()
{
    mAccessor->SetInt(kUpdEnabledKey, mEnabled ? 1 : 0);
    mAccessor->SetInt(kUpdIntervalKey, mInterval);
    mAccessor->SetString(kUpdLastCheckKey, mLastCheck);
    // Comes after all three writes, so whoever is notified finds the complete set.
    mAccessor->NotifyChanged();
}

void MvwxUpdateCheckDialog::ReadControls()
{
    // A control that does not exist leaves its member unchanged.
    if (FindWindow(MvDkUpdateAutoCheck))
        mEnabled = MvwxControlAccessor(this, MvDkUpdateAutoCheck).GetBool();
    if (FindWindow(MvDkUpdateIntervalSpin))
        mInterval = MvwxControlAccessor(this, MvDkUpdateIntervalSpin).GetInt();
}

void MvwxUpdateCheckDialog::WriteControls()
{
    MvwxControlAccessor(this, MvDkUpdateAutoCheck).SetBool(mEnabled);
    MvwxControlAccessor(this, MvDkUpdateIntervalSpin).SetInt(mInterval);
}

void MvwxUpdateCheckDialog::StartSearchIndicator()
{
    if (mIndicator)
        return;
    // Ownership forms a chain: the thread object takes the window and mIndicator holds the thread
    // object, so clearing mIndicator releases both.
    mIndicator.Adopt(new MvSearchVersionThread(
        new MvwxSearchProgressDialog(MvwxToWxString(Lang("Searching for update ...", "Searching for update ...")))));
    mIndicator->Start();
}

void MvwxUpdateCheckDialog::StopSearchIndicator()
{
    if (!mIndicator)
        return;
    mIndicator->Stop();
    try {
        // The wait comes before the release, so the object is not given up while its thread may
        // still run. An MvError is only logged, which lets the release below happen and keeps it
        // from leaving the destructor, which also calls this method.
        mIndicator->Wait(-1);
    } catch (const MvError& error) {
        LogPrintf(0, "Update check: %s\n", error.GetText().c_str());
    }
    mIndicator = nullptr;
}

void MvwxUpdateCheckDialog::OnCheckBox(wxCommandEvent& /*event*/)
{
    EnableIntervalControls();
    // Brings the members up to date at once; storing them is left to the destructor.
    ReadControls();
}

void MvwxUpdateCheckDialog::OnSize(wxSizeEvent& /*event*/)
{
    // Size events can arrive while the constructor is still building the window, hence both null
    // tests. The event is not skipped, so the toolkit's own layout step does not run and Layout is
    // called here.
    if (mSizer)
        Layout();
    if (mPanel)
        mPanel->SetSize(GetClientSize());
}

void MvwxUpdateCheckDialog::OnLinkClicked(wxHtmlLinkEvent& event)
{
    // Only web addresses leave the page, each as one argument of the system's opener.
    const MvString href = MvwxToMvString(event.GetLinkInfo().GetHref());
    // Other schemes are dropped without a message. As the event is not skipped, the HTML window
    // does not load the link itself either.
    if (StartsWithNoCase(href, "http://") || StartsWithNoCase(href, "https://"))
        MvSystem::ShellOpen(href);
}

MvString MvwxUpdateCheckDialog::GetLastErrorDetail() { return gLastErrorDetail; }

void MvwxUpdateCheckDialog::SetLastErrorDetail(const MvString& detail) { gLastErrorDetail = detail; }
