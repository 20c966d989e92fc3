// The wizard layouts built into placeholder dialogs: controls, ids, labels, sizer flags,
// the sizer handles, and which layout installs its sizer.
#include "MvwxClasses/MvwxDeviceSelection_wdr.h"

#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "MvwxClasses/Mvwx.h"
#include "MvwxClasses/MvwxBook.h"
#include "MvwxClasses/MvwxControls.h"
#include "MvwxTestSupport.h"

namespace {

wxAssertHandler_t gPrevious = nullptr;
void FailOtherAssertions(const wxString& file, int line, const wxString& function, const wxString& condition,
    const wxString& message)
{
    if (MvwxIsSizerFlagsAssertion(message))
        return;
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "toolkit assertion \"" << condition.utf8_str().data()
                                                 << "\" in " << function.utf8_str().data();
}

class WizardLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { gPrevious = wxSetAssertHandler(FailOtherAssertions); }
    void TearDown() override
    {
        for (wxDialog* dialog : mDialogs)
            EXPECT_TRUE(MvwxDestroyAndWait(dialog));
        wxSetAssertHandler(gPrevious);
    }
    wxDialog* Dialog()
    {
        auto* dialog = new wxDialog(nullptr, wxID_ANY, "wizard");
        mDialogs.push_back(dialog);
        return dialog;
    }
    std::vector<wxDialog*> mDialogs;
};

const wxSizerItem* Placement(wxWindow* window)
{
    wxSizer* sizer = window ? window->GetContainingSizer() : nullptr;
    return sizer ? sizer->GetItem(window) : nullptr;
}

struct Control {
    int id;
    wxClassInfo* kind;
    const char* label;  // null: not checked
    int proportion, flags;
};

void ExpectControls(wxWindow* parent, const std::vector<Control>& controls)
{
    for (const Control& c : controls) {
        SCOPED_TRACE(c.id);
        wxWindow* window = parent->FindWindow(c.id);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetParent(), parent);
        EXPECT_TRUE(window->IsKindOf(c.kind)) << window->GetClassInfo()->GetClassName();
        if (c.label)
            EXPECT_EQ(window->GetLabel(), c.label);
        const wxSizerItem* item = Placement(window);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetProportion(), c.proportion);
        EXPECT_EQ(item->GetFlag(), c.flags);
        EXPECT_EQ(item->GetBorder(), 5);
    }
}

const int kColumn = wxEXPAND | wxALIGN_CENTER_VERTICAL;

TEST_F(WizardLayoutTest, I1ProBodyWithBookPanelAndButtons)
{
    wxDialog* dialog = Dialog();
    wxSizer* top = MDi1ProPanelFunc(dialog);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(dialog->GetSizer(), nullptr);  // the wizard installs it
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
    EXPECT_EQ(top->GetItem(size_t(0))->GetProportion(), 0);
    EXPECT_EQ(top->GetItem(size_t(1))->GetSizer(), gi1ProExtendedOptionsSizer);
    EXPECT_EQ(top->GetItem(size_t(1))->GetProportion(), 1);
    EXPECT_EQ(top->GetItem(size_t(2))->GetFlag(), kColumn | wxLEFT | wxRIGHT | wxBOTTOM);
    EXPECT_NE(gi1ProExtendedOptionsSizer->GetItem(dialog->FindWindow(ID_MD_I1PRO_EXTENDED_PANEL)), nullptr);
    wxSizer* buttons = top->GetItem(size_t(2))->GetSizer();
    ASSERT_EQ(buttons->GetItemCount(), 4u);
    EXPECT_TRUE(buttons->GetItem(size_t(1))->IsSpacer());
    EXPECT_EQ(buttons->GetItem(size_t(1))->GetProportion(), 1);
    EXPECT_EQ(dynamic_cast<wxButton*>(dialog->GetDefaultItem()), dialog->FindWindow(ID_MD_I1PRO_NEXT));

    auto* panel = dialog->FindWindow(ID_MD_I1PRO_EXTENDED_PANEL);
    EXPECT_EQ(panel->GetName(), "panel");
    EXPECT_EQ(panel->GetMinSize().y, 160);
    EXPECT_EQ(panel->GetChildren().GetCount(), 0u);

    auto* book = dynamic_cast<MvwxBook*>(dialog->FindWindow(ID_MD_I1PRO_BOOK));
    ASSERT_EQ(book->GetPageCount(), 1u);
    EXPECT_EQ(book->GetPageText(0), "i1Pro");
    EXPECT_TRUE(book->HasFlag(wxBK_TOP));
    auto* page = dynamic_cast<wxPanel*>(book->GetPage(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetName(), "panel");
    EXPECT_TRUE(page->HasFlag(wxTAB_TRAVERSAL));
    EXPECT_NE(page->GetSizer(), nullptr);
    EXPECT_NE(page->FindWindow(ID_MD_I1PRO_CONDITION), nullptr);
}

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
    auto* box = dynamic_cast<wxStaticBoxSizer*>(gi1ProMeasureOptionsSizer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetOrientation(), wxVERTICAL);
    EXPECT_EQ(box->GetStaticBox()->GetLabel(), "Measure Options");
    EXPECT_EQ(box->GetStaticBox()->GetName(), "groupBox");
    EXPECT_EQ(top->GetItem(size_t(0))->GetSizer(), box);
    EXPECT_EQ(top->GetItem(size_t(0))->GetFlag(), kColumn | wxALL);
    EXPECT_EQ(page->FindWindow(ID_MD_I1PRO_CONDITION_LABEL)->GetContainingSizer(), gi1ProConditionRowSizer);
    EXPECT_EQ(page->FindWindow(ID_MD_I1PRO_CONDITION)->GetContainingSizer(), gi1ProConditionRowSizer);
    EXPECT_NE(page->FindWindow(ID_MD_I1PRO_USE_RULER)->GetContainingSizer(), gi1ProConditionRowSizer);
    auto* choice = dynamic_cast<wxChoice*>(page->FindWindow(ID_MD_I1PRO_CONDITION));
    EXPECT_EQ(choice->GetCount(), 0u);
    EXPECT_EQ(choice->GetMinSize().x, 150);
    EXPECT_EQ(page->FindWindow(ID_MD_I1PRO_USE_RULER)->GetName(), "check");

    // A second run moves the handles to its own sizers.
    wxSizer* first = gi1ProConditionRowSizer;
    auto* other = new wxPanel(dialog);
    MDi1ProOptionsFunc(other);
    EXPECT_NE(gi1ProConditionRowSizer, first);
    EXPECT_EQ(other->FindWindow(ID_MD_I1PRO_CONDITION)->GetContainingSizer(), gi1ProConditionRowSizer);
}

TEST_F(WizardLayoutTest, ExtendedOptionsGridFillsItsPanel)
{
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

}  // namespace
