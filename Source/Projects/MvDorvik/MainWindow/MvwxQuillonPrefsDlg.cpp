/*
 * Builds and runs the modal preferences dialog of the data editor. The stub class creates the
 * controls, binds their events and supplies handlers that merely skip; the derived class fills the
 * controls from MvwxPrefs and handles the events. Logo and title can also change while the dialog
 * is open, through messages that HandleMessage receives. OK runs Apply, which first writes the
 * plain settings to MvwxPrefs and then sends density, tone-value curves, logo and title as
 * messages. The controls hold the pending values until then, except for the logo, whose file is
 * kept in mLogoFile.
 */
#include "Projects/MvDorvik/MainWindow/MvwxQuillonPrefsDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filefn.h>
#include <wx/gbsizer.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvColor/Charts/MvColorChartInfo.h"
#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"
#include "Projects/MvDorvik/Common/MvDorvikText.h"

namespace {
constexpr int kBorder = 5;
constexpr int kPathButtonWidth = 30;
constexpr int kHelpButtonSize = 24;
constexpr int kInfoTextMinWidth = 200;
constexpr int kPreviewBox = 64;  // the preview's place
constexpr int kLogoSize = 48;    // the logo's square inside it
constexpr int kShownPathLength = 50;

// Formula codes of the report's colour difference behind "dE76" and "dE2000".
constexpr int32_t kDeltaE76 = 2;
// The choice lists dE76 before dE2000, and mDeltaECodes holds the codes in that same order.
constexpr int32_t kDeltaE2000 = 8;
// "ReportFormat": file-type ids of PDF and XML.
constexpr int32_t kPdfFormat = 14;
constexpr int32_t kXmlFormat = 27;
// 5575: the tone-value curves to show, from "TviActive".
constexpr uint64_t kTviCommandsParam = 0x8000;

// The position in this list is the index into kStatusTips and kStatusCodes as well, so all three
// must keep one order.
const char* const kStatusItems[] = {"DDStatus-E", "DDStatus-T", "DDStatus-A", "DDMaximum"};
// Each pair is the string key and the text used as its default.
const char* const kStatusTips[][2] = {
    {"StatusEToolTip", "In use mainly in Europe, higher yellow density than Status-T"},
    {"StatusTToolTip", "In use mainly in America"},
    {"StatusAToolTip", "In use mainly in the photographic industry"},
    {"MaximumToolTip", "Based on maximum peak"},
};
// The position is what "GeneralSettings/DefaultColorSpaceIdx" stores (2 is "XYZ"), so reordering
// would change the meaning of saved settings.
const char* const kColorSpaces[] = {"Lab", "LCh", "XYZ", "Yxy"};

wxStaticText* Label(wxWindow* parent, const char* key)
{
    // The label starts out as its string key; LocalizeChildren later replaces it with the text
    // found under that key.
    return new wxStaticText(parent, wxID_ANY, key, wxDefaultPosition, wxDefaultSize, 0, "staticText");
}

wxChoice* Choice(wxWindow* parent, wxWindowID id, std::initializer_list<const char*> items)
{
    wxArrayString texts;
    for (const char* item : items)
        texts.Add(item);
    auto* choice = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, texts, 0, wxDefaultValidator, "choice");
    // A new wxChoice has no selection, so the first item is chosen until stored settings are
    // applied.
    choice->SetSelection(0);
    return choice;
}

// A picture file of the program's folder; empty when it is missing.
wxBitmap Picture(const char* name, wxBitmapType type)
{
    wxBitmap picture;
    if (wxFileExists(name)) {
        // Silences the log message wxWidgets would show for an unreadable picture; the caller gets
        // an empty bitmap instead.
        wxLogNull quiet;
        picture.LoadFile(name, type);
    }
    return picture;
}

// The program's own logo beside it.
MvFileSpec DefaultLogo() { return MvFileSpec(MvDorvikString("LogoSmall", "ReportLogo.tif"), MvFolder::Program); }

// Selects index when the control has it; a stored index outside keeps the layout's.
void SelectIfPresent(wxChoice* choice, int index)
{
    // A list of four accepts 0 to 3; a stored -1 or 4 leaves the current selection alone.
    if (index >= 0 && index < static_cast<int>(choice->GetCount()))
        choice->SetSelection(index);
}

} // namespace

// ---- Layout ---------------------------------------------------------------------------

MvwxQuillonPrefsDlgStub::MvwxQuillonPrefsDlgStub(
    wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position, const wxSize& size, long style) :
    MvwxModalDialog(parent, id, title, position, size, style, "dialog")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    columns->Add(left, 1, wxEXPAND | wxALL, kBorder);
    columns->Add(right, 0, wxEXPAND | wxALL, kBorder);
    top->Add(columns, 1, wxEXPAND);

    // Display density.
    auto* densityBox = new wxStaticBoxSizer(wxVERTICAL, this, "Display Density");
    // Controls in a group are children of its static box, not of the dialog, which is why
    // LocalizeChildren descends into static boxes.
    wxWindow* densityParent = densityBox->GetStaticBox();
    mDensityChoice = Choice(densityParent, MvDkPrefsDensityChoice, {"Relative", "Absolute"});
    densityBox->Add(mDensityChoice, 0, wxEXPAND | wxALL, kBorder);
    wxArrayString statusItems;
    for (const char* item : kStatusItems)
        statusItems.Add(item);
    mDensityRadio = new wxRadioBox(densityParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
        statusItems, 1, wxRA_SPECIFY_COLS, wxDefaultValidator, "radioBox");
    mDensityRadio->SetSelection(1);
    densityBox->Add(mDensityRadio, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    left->Add(densityBox, 0, wxEXPAND | wxALL, kBorder);

    // Tone value calculation: the check box, below it the info picture and text.
    auto* toneBox = new wxStaticBoxSizer(wxVERTICAL, this, "Tone Value Calculation");
    wxWindow* toneParent = toneBox->GetStaticBox();
    mAlwaysXyzCheck = new wxCheckBox(toneParent, MvDkPrefsAlwaysXyz, "TVAlwaysUseXYZ", wxDefaultPosition,
        wxDefaultSize, 0, wxDefaultValidator, "check");
    toneBox->Add(mAlwaysXyzCheck, 0, wxEXPAND | wxALL, kBorder);
    auto* infoRow = new wxBoxSizer(wxHORIZONTAL);
    mToneInfoBitmap = new wxStaticBitmap(toneParent, wxID_ANY, wxBitmap(), wxDefaultPosition, wxDefaultSize, 0,
        "staticBitmap");
    infoRow->Add(mToneInfoBitmap, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Kept as a member because ShowToneInfo hands it over together with the new text.
    mToneInfoSizer = new wxBoxSizer(wxVERTICAL);
    mToneInfoText = new wxStaticText(toneParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
        "staticText");
    mToneInfoText->SetMinSize(wxSize(kInfoTextMinWidth, -1));
    mToneInfoSizer->Add(mToneInfoText, 1, wxEXPAND);
    infoRow->Add(mToneInfoSizer, 1, wxEXPAND);
    toneBox->Add(infoRow, 0, wxEXPAND | wxALL, kBorder);
    left->Add(toneBox, 0, wxEXPAND | wxALL, kBorder);

    // General settings.
    auto* generalBox = new wxStaticBoxSizer(wxVERTICAL, this, "General Settings");
    wxWindow* generalParent = generalBox->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, kBorder, kBorder);
    grid->AddGrowableCol(1);
    grid->Add(Label(generalParent, "GSLengthUnit"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    mUnitChoice = Choice(generalParent, wxID_ANY, {"mm", "in"});
    grid->Add(mUnitChoice, 0, wxALIGN_RIGHT | wxALL, kBorder);
    grid->Add(Label(generalParent, "GSDefaultColorSpace"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Placeholder items; the dialog's constructor replaces them with the full list in
    // kColorSpaces.
    mColorSpaceChoice = Choice(generalParent, wxID_ANY, {"Lab", "LCh"});
    grid->Add(mColorSpaceChoice, 0, wxALIGN_RIGHT | wxALL, kBorder);
    generalBox->Add(grid, 1, wxEXPAND);
    left->Add(generalBox, 0, wxEXPAND | wxALL, kBorder);

    // Report options.
    auto* optionsBox = new wxStaticBoxSizer(wxVERTICAL, this, "Report Options");
    wxWindow* optionsParent = optionsBox->GetStaticBox();
    auto* options = new wxGridBagSizer(kBorder, kBorder);
    options->Add(Label(optionsParent, "ReportPath"), wxGBPosition(0, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    mPathText = new wxTextCtrl(optionsParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
        wxDefaultValidator, "text");
    options->Add(mPathText, wxGBPosition(0, 1), wxGBSpan(1, 4), wxEXPAND);
    mPathButton = new wxButton(optionsParent, MvDkPrefsPathButton, "...", wxDefaultPosition, wxDefaultSize,
        wxBU_EXACTFIT, wxDefaultValidator, "button");
    // 30 wide, unless the theme's button needs more (GTK 3 draws none narrower).
    mPathButton->SetMinSize(wxSize(std::max(kPathButtonWidth, mPathButton->GetBestSize().x), -1));
    options->Add(mPathButton, wxGBPosition(0, 5));
    options->Add(Label(optionsParent, "ReportFormat"), wxGBPosition(1, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    // wxRB_GROUP starts a new group, and the XML button created next without it joins the same
    // one, so the two exclude each other.
    mPdfRadio = new wxRadioButton(optionsParent, wxID_ANY, "PDF (.pdf)", wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
        wxDefaultValidator, "radioButton");
    options->Add(mPdfRadio, wxGBPosition(1, 2), wxGBSpan(1, 2));
    mXmlRadio = new wxRadioButton(optionsParent, wxID_ANY, "XML (.xml)", wxDefaultPosition, wxDefaultSize, 0,
        wxDefaultValidator, "radioButton");
    options->Add(mXmlRadio, wxGBPosition(1, 4), wxGBSpan(1, 2));
    options->Add(
        Label(optionsParent, "ReportDeltaEMethod"), wxGBPosition(2, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    mDeltaEChoice = Choice(optionsParent, wxID_ANY, {"dE76", "dE2000"});
    options->Add(mDeltaEChoice, wxGBPosition(2, 3), wxGBSpan(1, 3), wxALIGN_RIGHT);
    mAutoLaunchCheck = new wxCheckBox(optionsParent, wxID_ANY, "ReportAutoLaunch", wxDefaultPosition, wxDefaultSize, 0,
        wxDefaultValidator, "check");
    options->Add(mAutoLaunchCheck, wxGBPosition(3, 0), wxGBSpan(1, 5));
    options->AddGrowableCol(1);
    optionsBox->Add(options, 1, wxEXPAND | wxALL, kBorder);
    right->Add(optionsBox, 1, wxEXPAND | wxALL, kBorder);

    // Report customisation: title with its remaining characters, logo with its preview.
    auto* customBox = new wxStaticBoxSizer(wxVERTICAL, this, "Report Customization");
    wxWindow* customParent = customBox->GetStaticBox();
    auto* custom = new wxGridBagSizer(kBorder, kBorder);
    custom->Add(Label(customParent, "ReportTitle"), wxGBPosition(0, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    mTitleText = new wxTextCtrl(customParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
        wxDefaultValidator, "text");
    custom->Add(mTitleText, wxGBPosition(0, 1), wxGBSpan(1, 4), wxEXPAND);
    custom->Add(Label(customParent, "ReportRemaining"), wxGBPosition(1, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    auto* remainingRow = new wxBoxSizer(wxHORIZONTAL);
    // The "50" is a placeholder until UpdateRemaining writes the real count.
    mRemainingText = new wxStaticText(customParent, wxID_ANY, "50", wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT,
        "staticText");
    remainingRow->Add(mRemainingText, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, kBorder);
    mTitleResetButton = new wxButton(customParent, MvDkPrefsTitleReset, "Reset", wxDefaultPosition,
        wxDefaultSize, 0, wxDefaultValidator, "button");
    remainingRow->Add(mTitleResetButton, 0);
    custom->Add(remainingRow, wxGBPosition(1, 3), wxGBSpan(1, 3), wxEXPAND);
    custom->Add(Label(customParent, "ReportLogo"), wxGBPosition(2, 0), wxDefaultSpan, wxALIGN_CENTER_VERTICAL);
    mLogoName = new wxStaticText(customParent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    custom->Add(mLogoName, wxGBPosition(2, 1), wxGBSpan(1, 3), wxALIGN_CENTER_VERTICAL);
    mLogoPreview = new wxStaticBitmap(customParent, wxID_ANY, wxBitmap(), wxDefaultPosition,
        wxSize(kPreviewBox, kPreviewBox), 0, "staticBitmap");
    // The preview covers rows 2 and 3 of column 4. A wxGridBagSizer does not accept overlapping
    // items, so the logo name and the button row both have to end at column 3.
    custom->Add(mLogoPreview, wxGBPosition(2, 4), wxGBSpan(2, 1), wxALIGN_RIGHT);
    auto* logoButtons = new wxBoxSizer(wxHORIZONTAL);
    mLogoLoadButton = new wxButton(customParent, MvDkPrefsLogoLoad, "Load...", wxDefaultPosition,
        wxDefaultSize, 0, wxDefaultValidator, "button");
    logoButtons->Add(mLogoLoadButton, 0, wxRIGHT, kBorder);
    mLogoResetButton = new wxButton(customParent, MvDkPrefsLogoReset, "Reset", wxDefaultPosition,
        wxDefaultSize, 0, wxDefaultValidator, "button");
    logoButtons->Add(mLogoResetButton, 0);
    custom->Add(logoButtons, wxGBPosition(3, 2), wxGBSpan(1, 2));
    custom->AddGrowableCol(1);
    customBox->Add(custom, 1, wxEXPAND | wxALL, kBorder);
    right->Add(customBox, 1, wxEXPAND | wxALL, kBorder);

    // OK, Cancel and help at the right end of the bottom row.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    mOkButton = new wxButton(this, wxID_OK);
    mCancelButton = new wxButton(this, wxID_CANCEL);
    buttons->Add(mOkButton, 0, wxALL, kBorder);
    buttons->Add(mCancelButton, 0, wxALL, kBorder);
    const wxBitmap help = Picture("HelpBtn.png", wxBITMAP_TYPE_PNG);
    mHelpButton = new MvwxBitmapButton(
        this, MvHelpId, wxSize(kHelpButtonSize, kHelpButtonSize), help, wxBitmap(), wxBitmap(), wxBitmap());
    buttons->Add(mHelpButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    top->Add(buttons, 0, wxEXPAND);

    SetSizer(top);
    Layout();
    // Binding comes after all the controls are made, because Connect uses their pointers without a
    // check.
    Connect();
    MvDorvikDisableDeadHelp(this);
}

// The child windows are still alive here, since wxWidgets deletes them only in the base class
// destructors; Disconnect can therefore use the pointers.
MvwxQuillonPrefsDlgStub::~MvwxQuillonPrefsDlgStub() { Disconnect(); }

// Only controls that act at once are bound. The choices, radio buttons and remaining check box are
// simply read when Apply runs. Every binding made here needs its counterpart in Disconnect.
void MvwxQuillonPrefsDlgStub::Connect()
{
    Bind(wxEVT_CLOSE_WINDOW, &MvwxQuillonPrefsDlgStub::CloseThunk, this);
    mAlwaysXyzCheck->Bind(wxEVT_CHECKBOX, &MvwxQuillonPrefsDlgStub::CommandThunk, this);
    for (wxButton* button :
        {mPathButton, mTitleResetButton, mLogoLoadButton, mLogoResetButton, mOkButton, mCancelButton})
        button->Bind(wxEVT_BUTTON, &MvwxQuillonPrefsDlgStub::CommandThunk, this);
    mTitleText->Bind(wxEVT_TEXT, &MvwxQuillonPrefsDlgStub::TextThunk, this);
}

// Mirrors Connect line by line; Unbind finds a handler only when event type, method and object are
// the same as for Bind.
void MvwxQuillonPrefsDlgStub::Disconnect()
{
    Unbind(wxEVT_CLOSE_WINDOW, &MvwxQuillonPrefsDlgStub::CloseThunk, this);
    mAlwaysXyzCheck->Unbind(wxEVT_CHECKBOX, &MvwxQuillonPrefsDlgStub::CommandThunk, this);
    for (wxButton* button :
        {mPathButton, mTitleResetButton, mLogoLoadButton, mLogoResetButton, mOkButton, mCancelButton})
        button->Unbind(wxEVT_BUTTON, &MvwxQuillonPrefsDlgStub::CommandThunk, this);
    mTitleText->Unbind(wxEVT_TEXT, &MvwxQuillonPrefsDlgStub::TextThunk, this);
}

// The stub's own handlers do nothing but skip, so events go on to the normal wxWidgets processing
// unless a derived class handles them.
void MvwxQuillonPrefsDlgStub::OnClose(wxCloseEvent& event) { event.Skip(); }
void MvwxQuillonPrefsDlgStub::OnCommand(wxCommandEvent& event) { event.Skip(); }
void MvwxQuillonPrefsDlgStub::OnText(wxCommandEvent& event) { event.Skip(); }

// ---- Dialog ---------------------------------------------------------------------------

MvwxQuillonPrefsDlg::MvwxQuillonPrefsDlg(wxWindow* owner) :
    MvwxQuillonPrefsDlgStub(owner, wxID_ANY, MvDorvikText("Preferences")),
    mOwner(owner)
{
    // Step 1: the owner's comm id, the title limit, the formula codes.
    if (auto* ownerComm = dynamic_cast<MvCommObject*>(owner))
        CommId = ownerComm->CommId;
    // Indexed by the selection of mDeltaEChoice: 0 is dE76, 1 is dE2000. Apply reads the code to
    // store from here.
    mDeltaECodes = {kDeltaE76, kDeltaE2000};
    MvwxPrefs prefs;

    // Step 2: the title, limited, the caret at its end.
    mTitleText->SetMaxLength(mMaxTitleLength);
    // No text event is wanted while loading, so the title is set silently and SetTitleText updates
    // the remaining count itself.
    SetTitleText(prefs.GetString("ReportTitle", MvString()), false);
    mTitleText->SetInsertionPoint(std::min<long>(mMaxTitleLength, mTitleText->GetLastPosition()));

    // Step 3: the logo; the default one when the stored one cannot be read.
    mLogoFile.SetPath(prefs.GetString("ReportLogoPath", MvString()));
    if (mLogoFile.GetPath().IsEmpty() || !FileExists(mLogoFile)) {
        mLogoFile = DefaultLogo();
        // The library is told about the replacement at once, not only on OK. CommId has to be set
        // by now, because Send puts it into the message.
        Send(MvDorvikReportLogo, 0, mLogoFile.GetPath());
    }
    ShowLogo(mLogoFile.GetPath());
    // Preview and load button are both drop targets for the logo message under this dialog's
    // CommId, which is why the id is taken over in step 1.
    MvwxSetFileDropTarget(mLogoPreview, MvDorvikReportLogo, CommId, 0, 0);
    MvwxSetFileDropTarget(mLogoLoadButton, MvDorvikReportLogo, CommId, 0, 0);

    // Step 4: density, the status code in the low byte.
    const int32_t density = prefs.GetInt("DensityMode", 1);
    for (int i = 0; i < 4; ++i)
        mDensityRadio->SetItemToolTip(i, MvDorvikText(kStatusTips[i][0], kStatusTips[i][1]));
    // A code that matches no entry leaves item 0 selected. For a stored 0x101 the low byte 1 is
    // looked up in kStatusCodes.
    int item = 0;
    for (int i = 0; i < 4; ++i)
        if (kStatusCodes[i] == (density & 0xFF))
            item = i;
    mDensityRadio->SetSelection(item);
    // Bit 8 tells absolute from relative: 0x101 >> 8 is 1 and selects "Absolute", while 0x001
    // gives 0 and "Relative".
    mDensityChoice->SetSelection((density >> 8) & 1);

    // Step 5: length units.
    mUnitChoice->SetString(0, MvDorvikText("Millimeter"));
    mUnitChoice->SetString(1, MvDorvikText("Inch"));
    SelectIfPresent(mUnitChoice, prefs.GetInt("GeneralSettings/LengthUnitIdx", 0));

    // Step 6: default colour space, as wide as the wider choice.
    mColorSpaceChoice->Clear();
    for (const char* space : kColorSpaces)
        mColorSpaceChoice->Append(space);
    // Clear dropped the selection made by the layout, so the first entry is chosen again before
    // the stored index is tried.
    mColorSpaceChoice->SetSelection(0);
    SelectIfPresent(mColorSpaceChoice, prefs.GetInt("GeneralSettings/DefaultColorSpaceIdx", 0));
    const wxSize unitSize = mUnitChoice->GetBestSize();
    const wxSize spaceSize = mColorSpaceChoice->GetBestSize();
    mUnitChoice->SetSize(unitSize);
    // Both choices take the height of the unit choice; the colour space choice is widened to the
    // larger of the two widths, so that it is never narrower than its neighbour.
    const wxSize fixed(std::max(unitSize.x, spaceSize.x), unitSize.y);
    mColorSpaceChoice->SetMinSize(fixed);
    mColorSpaceChoice->SetSize(fixed);

    // Step 7: captions from the string database.
    LocalizeChildren(this);
    // The captions have changed their widths. The new layout also gives the info text the size
    // that step 8 takes as its maximum.
    Layout();

    // Step 8: tone value.
    mAlwaysXyzCheck->SetValue(prefs.GetBool("TVAlwaysUseXYZ", true));
    mToneInfoBitmap->SetBitmap(Picture("blue_info16x16.gif", wxBITMAP_TYPE_GIF));
    // Caps the info text at its laid-out size, so that a long explanation does not push the column
    // wider.
    mToneInfoText->SetMaxSize(mToneInfoText->GetSize());
    // Has to follow LocalizeChildren: the text is still empty during that pass and is skipped,
    // whereas a filled one would be looked up a second time as if it were a key.
    ShowToneInfo();

    // Step 9: report options.
    mPathText->ChangeValue(MvwxToWxString(
        prefs.GetString("ReportPath", MvFileSpec("Quillon/Reports", MvFolder::Documents).GetPath())));
    // A stored value other than the two known ids selects neither button here; Apply then saves
    // PDF unless XML is chosen.
    const int32_t format = prefs.GetInt("ReportFormat", kPdfFormat);
    if (format == kPdfFormat)
        mPdfRadio->SetValue(true);
    else if (format == kXmlFormat)
        mXmlRadio->SetValue(true);
    // Only the dE2000 code selects the second entry; any other stored value shows dE76.
    mDeltaEChoice->SetSelection(prefs.GetInt("ReportDeltaEMethod", kDeltaE76) == kDeltaE2000 ? 1 : 0);
    mAutoLaunchCheck->SetValue(prefs.GetBool("ReportAutoLaunch", true));

    // Step 10.
    Layout();
    // The help button is not part of the stub's Connect, so it is bound here and released in this
    // class's destructor.
    mHelpButton->Bind(wxEVT_BUTTON, &MvwxQuillonPrefsDlg::OnHelp, this);
}

MvwxQuillonPrefsDlg::~MvwxQuillonPrefsDlg() { mHelpButton->Unbind(wxEVT_BUTTON, &MvwxQuillonPrefsDlg::OnHelp, this); }

int MvwxQuillonPrefsDlg::ShowModal()
{
    // Measured only now, when all captions, pictures and values are in place. The size is also the
    // minimum, so the dialog cannot be made too small for its controls.
    const wxSize needed = GetSizer()->ComputeFittingWindowSize(this);
    SetMinSize(needed);
    SetSize(needed);
    Centre(wxBOTH);
    return MvwxQuillonPrefsDlgStub::ShowModal();
}

// Closing by the window's close box applies nothing; Apply runs only for OK.
void MvwxQuillonPrefsDlg::OnClose(wxCloseEvent& /*event*/) { CloseNow(0); }

void MvwxQuillonPrefsDlg::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case MvDkPrefsAlwaysXyz:
        // The check box has already changed when this event arrives, so the explanation follows
        // its new state.
        ShowToneInfo();
        break;
    case MvDkPrefsPathButton: {
        wxDirDialog chooser(this, MvDorvikText("Select a directory"), mPathText->GetValue(),
            wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER);
        if (chooser.ShowModal() == wxID_OK)
            mPathText->SetValue(chooser.GetPath());
        break;
    }
    case MvDkPrefsTitleReset:
        // The parameter 1 asks for a reset, where Apply sends 0 with a title. The field stays as
        // it is until a title message reaches HandleMessage.
        Send(MvDorvikReportTitle, 1, MvString());
        break;
    case MvDkPrefsLogoLoad: {
        // The dialog opens in the current logo's folder with its file name. If ShowLogo refuses
        // the chosen file, mLogoFile and the preview keep the previous logo.
        MvwxFileDialog chooser(this, MvDorvikText("Select a file"), MvwxToWxString(mLogoFile.GetFolder()),
            MvwxToWxString(mLogoFile.GetFileName()),
            MvDorvikText("ReportLogoWildcard", "TIFF|*.tif;*.tiff|JPEG|*.jpg;*jpeg|GIF|*.gif"), wxFD_OPEN,
            wxDefaultPosition, wxDefaultSize, "filedlg");
        if (chooser.ShowModal() == wxID_OK)
            ShowLogo(MvwxToMvString(chooser.GetPath()));
        break;
    }
    case MvDkPrefsLogoReset:
        // As with the title, only the request goes out here; the preview changes when the logo
        // message arrives in HandleMessage.
        Send(MvDorvikReportLogo, 1, MvString());
        break;
    case wxID_OK:
        // Applied before EndModal, while the modal loop still runs and the dialog is open; the
        // result wxID_OK tells the caller that settings were sent.
        Apply();
        EndModal(wxID_OK);
        break;
    case wxID_CANCEL:
    case MvExitId:
    case MvCloseWindow:
        // Cancel and both close commands share this result and leave the settings unwritten.
        EndModal(wxID_CLOSE);
        break;
    default:
        break;
    }
}

void MvwxQuillonPrefsDlg::OnText(wxCommandEvent& event)
{
    const wxString text = mTitleText->GetValue();
    // ChangeValue raises no wxEVT_TEXT, so the cut does not call this handler again. It does
    // replace the text, and the caret is therefore put back at the end.
    if (static_cast<int>(text.length()) > mMaxTitleLength) {
        mTitleText->ChangeValue(text.Left(mMaxTitleLength));
        mTitleText->SetInsertionPointEnd();
    }
    UpdateRemaining();
    event.Skip();
}

void MvwxQuillonPrefsDlg::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvDorvikReportLogo: {
        // A reset comes back empty: the program's own logo stands in, as it does for an
        // empty setting.
        const MvString path = message.Text.IsEmpty() ? DefaultLogo().GetPath() : message.Text;
        // A picture that cannot be shown is answered with all bits set, which differs from the 0
        // and 1 sent with a chosen logo and a reset.
        if (!ShowLogo(path))
            Send(MvDorvikReportLogo, ~uint64_t(0), MvString());
        break;
    }
    case MvDorvikReportTitle:
        // Raises the text event, so the count is updated through OnText as for typed text.
        SetTitleText(message.Text, true);
        break;
    default:
        MvwxQuillonPrefsDlgStub::HandleMessage(message);
    }
}

void MvwxQuillonPrefsDlg::OnHelp(wxCommandEvent& /*event*/)
{
    try {
        MvLanguage* strings = MvLanguage::Get();
        const MvString address = strings->GetString("HelpPrefix", MvString(), true) +
            strings->GetString("PrefsHelp", MvString(), true) + strings->GetString("HelpPostfix", MvString(), true);
        // With all three strings empty there is nothing to open.
        if (!address.IsEmpty())
            MvSystem::ShellOpen(address);
    } catch (...) {
        // Help that cannot be shown is not an error of the preferences.
    }
}

// Loads the picture, scales it for the preview and makes it the current logo. The result is true
// only when all of that happened; on failure the user sees a message box and mLogoFile, name and
// preview stay unchanged.
bool MvwxQuillonPrefsDlg::ShowLogo(const MvString& path)
{
    if (!mLogoPreview) {
        Layout();
        return false;
    }
    const MvFileSpec file(path);
    const int32_t type = file.GetFileType();
    // These two types are turned away by file type before loading, each with its own text.
    if (type == MvFileType::Photoshop || type == MvFileType::Png) {
        const char* text = type == MvFileType::Photoshop ? "PhotoShop Data format not supported"
                                                         : "Portable Network Graphics file format not supported!";
        MvwxMessageBox(this, MvDorvikString(text), MvDorvikString("Alert"), wxOK | wxICON_EXCLAMATION);
        return false;
    }
    // Only a regular file goes to the image handlers: a folder, FIFO or device named by
    // the library would block or fail inside them.
    wxImage image;
    if (!path.IsEmpty() && GetRegularFileSize(file) >= 0) {
        // Loader errors stay out of the wxWidgets log, because the message box below reports the
        // failure.
        wxLogNull quiet;
        image.LoadFile(MvwxToWxString(path), wxBITMAP_TYPE_ANY);
    }
    bool shown = false;
    if (!image.IsOk()) {
        MvwxMessageBox(nullptr, MvDorvikString("Image is not OK!"), MvDorvikString("Error"), wxOK | wxICON_ERROR);
    } else {
        const int w = image.GetWidth(), h = image.GetHeight();
        // The longer side becomes 48 and the other follows in proportion: 400 x 100 gives 100 /
        // 400 * 48 = 12, so 48 x 12. A very flat 4800 x 20 would round down to 0, which the
        // minimum of 1 prevents. Square pictures take 48 x 48, and smaller ones are enlarged.
        int width = kLogoSize, height = kLogoSize;
        if (w > h)
            height = std::max(1, static_cast<int>(static_cast<double>(h) / w * kLogoSize));
        else if (h > w)
            width = std::max(1, static_cast<int>(static_cast<double>(w) / h * kLogoSize));
        mLogoPreview->SetBitmap(wxBitmap(image.Scale(width, height, wxIMAGE_QUALITY_HIGH)));
        mLogoPreview->SetToolTip(MvwxToWxString(path));
        // Set only after a successful load, since Apply sends this path as the report's logo.
        mLogoFile = file;
        // The label shows a shortened path; the full one is in the tool tips.
        mLogoName->SetLabel(MvwxToWxString(MvShortenPath(path, kShownPathLength)));
        mLogoName->SetToolTip(MvwxToWxString(path));
        shown = true;
    }
    // The scaled bitmap is smaller than its place; the fixed minimum keeps the preview at 64 x 64
    // whatever the picture's proportions.
    mLogoPreview->SetMinSize(wxSize(kPreviewBox, kPreviewBox));
    Layout();
    return shown;
}

// Builds the value the constructor takes apart: the status code in the low byte, joined with the
// flag for absolute density.
int32_t MvwxQuillonPrefsDlg::GetDensityMode() const
{
    const int item = mDensityRadio->GetSelection();
    // Without a selected item the mode is -1; all its bits are set already, so the flag added
    // below does not change it.
    int32_t mode = item >= 0 && item < 4 ? kStatusCodes[item] : -1;
    if (mDensityChoice->GetSelection() == 1)
        mode |= kAbsoluteDensity;
    return mode;
}

// The order matters: the settings are written first, because the messages that follow announce
// them and receivers may read them.
void MvwxQuillonPrefsDlg::Apply()
{
    {
        // The inner block ends this object's life before the first message is sent.
        MvwxPrefs prefs;
        prefs.SetInt("GeneralSettings/LengthUnitIdx", mUnitChoice->GetSelection());
        // The text is stored beside the index, and for the unit it is the localized name put into
        // the choice by the constructor.
        prefs.SetString("GeneralSettings/LengthUnitStr", MvwxToMvString(mUnitChoice->GetStringSelection()));
        prefs.SetInt("GeneralSettings/DefaultColorSpaceIdx", mColorSpaceChoice->GetSelection());
        prefs.SetString(
            "GeneralSettings/DefaultColorSpaceStr", MvwxToMvString(mColorSpaceChoice->GetStringSelection()));
        prefs.SetBool("TVAlwaysUseXYZ", mAlwaysXyzCheck->GetValue());
        prefs.SetString("ReportPath", MvwxToMvString(mPathText->GetValue()));
        prefs.SetInt("ReportFormat", mXmlRadio->GetValue() ? kXmlFormat : kPdfFormat);
        // No selection is -1 and counts as the first entry, dE76.
        const int deltaE = std::max(0, mDeltaEChoice->GetSelection());
        prefs.SetInt("ReportDeltaEMethod", deltaE < mDeltaECodes.GetSize() ? mDeltaECodes[deltaE] : kDeltaE76);
        prefs.SetBool("ReportAutoLaunch", mAutoLaunchCheck->GetValue());
    }
    const int32_t density = GetDensityMode();
    auto* densityOwner = dynamic_cast<MvwxDorvikPrefsOwner*>(mOwner);
    // The colour space is announced only when there is an owner and that owner does not report its
    // density view as shown. An owner that is no MvwxDorvikPrefsOwner counts as not showing it.
    if (mOwner && !(densityOwner && densityOwner->IsViewDensityShown())) {
        MvString space;
        {
            MvwxPrefs prefs;
            // Read back from the settings, so this is the name written a few lines above.
            space = prefs.GetString("GeneralSettings/DefaultColorSpaceStr", MvString());
        }
        // Sent directly and not through Send, because this message carries 0 in place of the
        // dialog's CommId.
        SendToApp(MvAppMessage(MvColorSetInfo, 0, 1, space, 0));
    }
    // The step through int64_t extends the sign, so a mode of -1 arrives as -1 in 64 bits and not
    // as 4294967295.
    Send(MvDorvikDensityMode, static_cast<uint64_t>(static_cast<int64_t>(density)), MvString());
    // Follows the closed settings block, so a receiver that reads the settings now finds the new
    // values.
    Send(MvDorvikPrefsChanged, 0, MvString());
    MvString curves;
    {
        MvwxGlobalData global;
        curves = global.GetString("TviActive", MvString());
    }
    Send(MvDorvikTviCommands, kTviCommandsParam, curves);
    // Without a picture in the preview no logo was ever accepted, and no path is sent.
    if (mLogoPreview->GetBitmap().IsOk())
        Send(MvDorvikReportLogo, 0, mLogoFile.GetPath());
    Send(MvDorvikReportTitle, 0, MvwxToMvString(mTitleText->GetValue()));
}

void MvwxQuillonPrefsDlg::SetTitleText(const MvString& text, bool raiseEvent)
{
    // Cut first: the field refuses a whole text beyond its limit. A stored title longer
    // than the limit is cut as a typed one would be.
    const wxString cut = MvwxToWxString(text).Left(mMaxTitleLength);
    // SetValue raises wxEVT_TEXT and OnText then updates the count; ChangeValue below is silent,
    // so that path has to call UpdateRemaining itself.
    if (raiseEvent) {
        mTitleText->SetValue(cut);
        return;
    }
    mTitleText->ChangeValue(cut);
    UpdateRemaining();
}

void MvwxQuillonPrefsDlg::UpdateRemaining()
{
    // Counts characters, not bytes: with a limit of 50, a title of 12 characters leaves 38. The
    // result never falls below 0.
    const int remaining = std::max(0, mMaxTitleLength - static_cast<int>(mTitleText->GetValue().length()));
    mRemainingText->SetLabel(wxString::Format("%d", remaining));
}

void MvwxQuillonPrefsDlg::ShowToneInfo()
{
    // The key is looked up afresh on each call, so the text can be switched back and forth with
    // the check box.
    const char* key = mAlwaysXyzCheck->GetValue() ? "TVUseXYZInfo" : "TVUseSpectralInfo";
    MvwxSetWrappedLabel(mToneInfoText->GetParent(), mToneInfoText->GetId(), MvDorvikText(key), mToneInfoSizer, true);
}

// Uses each control's present text as the key and replaces it with the string found. It therefore
// has to run once, and before values are filled in: the report path is set only afterwards,
// because a non-empty field would be looked up too.
void MvwxQuillonPrefsDlg::LocalizeChildren(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren()) {
        // The title and the logo's name are values, not captions.
        if (child == mTitleText || child == mLogoName)
            continue;
        // Tested before wxStaticBox, because on Windows wxRadioBox derives from it and its items
        // would otherwise be passed over.
        if (auto* box = dynamic_cast<wxRadioBox*>(child)) {
            for (unsigned i = 0; i < box->GetCount(); ++i)
                box->SetString(i, MvDorvikText(MvwxToMvString(box->GetString(i))));
        } else if (auto* group = dynamic_cast<wxStaticBox*>(child)) {
            group->SetLabel(MvDorvikText(MvwxToMvString(group->GetLabel())));
            // Most controls sit inside the groups, so without this descent only the group titles
            // and the bottom buttons would be translated.
            LocalizeChildren(group);
        } else if (auto* field = dynamic_cast<wxTextCtrl*>(child)) {
            if (!field->IsEmpty())
                field->SetValue(MvDorvikText(MvwxToMvString(field->GetValue())));
        } else if (dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxButton*>(child) ||
            dynamic_cast<wxCheckBox*>(child) || dynamic_cast<wxRadioButton*>(child)) {
            const wxString label = child->GetLabel();
            if (!label.empty())
                child->SetLabel(MvDorvikText(MvwxToMvString(label)));
        }
    }
}

void MvwxQuillonPrefsDlg::Send(int32_t id, uint64_t param, const MvString& text)
{
    // Stamps the message with the CommId taken from the owner, so the library sees the dialog's
    // messages under the owner's id.
    SendToApp(MvAppMessage(id, CommId, param, text, 0));
}
