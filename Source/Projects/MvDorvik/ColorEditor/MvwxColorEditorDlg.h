#pragma once

// The colour editor: the colours of the open data set one by one, with their names, CIE
// and device values (DCS), the prediction of an output profile and the differences, the
// optimisation of the device values and the spot-colour report. The editor keeps no
// colour data of its own: every colour arrives as a record (12550) and every request
// about it is answered inside the send; a list row is tied to its colour by the colour's
// identifier, stored as the row's item data.
#include <memory>
#include <unordered_map>

#include <wx/bitmap.h>
#include <wx/colour.h>

#include "MvData/MvArray.h"
#include "MvData/MvSortClass.h"
#include "Mvio/MvFileSpec.h"
#include "Projects/MvDorvik/Tools/MvwxToolDlg.h"

class MvwxRecentFilesMenu;
class wxFocusEvent;
class wxImageList;
class wxKeyEvent;
class wxListEvent;
class wxListView;
class wxMouseEvent;
class wxWindow;

class MvwxColorEditorDlg : public MvwxToolDlg {
public:
    static constexpr const char* kTitleKey = "ColorEditorDlgTitle";
    static constexpr const char* kHelpTopic = "ColorEditorHelp";
    static constexpr const char* kWarningIcon = "Warning16x16.png";
    static constexpr const char* kProfileUndefined = "ColorEditor::ProfileUndefined";
    static constexpr int kColumns = 5;
    static constexpr int kMinWidth = 720;
    static constexpr int kMinHeight = 750;

    // One colour of the data set. Copies share the arrays and the colours' data.
    class ColorListEntry {
    public:
        enum Text : int {
            kDisplayName,
            kMeasured,
            kCurrentDcs,
            kProfileDcs,
            kCurrentDelta,
            kCurrentLab,
            kEditName,
            kProfileLab,
            kTextCount
        };

        ColorListEntry() : ColorListEntry(-1, MvString()) { }
        ColorListEntry(int32_t id, const MvString& name);

        // A text "key = value" of a data base gives display name value and edit name
        // key; any other text is both.
        void SetName(const MvString& text);
        void SetMeasuredText(const MvString& text) { Texts[kMeasured] = text; }
        void SetCurrentDeviceText(const MvString& text) { Texts[kCurrentDcs] = text; }
        void SetProfileDeviceText(const MvString& text) { Texts[kProfileDcs] = text; }
        // 0 without differences; MvErr::IndexError for a difference array of fewer than two.
        double CurrentDeltaE00() const;
        double ProfileDeltaE00() const;
        const MvString& DisplayName() const { return Texts[kDisplayName]; }

        int32_t Id = -1;
        MvArray<MvString> Texts;
        MvArray<double> CurrentDeltas; // dE-76, dE-00
        MvArray<double> ProfileDeltas;
        bool HasCurrentDeltas = false;
        bool HasProfileDeltas = false;
        wxColour ReferenceColour; // the row's swatch
        wxColour ProfileColour;
        wxColour CurrentColour;
    };

    // The entries, sortable by display name (column 0, ASCII case ignored) or by current
    // dE-00 (column 4), each column's direction kept as its bit of DescendingMask.
    class ColorListEntries : public MvSortClass, public MvArray<ColorListEntry> {
    public:
        int GetCount() override { return GetSize(); }
        int Compare(int a, int b) override;
        // MvErr::IndexError for a position outside the entries.
        void Swap(int a, int b) override;
        // The position of the first entry with the id; -1 when none has it.
        int IndexOfId(int32_t id) const;
        void Append(const ColorListEntry& entry);
        void RemoveAll();

        int32_t SortColumn = -1;
        uint32_t DescendingMask = 0;

    private:
        // Positions by id, rebuilt when an entry moved; verified at each look-up.
        mutable std::unordered_map<int32_t, int> mIndex;
        mutable bool mIndexValid = true;
    };

    MvwxColorEditorDlg(uint64_t commId, wxWindow* parent, const wxString& title);
    ~MvwxColorEditorDlg() override;

    bool Show(bool show = true) override;
    void HandleMessage(const MvAppMessage& message) override;
    void ShowHelp(const MvString& topic) override;
    // Also the children of static boxes, where the groups keep their controls.
    void LocalizeWindow(wxWindow* window) override;

    // ---- Virtual operations, in slot order ----
    // The swatch of row: image row of the image list, the warning icon always last.
    virtual void SetRowSwatch(const wxColour& colour, int row);
    // row < 0: the shown channel fields, each "%.1f" and a blank; else column 2 of row
    // and a blank; then the device values' colour space.
    virtual MvString GetDcsText(int row);
    // 5, 1, 2, 3, 4, 6 for the option items 0 to 5; -1 without a selection.
    virtual int GetOptionNumber();
    virtual void RebuildListKeepSelection();
    virtual void SortByColumn(int column);
    // Row r becomes the r-th entry that passes the search text (every entry for an empty
    // one); rows beyond the last are removed.
    virtual void RefreshAllRows();
    // Writes the rows of the entries that pass the search text, adding those missing.
    virtual void FillList();
    void OnCommand(wxCommandEvent& event) override;
    virtual void OnProfileComboKey(wxKeyEvent& event);
    virtual void OnTextPaste(wxCommandEvent& event);
    virtual void OnFieldKillFocus(wxFocusEvent& event);
    virtual void OnItemSelected(wxListEvent& event);
    virtual void OnItemDeselected(wxListEvent& event);
    virtual void ReselectLastRow();
    virtual void OnBeginLabelEdit(wxListEvent& /*event*/) { }
    virtual void OnColumnClick(wxListEvent& event);
    virtual void OnListDoubleClick(wxMouseEvent& event);

    // ---- Rows and fields ----
    void SaveColumnWidths();
    // Sends the field's value as an edit of the first selected row's colour and asks
    // for the colour again.
    void CommitField(int id);
    // Asks the library to optimise the device values of row's colour in mode.
    void OptimizeRow(int row, int mode);
    void RefreshSelectedRow();
    void SetEntryInfo(int32_t id, int kind, const MvString& text);
    // Three blank-separated integers, the low 8 bits of each; anything else grey.
    static wxColour ParseColor(const MvString& text);
    // "dE76/dE00"; both 0 when the first part holds "-"; MvErr::IndexError for one part.
    static MvArray<double> ParseDeltaPair(const MvString& text);
    void UpdateRow(int position, int row);
    void UpdateAllRows();
    void RequestColorData(int32_t id, bool detailsOnly);
    void RefreshRow(int row, bool detailsOnly);
    void ShowEditFields();
    void ShowInfoBox();
    void ShowDeltaValues(const ColorListEntry& entry);
    void ShowDeltaValue(int labelId, const MvString& text);

    // ---- Profiles and channels ----
    void ApplyProfileChoice();
    // The selected real profile's file, or an empty specification.
    MvFileSpec SelectedProfileFile();
    void OnRecentProfileMenu(wxCommandEvent& event);
    void OnProfileRightClick(wxMouseEvent& event);
    // Every child but the gauge; the children of static boxes too.
    void EnableChildWindows(wxWindow* window, bool enable);

    // The row whose item data is id, -1 when none; the first selected row, -1 when none.
    int RowOfId(int32_t id) const;
    int FirstSelectedRow() const;

    ColorListEntries Entries;
    int32_t SwatchSize = 16;
    uint32_t ActiveChannelMask = 0;
    uint32_t PresentChannelMask = 0;
    int32_t ProfileIndex = 0;
    int32_t LastDeselectedRow = -1;
    bool StopAsking = false;
    bool NameChanged = false;
    bool CieChanged = false;
    bool DcsChanged = false;
    double DeLimit = 3.0;
    wxBitmap WarningIcon;
    wxListView* List = nullptr; // 10389, a child window
    std::unique_ptr<wxImageList> Images;
    MvArray<MvFileSpec> ProfileFiles;
    std::unique_ptr<MvwxRecentFilesMenu> RecentMenu;

    // The spot-colour report record (5518).
    MvString ReportRecord();

private:
    void AddColour();
    void DeleteSelected();
    void Revert();
    // The optimisation run over the selected rows, or all rows without a selection.
    void Optimize(int mode);
    void RunReport();
    void PaperWhite();
    // A new search text applied to the rows in place: rows the text hides are removed,
    // rows it shows again are inserted at their place, the rest stay untouched. False
    // (nothing done) when the rows do not stand in the entries' order.
    bool FilterRowsInPlace();
    void SetUpChannels(const MvString& text);
    // The recalculation question, answered to the library with 5617.
    void AskRecalculate();
    void OnColour(const MvAppMessage& message);
    void OnName(const MvAppMessage& message);
    void OnDeviceOrMeasuredText(const MvAppMessage& message);
    void OnChosenProfile(const MvString& path);
    void SendEditorMessage(
        int32_t id, uint64_t param = 0, const MvString& text = MvString(), uint64_t param2 = 0);
    // The row that edit fields and info box show: the first selected, or the only row
    // when none is selected; -1 for none. single: exactly one row concerned.
    int ConcernedRow(bool* single) const;
    bool PassesFilter(const ColorListEntry& entry, const MvString& filter) const;
    MvString SearchText() const;

    wxColour mRed;
    wxColour mGreen;
    bool mChoosingProfile = false; // while ApplyProfileChoice runs

    wxDECLARE_EVENT_TABLE();
};
