#pragma once

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/font.h>
#include <wx/pen.h>

#include "MvwxClasses/Views/MvGraphInterpreter.h"

class wxGraphicsContext;

// The drawing surface of the graph language over a wxGraphicsContext. The context is not
// owned; font is the base whose size and weight the language changes.
class MV_EXPORT MvwxGraphContextSurface : public MvGraphSurface {
public:
    MvwxGraphContextSurface(wxGraphicsContext* context, const wxFont& font);

    void SetColour(MvGraphColour colour) override;
    void SetPenWidth(int width) override;
    void SetFont(int pointSize, int weight, MvGraphColour textColour) override;
    void Line(int x0, int y0, int x1, int y1) override;
    void Rectangle(int left, int top, int width, int height) override;
    void Circle(int left, int top, int width, int height) override;
    void Polygon(const int* xy, int count) override;
    void MeasureText(std::string_view text, double& width, double& height) override;
    void Text(std::string_view text, int x, int y, double angle) override;
    void Clip(int left, int top, int width, int height) override;
    void Unclip() override;

    const wxFont& GetFont() const { return mFont; }

private:
    void Select();

    wxGraphicsContext* mContext;
    wxFont mFont;
    wxColour mColour{0, 0, 0, 255};
    wxColour mTextColour{0, 0, 0, 255};
    int mPenWidth = 1;
};
