/*
 * Runs the export dialog for a chart by keeping its controls, a key/value settings record and the
 * application at the other end of the messages in step. The constructor builds the controls and
 * asks for the set-up; answers arrive in HandleMessage, which spreads them over the fields, the
 * preset list, the page buttons and the preview. Edits go the other way: a handler stores the
 * control's value in mRecord, reports it as a "Key = value" line and, for layout values, asks for
 * new sizes. mRecord and mValues outlive a single event, so the order of storing, reporting and
 * requesting matters.
 */
#include "Projects/MvDorvik/Charts/MvwxExportChartDlg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/generic/animate.h>
#include <wx/log.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/tglbtn.h>
#include <wx/valtext.h>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvMath/MvMathTools.h"
#include "MvPixMap/MvChartPreview.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Foundation/MvwxValidators.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Common/MvwxBannerPanes.h"
#include "Projects/MvDorvik/Common/MvwxDorvikInfoPanel.h"

namespace {

constexpr int kPresetButtonSide = 24;
constexpr int kMaxPresetName = 60;
constexpr int kBoxNoteWidth = 560; // pixels, the note under each settings box
// A flag bit within a filter index, not an index of its own: PathWithFilterExtension leaves the
// path alone when it is set.
constexpr int32_t kNoFilterExtension = 0x40000000;
constexpr const char* kUnitKey = "GeneralSettings/LengthUnitStr";
constexpr const char* kDefaultUnit = "Millimeter";
constexpr const char* kFilterIndexKey = "ExportChartFilterIndex";
constexpr const char* kDstKey = "DorvikExportChart/Dst";
// The start of a heading's label in the preset list: FillPresets translates such labels and
// SelectPreset steps over them.
constexpr const char* kHeading = "--[";
// The position is the selection of ID_EC_AUTOPOS, and the name doubles as the key of the mode's
// own entry in the record. The order must therefore match the choice and the two constants below.
constexpr const char* kAutoPosNames[] = {"AutoPosNone", "BarbieriAutoPos", "iSisAutoPos"};
constexpr int kAutoPosBarbieri = 1;
constexpr int kAutoPosIsis = 2;
// Labels stand beside their fields so that EnableAutoPosRows switches both together.
constexpr int kMarginIds[]
    = {ID_EC_LEFT_MARGIN_LABEL, ID_EC_LEFT_MARGIN, ID_EC_TOP_MARGIN_LABEL, ID_EC_TOP_MARGIN,
        ID_EC_BOTTOM_MARGIN_LABEL, ID_EC_BOTTOM_MARGIN, ID_EC_RIGHT_MARGIN_LABEL, ID_EC_RIGHT_MARGIN};
// The gap row, the vertical gaps and the chart-to-page and label options.
constexpr int kIsisIds[] = {ID_EC_GAP_LABEL, ID_EC_GAP, ID_EC_VGAPS_LABEL, ID_EC_VGAPS,
    ID_EC_CHART2PAGE_LABEL, ID_EC_CHART2PAGE, ID_EC_LABELS_LABEL, ID_EC_LABELS};
// How a control's value travels in the records: the text as typed, the selection or the
// value as "%d", "true" or "false", or the auto-position mode's name.
enum class Form { Typed, Index, Flag, AutoPos };
// Ties a control to its record key. GetControlLine searches this table, so a control without an
// entry here is neither stored in the record nor reported.
struct ControlKey {
    int id;
    const char* key;
    Form form;
};
// In the settings record's order.
constexpr ControlKey kControlKeys[] = {
    {ID_EC_PATCH_WIDTH, "PatchWidth", Form::Typed},
    {ID_EC_PATCH_HEIGHT, "PatchHeight", Form::Typed},
    {ID_EC_CHART_WIDTH, "ChartWidth", Form::Typed},
    {ID_EC_CHART_HEIGHT, "ChartHeight", Form::Typed},
    {ID_EC_LEFT_MARGIN, "LeftMargin", Form::Typed},
    {ID_EC_RIGHT_MARGIN, "RightMargin", Form::Typed},
    {ID_EC_TOP_MARGIN, "TopMargin", Form::Typed},
    {ID_EC_BOTTOM_MARGIN, "BottomMargin", Form::Typed},
    {ID_EC_GAP, "Gap", Form::Index},
    {ID_EC_VGAPS, "PreventVGaps", Form::Flag},
    {ID_EC_DIST, "Dist", Form::Index},
    {ID_EC_INK_LIMIT, "InkLimit", Form::Index},
    {ID_EC_CHART2PAGE, "Chart2Page", Form::Flag},
    {ID_EC_LABELS, "AddLabels", Form::Flag},
    {ID_EC_CONTROL_PATCHES, "AddControlPatches", Form::Flag},
    {ID_EC_AUTOPOS, "AutoPos", Form::AutoPos},
};
// The keys of the full settings record in their order; other entries stand before them.
constexpr const char* kRecordOrder[] = {"Unit", "AutoPos", "PatchWidth", "PatchHeight", "ChartWidth",
    "ChartHeight", "LeftMargin", "RightMargin", "TopMargin", "BottomMargin", "Gap", "PreventVGaps", "Dist",
    "InkLimit", "Chart2Page", "AddLabels", "AddControlPatches", "SkipBackground"};
// The layout options whose change is reported with a recalculation.
constexpr int kOptionIds[] = {
    ID_EC_GAP, ID_EC_VGAPS, ID_EC_DIST, ID_EC_CHART2PAGE, ID_EC_LABELS, ID_EC_AUTOPOS, ID_EC_CONTROL_PATCHES};

MvString Text(const MvString& key, const MvString& fallback, bool record = false)
{
    return MvLanguage::Get()->GetString(key, fallback, record);
}

// The key serves as its own fallback, so a text without a translation shows its key.
MvString Text(const MvString& key)
{
    return Text(key, key);
}

bool Contains(const int* ids, size_t count, int id)
{
    return std::find(ids, ids + count, id) != ids + count;
}

// A field's number as typed: the C form, a comma taken as the decimal point.
double FieldNumber(const MvString& text)
{
    return text.ToDouble();
}

// Takes out the first occurrence and leaves the text as it is when the part is absent: "Proof
// (edited)" without " (edited)" gives "Proof".
MvString RemoveFirst(const MvString& text, const char* part)
{
    const int at = text.Find(part);
    if (at < 0)
        return text;
    return text.Mid(0, at) + text.Mid(at + int(std::strlen(part)));
}

} // namespace

// Paired by position with kSizeKeys, since the loops read both arrays with one index. A change of
// order here needs the same change there.
const int MvwxExportChartDlg::kSizeFields[kSizeFieldCount]
    = {ID_EC_PATCH_WIDTH, ID_EC_PATCH_HEIGHT, ID_EC_CHART_WIDTH, ID_EC_CHART_HEIGHT, ID_EC_LEFT_MARGIN,
        ID_EC_RIGHT_MARGIN, ID_EC_TOP_MARGIN, ID_EC_BOTTOM_MARGIN};

// Gives the path the extension of the chosen file filter. With "TIFF|*.tif;*.tiff|PDF|*.pdf",
// index 0 turns "chart.pdf" into "chart.tif" and index 1 keeps "pdf". A negative or too large
// index, the flag bit, or a pattern without a definite extension returns the path unchanged.
MvString PathWithFilterExtension(const MvString& path, const MvString& wildcard, int filterIndex)
{
    if (filterIndex < 0 || (filterIndex & kNoFilterExtension))
        return path;
    MvArray<MvString> fields;
    wildcard.Split(fields, '|');
    // Descriptions and patterns alternate in the wildcard, so the pattern of filter 1 is field 3.
    const int field = 2 * filterIndex + 1;
    if (field >= fields.GetSize())
        return path;
    MvString pattern = fields[field];
    // A filter may list several patterns; the first one decides.
    const int semicolon = pattern.Find(";");
    if (semicolon >= 0)
        pattern = pattern.Mid(0, semicolon);
    const int dot = pattern.Find(".");
    if (dot < 0)
        return path;
    const MvString extension = pattern.Mid(dot + 1);
    // "*.*" leaves "*" at this point, which would otherwise become part of the file name.
    if (extension.IsEmpty() || extension.Find("*") >= 0 || extension.Find("?") >= 0)
        return path;
    MvFileSpec file;
    file.SetPath(path);
    file.SetExtension(extension);
    return file.GetPath();
}

// Asks for a name, proposing the current one without its state markers. Cancel and an empty entry
// both return an empty string, which the caller takes as "do not save".
MvString AskPresetName(wxWindow* parent, const MvString& currentName)
{
    const MvString proposal = RemoveFirst(RemoveFirst(currentName, " (edited)"), " (imported)");
    wxTextEntryDialog entry(parent, MvwxToWxString(Text("EnterName", "Enter Name:")),
        MvwxToWxString(Text("ConfigurationName", "Configuration Name")), MvwxToWxString(proposal),
        wxOK | wxCANCEL | wxCENTRE);
    entry.SetTextValidator(wxFILTER_ASCII);
    entry.SetMaxLength(kMaxPresetName);
    // The button is looked up because not every form of the dialog need have it as a child window.
    if (wxWindow* cancel = entry.FindWindow(wxID_CANCEL))
        cancel->SetLabel(MvwxToWxString(Text("Cancel")));
    if (entry.ShowModal() != wxID_OK)
        return MvString();
    return MvwxToMvString(entry.GetValue());
}

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxExportChartDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxExportChartDlg::OnHelp)
    EVT_KEY_UP(MvwxExportChartDlg::OnSizeFieldKey)
    EVT_BUTTON(wxID_ANY, MvwxExportChartDlg::OnCommand)
    EVT_TOGGLEBUTTON(wxID_ANY, MvwxExportChartDlg::OnCommand)
    EVT_CHOICE(wxID_ANY, MvwxExportChartDlg::OnCommand)
    EVT_CHECKBOX(wxID_ANY, MvwxExportChartDlg::OnCommand)
    EVT_TEXT(wxID_ANY, MvwxExportChartDlg::OnCommand)
    EVT_SPINCTRL(wxID_ANY, MvwxExportChartDlg::OnSpin)
wxEND_EVENT_TABLE()
// clang-format on

MvwxExportChartDlg::MvwxExportChartDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    // The custom controls are created here under their ids, ahead of the layout function. Controls
    // that come with the layout are found by id afterwards, and each lookup allows for a missing
    // one.
    mPreview = new MvwxBitmapPanel(this, ID_EC_PREVIEW);
    const wxSize side(kPresetButtonSide, kPresetButtonSide);
    const struct {
        int id;
        const char* picture;
        const char* tipKey;
        const char* tip;
    } presetButtons[] = {
        {ID_EC_SAVE_PRESET, "save.png", "ECSavePresetToolTip", "Save Preset"},
        {ID_EC_DELETE_PRESET, "trash.png", "ECDeletePresetToolTip", "Delete Preset"},
        {ID_EC_CLEANUP_PRESETS, "cleanup.png", "ECCleanupPresetsToolTip", "Cleanup Presets"},
    };
    std::vector<wxWindow*> buttons;
    for (const auto& button : presetButtons)
        buttons.push_back(new MvwxBitmapButton(
            this, button.id, side, MvwxToolPicture(button.picture), wxBitmap(), wxBitmap(), wxBitmap()));
    mInkLock = new MvwxBitmapToggleButton(this, ID_EC_INK_LOCK, wxDefaultSize,
        MvwxToolPicture("lock_closed.png"), wxBitmap(), MvwxToolPicture("lock_open.png"), wxBitmap());
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->SetToolTip(MvwxToWxString(Text(presetButtons[i].tipKey, presetButtons[i].tip, true)));
    mChartInfo = new MvwxDorvikInfoPanel(this, ID_EC_CHART_INFO);
    mPatchInfo = new MvwxDorvikInfoPanel(this, ID_EC_PATCH_INFO);
    mMarginInfo = new MvwxDorvikInfoPanel(this, ID_EC_MARGIN_INFO);
    mOptionsInfo = new MvwxDorvikInfoPanel(this, ID_EC_OPTIONS_INFO);
    mBottomInfo = new MvwxDorvikInfoPanel(this, ID_EC_BOTTOM_INFO);
    mWildcard = Text("ExportChartWildcard");

    mUnitName = MvwxPrefs().GetString(kUnitKey, kDefaultUnit);
    mUnit = MvMathTools::UnitFromName(mUnitName);
    // Zero stands for a name that gave no unit; lengths are then formatted and converted as
    // millimetres.
    if (mUnit == 0)
        mUnit = MvUnit::Millimeter;

    ExportChartDlgFunc(this, true, true);
    // The layout's sizes (A4, 5 mm patches) are millimetres: another unit shows them
    // converted, before the set-up's answer may replace them.
    if (mUnit != MvUnit::Millimeter)
        for (int id : kSizeFields) {
            // An A4 width of 210 mm, for example, becomes "8.268" in inches. Empty fields stay
            // empty instead of turning into a zero length.
            MvwxControlAccessor field(this, id);
            const MvString text = field.GetValue();
            if (!text.IsEmpty())
                field.ChangeValue(
                    FormatLength(MvMathTools::ConvertUnit(text.ToDouble(), MvUnit::Millimeter, mUnit)));
        }
    // Sent once the controls exist, because the answer sets the ink limit and shows or hides its
    // row through them.
    SendToolMessage(MvDkChartSetup, MvString(), MvDkExportChart);

    // A child of the preview panel, so RequestPreview can centre it there in the panel's own
    // coordinates. It stays hidden until a preview is on its way.
    mBusy = new wxGenericAnimationCtrl(mPreview, wxID_ANY, wxNullAnimation, wxDefaultPosition, wxDefaultSize,
        wxBORDER_NONE, "animationctrl");
    mBusy->Hide();
    {
        // Keeps wxWidgets from showing a log message when the animation cannot be loaded; the
        // dialog works without it.
        wxLogNull quiet;
        mBusy->LoadFile(MvwxToWxString(MvFileSpec("throbber.gif", MvFolder::Program).GetPath()));
    }

    // The limits apply to the number as typed, so they depend on the unit shown: a chart side
    // takes 1 to 400 in inches and 30 to 10000 in millimetres. The validator also works with three
    // decimals, as many as FormatLength writes for inches.
    const bool inch = IsInch();
    const struct {
        int id;
        double low, high;
    } ranges[] = {
        {ID_EC_CHART_WIDTH, inch ? 1.0 : 30.0, inch ? 400.0 : 10000.0},
        {ID_EC_CHART_HEIGHT, inch ? 1.0 : 30.0, inch ? 400.0 : 10000.0},
        {ID_EC_PATCH_WIDTH, inch ? 0.001 : 1.0, inch ? 1.0 : 30.0},
        {ID_EC_PATCH_HEIGHT, inch ? 0.001 : 1.0, inch ? 1.0 : 30.0},
    };
    for (const auto& range : ranges) {
        if (auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(range.id))) {
            MvwxFloatingPointRangeValidator validator(range.low, range.high, 3);
            validator.SetStyle(
                validator.GetStyle() | MvwxRegExValidator::kCheckChar | MvwxRegExValidator::kNoZero);
            field->SetValidator(validator);
        }
    }
    // Focus and key events do not travel up to the dialog as command events do, so the handlers
    // are bound to each field itself.
    for (int id : kSizeFields) {
        auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(id));
        if (!field)
            continue;
        field->Bind(wxEVT_KILL_FOCUS, &MvwxExportChartDlg::OnSizeFieldKillFocus, this);
        field->Bind(wxEVT_KEY_DOWN, &MvwxExportChartDlg::OnSizeFieldKey, this);
        field->Bind(wxEVT_TEXT_ENTER, &MvwxExportChartDlg::OnSizeFieldEnter, this);
    }
    // Escape acts as a press of the close button and so ends up in Cancel() by way of OnCommand.
    SetEscapeId(MvCloseId);
    if (wxWindow* spin = FindWindow(ID_EC_INK_LIMIT))
        spin->SetValidator(MvwxIntegerValidator(false));

    LocalizeWindow(this);

    const MvString symbol = MvMathTools::UnitSymbol(mUnit);
    for (int id : ID_EC_UNIT_LABELS)
        if (wxWindow* label = FindWindow(id))
            label->SetLabel(MvwxToWxString(symbol));
    // The list holds millimetres, so 2 becomes "0.079". The first and last entries are left alone;
    // they are the ones ApplyPresetValues shows without a unit. Writing the condition as i + 1 <
    // count also keeps an empty list from wrapping the unsigned count.
    if (inch) {
        if (auto* gap = dynamic_cast<wxChoice*>(FindWindow(ID_EC_GAP))) {
            for (unsigned i = 1; i + 1 < gap->GetCount(); ++i) {
                const double mm = MvwxToMvString(gap->GetString(i)).ToDouble();
                const double value = MvMathTools::ConvertUnit(mm, MvUnit::Millimeter, MvUnit::Inch);
                gap->SetString(i, MvwxToWxString(MvString::Format("%.3f", value)));
            }
        }
    }
    // The box notes wrap at about the settings column's width: on one line each they
    // widen the dialog beyond a screen of 1280 pixels.
    for (MvwxDorvikInfoPanel* info : {mChartInfo, mPatchInfo, mMarginInfo, mOptionsInfo, mBottomInfo}) {
        info->SetMinSize(wxDefaultSize); // the one-line width of the key it showed first
        info->SetSize(wxSize(info == mBottomInfo ? kBoxNoteWidth / 2 : kBoxNoteWidth, -1)); // beside the buttons
        info->Layout();
    }
    mChartInfo->SetInfoText(Text("ECPresetsChartDimInfo"));
    mPatchInfo->SetInfoText(Text("ECPresetsPatchSizesInfo"));
    mMarginInfo->SetInfoText(Text("ECPresetsMarginSizesInfo"));
    mOptionsInfo->SetInfoText(Text("ECPresetsOptionsInfo"));
    mBottomInfo->SetInfoText(MvwxToMvString(mBottomInfo->GetLabel()));

    // Labels of different boxes share a column and get the width of the widest, so the fields
    // beside them line up. This has to follow LocalizeWindow, since the widths depend on the
    // translated texts.
    for (const std::vector<int>& column : {std::vector<int>{ID_EC_CHART_WIDTH_LABEL, ID_EC_PATCH_WIDTH_LABEL,
                                               ID_EC_GAP_LABEL, ID_EC_DIST_LABEL},
             std::vector<int>{ID_EC_CHART_HEIGHT_LABEL, ID_EC_PATCH_HEIGHT_LABEL, ID_EC_VGAPS_LABEL}}) {
        int width = 0;
        for (int id : column)
            if (wxWindow* label = FindWindow(id))
                width = std::max(width, label->GetSize().GetWidth());
        for (int id : column)
            if (wxWindow* label = FindWindow(id))
                label->SetMinSize(wxSize(width, label->GetMinSize().GetHeight()));
    }

    // The row starts locked, hence the disabled field. The upper end comes later, when the
    // set-up's answer tells the number of channels.
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(FindWindow(ID_EC_INK_LIMIT))) {
        spin->SetRange(mInkMinimum, spin->GetMax());
        spin->Enable(false);
    }
    // Comes last because the translated labels, the wrapped notes and the label widths all change
    // the best size.
    SetSize(GetBestSize());
}

// Sending from the destructor reports the end of the dialog whichever way it was closed.
MvwxExportChartDlg::~MvwxExportChartDlg()
{
    SendToolMessage(MvDkExportChartGone);
}

bool MvwxExportChartDlg::IsInch() const
{
    return mUnit == MvUnit::Inch;
}

// One decimal for millimetres, three for inches: 12.34 shows as "12.3" or "12.340". What is shown
// may thus differ from the value passed in, which ApplySizes takes into account.
MvString MvwxExportChartDlg::FormatLength(double value) const
{
    return MvString::Format(IsInch() ? "%.3f" : "%.1f", value);
}

// The toggle's value 0 is the closed lock. A missing button counts as locked, which keeps the ink
// limit field disabled.
bool MvwxExportChartDlg::IsInkLocked() const
{
    return !mInkLock || mInkLock->GetValue() == 0;
}

bool MvwxExportChartDlg::Show(bool show)
{
    const bool changed = MvwxToolDlg::Show(show);
    if (show) {
        // ApplyPageCount asks for a preview only while the dialog is visible, so whatever arrived
        // before this moment is drawn by this request.
        RequestPreview();
        // The preview paints before the dialog takes the user's input. Only the paint:
        // running every pending event here could end the dialog before its modal loop
        // has begun, which would then never end.
        if (mPreview)
            mPreview->Update();
    }
    return changed;
}

void MvwxExportChartDlg::EnableControls(bool enable)
{
    MvwxToolDlg::EnableControls(enable);
    // The base enables the controls as a group; the ink limit must stay disabled while its lock is
    // closed, so it is set again afterwards.
    MvwxControlAccessor(this, ID_EC_INK_LIMIT).Enable(enable && !IsInkLocked());
}

// Two separate flags, because Export() needs the gap and label rows enabled while the margins are
// not.
void MvwxExportChartDlg::EnableAutoPosRows(bool isisRows, bool marginRows)
{
    for (int id : kIsisIds)
        MvwxControlAccessor(this, id).Enable(isisRows);
    for (int id : kMarginIds)
        MvwxControlAccessor(this, id).Enable(marginRows);
}

// Switches both groups together: off in the iSis mode, on in the others.
void MvwxExportChartDlg::UpdateAutoPosEnabling()
{
    const bool isis = MvwxControlAccessor(this, ID_EC_AUTOPOS).GetInt() == kAutoPosIsis;
    EnableAutoPosRows(!isis, !isis);
}

// The topic passed in is ignored, so any request for help from this dialog opens its own page.
void MvwxExportChartDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}

// ---- Records ----

MvDataBase MvwxExportChartDlg::GetSettingsRecord()
{
    // mRecord is updated, not rebuilt: entries that came with a preset and belong to no control
    // stay in it and go out with the rest.
    mRecord.SetString("Unit", mUnitName);
    // The mode's name and its own sub-record only; no selection leaves all three alone.
    const int mode = MvwxControlAccessor(this, ID_EC_AUTOPOS).GetInt();
    if (mode >= 0 && mode <= kAutoPosIsis) {
        mRecord.SetString("AutoPos", kAutoPosNames[mode]);
        // Mode 0 removes both sub-records, mode 1 just the one of mode 2, and the reverse.
        for (int other = kAutoPosBarbieri; other <= kAutoPosIsis; ++other)
            if (other != mode)
                mRecord.Remove(kAutoPosNames[other]);
    }
    // Called for its side effect of storing the value. The auto-position mode is left out because
    // GetControlLine turns a missing selection into mode 0, which would overwrite the stored mode.
    for (const ControlKey& entry : kControlKeys)
        if (entry.form != Form::AutoPos)
            GetControlLine(entry.id);
    mRecord.SetBool("SkipBackground", false);
    // Lines reported one by one stored their keys first; the record goes out in its order.
    for (const char* key : kRecordOrder) {
        // Keys that are absent stay absent; without this check they would be added with empty
        // values.
        if (!mRecord.Exists(key))
            continue;
        // Read before the removal, then set anew, which moves the key behind the ones already
        // there. After the loop the listed keys stand in kRecordOrder, following any others.
        const MvString value = mRecord.GetString(key, MvString());
        mRecord.Remove(key);
        mRecord.SetString(key, value);
    }
    // Returned by value, so callers can add "Dst" or "PageIndex" to their own record without
    // putting them into the settings.
    return mRecord;
}

// Does two things: stores the control's current value in mRecord and returns it as a line such as
// "PatchWidth = 5.0" for a report. An id without a table entry returns an empty string and stores
// nothing.
MvString MvwxExportChartDlg::GetControlLine(int id)
{
    const ControlKey* found = nullptr;
    for (const ControlKey& entry : kControlKeys)
        if (entry.id == id)
            found = &entry;
    if (!found)
        return MvString();
    const MvwxControlAccessor control(this, id);
    MvString value;
    switch (found->form) {
    case Form::Typed:
        // Passed on exactly as typed, without rounding or a check of the number.
        value = control.GetValue();
        break;
    case Form::Index:
        value = MvString::Format("%d", control.GetInt());
        break;
    case Form::Flag:
        value = control.GetBool() ? "true" : "false";
        break;
    case Form::AutoPos: {
        const int mode = control.GetInt();
        // No selection is reported as mode 0, which also keeps a negative index out of the array.
        value = kAutoPosNames[mode >= 0 && mode <= kAutoPosIsis ? mode : 0];
        break;
    }
    }
    // The unit goes in with every value, since a length in the record means nothing without it.
    mRecord.SetString("Unit", mUnitName);
    mRecord.SetString(found->key, value);
    return MvString(found->key) + " = " + value;
}

// The second parameter says what is asked: 0 requests the preset whose id is in the first, 1
// reports changed controls as lines of text, 2 deletes the preset with that id, and 3 saves under
// the name in the text.
void MvwxExportChartDlg::SendPresets(const MvString& text, int64_t param, int64_t param2)
{
    SendToApp(MvAppMessage(MvDkExportChartPresets, CommId, uint64_t(param), text, uint64_t(param2)));
}

// Reports several controls in one message, led by the unit: "Unit = Millimeter", then for instance
// "PatchWidth = 6.0", each on its own line. GetControlLine stores the same values in mRecord on
// the way.
void MvwxExportChartDlg::NotifyChangedControls(const std::vector<int>& ids)
{
    MvString text = "Unit = " + mUnitName + "\n";
    for (int id : ids) {
        const MvString line = GetControlLine(id);
        if (!line.IsEmpty())
            text += line + "\n";
    }
    SendPresets(text, 0, 1);
}

// Takes over the sizes the answer contains and leaves the fields of missing keys as they are.
void MvwxExportChartDlg::ApplySizes(const MvString& text)
{
    MvDataBase record;
    record.Parse(text);
    for (int i = 0; i < kSizeFieldCount; ++i) {
        if (!record.Exists(kSizeKeys[i]))
            continue;
        const MvString shown = FormatLength(record.GetDouble(kSizeKeys[i], 0));
        // The known value is read back from the rounded text, not taken from the record. A value
        // of 8.2677 shows as "8.268"; keeping 8.2677 would make the exact comparison on Enter see
        // an edit where nobody typed.
        mValues[kSizeKeys[i]] = FieldNumber(shown);
        MvwxControlAccessor(this, kSizeFields[i]).ChangeValue(shown);
    }
}

// Spreads a settings record over the controls. HandleMessage passes the merged mRecord, not just
// the preset's own entries. Missing ink, distance and check box values keep what the controls
// show.
void MvwxExportChartDlg::ApplyPresetValues(const MvDataBase& record)
{
    const bool readOnly = record.GetBool("ReadOnly", false);
    // A negative limit stands for full coverage, 100 per channel: four channels give 400.
    int inkLimit = record.GetInt("InkLimit", MvwxControlAccessor(this, ID_EC_INK_LIMIT).GetInt());
    if (inkLimit < 0)
        inkLimit = mChannelCount * 100;
    for (int i = 0; i < kSizeFieldCount; ++i) {
        const double value = record.GetDouble(kSizeKeys[i], -1);
        mValues[kSizeKeys[i]] = value;
        MvwxControlAccessor(this, kSizeFields[i]).ChangeValue(FormatLength(value));
    }
    MvwxControlAccessor(this, ID_EC_DIST)
        .SetInt(record.GetInt("Dist", MvwxControlAccessor(this, ID_EC_DIST).GetInt()));
    // A record without a gap goes back to the first entry; unlike the distance, it does not keep
    // the present selection.
    MvwxControlAccessor(this, ID_EC_GAP).SetInt(record.GetInt("Gap", 0));
    for (const auto& [id, key] :
        {std::pair<int, const char*>{ID_EC_VGAPS, "PreventVGaps"}, {ID_EC_CHART2PAGE, "Chart2Page"},
            {ID_EC_LABELS, "AddLabels"}, {ID_EC_CONTROL_PATCHES, "AddControlPatches"}})
        MvwxControlAccessor(this, id).SetBool(record.GetBool(key, MvwxControlAccessor(this, id).GetBool()));
    MvwxControlAccessor(this, ID_EC_INK_LIMIT).SetInt(inkLimit);
    const MvString autoPos = record.GetString("AutoPos", MvString());
    int mode = 0;
    // The mode may be given in two ways: as a true entry under the mode's name, or as that name
    // under "AutoPos". With neither, the mode is 0.
    if (record.GetBool(kAutoPosNames[1], false) || autoPos == kAutoPosNames[1])
        mode = kAutoPosBarbieri;
    else if (record.GetBool(kAutoPosNames[2], false) || autoPos == kAutoPosNames[2])
        mode = kAutoPosIsis;
    MvwxControlAccessor(this, ID_EC_AUTOPOS).SetInt(mode);
    // A read-only preset can be neither overwritten nor deleted from here.
    MvwxControlAccessor(this, ID_EC_SAVE_PRESET).Enable(!readOnly);
    MvwxControlAccessor(this, ID_EC_DELETE_PRESET).Enable(!readOnly);
    UpdateAutoPosEnabling();
    // Only the entries between the first and the last are lengths with a unit: in a list of five,
    // selections 1 to 3 show it.
    const int gap = MvwxControlAccessor(this, ID_EC_GAP).GetInt();
    const int gaps = MvwxControlAccessor(this, ID_EC_GAP).GetCount();
    if (wxWindow* unit = FindWindow(ID_EC_GAP_UNIT))
        unit->Show(gap > 0 && gap < gaps - 1);
    Layout();
}

// ---- Size fields ----

std::vector<int> MvwxExportChartDlg::CollectChangedFields(bool exact)
{
    // Compares the fields with the last known numbers and returns the ids of those that moved, in
    // the order of kSizeFields. With exact set, any difference counts; otherwise it must exceed
    // kFocusThreshold.
    std::vector<int> changed;
    for (int i = 0; i < kSizeFieldCount; ++i) {
        if (!FindWindow(kSizeFields[i]))
            continue;
        const double number = FieldNumber(MvwxControlAccessor(this, kSizeFields[i]).GetValue());
        double& known = mValues[kSizeKeys[i]];
        const bool moved = exact ? number != known : std::fabs(number - known) > kFocusThreshold;
        if (moved) {
            // Stored here so that Enter followed by leaving the field reports an edit once. A
            // difference below the threshold is not stored, so small steps add up against the last
            // reported number until they count.
            known = number;
            changed.push_back(kSizeFields[i]);
        }
    }
    return changed;
}

void MvwxExportChartDlg::OnSizeFieldKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Other keys must be skipped, or the text control would never receive them and nothing could
    // be typed. Return is not skipped: it is handled here and goes no further.
    if (key != WXK_RETURN && key != WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    // Serves only as the argument of the call below, whose handler does not read it.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, event.GetId());
    OnSizeFieldEnter(enter);
}

void MvwxExportChartDlg::OnSizeFieldEnter(wxCommandEvent& /*event*/)
{
    // Enter is an explicit request, so the comparison is exact. Without a change nothing is sent,
    // and no new layout is calculated.
    Guarded([&] {
        const std::vector<int> changed = CollectChangedFields(true);
        if (changed.empty())
            return;
        ControlChanged(changed.back());
        SendToolMessage(MvDkExportChartSizes);
    });
}

void MvwxExportChartDlg::OnSizeFieldKillFocus(wxFocusEvent& event)
{
    // Skipped before anything else, since the native control needs the focus event for its own
    // work, whether or not a field has changed.
    event.Skip();
    Guarded([&] {
        // Leaving a field is no deliberate confirmation, so differences within the threshold are
        // ignored.
        const std::vector<int> changed = CollectChangedFields(false);
        if (changed.empty())
            return;
        NotifyChangedControls(changed);
        // Follows the report of the values, so that the sizes asked for are worked out from them.
        // The answer comes back through ApplySizes and ApplyPageCount.
        SendToolMessage(MvDkExportChartSizes);
    });
}

// ---- Commands ----

void MvwxExportChartDlg::OnCommand(wxCommandEvent& event)
{
    // A return within the lambda ends the command, not OnCommand itself.
    Guarded([&] {
        const int id = event.GetId();
        switch (id) {
        case ID_TOOL_START:
            Export();
            return;
        case MvCloseId:
            Cancel();
            return;
        case ID_EC_PRESETS:
            SelectPreset();
            return;
        case ID_EC_SAVE_PRESET: {
            const MvString name = AskPresetName(this, MvwxControlAccessor(this, ID_EC_PRESETS).GetValue());
            if (!name.IsEmpty())
                SendPresets(name, 0, 3);
            return;
        }
        case ID_EC_DELETE_PRESET:
            DeletePreset();
            return;
        case ID_EC_CLEANUP_PRESETS:
            CleanupPresets();
            return;
        case ID_EC_INK_LOCK:
            ToggleInkLock();
            return;
        case ID_EC_PREVIOUS:
            TurnPage(-1);
            return;
        case ID_EC_NEXT:
            TurnPage(1);
            return;
        default:
            break;
        }
        // The event table sends text changes of the size fields here too. They are not in
        // kOptionIds and fall through, so a half-typed number is not reported; those fields report
        // on Enter and on leaving.
        if (Contains(kOptionIds, std::size(kOptionIds), id)) {
            ControlChanged(id);
            SendToolMessage(MvDkExportChartSizes);
        }
    });
}

// The ink limit does not change the layout, so the new value is reported without asking for new
// sizes.
void MvwxExportChartDlg::OnSpin(wxSpinEvent& /*event*/)
{
    Guarded([&] { ControlChanged(ID_EC_INK_LIMIT); });
}

// Opening the lock enables the field with its present value; closing it puts the value back to the
// maximum, so a limit entered before is given up. Either way the value is reported.
void MvwxExportChartDlg::ToggleInkLock()
{
    // Four channels give 400. The minimum as a floor keeps the range from turning upside down when
    // there are few channels or none.
    const int limit = std::max(mChannelCount * 100, mInkMinimum);
    auto* spin = dynamic_cast<wxSpinCtrl*>(FindWindow(ID_EC_INK_LIMIT));
    if (spin) {
        spin->SetRange(spin->GetMin(), limit);
        if (IsInkLocked())
            spin->SetValue(limit);
        spin->Enable(!IsInkLocked());
    }
    ControlChanged(ID_EC_INK_LIMIT);
}

// Asks for the target, confirms replacing an existing reference file, and sends the settings
// together with the path. Every way out of the chooser passes the enabling at the end, so Cancel
// leaves the dialog usable.
void MvwxExportChartDlg::Export()
{
    EnableControls(false);
    MvwxPrefs prefs;
    const int filterIndex = prefs.GetInt(kFilterIndexKey, 0);
    const MvString stored = prefs.GetString(kDstKey, MvString());
    MvFileSpec storedFile;
    storedFile.SetPath(stored);
    // The folder comes from the last export, the name from the set-up, and the extension from the
    // filter used last.
    const MvString proposal = PathWithFilterExtension(mFileName, mWildcard, filterIndex);
    MvwxFileDialog chooser(this, MvwxToWxString(Text("Select a file", "Select a file", true)),
        MvwxToWxString(storedFile.GetFolder()), MvwxToWxString(proposal), MvwxToWxString(mWildcard),
        wxFD_SAVE, wxDefaultPosition, wxDefaultSize, "filedlg");
    chooser.SetFilterIndex(filterIndex);
    if (chooser.ShowModal() == wxID_OK) {
        const MvwxChooserChoice choice = MvwxReadChooser(&chooser);
        if (!choice.paths.empty()) {
            // Kept even when the user then declines to overwrite; the target path is stored only
            // once the export has been sent.
            prefs.SetInt(kFilterIndexKey, choice.filterIndex);
            const MvString path = MvwxToMvString(choice.paths[0]);
            MvFileSpec chosen;
            chosen.SetPath(path);
            // The reference file lies beside the chart: "chart.tif" goes with
            // "chart-Reference.txt".
            const MvString reference = chosen.GetFolder() + chosen.GetBaseName() + "-Reference.txt";
            bool go = true;
            if (wxFileExists(MvwxToWxString(reference))) {
                const MvString message = Text("ExportChartOverwriteWarning") + "\n\"" + reference + "\"";
                go = MvwxMessageBox(this, message, Text("ExportChartOverwriteCaption"), wxOK | wxCANCEL)
                    == wxID_OK;
            }
            if (go) {
                MvDataBase record = GetSettingsRecord();
                // The chosen filter decides the extension, so "chart.pdf" under a TIFF filter is
                // sent as a TIFF name. The same path is remembered for the next export.
                const MvString dst = PathWithFilterExtension(path, mWildcard, choice.filterIndex);
                record.SetString("Dst", dst);
                SendToolMessage(MvDkExportChart, record.ToString());
                prefs.SetString(kDstKey, dst);
            }
        }
    }
    EnableControls(true);
    // EnableControls(true) has also released the rows that the auto-position mode rules out, so
    // they are disabled again by mode.
    const int mode = MvwxControlAccessor(this, ID_EC_AUTOPOS).GetInt();
    if (mode == kAutoPosIsis) {
        EnableAutoPosRows(false, false);
        MvwxControlAccessor(this, ID_EC_GAP_UNIT).Enable(false);
    } else if (mode == kAutoPosBarbieri) {
        EnableAutoPosRows(true, false);
    }
}

// ---- Presets ----

void MvwxExportChartDlg::SelectPreset()
{
    auto* choice = dynamic_cast<wxChoice*>(FindWindow(ID_EC_PRESETS));
    if (!choice)
        return;
    int index = choice->GetSelection();
    if (index < 0)
        return;
    const wxString label = choice->GetString(unsigned(index));
    // Headings and blank entries are no presets, so the selection moves on to the next entry: a
    // heading at 3 selects 4. On the last entry there is nowhere to go and the selection stays.
    if ((label.empty() || label.Contains(kHeading)) && unsigned(index + 1) < choice->GetCount())
        choice->SetSelection(++index);
    // A negative id marks an entry without a preset; then nothing is requested and the record
    // stays as it was.
    const int id = MvwxControlAccessor(this, ID_EC_PRESETS).GetItemData(index);
    if (id < 0)
        return;
    mSelectedPreset = index;
    // Emptied before the request because the values that arrive are merged into mRecord; entries
    // of the previous preset would otherwise live on in the new one.
    mRecord.RemoveAll();
    SendPresets(MvString(), id, 0);
}

void MvwxExportChartDlg::DeletePreset()
{
    const MvwxControlAccessor choice(this, ID_EC_PRESETS);
    const int index = choice.GetInt();
    if (index < 0)
        return;
    const int id = choice.GetItemData(index);
    // An entry without a preset has nothing to delete, though the search below for a preset to
    // show still runs.
    if (id >= 0)
        SendPresets(MvString(), id, 2);
    if (index == 0) {
        // Nothing above: the library is asked for the deleted entry's id.
        if (id >= 0)
            SendPresets(MvString(), id, 0);
        return;
    }
    // Requests the nearest real preset above the deleted one, passing over entries with negative
    // ids: from index 5 with a heading at 4, it is 3. If there is none, nothing is requested.
    for (int i = index - 1; i >= 0; --i) {
        const int above = choice.GetItemData(i);
        if (above >= 0) {
            SendPresets(MvString(), above, 0);
            return;
        }
    }
}

void MvwxExportChartDlg::CleanupPresets()
{
    const MvString labels = Text("Yes") + "|" + Text("No");
    const int answer = MvwxMessageBox(this,
        Text("ExportChartSaveDlgMessage", "Modified but unsaved presets will be deleted on exit. Continue?"),
        Text("ExportChartSaveDlgCaption", "Cleanup modified presets"), wxYES_NO, wxPoint(-1, -1), labels);
    // The same message with parameter 1 is what HandleMessage reads into mCleanupFlag; parameter 0
    // carries preset values.
    if (answer == wxID_YES)
        SendToApp(MvAppMessage(MvDkExportChartPresetValues, CommId, 1, "1", 0));
}

// The list is built by a series of messages told apart by their second parameter: -2 empties it,
// -1 appends one entry, and 0 selects the entry with the given id.
void MvwxExportChartDlg::FillPresets(const MvAppMessage& message)
{
    auto* choice = dynamic_cast<wxChoice*>(FindWindow(ID_EC_PRESETS));
    if (!choice)
        return;
    const int id = message.GetParamInt();
    switch (message.GetParam2Int()) {
    case -2:
        choice->Clear();
        break;
    case -1: {
        MvString label = message.Text;
        // Only headings are translated; the names of presets appear as they were given.
        if (label.Find(kHeading) == 0)
            label = Text(label);
        // The id is attached to the entry, where SelectPreset, DeletePreset and the search below
        // find it again through GetItemData.
        choice->Append(MvwxToWxString(label), new MvwxClientData(id));
        break;
    }
    case 0: {
        int index = -1;
        const MvwxControlAccessor entries(choice);
        if (id >= 0)
            for (int i = 0; i < entries.GetCount() && index < 0; ++i)
                if (entries.GetItemData(i) == id)
                    index = i;
        // An unknown id falls back to the second entry. With fewer than two entries the selection
        // is left alone and mSelectedPreset becomes -1.
        if (index < 0)
            index = choice->GetCount() > 1 ? 1 : -1;
        if (index >= 0)
            choice->SetSelection(index);
        mSelectedPreset = index;
        break;
    }
    default:
        break;
    }
}

// ---- Pages and preview ----

void MvwxExportChartDlg::ShowPageText()
{
    // Pages count from 1 here, as in "2/5", while the preview request counts from 0.
    MvwxControlAccessor(this, ID_EC_PAGE).SetText(MvString::Format("%d/%d", mCurrentPage, mPageCount));
}

void MvwxExportChartDlg::ApplyPageCount(const MvDataBase& record)
{
    // -1 stands for a layout that failed, and also for an answer without a page count.
    mPageCount = record.GetInt("Pages", -1);
    // When the chart shrinks from five pages to three, page 5 becomes page 3. An error leaves the
    // page alone, so the user is still on it once the sizes work again.
    if (mPageCount != -1 && mPageCount < mCurrentPage) {
        mCurrentPage = mPageCount;
        ShowPageText();
    }
    MvwxControlAccessor previous(this, ID_EC_PREVIOUS);
    MvwxControlAccessor next(this, ID_EC_NEXT);
    MvwxControlAccessor start(this, ID_TOOL_START);
    if (mPageCount >= 2) {
        previous.Enable(mCurrentPage > 1);
        next.Enable(mCurrentPage < mPageCount);
        start.Enable(true);
    } else if (mPageCount == -1) {
        // The error takes the place of the page number, and Start is disabled because there is
        // nothing to export.
        const MvString error = record.GetString("ErrStr", MvString());
        MvwxControlAccessor(this, ID_EC_PAGE).SetText(Text(error));
        previous.Enable(false);
        next.Enable(false);
        start.Enable(false);
    } else {
        previous.Enable(false);
        next.Enable(false);
        start.Enable(true);
    }
    // Before the dialog is visible a preview would be wasted; Show() requests the first one.
    if (IsShown())
        RequestPreview();
    Layout();
}

void MvwxExportChartDlg::TurnPage(int step)
{
    // Repeats the limits that the buttons express, so a step past the first or last page does
    // nothing even if a button is still enabled.
    if (step < 0 ? mCurrentPage <= 1 : mCurrentPage >= mPageCount)
        return;
    mCurrentPage += step;
    // After a step there is a page in the direction just left, so the opposite button is enabled.
    // From page 1 of 2, a step forward enables Previous and, at the end, disables Next.
    MvwxControlAccessor(this, step < 0 ? ID_EC_NEXT : ID_EC_PREVIOUS).Enable(true);
    RequestPreview();
    if (step < 0 ? mCurrentPage == 1 : mCurrentPage == mPageCount)
        MvwxControlAccessor(this, step < 0 ? ID_EC_PREVIOUS : ID_EC_NEXT).Enable(false);
}

// Sends the current settings with the size of the picture wanted and returns without waiting;
// ShowPreview handles the answer. Edits still standing in the fields are included, since the
// record is read from the controls first.
void MvwxExportChartDlg::RequestPreview()
{
    if (!mPreview)
        return;
    MvDataBase settings = GetSettingsRecord();
    const int width = settings.GetInt("ChartWidth", -1);
    const int height = settings.GetInt("ChartHeight", -1);
    if (width <= 0 || height <= 0)
        return; // no finite scale
    // The smaller ratio makes the whole chart fit without distortion: a chart of 200 by 100 in a
    // box of 400 by 400 has the ratios 2 and 4, and so becomes 400 by 200. The unit does not
    // matter, as only the proportion is used.
    const double scale = std::min(double(mPreviewHeight) / height, double(mPreviewWidth) / width);
    const int imageWidth = static_cast<int>(width * scale);
    const int imageHeight = static_cast<int>(height * scale);
    settings.SetString("Dst", mFileName);
    settings.SetInt("PageIndex", mCurrentPage - 1);
    MvDataBase request;
    // Both parts are records written out as text and nested as values, so the picture's "Width"
    // cannot be confused with the chart's own sizes.
    request.SetString("Sizes",
        MvString::Format(
            "Width = %d\nHeight = %d\nChannels = %d\n", imageWidth, imageHeight, MvChartPreview::kChannels));
    request.SetString("Params", settings.ToString());
    if (mBusy) {
        // Centred anew for each request, since the panel is fitted to each picture and its size
        // may have changed.
        const wxSize panel = mPreview->GetClientSize();
        const wxSize busy = mBusy->GetSize();
        mBusy->Move((panel.GetWidth() - busy.GetWidth()) / 2, (panel.GetHeight() - busy.GetHeight()) / 2);
        mBusy->Show();
        mBusy->Play();
    }
    SendToolMessage(MvDkExportChartPreview, request.ToString());
    // After a failed layout the page field holds the error text, which must not be replaced by a
    // page number.
    if (mPageCount > 0)
        ShowPageText();
    Layout();
}

// Shows a picture that has been decoded. If decoding fails, the previous one stays, but the
// animation can still be stopped.
void MvwxExportChartDlg::ShowPreview(const MvAppMessage& message)
{
    MvChartPreviewImage image;
    if (mPreview && mPreview->mStaticBitmap && MvChartPreview::Decode(message.Text, image, true)) {
        // The memory is not cleared first because the copy fills it. A wxImage holds width x
        // height x 3 bytes, so image.rgb must not be longer than that.
        wxImage picture(image.width, image.height, false);
        std::copy(image.rgb.begin(), image.rgb.end(), picture.GetData());
        mPreview->mStaticBitmap->SetSize(image.width, image.height);
        mPreview->mStaticBitmap->SetBitmap(wxBitmap(picture));
        mPreview->Layout();
        mPreview->Fit();
        // Fit() shrinks the panel to the picture; the minimum size keeps room for the full preview
        // box, whatever the chart's proportions.
        mPreview->SetMinSize(wxSize(mPreviewWidth, mPreviewHeight));
    }
    // A parameter of 0 leaves the animation running; any other value ends it.
    if (message.Param != 0 && mBusy) {
        mBusy->Stop();
        mBusy->Hide();
    }
}

// ---- Messages ----

void MvwxExportChartDlg::HandleMessage(const MvAppMessage& message)
{
    // A message that cannot be read is logged and dropped, and the dialog stays open. Whatever was
    // applied before the error remains.
    try {
        switch (message.Id) {
        case MvDkChartSetup: {
            MvDataBase record;
            record.Parse(message.Text);
            mFileName = record.GetString("Filename", MvString());
            const MvString wildcard = record.GetString("Wildcard", MvString());
            mWildcard = Text("ExportChartWildcard");
            // The file types sent along are appended with the separator the wildcard uses inside,
            // so filter indices run on from the dialog's own types to the added ones.
            if (!wildcard.IsEmpty())
                mWildcard = mWildcard.IsEmpty() ? wildcard : mWildcard + "|" + wildcard;
            const int type = message.GetParamInt();
            mChannelCount = MvColors::GetDimension(type);
            // The ink limit makes sense only for ink colours: a type with one or two channels
            // hides the row, and so does RGB despite its three channels.
            const bool inkRow = mChannelCount >= 3 && type != MvColorType::RGB;
            for (int id : {ID_EC_INK_LABEL, ID_EC_INK_LIMIT, ID_EC_INK_LOCK})
                if (wxWindow* window = FindWindow(id))
                    window->Show(inkRow);
            if (auto* spin = dynamic_cast<wxSpinCtrl*>(FindWindow(ID_EC_INK_LIMIT))) {
                // The limit starts at 100 per channel, 400 for four, but not below the field's
                // minimum. The field then shows the state of a closed lock, which the toggle is
                // set to below.
                const int limit = std::max(mChannelCount * 100, spin->GetMin());
                spin->SetRange(spin->GetMin(), limit);
                spin->SetValue(limit);
                spin->Enable(false);
            }
            if (mInkLock)
                mInkLock->SetValue(0);
            Layout();
            break;
        }
        case MvDkExportChartSizes: {
            // The sizes must be in the fields before ApplyPageCount runs: it may request a
            // preview, which reads the chart's width and height back from the controls.
            ApplySizes(message.Text);
            MvDataBase record;
            record.Parse(message.Text);
            ApplyPageCount(record);
            break;
        }
        case MvDkExportChartPresets:
            FillPresets(message);
            break;
        case MvDkExportChartPresetValues:
            if (message.Param == 1) {
                mCleanupFlag = message.Text.ToBool();
            } else if (message.Param == 0) {
                MvDataBase preset;
                preset.Parse(message.Text);
                // The values join what mRecord holds, and the controls are then set from the whole
                // record. After a choice in the list, SelectPreset has already emptied it.
                mRecord.Merge(&preset, false, false);
                ApplyPresetValues(mRecord);
            }
            break;
        case MvDkExportChartPreview:
            ShowPreview(message);
            break;
        default:
            break; // nothing else, not even the base's messages
        }
    } catch (const MvError& error) {
        DebugWrite(0, "MvwxExportChartDlg: a message that does not read\n");
        DebugWriteString(0, error.GetText());
    }
}
