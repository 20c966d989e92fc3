// The custom tone value dialog on the stand-in's test face: the grid set-up and the
// requests after the channel record, the point records with their read-only cells and the
// cursor kept by ink value, cell edits, Add, Delete, Smooth, "Save as...", the ways out
// and the messages it leaves alone.
#include "Projects/MvDorvik/Tools/MvwxCustomToneValueDlg.h"

#include <wx/grid.h>
#include <wx/modalhook.h>
#include <wx/textdlg.h>

#include "../MvwxToolDlgTestSupport.h"
#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxClasses/Views/MvwxTVIGraphPane.h"
#include "MvwxTestSupport.h"

namespace {

using namespace MvToolTest;

// A point record of the ink values given, each increase ten times its index.
std::string Points(const std::vector<const char*>& inks)
{
    // Points({"0", "25"}) gives count 2, x/0 = 0 and x/1 = 25, y/0 = 0 and y/1 = 10, with red 0
    // and 20. The tests below expect table rows in this same order.
    MvDataBase record;
    record.SetInt("count", int(inks.size()));
    for (int i = 0; i < int(inks.size()); ++i) {
        record.SetString(MvString::Format("x/%d", i), inks[i]);
        record.SetString(MvString::Format("y/%d", i), MvString::Format("%d", 10 * i));
        record.SetInt(MvString::Format("colour/%d/r", i), 20 * i);
        record.SetInt(MvString::Format("colour/%d/g", i), 100);
        // Too large for a colour part; the tests expect the dialog to limit it to 255.
        record.SetInt(MvString::Format("colour/%d/b", i), 300); // beyond 255
    }
    return record.ToString().c_str();
}

class CustomToneValueDlg : public ToolDialogTest {
protected:
    // Opened for channel 2, as a curve row opens it.
    MvwxCustomToneValueDlg* Open()
    {
        auto* dialog = new MvwxCustomToneValueDlg(kOwner, mParent, "Customize");
        dialog->SetUpGrid();
        // The row index is the channel that the later records name, such as the leading 2 in "2 25
        // 12.5".
        dialog->SetRowIndex(2);
        // Drops the request that SetUpGrid() sends, so a test compares only what its own steps
        // cause.
        DialogStandIn().Reset();
        return dialog;
    }
    void ChangeCell(MvwxCustomToneValueDlg* dialog, int row, int column, const char* text)
    {
        // SetCellValue() raises no event, so the change that a user's edit would report is sent by
        // hand. The text has to be in the cell first, as the event carries only the row and
        // column.
        dialog->Grid->SetCellValue(row, column, text);
        wxGridEvent changed(dialog->Grid->GetId(), wxEVT_GRID_CELL_CHANGED, dialog->Grid, row, column);
        dialog->Grid->ProcessWindowEvent(changed);
    }
};

std::vector<std::string> Column(wxGrid* grid, int column)
{
    std::vector<std::string> out;
    for (int row = 0; row < grid->GetNumberRows(); ++row)
        out.push_back(std::string(grid->GetCellValue(row, column).utf8_str()));
    return out;
}

TEST_F(CustomToneValueDlg, SetUpThenTheChannelRecordAsksForCurveRangeAndPoints)
{
    // The increase column gets no text here, which is why its header shows the key IncreaseColHdr
    // itself.
    LoadStrings("InkValueColHdr|Tonwert|CustomToneValueDlgTitle|Eigene Tonwerte");
    DialogStandIn().Reset();
    auto* dialog = new MvwxCustomToneValueDlg(kOwner, mParent, "Customize");
    ASSERT_NE(dialog->Grid, nullptr);
    ASSERT_NE(dialog->Graph, nullptr);
    dialog->SetUpGrid();
    EXPECT_EQ(Sent(), std::vector<std::string>{"5568 4711 19 0 "});
    EXPECT_EQ(dialog->Grid->GetRowLabelSize(), 0);
    EXPECT_EQ(dialog->Grid->GetColLabelValue(0), "");
    EXPECT_EQ(dialog->Grid->GetColLabelValue(1), "Tonwert");
    EXPECT_EQ(dialog->Grid->GetColLabelValue(2), "IncreaseColHdr");
    EXPECT_EQ(dialog->Grid->GetNumberRows(), 1);
    // The first column shows nothing but the point's colour, in a square as wide as the row is
    // high.
    EXPECT_EQ(dialog->Grid->GetColSize(0), dialog->Grid->GetRowSize(0));
    dialog->SetRowIndex(2);
    DialogStandIn().Reset();
    // The channel record starts the rest: the title is put together from the loaded text and the
    // curve's name, and the curve, the range and the points are asked for in that order, each for
    // channel 2. Until then the set-up has asked for the channel record alone.
    FromLibrary(5568, 0, "0 =\r\n{\r\nName = Cyan\r\nColor = 0 160 230\r\n}\r\n");
    EXPECT_EQ(dialog->GetTitle(), "Eigene Tonwerte - Customize");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"5575 4711 19 1 2", "5577 4711 2 0 ", "5578 4711 2 16 "}));
    dialog->Destroy();
}

TEST_F(CustomToneValueDlg, APointRecordFillsTheTable)
{
    auto* dialog = Open();
    FromLibrary(5578, 0, Points({"0", "25", "50", "100"}));
    wxGrid* grid = dialog->Grid;
    ASSERT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"0", "25", "50", "100"}));
    EXPECT_EQ(Column(grid, 2), (std::vector<std::string>{"0", "10", "20", "30"}));
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(grid->IsReadOnly(row, 0));
        EXPECT_TRUE(grid->IsReadOnly(row, 1)) << "ink values are fixed";
        // With four points, rows 0 and 3 are the ends of the curve, at 0 and 100, and their
        // increase is fixed; rows 1 and 2 can be edited.
        EXPECT_EQ(grid->IsReadOnly(row, 2), row == 0 || row == 3) << "only inner increases are editable";
        EXPECT_EQ(grid->GetCellBackgroundColour(row, 0), wxColour(20 * row, 100, 255));
    }
    // The channel's colour is that of the last point: row 3 gives red 20 * 3 = 60, green 100 and
    // the limited blue 255.
    EXPECT_EQ(dialog->ChannelColour, wxColour(60, 100, 255));
    EXPECT_FALSE(dialog->Filling);

    // Old rows must not stay behind when no points come: a count of 0 removes them all, and a
    // record without any count leaves the table empty too.
    FromLibrary(5578, 0, "count = 0\r\n");
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_EQ(dialog->ChannelColour, wxColour(0, 0, 0)) << "no point: black";
    FromLibrary(5578, 0, "");
    EXPECT_EQ(grid->GetNumberRows(), 0) << "no count";
    dialog->Destroy();
}

TEST_F(CustomToneValueDlg, TheCursorStaysWithItsInkValue)
{
    struct Case {
        const char* how;
        int cursorRow;
        std::vector<const char*> refill;
        int row;
    };
    // The cursor follows the ink value, not the row number. Row 2 holds 50 at first; when 25 goes,
    // 50 is found at row 1, and when 50 itself goes, the next larger value, 60, takes the cursor.
    // Row 3 holds 100, and with nothing as large left the cursor ends on the last row, 2.
    const Case cases[] = {
        {"the same ink value", 2, {"0", "10", "50", "100"}, 2},
        {"the next larger one when it is gone", 2, {"0", "25", "60", "100"}, 2},
        {"a point before it went", 2, {"0", "50", "100"}, 1},
        {"nothing larger: the last row", 3, {"0", "25", "50"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* dialog = Open();
        FromLibrary(5578, 0, Points({"0", "25", "50", "100"}));
        dialog->Grid->SetGridCursor(c.cursorRow, 2);
        FromLibrary(5578, 0, Points(c.refill));
        EXPECT_EQ(dialog->Grid->GetGridCursorRow(), c.row);
        EXPECT_EQ(dialog->Grid->GetGridCursorCol(), 2);
        dialog->Destroy();
    }
}

TEST_F(CustomToneValueDlg, AnEditedIncreaseGoesBackAtOnce)
{
    auto* dialog = Open();
    FromLibrary(5578, 0, Points({"0", "25", "50", "100"}));
    DialogStandIn().Reset();
    ChangeCell(dialog, 1, 2, "12.5");
    // The first message carries the row, 1, and its text the channel, the ink value and the new
    // increase: 2, 25 and 12.5. The range and the curve are then asked for again, but not the
    // points.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"5581 4711 1 0 2 25 12.5", "5577 4711 2 0 ", "5575 4711 19 1 2"}));
    DialogStandIn().Reset();
    ChangeCell(dialog, 2, 2, "");
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "an empty value sends nothing";
    // While Filling is set, a changed cell is not taken for the user's edit. The flag has to be
    // cleared again, or the dialog would go on ignoring edits.
    dialog->Filling = true;
    ChangeCell(dialog, 1, 2, "3");
    dialog->Filling = false;
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "ignored while filling";
    dialog->Destroy();
}

TEST_F(CustomToneValueDlg, AddTwiceAddsOneRowUntilItIsComplete)
{
    auto* dialog = Open();
    FromLibrary(5578, 0, Points({"0", "50", "100"}));
    DialogStandIn().Reset();
    Click(dialog, ID_CTV_ADD);
    // The second click finds a point still incomplete and must not add another row: three points
    // become four rows, not five.
    Click(dialog, ID_CTV_ADD);
    wxGrid* grid = dialog->Grid;
    EXPECT_EQ(grid->GetNumberRows(), 4);
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"0", "", "50", "100"}));
    EXPECT_EQ(grid->GetCellBackgroundColour(1, 0), dialog->ChannelColour);
    EXPECT_EQ(grid->GetGridCursorRow(), 1);
    EXPECT_EQ(grid->GetGridCursorCol(), 1);
    EXPECT_FALSE(grid->IsReadOnly(1, 1)) << "the new point takes its ink value";
    EXPECT_TRUE(grid->IsReadOnly(2, 2)) << "the others are locked meanwhile";
    EXPECT_FALSE(dialog->FindWindow(ID_CTV_ADD)->IsThisEnabled());
    // A new point needs both cells. The ink value alone sends nothing and Add stays disabled; the
    // increase completes the pair, so 5580 goes out with channel 2, ink value 20 and increase 4,
    // and Add is enabled again.
    ChangeCell(dialog, 1, 1, "20");
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "half a point";
    EXPECT_FALSE(dialog->FindWindow(ID_CTV_ADD)->IsThisEnabled());
    ChangeCell(dialog, 1, 2, "4");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"5580 4711 0 0 2 20 4", "5577 4711 2 0 ", "5575 4711 19 1 2"}));
    EXPECT_TRUE(dialog->FindWindow(ID_CTV_ADD)->IsThisEnabled());
    // The library's next point record brings 20 as an ordinary point among the others, and once
    // the table is refilled Adding is off.
    FromLibrary(5578, 0, Points({"0", "20", "50", "100"}));
    EXPECT_FALSE(dialog->Adding);
    dialog->Destroy();
}

TEST_F(CustomToneValueDlg, DeleteFromTheBottomUpOrTheCursorsRow)
{
    auto* dialog = Open();
    FromLibrary(5578, 0, Points({"0", "25", "50", "75", "100"}));
    DialogStandIn().Reset();
    // With nothing selected the cursor's row is deleted: row 0 goes out as index 0, with the
    // channel, ink value 0 and increase 0 as the text.
    dialog->Grid->SetGridCursor(0, 1);
    Click(dialog, ID_CTV_DELETE);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"5582 4711 0 0 2 0 0", "5575 4711 19 1 2 "}));
    DialogStandIn().Reset();
    // Rows 1 to 3 are selected and go out from the bottom up with negative indexes: -3 for ink
    // value 75, -2 for 50 and -1 for 25. Removing a lower row first leaves the numbers of the rows
    // above it unchanged. The curve is asked for once, after the last deletion.
    dialog->Grid->SelectBlock(1, 1, 3, 2);
    Click(dialog, ID_CTV_DELETE);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"5582 4711 -3 0 2 75 30", "5582 4711 -2 0 2 50 20",
                          "5582 4711 -1 0 2 25 10", "5575 4711 19 1 2 "}));
    dialog->Destroy();
}

TEST_F(CustomToneValueDlg, Smooth)
{
    auto* dialog = Open();
    // Unlike an edited increase, smoothing is followed by a request for the points, since it can
    // change more than one of them.
    Click(dialog, ID_CTV_SMOOTH);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"5585 4711 2 0 ", "5578 4711 2 16 ", "5575 4711 19 1 2 "}));
    dialog->Destroy();
}

// The name dialog answered with a name (or cancelled when null); message boxes recorded.
class NameAnswer : public wxModalDialogHook {
public:
    // Only the pointer is kept, so the text must outlive this object; the cases below pass string
    // literals. Null stands for the cancelled dialog and differs from an empty name confirmed with
    // OK.
    explicit NameAnswer(const char* name) : mName(name) { Register(); }
    ~NameAnswer() override { Unregister(); }
    NameAnswer(const NameAnswer&) = delete;
    NameAnswer& operator=(const NameAnswer&) = delete;
    int boxes = 0;
    std::string caption;

protected:
    int Enter(wxDialog* dialog) override
    {
        // The name must be in the dialog before the hook returns, because the caller reads it as
        // soon as ShowModal() gives wxID_OK. A dialog of another kind is counted as a message box
        // and answered with OK, so no test waits for a click.
        if (auto* ask = dynamic_cast<wxTextEntryDialog*>(dialog)) {
            caption = std::string(ask->GetTitle().utf8_str());
            if (!mName)
                return wxID_CANCEL;
            ask->SetValue(wxString::FromUTF8(mName));
            return wxID_OK;
        }
        ++boxes;
        return wxID_OK;
    }
    void Exit(wxDialog*) override { }

private:
    const char* mName;
};

TEST_F(CustomToneValueDlg, SaveAsSendsTheSetUnderASoundName)
{
    LoadStrings("CustomTVINameTitle|Save curve");
    struct Case {
        const char* how;
        const char* name;
        bool sent;
        int boxes;
    };
    // A cancelled or empty name ends quietly, while a name with a slash, an equals sign or a line
    // break brings up one message box. In all of these cases nothing is sent and the curve keeps
    // its old name, "Customize".
    const Case cases[] = {
        {"a name", "Press curve", true, 0},
        {"cancelled", nullptr, false, 0},
        {"an empty name", "", false, 0},
        {"a slash would make deeper keys", "a/b", false, 1},
        {"an equals sign would break the record", "a=b", false, 1},
        {"a line break", "a\nb", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* dialog = Open();
        FromLibrary(5578, 0, Points({"0", "50", "100"}));
        DialogStandIn().Reset();
        NameAnswer answer(c.name);
        Click(dialog, ID_CTV_SAVE);
        EXPECT_EQ(answer.caption, "Save curve");
        EXPECT_EQ(answer.boxes, c.boxes);
        const std::vector<std::string> sent = Sent();
        if (!c.sent) {
            EXPECT_EQ(sent, std::vector<std::string>{});
            EXPECT_EQ(dialog->CurveName, MvString("Customize"));
        } else {
            ASSERT_EQ(sent.size(), 2u);
            EXPECT_EQ(sent[1], "5568 4711 19 0 ");
            ASSERT_EQ(sent[0].rfind("5589 4711 0 0 ", 0), 0u);
            MvDataBase set;
            // Skips the 14 characters of "5589 4711 0 0 ", which the check above has just
            // confirmed, so that only the record itself is parsed.
            set.Parse(sent[0].substr(14).c_str());
            // The set is stored under the new name as two lists, ink values and increases, each
            // number followed by a space, the last one too.
            EXPECT_EQ(set.GetString("Press curve/Points", "-"), MvString("0 50 100 "));
            EXPECT_EQ(set.GetString("Press curve/DotGains", "-"), MvString("0 10 20 "));
            EXPECT_EQ(dialog->CurveName, MvString("Press curve"));
        }
        dialog->Destroy();
    }
}

TEST_F(CustomToneValueDlg, WaysOutAndTheirCodes)
{
    const std::string closed = "5496 4711 0 0 ";
    struct Case {
        const char* how;
        std::function<void(wxDialog*)> act;
        std::vector<std::string> sent;
        int result;
    };
    // Start and Cancel differ in both the message and the result: 5586 with 5100 against 5588 with
    // 5101. Command 5006 sends the same as Cancel but returns its own number, and the close box
    // sends nothing, not even the closing record, and returns 5001.
    const Case cases[] = {
        {"Start", [](wxDialog* d) { Click(d, wxID_OK); }, {"5586 4711 2 0 ", closed}, 5100},
        {"Cancel", [](wxDialog* d) { Click(d, wxID_CANCEL); }, {"5588 4711 2 0 ", closed}, 5101},
        {"command 5006",
            [](wxDialog* d) {
                wxCommandEvent exit(wxEVT_MENU, 5006);
                d->GetEventHandler()->ProcessEvent(exit);
            },
            {"5588 4711 2 0 ", closed}, 5006},
        {"the close box", [](wxDialog* d) { d->Close(); }, {}, 5001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* dialog = Open();
        EXPECT_EQ(RunModal(dialog, [&] { c.act(dialog); }), c.result);
        EXPECT_EQ(Sent(), c.sent);
        dialog->Destroy();
    }
}

TEST_F(CustomToneValueDlg, LeavesOtherMessagesAlone)
{
    auto* dialog = Open();
    BoxRecorder boxes;
    int result = RunModal(dialog, [&] {
        // None of these three may close the dialog, open a message box or send anything. Message
        // 12 does end the combine dialog's modal run, but this one stays open.
        FromLibrary(5493, 0, "a warning");
        FromLibrary(12);
        FromLibrary(5583, 0, "0 =\r\n{\r\n}\r\n");
    });
    EXPECT_EQ(result, kStillOpen);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    // The answer to the range request is the lower and the upper limit with a slash between them,
    // so "-10/25" sets the graph's upper end to 25.
    FromLibrary(5577, 0, "-10/25");
    EXPECT_EQ(dialog->Graph->GetYMax(), 25);
    dialog->Destroy();
}

} // namespace
