/*
 * Turns a patch count into a grid of columns and rows and lets the user edit it. The constructor
 * builds the controls and sends the layout request; HandleMessage runs during that send and stores
 * the proposed grid in PatchTotal, ColumnCount and RowCount, which the constructor then shows.
 * After that, an edit of one spin recomputes the other from PatchTotal with the same rounding-up
 * division as the proposal, and Start reads the pair back from the spins.
 */
#include "Projects/MvDorvik/Tools/MvwxLayoutDlg.h"

#include <algorithm>

#include <wx/spinctrl.h>

#include "MvData/MvDataBase.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"
#include "MvwxClasses/Foundation/Mvwx.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "MvwxClasses/Layouts/MvwxDorvikTools_wdr.h"

int32_t MvPatchLayout::CeilDiv(int64_t a, int64_t b)
{
    // Adding b - 1 makes the truncating division round up: 20 patches in 6 columns give (20 + 5) /
    // 6 = 4 rows, and a = 0 gives 0.
    return static_cast<int32_t>((a + b - 1) / b);
}

int32_t MvPatchLayout::SquareRoot(int64_t n)
{
    if (n < 1)
        return 0;
    // Bisection on h * h <= n: exact where a floating-point root may round up.
    int64_t low = 1, high = std::min<int64_t>(n, 3037000499); // 3037000499^2 < 2^63
    while (low < high) {
        // The midpoint rounds up so that low = mid makes progress; rounded down, low = 3 and high
        // = 4 would yield 3 again and again. For n = 10 the midpoints are 6, 3 and 4, which leaves
        // 3.
        const int64_t mid = low + (high - low + 1) / 2;
        if (mid * mid <= n)
            low = mid;
        else
            high = mid - 1;
    }
    return static_cast<int32_t>(low);
}

MvPatchLayout MvPatchLayout::Propose(int64_t count, int64_t orientation)
{
    MvPatchLayout layout;
    // The lower bound keeps the root, the divisor of the last branch, from being 0; the upper
    // bound keeps both sides within int32_t.
    const int64_t n = std::clamp<int64_t>(count, 1, INT32_MAX);
    layout.patches = static_cast<int32_t>(n);
    if (orientation > 0) {
        const int64_t rows = std::min<int64_t>(orientation, INT32_MAX);
        layout.rows = static_cast<int32_t>(rows);
        layout.columns = CeilDiv(n, rows);
    } else if (orientation < 0) {
        // -INT64_MIN does not exist: the widest row is capped first.
        const int64_t columns = orientation < -int64_t(INT32_MAX) ? int64_t(INT32_MAX) : -orientation;
        layout.columns = static_cast<int32_t>(columns);
        layout.rows = CeilDiv(n, columns);
    } else {
        layout.rows = SquareRoot(n);
        // 10 patches give 3 rows and CeilDiv(10, 3) = 4 columns, two cells more than needed.
        layout.columns = CeilDiv(n, layout.rows);
    }
    return layout;
}

MvPatchLayout MvPatchLayout::Propose(const MvDataBase& record)
{
    return Propose(record.GetInt64("Count", 1), record.GetInt64("Orientation", 1));
}

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxLayoutDlg, MvwxToolDlg)
    EVT_BUTTON(MvHelpId, MvwxLayoutDlg::OnHelp)
    EVT_BUTTON(wxID_ANY, MvwxLayoutDlg::OnButton)
    EVT_SPINCTRL(wxID_ANY, MvwxLayoutDlg::OnSizeChanged)
wxEND_EVENT_TABLE()
// clang-format on

MvwxLayoutDlg::MvwxLayoutDlg(uint64_t commId, wxWindow* parent, const wxString& title) :
    MvwxToolDlg(commId, parent, title, kStyle)
{
    LayoutDlgFunc(this, true, true);
    LocalizeWindow(this);
    Layout();
    // The library answers inside the send.
    SendToolMessage(MvDkLayoutRequest);
    ShowInSpin(ID_LAYOUT_WIDTH, ColumnCount);
    ShowInSpin(ID_LAYOUT_HEIGHT, RowCount);
    Fit();
}

void MvwxLayoutDlg::ShowInSpin(int id, int32_t value)
{
    auto* spin = dynamic_cast<wxSpinCtrl*>(FindWindow(id));
    if (!spin)
        return;
    // Without the library's answer there is no layout: the spins show 0.
    const int min = std::min(1, value);
    const int max = std::max({kLayoutSpinMax, PatchTotal, value});
    if (spin->GetMin() != min || spin->GetMax() != max)
        spin->SetRange(min, max);
    // The range has to be set before this, as the spin limits a value to its range. SetValue
    // raises no spin event, so updating the coupled side does not lead back into OnSizeChanged.
    spin->SetValue(value);
}

void MvwxLayoutDlg::HandleMessage(const MvAppMessage& message)
{
    if (message.Id != MvDkLayoutRequest) {
        MvwxToolDlg::HandleMessage(message);
        return;
    }
    MvDataBase record;
    record.Parse(message.Text);
    const MvPatchLayout layout = MvPatchLayout::Propose(record);
    PatchTotal = layout.patches;
    ColumnCount = layout.columns;
    RowCount = layout.rows;
}

void MvwxLayoutDlg::OnSizeChanged(wxSpinEvent& event)
{
    Guarded([&] {
        const int id = event.GetId();
        if (id != ID_LAYOUT_WIDTH && id != ID_LAYOUT_HEIGHT)
            return;
        // The value is a divisor in the next line, hence at least 1. With 24 patches, a width of 5
        // gives 28 / 5 = 5 rows.
        const int value = std::max(1, MvwxControlAccessor(this, id).GetInt());
        const int32_t other = MvPatchLayout::CeilDiv(std::max(PatchTotal, 0), value);
        if (id == ID_LAYOUT_WIDTH) {
            ColumnCount = value;
            RowCount = other;
            ShowInSpin(ID_LAYOUT_HEIGHT, RowCount);
        } else {
            RowCount = value;
            ColumnCount = other;
            ShowInSpin(ID_LAYOUT_WIDTH, ColumnCount);
        }
    });
}

void MvwxLayoutDlg::OnButton(wxCommandEvent& event)
{
    StartOrCancel(event, MvDkLayout, [this] {
        const int width = MvwxControlAccessor(this, ID_LAYOUT_WIDTH).GetInt();
        const int height = MvwxControlAccessor(this, ID_LAYOUT_HEIGHT).GetInt();
        {
            MvwxPrefs prefs;
            prefs.SetInt("LayoutWidth", width);
            prefs.SetInt("LayoutHeight", height);
        }
        MvDataBase record;
        record.SetInt("Width", width);
        record.SetInt("Height", height);
        return record.ToString();
    });
}

void MvwxLayoutDlg::ShowHelp(const MvString& /*topic*/)
{
    MvwxToolDlg::ShowHelp(kHelpTopic);
}
