#pragma once

// Finds a primary colour by name among the entries of one data set: a list with a colour
// swatch per entry, filtered by the search field. Activating an entry ends the dialog
// with 5100 and that entry's index (within the data set, not the list); closing it leaves
// the selection at -1.
#include <memory>

#include <wx/dialog.h>

#include "MvData/MvDataBase.h"

class wxActivateEvent;
class wxImageList;
class wxKeyEvent;
class wxListEvent;
class wxListView;
class wxSearchCtrl;

class MvwxEditPrimarySearchDlg : public wxDialog {
public:
    static constexpr long kStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;
    // The list shows this many rows before it scrolls, and is at least this wide.
    static constexpr int kVisibleRows = 16;
    static constexpr int kMinListWidth = 280;

    MvwxEditPrimarySearchDlg(wxWindow* parent, const wxString& title);
    ~MvwxEditPrimarySearchDlg() override;

    // The entries become a copy of record (numbered entries "0", "1", ... with "Name" and
    // "CIEVal"); one list item and one swatch per entry. A "CIEVal" that does not read
    // gives a black swatch.
    void Fill(const MvDataBase& record);
    // The entries whose "%d/Name" holds the search text, ASCII letters regardless of case;
    // all for an empty text.
    void FilterList();

    int GetSelection() const { return mSelection; }
    int GetSwatchSize() const { return mSwatchSize; }
    const MvDataBase& GetEntries() const { return mEntries; }
    wxListView* GetList() const { return mList; }
    wxSearchCtrl* GetSearchField() const { return mSearch; }
    wxImageList* GetSwatches() const { return mSwatches.get(); }

    void OnItemActivated(wxListEvent& event);
    void OnSearch(wxCommandEvent& event);
    void OnActivate(wxActivateEvent& event);
    // Escape closes it: it has no buttons.
    void OnCharHook(wxKeyEvent& event);

private:
    // The list sized to its names and rows, the dialog fitted to it and centred.
    void FitToEntries();
    // Inserts entry i at the list's end with name, image i and data i.
    void InsertEntry(int index, const MvString& name);

    int mSelection = -1;
    int mSwatchSize = 16;
    MvDataBase mEntries;
    wxListView* mList = nullptr;
    wxSearchCtrl* mSearch = nullptr;
    // Owned here: the list shows it without taking it over.
    std::unique_ptr<wxImageList> mSwatches;

    wxDECLARE_EVENT_TABLE();
};
