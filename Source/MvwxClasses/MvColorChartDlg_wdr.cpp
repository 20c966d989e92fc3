/*
 * Builds the controls and sizers of the 2D and 3D colour views and of the colour comparison
 * window. Each public function creates its controls as children of the given parent, arranges them
 * in a vertical top sizer and ends in Finish, which attaches that sizer on request and returns it.
 * The comparison window nests these functions: the splitter builder fills two panels, and the
 * lower one holds a notebook whose pages are partly filled by further builders. The 2D and 3D
 * builders place a drawing pane that must already exist under the parent, whereas the comparison
 * builders create their own panes. Four global pointers give code outside the builders access to
 * sizers inside the layout.
 */
#include "MvwxClasses/MvColorChartDlg_wdr.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wrapsizer.h>

#include "MvwxClasses/MvwxColorPatchesExPane.h"
#include "MvwxClasses/MvwxGraphPane.h"

// These four are set as a side effect of the builders and stay null until the matching one has
// run. They own nothing: the sizer belongs to the layout it was added to, so a pointer is good
// only while that layout lives, and a second build replaces it with the newer sizer.
wxSizer* g2DColorGroupSizer = nullptr;
wxSizer* g3DColorGroupSizer = nullptr;
wxSizer* gCmpColorsRightSizer = nullptr;
wxSizer* gCmpExtraChecksSizer = nullptr;

namespace {
constexpr int kBorder = 5;
// Length of the rows whose boxes all read "Check"; each such row takes up 15 consecutive ids from
// its first id.
constexpr int kPlaceholders = 15;
// The position in this list fixes the control id: "White" gets the row's first id, "2C" the first
// id + 5 and "Limits" the first id + 12. Reordering the labels therefore changes which id a group
// answers to.
const char* const kGroupLabels[] = {"White", "Black", "Full Primaries", "Primaries", "Secondaries", "2C", "3C", "4C",
    "5C", "6C", "1C+K", "2C+K", "Limits"};

wxCheckBox* Check(wxWindow* parent, int id, const char* label)
{
    return new wxCheckBox(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
}

// One row of check boxes from firstId on; a wrapping row goes on in further lines where
// its window is narrower than the row.
wxSizer* CheckRow(wxWindow* parent, int firstId, const char* const* labels, int count, bool wrap = false)
{
    wxSizer* row = wrap ? static_cast<wxSizer*>(new wxWrapSizer(wxHORIZONTAL)) : new wxBoxSizer(wxHORIZONTAL);
    // Ids run without gaps from firstId to firstId + count - 1, so the id constants need a free
    // block of that size. Null labels give every box the same text; otherwise labels must hold at
    // least count strings.
    for (int i = 0; i < count; ++i)
        row->Add(Check(parent, firstId + i, labels ? labels[i] : "Check"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return row;
}

wxSizer* GroupRow(wxWindow* parent, int firstId, bool wrap = false)
{
    // The 13 is the length of kGroupLabels and has to change together with it, since CheckRow
    // reads that many entries without a check.
    return CheckRow(parent, firstId, kGroupLabels, 13, wrap);
}
wxSizer* PlaceholderRow(wxWindow* parent, int firstId, bool wrap = false)
{
    return CheckRow(parent, firstId, nullptr, kPlaceholders, wrap);
}

wxStaticText* Label(wxWindow* parent, int id, const char* text, long style = 0)
{
    return new wxStaticText(parent, id, text, wxDefaultPosition, wxDefaultSize, style, "staticText");
}

// Splitters and notebooks manage child windows, not sizers, so each half or page needs a panel to
// carry its layout. The parent has to be the splitter or notebook itself.
wxPanel* PagePanel(wxWindow* parent)
{
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
}

// Common end of the builders. With setSizer the parent takes ownership of top; without it the
// caller receives an unattached sizer and must add or attach it. callFit counts only together with
// setSizer, and then resizes the parent to the layout's minimum and makes that its smallest size.
wxSizer* Finish(wxWindow* parent, wxSizer* top, bool callFit, bool setSizer)
{
    if (setSizer) {
        parent->SetSizer(top);
        if (callFit)
            top->SetSizeHints(parent);
    }
    return top;
}
}  // namespace

wxSizer* ExtColor2DExPanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The box is a sibling of the check boxes, not their parent, so it is created before them to
    // lie behind them in the stacking order.
    auto* box = new wxStaticBox(parent, wxID_ANY, "Color2DOptionsSizer", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* options = new wxStaticBoxSizer(box, wxVERTICAL);
    // The group and channel rows wrap: in one line the fifteen channels hold the data
    // view wider than a screen of 1280 pixels.
    wxSizer* groups = GroupRow(parent, ID_2D_GROUP_FIRST, true);
    g2DColorGroupSizer = groups;
    // wxEXPAND hands the row the full width of the box, which is the width the wrapping sizer
    // breaks its lines against.
    options->Add(groups, 0, wxEXPAND);
    options->Add(PlaceholderRow(parent, ID_2D_EXTRA_FIRST, true), 0, wxEXPAND);
    options->Add(new wxStaticLine(parent, ID_2D_LINE, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL),
        0, wxEXPAND | wxALL, kBorder);
    auto* last = new wxBoxSizer(wxHORIZONTAL);
    last->Add(Check(parent, ID_2D_REDUNDANCIES, "Show Redundancies"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    last->Add(Check(parent, ID_2D_DENSITY, "Show Density"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    last->AddStretchSpacer(1); // pushes "Fit to width" to the right edge
    last->Add(Check(parent, ID_2D_FIT_WIDTH, "Fit to width"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    options->Add(last, 0, wxEXPAND);
    top->Add(options, 0, wxEXPAND | wxALL, kBorder);
    top->Add(Label(parent, ID_2D_INFO, "Info"), 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
    // The pane is looked up, not created: the caller has to make it under parent with this id
    // before calling. If it is absent the options are laid out alone. As the only item with a
    // proportion, it takes all the height left over.
    if (wxWindow* pane = parent->FindWindow(ID_2D_PANE))
        top->Add(pane, 1, wxEXPAND | wxALL, kBorder);
    return Finish(parent, top, callFit, setSizer);
}

wxSizer* Panel3DFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBox(parent, wxID_ANY, "Color3DOptionsSizer", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* options = new wxStaticBoxSizer(box, wxVERTICAL);
    // The group and channel rows wrap: in one line the fifteen channels hold the data
    // view wider than a screen of 1280 pixels.
    wxSizer* groups = GroupRow(parent, ID_3D_GROUP_FIRST, true);
    g3DColorGroupSizer = groups;
    options->Add(groups, 0, wxEXPAND);
    options->Add(PlaceholderRow(parent, ID_3D_EXTRA_FIRST, true), 0, wxEXPAND);
    top->Add(options, 0, wxEXPAND | wxALL, kBorder);
    top->Add(Label(parent, ID_3D_INFO, "Info"), 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);

    // Two columns filled row by row: pane and zoom slider first, then the point size slider under
    // the pane. Only the pane's column and row grow, so the sliders keep their thickness when the
    // window is enlarged.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);
    // wxSHAPED keeps the pane's ratio of width to height as the cell grows. Without a pane an
    // empty item must still take the first cell, or the zoom column would move into it and the
    // size row would land beside it.
    if (wxWindow* pane = parent->FindWindow(ID_3D_PANE))
        grid->Add(pane, 1, wxSHAPED | wxALIGN_CENTER | wxALL, kBorder);
    else
        grid->AddSpacer(0);
    auto* zoomColumn = new wxBoxSizer(wxVERTICAL);
    zoomColumn->Add(Label(parent, ID_3D_ZOOM_LABEL, "Zoom"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    // Vertical sliders have their minimum at the top; wxSL_INVERSE turns this round, so 0 is at
    // the bottom and 100 at the top.
    zoomColumn->Add(new wxSlider(parent, ID_3D_ZOOM, 0, 0, 100, wxDefaultPosition, wxDefaultSize,
                        wxSL_VERTICAL | wxSL_INVERSE | wxSL_VALUE_LABEL, wxDefaultValidator, "slider"),
        1, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    grid->Add(zoomColumn, 0, wxEXPAND);
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    sizeRow->Add(Label(parent, ID_3D_SIZE_LABEL, "Point Size"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    sizeRow->Add(new wxSlider(parent, ID_3D_SIZE, 1, 1, 100, wxDefaultPosition, wxDefaultSize,
                     wxSL_HORIZONTAL | wxSL_VALUE_LABEL, wxDefaultValidator, "slider"),
        1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(sizeRow, 0, wxEXPAND);
    top->Add(grid, 1, wxEXPAND);
    return Finish(parent, top, callFit, setSizer);
}

wxSizer* ColorCmpSplitterFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* splitter = new wxSplitterWindow(parent, ID_CMP_SPLITTER, wxDefaultPosition, wxSize(600, 300),
        wxSP_3DSASH | wxSP_BORDER | wxSP_LIVE_UPDATE, "splitter");
    wxPanel* upper = PagePanel(splitter);
    // The inner builders get callFit false and setSizer true: each panel owns its layout, but its
    // size is left to the splitter.
    ColorCmpSelectDialogFunc(upper, false, true);
    wxPanel* lower = PagePanel(splitter);
    ColorCmpGraphDialogFunc(lower, false, true);
    splitter->SplitHorizontally(upper, lower);
    top->Add(splitter, 1, wxEXPAND | wxALL, kBorder);
    return Finish(parent, top, callFit, setSizer);
}

wxSizer* ColorCmpSelectDialogFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* choices = new wxBoxSizer(wxHORIZONTAL);
    choices->Add(new wxChoice(parent, ID_CMP_REF_CHOICE, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                     wxDefaultValidator, "choice"),
        1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // The sample choice and its small panel form one item with the same proportion as the
    // reference choice. The panel's 24 pixels and two 5 pixel borders, 34 in all, thus come out of
    // the sample half, and both halves stay above their panes.
    auto* right = new wxBoxSizer(wxHORIZONTAL);
    right->Add(new wxChoice(parent, ID_CMP_SAMPLE_CHOICE, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                   wxDefaultValidator, "choice"),
        1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    right->Add(new wxPanel(parent, ID_CMP_SAMPLE_PANEL, wxDefaultPosition, wxSize(24, 24), wxTAB_TRAVERSAL | wxNO_BORDER,
                   "panel"),
        0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    choices->Add(right, 1, wxALIGN_CENTER_VERTICAL);
    top->Add(choices, 0, wxEXPAND);
    auto* panes = new wxBoxSizer(wxHORIZONTAL);
    panes->Add(new MvwxColorPatchesPane(parent, ID_CMP_REF_PANE, wxDefaultSize, 0), 1, wxEXPAND | wxALL, kBorder);
    panes->Add(new MvwxColorPatchesPane(parent, ID_CMP_SAMPLE_PANE, wxDefaultSize, 0), 1, wxEXPAND | wxALL, kBorder);
    top->Add(panes, 1, wxEXPAND);
    return Finish(parent, top, callFit, setSizer);
}

wxSizer* ColorCmpGraphDialogFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* book = new wxNotebook(parent, ID_CMP_NOTEBOOK, wxDefaultPosition, wxSize(200, 160), 0, "notebook");
    wxPanel* colours = PagePanel(book);
    ColorCmpColorsExDialogFunc(colours, false, true);
    book->AddPage(colours, "Colors");
    wxPanel* graphPage = PagePanel(book);
    // The graph page holds a single pane, so its sizer is built and attached here instead of by a
    // builder of its own.
    auto* graphSizer = new wxBoxSizer(wxVERTICAL);
    graphSizer->Add(new MvwxGraphPane(graphPage, ID_CMP_GRAPH, wxDefaultSize, 0), 1, wxEXPAND | wxALL, kBorder);
    graphPage->SetSizer(graphSizer);
    book->AddPage(graphPage, "Graph");
    wxPanel* statistic = PagePanel(book);
    ColorCmpStatisticDialogFunc(statistic, false, true);
    book->AddPage(statistic, "Statistic");
    top->Add(book, 1, wxEXPAND | wxALL, kBorder);
    return Finish(parent, top, callFit, setSizer);
}

wxSizer* ColorCmpStatisticDialogFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The size is just a starting minimum; the proportion and wxEXPAND stretch the field over the
    // whole page.
    top->Add(new wxTextCtrl(parent, ID_CMP_STATISTIC, "", wxDefaultPosition, wxSize(80, 100), wxTE_MULTILINE,
                 wxDefaultValidator, "text"),
        1, wxEXPAND | wxALL, kBorder);
    return Finish(parent, top, callFit, setSizer);
}

wxSizer* ColorCmpColorsExDialogFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxColour grey(128, 128, 128);
    row->Add(new MvwxColorPane(parent, ID_CMP_SWATCH, wxSize(100, 100), grey, grey, 1, 0), 0,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    auto* right = new wxBoxSizer(wxVERTICAL);
    // Published before it is filled; the items added below go into the same sizer.
    gCmpColorsRightSizer = right;
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    grid->Add(Label(parent, ID_CMP_MODE_LABEL, "Compare Mode:"), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL,
        kBorder);
    // A single entry to start with; the control copies the string, so the local may go out of
    // scope.
    const wxString item = "ChoiceItem";
    grid->Add(new wxChoice(parent, ID_CMP_MODE, wxDefaultPosition, wxDefaultSize, 1, &item, 0, wxDefaultValidator,
                  "choice"),
        0, wxEXPAND | wxALL, kBorder);
    // The mode's three boxes in a line of their own under it: beside it they leave the
    // choice less than its width at the window's minimum width.
    grid->AddSpacer(0);
    // The spacer above occupies the label column, which puts this row in the second, growable
    // column, in line with the mode choice.
    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    modeRow->Add(Check(parent, ID_CMP_SORT, "Sort Patches"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    modeRow->Add(Check(parent, ID_CMP_DIFFERENCES, "Display Differences"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    modeRow->Add(Check(parent, ID_CMP_FIT_WIDTH, "Fit Chart to Width"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    grid->Add(modeRow, 0, wxEXPAND);
    // Adds one grid row, a label and then a slider with its text field, so each call must supply
    // exactly two cells. Slider positions run from 0 to kCmpSliderPositions - 1, and start has to
    // lie in that range.
    auto threshold = [&](int labelId, const char* label, int sliderId, int start, int textId) {
        grid->Add(Label(parent, labelId, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(new wxSlider(parent, sliderId, start, 0, kCmpSliderPositions - 1, wxDefaultPosition, wxDefaultSize,
                      wxSL_HORIZONTAL, wxDefaultValidator, "slider"),
            1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        line->Add(new wxTextCtrl(parent, textId, "100", wxDefaultPosition, wxSize(50, -1), 0, wxDefaultValidator, "text"),
            0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        grid->Add(line, 0, wxEXPAND);
    };
    // The two sliders start at opposite ends, so the marked span initially covers every position.
    threshold(ID_CMP_FROM_LABEL, "Mark From:", ID_CMP_FROM_SLIDER, 0, ID_CMP_FROM_TEXT);
    threshold(ID_CMP_TO_LABEL, "Mark To:", ID_CMP_TO_SLIDER, kCmpSliderPositions - 1, ID_CMP_TO_TEXT);
    right->Add(grid, 0, wxEXPAND);
    // The thirteen groups are wider than the window's minimum width beside the swatch.
    right->Add(GroupRow(parent, ID_CMP_GROUP_FIRST, true), 0, wxEXPAND);
    wxSizer* extra = PlaceholderRow(parent, ID_CMP_EXTRA_FIRST);
    gCmpExtraChecksSizer = extra;
    right->Add(extra, 0, wxEXPAND);
    // wxST_NO_AUTORESIZE stops the control from shrinking or growing with each new text; the
    // height stays at 28 and the width comes from wxEXPAND.
    right->Add(new wxStaticText(parent, ID_CMP_INFO, "", wxDefaultPosition, wxSize(-1, 28), wxST_NO_AUTORESIZE,
                   "staticText"),
        0, wxEXPAND | wxALL, kBorder);
    row->Add(right, 1, wxEXPAND);
    top->Add(row, 0, wxEXPAND);
    // The sole item of top with a proportion: the options above keep their natural height and the
    // chart receives the rest.
    top->Add(new MvwxCmpColorPatchesPane(parent, ID_CMP_PANE, wxDefaultSize, 0), 1, wxEXPAND | wxALL, kBorder);
    return Finish(parent, top, callFit, setSizer);
}
