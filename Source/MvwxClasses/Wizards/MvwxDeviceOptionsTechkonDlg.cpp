/*
 * Edits the options of a Techkon instrument on one page and passes them to the library as numbered
 * reports. The record mOptions sits between the two: reports and attribute records are written
 * into it and then shown by SetControlsFromOptions, while edits go from a control into the record
 * and leave as text through OptionText. Width, illuminant and observer edits set a bit in mPending
 * and wait for OK or Apply; condition and filter edits go out at once. A 4611 message sets the
 * device name and mode, from which UpdateDeviceControls picks the rows to show.
 */
#include "MvwxClasses/Wizards/MvwxDeviceOptionsTechkonDlg.h"

#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"

namespace {

const char kSpectroJet[] = "TECHKON SpectroJet";
// The measurement condition is offered in this mode of the library only.
constexpr int kConditionMode = 2;

// The type an option is kept as in the record; StoreFromText and OptionText both switch on it, so
// a new value needs a case in each.
enum class Stored { Number, Integer, Bool, Text };

struct OptionRow {
    MvTechkonOption option;
    const char* key;
    Stored stored;
};

// Rows must stand in the order of the option numbers, without gaps, because Row finds them by
// position: Observer is 6 and is read from index 5.
const OptionRow kOptions[] = {
    {MvTechkonOption::PatchWidth, "DA_UpdatePatchWidth", Stored::Number},
    {MvTechkonOption::GapWidth, "DA_UpdateGapWidth", Stored::Number},
    {MvTechkonOption::ScanLength, "DA_UpdateScanLength", Stored::Integer},
    {MvTechkonOption::MeasCondition, "DA_UpdateMeasCondition", Stored::Integer},
    {MvTechkonOption::PolFilter, "DA_UpdatePolfilter", Stored::Bool},
    {MvTechkonOption::Observer, "DA_UpdateObserver", Stored::Text},
    {MvTechkonOption::Illuminant, "DA_UpdateIlluminant", Stored::Text},
    {MvTechkonOption::RemoveScanBoundaries, "DA_UpdateRemoveScanBoundaries", Stored::Bool},
};

// No range check: the option must be 1 to 8, which HandleMessage tests before it casts a Param.
const OptionRow& Row(MvTechkonOption option) { return kOptions[int(option) - 1]; }
const char* Key(MvTechkonOption option) { return Row(option).key; }
// The option number is the bit position, so bit 0 stays unused: PatchWidth gives 2,
// RemoveScanBoundaries 256.
int32_t Bit(MvTechkonOption option) { return int32_t(1) << int(option); }

// The order in which pending options go out.
constexpr MvTechkonOption kSendOrder[] = {MvTechkonOption::PatchWidth, MvTechkonOption::GapWidth,
    MvTechkonOption::ScanLength, MvTechkonOption::RemoveScanBoundaries, MvTechkonOption::MeasCondition,
    MvTechkonOption::PolFilter, MvTechkonOption::Illuminant, MvTechkonOption::Observer};

}  // namespace

// Text events of any control go through the same router as the buttons, so OnWizardButton tells
// typed fields apart by their ids. Events without an entry here go on to the base's table.
wxBEGIN_EVENT_TABLE(MvwxDeviceOptionsTechkonDlg, MvwxDeviceOptionsBaseDlg)
    EVT_TEXT(wxID_ANY, MvwxDeviceOptionsTechkonDlg::RouteToWizardButton)
wxEND_EVENT_TABLE()

MvwxDeviceOptionsTechkonDlg::MvwxDeviceOptionsTechkonDlg(wxWindow* parent, uint64_t commId, const MvString& deviceName) :
    MvwxDeviceOptionsBaseDlg(parent, commId, deviceName)
{
    // The layout function creates the controls, so it has to run before LocalizeLabels looks them
    // up by id.
    wxSizer* top = MDTechkonDlgFunc(this);
    LocalizeLabels();
    if (top) {
        SetSizer(top, true);
        top->SetSizeHints(this);
    }
    Centre(wxBOTH);
    Layout();
    Fit();
}

void MvwxDeviceOptionsTechkonDlg::LocalizeLabels()
{
    // The key is its own default: without a string file the key shows.
    struct Label {
        int id;
        int item;  // -1: the label; else the item of the choice
        const char* key;
    };
    // The filter's item order carries meaning: item 1 is "on" both in SetControlsFromOptions and
    // in OnWizardButton, so these two rows can't be swapped alone.
    const Label labels[] = {
        {ID_MD_TECHKON_PATCH_WIDTH_LABEL, -1, "TSJPatchWidthLabel"},
        {ID_MD_TECHKON_GAP_WIDTH_LABEL, -1, "TSJGapWidthLabel"},
        {ID_MD_TECHKON_SCAN_LENGTH_LABEL, -1, "TSJScanLengthLabel"},
        {ID_MD_TECHKON_CONDITION_LABEL, -1, "TSJMeasCondLabel"},
        {ID_MD_TECHKON_POLFILTER_LABEL, -1, "TSJPolfilterLabel"},
        {ID_MD_TECHKON_POLFILTER, 0, "TSJPolfilterOff"},
        {ID_MD_TECHKON_POLFILTER, 1, "TSJPolfilterOn"},
        {ID_MD_TECHKON_ILLUMINANT_LABEL, -1, "TSJIlluminantLabel"},
        {ID_MD_TECHKON_OBSERVER_LABEL, -1, "TSJObserverLabel"},
        {ID_MD_TECHKON_BOUNDARIES_LABEL, -1, "TSJRemoveScanBoundariesLabel"},
        {ID_MD_TECHKON_REFRESH, -1, "Refresh"},
        {ID_MD_TECHKON_APPLY, -1, "Apply"},
    };
    for (const Label& l : labels) {
        const MvString text = Localize(l.key, l.key);
        MvwxControlAccessor control(this, l.id);
        if (l.item < 0)
            control.SetText(text);
        else
            control.SetItemString(l.item, text);
    }
}

void MvwxDeviceOptionsTechkonDlg::UpdateDeviceControls()
{
    // Hidden for each device and mode. The controls still exist, so writing to the boundaries box
    // in SetControlsFromOptions still finds its control.
    for (int id : {ID_MD_TECHKON_APPLY, ID_MD_TECHKON_REFRESH, ID_MD_TECHKON_SCAN_LENGTH_LABEL, ID_MD_TECHKON_SCAN_LENGTH,
             ID_MD_TECHKON_SCAN_LENGTH_UNIT, ID_MD_TECHKON_BOUNDARIES_LABEL, ID_MD_TECHKON_BOUNDARIES})
        MvwxControlAccessor(this, id).Show(false);
    // The whole name has to match. With "TECHKON SpectroJet;2" as the 4611 text, both the width
    // rows and the condition row show; any other name hides the width rows.
    const bool jet = mDeviceName == kSpectroJet;
    for (int id : {ID_MD_TECHKON_PATCH_WIDTH_LABEL, ID_MD_TECHKON_PATCH_WIDTH, ID_MD_TECHKON_PATCH_WIDTH_UNIT,
             ID_MD_TECHKON_GAP_WIDTH_LABEL, ID_MD_TECHKON_GAP_WIDTH, ID_MD_TECHKON_GAP_WIDTH_UNIT})
        MvwxControlAccessor(this, id).Show(jet);
    // The spacers follow the width rows, or the other devices would show empty bands where those
    // rows were.
    MvwxControlAccessor(gTechkonSpacerRowSizer1).Show(jet);
    MvwxControlAccessor(gTechkonSpacerRowSizer2).Show(jet);
    const bool condition = mModeText.ToInt() == kConditionMode;
    for (int id : {ID_MD_TECHKON_CONDITION_LABEL, ID_MD_TECHKON_CONDITION}) {
        MvwxControlAccessor(this, id).Enable(condition);
        MvwxControlAccessor(this, id).Show(condition);
    }
    // Walks the ids as a number range, so the filter, illuminant and observer ids must stay
    // consecutive in the layout, with the filter label first and the observer choice last.
    for (int id = ID_MD_TECHKON_POLFILTER_LABEL; id <= ID_MD_TECHKON_OBSERVER; ++id)
        MvwxControlAccessor(this, id).Enable(true);
    if (gTechkonOptionsPageSizer)
        gTechkonOptionsPageSizer->Layout();
    // A window caches its best size; without dropping it the notebook would keep the height it had
    // before rows were hidden or shown.
    if (wxWindow* notebook = FindWindow(ID_MD_TECHKON_NOTEBOOK))
        notebook->InvalidateBestSize();
    InvalidateBestSize();
    // Clears the minimum that SetSizeHints set in the constructor, so that Fit can also make the
    // dialog smaller.
    SetMinSize(wxDefaultSize);
    Layout();
    Fit();
}

// ---- Option record ------------------------------------------------------------------------

void MvwxDeviceOptionsTechkonDlg::StoreFromText(MvTechkonOption option, const MvString& text)
{
    const char* key = Key(option);
    // A report of the polarization filter keeps the text it came with; reading it back as a
    // boolean decides the control.
    if (option == MvTechkonOption::PolFilter) {
        // Leaves before the switch, since the table lists the filter as Bool and the switch would
        // replace the text by a converted value.
        mOptions.SetString(key, text);
        return;
    }
    switch (Row(option).stored) {
    case Stored::Number: mOptions.SetDouble(key, text.ToDouble()); break;
    case Stored::Integer: mOptions.SetInt(key, text.ToInt()); break;
    case Stored::Bool: mOptions.SetBool(key, text.ToBool()); break;
    case Stored::Text: mOptions.SetString(key, text); break;
    }
}

MvString MvwxDeviceOptionsTechkonDlg::OptionText(MvTechkonOption option) const
{
    const char* key = Key(option);
    MvString text;
    switch (Row(option).stored) {
    case Stored::Number: return text.SetDouble(mOptions.GetDouble(key, 0));
    case Stored::Integer: return text.SetInt(mOptions.GetInt(key, 0));
    case Stored::Bool:
        // With the key absent, RemoveScanBoundaries counts as on and the filter as off, the same
        // defaults SetControlsFromOptions uses for the two controls.
        return text.AssignBool(mOptions.GetBool(key, option == MvTechkonOption::RemoveScanBoundaries));
    case Stored::Text: return mOptions.GetString(key, MvString());
    }
    return text;
}

void MvwxDeviceOptionsTechkonDlg::OnDeviceAttributes(const MvAppMessage& message)
{
    // An empty message leaves the record, the lists and the controls as they were.
    if (message.Text.IsEmpty())
        return;
    // Clearing first keeps nothing of the previous record. The scan length isn't read below, so it
    // counts as 0 until a report or its text field sets it.
    mOptions.RemoveAll();
    MvDataBase record;
    record.Parse(message.Text);
    auto text = [&record](const char* key) { return record.GetString(key, MvString()); };
    // The lists are filled before SetControlsFromOptions runs, because it checks the condition
    // index against the item count and searches the other two lists by name.
    SetNames(ID_MD_TECHKON_CONDITION, text("MeasurementConditionNames"), true);
    SetNames(ID_MD_TECHKON_ILLUMINANT, text("IlluminantNames"), false);
    SetNames(ID_MD_TECHKON_OBSERVER, text("ObserverNames"), false);
    mOptions.SetDouble(Key(MvTechkonOption::PatchWidth), text("PatchWidth").ToDouble());
    mOptions.SetDouble(Key(MvTechkonOption::GapWidth), text("GapWidth").ToDouble());
    mOptions.SetBool(Key(MvTechkonOption::RemoveScanBoundaries), text("RemoveScanBoundaries").ToBool());
    mOptions.SetInt(Key(MvTechkonOption::MeasCondition), text("MeasurementCondition").ToInt());
    mOptions.SetBool(Key(MvTechkonOption::PolFilter), text("PolFilter").ToBool());
    mOptions.SetString(Key(MvTechkonOption::Observer), text("Observer"));
    mOptions.SetString(Key(MvTechkonOption::Illuminant), text("Illumination"));
    SetControlsFromOptions();
}

// Names come as one tab-separated string and replace the whole list. With enableByCount an empty
// list also disables the choice; the illuminant and observer lists leave the enabled state alone.
void MvwxDeviceOptionsTechkonDlg::SetNames(int choiceId, const MvString& names, bool enableByCount)
{
    MvwxControlAccessor choice(this, choiceId);
    MvArray<MvString> items;
    names.Tokenize(items, "\t");
    choice.Clear();
    for (int i = 0; i < items.GetSize(); ++i)
        choice.SetItemString(i, items[i]);
    if (enableByCount)
        choice.Enable(items.GetSize() > 0);
}

void MvwxDeviceOptionsTechkonDlg::SetControlsFromOptions()
{
    // Written without control events: nothing is sent and the mask stays.
    MvwxControlAccessor(this, ID_MD_TECHKON_PATCH_WIDTH)
        .ChangeValue(mOptions.GetString(Key(MvTechkonOption::PatchWidth), MvString()));
    MvwxControlAccessor(this, ID_MD_TECHKON_GAP_WIDTH)
        .ChangeValue(mOptions.GetString(Key(MvTechkonOption::GapWidth), MvString()));
    MvwxControlAccessor(this, ID_MD_TECHKON_BOUNDARIES)
        .SetBool(mOptions.GetBool(Key(MvTechkonOption::RemoveScanBoundaries), true));
    MvwxControlAccessor condition(this, ID_MD_TECHKON_CONDITION);
    const int index = mOptions.GetInt(Key(MvTechkonOption::MeasCondition), 0);
    // An index outside the list becomes -1, no selection: with three names 2 is kept and 3 turns
    // into -1.
    condition.SetInt(index >= -1 && index < condition.GetCount() ? index : -1);
    MvwxControlAccessor(this, ID_MD_TECHKON_POLFILTER).SetInt(mOptions.GetBool(Key(MvTechkonOption::PolFilter), false) ? 1 : 0);
    struct Named {
        int id;
        MvTechkonOption option;
        const char* fallback;
    };
    // Observer and illuminant are stored by name, not index, so the item is found by comparing
    // texts. The first match wins, and a name that isn't in the list leaves the choice without a
    // selection.
    for (const Named& n : {Named{ID_MD_TECHKON_OBSERVER, MvTechkonOption::Observer, "10"},
             Named{ID_MD_TECHKON_ILLUMINANT, MvTechkonOption::Illuminant, ""}}) {
        MvwxControlAccessor choice(this, n.id);
        const MvString wanted = mOptions.GetString(Key(n.option), n.fallback);
        int found = -1;
        for (int i = 0; i < choice.GetCount() && found < 0; ++i)
            if (choice.GetItemString(i) == wanted.c_str())
                found = i;
        choice.SetInt(found);
    }
    if (gTechkonOptionsPageSizer)
        gTechkonOptionsPageSizer->Layout();
}

// Reads the values from the record at the time of sending, so several edits of one option go out
// as one report with the last value. A mask of 130 (2 + 128) sends the patch width, then the
// illuminant. mPending isn't touched here; callers that pass it clear it themselves.
void MvwxDeviceOptionsTechkonDlg::SendOptionChanges(int32_t mask)
{
    for (MvTechkonOption option : kSendOrder)
        if (mask & Bit(option))
            SendReport(MvWizardReport, int(option), OptionText(option));
}

void MvwxDeviceOptionsTechkonDlg::MarkChanged(MvTechkonOption option) { mPending |= Bit(option); }

// ---- Events and messages ------------------------------------------------------------------

void MvwxDeviceOptionsTechkonDlg::OnWizardButton(wxCommandEvent& event)
{
    MvwxControlAccessor control(this, event.GetId());
    switch (event.GetId()) {
    case ID_MD_TECHKON_OK:
        // Pending changes go out before the dialog closes.
        SendOptionChanges(mPending);
        mPending = 0;
        AcceptAndClose();
        break;
    case ID_MD_TECHKON_APPLY:
        SendOptionChanges(mPending);
        mPending = 0;
        break;
    case ID_MD_TECHKON_REFRESH: SendReport(MvWizardData, kWizardAttributes); break;
    case ID_MD_TECHKON_PATCH_WIDTH:
    case ID_MD_TECHKON_GAP_WIDTH: {
        // Widths are decimals, read in the C locale (6.5 stays 6.5).
        const MvTechkonOption option = event.GetId() == ID_MD_TECHKON_PATCH_WIDTH ? MvTechkonOption::PatchWidth
                                                                                  : MvTechkonOption::GapWidth;
        mOptions.SetDouble(Key(option), control.GetValue().ToDouble());
        MarkChanged(option);
        break;
    }
    case ID_MD_TECHKON_SCAN_LENGTH:
        mOptions.SetInt(Key(MvTechkonOption::ScanLength), control.GetValue().ToInt());
        MarkChanged(MvTechkonOption::ScanLength);
        break;
    case ID_MD_TECHKON_BOUNDARIES:
        mOptions.SetBool(Key(MvTechkonOption::RemoveScanBoundaries), control.GetBool());
        MarkChanged(MvTechkonOption::RemoveScanBoundaries);
        break;
    case ID_MD_TECHKON_CONDITION:
        mOptions.SetInt(Key(MvTechkonOption::MeasCondition), control.GetInt());
        // Sent with its own bit and never marked as pending, so a later OK or Apply doesn't send
        // the condition again; the filter below works the same way.
        SendOptionChanges(Bit(MvTechkonOption::MeasCondition));
        break;
    case ID_MD_TECHKON_POLFILTER:
        mOptions.SetBool(Key(MvTechkonOption::PolFilter), control.GetInt() == 1);
        SendOptionChanges(Bit(MvTechkonOption::PolFilter));
        break;
    case ID_MD_TECHKON_ILLUMINANT:
        mOptions.SetString(Key(MvTechkonOption::Illuminant), control.GetValue());
        MarkChanged(MvTechkonOption::Illuminant);
        break;
    case ID_MD_TECHKON_OBSERVER:
        mOptions.SetString(Key(MvTechkonOption::Observer), control.GetValue());
        MarkChanged(MvTechkonOption::Observer);
        break;
    default:
        break;
    }
}

// Device and report messages end here and don't reach the base, even when the report's Param is
// not one of those handled.
void MvwxDeviceOptionsTechkonDlg::HandleMessage(const MvAppMessage& message)
{
    const int param = message.GetParamInt();
    if (message.Id == MvWizardControl) {
        mDeviceName = message.Text.GetTokenAt(0, false, ";");
        mModeText = message.Text.GetTokenAt(1, false, ";");
        // The tab takes the device's name; the cast and the page count guard against a layout
        // without a notebook or page 0.
        if (auto* notebook = dynamic_cast<wxNotebook*>(FindWindow(ID_MD_TECHKON_NOTEBOOK)))
            if (notebook->GetPageCount() > 0)
                notebook->SetPageText(0, MvwxToWxString(mDeviceName));
        UpdateDeviceControls();
        return;
    }
    if (message.Id == MvWizardReport) {
        // The limits are the first and last option number; they keep Row inside its table and must
        // grow with the enum.
        if (param >= 1 && param <= 8) {
            StoreFromText(MvTechkonOption(param), message.Text);
            SetControlsFromOptions();
        } else if (param == kWizardReportRun) {
            ShowModal();
        }
        return;
    }
    MvwxDeviceOptionsBaseDlg::HandleMessage(message);
}

bool MvwxDeviceOptionsTechkonDlg::Show(bool show)
{
    if (show) {
        // Busy cursors nest, so this takes off one level; the test avoids an end call without a
        // matching begin.
        if (wxIsBusy())
            wxEndBusyCursor();
        SendReport(MvWizardReport, kWizardReportRun);
    }
    return MvwxDeviceOptionsBaseDlg::Show(show);
}

int MvwxDeviceOptionsTechkonDlg::ShowModal() { return ShowModalAndReport(); }
