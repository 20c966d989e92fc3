#include "MvwxClasses/MvwxDorvik_wdr.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvwxClasses/MvwxControls.h"
#include "MvwxClasses/MvwxTVIGraphPane.h"

wxSizer* gTviCmpIccSizer = nullptr;

namespace {
constexpr int kBorder = 5;
constexpr int kChannelsPerGroup = 15;
constexpr int kFirstRow = 8;

// Two rows of channel check boxes (8 and 7), captions "1" to "15", all checked.
wxSizer* ChannelGroup(wxWindow* parent, const char* caption, int firstId)
{
    auto* box = new wxStaticBox(parent, -1, caption, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* group = new wxStaticBoxSizer(box, wxVERTICAL);
    wxBoxSizer* row = nullptr;
    for (int i = 0; i < kChannelsPerGroup; ++i) {
        if (i == 0 || i == kFirstRow) {
            row = new wxBoxSizer(wxHORIZONTAL);
            group->Add(row, 0, wxALIGN_CENTER | wxALL, kBorder);
        }
        auto* check = new wxCheckBox(parent, firstId + i, wxString::Format("%d", i + 1), wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, "check");
        check->SetValue(true);
        row->Add(check, 0, wxALIGN_CENTER | wxALL, kBorder);
    }
    return group;
}
}  // namespace

wxSizer* TviPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(ChannelGroup(parent, "TVIDataTitle", ID_TVI_CHECK_FIRST), 0, wxEXPAND);
    wxSizer* compare = ChannelGroup(parent, "TVICmpICCTitle", ID_TVI_CHECK_FIRST + kChannelsPerGroup);
    top->Add(compare, 0, wxEXPAND);
    gTviCmpIccSizer = compare;

    auto* box = new wxStaticBox(parent, -1, "", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* third = new wxStaticBoxSizer(box, wxVERTICAL);
    auto* options = new wxBoxSizer(wxHORIZONTAL);
    auto* keep = new wxCheckBox(parent, ID_TVI_KEEP_SCALING, "Keep scaling of Y-axis", wxDefaultPosition,
                                wxDefaultSize, 0, wxDefaultValidator, "check");
    keep->SetValue(true);
    options->Add(keep, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    options->Add(20, 15, 1, wxALIGN_CENTER | wxALL, kBorder);
    const wxString methods[] = {"Murray Davies", "ISO20654 (SCTV)", "G7"};
    auto* method = new wxRadioBox(parent, ID_TVI_METHOD, "", wxDefaultPosition, wxDefaultSize, 3, methods, 1,
                                  wxRA_SPECIFY_ROWS, wxDefaultValidator, "radioBox");
    method->SetSelection(0);
    options->Add(method, 0, wxALIGN_CENTER | wxALL, kBorder);
    third->Add(options, 0, wxEXPAND);
    auto* graph = new MvwxTVIGraphPane(parent, ID_TVI_GRAPH, wxSize(300, 300), 0);
    third->Add(graph, 1, wxEXPAND | wxALL, kBorder);
    top->Add(third, 1, wxEXPAND | wxALL, kBorder);

    if (setSizer) {
        parent->SetSizer(top);
        if (callFit)
            top->SetSizeHints(parent);
    }
    return top;
}

// ---- Diagnostic dialog ----------------------------------------------------------------

wxSizer* DiagnosticDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* query = new wxBoxSizer(wxHORIZONTAL);
    const wxString initial[] = {"ComboItem"};
    auto* reports = new MvwxFilteredComboBox(parent, ID_DIAG_REPORTS, initial[0], wxDefaultPosition,
                                             wxSize(100, -1), 1, initial, wxCB_DROPDOWN, wxDefaultValidator,
                                             "comboBox");
    query->Add(reports, 1, wxALIGN_CENTER | wxALL, kBorder);
    auto* parameter = new wxTextCtrl(parent, ID_DIAG_PARAMETER, "", wxDefaultPosition, wxSize(80, -1), 0,
                                     wxDefaultValidator, "text");
    query->Add(parameter, 1, wxALIGN_CENTER | wxALL, kBorder);
    auto* update = new wxButton(parent, ID_DIAG_UPDATE, "Update", wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "button");
    query->Add(update, 0, wxALIGN_CENTER | wxALL, kBorder);
    auto* automatic = new wxCheckBox(parent, ID_DIAG_AUTO, "Auto", wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "check");
    query->Add(automatic, 0, wxALIGN_CENTER | wxALL, kBorder);
    auto* line = new wxStaticLine(parent, ID_DIAG_LINE, wxDefaultPosition, wxSize(-1, 20), wxLI_VERTICAL,
                                  "staticLine");
    query->Add(line, 0, wxEXPAND | wxALL, kBorder);
    auto* reset = new wxButton(parent, ID_DIAG_RESET, "Reset", wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "button");
    query->Add(reset, 0, wxALIGN_CENTER | wxALL, kBorder);
    top->Add(query, 0, wxEXPAND | wxALL, kBorder);

    auto* filterRow = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(parent, ID_DIAG_FILTER_LABEL, "Filter:", wxDefaultPosition, wxDefaultSize, 0,
                                   "staticText");
    filterRow->Add(label, 0, wxALIGN_CENTER | wxALL, kBorder);
    auto* filter = new wxTextCtrl(parent, ID_DIAG_FILTER, "", wxDefaultPosition, wxSize(80, -1), 0,
                                  wxDefaultValidator, "text");
    filterRow->Add(filter, 1, wxALIGN_CENTER | wxALL, kBorder);
    top->Add(filterRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);

    auto* output = new wxTextCtrl(parent, ID_DIAG_OUTPUT, "", wxDefaultPosition, wxSize(80, 40), wxTE_MULTILINE,
                                  wxDefaultValidator, "text");
    top->Add(output, 1, wxEXPAND | wxALL, kBorder);

    if (setSizer) {
        parent->SetSizer(top);
        if (callFit)
            top->SetSizeHints(parent);
    }
    return top;
}
