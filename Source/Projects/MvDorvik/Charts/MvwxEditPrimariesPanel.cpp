/*
 * Holds the primaries' rows in a scrolled column and passes their events on to the dialog. The
 * constructor creates a fixed set of rows; later calls just show, hide, enable or fill them. Row
 * access goes through GetRow, which returns null outside the range, so a too large index gives an
 * empty or false result, while the item getters throw on a negative one. Rows have consecutive
 * window ids, which lets the dialog turn an event's id back into a row index.
 */
#include "Projects/MvDorvik/Charts/MvwxEditPrimariesPanel.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "MvCore/MvError.h"
#include "Projects/MvDorvik/Charts/MvwxEditPrimaryPanel.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

namespace {
// Scroll steps of 10 pixels over 20 x 100 units.
constexpr int kScrollStep = 10;
constexpr int kScrollWidth = 20;
constexpr int kScrollHeight = 100;
// Room per row beyond its own height in the first view.
constexpr int kRowGap = 10;
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxEditPrimariesPanel, wxScrolledWindow)
    EVT_BUTTON(wxID_ANY, MvwxEditPrimariesPanel::ForwardToParent)
    EVT_CHOICE(wxID_ANY, MvwxEditPrimariesPanel::ForwardToParent)
    EVT_CHECKBOX(wxID_ANY, MvwxEditPrimariesPanel::ForwardToParent)
wxEND_EVENT_TABLE()
// clang-format on

MvwxEditPrimariesPanel::MvwxEditPrimariesPanel(wxWindow* parent, wxWindowID id, int rowForm) :
    wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel")
{
    mRowsSizer = new wxBoxSizer(wxVERTICAL);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < kRowCount; ++i) {
        // IndexOfId subtracts the same base, so the ids have to stay consecutive and in row order.
        auto* row = new MvwxEditPrimaryPanel(this, MvDkPrimaryRowFirst + i, rowForm);
        mRows.Append(row);
        mRowsSizer->Add(row, 0, wxEXPAND);
    }
    SetSizer(outer);
    outer->Fit(this);
    outer->Add(mRowsSizer, 1, wxEXPAND);
    // The first row stands for the others: at a height of 30, each visible row takes 40 pixels.
    // Rows beyond kVisibleRows are reached by scrolling.
    const wxSize first = mRows[0]->GetSize();
    const wxSize size(first.GetWidth(), kVisibleRows * (first.GetHeight() + kRowGap));
    SetMinSize(size);
    SetSize(size);
    FitInside();
    SetScrollRate(kScrollStep, kScrollStep);
}

void MvwxEditPrimariesPanel::CheckIndex(int index) const
{
    if (index < 0)
        throw MvError(MvErr::IndexError, MvString::Format("primary row %d", index));
}

MvwxEditPrimaryPanel* MvwxEditPrimariesPanel::GetRow(int index) const
{
    return index >= 0 && index < GetRowCount() ? mRows[index] : nullptr;
}

int MvwxEditPrimariesPanel::IndexOfId(int id) const
{
    const int index = id - MvDkPrimaryRowFirst;
    return GetRow(index) ? index : -1;
}

// Also returns false when there is no such row.
bool MvwxEditPrimariesPanel::EnableRow(int index, bool enable)
{
    MvwxEditPrimaryPanel* row = GetRow(index);
    return row ? row->Enable(enable) : false;
}

bool MvwxEditPrimariesPanel::IsRowEnabled(int index) const
{
    const MvwxEditPrimaryPanel* row = GetRow(index);
    return row ? row->IsEnabled() : false;
}

void MvwxEditPrimariesPanel::ShowItem(int index, bool show)
{
    if (MvwxEditPrimaryPanel* row = GetRow(index))
        row->Show(show);
    mShown += show ? 1 : -1;
    // Sets a virtual area of 200 x 1000 pixels and scrolls back to the top; Refit later replaces
    // the area with the rows' real size.
    SetScrollbars(kScrollStep, kScrollStep, kScrollWidth, kScrollHeight, 0, 0);
}

bool MvwxEditPrimariesPanel::IsRowShown(int index) const
{
    const MvwxEditPrimaryPanel* row = GetRow(index);
    return row ? row->IsShown() : false;
}

wxSize MvwxEditPrimariesPanel::GetItemSize(int index) const
{
    CheckIndex(index);
    const MvwxEditPrimaryPanel* row = GetRow(index);
    if (!row)
        return wxSize(-1, -1);
    // The sizer's minimum is what the row's content needs, whatever size it has at the moment.
    return row->GetSizer() ? row->GetSizer()->GetMinSize() : row->GetSize();
}

bool MvwxEditPrimariesPanel::IsItemChecked(int index) const
{
    CheckIndex(index);
    const MvwxEditPrimaryPanel* row = GetRow(index);
    return row ? row->IsKept() : false;
}

MvString MvwxEditPrimariesPanel::GetItemName(int index) const
{
    CheckIndex(index);
    const MvwxEditPrimaryPanel* row = GetRow(index);
    return row ? row->GetPrimaryName() : MvString();
}

MvString MvwxEditPrimariesPanel::GetItemColourText(int index) const
{
    CheckIndex(index);
    const MvwxEditPrimaryPanel* row = GetRow(index);
    return row ? row->GetColourText() : MvString();
}

void MvwxEditPrimariesPanel::SetItemColourText(int index, const MvString& text)
{
    if (MvwxEditPrimaryPanel* row = GetRow(index))
        row->SetColourText(text);
    // New text can change what the rows need, so the scroll area is measured again.
    Refit();
}

void MvwxEditPrimariesPanel::Refit()
{
    // A box sizer leaves hidden windows out of its minimum, so the area covers just the shown
    // rows. The minimum width is kept and only the height follows.
    const wxSize fitting = mRowsSizer->GetMinSize();
    SetVirtualSize(fitting);
    SetMinSize(wxSize(GetMinSize().GetWidth(), fitting.GetHeight()));
}

void MvwxEditPrimariesPanel::ForwardToParent(wxCommandEvent& event)
{
    if (wxWindow* parent = GetParent())
        wxPostEvent(parent->GetEventHandler(), event);
}
