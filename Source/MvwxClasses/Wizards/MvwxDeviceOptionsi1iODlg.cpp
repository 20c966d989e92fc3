/*
 * Runs a two-page wizard: scan options are edited on the first page, and taught chart corners are
 * displayed on the second. User events arrive in OnWizardButton and OnSpinChange, which pass the
 * choices on with SendReport; answers come back through HandleMessage, which updates controls and
 * state. Several actions change nothing on screen by themselves: the chart page, the fourth
 * corner's row and the cleared corners follow the library's message, not the click. ShowPage ties
 * mWizardPage, the book and the Back and Next buttons together, so page changes should go through
 * it.
 */
#include "MvwxClasses/Wizards/MvwxDeviceOptionsi1iODlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"

namespace {

// These two values serve as the book's page indices, as mWizardPage and as the clamp limits of
// Next and Back, so they must stay consecutive and match the order of the book's pages.
constexpr int kOptionsPage = 0;
constexpr int kCornersPage = 1;
// The picture of the chart with every corner taught.
constexpr int kAllTaughtPicture = 4;

// The library's lists are read by position, counted from 0: in "30;22;2" index 1 gives "22".
// Changing the order of a list therefore means changing the indices at every call.
MvString Field(const MvString& text, int index) { return text.GetTokenAt(index, false, ";"); }

}  // namespace

wxBEGIN_EVENT_TABLE(MvwxDeviceOptionsi1iODlg, MvwxModalDialog)
    EVT_TEXT(wxID_ANY, MvwxDeviceOptionsi1iODlg::RouteToWizardButton)
    EVT_BUTTON(wxID_ANY, MvwxDeviceOptionsi1iODlg::RouteToWizardButton)
    EVT_CHOICE(wxID_ANY, MvwxDeviceOptionsi1iODlg::RouteToWizardButton)
    EVT_CHECKBOX(wxID_ANY, MvwxDeviceOptionsi1iODlg::RouteToWizardButton)
    EVT_SPINCTRL(wxID_ANY, MvwxDeviceOptionsi1iODlg::OnSpinChange)
wxEND_EVENT_TABLE()

MvwxDeviceOptionsi1iODlg::MvwxDeviceOptionsi1iODlg(wxWindow* parent, uint64_t commId, const MvString& deviceName) :
    MvwxDeviceOptionsBaseDlg(parent, commId, deviceName)
{
    // Builds the controls and sizers, so it has to come before any line below that looks one up.
    wxSizer* top = MDi1iODlgFunc(this);
    // Columns and patch width stay hidden; the fourth corner's row comes with message 3.
    MvwxControlAccessor(gi1iOColumnsRowSizer).Show(false);
    MvwxControlAccessor(gi1iOPatchWidthRowSizer).Show(false);
    MvwxControlAccessor(gi1iOCorner4RowSizer).Show(false);

    // The texts go in before the layout calls, because translated labels can need a different
    // width.
    LocalizeTexts();
    MvwxControlAccessor(gi1iOScanOptionsSizer).Layout(0);
    MvwxControlAccessor(this, ID_MD_I1IO_BOOK).Layout(0);
    Layout();
    ShowPage(kOptionsPage);

    Centre(wxBOTH);
    // The size the sizer needs becomes the dialog's smallest size. HandleMessage fetches the same
    // sizer with GetSizer and repeats this when the fourth corner's row appears or goes.
    if (top) {
        SetSizer(top, true);
        top->SetSizeHints(this);
    }
    Refresh(true);
    Update();
}

// Each entry pairs a control or sizer with a translation key and an English text. The label "Next"
// set here is only the initial one: ShowPage switches it between "Next" and "Start".
void MvwxDeviceOptionsi1iODlg::LocalizeTexts()
{
    if (wxWindow* pageInfo = FindWindow(ID_MD_I1IO_PAGE_INFO))
        pageInfo->SetFont(MvwxMakeFont(pageInfo->GetFont(), 100, 8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
            wxFONTWEIGHT_NORMAL, -1, wxEmptyString));

    struct Group {
        wxSizer* sizer;
        const char* key;
        const char* text;
    };
    const Group groups[] = {
        {gi1iOScanOptionsSizer, "MDi1iOScanOptionsSizer", "Scan Options"},
        {gi1iOMeasureOptionsSizer, "MDi1iOMeasureOptionsSizer", "Measure Options"},
        {gi1iOChartCornersSizer, "MDi1iOChartCornersSizer", "Chart Corners"},
    };
    for (const Group& g : groups)
        MvwxControlAccessor(g.sizer).SetText(Localize(g.key, g.text));

    struct Label {
        int id;
        const char* key;
        const char* text;
    };
    const Label labels[] = {
        {ID_MD_I1IO_ROWS_LABEL, "MDi1iORowsLabel", "Number of Rows"},
        {ID_MD_I1IO_COLUMNS_LABEL, "MDi1iOColsLabel", "Number of Columns"},
        {ID_MD_I1IO_GAP_LABEL, "MDi1iOGapSizeLabel", "Gaps Width (mm)"},
        {ID_MD_I1IO_PATCH_WIDTH_LABEL, "MDi1iOPatchWidthLabel", "Patch Width (mm)"},
        {ID_MD_I1IO_PAGES_LABEL, "MDi1iOPageCountLabel", "Number of Pages"},
        {ID_MD_I1IO_CONDITION_LABEL, "MDi1iOMeasCondLabel", "Meas. Condition"},
        {ID_MD_I1IO_PATCH_BY_PATCH, "MDi1iOMeasureSpeedCheck", "More accurate (Patch by Patch)"},
        {MDi1iOCornerLabelId(1), "MDi1iOCorner1Label", "Corner 1"},
        {MDi1iOCornerLabelId(2), "MDi1iOCorner2Label", "Corner 2"},
        {MDi1iOCornerLabelId(3), "MDi1iOCorner3Label", "Corner 3"},
        {MDi1iOCornerLabelId(4), "MDi1iOCorner4Label", "Corner 4"},
        {ID_MD_I1IO_RESET_CORNERS, "MDi1iOResetCornersBtn", "Reset Corners"},
        {ID_MD_I1IO_FOUR_CORNERS, "MDi1iOUseFourCornersLabel", "Enable fourth corner"},
        {ID_MD_I1IO_REFRESH, "Refresh", "Refresh"},
        {ID_MD_I1IO_BACK, "Back", "Back"},
        {ID_MD_I1IO_NEXT, "Next", "Next"},
    };
    for (const Label& l : labels)
        MvwxControlAccessor(this, l.id).SetText(Localize(l.key, l.text));
    MvwxControlAccessor(this, ID_MD_I1IO_STATUS).SetText(MvString());
}

// The report goes out before the base shows the window; hiding sends nothing from here.
bool MvwxDeviceOptionsi1iODlg::Show(bool show)
{
    if (show)
        SendReport(MvWizardReport, kWizardReportRun);
    return MvwxDeviceOptionsBaseDlg::Show(show);
}

int MvwxDeviceOptionsi1iODlg::ShowModal() { return ShowModalAndReport(); }

// ---- Attribute record ---------------------------------------------------------------------

void MvwxDeviceOptionsi1iODlg::OnDeviceAttributes(const MvAppMessage& message)
{
    if (message.Text.IsEmpty())
        return;
    MvDataBase record;
    record.Parse(message.Text);
    // Every step runs, a missing key with its default.
    FillMeasurementConditions(record.GetString("MeasurementConditionNames", MvString()));
    // An index outside the list just filled is ignored, which leaves the first condition selected.
    SelectCondition(record.GetInt("MeasurementCondition", 0));
    SetStatusText(record.GetString("Instrumentation", MvString()));
    // Sets the ranges first, since a spin control holds its value within the range it has at that
    // moment.
    ApplyChartDimension(record.GetString("ChartDimension", MvString()));
    ApplyChartMeasure(record.GetString("ChartMeasure", MvString()));
    // The text events of these updates are no changes of the user's.
    mOptionsChanged = false;
}

// Replaces the whole list, so names from an earlier record do not remain; an empty text leaves the
// choice empty.
void MvwxDeviceOptionsi1iODlg::FillMeasurementConditions(const MvString& names)
{
    MvwxControlAccessor choice(this, ID_MD_I1IO_CONDITION);
    choice.Clear();
    MvArray<MvString> items;
    if (!names.IsEmpty())
        names.Split(items, '\t');
    // Appended in order; the first item added to the empty choice is selected.
    for (int i = 0; i < items.GetSize(); ++i)
        choice.SetItemString(i, items[i]);
}

void MvwxDeviceOptionsi1iODlg::SelectCondition(int index)
{
    MvwxControlAccessor choice(this, ID_MD_I1IO_CONDITION);
    // With three conditions the indices -1 to 2 are accepted, where -1 means no selection.
    // Anything else keeps the current selection.
    if (index >= -1 && index < choice.GetCount())
        choice.SetInt(index);
}

// For example, "30;22;2" gives rows 1 to 30, columns 1 to 22 and two chart pages. Only the count
// is updated here; the page text and the page buttons wait for ApplyChartPageInfo.
void MvwxDeviceOptionsi1iODlg::ApplyChartDimension(const MvString& text)
{
    // A maximum of 0 or less gives the range 1..1, a page count of 0 or less one page.
    struct Spin {
        int id;
        int field;
    };
    for (const Spin& s : {Spin{ID_MD_I1IO_ROWS, 0}, Spin{ID_MD_I1IO_COLUMNS, 1}}) {
        MvwxControlAccessor spin(this, s.id);
        spin.SetMin(1);
        spin.SetMax(std::max(Field(text, s.field).ToInt(), 1));
    }
    mChartPages = std::max(Field(text, 2).ToInt(), 1);
    MvwxControlAccessor(this, ID_MD_I1IO_PAGES).SetInt(mChartPages);
}

// Takes "rows;columns;gap;width", the same order in which BuildScanOptionsText writes them. Gap
// and width are shown with two decimals, so a gap of 1 appears as 1.00.
void MvwxDeviceOptionsi1iODlg::ApplyChartMeasure(const MvString& text)
{
    MvwxControlAccessor(this, ID_MD_I1IO_ROWS).SetInt(Field(text, 0).ToInt());
    MvwxControlAccessor(this, ID_MD_I1IO_COLUMNS).SetInt(Field(text, 1).ToInt());
    MvwxControlAccessor(this, ID_MD_I1IO_GAP).ChangeValue(MvString::Format("%.2f", Field(text, 2).ToDouble()));
    MvwxControlAccessor(this, ID_MD_I1IO_PATCH_WIDTH).ChangeValue(MvString::Format("%.2f", Field(text, 3).ToDouble()));
}

MvString MvwxDeviceOptionsi1iODlg::BuildScanOptionsText() const
{
    // The accessor takes a non-const window; the controls are only read here.
    wxWindow* self = const_cast<MvwxDeviceOptionsi1iODlg*>(this);
    MvString text;
    // Columns and patch width are included although their rows are hidden, which keeps every value
    // at its fixed position. A result looks like "20;15;1.00;8.00;1".
    for (int id : {ID_MD_I1IO_ROWS, ID_MD_I1IO_COLUMNS, ID_MD_I1IO_GAP, ID_MD_I1IO_PATCH_WIDTH}) {
        text += MvwxControlAccessor(self, id).GetValue();
        text += ";";
    }
    text += MvString().AssignBool(MvwxControlAccessor(self, ID_MD_I1IO_PATCH_BY_PATCH).GetBool());
    return text;
}

// ---- User actions -------------------------------------------------------------------------

void MvwxDeviceOptionsi1iODlg::OnWizardButton(wxCommandEvent& event)
{
    const wxEventType kind = event.GetEventType();
    switch (event.GetId()) {
    case ID_MD_I1IO_GAP:
    case ID_MD_I1IO_PATCH_WIDTH:
        if (kind == wxEVT_TEXT)
            mOptionsChanged = true;
        return;
    case ID_MD_I1IO_CONDITION:
        if (kind == wxEVT_CHOICE)
            mOptionsChanged = true;
        return;
    case ID_MD_I1IO_PATCH_BY_PATCH:
        if (kind == wxEVT_CHECKBOX)
            mOptionsChanged = true;
        return;
    case ID_MD_I1IO_FOUR_CORNERS:
        if (kind == wxEVT_CHECKBOX) {
            const bool on = MvwxControlAccessor(this, ID_MD_I1IO_FOUR_CORNERS).GetBool();
            // Only reports the wish. The row of the fourth corner appears or disappears when
            // HandleMessage gets the state back.
            SendReport(MvI1iOFourCorners, kI1iOFourCornersParam, MvString().AssignBool(on));
        }
        return;
    default:
        break;
    }
    // Text events of other controls also reach this point and must not count as a click.
    if (kind != wxEVT_BUTTON)
        return;
    switch (event.GetId()) {
    case ID_MD_I1IO_NEXT:
        // SubmitPage acts on the page still shown, so it has to run before ShowPage moves on. On
        // the corners page the clamp keeps page 1, and SubmitPage has already ended the wizard.
        SubmitPage();
        ShowPage(std::clamp(mWizardPage + 1, kOptionsPage, kCornersPage));
        break;
    case ID_MD_I1IO_BACK:
        // Here the order is reversed: the notice reports mWizardPage, which must already be the
        // new page.
        ShowPage(std::clamp(mWizardPage - 1, kOptionsPage, kCornersPage));
        SendPageNotice();
        break;
    case ID_MD_I1IO_REFRESH:
        SendReport(MvWizardData, kWizardAttributes);
        break;
    case ID_MD_I1IO_RESET_CORNERS:
        // The display keeps its corners until the library sends the same selector back and
        // ResetCorners clears them.
        SendReport(MvWizardReport, kI1iOResetCorners);
        SendPageNotice();
        break;
    case ID_MD_I1IO_PAGE_BACK:
        SendChartPageRequest(-1);
        break;
    case ID_MD_I1IO_PAGE_FORWARD:
        SendChartPageRequest(1);
        break;
    default:
        break;
    }
}

void MvwxDeviceOptionsi1iODlg::OnSpinChange(wxSpinEvent& event)
{
    // An MvError from building or sending the text is logged here and does not leave the event
    // handler. The message carries all scan options, pending gap and width edits included, but
    // mOptionsChanged stays as it is.
    try {
        if (event.GetId() == ID_MD_I1IO_ROWS || event.GetId() == ID_MD_I1IO_COLUMNS)
            SendReport(MvWizardReport, kI1iOScanOptions, BuildScanOptionsText());
    } catch (const MvError& error) {
        LogPrintf(0, "Setup wizard, control %d: %s\n", event.GetId(), error.GetMessage());
    }
}

// On the options page the condition and scan options are sent only after a change, while the
// submit message always follows, after the values it refers to. On the corners page it starts the
// measurement and closes the wizard with result 1.
void MvwxDeviceOptionsi1iODlg::SubmitPage()
{
    if (mWizardPage == kOptionsPage) {
        if (mOptionsChanged) {
            const int condition = MvwxControlAccessor(this, ID_MD_I1IO_CONDITION).GetInt();
            SendReport(MvWizardReport, kI1iOCondition, MvString::Format("%d", condition));
            SendReport(MvWizardReport, kI1iOScanOptions, BuildScanOptionsText());
            // Cleared after both messages, so an error raised while sending leaves the changes
            // marked as unsent.
            mOptionsChanged = false;
        }
        SendReport(MvWizardReport, kI1iOSubmitOptions);
        return;
    }
    SendReport(MvWizardReport, kI1iOStart, MvString(), 1);
    EndWizard(1);
}

void MvwxDeviceOptionsi1iODlg::SendPageNotice()
{
    SendReport(MvWizardReport, kI1iOWizardPage, MvString(),
        mWizardPage == kOptionsPage ? kI1iOOptionsPageNotice : kI1iOCornersPageNotice);
}

void MvwxDeviceOptionsi1iODlg::SendChartPageRequest(int step)
{
    // Before any page count has come (0) the only page asked for is 0.
    const int last = std::max(mChartPages, 1) - 1;
    // With three pages and index 2 shown, a step of 1 gives 3, clamped to 2. mChartPage itself is
    // not moved; it changes when the library reports the page.
    const int target = std::clamp(mChartPage + step, 0, last);
    SendReport(MvWizardReport, kI1iOChartPage, MvString(), target);
}

// Also called for the page already shown, to refresh the buttons after mStartAllowed has changed.
// Next is always enabled on the options page, but as "Start" on the corners page it depends on
// that flag.
void MvwxDeviceOptionsi1iODlg::ShowPage(int page)
{
    if (page < 0)
        MV_RAISE(IndexError, "wizard page out of range");
    mWizardPage = page;
    MvwxControlAccessor back(this, ID_MD_I1IO_BACK);
    MvwxControlAccessor next(this, ID_MD_I1IO_NEXT);
    if (page == kOptionsPage) {
        back.Enable(false);
        next.Enable(true);
        next.SetText(Localize("Next", "Next"));
    } else {
        back.Enable(true);
        next.Enable(mStartAllowed);
        next.SetText(Localize("Start", "Start"));
    }
    MvwxControlAccessor book(this, ID_MD_I1IO_BOOK);
    // The book is switched only when it shows another page, so a mere button refresh leaves it
    // alone.
    if (book.GetInt() != page)
        book.SetInt(page);
}

// ---- Library messages ---------------------------------------------------------------------

void MvwxDeviceOptionsi1iODlg::SetStatusText(const MvString& text)
{
    MvwxControlAccessor status(this, ID_MD_I1IO_STATUS);
    // A repeated text does not rewrite the box.
    if (!(status.GetValue() == text.c_str()))
        status.ChangeValue(text);
}

// The index counts from 0 and the display from 1: "3;0" shows "Page 1 of 3" with only forward
// enabled, "3;2" shows "Page 3 of 3" with only back enabled.
void MvwxDeviceOptionsi1iODlg::ApplyChartPageInfo(const MvString& text)
{
    const int count = Field(text, 0).ToInt();
    mChartPages = std::max(count, 1);
    mChartPage = Field(text, 1).ToInt();  // as the library says, unchecked
    MvwxControlAccessor(this, ID_MD_I1IO_PAGES).SetInt(mChartPages);
    MvString current, pages;
    current.SetInt(mChartPage + 1);
    pages.SetInt(mChartPages);
    MvwxControlAccessor info(this, ID_MD_I1IO_PAGE_INFO);
    info.SetText(Localize("Page %1 of %2", "Page %1 of %2").Replace("%1", current.c_str()).Replace("%2", pages.c_str()));
    info.Layout(0);
    MvwxControlAccessor(this, ID_MD_I1IO_PAGE_BACK).Enable(mChartPage - 1 >= 0);
    MvwxControlAccessor(this, ID_MD_I1IO_PAGE_FORWARD).Enable(mChartPage + 1 < mChartPages);
}

void MvwxDeviceOptionsi1iODlg::SetCornerIcon(int corner, bool taught)
{
    // The cast gives null when the window is absent or no static bitmap, and then nothing is
    // drawn.
    if (auto* icon = dynamic_cast<wxStaticBitmap*>(FindWindow(MDi1iOCornerIconId(corner))))
        icon->SetBitmap(MDStatusBitmapsFunc(taught ? ID_MD_STATUS_TAUGHT : ID_MD_STATUS_ERROR));
}

void MvwxDeviceOptionsi1iODlg::SetCornerPicture(int index)
{
    const wxBitmap picture = MDi1iOBitmapsFunc(uint64_t(index));
    auto* control = dynamic_cast<wxStaticBitmap*>(FindWindow(ID_MD_I1IO_PICTURE));
    // Without a valid bitmap or its control the previous picture stays.
    if (!picture.IsOk() || !control)
        return;
    control->SetBitmap(picture);
    MvwxControlAccessor(control).Layout(0);
    Refresh(true);
    Update();
}

// Steps 3 to 6 stand for corners 1 to 4, so the corner is the step less 2; step 2 only shows the
// starting picture. The text is the taught position, and an empty one marks the corner as not
// taught.
void MvwxDeviceOptionsi1iODlg::ShowCornerStep(int step, const MvString& text)
{
    if (step == mLastCornerStep)
        return;
    // Stored before the step is examined, so an unknown step also replaces the last one and lets
    // the earlier step through again.
    mLastCornerStep = step;
    int corner = 0, picture = 0;
    switch (step) {
    case 2:
        SetCornerPicture(0);
        return;
    case 3:
        corner = 1, picture = 1;
        // The fourth corner can be chosen only before the first corner is taught.
        MvwxControlAccessor(this, ID_MD_I1IO_FOUR_CORNERS).Enable(text.IsEmpty());
        break;
    case 4: corner = 2, picture = 2; break;
    case 5:
        // With three corners the third completes the chart.
        corner = 3;
        // Step 5 shows picture 3 while a fourth corner is still to come, and picture 4 when the
        // box is unchecked.
        picture = MvwxControlAccessor(this, ID_MD_I1IO_FOUR_CORNERS).GetBool() ? 3 : kAllTaughtPicture;
        break;
    case 6: corner = 4, picture = kAllTaughtPicture; break;
    default:
        return;
    }
    MvwxControlAccessor field(this, MDi1iOCornerTextId(corner));
    // An unchanged position leaves the icon and the picture as they are.
    if (field.GetValue() == text.c_str())
        return;
    field.ChangeValue(text);
    SetCornerIcon(corner, !text.IsEmpty());
    SetCornerPicture(picture);
}

void MvwxDeviceOptionsi1iODlg::ResetCorners()
{
    for (int corner = 1; corner <= 4; ++corner) {
        MvwxControlAccessor(this, MDi1iOCornerTextId(corner)).ChangeValue(MvString());
        SetCornerIcon(corner, false);
    }
    // Undoes the lock that step 3 sets. Whether the box is checked does not change, nor does the
    // visibility of the fourth row.
    MvwxControlAccessor(this, ID_MD_I1IO_FOUR_CORNERS).Enable(true);
    SetCornerPicture(0);
    mLastCornerStep = -1;
}

void MvwxDeviceOptionsi1iODlg::HandleMessage(const MvAppMessage& message)
{
    const int param = message.GetParamInt();
    switch (message.Id) {
    case MvI1iOFourCorners:
        // Message 3 with another Param is dropped here and does not reach the base class.
        if (param == kI1iOFourCornersParam) {
            const bool on = message.Text.ToBool();
            MvwxControlAccessor(gi1iOCorner4RowSizer).Show(on);
            MvwxControlAccessor(this, ID_MD_I1IO_FOUR_CORNERS).SetBool(on);
            MvwxControlAccessor(gi1iOChartCornersSizer).Layout(0);
            // The fourth corner's row takes room: the dialog grows (or shrinks) with it,
            // so that the buttons below keep theirs. The corners page's and the book's
            // sizes known so far are those without the change.
            if (wxWindow* row = FindWindow(MDi1iOCornerTextId(4)))
                row->GetParent()->InvalidateBestSize();
            if (wxSizer* top = GetSizer()) {
                top->SetSizeHints(this);
                Fit();
            }
        }
        return;
    case MvShowNotification:
        SetStatusText(message.Text);
        return;
    case MvWizardReport:
        switch (param) {
        case kI1iOChartDimension: ApplyChartDimension(message.Text); break;
        case kI1iOChartPage:
        case kI1iOChartPageInfo: ApplyChartPageInfo(message.Text); break;
        case kI1iOWizardPage:
            // Any Param2 other than 8 leads to the options page.
            ShowPage(message.GetParam2Int() == kI1iOCornersPageNotice ? kCornersPage : kOptionsPage);
            break;
        case kI1iOShowOptions: ShowPage(kOptionsPage); break;
        case kI1iOSubmitOptions:
            SetStatusText(message.Text);
            // The flag must be set before ShowPage, which reads it to enable or disable "Start".
            // If the options page is showing, the new value takes effect on the next change to the
            // corners page.
            mStartAllowed = message.Param2 != 0;
            ShowPage(mWizardPage);
            break;
        case kI1iOStart: EndWizard(1); break;
        case kI1iOCornerStep: ShowCornerStep(message.GetParam2Int(), message.Text); break;
        case kI1iOResetCorners: ResetCorners(); break;
        case kWizardReportRun: ShowModal(); break;
        default: break;
        }
        return;
    case MvConditionList: {
        MvwxControlAccessor choice(this, ID_MD_I1IO_CONDITION);
        // If the control is not a choice, the message is ignored.
        if (choice.GetKind() != MvwxControlAccessor::kChoice)
            return;
        choice.SetItemString(param, message.Text);
        // The row's visibility is decided only on Param -2, not with each name: it is hidden if
        // the choice has no entries by then.
        if (param == -2) {
            MvwxControlAccessor row(gi1iOConditionRowSizer);
            row.Show(choice.GetCount() > 0);
            row.Layout(0);
        }
        return;
    }
    case MvConditionSelect:
        SelectCondition(param);
        return;
    default:
        MvwxDeviceOptionsBaseDlg::HandleMessage(message);
    }
}
