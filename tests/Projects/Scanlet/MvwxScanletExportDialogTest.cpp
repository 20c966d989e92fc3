// The overview of measurements constructed with the main window's comm id, its rows
// answered by the stand-in's test face, driven as a user and the library do.
#include "MvwxScanletExportDialog.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/grid.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "MvScanletDialogsTestSupport.h"
#include "MvScanletMessageIds.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDate.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxScanletDlg_wdr.h"
#include "MvwxTestSupport.h"

using namespace MvScTest;

namespace {

// The library's entries: identifier, date, parts C, A, D, B, state.
constexpr const char* kMeasured
    = "1\n2024-05-03 10:20:30\n24 patches\nChart A\nDevice X\nReflectance\nMeasured";
// Fields follow the order identifier, date, C, A, D, B, state, so the empty line here is part D: a
// device is missing while part B, "Reflectance", is present.
constexpr const char* kSaved = "2\n2024-05-04 11:00:00\n12 patches\nChart B\n\nReflectance\nSaved";
// The state contains both words. "Measured" gets the row checked and selected on arrival, yet
// "Imported" keeps its identifier 3 out of the chosen ids.
constexpr const char* kImported = "3\n2024-05-05 12:00:00\n6 patches\nChart C\n\n\nImported Measured";
// An identifier with no further lines: the row gets the current time as its date and no state, so
// it is listed but not preselected.
constexpr const char* kOneLine = "4";
constexpr const char* kSecondMeasured = "5\n2024-05-06 13:00:00\n\nChart D\n\n\nMeasured";

// Replaces the clock, so that an entry without a date shows 2026-12-17 08:09:10 in each run and
// can be compared as text.
MvDate FixedNow()
{
    MvDate date;
    date.SetFromString("2026-12-17 08:09:10");
    return date;
}

// Fixture that keeps account of the dialogs a test makes. Make queues the library's answer and
// constructs, Settle lets the delayed resize work finish, and Drop removes one dialog before the
// next is made; what is left goes in TearDown.
class ExportDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        SetLocalDateHook(FixedNow);
    }
    void TearDown() override
    {
        // The dialogs go first, while the date hook and the base fixture are still in place for
        // them.
        for (wxDialog* dialog : mDialogs)
            dialog->Destroy();
        // The hook is set through a free function and is not tied to this object, so it has to be
        // cleared here or FixedNow would stay in force for later tests.
        SetLocalDateHook(nullptr);
        DialogTest::TearDown();
    }

    // The library answers 2315 with a cleared list, the entries and the list's end.
    void AnswerRows(const std::vector<const char*>& entries)
    {
        // Param -1 without text empties the list, Param 0 with text adds a row.
        std::vector<QuorvexTestReply> replies{ToMain(MvScMeasuredEntry, -1)};
        for (const char* entry : entries)
            replies.push_back(ToMain(MvScMeasuredEntry, 0, entry));
        // Without text the message marks the end of the list. Param 0 leaves the preselection made
        // by the entries as it is, whereas a row number such as 2 selects that row alone.
        replies.push_back(ToMain(MvScMeasuredEntry, 0));
        Respond(MvScShowOverview, replies);
    }
    // Returns a dialog already filled and registered in mDialogs, so a test may simply leave it to
    // TearDown. By default it gets five entries, of which the option word may filter out the Saved
    // and Imported ones.
    MvwxScanletExportDialog* Make(uint32_t options,
        const std::vector<const char*>& entries = {kMeasured, kSaved, kImported, kOneLine, kSecondMeasured})
    {
        // Has to come before the constructor, which itself sends 2315 and takes the rows from the
        // answer.
        AnswerRows(entries);
        auto* dialog = new MvwxScanletExportDialog(mParent, kMain, "Overview of measurements", options);
        mDialogs.push_back(dialog);
        return dialog;
    }
    // Gone before the next case: dialogs on the same comm id all take the library's messages.
    void Drop(MvwxScanletExportDialog* d)
    {
        // Taken off the list first, so that TearDown does not destroy it a second time. The dialog
        // must come from Make and not have been dropped yet: erasing at end() is undefined.
        mDialogs.erase(std::find(mDialogs.begin(), mDialogs.end(), d));
        EXPECT_TRUE(MvwxDestroyAndWait(d));
    }
    // Once the fit after construction and showing has run, the recording starts afresh.
    static void Settle(MvwxScanletExportDialog* d)
    {
        // Longer than the resize delay: a size event from showing may come late on a busy machine.
        MvwxPump(150);
        // The resize timer's handler sends a 2318 report of its own. Waiting until it has stopped
        // keeps that report out of the messages a test compares.
        EXPECT_TRUE(MvwxWaitFor([d] { return !d->GetResizeTimer().IsRunning(); }));
        DialogStandIn().Reset();
    }
    static std::vector<std::string> Column(MvwxScanletExportDialog* d, int column)
    {
        std::vector<std::string> out;
        for (int row = 0; row < d->GetGrid()->GetNumberRows(); ++row)
            out.push_back(std::string(d->GetGrid()->GetCellValue(row, column).utf8_str()));
        return out;
    }
    // Reads the control's own flag, not whether it is visible on screen, so it also works on a
    // dialog that has not been shown. A missing control counts as hidden.
    static bool Shown(wxWindow* d, int id) { return d->FindWindow(id) && d->FindWindow(id)->IsShown(); }
    // wxWidgets also reports a control as disabled while one of its parents is, so this tells
    // whether the user could really operate it.
    static bool Enabled(wxWindow* d, int id) { return d->FindWindow(id) && d->FindWindow(id)->IsEnabled(); }

    // As a member it is in force from before SetUp until after TearDown, and so covers the
    // construction of each dialog.
    SizerFlagsAllowed mSizerFlags;
    // Plain pointers to the dialogs made and not yet dropped; TearDown destroys them.
    std::vector<wxDialog*> mDialogs;
};

TEST_F(ExportDialogTest, ConstructionAsksForRowsThenReportsTheChoice)
{
    MvwxScanletExportDialog* d = Make(MvScExport::kControllerOptions);
    // Fields are message id, comm id, Param, Param2 and text. Of the five entries 2 and 3 are
    // filtered out and 4 has no state, which leaves "1 5". One report goes out for the whole list,
    // not one for each row.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"2315 4711 0 0 ", "2318 4711 1 0 1 5"}));
    EXPECT_EQ(d->GetTitle(), "Overview of measurements");
    EXPECT_TRUE(d->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(d->HasFlag(wxCLOSE_BOX));
    EXPECT_EQ(d->GetMinSize(), wxSize(600, 400));
    EXPECT_EQ(d->GetSize(), wxSize(600, 400));
    EXPECT_EQ(d->GetName(), "dialog");
    EXPECT_TRUE(d->IsTracking());

    MvwxGridCheckboxCtrl* grid = d->GetGrid();
    ASSERT_EQ(grid->GetNumberCols(), 5);
    const char* titles[] = {"", "Label", "Date", "Content", "State"};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(grid->GetColLabelValue(column), titles[column]) << column;
    EXPECT_EQ(grid->GetRowLabelSize(), 0);
    // Columns 1 and 4 have no width but still carry the identifier and the state, which the other
    // tests read from their cells.
    EXPECT_EQ(grid->GetColSize(1), 0);
    EXPECT_EQ(grid->GetColSize(4), 0);
    EXPECT_GT(grid->GetColSize(2), 0);
    EXPECT_GT(grid->GetColSize(3), 0);

    EXPECT_FALSE(Shown(d, ID_SC_LIST_SAVE_PATH));
    EXPECT_FALSE(Shown(d, ID_SC_LIST_SAVE_PATH_LABEL));
    EXPECT_TRUE(Shown(d, ID_SC_LIST_INFO));
    EXPECT_EQ(Label(d, ID_SC_LIST_INFO), "ScListActionTransfer");
    EXPECT_EQ(Label(d, ID_SC_LIST_SELECT_LABEL), "Select:");
    EXPECT_EQ(Label(d, ID_SC_LIST_SAVE_PATH_LABEL), "Save to:");
    EXPECT_EQ(Label(d, ID_SC_LIST_SELECT_ALL), "All");
    EXPECT_EQ(Label(d, ID_SC_LIST_SELECT_NONE), "None");
    EXPECT_EQ(Label(d, ID_SC_LIST_SELECT_INVERT), "Invert");
    EXPECT_EQ(Label(d, ID_SC_LIST_AVERAGE), "Average");
    EXPECT_EQ(d->FindWindow(ID_SC_LIST_DELETE)->GetToolTipText(), "Delete");
    auto* box = dynamic_cast<wxStaticBoxSizer*>(gListOverviewSizer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetStaticBox()->GetLabel(), "Overview");
    auto* choice = dynamic_cast<wxChoice*>(d->FindWindow(ID_SC_LIST_ACTION));
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->GetCount(), 2u);
    // The order matters: index 0 makes OK send 2316 with Param2 0, index 1 with Param2 1.
    EXPECT_EQ(choice->GetString(0), "Transfer");
    EXPECT_EQ(choice->GetString(1), "Transfer & Quit");
    EXPECT_EQ(choice->GetSelection(), 0);
}

// Runs the same five entries through several option words and compares what is shown, listed and
// chosen. The chosen ids stay "1 5" throughout, because filtering only removes rows that would not
// have been chosen anyway.
TEST_F(ExportDialogTest, OptionWordDecidesControlsLabelsRowsAndChoosing)
{
    struct Case {
        uint32_t options;
        bool close, exportButton, average, deleteButton, choice;
        const char* exportLabel;
        bool checkColumn;
        std::vector<std::string> labels; // the rows listed
        const char* chosen;
    };
    // Comparing rows shows single bits: 0x229 to 0x629 adds 0x400 and changes the label to
    // "Transmit and Quit", 0xA29 adds 0x800 and lists every state, 0x239 adds 0x10 and shows the
    // check boxes. 0x0C2 lists all states without 0x800.
    const Case cases[] = {
        // The controller's word: Saved and Imported left out, the selection chooses.
        {0x229, true, false, false, true, true, "Transmit", false, {"1", "4", "5"}, "1 5"},
        {0x629, true, false, false, true, true, "Transmit and Quit", false, {"1", "4", "5"}, "1 5"},
        // Control held: every state listed; the Imported row is selected but not chosen.
        {0xA29, true, false, false, true, true, "Transmit", false, {"1", "2", "3", "4", "5"}, "1 5"},
        {0x239, true, false, false, true, true, "Transmit", true, {"1", "4", "5"}, "1 5"},
        {0x10A, true, true, true, false, false, "Export", false, {"1", "4", "5"}, "1 5"},
        {0x0C2, false, true, false, false, false, "Export", false, {"1", "2", "3", "4", "5"}, "1 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.options);
        MvwxScanletExportDialog* d = Make(c.options);
        EXPECT_EQ(Shown(d, ID_SC_LIST_CLOSE), c.close);
        EXPECT_EQ(Shown(d, ID_SC_LIST_EXPORT), c.exportButton);
        EXPECT_EQ(Shown(d, ID_SC_LIST_AVERAGE), c.average);
        EXPECT_EQ(Shown(d, ID_SC_LIST_DELETE), c.deleteButton);
        EXPECT_EQ(Shown(d, ID_SC_LIST_ACTION), c.choice);
        EXPECT_TRUE(Shown(d, ID_SC_LIST_OK));
        // The label is set from the options even when the button itself is hidden, as in the first
        // four cases.
        EXPECT_EQ(Label(d, ID_SC_LIST_EXPORT), c.exportLabel);
        EXPECT_EQ(Label(d, ID_SC_LIST_CLOSE), "Close");
        // The check box column exists in both modes; without check boxes it merely has width 0, so
        // the column numbers stay the same.
        EXPECT_EQ(d->GetGrid()->GetColSize(0) > 0, c.checkColumn);
        EXPECT_EQ(Column(d, 1), c.labels);
        EXPECT_EQ(d->GetChosenIds(), c.chosen);
        Drop(d);
    }
}

TEST_F(ExportDialogTest, EntryTextsFillTheRowsAndPreselectMeasuredOnes)
{
    struct Case {
        const char* text;
        const char* label;
        const char* date;
        const char* description;
        const char* state;
        bool chosen;
    };
    // The description is built as A, then "B, D", then C. For kMeasured that gives "Chart A",
    // "Reflectance, Device X" and "24 patches" on three lines. Dates are rewritten without leading
    // zeros in month and day: 2024-05-03 becomes 2024-5-3.
    const Case cases[] = {
        {kMeasured, "1", "2024-5-3 10:20:30", "Chart A\nReflectance, Device X\n24 patches", "Measured", true},
        // One line: now as date, no description.
        {"9", "9", "2026-12-17 08:09:10", "", "", false},
        // Parts A and B empty: part C alone, no leading line breaks.
        {"10\n2024-01-02 03:04:05\nOnly C\n\n\n\nMeasured", "10", "2024-1-2 03:04:05", "Only C", "Measured",
            true},
        // Part A present, part B empty: an empty line between A and C.
        {"11\n2024-01-02 03:04:05\nC\nA\n\n\nSaved", "11", "2024-1-2 03:04:05", "A\n\nC", "Saved", false},
        // Part D without part B still follows ", "; an empty part C after others leaves
        // an empty last line.
        {"12\n2024-01-02\n\nA\nD\n\nMeasured", "12", "2024-1-2 00:00:00", "A\n, D\n", "Measured", true},
        {kImported, "3", "2024-5-5 12:00:00", "Chart C\n\n6 patches", "Imported Measured", false},
        // States are matched with their case.
        {"13\n2024-01-02 03:04:05\n\nA\n\n\nMeasured, imported", "13", "2024-1-2 03:04:05", "A\n\n",
            "Measured, imported", true},
        {"14\n2024-01-02 03:04:05\n\nA\n\n\nmeasured", "14", "2024-1-2 03:04:05", "A\n\n", "measured", false},
        // A date in no known form stays as it came; an identifier that is no number
        // is listed but never chosen.
        {"x7\nyesterday\nC\nA\nD\nB\nMeasured", "x7", "yesterday", "A\nB, D\nC", "Measured", false},
        {"-3\n\n\n\n\n\nMeasured", "-3", "2026-12-17 08:09:10", "", "Measured", true},
    };
    // Starts with an empty list so that each case adds its own row, and lists all states because
    // the filter would otherwise drop the Saved and Imported cases and shift the row numbers.
    MvwxScanletExportDialog* d = Make(MvScExport::kControllerOptions | MvScExport::kListAll, {});
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FromLibrary(MvScMeasuredEntry, 0, c.text);
        MvwxGridCheckboxCtrl* grid = d->GetGrid();
        ASSERT_EQ(grid->GetNumberRows(), row + 1);
        EXPECT_EQ(grid->GetRowLabelValue(row), c.label);
        EXPECT_EQ(grid->GetCellValue(row, 1), c.label);
        EXPECT_EQ(grid->GetCellValue(row, 2), c.date);
        EXPECT_EQ(grid->GetCellValue(row, 3), wxString::FromUTF8(c.description));
        EXPECT_EQ(grid->GetCellValue(row, 4), c.state);
        // Being checked and being chosen are two different things. Any state containing "Measured"
        // checks and selects the row, but kImported and "x7" are still expected to be missing from
        // the chosen ids.
        const bool measured = std::string(c.state).find("Measured") != std::string::npos;
        EXPECT_EQ(grid->IsRowChecked(row), measured);
        EXPECT_EQ(grid->GetSelectedRows().Index(row) != wxNOT_FOUND, measured);
        int h = 0, v = 0;
        grid->GetCellAlignment(row, 3, &h, &v);
        EXPECT_EQ(h, wxALIGN_LEFT);
        EXPECT_EQ(v, wxALIGN_TOP);
        // The blanks on both sides make whole identifiers match: without them label "1" would be
        // found inside "10".
        const std::string chosen = " " + std::string(d->GetChosenIds().c_str()) + " ";
        EXPECT_EQ(chosen.find(" " + std::string(c.label) + " ") != std::string::npos, c.chosen) << chosen;
        ++row;
    }
    // Rows with three description lines are taller than one-line rows.
    EXPECT_GT(d->GetGrid()->GetRowSize(0), d->GetGrid()->GetRowSize(1));
}

TEST_F(ExportDialogTest, ClearingEndOfListAndSelectingARow)
{
    MvwxScanletExportDialog* d = Make(MvScExport::kControllerOptions | MvScExport::kCheckBoxes);
    // Rows 0, 1 and 2 hold the identifiers 1, 4 and 5, so row 2 below is the last one and row 7
    // does not exist.
    ASSERT_EQ(d->GetGrid()->GetNumberRows(), 3);
    // The list's end with a row: that row alone selected.
    FromLibrary(MvScMeasuredEntry, 2);
    ASSERT_EQ(d->GetGrid()->GetSelectedRows().size(), 1u);
    EXPECT_EQ(d->GetGrid()->GetSelectedRows()[0], 2);
    FromLibrary(MvScMeasuredEntry, 7); // no such row
    EXPECT_EQ(d->GetGrid()->GetSelectedRows().size(), 1u);
    FromLibrary(MvScMeasuredEntry, -1);
    EXPECT_EQ(d->GetGrid()->GetNumberRows(), 0);
    // Again on the empty list: nothing changes.
    FromLibrary(MvScMeasuredEntry, -1);
    EXPECT_EQ(d->GetGrid()->GetNumberRows(), 0);
    // Clearing removes rows only; the columns with their titles and widths have to survive for the
    // next list.
    EXPECT_EQ(d->GetGrid()->GetNumberCols(), 5);
}

TEST_F(ExportDialogTest, ChosenIdentifiersFollowTheLinksInBothModes)
{
    struct Step {
        int link;
        const char* selection; // the chosen ids by selection
        const char* boxes; // the chosen ids by check box
    };
    // Rows 1, 2 (Saved), 3 (Imported), 4, 5; rows 1, 3 and 5 start checked and selected.
    const Step steps[] = {
        {ID_SC_LIST_SELECT_INVERT, "2 4", "2 4"},
        {ID_SC_LIST_SELECT_ALL, "1 2 4 5", "1 2 4 5"},
        {ID_SC_LIST_SELECT_NONE, "", ""},
        {ID_SC_LIST_SELECT_INVERT, "1 2 4 5", "1 2 4 5"},
    };
    // The steps build on each other. From 1, 3 and 5, Invert gives 2 and 4; All gives every row,
    // reported as "1 2 4 5" since the Imported row 3 is left out; None then Invert leads to the
    // same four.
    for (const bool boxes : {false, true}) {
        SCOPED_TRACE(boxes ? "check boxes" : "selection");
        // 0x0C9 lists all five states, so the Saved and Imported rows take part.
        MvwxScanletExportDialog* d = Make(0x0C9 | (boxes ? MvScExport::kCheckBoxes : 0));
        ASSERT_EQ(d->GetGrid()->GetNumberRows(), 5);
        EXPECT_EQ(d->GetChosenIds(), "1 5");
        Settle(d);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.link);
            DialogStandIn().Reset();
            FollowLink(d, s.link);
            const char* expected = boxes ? s.boxes : s.selection;
            EXPECT_EQ(d->GetChosenIds(), expected);
            // Each link sends exactly one report, also when nothing is chosen; the text after the
            // last blank is then empty.
            EXPECT_EQ(Sent(), std::vector<std::string>{"2318 4711 1 0 " + std::string(expected)});
            EXPECT_EQ(Enabled(d, ID_SC_LIST_DELETE), *expected != 0);
        }
        if (boxes) {
            // Check boxes decide, whatever the selection says.
            d->GetGrid()->ClearSelection();
            // The last Invert had already checked row 0, so the four ids remain although the
            // selection was cleared just before.
            d->GetGrid()->SetRowChecked(0, true);
            EXPECT_EQ(d->GetChosenIds(), "1 2 4 5");
        }
        Drop(d);
    }
}

TEST_F(ExportDialogTest, NothingChosenDisablesTheActionsAndStillReports)
{
    // 0x33B is the controller's 0x229 plus 0x112, which adds the average box, the check boxes and
    // the export button, so that their state can be tested too. Neither entry is measured, hence
    // nothing is preselected.
    MvwxScanletExportDialog* d = Make(0x33B, {kSaved, kOneLine});
    EXPECT_EQ(d->GetChosenIds(), "");
    for (int id :
        {ID_SC_LIST_DELETE, ID_SC_LIST_AVERAGE, ID_SC_LIST_ACTION, ID_SC_LIST_OK, ID_SC_LIST_EXPORT}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(Enabled(d, id));
    }
    // These do not depend on a choice: the links are the way back to one, and closing must stay
    // possible.
    for (int id : {ID_SC_LIST_CLOSE, ID_SC_LIST_SELECT_ALL, ID_SC_LIST_SELECT_NONE, ID_SC_LIST_SELECT_INVERT})
        EXPECT_TRUE(Enabled(d, id)) << id;
    EXPECT_EQ(Sent().back(), "2318 4711 1 0 ");
    // Choosing a row enables them.
    FollowLink(d, ID_SC_LIST_SELECT_ALL);
    EXPECT_TRUE(Enabled(d, ID_SC_LIST_DELETE));
    EXPECT_TRUE(Enabled(d, ID_SC_LIST_OK));
}

// One way of using the dialog, run modally, what it sends meanwhile and its result.
struct Action {
    const char* how;
    uint32_t options;
    // Called inside the modal loop, after the dialog has been shown.
    std::function<void(MvwxScanletExportDialog*)> act;
    // What goes out after Settle has reset the recording, so the 2315 and 2318 of the construction
    // are not part of it.
    std::vector<std::string> sent;
    // The modal result, or kStillOpen where the action is expected not to end the dialog.
    int result;
};

TEST_F(ExportDialogTest, ActionsSendTheChosenRowsAndEndTheDialog)
{
    const uint32_t base
        = MvScExport::kControllerOptions | MvScExport::kExportButton | MvScExport::kAverageBox;
    // The id is captured by value because the returned function runs long after this call has
    // ended.
    auto click = [](int id) { return [id](MvwxScanletExportDialog* d) { Click(d, id); }; };
    // In 2316, Param 1 stands for averaging and Param2 1 for the quitting variants: "2316 4711 0 1
    // 1 5" transfers rows 1 and 5 and quits. Commands end with 5104, while double click, close box
    // and the library's own messages end with 5001; of those, only the first two send 2319.
    const Action actions[] = {
        {"Close", base, click(ID_SC_LIST_CLOSE), {}, 5104},
        {"OK with Transfer", base, click(ID_SC_LIST_OK), {"2316 4711 0 0 1 5"}, 5104},
        {"OK with Transfer & Quit", base,
            [](MvwxScanletExportDialog* d) {
                // Changing the action already sends a 2318 report, which is why one precedes the
                // 2316 of OK.
                Choose(d, ID_SC_LIST_ACTION, 1);
                Click(d, ID_SC_LIST_OK);
            },
            {"2318 4711 1 0 1 5", "2316 4711 0 1 1 5"}, 5104},
        {"Transmit", base, click(ID_SC_LIST_EXPORT), {"2316 4711 0 0 1 5"}, 5104},
        {"Transmit and Quit", base | MvScExport::kTransmitAndQuit, click(ID_SC_LIST_EXPORT),
            {"2316 4711 0 1 1 5"}, 5104},
        {"Average on and off", base,
            [](MvwxScanletExportDialog* d) {
                // Switching on sends the chosen ids, switching off sends the same message with
                // none, and the dialog stays open.
                Check(d, ID_SC_LIST_AVERAGE, true);
                Check(d, ID_SC_LIST_AVERAGE, false);
            },
            {"2316 4711 1 0 1 5", "2316 4711 1 0 "}, kStillOpen},
        {"double click", base,
            [](MvwxScanletExportDialog* d) {
                // Row 2 holds identifier 5, since entries 2 and 3 are filtered out; hence "2313
                // 4711 5".
                wxGridEvent event(ID_SC_LIST_GRID, wxEVT_GRID_CELL_LEFT_DCLICK, d->GetGrid(), 2, 3);
                d->GetGrid()->ProcessWindowEvent(event);
            },
            {"2313 4711 5 0 ", "2319 4711 0 0 "}, 5001},
        {"close box", base, [](MvwxScanletExportDialog* d) { d->Close(); }, {"2319 4711 0 0 "}, 5001},
        {"12 from the library", base, [](MvwxScanletExportDialog*) { FromLibrary(12); }, {}, 5001},
        {"1101 from the library", base, [](MvwxScanletExportDialog*) { FromLibrary(1101); }, {}, 5001},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.how);
        MvwxScanletExportDialog* d = Make(a.options);
        EXPECT_EQ(RunModal(d,
                      [&] {
                          // Settling has to happen inside the modal loop, because showing the
                          // dialog can start the resize timer again and its report would mix with
                          // the action's messages.
                          Settle(d);
                          a.act(d);
                      }),
            a.result);
        EXPECT_EQ(Sent(), a.sent);
        Drop(d);
    }
}

// The whole exchange runs within one click: 2317 with the chosen ids, the library's question, the
// reply, then a fresh report. Yes is answered with Param 1 and No with 0, the reverse of the 4616
// question in MvwxScanletObjTest.
TEST_F(ExportDialogTest, DeleteAsksTheLibrarysQuestionAndAnswersIt)
{
    for (const auto& [answer, reply] :
        {std::pair{wxID_YES, "1006 77 1 0 "}, std::pair{wxID_NO, "1006 77 0 0 "}}) {
        SCOPED_TRACE(reply);
        MvwxScanletExportDialog* d = Make(MvScExport::kControllerOptions);
        BoxRecorder boxes(answer);
        EXPECT_EQ(RunModal(d,
                      [d] {
                          Settle(d);
                          // Queued after Settle, which resets the recording. The 77 sent as Param
                          // is the address the 1006 reply must go to.
                          Respond(MvScDeleteIds, {ToMain(MvScDeleteIds, 77, "Delete 2 measurements?")});
                          Click(d, ID_SC_LIST_DELETE);
                      }),
            kStillOpen);
        // The rows are still "1 5" after Yes as well: the dialog does not remove them itself but
        // waits for the library to send a new list.
        EXPECT_EQ(Sent(), (std::vector<std::string>{"2317 4711 0 0 1 5", reply, "2318 4711 1 0 1 5"}));
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Question");
        EXPECT_EQ(boxes.boxes[0].message, "Delete 2 measurements?");
        EXPECT_EQ(boxes.boxes[0].parent, d);
        const long style = boxes.boxes[0].style;
        // wxYES_NO combines two bits, so it is compared as a whole; a simple test for non-zero
        // would accept a box with just one of the buttons.
        EXPECT_TRUE((style & wxYES_NO) == wxYES_NO && (style & wxNO_DEFAULT) && (style & wxICON_QUESTION));
        Drop(d);
    }
}

TEST_F(ExportDialogTest, PlainCellClickShowsTheRowAndUpdatesAfterTheGridSelected)
{
    MvwxScanletExportDialog* d = Make(MvScExport::kControllerOptions);
    MvwxGridCheckboxCtrl* grid = d->GetGrid();
    Settle(d);
    // Sent straight to the handler, so the grid's own selecting does not happen and has to be done
    // by hand below. Row 1 holds identifier 4.
    wxGridEvent click(ID_SC_LIST_GRID, wxEVT_GRID_CELL_LEFT_CLICK, grid, 1, 3);
    grid->ProcessWindowEvent(click);
    grid->SelectRow(1, false); // what the grid does with the click after the handler
    // The report is put off until the grid has changed its selection. Sent from within the handler
    // it would still name the old choice "1 5" instead of "4".
    MvwxPump(20);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"2313 4711 4 0 ", "2318 4711 1 0 4"}));

    // With a modifier held nothing goes out.
    DialogStandIn().Reset();
    // The first argument is the Ctrl key. A click with a modifier extends the selection, so it
    // must not show the row.
    wxKeyboardState control(true);
    wxGridEvent held(ID_SC_LIST_GRID, wxEVT_GRID_CELL_LEFT_CLICK, grid, 0, 3, -1, -1, true, control);
    grid->ProcessWindowEvent(held);
    MvwxPump(20);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ExportDialogTest, ClickInCheckBoxModeTogglesTheRow)
{
    MvwxScanletExportDialog* d = Make(MvScExport::kControllerOptions | MvScExport::kCheckBoxes);
    MvwxGridCheckboxCtrl* grid = d->GetGrid();
    ASSERT_FALSE(grid->IsRowChecked(1));
    Settle(d);
    wxGridEvent click(ID_SC_LIST_GRID, wxEVT_GRID_CELL_LEFT_CLICK, grid, 1, 0);
    grid->ProcessWindowEvent(click);
    MvwxPump(20);
    EXPECT_TRUE(grid->IsRowChecked(1));
    // The click adds row 4 to the boxes already checked, giving "1 4 5"; without check boxes the
    // same click replaces the choice.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"2313 4711 4 0 ", "2318 4711 1 0 1 4 5"}));
}

TEST_F(ExportDialogTest, SavePathIsShortenedFromTheFrontAndNoticeKeptAsSent)
{
    MvwxScanletExportDialog* d = Make(MvScExport::kControllerOptions);
    // Far longer than the label can be, so the text has to be cut whatever the font.
    const std::string path = "/home/someone/Documents/Quorvex/Transfer" + std::string(40, 'x')
        + "/a/rather/long/" + std::string(200, 'f') + "/Measurement-17.txt";
    FromLibrary(MvScOverviewInfo, 0, path);
    const std::string shown = Label(d, ID_SC_LIST_SAVE_PATH);
    ASSERT_GE(shown.size(), 3u);
    if (shown != path) {
        EXPECT_EQ(shown.substr(0, 3), "...");
        // Everything after the dots must be the end of the path: a label of 23 characters has to
        // show its last 20, so the file name stays readable.
        EXPECT_EQ(path.substr(path.size() - (shown.size() - 3)), shown.substr(3));
    }
    EXPECT_LT(shown.size(), path.size()); // the hidden row is narrower than the path
    EXPECT_FALSE(Shown(d, ID_SC_LIST_SAVE_PATH)); // hidden for the dialog's life

    FromLibrary(MvScOverviewInfo, 2, "3 measurements & more go to /tmp");
    // wxStaticText takes a single "&" as a mnemonic mark, so the dialog doubles it to have it
    // displayed.
    EXPECT_EQ(Label(d, ID_SC_LIST_INFO), "3 measurements && more go to /tmp");
    FromLibrary(MvScOverviewInfo, 1, "ignored");
    FromLibrary(MvScOverviewInfo, 3, "ignored");
    EXPECT_EQ(Label(d, ID_SC_LIST_INFO), "3 measurements && more go to /tmp");
    EXPECT_NE(Label(d, ID_SC_LIST_SAVE_PATH), "ignored");

    // The library's notice in answer to the dialog's report stays on the line.
    Respond(MvScOverviewInfo, {ToMain(MvScOverviewInfo, 2, "2 measurements")}, -1, 1);
    // Sends the report, whose answer comes in during this very call. The update must not write its
    // own text over the notice afterwards.
    d->UpdateControls();
    EXPECT_EQ(Label(d, ID_SC_LIST_INFO), "2 measurements");
}

TEST_F(ExportDialogTest, ServiceRequestsAreLeftToTheController)
{
    Make(MvScExport::kControllerOptions);
    BoxRecorder boxes(wxID_OK);
    // Dialog and controller listen on the same comm id. If the dialog reacted too, the user would
    // get each message twice.
    for (int id : {1000, 1001, 1002, 1017})
        FromLibrary(id, 0, "for the controller");
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ExportDialogTest, ResizeTimerFitsTheContentColumnAndReports)
{
    MvwxScanletExportDialog* d = Make(MvScExport::kControllerOptions);
    MvwxGridCheckboxCtrl* grid = d->GetGrid();
    wxSizeEvent size(wxSize(700, 500), d->GetId());
    size.SetEventObject(d);
    // The handler only starts the one-shot timer, so a series of size events while dragging leads
    // to one fit and one report.
    d->ProcessWindowEvent(size);
    EXPECT_TRUE(d->GetResizeTimer().IsRunning());
    EXPECT_TRUE(d->GetResizeTimer().IsOneShot());
    // Stopped so that it cannot fire between the sizes set below; the test triggers it by hand
    // instead.
    d->GetResizeTimer().Stop();

    grid->SetSize(wxSize(520, 200));
    grid->SetColSize(3, 10);
    DialogStandIn().Reset();
    d->GetResizeTimer().Notify();
    const int others = grid->GetColSize(0) + grid->GetColSize(1) + grid->GetColSize(2) + grid->GetColSize(4);
    const int scroll
        = grid->HasScrollbar(wxVERTICAL) ? wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, grid) : 0;
    // Column 3 takes what the others leave. For instance, client width 516, no scroll bar, others
    // 150 and a border size of 4 give 516 - 0 - 150 + 2 = 368.
    EXPECT_EQ(
        grid->GetColSize(3), grid->GetClientSize().x - scroll - others + grid->GetWindowBorderSize().x / 2);
    EXPECT_EQ(Sent(), std::vector<std::string>{"2318 4711 1 0 1 5"});

    // Columns wider than the grid leave column 3 alone.
    grid->SetColSize(2, 2000);
    grid->SetColSize(3, 33);
    d->FitContentColumn();
    EXPECT_EQ(grid->GetColSize(3), 33);
}

// Measuring columns for each row would make long lists slow, so rows are gathered in a grid batch
// and sized once at its end. GetColumnSizings counts these passes.
TEST_F(ExportDialogTest, ABurstOfEntriesIsSizedOnce)
{
    std::vector<std::string> texts;
    for (int i = 1; i <= 60; ++i)
        texts.push_back(
            std::to_string(i) + "\n2024-05-03 10:20:30\nC\nChart " + std::to_string(i) + "\nD\nB\nMeasured");
    std::vector<const char*> entries;
    // The pointers are taken only once texts is complete: while it grows, its strings may move and
    // earlier pointers would dangle. It must also outlive Make.
    for (const std::string& t : texts)
        entries.push_back(t.c_str());
    MvwxScanletExportDialog* d = Make(MvScExport::kControllerOptions, entries);
    EXPECT_EQ(d->GetGrid()->GetNumberRows(), 60);
    EXPECT_EQ(d->GetColumnSizings(), 1);
    // The list's end has closed the batch; an open one would keep the grid from repainting.
    EXPECT_FALSE(d->GetGrid()->GetBatchCount() > 0);

    // Entries that the library sends later form a burst of their own, ended when idle.
    for (int i = 61; i <= 64; ++i)
        FromLibrary(MvScMeasuredEntry, 0, std::to_string(i) + "\n\n\nChart\n\n\nMeasured");
    EXPECT_EQ(d->GetColumnSizings(), 1);
    // No end of list follows these four rows, so the batch stays open until the idle handling
    // during the pump below closes it and sizes once more.
    EXPECT_GT(d->GetGrid()->GetBatchCount(), 0);
    MvwxPump(20);
    EXPECT_EQ(d->GetColumnSizings(), 2);
    EXPECT_EQ(d->GetGrid()->GetBatchCount(), 0);
    EXPECT_EQ(d->GetGrid()->GetNumberRows(), 64);

    // A row added on its own is sized at once.
    d->AddEntry(MvAppMessage(MvScMeasuredEntry, kMain, 0, "65", 0), true);
    // The last argument of AddEntry asks for immediate sizing, so the count rises from 2 to 3
    // without pumping events.
    EXPECT_EQ(d->GetColumnSizings(), 3);
}

} // namespace
