// The check-box grid, the scaled image window and the list control under the virtual X
// server.
#include "MvwxClasses/Foundation/MvwxControls.h"

#include <memory>

#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "MvCore/MvError.h"
#include "MvwxTestSupport.h"

namespace {

// Drives the grid, the image window and the list control from code and checks the state they end
// up in. The fixture gives the grid tests a shown frame whose grid has the check marks in column
// 0, the data columns "Name" and "Value", and four rows. Click events are built by hand and passed
// straight to the toggle methods, after which the tests read the marks, the selection and whether
// the event was vetoed or skipped. The image test writes a coloured picture to a temporary file,
// shows it in a window of another shape and compares pixels of the captured screen.
class MvwxGridCheckbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(400, 300));
        grid = new MvwxGridCheckboxCtrl(frame, 401, wxDefaultPosition, wxSize(200, 120));
        grid->Setup();
        wxArrayString labels;
        labels.Add("Name");
        labels.Add("Value");
        // The labels go in from column 1, because column 0 holds the check marks and an insertion
        // there throws an IndexError.
        grid->InsertColumns(labels, 1);
        // No row is added explicitly: a text written one row past the end appends that row. The
        // rows must therefore be filled in ascending order.
        for (int r = 0; r < 4; ++r)
            grid->SetCellValue(r, 1, wxString::Format("row %d", r));
        frame->Show();
    }
    // The grid is a child of the frame and goes with it, so neither pointer may be used
    // afterwards.
    void TearDown() override { EXPECT_TRUE(MvwxDestroyAndWait(frame)); }

    // The event is returned by value, so that a test can still ask it for IsAllowed and GetSkipped
    // after the handler has run.
    wxGridEvent Click(int row, int column)
    {
        return wxGridEvent(grid->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, grid, row, column);
    }

    wxFrame* frame = nullptr;
    MvwxGridCheckboxCtrl* grid = nullptr;
};

TEST_F(MvwxGridCheckbox, ColumnsRowsAndColours)
{
    EXPECT_EQ(grid->GetFixedColumns(), 1);
    EXPECT_EQ(grid->GetNumberCols(), 3);
    EXPECT_EQ(grid->GetColLabelValue(0), "");
    EXPECT_EQ(grid->GetColLabelValue(1), "Name");
    EXPECT_EQ(grid->GetColLabelValue(2), "Value");
    EXPECT_EQ(grid->GetRowLabelSize(), 0);
    EXPECT_TRUE(grid->IsReadOnly(0, 0));
    EXPECT_TRUE(grid->IsReadOnly(1, 2));
    EXPECT_EQ(grid->GetNumberRows(), 4);
    // Even rows are white and odd rows grey. Row 4, appended further down, continues the pattern
    // with white.
    EXPECT_EQ(grid->GetCellBackgroundColour(0, 1), wxColour(255, 255, 255));
    EXPECT_EQ(grid->GetCellBackgroundColour(1, 1), wxColour(227, 227, 227));
    EXPECT_EQ(grid->GetCellBackgroundColour(2, 2), wxColour(255, 255, 255));
    EXPECT_EQ(grid->GetCellValue(3, 1), "row 3");

    grid->SetCellValue(4, 2, "new"); // one row appended
    EXPECT_EQ(grid->GetNumberRows(), 5);
    EXPECT_EQ(grid->GetCellValue(4, 2), "new");
    EXPECT_EQ(grid->GetCellBackgroundColour(4, 1), wxColour(255, 255, 255));
    // With five rows, row 9 is out of reach. One row is appended before the error is thrown, so a
    // caller that catches it finds the grid grown to six.
    try {
        grid->SetCellValue(9, 1, "far");
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_EQ(e.GetCode(), MvErr::IndexError);
    }
    EXPECT_EQ(grid->GetNumberRows(), 6); // exactly one more row, the text refused

    grid->AppendRow("label");
    EXPECT_EQ(grid->GetRowLabelValue(6), "label");

    // The unary plus turns both lambdas into plain function pointers of one type, which the braced
    // list needs.
    for (auto call : {+[](MvwxGridCheckboxCtrl* g) { g->SetCellValue(0, 0, "1"); },
             +[](MvwxGridCheckboxCtrl* g) { g->InsertColumns(wxArrayString(1, "x"), 0); }}) {
        try {
            call(grid);
            ADD_FAILURE();
        } catch (const MvError& e) {
            EXPECT_EQ(e.GetCode(), MvErr::IndexError);
            EXPECT_STREQ(e.GetMessage(), "Column insertion at this position not allowed!");
        }
    }
}

TEST_F(MvwxGridCheckbox, CheckMarksAndSelection)
{
    grid->SetRowChecked(2, true);
    EXPECT_TRUE(grid->IsRowChecked(2));
    EXPECT_FALSE(grid->IsRowChecked(1));
    // Column 0 is written through the string table, since SetCellValue refuses that column.
    // Neither "0" nor "yes" counts as a mark, so a non-empty text is not enough.
    grid->GetStringTable().SetValue(1, 0, "0");
    grid->GetStringTable().SetValue(3, 0, "yes");
    EXPECT_FALSE(grid->IsRowChecked(1));
    EXPECT_FALSE(grid->IsRowChecked(3));

    // Rows 0, 1 and 3 still lack the mark, so the call reports a change. The same call repeated
    // below finds nothing left to change and returns false.
    EXPECT_TRUE(grid->SetSelectedChecked(true)); // no selection: every row
    for (int r = 0; r < 4; ++r)
        EXPECT_TRUE(grid->IsRowChecked(r));
    EXPECT_FALSE(grid->SetSelectedChecked(true));

    grid->SetSelectedChecked(false);
    grid->SelectRow(1);
    // The second argument adds row 3 to the selection; without it row 1 would be deselected.
    grid->SelectRow(3, true);
    EXPECT_TRUE(grid->SetSelectedChecked(true));
    EXPECT_FALSE(grid->IsRowChecked(0));
    EXPECT_TRUE(grid->IsRowChecked(1));
    EXPECT_FALSE(grid->IsRowChecked(2));
    EXPECT_TRUE(grid->IsRowChecked(3));
}

TEST_F(MvwxGridCheckbox, TogglesFromBothColumns)
{
    // What a click does depends on whether its row is selected, so the test has to start with no
    // selection.
    grid->ClearSelection();
    // An unselected, unchecked row: selected and checked; the click is vetoed.
    wxGridEvent first = Click(0, 0);
    grid->ToggleFromCheckColumn(first);
    EXPECT_TRUE(grid->IsRowChecked(0));
    EXPECT_TRUE(grid->IsInSelection(0, 1));
    EXPECT_FALSE(first.IsAllowed());

    // A selected row: the whole selection takes the opposite mark.
    grid->SelectRow(2, true);
    wxGridEvent again = Click(0, 0);
    // Row 0 is checked and row 2 is not. Both end up unchecked, so the new mark is the opposite of
    // the clicked row's and is not worked out row by row.
    grid->ToggleFromCheckColumn(again);
    EXPECT_FALSE(grid->IsRowChecked(0));
    EXPECT_FALSE(grid->IsRowChecked(2));
    EXPECT_FALSE(again.IsAllowed());

    // Another column: the mark flips and the grid's own handling follows.
    wxGridEvent data = Click(3, 1);
    grid->ToggleFromCheckColumn(data);
    EXPECT_TRUE(grid->IsRowChecked(3));
    EXPECT_TRUE(data.IsAllowed());
    EXPECT_TRUE(data.GetSkipped());
}

TEST_F(MvwxGridCheckbox, DataColumnToggleAndColumnAutoSize)
{
    grid->ClearSelection();
    wxGridEvent click = Click(1, 2);
    grid->ToggleFromDataColumn(click);
    EXPECT_TRUE(grid->IsRowChecked(1));
    EXPECT_TRUE(grid->IsInSelection(1, 0));
    EXPECT_TRUE(click.IsAllowed());
    EXPECT_TRUE(click.GetSkipped());
    // This handler leaves clicks in column 0 alone: the mark set above stays, where a toggle would
    // have cleared it.
    wxGridEvent none = Click(1, 0);
    grid->ToggleFromDataColumn(none);
    EXPECT_TRUE(grid->IsRowChecked(1));

    // The mark column must keep its width when an auto-size is requested. Column 1 is then made
    // too narrow for its texts, so that a working auto-size has to widen it.
    grid->SetColSize(0, 77);
    wxGridSizeEvent autoSize(grid->GetId(), wxEVT_GRID_COL_AUTO_SIZE, grid, 0);
    grid->GetEventHandler()->ProcessEvent(autoSize);
    EXPECT_EQ(grid->GetColSize(0), 77);
    grid->SetColSize(1, 3);
    wxGridSizeEvent second(grid->GetId(), wxEVT_GRID_COL_AUTO_SIZE, grid, 1);
    grid->GetEventHandler()->ProcessEvent(second);
    EXPECT_GT(grid->GetColSize(1), 3);
}

TEST(MvwxScaledImage, PictureSqueezedToTheWindow)
{
    wxImage picture(100, 100);
    picture.SetRGB(wxRect(0, 0, 50, 100), 255, 0, 0);
    picture.SetRGB(wxRect(50, 0, 50, 100), 0, 0, 255);
    // Painted last, the green covers the lower half and leaves red at the upper left and blue at
    // the upper right.
    picture.SetRGB(wxRect(0, 50, 100, 50), 0, 200, 0);
    const wxString base = wxFileName::CreateTempFileName("mvscaled"); // made empty, removed below
    const wxString path = base + ".png";
    ASSERT_TRUE(picture.SaveFile(path, wxBITMAP_TYPE_PNG));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "image", wxPoint(0, 0), wxSize(300, 200));
    auto* panel = new wxPanel(frame); // the frame would stretch its only child
    auto* window = new MvwxScaledImageWindow(panel, wxID_ANY, wxSize(200, 50), path);
    EXPECT_EQ(window->GetName(), "panel");
    // The window keeps the picture in its own size; the squeezing shows only on the screen.
    EXPECT_EQ(window->GetImage().GetSize(), wxSize(100, 100));
    frame->Show();
    EXPECT_EQ(window->GetSize(), wxSize(200, 50));
    window->Refresh();
    // Painting happens while events are processed, so they have to run before the screen is
    // captured.
    MvwxPump(300);
    const wxPoint origin = window->GetScreenPosition();
    const wxImage screen = MvwxCaptureScreen();
    if (screen.IsOk()) {
        // The width is doubled and the height halved, so window point (20, 10) shows picture point
        // (10, 20), which is red. Likewise (180, 10) shows (90, 20), blue, and (20, 40) shows (10,
        // 80), green.
        EXPECT_EQ(MvwxPixel(screen, origin.x + 20, origin.y + 10), wxColour(255, 0, 0));
        EXPECT_EQ(MvwxPixel(screen, origin.x + 180, origin.y + 10), wxColour(0, 0, 255));
        const wxColour low = MvwxPixel(screen, origin.x + 20, origin.y + 40);
        EXPECT_EQ(low, wxColour(0, 200, 0)) << low.GetAsString(wxC2S_CSS_SYNTAX);
    }
    auto* empty = new MvwxScaledImageWindow(frame, wxID_ANY, wxSize(20, 20), "/nonexistent/none.png");
    EXPECT_FALSE(empty->GetImage().IsOk());
    // A file that is no PNG leaves the window empty too, without a toolkit message.
    const wxString broken = base + "-broken.png";
    {
        // The inner block closes the file, so its text is on disk before the window reads it.
        wxFile file(broken, wxFile::write);
        file.Write("not a picture");
    }
    auto* unreadable = new MvwxScaledImageWindow(frame, wxID_ANY, wxSize(20, 20), broken);
    EXPECT_FALSE(unreadable->GetImage().IsOk());
    wxRemoveFile(broken);
    EXPECT_TRUE(MvwxDestroyAndWait(frame));
    wxRemoveFile(path);
    wxRemoveFile(base);

    // Creation by name needs the class in the toolkit's run-time class table. An unknown name
    // gives null, which fails the check just as a wrong type does.
    std::unique_ptr<wxObject> list(wxCreateDynamicObject("MvwxListCtrl"));
    EXPECT_NE(dynamic_cast<MvwxListCtrl*>(list.get()), nullptr);
}

} // namespace
