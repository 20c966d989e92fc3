/*
 * Keeps a set of page windows and shows the selected one in the rectangle from GetPageRect. The
 * base class holds the windows in m_pages, mTitles holds their labels at the same indexes, and
 * mSelection is the shown page or -1; inserting and removing pages must keep all three in step.
 * SetSelection can ask event handlers before it changes the page, ChangeSelection asks nobody.
 */
#include "MvwxClasses/Foundation/MvwxBook.h"

#include <wx/notebook.h>

wxIMPLEMENT_DYNAMIC_CLASS(MvwxBook, wxBookCtrlBase);

wxBEGIN_EVENT_TABLE(MvwxBook, wxBookCtrlBase)
    EVT_SIZE(MvwxBook::OnSize)
wxEND_EVENT_TABLE()

MvwxBook::MvwxBook() = default;

MvwxBook::MvwxBook(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
    const wxString& name)
{
    if (!(style & wxBK_ALIGN_MASK))
        style |= wxBK_TOP;
    if (wxControl::Create(parent, id, position, size, style, wxDefaultValidator, name)) {
        wxSizeEvent event(wxDefaultSize, GetId());
        event.SetEventObject(this);
        GetEventHandler()->ProcessEvent(event);
    }
}

MvwxBook::MvwxBook(wxWindow* parent, wxWindowID id, const wxSize& size, long style, const wxString& name)
    : MvwxBook(parent, id, wxDefaultPosition, size, style, name)
{
}

bool MvwxBook::SetPageText(size_t n, const wxString& text)
{
    mTitles[n] = text;
    return true;
}

wxString MvwxBook::GetPageText(size_t n) const
{
    return mTitles[n];
}

int MvwxBook::GetPageImage(size_t) const
{
    wxFAIL_MSG("MvwxBook::GetPageImage() not implemented");
    return -1;
}

bool MvwxBook::SetPageImage(size_t, int)
{
    return true;
}

wxSize MvwxBook::CalcSizeFromPage(const wxSize& pageSize) const
{
    return pageSize;
}

wxRect MvwxBook::GetPageRect() const
{
    const wxSize client = GetClientSize();
    return wxRect(0, 5, client.x, client.y);
}

bool MvwxBook::DeleteAllPages()
{
    mTitles.Clear();
    mSelection = -1;
    return wxBookCtrlBase::DeleteAllPages();
}

bool MvwxBook::InsertPage(size_t n, wxWindow* page, const wxString& text, bool select, int image)
{
    if (!wxBookCtrlBase::InsertPage(n, page, text, select, image))
        return false;
    // Reached only once the base class has accepted the page, so a refused insertion leaves titles
    // and selection alone.
    mTitles.Insert(text, n);
    // Keeps the same window selected: with page 1 selected, inserting at 0 makes it 2.
    if (mSelection >= int(n))
        ++mSelection;
    if (!select) {
        page->Hide();
        // Without a selection, page 0 is chosen even though select is false.
        if (mSelection == -1)
            SetSelection(0);
    } else {
        if (int(n) != mSelection)
            page->Hide();
        SetSelection(n);
    }
    InvalidateBestSize();
    return true;
}

void MvwxBook::ShowPage(size_t n)
{
    wxWindow* page = GetPage(n);
    page->SetSize(GetPageRect());
    page->Show();
}

int MvwxBook::SetSelection(size_t n)
{
    if (n >= GetPageCount()) {
        wxFAIL_MSG("invalid page index in MvwxBook::SetSelection()");
        return -1;
    }
    const int old = mSelection;
    if (int(n) == old)
        return old;
    if (old != -1)
        GetPage(old)->Hide();
    if (!mPageEvents) {
        mSelection = int(n);
        ShowPage(n);
        return old;
    }
    // Handlers of this event still find the old index in mSelection, with the old page already
    // hidden. If nobody handles it, the change goes ahead.
    wxBookCtrlEvent changing(wxEVT_NOTEBOOK_PAGE_CHANGING, GetId(), int(n), old);
    changing.SetEventObject(this);
    const bool processed = GetEventHandler()->ProcessEvent(changing);
    if (!processed || changing.IsAllowed()) {
        ShowPage(n);
        mSelection = int(n);
        // The changed event names the page left as its old selection.
        wxBookCtrlEvent changed(wxEVT_NOTEBOOK_PAGE_CHANGED, GetId(), int(n), old);
        changed.SetEventObject(this);
        GetEventHandler()->ProcessEvent(changed);
    } else {
        // After a veto mSelection still holds the old index, so only the visibility is put back.
        if (old != -1)
            GetPage(old)->Show();
        GetPage(n)->Hide();
    }
    return old;
}

int MvwxBook::ChangeSelection(size_t n)
{
    if (n >= GetPageCount()) {
        wxFAIL_MSG("invalid page index in MvwxBook::ChangeSelection()");
        return -1;
    }
    const int old = mSelection;
    if (int(n) != old) {
        if (old != -1)
            GetPage(old)->Hide();
        ShowPage(n);
        mSelection = int(n);
    }
    return old;
}

wxWindow* MvwxBook::DoRemovePage(size_t n)
{
    const int count = int(GetPageCount());
    if (n >= size_t(count)) {
        wxFAIL_MSG("invalid page index in MvwxBook::DoRemovePage()");
        return nullptr;
    }
    wxWindow* page = m_pages[n];
    m_pages.erase(m_pages.begin() + n);
    InvalidateBestSize();
    mTitles.RemoveAt(n);
    if (mSelection < int(n))
        return page;
    const int follow = count == 1 ? -1 : (count == 2 || mSelection == 0 ? 0 : mSelection - 1);
    // The removed window has already left m_pages, so -1 keeps SetSelection from hiding the page
    // that moved into its index or taking that page as already selected. With three pages,
    // removing selected page 2 gives follow 1, which is then shown; removing page 0 instead makes
    // both values 1, and the visible page stays.
    mSelection = mSelection == int(n) ? -1 : mSelection - 1;
    if (follow != -1 && follow != mSelection)
        SetSelection(follow);
    return page;
}

void MvwxBook::OnSize(wxSizeEvent& event)
{
    event.Skip();
    wxBookCtrlBase::OnSize(event);
    if (mSelection < 0)
        return;
    wxWindow* page = size_t(mSelection) < GetPageCount() ? GetPage(mSelection) : nullptr;
    if (!page) {
        wxFAIL_MSG("NULL page in MvwxBook?");
        return;
    }
    // Only the selected page follows the resize; ShowPage sizes the others when they are shown.
    page->SetSize(GetPageRect(), wxSIZE_AUTO);
}
