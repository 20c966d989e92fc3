#pragma once

// The update check: a version file fetched through the application library (2016),
// compared with the program's version and build, the outcome shown in an HTML page, and
// the settings of the automatic check at start-up.
#include <cstdint>
#include <memory>

#include <wx/colour.h>
#include <wx/dialog.h>

#include "MvCore/MvObject.h"
#include "MvCore/MvString.h"
#include "MvSystem/MvThreads.h"

class MvLanguage;
class MvwxData;
class wxAnimationCtrl;
class wxBoxSizer;
class wxHtmlLinkEvent;
class wxPanel;

// Result and option bits of the dialog.
enum MvUpdateCheckFlag : int {
    kUpdOnDemand = 0x01,
    kUpdAvailable = 0x02,
    kUpdUpToDate = 0x04,
    kUpdConnectionError = 0x08, // nothing fetched
    kUpdUnexpectedError = 0x10,
    kUpdShowAutoRow = 0x20,
    kUpdShowIntervalRow = 0x40,
};

// Control ids of the dialog.

// Setting keys of the automatic check.
constexpr const char* kUpdEnabledKey = "UpdateCheck/UpdateIntervalEnabled";
constexpr const char* kUpdIntervalKey = "UpdateCheck/UpdateInterval";
constexpr const char* kUpdLastCheckKey = "UpdateCheck/LastUpdateCheck";

// The borderless "Searching for update ..." window: "throbber.gif" of the current folder
// playing beside the text, or the text alone.
class MvwxSearchProgressDialog : public wxDialog {
public:
    explicit MvwxSearchProgressDialog(
        const wxString& text, const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    wxAnimationCtrl* GetAnimation() const { return mAnimation; }

private:
    wxAnimationCtrl* mAnimation = nullptr;
};

// Carries the progress window while the request runs; its thread has no work. Counted:
// the last release deletes it and its window.
class MvSearchVersionThread : public MvThread {
public:
    explicit MvSearchVersionThread(MvwxSearchProgressDialog* window);
    ~MvSearchVersionThread() override;

    // Shows the window centred and painted, then starts the thread.
    void Start() override;
    // Hides the window, then asks the thread to end.
    void Stop() override;
    void Run() override { }
    MvwxSearchProgressDialog* GetWindow() const { return mWindow; }

private:
    MvwxSearchProgressDialog* mWindow; // owned
};

class MvwxUpdateCheckDialog : public wxDialog {
public:
    // The check of the start-up (on demand false) and of the menu command (true): shows
    // the dialog when an update is available, on demand, or after a connection error.
    // Returns the dialog's flags.
    static int Run(const MvString& internalName, const MvString& version, const MvString& build, bool onDemand,
        wxWindow* parent);

    // accessor: the settings store to use (referenced), or null for the user preferences.
    MvwxUpdateCheckDialog(wxWindow* parent, MvwxData* accessor, int flags, const wxPoint& position = wxDefaultPosition,
        const wxSize& size = wxDefaultSize);
    // Saves the settings read from the controls.
    ~MvwxUpdateCheckDialog() override;

    virtual bool IsCheckDue();
    virtual void EnableIntervalControls();
    virtual void SetInternalName(const MvString& name);
    // "VersionInfoURL" of the string database, the internal name and ".vdb"; empty
    // without an address.
    virtual MvString GetVersionFileLocation(const MvString& internalName);
    virtual void ShowPage();
    virtual void SaveSettings();
    virtual void ReadControls();
    virtual void WriteControls();
    virtual void StartSearchIndicator();
    virtual void StopSearchIndicator();
    // One of the result bits, or 0 when an automatic check is not due.
    virtual int CheckForUpdate(const MvString& address, const MvString& version, const MvString& build);
    // Asks once whether to check at start-up, when that was never stored; true when it asked.
    virtual bool AskForAutomaticChecks();
    virtual void UpdateContent();
    virtual void OnCheckBox(wxCommandEvent& event);
    virtual void OnSize(wxSizeEvent& event);
    virtual void OnLinkClicked(wxHtmlLinkEvent& event);
    virtual void CreateControls(wxWindow* panel);

    int GetFlags() const { return mFlags; }
    bool IsAutomaticCheckEnabled() const { return mEnabled; }
    int GetInterval() const { return mInterval; }
    const MvString& GetLastCheck() const { return mLastCheck; }
    // The HTML text last given to the page.
    const MvString& GetPage() const { return mPage; }
    MvSearchVersionThread* GetSearchIndicator() const { return mIndicator.Get(); }

    // The detail of the last check that failed with an error; empty before.
    static MvString GetLastErrorDetail();
    static void SetLastErrorDetail(const MvString& detail);

private:
    MvString VersionText(const char* key, const char* defaultText) const;

    int mFlags = 0;
    int mInterval = 1;
    MvString mHeader;
    MvString mText;
    MvString mFooter;
    MvObjectPtr<MvwxData> mAccessor;
    std::unique_ptr<MvLanguage> mVersionDb;
    MvString mLastCheck;
    MvString mInternalName;
    MvString mMessagePrefix = "<p><center><b>";
    MvString mMessageSuffix = "</b></center></p>";
    MvString mPage;
    MvObjectPtr<MvSearchVersionThread> mIndicator;
    wxColour mPanelColour{0, 43, 71};
    wxColour mLabelColour{255, 255, 255};
    bool mEnabled = true;
    bool mShowAutoRow = false;
    bool mShowIntervalRow = false;
    wxPanel* mPanel = nullptr;
    wxBoxSizer* mSizer = nullptr;
    wxDECLARE_EVENT_TABLE();
};

// The text made safe to stand in an HTML page.
MvString MvHtmlEscape(const MvString& text);
