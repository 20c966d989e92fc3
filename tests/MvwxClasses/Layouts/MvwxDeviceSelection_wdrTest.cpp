// The wizard layouts built into placeholder dialogs: controls, ids, labels, sizer flags,
// the sizer handles, and which layout installs its sizer.
#include "MvwxClasses/Layouts/MvwxDeviceSelection_wdr.h"

#include <algorithm>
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

#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBook.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxTestSupport.h"

namespace {

// Holds the handler that was installed before the running test. SetUp fills it and TearDown puts
// it back. It is a single slot, so a second SetUp without a TearDown between would lose the outer
// handler.
wxAssertHandler_t gPrevious = nullptr;
// Turns a toolkit assertion into a test failure reported at the assertion's own file and line.
// ADD_FAILURE_AT is not fatal, so the layout code carries on after the assertion and the test's
// later checks still run.
void FailOtherAssertions(const wxString& file, int line, const wxString& function, const wxString& condition,
    const wxString& message)
{
    // The layouts join wxEXPAND with alignment flags, which debug builds of wxWidgets assert on
    // when the item is added. The tests expect exactly these flags, so this one complaint is
    // dropped and every other one fails the test.
    if (MvwxIsSizerFlagsAssertion(message))
        return;
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "toolkit assertion \"" << condition.utf8_str().data()
                                                 << "\" in " << function.utf8_str().data();
}

// Gives each test the asserting handler and a supply of dialogs to build into. Tests keep raw
// pointers and delete nothing: panels are made as children of a dialog and go with it, and the
// dialogs themselves are destroyed in TearDown.
class WizardLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { gPrevious = wxSetAssertHandler(FailOtherAssertions); }
    // The order matters: the dialogs go first, while the failing handler is still installed, so an
    // assertion raised during their destruction also counts against the test. Only then does the
    // earlier handler return.
    void TearDown() override
    {
        // Destroying a top-level window in wxWidgets is deferred to idle time, so a plain
        // Destroy() could leave the dialog to die in a later test. The helper's result is checked
        // for each dialog, and a failure does not stop the others from being destroyed.
        for (wxDialog* dialog : mDialogs)
            EXPECT_TRUE(MvwxDestroyAndWait(dialog));
        wxSetAssertHandler(gPrevious);
    }
    // Creates a dialog without a parent and records it for TearDown. It can be called several
    // times in one test, for example to build the same wizard twice side by side.
    wxDialog* Dialog()
    {
        auto* dialog = new wxDialog(nullptr, wxID_ANY, "wizard");
        mDialogs.push_back(dialog);
        return dialog;
    }
    // The dialogs made by the current test, in order of creation. googletest constructs a new
    // fixture object for each test, so the list starts empty and needs no clearing.
    std::vector<wxDialog*> mDialogs;
};

// Finds the sizer item that carries a window's proportion, flags and border, since wxWidgets keeps
// these in the item and not in the window. Returns null for a null window and for one that was
// never added to a sizer.
const wxSizerItem* Placement(wxWindow* window)
{
    // GetContainingSizer gives the innermost sizer, the one the window was added to directly, so
    // the GetItem call after it needs no recursive search.
    wxSizer* sizer = window ? window->GetContainingSizer() : nullptr;
    return sizer ? sizer->GetItem(window) : nullptr;
}

// One expected control of a layout, as a row for ExpectControls. A border is not part of it
// because every control in these tables has the same one, 5.
struct Control {
    int id;
    // The class, or a base of it, that the control must have. The extended grid is listed as
    // wxGrid, for example, although the object is an MvwxGridCheckboxCtrl.
    wxClassInfo* kind;
    const char* label;  // null: not checked
    // Both are compared for equality. The flags are the whole bit mask, so a surplus flag fails
    // just as a missing one does.
    int proportion, flags;
};

// Checks each listed control against the window found under its id. It does not notice controls
// that are absent from the list, so tests count items or ids separately where that matters. A
// failed ASSERT leaves only this helper: the remaining rows go unchecked and the calling test
// continues.
void ExpectControls(wxWindow* parent, const std::vector<Control>& controls)
{
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        // FindWindow searches all descendants, so a control on a book page would also be found
        // from the dialog. The parent check that follows is what pins the control to this very
        // window.
        wxWindow* window = parent->FindWindow(c.id);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetParent(), parent);
        // IsKindOf accepts derived classes too. On failure the message names the actual class.
        EXPECT_TRUE(window->IsKindOf(c.kind)) << window->GetClassInfo()->GetClassName();
        // Null skips the check, while an empty string is a real expectation. The i1iO status field
        // is listed with "" and must be empty; the books and choices are listed with null.
        if (c.label) {
            EXPECT_EQ(window->GetLabel(), c.label);
        }
        const wxSizerItem* item = Placement(window);
        // Stops here for a control that was created but never put into a sizer, since the checks
        // below read from the item.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetProportion(), c.proportion);
        EXPECT_EQ(item->GetFlag(), c.flags);
        EXPECT_EQ(item->GetBorder(), 5);
    }
}

// The flags shared by the rows and stretched controls of most layouts. The alignment bit has no
// effect beside wxEXPAND in a vertical sizer, but it must stay in the constant because flags are
// compared bit for bit.
const int kColumn = wxEXPAND | wxALIGN_CENTER_VERTICAL;

// Builds the whole i1Pro body and works inwards: direct controls, the three rows, the button row,
// then the book and its page. The page's own contents are only probed here;
// I1ProPageWithConditionRowAndRulerBox checks them in full.
TEST_F(WizardLayoutTest, I1ProBodyWithBookPanelAndButtons)
{
    wxDialog* dialog = Dialog();
    wxSizer* top = MDi1ProPanelFunc(dialog);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(dialog->GetSizer(), nullptr);  // the wizard installs it
    // SetSizer hands the returned sizer tree to the dialog, which deletes it along with itself.
    // Until this call nothing but the local pointer refers to it.
    dialog->SetSizer(top);
    ExpectControls(dialog, {
        {20210, wxCLASSINFO(MvwxBook), nullptr, 1, kColumn | wxALL},
        {20211, wxCLASSINFO(wxPanel), nullptr, 1, kColumn | wxALL},
        {20212, wxCLASSINFO(wxButton), "Refresh", 0, wxALIGN_CENTER | wxALL},
        {20213, wxCLASSINFO(wxButton), "Back", 0, wxALIGN_CENTER | wxALL},
        {20214, wxCLASSINFO(wxButton), "Next", 0, wxALIGN_CENTER | wxALL},
    });
    // Three rows: the book's, the extended options area, the buttons.
    ASSERT_EQ(top->GetItemCount(), 3u);
    // The book has proportion 1 inside its row, but the row itself has 0. Spare height therefore
    // goes to the second row, the only one checked here with proportion 1.
    EXPECT_EQ(top->GetItem(size_t(0))->GetProportion(), 0);
    EXPECT_EQ(top->GetItem(size_t(1))->GetSizer(), gi1ProExtendedOptionsSizer);
    EXPECT_EQ(top->GetItem(size_t(1))->GetProportion(), 1);
    EXPECT_EQ(top->GetItem(size_t(2))->GetFlag(), kColumn | wxLEFT | wxRIGHT | wxBOTTOM);
    // GetItem without the recursive argument finds direct members only, so the panel must sit in
    // the extended options sizer itself and not in a sizer nested below it.
    EXPECT_NE(gi1ProExtendedOptionsSizer->GetItem(dialog->FindWindow(20211)), nullptr);
    wxSizer* buttons = top->GetItem(size_t(2))->GetSizer();
    ASSERT_EQ(buttons->GetItemCount(), 4u);
    // The stretching spacer at index 1 takes the row's spare room and keeps the one item before it
    // apart from the two after it.
    EXPECT_TRUE(buttons->GetItem(size_t(1))->IsSpacer());
    EXPECT_EQ(buttons->GetItem(size_t(1))->GetProportion(), 1);
    // GetDefaultItem returns a plain window pointer. If the default were unset or not a button,
    // the cast would give null and the comparison would fail, because 20214 was already found
    // above.
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->GetDefaultItem()), dialog->FindWindow(20214));

    auto* panel = dialog->FindWindow(20211);
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(panel->GetMinSize().y, 160);
    // The layout leaves this panel without children, whereas it does fill the book's page.
    EXPECT_EQ(panel->GetChildren().GetCount(), 0u);

    auto* book = dynamic_cast<MvwxBook*>(dialog->FindWindow(20210));
    ASSERT_EQ(book->GetPageCount(), 1u);
    EXPECT_EQ(book->GetPageText(0), "i1Pro");
    EXPECT_TRUE(book->HasFlag(wxBK_TOP));
    auto* page = dynamic_cast<wxPanel*>(book->GetPage(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetName(), "panel");
    EXPECT_TRUE(page->HasFlag(wxTAB_TRAVERSAL));
    EXPECT_NE(page->GetSizer(), nullptr);
    // 20216 is the choice that MDi1ProOptionsFunc creates. Finding it from the page, and not from
    // the dialog, shows that the page was laid out by that function.
    EXPECT_NE(page->FindWindow(20216), nullptr);
}

// Runs the page layout on a bare panel, without the book around it. Unlike the body function, the
// page function installs its sizer itself, so there is no SetSizer call here.
TEST_F(WizardLayoutTest, I1ProPageWithConditionRowAndRulerBox)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    wxSizer* top = MDi1ProOptionsFunc(page);
    EXPECT_EQ(page->GetSizer(), top);
    ExpectControls(page, {
        {20215, wxCLASSINFO(wxStaticText), "Meas. Condition", 1,
            wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL},
        {20216, wxCLASSINFO(wxChoice), nullptr, 1, wxALIGN_CENTER_VERTICAL | wxALL},
        {20217, wxCLASSINFO(wxCheckBox), "Use Zebra Ruler", 1,
            wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL},
    });
    // The handles are declared as plain sizers. The cast confirms that this one is a box with a
    // frame, and gives access to the frame's caption and name.
    auto* box = dynamic_cast<wxStaticBoxSizer*>(gi1ProMeasureOptionsSizer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetOrientation(), wxVERTICAL);
    EXPECT_EQ(box->GetStaticBox()->GetLabel(), "Measure Options");
    EXPECT_EQ(box->GetStaticBox()->GetName(), "groupBox");
    EXPECT_EQ(top->GetItem(size_t(0))->GetSizer(), box);
    EXPECT_EQ(top->GetItem(size_t(0))->GetFlag(), kColumn | wxALL);
    // Equality with the containing sizer means that label and choice are direct members of the
    // condition row. The check box must lie outside it, so hiding the row through its handle
    // leaves the check box alone.
    EXPECT_EQ(page->FindWindow(20215)->GetContainingSizer(), gi1ProConditionRowSizer);
    EXPECT_EQ(page->FindWindow(20216)->GetContainingSizer(), gi1ProConditionRowSizer);
    EXPECT_NE(page->FindWindow(20217)->GetContainingSizer(), gi1ProConditionRowSizer);
    auto* choice = dynamic_cast<wxChoice*>(page->FindWindow(20216));
    EXPECT_EQ(choice->GetCount(), 0u);
    EXPECT_EQ(choice->GetMinSize().x, 150);
    EXPECT_EQ(page->FindWindow(20217)->GetName(), "check");

    // A second run moves the handles to its own sizers.
    wxSizer* first = gi1ProConditionRowSizer;
    // The first panel stays alive under the same dialog, so its sizers are not freed and their
    // addresses cannot be reused. That is what makes the inequality below proof of a new sizer.
    auto* other = new wxPanel(dialog);
    MDi1ProOptionsFunc(other);
    EXPECT_NE(gi1ProConditionRowSizer, first);
    EXPECT_EQ(other->FindWindow(20216)->GetContainingSizer(), gi1ProConditionRowSizer);
}

// Builds the grid page once with fit and once without, each time in a new dialog. The contents
// must be the same both times; only the panel's minimum size may differ.
TEST_F(WizardLayoutTest, ExtendedOptionsGridFillsItsPanel)
{
    for (bool fit : {true, false}) {
        SCOPED_TRACE(fit);
        wxDialog* dialog = Dialog();
        auto* panel = new wxPanel(dialog);
        wxSizer* top = MDExtendedOptionsFunc(panel, fit);
        EXPECT_EQ(panel->GetSizer(), top);
        ExpectControls(panel, {{20218, wxCLASSINFO(wxGrid), nullptr, 1, kColumn | wxALL}});
        // ExpectControls has only shown that this is some wxGrid. The cast narrows it to the check
        // box grid, which starts without rows and columns.
        auto* grid = dynamic_cast<MvwxGridCheckboxCtrl*>(panel->FindWindow(20218));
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

// The designed width, or the control's natural one where the toolkit needs more to draw it.
void ExpectWidth(wxWindow* control, int designed)
{
    // A control's natural width depends on platform and font, so the design is only a lower bound.
    // If a spin designed for 60 needs 85, then 85 is expected; if one designed for 150 needs 85,
    // then 150 is expected.
    EXPECT_EQ(control->GetMinSize().x, std::max(designed, control->GetBestSize().x));
    // The minimum alone does not show the width in use, so the current size is also checked to be
    // no narrower than the control needs.
    EXPECT_GE(control->GetSize().x, control->GetBestSize().x);
}

void ExpectSpin(wxWindow* parent, int id, int width)
{
    // Checks a spin control that runs from 1 to 100 and starts at 1, as on the i1iSis 2 and i1iO
    // pages. The Barbieri spins have other limits and are checked in their own test.
    SCOPED_TRACE(id);
    // A missing window and one of another class both end up as null here, so the single ASSERT
    // below catches either case.
    auto* spin = dynamic_cast<wxSpinCtrl*>(parent->FindWindow(id));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->GetMin(), 1);
    EXPECT_EQ(spin->GetMax(), 100);
    EXPECT_EQ(spin->GetValue(), 1);
    ExpectWidth(spin, width);
    EXPECT_EQ(spin->GetName(), "wxSpinCtrl");
}

wxStaticBox* BoxOf(wxSizer* sizer)
{
    // Gives null for a null sizer as well as for one without a frame. Callers that go on to read
    // the caption rely on the sizer really being a static box sizer.
    auto* box = dynamic_cast<wxStaticBoxSizer*>(sizer);
    return box ? box->GetStaticBox() : nullptr;
}

// Follows the same path as the i1Pro body test, but this body has two rows, not three: the
// extended grid is the book's second page here, not an area below the book.
TEST_F(WizardLayoutTest, I1iSis2BodyWithTwoPagesAndButtons)
{
    wxDialog* dialog = Dialog();
    wxSizer* top = MDi1iSis2PanelFunc(dialog);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(dialog->GetSizer(), nullptr);
    dialog->SetSizer(top);
    ExpectControls(dialog, {
        {20232, wxCLASSINFO(MvwxBook), nullptr, 1, kColumn | wxALL},
        {20233, wxCLASSINFO(wxButton), "Refresh", 0, wxALIGN_CENTER | wxALL},
        {20234, wxCLASSINFO(wxButton), "Back", 0, wxALIGN_CENTER | wxALL},
        {20235, wxCLASSINFO(wxButton), "Next", 0, wxALIGN_CENTER | wxALL},
    });
    ASSERT_EQ(top->GetItemCount(), 2u);
    // Here the book's row grows, while in the i1Pro body the row with the book stays at its
    // natural height.
    EXPECT_EQ(top->GetItem(size_t(0))->GetProportion(), 1);
    EXPECT_EQ(top->GetItem(size_t(0))->GetFlag(), kColumn);
    EXPECT_EQ(top->GetItem(size_t(1))->GetFlag(), kColumn | wxLEFT | wxRIGHT | wxBOTTOM);
    wxSizer* buttons = top->GetItem(size_t(1))->GetSizer();
    ASSERT_EQ(buttons->GetItemCount(), 4u);
    EXPECT_TRUE(buttons->GetItem(size_t(1))->IsSpacer());
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->GetDefaultItem()), dialog->FindWindow(20235));

    // Two pages, the first shown; the second holds the empty grid of the extended view.
    auto* book = dynamic_cast<MvwxBook*>(dialog->FindWindow(20232));
    // Checked with ASSERT, because GetPage on an index past the end would raise an assertion in
    // the toolkit and give no page for the loop below to inspect.
    ASSERT_EQ(book->GetPageCount(), 2u);
    EXPECT_EQ(book->GetPageText(0), "i1iSis2Options");
    EXPECT_EQ(book->GetPageText(1), "Device Options");
    EXPECT_EQ(book->GetSelection(), 0);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* page = dynamic_cast<wxPanel*>(book->GetPage(i));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetName(), "panel");
        EXPECT_TRUE(page->HasFlag(wxTAB_TRAVERSAL));
        EXPECT_TRUE(page->HasFlag(wxBORDER_NONE));
        EXPECT_NE(page->GetSizer(), nullptr);
    }
    // Each page is probed for an id of the layout that should have filled it: 20237 is from the
    // i1iSis 2 options, 20218 from the extended options grid. Searching from the page, not the
    // book, would reveal swapped pages.
    EXPECT_NE(book->GetPage(0)->FindWindow(20237), nullptr);
    auto* grid = dynamic_cast<MvwxGridCheckboxCtrl*>(book->GetPage(1)->FindWindow(20218));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetNumberRows(), 0);
}

// Checks the options page on a bare panel in three passes: the controls by id, then the group
// boxes in order with their handles, then the two rows that can be hidden. The order of ids in the
// table says nothing about nesting; the later passes cover that.
TEST_F(WizardLayoutTest, I1iSis2PageControlsGroupsAndHandles)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    wxSizer* top = MDi1iSis2OptionsFunc(page);
    EXPECT_EQ(page->GetSizer(), top);
    // wxALIGN_CENTER joins the horizontal and vertical centring bits, so it differs from the
    // wxALIGN_CENTER_VERTICAL alone that the choice and radio buttons carry.
    const int centred = wxALIGN_CENTER | wxALL;
    ExpectControls(page, {
        {20236, wxCLASSINFO(wxStaticText), "Meas. Condition", 3, kLabelFlags},
        {20237, wxCLASSINFO(wxChoice), nullptr, 2, wxALIGN_CENTER_VERTICAL | wxALL},
        {20238, wxCLASSINFO(wxStaticText), "Page:", 3, kLabelFlags},
        {20239, wxCLASSINFO(wxSpinCtrl), nullptr, 0, centred},
        {20240, wxCLASSINFO(wxStaticText), "0", 1, kLabelFlags},
        {20241, wxCLASSINFO(wxStaticText), "Rows:", 3, kLabelFlags},
        {20242, wxCLASSINFO(wxSpinCtrl), nullptr, 0, centred},
        {20243, wxCLASSINFO(wxStaticText), "Columns:", 3, kLabelFlags},
        {20244, wxCLASSINFO(wxSpinCtrl), nullptr, 0, centred},
        {20245, wxCLASSINFO(wxStaticText), "Patch width / height (mm):", 3, kLabelFlags},
        {20246, wxCLASSINFO(wxTextCtrl), "", 1, centred},
        {20247, wxCLASSINFO(wxTextCtrl), "", 1, centred},
        {20248, wxCLASSINFO(wxStaticText), "Chart width (mm):", 3, kLabelFlags},
        {20249, wxCLASSINFO(wxTextCtrl), "", 0, centred},
        {20250, wxCLASSINFO(wxRadioButton), "No Barcode", 0, wxALIGN_CENTER_VERTICAL | wxALL},
        {20251, wxCLASSINFO(wxRadioButton), "Workflow Barcode", 0,
            wxALIGN_CENTER_VERTICAL | wxALL},
        {20252, wxCLASSINFO(wxRadioButton), "Chart Info Barcode", 0,
            wxALIGN_CENTER_VERTICAL | wxALL},
        {20253, wxCLASSINFO(wxStaticBitmap), nullptr, 0, wxALIGN_CENTER_HORIZONTAL | wxALL},
        {20254, wxCLASSINFO(wxStaticText), "Setup the measurement and press OK to start.", 1,
            wxALIGN_CENTER_HORIZONTAL | wxALL},
    });
    for (int id : {20239, 20242, 20244})
        ExpectSpin(page, id, 60);
    EXPECT_EQ(page->FindWindow(20246)->GetMinSize().x, 40);
    EXPECT_EQ(page->FindWindow(20249)->GetMinSize().x, 60);
    EXPECT_EQ(page->FindWindow(20237)->GetMinSize().x, 100);
    // With this style a static text keeps its size when its label changes, so a new status message
    // does not resize the control.
    EXPECT_TRUE(page->FindWindow(20254)->HasFlag(wxST_NO_AUTORESIZE));
    EXPECT_TRUE(dynamic_cast<wxRadioButton*>(page->FindWindow(20250))->GetValue());
    // wxRB_GROUP on the first button opens the group, and the radio buttons after it join until
    // another one carries the flag. The first button is the one selected at the start.
    EXPECT_TRUE(page->FindWindow(20250)->HasFlag(wxRB_GROUP));
    EXPECT_FALSE(dynamic_cast<wxRadioButton*>(page->FindWindow(20251))->GetValue());
    const wxBitmap icon = dynamic_cast<wxStaticBitmap*>(page->FindWindow(20253))->GetBitmap();
    EXPECT_EQ(icon.GetWidth(), 16);
    EXPECT_EQ(icon.GetHeight(), 16);
    // Both "/" texts share the id nobody looks up.
    int slashes = 0;
    // FindWindow would return just one of the two texts, so the children are walked directly. The
    // loop sees only the page's immediate children, which suffices because sizers do not become
    // parents of the windows in them.
    for (wxWindow* child : page->GetChildren())
        if (child->GetId() == 20191) {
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
    // The handles are copied into the table here, after the layout has run, so the rows hold this
    // page's sizers. A table built earlier would keep the pointers of a previous run. Chart
    // Options is the one group without the vertical centring bit.
    const Group groups[] = {
        {gi1iSis2DataOptionsSizer, "Data Options", wxVERTICAL, kColumn | wxALL},
        {gi1iSis2ChartOptionsSizer, "Chart Options", wxVERTICAL, wxEXPAND | wxALL},
        {gi1iSis2BarcodeOptionsSizer, "Barcode Options", wxHORIZONTAL, kColumn | wxALL},
        {gi1iSis2StatusInfoSizer, "Status Info", wxVERTICAL, kColumn | wxALL},
    };
    ASSERT_EQ(top->GetItemCount(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(groups[i].caption);
        // The index gives the position from top to bottom, so this ties each handle both to its
        // group and to its place in the page.
        EXPECT_EQ(top->GetItem(i)->GetSizer(), groups[i].handle);
        EXPECT_EQ(top->GetItem(i)->GetFlag(), groups[i].flags);
        ASSERT_NE(BoxOf(groups[i].handle), nullptr);
        EXPECT_EQ(BoxOf(groups[i].handle)->GetLabel(), groups[i].caption);
        EXPECT_EQ(BoxOf(groups[i].handle)->GetName(), "groupBox");
        // wxStaticBoxSizer derives from wxBoxSizer, so the cast works for all four groups once
        // BoxOf has confirmed that they are framed.
        EXPECT_EQ(dynamic_cast<wxBoxSizer*>(groups[i].handle)->GetOrientation(), groups[i].orientation);
    }
    // The two rows that the wizard hides.
    EXPECT_EQ(page->FindWindow(20243)->GetContainingSizer(), gi1iSis2ColumnsRowSizer);
    // The second argument makes the search recursive, so the spin may sit in a sizer nested inside
    // the row. The label above it must be a direct member.
    EXPECT_NE(gi1iSis2ColumnsRowSizer->GetItem(page->FindWindow(20244), true), nullptr);
    EXPECT_EQ(page->FindWindow(20248)->GetContainingSizer(), gi1iSis2ChartWidthRowSizer);
    EXPECT_NE(gi1iSis2ChartWidthRowSizer->GetItem(page->FindWindow(20249), true), nullptr);
    // The counterpart to the checks above: the spin for the rows is not part of the columns row,
    // so hiding that row does not take it along.
    EXPECT_EQ(gi1iSis2ColumnsRowSizer->GetItem(page->FindWindow(20242), true), nullptr);

    // A second run moves the handles.
    wxSizer* first = gi1iSis2StatusInfoSizer;
    // The new panel is owned by the dialog, and the first page still holds its sizers, so the
    // comparison that follows is between two live objects.
    MDi1iSis2OptionsFunc(new wxPanel(dialog));
    EXPECT_NE(gi1iSis2StatusInfoSizer, first);
}

// ---- i1iO ---------------------------------------------------------------------------------

TEST_F(WizardLayoutTest, I1iOFrameWithBookStatusAndButtons)
{
    wxDialog* dialog = Dialog();
    wxSizer* top = MDi1iODlgFunc(dialog);
    ASSERT_NE(top, nullptr);
    // As with the other i1 bodies, the function only returns the sizer. The test installs it,
    // which also passes ownership to the dialog.
    EXPECT_EQ(dialog->GetSizer(), nullptr);
    dialog->SetSizer(top);
    ExpectControls(dialog, {
        {20140, wxCLASSINFO(MvwxBook), nullptr, 1, kColumn | wxALL},
        {20141, wxCLASSINFO(wxTextCtrl), "", 0, kColumn | wxLEFT | wxRIGHT},
        {20142, wxCLASSINFO(wxButton), "Refresh", 0, wxALIGN_CENTER | wxALL},
        {20143, wxCLASSINFO(wxButton), "Back", 0, wxALIGN_CENTER | wxALL},
        {20144, wxCLASSINFO(wxButton), "Next", 0, wxALIGN_CENTER | wxALL},
    });
    ASSERT_EQ(top->GetItemCount(), 3u);
    EXPECT_EQ(top->GetItem(size_t(0))->GetProportion(), 1);
    // The status field itself has a border only at left and right, but the row around it has one
    // on all sides, so the space above and below comes from the row.
    EXPECT_EQ(top->GetItem(size_t(1))->GetFlag(), kColumn | wxALL);
    EXPECT_EQ(top->GetItem(size_t(2))->GetFlag(), kColumn | wxLEFT | wxRIGHT | wxBOTTOM);
    auto* status = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(20141));
    EXPECT_TRUE(status->IsMultiLine());
    // The field is read-only for the user, but code can still set its text, as is usual for a
    // multi-line status display.
    EXPECT_FALSE(status->IsEditable());
    EXPECT_EQ(status->GetMinSize(), wxSize(250, 60));
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->GetDefaultItem()), dialog->FindWindow(20144));

    auto* book = dynamic_cast<MvwxBook*>(dialog->FindWindow(20140));
    ASSERT_EQ(book->GetPageCount(), 2u);
    EXPECT_EQ(book->GetPageText(0), "i1iO");
    EXPECT_EQ(book->GetPageText(1), "Corners");
    EXPECT_EQ(book->GetSelection(), 0);
    // 20148 is a spin of the options page and 20171 the picture of the corners page, so the two
    // probes tell apart which layout filled which page.
    EXPECT_NE(book->GetPage(0)->FindWindow(20148), nullptr);
    EXPECT_NE(book->GetPage(1)->FindWindow(20171), nullptr);
    EXPECT_EQ(book->GetPage(1)->GetName(), "panel");
}

// Checks the options page by itself: first the controls, then that each row handle directly holds
// its label and its control, and finally that the rows lie in the right group box.
TEST_F(WizardLayoutTest, I1iOOptionsPageRowsAndHandles)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    wxSizer* top = MDi1iOOptionsPageFunc(page);
    EXPECT_EQ(page->GetSizer(), top);
    const int control = wxALIGN_CENTER | wxALL;
    ExpectControls(page, {
        {20145, wxCLASSINFO(wxStaticText), "Columns:", 1, kLabelFlags},
        {20146, wxCLASSINFO(wxSpinCtrl), nullptr, 1, control},
        {20147, wxCLASSINFO(wxStaticText), "Rows:", 1, kLabelFlags},
        {20148, wxCLASSINFO(wxSpinCtrl), nullptr, 1, control},
        {20149, wxCLASSINFO(wxStaticText), "Gap size (mm):", 1, kLabelFlags},
        {20150, wxCLASSINFO(wxTextCtrl), "", 1, control},
        {20151, wxCLASSINFO(wxStaticText), "Patch width (mm):", 1, kLabelFlags},
        {20152, wxCLASSINFO(wxTextCtrl), "", 1, control},
        {20153, wxCLASSINFO(wxStaticText), "Number of Pages:", 1, kLabelFlags},
        {20154, wxCLASSINFO(wxStaticText), "0", 1, kLabelFlags},
        {20155, wxCLASSINFO(wxStaticText), "Meas. Condition", 1, kLabelFlags},
        {20156, wxCLASSINFO(wxChoice), nullptr, 1, wxALIGN_CENTER_VERTICAL | wxALL},
        {20157, wxCLASSINFO(wxCheckBox), "More accurate (Patch by Patch)", 1, kLabelFlags},
    });
    for (int id : {20146, 20148})
        ExpectSpin(page, id, 150);
    // This choice already has one entry after the layout, whereas the corresponding choice on the
    // i1Pro page starts empty.
    auto* choice = dynamic_cast<wxChoice*>(page->FindWindow(20156));
    ASSERT_EQ(choice->GetCount(), 1u);
    EXPECT_EQ(choice->GetString(0), "M0");
    EXPECT_EQ(BoxOf(gi1iOScanOptionsSizer)->GetLabel(), "Scan Options");
    EXPECT_EQ(BoxOf(gi1iOMeasureOptionsSizer)->GetLabel(), "Measure Options");
    struct Row {
        wxSizer* handle;
        int label, control;
    };
    // Each row pairs a handle with the two windows it must contain directly. The list is built
    // after the layout call, so it reads the handles this page has just set.
    for (const Row& r : {Row{gi1iOColumnsRowSizer, 20145, 20146},
             Row{gi1iOPatchWidthRowSizer, 20151, 20152},
             Row{gi1iOConditionRowSizer, 20155, 20156}}) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(page->FindWindow(r.label)->GetContainingSizer(), r.handle);
        EXPECT_EQ(page->FindWindow(r.control)->GetContainingSizer(), r.handle);
    }
    // These lookups are not recursive either, so the two rows must be direct items of their boxes.
    EXPECT_NE(gi1iOScanOptionsSizer->GetItem(gi1iOColumnsRowSizer), nullptr);
    EXPECT_NE(gi1iOMeasureOptionsSizer->GetItem(gi1iOConditionRowSizer), nullptr);
}

TEST_F(WizardLayoutTest, I1iOCornersPageRowsIconsAndPicture)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    wxSizer* top = MDi1iOCornersPageFunc(page);
    EXPECT_EQ(page->GetSizer(), top);
    // Starts with the controls that occur once. The loop below appends three more for each corner,
    // and ExpectControls then checks them together; it searches by id, so the order does not
    // matter.
    std::vector<Control> controls = {
        {20158, wxCLASSINFO(wxCheckBox), "Use four corners", 0, kColumn | wxALL},
        {20171, wxCLASSINFO(wxStaticBitmap), nullptr, 0, wxALIGN_CENTER_HORIZONTAL | wxALL},
        {20172, wxCLASSINFO(wxButton), "Delete Corner Points", 0,
            wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM | wxALL},
        {20173, wxCLASSINFO(wxButton), "<", 0, wxALIGN_CENTER | wxLEFT},
        {20174, wxCLASSINFO(wxStaticText), "", 1, wxALIGN_CENTER | wxALL},
        {20175, wxCLASSINFO(wxButton), ">", 0, wxALIGN_CENTER | wxRIGHT},
    };
    // Each corner has three successive ids: label, text field, sign. Corner 1 gives 20156 + 3 =
    // 20159, then 20160 and 20161; corner 4 gives 20168 to 20170. The block thus fits exactly
    // between the check box 20158 and the picture 20171.
    for (int corner = 1; corner <= 4; ++corner) {
        // The empty entry at index 0 is never used. It lets the corner number, which starts at 1,
        // serve as the index.
        static const char* const captions[] = {"", "Corner 1", "Corner 2", "Corner 3", "Corner 4"};
        controls.push_back({(20156 + 3 * (corner)), wxCLASSINFO(wxStaticText), captions[corner], 0,
            wxALIGN_CENTER | wxALL});
        controls.push_back({(20157 + 3 * (corner)), wxCLASSINFO(wxTextCtrl), "", 1, wxALIGN_CENTER | wxALL});
        controls.push_back({(20158 + 3 * (corner)), wxCLASSINFO(wxStaticBitmap), nullptr, 0, wxALIGN_CENTER | wxALL});
    }
    ExpectControls(page, controls);

    // Every corner starts with the not-taught sign: the status list's 20257.
    const wxImage error = MDStatusBitmapsFunc(20257).ConvertToImage();
    for (int corner = 1; corner <= 4; ++corner) {
        SCOPED_TRACE(corner);
        EXPECT_FALSE(dynamic_cast<wxTextCtrl*>(page->FindWindow((20157 + 3 * (corner))))->IsEditable());
        const wxImage icon =
            dynamic_cast<wxStaticBitmap*>(page->FindWindow((20158 + 3 * (corner))))->GetBitmap().ConvertToImage();
        // The size must be settled first, since the comparison below reads a fixed number of bytes
        // from the icon.
        ASSERT_EQ(icon.GetWidth(), 16);
        ASSERT_EQ(icon.GetHeight(), 16);
        EXPECT_TRUE(icon.HasAlpha());
        // wxImage stores three colour bytes per pixel, so 16 x 16 x 3 = 768 bytes are compared.
        // Transparency is kept in a separate array that this does not cover, which is why HasAlpha
        // is checked by itself.
        EXPECT_EQ(std::memcmp(icon.GetData(), error.GetData(), 16 * 16 * 3), 0);
    }
    EXPECT_EQ(page->FindWindow((20157 + 3 * (1)))->GetMinSize().x, 130);
    const wxBitmap picture = dynamic_cast<wxStaticBitmap*>(page->FindWindow(20171))->GetBitmap();
    EXPECT_EQ(picture.GetWidth(), 160);
    EXPECT_EQ(picture.GetHeight(), 120);
    // ExpectWidth is used and not a plain 30, because the toolkit may need more room than that to
    // draw a button.
    ExpectWidth(page->FindWindow(20173), 30);
    ExpectWidth(page->FindWindow(20175), 30);
    EXPECT_EQ(page->FindWindow(20174)->GetMinSize().x, 80);
    EXPECT_TRUE(page->FindWindow(20174)->HasFlag(wxALIGN_CENTRE_HORIZONTAL));

    // The group holds the two-column grid; the corner-4 row is its own handle.
    ASSERT_NE(BoxOf(gi1iOChartCornersSizer), nullptr);
    EXPECT_EQ(BoxOf(gi1iOChartCornersSizer)->GetLabel(), "Chart Corners");
    EXPECT_EQ(top->GetItem(size_t(0))->GetSizer(), gi1iOChartCornersSizer);
    // The grid is the first item of the framed box, one level below the page's own sizer. The cast
    // to the flex type is needed to ask which columns can grow.
    auto* grid = dynamic_cast<wxFlexGridSizer*>(gi1iOChartCornersSizer->GetItem(size_t(0))->GetSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCols(), 2);
    EXPECT_TRUE(grid->IsColGrowable(0));
    EXPECT_TRUE(grid->IsColGrowable(1));
    // For corner 4 the ids are 20168, 20169 and 20170. All three must be direct members of the
    // handle's row, while the text field of corner 3, 20166, must not be, so the handle can hide
    // the fourth corner without the third.
    for (int id : {(20156 + 3 * (4)), (20157 + 3 * (4)), (20158 + 3 * (4))})
        EXPECT_EQ(page->FindWindow(id)->GetContainingSizer(), gi1iOCorner4RowSizer) << id;
    EXPECT_NE(page->FindWindow((20157 + 3 * (3)))->GetContainingSizer(), gi1iOCorner4RowSizer);
}


// ---- Barbieri -----------------------------------------------------------------------------

// Every window below parent with that id.
int CountIds(wxWindow* parent, int id)
{
    // Counts recursively through child windows, with the parent itself left out. FindWindow could
    // not reveal a duplicate, because it stops at the first match.
    int n = 0;
    for (wxWindow* child : parent->GetChildren())
        n += (child->GetId() == id ? 1 : 0) + CountIds(child, id);
    return n;
}

// Unlike the i1 and Techkon bodies, this one is called so that it installs its sizer itself. The
// test therefore makes no SetSizer call, and checks that the returned sizer, the dialog's sizer
// and the handle are all the same object.
TEST_F(WizardLayoutTest, BarbieriBodyPagesButtonsAndHandles)
{
    wxDialog* dialog = Dialog();
    wxSizer* top = MDBarbieriSpectroDlgFunc(dialog, true, true);
    EXPECT_EQ(dialog->GetSizer(), top);
    EXPECT_EQ(top, gBarbieriDlgSizer);
    ExpectControls(dialog, {
        {20007, wxCLASSINFO(MvwxBook), nullptr, 1, wxEXPAND | wxALL},
        {20008, wxCLASSINFO(wxButton), "Start AutoPos...", 0, wxALIGN_CENTER | wxALL},
        {20009, wxCLASSINFO(wxCheckBox), "Use auto positioning", 0, wxALIGN_CENTER | wxALL},
        {20010, wxCLASSINFO(wxButton), "Recalibrate", 0, wxALIGN_CENTER | wxALL},
        {20011, wxCLASSINFO(wxButton), "Back", 0, wxALIGN_CENTER | wxALL},
        {20012, wxCLASSINFO(wxButton), "Next", 0, wxALIGN_CENTER | wxALL},
        {11, wxCLASSINFO(wxStaticText), "text", 0, wxEXPAND | wxALL},
    });
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->GetDefaultItem()), dialog->FindWindow(20012));
    ASSERT_EQ(top->GetItemCount(), 4u);
    EXPECT_EQ(top->GetItem(size_t(1))->GetFlag(), wxEXPAND | wxLEFT | wxRIGHT);
    EXPECT_EQ(top->GetItem(size_t(2))->GetFlag(), wxEXPAND | wxBOTTOM);
    // This row is a window, not a nested sizer, so GetWindow gives the line directly.
    EXPECT_TRUE(top->GetItem(size_t(2))->GetWindow()->IsKindOf(wxCLASSINFO(wxStaticLine)));
    auto* book = dynamic_cast<MvwxBook*>(dialog->FindWindow(20007));
    EXPECT_TRUE(book->HasFlag(wxBORDER_NONE));
    ASSERT_EQ(book->GetPageCount(), 3u);
    const char* const titles[] = {"Options", "Positioning", "Info"};
    // One id for each page, in the order of the titles, chosen from the layout that should have
    // filled it. The ids are looked up from the page, so a layout on the wrong tab would fail.
    const int probes[] = {20053, 20043, 20219};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(titles[i]);
        EXPECT_EQ(book->GetPageText(i), titles[i]);
        EXPECT_NE(book->GetPage(i)->FindWindow(probes[i]), nullptr);
        EXPECT_TRUE(book->GetPage(i)->HasFlag(wxTAB_TRAVERSAL));
    }
    EXPECT_EQ(book->GetSelection(), 0);
    // Every id once, but the two lines' 20013.
    for (int id = 20007; id <= 20076; ++id) {
        // The count covers the dialog and all pages together. Ids in the range need not exist,
        // hence the upper limit of one; 20013 is the exception with two. The info text 20219 lies
        // outside the range and is counted after the loop.
        const int n = CountIds(dialog, id);
        if (id == 20013)
            EXPECT_EQ(n, 2);
        else
            EXPECT_LE(n, 1) << id;
    }
    EXPECT_EQ(CountIds(dialog, 20219), 1);
    EXPECT_GT(dialog->GetMinSize().x, 0);  // fitted

    // The handles belong to the sizers of the wizard built last.
    wxSizer* first = gBarbieriPositioningRowSizer;
    // The first wizard is still open, so its sizers keep their addresses and the inequality below
    // proves that the handles moved. Code that works through the handles therefore reaches only
    // the wizard built last.
    wxDialog* second = Dialog();
    MDBarbieriSpectroDlgFunc(second, true, true);
    EXPECT_NE(gBarbieriPositioningRowSizer, first);
    EXPECT_EQ(gBarbieriDlgSizer, second->GetSizer());
}

// The table samples the page's controls. The remaining labels and choices are covered further
// down, through the row handles and the loops over ids.
TEST_F(WizardLayoutTest, BarbieriOptionsPageRowsAndHandles)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    wxSizer* top = MDBarbieriSpectroOptionsDlgFunc(page);
    EXPECT_EQ(page->GetSizer(), top);
    EXPECT_EQ(top, gBarbieriOptionsPageSizer);
    const int left = wxALIGN_CENTER_VERTICAL | wxALIGN_LEFT | wxALL;
    ExpectControls(page, {
        {20052, wxCLASSINFO(wxStaticText), "Rows per page", 0, left},
        {20053, wxCLASSINFO(wxSpinCtrl), nullptr, 1, wxALIGN_CENTER | wxALL},
        {20055, wxCLASSINFO(wxStaticText), "Chart width", 0, left},
        {20057, wxCLASSINFO(wxStaticText), "mm", 0, wxALIGN_CENTER | wxALL},
        {20059, wxCLASSINFO(wxChoice), nullptr, 0, wxALIGN_CENTER | wxALL},
        {20061, wxCLASSINFO(wxStaticText), "Vertical Gap", 0, left},
        {20064, wxCLASSINFO(wxStaticText), "Observer", 0, left},
        {20068, wxCLASSINFO(wxStaticText), "Meas. Condition", 0, wxALIGN_CENTER | wxALL},
        {20069, wxCLASSINFO(wxStaticBitmap), nullptr, 0, wxALIGN_CENTER | wxALL},
        {20070, wxCLASSINFO(wxChoice), nullptr, 1, wxALIGN_CENTER | wxALL},
        {20076, wxCLASSINFO(wxChoice), nullptr, 1, wxALIGN_CENTER | wxALL},
    });
    auto* rows = dynamic_cast<wxSpinCtrl*>(page->FindWindow(20053));
    EXPECT_EQ(rows->GetMin(), 1);
    EXPECT_EQ(rows->GetMax(), 999);
    // The natural width may exceed 110, so the tolerant check is used here; the choices below are
    // held to exactly 150.
    ExpectWidth(rows, 110);
    EXPECT_EQ(dynamic_cast<wxSpinCtrl*>(page->FindWindow(20056))->GetMax(), 1000);
    for (int id : {20059, 20062}) {
        auto* gap = dynamic_cast<wxChoice*>(page->FindWindow(id));
        // Settles the count first, so that the entries at index 0 and 4 can be read. They are the
        // first and the last of the five gaps.
        ASSERT_EQ(gap->GetCount(), 5u);
        EXPECT_EQ(gap->GetString(0), "0.0");
        EXPECT_EQ(gap->GetString(4), "2.0");
    }
    for (int id : {20065, 20067, 20070, 20072,
             20074, 20076}) {
        EXPECT_EQ(dynamic_cast<wxChoice*>(page->FindWindow(id))->GetCount(), 0u) << id;
        EXPECT_EQ(page->FindWindow(id)->GetMinSize().x, 150) << id;
    }
    EXPECT_EQ(dynamic_cast<wxStaticBitmap*>(page->FindWindow(20069))->GetBitmap().GetHeight(), 15);
    // Each row handle is the flex grid holding its label.
    struct Row {
        wxSizer* handle;
        int label;
    };
    // Nine handles, each tied to its label as a direct member. The tenth row, for the measurement
    // condition, is left out and checked after the loop with a recursive search, which allows its
    // choice to sit deeper.
    for (const Row& r : {Row{gBarbieriRowsPerPageSizer, 20052},
             Row{gBarbieriChartWidthSizer, 20055}, Row{gBarbieriHorizontalGapSizer, 20058},
             Row{gBarbieriVerticalGapSizer, 20061}, Row{gBarbieriObserverSizer, 20064},
             Row{gBarbieriIlluminantSizer, 20066},
             Row{gBarbieriApertureSizer, 20071},
             Row{gBarbieriCalibrationModeSizer, 20073},
             Row{gBarbieriMeasureModeSizer, 20075}}) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(page->FindWindow(r.label)->GetContainingSizer(), r.handle);
        EXPECT_NE(dynamic_cast<wxFlexGridSizer*>(r.handle), nullptr);
    }
    EXPECT_NE(gBarbieriMeasConditionSizer->GetItem(page->FindWindow(20070), true), nullptr);
    EXPECT_EQ(BoxOf(gBarbieriTargetOptionsBoxSizer)->GetLabel(), "Target Options");
    EXPECT_EQ(BoxOf(gBarbieriMeasureOptionsBoxSizer)->GetLabel(), "Measure Options");
}

// Uses two bare panels under one dialog, one for the positioning page and one for the info page.
// Both layouts can run in the same test because each sets handles of its own that are read here.
TEST_F(WizardLayoutTest, BarbieriPositioningMovePadAndInfoPage)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    MDBarbieriSpectroPositioningDlgFunc(page);
    // The pad: nine 32 x 32 bitmap buttons in a 3 x 3 grid, the arrows at their places.
    const int pad[] = {20030, 20031, 20032, 20033,
        20043, 20034, 20035, 20036,
        20037};
    // Any of the nine buttons would lead to the same sizer. The loop below proves that, because it
    // finds each of them again at its own index.
    auto* grid = dynamic_cast<wxGridSizer*>(page->FindWindow(pad[0])->GetContainingSizer());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCols(), 3);
    EXPECT_EQ(grid->GetHGap(), 2);
    ASSERT_EQ(grid->GetItemCount(), 9u);
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(pad[i]);
        auto* button = dynamic_cast<MvwxBitmapButton*>(page->FindWindow(pad[i]));
        ASSERT_NE(button, nullptr);
        // Compares the pointer at position i with the button found by id, so two swapped arrows
        // would fail although both exist.
        EXPECT_EQ(grid->GetItem(i)->GetWindow(), button);
        EXPECT_EQ(button->GetSize(), wxSize(32, 32));
        EXPECT_TRUE(button->IsEnabled());
    }
    EXPECT_TRUE(dynamic_cast<MvwxBitmapButton*>(page->FindWindow(20031))->GetBitmapNormal().IsOk());
    EXPECT_TRUE(dynamic_cast<MvwxBitmapButton*>(page->FindWindow(20030))->GetBitmapNormal().IsOk());

    // The step radios: one group, "1" selected; choosing another clears it.
    auto* one = dynamic_cast<wxRadioButton*>(page->FindWindow(20045));
    EXPECT_TRUE(one->GetValue());
    EXPECT_TRUE(one->HasFlag(wxRB_GROUP));
    // Selecting a radio button clears the others of its group only. That "1" loses its value
    // therefore shows that both buttons belong to one group, without looking at their order of
    // creation.
    dynamic_cast<wxRadioButton*>(page->FindWindow(20047))->SetValue(true);
    EXPECT_FALSE(one->GetValue());
    for (int id : {20049, 20051}) {
        // With this style the Enter key sends the field's own text-enter event. Without it, Enter
        // would go to the dialog's default button.
        EXPECT_TRUE(page->FindWindow(id)->HasFlag(wxTE_PROCESS_ENTER)) << id;
        EXPECT_EQ(page->FindWindow(id)->GetMinSize().x, 40) << id;
    }
    const wxBitmap corner = dynamic_cast<wxStaticBitmap*>(page->FindWindow(20040))->GetBitmap();
    EXPECT_EQ(corner.GetSize(), wxSize(180, 120));
    EXPECT_EQ(BoxOf(gBarbieriPositioningBoxSizer)->GetLabel(), "Positioning");
    EXPECT_NE(gBarbieriPictureColumnSizer->GetItem(page->FindWindow(20040), true), nullptr);
    EXPECT_NE(gBarbieriPositioningRowSizer->GetItem(page->FindWindow(20049), true), nullptr);
    EXPECT_EQ(page->FindWindow(20041)->GetLabel(), "");

    auto* info = new wxPanel(dialog);
    wxSizer* top = MDBarbieriSpectroInfoDlgFunc(info);
    EXPECT_EQ(info->GetSizer(), top);
    ASSERT_EQ(gBarbieriInfoBoxSizer->GetItemCount(), 3u);
    EXPECT_EQ(gBarbieriInfoBoxSizer->GetItem(size_t(0))->GetProportion(), 1);
    // Proportions share out the spare height, so the last item gets twice as much as the first. If
    // the middle one does not stretch, 90 spare pixels are divided into 30 and 60.
    EXPECT_EQ(gBarbieriInfoBoxSizer->GetItem(size_t(2))->GetProportion(), 2);
    // The first 22 characters reach exactly to the end of "%PAGE%". The layout leaves that marker
    // in the text as it stands, without a page number in its place.
    EXPECT_EQ(info->FindWindow(20219)->GetLabel().substr(0, 22), "Please put page %PAGE%");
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
            {20087, wxCLASSINFO(wxNotebook), nullptr, 1, kColumn | wxALL},
            {20088, wxCLASSINFO(wxButton), "Refresh", 0, wxALIGN_CENTER | wxALL},
            {5102, wxCLASSINFO(wxButton), "Apply", 0, wxALIGN_CENTER | wxALL},
            {5100, wxCLASSINFO(wxButton), "OK", 0, wxALIGN_CENTER | wxALL},
        });
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->GetDefaultItem()), dialog->FindWindow(5100));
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
    // An ASSERT, because GetSpacer is meaningful only for an item that really is a spacer.
    ASSERT_TRUE(spacer->IsSpacer());
    EXPECT_EQ(spacer->GetSpacer(), wxSize(50, 10));
    EXPECT_EQ(spacer->GetProportion(), 1);
    EXPECT_EQ(spacer->GetFlag(), wxALIGN_CENTER);

    // One page, its tab reading "SpectroJet", laid out by the page function on its panel.
    auto* notebook = dynamic_cast<wxNotebook*>(dialog->FindWindow(20087));
    EXPECT_EQ(notebook->GetName(), "notebook");
    ASSERT_EQ(notebook->GetPageCount(), 1u);
    EXPECT_EQ(notebook->GetPageText(0), "SpectroJet");
    // In wxWidgets an image index of -1 means that the tab has no picture.
    EXPECT_EQ(notebook->GetPageImage(0), -1);
    auto* page = dynamic_cast<wxPanel*>(notebook->GetPage(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetName(), "panel");
    EXPECT_TRUE(page->HasFlag(wxTAB_TRAVERSAL));
    EXPECT_TRUE(page->HasFlag(wxBORDER_NONE));
    // The handle is set by the page function, so this equality shows that the function ran on this
    // very panel and installed its sizer there.
    EXPECT_EQ(page->GetSizer(), gTechkonOptionsPageSizer);
    EXPECT_EQ(page->FindWindow(20090)->GetParent(), page);
    // Every id of the wizard once.
    for (int id = 20087; id <= 20107; ++id)
        EXPECT_EQ(CountIds(dialog, id), 1) << id;
    // These two button ids lie outside the run from 20087 to 20107 covered by the loop above, so
    // they are counted separately.
    for (int id : {5102, 5100})
        EXPECT_EQ(CountIds(dialog, id), 1) << id;
}

TEST_F(WizardLayoutTest, TechkonPageGridRowsAndHandles)
{
    wxDialog* dialog = Dialog();
    auto* page = new wxPanel(dialog);
    // Recorded before the layout runs, so that a later comparison can show that the function did
    // not resize the panel.
    const wxSize before = page->GetSize();
    wxSizer* top = MDTechkonOptionsDlgFunc(page);
    EXPECT_EQ(page->GetSizer(), top);
    EXPECT_EQ(top, gTechkonOptionsPageSizer);
    EXPECT_EQ(page->GetSize(), before); // not fitted
    const int value = kColumn | wxALL;
    // Lacks the border at the left, so a unit stands close behind its field; the field's own right
    // border is the only gap between them.
    const int unit = wxALIGN_CENTER | wxRIGHT | wxTOP | wxBOTTOM;
    ExpectControls(page,
        {
            {20089, wxCLASSINFO(wxStaticText), "Patch Width:", 0, kLabelFlags},
            {20090, wxCLASSINFO(wxTextCtrl), "", 1, value},
            {20091, wxCLASSINFO(wxStaticText), "mm", 0, unit},
            {20092, wxCLASSINFO(wxStaticText), "Gap Width:", 0, kLabelFlags},
            {20093, wxCLASSINFO(wxTextCtrl), "", 1, value},
            {20094, wxCLASSINFO(wxStaticText), "mm", 0, unit},
            {20095, wxCLASSINFO(wxStaticText), "Scan Length:", 0, kLabelFlags},
            {20096, wxCLASSINFO(wxTextCtrl), "", 1, value},
            {20097, wxCLASSINFO(wxStaticText), "mm", 0, unit},
            {20098, wxCLASSINFO(wxStaticText), "Remove Scan Boundaries:", 0,
                kLabelFlags},
            {20099, wxCLASSINFO(wxCheckBox), "", 0, wxALIGN_CENTER_VERTICAL | wxALL},
            {20100, wxCLASSINFO(wxStaticText), "Meas. Condition:", 1, kLabelFlags},
            {20101, wxCLASSINFO(wxChoice), nullptr, 0, value},
            {20102, wxCLASSINFO(wxStaticText), "Polarization Filter:", 0,
                kLabelFlags},
            {20103, wxCLASSINFO(wxChoice), nullptr, 0, value},
            {20104, wxCLASSINFO(wxStaticText), "Illuminant:", 0, kLabelFlags},
            {20105, wxCLASSINFO(wxChoice), nullptr, 0, value},
            {20106, wxCLASSINFO(wxStaticText), "Observer:", 0, kLabelFlags},
            {20107, wxCLASSINFO(wxChoice), nullptr, 0, value},
        });
    // Expected minimum widths for text fields and choices together. The number of entries has a
    // meaning only for the choices.
    struct Width {
        int id;
        int width;
        unsigned items; // choices only
    };
    for (const Width& w : {Width{20090, 80, 0}, Width{20093, 80, 0},
             Width{20096, 80, 0}, Width{20101, 100, 0},
             Width{20103, 80, 2}, Width{20105, 80, 0},
             Width{20107, 80, 0}}) {
        SCOPED_TRACE(w.id);
        EXPECT_EQ(page->FindWindow(w.id)->GetMinSize().x, w.width);
        // For the three text fields the cast gives null and the count is skipped, so the 0 in
        // their rows is never compared.
        if (auto* choice = dynamic_cast<wxChoice*>(page->FindWindow(w.id))) {
            EXPECT_EQ(choice->GetCount(), w.items);
        }
    }
    auto* filter = dynamic_cast<wxChoice*>(page->FindWindow(20103));
    EXPECT_EQ(filter->GetString(0), "Off");
    EXPECT_EQ(filter->GetString(1), "On");
    EXPECT_FALSE(dynamic_cast<wxCheckBox*>(page->FindWindow(20099))->GetValue());

    // The box "Measurement" holds the grid: two growing columns without gaps.
    ASSERT_EQ(top->GetItemCount(), 1u);
    EXPECT_EQ(top->GetItem(size_t(0))->GetProportion(), 1);
    EXPECT_EQ(top->GetItem(size_t(0))->GetFlag(), wxEXPAND | wxALL);
    EXPECT_EQ(top->GetItem(size_t(0))->GetBorder(), 5);
    wxSizer* box = top->GetItem(size_t(0))->GetSizer();
    ASSERT_NE(BoxOf(box), nullptr);
    EXPECT_EQ(BoxOf(box)->GetLabel(), "Measurement");
    // wxWidgets gives negative ids to windows created with wxID_ANY, so this box cannot clash with
    // the positive ids of the wizard.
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
        int id; // the window in the cell, or the first of the cell's row
        int second; // the row's second window, or 0
        // Points to the global handle variable, not to the sizer. A null here therefore means that
        // the cell is no spacer row, while a handle the layout failed to set shows up as a null
        // behind a valid pointer and is caught by the ASSERT in the loop.
        wxSizer* const* handle; // the spacer row's handle, or null
    };
    // Eighteen cells in two columns make nine rows, so cell i lies in row i / 2 and column i % 2,
    // counted from 0. The spacer cells have index 8 and 9, which is row 4, the fifth.
    const Cell cells[] = {
        {20089, 0, nullptr},
        {20090, 20091, nullptr},
        {20092, 0, nullptr},
        {20093, 20094, nullptr},
        {20095, 0, nullptr},
        {20096, 20097, nullptr},
        {20098, 0, nullptr},
        {20099, 0, nullptr},
        {0, 0, &gTechkonSpacerRowSizer1},
        {0, 0, &gTechkonSpacerRowSizer2},
        {20100, 0, nullptr},
        {20101, 0, nullptr},
        {20102, 0, nullptr},
        {20103, 0, nullptr},
        {20104, 0, nullptr},
        {20105, 0, nullptr},
        {20106, 0, nullptr},
        {20107, 0, nullptr},
    };
    // Equal counts ensure that each grid item has its entry in the table and that GetItem stays
    // within range in the loop.
    ASSERT_EQ(grid->GetItemCount(), std::size(cells));
    for (size_t i = 0; i < std::size(cells); ++i) {
        SCOPED_TRACE(i);
        const Cell& c = cells[i];
        const wxSizerItem* item = grid->GetItem(i);
        // Three kinds of cell are told apart: a spacer row by its handle, a row of field and unit
        // by its second id, and otherwise a single window. Cell 1, for example, must be a
        // horizontal row with 20090 first and 20091 after it.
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
            // GetSizer gives null when the cell holds a window directly, so this ASSERT catches a
            // field placed without its unit row.
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(item->GetFlag(), kColumn);
            EXPECT_EQ(dynamic_cast<wxBoxSizer*>(row)->GetOrientation(), wxHORIZONTAL);
            ASSERT_EQ(row->GetItemCount(), 2u);
            EXPECT_EQ(row->GetItem(size_t(0))->GetWindow(), page->FindWindow(c.id));
            EXPECT_EQ(row->GetItem(size_t(1))->GetWindow(), page->FindWindow(c.second));
        } else {
            // For a cell that holds a sizer, GetWindow gives null and the comparison fails, so
            // this also rules out an extra row around a single control.
            EXPECT_EQ(item->GetWindow(), page->FindWindow(c.id));
        }
    }

    // A second page takes the three handles over.
    wxSizer* first[] = {gTechkonOptionsPageSizer, gTechkonSpacerRowSizer1, gTechkonSpacerRowSizer2};
    // The first page remains alive beside the new one, so the saved pointers still belong to
    // existing sizers and cannot equal those of the second page by reused memory.
    auto* other = new wxPanel(dialog);
    MDTechkonOptionsDlgFunc(other);
    EXPECT_EQ(gTechkonOptionsPageSizer, other->GetSizer());
    EXPECT_NE(gTechkonSpacerRowSizer1, first[1]);
    EXPECT_NE(gTechkonSpacerRowSizer2, first[2]);
    EXPECT_NE(gTechkonOptionsPageSizer, first[0]);
}

}  // namespace
