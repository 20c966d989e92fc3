#pragma once

// Owner-drawn combo boxes: item flags (separator entry, greyed) and colours, navigation
// keys handled by the box, and the type-to-filter box with its popups.
#include <cstdint>

#include <wx/odcombo.h>
#include <wx/timer.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

class MvwxComboBox : public wxOwnerDrawnComboBox {
public:
    enum ItemFlags : int32_t { kSeparatorItem = 1, kGreyedItem = 2 };

    MvwxComboBox(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
        const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize, int count = 0,
        const wxString choices[] = nullptr, long style = 0, const wxValidator& validator = wxDefaultValidator,
        const wxString& name = "comboBox");

    virtual wxFont GetBoldFont(const wxFont& font) const;
    // The popup's text of the item; empty without popup.
    virtual MvString GetItemString(int index) const;
    virtual void DeleteItem(int index);
    // False beyond the flag list; MvError 7 for a negative index.
    virtual bool IsItemSeparator(int index) const;
    virtual bool IsItemGreyed(int index) const;
    virtual void ResetFilter() { }

    void SetItemFlags(int index, int32_t flags);
    void SetItemColour(int index, const wxColour& colour);
    const MvArray<int32_t>& GetItemFlags() const { return mItemFlags; }
    const wxColour& GetDefaultColour() const { return mDefaultColour; }

    // Ends, Left, Right (with Shift selecting), Up, Down, Page Up and Page Down over
    // separator entries; whether the key was handled.
    bool HandleNavigationKey(wxKeyEvent& event);

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;
    wxCoord OnMeasureItemWidth(size_t item) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    void DoClear() override;

    MvArray<int32_t> mItemFlags;
    MvArray<wxColour> mItemColours;
    wxColour mDefaultColour;

private:
    wxDECLARE_ABSTRACT_CLASS(MvwxComboBox);
};

class MvwxChoiceCtrl : public MvwxComboBox {
public:
    using MvwxComboBox::MvwxComboBox;

private:
    wxDECLARE_ABSTRACT_CLASS(MvwxChoiceCtrl);
};

// The list popup: separator entries cannot be chosen; the last chosen item is kept.
class MvwxVListBoxComboPopup : public wxVListBoxComboPopup {
public:
    MvwxVListBoxComboPopup();
    ~MvwxVListBoxComboPopup() override;

    // Choosing without closing.
    virtual void SelectItem(int index);
    virtual void DeleteItem(int index);
    virtual void OnKey(wxKeyEvent& event);
    virtual void OnLeftUp(wxMouseEvent& event);
    void ChooseItem(int index, bool close);
    int GetLastChosen() const { return mLastChosen; }

protected:
    MvwxComboBox* GetBox() const;

    int32_t mLastChosen = -1;

private:
    void OnSizeEvent(wxSizeEvent& event);

    wxDECLARE_ABSTRACT_CLASS(MvwxVListBoxComboPopup);
};

class MvwxVListBoxFilteredComboPopup : public MvwxVListBoxComboPopup {
public:
    // Keeps the full text and shows it cut to 200 characters.
    virtual void InsertShortened(const wxString& text, int index);
    const MvArray<wxString>& GetFullTexts() const { return mFullTexts; }
    void ClearFullTexts() { mFullTexts.SetSize(0); }

private:
    MvArray<wxString> mFullTexts;

    wxDECLARE_ABSTRACT_CLASS(MvwxVListBoxFilteredComboPopup);
};

// Keeps the full item list and shows in the popup only the items that contain the typed
// filter text (separator entries always stay); the popup opens 750 ms after the last
// change of the filter.
class MvwxFilteredComboBox : public MvwxComboBox {
public:
    static constexpr int kFilterDelayMs = 750;

    MvwxFilteredComboBox(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
        const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize, int count = 0,
        const wxString choices[] = nullptr, long style = wxCB_DROPDOWN,
        const wxValidator& validator = wxDefaultValidator, const wxString& name = "comboBox");
    ~MvwxFilteredComboBox() override;

    void ApplyFilter();
    void ResetFilter() override;
    void ClearFilter();
    void ClearText();
    MvString GetFilterText() const { return mFilterText; }
    bool IsFiltering() const { return mFiltering; }
    void RebuildList();

    virtual int GetVisibleCount() const;
    virtual void OnKey(wxKeyEvent& event);
    virtual void OnText(wxCommandEvent& event);
    virtual void CancelPopup();
    virtual bool MatchesFilter(int index) const;
    virtual void OnSetFocus(wxFocusEvent& event);
    virtual void OnKillFocus(wxFocusEvent& event);
    virtual void OnTimer(wxTimerEvent& event);
    virtual void OnIgnoredEvent(wxEvent& event) { event.Skip(); }
    virtual void OnPasteFilter(wxEvent& event);

    int FullListIndex(int shown) const;
    int GetFullListSelection() const;
    int ShownIndexOf(int fullIndex) const;
    wxTimer& GetFilterTimer() { return mTimer; }

    void Popup() override;
    void HidePopup(bool generateEvent = false) override;
    void OnButtonClick() override;
    void Select(int index) override;
    MvString GetItemString(int index) const override;
    void DeleteItem(int index) override;
    bool IsItemSeparator(int index) const override;

    unsigned int GetCount() const override;
    void SetString(unsigned int index, const wxString& text) override;
    void SetSelection(int index) override;

protected:
    int DoInsertItems(const wxArrayStringsAdapter& items, unsigned int position, void** clientData,
        wxClientDataType type) override;
    void DoClear() override;
    void DoDeleteOneItem(unsigned int index) override;

private:
    MvwxVListBoxFilteredComboPopup* GetFilteredPopup() const;

    MvString mFilterText;
    bool mFiltering = false;
    MvArray<MvString> mAllItems;
    int32_t mFullSelection = -1;
    wxTimer mTimer;

    wxDECLARE_ABSTRACT_CLASS(MvwxFilteredComboBox);
};
