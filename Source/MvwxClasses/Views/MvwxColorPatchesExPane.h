#pragma once

#include <unordered_map>
#include <vector>

#include "MvwxClasses/Foundation/MvCommObject.h"
#include "MvwxClasses/Views/MvwxColorPane.h"

class wxMenu;
class wxCommandEvent;
class wxMouseEvent;

// The entries of the patch grid's context menu.
constexpr int ID_PATCHES_EDIT = 20000;
constexpr int ID_PATCHES_DELETE = 20001;
constexpr int ID_PATCHES_ADD = 20002;
constexpr int ID_PATCHES_CUT = 20003;
constexpr int ID_PATCHES_COPY = 20004;
constexpr int ID_PATCHES_PASTE = 20005;
constexpr int ID_PATCHES_SPECTRUM = 20006;
constexpr int ID_PATCHES_SET_REFERENCE = 20007;
constexpr int ID_PATCHES_SET_SAMPLE = 20008;
constexpr int ID_PATCHES_CLEAR_SELECTION = 20009;
constexpr int ID_PATCHES_INVERT_SELECTION = 20010;
constexpr int ID_PATCHES_FIND = 20011;
constexpr int ID_PATCHES_APPEND = 20012;
// The compare grid's copy menu: marked or unmarked, reference or sample data.
constexpr int ID_PATCHES_COPY_MARKED_REFERENCE = 20020;
constexpr int ID_PATCHES_COPY_MARKED_SAMPLE = 20021;
constexpr int ID_PATCHES_COPY_UNMARKED_REFERENCE = 20022;
constexpr int ID_PATCHES_COPY_UNMARKED_SAMPLE = 20023;

// Param2 of the marks message (3014): the patches are marked besides the marks there are.
constexpr int kMvMarksAdded = 1;

// The patch grid as an endpoint of the bus: hover, clicks and a context menu go to the
// application library as messages; the library's marks frame patches in colour.
class MV_EXPORT MvwxColorPatchesExPane : public MvwxColorPatchesPane, public MvCommObject {
public:
    static constexpr const char* kClassName = "MvwxColorPatchesExPane";

    MvwxColorPatchesExPane(wxWindow* parent, wxWindowID id, const wxSize& size, uint64_t commId, int flags);
    ~MvwxColorPatchesExPane() override;

    void* Cast(const char* className) override;
    const char* GetClassName() const override;

    virtual void SetHoverPatch(int index);
    virtual void SetMarks(const MvString& text);
    // The patches of the text (red, green, blue, then patch indexes, as SetMarks reads
    // them) marked in that colour, the other marks kept; only they are repainted.
    virtual void AddMarks(const MvString& text);
    virtual void SetInteractive(bool interactive) { m_interactive = interactive; }
    virtual void SetMenuFlags(int flags) { m_menuFlags = flags; }
    virtual int GetMenuFlags() { return m_menuFlags; }
    virtual void SetMarkStyle(int style) { m_markStyle = style; }
    virtual void OnMouseMotion(wxMouseEvent& event);
    virtual void OnMouseWheel(wxMouseEvent& event);
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnRightDown(wxMouseEvent& event);
    virtual void OnLeftDClick(wxMouseEvent& event);
    virtual void OnMenuCommand(wxCommandEvent& event);
    virtual void AdjustMarkContrast(wxColour* colour, const wxColour& reference);
    virtual void GetMarkColour(int index, wxColour* colour);
    virtual void GetPatchAndMarkColour(int index, wxColour* patch, wxColour* mark);

    void DrawPatch(wxDC& dc, int index, const wxRect& rect) override;
    void HandleMessage(const MvAppMessage& message) override;

    wxPoint ClampScrollPosition(int dx, int dy);
    int GetHoverPatch() const { return m_hoverPatch; }
    int GetSelectedPatch() const { return m_selectedPatch; }
    bool IsSpectrumAvailable() const { return m_spectrumAvailable; }
    int GetMarkCount() const { return static_cast<int>(m_markedPatches.size()); }

    // The context menu for the current flags; the caller owns it.
    wxMenu* BuildContextMenu();
    // Pops the menu up; tests replace it.
    virtual void ShowContextMenu(wxMenu* menu, const wxPoint& point);
    // Redraws one patch at once; tests count the calls.
    virtual void RedrawPatchRect(const wxRect& rect);

    // The frame colour of a hovered patch: black on light patches, white on dark ones.
    static wxColour HoverContrast(const wxColour& base);

protected:
    int HitTestClient(const wxPoint& point);
    void Send(int32_t id, int param, const MvString& text, int param2);
    bool FindMark(int index, wxColour* colour) const;
    void RedrawPatch(int index);
    // The patch indexes after pos marked in colour; the patches newly marked or recoloured
    // are appended to changed.
    void MarkPatches(const MvString& text, int pos, const wxColour& colour, std::vector<int>* changed);

    int m_hoverPatch = -1;
    std::vector<wxColour> m_markColours;
    std::vector<int> m_markedPatches;
    std::unordered_map<int, size_t> m_markOf; // patch index to its place in the two arrays
    int m_markStyle = 0;
    bool m_interactive = true;
    bool m_spectrumAvailable = false;
    int m_menuFlags = 0;
    wxPoint m_menuPoint{-1, -1};

    wxDECLARE_EVENT_TABLE();
};

// Two colour sets patch by patch: the first in the upper-left triangle, the second in
// the lower-right; a third set paints patches whole.
class MV_EXPORT MvwxCmpColorPatchesPane : public MvwxColorPatchesExPane {
public:
    MvwxCmpColorPatchesPane(wxWindow* parent, wxWindowID id, const wxSize& size, uint64_t commId);
    ~MvwxCmpColorPatchesPane() override;

    virtual void SetSwatchId(int id) { m_swatchId = id; }
    virtual void SetOverrideColours(const MvString& text);
    virtual void GetOverrideColour(int index, wxColour* colour);
    virtual void GetOverrideMarkColour(int index, wxColour* colour);
    virtual void ClearOverrideColours();
    virtual void SetSecondColours(const MvString& text);
    // As SetPatchColoursFrom, for the second set.
    virtual bool SetSecondColoursFrom(int first, const MvString& text);
    virtual void GetSecondColour(int index, wxColour* colour);
    virtual void GetSecondMarkColour(int index, wxColour* colour);
    virtual void ClearSecondColours();
    virtual int GetSecondCount() { return m_secondCount; }
    virtual void SetShowSecond(bool show) { m_showSecond = show ? 1 : 0; }
    virtual int GetShowSecond() { return m_showSecond; }
    virtual void DrawFirstTriangle(wxDC& dc, const wxRect& rect, const wxColour& fill, const wxColour& pen);
    virtual void DrawSecondTriangle(wxDC& dc, const wxRect& rect, const wxColour& fill, const wxColour& pen);

    int GetPatchCount() override;
    void DrawPatch(wxDC& dc, int index, const wxRect& rect) override;
    void SetHoverPatch(int index) override;
    void OnRightDown(wxMouseEvent& event) override;
    void OnMenuCommand(wxCommandEvent& event) override;
    void HandleMessage(const MvAppMessage& message) override;

    // The copy menu; with alt the entries for unmarked data.
    wxMenu* BuildCopyMenu(bool alt);

private:
    MvwxColorPane* FindSwatch();
    void SecondMarkFrom(int index, const wxColour& base, wxColour* colour);

    uint8_t* m_secondColours = nullptr;
    int m_secondCount = 0;
    int m_showSecond = 1;
    uint8_t* m_overrideColours = nullptr;
    int m_overrideCount = 0;
    int m_swatchId = 0;

    wxDECLARE_EVENT_TABLE();
};
