/*
 * Turns mouse and menu input on a grid of colour patches into messages for the application, and
 * applies the messages coming back as hover frame, coloured marks and scroll position. The pointer
 * is hit-tested to a patch index, the hover patch is repainted, and then the index is sent out.
 * Marks live in two parallel vectors plus a map from patch index to vector position, and these
 * have to change together. The comparing pane builds on this with a second colour set, drawing
 * each cell as two triangles, or as one rectangle when override colours are loaded. Its patch
 * count is the smaller of both sets, so it has no patches until the second set arrives.
 */
#include "MvwxClasses/Views/MvwxColorPatchesExPane.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <wx/dc.h>
#include <wx/menu.h>
#include <wx/textdlg.h>

#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/Foundation/MvMessageIds.h"

namespace {
// The parameter of this message names the setting and the text carries its value: spectrum
// availability in the base pane, the copy commands in the comparing pane.
constexpr int32_t kMsgSetParam = 3;

struct MenuEntry {
    // Tested against m_menuFlags when the menu is built; a clear bit leaves the item out.
    int bit;
    const char* label;
    int id;
    int code;
};
// Entries before the spectrum entry, in menu order.
constexpr MenuEntry kEditEntries[] = {
    {0x2, "Edit...", ID_PATCHES_EDIT, 3},
    {0x4, "Add", ID_PATCHES_ADD, 5},
    {0x8, "Delete", ID_PATCHES_DELETE, 4},
    {0x10, "Cut", ID_PATCHES_CUT, 6},
    {0x20, "Copy", ID_PATCHES_COPY, 7},
    {0x40, "Paste", ID_PATCHES_PASTE, 8},
};

// Param2 of the 3013 of the commands ID_PATCHES_EDIT to ID_PATCHES_INVERT_SELECTION.
int MenuCode(int id)
{
    // Indexed by the distance from ID_PATCHES_EDIT, so the order has to follow the command ids.
    // There is no range check here; OnMenuCommand tests the id before it calls.
    static constexpr int kCodes[] = {3, 4, 5, 6, 7, 8, 9, 13, 14, 11, 12};
    return kCodes[id - ID_PATCHES_EDIT];
}

// Indexed by the distance from ID_PATCHES_COPY_MARKED_REFERENCE, in the same order as the labels
// in BuildCopyMenu: the marked pair first, reference before sample.
const char* const kCopyCommands[] = {
    "CopyMarkedReferenceData", "CopyMarkedSampleData", "CopyUnmarkedReferenceData", "CopyUnmarkedSampleData"};

wxString Label(const char* text)
{
    // The English wording itself is the lookup key, so rewording a menu label also changes which
    // translation is found.
    MvString s = MvLanguage::Get()->GetString(text, text, true);
    return wxString::FromUTF8(s.c_str());
}

void ColourAt(const uint8_t* colours, int index, wxColour* colour)
{
    // The index is widened before the multiplication so that the byte offset is not computed in
    // int. The callers check the index against their count first.
    const uint8_t* p = colours + size_t(index) * 3;
    colour->Set(p[0], p[1], p[2], 255);
}
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxColorPatchesExPane, MvwxColorPatchesPane)
    EVT_LEFT_DCLICK(MvwxColorPatchesExPane::OnLeftDClick)
    EVT_LEFT_DOWN(MvwxColorPatchesExPane::OnLeftDown)
    EVT_MENU_RANGE(ID_PATCHES_EDIT, ID_PATCHES_APPEND, MvwxColorPatchesExPane::OnMenuCommand)
    EVT_MOUSEWHEEL(MvwxColorPatchesExPane::OnMouseWheel)
    EVT_MOTION(MvwxColorPatchesExPane::OnMouseMotion)
    EVT_RIGHT_DOWN(MvwxColorPatchesExPane::OnRightDown)
wxEND_EVENT_TABLE()
// clang-format on

MvwxColorPatchesExPane::MvwxColorPatchesExPane(
    wxWindow* parent, wxWindowID id, const wxSize& size, uint64_t commId, int flags)
    : MvwxColorPatchesPane(parent, id, size, flags), MvCommObject(commId, true)
{
}

MvwxColorPatchesExPane::~MvwxColorPatchesExPane() = default;

void* MvwxColorPatchesExPane::Cast(const char* className)
{
    // Compares the characters, not the pointers. The result is an untyped pointer to this class,
    // so the caller has to cast it back to exactly this class: with several base classes, a base
    // part may lie at another address.
    if (className && std::strcmp(className, kClassName) == 0)
        return this;
    return MvCommObject::Cast(className);
}

const char* MvwxColorPatchesExPane::GetClassName() const { return kClassName; }

void MvwxColorPatchesExPane::Send(int32_t id, int param, const MvString& text, int param2)
{
    // Both parameters are widened as signed numbers first, so an index of -1 travels as 64 set
    // bits and reads back as -1 when narrowed to int.
    SendToApp(MvAppMessage(id, CommId, static_cast<uint64_t>(static_cast<int64_t>(param)), text,
        static_cast<uint64_t>(static_cast<int64_t>(param2))));
}

int MvwxColorPatchesExPane::HitTestClient(const wxPoint& point)
{
    // Mouse positions are relative to the visible window, while the grid is laid out on the whole
    // virtual area. RedrawPatch uses the same virtual size, so the patch hit and the patch
    // repainted agree.
    return HitTest(CalcUnscrolledPosition(point), GetPaneVirtualSize());
}

void MvwxColorPatchesExPane::RedrawPatchRect(const wxRect& rect)
{
    RefreshRect(rect, false);
    // Paints at once instead of waiting for the event queue, so the state a patch is drawn from
    // must be set before this call.
    Update();
}

void MvwxColorPatchesExPane::RedrawPatch(int index)
{
    int w = 0;
    int h = 0;
    GetPatchSize(&w, &h, GetPaneVirtualSize());
    int x = 0;
    int y = 0;
    GetPatchOrigin(index, &x, &y);
    // The reverse of the conversion in HitTestClient: the origin is in logical coordinates, but a
    // repaint takes window coordinates.
    wxPoint client = CalcScrolledPosition(wxPoint(x, y));
    RedrawPatchRect(wxRect(client.x, client.y, w, h));
}

void MvwxColorPatchesExPane::SetHoverPatch(int index)
{
    if (index == m_hoverPatch)
        return;
    int old = m_hoverPatch;
    // Stored before either repaint, because RedrawPatch paints immediately: the old patch must
    // already count as not hovered to lose its contrast frame.
    m_hoverPatch = index;
    // The count may have shrunk since the old patch was hovered, so it is checked again. A
    // negative new index just removes the hover frame.
    if (old >= 0 && old < GetPatchCount())
        RedrawPatch(old);
    if (index >= 0)
        RedrawPatch(index);
}

namespace {

// The mark colour at the start of a marks text (each component taken modulo 256).
wxColour MarkColour(const MvString& text, int& pos)
{
    int rgb[3];
    // Each read moves pos forward, so after three tokens it stands at the first patch index, where
    // MarkPatches goes on reading. As an example of the wrap, 300 becomes 44.
    for (int& component : rgb)
        component = text.NextToken(pos).ToInt() & 0xff;
    return wxColour(rgb[0], rgb[1], rgb[2], 255);
}

// Patches repainted one by one up to this many; more repaint the pane.
constexpr size_t kMarkRedrawLimit = 64;

}  // namespace

// Reads patch indices until the first empty token and gives each the colour, adding new marks and
// recolouring held ones. A patch that already has the colour is skipped and not reported in
// changed, so it costs no repaint. Indices are stored without a check against the patch count.
void MvwxColorPatchesExPane::MarkPatches(const MvString& text, int pos, const wxColour& colour, std::vector<int>* changed)
{
    for (;;) {
        MvString word = text.NextToken(pos);
        if (word.IsEmpty())
            break;
        const int index = word.ToInt();
        const auto it = m_markOf.find(index);
        if (it != m_markOf.end()) {
            if (m_markColours[it->second] == colour)
                continue;
            m_markColours[it->second] = colour;
        } else {
            // The map entry must come before the two appends, since the size is then the position
            // the new mark will take: with two marks held, the third gets position 2.
            m_markOf.emplace(index, m_markedPatches.size());
            m_markedPatches.push_back(index);
            m_markColours.push_back(colour);
        }
        if (changed)
            changed->push_back(index);
    }
}

// Replaces the marks of one colour. Held marks in the colour of the text are dropped, the listed
// patches are marked, and marks of other colours stay unless their patch is listed. With patches 1
// and 3 red and 2 blue, a red text listing 5 leaves 2 blue and 5 red. An empty text removes the
// marks of every colour.
void MvwxColorPatchesExPane::SetMarks(const MvString& text)
{
    if (text.IsEmpty()) {
        m_markColours.clear();
        m_markedPatches.clear();
        m_markOf.clear();
        Refresh(false);
        return;
    }
    try {
        int pos = 0;
        const wxColour colour = MarkColour(text, pos);
        size_t kept = 0;
        for (size_t k = 0; k < m_markColours.size(); ++k)
            if (m_markColours[k] != colour) {
                // Compacts both vectors in place. The write position never passes the read
                // position, so no entry is overwritten before it has been looked at.
                m_markColours[kept] = m_markColours[k];
                m_markedPatches[kept++] = m_markedPatches[k];
            }
        m_markColours.resize(kept);
        m_markedPatches.resize(kept);
        // The compaction has shifted positions, so the map is rebuilt before MarkPatches looks
        // anything up; old positions would recolour the wrong mark or reach past the end.
        m_markOf.clear();
        for (size_t k = 0; k < kept; ++k)
            m_markOf.emplace(m_markedPatches[k], k);
        MarkPatches(text, pos, colour, nullptr);
    } catch (const MvError&) {
        // The marks stay as far as they got.
    }
    Refresh(false);
}

// Adds to the held marks without dropping those of the same colour, unlike SetMarks, and an empty
// text changes nothing here. It repaints just the affected patches where it can.
void MvwxColorPatchesExPane::AddMarks(const MvString& text)
{
    if (text.IsEmpty())
        return;
    // The double frame of the first mark changes every patch.
    const bool first = m_markedPatches.empty() && m_markStyle == 0;
    std::vector<int> changed;
    try {
        int pos = 0;
        const wxColour colour = MarkColour(text, pos);
        MarkPatches(text, pos, colour, &changed);
    } catch (const MvError&) {
        // The marks stay as far as they got.
    }
    // With 64 changed patches each is still repainted singly; from 65 on the whole pane is.
    if (first || changed.size() > kMarkRedrawLimit) {
        Refresh(false);
        return;
    }
    // MarkPatches stores indices unchecked, so those outside the grid are filtered out before the
    // repaint.
    for (int index : changed)
        if (index >= 0 && index < GetPatchCount())
            RefreshPatches(index, 1);
}

wxPoint MvwxColorPatchesExPane::ClampScrollPosition(int dx, int dy)
{
    int x = 0;
    int y = 0;
    GetViewStart(&x, &y);
    wxSize virt = GetVirtualSize();
    wxSize client = GetClientSize();
    // The view start counts scroll units (a patch each), the sizes pixels.
    int ux = 1;
    int uy = 1;
    GetScrollPixelsPerUnit(&ux, &uy);
    // The unit is 0 on an axis that does not scroll; raising it to 1 avoids a division by zero
    // below.
    ux = std::max(ux, 1);
    uy = std::max(uy, 1);
    // Rounds the last position up so that a partly visible final patch can be reached: a virtual
    // width of 1000, a window of 300 and a unit of 32 give (700 + 31) / 32 = 22 units, where
    // rounding down would stop at 21. If the window is larger than the content the limit becomes
    // 0, which also keeps the upper bound of the clamp from falling below the lower one.
    x = std::clamp(x + dx, 0, std::max(0, (virt.x - client.x + ux - 1) / ux));
    y = std::clamp(y + dy, 0, std::max(0, (virt.y - client.y + uy - 1) / uy));
    return wxPoint(x, y);
}

void MvwxColorPatchesExPane::OnMouseMotion(wxMouseEvent& event)
{
    if (!m_interactive || event.AltDown()) {
        event.Skip();
        return;
    }
    int index = HitTestClient(event.GetPosition());
    // Movement within one patch ends here, so a message goes out just when the patch under the
    // pointer changes.
    if (index == m_hoverPatch)
        return;
    // Set before sending, so if the application sends the same selection back, SetHoverPatch finds
    // nothing to do.
    SetHoverPatch(index);
    bool down = event.LeftIsDown() || event.MiddleIsDown() || event.RightIsDown() || event.Aux1IsDown() ||
        event.Aux2IsDown();
    Send(MvColorSelection, index, MvString(), down ? 1 : 0);
}

void MvwxColorPatchesExPane::OnMouseWheel(wxMouseEvent& event)
{
    if (!m_interactive || event.AltDown()) {
        event.Skip();
        return;
    }
    int amount = event.GetLinesPerAction();
    // Only the sign of the rotation counts. A positive one scrolls towards the start, and the
    // lines per action are taken as scroll units, so 3 lines move three patches.
    if (event.GetWheelRotation() >= 0)
        amount = -amount;
    wxPoint target = event.ControlDown() ? ClampScrollPosition(amount, 0) : ClampScrollPosition(0, amount);
    Scroll(target.x, target.y);
}

void MvwxColorPatchesExPane::OnLeftDown(wxMouseEvent& event)
{
    if (!m_interactive) {
        event.Skip();
        return;
    }
    int index = HitTestClient(event.GetPosition());
    m_selectedPatch = index;
    // The second parameter tells the kinds of selection apart: 1 for a press, 2 for a double
    // click, and 0 or 1 for movement without or with a button held.
    Send(MvColorSelection, index, MvString(), 1);
    Send(MvMeasureWinSelectedStrip, index, MvString(), 0);
    // The press is not passed on for default handling, so the pane takes the keyboard focus
    // itself.
    SetFocus();
}

void MvwxColorPatchesExPane::OnLeftDClick(wxMouseEvent& event)
{
    if (!m_interactive) {
        event.Skip();
        return;
    }
    Send(MvColorSelection, HitTestClient(event.GetPosition()), MvString(), 2);
    SetFocus();
}

// Builds the menu from the bits of m_menuFlags; the caller owns the result. Flags of 0x103, for
// example, give Edit, a separator and Set Reference, where bit 0x1 merely allows the menu to open.
// The spectrum entry needs both its bit and m_spectrumAvailable.
wxMenu* MvwxColorPatchesExPane::BuildContextMenu()
{
    auto* menu = new wxMenu;
    int f = m_menuFlags;
    for (const MenuEntry& entry : kEditEntries)
        if (f & entry.bit)
            menu->Append(entry.id, Label(entry.label), wxString());
    if (m_spectrumAvailable && (f & 0x80)) {
        menu->AppendSeparator();
        menu->Append(ID_PATCHES_SPECTRUM, Label("Spectrum Dialog"), wxString());
    }
    if (f & 0x300)
        menu->AppendSeparator();
    if (f & 0x100)
        menu->Append(ID_PATCHES_SET_REFERENCE, Label("Set Reference"), wxString());
    if (f & 0x200)
        menu->Append(ID_PATCHES_SET_SAMPLE, Label("Set Sample"), wxString());
    if (f & 0x3c00)
        menu->AppendSeparator();
    if (f & 0x2000)
        menu->Append(ID_PATCHES_APPEND, Label("Append..."), wxString());
    if (f & 0x400) {
        menu->Append(ID_PATCHES_FIND, Label("Find..."), wxString());
        menu->Append(ID_PATCHES_CLEAR_SELECTION, Label("Clear Selection"), wxString());
    }
    if (f & 0x800)
        menu->Append(ID_PATCHES_INVERT_SELECTION, Label("Invert Selection"), wxString());
    return menu;
}

void MvwxColorPatchesExPane::ShowContextMenu(wxMenu* menu, const wxPoint& point) { PopupMenu(menu, point); }

void MvwxColorPatchesExPane::OnRightDown(wxMouseEvent& event)
{
    if (!m_interactive || !(m_menuFlags & 0x1)) {
        event.Skip();
        return;
    }
    // Kept so that the command acts on the patch that was right-clicked, not on the one under the
    // pointer when the entry is chosen.
    m_menuPoint = event.GetPosition();
    std::unique_ptr<wxMenu> menu(BuildContextMenu());
    // The popup blocks until the menu is closed and does not take ownership, so the menu can be
    // deleted on return.
    ShowContextMenu(menu.get(), m_menuPoint);
}

void MvwxColorPatchesExPane::OnMenuCommand(wxCommandEvent& event)
{
    int id = event.GetId();
    if (id >= ID_PATCHES_EDIT && id <= ID_PATCHES_INVERT_SELECTION) {
        // Not our own menu (another window popped it up on the pane): its owner handles it.
        if (m_menuPoint.x < 0 || m_menuPoint.y < 0) {
            event.Skip();
            return;
        }
        // The stored point becomes a patch index only now, and the command id becomes the code in
        // the second parameter.
        Send(MvColorSelection, HitTestClient(m_menuPoint), MvString(), MenuCode(id));
        SetFocus();
        // Cleared after use, so that a later command from a menu of another window is recognised
        // as foreign and skipped.
        m_menuPoint = wxPoint(-1, -1);
    } else if (id == ID_PATCHES_FIND) {
        // Cancelling and confirming an empty field both return an empty string, so neither sends a
        // search.
        wxString text = wxGetTextFromUser("Enter search text:", "Find", wxString(), this, wxDefaultCoord,
            wxDefaultCoord, true);
        if (!text.empty())
            Send(MvFind, 0, MvString(text.utf8_str().data()), 0);
    } else if (id == ID_PATCHES_APPEND) {
        Send(MvColorSelection, 0, MvString(), 10);
        // The count is read after the first message was sent, so a patch added while that message
        // is handled is included. Code 3 is the one the Edit entry sends.
        Send(MvColorSelection, GetPatchCount() - 1, MvString(), 3);
    }
}

wxColour MvwxColorPatchesExPane::HoverContrast(const wxColour& base)
{
    // The components add up to at most 765. Mid grey 128, 128, 128 reaches 384 and gets a black
    // frame; 127, 127, 127 gives 381 and a white one.
    return base.Red() + base.Green() + base.Blue() >= 384 ? *wxBLACK : *wxWHITE;
}

// Moves a mark colour away from a patch colour it would vanish against, judged by the sum of the
// component differences. A mark of 200, 200, 200 on a patch of 210, 210, 210 differs by 30, so
// being light it is halved to 100, 100, 100. A dark mark of 10, 10, 10 on black goes halfway to
// white, 132, 132, 132. From a difference of 128 the colour is kept.
void MvwxColorPatchesExPane::AdjustMarkContrast(wxColour* colour, const wxColour& reference)
{
    int r = colour->Red();
    int g = colour->Green();
    int b = colour->Blue();
    int distance = std::abs(r - reference.Red()) + std::abs(g - reference.Green()) +
        std::abs(b - reference.Blue());
    if (distance >= 128)
        return;
    if (r + g + b >= 384)
        colour->Set(r / 2, g / 2, b / 2, 255);
    else
        colour->Set((r + 255) / 2, (g + 255) / 2, (b + 255) / 2, 255);
}

// On false the colour is left untouched, so callers can preset it.
bool MvwxColorPatchesExPane::FindMark(int index, wxColour* colour) const
{
    const auto it = m_markOf.find(index);
    if (it == m_markOf.end())
        return false;
    *colour = m_markColours[it->second];
    return true;
}

// The frame colour by priority: hover contrast, then mark, then the patch's own colour, which
// makes the frame blend in.
void MvwxColorPatchesExPane::GetMarkColour(int index, wxColour* colour)
{
    wxColour base;
    GetPatchColour(index, &base);
    wxColour mark;
    if (index == m_hoverPatch) {
        *colour = HoverContrast(base);
    } else if (FindMark(index, &mark)) {
        // Adjusts a copy, so the stored mark keeps its given colour; SetMarks compares against
        // that to find the marks it replaces.
        AdjustMarkContrast(&mark, base);
        *colour = mark;
    } else {
        *colour = base;
    }
}

void MvwxColorPatchesExPane::GetPatchAndMarkColour(int index, wxColour* patch, wxColour* mark)
{
    GetPatchColour(index, patch);
    GetMarkColour(index, mark);
}

void MvwxColorPatchesExPane::DrawPatch(wxDC& dc, int index, const wxRect& rect)
{
    MvwxColorPatchesPane::DrawPatch(dc, index, rect);
    wxColour mark;
    GetMarkColour(index, &mark);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(mark, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(rect);
    // The second frame lies one pixel inside the first. Style 0 doubles it for all patches as soon
    // as one mark exists, which is why AddMarks repaints the whole pane for the first mark.
    if (m_markStyle == 2 || (m_markStyle == 0 && !m_markedPatches.empty()))
        dc.DrawRectangle(rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2);
}

void MvwxColorPatchesExPane::HandleMessage(const MvAppMessage& message)
{
    switch (message.Id) {
    case kMsgSetParam:
        if (message.GetParamInt() == MvSpectrumWindow)
            m_spectrumAvailable = message.Text.ToBool();
        break;
    case MvCustomCmd: {
        int pos = 0;
        if (message.Text.NextToken(pos) == MvString("ScrollToPatch")) {
            m_selectedPatch = message.Text.NextToken(pos).ToInt();
            ScrollToPatch(m_selectedPatch);
        }
        break;
    }
    case MvColorSelection:
        // Changes the display without sending anything back, so a selection from the application
        // cannot start a message loop.
        SetHoverPatch(message.GetParamInt());
        break;
    case MvColorMarkColors:
        if (message.GetParam2Int() == kMvMarksAdded)
            AddMarks(message.Text);
        else
            SetMarks(message.Text);
        break;
    default:
        break;
    }
}

// clang-format off
wxBEGIN_EVENT_TABLE(MvwxCmpColorPatchesPane, MvwxColorPatchesExPane)
    EVT_MENU_RANGE(ID_PATCHES_COPY_MARKED_REFERENCE, ID_PATCHES_COPY_UNMARKED_SAMPLE,
        MvwxCmpColorPatchesPane::OnMenuCommand)
wxEND_EVENT_TABLE()
// clang-format on

MvwxCmpColorPatchesPane::MvwxCmpColorPatchesPane(wxWindow* parent, wxWindowID id, const wxSize& size, uint64_t commId)
    : MvwxColorPatchesExPane(parent, id, size, commId, 0)
{
}

MvwxCmpColorPatchesPane::~MvwxCmpColorPatchesPane()
{
    ClearSecondColours();
    ClearOverrideColours();
}

// An index below this count is valid in both colour sets: 100 first and 96 second colours give 96
// patches.
int MvwxCmpColorPatchesPane::GetPatchCount() { return std::min(m_count, m_secondCount); }

void MvwxCmpColorPatchesPane::ClearSecondColours()
{
    // The array is owned here and came from new[]. Pointer and count are reset together, as the
    // other methods test either of them.
    delete[] m_secondColours;
    m_secondColours = nullptr;
    m_secondCount = 0;
}

void MvwxCmpColorPatchesPane::ClearOverrideColours()
{
    delete[] m_overrideColours;
    m_overrideColours = nullptr;
    m_overrideCount = 0;
}

MvwxColorPane* MvwxCmpColorPatchesPane::FindSwatch()
{
    if (m_swatchId == 0)
        return nullptr;
    // Looked up on each use rather than kept, so a swatch destroyed in the meantime leaves no
    // dangling pointer. A window of another class with this id gives null.
    return dynamic_cast<MvwxColorPane*>(wxWindow::FindWindowById(m_swatchId, GetParent()));
}

void MvwxCmpColorPatchesPane::SetSecondColours(const MvString& text)
{
    int count = 0;
    std::unique_ptr<uint8_t[]> decoded(DecodePatchColours(text, &count));
    // Equal data keeps the held array and saves the layout and the repaint. Two empty sets count
    // as equal without comparing bytes.
    bool same = count == m_secondCount &&
        (count == 0 || (decoded && m_secondColours && std::memcmp(decoded.get(), m_secondColours, size_t(count) * 3) == 0));
    if (!same) {
        ClearSecondColours();
        m_secondColours = decoded.release();
        m_secondCount = count;
    }
    if (m_secondCount == 0) {
        if (MvwxColorPane* swatch = FindSwatch())
            swatch->SetColours(wxColour(128, 128, 128), wxColour(128, 128, 128), 10);
    } else if (m_hoverPatch >= 0 && m_swatchId != 0) {
        int hover = m_hoverPatch;
        // Forgetting the hover patch first gets past the equality test in SetHoverPatch, so the
        // frame and the swatch are redone with the new colours.
        m_hoverPatch = -1;
        SetHoverPatch(hover);
    }
    if (!same) {
        // The patch count follows the second set, so the grid has to be laid out again before it
        // is repainted.
        UpdateLayout();
        Refresh(true);
    }
}

bool MvwxCmpColorPatchesPane::SetSecondColoursFrom(int first, const MvString& text)
{
    const int count = DecodeColoursInto(m_secondColours, m_secondCount, first, text);
    if (count < 0)
        return false;
    // Colours past the common count are stored but not shown: 10 colours from patch 90 with 96
    // patches repaint 6.
    RefreshPatches(first, std::min(count, GetPatchCount() - first));
    return true;
}

void MvwxCmpColorPatchesPane::SetOverrideColours(const MvString& text)
{
    ClearOverrideColours();
    int count = 0;
    std::unique_ptr<uint8_t[]> decoded(DecodePatchColours(text, &count));
    // The overlay must match the first colour set exactly in length. Otherwise it is discarded,
    // and as the old one is already gone, the pane returns to split cells.
    if (decoded && count == m_count) {
        m_overrideColours = decoded.release();
        m_overrideCount = count;
    }
    Refresh(true);
    Update();
}

void MvwxCmpColorPatchesPane::GetSecondColour(int index, wxColour* colour)
{
    if (!m_secondColours || index < 0 || index >= GetPatchCount())
        colour->Set(255, 255, 255, 255);
    else
        ColourAt(m_secondColours, index, colour);
}

void MvwxCmpColorPatchesPane::GetOverrideColour(int index, wxColour* colour)
{
    if (!m_overrideColours || index < 0 || index >= m_overrideCount)
        colour->Set(0, 0, 0, 255);
    else
        ColourAt(m_overrideColours, index, colour);
}

// Writes the colour just for a hovered or marked patch; otherwise the value the caller passed in
// stands. DrawPatch relies on this, so the colour must be initialised before the call.
void MvwxCmpColorPatchesPane::SecondMarkFrom(int index, const wxColour& base, wxColour* colour)
{
    wxColour mark;
    if (index == m_hoverPatch) {
        *colour = HoverContrast(base);
    } else if (FindMark(index, &mark)) {
        AdjustMarkContrast(&mark, base);
        *colour = mark;
    }
}

void MvwxCmpColorPatchesPane::GetSecondMarkColour(int index, wxColour* colour)
{
    wxColour base;
    GetSecondColour(index, &base);
    SecondMarkFrom(index, base, colour);
}

void MvwxCmpColorPatchesPane::GetOverrideMarkColour(int index, wxColour* colour)
{
    wxColour base;
    GetOverrideColour(index, &base);
    SecondMarkFrom(index, base, colour);
}

void MvwxCmpColorPatchesPane::DrawFirstTriangle(wxDC& dc, const wxRect& r, const wxColour& fill, const wxColour& pen)
{
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(pen, 1, wxPENSTYLE_SOLID));
    const int w = r.width;
    const int h = r.height;
    // The upper left half. The outline is drawn on the corner points themselves, so the last pixel
    // is w - 1: a 10 by 10 cell uses (0,0), (9,0) and (0,9), and the inner frame of style 2 uses
    // (1,1), (8,1) and (1,8).
    wxPoint outer[] = {{0, 0}, {w - 1, 0}, {0, h - 1}};
    dc.DrawPolygon(3, outer, r.x, r.y, wxODDEVEN_RULE);
    if (m_markStyle == 2) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        wxPoint inner[] = {{1, 1}, {w - 2, 1}, {1, h - 2}};
        dc.DrawPolygon(3, inner, r.x, r.y, wxODDEVEN_RULE);
    }
}

void MvwxCmpColorPatchesPane::DrawSecondTriangle(wxDC& dc, const wxRect& r, const wxColour& fill, const wxColour& pen)
{
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(pen, 1, wxPENSTYLE_SOLID));
    const int w = r.width;
    const int h = r.height;
    // The lower right half, sharing the diagonal with the first triangle. It is drawn second, so
    // its pen is the one seen along the diagonal.
    wxPoint outer[] = {{w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    dc.DrawPolygon(3, outer, r.x, r.y, wxODDEVEN_RULE);
    if (m_markStyle == 2) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        wxPoint inner[] = {{w - 2, 1}, {1, h - 2}, {w - 2, h - 2}};
        dc.DrawPolygon(3, inner, r.x, r.y, wxODDEVEN_RULE);
    }
}

void MvwxCmpColorPatchesPane::DrawPatch(wxDC& dc, int index, const wxRect& rect)
{
    wxColour fill(0, 0, 0);
    wxColour pen(0, 0, 0);
    if (m_overrideColours) {
        GetOverrideColour(index, &fill);
        // For a patch neither hovered nor marked the pen keeps its initial black, which gives the
        // overlay cells a black outline.
        GetOverrideMarkColour(index, &pen);
        dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(pen, 1, wxPENSTYLE_SOLID));
        dc.DrawRectangle(rect);
        return;
    }
    GetPatchColour(index, &fill);
    GetMarkColour(index, &pen);
    DrawFirstTriangle(dc, rect, fill, pen);
    // When the second set is not shown, both triangles use the first colour and the cell looks
    // undivided. When it is, an unmarked patch keeps the pen of the first half.
    if (GetShowSecond()) {
        GetSecondColour(index, &fill);
        GetSecondMarkColour(index, &pen);
    }
    DrawSecondTriangle(dc, rect, fill, pen);
}

void MvwxCmpColorPatchesPane::SetHoverPatch(int index)
{
    if (index == m_hoverPatch)
        return;
    // Plain cells (one set, no overlay) highlight like the base pane. Split or overlaid
    // cells need the second set for the redraw and for the linked swatch.
    const bool twoColours = m_overrideColours || m_showSecond;
    if (twoColours && !m_secondColours) {
        // The index is remembered without painting, so SetSecondColours can apply it once the
        // colours arrive.
        m_hoverPatch = index;
        return;
    }
    MvwxColorPatchesExPane::SetHoverPatch(index);
    // Leaving the grid removes the hover frame, but the swatch goes on showing the last patch.
    if (!twoColours || index < 0)
        return;
    if (MvwxColorPane* swatch = FindSwatch()) {
        wxColour first;
        wxColour second;
        GetPatchColour(index, &first);
        GetSecondColour(index, &second);
        // Setting the style does not repaint and setting the colours does, so the style has to
        // come first.
        swatch->SetStyle(1);
        swatch->SetColours(first, second, 10);
    }
}

wxMenu* MvwxCmpColorPatchesPane::BuildCopyMenu(bool alt)
{
    auto* menu = new wxMenu;
    static const char* const kLabels[] = {"Copy Marked Reference Data", "Copy Marked Sample Data",
        "Copy Unmarked Reference Data", "Copy Unmarked Sample Data"};
    // Alt switches from the marked pair to the unmarked pair. With Alt held, bit 0x800 adds entry
    // 2 + 1 = 3, Copy Unmarked Sample Data. Bits 0x400 and 0x800 stand for reference and sample
    // here, not for the find and invert entries of the base menu.
    int first = alt ? 2 : 0;
    if (m_menuFlags & 0x400)
        menu->Append(ID_PATCHES_COPY_MARKED_REFERENCE + first, Label(kLabels[first]), wxString());
    if (m_menuFlags & 0x800)
        menu->Append(ID_PATCHES_COPY_MARKED_REFERENCE + first + 1, Label(kLabels[first + 1]), wxString());
    return menu;
}

void MvwxCmpColorPatchesPane::OnRightDown(wxMouseEvent& event)
{
    if (!m_interactive || !(m_menuFlags & 0x1)) {
        event.Skip();
        return;
    }
    m_menuPoint = event.GetPosition();
    // Alt is read at the click, so pressing it while the menu is open does not change the entries.
    std::unique_ptr<wxMenu> menu(BuildCopyMenu(event.AltDown()));
    ShowContextMenu(menu.get(), m_menuPoint);
}

void MvwxCmpColorPatchesPane::OnMenuCommand(wxCommandEvent& event)
{
    int id = event.GetId();
    // The range test also keeps the index inside the command table. The command travels by name in
    // the text, with both parameters 0.
    if (id >= ID_PATCHES_COPY_MARKED_REFERENCE && id <= ID_PATCHES_COPY_UNMARKED_SAMPLE)
        Send(MvCustomCmd, 0, kCopyCommands[id - ID_PATCHES_COPY_MARKED_REFERENCE], 0);
}

void MvwxCmpColorPatchesPane::HandleMessage(const MvAppMessage& message)
{
    // Enables the menu and both copy entries; nothing is switched off by this message. The base
    // class then receives it like any other.
    if (message.Id == kMsgSetParam && message.GetParamInt() == MvCustomCmd
        && message.Text == MvString("CopyMarkedData"))
        m_menuFlags |= 0x1 | 0x400 | 0x800;
    MvwxColorPatchesExPane::HandleMessage(message);
}
