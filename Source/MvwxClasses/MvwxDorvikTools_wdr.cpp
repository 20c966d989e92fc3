#include "MvwxClasses/MvwxDorvikTools_wdr.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/MvwxBase.h"
#include "MvwxClasses/MvwxColorPatchesExPane.h"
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

// ---- White and black correction -------------------------------------------------------

namespace {

constexpr int kChoiceGap = 20;
constexpr int kBwSliderWidth = 320;
constexpr int kBwEditedValueWidth = 60;
constexpr int kBwValueFieldWidth = 80;
constexpr int kBwChannelNameWidth = 10;
constexpr int kBwOriginalValueWidths[kBwChannels] = {60, 50, 50};
constexpr const char* kBwChannelNames[kBwChannels] = {"L", "C", "h"};

wxStaticText* StaticText(wxWindow* parent, int id, const char* text, int width = -1, long style = 0)
{
    return new wxStaticText(parent, id, text, wxDefaultPosition, wxSize(width, -1), style, "staticText");
}

// A value label: right-aligned, never resized by its text.
wxStaticText* ValueLabel(wxWindow* parent, int id, const char* text, int width)
{
    return StaticText(parent, id, text, width, wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
}

wxChoice* Choice(wxWindow* parent, int id, const wxArrayString& items, int width = -1)
{
    return new wxChoice(
        parent, id, wxDefaultPosition, wxSize(width, -1), items, 0, wxDefaultValidator, "choice");
}

wxArrayString Items(std::initializer_list<const char*> texts)
{
    wxArrayString items;
    for (const char* text : texts)
        items.Add(text);
    return items;
}

} // namespace

wxSizer* BlackWhiteDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_WHITE_INFO, "WhiteCorrectionInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    auto* choices = new wxBoxSizer(wxHORIZONTAL);
    choices->Add(
        StaticText(parent, ID_WHITE_METHOD_LABEL, "Method:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    choices->Add(
        Choice(parent, ID_WHITE_METHOD, Items({"Default"})), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    choices->Add(kChoiceGap, kChoiceGap, 0, wxALL, kBorder);
    choices->Add(StaticText(parent, ID_WHITE_MODEL_LABEL, "Color Model: "), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    choices->Add(
        Choice(parent, ID_WHITE_MODEL, Items({"LCh", "Lab"})), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    top->Add(choices, 0, wxALL, kBorder);
    MvwxPlaceToolChild(top, parent, ID_WHITE_PANEL, "BlackWhiteDlgFunc", 0, wxEXPAND | wxALL, kBorder);
    MvwxPlaceToolChild(top, parent, ID_BLACK_PANEL, "BlackWhiteDlgFunc", 0, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    wxSizer* buttons = MvwxToolButtonRow(parent, nullptr);
    buttons->Prepend(
        new wxButton(parent, ID_WHITE_RESET, "Reset"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    buttons->Prepend(kChoiceGap, kChoiceGap);
    top->Add(buttons, 0, wxEXPAND);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}

wxSizer* BlackWhitePanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBox(
        parent, wxID_ANY, "CorrectionTitle", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxHORIZONTAL);
    MvwxPlaceToolChild(group, parent, ID_BW_ORIGINAL, "BlackWhitePanelFunc", 0, wxALL, kBorder);
    group->Add(new wxStaticLine(parent, ID_BW_DIVIDER, wxDefaultPosition, wxSize(-1, kSeparatorWidth),
                   wxLI_VERTICAL, "staticLine"),
        0, wxEXPAND | wxALL, kBorder);
    MvwxPlaceToolChild(group, parent, ID_BW_EDITED, "BlackWhitePanelFunc", 1, wxALL, kBorder);
    top->Add(group, 0, wxEXPAND);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}

wxSizer* BlackWhiteOriginalPanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(StaticText(parent, ID_BW_ORIGINAL_TITLE, "Measurements"), 0, wxALL, kBorder);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    for (int i = 0; i < kBwChannels; ++i) {
        grid->Add(StaticText(parent, ID_BW_ORIGINAL_NAMES[i], kBwChannelNames[i], kBwChannelNameWidth), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        grid->Add(ValueLabel(parent, ID_BW_ORIGINAL_VALUES[i], "", kBwOriginalValueWidths[i]), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    }
    row->Add(grid, 0, wxALL, kBorder);
    row->Add(new MvwxCmpColorPatchesPane(parent, ID_BW_PATCHES, wxSize(kBwPatchSide, kBwPatchSide), 0), 0,
        wxALL, kBorder);
    top->Add(row, 0, wxALL, kBorder);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}

wxSizer* BlackWhiteEditedPanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(StaticText(parent, ID_BW_EDITED_TITLE, "BlackEdit"), 0, wxALL, kBorder);
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    grid->AddGrowableCol(1);
    for (int i = 0; i < kBwChannels; ++i) {
        grid->Add(StaticText(parent, ID_BW_EDITED_NAMES[i], kBwChannelNames[i], kBwChannelNameWidth), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        grid->Add(new wxSlider(parent, ID_BW_SLIDERS[i], 50, 0, 100, wxDefaultPosition,
                      wxSize(kBwSliderWidth, -1), wxSL_HORIZONTAL, wxDefaultValidator, "slider"),
            0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        grid->Add(ValueLabel(parent, ID_BW_EDITED_VALUES[i], "", kBwEditedValueWidth), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    }
    top->Add(grid, 0, wxEXPAND | wxALL, kBorder);
    auto* valueRow = new wxBoxSizer(wxHORIZONTAL);
    MvwxPlaceToolChild(valueRow, parent, ID_BW_PIPETTE, "BlackWhiteEditedPanelFunc", 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    valueRow->Add(new wxTextCtrl(parent, ID_BW_VALUE, "", wxDefaultPosition, wxSize(kBwValueFieldWidth, -1),
                      0, wxDefaultValidator, "text"),
        1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    top->Add(valueRow, 0, wxEXPAND | wxALL, kBorder);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}

// ---- Optical brightener ---------------------------------------------------------------

wxSizer* BrightenerDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    constexpr int kSliderWidth = 256;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(MvwxToolInfoText(parent, ID_BRIGHTENER_INFO, "BrightenerInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(StaticText(parent, ID_BRIGHTENER_FACTOR_LABEL, "BrightenerFactorCap"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    row->Add(new wxSlider(parent, ID_BRIGHTENER_SLIDER, 50, 0, 100, wxDefaultPosition,
                 wxSize(kSliderWidth, -1), wxSL_HORIZONTAL | wxSL_LABELS, wxDefaultValidator, "slider"),
        0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    top->Add(row, 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_BRIGHTENER_GAUGE)), 0, wxEXPAND);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}

// ---- CIE conversion -------------------------------------------------------------------

wxSizer* CIEConversionDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    constexpr int kChoiceWidth = 100;
    constexpr int kValueWidth = 250;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(StaticText(parent, ID_CIE_INFO, "CIEConversionInfo", kCieInfoWidth, wxST_NO_AUTORESIZE), 0,
        wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(StaticText(parent, ID_CIE_ILLUMINATION_LABEL, "Illumination"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* illuminant = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString entries;
    for (const char* entry : kCieIlluminants)
        entries.Add(entry);
    illuminant->Add(Choice(parent, ID_CIE_ILLUMINANT, entries, kChoiceWidth), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    illuminant->Add(new wxTextCtrl(parent, ID_CIE_VALUE, "", wxDefaultPosition, wxSize(kValueWidth, -1),
                        wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB, wxDefaultValidator, "text"),
        1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(illuminant, 1, wxEXPAND);
    grid->Add(
        StaticText(parent, ID_CIE_OBSERVER_LABEL, "Observer"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* observer = new wxBoxSizer(wxHORIZONTAL);
    wxRadioButton* two = RadioButton(parent, ID_CIE_TWO_DEGREES, "2 Degrees", wxRB_GROUP);
    two->SetValue(true);
    observer->Add(two, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    observer->Add(
        RadioButton(parent, ID_CIE_TEN_DEGREES, "10 Degrees"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(observer, 1, wxEXPAND);
    top->Add(grid, 0, wxEXPAND | wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    wxSizer* buttons = MvwxToolButtonRow(parent, nullptr);
    buttons->Prepend(kChoiceGap, kChoiceGap);
    top->Add(buttons, 0, wxEXPAND);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}

// ---- Proof evaluation -----------------------------------------------------------------

namespace {
constexpr int kProofNotebookWidth = 200;
constexpr int kProofNotebookHeight = 160;
constexpr int kProofProfileWidth = 450;
constexpr int kProofLimitWidth = 40;
constexpr int kProofResultHeaderWidth = 100;
constexpr int kProofRelPanelSide = 10;
constexpr int kProofMethodGap = 10;
constexpr int kProofJobWidth = 400;
constexpr int kProofFieldWidth = 80;
constexpr int kProofNotesSide = 80;
constexpr int kProofButtonGap = 20;
constexpr int kCentred = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;

void AddProofRow(wxFlexGridSizer* grid, wxWindow* parent, const MvProofResultRow& row)
{
    const int id = row.firstId;
    grid->Add(StaticText(parent, id + kProofName, row.key), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    MvwxPlaceToolChild(grid, parent, id + kProofPane, "ProofEvalResultsPageFunc", 0, kCentred | wxALL, kBorder);
    grid->Add(StaticText(parent, id + kProofResult, "-"), 0, kCentred | wxALL, kBorder);
    grid->Add(new wxTextCtrl(parent, id + kProofLimit, "", wxDefaultPosition, wxSize(kProofLimitWidth, -1), 0,
                  wxDefaultValidator, "text"),
        0, kCentred | wxALL, kBorder);
    grid->Add(StaticText(parent, id + kProofDelta, row.deltaKey), 0, kCentred | wxALL, kBorder);
    MvwxPlaceToolChild(grid, parent, id + kProofPanel, "ProofEvalResultsPageFunc", 0, kCentred | wxALL, kBorder);
}
} // namespace

const MvProofResultRow* ProofResultRow(int category)
{
    for (const MvProofResultRow& row : kProofResultRows)
        if (row.category == category || row.sharedCategory == category)
            return &row;
    return nullptr;
}

int ProofQualityPaneId(int category)
{
    const MvProofResultRow* row = ProofResultRow(category);
    return row ? row->firstId + kProofPane : -1;
}

int ProofResultPanelId(int category)
{
    const MvProofResultRow* row = ProofResultRow(category);
    return row ? row->firstId + kProofPanel : -1;
}

wxSizer* ProofEvalDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxNotebook(parent, ID_PROOF_NOTEBOOK, wxDefaultPosition,
                 wxSize(kProofNotebookWidth, kProofNotebookHeight), 0, "notebook"),
        1, wxEXPAND | wxALL, kBorder);
    auto* help = new MvwxBitmapButton(parent, ID_TOOL_HELP, wxSize(kToolHelpSide, kToolHelpSide),
        ProgramPicture(kToolHelpPicture), wxBitmap(), wxBitmap(), wxBitmap());
    top->Add(help, 0, wxALIGN_RIGHT | wxALL, kBorder);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}

wxSizer* ProofEvalResultsPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxVERTICAL);
    top->Add(inner, 1, wxEXPAND | wxALL, kBorder);

    auto* reference = new wxFlexGridSizer(2, 0, 0);
    reference->AddGrowableCol(1);
    const int cell = wxEXPAND | wxALL;
    reference->Add(RadioButton(parent, ID_PROOF_REF_DATA, "ProofRefData", wxRB_GROUP), 0, cell, kBorder);
    reference->Add(Choice(parent, ID_PROOF_REF_DATA_CHOICE, wxArrayString()), 0, cell, kBorder);
    reference->Add(RadioButton(parent, ID_PROOF_REF_PROFILE, "ProofRefProfile"), 0, cell, kBorder);
    reference->Add(new MvwxFilteredComboBox(parent, ID_PROOF_REF_PROFILE_COMBO, wxString(), wxDefaultPosition,
                       wxSize(kProofProfileWidth, -1), 0, nullptr, wxCB_DROPDOWN),
        0, cell, kBorder);
    auto* methodLabel = new wxBoxSizer(wxHORIZONTAL);
    methodLabel->Add(kProofMethodGap, kProofMethodGap, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    methodLabel->Add(StaticText(parent, ID_PROOF_METHOD_LABEL, "ProofMethod"), 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    reference->Add(methodLabel, 0, wxEXPAND);
    auto* method = new wxBoxSizer(wxHORIZONTAL);
    wxArrayString methods;
    for (const char* name : kProofMethods)
        methods.Add(name);
    method->Add(Choice(parent, ID_PROOF_METHOD, methods), 1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    reference->Add(method, 0, wxEXPAND);
    inner->Add(reference, 0, wxEXPAND | wxALL, kBorder);

    auto* table = new wxFlexGridSizer(kProofRowControls, 0, 0);
    for (int column = 0; column < kProofPanel; ++column)
        table->AddGrowableCol(column);
    table->Add(StaticText(parent, ID_PROOF_HEADER_CATEGORY, "ProofCategory"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    table->Add(StaticText(parent, ID_PROOF_HEADER_CATEGORY + 1, ""), 0, kCentred | wxALL, kBorder);
    table->Add(StaticText(parent, ID_PROOF_HEADER_CATEGORY + 2, "ProofDelta"), 0, kCentred | wxALL, kBorder);
    table->Add(StaticText(parent, ID_PROOF_HEADER_CATEGORY + 3, "ProofLimit"), 0, kCentred | wxALL, kBorder);
    table->Add(StaticText(parent, ID_PROOF_HEADER_CATEGORY + 4, ""), 0, kCentred | wxALL, kBorder);
    table->Add(StaticText(parent, ID_PROOF_HEADER_RESULT, "ProofResult", kProofResultHeaderWidth,
                   wxALIGN_CENTER_HORIZONTAL),
        0, kCentred | wxALL, kBorder);
    for (int i = 0; i < kProofRowCount; ++i) {
        AddProofRow(table, parent, kProofResultRows[i]);
        if (i != 1)
            continue;
        table->Add(StaticText(parent, ID_PROOF_REL_LABEL, "ProofCategoryRel"), 0,
            wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        for (int p = 0; p < kProofRelPanels; ++p)
            table->Add(new wxPanel(parent, ID_PROOF_REL_FIRST_PANEL + p, wxDefaultPosition,
                           wxSize(kProofRelPanelSide, kProofRelPanelSide), wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
                0, kCentred | wxALL, kBorder);
    }
    inner->Add(table, 1, wxEXPAND | wxALL, kBorder);

    auto* summary = new wxBoxSizer(wxHORIZONTAL);
    MvwxPlaceToolChild(summary, parent, ID_PROOF_SUMMARY_PANEL, "ProofEvalResultsPageFunc", 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    summary->Add(StaticText(parent, ID_PROOF_SUMMARY_TEXT, ""), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    inner->Add(summary, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}

wxSizer* ProofEvalReportPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    top->Add(column, 1, wxEXPAND | wxALL, kBorder);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    for (const MvProofJobField& field : kProofJobFields) {
        const bool notes = field.fieldId == kProofJobFields[kProofJobFieldCount - 1].fieldId;
        grid->Add(StaticText(parent, field.labelId, field.label), 0,
            wxALIGN_RIGHT | (notes ? wxALIGN_TOP : wxALIGN_CENTER_VERTICAL) | wxALL, kBorder);
        const wxSize size = notes ? wxSize(kProofNotesSide, kProofNotesSide)
                                  : wxSize(&field == &kProofJobFields[0] ? kProofJobWidth : kProofFieldWidth, -1);
        grid->Add(new wxTextCtrl(parent, field.fieldId, "", wxDefaultPosition, size,
                      notes ? wxTE_MULTILINE | wxVSCROLL : 0, wxDefaultValidator, "text"),
            0, wxEXPAND | wxALL, kBorder);
    }
    column->Add(grid, 10, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(kProofButtonGap, kProofButtonGap, 1, wxALIGN_CENTER_VERTICAL);
    for (const auto& [id, key] : {std::pair{ID_PROOF_SAVE_REPORT, "ProofSaveReport"},
             std::pair{ID_PROOF_SAVE_LABEL, "ProofSaveLabel"}})
        buttons->Add(new wxButton(parent, id, key, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button"),
            0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    column->Add(buttons, 0, wxEXPAND);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}

// ---- Report ---------------------------------------------------------------------------

wxSizer* ReportDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    constexpr int kStandardWidth = 450;
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(StaticText(parent, ID_REPORT_INFO, "ReportInfo"), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(CheckBox(parent, ID_REPORT_QUALITY, "ReportCheckQuality"), 0, wxALL, kBorder);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(CheckBox(parent, ID_REPORT_PRINT_STANDARD, "ReportCheckPrintStandard"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    const wxString placeholder = "ComboItem";
    grid->Add(new MvwxFilteredComboBox(parent, ID_REPORT_STANDARD_LIST, wxString(), wxDefaultPosition,
                  wxSize(kStandardWidth, -1), 1, &placeholder, wxCB_DROPDOWN),
        1, wxEXPAND | wxALL, kBorder);
    grid->Add(CheckBox(parent, ID_REPORT_FIND_PROFILE, "ReportFindProfile"), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(StaticText(parent, ID_REPORT_BEST_MATCH, ""), 1, wxEXPAND | wxALL, kBorder);
    top->Add(grid, 0, wxEXPAND | wxALL, kBorder);
    for (const auto& [id, key] : {std::pair{ID_REPORT_TVI, "ReportIncludeTVI"},
             std::pair{ID_REPORT_LIN, "ReportIncludeLin"}, std::pair{ID_REPORT_G7, "ReportIncludeG7"},
             std::pair{ID_REPORT_MATCH_COLORS, "ReportIncludeMatchProcessColors"}})
        top->Add(CheckBox(parent, id, key), 0, wxALL, kBorder);
    MvwxAddToolSeparator(top, parent);
    top->Add(MvwxToolButtonRow(parent, MvwxToolGauge(parent, ID_REPORT_GAUGE)), 0, wxEXPAND);
    return MvwxFinishToolLayout(parent, top, callFit, setSizer);
}
