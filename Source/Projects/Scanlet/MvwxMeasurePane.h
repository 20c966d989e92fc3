#pragma once

// The patch display of the monitor measuring dialogs: the colour the library steps to,
// as a spot with a rim (windowed) or filling the pane (full screen), or a black-over-white
// test pattern. Not on the message bus; the blank cursor while the pointer is inside.
#include <wx/colour.h>
#include <wx/cursor.h>
#include <wx/window.h>

#include "MvCore/MvString.h"

class wxDC;

// Reads up to three decimal integers as "%d%d%d" would (white space before each, a
// sign allowed, only white space between them) in the C locale, each bounded to the
// 32-bit range instead of overflowing; returns how many were read.
int MvwxReadThreeInts(const MvString& text, int32_t values[3]);

class MvwxMeasurePane : public wxWindow {
public:
    MvwxMeasurePane(wxWindow* parent, const wxSize& size, const wxColour& frame, int32_t pen, int32_t full);
    ~MvwxMeasurePane() override = default;

    // Three integers: -1 first selects the pattern; the colour takes the low 8 bits of
    // each, also with the pattern. Fewer than three change nothing. Repaints at once.
    void SetColour(const MvString& text);
    virtual void Draw(wxDC& dc);
    virtual void OnPaint(wxPaintEvent& event);

    void OnEnterWindow(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);

    wxColour patchColour{255, 255, 255, 255};
    wxColour frameColour;
    int32_t penWidth = 0;
    wxStockCursor cursorKind = wxCURSOR_BLANK;
    int32_t fullScreen = 0;
    wxCursor savedCursor;
    int32_t patternMode = 0;

private:
    void DrawFullScreen(wxDC& dc, int width, int height);
    void DrawWindowed(wxDC& dc, int width, int height);
    void OnPaintEvent(wxPaintEvent& event) { OnPaint(event); }
    wxDECLARE_EVENT_TABLE();
};
