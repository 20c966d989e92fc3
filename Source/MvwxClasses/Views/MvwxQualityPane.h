#pragma once

// Quality indicator panes: a background picture with a horizontal bar over it.
#include <wx/bitmap.h>
#include <wx/window.h>

#include "MvCore/MvDefs.h"

class wxDC;

class MV_EXPORT MvwxDATQualityPane : public wxWindow {
public:
    // A valid picture gives the pane its size.
    MvwxDATQualityPane(wxWindow* parent, wxWindowID id, const wxBitmap& picture);
    ~MvwxDATQualityPane() override;

    // Stores the state (above 0: red bar outside percentage mode) and repaints at once.
    void SetState(int state);
    // The bar's value, drawn only while positive; a percentage of the inner width in
    // percentage mode. Both repaint at once.
    void SetValue(int value);
    void SetPercentageMode(bool on);

    int GetValue() const { return mValue; }
    int GetState() const { return mState; }
    bool IsPercentageMode() const { return mPercentageMode; }
    const wxBitmap& GetPicture() const { return mPicture; }

    // The picture and the bar on dc; width and height are the pane's.
    void Draw(wxDC& dc, int width, int height) const;

protected:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

private:
    void RepaintNow(bool erase);

    int32_t mValue = 0;
    int32_t mState = -1;
    bool mPercentageMode = false;
    wxBitmap mPicture;

    wxDECLARE_EVENT_TABLE();
};

// The same pane with an initial size of its own.
class MV_EXPORT MvwxPATQualityPane : public MvwxDATQualityPane {
public:
    MvwxPATQualityPane(wxWindow* parent, wxWindowID id, const wxBitmap& picture, const wxSize& size);
};
