#pragma once

// The preferences of the data editor: display density, tone-value calculation, length
// unit and default colour space of the whole program, and the options, title and logo of
// the reports. Settings of the user are written through the preferences store; what the
// library acts on goes to it as messages on OK. Title and logo are kept by the library.
#include <cstdint>

#include "MvData/MvArray.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"

class MvwxBitmapButton;
class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxRadioBox;
class wxRadioButton;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

// What the preferences ask of the window that opens them.
class MvwxDorvikPrefsOwner {
public:
    virtual ~MvwxDorvikPrefsOwner() = default;
    // True while the owner's data view shows density: the view's colour space is then
    // not reset on OK.
    virtual bool IsViewDensityShown() = 0;
};

// The layout with its run-time event connections; the handlers only pass events on.
class MvwxQuillonPrefsDlgStub : public MvwxModalDialog {
public:
    MvwxQuillonPrefsDlgStub(wxWindow* parent, wxWindowID id, const wxString& title,
        const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(700, 433),
        long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    ~MvwxQuillonPrefsDlgStub() override;

    virtual void OnClose(wxCloseEvent& event);
    // Buttons and the check box.
    void OnCommand(wxCommandEvent& event) override;
    // The title field.
    virtual void OnText(wxCommandEvent& event);

    wxChoice* mDensityChoice = nullptr;
    wxRadioBox* mDensityRadio = nullptr;
    wxCheckBox* mAlwaysXyzCheck = nullptr;
    wxStaticBitmap* mToneInfoBitmap = nullptr;
    wxStaticText* mToneInfoText = nullptr;
    wxBoxSizer* mToneInfoSizer = nullptr;
    wxChoice* mUnitChoice = nullptr;
    wxChoice* mColorSpaceChoice = nullptr;
    wxTextCtrl* mPathText = nullptr;
    wxButton* mPathButton = nullptr;
    wxRadioButton* mPdfRadio = nullptr;
    wxRadioButton* mXmlRadio = nullptr;
    wxChoice* mDeltaEChoice = nullptr;
    wxCheckBox* mAutoLaunchCheck = nullptr;
    wxTextCtrl* mTitleText = nullptr;
    wxStaticText* mRemainingText = nullptr;
    wxButton* mTitleResetButton = nullptr;
    wxStaticText* mLogoName = nullptr;
    wxStaticBitmap* mLogoPreview = nullptr;
    wxButton* mLogoLoadButton = nullptr;
    wxButton* mLogoResetButton = nullptr;
    wxButton* mOkButton = nullptr;
    wxButton* mCancelButton = nullptr;
    MvwxBitmapButton* mHelpButton = nullptr;

private:
    void Connect();
    void Disconnect();
    void CloseThunk(wxCloseEvent& event) { OnClose(event); }
    void CommandThunk(wxCommandEvent& event) { OnCommand(event); }
    void TextThunk(wxCommandEvent& event) { OnText(event); }
};

class MvwxQuillonPrefsDlg : public MvwxQuillonPrefsDlgStub {
public:
    static constexpr int kMaxTitleLength = 50; // characters (code points)
    static constexpr int kAbsoluteDensity = 0x100;

    // Builds the dialog over owner (may be null) and loads the settings; takes the
    // owner's comm id as its own.
    explicit MvwxQuillonPrefsDlg(wxWindow* owner);
    ~MvwxQuillonPrefsDlg() override;

    // Sized to its layout and centred; wxID_OK after OK, MvCloseId otherwise.
    int ShowModal() override;
    void OnClose(wxCloseEvent& event) override;
    void OnCommand(wxCommandEvent& event) override;
    void OnText(wxCommandEvent& event) override;
    void HandleMessage(const MvAppMessage& message) override;
    void OnHelp(wxCommandEvent& event);

    // Shows the logo file; false when it was refused or did not load (a box said why).
    bool ShowLogo(const MvString& path);
    // Writes the settings and sends what the library acts on.
    void Apply();

    const MvFileSpec& GetLogoFile() const { return mLogoFile; }
    // The density mode the controls show: status code, bit 8 for absolute.
    int32_t GetDensityMode() const;

    // Radio items 0 to 3 stand for these status codes.
    static constexpr int32_t kStatusCodes[4] = {1, 3, 0, 5};

private:
    void SetTitleText(const MvString& text, bool raiseEvent);
    void UpdateRemaining();
    void ShowToneInfo();
    void LocalizeChildren(wxWindow* parent);
    void Send(int32_t id, uint64_t param, const MvString& text);

    wxWindow* mOwner;
    int mMaxTitleLength = kMaxTitleLength;
    MvArray<int32_t> mDeltaECodes; // behind the items "dE76" and "dE2000"
    MvFileSpec mLogoFile;
};
