/*
 * Holds what the setup wizards share, the factory that picks one by device name, the holder that
 * keeps one, the i1Pro wizard and the read-only settings grid. Wizard data goes through
 * HandleMessage to OnDeviceAttributes or LoadSettingsText, control events go through
 * RouteToWizardButton to the virtual OnWizardButton, and answers leave by SendReport. Ending a
 * wizard hides it or ends its modal loop; deleting it is a separate step that Release starts and
 * that ShowModal completes if a run was still on the stack.
 */
#include "MvwxClasses/Wizards/MvwxDeviceSelection.h"

#include <cstring>

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"
#include "MvwxClasses/Wizards/MvwxDeviceOptionsBarbieriSpectroDlg.h"
#include "MvwxClasses/Wizards/MvwxDeviceOptionsFD9Dlg.h"
#include "MvwxClasses/Wizards/MvwxDeviceOptionsTechkonDlg.h"
#include "MvwxClasses/Wizards/MvwxDeviceOptionseXactDlg.h"
#include "MvwxClasses/Wizards/MvwxDeviceOptionsi1iODlg.h"
#include "MvwxClasses/Wizards/MvwxDeviceOptionsi1iSis2Dlg.h"

// ---- Base ---------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(MvwxDeviceOptionsBaseDlg, MvwxModalDialog)
    EVT_BUTTON(wxID_ANY, MvwxDeviceOptionsBaseDlg::RouteToWizardButton)
    EVT_CHOICE(wxID_ANY, MvwxDeviceOptionsBaseDlg::RouteToWizardButton)
wxEND_EVENT_TABLE()

MvwxDeviceOptionsBaseDlg::MvwxDeviceOptionsBaseDlg(wxWindow* parent, uint64_t commId, const MvString& deviceName) :
    MvwxModalDialog(commId, parent, wxID_ANY, MvwxToWxString(Localize("Setup Wizard", "Setup Wizard")),
        wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
    mDeviceName(deviceName)
{
}

MvwxDeviceOptionsBaseDlg::~MvwxDeviceOptionsBaseDlg() = default;

MvString MvwxDeviceOptionsBaseDlg::Localize(const MvString& key, const MvString& defaultText)
{
    return MvLanguage::Get()->GetString(key, defaultText, true);
}

void MvwxDeviceOptionsBaseDlg::SetWizardValue(int32_t value) { mWizardValue = value; }

int32_t MvwxDeviceOptionsBaseDlg::GetWizardValue() { return mWizardValue; }

MvString MvwxDeviceOptionsBaseDlg::GetDeviceName() { return mDeviceName; }

// Does nothing in the base. RouteToWizardButton does not skip the event, so a click that no
// derived wizard handles ends here.
void MvwxDeviceOptionsBaseDlg::OnWizardButton(wxCommandEvent& /*event*/) { }

// EndModal is valid just inside a modal loop, so a wizard shown without one is hidden instead.
// Neither path deletes the window.
void MvwxDeviceOptionsBaseDlg::EndWizard(int32_t result)
{
    if (IsModal())
        EndModal(result);
    else
        Hide();
}

void MvwxDeviceOptionsBaseDlg::LoadSettingsText(const MvString& text)
{
    // Parsed aside: a text that does not parse leaves the record as it was.
    MvDataBase settings;
    settings.Parse(text);
    mSettings = settings;
}

int MvwxDeviceOptionsBaseDlg::ShowModal()
{
    // A wizard that is already on screen gets no second modal loop; the caller receives 0 straight
    // away.
    if (IsShown() || IsModal())
        return 0;
    Centre(wxBOTH);
    // Counted before the loop starts, so that a Release arriving during the run sees it and holds
    // back Destroy. With one run the count goes 1, then 0 after the loop, and the window is
    // destroyed here if mReleased was set meanwhile.
    ++mModalRuns;
    const int result = MvwxModalDialog::ShowModal();
    // A release during the run left the deletion to the last run on the stack.
    if (--mModalRuns == 0 && mReleased)
        Destroy();
    return result;
}

int MvwxDeviceOptionsBaseDlg::ShowModalAndReport()
{
    // The qualified name bypasses the virtual call. MvwxDeviceOptionsi1ProDlg::ShowModal calls
    // this method, so a plain ShowModal() would come back here without end.
    const int result = MvwxDeviceOptionsBaseDlg::ShowModal();
    // Still works after a Release during the run: Destroy just queues the deletion, and CommId
    // keeps its value.
    SendReport(MvWizardReport, kWizardReportEnded, MvString(), result);
    return result;
}

bool MvwxDeviceOptionsBaseDlg::Show(bool show) { return MvwxModalDialog::Show(show); }

void MvwxDeviceOptionsBaseDlg::RequestClose(wxCloseEvent& event)
{
    // A close that cannot be refused is passed on to the default handling and ends without
    // EndWizard, so no result is reported from here.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    // EndWizard is virtual, so a derived wizard can report the 0 first. The veto then keeps the
    // window object alive for whoever holds a reference; its deletion stays with Release.
    EndWizard(0);
    event.Veto();
}

void MvwxDeviceOptionsBaseDlg::HandleMessage(const MvAppMessage& message)
{
    // Handled before the IsShown test, so a wizard can be filled while it is still hidden. Wizard
    // data with another selector is dropped here and does not reach MvwxModalDialog.
    if (message.Id == MvWizardData) {
        if (message.GetParamInt() == kWizardAttributes)
            OnDeviceAttributes(message);
        else if (message.GetParamInt() == kWizardSettings)
            LoadSettingsText(message.Text);
        return;
    }
    // A wizard that does not run does not react to the library's window messages.
    if (IsShown())
        MvwxModalDialog::HandleMessage(message);
}

void MvwxDeviceOptionsBaseDlg::Release()
{
    // While others hold references the base just takes one off. The last one is not passed on; the
    // steps below take its place.
    if (GetRefCount() > 1) {
        MvwxModalDialog::Release();
        return;
    }
    // The count is not lowered for the last reference, so a further Release gets this far again
    // and must not unregister or destroy a second time.
    if (mReleased)
        return;
    // The last reference: off the bus at once (the id stays, the final 4613 carries it);
    // the toolkit deletes the window when it is idle, never under a running modal loop.
    mReleased = true;
    UnregisterCommObject(this);
    // With a run on the stack the count is above 0 and ShowModal calls Destroy once the loop has
    // returned.
    if (mModalRuns == 0)
        Destroy();
}

void MvwxDeviceOptionsBaseDlg::SendReport(int32_t id, int64_t param, const MvString& text, int64_t param2)
{
    // The casts keep the bit pattern of negative numbers: a result of -1 travels as
    // 18446744073709551615 and has to be read back as a signed value.
    SendToApp(MvAppMessage(id, CommId, static_cast<uint64_t>(param), text, static_cast<uint64_t>(param2)));
}

void MvwxDeviceOptionsBaseDlg::RouteToWizardButton(wxCommandEvent& event)
{
    // Keeps an MvError from a wizard's handler out of the toolkit's event loop. Steps of the
    // handler after the throw are not run; exceptions of other types pass through.
    try {
        OnWizardButton(event);
    } catch (const MvError& error) {
        LogPrintf(0, "Setup wizard, control %d: %s\n", event.GetId(), error.GetMessage());
    }
}

// ---- Factory ------------------------------------------------------------------------------

namespace {

using WizardMaker = MvwxDeviceOptionsBaseDlg* (*)(wxWindow*, uint64_t, const MvString&);

// Gives each wizard's constructor the same function signature, so that the table can hold it as a
// plain pointer.
template <class Wizard>
MvwxDeviceOptionsBaseDlg* Make(wxWindow* parent, uint64_t commId, const MvString& deviceName)
{
    return new Wizard(parent, commId, deviceName);
}

struct WizardRow {
    const char* deviceName;
    WizardMaker make;
};

// Searched from the top; the first row whose name equals the device name decides. The
// families in order: Barbieri, Techkon, eXact, i1iO, i1Pro, i1iSis 2, FD-9.
const WizardRow kWizardRows[] = {
    {"barbieri Spectro LFP/Spectropad", Make<MvwxDeviceOptionsBarbieriSpectroDlg>},
    {"barbieri Spectro LFP", Make<MvwxDeviceOptionsBarbieriSpectroDlg>},
    {"barbieri Spectro LFP qb", Make<MvwxDeviceOptionsBarbieriSpectroDlg>},
    {"barbieri Spectro LFP (SIM)", Make<MvwxDeviceOptionsBarbieriSpectroDlg>},
    {"barbieri Spectro LFP qb (SIM)", Make<MvwxDeviceOptionsBarbieriSpectroDlg>},
    {"barbieri Spectro LFP qb spectral unit", Make<MvwxDeviceOptionsBarbieriSpectroDlg>},
    {"barbieri Spectropad", Make<MvwxDeviceOptionsBarbieriSpectroDlg>},
    {"barbieri Spectropad (SIM)", Make<MvwxDeviceOptionsBarbieriSpectroDlg>},
    {"TECHKON SpectroDens", Make<MvwxDeviceOptionsTechkonDlg>},
    {"TECHKON SpectroJet", Make<MvwxDeviceOptionsTechkonDlg>},
    {"eXact", Make<MvwxDeviceOptionseXactDlg>},
    {"eye-one iO", Make<MvwxDeviceOptionsi1iODlg>},
    // The i1iO 3 table too is taught its chart corners through this wizard: without it
    // nothing teaches them, and the table measures no chart.
    {"eye-one iO 3", Make<MvwxDeviceOptionsi1iODlg>},
    {"eye-one pro", Make<MvwxDeviceOptionsi1ProDlg>},
    {"eye-one pro 2", Make<MvwxDeviceOptionsi1ProDlg>},
    {"eye-one pro 2 (SIM)", Make<MvwxDeviceOptionsi1ProDlg>},
    {"eye-one iSis 2", Make<MvwxDeviceOptionsi1iSis2Dlg>},
    {"Konica Minolta FD-9", Make<MvwxDeviceOptionsFD9Dlg>},
    {"MYIRO-9", Make<MvwxDeviceOptionsFD9Dlg>},
};

bool SameBytes(const MvString& name, const char* row)
{
    // The lengths are compared first, so a name that merely begins like a row does not match:
    // "eye-one pro 2" has 13 bytes, the row "eye-one pro" 11. Case and spaces count.
    const size_t length = std::strlen(row);
    return static_cast<size_t>(name.GetLength()) == length && std::memcmp(name.c_str(), row, length) == 0;
}

}  // namespace

// Returns null for a device without a wizard, which the caller has to expect. A wizard returned is
// new and belongs to the caller, who gives it up through Release, not delete.
MvwxDeviceOptionsBaseDlg* CreateDeviceOptionsDialog(wxWindow* parent, uint64_t commId, const MvString& deviceName)
{
    for (const WizardRow& row : kWizardRows)
        if (SameBytes(deviceName, row.deviceName))
            return row.make(parent, commId, deviceName);
    return nullptr;
}

// ---- Holder -------------------------------------------------------------------------------

void MvwxWizardHolder::Adopt(MvwxDeviceOptionsBaseDlg* wizard)
{
    // Adopting the wizard already held would otherwise close and release it in Reset and then
    // store the same pointer again. The surplus reference is given back instead. A null wizard
    // skips this and just empties the holder.
    if (wizard && wizard == mWizard.get()) {
        wizard->Release();
        return;
    }
    Reset();
    mWizard = wizard;
}

void MvwxWizardHolder::Reset()
{
    // The pointer moves to a local and mWizard lets go before the close, so a Reset that arrives
    // while Close runs finds nothing to close a second time.
    MvwxDeviceOptionsBaseDlg* wizard = mWizard.get();
    mWizard.Release();
    if (!wizard)
        return;
    // Closed before it is released, so that the wizard can still end in order. Close(false) sends
    // a close event that may be vetoed, the case in which RequestClose calls EndWizard(0).
    wizard->Close(false);
    wizard->Release();
}

// ---- Event tables of the wizard classes ---------------------------------------------------

wxBEGIN_EVENT_TABLE(MvwxDeviceOptionsi1ProDlg, MvwxModalDialog)
    EVT_TEXT(wxID_ANY, MvwxDeviceOptionsi1ProDlg::RouteToWizardButton)
    EVT_BUTTON(wxID_ANY, MvwxDeviceOptionsi1ProDlg::RouteToWizardButton)
    EVT_CHOICE(wxID_ANY, MvwxDeviceOptionsi1ProDlg::RouteToWizardButton)
    EVT_CHECKBOX(wxID_ANY, MvwxDeviceOptionsi1ProDlg::RouteToWizardButton)
wxEND_EVENT_TABLE()

// ---- i1Pro wizard -------------------------------------------------------------------------

MvwxDeviceOptionsi1ProDlg::MvwxDeviceOptionsi1ProDlg(wxWindow* parent, uint64_t commId, const MvString& deviceName) :
    MvwxDeviceOptionsBaseDlg(parent, commId, deviceName)
{
    wxSizer* body = MDi1ProPanelFunc(this, false, false);
    bool extendedView = false;
    {
        MvwxGlobalData globals;
        extendedView = globals.GetBool("MDExtendedOptionsView", false);
    }
    // The setting decides whether the view is seen, not whether it exists.
    MvwxControlAccessor(gi1ProExtendedOptionsSizer).Show(extendedView);
    MvwxControlAccessor(this, ID_MD_I1PRO_REFRESH).Show(false);
    MvwxControlAccessor(this, ID_MD_I1PRO_BACK).Show(false);

    // The view is built and set up whatever the setting says; it is filled from every
    // settings text.
    if (auto* panel = dynamic_cast<wxPanel*>(FindWindow(ID_MD_I1PRO_EXTENDED_PANEL))) {
        MDExtendedOptionsFunc(panel, true, true);
        mGrid = dynamic_cast<MvwxGridCheckboxCtrl*>(panel->FindWindow(ID_MD_EXTENDED_OPTIONS_GRID));
        SetupExtendedOptionsView(mGrid);
    }
    // The translated labels have to be in place before SetSizeHints measures the content, fits the
    // window and sets its minimum size.
    LocalizeLabels();
    if (body) {
        SetSizer(body);
        body->SetSizeHints(this);
    }
    Centre(wxBOTH);
}

void MvwxDeviceOptionsi1ProDlg::LocalizeLabels()
{
    if (auto* box = dynamic_cast<wxStaticBoxSizer*>(gi1ProMeasureOptionsSizer))
        box->GetStaticBox()->SetLabel(MvwxToWxString(Localize("MDi1ProMeasureOptionsSizer", "Measurement Options")));
    MvwxControlAccessor(this, ID_MD_I1PRO_CONDITION_LABEL)
        .SetText(Localize("MDi1ProMeasCondLabel", "Measurement Condition"));
    MvwxControlAccessor(this, ID_MD_I1PRO_USE_RULER).SetText(Localize("MDi1ProUseRulerCheck", "Use Zebra Ruler"));
    MvwxControlAccessor(this, ID_MD_I1PRO_NEXT).SetText(Localize("Ok", "Ok"));
}

void MvwxDeviceOptionsi1ProDlg::OnDeviceAttributes(const MvAppMessage& message)
{
    if (message.Text.IsEmpty())
        return;
    // Each record stands alone here, nothing is merged: one without "SupportsRuler" hides the
    // ruler box, and one without "MeasurementCondition" asks for index 0.
    MvDataBase attributes;
    attributes.Parse(message.Text);
    const bool supportsRuler = attributes.GetBool("SupportsRuler", false);
    MvwxControlAccessor ruler(this, ID_MD_I1PRO_USE_RULER);
    ruler.Show(supportsRuler);
    // The box is set before SelectCondition, which ends in ApplyCondition and reports the box's
    // state. "UseRuler" off together with condition 1 therefore ends as a checked, disabled box
    // and the report "SetUseRuler=1;".
    ruler.SetBool(supportsRuler && attributes.GetBool("UseRuler", false));
    SetConditionNames(attributes.GetString("MeasurementConditionNames", MvString()));
    SelectCondition(attributes.GetInt("MeasurementCondition", 0));
    mChanged = false;
}

void MvwxDeviceOptionsi1ProDlg::SetConditionNames(const MvString& names)
{
    MvwxControlAccessor choice(this, ID_MD_I1PRO_CONDITION);
    // Cleared before the empty test, so an empty text leaves an empty list rather than the
    // previous names.
    choice.Clear();
    if (names.IsEmpty())
        return;
    MvArray<MvString> items;
    names.Split(items, '\t');
    for (int i = 0; i < items.GetSize(); ++i)
        choice.SetItemString(i, items[i]);
}

void MvwxDeviceOptionsi1ProDlg::SelectCondition(int index)
{
    MvwxControlAccessor choice(this, ID_MD_I1PRO_CONDITION);
    // An index the list does not hold leaves the selection as it is.
    if (index >= -1 && index < choice.GetCount())
        choice.SetInt(index);
    // Runs for a rejected index too, so the ruler box follows whatever is selected. Each call
    // therefore sends a ruler report, even when the selection came from the library.
    ApplyCondition();
}

void MvwxDeviceOptionsi1ProDlg::ApplyCondition()
{
    // The condition at index 1 needs the ruler: it is switched on and held there.
    const int selected = MvwxControlAccessor(this, ID_MD_I1PRO_CONDITION).GetInt();
    // Leaving condition 1 frees the box but does not uncheck it: going from 1 to 0 still reports
    // the ruler as on until the user clears it.
    EnableRuler(selected != 1);
    if (selected == 1)
        MvwxControlAccessor(this, ID_MD_I1PRO_USE_RULER).SetBool(true);
    SendUseRuler();
}

void MvwxDeviceOptionsi1ProDlg::EnableRuler(bool enable) { MvwxControlAccessor(this, ID_MD_I1PRO_USE_RULER).Enable(enable); }

void MvwxDeviceOptionsi1ProDlg::SendUseRuler()
{
    const int on = MvwxControlAccessor(this, ID_MD_I1PRO_USE_RULER).GetBool() ? 1 : 0;
    SendReport(MvWizardReport, kI1ProReportUseRuler, MvString::Format("SetUseRuler=%d;", on));
}

// The condition waits for Ok, unlike the ruler, which is reported at each change. Ok without a new
// pick sends no condition.
void MvwxDeviceOptionsi1ProDlg::SendSettings()
{
    if (!mChanged)
        return;
    const int selected = MvwxControlAccessor(this, ID_MD_I1PRO_CONDITION).GetInt();
    SendReport(MvWizardReport, kI1ProReportCondition, MvString::Format("%d", selected));
    mChanged = false;
}

void MvwxDeviceOptionsi1ProDlg::OnWizardButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_MD_I1PRO_NEXT:
        if (event.GetEventType() != wxEVT_BUTTON)
            break;
        SendSettings();
        // No end report is sent at this point; ShowModalAndReport sends it when the modal loop has
        // returned.
        AcceptAndClose();
        break;
    case ID_MD_I1PRO_CONDITION:
        if (event.GetEventType() != wxEVT_CHOICE)
            break;
        // ApplyCondition puts the ruler box in step with the new condition and reports it at once;
        // the flag then makes Ok send the condition itself.
        ApplyCondition();
        mChanged = true;
        break;
    case ID_MD_I1PRO_USE_RULER:
        if (event.GetEventType() == wxEVT_CHECKBOX)
            SendUseRuler();
        break;
    default:
        break;
    }
}

void MvwxDeviceOptionsi1ProDlg::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvShowInfo:
    case MvShowAlert:
    case MvShowError:
    case MvShowNotification:
    case MvDeviceStatusBox:
        return;
    case MvWizardData:
        // mSettings is loaded by the base, so the grid may be filled just after this call.
        MvwxDeviceOptionsBaseDlg::HandleMessage(message);
        if (message.GetParamInt() == kWizardSettings)
            FillExtendedOptionsView(mGrid, mSettings);
        return;
    case MvWizardReport:
        // ShowModal resolves to this class's override, so a run started by the library also ends
        // with a report.
        if (message.GetParamInt() == kWizardReportRun)
            ShowModal();
        else if (message.GetParamInt() == kWizardReportEnded)
            EndWizard(1);
        return;
    case MvConditionList: {
        MvwxControlAccessor choice(this, ID_MD_I1PRO_CONDITION);
        choice.SetItemString(message.GetParamInt(), message.Text);
        // Names arrive one per message with their index as the parameter. At -2 the row is shown
        // if the choice holds an item and hidden if it is empty, and the layout is redone for the
        // change.
        if (message.GetParamInt() == -2) {
            MvwxControlAccessor row(gi1ProConditionRowSizer);
            row.Show(choice.GetCount() > 0);
            Layout();
        }
        return;
    }
    case MvConditionSelect:
        SelectCondition(message.GetParamInt());
        return;
    default:
        MvwxDeviceOptionsBaseDlg::HandleMessage(message);
    }
}

int MvwxDeviceOptionsi1ProDlg::ShowModal() { return ShowModalAndReport(); }

bool MvwxDeviceOptionsi1ProDlg::Show(bool show)
{
    if (show)
        SendReport(MvWizardReport, kWizardReportRun);
    return MvwxDeviceOptionsBaseDlg::Show(show);
}

// ---- Extended options view ----------------------------------------------------------------

void SetupExtendedOptionsView(MvwxGridCheckboxCtrl* grid)
{
    if (!grid)
        return;
    // Call this once for a grid, because each call inserts the two columns again at position 0.
    // FillExtendedOptionsView relies on their order: the value in column 0, "R/W" in column 1.
    grid->SetRowLabels(true);
    grid->SetCheckboxColumn(false);
    grid->Setup();
    wxArrayString labels;
    labels.Add("Value");
    labels.Add("R/W");
    grid->InsertColumns(labels, 0);
}

// Replaces the whole content, so empty settings leave an empty grid.
void FillExtendedOptionsView(MvwxGridCheckboxCtrl* grid, const MvDataBase& settings)
{
    if (!grid)
        return;
    if (grid->GetNumberRows() > 0)
        grid->DeleteRows(0, grid->GetNumberRows());
    grid->ClearGrid();
    for (int i = 0; i < settings.GetCount(); ++i) {
        // The index is one past the last row, and no row is added explicitly: the loop counts on
        // SetCellValue to create it. Three settings land in rows 0, 1 and 2.
        const int row = grid->GetNumberRows();
        // A value of several parts is shown one part to a line: "a;b" takes two lines, and
        // AutoSizeRows below makes the row high enough.
        grid->SetCellValue(row, 0, MvwxToWxString(settings.GetValueAt(i).Replace(";", "\n")));
        grid->SetCellValue(row, 1, "NO");
        grid->SetRowLabelValue(row, MvwxToWxString(settings.GetKeyAt(i)));
        grid->SetReadOnly(row, 0);
        grid->SetReadOnly(row, 1);
    }
    // Sizing follows the loop because it measures the cells' content. The columns' fitted widths
    // are not made their minimum, so they can be narrowed; the rows' fitted heights are.
    grid->SetRowLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    grid->SetColLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    grid->SetRowLabelSize(wxGRID_AUTOSIZE);
    grid->AutoSizeColumns(false);
    grid->AutoSizeRows(true);
    grid->ForceRefresh();
}
