/*
 * Owner-drawn combo boxes whose items carry flags (separator, greyed) and colours, and a variant
 * that narrows its list while the user types. The filtered box keeps the full list in mAllItems
 * and puts just the matching entries into the popup. Typed text runs through OnText and
 * ApplyFilter to RebuildList, which refills the popup; a timer then opens it. Keyboard and mouse
 * choices go through the popup's ChooseItem, which reports back with Select. Shown indexes and
 * full-list indexes differ while a filter is on, so check which kind a method takes;
 * mFullSelection holds a full-list index.
 */
#include "MvwxClasses/MvwxComboBox.h"

#include <algorithm>

#include <wx/clipbrd.h>
#include <wx/dc.h>
#include <wx/dataobj.h>
#include <wx/textctrl.h>

#include "MvColor/MvColorChartInfo.h"
#include "MvCore/MvError.h"
#include "MvLanguage/MvLanguage.h"
#include "MvwxClasses/MvwxBase.h"
#include "MvwxClasses/MvwxControls.h"

wxIMPLEMENT_ABSTRACT_CLASS(MvwxComboBox, wxOwnerDrawnComboBox);
wxIMPLEMENT_ABSTRACT_CLASS(MvwxChoiceCtrl, MvwxComboBox);
wxIMPLEMENT_ABSTRACT_CLASS(MvwxFilteredComboBox, MvwxComboBox);
wxIMPLEMENT_ABSTRACT_CLASS(MvwxVListBoxComboPopup, wxVListBox);
wxIMPLEMENT_ABSTRACT_CLASS(MvwxVListBoxFilteredComboPopup, MvwxVListBoxComboPopup);

namespace {

// The full-list index of a shown item.
class FullIndexData : public wxClientData {
public:
    // RebuildList attaches one of these to each row it inserts. They are handed over as
    // wxClientData_Object, so the popup deletes them together with its rows.
    explicit FullIndexData(int32_t value) : mValue(value) { }
    int32_t GetValue() const { return mValue; }

private:
    int32_t mValue;
};

// The end of the text selection that Shift with Left or Right moves; shared by all boxes.
long gMovingEnd = 0;

// Folds ASCII letters only; other bytes must be equal, so accented UTF-8 letters match in their
// own case only. An empty part is found in any text.
bool ContainsFolded(const char* text, int textLength, const char* part, int partLength)
{
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); };
    if (partLength == 0)
        return true;
    // With 7 bytes of text and a 3-byte part, starts 0 to 4 are tried. A part longer than the text
    // never enters the loop and is not found.
    for (int start = 0; start + partLength <= textLength; ++start) {
        int k = 0;
        while (k < partLength && fold(text[start + k]) == fold(part[k]))
            ++k;
        if (k == partLength)
            return true;
    }
    return false;
}

} // namespace

// ---- MvwxComboBox ----

MvwxComboBox::MvwxComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& position,
    const wxSize& size, int count, const wxString choices[], long style, const wxValidator& validator,
    const wxString& name)
    : wxOwnerDrawnComboBox(parent, id, value, position, size, count, choices, style, validator, name),
      mDefaultColour(parent ? parent->GetForegroundColour() : *wxBLACK)
{
}

wxFont MvwxComboBox::GetBoldFont(const wxFont& font) const
{
    return MvwxMakeFont(font, 100, 0, 0, 0, 700, -1, wxString());
}

MvString MvwxComboBox::GetItemString(int index) const
{
    // The toolkit's GetPopupControl is not const because it may create the popup first, hence the
    // cast. A bad index gives an empty text, not an error.
    if (!const_cast<MvwxComboBox*>(this)->GetPopupControl() || index < 0 || index >= int(wxOwnerDrawnComboBox::GetCount()))
        return MvString();
    return MvwxToMvString(wxOwnerDrawnComboBox::GetString(index));
}

void MvwxComboBox::DeleteItem(int index)
{
    // The flag and colour lists may be shorter than the item list, so each is checked against its
    // own size. Removing the entry moves the later ones down in step with the items.
    if (index >= 0 && index < mItemFlags.GetSize())
        mItemFlags.RemoveAt(index);
    if (index >= 0 && index < mItemColours.GetSize())
        mItemColours.RemoveAt(index);
    Delete(index);
}

bool MvwxComboBox::IsItemSeparator(int index) const
{
    // A negative index is an error, but an index past the stored flags just means that no flag was
    // set. Callers that may hold -1, such as OnDrawItem, have to test for it first.
    if (index < 0)
        throw MvError(MvErr::IndexError, "Item index is negative");
    return index < mItemFlags.GetSize() && (mItemFlags[index] & kSeparatorItem);
}

bool MvwxComboBox::IsItemGreyed(int index) const
{
    if (index < 0)
        throw MvError(MvErr::IndexError, "Item index is negative");
    return index < mItemFlags.GetSize() && (mItemFlags[index] & kGreyedItem);
}

void MvwxComboBox::SetItemFlags(int index, int32_t flags)
{
    // Pads with zero flags up to the index: with 2 entries and index 4, three are appended. The
    // new value replaces the old flags as a whole. The index must not be negative.
    while (mItemFlags.GetSize() <= index)
        mItemFlags.Append(0);
    mItemFlags[index] = flags;
}

void MvwxComboBox::SetItemColour(int index, const wxColour& colour)
{
    // Items skipped by the padding get the default colour, so they are drawn as if no colour had
    // been set.
    while (mItemColours.GetSize() <= index)
        mItemColours.Append(mDefaultColour);
    mItemColours[index] = colour;
}

void MvwxComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    const wxFont font = dc.GetFont();
    const wxColour colour = dc.GetTextForeground();
    // The item can be negative when the toolkit paints the box itself with nothing chosen; the
    // flag queries would throw on it.
    const bool separator = item >= 0 && IsItemSeparator(item);
    const bool greyed = item >= 0 && IsItemGreyed(item);
    if (separator)
        dc.SetFont(GetBoldFont(font));
    // The base class draws with the font and text colour it finds in the device context, so both
    // must be set before it is called. Items without a stored colour use the default; greyed items
    // and a disabled box use mid grey.
    if (IsEnabled() && !greyed)
        dc.SetTextForeground(item >= 0 && item < mItemColours.GetSize() ? mItemColours[item] : mDefaultColour);
    else
        dc.SetTextForeground(wxColour(128, 128, 128));
    wxOwnerDrawnComboBox::OnDrawItem(dc, rect, item, flags);
    if (separator)
        dc.SetFont(font);
    if (greyed)
        dc.SetTextForeground(colour);
}

wxCoord MvwxComboBox::OnMeasureItem(size_t) const
{
    // The toolkit takes -1 as a request for its default row height.
    return -1;
}

wxCoord MvwxComboBox::OnMeasureItemWidth(size_t) const
{
    // Here -1 makes the toolkit measure the item's text itself.
    return -1;
}

void MvwxComboBox::OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    wxOwnerDrawnComboBox::OnDrawBackground(dc, rect, item, flags);
}

void MvwxComboBox::DoClear()
{
    mItemFlags.SetSize(0);
    mItemColours.SetSize(0);
    wxOwnerDrawnComboBox::DoClear();
    // A read-only box has no text control, so its displayed text is reset through SetText instead.
    if (GetTextCtrl())
        GetTextCtrl()->Clear();
    else
        SetText(wxString());
}

// Returns true when the key is used up. Caret keys act on the text control, the vertical keys on
// the list; a box without a text control handles none of them.
bool MvwxComboBox::HandleNavigationKey(wxKeyEvent& event)
{
    wxTextCtrl* text = GetTextCtrl();
    if (!text)
        return false;
    const long insertion = text->GetInsertionPoint();
    const long last = text->GetLastPosition();
    long from = 0;
    long to = 0;
    text->GetSelection(&from, &to);
    // Without a selection there is no moving end, and a value left by an earlier selection or
    // another box must not steer this key.
    if (from == to)
        gMovingEnd = 0;
    const bool shift = event.ShiftDown();
    bool handled = true;
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        // Reported as not handled, so the caller lets Escape travel on after the filter is reset.
        ResetFilter();
        handled = false;
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        // Setting the caret drops the selection, so Shift selects afterwards from the old caret
        // position: caret 2 in a text of 6 gives 2 to 6.
        text->SetInsertionPoint(last);
        if (shift && insertion < last)
            text->SetSelection(insertion, last);
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        text->SetInsertionPoint(0);
        if (shift && insertion > 0)
            text->SetSelection(0, insertion);
        break;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        if (!shift) {
            // Without Shift a selection collapses to its left edge; the caret steps by one only
            // when nothing is selected.
            text->SetInsertionPoint(from != to ? from : std::max(0L, insertion - 1));
        } else {
            // A moving end right of the start means the selection was grown to the right, so Left
            // shrinks it: 5 to 7 with moving end 7 becomes 5 to 6. Otherwise the start moves:
            // caret 5 gives 4 to 5, then 3 to 5.
            if (gMovingEnd > from) {
                to = to - 1 > last ? last : to - 1;
                gMovingEnd = to;
            } else {
                from = std::max(0L, from - 1);
                gMovingEnd = from;
            }
            text->SetSelection(from, to);
        }
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        if (!shift) {
            text->SetInsertionPoint(from != to ? to : std::min(last, insertion + 1));
        } else {
            // The mirror case: a selection of 3 to 5 with moving end 3 shrinks to 4 to 5. When the
            // moving end is already the right end, that end grows, at most to the end of the text.
            if (gMovingEnd < to) {
                from = from < 0 ? 0 : from + 1;
                gMovingEnd = from;
            } else {
                to = std::min(last, to + 1);
                gMovingEnd = to;
            }
            text->SetSelection(from, to);
        }
        break;
    case WXK_UP:
    case WXK_DOWN:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_DOWN:
    case WXK_NUMPAD_PAGEUP:
    case WXK_NUMPAD_PAGEDOWN: {
        auto* popup = dynamic_cast<wxVListBoxComboPopup*>(GetPopupControl());
        if (!popup)
            return false;
        const int code = event.GetKeyCode();
        const int step = (code == WXK_UP || code == WXK_NUMPAD_UP) ? -1
            : (code == WXK_DOWN || code == WXK_NUMPAD_DOWN)        ? 1
            : (code == WXK_PAGEUP || code == WXK_NUMPAD_PAGEUP)    ? -10
                                                                   : 10;
        const int count = int(popup->GetCount());
        int n = std::clamp(popup->GetSelection(), 0, count);
        bool passedSeparator = false;
        // Repeats the whole step while it lands on a separator: Page Down from 3 with a separator
        // at 13 tries 23. Leaving the list at either end gives -1.
        do {
            n += step;
            if (n < 0 || n >= count) {
                n = -1;
                break;
            }
            passedSeparator = IsSeparatorEntry(MvwxToMvString(popup->GetString(n)));
        } while (passedSeparator);
        // The flag still tells of the previous landing, because leaving the list breaks out before
        // it is set again. If only separators lay between here and the end, the selection stays
        // and no event is sent.
        if (n == -1 && passedSeparator)
            break;
        if (n >= 0) {
            // With the popup open only its own selection moves, and the choice is made later by
            // Enter or a click. With the popup closed the box changes at once.
            if (IsPopupShown())
                popup->SetSelection(n);
            else
                SetSelection(n);
        }
        // Selecting from code sends no event, so a change made with the popup closed is announced
        // here. It carries -1 and an empty text when the step left the list.
        if (!IsPopupShown()) {
            wxCommandEvent changed(wxEVT_COMBOBOX, GetId());
            changed.SetInt(n);
            changed.SetString(MvwxToWxString(n >= 0 ? GetItemString(n) : MvString()));
            changed.SetEventObject(this);
            GetEventHandler()->ProcessEvent(changed);
        }
        break;
    }
    default:
        handled = false;
    }
    // The key may have collapsed the selection; the next Shift movement then has to start afresh.
    text->GetSelection(&from, &to);
    if (from == to)
        gMovingEnd = 0;
    return handled;
}

// ---- MvwxVListBoxComboPopup ----

MvwxVListBoxComboPopup::MvwxVListBoxComboPopup()
{
    // Handlers added with Bind run before the toolkit's own event table, so an event they do not
    // skip never reaches the standard popup handling.
    Bind(wxEVT_KEY_DOWN, &MvwxVListBoxComboPopup::OnKey, this);
    Bind(wxEVT_CHAR, &MvwxVListBoxComboPopup::OnKey, this);
    Bind(wxEVT_LEFT_UP, &MvwxVListBoxComboPopup::OnLeftUp, this);
    Bind(wxEVT_SIZE, &MvwxVListBoxComboPopup::OnSizeEvent, this);
}

MvwxVListBoxComboPopup::~MvwxVListBoxComboPopup()
{
    Unbind(wxEVT_KEY_DOWN, &MvwxVListBoxComboPopup::OnKey, this);
    Unbind(wxEVT_CHAR, &MvwxVListBoxComboPopup::OnKey, this);
    Unbind(wxEVT_LEFT_UP, &MvwxVListBoxComboPopup::OnLeftUp, this);
    Unbind(wxEVT_SIZE, &MvwxVListBoxComboPopup::OnSizeEvent, this);
}

MvwxComboBox* MvwxVListBoxComboPopup::GetBox() const
{
    // Null when the owner is another kind of combo control; callers must cope with that.
    return dynamic_cast<MvwxComboBox*>(m_combo);
}

void MvwxVListBoxComboPopup::OnSizeEvent(wxSizeEvent& event)
{
    event.Skip();
}

void MvwxVListBoxComboPopup::SelectItem(int index)
{
    // Chooses without closing the popup or sending an event, for selections made from code.
    ChooseItem(index, false);
}

void MvwxVListBoxComboPopup::DeleteItem(int index)
{
    Delete(unsigned(index));
    if (mLastChosen >= 0)
        --mLastChosen;
}

// The common end of choices by Enter, by mouse and from code. The index counts shown rows; close
// is set for user choices, which also hide the popup and send the event.
void MvwxVListBoxComboPopup::ChooseItem(int index, bool close)
{
    MvwxComboBox* box = GetBox();
    const bool inside = index >= 0 && index < int(GetCount());
    const wxString text = inside ? GetString(index) : wxString();
    // An index outside the list yields an empty text and is refused here like a separator. The box
    // then returns to the entry chosen last, looked up by its text regardless of case.
    if (text.empty() || IsSeparatorEntry(MvwxToMvString(text))) {
        if (box) {
            const int found = box->FindString(MvwxToWxString(box->GetItemString(mLastChosen)), false);
            if (found != wxNOT_FOUND)
                box->Select(found);
        }
        return;
    }
    if (close) {
        if (box)
            box->HidePopup(true);
        SendComboBoxEvent(index);
    }
    if (inside) {
        // The qualified call sets just the popup's own selection. Select on the box then updates
        // its text and, in a filtered box, mFullSelection.
        wxVListBoxComboPopup::SetSelection(index);
        if (box)
            box->Select(index);
        mLastChosen = index;
    }
}

void MvwxVListBoxComboPopup::OnKey(wxKeyEvent& event)
{
    if (event.ControlDown() || event.AltDown()) {
        event.Skip();
        return;
    }
    if (event.GetEventType() == wxEVT_KEY_DOWN) {
        const int code = event.GetKeyCode();
        if (code == WXK_RETURN || code == WXK_NUMPAD_ENTER) {
            // Enter is not skipped, so the toolkit does not act on the same key a second time.
            ChooseItem(wxVListBoxComboPopup::GetSelection(), true);
            return;
        }
    } else if (event.GetEventType() != wxEVT_CHAR) {
        event.Skip();
        return;
    }
    // Works on a copy because the event type may change. Space is passed on as a character, so
    // that the filtered box treats it as typed text and not as a navigation key.
    wxKeyEvent forwarded(event);
    if (event.GetEventType() == wxEVT_KEY_DOWN && event.GetKeyCode() == WXK_SPACE)
        forwarded.SetEventType(wxEVT_CHAR);
    if (auto* filtered = dynamic_cast<MvwxFilteredComboBox*>(GetBox())) {
        filtered->OnKey(forwarded);
        // The box marked the copy, so its verdict has to be carried over to the real event.
        event.Skip(forwarded.GetSkipped());
    } else {
        event.Skip();
    }
}

void MvwxVListBoxComboPopup::OnLeftUp(wxMouseEvent&)
{
    // The base list's selection is the highlighted row, whereas the combo popup's own GetSelection
    // is the chosen value. Clicks on separators and greyed rows do nothing and leave the popup
    // open.
    const int highlight = wxVListBox::GetSelection();
    if (highlight < 0)
        return;
    MvwxComboBox* box = GetBox();
    if (IsSeparatorEntry(MvwxToMvString(GetString(highlight))) || (box && box->IsItemGreyed(highlight)))
        return;
    ChooseItem(highlight, true);
}

void MvwxVListBoxFilteredComboPopup::InsertShortened(const wxString& text, int index)
{
    mFullTexts.Append(text);
    Insert(MvwxToWxString(MvAbbreviate(MvwxToMvString(text), 200)), unsigned(index));
}

// ---- MvwxFilteredComboBox ----

MvwxFilteredComboBox::MvwxFilteredComboBox(wxWindow* parent, wxWindowID id, const wxString& value,
    const wxPoint& position, const wxSize& size, int count, const wxString choices[], long style,
    const wxValidator& validator, const wxString& name)
    : MvwxComboBox(parent, id, value, position, size, 0, nullptr, style, validator, name), mTimer(this)
{
    Bind(wxEVT_KEY_DOWN, &MvwxFilteredComboBox::OnKey, this);
    Bind(wxEVT_KEY_UP, &MvwxFilteredComboBox::OnKey, this);
    Bind(wxEVT_CHAR, &MvwxFilteredComboBox::OnKey, this);
    Bind(wxEVT_TEXT, &MvwxFilteredComboBox::OnText, this);
    Bind(wxEVT_SET_FOCUS, &MvwxFilteredComboBox::OnSetFocus, this);
    Bind(wxEVT_KILL_FOCUS, &MvwxFilteredComboBox::OnKillFocus, this);
    Bind(wxEVT_TIMER, &MvwxFilteredComboBox::OnTimer, this);
    // Keeps the toolkit from selecting the whole text by itself, after which the next letter would
    // replace the search typed so far.
    m_iFlags |= wxCC_NO_TEXT_AUTO_SELECT;
    // The box owns the popup from here on. It must be set before items are added, since
    // DoInsertItems uses it.
    SetPopupControl(new MvwxVListBoxFilteredComboPopup);
    if (GetTextCtrl())
        GetTextCtrl()->SetHint(MvwxToWxString(
            MvLanguage::Get()->GetString("ProfileSearchHint", "Please enter search term...", true)));
    // The base constructor got no choices because this class's DoInsertItems is not yet in effect
    // while it runs; added here, the items reach mAllItems too.
    for (int i = 0; i < count; ++i)
        Append(choices[i]);
}

MvwxFilteredComboBox::~MvwxFilteredComboBox()
{
    // Stopped first, so that no tick arrives during the teardown.
    mTimer.Stop();
    Unbind(wxEVT_KEY_DOWN, &MvwxFilteredComboBox::OnKey, this);
    Unbind(wxEVT_KEY_UP, &MvwxFilteredComboBox::OnKey, this);
    Unbind(wxEVT_CHAR, &MvwxFilteredComboBox::OnKey, this);
    Unbind(wxEVT_TEXT, &MvwxFilteredComboBox::OnText, this);
    Unbind(wxEVT_SET_FOCUS, &MvwxFilteredComboBox::OnSetFocus, this);
    Unbind(wxEVT_KILL_FOCUS, &MvwxFilteredComboBox::OnKillFocus, this);
    Unbind(wxEVT_TIMER, &MvwxFilteredComboBox::OnTimer, this);
}

MvwxVListBoxFilteredComboPopup* MvwxFilteredComboBox::GetFilteredPopup() const
{
    return dynamic_cast<MvwxVListBoxFilteredComboPopup*>(const_cast<MvwxFilteredComboBox*>(this)->GetPopupControl());
}

int MvwxFilteredComboBox::GetVisibleCount() const
{
    auto* popup = GetFilteredPopup();
    // Counts the rows in the popup; GetCount gives the size of the full list, whatever the filter
    // hides.
    return popup ? int(popup->GetCount()) : 0;
}

void MvwxFilteredComboBox::ApplyFilter()
{
    mFiltering = !mFilterText.IsEmpty();
    RebuildList();
    // Starting a running timer restarts it, so the popup opens once typing pauses and not at each
    // letter.
    if (mFiltering && GetVisibleCount() > 0)
        mTimer.Start(kFilterDelayMs, wxTIMER_CONTINUOUS);
}

// Ends a search and puts the chosen entry's text back. The filter must be off before the rebuild,
// so that all items return and mFullSelection can be used as a shown index.
void MvwxFilteredComboBox::ResetFilter()
{
    mFiltering = false;
    mFilterText = MvString();
    RebuildList();
    ClearText();
    SetSelection(mFullSelection);
    if (GetTextCtrl())
        GetTextCtrl()->SetInsertionPointEnd();
}

void MvwxFilteredComboBox::ClearFilter()
{
    // Unlike ResetFilter, this leaves the text in the box as it is.
    mFiltering = false;
    mFilterText = MvString();
    RebuildList();
}

void MvwxFilteredComboBox::ClearText()
{
    if (wxTextCtrl* text = GetTextCtrl()) {
        text->SetForegroundColour(mDefaultColour);
        // ChangeValue sends no text event, so emptying the field does not start a new filter run
        // through OnText.
        text->ChangeValue(wxString());
    }
}

bool MvwxFilteredComboBox::MatchesFilter(int index) const
{
    if (index < 0 || index >= mAllItems.GetSize())
        return false;
    const MvString& text = mAllItems[index];
    return ContainsFolded(text.c_str(), text.GetLength(), mFilterText.c_str(), mFilterText.GetLength());
}

void MvwxFilteredComboBox::RebuildList()
{
    // Text events raised during the rebuild must not start another one. The handler is bound again
    // at the end, so any early return added here would leave the box deaf to typing.
    Unbind(wxEVT_TEXT, &MvwxFilteredComboBox::OnText, this);
    if (!IsPopupWindowState(Hidden))
        CancelPopup();
    EnsurePopupControl();
    auto* popup = GetFilteredPopup();
    popup->Clear();
    popup->ClearFullTexts();
    const bool sorted = HasFlag(wxCB_SORT);
    int selected = -1;
    const bool filter = mFiltering && !mFilterText.IsEmpty();
    for (int i = 0; i < mAllItems.GetSize(); ++i) {
        // Separators stay even when nothing beside them matches, and they count as visible rows.
        if (filter && !MatchesFilter(i) && !IsSeparatorEntry(mAllItems[i]))
            continue;
        const wxString text = MvwxToWxString(mAllItems[i]);
        int at = int(popup->GetCount());
        if (sorted) {
            // The list's sorted insertion.
            at = 0;
            // Goes past equal texts, so they keep their full-list order. With Ash and Oak shown,
            // Elm goes in at 1.
            while (at < int(popup->GetCount()) && popup->GetString(at).CmpNoCase(text) <= 0)
                ++at;
        }
        popup->Insert(text, unsigned(at));
        // Filtering and sorting break the link between row and full-list position, so each row
        // carries its origin for IsItemSeparator.
        popup->SetItemClientData(unsigned(at), new FullIndexData(i), wxClientData_Object);
        // A row inserted at or before the selected one pushes it down: selected 1 and a new row at
        // 1 gives 2.
        if (sorted && selected >= at)
            ++selected;
        if (i == mFullSelection)
            selected = at;
    }
    // Marks the row without going through ChooseItem, so the typed text survives. If the filter
    // hides the chosen entry, mFullSelection still remembers it.
    if (selected >= 0)
        popup->wxVListBoxComboPopup::SetSelection(selected);
    Bind(wxEVT_TEXT, &MvwxFilteredComboBox::OnText, this);
}

void MvwxFilteredComboBox::OnText(wxCommandEvent& event)
{
    // The event is not skipped, so it does not travel on to the parent window.
    mFilterText = MvwxToMvString(event.GetString());
    ApplyFilter();
}

void MvwxFilteredComboBox::OnTimer(wxTimerEvent& event)
{
    if (IsPopupWindowState(Hidden)) {
        EnsurePopupControl();
        // Checked again because a later letter may have left no rows since the timer was started.
        // The timer repeats, so it is stopped here once the popup was found hidden.
        if (GetVisibleCount() > 0)
            Popup();
        mTimer.Stop();
    }
    event.Skip();
}

void MvwxFilteredComboBox::OnKillFocus(wxFocusEvent& event)
{
    if (!IsPopupWindowState(Animating)) {
        // Focus moving to the box's own text field, popup window or list does not end the search.
        // Any other target does, including none, as when another application takes over.
        wxWindow* next = event.GetWindow();
        if (!next || (next != this && next != GetTextCtrl() && next != GetPopupWindow()
                         && next != GetPopupControl()->GetControl()))
            ResetFilter();
    }
    event.Skip();
}

void MvwxFilteredComboBox::OnSetFocus(wxFocusEvent& event)
{
    event.Skip();
}

void MvwxFilteredComboBox::OnPasteFilter(wxEvent& event)
{
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            mFilterText = MvwxToMvString(data.GetText());
        // The clipboard has to be closed even when it holds no text; the previous filter text is
        // then applied again.
        wxTheClipboard->Close();
    }
    ApplyFilter();
    event.Skip();
}

void MvwxFilteredComboBox::OnKey(wxKeyEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN) {
        // An unused key must be skipped, or the toolkit would not produce the character event
        // handled below.
        event.Skip(!HandleNavigationKey(event));
        return;
    }
    if (type == wxEVT_CHAR) {
        const int code = event.GetKeyCode();
        // Control characters arrive by alphabet position, so 3 is Ctrl+C and 24 is Ctrl+X. They
        // pass before ClearText, which would empty the text to be copied or cut.
        if (event.GetModifiers() == wxMOD_CONTROL && (code == 24 || code == 3)) {
            event.Skip();
            return;
        }
        if (code == WXK_ESCAPE) {
            ResetFilter();
            event.Skip(false);
            return;
        }
        // Deleting edits the text in place instead of clearing it; the resulting text event
        // updates the filter.
        if (code == WXK_BACK || code == WXK_DELETE) {
            event.Skip();
            return;
        }
        // The first letter of a new search replaces the text of the chosen entry instead of being
        // added to it.
        if (!mFiltering)
            ClearText();
        // The letter has not reached the text field yet, so this reflects the filter so far;
        // OnText sets it anew when the text changes.
        mFiltering = !mFilterText.IsEmpty();
        event.Skip();
        return;
    }
    event.Skip();
}

int MvwxFilteredComboBox::FullListIndex(int shown) const
{
    if (!mFiltering)
        return shown;
    auto* popup = GetFilteredPopup();
    if (!popup || shown < 0 || shown >= int(popup->GetCount()))
        return -1;
    const MvString text = MvwxToMvString(popup->GetString(shown));
    // Matches by text, so the first of several equal entries is returned. If the full list is A,
    // B, C and only C is shown, row 0 gives 2.
    for (int i = 0; i < mAllItems.GetSize(); ++i)
        if (mAllItems[i] == text)
            return i;
    return -1;
}

int MvwxFilteredComboBox::GetFullListSelection() const
{
    return FullListIndex(GetSelection());
}

int MvwxFilteredComboBox::ShownIndexOf(int fullIndex) const
{
    if (!mFiltering)
        return fullIndex;
    auto* popup = GetFilteredPopup();
    if (!popup || fullIndex < 0 || fullIndex >= mAllItems.GetSize())
        return -1;
    // Gives -1 when the filter hides the entry; case must match.
    return popup->FindString(MvwxToWxString(mAllItems[fullIndex]), true);
}

void MvwxFilteredComboBox::Select(int index)
{
    // Takes a shown index but records the full-list one, so the choice outlives the next rebuild.
    // An index of -1 passes both tests and clears the selection.
    if (index < int(GetCount()))
        mFullSelection = FullListIndex(index);
    // Qualified to reach the toolkit directly; SetSelection would lead back here through
    // SelectItem and ChooseItem.
    if (index < GetVisibleCount())
        wxOwnerDrawnComboBox::Select(index);
}

void MvwxFilteredComboBox::SetSelection(int index)
{
    EnsurePopupControl();
    GetFilteredPopup()->SelectItem(index);
}

MvString MvwxFilteredComboBox::GetItemString(int index) const
{
    // Takes a full-list index, whichever rows are shown.
    if (index < 0 || index >= mAllItems.GetSize())
        return MvString();
    return mAllItems[index];
}

void MvwxFilteredComboBox::DeleteItem(int index)
{
    EnsurePopupControl();
    GetFilteredPopup()->DeleteItem(index);
    if (index >= 0 && index < mItemFlags.GetSize())
        mItemFlags.RemoveAt(index);
    if (index >= 0 && index < mItemColours.GetSize())
        mItemColours.RemoveAt(index);
    DoDeleteOneItem(unsigned(index));
    // Must come last: it rebuilds the popup from mAllItems, which has to be shortened by then.
    ResetFilter();
}

bool MvwxFilteredComboBox::IsItemSeparator(int index) const
{
    auto* popup = GetFilteredPopup();
    // Flags are kept by full-list position, so the shown row is translated through its attached
    // index. A row without one is looked up under its own number.
    if (popup && index >= 0 && index < int(popup->GetCount()))
        if (auto* data = static_cast<FullIndexData*>(static_cast<wxClientData*>(popup->GetItemClientData(unsigned(index)))))
            index = data->GetValue();
    return MvwxComboBox::IsItemSeparator(index);
}

unsigned int MvwxFilteredComboBox::GetCount() const
{
    return unsigned(mAllItems.GetSize());
}

void MvwxFilteredComboBox::SetString(unsigned int index, const wxString& text)
{
    if (index >= GetCount()) {
        wxFAIL_COND_MSG("IsValid(n)", "MvwxFilteredComboBox::SetString");
        return;
    }
    mAllItems[int(index)] = MvwxToMvString(text);
    while (mItemFlags.GetSize() <= int(index))
        mItemFlags.Append(0);
    // Only the separator bit follows the new text; other flags, such as greyed, are kept.
    mItemFlags[int(index)] = (mItemFlags[int(index)] & ~kSeparatorItem)
        | (IsSeparatorEntry(MvwxToMvString(text)) ? kSeparatorItem : 0);
    if (index < unsigned(GetVisibleCount()))
        GetFilteredPopup()->SetString(index, text);
}

int MvwxFilteredComboBox::DoInsertItems(
    const wxArrayStringsAdapter& items, unsigned int position, void** clientData, wxClientDataType type)
{
    const int count = int(items.GetCount());
    for (int k = 0; k < count; ++k) {
        const MvString text = MvwxToMvString(items[k]);
        // Items keep their order: two inserted at 2 land at 2 and 3. A position past the end
        // appends.
        const int at = std::min(int(position) + k, mAllItems.GetSize());
        mAllItems.InsertAt(at, text);
        // The flag and colour lists may be shorter than the item list, so each position is limited
        // separately.
        const int flagAt = std::min(at, mItemFlags.GetSize());
        mItemFlags.InsertAt(flagAt, IsSeparatorEntry(text) ? kSeparatorItem : 0);
        const int colourAt = std::min(at, mItemColours.GetSize());
        mItemColours.InsertAt(colourAt, mDefaultColour);
    }
    EnsurePopupControl();
    // A filter can leave fewer rows than the full list has, so the row position is limited to what
    // is shown.
    const unsigned shownAt = std::min(position, unsigned(GetVisibleCount()));
    const int result = wxOwnerDrawnComboBox::DoInsertItems(items, shownAt, clientData, type);
    // True when items follow the inserted ones: 2 items put at 1 into a list of 5 give 7 > 3, and
    // the popup is rebuilt. Appending them at 5 gives 7 > 7, so no rebuild is needed.
    if (mAllItems.GetSize() > int(position) + count)
        ResetFilter();
    return result;
}

void MvwxFilteredComboBox::DoClear()
{
    // Emptied first, because clearing the text field can raise a text event, and the rebuild it
    // causes would bring the old items back.
    mAllItems.SetSize(0);
    MvwxComboBox::DoClear();
}

void MvwxFilteredComboBox::DoDeleteOneItem(unsigned int index)
{
    // Touches the full list only; DeleteItem takes care of the popup row and the rebuild.
    if (index < GetCount())
        mAllItems.RemoveAt(int(index));
}

void MvwxFilteredComboBox::Popup()
{
    wxOwnerDrawnComboBox::Popup();
}

void MvwxFilteredComboBox::OnButtonClick()
{
    EnsurePopupControl();
    wxOwnerDrawnComboBox::OnButtonClick();
}

void MvwxFilteredComboBox::HidePopup(bool generateEvent)
{
    if (IsPopupWindowState(Hidden))
        return;
    if (!IsPopupWindowState(Animating)) {
        const wxString value = GetPopupControl()->GetStringValue();
        // Takes over the popup's value without a text event, so closing the list does not start a
        // filter run.
        ChangeValue(value);
        const int found = GetFilteredPopup()->FindString(value, false);
        if (found != wxNOT_FOUND) {
            SetSelection(found);
            // The search ignores case, so the text is written again in the list's own spelling.
            ChangeValue(GetFilteredPopup()->GetString(found));
        }
    }
    GetPopupWindow()->Hide();
    // Lets the toolkit update its popup state and, if asked, send its closing event.
    OnPopupDismiss(generateEvent);
}

// Closes the popup without taking over its value, which HidePopup would write over the typed text.
// The state is set by hand because OnPopupDismiss is not called, and the focus returns to the text
// field so that typing can go on.
void MvwxFilteredComboBox::CancelPopup()
{
    wxWindow* window = GetPopupWindow();
    if (window && window->IsShown()) {
        window->Hide();
        m_popupWinState = Hidden;
        if (GetTextCtrl())
            GetTextCtrl()->SetFocus();
    }
}
