#pragma once

// The measuring program's own banners: across the top optional pictures, a thin colour
// strip and the program's name; across the bottom the name and version. Both paint
// themselves; their colours and the top label come from the string database.
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/window.h>

#include "MvCore/MvString.h"

class wxDC;

// "AppName" (default "Scanlet"), " v", "AppVersion" (default "4.0").
MvString GetAppInfoText();

class MvwxBannerTopPane : public wxWindow {
public:
    static constexpr int kHeight = 66;

    // Window 10000 on parent, 66 high; "Rainbow.png", "Banner.png" and
    // "BannerLeftPict.png" of the current folder, each when it exists.
    explicit MvwxBannerTopPane(wxWindow* parent);

    // Paints the banner of the pane's client size on dc.
    void Draw(wxDC& dc);
    const wxBitmap& GetScaledStrip() const { return mScaledStrip; }

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    wxImage mStrip;
    wxBitmap mBanner;
    wxBitmap mLeft;
    wxBitmap mScaledStrip; // rebuilt on every paint

    wxDECLARE_EVENT_TABLE();
};

class MvwxBannerBottomPane : public wxWindow {
public:
    static constexpr int kHeight = 22;

    // Window 10005 on parent, 22 high.
    explicit MvwxBannerBottomPane(wxWindow* parent);

    void Draw(wxDC& dc);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
