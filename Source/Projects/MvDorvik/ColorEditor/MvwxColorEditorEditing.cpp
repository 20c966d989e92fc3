// The colour editor's list handling, selection and sorting, and the edit fields' commits
// and pastes.
#include <algorithm>
#include <cstring>

#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include "MvCore/MvError.h"
#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvDebug.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Foundation/MvwxValidators.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/ColorEditor/MvwxColorEditorDlg.h"

namespace {

// The option numbers the library knows, by item of the option choice.
constexpr int kOptionNumbers[kCeOptionCount] = {5, 1, 2, 3, 4, 6};
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyPadEnter = 370;
// The characters the numeric filter lets through.
constexpr const char* kNumericCharacters = "0123456789.,eE+-";

// A value field's id is ID_CE_CHANNEL_VALUE plus a whole multiple of kCeChannelStep, with the
// multiple below kCeChannels. The modulo test refuses the ids that lie between two value fields.
bool IsChannelField(int id)
{
    return id >= ID_CE_CHANNEL_VALUE && id < ID_CE_CHANNEL_VALUE + kCeChannelStep * kCeChannels
        && (id - ID_CE_CHANNEL_VALUE) % kCeChannelStep == 0;
}

// Busy cursor and a frozen list while the rows are rebuilt.
class Rebuilding {
public:
    // The list is frozen before the busy cursor starts and thawed after it ends, because the
    // member outlives the destructor's body. Both are undone on every way out of the scope, an
    // exception included.
    explicit Rebuilding(wxWindow* list) : mLocker(list) { wxBeginBusyCursor(); }
    ~Rebuilding() { wxEndBusyCursor(); }
    Rebuilding(const Rebuilding&) = delete;
    Rebuilding& operator=(const Rebuilding&) = delete;

private:
    wxWindowUpdateLocker mLocker;
};

// The check of a validator without its message box: an empty text where one is
// demanded, a listed or excluded string, or a character its filter refuses.
bool PassesQuietly(MvwxTextValidator& validator, const wxString& text)
{
    // A field the user cannot edit passes whatever the text is, so none of the styles below is
    // looked at.
    wxWindow* window = validator.GetWindow();
    if (window && !window->IsEnabled())
        return true;
    const long style = validator.GetStyle();
    bool ok = true;
    // The first demand that fails settles the result. With the numeric style set, the characters
    // are tested here and CheckText is not called.
    if ((style & wxFILTER_EMPTY) && text.empty())
        ok = false;
    else if ((style & wxFILTER_INCLUDE_LIST) && validator.GetIncludes().Index(text) == wxNOT_FOUND)
        ok = false;
    else if ((style & wxFILTER_EXCLUDE_LIST) && validator.GetExcludes().Index(text) != wxNOT_FOUND)
        ok = false;
    else if (style & wxFILTER_NUMERIC) {
        // strchr also finds the terminating zero of the list, so a zero character has to be
        // refused separately. "1e-3" passes, while "12 %" fails on its blank.
        for (wxUniChar c : text)
            if (!c.IsAscii() || !std::strchr(kNumericCharacters, char(c.GetValue())) || c == 0)
                ok = false;
    } else if (!validator.CheckText(text).empty()) {
        ok = false;
    }
    // The beep takes the place of the message box and respects the global silent switch of
    // wxValidator; the result is the same either way.
    if (!ok && !wxValidator::IsSilent())
        MvSystem::Beep(int(MvBeepKind::Default));
    return ok;
}

} // namespace

MvString MvwxColorEditorDlg::GetDcsText(int row)
{
    // Shown fields holding 12, 7.5 and 100 with the space text "RGB" give "12.0 7.5 100.0 RGB". A
    // list row gives its column 2 text as it stands, without reformatting the numbers.
    MvString text;
    if (row < 0) {
        for (int k = 0; k < kCeChannels; ++k) {
            MvwxControlAccessor field(this, ID_CE_CHANNEL_VALUE + kCeChannelStep * k);
            // SetUpChannels shows the fields from channel 0 upwards without gaps, so the first
            // missing or hidden one marks the end of the channels.
            if (!field.GetWindowPtr() || !field.IsShown())
                break;
            text += MvString::Format("%.1f ", field.GetValue().ToDouble());
        }
    } else {
        // A row past the end contributes no values, and the result is then a blank and the colour
        // space.
        if (List && row < List->GetItemCount())
            text += MvwxToMvString(List->GetItemText(row, 2));
        text += " ";
    }
    text += MvwxControlAccessor(this, ID_CE_DCS_SPACE).GetValue();
    return text;
}

int MvwxColorEditorDlg::GetOptionNumber()
{
    const int item = MvwxControlAccessor(this, ID_CE_OPTION).GetInt();
    return item >= 0 && item < kCeOptionCount ? kOptionNumbers[item] : -1;
}

void MvwxColorEditorDlg::RebuildListKeepSelection()
{
    // The in-place merge leaves surviving rows and their selection alone, so the full rebuild
    // below is needed only when it refuses.
    if (!List || FilterRowsInPlace())
        return;
    // The selection is kept as colour identifiers, since row numbers mean nothing after the list
    // has been emptied and filled again.
    MvArray<int32_t> selected;
    for (long r = List->GetFirstSelected(); r >= 0; r = List->GetNextSelected(r))
        selected.Append(int32_t(List->GetItemData(r)));
    {
        Rebuilding rebuilding(List);
        List->DeleteAllItems();
        FillList();
    }
    // A colour that the search text now hides has no row, so RowOfId gives -1 and its selection is
    // dropped.
    for (int32_t id : selected) {
        const int row = RowOfId(id);
        if (row >= 0)
            List->Select(row);
    }
}

bool MvwxColorEditorDlg::FilterRowsInPlace()
{
    // Only rows that stand in the entries' order can be merged with them.
    int previous = -1;
    const int rowCount = List->GetItemCount();
    for (int r = 0; r < rowCount; ++r) {
        // An unknown id gives -1, which is not above the starting value of previous either.
        // Unknown, repeated and out-of-order rows thus all lead to the full rebuild, and the
        // look-ups further down can rely on a valid position.
        const int p = Entries.IndexOfId(int32_t(List->GetItemData(r)));
        if (p <= previous)
            return false;
        previous = p;
    }
    const MvString filter = SearchText();
    Rebuilding rebuilding(List);
    // row is the place where entry i stands or would have to stand. Take entries A, B, C, rows A,
    // C and a text that passes B and C: A is deleted at row 0, B is inserted at row 0, and C is
    // then met at row 1 and kept.
    int row = 0;
    int firstMoved = -1; // rows from here on changed their place
    for (int i = 0; i < Entries.GetCount(); ++i) {
        const ColorListEntry& entry = Entries[i];
        const bool shown = row < List->GetItemCount() && int32_t(List->GetItemData(row)) == entry.Id;
        const bool passes = PassesFilter(entry, filter);
        if (shown == passes) {
            // An entry that is hidden and stays hidden takes no row, so row advances only past one
            // that is shown.
            row += shown ? 1 : 0;
            continue;
        }
        if (firstMoved < 0)
            firstMoved = row;
        if (shown) {
            List->DeleteItem(row);
            continue;
        }
        // The entry position i and the list row part company as soon as an entry is hidden, which
        // is why UpdateRow is given both.
        List->InsertItem(row, MvwxToWxString(entry.DisplayName()));
        UpdateRow(i, row);
        ++row;
    }
    // Image r is the swatch of row r: the rows behind the first change take theirs again.
    for (int r = std::max(firstMoved, 0); firstMoved >= 0 && r < List->GetItemCount(); ++r) {
        // With the first change at row 2, rows 0 and 1 keep their swatches. Without a change
        // firstMoved is -1 and the loop does not run.
        const int p = Entries.IndexOfId(int32_t(List->GetItemData(r)));
        SetRowSwatch(Entries[p].ReferenceColour, r);
    }
    return true;
}

void MvwxColorEditorDlg::SortByColumn(int column)
{
    if (!List)
        return;
    // Only the first selected colour is remembered, so a selection of several rows shrinks to one
    // when the list is sorted.
    const int first = FirstSelectedRow();
    const int32_t remembered = first >= 0 ? int32_t(List->GetItemData(first)) : 0;
    {
        Rebuilding rebuilding(List);
        List->DeleteAllItems();
        if (column >= 0) {
            // Choosing the current column again flips its direction bit, and choosing another
            // keeps the direction that one had. From a zero mask, choosing column 4 twice sets the
            // mask to 16; after a sort by column 0, column 4 comes back descending.
            if (column == Entries.SortColumn)
                Entries.DescendingMask ^= 1u << column;
            else
                Entries.SortColumn = column;
            Entries.Sort(0, -1);
        } else if (Entries.SortColumn >= 0) {
            // A negative column sorts again by the column in use and leaves its direction as it
            // is.
            Entries.Sort(0, -1);
        }
        FillList();
    }
    const int row = RowOfId(remembered);
    if (row >= 0)
        List->Select(row);
}

void MvwxColorEditorDlg::OnFieldKillFocus(wxFocusEvent& event)
{
    event.Skip(); // the focus change completes
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    const int id = window ? window->GetId() : event.GetId();
    // Leaving a field that was not changed sends nothing. The device value field and all channel
    // fields share one flag, because they edit the same value.
    bool commit = false;
    if (id == ID_CE_NAME)
        commit = NameChanged;
    else if (id == ID_CE_CIE)
        commit = CieChanged;
    else if (id == ID_CE_DCS || IsChannelField(id))
        commit = DcsChanged;
    if (!commit)
        return;
    // An MvError from the send or the refresh ends here in the debug output and does not leave the
    // event handler. The two buttons are then not enabled, since the exception skips those lines.
    try {
        CommitField(id);
        MvwxControlAccessor(this, ID_CE_REVERT).Enable(true);
        MvwxControlAccessor(this, ID_TOOL_START).Enable(true);
    } catch (const MvError& error) {
        DebugWriteString(0, "MvwxColorEditorDlg: a commit failed: " + error.GetText() + "\n");
    }
}

void MvwxColorEditorDlg::CommitField(int id)
{
    if (!List)
        return;
    const int r = FirstSelectedRow();
    if (r < 0)
        return;
    MvDataBase record;
    record.SetInt("Index", int(List->GetItemData(r)));
    MvwxControlAccessor field(this, id);
    switch (id) {
    case ID_CE_NAME:
        record.SetString("Name", field.GetValue());
        break;
    case ID_CE_CIE:
        record.SetString("CIE", field.GetValue());
        break;
    case ID_CE_DCS:
        // The field holds the numbers only, so the colour space is appended to make the same form
        // that GetDcsText returns.
        record.SetString(
            "DCS", field.GetValue() + " " + MvwxControlAccessor(this, ID_CE_DCS_SPACE).GetValue());
        break;
    default:
        // An edit of one channel sends the values of all shown channels, as the record carries the
        // device value as a whole.
        record.SetString("DCS", GetDcsText(-1));
        break;
    }
    // The library answers inside the send and may rewrite the field meanwhile, so the caret is
    // read before and put back after it.
    const long caret = field.GetInsertionPoint();
    SendEditorMessage(MvDkColorEditorEdit, MvDkColorEditor, record.ToString());
    if (caret >= 0)
        field.Select(int(caret));
    RefreshRow(r, false);
}

void MvwxColorEditorDlg::OptimizeRow(int row, int mode)
{
    if (!List)
        return;
    MvDataBase optimize;
    // A negative row starts from the shown channel fields and sends the index -1; a list row
    // supplies both the device text and the identifier.
    optimize.SetString("DstValue", GetDcsText(row));
    optimize.SetInt("ActiveChannels", int(ActiveChannelMask));
    optimize.SetInt("Mode", mode);
    optimize.SetInt("Option", GetOptionNumber());
    MvDataBase record;
    record.SetInt("Index", row >= 0 && row < List->GetItemCount() ? int(List->GetItemData(row)) : -1);
    // The inner record travels as the text of one key of the outer record.
    record.SetString("Optimize", optimize.ToString());
    SendEditorMessage(MvDkColorEditorEdit, MvDkColorEditor, record.ToString());
    RefreshRow(row, true);
}

void MvwxColorEditorDlg::RefreshSelectedRow()
{
    RefreshRow(FirstSelectedRow(), false);
}

void MvwxColorEditorDlg::OnProfileComboKey(wxKeyEvent& event)
{
    auto* box = dynamic_cast<MvwxFilteredComboBox*>(FindWindow(ID_CE_PROFILE));
    if (!box) {
        event.Skip();
        return;
    }
    const int code = event.GetKeyCode();
    // The event is not skipped, so Enter ends here. The choice is applied before the filter is
    // cleared, because ApplyProfileChoice reads the box's current item and text.
    if (code == kKeyEnter || code == kKeyPadEnter) {
        Guarded([&] {
            ApplyProfileChoice();
            if (box->IsPopupShown())
                box->HidePopup();
            box->ClearFilter();
            Layout();
        });
        return;
    }
    if (code == kKeyEscape) {
        auto* from = dynamic_cast<wxWindow*>(event.GetEventObject());
        wxWindow* popup = box->GetPopupWindow();
        // Escape from any window inside the open popup closes it and leaves the filter alone. The
        // filter is cleared only by an Escape in the text control itself; other sources pass the
        // key on.
        for (wxWindow* w = from; w && popup && box->IsPopupShown(); w = w->GetParent())
            if (w == popup) {
                box->HidePopup();
                return;
            }
        if (from && from == box->GetTextCtrl()) {
            box->ClearFilter();
            return;
        }
    }
    event.Skip();
}

void MvwxColorEditorDlg::OnTextPaste(wxCommandEvent& event)
{
    // Takes the place of the control's own paste in every case.
    auto* field = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
    if (!field)
        return;
    wxString clip;
    {
        wxClipboardLocker locker;
        if (!locker || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
            return;
        wxTextDataObject data;
        if (!wxTheClipboard->GetData(data))
            return;
        clip = data.GetText();
    }
    const wxString old = field->GetValue();
    if (clip == old)
        return;
    long from = 0, to = 0;
    field->GetSelection(&from, &to);
    // The selection is forced into 0 <= from <= to <= length before the text is cut.
    const long length = long(old.length());
    from = std::min(std::max(from, 0L), length);
    to = std::min(std::max(to, from), length);
    // For "Cyan 50" with 5 to 7 selected and "75" on the clipboard this gives "Cyan 75", and the
    // caret ends at 5 + 2 = 7.
    const wxString pasted = old.Left(size_t(from)) + clip + old.Mid(size_t(to));
    field->ChangeValue(pasted);
    if (auto* validator = dynamic_cast<MvwxTextValidator*>(field->GetValidator());
        validator && !PassesQuietly(*validator, pasted)) {
        // A refused paste restores the former text and selection.
        field->ChangeValue(old);
        field->SetSelection(from, to);
        return;
    }
    const int id = field->GetId();
    // ChangeValue raises no text event, so the flag is set by hand; OnFieldKillFocus commits only
    // a field whose flag is set.
    if (id == ID_CE_NAME)
        NameChanged = true;
    else if (id == ID_CE_CIE)
        CieChanged = true;
    else if (id == ID_CE_DCS || IsChannelField(id))
        DcsChanged = true;
    // After the pasted text.
    field->SetInsertionPoint(from + long(clip.length()));
}

void MvwxColorEditorDlg::OnItemSelected(wxListEvent& /*event*/)
{
    Guarded([&] {
        // Revert starts disabled, and the library's answers to the questions at the end can enable
        // it again through HandleMessage.
        MvwxControlAccessor(this, ID_CE_REVERT).Enable(false);
        if (!List)
            return;
        const MvString undefined = MvLanguage::Get()->GetString(kProfileUndefined, kProfileUndefined, true);
        const bool profile = MvwxControlAccessor(this, ID_CE_PROFILE).GetValue() != undefined;
        for (int id : {ID_CE_MODE_LABEL, ID_CE_OPTION, ID_CE_DE_LIMIT_LABEL, ID_CE_DE_LIMIT})
            MvwxControlAccessor(this, id).Enable(profile);
        StopAsking = false;
        ShowInfoBox();
        ShowEditFields();
        // Each answer arrives within the send and sets StopAsking, so the loop ends as soon as the
        // library wants no further question. The casts carry the sign of the 32-bit identifier
        // into the 64-bit parameter.
        for (long r = List->GetFirstSelected(); r >= 0 && !StopAsking; r = List->GetNextSelected(r))
            SendEditorMessage(MvSupportsCommand, MvDkColorEditorCanRevert, MvString(),
                uint64_t(int64_t(int32_t(List->GetItemData(r)))));
    });
}

void MvwxColorEditorDlg::OnItemDeselected(wxListEvent& event)
{
    LastDeselectedRow = int32_t(event.GetIndex());
    // When the selection moves, the old row can be deselected before the new one is selected. The
    // check is therefore put off until the pending events are done, so that a mere move is not
    // undone.
    CallAfter(&MvwxColorEditorDlg::ReselectLastRow);
}

void MvwxColorEditorDlg::ReselectLastRow()
{
    if (!List || List->GetSelectedItemCount() > 0 || LastDeselectedRow < 0)
        return;
    // The remembered value is a row number, not an identifier, and rows may have been removed
    // since, hence the test against the count.
    if (LastDeselectedRow < List->GetItemCount())
        List->Select(LastDeselectedRow);
}

void MvwxColorEditorDlg::OnColumnClick(wxListEvent& event)
{
    const int column = event.GetColumn();
    if (column == 0 || column == 4)
        Guarded([&] { SortByColumn(column); });
}

void MvwxColorEditorDlg::OnListDoubleClick(wxMouseEvent& event)
{
    event.Skip();
    if (List)
        DebugWriteString(0, MvString::Format("item width is %d\n", List->GetColumnWidth(1)));
}
