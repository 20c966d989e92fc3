// One primary row of the primaries editor and the set of sixteen: names, colour texts and
// the pipette, the star by the properties' bits, the substrate form, the commands posted
// to the parent with the row's id, and the queries of the set.
#include "Projects/MvDorvik/Charts/MvwxEditPrimaryPanel.h"

#include <string>
#include <vector>

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxTestSupport.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimariesPanel.h"

namespace {

using EditPrimaryPanel = MvToolTest::ToolDialogTest;

// Gives the colour as "255 0 0", so a failed comparison prints readable numbers. Alpha is left
// out.
std::string Rgb(const wxColour& colour)
{
    return std::to_string(colour.Red()) + " " + std::to_string(colour.Green()) + " " + std::to_string(colour.Blue());
}

TEST_F(EditPrimaryPanel, NamesColourTextsAndStars)
{
    // The row is a child window of mParent, so it is released with Destroy and not with delete.
    auto* row = new MvwxEditPrimaryPanel(mParent, 15001, 0);
    EXPECT_FALSE(row->IsSubstrate());
    ASSERT_NE(row->GetKeepBox(), nullptr);
    ASSERT_NE(row->GetRenameButton(), nullptr);
    EXPECT_TRUE(row->IsKept());
    row->SetName("Cyan");
    row->SetName("");
    EXPECT_EQ(row->GetPrimaryName(), "Cyan") << "an empty name keeps the one there";

    row->SetColourText("0.00 0.00 0.00 Lab");
    EXPECT_EQ(row->GetColourText(), "0.00 0.00 0.00 Lab");
    EXPECT_EQ(Rgb(row->GetPipetteColour()), "0 0 0");
    // The two parts of a row part ways here: the field, which held the Lab text, becomes empty
    // while the pipette takes the red.
    row->SetColourText("255 0 0 RGB");
    EXPECT_EQ(row->GetColourText(), "") << "an RGB text only colours the pipette";
    EXPECT_EQ(Rgb(row->GetPipetteColour()), "255 0 0");
    row->SetColourText("not a colour");
    EXPECT_EQ(row->GetColourText(), "not a colour");
    EXPECT_EQ(Rgb(row->GetPipetteColour()), "255 0 0") << "a text that does not read leaves the pipette";

    // A primary known only as RGB.
    MvDataBase record;
    // The record has no Lab value. The row still shows "not a colour" from the step before, so the
    // empty text below proves that loading a record clears the old one.
    record.SetString("Name", "Screen Green");
    record.SetString("RGBVal", "0 255 0 RGB");
    row->SetFromRecord(&record);
    EXPECT_EQ(row->GetPrimaryName(), "Screen Green");
    EXPECT_EQ(row->GetColourText(), "");
    EXPECT_EQ(Rgb(row->GetPipetteColour()), "0 255 0");

    // Either of the two lowest bits gives the star: 4 has neither and shows none, while 5 is 4 + 1
    // and is starred.
    const std::pair<int, bool> stars[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}, {5, true}};
    for (const auto& [properties, starred] : stars) {
        row->SetStar(properties);
        EXPECT_EQ(row->IsStarred(), starred) << properties;
    }
    row->Destroy();

    auto* substrate = new MvwxEditPrimaryPanel(mParent, 10218, MvwxEditPrimaryPanel::kSubstrateForm);
    EXPECT_TRUE(substrate->IsSubstrate());
    EXPECT_EQ(substrate->GetKeepBox(), nullptr);
    EXPECT_EQ(substrate->GetRenameButton(), nullptr);
    // With no box to ask, a substrate row counts as kept.
    EXPECT_TRUE(substrate->IsKept());
    substrate->Destroy();
}

// A recorder of the commands that reach the parent.
class Recorder : public wxPanel {
public:
    explicit Recorder(wxWindow* parent) : wxPanel(parent)
    {
        // Command events climb from a child to its parents, so handlers bound on this panel see
        // what a row sends. Record does not skip them, so they stop here.
        Bind(wxEVT_BUTTON, &Recorder::Record, this);
        Bind(wxEVT_CHECKBOX, &Recorder::Record, this);
        Bind(wxEVT_TEXT, &Recorder::Record, this);
    }
    void Record(wxCommandEvent& e) { seen.push_back(std::to_string(e.GetId()) + " " + std::to_string(e.GetInt())); }
    std::vector<std::string> seen;
};

TEST_F(EditPrimaryPanel, CommandsReachTheParentWithTheRowsId)
{
    auto* parent = new Recorder(mParent);
    auto* row = new MvwxEditPrimaryPanel(parent, 15003, 0);
    // Each action adds one entry, so the order of these four steps is the order of the expected
    // list. The first number is the row's id 15003, not that of the control inside it.
    Check(row, MvEditPrimaryId::Keep, false);
    Click(row, MvEditPrimaryId::Rename);
    Click(row, MvEditPrimaryId::Pipette);
    row->GetColourField()->SetValue("50.00 0.00 0.00 Lab");
    // The commands are posted, not handled on the spot, so the event loop must run before the list
    // is compared.
    MvwxPump(20);
    EXPECT_EQ(parent->seen, (std::vector<std::string>{"15003 0", "15003 10233", "15003 10230", "15003 10231"}));
    EXPECT_FALSE(row->IsKept());
    parent->Destroy();
}

TEST_F(EditPrimaryPanel, TheSetOfRowsAndItsQueries)
{
    auto* rows = new MvwxEditPrimariesPanel(mParent, 10213, 0);
    // Row ids run from 15001 without gaps, so the index is the id less 15001: 15016 gives 15, and
    // 15017 falls outside and gives -1.
    ASSERT_EQ(rows->GetRowCount(), 16);
    EXPECT_EQ(rows->IndexOfId(15001), 0);
    EXPECT_EQ(rows->IndexOfId(15016), 15);
    EXPECT_EQ(rows->IndexOfId(15017), -1);
    EXPECT_EQ(rows->GetRow(16), nullptr);
    rows->SetItemColourText(2, "60.00 1.00 2.00 Lab");
    EXPECT_EQ(rows->GetItemColourText(2), "60.00 1.00 2.00 Lab");
    rows->ShowItem(3, false);
    EXPECT_FALSE(rows->IsRowShown(3));
    EXPECT_TRUE(rows->IsRowShown(2));
    // The result is true for a disabling call as well, so it does not tell the new state;
    // IsRowEnabled does.
    EXPECT_TRUE(rows->EnableRow(1, false));
    EXPECT_FALSE(rows->IsRowEnabled(1));
    EXPECT_TRUE(rows->IsItemChecked(0));
    // Unlike GetRow, which answers null for row 16, this query throws.
    EXPECT_THROW(rows->IsItemChecked(-1), MvError) << "a negative row is an index error";
    rows->Destroy();
}

} // namespace
