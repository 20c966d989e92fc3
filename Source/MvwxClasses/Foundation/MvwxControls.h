#pragma once

// Owner-drawn controls of the widget framework and their helpers: custom-drawn buttons
// with a picture per state, colour swatch buttons and the recolourable picture behind them,
// the owner-drawn and type-to-filter combo boxes, a list control, a scaled picture window
// and a check-box grid.
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/grid.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/odcombo.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "MvCore/MvString.h"
#include "MvData/MvArray.h"

class wxDC;
class wxMouseEvent;
class wxPaintEvent;

// A separator entry of the filtered lists: "----..." , "--[...]--..." or "- word -...",
// unless the text names a known file type.
bool IsSeparatorEntry(const MvString& text);

// c + ((255 - c) * c) / 510 on every channel.
wxImage MvwxLightenImage(const wxImage& image);
// (c / 8) * 6 on every channel.
wxImage MvwxDarkenImage(const wxImage& image);

// A push or toggle button drawn by the program: the state machine, the mouse handling and
// a plain text drawing. Clicks arrive as queued command events with the window id.
class MvwxCustomButton : public wxControl {
public:
    enum State : int32_t { kNormal = 0, kPressed = 1, kDisabled = 2, kHover = 3 };
    enum Flags : int32_t {
        kCentreX = 0x1,
        kCentreY = 0x2,
        kLabelTop = 0x4,
        kLabelBottom = 0x8,
        kLabelLeft = 0x10,
        kLabelRight = 0x20,
        kHighlight = 0x40,
        kPassEnter = 0x400,
        kPassLeave = 0x800,
        kPassMouse = 0x1000,
    };

    MvwxCustomButton();
    MvwxCustomButton(wxWindow* parent, wxWindowID id, const wxSize& size, const wxString& label);

    void SetLabel(const wxString& text) override;
    bool Enable(bool enable = true) override;

    int32_t GetValue() const { return mValue; }
    void SetValue(int32_t value);
    int32_t GetState() const { return mState; }
    int32_t GetFlags() const { return mFlags; }
    void SetFlags(int32_t flags) { mFlags = flags; }
    bool GetCanToggleOff() const { return mCanToggleOff; }
    void SetCanToggleOff(bool can) { mCanToggleOff = can; }
    void SetLabelPosition(int32_t x, int32_t y) { mLabelX = x; mLabelY = y; }
    void SetFontSize(int32_t size) { mFontSize = size; }
    void SetMargins(int32_t x, int32_t y) { mMarginX = x; mMarginY = y; }
    wxSize GetMargins() const { return wxSize(mMarginX, mMarginY); }

    virtual void Draw(wxDC& dc);
    virtual void DrawLabel(wxDC& dc);
    // What a click does, for a caption that stands beside the button: nothing while
    // disabled.
    virtual void Press();

    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnMouse(wxMouseEvent& event);

protected:
    wxSize DoGetBestSize() const override;
    // Shows the current state at once.
    void RedrawNow();
    // The bold label font of the drawing context.
    void SetLabelFont(wxDC& dc) const;
    // A copy in the parent's client coordinates, queued to the parent.
    void PassOn(const wxMouseEvent& event);
    void QueueCommand(wxEventType type);

    int32_t mState = kNormal;
    int32_t mValue = 0;
    int32_t mFlags = 0;
    bool mCanToggleOff = true;
    int32_t mLabelX = 0;
    int32_t mLabelY = 0;
    int32_t mFontSize = -1;
    int32_t mMarginX = 0;
    int32_t mMarginY = 0;

private:
    wxDECLARE_DYNAMIC_CLASS(MvwxCustomButton);
    wxDECLARE_EVENT_TABLE();
};

// Adds the normal and the disabled picture, fitted to the button.
class MvwxBitmapButtonBase : public MvwxCustomButton {
public:
    MvwxBitmapButtonBase(wxWindow* parent, wxWindowID id, const wxSize& size, const wxBitmap& normal,
        const wxBitmap& disabled, const wxString& label);

    void SetBitmap(const wxBitmap& picture);
    // Without a valid picture: the grey form of the normal one.
    void SetBitmapDisabled(const wxBitmap& picture);
    void SetLabel(const wxString& text) override;
    void SetScalingQuality(int32_t quality) { mQuality = quality; }

    const wxBitmap& GetBitmapNormal() const { return mNormal; }
    const wxBitmap& GetBitmapDisabled() const { return mDisabledBitmap; }

    // Scaled to the minimum size less the margins, with an alpha channel.
    wxImage FitImage(const wxBitmap& picture) const;

protected:
    wxSize DoGetBestSize() const override;

    wxBitmap mNormal;
    wxBitmap mDisabledBitmap;
    int32_t mQuality = 0;
};

// Adds the pressed and the hover picture, the background fill and the highlight frame.
class MvwxBitmapButton : public MvwxBitmapButtonBase {
public:
    MvwxBitmapButton(wxWindow* parent, wxWindowID id, const wxSize& size, const wxBitmap& normal,
        const wxBitmap& disabled, const wxBitmap& pressed, const wxBitmap& hover);

    // Without a valid picture: the darkened normal one.
    void SetBitmapPressed(const wxBitmap& picture);
    // Without a valid picture: the lightened normal one.
    void SetBitmapHover(const wxBitmap& picture);
    const wxBitmap& GetBitmapPressed() const { return mPressed; }
    const wxBitmap& GetBitmapHover() const { return mHover; }
    // The picture that the current state and value show (may be invalid).
    const wxBitmap& ChooseBitmap() const;
    // Where the picture is drawn; (-1, -1) without a normal picture.
    wxPoint GetBitmapPosition(wxDC& dc) const;
    // Where the label is drawn in a context of that size.
    wxPoint GetLabelPosition(wxDC& dc) const;

    void Draw(wxDC& dc) override;
    void DrawLabel(wxDC& dc) override;
    virtual void DrawHighlight(wxDC& dc);

protected:
    wxBitmap mPressed;
    wxBitmap mHover;
};

// A bitmap button whose click flips its value.
class MvwxBitmapToggleButton : public MvwxBitmapButton {
public:
    MvwxBitmapToggleButton(wxWindow* parent, wxWindowID id, const wxSize& size, const wxBitmap& normal,
        const wxBitmap& disabled, const wxBitmap& pressed, const wxBitmap& hover);

    void OnToggleLeftUp(wxMouseEvent& event);
    // Flips the value as a click does.
    void Press() override;

private:
    wxDECLARE_EVENT_TABLE();
};

// A recolourable picture: RGB pixels and a mask whose 0 bytes take the recolouring colour.
class MvwxRgbaBitmap {
public:
    MvwxRgbaBitmap() = default;
    MvwxRgbaBitmap(const wxSize& size, const wxColour& fill, const wxColour& border, int32_t borderWidth);
    MvwxRgbaBitmap(const wxSize& size, const wxColour& border, int32_t borderWidth);
    explicit MvwxRgbaBitmap(const wxString& file, const wxColour& keyReplacement = wxNullColour,
        const wxColour& transparentFill = wxNullColour, const wxColour& key = wxNullColour);
    MvwxRgbaBitmap(const MvwxRgbaBitmap&) = delete;
    MvwxRgbaBitmap& operator=(const MvwxRgbaBitmap&) = delete;

    // The inside (within the border) is recolourable; an invalid fill takes an unused colour.
    void Create(const wxSize& size, const wxColour& fill, const wxColour& border, int32_t borderWidth);
    // A file that does not load leaves everything as it was.
    void CreateFromFile(const wxString& file, const wxColour& keyReplacement, const wxColour& transparentFill,
        const wxColour& key);
    void ColorBitmap(const wxColour& colour);
    // Empty without pixels.
    wxBitmap GetBitmap() const;

    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    const MvArray<uint8_t>& GetMask() const { return mMask; }
    const uint8_t* GetPixels() const { return mPixels.get(); }

    // Pixel blocks above this many bytes are refused.
    static constexpr int64_t kMaxPixelBytes = int64_t(1) << 30;

private:
    // False when the block cannot be had; throws above the cap.
    bool Allocate(int32_t width, int32_t height);

    MvArray<uint8_t> mMask;
    std::unique_ptr<uint8_t[]> mPixels;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

// A colour swatch button: pictures from template images recoloured with one colour.
class MvwxColorButton : public MvwxBitmapButton {
public:
    MvwxColorButton(wxWindow* parent, wxWindowID id, const wxSize& size, const wxString& templateFile,
        const wxColour& key);

    void SetColour(const wxColour& colour);
    virtual void UpdateBitmaps();

private:
    MvwxRgbaBitmap mNormalTemplate;
    MvwxRgbaBitmap mDisabledTemplate;
    MvwxRgbaBitmap mHoverTemplate;
};

// One PNG picture stretched to the window's size.
class MvwxScaledImageWindow : public wxWindow {
public:
    // A file that does not exist leaves the window empty.
    MvwxScaledImageWindow(wxWindow* parent, wxWindowID id, const wxSize& size, const wxString& file);

    const wxImage& GetImage() const { return mImage; }
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    wxImage mImage;

    wxDECLARE_EVENT_TABLE();
};

// A list control that owns its small-image list.
class MvwxListCtrl : public wxListCtrl {
public:
    MvwxListCtrl() = default;
    ~MvwxListCtrl() override;

private:
    wxImageList* mImageList = nullptr;
    wxBitmap mPicture1;
    wxBitmap mPicture2;

    wxDECLARE_DYNAMIC_CLASS(MvwxListCtrl);
};

// A read-only table whose first column holds a check mark per row ("1" checked); rows are
// selected together with their check marks.
class MvwxGridCheckboxCtrl : public wxGrid {
public:
    MvwxGridCheckboxCtrl(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
        const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS, const wxString& name = "grid");
    ~MvwxGridCheckboxCtrl() override;

    void Setup();
    // Behind the control's own columns only (MvErr::IndexError otherwise).
    void InsertColumns(const wxArrayString& labels, int position);
    void AppendRow(const wxString& label);
    // Appends one row when row is not below the row count.
    void SetCellValue(int row, int column, const wxString& text);
    void SetRowChecked(int row, bool checked);
    bool IsRowChecked(int row) const;
    // On the selected rows, or on every row without a selection; whether a row changed.
    bool SetSelectedChecked(bool checked);
    void ToggleFromCheckColumn(wxGridEvent& event);
    void ToggleFromDataColumn(wxGridEvent& event);
    void OnColAutoSize(wxGridSizeEvent& event);

    void SetCheckboxColumn(bool on) { mCheckboxColumn = on; }
    void SetRowLabels(bool on) { mRowLabels = on; }
    int GetFixedColumns() const { return mFixedColumns; }
    wxGridStringTable& GetStringTable() { return mTable; }

private:
    bool IsRowSelected(int row) const;
    // The first branch of the check-column toggle; whether something changed.
    bool ToggleRowAndSelection(int row);

    wxGridStringTable mTable;
    int32_t mFixedColumns = 0;
    bool mCheckboxColumn = true;
    bool mRowLabels = false;
};

// ---- combo boxes ----

// Owner-drawn combo boxes: item flags (separator entry, greyed) and colours, navigation
// keys handled by the box, and the type-to-filter box with its popups.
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
    // False beyond the flag list; MvErr::IndexError for a negative index.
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
    // The list becomes texts (taken, left empty) in this order, each with a client
    // object holding its full-list index.
    void Fill(wxArrayString& texts, const std::vector<int32_t>& fullIndexes);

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
    // The full-list index stored with a shown item; -1 without one.
    int StoredFullIndex(int shown) const;

    MvString mFilterText;
    bool mFiltering = false;
    MvArray<MvString> mAllItems;
    MvArray<wxString> mAllTexts; // the same, converted once for the popup
    int32_t mFullSelection = -1;
    wxTimer mTimer;

    wxDECLARE_ABSTRACT_CLASS(MvwxFilteredComboBox);
};
