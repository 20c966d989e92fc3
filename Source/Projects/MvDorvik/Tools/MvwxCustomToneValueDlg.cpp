/*
 * Shows one channel's tone value curve as an editable table beside a graph, with the library
 * holding the real data. A request for the channel record starts the chain: its answer makes
 * HandleMessage ask for the curve, the range and the points, and those answers fill the graph and,
 * through FillPoints, the grid. Edits go out as single point messages, after which the curve is
 * asked for again. RowIndex says which channel is meant, while Filling and Adding tell
 * OnCellChanged how to treat a changed cell.
 */
#include "Projects/MvDorvik/Tools/MvwxCustomToneValueDlg.h"

#include <algorithm>
#include <set>

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/textdlg.h>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "MvwxClasses/Views/MvwxTVIGraphPane.h"
#include "Projects/MvDorvik/Tools/MvwxToneValueDlg.h"

namespace {

constexpr int kSwatch = 0;
constexpr int kInk = 1;
constexpr int kIncrease = 2;
constexpr int kColumnLabelHeight = 20;
constexpr uint64_t kRequest = 19;
constexpr uint64_t kPointRequest = 16;
constexpr double kMessageAt = 30;
constexpr double kInkTolerance = 0.01;

MvString Localised(const char* key)
{
    return MvLanguage::Get()->GetString(key, key, true);
}

// A missing component counts as 0, and the clamp keeps odd values inside the 0 to 255 that a
// wxColour component can hold: 300 becomes 255, not 44.
int Channel(const MvDataBase& record, const char* part, int i)
{
    return std::clamp(record.GetInt(MvString::Format("colour/%d/%s", i, part), 0), 0, 255);
}

wxColour PointColour(const MvDataBase& record, int i)
{
    return wxColour(Channel(record, "r", i), Channel(record, "g", i), Channel(record, "b", i));
}

// A curve name becomes a level of the saved record's keys: one that would make deeper
// levels or break the record's text is refused.
bool IsUsableName(const wxString& name)
{
    return name.find_first_of("/=\r\n") == wxString::npos;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxCustomToneValueDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxCustomToneValueDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxCustomToneValueDlg::OnCommand)
    EVT_MENU(wxID_ANY, MvwxCustomToneValueDlg::OnCommand)
    EVT_GRID_CELL_CHANGED(MvwxCustomToneValueDlg::OnCellChanged)
wxEND_EVENT_TABLE()
// clang-format on

MvwxCustomToneValueDlg::MvwxCustomToneValueDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kResizableStyle),
    TitleText(MvLanguage::Get()->GetString("CustomToneValueDlgTitle", "Custom Tone Values", false)),
    CurveName(MvwxToMvString(title))
{
    CustomToneValueDlgFunc(this, true, true);
    LocalizeWindow(this);
    // Either window may be absent from the layout, in which case the pointer is null; code that
    // uses Graph or Grid has to test it first.
    Graph = dynamic_cast<MvwxTVIGraphPane*>(FindWindow(ID_CTV_GRAPH));
    Grid = dynamic_cast<wxGrid*>(FindWindow(ID_CTV_GRID));
    if (Graph)
        Graph->SetMultiCurveMode(true);
}

void MvwxCustomToneValueDlg::SetUpGrid()
{
    if (Grid) {
        Grid->SetRowLabelSize(0);
        Grid->SetColLabelValue(kSwatch, wxString());
        Grid->SetColLabelValue(kInk, MvwxToWxString(Localised("InkValueColHdr")));
        Grid->SetColLabelValue(kIncrease, MvwxToWxString(Localised("IncreaseColHdr")));
        Grid->SetColLabelSize(kColumnLabelHeight);
        // This row exists to give a row height, which makes the swatch column square. FillPoints
        // deletes it when the points arrive.
        Grid->AppendRows(1);
        Grid->SetColSize(kSwatch, Grid->GetRowSize(0));
    }
    SendToolMessage(MvDkToneValueChannels, MvString(), kRequest);
}

void MvwxCustomToneValueDlg::SetRowIndex(int row)
{
    // Set before the send, because the answer is handled with RowIndex and may arrive inside the
    // send.
    RowIndex = row;
    SendToolMessage(MvDkToneValueChannels, MvString(), kRequest);
}

// Uses Grid unchecked, so callers test it first. Channel 2 with the cells "50" and "14.5" gives "2
// 50 14.5"; the cell texts go out as they stand, without being parsed.
MvString MvwxCustomToneValueDlg::PointText(int row) const
{
    return MvString::Format("%d ", RowIndex) + MvwxToMvString(Grid->GetCellValue(row, kInk)) + " "
        + MvwxToMvString(Grid->GetCellValue(row, kIncrease));
}

// The format must hold exactly one %d, which takes RowIndex. Callers pass it with or without a
// trailing blank, and the text goes out as given.
void MvwxCustomToneValueDlg::RequestCurve(const char* format)
{
    SendToolMessage(MvDkToneValueCurves, MvString::Format(format, RowIndex), kRequest, 1);
}

void MvwxCustomToneValueDlg::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvDkToneValueChannels: {
        // The curve name is looked up as a language key and falls back to itself, so a name typed
        // by the user appears unchanged. The title is built again with each channel record, which
        // is how a new name from SaveAs gets into it.
        SetTitle(MvwxToWxString(TitleText + " - " + MvLanguage::Get()->GetString(CurveName, CurveName, false)));
        MvDataBase record;
        record.Parse(message.Text);
        try {
            if (Graph)
                Graph->SetChannelColours(record);
        } catch (const MvError&) {
            // An unreadable colour leaves the graph's colours; the requests still go.
        }
        RequestCurve("%d");
        SendToolMessage(MvDkYRange, MvString(), uint64_t(RowIndex));
        SendToolMessage(MvDkTvPoints, MvString(), uint64_t(RowIndex), kPointRequest);
        break;
    }
    case MvDkToneValueCurves:
        if (Graph) {
            // An empty text means there is no curve; the graph then shows a message chosen by
            // Param2 instead.
            Graph->SetData(message.Text);
            if (message.Text.IsEmpty())
                Graph->SetMessage(MvwxToneValueDlg::NoCurvesText(message.Param2), kMessageAt, kMessageAt);
        }
        break;
    case MvDkYRange: {
        // The text is "low/high": "-5/30" has its slash at 2 and gives -5 and 30. A text with no
        // slash, or with nothing before it, leaves the range alone.
        const int slash = message.Text.Find('/');
        if (Graph && slash > 0)
            Graph->SetYRange(message.Text.Mid(0, slash).ToInt(), message.Text.Mid(slash + 1).ToInt());
        break;
    }
    case MvDkTvSecondCurves:
        if (Graph)
            Graph->SetSecondCurveData(message.Text);
        break;
    case MvDkTvPoints:
        FillPoints(message.Text);
        break;
    default:
        break;
    }
}

// Rebuilds the whole table from the library's record and puts the cursor back near the ink value
// it was on. Rows are matched by value and not by number, since points may have been added or
// removed in between.
void MvwxCustomToneValueDlg::FillPoints(const MvString& text)
{
    // The rows now come from the library, so a half-entered new row is gone and the next edit
    // counts as a change.
    Adding = false;
    if (!Grid)
        return;
    // While this is set OnCellChanged returns at once, so nothing the rebuild triggers is sent
    // back to the library as an edit.
    Filling = true;
    const int column = Grid->GetGridCursorCol();
    const int cursorRow = Grid->GetGridCursorRow();
    // Has to be read before the rows are deleted below; a cursor outside the table leaves it
    // empty, and the cursor is then not restored.
    const MvString remembered =
        cursorRow >= 0 && cursorRow < Grid->GetNumberRows() ? MvwxToMvString(Grid->GetCellValue(cursorRow, kInk))
                                                            : MvString();
    if (Grid->GetNumberRows() > 0)
        Grid->DeleteRows(0, Grid->GetNumberRows());
    MvDataBase record;
    record.Parse(text);
    const int n = std::max(0, record.GetInt("count", 0));
    // New rows take the last point's colour. With no points the index is -1, and keys that are
    // absent give black.
    ChannelColour = PointColour(record, n - 1);
    if (n > 0)
        Grid->AppendRows(n);
    for (int i = 0; i < n; ++i) {
        Grid->SetCellValue(i, kInk, MvwxToWxString(record.GetString(MvString::Format("x/%d", i), MvString())));
        Grid->SetCellValue(i, kIncrease, MvwxToWxString(record.GetString(MvString::Format("y/%d", i), MvString())));
        Grid->SetReadOnly(i, kSwatch);
        Grid->SetReadOnly(i, kInk);
        // The two end points are fixed; with five points the increase can be edited in rows 1 to
        // 3. Ink values stay read-only in every row.
        Grid->SetReadOnly(i, kIncrease, i == 0 || i == n - 1);
        Grid->SetCellAlignment(i, kInk, wxALIGN_RIGHT, wxALIGN_BOTTOM);
        Grid->SetCellAlignment(i, kIncrease, wxALIGN_RIGHT, wxALIGN_BOTTOM);
        Grid->SetCellBackgroundColour(i, kSwatch, PointColour(record, i));
    }
    if (!remembered.IsEmpty() && n > 0) {
        // The small tolerance makes the search stop on an equal value instead of the one after it.
        // With inks 0, 20, 40, 60 and a remembered 40, the limit is 39.99 and the loop ends at row
        // 2. A value beyond the last point ends on the last row.
        const double ink = remembered.ToDouble() - kInkTolerance;
        int row = 0;
        while (row < n - 1 && MvwxToMvString(Grid->GetCellValue(row, kInk)).ToDouble() <= ink)
            ++row;
        Grid->SetGridCursor(row, std::clamp(column, 0, Grid->GetNumberCols() - 1));
    }
    Filling = false;
}

// Sends a finished cell edit to the library, as a new point while Adding is set and otherwise as a
// change of the point in that row, then asks for the range and the curve that result.
void MvwxCustomToneValueDlg::OnCellChanged(wxGridEvent& event)
{
    if (Filling || !Grid)
        return;
    Guarded([&] {
        const int row = event.GetRow();
        if (row < 0 || row >= Grid->GetNumberRows())
            return;
        // A new row is filled one cell at a time, so nothing is sent until both values are there.
        if (Grid->GetCellValue(row, kInk).empty() || Grid->GetCellValue(row, kIncrease).empty())
            return;
        if (Adding) {
            SendToolMessage(MvDkTvAddPoint, PointText(row), 0);
            MvwxControlAccessor(this, ID_CTV_ADD).Enable(true);
        } else {
            SendToolMessage(MvDkTvChangePoint, PointText(row), uint64_t(row));
        }
        SendToolMessage(MvDkYRange, MvString(), uint64_t(RowIndex));
        RequestCurve("%d");
    });
}

void MvwxCustomToneValueDlg::OnCommand(wxCommandEvent& event)
{
    Guarded([&] {
        switch (event.GetId()) {
        case ID_TOOL_START:
            // The edits have already gone to the library one by one; this message keeps them, and
            // the one in the cancel branch drops them.
            SendToolMessage(MvDkTvKeepCurve, MvString(), uint64_t(RowIndex));
            SetReturnCode(ID_TOOL_START);
            Cancel();
            break;
        case ID_TOOL_CANCEL:
        case wxID_EXIT:
            SendToolMessage(MvDkTvDropCurve, MvString(), uint64_t(RowIndex));
            SetReturnCode(event.GetId());
            Cancel();
            break;
        case ID_CTV_ADD:
            AddPoint();
            break;
        case ID_CTV_DELETE:
            DeletePoints();
            break;
        case ID_CTV_SMOOTH:
            SendToolMessage(MvDkTvSmooth, MvString(), uint64_t(RowIndex));
            // Smoothing changes the points in the library, so the table has to be fetched again
            // along with the curve.
            SendToolMessage(MvDkTvPoints, MvString(), uint64_t(RowIndex), kPointRequest);
            RequestCurve("%d ");
            break;
        case ID_CTV_SAVE:
            SaveAs();
            break;
        default:
            event.Skip(); // F1 goes on to the help
        }
    });
}

void MvwxCustomToneValueDlg::AddPoint()
{
    // One new row at a time: Adding is a single flag and does not say which row it means.
    if (!Grid || Adding)
        return;
    Adding = true;
    MvwxControlAccessor(this, ID_CTV_ADD).Enable(false);
    // With three columns this is at most 1, so the new row goes directly after the fixed first
    // point; in an empty table it is row 0.
    const int at = std::min(Grid->GetNumberCols() - 2, Grid->GetNumberRows());
    Grid->InsertRows(at, 1);
    Grid->SetCellBackgroundColour(at, kSwatch, ChannelColour);
    Grid->SetReadOnly(at, kSwatch);
    Grid->SetGridCursor(at, kInk);
    Grid->SetFocus();
    // Finished rows below are locked, so that the next completed edit is the new row's and
    // OnCellChanged can send it as an addition. FillPoints sets the read-only flags afresh.
    for (int row = at + 1; row < Grid->GetNumberRows(); ++row)
        if (!Grid->GetCellValue(row, kInk).empty() && !Grid->GetCellValue(row, kIncrease).empty()) {
            Grid->SetReadOnly(row, kInk);
            Grid->SetReadOnly(row, kIncrease);
        }
}

void MvwxCustomToneValueDlg::DeletePoints()
{
    if (Grid) {
        // A set, so that a row covered by several selected blocks is deleted once and the rows
        // come out sorted.
        std::set<int> rows;
        for (const wxGridBlockCoords& block : Grid->GetSelectedBlocks())
            for (int row = block.GetTopRow(); row <= block.GetBottomRow(); ++row)
                rows.insert(row);
        if (rows.empty() && Grid->GetGridCursorRow() >= 0)
            rows.insert(Grid->GetGridCursorRow());
        // Runs from the bottom up, so deleting a row does not shift those still to come: rows 1
        // and 3 go as 3, then 1. The table may be refilled during a send, hence the bounds test
        // for each row. The row number travels negated.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            if (*row < Grid->GetNumberRows())
                SendToolMessage(MvDkTvDeletePoint, PointText(*row), uint64_t(-int64_t(*row)));
    }
    Adding = false;
    MvwxControlAccessor(this, ID_CTV_ADD).Enable(true);
    RequestCurve("%d ");
}

void MvwxCustomToneValueDlg::SaveAs()
{
    wxTextEntryDialog ask(this, MvwxToWxString(Localised("EnterCustomTVINameLbl")),
        MvwxToWxString(Localised("CustomTVINameTitle")), wxString(), wxOK | wxCANCEL | wxCENTRE);
    // The standard buttons' own labels serve as language keys.
    for (int id : {wxID_OK, wxID_CANCEL})
        if (auto* button = dynamic_cast<wxButton*>(ask.FindWindow(id)))
            button->SetLabel(MvwxToWxString(Localised(MvwxToMvString(button->GetLabel()).c_str())));
    if (ask.ShowModal() != wxID_OK)
        return;
    const wxString name = ask.GetValue();
    if (name.empty())
        return;
    if (!IsUsableName(name)) {
        MvwxMessageBox(this, Localised("CustomTVINameInvalid"), Localised("CustomTVINameTitle"), wxOK | wxICON_ERROR);
        return;
    }
    // Changed before the channel record is requested below, so that the answer builds the title
    // with the new name.
    CurveName = MvwxToMvString(name);
    MvString points, gains;
    // The two lists run in parallel, one entry per row, each followed by a blank: rows 0/0, 50/14
    // and 100/0 give "0 50 100 " and "0 14 0 ". Without a grid both stay empty.
    for (int row = 0; Grid && row < Grid->GetNumberRows(); ++row) {
        points += MvwxToMvString(Grid->GetCellValue(row, kInk)) + " ";
        gains += MvwxToMvString(Grid->GetCellValue(row, kIncrease)) + " ";
    }
    MvDataBase set;
    set.SetString(CurveName + "/Points", points);
    set.SetString(CurveName + "/DotGains", gains);
    SendToolMessage(MvDkTvSaveCurve, set.ToString(), 0);
    SendToolMessage(MvDkToneValueChannels, MvString(), kRequest);
}

void MvwxCustomToneValueDlg::RequestClose(wxCloseEvent& /*event*/)
{
    // EndModal is valid only for a modal dialog; a modeless one is hidden, so the object and its
    // state live on.
    if (IsModal())
        EndModal(wxID_CLOSE);
    else
        Hide();
}

void MvwxCustomToneValueDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
