#include "MvwxClasses/MvwxDeviceSelection_wdr.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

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

// ---- i1iO wizard --------------------------------------------------------------------------

wxSizer* gi1iOScanOptionsSizer = nullptr;
wxSizer* gi1iOColumnsRowSizer = nullptr;
wxSizer* gi1iOPatchWidthRowSizer = nullptr;
wxSizer* gi1iOMeasureOptionsSizer = nullptr;
wxSizer* gi1iOConditionRowSizer = nullptr;
wxSizer* gi1iOChartCornersSizer = nullptr;
wxSizer* gi1iOCorner4RowSizer = nullptr;

namespace {

wxStaticText* Label(wxWindow* parent, int id, const char* text, const wxSize& size = wxDefaultSize, long style = 0)
{
    return new wxStaticText(parent, id, text, wxDefaultPosition, size, style, "staticText");
}

wxSpinCtrl* Spin(wxWindow* parent, int id, const wxSize& size)
{
    return new wxSpinCtrl(parent, id, "1", wxDefaultPosition, size, 0, 1, 100, 1, "wxSpinCtrl");
}

wxTextCtrl* Text(wxWindow* parent, int id, const wxSize& size, long style = 0)
{
    return new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, size, style, wxDefaultValidator, "text");
}

wxStaticBoxSizer* Group(wxWindow* parent, const char* caption, int orientation)
{
    auto* box = new wxStaticBox(parent, -1, caption, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    return new wxStaticBoxSizer(box, orientation);
}

wxPanel* Page(wxWindow* book)
{
    return new wxPanel(book, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
}

// A caption and a control in one row, as every option row of the i1iO page has them.
wxBoxSizer* OptionRow(wxWindow* parent, int labelId, const char* label, wxWindow* control, int controlFlags)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(Label(parent, labelId, label), 1, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, kBorder);
    row->Add(control, 1, controlFlags, kBorder);
    return row;
}

}  // namespace

wxSizer* MDi1iODlgFunc(wxWindow* parent)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);

    auto* item1 = new wxBoxSizer(wxVERTICAL);
    auto* book = new MvwxBook(parent, ID_MD_I1IO_BOOK, wxDefaultSize, 0);
    wxPanel* options = Page(book);
    MDi1iOOptionsPageFunc(options, false, true);
    book->AddPage(options, "i1iO", false, -1);
    wxPanel* corners = Page(book);
    MDi1iOCornersPageFunc(corners, false, true);
    book->AddPage(corners, "Corners", false, -1);
    item1->Add(book, 1, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(item1, 1, wxGROW | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* item2 = new wxBoxSizer(wxVERTICAL);
    item2->Add(Text(parent, ID_MD_I1IO_STATUS, wxSize(250, 60), wxTE_MULTILINE | wxTE_READONLY), 0,
        wxGROW | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kBorder);
    item0->Add(item2, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    auto* item3 = new wxBoxSizer(wxHORIZONTAL);
    item3->Add(Button(parent, ID_MD_I1IO_REFRESH, "Refresh"), 0, wxALIGN_CENTER | wxALL, kBorder);
    item3->Add(10, 10, 1, wxALIGN_CENTER, kBorder);
    item3->Add(Button(parent, ID_MD_I1IO_BACK, "Back"), 0, wxALIGN_CENTER | wxALL, kBorder);
    wxButton* next = Button(parent, ID_MD_I1IO_NEXT, "Next");
    next->SetDefault();
    item3->Add(next, 0, wxALIGN_CENTER | wxALL, kBorder);
    item0->Add(item3, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    return item0;
}

wxSizer* MDi1iOOptionsPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    auto* item1 = new wxBoxSizer(wxVERTICAL);

    wxStaticBoxSizer* scan = Group(parent, "Scan Options", wxVERTICAL);
    gi1iOScanOptionsSizer = scan;
    const int rowFlags = wxGROW | wxALIGN_CENTER_VERTICAL;
    gi1iOColumnsRowSizer = OptionRow(parent, ID_MD_I1IO_COLUMNS_LABEL, "Columns:",
        Spin(parent, ID_MD_I1IO_COLUMNS, wxSize(150, -1)), wxALIGN_CENTER | wxALL);
    scan->Add(gi1iOColumnsRowSizer, 0, rowFlags, kBorder);
    scan->Add(OptionRow(parent, ID_MD_I1IO_ROWS_LABEL, "Rows:", Spin(parent, ID_MD_I1IO_ROWS, wxSize(150, -1)),
                  wxALIGN_CENTER | wxALL),
        0, rowFlags, kBorder);
    scan->Add(OptionRow(parent, ID_MD_I1IO_GAP_LABEL, "Gap size (mm):", Text(parent, ID_MD_I1IO_GAP, wxSize(150, -1)),
                  wxALIGN_CENTER | wxALL),
        0, rowFlags, kBorder);
    gi1iOPatchWidthRowSizer = OptionRow(parent, ID_MD_I1IO_PATCH_WIDTH_LABEL, "Patch width (mm):",
        Text(parent, ID_MD_I1IO_PATCH_WIDTH, wxSize(150, -1)), wxALIGN_CENTER | wxALL);
    scan->Add(gi1iOPatchWidthRowSizer, 0, rowFlags, kBorder);
    scan->Add(OptionRow(parent, ID_MD_I1IO_PAGES_LABEL, "Number of Pages:", Label(parent, ID_MD_I1IO_PAGES, "0"),
                  wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL),
        0, rowFlags, kBorder);
    item1->Add(scan, 0, wxGROW | wxALL, kBorder);

    wxStaticBoxSizer* measure = Group(parent, "Measure Options", wxVERTICAL);
    gi1iOMeasureOptionsSizer = measure;
    const wxString conditions[] = {"M0"};
    auto* choice = new wxChoice(parent, ID_MD_I1IO_CONDITION, wxDefaultPosition, wxSize(150, -1), 1, conditions, 0,
        wxDefaultValidator, "choice");
    gi1iOConditionRowSizer =
        OptionRow(parent, ID_MD_I1IO_CONDITION_LABEL, "Meas. Condition", choice, wxALIGN_CENTER_VERTICAL | wxALL);
    measure->Add(gi1iOConditionRowSizer, 0, rowFlags, kBorder);
    auto* check = new wxBoxSizer(wxVERTICAL);
    check->Add(new wxCheckBox(parent, ID_MD_I1IO_PATCH_BY_PATCH, "More accurate (Patch by Patch)", wxDefaultPosition,
                   wxDefaultSize, 0, wxDefaultValidator, "check"),
        1, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, kBorder);
    measure->Add(check, 0, rowFlags, kBorder);
    item1->Add(measure, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    item0->Add(item1, 0, wxGROW, kBorder);
    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

wxSizer* MDi1iOCornersPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxHORIZONTAL);
    wxStaticBoxSizer* group = Group(parent, "Chart Corners", wxHORIZONTAL);
    gi1iOChartCornersSizer = group;
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(0, 0);
    grid->AddGrowableCol(1, 0);

    auto* cell1 = new wxBoxSizer(wxVERTICAL);
    cell1->Add(new wxCheckBox(parent, ID_MD_I1IO_FOUR_CORNERS, "Use four corners", wxDefaultPosition, wxDefaultSize,
                   0, wxDefaultValidator, "check"),
        0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Every corner starts not taught: the red prohibition sign.
    const wxBitmap notTaught = MDStatusBitmapsFunc(ID_MD_STATUS_ERROR);
    for (int corner = 1; corner <= 4; ++corner) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        const wxString caption = wxString::Format("Corner %d", corner);
        row->Add(new wxStaticText(parent, MDi1iOCornerLabelId(corner), caption, wxDefaultPosition, wxDefaultSize, 0,
                     "staticText"),
            0, wxALIGN_CENTER | wxALL, kBorder);
        row->Add(Text(parent, MDi1iOCornerTextId(corner), corner == 1 ? wxSize(130, -1) : wxDefaultSize, wxTE_READONLY),
            1, wxALIGN_CENTER | wxALL, kBorder);
        row->Add(new wxStaticBitmap(parent, MDi1iOCornerIconId(corner), notTaught, wxDefaultPosition, wxDefaultSize, 0,
                     "staticBitmap"),
            0, wxALIGN_CENTER | wxALL, kBorder);
        if (corner == 4)
            gi1iOCorner4RowSizer = row;
        cell1->Add(row, 0, wxGROW | wxALIGN_CENTER_VERTICAL, kBorder);
    }
    grid->Add(cell1, 1, wxGROW, kBorder);

    auto* cell2 = new wxBoxSizer(wxVERTICAL);
    cell2->Add(new wxStaticBitmap(parent, ID_MD_I1IO_PICTURE, MDi1iOBitmapsFunc(0), wxDefaultPosition, wxDefaultSize,
                   0, "staticBitmap"),
        0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    grid->Add(cell2, 0, wxALIGN_CENTER, kBorder);

    auto* cell3 = new wxBoxSizer(wxHORIZONTAL);
    cell3->Add(Button(parent, ID_MD_I1IO_RESET_CORNERS, "Delete Corner Points"), 0,
        wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM | wxALL, kBorder);
    grid->Add(cell3, 1, wxALIGN_CENTER, kBorder);

    auto* cell4 = new wxBoxSizer(wxHORIZONTAL);
    cell4->Add(new wxButton(parent, ID_MD_I1IO_PAGE_BACK, "<", wxDefaultPosition, wxSize(30, -1), 0,
                   wxDefaultValidator, "button"),
        0, wxALIGN_CENTER | wxLEFT, kBorder);
    cell4->Add(Label(parent, ID_MD_I1IO_PAGE_INFO, "", wxSize(80, -1), wxALIGN_CENTRE_HORIZONTAL), 1,
        wxALIGN_CENTER | wxALL, kBorder);
    cell4->Add(new wxButton(parent, ID_MD_I1IO_PAGE_FORWARD, ">", wxDefaultPosition, wxSize(30, -1), 0,
                   wxDefaultValidator, "button"),
        0, wxALIGN_CENTER | wxRIGHT, kBorder);
    grid->Add(cell4, 0, wxGROW, kBorder);

    group->Add(grid, 1, wxGROW | wxALIGN_CENTER_HORIZONTAL, kBorder);
    item0->Add(group, 1, wxGROW | wxALL, kBorder);
    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

// ---- i1iSis 2 wizard ----------------------------------------------------------------------

wxSizer* gi1iSis2DataOptionsSizer = nullptr;
wxSizer* gi1iSis2ChartOptionsSizer = nullptr;
wxSizer* gi1iSis2ColumnsRowSizer = nullptr;
wxSizer* gi1iSis2ChartWidthRowSizer = nullptr;
wxSizer* gi1iSis2BarcodeOptionsSizer = nullptr;
wxSizer* gi1iSis2StatusInfoSizer = nullptr;

wxSizer* MDi1iSis2PanelFunc(wxWindow* parent)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);

    auto* item1 = new wxBoxSizer(wxVERTICAL);
    auto* book = new MvwxBook(parent, ID_MD_I1ISIS2_BOOK, wxDefaultSize, 0);
    wxPanel* options = Page(book);
    MDi1iSis2OptionsFunc(options, false, true);
    book->AddPage(options, "i1iSis2Options", false, -1);
    wxPanel* extended = Page(book);
    MDExtendedOptionsFunc(extended, false, true);
    book->AddPage(extended, "Device Options", false, -1);
    item1->Add(book, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(item1, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* item2 = new wxBoxSizer(wxHORIZONTAL);
    item2->Add(Button(parent, ID_MD_I1ISIS2_REFRESH, "Refresh"), 0, wxALIGN_CENTER | wxALL, kBorder);
    item2->Add(10, 10, 1, wxALIGN_CENTER, kBorder);
    item2->Add(Button(parent, ID_MD_I1ISIS2_BACK, "Back"), 0, wxALIGN_CENTER | wxALL, kBorder);
    wxButton* next = Button(parent, ID_MD_I1ISIS2_NEXT, "Next");
    next->SetDefault();
    item2->Add(next, 0, wxALIGN_CENTER | wxALL, kBorder);
    item0->Add(item2, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    return item0;
}

wxSizer* MDi1iSis2OptionsFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    const int rowFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL;
    const int labelFlags = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL;

    wxStaticBoxSizer* data = Group(parent, "Data Options", wxVERTICAL);
    gi1iSis2DataOptionsSizer = data;
    auto* conditionRow = new wxBoxSizer(wxHORIZONTAL);
    conditionRow->Add(Label(parent, ID_MD_I1ISIS2_CONDITION_LABEL, "Meas. Condition"), 3, labelFlags, kBorder);
    conditionRow->Add(new wxChoice(parent, ID_MD_I1ISIS2_CONDITION, wxDefaultPosition, wxSize(100, -1), 0, nullptr,
                          0, wxDefaultValidator, "choice"),
        2, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    data->Add(conditionRow, 0, rowFlags, kBorder);
    item0->Add(data, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    wxStaticBoxSizer* chart = Group(parent, "Chart Options", wxVERTICAL);
    gi1iSis2ChartOptionsSizer = chart;
    auto* pageRow = new wxBoxSizer(wxHORIZONTAL);
    pageRow->Add(Label(parent, ID_MD_I1ISIS2_PAGE_LABEL, "Page:"), 3, labelFlags, kBorder);
    auto* pageGrid = new wxFlexGridSizer(3, 0, 0);
    pageGrid->Add(Spin(parent, ID_MD_I1ISIS2_PAGE, wxSize(60, -1)), 0, wxALIGN_CENTER | wxALL, kBorder);
    pageGrid->Add(Label(parent, ID_MD_SLASH, "/", wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL), 0, wxALIGN_CENTER, kBorder);
    pageGrid->Add(Label(parent, ID_MD_I1ISIS2_PAGE_COUNT, "0", wxSize(20, -1)), 1, labelFlags, kBorder);
    pageRow->Add(pageGrid, 2, wxALIGN_CENTER, kBorder);
    chart->Add(pageRow, 0, rowFlags, kBorder);

    // Rows and columns: the spin control with a spacer behind it.
    auto spinRow = [&](int labelId, const char* label, int spinId) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(Label(parent, labelId, label), 3, labelFlags, kBorder);
        auto* inner = new wxBoxSizer(wxHORIZONTAL);
        inner->Add(Spin(parent, spinId, wxSize(60, -1)), 0, wxALIGN_CENTER | wxALL, kBorder);
        inner->Add(20, 20, 1, wxALIGN_CENTER, kBorder);
        row->Add(inner, 2, wxALIGN_CENTER, kBorder);
        chart->Add(row, 0, rowFlags, kBorder);
        return row;
    };
    spinRow(ID_MD_I1ISIS2_ROWS_LABEL, "Rows:", ID_MD_I1ISIS2_ROWS);
    gi1iSis2ColumnsRowSizer = spinRow(ID_MD_I1ISIS2_COLUMNS_LABEL, "Columns:", ID_MD_I1ISIS2_COLUMNS);

    auto* patchRow = new wxBoxSizer(wxHORIZONTAL);
    patchRow->Add(Label(parent, ID_MD_I1ISIS2_PATCH_SIZE_LABEL, "Patch width / height (mm):"), 3, labelFlags, kBorder);
    auto* patchGrid = new wxFlexGridSizer(3, 0, 0);
    patchGrid->Add(Text(parent, ID_MD_I1ISIS2_PATCH_WIDTH, wxSize(40, -1)), 1, wxALIGN_CENTER | wxALL, kBorder);
    patchGrid->Add(Label(parent, ID_MD_SLASH, "/"), 0, wxALIGN_CENTER, kBorder);
    patchGrid->Add(Text(parent, ID_MD_I1ISIS2_PATCH_HEIGHT, wxSize(40, -1)), 1, wxALIGN_CENTER | wxALL, kBorder);
    patchRow->Add(patchGrid, 2, wxALIGN_CENTER, kBorder);
    chart->Add(patchRow, 0, rowFlags, kBorder);

    auto* widthRow = new wxBoxSizer(wxHORIZONTAL);
    gi1iSis2ChartWidthRowSizer = widthRow;
    widthRow->Add(Label(parent, ID_MD_I1ISIS2_CHART_WIDTH_LABEL, "Chart width (mm):"), 3, labelFlags, kBorder);
    auto* widthInner = new wxBoxSizer(wxHORIZONTAL);
    widthInner->Add(Text(parent, ID_MD_I1ISIS2_CHART_WIDTH, wxSize(60, -1)), 0, wxALIGN_CENTER | wxALL, kBorder);
    widthRow->Add(widthInner, 2, wxALIGN_CENTER, kBorder);
    chart->Add(widthRow, 0, rowFlags, kBorder);
    item0->Add(chart, 0, wxEXPAND | wxALL, kBorder);

    wxStaticBoxSizer* barcode = Group(parent, "Barcode Options", wxHORIZONTAL);
    gi1iSis2BarcodeOptionsSizer = barcode;
    auto* radios = new wxBoxSizer(wxVERTICAL);
    auto radio = [&](int id, const char* label, long style) {
        auto* button =
            new wxRadioButton(parent, id, label, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, "radioButton");
        radios->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        return button;
    };
    radio(ID_MD_I1ISIS2_BARCODE_NONE, "No Barcode", wxRB_GROUP)->SetValue(true);
    radio(ID_MD_I1ISIS2_BARCODE_WORKFLOW, "Workflow Barcode", 0);
    radio(ID_MD_I1ISIS2_BARCODE_CHART_INFO, "Chart Info Barcode", 0);
    barcode->Add(radios, 1, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, kBorder);
    item0->Add(barcode, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    wxStaticBoxSizer* status = Group(parent, "Status Info", wxVERTICAL);
    gi1iSis2StatusInfoSizer = status;
    auto* statusRow = new wxBoxSizer(wxHORIZONTAL);
    statusRow->Add(new wxStaticBitmap(parent, ID_MD_I1ISIS2_STATUS_ICON, MDStatusBitmapsFunc(kMDStatusInfoOrdinal),
                       wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"),
        0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    statusRow->Add(Label(parent, ID_MD_I1ISIS2_STATUS, "Setup the measurement and press OK to start.", wxDefaultSize,
                       wxST_NO_AUTORESIZE),
        1, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    status->Add(statusRow, 0, rowFlags, kBorder);
    item0->Add(status, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}
