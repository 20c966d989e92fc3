/*
 * Shows a row of colour swatches that the user drags into a new order, and reports that order as
 * text or as a record. The sequence of children in the inner sizer is the order itself, while each
 * swatch carries an index that moves with it. Hidden swatches keep their place in the sizer but
 * are left out of both outputs, and mRemoved lists their indices so that the order text can close
 * the gaps. Mouse events of the swatches are handled by the control, which finds the position
 * under the pointer and moves the dragged swatch there at once.
 */
#include "Projects/MvDorvik/Charts/MvwxPrintOrderCtrl.h"

#include <cstdint>

#include <wx/stattext.h>
#include <wx/utils.h>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvVector.h"
#include "MvTools/MvDebug.h"
#include "Mvio/MvFileSpec.h"
#include "MvwxClasses/Foundation/MvwxBase.h"
#include "Projects/MvDorvik/Common/MvDorvikMessageIds.h"

namespace {

constexpr const char* kItemPicture = "PrintOrder.png";
// The colour the button is built with before it takes the swatch's own.
const wxColour kBuildColour(3, 3, 3);
constexpr int kGrowBy = 10000;

unsigned char ByteOf(double value)
{
    // Truncates and keeps the low eight bits: 254.9 gives 254, but 256 would wrap to 0, so callers
    // clip the value first.
    return static_cast<unsigned char>(static_cast<int64_t>(value) & 0xFF);
}

} // namespace

// ---- Swatch ---------------------------------------------------------------------------

MvwxPrintOrderItem::MvwxPrintOrderItem(wxWindow* parent, int index, const wxColour& colour) :
    MvwxColorButton(parent, MvDkPrintOrderFirst + index, wxSize(kSide, kSide),
        MvwxToWxString(MvFileSpec(kItemPicture, MvFolder::Program).GetPath()), kBuildColour),
    mIndex(index)
{
    // The colour goes through this class's SetColour so that mColour is set and an MvError from
    // drawing it is caught.
    SetColour(colour);
    Bind(wxEVT_ENTER_WINDOW, &MvwxPrintOrderItem::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &MvwxPrintOrderItem::OnMouse, this);
}

void MvwxPrintOrderItem::SetColour(const wxColour& colour)
{
    mColour = colour;
    try {
        MvwxColorButton::SetColour(colour);
    } catch (const MvError& error) {
        // Without its picture the swatch keeps its colour for the order, undrawn.
        DebugPrintf(0, "MvwxPrintOrderItem: %s\n", error.GetText().c_str());
    }
}

void MvwxPrintOrderItem::SetDragging(bool dragging)
{
    mDragging = dragging;
    // The hand is set at the end of a drag too; with mDragging off, the next leave event restores
    // the arrow.
    SetCursor(wxCursor(wxCURSOR_HAND));
}

void MvwxPrintOrderItem::OnMouse(wxMouseEvent& event)
{
    if (event.Entering())
        SetCursor(wxCursor(wxCURSOR_HAND));
    else if (event.Leaving() && !mDragging)
        SetCursor(wxCursor(wxCURSOR_ARROW));
    // During a drag the enter and leave events stop here, so the button's own handlers do not see
    // them.
    if (!mDragging)
        event.Skip();
}

// ---- Control --------------------------------------------------------------------------

int MvwxPrintOrderCtrl::Sizer::HitTest(const wxPoint& screenPoint) const
{
    // Each sizer item counts, hidden ones too, so the result can be used directly with GetItemAt
    // and InsertAt. A pointer over the border between two swatches gives -1.
    const wxSizerItemList& items = GetChildren();
    int position = 0;
    for (const wxSizerItem* item : items) {
        if (wxWindow* window = item->GetWindow()) {
            const wxRect rect(window->GetScreenPosition(), window->GetSize());
            if (rect.Contains(screenPoint))
                return position;
        }
        ++position;
    }
    return -1;
}

MvwxPrintOrderCtrl::MvwxPrintOrderCtrl(wxWindow* parent, wxWindowID id, const wxString& label) :
    wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")
{
    mRemoved.SetGrowBy(kGrowBy);
    mRecorded.SetGrowBy(kGrowBy);
    mLabel = new wxStaticText(
        this, MvDkPrintOrderLabel, label, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    mItems = new Sizer();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(mLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, wxSizerFlags::GetDefaultBorder());
    row->Add(mItems, 1, wxEXPAND);
    SetSizer(row);
    row->Fit(this);
    Layout();
}

void MvwxPrintOrderCtrl::SetLabel(const wxString& label)
{
    if (mLabel)
        mLabel->SetLabel(label);
}

wxString MvwxPrintOrderCtrl::GetLabel() const
{
    return mLabel ? mLabel->GetLabel() : wxString();
}

void MvwxPrintOrderCtrl::SetLabelSize(const wxSize& size)
{
    mLabel->SetSize(size);
    mLabel->SetMinSize(size);
    Refit();
}

void MvwxPrintOrderCtrl::Refit()
{
    // The cached best size is dropped before measuring. The result becomes the minimum as well as
    // the size, so a parent's sizer works with the new width of the row.
    InvalidateBestSize();
    const wxSize fitting = GetSizer()->ComputeFittingWindowSize(this);
    SetMinSize(fitting);
    SetSize(fitting);
    Layout();
}

void MvwxPrintOrderCtrl::AddItem(const wxColour& colour, int index)
{
    auto* item = new MvwxPrintOrderItem(this, index, colour);
    item->Bind(wxEVT_LEFT_DOWN, &MvwxPrintOrderCtrl::OnItemMouse, this);
    item->Bind(wxEVT_LEFT_UP, &MvwxPrintOrderCtrl::OnItemMouse, this);
    item->Bind(wxEVT_MOTION, &MvwxPrintOrderCtrl::OnItemMouse, this);
    // Must come before the sizer gets the item: the count is then the new swatch's position, and
    // three swatches record 0, 1, 2.
    mRecorded.Append(GetItemCount());
    mItems->Add(item, 0, wxALL, wxSizerFlags::GetDefaultBorder());
    Refit();
}

void MvwxPrintOrderCtrl::LoadDetails(const MvDataBase& details)
{
    // The dragged swatch is about to be destroyed, so a drag in progress is dropped before its
    // pointer goes stale.
    mDragged = nullptr;
    mDragPosition = -1;
    while (GetItemCount() > 0) {
        // Removing the sizer item does not destroy its window, so the pointer is fetched first and
        // the window destroyed separately.
        wxWindow* window = mItems->GetItem(size_t(0))->GetWindow();
        mItems->Remove(0);
        if (window)
            window->Destroy();
    }
    // Emptied along with the row, so that AddItem records positions from 0 again.
    mRecorded.SetSize(0);
    for (int i = 0; i < details.GetCount(); ++i) {
        const MvDataBase* entry = details.GetSubDataBaseAt(i);
        MvVector rgb;
        rgb.FromString(entry ? entry->GetString("RGB", MvString()) : MvString());
        wxColour colour(0, 0, 0);
        // An entry with fewer than three components, or without a sub-record, stays black but
        // still gets its swatch.
        if (rgb.GetDim() >= 3) {
            MvVector clipped(3, MvColorType::RGB, rgb[0], rgb[1], rgb[2]);
            MvColors::ClipToColorRange(clipped, 0.0);
            colour = wxColour(ByteOf(clipped[0]), ByteOf(clipped[1]), ByteOf(clipped[2]));
        }
        // The entry's key is the swatch index and its place in the record is the position: the key
        // "4" in the first entry puts swatch 4 at the front.
        AddItem(colour, details.GetKeyAt(i).ToInt());
    }
}

void MvwxPrintOrderCtrl::LoadDetailsText(const MvString& text)
{
    MvDataBase details;
    details.Parse(text);
    LoadDetails(details);
}

MvString MvwxPrintOrderCtrl::GetOrderText() const
{
    MvString text;
    for (int i = 0; i < GetItemCount(); ++i) {
        const MvwxPrintOrderItem* item = GetItemAt(i);
        if (!item || !item->IsShown())
            continue;
        // Lowers each index by the number of removed ones below it, so the text numbers only the
        // remaining swatches. With index 1 removed and the row 3, 0, 1, 2, the visible swatches
        // give "2 0 1".
        int below = 0;
        for (int r = 0; r < mRemoved.GetSize(); ++r)
            if (mRemoved[r] <= item->GetIndex())
                ++below;
        text += MvString::Format("%d ", item->GetIndex() - below);
    }
    return text.Trim(" ");
}

MvDataBase MvwxPrintOrderCtrl::GetDetails() const
{
    MvDataBase details;
    for (int i = 0; i < GetItemCount(); ++i) {
        const MvwxPrintOrderItem* item = GetItemAt(i);
        if (!item || !item->IsShown())
            continue;
        // Entries are written in row order under the swatch index, the same key that LoadDetails
        // reads.
        MvDataBase* entry = details.OpenSubDataBase(MvString::Format("%d", item->GetIndex()), true);
        entry->SetInt("Idx", item->GetIndex());
        entry->SetString("Name", item->GetItemName());
        const wxColour& c = item->GetColour();
        entry->SetString("RGB", MvString::Format("%d %d %d", c.Red(), c.Green(), c.Blue()));
    }
    return details;
}

void MvwxPrintOrderCtrl::ShowItem(int index, bool show)
{
    // A hidden swatch stays in the sizer, so it reappears at its old place in the order. Hide and
    // show calls must pair up: a hide adds one entry to mRemoved, a show takes one out, and
    // GetOrderText counts the entries.
    if (MvwxPrintOrderItem* item = FindItem(index))
        item->Show(show);
    if (show) {
        for (int r = 0; r < mRemoved.GetSize(); ++r) {
            if (mRemoved[r] == index) {
                mRemoved.RemoveAt(r);
                break;
            }
        }
    } else {
        mRemoved.Append(index);
    }
    Layout();
}

void MvwxPrintOrderCtrl::SetItemColour(int index, const MvString& colourText)
{
    MvwxPrintOrderItem* item = FindItem(index);
    if (!item)
        return;
    try {
        MvVector rgb = ColorConvert(MvColorType::RGB, MvColors::ColorFromString(MvColorType::Lab, colourText, true));
        if (rgb.GetDim() < 3)
            return;
        // A Lab colour can lie outside the RGB range, and ByteOf would wrap such a component.
        MvColors::ClipToColorRange(rgb, 0.0);
        item->SetColour(wxColour(ByteOf(rgb[0]), ByteOf(rgb[1]), ByteOf(rgb[2])));
    } catch (const MvError&) {
        // A text that does not read leaves the swatch as it is.
    }
}

MvwxPrintOrderItem* MvwxPrintOrderCtrl::GetItemAt(int position) const
{
    if (position < 0 || position >= GetItemCount())
        return nullptr;
    return dynamic_cast<MvwxPrintOrderItem*>(mItems->GetItem(size_t(position))->GetWindow());
}

MvwxPrintOrderItem* MvwxPrintOrderCtrl::FindItem(int index) const
{
    // The search runs from the end, so if two swatches share an index the later one in the row is
    // found.
    for (int i = GetItemCount() - 1; i >= 0; --i)
        if (MvwxPrintOrderItem* item = GetItemAt(i); item && item->GetIndex() == index)
            return item;
    return nullptr;
}

void MvwxPrintOrderCtrl::InsertAt(MvwxPrintOrderItem* item, int position)
{
    // Detach leaves the window alive. The position counts the row before the detach and must be
    // below the item count: in A B C, moving A to 2 gives B C A, and moving C to 0 gives C A B.
    mItems->Detach(item);
    mItems->Insert(size_t(position), item, 0, wxALL, wxSizerFlags::GetDefaultBorder());
}

void MvwxPrintOrderCtrl::Reset()
{
    // Each move settles one swatch; the bound only guards against a record that loops.
    int moves = GetItemCount() * GetItemCount() + 1;
    // Puts each swatch at the position where mRecorded holds its index. As AddItem records 0, 1, 2
    // and so on, this sorts by index and does not bring back the loaded sequence. For the row 2,
    // 0, 1, swatch 2 moves to position 2 and the row is already 0, 1, 2.
    for (int j = 0; j < GetItemCount();) {
        MvwxPrintOrderItem* item = GetItemAt(j);
        if (item && j < mRecorded.GetSize() && mRecorded[j] != item->GetIndex()) {
            int k = -1;
            for (int r = 0; r < mRecorded.GetSize() && k < 0; ++r)
                if (mRecorded[r] == item->GetIndex())
                    k = r;
            if (k >= 0 && k < GetItemCount() && k != j && moves-- > 0) {
                InsertAt(item, k);
                // Another swatch has moved into place j, so j is looked at again before going on.
                continue;
            }
        }
        ++j;
    }
    Layout();
}

void MvwxPrintOrderCtrl::OnItemMouse(wxMouseEvent& event)
{
    // The pointer in screen coordinates, from the swatch that delivers the event: there is
    // no capture, so the swatch under the pointer is the one that reports.
    auto* source = dynamic_cast<wxWindow*>(event.GetEventObject());
    const wxPoint pointer = source ? source->ClientToScreen(event.GetPosition()) : wxGetMousePosition();
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) {
        // A further press during a drag is ignored, so the dragged swatch and its position stay a
        // matching pair.
        if (mDragged)
            return;
        mDragPosition = mItems->HitTest(pointer);
        if (mDragPosition < 0)
            return;
        mDragged = GetItemAt(mDragPosition);
        if (mDragged)
            mDragged->SetDragging(true);
        SetCursor(wxCursor(wxCURSOR_HAND));
    } else if (type == wxEVT_MOTION) {
        if (!mDragged || mDragPosition < 0 || mDragPosition >= GetItemCount())
            return;
        const int position = mItems->HitTest(pointer);
        // Over its own place, a border or the outside, the swatch stays where it is.
        if (position == mDragPosition || position < 0 || position >= GetItemCount())
            return;
        InsertAt(mDragged, position);
        mDragPosition = position;
        // The next hit test reads window positions, so they must match the new order now. The
        // dragged swatch then lies at mDragPosition, and a pointer resting on it causes no further
        // move.
        Layout();
    } else if (type == wxEVT_LEFT_UP) {
        // The order was already changed while moving, so the release only ends the drag.
        SetCursor(wxCursor(wxCURSOR_ARROW));
        if (mDragged) {
            mDragged->SetDragging(false);
            mDragged = nullptr;
            mDragPosition = -1;
        }
    }
}
