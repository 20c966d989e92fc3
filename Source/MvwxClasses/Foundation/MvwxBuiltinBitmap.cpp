/*
 * Paints twenty 16 x 16 icons in code and hands them out as bitmaps by index. The first request
 * runs Paint over each valid index and fills one static array; later requests only wrap those
 * bytes in an image. Slot maps the two index ranges to places in that array and is the one test of
 * what exists, so a new icon needs a place there and a branch in Paint. Installing hands the
 * lookup function to the picture table.
 */
#include "MvwxClasses/Foundation/MvwxBuiltinBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include <wx/image.h>

#include "MvwxClasses/Foundation/MvwxBase.h"

namespace {

constexpr int kSide = 16;
constexpr int kPixels = kSide * kSide;
constexpr unsigned kFirstLow = 2, kLastLow = 13;     // grey ... 8 colours, Lab
constexpr unsigned kFirstHigh = 21, kLastHigh = 28;  // 9 ... 15 colours, CMY
constexpr int kIconCount = int(kLastLow - kFirstLow + 1 + kLastHigh - kFirstHigh + 1);

struct Rgb {
    uint8_t r, g, b;
};

// One icon's pixel bytes and its alpha plane, kept for the process's life: the images
// are made over them without a copy.
struct Icon {
    uint8_t rgb[kPixels * 3] = {};
    uint8_t alpha[kPixels] = {};  // 0 outside the shapes

    // Pixels outside the 16 x 16 square are dropped, so a shape may overhang the edge without
    // writing past the arrays.
    void Set(int x, int y, Rgb c, uint8_t a = 255)
    {
        if (x < 0 || y < 0 || x >= kSide || y >= kSide)
            return;
        uint8_t* p = rgb + 3 * (y * kSide + x);
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        alpha[y * kSide + x] = a;
    }
    void Box(int x0, int y0, int x1, int y1, Rgb c)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Set(x, y, c);
    }
};

// 3 x 5 digits and "C" for the tile labels, one row per byte, bit 2 the left column.
constexpr uint8_t kGlyphs[11][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {7, 4, 4, 4, 7},
};
constexpr int kGlyphC = 10;

void DrawGlyph(Icon& icon, int glyph, int left, int top, Rgb c)
{
    // 4 >> col tests bit 2 for the left column and bit 0 for the right one: a row byte of 6 lights
    // the left two pixels.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            if (kGlyphs[glyph][row] & (4 >> col))
                icon.Set(left + col, top + row, c);
}

// Pixel-centre distance from (cx, cy).
double Distance(int x, int y, double cx, double cy) { return std::hypot(x + 0.5 - cx, y + 0.5 - cy); }

void GreySquare(Icon& icon)
{
    icon.Box(2, 2, 13, 13, {96, 96, 96});
    icon.Box(3, 3, 12, 12, {128, 128, 128});
}

// Additive discs: their overlaps show the mixed colours.
void RgbDiscs(Icon& icon)
{
    struct Disc {
        double cx, cy;
        int channel;
    };
    const Disc discs[] = {{8.0, 5.5, 0}, {5.2, 10.4, 1}, {10.8, 10.4, 2}};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            int sum[3] = {0, 0, 0};
            bool inside = false;
            for (const Disc& d : discs)
                if (Distance(x, y, d.cx, d.cy) <= 4.6) {
                    // Set, not added: a pixel in two discs gets 255 in two channels, so red over
                    // green shows yellow.
                    sum[d.channel] = 255;
                    inside = true;
                }
            if (inside)
                icon.Set(x, y, {uint8_t(sum[0]), uint8_t(sum[1]), uint8_t(sum[2])});
        }
}

void FourSquares(Icon& icon, Rgb lastColour)
{
    // Each square is 7 pixels a side and they touch, which leaves rows and columns 0 and 15
    // transparent.
    icon.Box(1, 1, 7, 7, {0, 174, 239});
    icon.Box(8, 1, 14, 7, {236, 0, 140});
    icon.Box(1, 8, 7, 14, {255, 242, 0});
    icon.Box(8, 8, 14, 14, lastColour);
}

// A framed tile with an orange-violet-green gradient and the number of colours; darker
// tiles for 9 colours and more.
void ColourTile(Icon& icon, int colours, bool darker)
{
    const double shade = darker ? 0.78 : 1.0;
    const Rgb frame{64, 64, 64};
    for (int y = 1; y <= 14; ++y)
        for (int x = 1; x <= 14; ++x) {
            if (x == 1 || x == 14 || y == 1 || y == 14) {
                icon.Set(x, y, frame);
                continue;
            }
            // Orange at the top left, violet at the top right, green at the bottom.
            const double u = (x - 2) / 11.0, v = (y - 2) / 11.0;
            // u and v run from 0 to 1 over pixels 2 to 13. At v = 1 the horizontal part drops out,
            // so the bottom row is (168, 224, 160) before shading.
            const double r = (1 - v) * ((1 - u) * 255 + u * 196) + v * 168;
            const double g = (1 - v) * ((1 - u) * 196 + u * 160) + v * 224;
            const double b = (1 - v) * ((1 - u) * 140 + u * 232) + v * 160;
            icon.Set(x, y, {uint8_t(r * shade), uint8_t(g * shade), uint8_t(b * shade)});
        }
    int glyphs[3];
    int count = 0;
    if (colours >= 10)
        glyphs[count++] = colours / 10;
    glyphs[count++] = colours % 10;
    glyphs[count++] = kGlyphC;
    // A glyph takes three pixels and a gap, with no gap after the last: "15C" is 11 wide and
    // starts at 2, "9C" is 7 wide and starts at 4.
    const int width = count * 4 - 1;
    int left = (kSide - width) / 2;
    for (int i = 0; i < count; ++i, left += 4)
        DrawGlyph(icon, glyphs[i], left, 6, {32, 24, 40});
}

// The hue circle at full saturation on the rim, fading to mid-grey in the middle.
void HueDisc(Icon& icon)
{
    constexpr double kRadius = 7.5;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const double dx = x + 0.5 - 8.0, dy = y + 0.5 - 8.0;
            const double radius = std::hypot(dx, dy);
            if (radius > kRadius)
                continue;
            // atan2 gives up to half a turn either way; the added turn keeps the value positive,
            // from 3 to 9, and % 6 below picks the sector. Straight up is 7.5: sector 1 with f =
            // 0.5, a yellow green. dy is negated because y grows downwards.
            const double hue = (std::atan2(-dy, dx) / (2 * std::numbers::pi) + 1.0) * 6.0;
            const double f = std::fmod(hue, 1.0);
            double c[3];
            switch (int(hue) % 6) {
            case 0: c[0] = 1, c[1] = f, c[2] = 0; break;
            case 1: c[0] = 1 - f, c[1] = 1, c[2] = 0; break;
            case 2: c[0] = 0, c[1] = 1, c[2] = f; break;
            case 3: c[0] = 0, c[1] = 1 - f, c[2] = 1; break;
            case 4: c[0] = f, c[1] = 0, c[2] = 1; break;
            default: c[0] = 1, c[1] = 0, c[2] = 1 - f; break;
            }
            const double s = radius / kRadius;
            uint8_t out[3];
            for (int k = 0; k < 3; ++k)
                out[k] = uint8_t(std::lround(128.0 * (1 - s) + 255.0 * c[k] * s));
            icon.Set(x, y, {out[0], out[1], out[2]});
        }
}

void Paint(Icon& icon, unsigned index)
{
    if (index == 2)
        GreySquare(icon);
    else if (index == 3)
        RgbDiscs(icon);
    else if (index == 4)
        FourSquares(icon, {0, 0, 0});
    else if (index >= 5 && index <= 12)
        ColourTile(icon, int(index) - 4, false);
    else if (index == 13)
        HueDisc(icon);
    else if (index >= 21 && index <= 27)
        ColourTile(icon, int(index) - 12, true);
    else if (index == 28)
        FourSquares(icon, {255, 255, 255});
}

// Index 13 goes to place 11 and index 21 to place 12, so the gap from 14 to 20 takes no memory; an
// index outside both ranges gives -1.
int Slot(unsigned index)
{
    if (index >= kFirstLow && index <= kLastLow)
        return int(index - kFirstLow);
    if (index >= kFirstHigh && index <= kLastHigh)
        return int(index - kFirstHigh + kLastLow - kFirstLow + 1);
    return -1;
}

Icon* Icons()
{
    // A static initialiser runs once, even when threads arrive together, and store is static
    // itself, so the pointer outlives the lambda.
    static Icon* icons = [] {
        static Icon store[kIconCount];
        for (unsigned index = kFirstLow; index <= kLastHigh; ++index)
            if (Slot(index) >= 0)
                Paint(store[Slot(index)], index);
        return store;
    }();
    return icons;
}

wxBitmap PictureOfIndex(int index) { return index < 0 ? wxBitmap() : MvwxBuiltinBitmap(unsigned(index)); }

}  // namespace

wxBitmap MvwxBuiltinBitmap(unsigned int index)
{
    const int slot = Slot(index);
    if (slot < 0)
        return wxBitmap();
    Icon& icon = Icons()[slot];
    // The last argument tells wxImage that it does not own the bytes; without it the image would
    // free static memory.
    const wxImage image(kSide, kSide, icon.rgb, icon.alpha, true);
    return wxBitmap(image);
}

void MvwxInstallBuiltinBitmaps() { MvwxSetPictureTable(&PictureOfIndex); }
