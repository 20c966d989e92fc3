#pragma once

#include <cstdint>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/scrolwin.h>
#include <wx/window.h>

#include "MvCore/MvString.h"
#include "MvwxClasses/Views/Drawer.h"

class wxDC;
class wxKeyEvent;
class wxPaintEvent;
class wxSizeEvent;

// Style bits of the patch grid.
constexpr int kMvPatchRowLetters = 0x1;
constexpr int kMvPatchRowNumbers = 0x2;
constexpr int kMvPatchColumnNumbers = 0x4;
constexpr int kMvPatchColumnLetters = 0x8;
constexpr int kMvPatchScrollVertical = 0x10;
constexpr int kMvPatchScrollHorizontal = 0x20;
constexpr int kMvPatchColumnOrder = 0x40;
constexpr int kMvPatchCentred = 0x80;
constexpr int kMvPatchOutline = 0x100;

// A grid of colour patches with optional row and column labels, laid out like a chart on
// paper. Colours arrive as hexadecimal text of 24-byte float records.
class MV_EXPORT MvwxColorPatchesPane : public wxScrolledWindow, public Drawer {
public:
    MvwxColorPatchesPane(wxWindow* parent, wxWindowID id, const wxSize& size, int flags);
    ~MvwxColorPatchesPane() override;

    virtual int GetPatchCount();
    virtual int SetFlags(int flags);
    virtual int GetFlags() { return m_flags; }
    virtual void SetDisplayMode(int mode);
    virtual int GetDisplayMode() { return m_displayMode; }
    virtual int SetLayout(int value);
    virtual void SetPatchData(const MvString& text, int layout);
    // The colours of the patches from first on replaced by the records of the text, in
    // place, and only those patches repainted; false, with nothing changed, when the
    // records do not all fall on patches held.
    virtual bool SetPatchColoursFrom(int first, const MvString& text);
    virtual void ClearPatches();
    virtual void GetPatchColour(int index, wxColour* colour);
    virtual wxSize GetSizeForPatchSize(int width, int height);
    virtual void GetPatchSize(int* width, int* height, const wxSize& size);
    virtual int GetAspectMode() { return m_aspectMode; }
    virtual void SetAspectMode(int mode);
    virtual int GetColumnCount() { return m_columns; }
    virtual int GetRowCount() { return m_rows; }
    virtual void UpdateLayout();
    virtual void ApplyScrollbars(const wxSize& size);
    virtual void GetBestPaneSize();
    virtual void Draw(wxDC& dc);
    virtual int HitTest(const wxPoint& point, const wxSize& size);
    virtual int HitTestAtPointer();
    virtual void Zoom(int step);
    virtual bool ScrollToPatch(int index);
    virtual void GetMargins(int* left, int* top, wxSize* size);
    virtual void AddCentringOffsets(int* x, int* y);
    virtual bool IsPatchVisible(int index, wxPoint* position = nullptr);
    virtual wxRect GetGridRect(const wxSize& size);
    virtual void GetPatchPosition(int index, int width, int height, int* x, int* y, const wxSize& size);
    virtual void GetPatchOrigin(int index, int* x, int* y);
    // Three bytes per patch, or null with count 0 for empty or bad text.
    virtual uint8_t* DecodePatchColours(const MvString& text, int* count);
    virtual void DrawPatch(wxDC& dc, int index, const wxRect& rect);
    virtual void DrawPatchOutline(wxDC& dc, int index, const wxRect& rect);
    virtual void DrawLabels(wxDC& dc);
    virtual void DrawEmpty(wxDC& dc);
    // A chart whose patches are smaller than a pixel: one pixel per patch, scaled down
    // to the grid, each pixel the mean of the patches it covers.
    void DrawReduced(wxDC& dc);
    virtual void EraseBackground(wxDC& dc);
    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnSize(wxSizeEvent& event);

    void Draw(wxDC& dc, int page) override;
    void OnKeyDown(wxKeyEvent& event);

    // Sizes the layout works with; tests replace them to run without a window manager.
    virtual wxSize GetPaneVirtualSize() const { return GetVirtualSize(); }
    virtual wxSize GetPaneFullSize() const { return GetSize(); }
    virtual int GetVScrollbarWidth() const;

    // The label step for a patch extent: every n-th row or column is labelled.
    static int LabelStep(int extent);

protected:
    void EnableScrollingByFlags();
    // A repaint of the patches first to first + count - 1 alone.
    void RefreshPatches(int first, int count);
    // The records of text decoded into colours (size patches, 3 bytes each) from patch
    // first on: their count, -1 when they do not fit or do not decode.
    int DecodeColoursInto(uint8_t* colours, int size, int first, const MvString& text);

    int m_count = 0;
    int m_layoutParam = 3;
    int m_rows = -1;
    int m_columns = -1;
    int m_selectedPatch = -1;
    int m_aspectMode = 0;
    int m_flags = 0;
    int m_displayMode = 0;
    uint8_t* m_colours = nullptr;
    // The last reduced picture and what it was made from.
    wxBitmap m_reduced;
    const uint8_t* m_reducedColours = nullptr;
    wxSize m_reducedSize;
    // While a paint runs, the part to repaint in logical coordinates: Draw paints only the
    // patches that meet it. Empty otherwise (everything is drawn).
    wxRect m_paintArea;

    wxDECLARE_EVENT_TABLE();
};

// A swatch of one, two or three colours: framed rectangle, diagonal split, ellipse or
// three-part field.
class MV_EXPORT MvwxColorPane : public wxWindow {
public:
    MvwxColorPane(wxWindow* parent, wxWindowID id, const wxSize& size, const wxColour& border,
        const wxColour& fill, int penWidth, int style);

    // The colour setters repaint at once; a pen width below 0 keeps the current one.
    // SetStyle only stores the style.
    void SetFillColour(const wxColour& colour);
    void SetBorderColour(const wxColour& colour, int penWidth = -1);
    void SetThirdColour(const wxColour& colour, int penWidth = -1);
    void SetColours(const wxColour& fill, const wxColour& border, int penWidth = -1);
    void SetStyle(int style);

    const wxColour& GetFillColour() const { return m_fillColour; }
    const wxColour& GetBorderColour() const { return m_borderColour; }
    const wxColour& GetThirdColour() const { return m_thirdColour; }
    int GetPenWidth() const { return m_penWidth; }
    int GetStyle() const { return m_style; }

    // Paints the swatch for a window of width × height.
    void DrawSwatch(wxDC& dc, int width, int height);
    // Top of the lower parts of style 3: height / 2.2, truncated.
    static int ThreePartBoundary(int height);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    void Repaint();

    wxColour m_fillColour;
    wxColour m_borderColour;
    wxColour m_thirdColour;
    int m_penWidth = 1;
    int m_style = 0;

    wxDECLARE_EVENT_TABLE();
};
