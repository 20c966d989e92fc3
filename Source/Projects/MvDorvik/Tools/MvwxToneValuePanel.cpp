/*
 * Builds the sixteen curve rows of the manual mode and turns whatever happens in them into
 * commands that name the row. A row first corrects its own choice, then sends its parent a copy of
 * the event under the row's window id, with the control's id as the integer; the scrolled panel
 * posts that copy on to its own parent, where MvToneValueRowIndex turns the id back into an index.
 * FillRow gives a row its list and the positions of Customize and the separators, on which the
 * curve numbers and the button states depend, so it comes before any selection by name or number.
 */
#include "Projects/MvDorvik/Tools/MvwxToneValuePanel.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include "MvData/MvDataBase.h"
#include "MvLanguage/MvLanguage.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Foundation/MvwxControls.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

namespace {

constexpr int kTrashSide = 24;
// Pixels per scroll step in both directions.
constexpr int kScrollUnit = 10;

// A missing or unreadable picture gives an empty bitmap. The file is tested before it is loaded,
// and the log object silences the toolkit's own error report until the function returns.
wxBitmap Picture(const char* name)
{
    const wxString path = MvwxToWxString(MvFileSpec(name, MvFolder::Program).GetPath());
    wxLogNull quiet;
    wxImage image;
    return wxFileExists(path) && image.LoadFile(path, wxBITMAP_TYPE_ANY) ? wxBitmap(image) : wxBitmap();
}

// The sizer's minimum is what the content needs, whatever size the window has at the moment; the
// present size only serves a window without a sizer.
wxSize SizeOf(const wxWindow* window)
{
    return window->GetSizer() ? window->GetSizer()->GetMinSize() : window->GetSize();
}

} // namespace

// Reverses the id given in the row's constructor: 15001 gives 0, 15016 gives 15, and 15017 is
// already outside and gives -1.
int MvToneValueRowIndex(int id)
{
    const int index = id - MvDkToneValueRowFirst;
    return index >= 0 && index < MvwxCustomToneValuePanel::kRowCount ? index : -1;
}

// ---- One row ------------------------------------------------------------------------

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxToneValuePanel, wxPanel)
    EVT_CHOICE(wxID_ANY, MvwxToneValuePanel::OnCommand)
    EVT_BUTTON(wxID_ANY, MvwxToneValuePanel::OnCommand)
    EVT_CHECKBOX(wxID_ANY, MvwxToneValuePanel::OnCommand)
wxEND_EVENT_TABLE()
// clang-format on

MvwxToneValuePanel::MvwxToneValuePanel(wxWindow* parent, int index) :
    wxPanel(parent, MvDkToneValueRowFirst + index, wxDefaultPosition, wxDefaultSize,
        wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
    Index(index)
{
    // Two places are appended so that Separators[0] and [1] can be read before FillRow has run; -1
    // matches no item.
    Separators.Append(-1);
    Separators.Append(-1);
    Trash = new MvwxBitmapButton(this, ID_TV_ROW_TRASH, wxSize(kTrashSide, kTrashSide), Picture("trash.png"),
        wxBitmap(), wxBitmap(), wxBitmap());
    ToneValuePanelFunc(this, true, true);
    // Null when the layout has no choice under this id, which is why the row methods test Curve
    // before they use it.
    Curve = dynamic_cast<wxChoice*>(FindWindow(ID_TV_ROW_CURVE));
    const wxSize size = SizeOf(this);
    SetMinSize(size);
    SetSize(size);
}

// With Customize at 5, items 0 to 3 are standard curves, 4 and 6 the separators and 7 the first
// custom curve. Curve 3 is therefore item 3, while curve 4 skips three entries and is item 7.
// Without a Customize entry numbers and items are the same.
int MvwxToneValuePanel::ItemOfCurve(int n) const
{
    if (Customize < 0 || n < Customize - 1)
        return n;
    return n + 3;
}

// The inverse of ItemOfCurve: with Customize at 5, item 7 gives curve 4. No selection and the
// Customize entry itself both give -1.
int MvwxToneValuePanel::CurveOfItem(int item) const
{
    if (item < 0 || item == Customize)
        return -1;
    if (Customize < 0 || item < Customize - 1)
        return item;
    return item - 3;
}

void MvwxToneValuePanel::OnCommand(wxCommandEvent& event)
{
    if (event.GetEventType() == wxEVT_CHOICE && event.GetId() == ID_TV_ROW_CURVE && Curve) {
        const int chosen = Curve->GetSelection();
        // The test for a negative choice keeps "nothing selected" from matching separator
        // positions that are still -1.
        if (chosen >= 0 && (chosen == Separators[0] || chosen == Separators[1])) {
            Curve->SetSelection(LastValid);
        } else {
            LastValid = chosen;
            UpdateButtons();
        }
    }
    if (wxWindow* parent = GetParent()) {
        // The copy carries the row's id, because the controls have the same ids in every row and
        // the receiver could not tell the rows apart by them. The original event is not skipped,
        // so only the copy travels on.
        wxCommandEvent copy(event.GetEventType(), GetId());
        copy.SetInt(event.GetId());
        copy.SetString(event.GetString());
        copy.SetEventObject(this);
        copy.ResumePropagation(wxEVENT_PROPAGATE_MAX);
        parent->GetEventHandler()->ProcessEvent(copy);
    }
}

void MvwxToneValuePanel::UpdateButtons()
{
    const int selection = Curve ? Curve->GetSelection() : -1;
    // The pencil is live from the Customize entry onwards and for the row's own curve, the item
    // with the row's index. IsRowEditable applies the same rule, so change both together.
    MvwxControlAccessor(this, ID_TV_ROW_PENCIL).Enable(selection >= Customize || selection == Index);
    const int second = Separators[1];
    // Custom curves stand behind the second separator: with that at 6, item 7 can be deleted and
    // item 5 cannot. A list without the separator leaves the trash button off.
    MvwxControlAccessor(this, ID_TV_ROW_TRASH).Enable(second > 0 && second < selection);
}

// ---- The rows panel -----------------------------------------------------------------

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxCustomToneValuePanel, wxScrolledWindow)
    EVT_BUTTON(wxID_ANY, MvwxCustomToneValuePanel::ForwardToParent)
    EVT_CHOICE(wxID_ANY, MvwxCustomToneValuePanel::ForwardToParent)
    EVT_CHECKBOX(wxID_ANY, MvwxCustomToneValuePanel::ForwardToParent)
wxEND_EVENT_TABLE()
// clang-format on

MvwxCustomToneValuePanel::MvwxCustomToneValuePanel(wxWindow* parent, int id) :
    wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "scrolledWindow")
{
    mRows.SetGrowBy(10000);
    mSizer = new wxBoxSizer(wxVERTICAL);
    // All rows are made once and stay hidden until SetChannels shows them. They are child windows,
    // which the toolkit deletes with this panel; mRows only refers to them.
    for (int i = 0; i < kRowCount; ++i) {
        auto* row = new MvwxToneValuePanel(this, i);
        mRows.Append(row);
        mSizer->Add(row, 0, wxEXPAND);
        row->Hide();
    }
    SetSizer(mSizer);
    SetScrollbars(kScrollUnit, kScrollUnit, 20, 100, 0, 0);
    EnableScrolling(true, true);
    // The first row's height stands for all. With a height of 30 the panel is at least 220 high,
    // seven rows and a margin of 10, and at most 480, all sixteen.
    const int d = SizeOf(mRows[0]).GetHeight();
    SetMinSize(wxSize(-1, kVisibleRows * d + 10));
    SetMaxSize(wxSize(-1, kRowCount * d));
    SetSize(wxSize(GetSize().GetWidth(), kVisibleRows * d + 10));
    SetVirtualSize(wxSize(GetVirtualSize().GetWidth(), kRowCount * d));
}

// Posting makes a copy that is handled later, so a handler that refills or hides the row does not
// do so inside the event of the row's own control.
void MvwxCustomToneValuePanel::ForwardToParent(wxCommandEvent& event)
{
    if (wxWindow* parent = GetParent())
        wxPostEvent(parent, event);
}

// Setting a selection in code raises no choice event, so OnCommand does not run; callers keep
// LastValid and the buttons up to date themselves. An item outside the list leaves the selection
// as it is.
void MvwxCustomToneValuePanel::Select(int i, int item)
{
    MvwxToneValuePanel* row = GetRow(i);
    if (row && row->Curve && item >= 0 && item < int(row->Curve->GetCount()))
        row->Curve->SetSelection(item);
}

// The record's values become the items in their order, so the index of a key is also the index of
// its item. Row i starts on item i, its own curve. The positions must be stored before
// UpdateButtons reads them.
void MvwxCustomToneValuePanel::FillRow(int i, const MvDataBase& record)
{
    MvwxToneValuePanel* row = GetRow(i);
    if (!row || !row->Curve)
        return;
    wxArrayString items;
    for (int k = 0; k < record.GetCount(); ++k)
        items.Add(MvwxToWxString(record.GetValueAt(k)));
    row->Curve->Freeze();
    row->Curve->Set(items);
    row->Curve->Thaw();
    row->Customize = record.IndexOf("Customize");
    row->Separators[0] = record.IndexOf("Separator0");
    row->Separators[1] = record.IndexOf("Separator1");
    Select(i, i);
    row->LastValid = i;
    row->UpdateButtons();
}

void MvwxCustomToneValuePanel::EnableRow(int i, bool enable)
{
    if (MvwxToneValuePanel* row = GetRow(i))
        row->Enable(enable);
}

// The toolkit also reports a row as disabled while a window above it is disabled.
bool MvwxCustomToneValuePanel::IsRowEnabled(int i) const
{
    const MvwxToneValuePanel* row = GetRow(i);
    return row && row->IsEnabled();
}

void MvwxCustomToneValuePanel::ShowRow(int i, bool show)
{
    if (MvwxToneValuePanel* row = GetRow(i))
        row->Show(show);
}

// Tests the row's own flag, so a row counts as shown even while the panel around it is hidden.
bool MvwxCustomToneValuePanel::IsRowShown(int i) const
{
    const MvwxToneValuePanel* row = GetRow(i);
    return row && row->IsShown();
}

// Renames the selected item in place; without a selection nothing changes.
void MvwxCustomToneValuePanel::SetRowText(int i, const MvString& text)
{
    MvwxToneValuePanel* row = GetRow(i);
    if (!row || !row->Curve)
        return;
    const int selection = row->Curve->GetSelection();
    if (selection >= 0)
        row->Curve->SetString(unsigned(selection), MvwxToWxString(text));
}

void MvwxCustomToneValuePanel::SetChannels(const MvDataBase& record)
{
    const int n = record.GetCount();
    // Only a new channel count changes the rows. The first empty record also ends here, with the
    // rows hidden as the constructor left them.
    if (n == mChannelsSeen)
        return;
    mChannelsSeen = n;
    mChannelCount = 0;
    for (int i = 0; i < kRowCount; ++i) {
        const bool shown = i < n;
        ShowRow(i, shown);
        if (shown) {
            SetRowText(i, record.GetString(MvString::Format("%d/Name", i), MvString()));
            ++mChannelCount;
        }
    }
    Layout();
    // Recomputes the scrolled area for the rows now shown, without resizing the panel.
    FitInside();
}

void MvwxCustomToneValuePanel::SetRowCustomised(int i, bool flag)
{
    if (MvwxToneValuePanel* row = GetRow(i))
        row->Customised = flag;
}

bool MvwxCustomToneValuePanel::IsRowCustomised(int i) const
{
    const MvwxToneValuePanel* row = GetRow(i);
    return row && row->Customised;
}

bool MvwxCustomToneValuePanel::IsCustomizeSelected(int i) const
{
    const MvwxToneValuePanel* row = GetRow(i);
    // The test of Customize keeps an empty selection, also -1, from passing as the Customize entry
    // of a list that has none.
    return row && row->Curve && row->Customize >= 0 && row->Curve->GetSelection() == row->Customize;
}

bool MvwxCustomToneValuePanel::IsRowEditable(int i) const
{
    const MvwxToneValuePanel* row = GetRow(i);
    if (!row || !row->Curve)
        return false;
    const int selection = row->Curve->GetSelection();
    return selection >= row->Customize || selection == i;
}

void MvwxCustomToneValuePanel::SelectCurveByName(int i, const MvString& name)
{
    MvwxToneValuePanel* row = GetRow(i);
    if (!row || !row->Curve)
        return;
    // Keeps the selection being left, so that RestoreRowSelection can return to it.
    row->LastValid = row->Curve->GetSelection();
    // The items show localised texts, so the name is localised before the comparison, which
    // ignores case. The first match wins; a name that is not in the list selects Customize.
    const wxString wanted = MvwxToWxString(MvLanguage::Get()->GetString(name, name, false));
    int item = row->Customize;
    for (unsigned int k = 0; k < row->Curve->GetCount(); ++k)
        if (row->Curve->GetString(k).CmpNoCase(wanted) == 0) {
            item = int(k);
            break;
        }
    Select(i, item);
    row->UpdateButtons();
}

void MvwxCustomToneValuePanel::SelectCurve(int i, int n)
{
    MvwxToneValuePanel* row = GetRow(i);
    if (!row || n < 0)
        return;
    row->LastValid = row->Curve ? row->Curve->GetSelection() : -1;
    Select(i, row->ItemOfCurve(n));
    row->UpdateButtons();
}

int MvwxCustomToneValuePanel::GetCurveNumber(int i) const
{
    const MvwxToneValuePanel* row = GetRow(i);
    return row && row->Curve ? row->CurveOfItem(row->Curve->GetSelection()) : -1;
}

void MvwxCustomToneValuePanel::RestoreRowSelection(int i)
{
    MvwxToneValuePanel* row = GetRow(i);
    if (!row || !row->Curve)
        return;
    // This test comes first because choosing Customize by hand has already stored its index in
    // LastValid, and going back to that would stay on Customize.
    if (IsCustomizeSelected(i) && !row->Customised)
        Select(i, i);
    else if (row->LastValid >= 0 && row->LastValid < int(row->Curve->GetCount()))
        Select(i, row->LastValid);
    else
        Select(i, i);
    row->UpdateButtons();
}

int MvwxCustomToneValuePanel::GetRowLastIndex(int i) const
{
    const MvwxToneValuePanel* row = GetRow(i);
    return row && row->Curve ? int(row->Curve->GetCount()) - 1 : -1;
}

MvString MvwxCustomToneValuePanel::GetRowCurveText(int i) const
{
    const MvwxToneValuePanel* row = GetRow(i);
    return row && row->Curve ? MvwxToMvString(row->Curve->GetStringSelection()) : MvString();
}

// Three shown rows give "0|1|2|". Row 0 is listed without a test.
MvString MvwxCustomToneValuePanel::GetVisibleRowsText() const
{
    MvString text = "0|";
    for (int i = 1; i < kRowCount && IsRowShown(i); ++i)
        text += MvString::Format("%d|", i);
    return text;
}

wxSize MvwxCustomToneValuePanel::GetRowSize(int i) const
{
    const MvwxToneValuePanel* row = GetRow(i);
    return row ? SizeOf(row) : wxSize();
}
