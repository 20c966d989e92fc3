/*
 * Runs a proof evaluation dialog with pages for results, job fields and the label. The chosen
 * reference, method and job fields are gathered into a text record and sent to the application;
 * its answers arrive in HandleMessage, which fills the reference lists, the result rows and the
 * label. mReference holds the reference in use for both the data set and the profile mode. The
 * arrays mProfiles and mReferenceDataSets must stay in step with their list controls, because an
 * index from a control is used directly in the array. Settings are stored when a report is saved
 * and when the dialog is cancelled.
 */
#include "Projects/MvDorvik/Proof/MvwxProofDlg.h"

#include <algorithm>
#include <exception>

#include <wx/bookctrl.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvTools/MvDebug.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxClasses/Views/MvwxQualityPane.h"
#include "Projects/MvDorvik/Proof/MvwxProofResultPanel.h"

namespace {

constexpr int kLabelBorder = 5;
constexpr int kDefaultReportFormat = 14;
// Result keys of the overall outcome: the PSD grade and the pass of every method.
constexpr int kOverallGradeCategory = 22;
constexpr int kOverallPassCategory = 23;
constexpr int kLastRowCategory = 19; // categories read for rows: 0 to 19
constexpr int kMediaRelativeType = 7;
constexpr int kSharedCategories[] = {3, 5}; // the second category of a shared row never hides it
constexpr const char* kNoResult = "-";
// The measurement condition and calibration date rows of the job fields.
constexpr int kMeasConditionRows[] = {5, 6};
// A reply this dialog never asks for, addressed to a check box it lacks.
constexpr const char* kReportOption = "ReportCheckPrintStandard";

// Message parameters are unsigned, so -1 travels as 2^64 - 1 and becomes -1 again when it is read
// as a signed 64-bit number.
constexpr uint64_t Wide(int64_t value)
{
    return static_cast<uint64_t>(value);
}

MvString Localised(const MvString& key, bool record = false)
{
    return MvLanguage::Get()->GetString(key, key, record);
}

// The "path\ndescription" of a list entry.
void SplitEntry(const MvString& text, MvString* path, MvString* description)
{
    // For "a.icc\r\nCoated\r\n" the split at the first line feed gives "a.icc\r" and "Coated\r\n";
    // the loop below strips the line ends and leaves "a.icc" and "Coated". Without a line feed the
    // whole text is the path.
    const int lineEnd = text.Find("\n");
    *path = lineEnd < 0 ? text : text.Mid(0, lineEnd);
    *description = lineEnd < 0 ? MvString() : text.Mid(lineEnd + 1);
    for (MvString* part : {path, description})
        while (!part->IsEmpty()
            && ((*part)[part->GetLength() - 1] == '\r' || (*part)[part->GetLength() - 1] == '\n'))
            *part = part->Mid(0, part->GetLength() - 1);
}

MvString FileNameOf(const MvString& path)
{
    MvFileSpec file;
    file.SetPath(path);
    return file.GetFileName();
}

// A picture of the program's folder, of the given type; empty when it is missing.
wxBitmap ProgramImage(const char* name, wxBitmapType type)
{
    const wxString path = MvwxToWxString(MvFileSpec(name, MvFolder::Program).GetPath());
    if (!wxFileExists(path))
        return wxBitmap();
    // Keeps the toolkit from reporting a load error while this object lives; the caller just gets
    // an empty bitmap.
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(path, type))
        return wxBitmap();
    return wxBitmap(image);
}

// The type by a method's original position, or -1 outside the table. GetProofType falls back on it
// when an item carries no type of its own.
int TypeOfMethod(int index)
{
    return index >= 0 && index < kProofMethodCount ? MvwxProofDlg::kProofTypes[index] : -1;
}

// Types 6 and 7 are the two PSD evaluations, which are shown with a grade where the other types
// show passed or failed.
bool IsPsdType(int type)
{
    return type == 6 || type == 7;
}

} // namespace

MvwxProofPage::MvwxProofPage(wxWindow* parent) :
    wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
}

// The help entry stands first, so the help button never reaches OnCommand.
// clang-format off
wxBEGIN_EVENT_TABLE(MvwxProofDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxProofDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxProofDlg::OnCommand)
    EVT_CHECKBOX(wxID_ANY, MvwxProofDlg::OnCommand)
    EVT_COMBOBOX(wxID_ANY, MvwxProofDlg::OnCommand)
    EVT_CHOICE(wxID_ANY, MvwxProofDlg::OnCommand)
    EVT_RADIOBUTTON(wxID_ANY, MvwxProofDlg::OnCommand)
    EVT_ACTIVATE(MvwxProofDlg::OnActivate)
    EVT_CHAR_HOOK(MvwxProofDlg::OnCharHook)
wxEND_EVENT_TABLE()
// clang-format on

MvwxProofDlg::MvwxProofDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    mInfoText = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
        wxALIGN_CENTER_HORIZONTAL, "staticText");
    wxSizer* top = ProofEvalDlgFunc(this, true, true);
    top->Insert(0, mInfoText, 0, wxEXPAND | wxALL, wxSizerFlags::GetDefaultBorder());
    mNotebook = dynamic_cast<wxBookCtrlBase*>(FindWindow(ID_PROOF_NOTEBOOK));
    // The three pages take the notebook as their parent, so construction cannot go on without it.
    if (!mNotebook)
        MV_RAISE(UnexpectedErr, "the proof dialog's layout has no notebook");
    for (MvwxProofPage*& page : mPages)
        page = new MvwxProofPage(mNotebook);

    // Results page: the panes and panels the layout places.
    MvwxProofPage* results = mPages[0];
    const wxBitmap quality = ProgramImage(kQualityImage, wxBITMAP_TYPE_TIFF);
    for (int category = 0; category < kProofCategories; ++category) {
        // These categories use the row of another category, so making controls for them would put
        // a second pair under the same window ids.
        if (category == kSharedCategories[0] || category == kSharedCategories[1])
            continue;
        const int panelId = ProofResultPanelId(category);
        const int paneId = ProofQualityPaneId(category);
        if (panelId < 0 || paneId < 0)
            continue;
        auto* panel
            = new MvwxProofResultPanel(results, panelId, wxSize(kProofRowPanelSide, kProofRowPanelSide));
        panel->LoadImages(kOkImage, kNotOkImage);
        auto* pane = new MvwxPATQualityPane(
            results, paneId, quality, wxSize(kProofQualityWidth, kProofQualityHeight));
        pane->SetState(kQualityReference);
    }
    auto* summary = new MvwxProofResultPanel(
        results, ID_PROOF_SUMMARY_PANEL, wxSize(kProofSummaryPanelSide, kProofSummaryPanelSide));
    summary->LoadImages(kOkImage, kNotOkImage);
    // Runs after the panes and panels are made, because it places windows that already exist.
    ProofEvalResultsPageFunc(results, true, true);
    mNotebook->AddPage(results, "ProofEvalResultsPage", false);
    // Ties the proof type to the item itself. RemoveMethod searches by this value, and
    // GetProofType reads it after a removal has shifted the positions.
    for (int i = 0; i < kProofMethodCount; ++i)
        MvwxControlAccessor(results, ID_PROOF_METHOD).SetItemData(i, kProofTypes[i]);

    // Job page.
    MvwxProofPage* job = mPages[1];
    // From here on a text field that loses the focus calls OnJobFieldKillFocus, although the label
    // panel is made only further down.
    BindJobFields(ProofEvalReportPageFunc(job, true, true));
    MvwxControlAccessor(job, ID_PROOF_SAVE_LABEL).Show(false);
    mNotebook->AddPage(job, "ProofEvalReportPage", false);

    // Label page.
    MvwxProofPage* label = mPages[2];
    auto* labelSizer = new wxBoxSizer(wxVERTICAL);
    mLabelPanel = new MvwxPrintLabelPanel(label, commId);
    mLabelPanel->SetId(ID_PROOF_LABEL_PANEL);
    mLabelPanel->SetOkImage(kOkImage);
    mLabelPanel->SetNotOkImage(kNotOkImage);
    labelSizer->Add(mLabelPanel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kLabelBorder);
    label->SetSizer(labelSizer);
    labelSizer->SetSizeHints(label);
    mNotebook->AddPage(label, "ProofEvalLabelPage", false);

    // Translated texts differ in width, so localising has to come before the sizes are measured
    // below.
    LocalizeWindow(this);

    mNotebook->SetInitialSize();
    SetInitialSize();
    if (wxWindow* header = FindWindow(ID_PROOF_HEADER_RESULT)) {
        const wxSize text = header->GetTextExtent(header->GetLabel());
        // The header never gets narrower than its translated text: a width of 80 with a text of
        // 120 becomes 120. Its height is that of the text.
        const wxSize size(std::max(header->GetSize().GetWidth(), text.GetWidth()), text.GetHeight());
        header->SetMinSize(size);
        header->SetSize(size);
    }
    const wxSize fitting = GetSizer()->GetMinSize();
    // The sizer's minimum covers the client area only; the conversion adds the frame and the title
    // bar.
    SetMinSize(ClientToWindowSize(fitting));
    SetSize(ClientToWindowSize(fitting));
    Layout();
    CentreOnParent(wxBOTH);

    SendToApp(MvAppMessage(MvDkProofReferenceData, CommId, MvDkProofEval, MvString(), 0));
    SendToApp(MvAppMessage(MvDkProfileListEntry, CommId, MvDkProofEval, MvString(), Wide(-1)));
    SendToApp(MvAppMessage(MvSupportsCommand, CommId, MvDkProofEval, MvString(), kMediaRelativeType));

    MvwxPrefs prefs;
    // Relies on the profile request above having been answered by now. Without a profile the
    // dialog starts in data mode, whatever mode was stored.
    if (mProfiles.GetSize() == 0)
        prefs.SetString(kRefTypeKey, "true");
    const bool dataMode = prefs.GetBool(kRefTypeKey, false);
    // The mode must be set before the settings are loaded, because LoadSettings asks IsDataMode
    // which list to use.
    MvwxControlAccessor(this, dataMode ? ID_PROOF_REF_DATA : ID_PROOF_REF_PROFILE).SetBool(true);
    LoadSettingsText(prefs.GetString(kSettingsKey, MvString()));
    SendEvaluation(0, GetSettingsText());

    RelayoutPages();
    Update();
    CentreOnParent(wxBOTH);
}

MvwxProofDlg::~MvwxProofDlg() = default;

bool MvwxProofDlg::IsDataMode()
{
    return MvwxControlAccessor(this, ID_PROOF_REF_DATA).GetBool();
}

// The parameter is 1 when a report is to be saved and 0 for a plain evaluation.
void MvwxProofDlg::SendEvaluation(uint64_t param, const MvString& text)
{
    SendToApp(MvAppMessage(MvDkProofEval, CommId, param, text, 0));
}

// The mode goes under a preference of its own, since the settings record does not contain it and
// the constructor needs it before it loads the record.
void MvwxProofDlg::StoreSettings(const MvDataBase& settings)
{
    MvwxPrefs prefs;
    prefs.SetString(kSettingsKey, settings.ToString());
    prefs.SetString(kRefTypeKey, IsDataMode() ? "true" : "false");
}

void MvwxProofDlg::RelayoutPages()
{
    Layout();
    for (int i = 0; i < 2; ++i)
        mPages[i]->Layout();
    Refresh();
}

// ---- Commands -------------------------------------------------------------------------

void MvwxProofDlg::OnCommand(wxCommandEvent& event)
{
    Guarded([&] {
        switch (event.GetId()) {
        case MvCloseId:
        case ID_TOOL_CANCEL:
        case MvCloseFrameId:
            Cancel();
            break;
        case ID_PROOF_REF_DATA:
            ChooseDataMode();
            break;
        case ID_PROOF_REF_DATA_CHOICE:
            SelectReference(ID_PROOF_REF_DATA_CHOICE, mReferenceDataSets);
            // The name is remembered so that a later return to this mode can select the same data
            // set again.
            mReferenceDataName = mReference.GetFileName();
            break;
        case ID_PROOF_REF_PROFILE:
            ChooseProfileMode();
            break;
        case ID_PROOF_REF_PROFILE_COMBO:
            SelectReference(ID_PROOF_REF_PROFILE_COMBO, mProfiles);
            mProfileName = mReference.GetFileName();
            break;
        case ID_PROOF_METHOD:
            SendEvaluation(0, GetSettingsText());
            RelayoutPages();
            break;
        case ID_PROOF_SAVE_REPORT: {
            MvDataBase settings = GetSettings();
            // Stored before the output key is added, so "ProofOutput" goes out with this one
            // message and does not end up in the preferences.
            StoreSettings(settings);
            settings.SetString("ProofOutput", "Report");
            SendEvaluation(1, settings.ToString());
            break;
        }
        default:
            break;
        }
    });
}

void MvwxProofDlg::ChooseDataMode()
{
    MvwxControlAccessor choice(this, ID_PROOF_REF_DATA_CHOICE);
    if (choice.GetCount() > 0)
        choice.SetInt(std::max(0, choice.FindString(mReferenceDataName)));
    choice.Enable(true);
    MvwxControlAccessor(this, ID_PROOF_REF_PROFILE_COMBO).Enable(false);
    SelectReference(ID_PROOF_REF_DATA_CHOICE, mReferenceDataSets);
    mReferenceDataName = mReference.GetFileName();
}

void MvwxProofDlg::ChooseProfileMode()
{
    MvwxControlAccessor combo(this, ID_PROOF_REF_PROFILE_COMBO);
    combo.Enable(true);
    MvwxControlAccessor(this, ID_PROOF_REF_DATA_CHOICE).Enable(false);
    // The answer empties and refills the combo box, so the selection has to be looked up again by
    // the remembered name afterwards.
    SendToApp(MvAppMessage(MvDkProfileListEntry, CommId, MvDkProofEval, MvString(), Wide(-1)));
    const int found = combo.FindString(mProfileName);
    const int count = mProfiles.GetSize();
    // Entry 0 is never chosen by default.
    if (found > 0 && found < count && found < combo.GetCount()) {
        combo.SetInt(found);
        mReference = mProfiles[found];
    } else if (count >= 2 && combo.GetCount() >= 2) {
        combo.SetInt(1);
        mReference = mProfiles[1];
    }
    SendEvaluation(0, GetSettingsText());
}

// Takes the reference at the control's selected position and starts an evaluation. Without a
// selection it chooses entry 1 for profiles and entry 0 for data sets. If the position lies beyond
// the list, as with 1 in a list of one profile, mReference keeps its value, but the evaluation is
// still sent.
void MvwxProofDlg::SelectReference(int id, const MvArray<MvFileSpec>& list)
{
    MvwxControlAccessor control(this, id);
    int index = control.GetInt();
    if (index < 0) {
        index = id == ID_PROOF_REF_PROFILE_COMBO ? 1 : 0;
        if (index < control.GetCount())
            control.SetInt(index);
    }
    if (index >= 0 && index < list.GetSize())
        mReference = list[index];
    SendEvaluation(0, GetSettingsText());
}

// ---- Settings -------------------------------------------------------------------------

void MvwxProofDlg::LoadSettings(const MvDataBase& settings)
{
    // The mode comes from the radio buttons, not from the record, so they must be set before this
    // call.
    const bool dataMode = IsDataMode();
    const MvArray<MvFileSpec>& list = dataMode ? mReferenceDataSets : mProfiles;
    const int active = dataMode ? ID_PROOF_REF_DATA_CHOICE : ID_PROOF_REF_PROFILE_COMBO;
    MvwxControlAccessor(this, dataMode ? ID_PROOF_REF_PROFILE_COMBO : ID_PROOF_REF_DATA_CHOICE).Enable(false);
    MvwxControlAccessor control(this, active);
    control.Enable(true);

    // The record holds a full path while the lists show file names, so the search uses the file
    // name alone. A reference that is gone falls back to the first data set or to profile entry 1.
    int index = control.FindString(FileNameOf(settings.GetString("ProofReference", MvString())));
    if (index < 0)
        index = dataMode ? 0 : 1;
    if (index < control.GetCount())
        control.SetInt(index);
    if (index < list.GetSize()) {
        mReference = list[index];
        (dataMode ? mReferenceDataName : mProfileName) = mReference.GetFileName();
    }

    MvwxControlAccessor method(this, ID_PROOF_METHOD);
    const int stored = settings.GetInt("ProofMethod", 0);
    // The method is stored as a position. One that no longer exists, for instance 4 in a list of
    // four, selects the first method.
    if (method.GetCount() > 0)
        method.SetInt(stored >= 0 && stored < method.GetCount() ? stored : 0);

    for (const MvProofJobField& field : kProofJobFields)
        MvwxControlAccessor(this, field.fieldId).ChangeValue(settings.GetString(field.key, MvString()));
    mLabelPanel->SetJobInfo(settings);
    mLabelPanel->SetProofType(GetProofType());
}

void MvwxProofDlg::LoadSettingsText(const MvString& text)
{
    MvDataBase settings;
    settings.Parse(text);
    LoadSettings(settings);
}

// The counterpart of LoadSettings: it collects the record from the controls, mReference and the
// report preferences. It reads live controls, so it must be called while they still exist.
MvDataBase MvwxProofDlg::GetSettings()
{
    MvwxPrefs prefs;
    MvDataBase settings;
    settings.SetString("ReportPath", prefs.GetString("ReportPath", MvString()));
    settings.SetInt("ReportFormat", prefs.GetInt("ReportFormat", kDefaultReportFormat));
    settings.SetString("ProofReference", mReference.GetPath());
    // The number that arrived with the data set in its MvDkProofReferenceData message; it has no
    // meaning for a profile, so it is left out in that mode.
    if (IsDataMode())
        settings.SetInt(
            "ProofReferenceIdx", MvwxControlAccessor(this, ID_PROOF_REF_DATA_CHOICE).GetSelectedItemData());
    settings.SetInt("ProofMethod", MvwxControlAccessor(this, ID_PROOF_METHOD).GetInt());
    for (const MvProofJobField& field : kProofJobFields)
        settings.SetString(field.key, MvwxControlAccessor(this, field.fieldId).GetValue());
    return settings;
}

MvString MvwxProofDlg::GetSettingsText()
{
    return GetSettings().ToString();
}

int MvwxProofDlg::GetProofType()
{
    MvwxControlAccessor method(this, ID_PROOF_METHOD);
    const int index = method.GetInt();
    if (index < 0)
        return -1;
    // The item's own type: an index no longer names the method once one before it went.
    const int type = method.GetItemData(index);
    // Item data of 0 or less counts as not set, and the type then comes from the table by
    // position.
    return type > 0 ? type : TypeOfMethod(index);
}

// ---- Job page -------------------------------------------------------------------------

void MvwxProofDlg::BindJobField(wxWindow* window)
{
    if (dynamic_cast<wxTextCtrl*>(window))
        window->Bind(wxEVT_KILL_FOCUS, &MvwxProofDlg::OnJobFieldKillFocus, this);
}

// Walks nested sizers recursively to reach fields at any depth. Spacers are neither window nor
// sizer and are passed over.
void MvwxProofDlg::BindJobFields(wxSizer* sizer)
{
    if (!sizer)
        return;
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (item->IsWindow())
            BindJobField(item->GetWindow());
        else if (item->IsSizer())
            BindJobFields(item->GetSizer());
    }
}

void MvwxProofDlg::OnJobFieldKillFocus(wxFocusEvent& event)
{
    try {
        // The fields are bound before the label panel is created, so the pointer can still be null
        // when a focus event arrives.
        if (mLabelPanel && event.GetEventType() == wxEVT_KILL_FOCUS)
            mLabelPanel->SetJobInfo(GetSettings());
    } catch (const MvError& error) {
        // Logged here so that the exception does not pass into the toolkit's event handling.
        DebugWriteString(0, "MvwxProofDlg: the label's job information: " + error.GetText() + "\n");
    }
    // The text control needs the event for its own focus handling, so it is passed on even after
    // an error.
    event.Skip();
}

void MvwxProofDlg::ShowJobRows()
{
    for (int row : kMeasConditionRows) {
        MvwxControlAccessor(this, kProofJobFields[row].labelId).Show(true);
        MvwxControlAccessor(this, kProofJobFields[row].fieldId).Show(true);
    }
}

void MvwxProofDlg::OnActivate(wxActivateEvent& event)
{
    if (event.GetActive() && !IsDataMode()) {
        auto* combo = dynamic_cast<MvwxFilteredComboBox*>(FindWindow(ID_PROOF_REF_PROFILE_COMBO));
        // Asks for the profiles again when the window becomes active, so the list is up to date.
        // With a filter text typed in this is left out, because the answer would clear the combo
        // box under the user.
        if (combo && combo->GetFilterText().IsEmpty())
            SendToApp(MvAppMessage(MvDkProfileListEntry, CommId, MvDkProofEval, MvString(), Wide(-1)));
    }
    event.Skip();
}

// ---- Results --------------------------------------------------------------------------

void MvwxProofDlg::ShowResults(const MvString& text)
{
    const MvString deltaKinds[][2]
        = {{"Delta-L", "dL"}, {"Delta-Ch", "dCh"}, {"Delta-H", "dH"}, {"DeltaE-2000", "dE00"}};
    MvString deltaTexts[4];
    for (int k = 0; k < 4; ++k)
        deltaTexts[k] = MvLanguage::Get()->GetString(deltaKinds[k][0], deltaKinds[k][1], true);
    auto deltaText = [&](const char* key) {
        for (int k = 0; k < 4; ++k)
            if (deltaKinds[k][0] == key)
                return deltaTexts[k];
        return MvString();
    };
    // An empty result leaves the rows as they are shown now.
    if (text.IsEmpty()) {
        Layout();
        return;
    }
    MvDataBase record;
    record.Parse(text);
    const int type = GetProofType();
    const bool relative = type == kMediaRelativeType;

    MvwxControlAccessor(this, ID_PROOF_HEADER_CATEGORY)
        .SetText(Localised(relative ? "ProofCategoryAbs" : "ProofCategory"));
    MvwxControlAccessor(this, ID_PROOF_REL_LABEL).Show(relative);
    for (int p = 0; p < kProofRelPanels; ++p)
        MvwxControlAccessor(this, ID_PROOF_REL_FIRST_PANEL + p).Show(relative);

    // Fields are addressed as "category/field", such as "4/Limit". Each category with a limit
    // fills one row; the controls of a row have consecutive ids from firstId on.
    for (int category = 0; category <= kLastRowCategory; ++category) {
        const MvProofResultRow* row = ProofResultRow(category);
        if (!row)
            continue;
        wxWindow* controls[kProofRowControls];
        bool complete = true;
        for (int c = 0; c < kProofRowControls; ++c)
            complete = (controls[c] = FindWindow(row->firstId + c)) != nullptr && complete;
        auto* pane = dynamic_cast<MvwxPATQualityPane*>(controls[kProofPane]);
        auto* panel = dynamic_cast<MvwxProofResultPanel*>(controls[kProofPanel]);
        if (!complete || !pane || !panel)
            continue;
        const MvString prefix = MvString::Format("%d/", category);
        const MvString limitText = record.GetString(prefix + "Limit", MvString());
        const int limit = record.GetInt(prefix + "Limit", -1);
        // A missing limit reads as -1 and hides the row. Categories 3 and 5 are exempt, because
        // the category they share it with may have just filled that row.
        if (limit < 0) {
            if (category != kSharedCategories[0] && category != kSharedCategories[1])
                for (wxWindow* control : controls)
                    control->Show(false);
            continue;
        }
        for (wxWindow* control : controls)
            control->Show(true);
        const MvString result = record.GetString(prefix + "Result", MvString());
        const int score = record.GetInt(prefix + "Score", 0);
        const MvString tip = "Limit: " + limitText;
        pane->SetValue(score);
        pane->SetPercentageMode(record.GetBool(prefix + "OK", false));
        pane->SetToolTip(MvwxToWxString(tip));
        panel->SetProofType(type);
        // The mark is chosen in this order: "-" means no value whatever the type; PSD types show
        // their grade, or undetermined when it lies outside A to C; the others compare the score
        // with 100, so 100 still passes and 101 fails.
        if (result == kNoResult) {
            panel->SetState(MvwxProofResultPanel::kNoValue);
        } else if (IsPsdType(type)) {
            const int grade = record.GetInt(prefix + "PSDQuality", -1);
            panel->SetState(grade >= MvwxProofResultPanel::kGradeA && grade <= MvwxProofResultPanel::kGradeC
                    ? grade
                    : MvwxProofResultPanel::kUndetermined);
        } else {
            panel->SetState(score <= 100 ? MvwxProofResultPanel::kPassed : MvwxProofResultPanel::kFailed);
        }
        panel->SetToolTip(MvwxToWxString(tip));
        panel->Refresh();
        // In a media relative evaluation category 0 is named as the white point; otherwise the key
        // is "Proof" followed by the name in the record.
        const MvString nameKey = category == 0 && relative
            ? MvString("ProofWhitePoint")
            : "Proof" + record.GetString(prefix + "Name", MvString());
        MvwxControlAccessor(controls[kProofName]).SetText(Localised(nameKey));
        MvwxControlAccessor(controls[kProofDelta]).SetText(deltaText(row->deltaKey));
        MvwxControlAccessor(controls[kProofResult]).SetText(result);
        MvwxControlAccessor(controls[kProofLimit]).ChangeValue(limitText);
    }

    const bool passed = record.GetBool(MvString::Format("%d/OK", kOverallPassCategory), false);
    MvString summaryText = Localised(passed ? "ProofValidationPassed" : "ProofValidationFailed");
    if (auto* summary = dynamic_cast<MvwxProofResultPanel*>(FindWindow(ID_PROOF_SUMMARY_PANEL))) {
        summary->SetProofType(type);
        struct Standard {
            int type;
            const char* standard;
            const char* proofType;
        };
        static constexpr Standard kStandards[] = {{1, "ISO12647-7:Current", "ProofType_ISO12647-7"},
            {3, "ISO12647-8:Current", "ProofType_ISO12647-8"},
            {6, "FograPSDSideBySide", "FograPSDEvaluation"},
            {7, "FograPSDMediaRelative", "FograPSDEvaluation"}};
        // Looks up the texts for the placeholders in the summary. A type without an entry here
        // keeps the text as it was localised and the summary mark as it was.
        for (const Standard& s : kStandards) {
            if (s.type != type)
                continue;
            summaryText = summaryText.Replace("%STANDARD%", Localised(s.standard))
                              .Replace("%PROOFTYPE%", Localised(s.proofType));
            // PSD types take the overall grade from "22/Result", the others the overall pass from
            // "23/OK".
            summary->SetState(IsPsdType(type)
                    ? record.GetInt(MvString::Format("%d/Result", kOverallGradeCategory), -1)
                    : (passed ? MvwxProofResultPanel::kPassed : MvwxProofResultPanel::kFailed));
        }
        summary->Refresh();
    }
    MvwxControlAccessor(this, ID_PROOF_SUMMARY_TEXT).SetText(summaryText);
    Layout();
}

// ---- Messages -------------------------------------------------------------------------

void MvwxProofDlg::RemoveMethod(int type)
{
    MvwxControlAccessor method(this, ID_PROOF_METHOD);
    const int selected = method.GetInt();
    for (int i = 0; i < method.GetCount(); ++i) {
        if (method.GetItemData(i) != type)
            continue;
        method.DeleteItem(i);
        // Deleting the selected method would leave the list without a selection, so the first
        // remaining one takes its place.
        if (i == selected && method.GetCount() > 0)
            method.SetInt(0);
        // Stops at the first match, since the deletion has moved the later items down by one.
        return;
    }
}

void MvwxProofDlg::AddProfile(const MvString& text)
{
    MvString path;
    MvString description;
    SplitEntry(text, &path, &description);
    MvFileSpec profile;
    profile.SetPath(path);
    const MvString name = profile.GetFileName();
    const MvString item = description.IsEmpty() ? name : description + " | " + name;
    // The array's size before the append is the new entry's position. Appending first would make
    // it one too high and put the combo box out of step with mProfiles.
    MvwxControlAccessor(this, ID_PROOF_REF_PROFILE_COMBO).InsertItem(mProfiles.GetSize(), item);
    mProfiles.Append(profile);
}

void MvwxProofDlg::HandleMessage(const MvAppMessage& message)
{
    try {
        switch (message.Id) {
        case MvSupportsCommand: {
            const int64_t which = message.GetParam2Int();
            // Only the two PSD methods can be taken away, and only by an answer that reads as
            // false.
            if (message.GetParamInt() == MvDkProofEval && (which == 6 || which == 7)
                && message.Text != kReportOption && !message.Text.ToBool())
                RemoveMethod(static_cast<int>(which));
            return;
        }
        case MvDkProfileListEntry:
            // An empty text announces a new list. The entries follow one message at a time, and
            // MvDkProfileListEnd closes it.
            if (message.Text.IsEmpty()) {
                MvwxControlAccessor(this, ID_PROOF_REF_PROFILE_COMBO).Clear();
                mProfiles.RemoveAll();
            } else {
                AddProfile(message.Text);
            }
            return;
        case MvDkProfileListEnd: {
            MvwxControlAccessor combo(this, ID_PROOF_REF_PROFILE_COMBO);
            // Clearing the list dropped the selection, so the remembered profile is looked up by
            // name. If it is gone, SelectReference chooses the default, and the name is then
            // updated to match.
            const int found = combo.FindString(mProfileName);
            if (found >= 0)
                combo.SetInt(found);
            SelectReference(ID_PROOF_REF_PROFILE_COMBO, mProfiles);
            mProfileName = mReference.GetFileName();
            return;
        }
        case MvDkProofEval:
            // The rows and the label are filled from the same text. The job fields and the type
            // are handed over again, so the label matches the settings now in the controls.
            ShowResults(message.Text);
            ShowJobRows();
            mLabelPanel->SetResults(message.Text);
            mLabelPanel->SetJobInfo(GetSettings());
            mLabelPanel->SetProofType(GetProofType());
            return;
        case MvDkProofReferenceData: {
            if (message.GetParam2Int() != MvDkProofEval)
                return;
            MvFileSpec dataSet;
            dataSet.SetPath(message.Text);
            // Read before the append, so it is the new entry's position in both the array and the
            // choice control.
            const int index = mReferenceDataSets.GetSize();
            mReferenceDataSets.Append(dataSet);
            MvwxControlAccessor choice(this, ID_PROOF_REF_DATA_CHOICE);
            choice.InsertItem(index, dataSet.GetFileName());
            choice.SetItemData(index, message.GetParamInt());
            return;
        }
        case MvDkProofInfoText:
            mInfoText->SetLabel(MvwxToWxString(message.Text));
            Layout();
            return;
        default:
            MvwxToolDlg::HandleMessage(message);
        }
    } catch (const MvError& error) {
        // Errors end here with a log entry naming the message, so a bad answer does not throw into
        // the code that delivered it.
        DebugWriteString(
            0, MvString::Format("MvwxProofDlg: message %d: %s\n", message.Id, error.GetText().c_str()));
    } catch (const std::exception& error) {
        DebugWriteString(0, MvString::Format("MvwxProofDlg: message %d: %s\n", message.Id, error.what()));
    }
}

void MvwxProofDlg::Cancel()
{
    // Stored before the base class closes the dialog, because the settings are read from its
    // controls.
    StoreSettings(GetSettings());
    MvwxToolDlg::Cancel();
}

void MvwxProofDlg::OnCharHook(wxKeyEvent& event)
{
    // Escape on its own takes the same way out as the cancel buttons, so the settings are stored.
    // Other keys are passed on, or the controls would not receive them.
    if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers())
        Guarded([&] { Cancel(); });
    else
        event.Skip();
}

void MvwxProofDlg::ShowHelp(const MvString& /*topic*/)
{
    // The requested topic is ignored: the whole dialog has a single help page.
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
