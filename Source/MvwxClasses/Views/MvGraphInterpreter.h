#pragma once

// The drawing language of the graph panes: a text of blank-separated words interpreted
// from the start on every paint, over a drawing surface of our own. No toolkit needed;
// the pane paints through a wxGraphicsContext surface, tests through a recording one.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "MvCore/MvDefs.h"

struct MvGraphColour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const MvGraphColour& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// What the language draws with. Coordinates are pixels of the pane.
class MV_EXPORT MvGraphSurface {
public:
    virtual ~MvGraphSurface();
    // Brush, pen and text colour at once; brush, pen and font are selected again.
    virtual void SetColour(MvGraphColour colour) = 0;
    virtual void SetPenWidth(int width) = 0;
    // Points and weight (100 to 1000) of the font, selected with this text colour.
    virtual void SetFont(int pointSize, int weight, MvGraphColour textColour) = 0;
    virtual void Line(int x0, int y0, int x1, int y1) = 0;
    // Filled with the brush, outlined with the pen; the width may be negative.
    virtual void Rectangle(int left, int top, int width, int height) = 0;
    virtual void Circle(int left, int top, int width, int height) = 0;
    // Closed, filled by the even-odd rule; xy holds count pairs.
    virtual void Polygon(const int* xy, int count) = 0;
    virtual void MeasureText(std::string_view text, double& width, double& height) = 0;
    // Top-left corner at (x, y), turned counter-clockwise by angle radians about it.
    virtual void Text(std::string_view text, int x, int y, double angle) = 0;
    virtual void Clip(int left, int top, int width, int height) = 0;
    virtual void Unclip() = 0;
};

// Mapped pixel coordinates are clamped to this magnitude before they become integers.
constexpr double kMvGraphMaxPixel = 1073741824.0;
// A grid axis with more lines than this gets none.
constexpr double kMvGraphMaxGridLines = 1000.0;
constexpr int kMvGraphDefaultFontSize = 6;
constexpr int kMvGraphNormalWeight = 400;

// The interpreter's state, kept by the pane between paints.
struct MV_EXPORT MvGraphState {
    // Reset at the start of every interpretation.
    double rangeX0 = 0, rangeY0 = 0, rangeX1 = 1, rangeY1 = 1;
    double gridX0 = 0, gridY0 = 0, gridX1 = 0, gridY1 = 0;  // all 0: unset
    double curX = 0, curY = 0;
    double pointRadius = 2.0;
    int alignH = 0, alignV = 3;
    int rotation = 0;
    int fontSize = kMvGraphDefaultFontSize;
    int fontWeight = kMvGraphNormalWeight;
    MvGraphColour applied;  // brush, pen and text colour
    // Kept from one interpretation to the next.
    MvGraphColour drawing;
    int lineWidth = 1;
    MvGraphColour background{224, 224, 224, 255};
    MvGraphColour plotArea{255, 255, 255, 255};
    bool grid = true;
    // The pixel domain and pane size, set by the pane.
    int left = 0, bottom = 0, right = 0, top = 0;
    int paneWidth = 0, paneHeight = 0;

    void ResetForInterpretation();
    void SetRange(double x0, double y0, double x1, double y1);  // non-finite values ignored
    void SetGridRange(double x0, double y0, double x1, double y1);
    int MapX(double x) const;
    int MapY(double y) const;
    void ApplyColour(MvGraphSurface& surface, MvGraphColour colour);
    void ApplyFont(MvGraphSurface& surface) const;
};

// Pixel rounding of the language: add 0.5, truncate toward zero, clamped; NaN gives 0.
MV_EXPORT int MvGraphRound(double value);

// The background repaint of "clear" and of every paint.
class MV_EXPORT MvGraphBackground {
public:
    virtual ~MvGraphBackground();
    virtual void RepaintBackground(MvGraphSurface& surface, MvGraphState& state) = 0;
};

// Background colour over the pane, then the grid when it is on, keeping the applied colour.
MV_EXPORT void MvGraphPaintPlainBackground(MvGraphSurface& surface, MvGraphState& state, bool hasImage);
// The grid of the range and grid range; normalises and stores the grid range.
MV_EXPORT void MvGraphDrawGrid(MvGraphSurface& surface, MvGraphState& state, bool hasImage);

class MV_EXPORT MvGraphInterpreter {
public:
    // Interprets text once with state as it stands (the caller resets it); a null
    // background paints the plain one.
    void Run(const char* text, size_t length, MvGraphState& state, MvGraphSurface& surface,
             MvGraphBackground* background = nullptr);

private:
    std::vector<int> mPoints;  // polygon scratch, reused
};
