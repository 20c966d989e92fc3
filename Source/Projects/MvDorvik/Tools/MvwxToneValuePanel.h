#pragma once

// The curve rows of the tone value dialog's manual mode: one row per colour channel with
// a choice of curves, a pencil that opens the custom curve dialog and a trash button for
// a custom curve. A row's list, from the library, holds the standard curves, a
// separator, the "Customize" entry, a second separator and the custom curves; curve
// numbers count the items without the two separators and the Customize entry.
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

class MvDataBase;
class wxChoice;
class wxSizer;

class MvwxToneValuePanel : public wxPanel {
public:
    // Window id 15001 + index.
    MvwxToneValuePanel(wxWindow* parent, int index);

    // The row command filter: a separator chosen is put back; then the event goes to the
    // parent as a command of the row's id whose integer is the control's id.
    void OnCommand(wxCommandEvent& event);
    // Pencil for an editable choice, trash for a custom curve.
    void UpdateButtons();

    // The item of curve number n, and the number of an item (-1 for Customize).
    int ItemOfCurve(int n) const;
    int CurveOfItem(int item) const;

    wxChoice* Curve = nullptr; // 10480
    wxWindow* Trash = nullptr; // 10481
    int Customize = -1; // K, the index of "Customize"
    int LastValid = 0; // the last selection that was no separator
    MvArray<int> Separators; // the indexes of "Separator0" and "Separator1"
    bool Customised = false;
    int Index = 0;

private:
    wxDECLARE_EVENT_TABLE();
};

// Row index of a window id, -1 for ids outside the rows.
int MvToneValueRowIndex(int id);

class MvwxCustomToneValuePanel : public wxScrolledWindow {
public:
    static constexpr int kRowCount = 16;
    static constexpr int kVisibleRows = 7;

    MvwxCustomToneValuePanel(wxWindow* parent, int id);

    // ---- Virtual operations, in slot order; an index outside the rows does nothing ----
    virtual void FillRow(int i, const MvDataBase& record);
    virtual void EnableRow(int i, bool enable);
    virtual bool IsRowEnabled(int i) const;
    virtual void ShowRow(int i, bool show);
    virtual bool IsRowShown(int i) const;
    virtual void SetRowText(int i, const MvString& text);
    // One shown row per channel (at most 16), each showing the channel's "%d/Name".
    virtual void SetChannels(const MvDataBase& record);
    virtual void SetRowCustomised(int i, bool flag);
    virtual bool IsRowCustomised(int i) const;
    virtual bool IsCustomizeSelected(int i) const;
    virtual bool IsRowEditable(int i) const;
    virtual int GetRowCount() const { return kRowCount; }
    virtual void SelectCurveByName(int i, const MvString& name);
    virtual void SelectCurve(int i, int n);
    virtual int GetCurveNumber(int i) const;
    // After a cancelled custom dialog: the own curve for an uncustomised Customize,
    // else the last valid selection (the own curve when the list is now shorter).
    virtual void RestoreRowSelection(int i);
    virtual int GetRowLastIndex(int i) const;
    virtual int GetChannelCount() const { return mChannelCount; }
    virtual MvString GetRowCurveText(int i) const;
    // "0|" and the index of each further row up to the first hidden one.
    virtual MvString GetVisibleRowsText() const;
    virtual wxSize GetRowSize(int i) const;

    // Posts the event unchanged to the parent, after the current event.
    void ForwardToParent(wxCommandEvent& event);

    MvwxToneValuePanel* GetRow(int i) const { return i >= 0 && i < kRowCount ? mRows[i] : nullptr; }

private:
    void Select(int i, int item);

    MvArray<MvwxToneValuePanel*> mRows;
    int mChannelCount = 0;
    int mChannelsSeen = 0; // the record's count the rows were last shown for
    wxSizer* mSizer = nullptr;

    wxDECLARE_EVENT_TABLE();
};
