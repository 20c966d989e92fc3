/*
 * Shows the measured entries in a grid, lets the user choose some, and sends their identifiers to
 * the application as messages tagged with the dialog's CommId. Entries arrive through
 * HandleMessage as newline-separated text, are parsed into MvScanletEntry and become rows; the
 * identifier and state sit in zero-width columns and are read back when a choice is made. Entries
 * arriving close together form a burst, so the columns are sized once at its end rather than per
 * row. UpdateControls is the common end of the paths that change the choice: it enables the
 * buttons and reports the chosen identifiers. The options given to the constructor decide which
 * controls, check boxes and kinds of entry appear, and whether check marks or selected rows count
 * as chosen.
 */
#include "MvwxScanletExportDialog.h"

#include <charconv>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/hyperlink.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "MvColor/Charts/MvColorChartInfo.h"
#include "MvCore/MvError.h"
#include "MvScanletMessageIds.h"
#include "MvScanletText.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDate.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxScanletDlg_wdr.h"

namespace {

using namespace MvScExport;

// Grid columns: the check box, then the four text columns.
constexpr int kCheckColumn = 0;
// Holds the identifier as text. The column has width 0, but RowId reads the identifier back from
// it, so it must be filled for each row.
constexpr int kLabelColumn = 1;
constexpr int kDateColumn = 2;
constexpr int kContentColumn = 3;
// Also of width 0; GetChosenIds reads it to leave out imported entries. As the last column it is
// the upper bound in AddEntry and FitContentColumn, so a column added behind it needs changes
// there.
constexpr int kStateColumn = 4;

constexpr int kMinWidth = 600;
constexpr int kMinHeight = 400;
constexpr int kResizeDelayMs = 100;

constexpr const char* kImported = "Imported";
constexpr const char* kSaved = "Saved";
constexpr const char* kMeasured = "Measured";

// The order of the entry's lines: identifier, date, parts C, A, D, B, state.
enum Line { kIdLine, kDateLine, kPartC, kPartA, kPartD, kPartB, kStateLine };

// States are found by case-sensitive substring; the library writes them.
bool Contains(const MvString& text, const char* part)
{
    return text.Find(part) >= 0;
}

// Each part on a line of its own; leading empty parts leave no blank line.
void AppendPart(MvString& text, const MvString& part)
{
    // Only the text gathered so far is tested, not the new part: an empty part after a filled one
    // still adds its line break.
    if (!text.IsEmpty())
        text += "\n";
    text += part;
}

} // namespace

// The lines are reordered for display. With "7", an empty line, "C", "A", "D", "B", "Saved" the
// label is 7, the date is today's, the description is "A", "B, D" and "C" on three lines, and the
// state is "Saved".
MvScanletEntry MvScanletEntry::Parse(const MvString& text)
{
    MvArray<MvString> lines;
    text.Split(lines, '\n');
    // Lines past the end read as empty, so a text cut short still gives an entry: "7" alone yields
    // the label 7, today's date and an empty description and state.
    auto line = [&lines](int index) { return index < lines.GetSize() ? lines[index] : MvString(); };

    MvScanletEntry entry;
    entry.label = line(kIdLine);
    const MvString date = line(kDateLine);
    if (date.IsEmpty()) {
        entry.date = GetLocalDate().ToString();
    } else {
        // A date in none of the known forms is shown as it came rather than as now.
        try {
            MvDate parsed;
            parsed.SetFromString(date);
            entry.date = parsed.ToString();
        } catch (const MvError&) {
            entry.date = date;
        }
    }
    AppendPart(entry.description, line(kPartA));
    MvString second = line(kPartB);
    if (!line(kPartD).IsEmpty())
        second += MvString(", ") + line(kPartD);
    AppendPart(entry.description, second);
    AppendPart(entry.description, line(kPartC));
    entry.state = line(kStateLine);
    return entry;
}

// Succeeds only if the whole label is one decimal number that fits int32_t; a leading minus is
// accepted, a blank or a plus sign is not. Use id only after true: "12a" returns false although id
// has already become 12.
bool MvScanletReadEntryId(const MvString& label, int32_t& id)
{
    const char* begin = label.c_str();
    const char* end = begin + label.GetLength();
    const auto [rest, error] = std::from_chars(begin, end, id);
    return error == std::errc() && rest == end && begin != end;
}

MvwxScanletExportDialog::MvwxScanletExportDialog(
    wxWindow* parent, uint64_t commId, const wxString& title, uint32_t options) :
    MvwxModalDialog(commId, parent, -1, title, wxDefaultPosition, wxDefaultSize,
        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog"),
    mOptions(options)
{
    // The layout leaves its sizers in globals that the next overview built will overwrite, so they
    // are copied into members at once. The sizers still belong to the window.
    wxSCExportDialogFunc(this, true, true);
    wxStaticBoxSizer* overview = dynamic_cast<wxStaticBoxSizer*>(gListOverviewSizer);
    mSavePathRow = gListSavePathSizer;
    mInfoRow = gListTransferInfoSizer;
    mGrid = dynamic_cast<MvwxGridCheckboxCtrl*>(FindWindow(ID_SC_LIST_GRID));
    // The other methods use mGrid without testing it, so construction must not go on without a
    // grid.
    if (!mGrid)
        throw MvError(MvErr::PtrInvalid, "The overview has no grid");
    mGrid->Setup();
    wxArrayString titles;
    titles.Add(MvScanletText("ScDataColLabel", "Label"));
    titles.Add(MvScanletText("ScDataColDate", "Date"));
    titles.Add(MvScanletText("ScDataColContent", "Content"));
    titles.Add(MvScanletText("ScDataColState", "State"));
    // Inserting at column 1 keeps column 0 for the check boxes, in line with the column constants.
    mGrid->InsertColumns(titles, kLabelColumn);
    mGrid->SetRowLabelSize(0);

    if (overview)
        overview->GetStaticBox()->SetLabel(MvScanletText("ScListOverviewSizer", "Overview"));
    struct Caption {
        int id;
        const char* key;
        const char* text;
    };
    const Caption captions[] = {
        {ID_SC_LIST_SELECT_LABEL, "ScListSelectionLabel", "Select:"},
        {ID_SC_LIST_SELECT_ALL, "ScListSelectAllLink", "All"},
        {ID_SC_LIST_SELECT_NONE, "ScListSelectNoneLink", "None"},
        {ID_SC_LIST_SELECT_INVERT, "ScListSelectInvertLink", "Invert"},
        {ID_SC_LIST_SAVE_PATH_LABEL, "ScListSavePathLabel", "Save to:"},
        {ID_SC_LIST_CLOSE, "ScListCloseBtn", "Close"},
        {ID_SC_LIST_AVERAGE, "ScListAverageBtn", "Average"},
    };
    for (const Caption& c : captions)
        MvwxControlAccessor(this, c.id).SetValue(MvScanletString(c.key, c.text));
    // A label would show beside the delete button's picture: the text becomes its tooltip.
    MvwxControlAccessor(this, ID_SC_LIST_DELETE).SetToolTip(MvScanletString("ScListDeleteBtn", "Delete"));
    // Without kTransmitLabel the button reads "Export", whatever kTransmitAndQuit says. That
    // option still sets the transfer mode in OnCommandEvent, so caption and mode are decided
    // separately.
    if (!(mOptions & kTransmitLabel))
        MvwxControlAccessor(this, ID_SC_LIST_EXPORT).SetValue(MvScanletString("ScListExportBtn", "Export"));
    else if (!(mOptions & kTransmitAndQuit))
        MvwxControlAccessor(this, ID_SC_LIST_EXPORT)
            .SetValue(MvScanletString("ScListTransmitBtn", "Transmit"));
    else
        MvwxControlAccessor(this, ID_SC_LIST_EXPORT)
            .SetValue(MvScanletString("ScListTransmitAndQuitBtn", "Transmit and Quit"));

    Bind(wxEVT_BUTTON, &MvwxScanletExportDialog::OnCommandEvent, this);
    Bind(wxEVT_CHECKBOX, &MvwxScanletExportDialog::OnCommandEvent, this);
    Bind(wxEVT_CHOICE, &MvwxScanletExportDialog::OnCommandEvent, this);
    Bind(wxEVT_HYPERLINK, &MvwxScanletExportDialog::OnLink, this);
    Bind(wxEVT_SIZE, &MvwxScanletExportDialog::OnResize, this);
    Bind(wxEVT_TIMER, &MvwxScanletExportDialog::OnTimer, this);
    mGrid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &MvwxScanletExportDialog::OnCellClick, this);
    mGrid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &MvwxScanletExportDialog::OnCellDoubleClick, this);
    // Makes the dialog the receiver of the timer's events; without it OnTimer would not be called.
    mResizeTimer.SetOwner(this);

    Layout();
    RestoreGeometry();
    SetMinSize(wxSize(kMinWidth, kMinHeight));
    SetSize(wxSize(kMinWidth, kMinHeight));

    SetColumnWidths();
    auto* choice = dynamic_cast<wxChoice*>(FindWindow(ID_SC_LIST_ACTION));
    if (choice) {
        choice->Append(MvScanletText("ScListActionsChoiceTransfer", "Transfer"));
        choice->Append(MvScanletText("ScListActionsChoiceTransferQuit", "Transfer & Quit"));
        // Starts on "Transfer", so that UpdateControls and the OK button find the valid choice 0
        // before the user touches the control.
        choice->SetSelection(0);
    }
    if (mSavePathRow)
        mSavePathRow->ShowItems(false);
    if (mInfoRow)
        mInfoRow->ShowItems(true);
    MvwxControlAccessor(this, ID_SC_LIST_DELETE).Show(mOptions & kDeleteButton);
    MvwxControlAccessor(this, ID_SC_LIST_CLOSE).Show(mOptions & kCloseButton);
    MvwxControlAccessor(this, ID_SC_LIST_AVERAGE).Show(mOptions & kAverageBox);
    MvwxControlAccessor(this, ID_SC_LIST_EXPORT).Show(mOptions & kExportButton);
    MvwxControlAccessor(this, ID_SC_LIST_ACTION).Show(mOptions & kActionChoice);
    // Showing and hiding changes the space the sizers hand out, so the layout has to run again
    // after the options are applied.
    Layout();

    // Entries may come in while this message is being handled and leave a burst open. Ending it
    // here sizes the columns before UpdateControls reads the rows; the EndBurst still queued then
    // finds mBurst cleared and does nothing.
    Send(MvScShowOverview, 0, MvString());
    EndBurst();
    UpdateControls();
}

MvwxScanletExportDialog::~MvwxScanletExportDialog()
{
    mResizeTimer.Stop();
    mGrid->Unbind(wxEVT_GRID_CELL_LEFT_CLICK, &MvwxScanletExportDialog::OnCellClick, this);
    mGrid->Unbind(wxEVT_GRID_CELL_LEFT_DCLICK, &MvwxScanletExportDialog::OnCellDoubleClick, this);
    Unbind(wxEVT_BUTTON, &MvwxScanletExportDialog::OnCommandEvent, this);
    Unbind(wxEVT_CHECKBOX, &MvwxScanletExportDialog::OnCommandEvent, this);
    Unbind(wxEVT_CHOICE, &MvwxScanletExportDialog::OnCommandEvent, this);
    Unbind(wxEVT_HYPERLINK, &MvwxScanletExportDialog::OnLink, this);
    Unbind(wxEVT_SIZE, &MvwxScanletExportDialog::OnResize, this);
    Unbind(wxEVT_TIMER, &MvwxScanletExportDialog::OnTimer, this);
    // The grid counts its batches, so the BeginBatch of a burst that has not ended needs its
    // matching EndBatch here.
    if (mBurst)
        mGrid->EndBatch();
}

void MvwxScanletExportDialog::Send(int32_t id, uint64_t param, const MvString& text, uint64_t param2)
{
    SendToApp(MvAppMessage(id, CommId, param, text, param2));
}

// Closes with a result and, unlike RequestClose, sends no MvScOverviewClosed. A caller with
// identifiers to hand over must send them first.
void MvwxScanletExportDialog::End(int code)
{
    SetReturnCode(code);
    CloseNow(0);
}

void MvwxScanletExportDialog::RequestClose(wxCloseEvent& /*event*/)
{
    Send(MvScOverviewClosed, 0, MvString());
    CloseNow(0);
}

void MvwxScanletExportDialog::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case MvShowInfo:
    case MvShowAlert:
    case MvShowError:
    case MvShowNotification:
        // The measuring controller on the same id shows these.
        break;
    // One message id serves three purposes. Parameter -1 empties a filled grid; otherwise a
    // non-empty text is a new entry; otherwise a parameter from 0 up is a row index to select,
    // followed by fitting the content column. With -1 and an already empty grid the text is still
    // looked at.
    case MvScMeasuredEntry: {
        const int32_t param = message.GetParamInt();
        if (param == -1 && mGrid->GetNumberRows() > 0) {
            mGrid->DeleteRows(0, mGrid->GetNumberRows());
        } else if (!message.Text.IsEmpty()) {
            BeginBurst();
            AddEntry(message, !(mOptions & kListAll));
        } else if (param >= 0) {
            if ((mOptions & kCheckBoxes) && param < mGrid->GetNumberRows()) {
                mGrid->ForceRefresh();
                mGrid->SelectRow(param, false);
            }
            FitContentColumn();
        }
        break;
    }
    // The question's own parameter goes back with the reply, 1 for yes and 0 for anything else, so
    // the asker can match the two. No row is removed here.
    case MvScDeleteIds: {
        const int answer = MvwxMessageBox(
            this, message.Text, MvScanletString("Question"), wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
        SendToApp(MvAppMessage(MvReply, message.Param, answer == wxID_YES ? 1 : 0, MvString(), 0));
        break;
    }
    // Parameter 0 carries the save path and 2 the notice; others are ignored. Parameter 1 is the
    // opposite direction, used by UpdateControls to report the chosen identifiers.
    case MvScOverviewInfo:
        if (message.GetParamInt() == 0) {
            if (mSavePathRow)
                mSavePathRow->Layout();
            MvwxControlAccessor(this, ID_SC_LIST_SAVE_PATH).SetValue(message.Text, kMvAbbreviateKeepEnd);
        } else if (message.GetParamInt() == 2) {
            MvwxControlAccessor(this, ID_SC_LIST_INFO).SetValue(message.Text);
            if (mInfoRow)
                mInfoRow->Layout();
        }
        break;
    default:
        MvwxModalDialog::HandleMessage(message);
    }
}

// The first entry opens the batch and queues EndBurst for the event loop; entries arriving before
// it runs join the same burst. Fifty entries handled in one go thus cost one sizing of the columns
// instead of fifty.
void MvwxScanletExportDialog::BeginBurst()
{
    if (mBurst)
        return;
    mBurst = true;
    mGrid->BeginBatch();
    CallAfter(&MvwxScanletExportDialog::EndBurst);
}

// Reached from the event queue and directly from the constructor, so a call without an open burst
// must be harmless. The columns are sized while the batch still holds back repainting.
void MvwxScanletExportDialog::EndBurst()
{
    if (!mBurst)
        return;
    mBurst = false;
    SizeColumns();
    mGrid->EndBatch();
    mGrid->Layout();
}

void MvwxScanletExportDialog::SetColumnWidths()
{
    mGrid->SetRowLabelSize(0);
    mGrid->SetColSize(kCheckColumn, (mOptions & kCheckBoxes) ? mGrid->GetDefaultColSize() : 0);
    mGrid->SetColSize(kLabelColumn, 0);
    mGrid->SetColSize(kStateColumn, 0);
}

// The fixed and date columns come first because FitContentColumn gives the content column what
// they leave over. If they leave nothing, the automatic content width stays. Passing false keeps
// the automatic widths from becoming minimum widths.
void MvwxScanletExportDialog::SizeColumns()
{
    ++mColumnSizings;
    SetColumnWidths();
    mGrid->AutoSizeColumn(kDateColumn, false);
    mGrid->AutoSizeColumn(kContentColumn, false);
    FitContentColumn();
}

void MvwxScanletExportDialog::AddEntry(const MvAppMessage& message, bool filter)
{
    const MvScanletEntry entry = MvScanletEntry::Parse(message.Text);
    // Each word found in the state needs its own option: an entry whose state contained both
    // "Imported" and "Saved" would be listed only with kListImported and kListSaved set.
    if (filter) {
        if (!(mOptions & kListImported) && Contains(entry.state, kImported))
            return;
        if (!(mOptions & kListSaved) && Contains(entry.state, kSaved))
            return;
    }
    // The row count before appending is the index of the new row.
    const int row = mGrid->GetNumberRows();
    const wxString label = MvwxToWxString(entry.label);
    mGrid->AppendRow(label);
    mGrid->SetCellValue(row, kLabelColumn, label);
    mGrid->SetCellValue(row, kDateColumn, MvwxToWxString(entry.date));
    mGrid->SetCellValue(row, kContentColumn, MvwxToWxString(entry.description));
    mGrid->SetCellValue(row, kStateColumn, MvwxToWxString(entry.state));

    if (!mBurst)
        SizeColumns();
    mGrid->AutoSizeRow(row, true);
    for (int column = kLabelColumn; column <= kStateColumn; ++column)
        mGrid->SetCellAlignment(row, column, wxALIGN_LEFT, wxALIGN_TOP);

    // A fresh measurement is both checked and selected, so it counts as chosen whichever of the
    // two GetChosenIds goes by. Passing true adds the row to the selection instead of replacing
    // it.
    if (Contains(entry.state, kMeasured)) {
        mGrid->SetRowChecked(row, true);
        mGrid->SelectRow(row, true);
    }
    if (!mBurst)
        mGrid->Layout();
}

bool MvwxScanletExportDialog::RowId(int row, int32_t& id) const
{
    if (row < 0 || row >= mGrid->GetNumberRows())
        return false;
    return MvScanletReadEntryId(MvwxToMvString(mGrid->GetCellValue(row, kLabelColumn)), id);
}

// Collects identifiers in row order, not in the order of clicking. Imported entries and labels
// that are not numbers are passed over even when chosen: with 3, 4 and 7 checked and 4 imported,
// the result holds 3 and 7. UpdateControls takes an empty text to mean that nothing can be acted
// on.
MvString MvwxScanletExportDialog::GetChosenIds() const
{
    const wxArrayInt selected = mGrid->GetSelectedRows();
    MvArray<int32_t> ids;
    for (int row = 0; row < mGrid->GetNumberRows(); ++row) {
        const bool chosen
            = (mOptions & kCheckBoxes) ? mGrid->IsRowChecked(row) : selected.Index(row) != wxNOT_FOUND;
        int32_t id = 0;
        if (chosen && !Contains(MvwxToMvString(mGrid->GetCellValue(row, kStateColumn)), kImported)
            && RowId(row, id))
            ids.Append(id);
    }
    return MvIntArrayToText(ids);
}

void MvwxScanletExportDialog::UpdateControls()
{
    const MvString ids = GetChosenIds();
    const bool any = !ids.IsEmpty(); // at least one identifier
    for (int id :
        {ID_SC_LIST_DELETE, ID_SC_LIST_AVERAGE, ID_SC_LIST_ACTION, ID_SC_LIST_OK, ID_SC_LIST_EXPORT})
        MvwxControlAccessor(this, id).Enable(any);
    // The action text goes first, so that a notice the library sends in answer stays.
    const char* action = MvwxControlAccessor(this, ID_SC_LIST_ACTION).GetInt() == 1
        ? "ScListActionTransferAndQuit"
        : "ScListActionTransfer";
    MvwxControlAccessor(this, ID_SC_LIST_INFO).SetValue(MvScanletString(action));
    // Each call sends a message, so UpdateControls must not be called while handling
    // MvScOverviewInfo: an answer would set off the next round.
    Send(MvScOverviewInfo, 1, ids);
}

void MvwxScanletExportDialog::FitContentColumn()
{
    if (mGrid->GetNumberCols() <= kStateColumn)
        return;
    const int others = mGrid->GetColSize(kCheckColumn) + mGrid->GetColSize(kLabelColumn)
        + mGrid->GetColSize(kDateColumn) + mGrid->GetColSize(kStateColumn);
    const int client = mGrid->GetClientSize().x;
    if (others >= client)
        return;
    // With a client width of 580, a check column of 20, a date column of 100 and a border size of
    // 4, the content gets 580 - 120 + 2 = 462, less the width of the vertical scroll bar if there
    // is one.
    int width = client - others + mGrid->GetWindowBorderSize().x / 2;
    if (mGrid->HasScrollbar(wxVERTICAL))
        width -= wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, mGrid);
    if (width > 0)
        mGrid->SetColSize(kContentColumn, width);
}

void MvwxScanletExportDialog::OnCommandEvent(wxCommandEvent& event)
{
    // Read once at the start, before a message or the closing of the dialog can change the rows.
    const MvString ids = GetChosenIds();
    switch (event.GetId()) {
    case ID_SC_LIST_CLOSE:
        End(MvScExportDone);
        break;
    case ID_SC_LIST_EXPORT:
        Send(MvScTransferIds, 0, ids, (mOptions & kTransmitAndQuit) ? 1 : 0);
        End(MvScExportDone);
        break;
    case ID_SC_LIST_AVERAGE:
        // Ticking the box sends the chosen identifiers, unticking it sends an empty text under the
        // same parameter 1; transfers use parameter 0.
        Send(MvScTransferIds, 1, MvwxControlAccessor(this, ID_SC_LIST_AVERAGE).GetBool() ? ids : MvString());
        break;
    case ID_SC_LIST_DELETE:
        Send(MvScDeleteIds, 0, ids);
        UpdateControls();
        break;
    case ID_SC_LIST_ACTION:
        UpdateControls();
        break;
    case ID_SC_LIST_OK: {
        const int choice = MvwxControlAccessor(this, ID_SC_LIST_ACTION).GetInt();
        // The entries of the action choice match the mode numbers, 0 for transfer and 1 for
        // transfer and quit. Any other value, such as -1 for no selection, falls back to the
        // kTransmitAndQuit option.
        const uint64_t mode = choice == 0 || choice == 1 ? uint64_t(choice)
            : (mOptions & kTransmitAndQuit)              ? 1
                                                         : 0;
        Send(MvScTransferIds, 0, ids, mode);
        End(MvScExportDone);
        break;
    }
    default:
        event.Skip();
    }
}

void MvwxScanletExportDialog::OnLink(wxHyperlinkEvent& event)
{
    const int id = event.GetId();
    // Skipping lets wxWidgets go on to open the link's address, so only links other than the three
    // selection links are skipped.
    if (id != ID_SC_LIST_SELECT_ALL && id != ID_SC_LIST_SELECT_NONE && id != ID_SC_LIST_SELECT_INVERT) {
        event.Skip();
        return;
    }
    const bool boxes = mOptions & kCheckBoxes;
    for (int row = 0; row < mGrid->GetNumberRows(); ++row) {
        bool select = id == ID_SC_LIST_SELECT_ALL;
        // Selection and check marks are inverted separately, as they may differ: a row that is
        // selected but unchecked ends up deselected and checked.
        if (id == ID_SC_LIST_SELECT_INVERT)
            select = mGrid->GetSelectedRows().Index(row) == wxNOT_FOUND;
        if (select)
            mGrid->SelectRow(row, true);
        else
            mGrid->DeselectRow(row);
        if (boxes)
            mGrid->SetRowChecked(row, id == ID_SC_LIST_SELECT_INVERT ? !mGrid->IsRowChecked(row) : select);
    }
    mGrid->ForceRefresh();
    UpdateControls();
}

void MvwxScanletExportDialog::OnResize(wxSizeEvent& event)
{
    // Starting a running timer restarts it, so dragging the border leads to one adjustment, 100 ms
    // after the last size event. The event is skipped so that the normal layout still takes place.
    mResizeTimer.StartOnce(kResizeDelayMs);
    event.Skip();
}

void MvwxScanletExportDialog::OnTimer(wxTimerEvent& /*event*/)
{
    FitContentColumn();
    UpdateControls();
}

void MvwxScanletExportDialog::OnCellClick(wxGridEvent& event)
{
    // The check mark is switched before the choice is read, as UpdateControls runs only after this
    // handler.
    if (mOptions & kCheckBoxes)
        mGrid->ToggleFromCheckColumn(event);
    if (!event.ControlDown() && !event.ShiftDown() && !event.AltDown() && !event.MetaDown()) {
        int32_t id = 0;
        // Here the parameter is the entry's identifier, whereas in an incoming MvScMeasuredEntry
        // it is a row index or -1.
        if (RowId(event.GetRow(), id))
            Send(MvScMeasuredEntry, uint64_t(int64_t(id)), MvString());
        // The grid selects the clicked row after this handler: the choice is read then.
        CallAfter(&MvwxScanletExportDialog::UpdateControls);
    }
    event.Skip();
}

void MvwxScanletExportDialog::OnCellDoubleClick(wxGridEvent& event)
{
    int32_t id = 0;
    // The entry is reported before closing. Close raises the normal close event instead of setting
    // a result as End does.
    if (RowId(event.GetRow(), id))
        Send(MvScMeasuredEntry, uint64_t(int64_t(id)), MvString());
    Close(false);
    event.Skip();
}
