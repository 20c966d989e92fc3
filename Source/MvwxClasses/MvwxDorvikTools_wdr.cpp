#include "MvwxClasses/MvwxDorvikTools_wdr.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/MvwxBase.h"
#include "MvwxClasses/MvwxControls.h"

namespace {
constexpr int kBorder = 5;
constexpr int kGaugeWidth = 100;
constexpr int kSeparatorWidth = 20;

// A picture of the program's folder, whatever the current folder is; empty when it is
// missing or does not load, so the button shows nothing.
wxBitmap ProgramPicture(const char* name)
{
    const wxString path = MvwxToWxString(MvFileSpec(name, MvFolder::Program).GetPath());
    if (!wxFileExists(path))
        return wxBitmap();
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(path, wxBITMAP_TYPE_PNG))
        return wxBitmap();
    return wxBitmap(image);
}

wxCheckBox* CheckBox(wxWindow* parent, int id, const char* key)
{
    return new wxCheckBox(parent, id, key, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
}

wxRadioButton* RadioButton(wxWindow* parent, int id, const char* key, long style = 0)
{
    return new wxRadioButton(
        parent, id, key, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, "radioButton");
}

} // namespace

// ---- Shared pieces ------------------------------------------------------------------

wxStaticText* MvwxToolInfoText(wxWindow* parent, int id, const char* key)
{
    return new wxStaticText(
        parent, id, key, wxDefaultPosition, wxSize(kToolInfoWidth, -1), wxST_NO_AUTORESIZE, "staticText");
}

void MvwxAddToolSeparator(wxSizer* sizer, wxWindow* parent)
{
    auto* line = new wxStaticLine(parent, ID_TOOL_SEPARATOR, wxDefaultPosition, wxSize(kSeparatorWidth, -1),
        wxLI_HORIZONTAL, "staticLine");
    sizer->Add(line, 0, wxEXPAND | wxALL, kBorder);
}

wxGauge* MvwxToolGauge(wxWindow* parent, int id)
{
    return new wxGauge(parent, id, kToolGaugeRange, wxDefaultPosition, wxSize(kGaugeWidth, -1),
        wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "gauge");
}

wxSizer* MvwxToolButtonRow(wxWindow* parent, wxWindow* leading)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (leading)
        row->Add(leading, 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    else
        row->AddStretchSpacer(1);
    auto* buttons = new wxStdDialogButtonSizer();
    auto* start = new wxButton(parent, ID_TOOL_START);
    auto* cancel = new wxButton(parent, ID_TOOL_CANCEL);
    start->SetDefault();
    buttons->AddButton(start);
    buttons->AddButton(cancel);
    buttons->Realize();
    row->Add(buttons, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* help = new MvwxBitmapButton(parent, ID_TOOL_HELP, wxSize(kToolHelpSide, kToolHelpSide),
        ProgramPicture(kToolHelpPicture), wxBitmap(), wxBitmap(), wxBitmap());
    row->Add(help, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return row;
}

bool MvwxPlaceToolChild(
    wxSizer* sizer, wxWindow* parent, int id, const char* function, int proportion, int flags, int border)
{
    wxWindow* child = parent->FindWindow(id);
    if (!child) {
        wxFAIL_MSG(wxString::Format("%s: the layout's window %d is missing", function, id));
        return false;
    }
    sizer->Add(child, proportion, flags, border);
    return true;
}

wxSizer* MvwxFinishToolLayout(wxWindow* parent, wxSizer* top, bool callFit, bool setSizer)
{
    if (setSizer) {
        parent->SetSizer(top);
        if (callFit)
            top->SetSizeHints(parent);
    }
    return top;
}

// ---- Automatic processing -------------------------------------------------------------

wxSizer* AutoDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_AUTO_INFO, "AutoInfo"), 0, wxALL, kBorder);
    auto* status = new wxStaticText(
        parent, ID_AUTO_STATUS, "", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE, "staticText");
    top->Add(status, 0, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_AUTO_GAUGE)), 0, wxEXPAND);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}

// ---- Averaging ----------------------------------------------------------------------

wxSizer* AverageDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_AVERAGE_INFO, "AveragingInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    MvwxPlaceToolChild(top, parent, ID_AVERAGE_METHODS, "AverageDlgFunc", 0, wxEXPAND | wxALL, kBorder);
    wxCheckBox* redundancies = CheckBox(parent, ID_AVERAGE_REDUNDANCIES, "AveragingRedundanciesCap");
    redundancies->SetValue(true);
    top->Add(redundancies, 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, nullptr), 0, wxEXPAND);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}

wxSizer* AverageMethodPanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBox(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    group->Add(new wxStaticText(parent, ID_AVERAGE_METHOD_INFO, "AveragingMethodInfo", wxDefaultPosition,
                   wxDefaultSize, 0, "staticText"),
        0, wxALL, kBorder);
    wxRadioButton* automatic = RadioButton(parent, ID_AVERAGE_AUTOMATIC, "AveragingAutoCap", wxRB_GROUP);
    automatic->SetValue(true);
    group->Add(automatic, 0, wxALL, kBorder);
    group->Add(RadioButton(parent, ID_AVERAGE_ARITHMETIC, "AveragingArithmeticCap"), 0, wxALL, kBorder);
    group->Add(RadioButton(parent, ID_AVERAGE_MEDIAN, "AveragingMedianCap"), 0, wxALL, kBorder);
    group->Add(RadioButton(parent, ID_AVERAGE_WEIGHTED, "AveragingWeightedCap"), 0, wxALL, kBorder);
    top->Add(group, 1, wxEXPAND);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}

// ---- Black correction ---------------------------------------------------------------

wxSizer* MergeDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_MERGE_INFO, "BlackCorrectionInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    // Plain English captions: the localisation takes them as their own keys.
    top->Add(CheckBox(parent, ID_MERGE_GRAY, "Correct Gray (according to 100% black)"), 0, wxALL, kBorder);
    top->Add(CheckBox(parent, ID_MERGE_NEUTRAL, "Neutral Black (Black is colorimetrically neutral)"), 0,
        wxALL, kBorder);
    top->Add(
        CheckBox(parent, ID_MERGE_PERFECT, "Perfect Black (no reflection, 100% opaque)"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_MERGE_GAUGE)), 0, wxEXPAND);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}
