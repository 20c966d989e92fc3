#include "MvwxClasses/MvwxDeviceSelection_wdr.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "MvwxClasses/MvwxBase.h"
#include "MvwxClasses/MvwxBook.h"
#include "MvwxClasses/MvwxControls.h"

// The sizer items keep their flags as designed, alignments that a sizer ignores included;
// the toolkit's consistency checks report those, and the application's assertion
// handling drops the reports.

wxSizer* gi1ProExtendedOptionsSizer = nullptr;
wxSizer* gi1ProMeasureOptionsSizer = nullptr;
wxSizer* gi1ProConditionRowSizer = nullptr;

namespace {

constexpr int kBorder = 5;

wxButton* Button(wxWindow* parent, int id, const char* label)
{
    return new wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
}

}  // namespace

wxSizer* MDi1ProPanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);

    auto* item1 = new wxBoxSizer(wxVERTICAL);
    auto* item2 = new MvwxBook(parent, ID_MD_I1PRO_BOOK, wxDefaultSize, 0);
    auto* page = new wxPanel(item2, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    MDi1ProOptionsFunc(page, false, true);
    item2->AddPage(page, "i1Pro", false, -1);
    item1->Add(item2, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(item1, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* item3 = new wxBoxSizer(wxVERTICAL);
    gi1ProExtendedOptionsSizer = item3;
    auto* item4 = new wxPanel(parent, ID_MD_I1PRO_EXTENDED_PANEL, wxDefaultPosition, wxSize(-1, 160), 0, "panel");
    item3->Add(item4, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(item3, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* item5 = new wxBoxSizer(wxHORIZONTAL);
    item5->Add(Button(parent, ID_MD_I1PRO_REFRESH, "Refresh"), 0, wxALIGN_CENTER | wxALL, kBorder);
    item5->Add(10, 10, 1, wxALIGN_CENTER, kBorder);
    item5->Add(Button(parent, ID_MD_I1PRO_BACK, "Back"), 0, wxALIGN_CENTER | wxALL, kBorder);
    wxButton* next = Button(parent, ID_MD_I1PRO_NEXT, "Next");
    next->SetDefault();
    item5->Add(next, 0, wxALIGN_CENTER | wxALL, kBorder);
    item0->Add(item5, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);

    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

wxSizer* MDi1ProOptionsFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);

    auto* box = new wxStaticBox(parent, -1, "Measure Options", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* item1 = new wxStaticBoxSizer(box, wxVERTICAL);
    gi1ProMeasureOptionsSizer = item1;

    auto* item2 = new wxBoxSizer(wxHORIZONTAL);
    gi1ProConditionRowSizer = item2;
    item2->Add(new wxStaticText(parent, ID_MD_I1PRO_CONDITION_LABEL, "Meas. Condition", wxDefaultPosition,
                   wxDefaultSize, 0, "staticText"),
        1, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, kBorder);
    item2->Add(new wxChoice(parent, ID_MD_I1PRO_CONDITION, wxDefaultPosition, wxSize(150, -1), 0, nullptr, 0,
                   wxDefaultValidator, "choice"),
        1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item1->Add(item2, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* item3 = new wxBoxSizer(wxVERTICAL);
    item3->Add(new wxCheckBox(parent, ID_MD_I1PRO_USE_RULER, "Use Zebra Ruler", wxDefaultPosition, wxDefaultSize, 0,
                   wxDefaultValidator, "check"),
        1, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, kBorder);
    item1->Add(item3, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    item0->Add(item1, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

wxSizer* MDExtendedOptionsFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    auto* item1 = new MvwxGridCheckboxCtrl(parent, ID_MD_EXTENDED_OPTIONS_GRID, wxDefaultPosition, wxSize(100, 100),
        wxWANTS_CHARS, "grid");
    item0->Add(item1, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}
