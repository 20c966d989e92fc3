/*
 * Builds the control trees of the measuring-device wizards from wxWidgets controls and sizers. A
 * dialog-level function creates a book, lets the matching page functions fill its pages, stacks a
 * button row below and returns the outermost sizer. The page functions hand their finished tree to
 * MvwxInstallLayout, while several dialog functions return a bare sizer that the caller must
 * attach to the window. Sizers of rows and groups that need later access go into global pointers,
 * which are null until the building function has run and are overwritten by its next run.
 */
#include "MvwxClasses/MvwxDeviceSelection_wdr.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "MvwxClasses/MvwxBase.h"
#include "MvwxClasses/MvwxBook.h"
#include "MvwxClasses/MvwxControls.h"

// The sizer items keep their flags as designed, alignments that a sizer ignores included;
// the toolkit's consistency checks report those, and the application's assertion
// handling drops the reports.

wxSizer* gi1ProExtendedOptionsSizer = nullptr;
// Non-owning like the other global sizer pointers here: the sizer belongs to its enclosing sizer
// and finally to the window. The pointer may be used only after the build and while that window
// exists.
wxSizer* gi1ProMeasureOptionsSizer = nullptr;
// The row with both the label and the choice, so hiding it through this pointer takes the two away
// together and leaves no gap once the window is laid out again.
wxSizer* gi1ProConditionRowSizer = nullptr;

namespace {

// Margin in pixels. A sizer applies it only on the sides named in the flags (wxALL, wxLEFT and so
// on), so the many Add calls that pass kBorder without a side flag get no margin. Adding wxALL to
// such a call would move the layout.
constexpr int kBorder = 5;

// A designed width below the one the toolkit needs to draw the control (a spin control's
// field with its arrows, a button's frame) would leave it cut, and GTK complains of a
// negative size: such a control takes its natural width instead.
template <class Control>
Control* NotNarrowerThanNatural(Control* control)
{
    // The size given to a control's constructor becomes its minimum size, so this reads back the
    // designed width. A width of -1 means that none was designed, and the test below then leaves
    // the control alone.
    const wxSize designed = control->GetMinSize();
    const int natural = control->GetBestSize().x;
    if (designed.x > 0 && designed.x < natural) {
        // The minimum size is what the sizer asks for, and the current size is what the control
        // has until the first layout, so both are raised. For example, a button designed 30 wide
        // with a natural width of 85 becomes 85 wide, while a field designed 150 wide with a
        // natural width of 120 stays at 150. The height is kept in both calls.
        control->SetMinSize(wxSize(natural, designed.y));
        control->SetSize(wxSize(natural, control->GetSize().y));
    }
    // Returning the same pointer with its own type lets a call wrap a new expression directly
    // inside an Add.
    return control;
}

// The parent window owns the button and deletes it, which is why no caller keeps or frees the
// pointer. The default size lets the button fit its label, so a longer text widens it.
wxButton* Button(wxWindow* parent, int id, const char* label)
{
    return new wxButton(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
}

}  // namespace

// Stacks three parts: the book and the button row have proportion 0 and keep their height, and the
// extended panel between them has proportion 1 and takes all spare height. Both flags go unchanged
// to MvwxInstallLayout at the end, when every part is already in the tree.
wxSizer* MDi1ProPanelFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);

    auto* item1 = new wxBoxSizer(wxVERTICAL);
    // The book must exist before its page because the page is created as its child.
    auto* item2 = new MvwxBook(parent, ID_MD_I1PRO_BOOK, wxDefaultSize, 0);
    auto* page = new wxPanel(item2, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    // The page gets its sizer but no fit of its own, since the book decides the size of its pages.
    // The returned sizer can be dropped because the page holds it.
    MDi1ProOptionsFunc(page, false, true);
    item2->AddPage(page, "i1Pro", false, -1);
    item1->Add(item2, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(item1, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* item3 = new wxBoxSizer(wxVERTICAL);
    // The pointer is set to the wrapper and not to the panel, so hiding it also removes the
    // panel's margin of 5 on each side.
    gi1ProExtendedOptionsSizer = item3;
    // The panel gets no children here. Its minimum height of 160 reserves the room, and the width
    // of -1 leaves the width to the surrounding sizer.
    auto* item4 = new wxPanel(parent, ID_MD_I1PRO_EXTENDED_PANEL, wxDefaultPosition, wxSize(-1, 160), 0, "panel");
    item3->Add(item4, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(item3, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* item5 = new wxBoxSizer(wxHORIZONTAL);
    item5->Add(Button(parent, ID_MD_I1PRO_REFRESH, "Refresh"), 0, wxALIGN_CENTER | wxALL, kBorder);
    // The only stretching item of the row: it swallows the spare width, so Refresh stays at the
    // left edge and Back and Next at the right. With a row of 500 and three buttons of 85 plus 10
    // margin each, the buttons use 285 and the spacer becomes 215. It never shrinks below 10.
    item5->Add(10, 10, 1, wxALIGN_CENTER, kBorder);
    item5->Add(Button(parent, ID_MD_I1PRO_BACK, "Back"), 0, wxALIGN_CENTER | wxALL, kBorder);
    wxButton* next = Button(parent, ID_MD_I1PRO_NEXT, "Next");
    // The default button is the one that Enter presses when the focused control does not use the
    // key itself.
    next->SetDefault();
    item5->Add(next, 0, wxALIGN_CENTER | wxALL, kBorder);
    item0->Add(item5, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);

    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

// Fills the single page of the i1Pro book with one group: the condition row above the ruler
// checkbox. It sets gi1ProMeasureOptionsSizer and gi1ProConditionRowSizer, so both are valid once
// MDi1ProPanelFunc has returned.
wxSizer* MDi1ProOptionsFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);

    // The static box is a sibling of the controls it frames, not their parent. It has to be
    // created before them, or the stacking order could put the frame over the controls.
    auto* box = new wxStaticBox(parent, -1, "Measure Options", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    auto* item1 = new wxStaticBoxSizer(box, wxVERTICAL);
    gi1ProMeasureOptionsSizer = item1;

    auto* item2 = new wxBoxSizer(wxHORIZONTAL);
    gi1ProConditionRowSizer = item2;
    // Label and choice both have proportion 1, so they share the row equally as long as the
    // minimum width of each fits.
    item2->Add(new wxStaticText(parent, ID_MD_I1PRO_CONDITION_LABEL, "Meas. Condition", wxDefaultPosition,
                   wxDefaultSize, 0, "staticText"),
        1, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, kBorder);
    // Created with zero entries and a null list, so the measurement conditions must be appended
    // before a selection can be made. The width of 150 keeps the empty choice from collapsing.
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

// One grid that fills the whole parent: proportion 1 stretches it downwards and wxEXPAND sideways,
// with 100 by 100 as the minimum. Within these builders it serves as the second page of the i1iSis
// 2 book.
wxSizer* MDExtendedOptionsFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    // wxWANTS_CHARS lets the grid receive keys such as Tab and Enter, which dialog navigation
    // would otherwise take before the grid sees them.
    auto* item1 = new MvwxGridCheckboxCtrl(parent, ID_MD_EXTENDED_OPTIONS_GRID, wxDefaultPosition, wxSize(100, 100),
        wxWANTS_CHARS, "grid");
    item0->Add(item1, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

// ---- i1iO wizard --------------------------------------------------------------------------

wxSizer* gi1iOScanOptionsSizer = nullptr;
// Set by MDi1iOOptionsPageFunc together with the patch width row, the measure group and the
// condition row. The rows for Rows, Gap size and Number of Pages have no pointer of their own and
// can be reached only through the scan group.
wxSizer* gi1iOColumnsRowSizer = nullptr;
wxSizer* gi1iOPatchWidthRowSizer = nullptr;
wxSizer* gi1iOMeasureOptionsSizer = nullptr;
wxSizer* gi1iOConditionRowSizer = nullptr;
// Set by MDi1iOCornersPageFunc. The frame includes the picture, the delete button and the page
// buttons, not just the corner rows.
wxSizer* gi1iOChartCornersSizer = nullptr;
// Only the fourth corner's row has a pointer; the rows of corners 1 to 3 cannot be switched off
// separately through these globals.
wxSizer* gi1iOCorner4RowSizer = nullptr;

namespace {

// With the default size the label takes the width of its text. A caller gives a width where the
// text starts empty or will change, so that the place is kept.
wxStaticText* Label(wxWindow* parent, int id, const char* text, const wxSize& size = wxDefaultSize, long style = 0)
{
    return new wxStaticText(parent, id, text, wxDefaultPosition, size, style, "staticText");
}

// Range 1 to 100, starting at 1; the text "1" and the numeric start value have to agree. Callers
// pass widths from 60 to 150, and the narrow ones may be raised so that the digits still fit
// beside the arrows.
wxSpinCtrl* Spin(wxWindow* parent, int id, const wxSize& size)
{
    return NotNarrowerThanNatural(new wxSpinCtrl(parent, id, "1", wxDefaultPosition, size, 0, 1, 100, 1, "wxSpinCtrl"));
}

// Starts empty and carries no validator, so the field takes any text. Code that reads a length
// from it has to parse the text and deal with an empty field.
wxTextCtrl* Text(wxWindow* parent, int id, const wxSize& size, long style = 0)
{
    return new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, size, style, wxDefaultValidator, "text");
}

// Must be called before the controls of the group are created, because they are siblings of the
// static box and have to lie above it. The sizer owns the box and deletes it with itself.
wxStaticBoxSizer* Group(wxWindow* parent, const char* caption, int orientation)
{
    auto* box = new wxStaticBox(parent, -1, caption, wxDefaultPosition, wxDefaultSize, 0, "groupBox");
    return new wxStaticBoxSizer(box, orientation);
}

// The page is created as a child of the book, as book controls require, but it is not yet added;
// the caller fills it and then calls AddPage. wxTAB_TRAVERSAL lets Tab move between the page's
// controls.
wxPanel* Page(wxWindow* book)
{
    return new wxPanel(book, -1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
}

// A caption and a control in one row, as every option row of the i1iO page has them.
wxBoxSizer* OptionRow(wxWindow* parent, int labelId, const char* label, wxWindow* control, int controlFlags)
{
    // The control arrives already created and has to be a child of the same parent as the label.
    // Both halves have proportion 1, so the inputs of rows stacked in one group start at the same
    // middle line.
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(Label(parent, labelId, label), 1, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, kBorder);
    row->Add(control, 1, controlFlags, kBorder);
    return row;
}

}  // namespace

// Returns the outer sizer without installing it, so the caller has to set it on the parent; only
// the two pages install their own sizers. The book has proportion 1 and takes the spare height,
// while the status text and the buttons keep theirs.
wxSizer* MDi1iODlgFunc(wxWindow* parent)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);

    auto* item1 = new wxBoxSizer(wxVERTICAL);
    auto* book = new MvwxBook(parent, ID_MD_I1IO_BOOK, wxDefaultSize, 0);
    wxPanel* options = Page(book);
    // The page is complete before AddPage, so the book takes over a window that already has its
    // sizer and can report the size it needs. The order of the AddPage calls gives the page
    // indexes: 0 for the options, 1 for the corners.
    MDi1iOOptionsPageFunc(options, false, true);
    book->AddPage(options, "i1iO", false, -1);
    wxPanel* corners = Page(book);
    MDi1iOCornersPageFunc(corners, false, true);
    book->AddPage(corners, "Corners", false, -1);
    item1->Add(book, 1, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(item1, 1, wxGROW | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* item2 = new wxBoxSizer(wxVERTICAL);
    // The margins of the two nested sizers add up: the text adds 5 left and right, and the wrapper
    // adds 5 on all sides. The field therefore sits 10 from the left and right edges but only 5
    // from its neighbours above and below.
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

// Builds two groups, one for the chart's geometry and one for the measurement, with each input row
// made by OptionRow. The order of the Add calls is the order on screen, and the pointers are set
// as the rows are made.
wxSizer* MDi1iOOptionsPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    auto* item1 = new wxBoxSizer(wxVERTICAL);

    wxStaticBoxSizer* scan = Group(parent, "Scan Options", wxVERTICAL);
    gi1iOScanOptionsSizer = scan;
    const int rowFlags = wxGROW | wxALIGN_CENTER_VERTICAL;
    // The spin control is an argument and so exists before OptionRow creates the label. Positions
    // come from the sizer, so this order affects the child and tab order but not the picture.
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
    // The page count is a label and not an input: it shows a value that code sets through its id.
    // It starts as "0".
    scan->Add(OptionRow(parent, ID_MD_I1IO_PAGES_LABEL, "Number of Pages:", Label(parent, ID_MD_I1IO_PAGES, "0"),
                  wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL),
        0, rowFlags, kBorder);
    item1->Add(scan, 0, wxGROW | wxALL, kBorder);

    wxStaticBoxSizer* measure = Group(parent, "Measure Options", wxVERTICAL);
    gi1iOMeasureOptionsSizer = measure;
    // Unlike the i1Pro choice, which starts empty, this one starts with the entry M0. Creating the
    // choice selects nothing, so a selection must still be set before one is read.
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

// Lays the page out as a grid of two columns that is filled row by row: corner list and picture on
// top, delete button and page buttons below. The order of the four grid Add calls therefore
// decides which cell each part lands in.
wxSizer* MDi1iOCornersPageFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxHORIZONTAL);
    wxStaticBoxSizer* group = Group(parent, "Chart Corners", wxHORIZONTAL);
    gi1iOChartCornersSizer = group;
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    // When all growable columns have proportion 0, wxWidgets shares the spare width equally among
    // them, so both columns grow here. No row is growable, so spare height stays unused below the
    // grid.
    grid->AddGrowableCol(0, 0);
    grid->AddGrowableCol(1, 0);

    auto* cell1 = new wxBoxSizer(wxVERTICAL);
    cell1->Add(new wxCheckBox(parent, ID_MD_I1IO_FOUR_CORNERS, "Use four corners", wxDefaultPosition, wxDefaultSize,
                   0, wxDefaultValidator, "check"),
        0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Every corner starts not taught: the red prohibition sign.
    const wxBitmap notTaught = MDStatusBitmapsFunc(ID_MD_STATUS_ERROR);
    // Corners are counted from 1, and the three id functions are called with that same number. A
    // loop from 0 would shift the captions and ask for other ids.
    for (int corner = 1; corner <= 4; ++corner) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        const wxString caption = wxString::Format("Corner %d", corner);
        row->Add(new wxStaticText(parent, MDi1iOCornerLabelId(corner), caption, wxDefaultPosition, wxDefaultSize, 0,
                     "staticText"),
            0, wxALIGN_CENTER | wxALL, kBorder);
        // Only the first field has a designed width, and that is enough: each row expands to the
        // width of the widest one and each field has proportion 1, so 130 in row 1 also widens the
        // fields of rows 2 to 4. The fields are read-only, so the positions can come only from
        // code.
        row->Add(Text(parent, MDi1iOCornerTextId(corner), corner == 1 ? wxSize(130, -1) : wxDefaultSize, wxTE_READONLY),
            1, wxALIGN_CENTER | wxALL, kBorder);
        // One bitmap object serves all four icons, as wxBitmap shares its data between copies.
        // Changing a corner's state means setting another bitmap on that icon's id.
        row->Add(new wxStaticBitmap(parent, MDi1iOCornerIconId(corner), notTaught, wxDefaultPosition, wxDefaultSize, 0,
                     "staticBitmap"),
            0, wxALIGN_CENTER | wxALL, kBorder);
        if (corner == 4)
            gi1iOCorner4RowSizer = row;
        cell1->Add(row, 0, wxGROW | wxALIGN_CENTER_VERTICAL, kBorder);
    }
    grid->Add(cell1, 1, wxGROW, kBorder);

    auto* cell2 = new wxBoxSizer(wxVERTICAL);
    // Starts with picture 0; later pictures replace it through the control's id. A picture of
    // another size needs a new layout, since the cell takes its size from the bitmap.
    cell2->Add(new wxStaticBitmap(parent, ID_MD_I1IO_PICTURE, MDi1iOBitmapsFunc(0), wxDefaultPosition, wxDefaultSize,
                   0, "staticBitmap"),
        0, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    grid->Add(cell2, 0, wxALIGN_CENTER, kBorder);

    auto* cell3 = new wxBoxSizer(wxHORIZONTAL);
    cell3->Add(Button(parent, ID_MD_I1IO_RESET_CORNERS, "Delete Corner Points"), 0,
        wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM | wxALL, kBorder);
    grid->Add(cell3, 1, wxALIGN_CENTER, kBorder);

    auto* cell4 = new wxBoxSizer(wxHORIZONTAL);
    // The designed 30 is enough for the single character but can be less than a button's frame
    // needs on some platforms, hence the check against the natural width. The forward button gets
    // the same treatment, so the two stay equally wide or nearly so.
    cell4->Add(NotNarrowerThanNatural(new wxButton(parent, ID_MD_I1IO_PAGE_BACK, "<", wxDefaultPosition, wxSize(30, -1),
                   0, wxDefaultValidator, "button")),
        0, wxALIGN_CENTER | wxLEFT, kBorder);
    // The text is empty at first, so the width of 80 holds the place between the two arrows.
    // Proportion 1 gives the label the spare width of the cell, and the style centres the text in
    // it.
    cell4->Add(Label(parent, ID_MD_I1IO_PAGE_INFO, "", wxSize(80, -1), wxALIGN_CENTRE_HORIZONTAL), 1,
        wxALIGN_CENTER | wxALL, kBorder);
    cell4->Add(NotNarrowerThanNatural(new wxButton(parent, ID_MD_I1IO_PAGE_FORWARD, ">", wxDefaultPosition, wxSize(30, -1),
                   0, wxDefaultValidator, "button")),
        0, wxALIGN_CENTER | wxRIGHT, kBorder);
    grid->Add(cell4, 0, wxGROW, kBorder);

    group->Add(grid, 1, wxGROW | wxALIGN_CENTER_HORIZONTAL, kBorder);
    item0->Add(group, 1, wxGROW | wxALL, kBorder);
    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

// ---- i1iSis 2 wizard ----------------------------------------------------------------------

wxSizer* gi1iSis2DataOptionsSizer = nullptr;
// The five group and row pointers from here to the status group are set by MDi1iSis2OptionsFunc,
// not by the panel function itself; the panel function calls it, so they are valid when either has
// run.
wxSizer* gi1iSis2ChartOptionsSizer = nullptr;
// Rows has no such pointer: its row is built by the same helper, but the result is dropped.
wxSizer* gi1iSis2ColumnsRowSizer = nullptr;
wxSizer* gi1iSis2ChartWidthRowSizer = nullptr;
wxSizer* gi1iSis2BarcodeOptionsSizer = nullptr;
wxSizer* gi1iSis2StatusInfoSizer = nullptr;

// Puts the extended options grid on a second page of the book, where the i1Pro dialog reserves a
// panel below the book. The outer sizer is returned without being installed, so the caller has to
// attach it to the parent.
wxSizer* MDi1iSis2PanelFunc(wxWindow* parent)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);

    auto* item1 = new wxBoxSizer(wxVERTICAL);
    auto* book = new MvwxBook(parent, ID_MD_I1ISIS2_BOOK, wxDefaultSize, 0);
    wxPanel* options = Page(book);
    // Each page function is called with callFit false and setSizer true, as the size comes from
    // the book around the page.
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

// Stacks four groups: data, chart, barcode and status. The rows of the first two split their width
// 3 to 2 between label and input, so a row of 400 gives 240 to the label and 160 to the input. A
// new row needs the same proportions to stay in line with the others.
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
    // Three cells in one line: the current page, a slash and the page count. The count is a label
    // of width 20, wide enough to keep its place when the "0" is replaced by another short number.
    auto* pageGrid = new wxFlexGridSizer(3, 0, 0);
    pageGrid->Add(Spin(parent, ID_MD_I1ISIS2_PAGE, wxSize(60, -1)), 0, wxALIGN_CENTER | wxALL, kBorder);
    // ID_MD_SLASH is used for two labels of this page, here and between the patch sizes. A search
    // by this id finds only one of them, so it does not suit a label whose text has to change.
    pageGrid->Add(Label(parent, ID_MD_SLASH, "/", wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL), 0, wxALIGN_CENTER, kBorder);
    pageGrid->Add(Label(parent, ID_MD_I1ISIS2_PAGE_COUNT, "0", wxSize(20, -1)), 1, labelFlags, kBorder);
    pageRow->Add(pageGrid, 2, wxALIGN_CENTER, kBorder);
    chart->Add(pageRow, 0, rowFlags, kBorder);

    // Rows and columns: the spin control with a spacer behind it.
    auto spinRow = [&](int labelId, const char* label, int spinId) {
        // The helper also adds the finished row to the chart group, so the order of its calls is
        // the order on screen. It returns the row for callers that keep a pointer. It captures
        // local variables by reference and must not be used after the function has returned.
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(Label(parent, labelId, label), 3, labelFlags, kBorder);
        auto* inner = new wxBoxSizer(wxHORIZONTAL);
        inner->Add(Spin(parent, spinId, wxSize(60, -1)), 0, wxALIGN_CENTER | wxALL, kBorder);
        // The spacer takes what is left of the input part, so the spin control stays at its left
        // end, in line with the page number above, instead of being stretched.
        inner->Add(20, 20, 1, wxALIGN_CENTER, kBorder);
        row->Add(inner, 2, wxALIGN_CENTER, kBorder);
        chart->Add(row, 0, rowFlags, kBorder);
        return row;
    };
    spinRow(ID_MD_I1ISIS2_ROWS_LABEL, "Rows:", ID_MD_I1ISIS2_ROWS);
    gi1iSis2ColumnsRowSizer = spinRow(ID_MD_I1ISIS2_COLUMNS_LABEL, "Columns:", ID_MD_I1ISIS2_COLUMNS);

    auto* patchRow = new wxBoxSizer(wxHORIZONTAL);
    patchRow->Add(Label(parent, ID_MD_I1ISIS2_PATCH_SIZE_LABEL, "Patch width / height (mm):"), 3, labelFlags, kBorder);
    // Width and height share one label and one row, so they can only be hidden together. The two
    // fields have equal designed widths of 40.
    auto* patchGrid = new wxFlexGridSizer(3, 0, 0);
    patchGrid->Add(Text(parent, ID_MD_I1ISIS2_PATCH_WIDTH, wxSize(40, -1)), 1, wxALIGN_CENTER | wxALL, kBorder);
    patchGrid->Add(Label(parent, ID_MD_SLASH, "/"), 0, wxALIGN_CENTER, kBorder);
    patchGrid->Add(Text(parent, ID_MD_I1ISIS2_PATCH_HEIGHT, wxSize(40, -1)), 1, wxALIGN_CENTER | wxALL, kBorder);
    patchRow->Add(patchGrid, 2, wxALIGN_CENTER, kBorder);
    chart->Add(patchRow, 0, rowFlags, kBorder);

    auto* widthRow = new wxBoxSizer(wxHORIZONTAL);
    // The pointer covers the label and the field, unlike the patch size row above it, which has
    // none.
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
        // The buttons form a group by their creation order: one with wxRB_GROUP opens it and the
        // following ones without the style join it. Another radio button created in between under
        // the same parent would become part of the same choice.
        auto* button =
            new wxRadioButton(parent, id, label, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, "radioButton");
        radios->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
        return button;
    };
    // Selecting the first button explicitly gives the group a defined state on every platform. The
    // helper returns the button for this purpose; the other two calls ignore the result.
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
    // wxST_NO_AUTORESIZE keeps the label's size when its text is replaced, so a shorter or longer
    // message does not shift the row. Its width comes from proportion 1, which gives it all the
    // room beside the icon.
    statusRow->Add(Label(parent, ID_MD_I1ISIS2_STATUS, "Setup the measurement and press OK to start.", wxDefaultSize,
                       wxST_NO_AUTORESIZE),
        1, wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    status->Add(statusRow, 0, rowFlags, kBorder);
    item0->Add(status, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

// ---- Barbieri wizard ----------------------------------------------------------------------

wxSizer* gBarbieriDlgSizer = nullptr;
// The outer sizers of the dialog and of the options page are both kept here, besides the rows, so
// code can lay out either level after it has shown or hidden a part.
wxSizer* gBarbieriOptionsPageSizer = nullptr;
wxSizer* gBarbieriTargetOptionsBoxSizer = nullptr;
// The option rows from here to the measure mode row are assigned through the tables in
// MDBarbieriSpectroOptionsDlgFunc, not by name in a statement. Removing a table entry therefore
// leaves its pointer null.
wxSizer* gBarbieriRowsPerPageSizer = nullptr;
wxSizer* gBarbieriChartWidthSizer = nullptr;
wxSizer* gBarbieriHorizontalGapSizer = nullptr;
wxSizer* gBarbieriVerticalGapSizer = nullptr;
wxSizer* gBarbieriMeasureOptionsBoxSizer = nullptr;
wxSizer* gBarbieriObserverSizer = nullptr;
wxSizer* gBarbieriIlluminantSizer = nullptr;
wxSizer* gBarbieriMeasConditionSizer = nullptr;
wxSizer* gBarbieriApertureSizer = nullptr;
wxSizer* gBarbieriCalibrationModeSizer = nullptr;
wxSizer* gBarbieriMeasureModeSizer = nullptr;
wxSizer* gBarbieriPositioningBoxSizer = nullptr;
// The row holds both halves of the positioning page, and the picture column is its left half. The
// right half with the direction keys has no pointer.
wxSizer* gBarbieriPositioningRowSizer = nullptr;
wxSizer* gBarbieriPictureColumnSizer = nullptr;
wxSizer* gBarbieriInfoBoxSizer = nullptr;

namespace {

// One option row: a two-column flex grid with the label left and the input sizer right.
wxFlexGridSizer* BarbieriRow(wxBoxSizer* box, int proportion)
{
    // The label column is the only one that grows, so the input keeps its natural width at the
    // right end and the inputs of all rows line up. A gap row of 400 with a choice of 110, a unit
    // of 30 and margins of 10 each uses 160 for the input and leaves 240 for the label. This works
    // only because the row itself is expanded to the width of the box.
    auto* row = new wxFlexGridSizer(2, 0, 0);
    row->AddGrowableCol(0);
    box->Add(row, proportion, wxEXPAND, 0);
    return row;
}

// Has to be the first Add on a row: the grid fills its cells from left to right, so an input added
// earlier would land in the label column.
void BarbieriLabelCell(wxFlexGridSizer* row, wxWindow* parent, int id, const char* text)
{
    row->Add(Label(parent, id, text), 0, wxALIGN_CENTER_VERTICAL | wxALIGN_LEFT | wxALL, kBorder);
}

// Without items the choice starts empty and has to be filled later. Its width is fixed by the
// caller, so it does not depend on the length of the entries.
wxChoice* SizedChoice(wxWindow* parent, int id, int width, const wxArrayString& items = wxArrayString())
{
    return new wxChoice(parent, id, wxDefaultPosition, wxSize(width, -1), items, 0, wxDefaultValidator, "choice");
}

// The entries are texts with a point as the decimal sign whatever the locale, so code that turns
// them into numbers must not expect a comma. Their order gives the indexes: entry 3 is "1.5".
wxArrayString GapItems()
{
    wxArrayString items;
    for (const char* gap : {"0.0", "0.5", "1.0", "1.5", "2.0"})
        items.Add(gap);
    return items;
}

}  // namespace

// Unlike the other wizards with several pages, this function passes its own outer sizer to
// MvwxInstallLayout with the caller's two flags. The pages are built from a table, and below them
// follow the buttons, a line and a text line.
wxSizer* MDBarbieriSpectroDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    gBarbieriDlgSizer = item0;

    auto* book = new MvwxBook(parent, ID_MD_BARBIERI_BOOK, wxDefaultSize, wxBORDER_NONE);
    struct PageRow {
        const char* title;
        // A plain function pointer gives the three pages one signature, although the info page
        // takes no flags and the others take two. The lambdas convert to it only as long as they
        // capture nothing.
        wxSizer* (*build)(wxWindow*);
    };
    // The table order is the tab order and sets the page indexes: 0 for Options, 1 for Positioning
    // and 2 for Info. Moving an entry changes the index for all code that selects a page by
    // number.
    const PageRow pages[] = {
        {"Options", [](wxWindow* page) { return MDBarbieriSpectroOptionsDlgFunc(page, false, true); }},
        {"Positioning", [](wxWindow* page) { return MDBarbieriSpectroPositioningDlgFunc(page, false, true); }},
        {"Info", [](wxWindow* page) { return MDBarbieriSpectroInfoDlgFunc(page); }},
    };
    for (const PageRow& p : pages) {
        wxPanel* panel = Page(book);
        // The returned sizer is ignored because each page function has already passed it to
        // MvwxInstallLayout for this panel.
        p.build(panel);
        book->AddPage(panel, p.title, false, -1);
    }
    item0->Add(book, 1, wxEXPAND | wxALL, kBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(Button(parent, ID_MD_BARBIERI_START_AUTOPOS, "Start AutoPos..."), 0, wxALIGN_CENTER | wxALL, kBorder);
    buttons->Add(new wxCheckBox(parent, ID_MD_BARBIERI_USE_AUTOPOS, "Use auto positioning", wxDefaultPosition,
                     wxDefaultSize, 0, wxDefaultValidator, "check"),
        0, wxALIGN_CENTER | wxALL, kBorder);
    // Stretches to keep the two auto positioning controls at the left edge and the three wizard
    // buttons at the right.
    buttons->Add(10, 10, 1, wxALIGN_CENTER, 0);
    buttons->Add(Button(parent, ID_MD_BARBIERI_RECALIBRATE, "Recalibrate"), 0, wxALIGN_CENTER | wxALL, kBorder);
    buttons->Add(Button(parent, ID_MD_BARBIERI_BACK, "Back"), 0, wxALIGN_CENTER | wxALL, kBorder);
    wxButton* next = Button(parent, ID_MD_BARBIERI_NEXT, "Next");
    next->SetDefault();
    buttons->Add(next, 0, wxALIGN_CENTER | wxALL, kBorder);
    item0->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);

    item0->Add(new wxStaticLine(parent, ID_MD_BARBIERI_LINE, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL,
                   "staticLine"),
        0, wxEXPAND | wxBOTTOM, kBorder);
    item0->Add(Label(parent, ID_MD_BARBIERI_INFO_LINE, "text"), 0, wxEXPAND | wxALL, kBorder);
    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

// Builds the rows of both groups from small tables and stores each finished row in the global
// pointer that its entry names. To add an option, extend the table; the order of the entries is
// the order on screen.
wxSizer* MDBarbieriSpectroOptionsDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    gBarbieriOptionsPageSizer = item0;

    wxStaticBoxSizer* target = Group(parent, "Target Options", wxHORIZONTAL);
    gBarbieriTargetOptionsBoxSizer = target;
    auto* targetColumn = new wxBoxSizer(wxVERTICAL);
    target->Add(targetColumn, 1, wxALIGN_CENTER, 0);
    struct SpinRow {
        // The address of the global pointer, not its value: the loop writes the new row through
        // it, so each entry has to name a different global.
        wxSizer** handle;
        int labelId;
        const char* label;
        int spinId;
        const char* value;
        int max;
        int unitId;
        const char* unit;
    };
    const SpinRow spins[] = {
        {&gBarbieriRowsPerPageSizer, ID_MD_BARBIERI_ROWS_LABEL, "Rows per page", ID_MD_BARBIERI_ROWS, "1", 999,
            ID_MD_BARBIERI_ROWS_UNIT, ""},
        {&gBarbieriChartWidthSizer, ID_MD_BARBIERI_WIDTH_LABEL, "Chart width", ID_MD_BARBIERI_WIDTH, "0", 1000,
            ID_MD_BARBIERI_WIDTH_UNIT, "mm"},
    };
    for (const SpinRow& s : spins) {
        wxFlexGridSizer* row = BarbieriRow(targetColumn, 0);
        *s.handle = row;
        BarbieriLabelCell(row, parent, s.labelId, s.label);
        auto* input = new wxBoxSizer(wxHORIZONTAL);
        input->Add(NotNarrowerThanNatural(new wxSpinCtrl(parent, s.spinId, s.value, wxDefaultPosition, wxSize(110, -1),
                       0, 1, s.max, s.spinId == ID_MD_BARBIERI_ROWS ? 1 : 0, "wxSpinCtrl")),
            1, wxALIGN_CENTER | wxALL, kBorder);
        // The fixed width of 30 is reserved even for the empty unit of the rows entry. Without it
        // that spin control would be wider or sit further right than the one above "mm".
        input->Add(Label(parent, s.unitId, s.unit, wxSize(30, -1)), 0, wxALIGN_CENTER | wxALL, kBorder);
        row->Add(input, 0, wxEXPAND, 0);
    }
    struct GapRow {
        wxSizer** handle;
        int labelId;
        const char* label;
        int choiceId, unitId;
    };
    const GapRow gaps[] = {
        {&gBarbieriHorizontalGapSizer, ID_MD_BARBIERI_HGAP_LABEL, "Horizontal Gap", ID_MD_BARBIERI_HGAP,
            ID_MD_BARBIERI_HGAP_UNIT},
        {&gBarbieriVerticalGapSizer, ID_MD_BARBIERI_VGAP_LABEL, "Vertical Gap", ID_MD_BARBIERI_VGAP,
            ID_MD_BARBIERI_VGAP_UNIT},
    };
    for (const GapRow& g : gaps) {
        wxFlexGridSizer* row = BarbieriRow(targetColumn, 0);
        *g.handle = row;
        BarbieriLabelCell(row, parent, g.labelId, g.label);
        auto* input = new wxBoxSizer(wxHORIZONTAL);
        // The choice has the same designed width as the spin controls above, 110, and is followed
        // by a unit cell of the same 30, so the inputs of the group form one column.
        input->Add(SizedChoice(parent, g.choiceId, 110, GapItems()), 0, wxALIGN_CENTER | wxALL, kBorder);
        input->Add(Label(parent, g.unitId, "mm", wxSize(30, -1)), 0, wxALIGN_CENTER | wxALL, kBorder);
        row->Add(input, 0, wxEXPAND, 0);
    }
    item0->Add(target, 0, wxEXPAND | wxALL, kBorder);

    wxStaticBoxSizer* measure = Group(parent, "Measure Options", wxHORIZONTAL);
    gBarbieriMeasureOptionsBoxSizer = measure;
    auto* measureColumn = new wxBoxSizer(wxVERTICAL);
    measure->Add(measureColumn, 1, wxALIGN_CENTER, 0);
    struct ChoiceRow {
        wxSizer** handle;
        int labelId;
        const char* label;
        int choiceId;
    };
    const ChoiceRow choices[] = {
        {&gBarbieriObserverSizer, ID_MD_BARBIERI_OBSERVER_LABEL, "Observer", ID_MD_BARBIERI_OBSERVER},
        {&gBarbieriIlluminantSizer, ID_MD_BARBIERI_ILLUMINANT_LABEL, "Illuminant", ID_MD_BARBIERI_ILLUMINANT},
        {&gBarbieriMeasConditionSizer, ID_MD_BARBIERI_CONDITION_LABEL, "Meas. Condition", ID_MD_BARBIERI_CONDITION},
        {&gBarbieriApertureSizer, ID_MD_BARBIERI_APERTURE_LABEL, "Aperture", ID_MD_BARBIERI_APERTURE},
        {&gBarbieriCalibrationModeSizer, ID_MD_BARBIERI_CALIBRATION_LABEL, "Calibration Mode",
            ID_MD_BARBIERI_CALIBRATION},
        {&gBarbieriMeasureModeSizer, ID_MD_BARBIERI_MEASURE_MODE_LABEL, "Measure Mode", ID_MD_BARBIERI_MEASURE_MODE},
    };
    for (const ChoiceRow& c : choices) {
        // With proportion 1 a box sizer gives all the shown rows the same height, that of the
        // tallest. The six rows thus stay evenly spaced even when the icon makes the condition row
        // taller.
        wxFlexGridSizer* row = BarbieriRow(measureColumn, 1);
        *c.handle = row;
        auto* input = new wxBoxSizer(wxHORIZONTAL);
        if (c.choiceId == ID_MD_BARBIERI_CONDITION) {
            // The condition's label sits in a sizer of its own; the warning icon precedes the choice.
            auto* labelBox = new wxBoxSizer(wxHORIZONTAL);
            labelBox->Add(Label(parent, c.labelId, c.label), 0, wxALIGN_CENTER | wxALL, kBorder);
            row->Add(labelBox, 0, wxEXPAND, 0);
            // The icon is part of the row from the start, with picture 0, so its place exists
            // before a warning is set. This is the same picture that the positioning page uses for
            // its blank keys.
            input->Add(new wxStaticBitmap(parent, ID_MD_BARBIERI_CONDITION_WARNING, MDStatusBitmapsFunc(0),
                           wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"),
                0, wxALIGN_CENTER | wxALL, kBorder);
        } else {
            BarbieriLabelCell(row, parent, c.labelId, c.label);
        }
        // The choice has proportion 1 within the input part and a minimum of 150. In the condition
        // row the icon adds its own width to that input part.
        input->Add(SizedChoice(parent, c.choiceId, 150), 1, wxALIGN_CENTER | wxALL, kBorder);
        row->Add(input, 0, wxEXPAND, 0);
    }
    item0->Add(measure, 0, wxEXPAND | wxALL, kBorder);
    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

// Splits the page into two equal halves with a vertical line between them: the corner picture and
// the marker option on the left, the direction keys, step size and position on the right. Both
// columns have proportion 1, and the line only takes its own width and margins.
wxSizer* MDBarbieriSpectroPositioningDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* box = Group(parent, "Positioning", wxVERTICAL);
    gBarbieriPositioningBoxSizer = box;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    gBarbieriPositioningRowSizer = row;

    auto* pictureColumn = new wxBoxSizer(wxVERTICAL);
    gBarbieriPictureColumnSizer = pictureColumn;
    auto* pictureBox = new wxBoxSizer(wxHORIZONTAL);
    pictureBox->Add(new wxStaticBitmap(parent, ID_MD_BARBIERI_CORNER_PICTURE, MDBarbieriSpectroBitmapsFunc(5),
                        wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"),
        0, wxALIGN_CENTER | wxALL, kBorder);
    pictureColumn->Add(pictureBox, 0, wxALIGN_CENTER | wxALL, kBorder);
    pictureColumn->Add(10, 10, 1, wxALIGN_CENTER, 0);
    auto* markers = new wxBoxSizer(wxHORIZONTAL);
    // The checkbox has no text of its own; the words stand in a separate label with its own id.
    // Clicking the words therefore does not toggle the box by itself, and disabling or hiding the
    // option has to address both controls.
    markers->Add(new wxCheckBox(parent, ID_MD_BARBIERI_USE_MARKERS, "", wxDefaultPosition, wxDefaultSize, 0,
                     wxDefaultValidator, "check"),
        0, wxALIGN_CENTER | wxALL, kBorder);
    markers->Add(Label(parent, ID_MD_BARBIERI_USE_MARKERS_LABEL, "Use markers for head positioning"), 0, wxALIGN_CENTER,
        0);
    pictureColumn->Add(markers, 0, wxALIGN_CENTER | wxALL, kBorder);
    row->Add(pictureColumn, 1, wxALIGN_CENTER | wxALL, kBorder);

    // The height of 20 is only a minimum: wxEXPAND stretches the line over the full height of the
    // row.
    row->Add(new wxStaticLine(parent, ID_MD_BARBIERI_LINE, wxDefaultPosition, wxSize(-1, 20), wxLI_VERTICAL,
                 "staticLine"),
        0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);

    auto* padColumn = new wxBoxSizer(wxVERTICAL);
    auto* padBox = new wxBoxSizer(wxHORIZONTAL);
    // Three columns with gaps of 2 pixels, and all cells of equal size. The nine keys fill the
    // grid row by row, so it becomes a 3 by 3 pad.
    auto* pad = new wxGridSizer(3, 2, 2);
    // One blank picture is shared by the four corner keys. They are still real buttons with ids of
    // their own and send events like the others.
    const wxBitmap blank = MDStatusBitmapsFunc(0);
    struct Key {
        int id;
        wxBitmap picture;
    };
    // The position in this table is the position on the pad: the second entry is top centre, the
    // fifth is the middle, the eighth is bottom centre. The pictures are numbered differently,
    // with offsets 0 to 4 for left, up, right, down and the middle key, so the table order cannot
    // replace the offsets.
    const Key keys[] = {
        {ID_MD_BARBIERI_PAD_HOME, blank},
        {ID_MD_BARBIERI_PAD_UP, MDBarbieriSpectroBitmapsFunc(ID_MD_BARBIERI_PICTURE_FIRST + 1)},
        {ID_MD_BARBIERI_PAD_END, blank},
        {ID_MD_BARBIERI_PAD_LEFT, MDBarbieriSpectroBitmapsFunc(ID_MD_BARBIERI_PICTURE_FIRST)},
        {ID_MD_BARBIERI_HEAD_TOGGLE, MDBarbieriSpectroBitmapsFunc(ID_MD_BARBIERI_PICTURE_FIRST + 4)},
        {ID_MD_BARBIERI_PAD_RIGHT, MDBarbieriSpectroBitmapsFunc(ID_MD_BARBIERI_PICTURE_FIRST + 2)},
        {ID_MD_BARBIERI_PAD_HEAD_UP, blank},
        {ID_MD_BARBIERI_PAD_DOWN, MDBarbieriSpectroBitmapsFunc(ID_MD_BARBIERI_PICTURE_FIRST + 3)},
        {ID_MD_BARBIERI_PAD_HEAD_DOWN, blank},
    };
    for (const Key& k : keys)
        pad->Add(new MvwxBitmapButton(parent, k.id, wxSize(32, 32), k.picture, wxBitmap(), wxBitmap(), wxBitmap()), 0,
            wxALIGN_CENTER, 0);
    padBox->Add(pad, 0, wxALIGN_CENTER | wxALL, kBorder);
    padColumn->Add(padBox, 0, wxALIGN_CENTER | wxALL, kBorder);
    padColumn->Add(10, 10, 1, wxALIGN_CENTER, 0);

    auto* grid = new wxFlexGridSizer(2, 0, 0);
    // Only the value column grows, so the captions Step and Position keep their natural width.
    grid->AddGrowableCol(1);
    grid->Add(Label(parent, ID_MD_BARBIERI_STEP_LABEL, "Step:", wxDefaultSize, wxALIGN_RIGHT), 0,
        wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL, kBorder);
    auto* steps = new wxBoxSizer(wxHORIZONTAL);
    struct StepRadio {
        int id;
        const char* label;
    };
    // The entries name their type because the loop cannot deduce one from bare braces. The first
    // button carries wxRB_GROUP and opens the group for the next three, so the step 1 entry has to
    // stay first.
    for (const StepRadio& s : {StepRadio{ID_MD_BARBIERI_STEP_1, "1"}, StepRadio{ID_MD_BARBIERI_STEP_5, "5"},
             StepRadio{ID_MD_BARBIERI_STEP_20, "20"}, StepRadio{ID_MD_BARBIERI_STEP_100, "100"}}) {
        auto* radio = new wxRadioButton(parent, s.id, s.label, wxDefaultPosition, wxDefaultSize,
            s.id == ID_MD_BARBIERI_STEP_1 ? wxRB_GROUP : 0, wxDefaultValidator, "radioButton");
        // Step 1 is selected at the start, so the step group has a defined value before the user
        // touches it.
        if (s.id == ID_MD_BARBIERI_STEP_1)
            radio->SetValue(true);
        steps->Add(radio, 0, wxALIGN_CENTER | wxALL, kBorder);
    }
    grid->Add(steps, 0, wxALIGN_CENTER, 0);
    grid->Add(Label(parent, ID_MD_BARBIERI_POSITION_LABEL, "Position:"), 0, wxALIGN_CENTER | wxALL, kBorder);
    auto* position = new wxBoxSizer(wxHORIZONTAL);
    // With wxTE_PROCESS_ENTER the field reports Enter as an event of its own. Without the style
    // the key would go to the dialog's default button, Next, and leave the page while a position
    // is being typed.
    position->Add(Text(parent, ID_MD_BARBIERI_POSITION_X, wxSize(40, -1), wxTE_PROCESS_ENTER), 0,
        wxALIGN_CENTER | wxALL, kBorder);
    position->Add(Label(parent, ID_MD_BARBIERI_POSITION_SLASH, "/"), 0, wxALIGN_CENTER, 0);
    position->Add(Text(parent, ID_MD_BARBIERI_POSITION_Y, wxSize(40, -1), wxTE_PROCESS_ENTER), 0,
        wxALIGN_CENTER | wxALL, kBorder);
    grid->Add(position, 0, wxALIGN_CENTER, 0);
    padColumn->Add(grid, 0, wxALIGN_CENTER, 0);
    row->Add(padColumn, 1, wxALIGN_CENTER | wxALL, kBorder);

    box->Add(row, 1, wxEXPAND, 0);
    item0->Add(box, 1, wxEXPAND | wxALL, kBorder);
    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

// Takes no flags, since it is built only as a page: it always asks for the sizer to be set and
// never for a fit.
wxSizer* MDBarbieriSpectroInfoDlgFunc(wxWindow* parent)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(
        new wxStaticBox(parent, -1, "", wxDefaultPosition, wxDefaultSize, 0, "groupBox"), wxVERTICAL);
    gBarbieriInfoBoxSizer = box;
    // The two spacers share the free height 1 to 2, so the text stands above the middle: with 300
    // free, 100 lie above it and 200 below. Each keeps at least 20.
    box->Add(20, 20, 1, wxALIGN_CENTER, 0);
    // %PAGE% is ordinary label text and would be shown as it is, so it has to be replaced by a
    // number before the page appears. After the replacement the label no longer contains the mark,
    // so the next page needs the full text again.
    box->Add(Label(parent, ID_MD_BARBIERI_PAGE_PROMPT,
                 "Please put page %PAGE% on the measuring table,\ncheck the chart position and if necessary "
                 "recalibrate \nthe chart corners again.\n\nThen click <Start> to measure the next page."),
        0, wxALIGN_CENTER | wxALL, kBorder);
    box->Add(20, 20, 2, wxALIGN_CENTER, 0);
    item0->Add(box, 1, wxEXPAND | wxALL, kBorder);
    return MvwxInstallLayout(parent, item0, false, true);
}

// ---- Techkon wizard -----------------------------------------------------------------------

wxSizer* gTechkonOptionsPageSizer = nullptr;
// The two spacer pointers belong to the left and right cell of one grid row in
// MDTechkonOptionsDlgFunc, not to two separate rows.
wxSizer* gTechkonSpacerRowSizer1 = nullptr;
wxSizer* gTechkonSpacerRowSizer2 = nullptr;

// Uses the toolkit's own wxNotebook instead of MvwxBook, so code that handles this control must
// not treat it as an MvwxBook. The outer sizer is returned without being installed, and the caller
// has to attach it.
wxSizer* MDTechkonDlgFunc(wxWindow* parent)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    auto* item1 = new wxBoxSizer(wxVERTICAL);
    auto* notebook =
        new wxNotebook(parent, ID_MD_TECHKON_NOTEBOOK, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    wxPanel* page = Page(notebook);
    MDTechkonOptionsDlgFunc(page, false, true);
    notebook->AddPage(page, "SpectroJet", false, -1);
    item1->Add(notebook, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(item1, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(Button(parent, ID_MD_TECHKON_REFRESH, "Refresh"), 0, wxALIGN_CENTER | wxALL, kBorder);
    // The minimum of 50, against 10 in the other button rows, keeps a clear gap after Refresh even
    // in a narrow window.
    buttons->Add(50, 10, 1, wxALIGN_CENTER, kBorder);
    buttons->Add(Button(parent, ID_MD_TECHKON_APPLY, "Apply"), 0, wxALIGN_CENTER | wxALL, kBorder);
    wxButton* ok = Button(parent, ID_MD_TECHKON_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALIGN_CENTER | wxALL, kBorder);
    item0->Add(buttons, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);
    return item0;
}

// Fills a grid of two columns, captions left and inputs right. Cells are assigned purely by the
// order of the Add calls, so each line has to add exactly two items; a single one would shift all
// that follow into the wrong column.
wxSizer* MDTechkonOptionsDlgFunc(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    gTechkonOptionsPageSizer = item0;
    wxStaticBoxSizer* box = Group(parent, "Measurement", wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    // Both columns grow with the default proportion of 0, which shares the spare width equally
    // between them.
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);
    const int labelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    const int valueFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;
    // Adds one complete grid line, the caption and a cell with field and unit, and so keeps the
    // pairs intact. The unit has no left margin because the field's own right margin of 5 already
    // separates the two.
    auto lengthRow = [&](int labelId, const char* label, int fieldId, int unitId) {
        grid->Add(Label(parent, labelId, label), 0, labelFlags, kBorder);
        auto* cell = new wxBoxSizer(wxHORIZONTAL);
        cell->Add(Text(parent, fieldId, wxSize(80, -1)), 1, valueFlags, kBorder);
        cell->Add(Label(parent, unitId, "mm"), 0, wxALIGN_CENTER | wxRIGHT | wxTOP | wxBOTTOM, kBorder);
        grid->Add(cell, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);
    };
    lengthRow(ID_MD_TECHKON_PATCH_WIDTH_LABEL, "Patch Width:", ID_MD_TECHKON_PATCH_WIDTH, ID_MD_TECHKON_PATCH_WIDTH_UNIT);
    lengthRow(ID_MD_TECHKON_GAP_WIDTH_LABEL, "Gap Width:", ID_MD_TECHKON_GAP_WIDTH, ID_MD_TECHKON_GAP_WIDTH_UNIT);
    lengthRow(ID_MD_TECHKON_SCAN_LENGTH_LABEL, "Scan Length:", ID_MD_TECHKON_SCAN_LENGTH, ID_MD_TECHKON_SCAN_LENGTH_UNIT);
    grid->Add(Label(parent, ID_MD_TECHKON_BOUNDARIES_LABEL, "Remove Scan Boundaries:"), 0, labelFlags, kBorder);
    grid->Add(new wxCheckBox(parent, ID_MD_TECHKON_BOUNDARIES, "", wxDefaultPosition, wxDefaultSize, 0,
                  wxDefaultValidator, "check"),
        0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // The loop runs twice and fills the two cells of one grid line with spacers of 10 by 10. Each
    // spacer is wrapped in a sizer because a bare spacer has no pointer to show or hide it by. The
    // line loses its height only when both cells are hidden.
    for (wxSizer** handle : {&gTechkonSpacerRowSizer1, &gTechkonSpacerRowSizer2}) {
        auto* cell = new wxBoxSizer(wxHORIZONTAL);
        cell->Add(10, 10, 0, wxALIGN_CENTER, kBorder);
        *handle = cell;
        grid->Add(cell, 0, wxALIGN_CENTER, kBorder);
    }
    grid->Add(Label(parent, ID_MD_TECHKON_CONDITION_LABEL, "Meas. Condition:"), 1, labelFlags, kBorder);
    grid->Add(SizedChoice(parent, ID_MD_TECHKON_CONDITION, 100), 0, valueFlags, kBorder);
    // The order makes the index usable as a switch value: 0 is off and 1 is on. Swapping the
    // entries would reverse it.
    wxArrayString onOff;
    onOff.Add("Off");
    onOff.Add("On");
    grid->Add(Label(parent, ID_MD_TECHKON_POLFILTER_LABEL, "Polarization Filter:"), 0, labelFlags, kBorder);
    grid->Add(SizedChoice(parent, ID_MD_TECHKON_POLFILTER, 80, onOff), 0, valueFlags, kBorder);
    grid->Add(Label(parent, ID_MD_TECHKON_ILLUMINANT_LABEL, "Illuminant:"), 0, labelFlags, kBorder);
    // Illuminant and observer start as empty lists, unlike the filter choice above, and have to be
    // filled before a selection is made.
    grid->Add(SizedChoice(parent, ID_MD_TECHKON_ILLUMINANT, 80), 0, valueFlags, kBorder);
    grid->Add(Label(parent, ID_MD_TECHKON_OBSERVER_LABEL, "Observer:"), 0, labelFlags, kBorder);
    grid->Add(SizedChoice(parent, ID_MD_TECHKON_OBSERVER, 80), 0, valueFlags, kBorder);
    box->Add(grid, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);
    item0->Add(box, 1, wxEXPAND | wxALL, kBorder);
    return MvwxInstallLayout(parent, item0, callFit, setSizer);
}

// ---- eXact wizard -------------------------------------------------------------------------

wxSizer* geXactMeasureOptionsBoxSizer = nullptr;
// The pointers for scan options, patch count, paper white, device info and status are all set in
// one run of MDeXactOptionsDlgFunc, which MDeXactDlgFunc calls for its only page.
wxSizer* geXactScanOptionsBoxSizer = nullptr;
wxSizer* geXactPatchCountSizer = nullptr;
wxSizer* geXactPaperWhiteBoxSizer = nullptr;
wxSizer* geXactInfoBoxSizer = nullptr;
wxSizer* geXactStatusSizer = nullptr;

// Creates one page and the button row and returns the outer sizer for the caller to install. The
// book has proportion 1 and takes the spare height.
wxSizer* MDeXactDlgFunc(wxWindow* parent)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    auto* item1 = new wxBoxSizer(wxVERTICAL);
    auto* book = new MvwxBook(parent, ID_MD_EXACT_BOOK, wxDefaultSize, 0);
    wxPanel* page = Page(book);
    MDeXactOptionsDlgFunc(page);
    book->AddPage(page, "eXact", false, -1);
    item1->Add(book, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(item1, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(Button(parent, ID_MD_EXACT_REFRESH, "Refresh"), 0, wxALIGN_CENTER | wxALL, kBorder);
    buttons->Add(10, 10, 1, wxALIGN_CENTER, kBorder);
    buttons->Add(Button(parent, ID_MD_EXACT_APPLY, "Apply"), 0, wxALIGN_CENTER | wxALL, kBorder);
    wxButton* ok = Button(parent, ID_MD_EXACT_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALIGN_CENTER | wxALL, kBorder);
    item0->Add(buttons, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    return item0;
}

// Stacks four framed groups and a status line, all with proportion 0, so they keep their height
// and spare room collects at the bottom of the page. The page installs itself without a fit.
wxSizer* MDeXactOptionsDlgFunc(wxWindow* parent)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    const int labelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    // Adds the row to the given box itself; the result is needed only by callers that keep a
    // pointer to the row. The label has proportion 1 and the control 0, so the control keeps its
    // designed width at the right edge.
    auto labelRow = [&](wxSizer* box, int labelId, const char* label, wxWindow* control, int flags) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(Label(parent, labelId, label), 1, labelFlags, kBorder);
        row->Add(control, 0, flags, kBorder);
        box->Add(row, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);
        return row;
    };

    wxStaticBoxSizer* measure = Group(parent, "Measure Options", wxVERTICAL);
    geXactMeasureOptionsBoxSizer = measure;
    // The entries are in the order of their numbers, so the index equals the digit: index 2 is M2.
    wxArrayString conditions;
    for (const char* name : {"M0", "M1", "M2", "M3"})
        conditions.Add(name);
    labelRow(measure, ID_MD_EXACT_CONDITION_LABEL, "Meas. Condition:",
        SizedChoice(parent, ID_MD_EXACT_CONDITION, 100, conditions), wxALIGN_CENTER_VERTICAL | wxALL);
    item0->Add(measure, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    wxStaticBoxSizer* scan = Group(parent, "Scan Options", wxVERTICAL);
    geXactScanOptionsBoxSizer = scan;
    // The range is 2 to 100 and starts at 2, so a count of 1 cannot be entered, unlike in the
    // other spin controls here, which start at 1. The text, the minimum and the start value have
    // to be changed together.
    auto* count = NotNarrowerThanNatural(new wxSpinCtrl(parent, ID_MD_EXACT_PATCH_COUNT, "2", wxDefaultPosition,
        wxSize(100, -1), 0, 2, 100, 2, "wxSpinCtrl"));
    geXactPatchCountSizer =
        labelRow(scan, ID_MD_EXACT_PATCH_COUNT_LABEL, "Number of Patches:", count, wxALIGN_CENTER | wxALL);
    labelRow(scan, ID_MD_EXACT_PATCH_WIDTH_LABEL, "Patch width (mm):",
        Text(parent, ID_MD_EXACT_PATCH_WIDTH, wxSize(100, -1)), wxALIGN_CENTER | wxALL);
    labelRow(scan, ID_MD_EXACT_GAP_WIDTH_LABEL, "Gaps Width (mm):", Text(parent, ID_MD_EXACT_GAP_WIDTH, wxSize(100, -1)),
        wxALIGN_CENTER | wxALL);
    labelRow(scan, ID_MD_EXACT_CHART_WIDTH_LABEL, "Chart Width (mm):",
        Text(parent, ID_MD_EXACT_CHART_WIDTH, wxSize(100, -1)), wxALIGN_CENTER | wxALL);
    item0->Add(scan, 0, wxEXPAND | wxALL, kBorder);

    wxStaticBoxSizer* white = Group(parent, "Paper White", wxVERTICAL);
    geXactPaperWhiteBoxSizer = white;
    auto* whiteRow = new wxBoxSizer(wxHORIZONTAL);
    // Read-only, so the value can come only from code, not from typing. With proportion 1 the
    // field takes the width that the button leaves.
    whiteRow->Add(Text(parent, ID_MD_EXACT_PAPER_WHITE, wxSize(120, -1), wxTE_READONLY), 1,
        wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* measureButton = new wxButton(parent, ID_MD_EXACT_MEASURE, "Measure", wxDefaultPosition, wxSize(100, -1), 0,
        wxDefaultValidator, "button");
    whiteRow->Add(measureButton, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    white->Add(whiteRow, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);
    item0->Add(white, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    wxStaticBoxSizer* info = Group(parent, "Device Info", wxVERTICAL);
    geXactInfoBoxSizer = info;
    info->Add(Text(parent, ID_MD_EXACT_DEVICE_INFO, wxSize(300, 80), wxTE_MULTILINE | wxTE_READONLY), 0,
        wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(info, 0, wxEXPAND | wxALL, kBorder);

    auto* status = new wxBoxSizer(wxVERTICAL);
    geXactStatusSizer = status;
    // The text is empty at first, so the designed width of 350 gives the line its room and also
    // sets a lower limit for the width of the page. wxST_NO_AUTORESIZE keeps that size when
    // messages change.
    status->Add(Label(parent, ID_MD_EXACT_STATUS, "", wxSize(350, -1), wxST_NO_AUTORESIZE), 0,
        wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(status, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, kBorder);
    return MvwxInstallLayout(parent, item0, false, true);
}

// ---- FD-9 wizard --------------------------------------------------------------------------

wxSizer* gFD9MeasureOptionsBoxSizer = nullptr;
// The pointers from here on are set by MDFD9OptionsDlgFunc. Columns, chart width and chart height
// have one each, while Rows and Number of Pages can be reached only through the page options
// group.
wxSizer* gFD9MeasConditionSizer = nullptr;
wxSizer* gFD9PageOptionsBoxSizer = nullptr;
wxSizer* gFD9ColumnsSizer = nullptr;
wxSizer* gFD9ChartWidthSizer = nullptr;
wxSizer* gFD9ChartHeightSizer = nullptr;
wxSizer* gFD9ChartOptionsBoxSizer = nullptr;
wxSizer* gFD9ChartDefinitionSizer = nullptr;
// The two TopLeft rows lie inside the chart definition sizer, so hiding that sizer hides them too,
// whatever state they have themselves.
wxSizer* gFD9TopLeftXSizer = nullptr;
wxSizer* gFD9TopLeftYSizer = nullptr;

// Here the text field below the book takes the spare height, not the book: its wrapper has
// proportion 1 and the book's has 0. The caller has to install the returned sizer, as only the two
// pages install their own.
wxSizer* MDFD9DlgFunc(wxWindow* parent)
{
    auto* item0 = new wxBoxSizer(wxVERTICAL);
    auto* item1 = new wxBoxSizer(wxVERTICAL);
    auto* book = new MvwxBook(parent, ID_MD_FD9_BOOK, wxDefaultSize, 0);
    wxPanel* settings = Page(book);
    MDFD9OptionsDlgFunc(settings);
    book->AddPage(settings, "Title", false, -1);
    wxPanel* information = Page(book);
    MDFD9InfoDlgFunc(information);
    book->AddPage(information, "Information", false, -1);
    item1->Add(book, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(item1, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* item2 = new wxBoxSizer(wxHORIZONTAL);
    item2->Add(Text(parent, ID_MD_FD9_INFO, wxSize(-1, 60), wxTE_MULTILINE | wxTE_READONLY), 1,
        wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(item2, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(Button(parent, ID_MD_FD9_REFRESH, "Refresh"), 0, wxALIGN_CENTER | wxALL, kBorder);
    buttons->Add(10, 10, 1, wxALIGN_CENTER, kBorder);
    buttons->Add(Button(parent, ID_MD_FD9_BACK, "Back"), 0, wxALIGN_CENTER | wxALL, kBorder);
    wxButton* next = Button(parent, ID_MD_FD9_NEXT, "Next");
    next->SetDefault();
    buttons->Add(next, 0, wxALIGN_CENTER | wxALL, kBorder);
    item0->Add(buttons, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM, kBorder);
    return item0;
}

// Two columns of equal width: measure and page options on the left, chart options on the right.
// Small helpers build the rows, and since they capture local variables by reference they are used
// only inside this function.
wxSizer* MDFD9OptionsDlgFunc(wxWindow* parent)
{
    auto* item0 = new wxBoxSizer(wxHORIZONTAL);
    const int labelFlags = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL;
    const int rowFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL;
    // Returns a row that holds only its label and is already part of the group; the caller then
    // adds the input. The row appears at the place where this call is made, not where the input is
    // added.
    auto labelled = [&](wxSizer* into, int labelId, const char* label) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(Label(parent, labelId, label), 1, labelFlags, kBorder);
        into->Add(row, 0, rowFlags, kBorder);
        return row;
    };
    // All eight unit labels of the page share ID_MD_FD9_UNIT, so a search by that id finds just
    // one of them. The left margin is left out because the field before the unit already has one
    // on its right.
    auto unit = [&](wxSizer* row) { row->Add(Label(parent, ID_MD_FD9_UNIT, "mm"), 0, wxALIGN_CENTER | wxRIGHT | wxTOP | wxBOTTOM, kBorder); };
    auto spin = [&](int id) {
        return NotNarrowerThanNatural(
            new wxSpinCtrl(parent, id, "1", wxDefaultPosition, wxSize(100, -1), 0, 1, 100, 1, "wxSpinCtrl"));
    };

    auto* left = new wxBoxSizer(wxVERTICAL);
    wxStaticBoxSizer* measure = Group(parent, "Measure Options", wxVERTICAL);
    gFD9MeasureOptionsBoxSizer = measure;
    wxArrayString conditions;
    for (const char* name : {"M0", "M1", "M2", "M3"})
        conditions.Add(name);
    // The row is stored in the global first, and the choice is then added through it, so the
    // statement below relies on this assignment.
    gFD9MeasConditionSizer = labelled(measure, ID_MD_FD9_CONDITION_LABEL, "Meas. Condition");
    gFD9MeasConditionSizer->Add(new wxChoice(parent, ID_MD_FD9_CONDITION, wxDefaultPosition, wxDefaultSize, conditions,
                                    0, wxDefaultValidator, "choice"),
        1, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    left->Add(measure, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);

    wxStaticBoxSizer* pageBox = Group(parent, "Page Options", wxVERTICAL);
    gFD9PageOptionsBoxSizer = pageBox;
    labelled(pageBox, ID_MD_FD9_ROWS_LABEL, "Rows:")->Add(spin(ID_MD_FD9_ROWS), 1, wxALIGN_CENTER | wxALL, kBorder);
    gFD9ColumnsSizer = labelled(pageBox, ID_MD_FD9_COLS_LABEL, "Columns:");
    gFD9ColumnsSizer->Add(spin(ID_MD_FD9_COLS), 1, wxALIGN_CENTER | wxALL, kBorder);
    labelled(pageBox, ID_MD_FD9_PAGE_COUNT_LABEL, "Number of Pages:")
        ->Add(Label(parent, ID_MD_FD9_PAGE_COUNT, "0"), 1, labelFlags, kBorder);
    // The field and its unit go into a cell of their own with proportion 1, as large as the
    // label's share. The field thus starts at the middle line, like the spin controls of the rows
    // above it.
    auto sizeRow = [&](int labelId, const char* label, int fieldId) {
        wxBoxSizer* row = labelled(pageBox, labelId, label);
        auto* cell = new wxBoxSizer(wxHORIZONTAL);
        cell->Add(Text(parent, fieldId, wxSize(80, -1)), 1, wxALIGN_CENTER | wxALL, kBorder);
        unit(cell);
        row->Add(cell, 1, wxALIGN_CENTER, kBorder);
        return row;
    };
    gFD9ChartWidthSizer = sizeRow(ID_MD_FD9_CHART_WIDTH_LABEL, "Chart width:", ID_MD_FD9_CHART_WIDTH);
    gFD9ChartHeightSizer = sizeRow(ID_MD_FD9_CHART_HEIGHT_LABEL, "Chart height:", ID_MD_FD9_CHART_HEIGHT);
    left->Add(pageBox, 1, wxEXPAND | wxALL, kBorder);
    item0->Add(left, 1, wxEXPAND, kBorder);

    wxStaticBoxSizer* chart = Group(parent, "Chart Options", wxVERTICAL);
    gFD9ChartOptionsBoxSizer = chart;
    // Two columns of equal width, filled row by row: caption and first radio button, then spacer
    // and second radio button.
    auto* grid = new wxGridSizer(2, 0, 0);
    grid->Add(Label(parent, ID_MD_FD9_MODE_LABEL, "Measure Mode:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Opens the radio group; the chart definition button is created next without wxRB_GROUP and
    // joins it. Freeform is selected at the start.
    auto* freeform = new wxRadioButton(parent, ID_MD_FD9_FREEFORM, "Freeform", wxDefaultPosition, wxDefaultSize,
        wxRB_GROUP, wxDefaultValidator, "radioButton");
    freeform->SetValue(true);
    grid->Add(freeform, 0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    // Fills the cell under the caption. Without it the second radio button would move to the left
    // column instead of standing below the first.
    grid->Add(10, 10, 0, wxALIGN_CENTER, kBorder);
    grid->Add(new wxRadioButton(parent, ID_MD_FD9_CHART_DEFINITION, "Chart definition", wxDefaultPosition,
                  wxDefaultSize, 0, wxDefaultValidator, "radioButton"),
        0, wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    chart->Add(grid, 0, rowFlags, kBorder);
    chart->Add(new wxStaticLine(parent, ID_MD_FD9_LINE, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL, "staticLine"),
        0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    auto* definition = new wxBoxSizer(wxVERTICAL);
    // Holds all six size rows, so the whole set can be shown or hidden with one call when the mode
    // changes. The mode buttons and the line above lie outside it and stay.
    gFD9ChartDefinitionSizer = definition;
    struct Row {
        int labelId;
        const char* label;
        int fieldId;
        // Null for a row that needs no pointer from outside; the loop checks this before it
        // writes.
        wxSizer** handle;
    };
    const Row rows[] = {
        {ID_MD_FD9_PATCH_WIDTH_LABEL, "Patch width:", ID_MD_FD9_PATCH_WIDTH, nullptr},
        {ID_MD_FD9_PATCH_HEIGHT_LABEL, "Patch height:", ID_MD_FD9_PATCH_HEIGHT, nullptr},
        {ID_MD_FD9_GAP_WIDTH_LABEL, "Gap size (horizontal):", ID_MD_FD9_GAP_WIDTH, nullptr},
        {ID_MD_FD9_GAP_HEIGHT_LABEL, "Gap size (vertical):", ID_MD_FD9_GAP_HEIGHT, nullptr},
        {ID_MD_FD9_TOP_LEFT_X_LABEL, "TopLeft X:", ID_MD_FD9_TOP_LEFT_X, &gFD9TopLeftXSizer},
        {ID_MD_FD9_TOP_LEFT_Y_LABEL, "TopLeft Y:", ID_MD_FD9_TOP_LEFT_Y, &gFD9TopLeftYSizer},
    };
    for (const Row& r : rows) {
        wxBoxSizer* row = labelled(definition, r.labelId, r.label);
        // Proportion 0 keeps the field at its width of 80, so the label takes the spare width and
        // field and unit stand at the right edge, unlike the chart size rows on the left.
        row->Add(Text(parent, r.fieldId, wxSize(80, -1)), 0, wxALIGN_CENTER | wxALL, kBorder);
        unit(row);
        // Only the two TopLeft entries name a global; for the other four the finished row stays
        // known to its sizer alone.
        if (r.handle)
            *r.handle = row;
    }
    chart->Add(definition, 1, rowFlags, kBorder);
    item0->Add(chart, 1, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL, kBorder);
    return MvwxInstallLayout(parent, item0, false, true);
}

// A framed label that is empty at the start and fills the page, so a longer text set through its
// id has the whole frame as its room.
wxSizer* MDFD9InfoDlgFunc(wxWindow* parent)
{
    auto* item0 = new wxBoxSizer(wxHORIZONTAL);
    wxStaticBoxSizer* box = Group(parent, "Information", wxVERTICAL);
    box->Add(Label(parent, ID_MD_FD9_INFO_TEXT, ""), 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, kBorder);
    item0->Add(box, 1, wxEXPAND | wxALL, kBorder);
    return MvwxInstallLayout(parent, item0, false, true);
}
