// The wizard layouts built into placeholder dialogs: controls, ids, labels, sizer flags,
// the sizer handles, and which layout installs its sizer.
#include "MvwxClasses/MvwxDeviceSelection_wdr.h"

#include <cstring>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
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

#include "MvwxClasses/Mvwx.h"
#include "MvwxClasses/MvwxBook.h"
#include "MvwxClasses/MvwxControls.h"
#include "MvwxTestSupport.h"

namespace {

// Holds the handler that wxSetAssertHandler returned in SetUp, so TearDown can put it back. There
// is one slot for the whole process, which is enough as long as SetUp and TearDown alternate; a
// second install before the restore would overwrite the original handler.
wxAssertHandler_t gPrevious = nullptr;
// Stands in for the toolkit's own assertion handling while a test runs. A sizer-flag assertion is
// dropped; any other one becomes a test failure reported at the file and line the toolkit passed
// in. In both cases the handler returns, so the layout code carries on and the remaining checks
// still run.
void FailOtherAssertions(const wxString& file, int line, const wxString& function, const wxString& condition,
    const wxString& message)
{
    // The decision rests on the message alone, not on file or condition. The exemption is needed
    // because the layouts deliberately carry pairings such as wxEXPAND with an alignment flag,
    // which the tests below pin as expected values although wxWidgets' sizers can assert on them.
    if (MvwxIsSizerFlagsAssertion(message))
        return;
    // The utf8_str() buffers are temporaries that live until the end of the full statement.
    // Conversion and streaming therefore have to stay in this one statement; storing one of the
    // data() pointers for later use would leave it dangling.
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "toolkit assertion \"" << condition.utf8_str().data()
                                                 << "\" in " << function.utf8_str().data();
}

// Gives each test its own assertion handler and a list of the dialogs it opened. A test builds a
// layout into a dialog, or into a panel below one, and inspects it without showing it. Panels and
// controls need no cleanup of their own, since a wxWindow destroys its children.
class WizardLayoutTest : public ::testing::Test {
protected:
    // The handler has to be in place before a layout function runs, because sizer assertions are
    // raised while items are being added, not when the finished layout is inspected.
    void SetUp() override { gPrevious = wxSetAssertHandler(FailOtherAssertions); }
    void TearDown() override
    {
        // Dialogs go first and the old handler comes back last, so an assertion raised during
        // destruction is still reported as a failure of this test. EXPECT rather than ASSERT keeps
        // the loop going: one dialog that does not go away must not leave the others alive or the
        // handler installed.
        for (wxDialog* dialog : mDialogs)
            EXPECT_TRUE(MvwxDestroyAndWait(dialog));
        wxSetAssertHandler(gPrevious);
    }
    // Returns a parentless dialog and records it for TearDown. The caller borrows the pointer and
    // must not destroy it, or TearDown would work on a dead window. A test may ask for several;
    // they all stay alive until the test ends, which the handle comparisons depend on.
    wxDialog* Dialog()
    {
        auto* dialog = new wxDialog(nullptr, wxID_ANY, "wizard");
        mDialogs.push_back(dialog);
        return dialog;
    }
    std::vector<wxDialog*> mDialogs;
};

// Finds the sizer item that holds a window, which is where proportion, flags and border are
// stored. Null comes back for a null window and for one that was never added to a sizer. The
// search need not be recursive, since GetContainingSizer already names the direct sizer.
const wxSizerItem* Placement(wxWindow* window)
{
    wxSizer* sizer = window ? window->GetContainingSizer() : nullptr;
    return sizer ? sizer->GetItem(window) : nullptr;
}

// One expected control, as a row of the tables below. Position in a table has no meaning: each
// entry is looked up by id, so a table says nothing about the visual order.
struct Control {
    int id;
    wxClassInfo* kind;
    // An empty string is a real expectation, that the label is empty, and differs from null.
    // Choices, spin controls, books and bitmaps are listed with null.
    const char* label;  // null: not checked
    // Both are compared for equality with the sizer item, so flags must name the complete set, not
    // merely the bits of interest.
    int proportion, flags;
};

// Checks every listed control below parent for kind, label and placement. A failed ASSERT leaves
// this function only: the entries after it are skipped, but the calling test continues with its
// next statement. Controls that are present but not listed go unnoticed; tests that care count
// items or ids separately.
void ExpectControls(wxWindow* parent, const std::vector<Control>& controls)
{
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        // FindWindow searches all descendants and stops at the first match, so a control inside a
        // notebook page would also be found from the dialog. The parent check below is what
        // rejects it, and it also means that each table must be run against the window that
        // directly owns the controls.
        wxWindow* window = parent->FindWindow(c.id);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetParent(), parent);
        // IsKindOf accepts derived classes. That lets a table name wxGrid for a control that the
        // test then casts to MvwxGridCheckboxCtrl.
        EXPECT_TRUE(window->IsKindOf(c.kind)) << window->GetClassInfo()->GetClassName();
        if (c.label) {
            EXPECT_EQ(window->GetLabel(), c.label);
        }
        const wxSizerItem* item = Placement(window);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetProportion(), c.proportion);
        EXPECT_EQ(item->GetFlag(), c.flags);
        // All listed controls share the border width 5. The sizer item stores the width whatever
        // sides are flagged, so an entry with just wxLEFT still reports 5; the sides themselves
        // are covered by the flag comparison.
        EXPECT_EQ(item->GetBorder(), 5);
    }
}

// Flag pair shared by rows and controls that fill their cell. Combining expansion with vertical
// centring is the sort of pairing the sizer checks may object to, but it is part of the expected
// layout and gets compared bit for bit, so it cannot be simplified here alone.
const int kColumn = wxEXPAND | wxALIGN_CENTER_VERTICAL;

// Checks the body layout in two stages: first the dialog's direct children through ExpectControls,
// then the nesting of sizers, the panel and the book page. The controls inside the page are not in
// the table, because their parent is the page and not the dialog.
TEST_F(WizardLayoutTest, I1ProBodyWithBookPanelAndButtons)
{
    wxDialog* dialog = Dialog();
    wxSizer* top = MDi1ProPanelFunc(dialog);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(dialog->GetSizer(), nullptr);  // the wizard installs it
    // From here the dialog owns the sizer and deletes it along with itself. The check before it
    // must come first: after SetSizer it could no longer show that the layout function left the
    // installation to its caller.
    dialog->SetSizer(top);
    ExpectControls(dialog, {
        {ID_MD_I1PRO_BOOK, wxCLASSINFO(MvwxBook), nullptr, 1, kColumn | wxALL},
        {ID_MD_I1PRO_EXTENDED_PANEL, wxCLASSINFO(wxPanel), nullptr, 1, kColumn | wxALL},
        {ID_MD_I1PRO_REFRESH, wxCLASSINFO(wxButton), "Refresh", 0, wxALIGN_CENTER | wxALL},
        {ID_MD_I1PRO_BACK, wxCLASSINFO(wxButton), "Back", 0, wxALIGN_CENTER | wxALL},
        {ID_MD_I1PRO_NEXT, wxCLASSINFO(wxButton), "Next", 0, wxALIGN_CENTER | wxALL},
    });
    // Three rows: the book's, the extended options area, the buttons.
    ASSERT_EQ(top->GetItemCount(), 3u);
    // The book has proportion 1 inside its row, but the row itself has 0, so spare height goes to
    // the extended options row at index 1. The size_t casts matter for index 0: a plain 0 could
    // also convert to a null window or sizer pointer, making the GetItem overloads ambiguous.
    EXPECT_EQ(top->GetItem(size_t(0))->GetProportion(), 0);
    EXPECT_EQ(top->GetItem(size_t(1))->GetSizer(), gi1ProExtendedOptionsSizer);
    EXPECT_EQ(top->GetItem(size_t(1))->GetProportion(), 1);
    EXPECT_EQ(top->GetItem(size_t(2))->GetFlag(), kColumn | wxLEFT | wxRIGHT | wxBOTTOM);
    // This GetItem call is not recursive, so the panel has to be a direct item of the sizer behind
    // the handle. Hiding or showing through that handle then reaches the panel.
    EXPECT_NE(gi1ProExtendedOptionsSizer->GetItem(dialog->FindWindow(ID_MD_I1PRO_EXTENDED_PANEL)), nullptr);
    wxSizer* buttons = top->GetItem(size_t(2))->GetSizer();
    // Three buttons and a spacer make the four items. The spacer at index 1 has proportion 1 and
    // absorbs the spare space, so one item stays at the near end and two are pushed to the far
    // end.
    ASSERT_EQ(buttons->GetItemCount(), 4u);
    EXPECT_TRUE(buttons->GetItem(size_t(1))->IsSpacer());
    EXPECT_EQ(buttons->GetItem(size_t(1))->GetProportion(), 1);
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->GetDefaultItem()), dialog->FindWindow(ID_MD_I1PRO_NEXT));

    auto* panel = dialog->FindWindow(ID_MD_I1PRO_EXTENDED_PANEL);
    EXPECT_EQ(panel->GetName(), "panel");
    // The panel is created without children, so its sizer item would have next to no height of its
    // own. The fixed minimum of 160 keeps the room reserved while the panel is empty.
    EXPECT_EQ(panel->GetMinSize().y, 160);
    EXPECT_EQ(panel->GetChildren().GetCount(), 0u);

    auto* book = dynamic_cast<MvwxBook*>(dialog->FindWindow(ID_MD_I1PRO_BOOK));
    ASSERT_EQ(book->GetPageCount(), 1u);
    EXPECT_EQ(book->GetPageText(0), "i1Pro");
    EXPECT_TRUE(book->HasFlag(wxBK_TOP));
    // The page is searched from its own pointer, so finding the condition control proves that it
    // lies within this page and not just somewhere in the dialog. A sizer on the page shows that
    // the page layout, unlike the body layout, was installed already.
    auto* page = dynamic_cast<wxPanel*>(book->GetPage(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetName(), "panel");
    EXPECT_TRUE(page->HasFlag(wxTAB_TRAVERSAL));
    EXPECT_NE(page->GetSizer(), nullptr);
    EXPECT_NE(page->FindWindow(ID_MD_I1PRO_CONDITION), nullptr);
}

// Runs the page layout on a bare panel, without the book around it. Unlike the body function, this
// one installs its sizer on the window it is given, so the test must not call SetSizer itself.
TEST_F(WizardLayoutTest, I1ProPageWithConditionRowAndRulerBox)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    wxSizer* top = MDi1ProOptionsFunc(page);
    EXPECT_EQ(page->GetSizer(), top);
    ExpectControls(page, {
        {ID_MD_I1PRO_CONDITION_LABEL, wxCLASSINFO(wxStaticText), "Meas. Condition", 1,
            wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL},
        {ID_MD_I1PRO_CONDITION, wxCLASSINFO(wxChoice), nullptr, 1, wxALIGN_CENTER_VERTICAL | wxALL},
        {ID_MD_I1PRO_USE_RULER, wxCLASSINFO(wxCheckBox), "Use Zebra Ruler", 1,
            wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL},
    });
    // The handle is a plain sizer pointer, so the cast both proves that it is a captioned group
    // and gives access to the static box. The box frames the controls but is not their parent:
    // ExpectControls has just confirmed that they are children of the page.
    auto* box = dynamic_cast<wxStaticBoxSizer*>(gi1ProMeasureOptionsSizer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetOrientation(), wxVERTICAL);
    EXPECT_EQ(box->GetStaticBox()->GetLabel(), "Measure Options");
    EXPECT_EQ(box->GetStaticBox()->GetName(), "groupBox");
    EXPECT_EQ(top->GetItem(size_t(0))->GetSizer(), box);
    EXPECT_EQ(top->GetItem(size_t(0))->GetFlag(), kColumn | wxALL);
    EXPECT_EQ(page->FindWindow(ID_MD_I1PRO_CONDITION_LABEL)->GetContainingSizer(), gi1ProConditionRowSizer);
    EXPECT_EQ(page->FindWindow(ID_MD_I1PRO_CONDITION)->GetContainingSizer(), gi1ProConditionRowSizer);
    // The checkbox must stay out of the condition row. Code that hides the row through its handle
    // would otherwise take the ruler option away too.
    EXPECT_NE(page->FindWindow(ID_MD_I1PRO_USE_RULER)->GetContainingSizer(), gi1ProConditionRowSizer);
    auto* choice = dynamic_cast<wxChoice*>(page->FindWindow(ID_MD_I1PRO_CONDITION));
    // The layout creates the list without entries, so its contents cannot determine a useful
    // width; the minimum of 150 supplies one. Filling the list is left to whoever uses the page.
    EXPECT_EQ(choice->GetCount(), 0u);
    EXPECT_EQ(choice->GetMinSize().x, 150);
    EXPECT_EQ(page->FindWindow(ID_MD_I1PRO_USE_RULER)->GetName(), "check");

    // A second run moves the handles to its own sizers.
    wxSizer* first = gi1ProConditionRowSizer;
    // The handles are globals that name the sizers of the latest run. The first page is still
    // alive here, so its sizer keeps its address and the new one must differ. Had the first page
    // been destroyed, the allocator could reuse the address and the comparison would prove
    // nothing.
    auto* other = new wxPanel(dialog);
    MDi1ProOptionsFunc(other);
    EXPECT_NE(gi1ProConditionRowSizer, first);
    EXPECT_EQ(other->FindWindow(ID_MD_I1PRO_CONDITION)->GetContainingSizer(), gi1ProConditionRowSizer);
}

TEST_F(WizardLayoutTest, ExtendedOptionsGridFillsItsPanel)
{
    // Each round builds a fresh dialog and panel. Reusing one panel would carry the minimum size
    // from the fitted round into the unfitted one and spoil the comparison at the end.
    for (bool fit : {true, false}) {
        SCOPED_TRACE(fit);
        wxDialog* dialog = Dialog();
        auto* panel = new wxPanel(dialog);
        wxSizer* top = MDExtendedOptionsFunc(panel, fit);
        EXPECT_EQ(panel->GetSizer(), top);
        ExpectControls(panel, {{ID_MD_EXTENDED_OPTIONS_GRID, wxCLASSINFO(wxGrid), nullptr, 1, kColumn | wxALL}});
        auto* grid = dynamic_cast<MvwxGridCheckboxCtrl*>(panel->FindWindow(ID_MD_EXTENDED_OPTIONS_GRID));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetName(), "grid");
        EXPECT_EQ(grid->GetNumberRows(), 0);
        EXPECT_EQ(grid->GetNumberCols(), 0);
        // With fit the panel's minimum follows the grid's 100 x 100 and the border.
        EXPECT_EQ(panel->GetMinSize().x >= 110, fit);
    }
}


// ---- i1iSis 2 -----------------------------------------------------------------------------

const int kLabelFlags = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL;

// Shared check for spin controls whose range is 1 to 100 and which start at 1. The width is a
// parameter because the pages differ: 60 for i1iSis 2, 150 for i1iO. A missing control and one of
// another class both give a null cast and stop the check at once.
void ExpectSpin(wxWindow* parent, int id, int width)
{
    SCOPED_TRACE(id);
    auto* spin = dynamic_cast<wxSpinCtrl*>(parent->FindWindow(id));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetMin(), 1);
    EXPECT_EQ(spin->GetMax(), 100);
    EXPECT_EQ(spin->GetValue(), 1);
    EXPECT_EQ(spin->GetMinSize().x, width);
    EXPECT_EQ(spin->GetName(), "wxSpinCtrl");
}

// Returns the frame of a captioned group. A null sizer and one without a static box both give
// null, so a caller that is not certain of the group has to check before reading the label.
wxStaticBox* BoxOf(wxSizer* sizer)
{
    auto* box = dynamic_cast<wxStaticBoxSizer*>(sizer);
    return box ? box->GetStaticBox() : nullptr;
}

// Same scheme as the i1Pro body, with two rows instead of three. There is no separate extended
// options row; the grid is on the second book page instead, which is why the book's row takes the
// growth here.
TEST_F(WizardLayoutTest, I1iSis2BodyWithTwoPagesAndButtons)
{
    wxDialog* dialog = Dialog();
    wxSizer* top = MDi1iSis2PanelFunc(dialog);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(dialog->GetSizer(), nullptr);
    dialog->SetSizer(top);
    ExpectControls(dialog, {
        {ID_MD_I1ISIS2_BOOK, wxCLASSINFO(MvwxBook), nullptr, 1, kColumn | wxALL},
        {ID_MD_I1ISIS2_REFRESH, wxCLASSINFO(wxButton), "Refresh", 0, wxALIGN_CENTER | wxALL},
        {ID_MD_I1ISIS2_BACK, wxCLASSINFO(wxButton), "Back", 0, wxALIGN_CENTER | wxALL},
        {ID_MD_I1ISIS2_NEXT, wxCLASSINFO(wxButton), "Next", 0, wxALIGN_CENTER | wxALL},
    });
    ASSERT_EQ(top->GetItemCount(), 2u);
    EXPECT_EQ(top->GetItem(size_t(0))->GetProportion(), 1);
    EXPECT_EQ(top->GetItem(size_t(0))->GetFlag(), kColumn);
    EXPECT_EQ(top->GetItem(size_t(1))->GetFlag(), kColumn | wxLEFT | wxRIGHT | wxBOTTOM);
    wxSizer* buttons = top->GetItem(size_t(1))->GetSizer();
    ASSERT_EQ(buttons->GetItemCount(), 4u);
    EXPECT_TRUE(buttons->GetItem(size_t(1))->IsSpacer());
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->GetDefaultItem()), dialog->FindWindow(ID_MD_I1ISIS2_NEXT));

    // Two pages, the first shown; the second holds the empty grid of the extended view.
    auto* book = dynamic_cast<MvwxBook*>(dialog->FindWindow(ID_MD_I1ISIS2_BOOK));
    ASSERT_EQ(book->GetPageCount(), 2u);
    EXPECT_EQ(book->GetPageText(0), "i1iSis2Options");
    EXPECT_EQ(book->GetPageText(1), "Device Options");
    EXPECT_EQ(book->GetSelection(), 0);
    // Both pages must have the same panel style and an installed sizer. The book pointer itself
    // comes from an unchecked cast, relying on the kind check that ExpectControls made for the
    // same id.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* page = dynamic_cast<wxPanel*>(book->GetPage(i));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetName(), "panel");
        EXPECT_TRUE(page->HasFlag(wxTAB_TRAVERSAL));
        EXPECT_TRUE(page->HasFlag(wxBORDER_NONE));
        EXPECT_NE(page->GetSizer(), nullptr);
    }
    // Each lookup starts at one page, so a control that landed on the wrong page fails here even
    // though a search from the dialog would find it.
    EXPECT_NE(book->GetPage(0)->FindWindow(ID_MD_I1ISIS2_CONDITION), nullptr);
    auto* grid = dynamic_cast<MvwxGridCheckboxCtrl*>(book->GetPage(1)->FindWindow(ID_MD_EXTENDED_OPTIONS_GRID));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetNumberRows(), 0);
}

// Covers the page in four passes: the control table, the values the table cannot express, the
// captioned groups with their handles, and the rows with handles of their own. The two slash texts
// are counted separately, since a lookup by id reaches just the first.
TEST_F(WizardLayoutTest, I1iSis2PageControlsGroupsAndHandles)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    wxSizer* top = MDi1iSis2OptionsFunc(page);
    EXPECT_EQ(page->GetSizer(), top);
    const int centred = wxALIGN_CENTER | wxALL;
    ExpectControls(page, {
        {ID_MD_I1ISIS2_CONDITION_LABEL, wxCLASSINFO(wxStaticText), "Meas. Condition", 3, kLabelFlags},
        {ID_MD_I1ISIS2_CONDITION, wxCLASSINFO(wxChoice), nullptr, 2, wxALIGN_CENTER_VERTICAL | wxALL},
        {ID_MD_I1ISIS2_PAGE_LABEL, wxCLASSINFO(wxStaticText), "Page:", 3, kLabelFlags},
        {ID_MD_I1ISIS2_PAGE, wxCLASSINFO(wxSpinCtrl), nullptr, 0, centred},
        {ID_MD_I1ISIS2_PAGE_COUNT, wxCLASSINFO(wxStaticText), "0", 1, kLabelFlags},
        {ID_MD_I1ISIS2_ROWS_LABEL, wxCLASSINFO(wxStaticText), "Rows:", 3, kLabelFlags},
        {ID_MD_I1ISIS2_ROWS, wxCLASSINFO(wxSpinCtrl), nullptr, 0, centred},
        {ID_MD_I1ISIS2_COLUMNS_LABEL, wxCLASSINFO(wxStaticText), "Columns:", 3, kLabelFlags},
        {ID_MD_I1ISIS2_COLUMNS, wxCLASSINFO(wxSpinCtrl), nullptr, 0, centred},
        {ID_MD_I1ISIS2_PATCH_SIZE_LABEL, wxCLASSINFO(wxStaticText), "Patch width / height (mm):", 3, kLabelFlags},
        {ID_MD_I1ISIS2_PATCH_WIDTH, wxCLASSINFO(wxTextCtrl), "", 1, centred},
        {ID_MD_I1ISIS2_PATCH_HEIGHT, wxCLASSINFO(wxTextCtrl), "", 1, centred},
        {ID_MD_I1ISIS2_CHART_WIDTH_LABEL, wxCLASSINFO(wxStaticText), "Chart width (mm):", 3, kLabelFlags},
        {ID_MD_I1ISIS2_CHART_WIDTH, wxCLASSINFO(wxTextCtrl), "", 0, centred},
        {ID_MD_I1ISIS2_BARCODE_NONE, wxCLASSINFO(wxRadioButton), "No Barcode", 0, wxALIGN_CENTER_VERTICAL | wxALL},
        {ID_MD_I1ISIS2_BARCODE_WORKFLOW, wxCLASSINFO(wxRadioButton), "Workflow Barcode", 0,
            wxALIGN_CENTER_VERTICAL | wxALL},
        {ID_MD_I1ISIS2_BARCODE_CHART_INFO, wxCLASSINFO(wxRadioButton), "Chart Info Barcode", 0,
            wxALIGN_CENTER_VERTICAL | wxALL},
        {ID_MD_I1ISIS2_STATUS_ICON, wxCLASSINFO(wxStaticBitmap), nullptr, 0, wxALIGN_CENTER_HORIZONTAL | wxALL},
        {ID_MD_I1ISIS2_STATUS, wxCLASSINFO(wxStaticText), "Setup the measurement and press OK to start.", 1,
            wxALIGN_CENTER_HORIZONTAL | wxALL},
    });
    for (int id : {ID_MD_I1ISIS2_PAGE, ID_MD_I1ISIS2_ROWS, ID_MD_I1ISIS2_COLUMNS})
        ExpectSpin(page, id, 60);
    EXPECT_EQ(page->FindWindow(ID_MD_I1ISIS2_PATCH_WIDTH)->GetMinSize().x, 40);
    EXPECT_EQ(page->FindWindow(ID_MD_I1ISIS2_CHART_WIDTH)->GetMinSize().x, 60);
    EXPECT_EQ(page->FindWindow(ID_MD_I1ISIS2_CONDITION)->GetMinSize().x, 100);
    // With this style the text control keeps its size when its label changes. Otherwise a new
    // status message would resize the control by itself, independent of the place the sizer gave
    // it.
    EXPECT_TRUE(page->FindWindow(ID_MD_I1ISIS2_STATUS)->HasFlag(wxST_NO_AUTORESIZE));
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(page->FindWindow(ID_MD_I1ISIS2_BARCODE_NONE))->GetValue());
    // wxRB_GROUP opens a radio group that the following radio buttons join. It must sit on the
    // first of the three; on a later one, the buttons would split into two groups that can each
    // have a selection.
    EXPECT_TRUE(page->FindWindow(ID_MD_I1ISIS2_BARCODE_NONE)->HasFlag(wxRB_GROUP));
    EXPECT_FALSE(dynamic_cast<wxRadioButton*>(page->FindWindow(ID_MD_I1ISIS2_BARCODE_WORKFLOW))->GetValue());
    const wxBitmap icon = dynamic_cast<wxStaticBitmap*>(page->FindWindow(ID_MD_I1ISIS2_STATUS_ICON))->GetBitmap();
    EXPECT_EQ(icon.GetWidth(), 16);
    EXPECT_EQ(icon.GetHeight(), 16);
    // Both "/" texts share the id nobody looks up.
    int slashes = 0;
    // Direct children are enough here, because the page's controls are not nested in further
    // windows. Comparing the label inside the loop catches a different control that was given the
    // shared id by mistake.
    for (wxWindow* child : page->GetChildren())
        if (child->GetId() == ID_MD_SLASH) {
            ++slashes;
            EXPECT_EQ(child->GetLabel(), "/");
        }
    EXPECT_EQ(slashes, 2);

    // The four groups in order, with their handles and the layout's captions.
    struct Group {
        wxSizer* handle;
        const char* caption;
        int orientation, flags;
    };
    // The table copies the handle values, so it has to be built after the layout function has run;
    // earlier it would hold null or the sizers of another page. Its order is the order of the
    // groups on the page. Chart Options differs from the rest in lacking vertical centring.
    const Group groups[] = {
        {gi1iSis2DataOptionsSizer, "Data Options", wxVERTICAL, kColumn | wxALL},
        {gi1iSis2ChartOptionsSizer, "Chart Options", wxVERTICAL, wxEXPAND | wxALL},
        {gi1iSis2BarcodeOptionsSizer, "Barcode Options", wxHORIZONTAL, kColumn | wxALL},
        {gi1iSis2StatusInfoSizer, "Status Info", wxVERTICAL, kColumn | wxALL},
    };
    ASSERT_EQ(top->GetItemCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(groups[i].caption);
        EXPECT_EQ(top->GetItem(i)->GetSizer(), groups[i].handle);
        EXPECT_EQ(top->GetItem(i)->GetFlag(), groups[i].flags);
        // Stops before the two dereferences below if a handle is not a captioned group. The
        // orientation can be read through a wxBoxSizer cast because wxStaticBoxSizer derives from
        // it.
        ASSERT_NE(BoxOf(groups[i].handle), nullptr);
        EXPECT_EQ(BoxOf(groups[i].handle)->GetLabel(), groups[i].caption);
        EXPECT_EQ(BoxOf(groups[i].handle)->GetName(), "groupBox");
        EXPECT_EQ(dynamic_cast<wxBoxSizer*>(groups[i].handle)->GetOrientation(), groups[i].orientation);
    }
    // The two rows that the wizard hides.
    EXPECT_EQ(page->FindWindow(ID_MD_I1ISIS2_COLUMNS_LABEL)->GetContainingSizer(), gi1iSis2ColumnsRowSizer);
    // The true argument makes the search recursive, so the spin control may sit in a nested sizer
    // of the row. The last of these checks is the counterpart: the rows control must not be in the
    // columns row at any depth, or hiding one would hide both.
    EXPECT_NE(gi1iSis2ColumnsRowSizer->GetItem(page->FindWindow(ID_MD_I1ISIS2_COLUMNS), true), nullptr);
    EXPECT_EQ(page->FindWindow(ID_MD_I1ISIS2_CHART_WIDTH_LABEL)->GetContainingSizer(), gi1iSis2ChartWidthRowSizer);
    EXPECT_NE(gi1iSis2ChartWidthRowSizer->GetItem(page->FindWindow(ID_MD_I1ISIS2_CHART_WIDTH), true), nullptr);
    EXPECT_EQ(gi1iSis2ColumnsRowSizer->GetItem(page->FindWindow(ID_MD_I1ISIS2_ROWS), true), nullptr);

    // A second run moves the handles.
    wxSizer* first = gi1iSis2StatusInfoSizer;
    MDi1iSis2OptionsFunc(new wxPanel(dialog));
    EXPECT_NE(gi1iSis2StatusInfoSizer, first);
}

// ---- i1iO ---------------------------------------------------------------------------------

TEST_F(WizardLayoutTest, I1iOFrameWithBookStatusAndButtons)
{
    wxDialog* dialog = Dialog();
    wxSizer* top = MDi1iODlgFunc(dialog);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(dialog->GetSizer(), nullptr);
    dialog->SetSizer(top);
    ExpectControls(dialog, {
        {ID_MD_I1IO_BOOK, wxCLASSINFO(MvwxBook), nullptr, 1, kColumn | wxALL},
        {ID_MD_I1IO_STATUS, wxCLASSINFO(wxTextCtrl), "", 0, kColumn | wxLEFT | wxRIGHT},
        {ID_MD_I1IO_REFRESH, wxCLASSINFO(wxButton), "Refresh", 0, wxALIGN_CENTER | wxALL},
        {ID_MD_I1IO_BACK, wxCLASSINFO(wxButton), "Back", 0, wxALIGN_CENTER | wxALL},
        {ID_MD_I1IO_NEXT, wxCLASSINFO(wxButton), "Next", 0, wxALIGN_CENTER | wxALL},
    });
    // The status field has a row of its own between book and buttons. Only the book's row is
    // checked for growth; the status field gets a fixed minimum of 250 by 60 and is multi-line and
    // read-only, so it serves for output and not for entry.
    ASSERT_EQ(top->GetItemCount(), 3u);
    EXPECT_EQ(top->GetItem(size_t(0))->GetProportion(), 1);
    EXPECT_EQ(top->GetItem(size_t(1))->GetFlag(), kColumn | wxALL);
    EXPECT_EQ(top->GetItem(size_t(2))->GetFlag(), kColumn | wxLEFT | wxRIGHT | wxBOTTOM);
    auto* status = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ID_MD_I1IO_STATUS));
    EXPECT_TRUE(status->IsMultiLine());
    EXPECT_FALSE(status->IsEditable());
    EXPECT_EQ(status->GetMinSize(), wxSize(250, 60));
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->GetDefaultItem()), dialog->FindWindow(ID_MD_I1IO_NEXT));

    auto* book = dynamic_cast<MvwxBook*>(dialog->FindWindow(ID_MD_I1IO_BOOK));
    ASSERT_EQ(book->GetPageCount(), 2u);
    EXPECT_EQ(book->GetPageText(0), "i1iO");
    EXPECT_EQ(book->GetPageText(1), "Corners");
    EXPECT_EQ(book->GetSelection(), 0);
    EXPECT_NE(book->GetPage(0)->FindWindow(ID_MD_I1IO_ROWS), nullptr);
    EXPECT_NE(book->GetPage(1)->FindWindow(ID_MD_I1IO_PICTURE), nullptr);
    EXPECT_EQ(book->GetPage(1)->GetName(), "panel");
}

// Label and control both have proportion 1, so the two share a row equally: of 400 pixels along
// the row each gets 200, borders included, unless a minimum size asks for more. The i1iSis 2 page
// uses uneven shares instead.
TEST_F(WizardLayoutTest, I1iOOptionsPageRowsAndHandles)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    wxSizer* top = MDi1iOOptionsPageFunc(page);
    EXPECT_EQ(page->GetSizer(), top);
    const int control = wxALIGN_CENTER | wxALL;
    ExpectControls(page, {
        {ID_MD_I1IO_COLUMNS_LABEL, wxCLASSINFO(wxStaticText), "Columns:", 1, kLabelFlags},
        {ID_MD_I1IO_COLUMNS, wxCLASSINFO(wxSpinCtrl), nullptr, 1, control},
        {ID_MD_I1IO_ROWS_LABEL, wxCLASSINFO(wxStaticText), "Rows:", 1, kLabelFlags},
        {ID_MD_I1IO_ROWS, wxCLASSINFO(wxSpinCtrl), nullptr, 1, control},
        {ID_MD_I1IO_GAP_LABEL, wxCLASSINFO(wxStaticText), "Gap size (mm):", 1, kLabelFlags},
        {ID_MD_I1IO_GAP, wxCLASSINFO(wxTextCtrl), "", 1, control},
        {ID_MD_I1IO_PATCH_WIDTH_LABEL, wxCLASSINFO(wxStaticText), "Patch width (mm):", 1, kLabelFlags},
        {ID_MD_I1IO_PATCH_WIDTH, wxCLASSINFO(wxTextCtrl), "", 1, control},
        {ID_MD_I1IO_PAGES_LABEL, wxCLASSINFO(wxStaticText), "Number of Pages:", 1, kLabelFlags},
        {ID_MD_I1IO_PAGES, wxCLASSINFO(wxStaticText), "0", 1, kLabelFlags},
        {ID_MD_I1IO_CONDITION_LABEL, wxCLASSINFO(wxStaticText), "Meas. Condition", 1, kLabelFlags},
        {ID_MD_I1IO_CONDITION, wxCLASSINFO(wxChoice), nullptr, 1, wxALIGN_CENTER_VERTICAL | wxALL},
        {ID_MD_I1IO_PATCH_BY_PATCH, wxCLASSINFO(wxCheckBox), "More accurate (Patch by Patch)", 1, kLabelFlags},
    });
    for (int id : {ID_MD_I1IO_COLUMNS, ID_MD_I1IO_ROWS})
        ExpectSpin(page, id, 150);
    auto* choice = dynamic_cast<wxChoice*>(page->FindWindow(ID_MD_I1IO_CONDITION));
    // Unlike the other condition lists, this one already holds an entry after the layout has run.
    // Code that fills it has to clear it first or accept M0 as the first item.
    ASSERT_EQ(choice->GetCount(), 1u);
    EXPECT_EQ(choice->GetString(0), "M0");
    EXPECT_EQ(BoxOf(gi1iOScanOptionsSizer)->GetLabel(), "Scan Options");
    EXPECT_EQ(BoxOf(gi1iOMeasureOptionsSizer)->GetLabel(), "Measure Options");
    struct Row {
        wxSizer* handle;
        int label, control;
    };
    // For each row that has a handle, label and control must be direct items of the same sizer.
    // That is what makes the handle useful: hiding the sizer removes both together and leaves no
    // orphaned label behind.
    for (const Row& r : {Row{gi1iOColumnsRowSizer, ID_MD_I1IO_COLUMNS_LABEL, ID_MD_I1IO_COLUMNS},
             Row{gi1iOPatchWidthRowSizer, ID_MD_I1IO_PATCH_WIDTH_LABEL, ID_MD_I1IO_PATCH_WIDTH},
             Row{gi1iOConditionRowSizer, ID_MD_I1IO_CONDITION_LABEL, ID_MD_I1IO_CONDITION}}) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(page->FindWindow(r.label)->GetContainingSizer(), r.handle);
        EXPECT_EQ(page->FindWindow(r.control)->GetContainingSizer(), r.handle);
    }
    EXPECT_NE(gi1iOScanOptionsSizer->GetItem(gi1iOColumnsRowSizer), nullptr);
    EXPECT_NE(gi1iOMeasureOptionsSizer->GetItem(gi1iOConditionRowSizer), nullptr);
}

TEST_F(WizardLayoutTest, I1iOCornersPageRowsIconsAndPicture)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    wxSizer* top = MDi1iOCornersPageFunc(page);
    EXPECT_EQ(page->GetSizer(), top);
    // The table is assembled in two steps: six fixed controls here, then three for each of the
    // four corners, 18 entries in all. The corner ids come from the same lookup functions that the
    // layout's users would call, so those functions are tested along with the layout.
    std::vector<Control> controls = {
        {ID_MD_I1IO_FOUR_CORNERS, wxCLASSINFO(wxCheckBox), "Use four corners", 0, kColumn | wxALL},
        {ID_MD_I1IO_PICTURE, wxCLASSINFO(wxStaticBitmap), nullptr, 0, wxALIGN_CENTER_HORIZONTAL | wxALL},
        {ID_MD_I1IO_RESET_CORNERS, wxCLASSINFO(wxButton), "Delete Corner Points", 0,
            wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM | wxALL},
        {ID_MD_I1IO_PAGE_BACK, wxCLASSINFO(wxButton), "<", 0, wxALIGN_CENTER | wxLEFT},
        {ID_MD_I1IO_PAGE_INFO, wxCLASSINFO(wxStaticText), "", 1, wxALIGN_CENTER | wxALL},
        {ID_MD_I1IO_PAGE_FORWARD, wxCLASSINFO(wxButton), ">", 0, wxALIGN_CENTER | wxRIGHT},
    };
    for (int corner = 1; corner <= 4; ++corner) {
        // Corners are numbered from 1, so index 0 is a filler that the loop never reads and
        // captions[corner] needs no offset. The table stores the pointers, not copies of the text;
        // string literals outlive it, a temporary string would not.
        static const char* const captions[] = {"", "Corner 1", "Corner 2", "Corner 3", "Corner 4"};
        controls.push_back({MDi1iOCornerLabelId(corner), wxCLASSINFO(wxStaticText), captions[corner], 0,
            wxALIGN_CENTER | wxALL});
        controls.push_back({MDi1iOCornerTextId(corner), wxCLASSINFO(wxTextCtrl), "", 1, wxALIGN_CENTER | wxALL});
        controls.push_back({MDi1iOCornerIconId(corner), wxCLASSINFO(wxStaticBitmap), nullptr, 0, wxALIGN_CENTER | wxALL});
    }
    ExpectControls(page, controls);

    // Every corner starts with the not-taught sign: the status list's 20257.
    const wxImage error = MDStatusBitmapsFunc(ID_MD_STATUS_ERROR).ConvertToImage();
    // Compares the pixels instead of the bitmap objects, since equal pictures may live in separate
    // objects. The size asserts come before the comparison because it reads a fixed number of
    // bytes from the icon.
    for (int corner = 1; corner <= 4; ++corner) {
        SCOPED_TRACE(corner);
        EXPECT_FALSE(dynamic_cast<wxTextCtrl*>(page->FindWindow(MDi1iOCornerTextId(corner)))->IsEditable());
        const wxImage icon =
            dynamic_cast<wxStaticBitmap*>(page->FindWindow(MDi1iOCornerIconId(corner)))->GetBitmap().ConvertToImage();
        ASSERT_EQ(icon.GetWidth(), 16);
        ASSERT_EQ(icon.GetHeight(), 16);
        EXPECT_TRUE(icon.HasAlpha());
        // 16 x 16 pixels at three bytes each are 768 bytes. wxImage keeps the alpha channel in a
        // separate buffer, so this covers the colours alone; that alpha exists is checked just
        // before.
        EXPECT_EQ(std::memcmp(icon.GetData(), error.GetData(), 16 * 16 * 3), 0);
    }
    EXPECT_EQ(page->FindWindow(MDi1iOCornerTextId(1))->GetMinSize().x, 130);
    const wxBitmap picture = dynamic_cast<wxStaticBitmap*>(page->FindWindow(ID_MD_I1IO_PICTURE))->GetBitmap();
    EXPECT_EQ(picture.GetWidth(), 160);
    EXPECT_EQ(picture.GetHeight(), 120);
    EXPECT_EQ(page->FindWindow(ID_MD_I1IO_PAGE_BACK)->GetMinSize().x, 30);
    EXPECT_EQ(page->FindWindow(ID_MD_I1IO_PAGE_INFO)->GetMinSize().x, 80);
    EXPECT_TRUE(page->FindWindow(ID_MD_I1IO_PAGE_INFO)->HasFlag(wxALIGN_CENTRE_HORIZONTAL));

    // The group holds the two-column grid; the corner-4 row is its own handle.
    ASSERT_NE(BoxOf(gi1iOChartCornersSizer), nullptr);
    EXPECT_EQ(BoxOf(gi1iOChartCornersSizer)->GetLabel(), "Chart Corners");
    EXPECT_EQ(top->GetItem(size_t(0))->GetSizer(), gi1iOChartCornersSizer);
    // The group's first item must be the flex grid. Both columns may grow, so extra width is
    // divided between them instead of collecting at one edge.
    auto* grid = dynamic_cast<wxFlexGridSizer*>(gi1iOChartCornersSizer->GetItem(size_t(0))->GetSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCols(), 2);
    EXPECT_TRUE(grid->IsColGrowable(0));
    EXPECT_TRUE(grid->IsColGrowable(1));
    // Label, text and icon of corner 4 share one sizer, and corner 3 is outside it. Hiding that
    // sizer therefore removes exactly the fourth corner's row and leaves the third in place.
    for (int id : {MDi1iOCornerLabelId(4), MDi1iOCornerTextId(4), MDi1iOCornerIconId(4)})
        EXPECT_EQ(page->FindWindow(id)->GetContainingSizer(), gi1iOCorner4RowSizer) << id;
    EXPECT_NE(page->FindWindow(MDi1iOCornerTextId(3))->GetContainingSizer(), gi1iOCorner4RowSizer);
}


// ---- Barbieri -----------------------------------------------------------------------------

// Every window below parent with that id.
int CountIds(wxWindow* parent, int id)
{
    // Adds a child's own match to the matches below it, so the total covers the whole tree; the
    // starting window itself is not counted. FindWindow could not do this, as it stops at the
    // first hit and would hide a duplicate id.
    int n = 0;
    for (wxWindow* child : parent->GetChildren())
        n += (child->GetId() == id ? 1 : 0) + CountIds(child, id);
    return n;
}

// Unlike the bodies above, this one is built with both switches on and is expected to come back
// installed, so the test does not call SetSizer. The positive minimum size checked later is the
// visible trace of the fitting.
TEST_F(WizardLayoutTest, BarbieriBodyPagesButtonsAndHandles)
{
    wxDialog* dialog = Dialog();
    wxSizer* top = MDBarbieriSpectroDlgFunc(dialog, true, true);
    EXPECT_EQ(dialog->GetSizer(), top);
    EXPECT_EQ(top, gBarbieriDlgSizer);
    ExpectControls(dialog, {
        {ID_MD_BARBIERI_BOOK, wxCLASSINFO(MvwxBook), nullptr, 1, wxEXPAND | wxALL},
        {ID_MD_BARBIERI_START_AUTOPOS, wxCLASSINFO(wxButton), "Start AutoPos...", 0, wxALIGN_CENTER | wxALL},
        {ID_MD_BARBIERI_USE_AUTOPOS, wxCLASSINFO(wxCheckBox), "Use auto positioning", 0, wxALIGN_CENTER | wxALL},
        {ID_MD_BARBIERI_RECALIBRATE, wxCLASSINFO(wxButton), "Recalibrate", 0, wxALIGN_CENTER | wxALL},
        {ID_MD_BARBIERI_BACK, wxCLASSINFO(wxButton), "Back", 0, wxALIGN_CENTER | wxALL},
        {ID_MD_BARBIERI_NEXT, wxCLASSINFO(wxButton), "Next", 0, wxALIGN_CENTER | wxALL},
        {ID_MD_BARBIERI_INFO_LINE, wxCLASSINFO(wxStaticText), "text", 0, wxEXPAND | wxALL},
    });
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->GetDefaultItem()), dialog->FindWindow(ID_MD_BARBIERI_NEXT));
    ASSERT_EQ(top->GetItemCount(), 4u);
    EXPECT_EQ(top->GetItem(size_t(1))->GetFlag(), wxEXPAND | wxLEFT | wxRIGHT);
    EXPECT_EQ(top->GetItem(size_t(2))->GetFlag(), wxEXPAND | wxBOTTOM);
    // The separator sits directly in the top sizer as a window, between the button row and the
    // info line, whereas the rows are nested sizers. For those GetWindow would return null.
    EXPECT_TRUE(top->GetItem(size_t(2))->GetWindow()->IsKindOf(wxCLASSINFO(wxStaticLine)));
    auto* book = dynamic_cast<MvwxBook*>(dialog->FindWindow(ID_MD_BARBIERI_BOOK));
    EXPECT_TRUE(book->HasFlag(wxBORDER_NONE));
    ASSERT_EQ(book->GetPageCount(), 3u);
    const char* const titles[] = {"Options", "Positioning", "Info"};
    // Runs parallel to titles: one control that is characteristic of each page. Finding probe i
    // from page i ties title, position and contents together, so swapped pages fail.
    const int probes[] = {ID_MD_BARBIERI_ROWS, ID_MD_BARBIERI_HEAD_TOGGLE, ID_MD_BARBIERI_PAGE_PROMPT};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(titles[i]);
        EXPECT_EQ(book->GetPageText(i), titles[i]);
        EXPECT_NE(book->GetPage(i)->FindWindow(probes[i]), nullptr);
        EXPECT_TRUE(book->GetPage(i)->HasFlag(wxTAB_TRAVERSAL));
    }
    EXPECT_EQ(book->GetSelection(), 0);
    // Every id once, but the two lines' 20013.
    for (int id = 20007; id <= 20076; ++id) {
        // The range may contain ids that the dialog does not use, hence at most one and not
        // exactly one. The line id is the exception with two. The page prompt gets an exact count
        // below, since the loop would also accept its absence.
        const int n = CountIds(dialog, id);
        if (id == ID_MD_BARBIERI_LINE)
            EXPECT_EQ(n, 2);
        else
            EXPECT_LE(n, 1) << id;
    }
    EXPECT_EQ(CountIds(dialog, ID_MD_BARBIERI_PAGE_PROMPT), 1);
    EXPECT_GT(dialog->GetMinSize().x, 0);  // fitted

    // The handles belong to the sizers of the wizard built last.
    wxSizer* first = gBarbieriPositioningRowSizer;
    // The first dialog stays open while the second is built, so differing addresses really mean
    // different sizers. Anyone holding two such wizards at once must remember that the globals now
    // describe the second.
    wxDialog* second = Dialog();
    MDBarbieriSpectroDlgFunc(second, true, true);
    EXPECT_NE(gBarbieriPositioningRowSizer, first);
    EXPECT_EQ(gBarbieriDlgSizer, second->GetSizer());
}

// Tests the page on a plain panel. The table samples the controls; the spin ranges, list contents
// and widths that it cannot hold follow, and the handle loop closes the gaps for the labels it
// left out.
TEST_F(WizardLayoutTest, BarbieriOptionsPageRowsAndHandles)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    wxSizer* top = MDBarbieriSpectroOptionsDlgFunc(page);
    EXPECT_EQ(page->GetSizer(), top);
    EXPECT_EQ(top, gBarbieriOptionsPageSizer);
    const int left = wxALIGN_CENTER_VERTICAL | wxALIGN_LEFT | wxALL;
    ExpectControls(page, {
        {ID_MD_BARBIERI_ROWS_LABEL, wxCLASSINFO(wxStaticText), "Rows per page", 0, left},
        {ID_MD_BARBIERI_ROWS, wxCLASSINFO(wxSpinCtrl), nullptr, 1, wxALIGN_CENTER | wxALL},
        {ID_MD_BARBIERI_WIDTH_LABEL, wxCLASSINFO(wxStaticText), "Chart width", 0, left},
        {ID_MD_BARBIERI_WIDTH_UNIT, wxCLASSINFO(wxStaticText), "mm", 0, wxALIGN_CENTER | wxALL},
        {ID_MD_BARBIERI_HGAP, wxCLASSINFO(wxChoice), nullptr, 0, wxALIGN_CENTER | wxALL},
        {ID_MD_BARBIERI_VGAP_LABEL, wxCLASSINFO(wxStaticText), "Vertical Gap", 0, left},
        {ID_MD_BARBIERI_OBSERVER_LABEL, wxCLASSINFO(wxStaticText), "Observer", 0, left},
        {ID_MD_BARBIERI_CONDITION_LABEL, wxCLASSINFO(wxStaticText), "Meas. Condition", 0, wxALIGN_CENTER | wxALL},
        {ID_MD_BARBIERI_CONDITION_WARNING, wxCLASSINFO(wxStaticBitmap), nullptr, 0, wxALIGN_CENTER | wxALL},
        {ID_MD_BARBIERI_CONDITION, wxCLASSINFO(wxChoice), nullptr, 1, wxALIGN_CENTER | wxALL},
        {ID_MD_BARBIERI_MEASURE_MODE, wxCLASSINFO(wxChoice), nullptr, 1, wxALIGN_CENTER | wxALL},
    });
    auto* rows = dynamic_cast<wxSpinCtrl*>(page->FindWindow(ID_MD_BARBIERI_ROWS));
    EXPECT_EQ(rows->GetMin(), 1);
    EXPECT_EQ(rows->GetMax(), 999);
    EXPECT_EQ(rows->GetMinSize().x, 110);
    EXPECT_EQ(dynamic_cast<wxSpinCtrl*>(page->FindWindow(ID_MD_BARBIERI_WIDTH))->GetMax(), 1000);
    // Both gap lists have five entries. The first and last texts pin the ends of the scale; the
    // three between them are not compared.
    for (int id : {ID_MD_BARBIERI_HGAP, ID_MD_BARBIERI_VGAP}) {
        auto* gap = dynamic_cast<wxChoice*>(page->FindWindow(id));
        ASSERT_EQ(gap->GetCount(), 5u);
        EXPECT_EQ(gap->GetString(0), "0.0");
        EXPECT_EQ(gap->GetString(4), "2.0");
    }
    for (int id : {ID_MD_BARBIERI_OBSERVER, ID_MD_BARBIERI_ILLUMINANT, ID_MD_BARBIERI_CONDITION, ID_MD_BARBIERI_APERTURE,
             ID_MD_BARBIERI_CALIBRATION, ID_MD_BARBIERI_MEASURE_MODE}) {
        EXPECT_EQ(dynamic_cast<wxChoice*>(page->FindWindow(id))->GetCount(), 0u) << id;
        EXPECT_EQ(page->FindWindow(id)->GetMinSize().x, 150) << id;
    }
    EXPECT_EQ(dynamic_cast<wxStaticBitmap*>(page->FindWindow(ID_MD_BARBIERI_CONDITION_WARNING))->GetBitmap().GetHeight(), 15);
    // Each row handle is the flex grid holding its label.
    struct Row {
        // The handle is paired with the label's id because the label is a direct item of the row's
        // grid in each case. The controls beside it may be nested more deeply and are left out of
        // the comparison.
        wxSizer* handle;
        int label;
    };
    for (const Row& r : {Row{gBarbieriRowsPerPageSizer, ID_MD_BARBIERI_ROWS_LABEL},
             Row{gBarbieriChartWidthSizer, ID_MD_BARBIERI_WIDTH_LABEL}, Row{gBarbieriHorizontalGapSizer, ID_MD_BARBIERI_HGAP_LABEL},
             Row{gBarbieriVerticalGapSizer, ID_MD_BARBIERI_VGAP_LABEL}, Row{gBarbieriObserverSizer, ID_MD_BARBIERI_OBSERVER_LABEL},
             Row{gBarbieriIlluminantSizer, ID_MD_BARBIERI_ILLUMINANT_LABEL},
             Row{gBarbieriApertureSizer, ID_MD_BARBIERI_APERTURE_LABEL},
             Row{gBarbieriCalibrationModeSizer, ID_MD_BARBIERI_CALIBRATION_LABEL},
             Row{gBarbieriMeasureModeSizer, ID_MD_BARBIERI_MEASURE_MODE_LABEL}}) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(page->FindWindow(r.label)->GetContainingSizer(), r.handle);
        EXPECT_NE(dynamic_cast<wxFlexGridSizer*>(r.handle), nullptr);
    }
    // The condition row is checked apart from the loop, with a recursive search for its choice.
    // The row also carries a warning bitmap, and this check makes no demand on how the pieces are
    // nested.
    EXPECT_NE(gBarbieriMeasConditionSizer->GetItem(page->FindWindow(ID_MD_BARBIERI_CONDITION), true), nullptr);
    EXPECT_EQ(BoxOf(gBarbieriTargetOptionsBoxSizer)->GetLabel(), "Target Options");
    EXPECT_EQ(BoxOf(gBarbieriMeasureOptionsBoxSizer)->GetLabel(), "Measure Options");
}

TEST_F(WizardLayoutTest, BarbieriPositioningMovePadAndInfoPage)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    MDBarbieriSpectroPositioningDlgFunc(page);
    // The pad: nine 32 x 32 bitmap buttons in a 3 x 3 grid, the arrows at their places.
    const int pad[] = {ID_MD_BARBIERI_PAD_HOME, ID_MD_BARBIERI_PAD_UP, ID_MD_BARBIERI_PAD_END, ID_MD_BARBIERI_PAD_LEFT,
        ID_MD_BARBIERI_HEAD_TOGGLE, ID_MD_BARBIERI_PAD_RIGHT, ID_MD_BARBIERI_PAD_HEAD_UP, ID_MD_BARBIERI_PAD_DOWN,
        ID_MD_BARBIERI_PAD_HEAD_DOWN};
    // The grid has no handle, so it is reached through the sizer that contains the first button.
    // The loop below then compares the other buttons with the items of this same grid, proving
    // that they all belong to it.
    auto* grid = dynamic_cast<wxGridSizer*>(page->FindWindow(pad[0])->GetContainingSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCols(), 3);
    EXPECT_EQ(grid->GetHGap(), 2);
    ASSERT_EQ(grid->GetItemCount(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(pad[i]);
        auto* button = dynamic_cast<MvwxBitmapButton*>(page->FindWindow(pad[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(grid->GetItem(i)->GetWindow(), button);
        EXPECT_EQ(button->GetSize(), wxSize(32, 32));
        EXPECT_TRUE(button->IsEnabled());
    }
    EXPECT_TRUE(dynamic_cast<MvwxBitmapButton*>(page->FindWindow(ID_MD_BARBIERI_PAD_UP))->GetBitmapNormal().IsOk());
    EXPECT_TRUE(dynamic_cast<MvwxBitmapButton*>(page->FindWindow(ID_MD_BARBIERI_PAD_HOME))->GetBitmapNormal().IsOk());

    // The step radios: one group, "1" selected; choosing another clears it.
    auto* one = dynamic_cast<wxRadioButton*>(page->FindWindow(ID_MD_BARBIERI_STEP_1));
    EXPECT_TRUE(one->GetValue());
    EXPECT_TRUE(one->HasFlag(wxRB_GROUP));
    // Selecting a button from code must clear the one selected before, which happens just within a
    // single group. This tests the grouping by its effect; the wxRB_GROUP flag on the first button
    // would not reveal a second group starting further down.
    dynamic_cast<wxRadioButton*>(page->FindWindow(ID_MD_BARBIERI_STEP_20))->SetValue(true);
    EXPECT_FALSE(one->GetValue());
    for (int id : {ID_MD_BARBIERI_POSITION_X, ID_MD_BARBIERI_POSITION_Y}) {
        // With this style the Enter key reaches the field as a text-enter event. Without it the
        // key could trigger the dialog's default button instead, which in this wizard is Next.
        EXPECT_TRUE(page->FindWindow(id)->HasFlag(wxTE_PROCESS_ENTER)) << id;
        EXPECT_EQ(page->FindWindow(id)->GetMinSize().x, 40) << id;
    }
    const wxBitmap corner = dynamic_cast<wxStaticBitmap*>(page->FindWindow(ID_MD_BARBIERI_CORNER_PICTURE))->GetBitmap();
    EXPECT_EQ(corner.GetSize(), wxSize(180, 120));
    EXPECT_EQ(BoxOf(gBarbieriPositioningBoxSizer)->GetLabel(), "Positioning");
    EXPECT_NE(gBarbieriPictureColumnSizer->GetItem(page->FindWindow(ID_MD_BARBIERI_CORNER_PICTURE), true), nullptr);
    EXPECT_NE(gBarbieriPositioningRowSizer->GetItem(page->FindWindow(ID_MD_BARBIERI_POSITION_X), true), nullptr);
    EXPECT_EQ(page->FindWindow(ID_MD_BARBIERI_USE_MARKERS)->GetLabel(), "");

    auto* info = new wxPanel(dialog);
    wxSizer* top = MDBarbieriSpectroInfoDlgFunc(info);
    EXPECT_EQ(info->GetSizer(), top);
    ASSERT_EQ(gBarbieriInfoBoxSizer->GetItemCount(), 3u);
    // The first and third items share room in the ratio 1 to 2: of 90 pixels divided between them
    // they get 30 and 60.
    EXPECT_EQ(gBarbieriInfoBoxSizer->GetItem(size_t(0))->GetProportion(), 1);
    EXPECT_EQ(gBarbieriInfoBoxSizer->GetItem(size_t(2))->GetProportion(), 2);
    // The first 22 characters end exactly after the %PAGE% mark. The mark must survive in the
    // layout's text so that a page number can be put in its place; the wording after it is left
    // open.
    EXPECT_EQ(info->FindWindow(ID_MD_BARBIERI_PAGE_PROMPT)->GetLabel().substr(0, 22), "Please put page %PAGE%");
}

// ---- Techkon ------------------------------------------------------------------------------

TEST_F(WizardLayoutTest, TechkonBodyWithNotebookTabAndButtons)
{
    wxDialog* dialog = Dialog();
    wxSizer* top = MDTechkonDlgFunc(dialog);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(dialog->GetSizer(), nullptr); // the wizard installs it
    dialog->SetSizer(top);
    ExpectControls(dialog,
        {
            {ID_MD_TECHKON_NOTEBOOK, wxCLASSINFO(wxNotebook), nullptr, 1, kColumn | wxALL},
            {ID_MD_TECHKON_REFRESH, wxCLASSINFO(wxButton), "Refresh", 0, wxALIGN_CENTER | wxALL},
            {ID_MD_TECHKON_APPLY, wxCLASSINFO(wxButton), "Apply", 0, wxALIGN_CENTER | wxALL},
            {ID_MD_TECHKON_OK, wxCLASSINFO(wxButton), "OK", 0, wxALIGN_CENTER | wxALL},
        });
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->GetDefaultItem()), dialog->FindWindow(ID_MD_TECHKON_OK));
    // Two rows: the notebook's, which grows, and the buttons without a border of their own.
    ASSERT_EQ(top->GetItemCount(), 2u);
    EXPECT_EQ(top->GetItem(size_t(0))->GetProportion(), 1);
    EXPECT_EQ(top->GetItem(size_t(0))->GetFlag(), kColumn);
    EXPECT_EQ(top->GetItem(size_t(1))->GetProportion(), 0);
    EXPECT_EQ(top->GetItem(size_t(1))->GetFlag(), kColumn);
    wxSizer* buttons = top->GetItem(size_t(1))->GetSizer();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(dynamic_cast<wxBoxSizer*>(buttons)->GetOrientation(), wxHORIZONTAL);
    ASSERT_EQ(buttons->GetItemCount(), 4u);
    const wxSizerItem* spacer = buttons->GetItem(size_t(1));
    ASSERT_TRUE(spacer->IsSpacer());
    // The spacer asks for at least 50 by 10 and grows from there, so the button groups stay apart
    // even when the dialog is at its narrowest.
    EXPECT_EQ(spacer->GetSpacer(), wxSize(50, 10));
    EXPECT_EQ(spacer->GetProportion(), 1);
    EXPECT_EQ(spacer->GetFlag(), wxALIGN_CENTER);

    // One page, its tab reading "SpectroJet", laid out by the page function on its panel.
    auto* notebook = dynamic_cast<wxNotebook*>(dialog->FindWindow(ID_MD_TECHKON_NOTEBOOK));
    EXPECT_EQ(notebook->GetName(), "notebook");
    ASSERT_EQ(notebook->GetPageCount(), 1u);
    EXPECT_EQ(notebook->GetPageText(0), "SpectroJet");
    // -1 is the toolkit's value for a tab without an image.
    EXPECT_EQ(notebook->GetPageImage(0), -1);
    auto* page = dynamic_cast<wxPanel*>(notebook->GetPage(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetName(), "panel");
    EXPECT_TRUE(page->HasFlag(wxTAB_TRAVERSAL));
    EXPECT_TRUE(page->HasFlag(wxBORDER_NONE));
    // The handle and the page's own sizer must be the same object. This shows that the notebook
    // page was filled by the options layout tested below, not by a copy of it.
    EXPECT_EQ(page->GetSizer(), gTechkonOptionsPageSizer);
    EXPECT_EQ(page->FindWindow(ID_MD_TECHKON_PATCH_WIDTH)->GetParent(), page);
    // Every id of the wizard once.
    for (int id = ID_MD_TECHKON_NOTEBOOK; id <= ID_MD_TECHKON_OBSERVER; ++id)
        EXPECT_EQ(CountIds(dialog, id), 1) << id;
    // The loop above walks a closed range and demands exactly one window per id, so the ids from
    // notebook to observer have to be consecutive and all in use. A new id inserted between them
    // without a control breaks it. Apply and OK are named separately.
    for (int id : {ID_MD_TECHKON_APPLY, ID_MD_TECHKON_OK})
        EXPECT_EQ(CountIds(dialog, id), 1) << id;
}

TEST_F(WizardLayoutTest, TechkonPageGridRowsAndHandles)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    // Taken before the layout runs, so that an unchanged size afterwards proves that the function
    // installs its sizer without resizing the page. In the wizard the notebook decides the page's
    // size.
    const wxSize before = page->GetSize();
    wxSizer* top = MDTechkonOptionsDlgFunc(page);
    EXPECT_EQ(page->GetSizer(), top);
    EXPECT_EQ(top, gTechkonOptionsPageSizer);
    EXPECT_EQ(page->GetSize(), before); // not fitted
    const int value = kColumn | wxALL;
    // The left side has no border, because the field before it already brings 5 pixels on its
    // right. With wxALL the gap between number and unit would be 10.
    const int unit = wxALIGN_CENTER | wxRIGHT | wxTOP | wxBOTTOM;
    ExpectControls(page,
        {
            {ID_MD_TECHKON_PATCH_WIDTH_LABEL, wxCLASSINFO(wxStaticText), "Patch Width:", 0, kLabelFlags},
            {ID_MD_TECHKON_PATCH_WIDTH, wxCLASSINFO(wxTextCtrl), "", 1, value},
            {ID_MD_TECHKON_PATCH_WIDTH_UNIT, wxCLASSINFO(wxStaticText), "mm", 0, unit},
            {ID_MD_TECHKON_GAP_WIDTH_LABEL, wxCLASSINFO(wxStaticText), "Gap Width:", 0, kLabelFlags},
            {ID_MD_TECHKON_GAP_WIDTH, wxCLASSINFO(wxTextCtrl), "", 1, value},
            {ID_MD_TECHKON_GAP_WIDTH_UNIT, wxCLASSINFO(wxStaticText), "mm", 0, unit},
            {ID_MD_TECHKON_SCAN_LENGTH_LABEL, wxCLASSINFO(wxStaticText), "Scan Length:", 0, kLabelFlags},
            {ID_MD_TECHKON_SCAN_LENGTH, wxCLASSINFO(wxTextCtrl), "", 1, value},
            {ID_MD_TECHKON_SCAN_LENGTH_UNIT, wxCLASSINFO(wxStaticText), "mm", 0, unit},
            {ID_MD_TECHKON_BOUNDARIES_LABEL, wxCLASSINFO(wxStaticText), "Remove Scan Boundaries:", 0,
                kLabelFlags},
            {ID_MD_TECHKON_BOUNDARIES, wxCLASSINFO(wxCheckBox), "", 0, wxALIGN_CENTER_VERTICAL | wxALL},
            {ID_MD_TECHKON_CONDITION_LABEL, wxCLASSINFO(wxStaticText), "Meas. Condition:", 1, kLabelFlags},
            {ID_MD_TECHKON_CONDITION, wxCLASSINFO(wxChoice), nullptr, 0, value},
            {ID_MD_TECHKON_POLFILTER_LABEL, wxCLASSINFO(wxStaticText), "Polarization Filter:", 0,
                kLabelFlags},
            {ID_MD_TECHKON_POLFILTER, wxCLASSINFO(wxChoice), nullptr, 0, value},
            {ID_MD_TECHKON_ILLUMINANT_LABEL, wxCLASSINFO(wxStaticText), "Illuminant:", 0, kLabelFlags},
            {ID_MD_TECHKON_ILLUMINANT, wxCLASSINFO(wxChoice), nullptr, 0, value},
            {ID_MD_TECHKON_OBSERVER_LABEL, wxCLASSINFO(wxStaticText), "Observer:", 0, kLabelFlags},
            {ID_MD_TECHKON_OBSERVER, wxCLASSINFO(wxChoice), nullptr, 0, value},
        });
    struct Width {
        int id;
        int width;
        unsigned items; // choices only
    };
    for (const Width& w : {Width{ID_MD_TECHKON_PATCH_WIDTH, 80, 0}, Width{ID_MD_TECHKON_GAP_WIDTH, 80, 0},
             Width{ID_MD_TECHKON_SCAN_LENGTH, 80, 0}, Width{ID_MD_TECHKON_CONDITION, 100, 0},
             Width{ID_MD_TECHKON_POLFILTER, 80, 2}, Width{ID_MD_TECHKON_ILLUMINANT, 80, 0},
             Width{ID_MD_TECHKON_OBSERVER, 80, 0}}) {
        SCOPED_TRACE(w.id);
        EXPECT_EQ(page->FindWindow(w.id)->GetMinSize().x, w.width);
        // Text fields give a null cast and skip the count, so their items value of 0 is never
        // compared. For choices 0 is a real expectation: the list starts empty. The polarization
        // filter alone comes with its two entries.
        if (auto* choice = dynamic_cast<wxChoice*>(page->FindWindow(w.id))) {
            EXPECT_EQ(choice->GetCount(), w.items);
        }
    }
    auto* filter = dynamic_cast<wxChoice*>(page->FindWindow(ID_MD_TECHKON_POLFILTER));
    // The order matters to code that works with the selection index: 0 is Off and 1 is On.
    EXPECT_EQ(filter->GetString(0), "Off");
    EXPECT_EQ(filter->GetString(1), "On");
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(page->FindWindow(ID_MD_TECHKON_BOUNDARIES))->GetValue());

    // The box "Measurement" holds the grid: two growing columns without gaps.
    ASSERT_EQ(top->GetItemCount(), 1u);
    EXPECT_EQ(top->GetItem(size_t(0))->GetProportion(), 1);
    EXPECT_EQ(top->GetItem(size_t(0))->GetFlag(), wxEXPAND | wxALL);
    EXPECT_EQ(top->GetItem(size_t(0))->GetBorder(), 5);
    wxSizer* box = top->GetItem(size_t(0))->GetSizer();
    ASSERT_NE(BoxOf(box), nullptr);
    EXPECT_EQ(BoxOf(box)->GetLabel(), "Measurement");
    // Windows created without an explicit id get a negative one from the toolkit, so the box
    // cannot collide with the wizard's positive ids.
    EXPECT_LT(BoxOf(box)->GetId(), 0); // the toolkit's own id
    EXPECT_EQ(dynamic_cast<wxBoxSizer*>(box)->GetOrientation(), wxVERTICAL);
    ASSERT_EQ(box->GetItemCount(), 1u);
    EXPECT_EQ(box->GetItem(size_t(0))->GetProportion(), 0);
    EXPECT_EQ(box->GetItem(size_t(0))->GetFlag(), kColumn);
    auto* grid = dynamic_cast<wxFlexGridSizer*>(box->GetItem(size_t(0))->GetSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCols(), 2);
    EXPECT_EQ(grid->GetHGap(), 0);
    EXPECT_EQ(grid->GetVGap(), 0);
    EXPECT_TRUE(grid->IsColGrowable(0));
    EXPECT_TRUE(grid->IsColGrowable(1));

    // The cells row by row, label beside value; a unit field's cell is a row of its own
    // holding field and unit, and the fifth row is the two spacer handles.
    struct Cell {
        // Zero marks a spacer cell, which has no window to look up.
        int id; // the window in the cell, or the first of the cell's row
        int second; // the row's second window, or 0
        // Points at the global, not at the sizer, so the handle is read at the moment of the
        // check.
        wxSizer* const* handle; // the spacer row's handle, or null
    };
    // Two entries make one grid row: entry i stands in row i / 2, column i % 2. The spacer handles
    // at 8 and 9 therefore form row 4 counted from zero, between the scan boundaries and the
    // measuring condition.
    const Cell cells[] = {
        {ID_MD_TECHKON_PATCH_WIDTH_LABEL, 0, nullptr},
        {ID_MD_TECHKON_PATCH_WIDTH, ID_MD_TECHKON_PATCH_WIDTH_UNIT, nullptr},
        {ID_MD_TECHKON_GAP_WIDTH_LABEL, 0, nullptr},
        {ID_MD_TECHKON_GAP_WIDTH, ID_MD_TECHKON_GAP_WIDTH_UNIT, nullptr},
        {ID_MD_TECHKON_SCAN_LENGTH_LABEL, 0, nullptr},
        {ID_MD_TECHKON_SCAN_LENGTH, ID_MD_TECHKON_SCAN_LENGTH_UNIT, nullptr},
        {ID_MD_TECHKON_BOUNDARIES_LABEL, 0, nullptr},
        {ID_MD_TECHKON_BOUNDARIES, 0, nullptr},
        {0, 0, &gTechkonSpacerRowSizer1},
        {0, 0, &gTechkonSpacerRowSizer2},
        {ID_MD_TECHKON_CONDITION_LABEL, 0, nullptr},
        {ID_MD_TECHKON_CONDITION, 0, nullptr},
        {ID_MD_TECHKON_POLFILTER_LABEL, 0, nullptr},
        {ID_MD_TECHKON_POLFILTER, 0, nullptr},
        {ID_MD_TECHKON_ILLUMINANT_LABEL, 0, nullptr},
        {ID_MD_TECHKON_ILLUMINANT, 0, nullptr},
        {ID_MD_TECHKON_OBSERVER_LABEL, 0, nullptr},
        {ID_MD_TECHKON_OBSERVER, 0, nullptr},
    };
    // Has to stop the test on a mismatch, since the loop uses one index for both the table and the
    // grid. The 18 entries stand for nine rows of two.
    ASSERT_EQ(grid->GetItemCount(), std::size(cells));
    for (size_t i = 0; i < std::size(cells); ++i) {
        SCOPED_TRACE(i);
        const Cell& c = cells[i];
        const wxSizerItem* item = grid->GetItem(i);
        // The handle is tested first because a spacer entry has no window ids, and the second
        // window before the plain case because a field with a unit sits in a nested row. For such
        // a cell the item has no window of its own, so the plain comparison would fail.
        if (c.handle) {
            ASSERT_NE(*c.handle, nullptr);
            EXPECT_EQ(item->GetSizer(), *c.handle);
            EXPECT_EQ(item->GetProportion(), 0);
            EXPECT_EQ(item->GetFlag(), wxALIGN_CENTER);
            ASSERT_EQ((*c.handle)->GetItemCount(), 1u);
            const wxSizerItem* spacer = (*c.handle)->GetItem(size_t(0));
            EXPECT_TRUE(spacer->IsSpacer());
            EXPECT_EQ(spacer->GetSpacer(), wxSize(10, 10));
            EXPECT_EQ(spacer->GetProportion(), 0);
            EXPECT_EQ(spacer->GetFlag(), wxALIGN_CENTER);
        } else if (c.second) {
            wxSizer* row = item->GetSizer();
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(item->GetFlag(), kColumn);
            EXPECT_EQ(dynamic_cast<wxBoxSizer*>(row)->GetOrientation(), wxHORIZONTAL);
            ASSERT_EQ(row->GetItemCount(), 2u);
            EXPECT_EQ(row->GetItem(size_t(0))->GetWindow(), page->FindWindow(c.id));
            EXPECT_EQ(row->GetItem(size_t(1))->GetWindow(), page->FindWindow(c.second));
        } else {
            EXPECT_EQ(item->GetWindow(), page->FindWindow(c.id));
        }
    }

    // A second page takes the three handles over.
    wxSizer* first[] = {gTechkonOptionsPageSizer, gTechkonSpacerRowSizer1, gTechkonSpacerRowSizer2};
    // The first page remains alive as a child of the dialog, so its sizers still occupy their
    // addresses and a new handle value can only be a new sizer. Callers that need the old page's
    // spacer rows have to save the handles before building another page.
    auto* other = new wxPanel(dialog);
    MDTechkonOptionsDlgFunc(other);
    EXPECT_EQ(gTechkonOptionsPageSizer, other->GetSizer());
    EXPECT_NE(gTechkonSpacerRowSizer1, first[1]);
    EXPECT_NE(gTechkonSpacerRowSizer2, first[2]);
    EXPECT_NE(gTechkonOptionsPageSizer, first[0]);
}

}  // namespace
