/*
 * Keeps the scan geometry and measurement condition of an eXact page in step with the library. The
 * controls themselves hold the values: messages write into them, and SendChartValues reads them
 * back and sends the full set of five. Editing the patch count, patch width or gap recomputes the
 * chart width, and editing the chart width recomputes the patch width. Edits set mChanged, and
 * OnWizardButton then starts a one-shot timer that sends them after a delay; OK and Apply send
 * without waiting. The last chosen condition is remembered outside the dialog, for the whole
 * process.
 */
#include "MvwxClasses/Wizards/MvwxDeviceOptionseXactDlg.h"

#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/spinctrl.h>
#include <wx/utils.h>

#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"

namespace {

constexpr int kSendDelayMs = 500;

// Shared by every eXact wizard of the process and kept for its life: a second wizard
// choosing the index a first one chose sends nothing until its OK or Apply.
int32_t gRememberedCondition = -1;

// Fixed to two decimals, so 6.5 shows as 6.50. Later calculations read this rounded text back from
// the fields, not the original double.
MvString TwoDecimals(double value)
{
    MvString text;
    return text.SetDouble(value, "%.2f");
}

}  // namespace

int32_t MvwxDeviceOptionseXactDlg::GetRememberedCondition() { return gRememberedCondition; }

// No list index equals -1, so the next item chosen in any eXact wizard counts as a change again.
void MvwxDeviceOptionseXactDlg::ForgetRememberedCondition() { gRememberedCondition = -1; }

// The entries take events of any id; the handlers sort them out. The timer has no id of its own,
// which is enough while the dialog owns a single one.
wxBEGIN_EVENT_TABLE(MvwxDeviceOptionseXactDlg, MvwxDeviceOptionsBaseDlg)
    EVT_TEXT(wxID_ANY, MvwxDeviceOptionseXactDlg::RouteToWizardButton)
    EVT_CHOICE(wxID_ANY, MvwxDeviceOptionseXactDlg::RouteToWizardButton)
    EVT_SPINCTRL(wxID_ANY, MvwxDeviceOptionseXactDlg::OnSpinCtrl)
    EVT_TIMER(wxID_ANY, MvwxDeviceOptionseXactDlg::OnTimer)
wxEND_EVENT_TABLE()

MvwxDeviceOptionseXactDlg::MvwxDeviceOptionseXactDlg(wxWindow* parent, uint64_t commId, const MvString& deviceName) :
    MvwxDeviceOptionsBaseDlg(parent, commId, deviceName), mTimer()
{
    // Creates the controls, so it comes before the labels are set and the sizer is attached.
    wxSizer* top = MDeXactDlgFunc(this);
    LocalizeLabels();
    RestoreGeometry("MDeXactDlg"); // a name of its own: the overview and the colour entry share "dialog"
    if (top) {
        SetSizer(top, true);
        top->SetSizeHints(this);
    }
    // Makes the dialog receive the timer's events; without an owner EVT_TIMER would not reach
    // OnTimer.
    mTimer.SetOwner(this);
}

// The timer points at this dialog as its owner, so it must not fire once destruction has begun. A
// change still waiting for the delay is not sent from here.
MvwxDeviceOptionseXactDlg::~MvwxDeviceOptionseXactDlg() { mTimer.Stop(); }

void MvwxDeviceOptionseXactDlg::LocalizeLabels()
{
    SetTitle(MvwxToWxString(Localize("MDXDialogTitle", "Setup Wizard")));
    struct Label {
        wxSizer* box;  // the box whose caption changes, or null for the control id
        int id;
        const char* key;
        const char* text;
    };
    const Label labels[] = {
        {geXactScanOptionsBoxSizer, 0, "MDXScanOptionsSizer", "Scan Options"},
        {nullptr, ID_MD_EXACT_PATCH_COUNT_LABEL, "MDXPatchCountLabel", "Patches Per Row"},
        {nullptr, ID_MD_EXACT_PATCH_WIDTH_LABEL, "MDXPatchWidthLabel", "Patch Width (mm)"},
        {nullptr, ID_MD_EXACT_GAP_WIDTH_LABEL, "MDXGapsWidthLabel", "Gap Width (mm)"},
        {nullptr, ID_MD_EXACT_CHART_WIDTH_LABEL, "MDXChartWidthLabel", "Chart Width (mm)"},
        {geXactMeasureOptionsBoxSizer, 0, "MDXMeasureOptionsSizer", "Measure Options"},
        {nullptr, ID_MD_EXACT_CONDITION_LABEL, "MDXMeasCondLabel", "Meas. Condition"},
        {geXactInfoBoxSizer, 0, "MDXDeviceInfoLabel", "Device Info"},
        {nullptr, ID_MD_EXACT_DEVICE_INFO, nullptr, ""},
        {nullptr, ID_MD_EXACT_OK, "MDXOkBtn", "Ok"},
        {nullptr, ID_MD_EXACT_APPLY, "MDXApplyBtn", "Apply"},
        {nullptr, ID_MD_EXACT_REFRESH, "MDXRefreshBtn", "Refresh"},
    };
    for (const Label& l : labels) {
        // A row without a key is not looked up and uses its text as it stands; the device info row
        // is emptied this way.
        const MvString text = l.key ? Localize(l.key, l.text) : MvString(l.text);
        if (l.box) {
            // The caption belongs to the static box inside the sizer, which has no id to look up
            // here, hence the route through the sizer.
            if (auto* box = dynamic_cast<wxStaticBoxSizer*>(l.box))
                box->GetStaticBox()->SetLabel(MvwxToWxString(text));
        } else {
            MvwxControlAccessor(this, l.id).SetText(text);
        }
    }
    SetStatusText(MvString());
}

// ---- Values -------------------------------------------------------------------------------

void MvwxDeviceOptionseXactDlg::SetMeasConditionNames(const MvString& names)
{
    MvArray<MvString> items;
    names.Tokenize(items, "\t");
    MvwxControlAccessor choice(this, ID_MD_EXACT_CONDITION);
    choice.Clear();
    for (int i = 0; i < items.GetSize(); ++i)
        choice.SetItemString(i, items[i]);
    // One name leaves nothing to choose.
    const bool choosable = items.GetSize() > 1;
    choice.Enable(choosable);
    MvwxControlAccessor(this, ID_MD_EXACT_MEASURE).Enable(choosable);
}

// ChangeValue raises no text event, unlike typing. With an event, writing the patch width would
// recompute the chart width, whose event would recompute the patch width in turn. The gap and
// chart setters follow the same rule.
void MvwxDeviceOptionseXactDlg::SetPatchWidthText(double width)
{
    MvwxControlAccessor(this, ID_MD_EXACT_PATCH_WIDTH).ChangeValue(TwoDecimals(width));
}

void MvwxDeviceOptionseXactDlg::SetGapWidthText(double width)
{
    MvwxControlAccessor(this, ID_MD_EXACT_GAP_WIDTH).ChangeValue(TwoDecimals(width));
}

void MvwxDeviceOptionseXactDlg::SetChartWidthText(double width)
{
    MvwxControlAccessor(this, ID_MD_EXACT_CHART_WIDTH).ChangeValue(TwoDecimals(width));
}

// Calculates from what the fields show: 10 patches of 6.50 with a gap of 1.50 give (6.5 + 1.5) *
// 10 = 80. The const_cast is there because the accessor is given a non-const window; nothing is
// written.
double MvwxDeviceOptionseXactDlg::ChartWidthFromPatches() const
{
    auto* self = const_cast<MvwxDeviceOptionseXactDlg*>(this);
    const int count = MvwxControlAccessor(self, ID_MD_EXACT_PATCH_COUNT).GetInt();
    const double patch = MvwxControlAccessor(self, ID_MD_EXACT_PATCH_WIDTH).GetValue().ToDouble();
    const double gap = MvwxControlAccessor(self, ID_MD_EXACT_GAP_WIDTH).GetValue().ToDouble();
    // The gap counts once per patch, after the last one too.
    return (patch + gap) * count;
}

// The inverse of ChartWidthFromPatches: a chart of 80 with 10 patches and a gap of 1.50 gives (80
// - 15) / 10 = 6.5. A count of 0 returns 0 instead of dividing by it.
double MvwxDeviceOptionseXactDlg::PatchWidthFromChartWidth() const
{
    auto* self = const_cast<MvwxDeviceOptionseXactDlg*>(this);
    const int count = MvwxControlAccessor(self, ID_MD_EXACT_PATCH_COUNT).GetInt();
    if (count <= 0)
        return 0;
    const double chart = MvwxControlAccessor(self, ID_MD_EXACT_CHART_WIDTH).GetValue().ToDouble();
    const double gap = MvwxControlAccessor(self, ID_MD_EXACT_GAP_WIDTH).GetValue().ToDouble();
    return (chart - gap * count) / count;
}

void MvwxDeviceOptionseXactDlg::SetDeviceInfo(const MvString& text)
{
    MvwxControlAccessor(this, ID_MD_EXACT_DEVICE_INFO).SetText(text);
}

void MvwxDeviceOptionseXactDlg::SetStatusText(const MvString& text)
{
    MvwxControlAccessor(this, ID_MD_EXACT_STATUS).SetText(text);
    MvwxSetWrappedLabel(this, ID_MD_EXACT_STATUS, MvwxToWxString(text), geXactStatusSizer, false);
    // Dropping the minimum size lets Fit shrink the dialog again after a shorter text.
    SetMinSize(wxDefaultSize);
    Fit();
}

// Sends the five values together, whichever of them changed, so the library gets a matching set.
// Clearing mChanged at the end keeps the next event from starting the timer for values already
// sent.
void MvwxDeviceOptionseXactDlg::SendChartValues()
{
    MvString condition;
    condition.SetInt(MvwxControlAccessor(this, ID_MD_EXACT_CONDITION).GetInt());
    // The fields' texts go out as they stand: as typed, or as the program wrote them.
    SendReport(MvWizardReport, keXactGapWidth, MvwxControlAccessor(this, ID_MD_EXACT_GAP_WIDTH).GetValue());
    SendReport(MvWizardReport, keXactPatchWidth, MvwxControlAccessor(this, ID_MD_EXACT_PATCH_WIDTH).GetValue());
    SendReport(MvWizardReport, keXactChartWidth, MvwxControlAccessor(this, ID_MD_EXACT_CHART_WIDTH).GetValue());
    SendReport(MvWizardReport, keXactPatchCount, MvwxControlAccessor(this, ID_MD_EXACT_PATCH_COUNT).GetValue());
    SendReport(MvWizardReport, keXactCondition, condition);
    mChanged = false;
}

void MvwxDeviceOptionseXactDlg::OnDeviceAttributes(const MvAppMessage& message)
{
    if (message.Text.IsEmpty())
        return;
    MvDataBase record;
    record.Parse(message.Text);
    // Names first: filling the list clears it, which would lose a selection made before.
    SetMeasConditionNames(record.GetString("MeasurementConditionNames", MvString()));
    MvwxControlAccessor(this, ID_MD_EXACT_CONDITION).SetInt(record.GetInt("DataSet", 0));
    MvwxControlAccessor(this, ID_MD_EXACT_PATCH_COUNT).SetInt(record.GetInt("PatchCount", 0));
    SetPatchWidthText(record.GetDouble("PatchWidth", 10));
    SetGapWidthText(record.GetDouble("GapsWidth", 0));
    // Must follow the count, patch and gap, because it is computed from those fields. With 20
    // patches and no widths in the record, the defaults give (10 + 0) * 20 = 200.00.
    SetChartWidthText(ChartWidthFromPatches());
    SetDeviceInfo(record.GetString("Instrumentation", MvString()));
    // The flag takes effect here and nowhere else, so a scan options message shows its result with
    // the next attribute record.
    MvwxControlAccessor(geXactScanOptionsBoxSizer).Show(mShowScanOptions);
    MvwxControlAccessor(geXactPatchCountSizer).Show(false);
    MvwxControlAccessor(geXactPaperWhiteBoxSizer).Show(false);
    MvwxControlAccessor(geXactStatusSizer).Show(false);
    MvwxControlAccessor(this, ID_MD_EXACT_APPLY).Show(false);
    MvwxControlAccessor(this, ID_MD_EXACT_REFRESH).Show(false);
    SetMinSize(wxDefaultSize);
    Fit();
    // The values just came from the library, so there is nothing to send back.
    mChanged = false;
}

// ---- Events and messages ------------------------------------------------------------------

void MvwxDeviceOptionseXactDlg::OnWizardButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_MD_EXACT_REFRESH: SendReport(MvWizardData, kWizardAttributes); break;
    case ID_MD_EXACT_APPLY:
        SendChartValues();
        // Requested after the values were sent, so the answer can refill the page with what the
        // library holds then.
        SendReport(MvWizardData, kWizardAttributes);
        break;
    case ID_MD_EXACT_OK:
        SendChartValues();
        AcceptAndClose();
        break;
    case ID_MD_EXACT_CONDITION:
        // Compared with the remembered index, not with the previous selection: from -1, choosing
        // item 2 marks a change, and choosing 2 again doesn't.
        if (event.GetSelection() != gRememberedCondition) {
            gRememberedCondition = event.GetSelection();
            mChanged = true;
        }
        break;
    case ID_MD_EXACT_PATCH_WIDTH:
    case ID_MD_EXACT_GAP_WIDTH:
        SetChartWidthText(ChartWidthFromPatches());
        mChanged = true;
        break;
    case ID_MD_EXACT_CHART_WIDTH:
        SetPatchWidthText(PatchWidthFromChartWidth());
        mChanged = true;
        break;
    case ID_MD_EXACT_MEASURE:
        SendReport(MvWizardReport, keXactPaperWhite);
        // Disabled until the paper white report arrives in HandleMessage, so one measurement is
        // requested at a time.
        MvwxControlAccessor(this, ID_MD_EXACT_MEASURE).Enable(false);
        break;
    default: break;
    }
    // Any event, of other windows too, starts the timer for a pending change; a running
    // timer is left alone, so a burst of changes goes out once.
    if (mChanged && !mTimer.IsRunning())
        mTimer.StartOnce(kSendDelayMs);
}

// Marks the change without starting the timer; that happens in OnWizardButton.
void MvwxDeviceOptionseXactDlg::OnSpinCtrl(wxSpinEvent& event)
{
    if (event.GetId() != ID_MD_EXACT_PATCH_COUNT)
        return;
    SetChartWidthText(ChartWidthFromPatches());
    mChanged = true;
}

// Reads the fields when the delay ends, not when the edit was made: edits at 0, 200 and 400 ms go
// out together at about 500 ms with their latest values.
void MvwxDeviceOptionseXactDlg::OnTimer(wxTimerEvent&)
{
    mTimer.Stop();
    SendChartValues();
}

void MvwxDeviceOptionseXactDlg::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvShowInfo:
    case MvShowNotification:
        // A repeated text is skipped, which saves wrapping the label and fitting the dialog again.
        if (MvwxControlAccessor(this, ID_MD_EXACT_STATUS).GetValue() != message.Text)
            SetStatusText(message.Text);
        return;
    case MveXactScanOptionsCode: mShowScanOptions = message.GetParamInt() >= 2; return;
    case MvWizardReport:
        // Values reported by the library go into their own field alone: no other width is
        // recomputed and mChanged stays as it is, so a report isn't echoed back.
        switch (message.GetParamInt()) {
        case keXactPatchCount: MvwxControlAccessor(this, ID_MD_EXACT_PATCH_COUNT).SetInt(message.Text.ToInt()); break;
        case keXactPatchWidth: SetPatchWidthText(message.Text.ToDouble()); break;
        case keXactChartWidth: SetChartWidthText(message.Text.ToDouble()); break;
        case keXactGapWidth: SetGapWidthText(message.Text.ToDouble()); break;
        case keXactCondition: MvwxControlAccessor(this, ID_MD_EXACT_CONDITION).SetInt(message.Text.ToInt()); break;
        case keXactDeviceInfo: SetDeviceInfo(message.Text); break;
        case keXactPaperWhite:
            MvwxControlAccessor(this, ID_MD_EXACT_PAPER_WHITE).ChangeValue(message.Text);
            MvwxControlAccessor(this, ID_MD_EXACT_MEASURE).Enable(true);
            SetStatusText(MvString());
            break;
        default: break;
        }
        return;
    default: break;
    }
    MvwxDeviceOptionsBaseDlg::HandleMessage(message);
}

bool MvwxDeviceOptionseXactDlg::Show(bool show)
{
    if (show) {
        // Begins a busy cursor only if none is active, but one level is ended below in either
        // case, also when the caller had begun it.
        if (!wxIsBusy())
            wxBeginBusyCursor();
        // The library answers before the send returns; the answer fills the page.
        SendReport(MvWizardData, kWizardAttributes);
        if (wxIsBusy())
            wxEndBusyCursor();
    }
    // Sent before the base changes the visibility; on showing, it follows the attribute request,
    // so the page is filled before the run is reported.
    SendReport(MvWizardReport, show ? kWizardReportRun : kWizardReportEnded);
    return MvwxDeviceOptionsBaseDlg::Show(show);
}
