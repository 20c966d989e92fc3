/*
 * Shows a settings text as an editable page, next to check boxes and fields for known keys, and
 * keeps the two views in step. The three row tables drive both the page builders and the
 * synchronising code, with the control id as the link. The text control holds the state: Refresh
 * parses it into the controls, while OnControlChanged parses it, changes one key and writes it
 * back. mGuard keeps one from running inside the other. The buttons only send messages to the
 * application, and new text arrives as an MvGlobalsText message.
 */
#include "MvwxClasses/Foundation/MvwxGlobalsDlg.h"

#include <cstring>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/font.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvCore/MvError.h"
#include "MvCore/MvLog.h"
#include "MvData/MvDataBase.h"
#include "MvSystem/MvSystem.h"
#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"

// Each row ties a check box to a key whose value is a class name. Unchecking writes deviceClass
// and does not remove the key, so SartoDeviceName switches between MvSartoSimulatorDevice and
// MvSartoDevice. The Devices page builds one box per row, in this order.
const MvwxGlobalsDeviceRow kMvwxGlobalsDevices[kMvwxGlobalsDeviceRows] = {
    {ID_GLOBALS_SARTO_DEVICE, "Simulate Sarto device", "SartoDeviceName", "MvSartoSimulatorDevice",
        "MvSartoDevice"},
    {ID_GLOBALS_DDC_DEVICE, "Simulate DDC/CI device", "DDCDeviceName", "MvDDCSimulatorDevice", "MvDDCDevice"},
    {ID_GLOBALS_NEC_DEVICE, "Simulate NEC Device", "NECDeviceName", "MvNECSimulatorDevice", "MvNECDevice"},
    {ID_GLOBALS_EIZO_DEVICE, "Simulate EIZO Device", "EizoDeviceName", "MvEizoSimulatorDevice",
        "MvEizoDeviceSDK3"},
    {ID_GLOBALS_QEL_DEVICE, "Simulate Qel (Samsung) Device", "QelDeviceName", "MvQelSimulatorDevice",
        "MvPellino"},
    {ID_GLOBALS_APPLE_DEVICE, "Simulate Apple Monitor Device", "AppleDeviceName", "MvAppleSimulatorDevice",
        "MvAppleDevice"},
};

// A flag is written as 1 or 0, and a missing key shows as unchecked. The page builders list flag
// ids by hand, so a new row here also needs its id in one of them to get a check box.
const MvwxGlobalsFlagRow kMvwxGlobalsFlags[kMvwxGlobalsFlagRows] = {
    {ID_GLOBALS_DISABLE_QEL_CALIBRATION, "Devices", "Disable Qel Calibration", "DisableQelCalibration"},
    {ID_GLOBALS_SINGLE_MONITOR_CALIBRATION_WINDOW, "Devices", "SingleMonitorCalibrationWindow",
        "SingleMonitorCalibrationWindow"},
    {ID_GLOBALS_LOAD_MODULES, "General", "Load Modules", "LoadModules"},
    {ID_GLOBALS_OPEN_PDF_TOOL, "General", "Open PDF files with PDF tool (MvTool)", "OpenPDFTool"},
    {ID_GLOBALS_DISABLE_DEBUG_REPORT, "General", "Disable Debug Report (Windows)", "DisableDebugReport"},
    {ID_GLOBALS_FAST_TEST, "Test Tool", "Fast Test", "FastTest"},
    {ID_GLOBALS_PX_TEST_VERSION, "Math", "PxTestVersion (Plexary Test)", "PxTestVersion"},
    {ID_GLOBALS_MONITOR_SIMULATION, "Devices", "Monitor Simulation (MvMonitorMgr)", "MonitorSimulation"},
    {ID_GLOBALS_SPOT_SAVE_INFO, "Spot colors", "Save debug info", "SpotColorOptimizerSaveInfo"},
    {ID_GLOBALS_KEEP_TEMP_FILES, "General", "Keep temporary files", "KeepTempFiles"},
    {ID_GLOBALS_SKIP_REPORT_REGRESSION, "Test Tool", "Skip report regression (Velzo Test)",
        "SkipReportRegression"},
    {ID_GLOBALS_SKIP_PDF_REGRESSION, "Test Tool", "Skip PDF regression (Velzo Test)", "SkipPDFRegression"},
    {ID_GLOBALS_BACKGROUND_HOT_FOLDER_SCANNING, "General", "Scan hotfolders in the background",
        "BackgroundHotFolderScanning"},
};

// Values are handled as text throughout, so a form such as "1.3/2.0" needs no number parsing. The
// hint is a label beside the field on the Spot colors page; it is not put into the field or into
// the settings.
const MvwxGlobalsValueRow kMvwxGlobalsValues[kMvwxGlobalsValueRows] = {
    {ID_GLOBALS_BREAK_CONDITION, "General", "Break condition:", "", "BreakCondition"},
    {ID_GLOBALS_MIX_INK_DEFAULT_REFLECTION, "Math", "gMixInkDefaultReflection:", "",
        "gMixInkDefaultReflection"},
    {ID_GLOBALS_INV_COLOR_FLAGS, "Math", "gInvColorFlags:", "", "gInvColorFlags"},
    {ID_GLOBALS_INV_COLOR_DEFAULT_RHO, "Math", "gInvColorDefaultRho:", "", "gInvColorDefaultRho"},
    {ID_GLOBALS_INV_COLOR_DEFAULT_ERR_LIMIT, "Math", "gInvColorDefaultErrLimit:", "",
        "gInvColorDefaultErrLimit"},
    {ID_GLOBALS_ZCMD, "General", "zcmd", "", "zcmd"},
    {ID_GLOBALS_SPOT_COLOR_DIFFERENCE, "Spot colors", "ColorDifference", "8",
        "SpotColorOptimizerColorDifference"},
    {ID_GLOBALS_SPOT_COLOR_DIFFERENCE_SINGLE_CHANNEL, "Spot colors", "ColorDifference (single channel)", "8",
        "SpotColorOptimizerColorDifferenceSingleChannel"},
    {ID_GLOBALS_SPOT_CLIP_LO, "Spot colors", "ClipLo", "5.0", "SpotColorOptimizerClipLo"},
    {ID_GLOBALS_SPOT_CLIP_HI, "Spot colors", "ClipHi", "95.0", "SpotColorOptimizerClipHi"},
    {ID_GLOBALS_SPOT_BLACK_CHANNEL_CLIP_LO, "Spot colors", "BlackChannelClipLo", "10.0",
        "SpotColorOptimizerBlackChannelClipLo"},
    {ID_GLOBALS_SPOT_SINGLE_CHANNEL_CLIP_LO, "Spot colors", "SingleChannelClipLo", "50.0",
        "SpotColorOptimizerSingleChannelClipLo"},
    {ID_GLOBALS_SPOT_SINGLE_CHANNEL_CLIP_HI, "Spot colors", "SingleChannelClipHi", "95.0",
        "SpotColorOptimizerSingleChannelClipHi"},
    {ID_GLOBALS_SPOT_DELTA_FACTOR, "Spot colors", "DeltaFactor", "0.1", "SpotColorOptimizerDeltaFactor"},
    {ID_GLOBALS_SPOT_DELTA_TOLERANCE, "Spot colors", "DeltaTolerance", "1.3/2.0",
        "SpotColorOptimizerDeltaTolerance"},
};

namespace {

constexpr int kBorder = 5;
constexpr int kFieldWidth = 80;

// This and the two lookups below return null for an id outside their table. OnCommand relies on
// that to tell setting controls from other ids, while the page builders use the result directly
// and so must pass listed ids.
const MvwxGlobalsDeviceRow* FindDevice(int id)
{
    for (const MvwxGlobalsDeviceRow& row : kMvwxGlobalsDevices)
        if (row.id == id)
            return &row;
    return nullptr;
}

const MvwxGlobalsFlagRow* FindFlag(int id)
{
    for (const MvwxGlobalsFlagRow& row : kMvwxGlobalsFlags)
        if (row.id == id)
            return &row;
    return nullptr;
}

const MvwxGlobalsValueRow* FindValue(int id)
{
    for (const MvwxGlobalsValueRow& row : kMvwxGlobalsValues)
        if (row.id == id)
            return &row;
    return nullptr;
}

wxCheckBox* AddCheck(wxWindow* parent, wxSizer* sizer, int id, const char* caption)
{
    auto* check = new wxCheckBox(parent, id, caption, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    sizer->Add(check, 0, wxALIGN_LEFT | wxALL, kBorder);
    return check;
}

void AddFlag(wxWindow* parent, wxSizer* sizer, int id)
{
    AddCheck(parent, sizer, id, FindFlag(id)->caption);
}

// The labels share one id, so a lookup by id cannot single one of them out.
wxStaticText* AddLabel(wxWindow* parent, wxSizer* sizer, const char* text)
{
    auto* label = new wxStaticText(parent, ID_GLOBALS_LABEL, text, wxDefaultPosition, wxDefaultSize, 0, "text");
    sizer->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return label;
}

wxTextCtrl* AddField(wxWindow* parent, wxSizer* sizer, int id, int proportion = 0)
{
    auto* field = new wxTextCtrl(parent, id, "", wxDefaultPosition, wxSize(kFieldWidth, -1), 0, wxDefaultValidator, "edit");
    sizer->Add(field, proportion, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return field;
}

void AddLine(wxWindow* parent, wxSizer* sizer)
{
    auto* line = new wxStaticLine(parent, ID_GLOBALS_LINE, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL, "line");
    sizer->Add(line, 0, wxEXPAND | wxALL, kBorder);
}

// A label and a field (and a hint) per row, in a grid of that many columns.
wxSizer* ValueGrid(wxWindow* parent, int firstId, int lastId, bool hints)
{
    // The column count has to match the number of items added per row, or labels and fields would
    // slide out of line.
    auto* grid = new wxFlexGridSizer(hints ? 3 : 2, 0, 0);
    // Walks the ids, not the table, with both ends included. The ids of a range must therefore be
    // consecutive, and each needs a row in kMvwxGlobalsValues, because row is used without a null
    // test.
    for (int id = firstId; id <= lastId; ++id) {
        const MvwxGlobalsValueRow* row = FindValue(id);
        AddLabel(parent, grid, row->label);
        AddField(parent, grid, id);
        if (hints)
            AddLabel(parent, grid, row->hint);
    }
    return grid;
}

// callFit has an effect only together with setSizer. With setSizer false the sizer comes back
// unattached, and the caller has to place it.
wxSizer* Finish(wxWindow* parent, wxSizer* top, bool callFit, bool setSizer)
{
    if (setSizer) {
        parent->SetSizer(top);
        if (callFit)
            top->SetSizeHints(parent);
    }
    return top;
}

void LogAndBeep(const MvError& error)
{
    LogPrintf(kMvLogError, "Globals dialog: the globals text does not parse: %s", error.GetText().c_str());
    MvSystem::Beep(int(MvBeepKind::Default));
}

} // namespace

wxSizer* GlobalsTextPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxTextCtrl(parent, ID_GLOBALS_TEXT, "", wxDefaultPosition, wxSize(300, -1), wxTE_MULTILINE,
        wxDefaultValidator, "edit");
    wxFont font = text->GetFont();
    font.SetPointSize(12);
    text->SetFont(font);
    top->Add(text, 1, wxEXPAND | wxALL, kBorder);
    return Finish(parent, top, callFit, setSizer);
}

wxSizer* GlobalsGeneralPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* breakRow = new wxBoxSizer(wxHORIZONTAL);
    AddLabel(parent, breakRow, FindValue(ID_GLOBALS_BREAK_CONDITION)->label);
    AddField(parent, breakRow, ID_GLOBALS_BREAK_CONDITION);
    top->Add(breakRow, 0, wxALIGN_LEFT);
    for (int id : {ID_GLOBALS_LOAD_MODULES, ID_GLOBALS_OPEN_PDF_TOOL, ID_GLOBALS_DISABLE_DEBUG_REPORT,
             ID_GLOBALS_KEEP_TEMP_FILES, ID_GLOBALS_BACKGROUND_HOT_FOLDER_SCANNING})
        AddFlag(parent, top, id);
    auto* zcmdRow = new wxBoxSizer(wxHORIZONTAL);
    AddLabel(parent, zcmdRow, FindValue(ID_GLOBALS_ZCMD)->label);
    // Proportion 1 here and wxEXPAND on the row let this field grow with the page, while the break
    // condition field keeps its fixed width.
    AddField(parent, zcmdRow, ID_GLOBALS_ZCMD, 1);
    top->Add(zcmdRow, 0, wxEXPAND);
    return Finish(parent, top, callFit, setSizer);
}

wxSizer* GlobalsDevicesPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    for (const MvwxGlobalsDeviceRow& row : kMvwxGlobalsDevices)
        AddCheck(parent, top, row.id, row.caption);
    AddLine(parent, top);
    AddFlag(parent, top, ID_GLOBALS_MONITOR_SIMULATION);
    AddLine(parent, top);
    AddFlag(parent, top, ID_GLOBALS_DISABLE_QEL_CALIBRATION);
    AddFlag(parent, top, ID_GLOBALS_SINGLE_MONITOR_CALIBRATION_WINDOW);
    return Finish(parent, top, callFit, setSizer);
}

wxSizer* GlobalsMathPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(ValueGrid(parent, ID_GLOBALS_MIX_INK_DEFAULT_REFLECTION, ID_GLOBALS_INV_COLOR_DEFAULT_ERR_LIMIT,
                 false),
        0, wxALIGN_LEFT);
    AddFlag(parent, top, ID_GLOBALS_PX_TEST_VERSION);
    return Finish(parent, top, callFit, setSizer);
}

wxSizer* GlobalsTestToolPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    for (int id : {ID_GLOBALS_FAST_TEST, ID_GLOBALS_SKIP_REPORT_REGRESSION, ID_GLOBALS_SKIP_PDF_REGRESSION})
        AddFlag(parent, top, id);
    return Finish(parent, top, callFit, setSizer);
}

wxSizer* GlobalsSpotColorsPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(ValueGrid(parent, ID_GLOBALS_SPOT_COLOR_DIFFERENCE, ID_GLOBALS_SPOT_DELTA_TOLERANCE, true), 0,
        wxALIGN_LEFT);
    AddFlag(parent, top, ID_GLOBALS_SPOT_SAVE_INFO);
    return Finish(parent, top, callFit, setSizer);
}

wxSizer* GlobalsDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* book = new wxNotebook(parent, ID_GLOBALS_NOTEBOOK, wxDefaultPosition, wxSize(200, 160), 0, "notebook");
    using PageFunc = wxSizer* (*)(wxWindow*, bool, bool);
    const struct {
        const char* caption;
        PageFunc build;
    } pages[] = {
        {"Globals", GlobalsTextPageFunc},
        {"General", GlobalsGeneralPageFunc},
        {"Devices", GlobalsDevicesPageFunc},
        {"Math", GlobalsMathPageFunc},
        {"Test Tool", GlobalsTestToolPageFunc},
        {"Spot colors", GlobalsSpotColorsPageFunc},
    };
    for (const auto& page : pages) {
        auto* panel = new wxPanel(book, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
        // A page attaches its sizer to its own panel but sets no size hints; that happens once,
        // for the whole dialog, in the Finish call at the end. The panel is a child of the
        // notebook, as wxNotebook requires of its pages.
        page.build(panel, false, true);
        book->AddPage(panel, page.caption);
    }
    top->Add(book, 1, wxEXPAND | wxALL, kBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto addButton = [&](int id, const char* caption) {
        auto* button = new wxButton(parent, id, caption, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
        buttons->Add(button, 0, wxALIGN_CENTER | wxALL, kBorder);
    };
    addButton(ID_GLOBALS_REFRESH, "Refresh");
    buttons->Add(20, 20, 0, wxALIGN_CENTER | wxALL, kBorder);
    addButton(ID_GLOBALS_SAVE, "Save");
    addButton(ID_GLOBALS_RESET, "Reset");
    addButton(ID_GLOBALS_RELOAD, "Reload");
    addButton(ID_GLOBALS_APPLY, "Apply");
    top->Add(buttons, 0, wxALIGN_CENTER | wxALL, kBorder);
    return Finish(parent, top, callFit, setSizer);
}

// ---- MvwxGlobalsDlg ----

wxBEGIN_EVENT_TABLE(MvwxGlobalsDlg, MvwxDialog)
    EVT_BUTTON(wxID_ANY, MvwxGlobalsDlg::OnControlEvent)
    EVT_CHECKBOX(wxID_ANY, MvwxGlobalsDlg::OnControlEvent)
    EVT_TEXT(wxID_ANY, MvwxGlobalsDlg::OnControlEvent)
    EVT_NOTEBOOK_PAGE_CHANGED(wxID_ANY, MvwxGlobalsDlg::OnPageChangedEvent)
wxEND_EVENT_TABLE()

MvwxGlobalsDlg::MvwxGlobalsDlg(wxWindow* parent, uint64_t commId) :
    MvwxDialog(commId, parent, wxID_ANY, "Globals", wxDefaultPosition, wxDefaultSize,
        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    GlobalsDlgFunc(this, true, true);
    // The lookup works only after GlobalsDlgFunc has created the controls. FindWindow also
    // searches nested children, so it reaches the text control inside its notebook panel. Should
    // it find none, mText is null, and Refresh and OnControlChanged return at once.
    mText = dynamic_cast<wxTextCtrl*>(FindWindow(ID_GLOBALS_TEXT));
    if (mText)
        MvwxSetFixedFont(mText, 0);
    SetUniqueName("GlobalsDlg");
    RestoreGeometry();
}

void MvwxGlobalsDlg::HandleMessage(const MvAppMessage& message)
{
    if (message.Id == MvGlobalsText && mText) {
        // The text has to be set before Refresh, which reads the settings back from mText. Refresh
        // is this class's own method without arguments: it fills the controls and hides the
        // wxWindow method of that name, which repaints.
        mText->SetValue(MvwxToWxString(message.Text));
        Refresh();
        return;
    }
    MvwxDialog::HandleMessage(message);
}

void MvwxGlobalsDlg::OnCommand(wxCommandEvent& event)
{
    // Controls set from a library message raise their events again.
    if (GetBroadcastDepth() > 0)
        return;
    const int id = event.GetId();
    int32_t message = 0;
    switch (id) {
    // Typing on the text page is not parsed key by key, since a half-typed entry need not parse;
    // the controls catch up at the next page change. This case also swallows the event raised when
    // OnControlChanged rewrites the text.
    case ID_GLOBALS_TEXT: return;
    case ID_GLOBALS_APPLY: message = MvGlobalsApply; break;
    // The Refresh button asks the application and does not call this class's Refresh.
    case ID_GLOBALS_REFRESH: message = MvGlobalsRefresh; break;
    case ID_GLOBALS_RELOAD: message = MvGlobalsReload; break;
    case ID_GLOBALS_RESET: message = MvGlobalsReset; break;
    case ID_GLOBALS_SAVE: message = MvGlobalsSave; break;
    default:
        if (!FindDevice(id) && !FindFlag(id) && !FindValue(id)) {
            MvwxDialog::OnCommand(event); // menu commands of the window base
            return;
        }
        // When the text does not parse, it stays as it is and the control keeps the state the user
        // gave it. The error is logged with a beep and does not travel on into the wx event loop.
        try {
            OnControlChanged(id);
        } catch (const MvError& error) {
            LogAndBeep(error);
        }
        return;
    }
    // Apply and Save carry the edited text. Refresh, Reload and Reset send an empty string, so
    // pending edits are not passed along with them.
    const bool withText = message == MvGlobalsApply || message == MvGlobalsSave;
    const MvString text = withText && mText ? MvwxToMvString(mText->GetValue()) : MvString();
    SendToApp(MvAppMessage(message, CommId, 0, text, 0));
}

void MvwxGlobalsDlg::OnPageChanged(wxBookCtrlEvent& event)
{
    if (event.GetId() == ID_GLOBALS_NOTEBOOK) {
        try {
            // Brings edits made on the text page into the controls of the page being opened. If
            // the text does not parse, the controls keep their former values.
            Refresh();
        } catch (const MvError& error) {
            LogAndBeep(error);
        }
    }
    // Skip lets wx go on processing the page change after this handler.
    event.Skip();
}

void MvwxGlobalsDlg::Refresh()
{
    if (!mText)
        return;
    MvDataBase globals;
    // Parse runs before mGuard is set, so an error thrown by it leaves the guard clear and the
    // controls untouched.
    globals.Parse(MvwxToMvString(mText->GetValue()));
    if (mGuard)
        return;
    // Setting a control can raise a change event that leads to OnControlChanged. The guard makes
    // that call return, otherwise the text could be rewritten while the controls are still being
    // filled from it.
    mGuard = true;
    // Only an exact match with simulatorClass ticks the box. A missing key, or EizoDeviceName set
    // to MvEizoDeviceSDK3, leaves it clear.
    for (const MvwxGlobalsDeviceRow& row : kMvwxGlobalsDevices)
        MvwxControlAccessor(this, row.id).SetBool(globals.GetString(row.key, MvString()) == row.simulatorClass);
    for (const MvwxGlobalsFlagRow& row : kMvwxGlobalsFlags)
        MvwxControlAccessor(this, row.id).SetBool(globals.GetBool(row.key, false));
    // A missing key gives an empty field, the counterpart of OnControlChanged, where a blank field
    // removes the key.
    for (const MvwxGlobalsValueRow& row : kMvwxGlobalsValues)
        MvwxControlAccessor(this, row.id).SetText(globals.GetString(row.key, MvString()));
    mGuard = false;
}

void MvwxGlobalsDlg::OnControlChanged(int id)
{
    if (!mText)
        return;
    // Starts from the current text and not from the controls, so entries typed on the text page
    // that have not reached the controls yet are kept. Only the key belonging to id is changed.
    MvDataBase globals;
    globals.Parse(MvwxToMvString(mText->GetValue()));
    if (mGuard)
        return;
    mGuard = true;
    MvwxControlAccessor control(this, id);
    const int checked = control.GetInt();
    const MvString text = control.GetValue();
    if (const MvwxGlobalsDeviceRow* row = FindDevice(id))
        globals.SetString(row->key, checked > 0 ? row->simulatorClass : row->deviceClass);
    if (const MvwxGlobalsFlagRow* row = FindFlag(id))
        globals.SetInt(row->key, checked > 0 ? 1 : 0);
    if (const MvwxGlobalsValueRow* row = FindValue(id)) {
        // A field that is empty or holds just spaces and tabs removes its key, so no blank entry
        // is left behind. The trimmed form serves only for this test: " 8" is stored with its
        // space.
        if (text.Trim(" \t").IsEmpty())
            globals.Remove(row->key);
        else
            globals.SetString(row->key, text);
    }
    // The whole text is replaced by what ToString produces, so its layout follows MvDataBase and
    // not what the user typed.
    mText->SetValue(MvwxToWxString(globals.ToString()));
    mGuard = false;
}
