/*
 * Fills the option controls from the library's attribute records and turns the user's choices back
 * into reports. Records and page messages enter through HandleMessage; OnDeviceAttributes merges a
 * record into mAttributes and sets the controls from the merged whole. In the other direction a
 * spin change or Ok reaches SendChartSettings, which reads the controls afresh and sends two
 * reports while mChanged is set. The page is 0-based in messages and records and 1-based on
 * screen; ApplyPage and SendChartSettings convert it for the spin.
 */
#include "MvwxClasses/Wizards/MvwxDeviceOptionsi1iSis2Dlg.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"

namespace {

// The spin controls' upper bound as the layout sets it; a record without a usable
// maximum leaves it.
constexpr int kLayoutSpinMax = 100;

// Barcode modes of "BarcodeMode" and "SetBarcodeMode".
constexpr int kBarcodeNone = 0;
constexpr int kBarcodeChartInfo = 1;
constexpr int kBarcodeWorkflow = 2;

// A length as the patch fields show it and the commands carry it: C-locale decimals,
// trailing zeros dropped (6.5 stays 6.5, 6 is 6).
MvString LengthText(double millimetres)
{
    MvString text;
    text.SetDouble(millimetres, "%f");
    return text.StripTrailingZeros();
}

}  // namespace

// The table chains to MvwxModalDialog, past the base wizard's own table, so the button and choice
// entries have to stand here again. Text events of the spins and patch fields also reach
// OnWizardButton, where their ids fall to the default case and do nothing.
wxBEGIN_EVENT_TABLE(MvwxDeviceOptionsi1iSis2Dlg, MvwxModalDialog)
    EVT_TEXT(wxID_ANY, MvwxDeviceOptionsi1iSis2Dlg::RouteToWizardButton)
    EVT_BUTTON(wxID_ANY, MvwxDeviceOptionsi1iSis2Dlg::RouteToWizardButton)
    EVT_CHOICE(wxID_ANY, MvwxDeviceOptionsi1iSis2Dlg::RouteToWizardButton)
    EVT_CHECKBOX(wxID_ANY, MvwxDeviceOptionsi1iSis2Dlg::RouteToWizardButton)
    EVT_SPINCTRL(wxID_ANY, MvwxDeviceOptionsi1iSis2Dlg::OnSpinChange)
wxEND_EVENT_TABLE()

MvwxDeviceOptionsi1iSis2Dlg::MvwxDeviceOptionsi1iSis2Dlg(wxWindow* parent, uint64_t commId, const MvString& deviceName) :
    MvwxDeviceOptionsBaseDlg(parent, commId, deviceName)
{
    // The panel is built first because the accessors below find its controls by id.
    wxSizer* body = MDi1iSis2PanelFunc(this);

    MvwxControlAccessor(gi1iSis2DataOptionsSizer).Show(true);
    MvwxControlAccessor(gi1iSis2ChartOptionsSizer).Show(true);
    MvwxControlAccessor(this, ID_MD_I1ISIS2_REFRESH).Show(false);
    MvwxControlAccessor(this, ID_MD_I1ISIS2_BACK).Show(false);
    // Hidden does not mean unused: the columns, chart width and barcode controls are still filled
    // from each record, and columns and barcode still go out in SendChartSettings.
    MvwxControlAccessor(gi1iSis2ColumnsRowSizer).Show(false);
    MvwxControlAccessor(gi1iSis2ChartWidthRowSizer).Show(false);
    MvwxControlAccessor(gi1iSis2BarcodeOptionsSizer).Show(false);
    MvwxControlAccessor(this, ID_MD_I1ISIS2_BARCODE_WORKFLOW).Enable(false);
    MvwxControlAccessor(this, ID_MD_I1ISIS2_BARCODE_CHART_INFO).Enable(false);

    // The view on the book's second page, which nothing brings to the front, is set up
    // and filled only with the setting on.
    bool extendedView = false;
    {
        MvwxGlobalData globals;
        extendedView = globals.GetBool("MDExtendedOptionsView", false);
    }
    if (extendedView)
        if (auto* book = dynamic_cast<MvwxBook*>(FindWindow(ID_MD_I1ISIS2_BOOK))) {
            // mGrid stays null when the setting is off or a cast fails; SetupExtendedOptionsView
            // and FillExtendedOptionsView both return on null, so callers need no check.
            mGrid = dynamic_cast<MvwxGridCheckboxCtrl*>(book->FindWindow(ID_MD_EXTENDED_OPTIONS_GRID));
            SetupExtendedOptionsView(mGrid);
        }

    // The labels are set before the layout and fit so that the window is measured with the
    // translated texts. Centring comes last, once the size is final.
    LocalizeLabels();
    Layout();
    Fit();
    if (body)
        SetSizerAndFit(body);
    Centre(wxBOTH);
}

void MvwxDeviceOptionsi1iSis2Dlg::LocalizeLabels()
{
    struct Group {
        wxSizer* sizer;
        const char* key;
        const char* text;
    };
    // Built anew on each call rather than static, because the sizer pointers have to be the ones
    // current at that moment.
    const Group groups[] = {
        {gi1iSis2DataOptionsSizer, "MDi1iSis2MeasureOptionsSizer", "Measurement Options"},
        {gi1iSis2ChartOptionsSizer, "MDi1iSis2ScanOptionsSizer", "Scan Options"},
        {gi1iSis2BarcodeOptionsSizer, "MDi1iSis2BarcodeOptionsSizer", "Barcode Options"},
        {gi1iSis2StatusInfoSizer, "MDi1iSis2StatusInfoSizer", "Status Info"},
    };
    // A sizer that is null or has no static box fails the cast and is passed over.
    for (const Group& g : groups)
        if (auto* box = dynamic_cast<wxStaticBoxSizer*>(g.sizer))
            box->GetStaticBox()->SetLabel(MvwxToWxString(Localize(g.key, g.text)));

    struct Label {
        int id;
        const char* key;
        const char* text;
    };
    const Label labels[] = {
        {ID_MD_I1ISIS2_CONDITION_LABEL, "MDi1iSis2MeasCondLabel", "Measurement Condition"},
        {ID_MD_I1ISIS2_PAGE_LABEL, "MDi1iSis2PageCountLabel", "Page:"},
        {ID_MD_I1ISIS2_ROWS_LABEL, "MDi1iSis2RowsLabel", "Rows:"},
        {ID_MD_I1ISIS2_COLUMNS_LABEL, "MDi1iSis2ColsLabel", "Columns:"},
        {ID_MD_I1ISIS2_PATCH_SIZE_LABEL, "MDi1iSis2PatchSizeLabel", "Patch width / height (mm):"},
        {ID_MD_I1ISIS2_CHART_WIDTH_LABEL, "MDi1iSis2ChartWidthLabel", "Chart width (mm):"},
        {ID_MD_I1ISIS2_BARCODE_NONE, "MDi1iSis2BarcodeNoneRadio", "No Barcode"},
        {ID_MD_I1ISIS2_BARCODE_WORKFLOW, "MDi1iSis2BarcodeWorkflowRadio", "Workflow Barcode"},
        {ID_MD_I1ISIS2_BARCODE_CHART_INFO, "MDi1iSis2BarcodeChartInfoRadio", "Chart Info Barcode"},
        {ID_MD_I1ISIS2_STATUS, "MDi1iSis2StatusInfoSetup", "Setup the measurement and click <OK> to measure the page."},
        {ID_MD_I1ISIS2_NEXT, "Ok", "Ok"},
    };
    for (const Label& l : labels)
        MvwxControlAccessor(this, l.id).SetText(Localize(l.key, l.text));
}

// The controls are set from everything merged so far, not just from the new record. A record that
// carries only "Rows" therefore also puts the held page, patch sizes and condition back into the
// controls, over edits not yet sent.
void MvwxDeviceOptionsi1iSis2Dlg::OnDeviceAttributes(const MvAppMessage& message)
{
    if (message.Text.IsEmpty())
        return;
    // Parsed into a local record first, so an exception from Parse leaves mAttributes and the
    // controls alone.
    MvDataBase record;
    record.Parse(message.Text);
    mAttributes.Merge(&record, false, false);

    // The names go in before the index, because SelectCondition checks the index against the
    // number of items: with three names 2 is selected and 3 is ignored.
    SetConditionNames(mAttributes.GetString("MeasurementConditionNames", MvString()));
    SelectCondition(mAttributes.GetInt("MeasurementCondition", 0));

    // The maximum before the value, so that the value is not cut to the old range; a
    // maximum missing or below the minimum of 1 leaves the layout's.
    struct Spin {
        int id;
        const char* maxKey;
        const char* valueKey;
    };
    for (const Spin& s : {Spin{ID_MD_I1ISIS2_ROWS, "MaxRows", "Rows"}, Spin{ID_MD_I1ISIS2_COLUMNS, "MaxCols", "Cols"}}) {
        MvwxControlAccessor spin(this, s.id);
        const int max = mAttributes.GetInt(s.maxKey, 0);
        spin.SetMax(max >= 1 ? max : kLayoutSpinMax);
        spin.SetInt(mAttributes.GetInt(s.valueKey, 0));
    }
    // Patch sizes are decimals ("PatchWidth" 6.5 shows 6.5), read and shown in the C locale.
    struct Length {
        int id;
        const char* key;
    };
    for (const Length& l : {Length{ID_MD_I1ISIS2_PATCH_WIDTH, "PatchWidth"}, Length{ID_MD_I1ISIS2_PATCH_HEIGHT, "PatchHeight"},
             Length{ID_MD_I1ISIS2_CHART_WIDTH, "ChartWidth"}})
        MvwxControlAccessor(this, l.id).ChangeValue(LengthText(mAttributes.GetDouble(l.key, 0)));

    ApplyPage(mAttributes.GetInt("Page", 0), mAttributes.GetInt("Pages", 0));
    MvwxControlAccessor(this, ID_MD_I1ISIS2_PAGE_COUNT).SetText(mAttributes.GetString("Pages", "0"));

    // A mode other than 1 or 2 selects No Barcode, so a record with 7 would go back as 0 in the
    // next settings report.
    const int barcode = mAttributes.GetInt("BarcodeMode", kBarcodeNone);
    const int radio = barcode == kBarcodeChartInfo ? ID_MD_I1ISIS2_BARCODE_CHART_INFO
        : barcode == kBarcodeWorkflow              ? ID_MD_I1ISIS2_BARCODE_WORKFLOW
                                                   : ID_MD_I1ISIS2_BARCODE_NONE;
    MvwxControlAccessor(this, radio).SetBool(true);

    UpdateStatusText();
    // Cleared last, when the controls show the record. A condition the user picked but had not
    // sent is gone by now, since the list was rebuilt above, so there is nothing left to report.
    mChanged = false;
}

// Page 2 of 5 gives the spin a maximum of 5 and the value 3. The maximum is set first, otherwise a
// higher page would be cut to the old range.
void MvwxDeviceOptionsi1iSis2Dlg::ApplyPage(int page, int pages)
{
    // A page count below 1 would put the maximum below the minimum of 1.
    MvwxControlAccessor spin(this, ID_MD_I1ISIS2_PAGE);
    spin.SetMax(std::max(pages, 1));
    spin.SetInt(page + 1);
}

// Clearing the choice drops its selection too, so a caller has to follow with SelectCondition, as
// OnDeviceAttributes does.
void MvwxDeviceOptionsi1iSis2Dlg::SetConditionNames(const MvString& names)
{
    MvwxControlAccessor choice(this, ID_MD_I1ISIS2_CONDITION);
    choice.Clear();
    MvArray<MvString> items;
    if (!names.IsEmpty())
        names.Split(items, '\t');
    for (int i = 0; i < items.GetSize(); ++i)
        choice.SetItemString(i, items[i]);
    const bool several = items.GetSize() > 1;
    choice.Enable(several);
    if (wxWindow* window = choice.GetWindowPtr())
        MvwxEnableSizer(window->GetContainingSizer(), several);
}

// Accepts -1 as well, the toolkit's value for no selection. mChanged is left alone, so a selection
// made by the library causes no report by itself.
void MvwxDeviceOptionsi1iSis2Dlg::SelectCondition(int index)
{
    MvwxControlAccessor choice(this, ID_MD_I1ISIS2_CONDITION);
    // An index the list does not hold leaves the selection as it is.
    if (index >= -1 && index < choice.GetCount())
        choice.SetInt(index);
}

void MvwxDeviceOptionsi1iSis2Dlg::UpdateStatusText()
{
    // The page and count come from mAttributes and not from the spin: after the user turns the
    // page spin, the text keeps the old page until the library sends a record or a page message.
    // "Page" 1 with "Pages" 3 reads "page 2 of 3"; a count of 0 or 1 gives the setup text.
    const int pages = mAttributes.GetInt("Pages", 0);
    MvString text;
    if (pages < 2) {
        text = Localize("MDi1iSis2StatusInfoSetup", "Click <OK> to measure the page.");
    } else {
        MvString page, count;
        page.SetInt(mAttributes.GetInt("Page", 0) + 1);
        count.SetInt(pages);
        text = Localize("MDi1iSis2StatusInfoNextPage", "Click <OK> to measure page %1 of %2.")
                   .Replace("%1", page.c_str())
                   .Replace("%2", count.c_str());
    }
    // The wrapped text may take more or fewer lines than before, so the window is fitted again
    // afterwards.
    MvwxSetWrappedLabel(this, ID_MD_I1ISIS2_STATUS, MvwxToWxString(text), gi1iSis2StatusInfoSizer, false);
    Fit();
}

// Called for each spin change and for Ok. The patch fields and barcode radios do not set mChanged;
// their values travel with whichever send comes next.
void MvwxDeviceOptionsi1iSis2Dlg::SendChartSettings()
{
    if (!mChanged)
        return;
    const int condition = MvwxControlAccessor(this, ID_MD_I1ISIS2_CONDITION).GetInt();
    SendReport(MvWizardReport, kI1iSis2Condition, MvString::Format("%d", condition));

    MvDataBase settings;
    // Reverses the + 1 of ApplyPage: 3 in the spin is sent as 2. The values sent are not written
    // to mAttributes, which keeps what the library last reported.
    settings.SetInt("Page", MvwxControlAccessor(this, ID_MD_I1ISIS2_PAGE).GetInt() - 1);
    settings.SetInt("SetRowCount", MvwxControlAccessor(this, ID_MD_I1ISIS2_ROWS).GetInt());
    settings.SetInt("SetColCount", MvwxControlAccessor(this, ID_MD_I1ISIS2_COLUMNS).GetInt());
    // Decimals as typed, read in the C locale (a comma counts as the point).
    settings.SetDouble("SetPatchWidth", MvwxControlAccessor(this, ID_MD_I1ISIS2_PATCH_WIDTH).GetValue().ToDouble());
    settings.SetDouble("SetPatchHeight", MvwxControlAccessor(this, ID_MD_I1ISIS2_PATCH_HEIGHT).GetValue().ToDouble());
    const int barcode = MvwxControlAccessor(this, ID_MD_I1ISIS2_BARCODE_WORKFLOW).GetBool() ? kBarcodeWorkflow
        : MvwxControlAccessor(this, ID_MD_I1ISIS2_BARCODE_CHART_INFO).GetBool()             ? kBarcodeChartInfo
                                                                                            : kBarcodeNone;
    settings.SetInt("SetBarcodeMode", barcode);
    SendReport(MvWizardReport, kI1iSis2ChartSettings, settings.ToString());
    // Reached after both reports are out; an exception from either leaves the flag set, and the
    // next call sends again.
    mChanged = false;
}

void MvwxDeviceOptionsi1iSis2Dlg::OnWizardButton(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_MD_I1ISIS2_NEXT:
        // Text, choice and checkbox events arrive through the same handler, so the event type is
        // tested as well as the id.
        if (event.GetEventType() != wxEVT_BUTTON)
            break;
        // Ok always sends both reports, then ends with the affirmative id.
        mChanged = true;
        // An MvError thrown while sending skips the closing steps below and is logged in
        // RouteToWizardButton, which leaves the wizard open for another try.
        SendChartSettings();
        SetReturnCode(GetAffirmativeId());
        AcceptAndClose();
        EndWizard(GetReturnCode());
        break;
    case ID_MD_I1ISIS2_CONDITION:
        // The pick is just noted here; it goes out with the next spin change or with Ok.
        if (event.GetEventType() == wxEVT_CHOICE)
            mChanged = true;
        break;
    default:
        break;
    }
}

void MvwxDeviceOptionsi1iSis2Dlg::OnSpinChange(wxSpinEvent& event)
{
    // Spin events do not pass through RouteToWizardButton, so errors are caught here in the same
    // way instead of escaping into the toolkit's event loop.
    try {
        switch (event.GetId()) {
        case ID_MD_I1ISIS2_PAGE:
        case ID_MD_I1ISIS2_ROWS:
        case ID_MD_I1ISIS2_COLUMNS:
            mChanged = true;
            SendChartSettings();
            break;
        default:
            break;
        }
    } catch (const MvError& error) {
        LogPrintf(0, "Setup wizard, control %d: %s\n", event.GetId(), error.GetMessage());
    }
}

void MvwxDeviceOptionsi1iSis2Dlg::EndWizard(int32_t result)
{
    // 1 counts as accepted because HandleMessage ends the wizard with 1 when the library reports
    // the end; closing the window passes 0 and is reported as "0".
    const bool accepted = result == GetAffirmativeId() || result == 1;
    SendReport(MvWizardReport, kWizardReportEnded, accepted ? "1" : "0", result);
    MvwxDeviceOptionsBaseDlg::EndWizard(result);
}

void MvwxDeviceOptionsi1iSis2Dlg::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvShowInfo:
    case MvShowAlert:
    case MvShowError:
    case MvShowNotification:
    case MvDeviceStatusBox:
        return;
    case MvWizardData:
        // The base goes first: it loads the text into mSettings, which the view is then filled
        // from.
        MvwxDeviceOptionsBaseDlg::HandleMessage(message);
        if (message.GetParamInt() == kWizardSettings)
            FillExtendedOptionsView(mGrid, mSettings);
        return;
    case MvWizardReport:
        switch (message.GetParamInt()) {
        // "1;4" puts 2 in the page spin, 4 in the count and "page 2 of 4" in the status text. The
        // pair is stored in mAttributes so that UpdateStatusText, and a later record without these
        // keys, use it.
        case kI1iSis2PageChanged: {
            // A missing field reads 0.
            const int page = message.Text.GetTokenAt(0, false, ";").ToInt();
            const int pages = message.Text.GetTokenAt(1, false, ";").ToInt();
            mAttributes.SetInt("Page", page);
            mAttributes.SetInt("Pages", pages);
            MvwxControlAccessor(this, ID_MD_I1ISIS2_PAGE_COUNT).SetInt(pages);
            ApplyPage(page, pages);
            UpdateStatusText();
            break;
        }
        case kI1iSis2RowsColumns:
            MvwxControlAccessor(this, ID_MD_I1ISIS2_ROWS).SetInt(message.Text.GetTokenAt(0, false, ";").ToInt());
            MvwxControlAccessor(this, ID_MD_I1ISIS2_COLUMNS).SetInt(message.Text.GetTokenAt(1, false, ";").ToInt());
            break;
        case kWizardReportRun:
            // Returns when the modal run is over, so further messages can enter HandleMessage
            // while this call is still on the stack. If the wizard is already shown, it returns 0
            // at once.
            ShowModal();
            break;
        case kWizardReportEnded:
            EndWizard(1);
            break;
        default:
            break;
        }
        return;
    case MvConditionSelect:
        SelectCondition(message.GetParamInt());
        return;
    default:
        MvwxDeviceOptionsBaseDlg::HandleMessage(message);
    }
}

bool MvwxDeviceOptionsi1iSis2Dlg::Show(bool show)
{
    // Hiding sends nothing here; the report of the end comes from EndWizard.
    if (show)
        SendReport(MvWizardReport, kWizardReportRun);
    return MvwxDeviceOptionsBaseDlg::Show(show);
}
