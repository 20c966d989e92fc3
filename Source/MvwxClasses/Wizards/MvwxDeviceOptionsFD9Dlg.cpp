/*
 * Runs the setup dialog for a chart measurement: grid size, patch and gap sizes, measuring mode
 * and condition, all on one page. The record mSetup sits between the library and the controls.
 * Attributes and setup messages are parsed into it and then shown by SetControlsFromSetup, while
 * GetSetupText writes the controls back into it and returns the text to send. Control events meet
 * in OnWizardButton and OnSpinCtrl, which either send the setup at once or only set mModified, so
 * that the Next button sends it before the wizard ends.
 */
#include "MvwxClasses/Wizards/MvwxDeviceOptionsFD9Dlg.h"

#include <utility>

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"

namespace {

// The text fields and their keys in the setup record, in the order they are written.
struct Field {
    const char* key;
    int id;
};
const Field kWrittenFields[] = {
    {"GapHeight", ID_MD_FD9_GAP_HEIGHT},
    {"GapWidth", ID_MD_FD9_GAP_WIDTH},
    {"PatchWidth", ID_MD_FD9_PATCH_WIDTH},
    {"PatchHeight", ID_MD_FD9_PATCH_HEIGHT},
    {"ChartWidth", ID_MD_FD9_CHART_WIDTH},
    {"ChartHeight", ID_MD_FD9_CHART_HEIGHT},
    {"TopLeftX", ID_MD_FD9_TOP_LEFT_X},
    {"TopLeftY", ID_MD_FD9_TOP_LEFT_Y},
};
// The order in which they are read back.
const Field kReadFields[] = {
    {"GapHeight", ID_MD_FD9_GAP_HEIGHT},
    {"GapWidth", ID_MD_FD9_GAP_WIDTH},
    {"PatchHeight", ID_MD_FD9_PATCH_HEIGHT},
    {"PatchWidth", ID_MD_FD9_PATCH_WIDTH},
    {"ChartHeight", ID_MD_FD9_CHART_HEIGHT},
    {"ChartWidth", ID_MD_FD9_CHART_WIDTH},
    {"TopLeftX", ID_MD_FD9_TOP_LEFT_X},
    {"TopLeftY", ID_MD_FD9_TOP_LEFT_Y},
};

MvString Decimal(int value)
{
    MvString text;
    return text.SetInt(value);
}

}  // namespace

// The entries take any id, so the handlers sort by id themselves. Text events from the row and
// column spin controls match no case in OnWizardButton and are dropped there; OnSpinCtrl does
// their work.
wxBEGIN_EVENT_TABLE(MvwxDeviceOptionsFD9Dlg, MvwxModalDialog)
    EVT_TEXT(wxID_ANY, MvwxDeviceOptionsFD9Dlg::RouteToWizardButton)
    EVT_BUTTON(wxID_ANY, MvwxDeviceOptionsFD9Dlg::RouteToWizardButton)
    EVT_CHOICE(wxID_ANY, MvwxDeviceOptionsFD9Dlg::RouteToWizardButton)
    EVT_RADIOBUTTON(wxID_ANY, MvwxDeviceOptionsFD9Dlg::RouteToWizardButton)
    EVT_SPINCTRL(wxID_ANY, MvwxDeviceOptionsFD9Dlg::OnSpinCtrl)
wxEND_EVENT_TABLE()

MvwxDeviceOptionsFD9Dlg::MvwxDeviceOptionsFD9Dlg(wxWindow* parent, uint64_t commId, const MvString& deviceName) :
    MvwxDeviceOptionsBaseDlg(parent, commId, deviceName)
{
    // Creates the controls, so it has to precede every lookup by id below.
    wxSizer* top = MDFD9DlgFunc(this);
    // Hidden for the wizard's whole life.
    MvwxControlAccessor(gFD9ColumnsSizer).Show(false);
    MvwxControlAccessor(gFD9TopLeftXSizer).Show(false);
    MvwxControlAccessor(gFD9TopLeftYSizer).Show(false);
    // Set before UpdateModeControls, which reads this radio button: the wizard opens in freeform
    // mode with the chart definition group disabled.
    MvwxControlAccessor(this, ID_MD_FD9_FREEFORM).SetBool(true);
    UpdateModeControls();
    MvwxControlAccessor(this, ID_MD_FD9_BACK).Show(false);
    MvwxControlAccessor(this, ID_MD_FD9_REFRESH).Show(false);
    LocalizeLabels();
    Layout();
    // Has to follow LocalizeLabels, which gives the Next button its ordinary caption; ShowPage
    // replaces that with "Start".
    ShowPage();
    // Sized after the captions are in place, because the minimum size is computed from the
    // controls as they are now and translated texts differ in width.
    if (top) {
        SetSizer(top, true);
        top->SetSizeHints(this);
    }
    Refresh();
    Update();
    Centre(wxBOTH);
}

// Captions of static boxes are reached through their sizer, all others through the control id. A
// row therefore fills either box or id and leaves the other null or 0.
void MvwxDeviceOptionsFD9Dlg::LocalizeLabels()
{
    struct Label {
        wxSizer* box;  // the box whose caption changes, or null for the control id
        int id;
        const char* key;
    };
    const Label labels[] = {
        {gFD9MeasureOptionsBoxSizer, 0, "MDFD9MeasureOptionsSizer"},
        {nullptr, ID_MD_FD9_CONDITION_LABEL, "MDFD9MeasCondLabel"},
        {gFD9PageOptionsBoxSizer, 0, "MDFD9PageOptionsSizer"},
        {nullptr, ID_MD_FD9_ROWS_LABEL, "MDFD9RowsLabel"},
        {nullptr, ID_MD_FD9_COLS_LABEL, "MDFD9ColsLabel"},
        {nullptr, ID_MD_FD9_PAGE_COUNT_LABEL, "MDFD9PageCountLabel"},
        {nullptr, ID_MD_FD9_MODE_LABEL, "MDFD9ModeOptionsLabel"},
        {nullptr, ID_MD_FD9_FREEFORM, "MDFD9MeasModeFreeformRadio"},
        {nullptr, ID_MD_FD9_CHART_DEFINITION, "MDFD9MeasModeChartDefRadio"},
        {gFD9ChartOptionsBoxSizer, 0, "MDFD9ChartOptionsSizer"},
        {nullptr, ID_MD_FD9_PATCH_WIDTH_LABEL, "MDFD9PatchWidthLabel"},
        {nullptr, ID_MD_FD9_PATCH_HEIGHT_LABEL, "MDFD9PatchHeightLabel"},
        {nullptr, ID_MD_FD9_GAP_HEIGHT_LABEL, "MDFD9GapHeightLabel"},
        {nullptr, ID_MD_FD9_GAP_WIDTH_LABEL, "MDFD9GapWidthLabel"},
        {nullptr, ID_MD_FD9_CHART_WIDTH_LABEL, "MDFD9ChartWidthLabel"},
        {nullptr, ID_MD_FD9_CHART_HEIGHT_LABEL, "MDFD9ChartHeightLabel"},
        {nullptr, ID_MD_FD9_TOP_LEFT_X_LABEL, "MDFD9TopLeftXLabel"},
        {nullptr, ID_MD_FD9_TOP_LEFT_Y_LABEL, "MDFD9TopLeftYLabel"},
        {nullptr, ID_MD_FD9_REFRESH, "DevOptDlgRefreshLabel"},
        {nullptr, ID_MD_FD9_BACK, "DevOptDlgBackLabel"},
        {nullptr, ID_MD_FD9_NEXT, "DevOptDlgNextLabel"},
    };
    for (const Label& l : labels) {
        // The key is its own default: without a string file the key shows.
        const MvString text = Localize(l.key, l.key);
        if (l.box) {
            if (auto* box = dynamic_cast<wxStaticBoxSizer*>(l.box))
                box->GetStaticBox()->SetLabel(MvwxToWxString(text));
        } else {
            MvwxControlAccessor(this, l.id).SetText(text);
        }
    }
    MvwxControlAccessor(this, ID_MD_FD9_INFO).ChangeValue(MvString());
}

// There is a single page, so the index goes back to 0, Back stays hidden and the Next button acts
// as Start.
void MvwxDeviceOptionsFD9Dlg::ShowPage()
{
    mPageIndex = 0;
    const MvString start = Localize("Start", "Start");
    MvwxControlAccessor(this, ID_MD_FD9_BACK).Show(false);
    MvwxControlAccessor next(this, ID_MD_FD9_NEXT);
    next.Enable(true);
    next.SetText(start);
    if (auto* book = dynamic_cast<MvwxBook*>(FindWindow(ID_MD_FD9_BOOK)))
        if (book->GetSelection() != mPageIndex)
            book->SetSelection(size_t(mPageIndex));
}

// ---- Page ---------------------------------------------------------------------------------

void MvwxDeviceOptionsFD9Dlg::SetConditionNames(const MvString& names)
{
    MvArray<MvString> items;
    names.Tokenize(items, "\t");
    MvwxControlAccessor choice(this, ID_MD_FD9_CONDITION);
    choice.Clear();
    for (int i = 0; i < items.GetSize(); ++i)
        choice.SetItemString(i, items[i]);
    // Clearing the list can leave nothing selected. The first name is then chosen, so that a list
    // with entries has a selection even if no index follows.
    if (items.GetSize() > 0 && choice.GetInt() < 0)
        choice.SetInt(0);
}

// Keeps the member and the displayed count in step. The value is taken as it is; ApplyLimits and
// SetChartPages turn counts below 2 into 1 before they call.
void MvwxDeviceOptionsFD9Dlg::SetPageCount(int32_t count)
{
    mPageCount = count;
    MvwxControlAccessor(this, ID_MD_FD9_PAGE_COUNT).SetText(Decimal(count));
}

// Missing keys count as 1. A MaxRows of 30 gives the range 1 to 30, while 0 or a negative value
// gives 1 to 1, so the maximum can't fall below the minimum.
void MvwxDeviceOptionsFD9Dlg::ApplyLimits(const MvDataBase& record)
{
    const int maxRows = record.GetInt("MaxRows", 1);
    const int maxCols = record.GetInt("MaxCols", 1);
    const int pages = record.GetInt("Pages", 1);
    for (auto [id, max] : {std::pair<int, int>{ID_MD_FD9_ROWS, maxRows}, std::pair<int, int>{ID_MD_FD9_COLS, maxCols}}) {
        MvwxControlAccessor spin(this, id);
        spin.SetMin(1);
        spin.SetMax(max > 1 ? max : 1);
    }
    SetPageCount(pages >= 2 ? pages : 1);
}

// The text is "count;page": "3;2" sets three pages with page 2 current, and "0;1" sets one page.
// Only the count is adjusted, the page number is stored as read.
void MvwxDeviceOptionsFD9Dlg::SetChartPages(const MvString& text)
{
    const int count = text.GetTokenAt(0, false, ";").ToInt();
    mPage = text.GetTokenAt(1, false, ";").ToInt();
    SetPageCount(count >= 2 ? count : 1);
}

void MvwxDeviceOptionsFD9Dlg::UpdateModeControls()
{
    const bool freeform = MvwxControlAccessor(this, ID_MD_FD9_FREEFORM).GetBool();
    MvwxEnableSizer(gFD9ChartDefinitionSizer, !freeform);
    // Chart width and height stay disabled in both modes. These calls come last so that enabling
    // the definition group can't leave them open for input.
    MvwxEnableSizer(gFD9ChartWidthSizer, false);
    MvwxEnableSizer(gFD9ChartHeightSizer, false);
}

// Writes into mSetup and not into a fresh record, so entries without a control, such as MaxRows,
// stay in the text that goes back.
MvString MvwxDeviceOptionsFD9Dlg::GetSetupText()
{
    mSetup.SetBool("ModeFreeform", MvwxControlAccessor(this, ID_MD_FD9_FREEFORM).GetBool());
    mSetup.SetString("Rows", MvwxControlAccessor(this, ID_MD_FD9_ROWS).GetValue());
    mSetup.SetString("Cols", MvwxControlAccessor(this, ID_MD_FD9_COLS).GetValue());
    mSetup.SetString("Page", Decimal(mPage));
    mSetup.SetString("Pages", Decimal(mPageCount));
    // As typed: nothing is validated or converted.
    for (const Field& f : kWrittenFields)
        mSetup.SetString(f.key, MvwxControlAccessor(this, f.id).GetValue());
    mSetup.SetInt("MeasCondition", MvwxControlAccessor(this, ID_MD_FD9_CONDITION).GetInt());
    return mSetup.ToString();
}

// Each default is the present value of the control or member, so a record with only some of the
// keys changes just those and leaves the rest alone.
void MvwxDeviceOptionsFD9Dlg::SetControlsFromSetup()
{
    MvwxControlAccessor freeformRadio(this, ID_MD_FD9_FREEFORM);
    const bool freeform = mSetup.GetBool("ModeFreeform", freeformRadio.GetBool());
    freeformRadio.SetBool(freeform);
    MvwxControlAccessor(this, ID_MD_FD9_CHART_DEFINITION).SetBool(!freeform);
    UpdateModeControls();
    for (int id : {ID_MD_FD9_ROWS, ID_MD_FD9_COLS}) {
        MvwxControlAccessor spin(this, id);
        spin.SetInt(mSetup.GetInt(id == ID_MD_FD9_ROWS ? "Rows" : "Cols", spin.GetInt()));
    }
    mPage = mSetup.GetInt("Page", mPage);
    SetPageCount(mSetup.GetInt("Pages", mPageCount));
    for (const Field& f : kReadFields) {
        MvwxControlAccessor field(this, f.id);
        // ChangeValue raises no text event. An event from a size field would reach OnWizardButton
        // and send a setup that is only half shown.
        field.ChangeValue(mSetup.GetString(f.key, field.GetValue()));
    }
    MvwxControlAccessor condition(this, ID_MD_FD9_CONDITION);
    condition.SetInt(mSetup.GetInt("MeasCondition", condition.GetInt()));
}

// Later steps override earlier ones: MeasCondition in the setup wins over MeasurementCondition,
// and ChartPages wins over the setup's Page and Pages. An empty text changes nothing.
void MvwxDeviceOptionsFD9Dlg::OnDeviceAttributes(const MvAppMessage& message)
{
    if (message.Text.IsEmpty())
        return;
    MvDataBase record;
    record.Parse(message.Text);
    // The names go in before the index, which needs the entries to select from.
    SetConditionNames(record.GetString("MeasurementConditionNames", MvString()));
    MvwxControlAccessor(this, ID_MD_FD9_CONDITION).SetInt(record.GetInt("MeasurementCondition", 0));
    MvwxControlAccessor(this, ID_MD_FD9_INFO).ChangeValue(record.GetString("Instrumentation", MvString()));
    // Without this part mSetup keeps its contents, and the controls are filled from those again.
    if (MvDataBase* setup = record.GetSubDataBase("DeviceSetupDB"))
        mSetup.Parse(setup->ToString());
    // The spin controls' ranges first: a row count above the range they had before would
    // be cut to it.
    ApplyLimits(mSetup);
    SetControlsFromSetup();
    SetChartPages(record.GetString("ChartPages", MvString()));
    // Cleared last, so that filling the controls doesn't count as an edit by the user.
    mModified = false;
}

// ---- Events and messages ------------------------------------------------------------------

void MvwxDeviceOptionsFD9Dlg::SendSetup() { SendReport(MvWizardReport, kFD9Setup, GetSetupText()); }

void MvwxDeviceOptionsFD9Dlg::OnWizardButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_MD_FD9_NEXT:
        // Pending edits go out before the end report, so the library has the final setup when it
        // learns that the wizard is done.
        if (mModified) {
            SendSetup();
            mModified = false;
        }
        SendReport(MvWizardReport, kWizardReportEnded);
        EndWizard(1);
        break;
    // These are only marked and wait for the Next button.
    case ID_MD_FD9_CONDITION:
    case ID_MD_FD9_TOP_LEFT_X:
    case ID_MD_FD9_TOP_LEFT_Y: mModified = true; break;
    case ID_MD_FD9_CHART_WIDTH:
    case ID_MD_FD9_CHART_HEIGHT:
    case ID_MD_FD9_PATCH_WIDTH:
    case ID_MD_FD9_PATCH_HEIGHT:
    case ID_MD_FD9_GAP_WIDTH:
    case ID_MD_FD9_GAP_HEIGHT:
        // Each keystroke sends the whole setup.
        SendSetup();
        // Still marked although just sent, so Next sends the setup once more.
        mModified = true;
        break;
    case ID_MD_FD9_FREEFORM:
    case ID_MD_FD9_CHART_DEFINITION:
        UpdateModeControls();
        mModified = true;
        break;
    default: break;
    }
}

// A new row or column count is sent at once, like the patch and gap sizes, and again on Next.
void MvwxDeviceOptionsFD9Dlg::OnSpinCtrl(wxSpinEvent& event)
{
    if (event.GetId() != ID_MD_FD9_ROWS && event.GetId() != ID_MD_FD9_COLS)
        return;
    SendSetup();
    mModified = true;
}

void MvwxDeviceOptionsFD9Dlg::HandleMessage(const MvAppMessage& message)
{
    const int param = message.GetParamInt();
    switch (message.Id) {
    case MvShowNotification: {
        MvwxControlAccessor info(this, ID_MD_FD9_INFO);
        // Rewriting an equal text is skipped, so a repeated notification leaves the field
        // untouched.
        if (info.GetValue() != message.Text)
            info.ChangeValue(message.Text);
        return;
    }
    case MvWizardReport:
        switch (param) {
        case kFD9ChartPages: SetChartPages(message.Text); break;
        // The spin ranges stay as ApplyLimits last set them, since only OnDeviceAttributes calls
        // it.
        case kFD9Setup:
            mSetup.Parse(message.Text);
            SetControlsFromSetup();
            break;
        // Blocks inside this handler until the dialog ends; messages that arrive meanwhile are
        // handled by the modal loop.
        case kWizardReportRun: ShowModal(); break;
        case kWizardReportEnded: EndWizard(1); break;
        default: break;
        }
        return;
    case MvConditionList: {
        auto* choice = dynamic_cast<wxChoice*>(FindWindow(ID_MD_FD9_CONDITION));
        if (!choice)
            return;
        MvwxControlAccessor conditions(choice);
        conditions.SetItemString(param, message.Text);
        // Only this value settles whether the condition row is visible: hidden with no entries,
        // shown with one or more. The surrounding box is laid out again because the row's space
        // appears or vanishes.
        if (param == -2) {
            MvwxControlAccessor(gFD9MeasConditionSizer).Show(conditions.GetCount() > 0);
            if (gFD9MeasureOptionsBoxSizer)
                gFD9MeasureOptionsBoxSizer->Layout();
        }
        return;
    }
    case MvConditionSelect: MvwxControlAccessor(this, ID_MD_FD9_CONDITION).SetInt(param); return;
    default: break;
    }
    // Reached only by ids without a case above. A wizard report with an unknown parameter has
    // already returned and doesn't get to the base.
    MvwxDeviceOptionsBaseDlg::HandleMessage(message);
}

// The run report goes out before the base shows the window, so answers handled during that call
// are in the controls when it appears. Hiding sends nothing.
bool MvwxDeviceOptionsFD9Dlg::Show(bool show)
{
    if (show) {
        if (!wxIsBusy())
            wxBeginBusyCursor();
        SendReport(MvWizardReport, kWizardReportRun);
        if (wxIsBusy())
            wxEndBusyCursor();
    }
    return MvwxDeviceOptionsBaseDlg::Show(show);
}
