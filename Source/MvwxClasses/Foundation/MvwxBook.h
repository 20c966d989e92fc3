#pragma once

// A page container without tabs: one page is visible and fills the control; the program
// switches pages in code.
#include <wx/bookctrl.h>

class MvwxBook : public wxBookCtrlBase {
public:
    MvwxBook();
    MvwxBook(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
        const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = "MvwxBook");
    // The generated layouts' form: at the default position. Without an alignment bit in
    // style the pages are aligned at the top; one size event is handled at once.
    MvwxBook(wxWindow* parent, wxWindowID id, const wxSize& size, long style = 0, const wxString& name = "MvwxBook");

    int GetSelection() const override { return mSelection; }
    bool SetPageText(size_t n, const wxString& text) override;
    wxString GetPageText(size_t n) const override;
    int GetPageImage(size_t n) const override;
    bool SetPageImage(size_t n, int image) override;
    wxSize CalcSizeFromPage(const wxSize& pageSize) const override;
    bool DeleteAllPages() override;
    bool InsertPage(size_t n, wxWindow* page, const wxString& text, bool select = false,
        int image = NO_IMAGE) override;
    // The previous selection; sends the changing (may be vetoed) and changed events.
    int SetSelection(size_t n) override;
    // The previous selection; no events.
    int ChangeSelection(size_t n) override;
    void SetSendPageEvents(bool send) { mPageEvents = send; }

    wxRect GetPageRect() const override;

protected:
    wxWindow* DoRemovePage(size_t n) override;
    void OnSize(wxSizeEvent& event);

private:
    void ShowPage(size_t n);

    int mSelection = -1;
    wxArrayString mTitles;
    bool mPageEvents = true;

    wxDECLARE_DYNAMIC_CLASS(MvwxBook);
    wxDECLARE_EVENT_TABLE();
};
