#pragma once

// The scrolled list of the primaries editor: 16 primary rows, ids 15001 to 15016, seven of
// them visible at a time. The rows' button and check-box commands are posted on to the
// list's parent; their text events rise to it by themselves.
#include <wx/scrolwin.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

class MvwxEditPrimaryPanel;
class wxBoxSizer;

class MvwxEditPrimariesPanel : public wxScrolledWindow {
public:
    static constexpr int kRowCount = 16;
    static constexpr int kVisibleRows = 7;

    MvwxEditPrimariesPanel(wxWindow* parent, wxWindowID id, int rowForm);

    // Index queries out of range answer false or empty; a negative index raises MvError
    // 7 in the getters.
    virtual bool EnableRow(int index, bool enable);
    virtual bool IsRowEnabled(int index) const;
    // Counts every call, also for an index out of range or a row already in that state.
    virtual void ShowItem(int index, bool show);
    virtual bool IsRowShown(int index) const;
    virtual int GetRowCount() const { return mRows.GetSize(); }
    virtual int GetShownCount() const { return mShown; }
    // The minimum size of the row's sizer; (-1, -1) out of range.
    virtual wxSize GetItemSize(int index) const;

    bool IsItemChecked(int index) const;
    MvString GetItemName(int index) const;
    MvString GetItemColourText(int index) const;
    void SetItemColourText(int index, const MvString& text);
    // The virtual size and the minimum height follow the rows.
    void Refit();
    // Null out of range.
    MvwxEditPrimaryPanel* GetRow(int index) const;
    // The index of the row with that window id; -1 when none has it.
    int IndexOfId(int id) const;

private:
    void ForwardToParent(wxCommandEvent& event);
    // Raises MvErr::IndexError for a negative index.
    void CheckIndex(int index) const;

    MvArray<MvwxEditPrimaryPanel*> mRows;
    int mShown = kRowCount;
    wxBoxSizer* mRowsSizer = nullptr;

    wxDECLARE_EVENT_TABLE();
};
