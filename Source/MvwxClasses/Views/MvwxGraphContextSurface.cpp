/*
 * Turns the drawing calls of the graph language into calls on a wxGraphicsContext. The surface
 * keeps its own colour, text colour, pen width and font; the setters push them to the context, and
 * the shapes and texts then use whatever the context holds. The constructor pushes nothing, so a
 * caller sets what it needs before it draws. The context is borrowed and must live as long as the
 * surface is used.
 */
#include "MvwxClasses/Views/MvwxGraphContextSurface.h"

#include <wx/graphics.h>

namespace {
// Font sizes and pen widths beyond these are clamped: the toolkit has no use for more.
constexpr int kMaxFontPoints = 1000;
constexpr int kMaxPenWidth = 10000;
constexpr int kMinWeight = 1;
constexpr int kMaxWeight = 1000;

wxColour ToWx(MvGraphColour c) { return wxColour(c.r, c.g, c.b, c.a); }
wxString ToWx(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }
}  // namespace

MvwxGraphContextSurface::MvwxGraphContextSurface(wxGraphicsContext* context, const wxFont& font) :
    mContext(context), mFont(font)
{
}

void MvwxGraphContextSurface::Select()
{
    mContext->SetBrush(wxBrush(mColour, wxBRUSHSTYLE_SOLID));
    mContext->SetPen(wxPen(mColour, mPenWidth, wxPENSTYLE_SOLID));
    mContext->SetFont(mFont, mTextColour);
}

void MvwxGraphContextSurface::SetColour(MvGraphColour colour)
{
    mColour = ToWx(colour);
    // The colour covers text too, so a text colour given to SetFont lasts only until the next
    // SetColour.
    mTextColour = mColour;
    Select();
}

void MvwxGraphContextSurface::SetPenWidth(int width)
{
    mPenWidth = width < 0 ? 0 : width > kMaxPenWidth ? kMaxPenWidth : width;
    mContext->SetPen(wxPen(mColour, mPenWidth, wxPENSTYLE_SOLID));
}

void MvwxGraphContextSurface::SetFont(int pointSize, int weight, MvGraphColour textColour)
{
    mFont.SetPointSize(pointSize < 1 ? 1 : pointSize > kMaxFontPoints ? kMaxFontPoints : pointSize);
    mFont.SetNumericWeight(weight < kMinWeight ? kMinWeight : weight > kMaxWeight ? kMaxWeight : weight);
    mTextColour = ToWx(textColour);
    mContext->SetFont(mFont, mTextColour);
}

void MvwxGraphContextSurface::Line(int x0, int y0, int x1, int y1) { mContext->StrokeLine(x0, y0, x1, y1); }

void MvwxGraphContextSurface::Rectangle(int left, int top, int width, int height)
{
    double x = left, w = width, y = top, h = height;
    // A negative extent is turned round: left 50 with width -20 becomes left 30 with width 20.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    mContext->DrawRectangle(x, y, w, h);
}

void MvwxGraphContextSurface::Circle(int left, int top, int width, int height)
{
    mContext->DrawEllipse(left, top, width, height);
}

void MvwxGraphContextSurface::Polygon(const int* xy, int count)
{
    wxGraphicsPath path = mContext->CreatePath();
    // The first point is read without a check, so count must be at least 1.
    path.MoveToPoint(xy[0], xy[1]);
    for (int i = 1; i < count; ++i)
        path.AddLineToPoint(xy[2 * i], xy[2 * i + 1]);
    path.CloseSubpath();
    mContext->DrawPath(path, wxODDEVEN_RULE);
}

void MvwxGraphContextSurface::MeasureText(std::string_view text, double& width, double& height)
{
    width = height = 0;
    mContext->GetTextExtent(ToWx(text), &width, &height);
}

void MvwxGraphContextSurface::Text(std::string_view text, int x, int y, double angle)
{
    if (angle == 0.0)
        mContext->DrawText(ToWx(text), x, y);
    else
        mContext->DrawText(ToWx(text), x, y, angle);
}

void MvwxGraphContextSurface::Clip(int left, int top, int width, int height)
{
    // wxGraphicsContext::Clip intersects with the clip in force; without the reset, successive
    // clips could only shrink the area.
    mContext->ResetClip();
    mContext->Clip(left, top, width, height);
}

void MvwxGraphContextSurface::Unclip() { mContext->ResetClip(); }
