#include "MvwxClasses/Layouts/MvwxDeviceSelectionBitmaps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <wx/image.h>

namespace {

// The blank entry: 16 wide, 15 high, one colour "None", so every pixel is transparent.
const char* const kBlankXpm[] = {
    "16 15 1 1",
    ". c None",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
};

struct Rgb {
    uint8_t r, g, b;
};

// Pixel bytes (and an alpha plane for icons) of one picture, painted once and kept for
// the process's life: the images are made over them without a copy.
struct Raster {
    int width = 0, height = 0;
    bool withAlpha = false;
    std::vector<uint8_t> rgb, alpha;

    Raster(int w, int h, bool a, Rgb background = {0, 0, 0}) :
        width(w), height(h), withAlpha(a), rgb(size_t(w) * h * 3), alpha(a ? size_t(w) * h : 0)
    {
        for (size_t i = 0; i < size_t(w) * h; ++i) {
            rgb[3 * i] = background.r;
            rgb[3 * i + 1] = background.g;
            rgb[3 * i + 2] = background.b;
        }
    }

    // Paints colour over the pixels a shape covers, in proportion to the covered part
    // of each pixel (4 x 4 samples): over the existing colour, and for icons over the
    // existing alpha too ("over" compositing).
    void Fill(const std::function<bool(double, double)>& inside, Rgb c, double x0 = 0, double y0 = 0,
        double x1 = 1e9, double y1 = 1e9)
    {
        const int left = std::max(0, int(std::floor(x0))), top = std::max(0, int(std::floor(y0)));
        const int right = std::min(width - 1, int(std::ceil(x1))), bottom = std::min(height - 1, int(std::ceil(y1)));
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        hits += inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) ? 1 : 0;
                if (hits)
                    Blend(x, y, c, hits / 16.0);
            }
    }

    void Blend(int x, int y, Rgb c, double coverage)
    {
        const size_t i = size_t(y) * width + x;
        uint8_t* p = &rgb[3 * i];
        const uint8_t in[3] = {c.r, c.g, c.b};
        if (!withAlpha) {
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t(std::lround(p[k] * (1 - coverage) + in[k] * coverage));
            return;
        }
        const double below = alpha[i] / 255.0;
        const double out = coverage + below * (1 - coverage);
        for (int k = 0; k < 3; ++k)
            p[k] = uint8_t(std::lround((in[k] * coverage + p[k] * below * (1 - coverage)) / out));
        alpha[i] = uint8_t(std::lround(out * 255));
    }

    wxBitmap ToBitmap() const
    {
        // static data: the image reads the arrays in place and never frees them.
        wxImage image(width, height, const_cast<uint8_t*>(rgb.data()),
            withAlpha ? const_cast<uint8_t*>(alpha.data()) : nullptr, true);
        return wxBitmap(image);
    }
};

// ---- Shapes (coordinates in pixels, y downwards) ----

auto Disc(double cx, double cy, double r)
{
    return [=](double x, double y) { return std::hypot(x - cx, y - cy) <= r; };
}

auto Box(double x0, double y0, double x1, double y1)
{
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

// Points within halfWidth of the segment (a rounded stroke).
auto Stroke(double ax, double ay, double bx, double by, double halfWidth)
{
    return [=](double x, double y) {
        const double dx = bx - ax, dy = by - ay;
        const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(x - ax - t * dx, y - ay - t * dy) <= halfWidth;
    };
}

struct Point {
    double x, y;
};

// Even-odd rule over the polygon's edges.
auto Polygon(std::vector<Point> points)
{
    return [points = std::move(points)](double x, double y) {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point& a = points[i];
            const Point& b = points[j];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    };
}

// A polyline check mark through three points.
void CheckMark(Raster& r, Point a, Point b, Point c, double halfWidth, Rgb colour)
{
    r.Fill(Stroke(a.x, a.y, b.x, b.y, halfWidth), colour);
    r.Fill(Stroke(b.x, b.y, c.x, c.y, halfWidth), colour);
}

// An arrow from tail to the tip, its head a triangle of the given length.
void Arrow(Raster& r, Point tail, Point tip, double halfWidth, double head, Rgb colour)
{
    const double dx = tip.x - tail.x, dy = tip.y - tail.y;
    const double length = std::hypot(dx, dy);
    const double ux = dx / length, uy = dy / length;
    const Point base{tip.x - ux * head, tip.y - uy * head};
    r.Fill(Stroke(tail.x, tail.y, base.x, base.y, halfWidth), colour);
    const double side = head * 0.6;
    r.Fill(Polygon({tip, {base.x - uy * side, base.y + ux * side}, {base.x + uy * side, base.y - ux * side}}), colour);
}

// ---- Status icons, 16 x 16 with alpha ----

constexpr Rgb kWhite{255, 255, 255};

Raster TaughtIcon()
{
    Raster r(16, 16, true);
    CheckMark(r, {2.5, 8.5}, {6.0, 12.0}, {13.5, 3.5}, 1.9, {30, 150, 40});
    return r;
}

Raster ErrorIcon()
{
    Raster r(16, 16, true);
    r.Fill(Disc(8, 8, 7.5), {210, 30, 30});
    r.Fill(Box(3.5, 6.5, 12.5, 9.5), kWhite);
    return r;
}

Raster WarningIcon()
{
    Raster r(16, 16, true);
    r.Fill(Polygon({{8, 0.5}, {15.5, 15}, {0.5, 15}}), {245, 150, 20});
    r.Fill(Box(7.1, 5, 8.9, 10.5), {20, 20, 20});
    r.Fill(Disc(8, 12.6, 1.1), {20, 20, 20});
    return r;
}

Raster InfoIcon()
{
    Raster r(16, 16, true);
    r.Fill(Disc(8, 8, 7.5), {40, 100, 205});
    r.Fill(Disc(8, 4.6, 1.3), kWhite);
    r.Fill(Box(6.9, 7, 9.1, 13), kWhite);
    return r;
}

// ---- Charts of coloured patches ----

// A patch colour from its place: hues around the circle, alternating in lightness. No
// patch is as deep a red as the arrows and lights that mark a corner.
Rgb PatchColour(int column, int row, int columns)
{
    const double hue = std::fmod((row * columns + column) * 47.0, 360.0) / 60.0;
    const double value = (column + row) % 2 ? 0.92 : 0.72, saturation = 0.55;
    const double c = value * saturation, x = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1)), m = value - c;
    double rgb[3] = {0, 0, 0};
    switch (int(hue)) {
    case 0: rgb[0] = c, rgb[1] = x; break;
    case 1: rgb[0] = x, rgb[1] = c; break;
    case 2: rgb[1] = c, rgb[2] = x; break;
    case 3: rgb[1] = x, rgb[2] = c; break;
    case 4: rgb[0] = x, rgb[2] = c; break;
    default: rgb[0] = c, rgb[2] = x; break;
    }
    auto byte = [m](double v) { return uint8_t(std::lround((v + m) * 255)); };
    return {byte(rgb[0]), byte(rgb[1]), byte(rgb[2])};
}

struct Chart {
    double left, top, patch;  // sheet origin of the first patch, patch side
    int columns, rows;
    double Right() const { return left + columns * patch; }
    double Bottom() const { return top + rows * patch; }
};

void DrawChart(Raster& r, const Chart& chart)
{
    const double margin = 6;
    r.Fill(Box(chart.left - margin - 1, chart.top - margin - 1, chart.Right() + margin + 1, chart.Bottom() + margin + 1),
        {150, 150, 150});
    r.Fill(Box(chart.left - margin, chart.top - margin, chart.Right() + margin, chart.Bottom() + margin), kWhite);
    for (int row = 0; row < chart.rows; ++row)
        for (int column = 0; column < chart.columns; ++column) {
            const double x = chart.left + column * chart.patch, y = chart.top + row * chart.patch;
            r.Fill(Box(x + 1, y + 1, x + chart.patch - 1, y + chart.patch - 1), PatchColour(column, row, chart.columns),
                x, y, x + chart.patch, y + chart.patch);
        }
}

enum class Corner { TopLeft, BottomLeft, BottomRight, TopRight };

// The centre of the corner patch, and the outward direction of that corner.
Point CornerPatch(const Chart& chart, Corner corner, double* outX, double* outY)
{
    const bool right = corner == Corner::BottomRight || corner == Corner::TopRight;
    const bool bottom = corner == Corner::BottomLeft || corner == Corner::BottomRight;
    *outX = right ? 1 : -1;
    *outY = bottom ? 1 : -1;
    return {right ? chart.Right() - chart.patch / 2 : chart.left + chart.patch / 2,
        bottom ? chart.Bottom() - chart.patch / 2 : chart.top + chart.patch / 2};
}

constexpr Rgb kMarkRed{225, 20, 20};
constexpr Rgb kTableGrey{228, 228, 228};

// 160 x 120: the chart, its corner patch ringed and pointed at by a red arrow from
// outside the sheet; the last picture shows a large green check mark over the chart.
Raster CornerPicture(int ordinal)
{
    Raster r(160, 120, false, kTableGrey);
    const Chart chart{34, 26, 13, 7, 5};
    DrawChart(r, chart);
    if (ordinal == 4) {
        CheckMark(r, {48, 62}, {72, 88}, {116, 30}, 7, {20, 160, 40});
        return r;
    }
    const Corner corners[] = {Corner::TopLeft, Corner::BottomLeft, Corner::BottomRight, Corner::TopRight};
    double ox = 0, oy = 0;
    const Point centre = CornerPatch(chart, corners[ordinal], &ox, &oy);
    const double half = chart.patch / 2;
    auto ring = [=](double x, double y) {
        const double dx = std::fabs(x - centre.x), dy = std::fabs(y - centre.y);
        return std::max(dx, dy) <= half + 1.5 && std::max(dx, dy) >= half - 0.5;
    };
    r.Fill(ring, kMarkRed);
    Arrow(r, {centre.x + ox * 30, centre.y + oy * 22}, {centre.x + ox * (half + 2), centre.y + oy * (half + 2)}, 1.8,
        8, kMarkRed);
    return r;
}

// ---- Barbieri move-pad keys, 32 x 32 with alpha ----

enum class KeySymbol { Left, Up, Right, Down, UpDown };

Raster KeyIcon(KeySymbol symbol)
{
    Raster r(32, 32, true);
    auto rounded = [](double inset, double radius) {
        return [=](double x, double y) {
            const double cx = std::clamp(x, inset + radius, 32 - inset - radius);
            const double cy = std::clamp(y, inset + radius, 32 - inset - radius);
            return std::hypot(x - cx, y - cy) <= radius;
        };
    };
    r.Fill(rounded(1, 5), {105, 105, 110});
    r.Fill(rounded(3, 4), {196, 196, 200});
    constexpr Rgb ink{45, 45, 50};
    switch (symbol) {
    case KeySymbol::Left: Arrow(r, {25, 16}, {6, 16}, 2.2, 9, ink); break;
    case KeySymbol::Up: Arrow(r, {16, 25}, {16, 6}, 2.2, 9, ink); break;
    case KeySymbol::Right: Arrow(r, {7, 16}, {26, 16}, 2.2, 9, ink); break;
    case KeySymbol::Down: Arrow(r, {16, 7}, {16, 26}, 2.2, 9, ink); break;
    case KeySymbol::UpDown:
        Arrow(r, {16, 16}, {16, 5}, 2.2, 7, ink);
        Arrow(r, {16, 16}, {16, 27}, 2.2, 7, ink);
        break;
    }
    return r;
}

// ---- Barbieri heads over a chart corner, 180 x 120 opaque ----

// The measuring head seen from above over the corner patch: a body reaching in from
// outside the chart with the aperture ring over the patch. The qb head is blue-grey
// and throws its red pointer light onto the patch.
Raster HeadPicture(Corner corner, bool qb)
{
    Raster r(180, 120, false, kTableGrey);
    const Chart chart{40, 28, 12, 9, 6};
    DrawChart(r, chart);
    double ox = 0, oy = 0;
    const Point centre = CornerPatch(chart, corner, &ox, &oy);
    const Rgb body = qb ? Rgb{70, 90, 120} : Rgb{80, 80, 84};
    // The body: a slab from the aperture outwards and up, as the head's carriage runs
    // along the top of the table.
    const double x0 = std::min(centre.x, centre.x + ox * 34), x1 = std::max(centre.x, centre.x + ox * 34);
    r.Fill(Box(x0 - 12, centre.y - 26, x1 + 12, centre.y + 8), body);
    r.Fill(Box(x0 - 10, centre.y - 24, x1 + 10, centre.y - 18), {140, 140, 146});
    r.Fill(Disc(centre.x, centre.y, 8.5), {30, 30, 32});
    r.Fill(Disc(centre.x, centre.y, 5.5), qb ? Rgb{240, 40, 30} : Rgb{210, 210, 215});
    if (qb)
        r.Fill(Disc(centre.x, centre.y, 2.5), {255, 200, 190});
    return r;
}

// ---- Tables ----

struct Entry {
    int ordinal;  // -1: none
    int id;       // -1: none
    Raster (*paint)();
};

template <int N>
Raster Corner_() { return CornerPicture(N); }
template <KeySymbol S>
Raster Key_() { return KeyIcon(S); }
template <Corner C, bool Qb>
Raster Head_() { return HeadPicture(C, Qb); }

const Entry kStatus[] = {
    {-1, ID_MD_STATUS_TAUGHT, TaughtIcon},
    {3, ID_MD_STATUS_ERROR, ErrorIcon},
    {-1, ID_MD_STATUS_WARNING, WarningIcon},
    {kMDStatusInfoOrdinal, -1, InfoIcon},
};

const Entry kI1iO[] = {
    {0, ID_MD_I1IO_CORNER_PICTURE_FIRST, Corner_<0>},
    {1, ID_MD_I1IO_CORNER_PICTURE_FIRST + 1, Corner_<1>},
    {2, ID_MD_I1IO_CORNER_PICTURE_FIRST + 2, Corner_<2>},
    {3, ID_MD_I1IO_CORNER_PICTURE_FIRST + 3, Corner_<3>},
    {4, ID_MD_I1IO_CORNER_PICTURE_FIRST + 4, Corner_<4>},
};

const Entry kBarbieri[] = {
    {0, ID_MD_BARBIERI_PICTURE_FIRST, Key_<KeySymbol::Left>},
    {1, ID_MD_BARBIERI_PICTURE_FIRST + 1, Key_<KeySymbol::Up>},
    {2, ID_MD_BARBIERI_PICTURE_FIRST + 2, Key_<KeySymbol::Right>},
    {3, ID_MD_BARBIERI_PICTURE_FIRST + 3, Key_<KeySymbol::Down>},
    {4, ID_MD_BARBIERI_PICTURE_FIRST + 4, Key_<KeySymbol::UpDown>},
    {5, ID_MD_BARBIERI_PICTURE_FIRST + 5, Head_<Corner::TopLeft, false>},
    {6, ID_MD_BARBIERI_PICTURE_FIRST + 6, Head_<Corner::TopRight, false>},
    {7, ID_MD_BARBIERI_PICTURE_FIRST + 7, Head_<Corner::BottomRight, false>},
    {8, ID_MD_BARBIERI_PICTURE_FIRST + 8, Head_<Corner::TopLeft, true>},
    {9, ID_MD_BARBIERI_PICTURE_FIRST + 9, Head_<Corner::TopRight, true>},
    {10, ID_MD_BARBIERI_PICTURE_FIRST + 10, Head_<Corner::BottomRight, true>},
};

// The entry that answers to index, its raster painted with the whole table on first use
// and kept in store (main thread only, like every window).
template <size_t N>
wxBitmap Lookup(const Entry (&table)[N], std::vector<Raster>& store, uint64_t index)
{
    if (store.empty())
        for (const Entry& e : table)
            store.push_back(e.paint());
    for (size_t i = 0; i < N; ++i)
        if ((table[i].ordinal >= 0 && index == uint64_t(table[i].ordinal)) ||
            (table[i].id >= 0 && index == uint64_t(table[i].id)))
            return store[i].ToBitmap();
    return wxBitmap();
}

}  // namespace

wxBitmap MDStatusBitmapsFunc(uint64_t index)
{
    if (index == 0 || index == uint64_t(ID_MD_STATUS_BLANK))
        return wxBitmap(kBlankXpm);
    static std::vector<Raster> store;
    return Lookup(kStatus, store, index);
}

wxBitmap MDi1iOBitmapsFunc(uint64_t index)
{
    static std::vector<Raster> store;
    return Lookup(kI1iO, store, index);
}

wxBitmap MDBarbieriSpectroBitmapsFunc(uint64_t index)
{
    static std::vector<Raster> store;
    return Lookup(kBarbieri, store, index);
}
