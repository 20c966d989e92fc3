/*
 * Runs a setup wizard for a measuring device: the user chooses options, drives the head to three
 * chart corners where needed, and starts the measurement. User actions leave through SendReport,
 * and the library's messages arrive in HandleMessage, which fills the lists and opens or moves the
 * wizard. RebuildSteps makes the list of steps from the device family and the auto positioning
 * box, and GoToStep walks it, so the list must be built before a step is entered. Taught positions
 * pass from the fields through mHeadPositionText into mCornerText, which Next sends between the
 * settings and the start command.
 */
#include "MvwxClasses/Wizards/MvwxDeviceOptionsBarbieriSpectroDlg.h"

#include <cstring>
#include <span>
#include <utility>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Foundation/MvwxValidators.h"
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"

namespace {

// Page numbers of the book, not step numbers: with manual positioning steps 1 to 3 all show page
// 1, and step 4 shows page 2.
constexpr int kOptionsPage = 0;
constexpr int kPositioningPage = 1;
constexpr int kMeasurePage = 2;
// Where the marker label wraps.
constexpr int kMarkerLabelWidth = 150;
// The service boxes 1000 to 1002 open over the wizard only when they carry this Param2.
constexpr int kServiceBoxOverWizard = -2;

// The flags are independent: an entry may set qb without lfp, and only lfp gives the wizard more
// than one step.
struct Family {
    const char* name;
    bool lfp, qb, spectropad;
};

const Family kFamilies[] = {
    {"barbieri Spectro LFP", true, false, false},
    {"barbieri Spectro LFP (SIM)", true, false, false},
    {"barbieri Spectro LFP qb", true, true, false},
    {"barbieri Spectro LFP qb (SIM)", true, true, false},
    {"barbieri Spectro LFP qb spectral unit", false, true, false},
    {"barbieri Spectropad", false, false, true},
    {"barbieri Spectropad (SIM)", false, false, true},
    {"barbieri Spectro LFP/Spectropad", false, false, false},
};

// The wait cursor for a scope, unless one is up already.
class WaitCursor {
public:
    // Remembers whether this object turned the cursor on, so a nested one leaves the outer cursor
    // alone.
    WaitCursor() : mBegan(!wxIsBusy())
    {
        if (mBegan)
            wxBeginBusyCursor();
    }
    ~WaitCursor()
    {
        // The cursor may have been ended inside the scope, as Show does, so it is checked again
        // before it is ended here.
        if (mBegan && wxIsBusy())
            wxEndBusyCursor();
    }
    // A copy would end the cursor a second time.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool mBegan;
};

// Field index (0-based) of a whitespace-separated text; a missing field reads empty.
MvString Field(const MvString& text, int index) { return text.GetTokenAt(index, false, " \t\r\n"); }

// The format of the head position and of each line in the corner text; Field reads both back, as
// tab and line break are among its separators.
MvString XyText(int x, int y) { return MvString::Format("%d\t%d", x, y); }

// The lines of a text, empty ones left out.
std::vector<MvString> Lines(const MvString& text)
{
    MvArray<MvString> all;
    std::vector<MvString> lines;
    if (!text.IsEmpty())
        text.Split(all, '\n');
    for (int i = 0; i < all.GetSize(); ++i)
        if (!all[i].IsEmpty())
            lines.push_back(all[i]);
    return lines;
}

// The measure option lists by selector: the choice, its label and the rules for its items.
struct OptionList {
    // One number serves both directions: the library fills the list under it, and OnWizardButton
    // reports the selection under it.
    int32_t param;
    int choice, label;
};

const OptionList kOptionLists[] = {
    {3, ID_MD_BARBIERI_OBSERVER, ID_MD_BARBIERI_OBSERVER_LABEL},
    {4, ID_MD_BARBIERI_ILLUMINANT, ID_MD_BARBIERI_ILLUMINANT_LABEL},
    {5, ID_MD_BARBIERI_CONDITION, ID_MD_BARBIERI_CONDITION_LABEL},
    {6, ID_MD_BARBIERI_APERTURE, ID_MD_BARBIERI_APERTURE_LABEL},
    {7, ID_MD_BARBIERI_CALIBRATION, ID_MD_BARBIERI_CALIBRATION_LABEL},
    {8, ID_MD_BARBIERI_MEASURE_MODE, ID_MD_BARBIERI_MEASURE_MODE_LABEL},
};

}  // namespace

wxBEGIN_EVENT_TABLE(MvwxDeviceOptionsBarbieriSpectroDlg, MvwxDeviceOptionsBaseDlg)
    EVT_BUTTON(wxID_ANY, MvwxDeviceOptionsBarbieriSpectroDlg::RouteToWizardButton)
    EVT_CHOICE(wxID_ANY, MvwxDeviceOptionsBarbieriSpectroDlg::RouteToWizardButton)
    EVT_CHECKBOX(wxID_ANY, MvwxDeviceOptionsBarbieriSpectroDlg::RouteToWizardButton)
    EVT_RADIOBUTTON(wxID_ANY, MvwxDeviceOptionsBarbieriSpectroDlg::RouteToWizardButton)
    EVT_SPINCTRL(wxID_ANY, MvwxDeviceOptionsBarbieriSpectroDlg::OnSpinCtrl)
    EVT_TEXT_ENTER(ID_MD_BARBIERI_POSITION_X, MvwxDeviceOptionsBarbieriSpectroDlg::OnPositionEnter)
    EVT_TEXT_ENTER(ID_MD_BARBIERI_POSITION_Y, MvwxDeviceOptionsBarbieriSpectroDlg::OnPositionEnter)
wxEND_EVENT_TABLE()

MvwxDeviceOptionsBarbieriSpectroDlg::MvwxDeviceOptionsBarbieriSpectroDlg(wxWindow* parent, uint64_t commId,
    const MvString& deviceName) :
    MvwxDeviceOptionsBaseDlg(parent, commId, deviceName)
{
    // Only an exact name matches; any other name leaves the flags at their defaults.
    for (const Family& f : kFamilies)
        if (deviceName == f.name) {
            mLFP = f.lfp;
            mQb = f.qb;
            mSpectropad = f.spectropad;
        }
    SetTitle(MvwxToWxString(Localize("Barbieri Setup Wizard", "Barbieri Setup Wizard")));
    // Creates the controls. The look-ups by id below and the key binding at the end reach only
    // what exists by then.
    MDBarbieriSpectroDlgFunc(this, true, true);
    mBook = dynamic_cast<MvwxBook*>(FindWindow(ID_MD_BARBIERI_BOOK));

    // Hidden here, although OnWizardButton still knows their commands; one toggle button raises
    // and lowers the head instead.
    for (int id : {ID_MD_BARBIERI_START_AUTOPOS, ID_MD_BARBIERI_PAD_HOME, ID_MD_BARBIERI_PAD_END,
             ID_MD_BARBIERI_PAD_HEAD_UP, ID_MD_BARBIERI_PAD_HEAD_DOWN})
        MvwxControlAccessor(this, id).Show(false);
    MvwxControlAccessor(this, ID_MD_BARBIERI_HEAD_TOGGLE).Show(true);
    LocalizeLabels();

    MvwxControlAccessor autoPositioning(this, ID_MD_BARBIERI_USE_AUTOPOS);
    autoPositioning.SetBool(false);
    autoPositioning.Enable(mLFP);
    autoPositioning.Show(mLFP);
    for (int id : {ID_MD_BARBIERI_USE_MARKERS, ID_MD_BARBIERI_USE_MARKERS_LABEL}) {
        MvwxControlAccessor(this, id).Show(false);
        MvwxControlAccessor(this, id).Enable(false);
    }
    // Selects the first entry of the list; the number is an index, not a gap in millimetres.
    MvwxControlAccessor(this, ID_MD_BARBIERI_HGAP).SetInt(0);
    MvwxControlAccessor(this, ID_MD_BARBIERI_VGAP).SetInt(0);
    ShowTargetOptionRows();
    ShowMeasureOptionRows();
    MvwxControlAccessor(this, ID_MD_BARBIERI_BACK).Show(mLFP);
    MvwxControlAccessor(this, ID_MD_BARBIERI_RECALIBRATE).Show(false);
    // Comes last, because it binds only to the windows that exist now.
    BindKeyHandler(this);
}

void MvwxDeviceOptionsBarbieriSpectroDlg::LocalizeLabels()
{
    enum class As { Label, Caption, Tooltip };
    struct Text {
        int id;
        wxSizer* box;
        const char* key;
        const char* text;
        As as;
    };
    // Built anew on each call: a static table would keep the sizer pointers of the first wizard.
    // Captions go by the sizer, labels and tooltips by the id.
    const Text texts[] = {
        {ID_MD_BARBIERI_START_AUTOPOS, nullptr, "DevOptDlgStartAutoPosLabel", "Start auto positioning", As::Label},
        {ID_MD_BARBIERI_USE_AUTOPOS, nullptr, "DevOptDlgUseAutoPosLabel", "Use auto positioning", As::Label},
        {ID_MD_BARBIERI_BACK, nullptr, "DevOptDlgBackLabel", "Back", As::Label},
        {ID_MD_BARBIERI_NEXT, nullptr, "DevOptDlgNextLabel", "Next", As::Label},
        {0, gBarbieriPositioningBoxSizer, "DevOptDlgPositioningLabel", "Positioning", As::Caption},
        {ID_MD_BARBIERI_USE_MARKERS_LABEL, nullptr, "DevOptDlgUseMarkerLabel", "Use target markers for head positioning",
            As::Label},
        {ID_MD_BARBIERI_STEP_LABEL, nullptr, "DevOptDlgStepText", "Step:", As::Label},
        {ID_MD_BARBIERI_POSITION_LABEL, nullptr, "DevOptDlgPositionLabel", "Position:", As::Label},
        {0, gBarbieriTargetOptionsBoxSizer, "DevOptDlgTargetOptionsLabel", "Chart options", As::Caption},
        {ID_MD_BARBIERI_WIDTH_LABEL, nullptr, "DevOptDlgTargetWidthLabel", "Chart width (mm)", As::Label},
        {ID_MD_BARBIERI_WIDTH, nullptr, "DevOptDlgTargetWidthInfo", "Chart width in mm", As::Tooltip},
        {ID_MD_BARBIERI_ROWS_LABEL, nullptr, "DevOptDlgTargetPatchesXLabel", "Rows per page", As::Label},
        {ID_MD_BARBIERI_ROWS, nullptr, "DevOptDlgTargetPatchesYInfo", "Number of patches per column", As::Tooltip},
        {ID_MD_BARBIERI_HGAP_LABEL, nullptr, "DevOptDlgTargetPatchGapXLabel", "Horizontal gap (mm)", As::Label},
        {ID_MD_BARBIERI_VGAP_LABEL, nullptr, "DevOptDlgTargetPatchGapYLabel", "Vertical gap (mm)", As::Label},
        {0, gBarbieriMeasureOptionsBoxSizer, "DevOptDlgTargetMeasureOptionsLabel", "Measure options", As::Caption},
        {ID_MD_BARBIERI_CONDITION_LABEL, nullptr, "DevOptDlgTargetMeasCondLabel", "Measurement condition", As::Label},
        {ID_MD_BARBIERI_APERTURE_LABEL, nullptr, "DevOptDlgTargetApertureLabel", "Aperture size", As::Label},
        {ID_MD_BARBIERI_OBSERVER_LABEL, nullptr, "DevOptDlgTargetObserverLabel", "Observer", As::Label},
        {ID_MD_BARBIERI_ILLUMINANT_LABEL, nullptr, "DevOptDlgTargetIlluminantLabel", "Illuminant", As::Label},
        {ID_MD_BARBIERI_CALIBRATION_LABEL, nullptr, "DevOptDlgTargetCalibrationModeLabel", "Calibration Mode",
            As::Label},
        {ID_MD_BARBIERI_MEASURE_MODE_LABEL, nullptr, "DevOptDlgTargetMeasureModeLabel", "Measure Mode", As::Label},
        {ID_MD_BARBIERI_RECALIBRATE, nullptr, "MDBarbieriSpectroRecalibrateBtn", "Recalibrate", As::Label},
    };
    for (const Text& t : texts) {
        const MvString text = Localize(t.key, t.text);
        switch (t.as) {
        case As::Label: MvwxControlAccessor(this, t.id).SetText(text); break;
        case As::Caption: MvwxControlAccessor(t.box).SetText(text); break;
        case As::Tooltip: MvwxControlAccessor(this, t.id).SetToolTip(text); break;
        }
        // Wrapping breaks the current label text into lines, so it has to follow SetText; the box
        // is then laid out for the new height.
        if (t.id == ID_MD_BARBIERI_USE_MARKERS_LABEL) {
            if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(t.id)))
                label->Wrap(kMarkerLabelWidth);
            MvwxControlAccessor(gBarbieriPositioningBoxSizer).Layout(0);
        }
    }
    for (int id : {ID_MD_BARBIERI_POSITION_X, ID_MD_BARBIERI_POSITION_Y})
        MvwxControlAccessor(this, id).SetValidator(MvwxIntegerValidator(false));
}

// Key events do not travel from a child window to its parent, so every control in the tree gets
// the handler itself.
void MvwxDeviceOptionsBarbieriSpectroDlg::BindKeyHandler(wxWindow* window)
{
    window->Bind(wxEVT_KEY_DOWN, &MvwxDeviceOptionsBarbieriSpectroDlg::OnKeyDown, this);
    for (wxWindow* child : window->GetChildren())
        BindKeyHandler(child);
}

void MvwxDeviceOptionsBarbieriSpectroDlg::SetInfoText(const MvString& text)
{
    MvwxControlAccessor(this, ID_MD_BARBIERI_INFO_LINE).SetText(text);
}

// ---- Steps ------------------------------------------------------------------------------

int MvwxDeviceOptionsBarbieriSpectroDlg::CurrentPage() const
{
    // Gives -1 while there are no steps yet, which IndexOfPage takes as the first step.
    return mCurrentStep >= 0 && mCurrentStep < int(mSteps.size()) ? mSteps[size_t(mCurrentStep)] : -1;
}

bool MvwxDeviceOptionsBarbieriSpectroDlg::AutoPositioning() const
{
    // The accessor wants a non-const window; the box is only read.
    return MvwxControlAccessor(const_cast<MvwxDeviceOptionsBarbieriSpectroDlg*>(this), ID_MD_BARBIERI_USE_AUTOPOS)
        .GetBool();
}

// Makes the step list for the present family and positioning mode and refits the window. It does
// not turn the book's page; callers that need another page call GoToStep afterwards.
void MvwxDeviceOptionsBarbieriSpectroDlg::RebuildSteps()
{
    MvwxFreezeHelper freeze(this, true);
    // Taken before the list changes, since mCurrentStep is an index into the old one.
    const int page = CurrentPage();
    // Manual positioning has one step for each of the three corners. Devices without mLFP have the
    // options page alone, so Next starts the measurement from there.
    if (mLFP && !AutoPositioning())
        mSteps = {kOptionsPage, kPositioningPage, kPositioningPage, kPositioningPage, kMeasurePage};
    else if (mLFP)
        mSteps = {kOptionsPage, kMeasurePage};
    else
        mSteps = {kOptionsPage};
    // Returns to the first step with the same page, so the second or third corner step becomes the
    // first one; a page that is gone leads to step 0.
    mCurrentStep = IndexOfPage(page);
    ShowTargetOptionRows();
    ShowMeasureOptionRows();
    if (mLFP)
        MvwxControlAccessor(this, ID_MD_BARBIERI_PAGE_PROMPT).SetText(PagePrompt());
    if (gBarbieriOptionsPageSizer) {
        const wxSize size = gBarbieriOptionsPageSizer->ComputeFittingWindowSize(this);
        SetMinSize(size);
        SetSize(size);
    }
    MvwxControlAccessor(gBarbieriInfoBoxSizer).Layout(0);
    if (gBarbieriOptionsPageSizer)
        gBarbieriOptionsPageSizer->Layout();
    Fit();
    Layout();
    Refresh();
}

// Finds the first step that shows the page. In the manual list 0, 1, 1, 1, 2 page 1 gives step 1
// and page 2 gives step 4; in the automatic list 0, 2 page 1 is absent and gives step 0.
int MvwxDeviceOptionsBarbieriSpectroDlg::IndexOfPage(int page) const
{
    if (mSteps.empty())
        MV_RAISE(IndexError, "the wizard has no steps");
    if (page == -1)
        return 0;
    for (size_t i = 0; i < mSteps.size(); ++i)
        if (mSteps[i] == page)
            return int(i);
    return 0;
}

// The text above the measurement, chosen by the mode of the last prompt message. The library's own
// prompt is returned unchanged, without a page number put in.
MvString MvwxDeviceOptionsBarbieriSpectroDlg::PagePrompt() const
{
    MvString prompt;
    switch (mPromptMode) {
    case kBarbieriFirstPagePrompt:
        // An empty text for the first page falls back to the one for following pages.
        prompt = Localize("DevOptDlgFirstChartPage", "Please measure page %PAGE% ...");
        if (prompt.IsEmpty())
            prompt = Localize("DevOptDlgNextChartPage", "Please put page %PAGE% on the measuring table...");
        break;
    case kBarbieriNextPagePrompt:
        prompt = Localize("DevOptDlgNextChartPage", "Please put page %PAGE% on the measuring table...");
        break;
    case kBarbieriLibraryPrompt:
        return mPromptText;
    default:
        return MvString();
    }
    MvString number;
    number.SetInt(mPageNumber);
    return prompt.Replace("%PAGE%", number.c_str());
}

// Turns the book to the step's page, stores the corner that is left and prepares the one that is
// entered. Steps outside the list are ignored, so Back on step 0 does nothing.
void MvwxDeviceOptionsBarbieriSpectroDlg::GoToStep(int step)
{
    if (step < 0 || step >= int(mSteps.size()))
        return;
    const WaitCursor wait;
    const bool autoPositioning = AutoPositioning();
    const int page = mSteps[size_t(step)];
    const int before = mBook ? mBook->SetSelection(size_t(page)) : -1;
    // SetSelection has returned the page shown before. Going from one corner to the next also
    // counts as leaving, and it must be handled before EnterCornerStep moves the corner flag on,
    // or the position would be stored for the wrong corner.
    if (before == kPositioningPage)
        LeaveCornerStep();
    if (page == kPositioningPage && !autoPositioning) {
        // The step is passed along because mCurrentStep still holds the old one here.
        EnterCornerStep(step);
        for (int id : {ID_MD_BARBIERI_USE_MARKERS, ID_MD_BARBIERI_USE_MARKERS_LABEL}) {
            MvwxControlAccessor(this, id).Show(false);
            MvwxControlAccessor(this, id).Enable(false);
        }
        FocusPositionField(ID_MD_BARBIERI_POSITION_X);
    }
    // Must precede UpdatePage, which derives texts and buttons from it.
    mCurrentStep = step;
    UpdatePage();
}

// Sets the texts and states of the buttons for the current step and the measuring state. On the
// measure page the same button reads Start or Stop.
void MvwxDeviceOptionsBarbieriSpectroDlg::UpdatePage()
{
    const bool backEnabled = mCurrentStep >= 1 && !mMeasuring;
    const int page = CurrentPage();
    MvString info, next;
    if (page == kMeasurePage) {
        info = mMeasuring ? Localize("DevOptDlgStopMeasurementInfo", "Please press <Stop> to cancel the measurement.")
                          : Localize("DevOptDlgStartMeasurementInfo", "Please press <Start> to begin the measurement.");
        next = mMeasuring ? Localize("DevOptDlgStopLabel", "Stop") : Localize("DevOptDlgStartLabel", "Start");
    } else if (page == kPositioningPage) {
        next = Localize("DevOptDlgNextLabel", "Next");
    } else {
        info = Localize("DevOptDlgNavigationInfo", "Please use <Back> and <Next> to turn the setup pages.");
        next = Localize("DevOptDlgNextLabel", "Next");
    }
    // On the positioning page the text stays empty, so the corner instruction from EnterCornerStep
    // remains in the line.
    if (!info.IsEmpty())
        SetInfoText(info);
    MvwxControlAccessor nextButton(this, ID_MD_BARBIERI_NEXT);
    nextButton.SetText(next);
    MvwxControlAccessor back(this, ID_MD_BARBIERI_BACK);
    back.Enable(backEnabled);
    nextButton.Enable(true);
    back.Show(true);
    // On the measure step of manual positioning Back reads "Recalibrate" and leads to corner 3.
    back.SetText(AutoPositioning() || page != kMeasurePage ? Localize("DevOptDlgBackLabel", "Back")
                                                           : Localize("MDBarbieriSpectroRecalibrateBtn", "Recalibrate"));
    // Makes Enter press this button.
    if (auto* button = dynamic_cast<wxButton*>(nextButton.GetWindowPtr())) {
        button->SetDefault();
        button->SetFocus();
    }
    MvwxControlAccessor autoPositioning(this, ID_MD_BARBIERI_USE_AUTOPOS);
    autoPositioning.Show(mLFP);
    autoPositioning.Enable(!mMeasuring);
    autoPositioning.Layout(0);
    for (wxSizer* sizer : {gBarbieriPictureColumnSizer, gBarbieriPositioningBoxSizer, gBarbieriDlgSizer})
        MvwxControlAccessor(sizer).Layout(0);
    Fit();
    Layout();
    Refresh();
}

// Follows the busy and measuring states: while a head command goes out, Next, Back and the
// positioning row are off. Each change of these states through SendHeadCommand has to be followed
// by a call.
void MvwxDeviceOptionsBarbieriSpectroDlg::UpdateControlStates()
{
    MvwxControlAccessor(this, ID_MD_BARBIERI_NEXT).Enable(!IsBusy());
    const bool positioning = !mMeasuring && !IsBusy();
    MvwxEnableSizer(gBarbieriPositioningRowSizer, positioning);
    MvwxControlAccessor(this, ID_MD_BARBIERI_BACK).Enable(mCurrentStep != 0 && positioning);
    // This family has only the options step, so there is nothing to go back to.
    if (mSpectropad)
        MvwxControlAccessor(this, ID_MD_BARBIERI_BACK).Show(false);
    UpdateConditionWarning();
}

// One button with three meanings: the next step while there is one, then Start, and Stop during a
// measurement.
void MvwxDeviceOptionsBarbieriSpectroDlg::Next()
{
    if (mCurrentStep + 1 < int(mSteps.size())) {
        GoToStep(mCurrentStep + 1);
        return;
    }
    if (!mMeasuring) {
        // Start: the order is part of the protocol.
        SendSettings();
        // The corner text is the one that LeaveCornerStep put together when the last corner was
        // left.
        SendReport(MvWizardReport, kBarbieriCornerText, mCornerText);
        SendReport(MvBarbieriMeasure, 1);
        EndWizard(1);
        return;
    }
    // Stop: the measuring state stays until the library's 4610.
    SendReport(MvWizardReport, kBarbieriStop);
    SendReport(MvBarbieriMeasure, 0);
    // The next run begins with the prompt for the first page again; RebuildSteps writes it into
    // the page.
    mPromptMode = kBarbieriFirstPagePrompt;
    RebuildSteps();
}

// Reports the end before the base class closes the run. Only the result 1, given by Start, is sent
// as "1"; leaving by the exit button sends "0".
void MvwxDeviceOptionsBarbieriSpectroDlg::EndWizard(int32_t result)
{
    SendReport(MvWizardReport, kBarbieriEnded, result == 1 ? "1" : "0");
    MvwxDeviceOptionsBaseDlg::EndWizard(result);
}

bool MvwxDeviceOptionsBarbieriSpectroDlg::Show(bool show)
{
    // A wait cursor still up would otherwise stay over the wizard.
    if (wxIsBusy())
        wxEndBusyCursor();
    if (show) {
        SendReport(MvWizardReport, kWizardReportRun);
        UpdateControlStates();
        Layout();
        Fit();
        // Centred at its new size, not at the one it had when the run began.
        Centre(wxBOTH);
    }
    return MvwxDeviceOptionsBaseDlg::Show(show);
}

int MvwxDeviceOptionsBarbieriSpectroDlg::ShowModal() { return ShowModalAndReport(); }

// ---- Events -----------------------------------------------------------------------------

void MvwxDeviceOptionsBarbieriSpectroDlg::OnWizardButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The option lists come first. Buttons, choices, check boxes and radio buttons all arrive
    // here, so the event type is tested as well.
    for (const OptionList& list : kOptionLists)
        if (id == list.choice) {
            if (event.GetEventType() != wxEVT_CHOICE)
                return;
            const int selected = MvwxControlAccessor(this, id).GetInt();
            // Sends the index, not the item's text: the second aperture reports "1" under selector
            // 6.
            SendReport(MvWizardReport, list.param, MvString::Format("%d", selected));
            // The M3 warning depends on the chosen condition.
            if (id == ID_MD_BARBIERI_CONDITION)
                UpdateControlStates();
            return;
        }
    switch (id) {
    case ID_MD_BARBIERI_BACK: GoToStep(mCurrentStep - 1); break;
    case ID_MD_BARBIERI_NEXT: Next(); break;
    case ID_MD_BARBIERI_USE_AUTOPOS: AutoPositioningClicked(); break;
    case ID_MD_BARBIERI_PAD_UP:
    case ID_MD_BARBIERI_PAD_LEFT:
    case ID_MD_BARBIERI_PAD_RIGHT:
    case ID_MD_BARBIERI_PAD_DOWN: MoveRelative(id, GetStepSize()); break;
    // Sends the opposite of the last known head state, which SendHeadCommand keeps up to date.
    case ID_MD_BARBIERI_HEAD_TOGGLE: SendHeadCommand(mHeadUp ? "HEADDOWN" : "HEADUP"); break;
    case ID_MD_BARBIERI_STEP_1:
    case ID_MD_BARBIERI_STEP_5:
    case ID_MD_BARBIERI_STEP_20:
    // Nothing is stored here: GetStepSize reads the radio buttons at the time of a move.
    case ID_MD_BARBIERI_STEP_100: FocusPositionField(ID_MD_BARBIERI_POSITION_X); break;
    case ID_MD_BARBIERI_GOTO_CORNER1:
    case ID_MD_BARBIERI_GOTO_CORNER2:
    case ID_MD_BARBIERI_GOTO_CORNER3: {
        // Fields 1 and 2, 3 and 4, or 5 and 6 of the corner text.
        const int corner = id == ID_MD_BARBIERI_GOTO_CORNER1 ? 0 : id == ID_MD_BARBIERI_GOTO_CORNER2 ? 1 : 2;
        // Line breaks separate fields as tabs do, so the whole corner text is one list. With
        // "10\t20\n30\t40\n50\t60" the third corner reads fields 4 and 5, which are 50 and 60.
        const int x = Field(mCornerText, 2 * corner).ToInt(), y = Field(mCornerText, 2 * corner + 1).ToInt();
        SendHeadCommand(MvString::Format("ABS\t%d\t%d", x, y));
        break;
    }
    case ID_MD_BARBIERI_START_AUTOPOS:
        // The settings go out first, so they are with the library when auto positioning starts.
        SendSettings();
        SendReport(MvWizardReport, kBarbieriStartAutoPositioning);
        break;
    case ID_MD_BARBIERI_RECALIBRATE:
        // Switches the library to manual positioning and leads back to the first corner.
        SendReport(MvWizardReport, kBarbieriAutoPositioning, "0");
        RebuildSteps();
        GoToStep(IndexOfPage(kPositioningPage));
        break;
    case ID_MD_BARBIERI_PAD_HOME: SendHeadCommand("HOME"); break;
    case ID_MD_BARBIERI_PAD_END: SendHeadCommand("END"); break;
    case ID_MD_BARBIERI_PAD_HEAD_UP: SendHeadCommand("HEADUP"); break;
    case ID_MD_BARBIERI_PAD_HEAD_DOWN: SendHeadCommand("HEADDOWN"); break;
    case wxID_EXIT: EndWizard(0); break;
    default: break;
    }
}

// Reports the new row count as "-1;rows", in the field order that SetRowsPerPage reads. Errors are
// logged here so that they do not leave an event handler.
void MvwxDeviceOptionsBarbieriSpectroDlg::OnSpinCtrl(wxSpinEvent& event)
{
    try {
        if (event.GetId() == ID_MD_BARBIERI_ROWS)
            SendReport(MvWizardReport, kBarbieriRowsPerPage,
                MvString::Format("%d;%d", -1, MvwxControlAccessor(this, ID_MD_BARBIERI_ROWS).GetInt()));
    } catch (const MvError& error) {
        LogPrintf(0, "Setup wizard, control %d: %s\n", event.GetId(), error.GetMessage());
    }
}

// Moves the head to the typed position and selects the field again, so the next number can be
// typed over the old one.
void MvwxDeviceOptionsBarbieriSpectroDlg::OnPositionEnter(wxCommandEvent& event)
{
    try {
        MoveToTypedPosition();
        FocusPositionField(event.GetId());
    } catch (const MvError& error) {
        LogPrintf(0, "Setup wizard, control %d: %s\n", event.GetId(), error.GetMessage());
    }
}

// Turns keys into head moves, but only on the positioning page. Keys that are not used are
// skipped, so the controls handle them as usual; used ones are not, so the arrows drive the head
// and do not move the text cursor.
void MvwxDeviceOptionsBarbieriSpectroDlg::OnKeyDown(wxKeyEvent& event)
{
    try {
        if (CurrentPage() != kPositioningPage) {
            event.Skip();
            return;
        }
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        const int from = window ? window->GetId() : wxID_ANY;
        const int step = GetStepSize();
        switch (event.GetKeyCode()) {
        case WXK_TAB:
            if (from == ID_MD_BARBIERI_POSITION_X) {
                // The move comes before the change of focus, because the positioning controls are
                // disabled while the command goes out.
                MoveToTypedPosition();
                if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(ID_MD_BARBIERI_POSITION_Y))) {
                    field->SetFocus();
                    field->SelectAll();
                }
            } else if (from == ID_MD_BARBIERI_POSITION_Y) {
                MoveToTypedPosition();
                FocusPositionField(ID_MD_BARBIERI_POSITION_X);
            } else {
                event.Skip();
            }
            return;
        case WXK_HOME: SendHeadCommand("HOME"); break;
        case WXK_END: SendHeadCommand("END"); break;
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT: MoveRelative(ID_MD_BARBIERI_PAD_LEFT, step); break;
        case WXK_UP:
        case WXK_NUMPAD_UP: MoveRelative(ID_MD_BARBIERI_PAD_UP, step); break;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT: MoveRelative(ID_MD_BARBIERI_PAD_RIGHT, step); break;
        case WXK_DOWN:
        case WXK_NUMPAD_DOWN: MoveRelative(ID_MD_BARBIERI_PAD_DOWN, step); break;
        default: event.Skip(); return;
        }
        // Gives the focus back to the coordinate field the key came from; other controls are
        // ignored by the call.
        FocusPositionField(from);
    } catch (const MvError& error) {
        LogPrintf(0, "Setup wizard, key %d: %s\n", event.GetKeyCode(), error.GetMessage());
    }
}

// ---- Options page and the settings text ---------------------------------------------------

void MvwxDeviceOptionsBarbieriSpectroDlg::OnDeviceAttributes(const MvAppMessage& message)
{
    // The field numbers are those that SendSettings writes, so both methods must change together.
    // An empty text leaves the controls as they are.
    const MvString& text = message.Text;
    if (!text.IsEmpty()) {
        SetWizardValue(Field(text, 0).ToInt());
        MvwxControlAccessor(this, ID_MD_BARBIERI_WIDTH).SetInt(Field(text, 2).ToInt());
        MvwxControlAccessor(this, ID_MD_BARBIERI_ROWS).SetInt(Field(text, 5).ToInt());
        // Gaps match through one decimal: 1 and 1.00 both select "1.0"; no match, no selection.
        for (const auto& [id, field] : {std::pair{ID_MD_BARBIERI_HGAP, 8}, std::pair{ID_MD_BARBIERI_VGAP, 9}}) {
            MvwxControlAccessor gap(this, id);
            gap.SetInt(gap.FindString(MvString::Format("%1.1f", Field(text, field).ToDouble()), true));
        }
    }
    Layout();
    Refresh();
}

// Ten fields separated by blanks, with -1 where this wizard sets nothing. Value 1, width 210, 20
// rows and gaps of 1.0 and 0.5 give "1 -1 210 -1 -1 20 -1 -1 1.0 0.5".
void MvwxDeviceOptionsBarbieriSpectroDlg::SendSettings()
{
    const MvString text = MvString::Format("%d %d %d %d %d %d %d %d %s %s", GetWizardValue(), -1,
        MvwxControlAccessor(this, ID_MD_BARBIERI_WIDTH).GetInt(), -1, -1,
        MvwxControlAccessor(this, ID_MD_BARBIERI_ROWS).GetInt(), -1, -1,
        MvwxControlAccessor(this, ID_MD_BARBIERI_HGAP).GetValue().c_str(),
        MvwxControlAccessor(this, ID_MD_BARBIERI_VGAP).GetValue().c_str());
    SendReport(MvWizardData, kWizardAttributes, text);
}

void MvwxDeviceOptionsBarbieriSpectroDlg::SetRowsPerPage(const MvString& text)
{
    // Fields: patches per row, rows per page, their maximums; a maximum below the minimum
    // of 1 leaves the range.
    const int rows = text.GetTokenAt(1, false, ";").ToInt();
    // For "10;20;30;40" there are 20 rows with a maximum of 40. The maximum is set before the
    // value, so that a count above the old limit is not cut.
    const int max = text.GetTokenAt(3, false, ";").ToInt();
    MvwxControlAccessor spin(this, ID_MD_BARBIERI_ROWS);
    if (max >= 1)
        spin.SetMax(max);
    spin.SetInt(rows);
}

// Refills one list from lines of text and then sets its selection from Param2. An empty text keeps
// the items and changes only the selection. The selector must be one of those in kOptionLists, as
// those passed by HandleMessage are.
void MvwxDeviceOptionsBarbieriSpectroDlg::SetMeasureOptionList(int32_t param, const MvAppMessage& message)
{
    const OptionList* list = nullptr;
    for (const OptionList& l : kOptionLists)
        if (l.param == param)
            list = &l;
    MvwxControlAccessor choice(this, list->choice);
    if (choice.GetKind() != MvwxControlAccessor::kChoice)
        return;
    if (!message.Text.IsEmpty()) {
        // Codes shown as words, item by item.
        struct Word {
            const char* code;
            const char* key;
            const char* text;
        };
        static const Word apertureWords[] = {
            {"-1", "DevOptDlgApertureManualLabel", "Manual"},
            {"0", "DevOptDlgApertureDefaultLabel", "Default"},
        };
        static const Word modeWords[] = {
            {"0", "DevOptDlgTargetMeasureModeUpDown", "Up/Down on each patch"},
            {"1", "DevOptDlgTargetMeasureModeFast", "Fast (default)"},
            {"2", "DevOptDlgTargetMeasureModeContactless", "Contactless"},
        };
        // Stays empty for the other lists, whose items are shown as they come. The aperture lines
        // "-1", "0" and "5" become "Manual", "Default" and "5".
        std::span<const Word> words;
        if (param == 6)
            words = apertureWords;
        else if (param == kBarbieriMeasureModeList)
            words = modeWords;
        const int count = message.Text.GetTokenCount(false, "\n");
        choice.Clear();
        for (int i = 0; i < count; ++i) {
            MvString item = message.Text.GetTokenAt(i, false, "\n");
            for (const Word& w : words)
                if (item == w.code) {
                    item = Localize(w.key, w.text);
                    break;
                }
            choice.SetItemString(i, item);
        }
        if (count > 0)
            choice.SetInt(0);
        const bool several = count > 1;
        // From selector 7 on, a list with a single entry offers no choice and stays disabled; the
        // others need just one entry.
        const bool enable = param >= 7 ? several : count > 0;
        choice.Enable(enable);
        if (param <= 5)
            MvwxControlAccessor(this, list->label).Enable(true);
        else if (param == 6)
            MvwxControlAccessor(this, list->label).Enable(several);
        // These two rows appear only when there is something to choose, so the box is laid out
        // again.
        if (param == 7 || param == kBarbieriMeasureModeList) {
            MvwxControlAccessor row(param == 7 ? gBarbieriCalibrationModeSizer : gBarbieriMeasureModeSizer);
            row.Show(several);
            MvwxControlAccessor(gBarbieriMeasureOptionsBoxSizer).Layout(0);
        }
    }
    const int selection = message.GetParam2Int();
    // -1 is allowed and means no selection. A value beyond the list leaves the selection as it
    // was, which is the first item after a refill.
    if (selection >= -1 && selection < choice.GetCount())
        choice.SetInt(selection);
    // The condition may have changed without a click, so the warning is brought up to date.
    if (param == 5)
        UpdateControlStates();
}

// Rows by family: rows per page and the vertical gap go with mLFP, the chart width with
// mSpectropad, and the horizontal gap is shown for all.
void MvwxDeviceOptionsBarbieriSpectroDlg::ShowTargetOptionRows()
{
    MvwxControlAccessor(gBarbieriTargetOptionsBoxSizer).Show(true);
    MvwxControlAccessor(gBarbieriRowsPerPageSizer).Show(mLFP);
    MvwxControlAccessor(gBarbieriChartWidthSizer).Show(mSpectropad && !mLFP);
    MvwxControlAccessor(gBarbieriHorizontalGapSizer).Show(true);
    MvwxControlAccessor(gBarbieriVerticalGapSizer).Show(mLFP);
    MvwxControlAccessor(gBarbieriTargetOptionsBoxSizer).Layout(0);
}

// Visibility follows the number of items, so this has to run again after the lists were filled, as
// RebuildSteps does. The aperture row needs one item, calibration and measure mode need two.
// Observer and illuminant stay hidden, although their lists are still filled and enabled.
void MvwxDeviceOptionsBarbieriSpectroDlg::ShowMeasureOptionRows()
{
    MvwxControlAccessor(gBarbieriMeasureOptionsBoxSizer).Show(true);
    MvwxControlAccessor(gBarbieriMeasConditionSizer).Show(true);
    MvwxControlAccessor(gBarbieriApertureSizer).Show(MvwxControlAccessor(this, ID_MD_BARBIERI_APERTURE).GetCount() >= 1);
    MvwxControlAccessor(gBarbieriCalibrationModeSizer)
        .Show(MvwxControlAccessor(this, ID_MD_BARBIERI_CALIBRATION).GetCount() > 1);
    MvwxControlAccessor(gBarbieriMeasureModeSizer).Show(MvwxControlAccessor(this, ID_MD_BARBIERI_MEASURE_MODE).GetCount() > 1);
    MvwxControlAccessor(gBarbieriObserverSizer).Show(false);
    MvwxControlAccessor(gBarbieriIlluminantSizer).Show(false);
    MvwxControlAccessor(gBarbieriMeasureOptionsBoxSizer).Layout(0);
}

// Compares the shown text with "M3" and swaps the picture and tooltip; devices with mSpectropad
// get no warning. Without the icon control there is nothing to do.
void MvwxDeviceOptionsBarbieriSpectroDlg::UpdateConditionWarning()
{
    auto* icon = dynamic_cast<wxStaticBitmap*>(FindWindow(ID_MD_BARBIERI_CONDITION_WARNING));
    if (!icon)
        return;
    MvwxControlAccessor condition(this, ID_MD_BARBIERI_CONDITION);
    const bool warn = !mSpectropad && condition.GetValue() == "M3";
    icon->SetBitmap(MDStatusBitmapsFunc(warn ? ID_MD_STATUS_WARNING : ID_MD_STATUS_BLANK));
    icon->SetToolTip(warn ? MvwxToWxString(Localize("DevOptDlgTargetMeasCondToolTip", "Please make sure to use the M3 head!"))
                          : wxString());
}

// ---- Head positioning ---------------------------------------------------------------------

void MvwxDeviceOptionsBarbieriSpectroDlg::SendHeadCommand(const MvString& command)
{
    const WaitCursor wait;
    // Next, Back and the positioning controls are off while the command goes out; a reply
    // of the library may arrive meanwhile.
    struct Busy {
        MvwxDeviceOptionsBarbieriSpectroDlg* wizard;
        // A destructor, so that the controls come back even when sending raises an error.
        ~Busy()
        {
            wizard->SetBusy(false);
            wizard->UpdateControlStates();
        }
    };
    SetBusy(true);
    UpdateControlStates();
    // From here on, leaving the method in any way ends the busy state.
    const Busy busy{this};
    SendReport(MvWizardHeadCommand, 0, command);
    // Reached only when the command went out without an error. HOME, END and the moves leave the
    // head state untouched.
    if (command == "HEADUP")
        mHeadUp = true;
    else if (command == "HEADDOWN")
        mHeadUp = false;
}

// Asks from the largest step down; with none of the three larger ones chosen the step is 1.
int MvwxDeviceOptionsBarbieriSpectroDlg::GetStepSize() const
{
    auto* self = const_cast<MvwxDeviceOptionsBarbieriSpectroDlg*>(this);
    if (MvwxControlAccessor(self, ID_MD_BARBIERI_STEP_100).GetBool())
        return 100;
    if (MvwxControlAccessor(self, ID_MD_BARBIERI_STEP_20).GetBool())
        return 20;
    if (MvwxControlAccessor(self, ID_MD_BARBIERI_STEP_5).GetBool())
        return 5;
    return 1;
}

// Translates a pad button into a relative move: with a step of 5, left sends "REL\t5\t0" and up
// sends "REL\t0\t-5". Other ids send nothing.
void MvwxDeviceOptionsBarbieriSpectroDlg::MoveRelative(int id, int step)
{
    // The table's axes: left is +x, up is -y.
    int dx = 0, dy = 0;
    switch (id) {
    case ID_MD_BARBIERI_PAD_UP: dy = -step; break;
    case ID_MD_BARBIERI_PAD_LEFT: dx = step; break;
    case ID_MD_BARBIERI_PAD_RIGHT: dx = -step; break;
    case ID_MD_BARBIERI_PAD_DOWN: dy = step; break;
    default: break;
    }
    if (dx != 0 || dy != 0)
        SendHeadCommand(MvString::Format("REL\t%d\t%d", dx, dy));
}

// Reads both fields, so pressing Enter or Tab in one of them also sends the other's value.
void MvwxDeviceOptionsBarbieriSpectroDlg::MoveToTypedPosition()
{
    const int x = MvwxControlAccessor(this, ID_MD_BARBIERI_POSITION_X).GetValue().ToInt();
    const int y = MvwxControlAccessor(this, ID_MD_BARBIERI_POSITION_Y).GetValue().ToInt();
    SendHeadCommand(MvString::Format("ABS\t%d\t%d", x, y));
}

// Callers may pass the id of whatever control had the focus; an id other than the two fields
// leaves the focus where it is.
void MvwxDeviceOptionsBarbieriSpectroDlg::FocusPositionField(int id)
{
    if (id != ID_MD_BARBIERI_POSITION_X && id != ID_MD_BARBIERI_POSITION_Y)
        return;
    if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(id))) {
        field->SetFocus();
        field->SelectAll();
    }
}

// Sets up the teaching of one corner: marks it in the flags, shows its instruction and picture,
// and drives the head to the position stored for it. Steps 1 to 3 stand for corners 0 to 2;
// anything else, or automatic positioning, does nothing.
void MvwxDeviceOptionsBarbieriSpectroDlg::EnterCornerStep(int step)
{
    auto* picture = dynamic_cast<wxStaticBitmap*>(FindWindow(ID_MD_BARBIERI_CORNER_PICTURE));
    if (AutoPositioning() || !picture || step < 1 || step > 3)
        return;
    struct Corner {
        uint32_t flag;
        int command;
        const char* key;
        const char* text;
    };
    static const Corner corners[] = {
        {kBarbieriCorner1Flag, ID_MD_BARBIERI_GOTO_CORNER1, "DevOptDlgCorner1Info",
            "Please move the measurement head to the top left corner of the chart area."},
        {kBarbieriCorner2Flag, ID_MD_BARBIERI_GOTO_CORNER2, "DevOptDlgCorner2Info",
            "Please move the measurement head to the top right corner of the chart area."},
        {kBarbieriCorner3Flag, ID_MD_BARBIERI_GOTO_CORNER3, "DevOptDlgCorner3Info",
            "Please move the measurement head to the bottom right corner of the chart area."},
    };
    const Corner& corner = corners[step - 1];
    // Pictures 5 to 7 show the LFP head, 8 to 10 the qb head.
    const wxBitmap image = MDBarbieriSpectroBitmapsFunc(uint64_t((mQb ? 7 : 4) + step));
    // Clears all three corner bits before setting one, so LeaveCornerStep finds exactly this
    // corner; the other bits are kept.
    mCornerFlags = (mCornerFlags & ~(kBarbieriCorner1Flag | kBarbieriCorner2Flag | kBarbieriCorner3Flag)) | corner.flag;
    SetInfoText(Localize(corner.key, corner.text));
    // Acts as if the corner's own button had been pressed, so the move goes through the same
    // branch of OnWizardButton.
    wxCommandEvent drive(wxEVT_BUTTON, corner.command);
    drive.SetEventObject(this);
    OnWizardButton(drive);
    picture->SetBitmap(image);
    picture->Refresh();
    picture->Update();
    MvwxControlAccessor(picture).Layout(0);
}

// Takes the position in the fields as the corner just taught and rewrites the corner text in its
// full form.
void MvwxDeviceOptionsBarbieriSpectroDlg::LeaveCornerStep()
{
    // An empty text makes the call work the other way: it copies the fields into
    // mHeadPositionText, which is read next.
    SetPositionText(MvString());
    int x = Field(mHeadPositionText, 0).ToInt(), y = Field(mHeadPositionText, 1).ToInt();
    const int corner = (mCornerFlags & kBarbieriCorner3Flag) ? 2
        : (mCornerFlags & kBarbieriCorner2Flag)              ? 1
        : (mCornerFlags & kBarbieriCorner1Flag)              ? 0
                                                             : -1;
    if (corner >= 0)
        CornerPosition(corner, x, y, true);
    MvString text;
    // Normalises the text to three lines and the closing -1, -1. With two corners known it becomes
    // "10\t20\n30\t40\n0\t0\n-1\t-1".
    for (int i = 0; i < 3; ++i) {
        int cx = 0, cy = 0;
        CornerPosition(i, cx, cy, false);
        text += XyText(cx, cy);
        text += "\n";
    }
    text += XyText(-1, -1);  // the fourth corner is never taught
    mCornerText = text;
    // Without a corner flag nothing was taught, so the library is not told.
    if (corner >= 0)
        SendReport(MvWizardReport, kBarbieriCornerText, mCornerText);
}

// Optionally stores x and y as a corner's line, then reads that line back into them. The caller
// therefore gets the stored position, even when negative coordinates were refused. A corner
// outside 0 to 2 changes nothing.
void MvwxDeviceOptionsBarbieriSpectroDlg::CornerPosition(int corner, int& x, int& y, bool store)
{
    if (corner < 0 || corner > 2)
        return;
    std::vector<MvString> lines = Lines(mCornerText);
    if (store && x >= 0 && y >= 0) {
        // Lines missing before the corner read 0, 0 (a short text from the library keeps
        // the corner taught now).
        while (int(lines.size()) <= corner)
            lines.push_back(XyText(0, 0));
        // Storing 50, 60 for corner 2 in a text that holds only "10\t20" gives
        // "10\t20\n0\t0\n50\t60".
        lines[size_t(corner)] = XyText(x, y);
        MvString text;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                text += "\n";
            text += lines[i];
        }
        mCornerText = text;
    }
    const MvString line = corner < int(lines.size()) ? lines[size_t(corner)] : MvString();
    x = line.GetTokenAt(0, false, " \t").ToInt();
    y = line.GetTokenAt(1, false, " \t").ToInt();
}

// Works in two directions: a text is shown in the fields and remembered, while an empty one
// remembers what the fields hold.
void MvwxDeviceOptionsBarbieriSpectroDlg::SetPositionText(const MvString& text)
{
    MvwxControlAccessor fieldX(this, ID_MD_BARBIERI_POSITION_X), fieldY(this, ID_MD_BARBIERI_POSITION_Y);
    if (text.IsEmpty()) {
        mHeadPositionText = XyText(fieldX.GetValue().ToInt(), fieldY.GetValue().ToInt());
        return;
    }
    fieldX.ChangeValue(Field(text, 0));
    fieldY.ChangeValue(Field(text, 1));
    mHeadPositionText = text;
}

// Keeps the whole corner text but shows only its first line; a missing coordinate empties its
// field.
void MvwxDeviceOptionsBarbieriSpectroDlg::ShowCornerInFields(const MvString& text)
{
    mCornerText = text;
    const MvString first = text.GetTokenAt(0, false, "\n");
    MvArray<MvString> fields;
    first.Split(fields, '\t');
    MvwxControlAccessor(this, ID_MD_BARBIERI_POSITION_X).ChangeValue(fields.GetSize() > 0 ? fields[0] : MvString());
    MvwxControlAccessor(this, ID_MD_BARBIERI_POSITION_Y).ChangeValue(fields.GetSize() > 1 ? fields[1] : MvString());
}

// Sets the box and locks or frees the positioning row. The step list is not touched here; it
// follows at the next RebuildSteps.
void MvwxDeviceOptionsBarbieriSpectroDlg::SetAutoPositioning(const MvString& text)
{
    const bool on = text.ToBool();
    MvwxControlAccessor(this, ID_MD_BARBIERI_USE_AUTOPOS).SetBool(on);
    MvwxEnableSizer(gBarbieriPositioningRowSizer, !on);
    MvwxControlAccessor(gBarbieriPositioningRowSizer).Layout(0);
}

// Reports the new mode, rebuilds the steps and moves on if the current page no longer fits: from a
// corner to the measure page, or from the measure page to the first corner when the box was
// cleared. The options page stays.
void MvwxDeviceOptionsBarbieriSpectroDlg::AutoPositioningClicked()
{
    MvwxFreezeHelper freeze(this, true);
    const bool checked = AutoPositioning();
    // Read before RebuildSteps, which may move mCurrentStep to a different page.
    const int page = CurrentPage();
    SendReport(MvWizardReport, kBarbieriAutoPositioning, checked ? "1" : "0");
    RebuildSteps();
    if (page == kPositioningPage)
        GoToStep(IndexOfPage(kMeasurePage));
    else if (page == kMeasurePage && !checked)
        GoToStep(IndexOfPage(kPositioningPage));
}

// ---- Library messages ---------------------------------------------------------------------

void MvwxDeviceOptionsBarbieriSpectroDlg::HandleMessage(const MvAppMessage& message)
{
    const int param = message.GetParamInt();
    switch (message.Id) {
    case MvShowInfo:
    case MvShowAlert:
    case MvShowError:
        // Other service boxes, and those that come while the wizard is hidden, are dropped here
        // and do not reach the base class.
        if (message.GetParam2Int() == kServiceBoxOverWizard && IsShown())
            MvwxModalDialog::HandleMessage(message);
        return;
    case MvBarbieriMeasure: {
        // Only 1 means measuring. A repeated state returns early, so the focus and layout are not
        // disturbed.
        const bool measuring = param == 1;
        if (measuring == mMeasuring)
            return;
        // Set before UpdatePage, which chooses between Start and Stop by it.
        mMeasuring = measuring;
        UpdatePage();
        if (mBook)
            mBook->Enable(!mMeasuring);
        return;
    }
    case MvWizardData:
        MvwxDeviceOptionsBaseDlg::HandleMessage(message);
        SetInfoText(Localize("DevOptDlgConnectedTo", "Connected to device:") + " " +
            Localize(GetDeviceName(), GetDeviceName()));
        return;
    case MvWizardReport:
        switch (param) {
        case kBarbieriCornerText: ShowCornerInFields(message.Text); break;
        case kBarbieriHeadPosition: SetPositionText(message.Text); break;
        case kBarbieriAutoPositioning: SetAutoPositioning(message.Text); break;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case kBarbieriMeasureModeList: SetMeasureOptionList(param, message); break;
        case kBarbieriMarkers: MvwxControlAccessor(this, ID_MD_BARBIERI_USE_MARKERS).SetBool(message.Text == "1"); break;
        case kBarbieriFirstPagePrompt:
        case kBarbieriNextPagePrompt:
        case kBarbieriLibraryPrompt: {
            MvwxFreezeHelper freeze(this, true);
            // Mode, number and text are all stored before RebuildSteps, which builds the prompt
            // from them.
            mPromptMode = param;
            // A page number of 0 or below counts as page 1.
            mPageNumber = message.GetParam2Int() <= 0 ? 1 : message.GetParam2Int();
            mPromptText = message.Text;
            RebuildSteps();
            UpdatePage();
            break;
        }
        case kBarbieriGoToStep:
            // GoToStep checks the step against the list, which may still be empty or belong to the
            // other positioning mode.
            RebuildSteps();
            GoToStep(message.GetParam2Int());
            break;
        case kBarbieriRowsPerPage: SetRowsPerPage(message.Text); break;
        case kWizardReportRun:
            RebuildSteps();
            // Param2 1 opens at the measure page. A device without that page starts at step 0,
            // since IndexOfPage finds no match. All this comes before ShowModal, which runs the
            // dialog.
            GoToStep(IndexOfPage(message.GetParam2Int() == 1 ? kMeasurePage : kOptionsPage));
            ShowModal();
            break;
        default: break;
        }
        return;
    default:
        MvwxDeviceOptionsBaseDlg::HandleMessage(message);
    }
}
