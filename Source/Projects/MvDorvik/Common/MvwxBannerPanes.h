#pragma once

// The self-drawn chrome of the data editor: the main window's top and bottom banners,
// the tool panel's section header and footer strips, and a panel with one centred
// picture.
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/window.h>

#include "MvCore/MvString.h"

class wxDC;
class wxStaticBitmap;

// Background, "BannerLeftPict.png" at the left, "Banner.png" as logo at the right, a
// one-pixel "Rainbow.png" line and the "TopBannerText" text; 66 pixels high.
class MvwxBannerTopPane : public wxWindow {
public:
    MvwxBannerTopPane(wxWindow* parent, wxWindowID id);
    ~MvwxBannerTopPane() override;

    // Paints a banner of width x height on dc.
    void Draw(wxDC& dc, int width, int height);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    wxImage mRainbow;
    wxBitmap mLogo;
    wxBitmap mLeftPicture;
    wxColour mTextColour;
    wxColour mBackColour;

    wxDECLARE_EVENT_TABLE();
};

// Background with the program's name, version and copyright at the left and a text of
// the main window's at the right; 22 pixels high. Left clicks go to the parent.
class MvwxBannerBottomPane : public wxWindow {
public:
    MvwxBannerBottomPane(wxWindow* parent, wxWindowID id);
    ~MvwxBannerBottomPane() override;

    void Draw(wxDC& dc, int width, int height);
    const MvString& GetLeftText() const { return mLeftText; }

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    // Right-aligned 20 pixels from the right edge; the owner repaints after a change.
    MvString mRightText;

private:
    wxColour mTextColour;
    wxColour mBackColour;
    MvString mLeftText;

    wxDECLARE_EVENT_TABLE();
};

// A section header of the tool panel: background, optional pictures and a caption. The
// colours are read at every paint.
class MvwxSliderPanelHeader : public wxWindow {
public:
    MvwxSliderPanelHeader(wxWindow* parent, wxWindowID id, const wxSize& size);
    ~MvwxSliderPanelHeader() override;

    // Shown by the next paint; requests none.
    void SetLabel(const MvString& text);
    const MvString& GetCaption() const { return mCaption; }

    void Draw(wxDC& dc, int width, int height);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    MvString mCaption;
    wxImage mRainbow;
    wxImage mLeftPicture;
    // The pictures scaled to the last painted size.
    wxSize mScaledSize;
    wxBitmap mScaledLeft;
    wxBitmap mScaledRainbow;

    wxDECLARE_EVENT_TABLE();
};

// The tool panel's footer: its background colour, read at every paint.
class MvwxSliderPanelFooter : public wxWindow {
public:
    MvwxSliderPanelFooter(wxWindow* parent, wxWindowID id, const wxSize& size);
    ~MvwxSliderPanelFooter() override;

    void Draw(wxDC& dc, int width, int height);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// One centred picture on a 560 x 560 panel; the owning dialog sets the picture.
class MvwxBitmapPanel : public wxPanel {
public:
    MvwxBitmapPanel(wxWindow* parent, wxWindowID id);
    ~MvwxBitmapPanel() override;

    wxStaticBitmap* mStaticBitmap = nullptr;
    int32_t mDisplayWidth = 560;
    int32_t mDisplayHeight = 560;
};
