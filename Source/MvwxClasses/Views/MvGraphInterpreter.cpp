/*
 * Runs a small text language of drawing commands against a surface. Run splits the text into words
 * with Reader, keeps ranges, current point, colours and font in the caller's MvGraphState, and
 * turns data coordinates into pixels through MapX and MapY. Many commands change only the state,
 * so order in the text matters: a range has to precede the shapes it scales, and background and
 * grid settings show when the background is next painted. Missing operands read as 0 and unknown
 * words are dropped, so a faulty text is drawn as far as it goes.
 */
#include "MvwxClasses/Views/MvGraphInterpreter.h"

#include <cmath>
#include <cstring>
#include <string>

#include "MvCore/MvString.h"

MvGraphSurface::~MvGraphSurface() = default;
MvGraphBackground::~MvGraphBackground() = default;

namespace {
// Numeric words up to this length parse from a copy on the stack.
constexpr size_t kMaxStackWord = 63;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The reader over one text: plain words for numbers, quoted words for the rest.
struct Reader {
    const char* text;
    size_t length;
    size_t pos = 0;
    char ender = 0;  // the byte that ended the last word, 0 at the end of the text

    void SkipSeparators()
    {
        while (pos < length && IsSeparator(text[pos]))
            ++pos;
    }
    std::string_view Plain()
    {
        SkipSeparators();
        const size_t start = pos;
        while (pos < length && !IsSeparator(text[pos]))
            ++pos;
        ender = pos < length ? text[pos] : '\0';
        return std::string_view(text + start, pos - start);
    }
    // A word that starts with a double quote runs to the next unescaped one.
    std::string_view Quoted()
    {
        SkipSeparators();
        if (pos >= length || text[pos] != '"')
            return Plain();
        const size_t start = pos++;
        // A backslash takes the next byte with it, so an escaped quote does not end the word;
        // without a closing quote the word runs to the end of the text. Quotes and backslashes
        // stay in the returned view.
        while (pos < length && text[pos] != '"') {
            if (text[pos] == '\\' && pos + 1 < length)
                ++pos;
            ++pos;
        }
        if (pos < length)
            ++pos;  // the closing quote
        ender = pos < length ? text[pos] : '\0';
        return std::string_view(text + start, pos - start);
    }
    double Real()
    {
        const std::string_view w = Plain();
        if (w.empty())
            return 0.0;
        // ParseDouble takes a terminated string and the view has no terminator, so the word is
        // copied, through std::string when it is over 63 bytes.
        if (w.size() > kMaxStackWord)
            return ParseDouble(std::string(w).c_str());
        char buffer[kMaxStackWord + 1];
        std::memcpy(buffer, w.data(), w.size());
        buffer[w.size()] = '\0';
        return ParseDouble(buffer);
    }
    // atoi: optional sign and decimal digits; out-of-range values saturate.
    int Integer()
    {
        const std::string_view w = Plain();
        size_t i = 0;
        bool negative = false;
        if (i < w.size() && (w[i] == '+' || w[i] == '-'))
            negative = w[i++] == '-';
        int64_t value = 0;
        // Digits stop being added once value passes 2147483648, which keeps it far within int64_t
        // yet still shows that it is out of range. So 99999999999 gives 2147483647, -2147483648
        // stays exact and 12abc gives 12.
        for (; i < w.size() && w[i] >= '0' && w[i] <= '9'; ++i)
            if (value <= int64_t(INT32_MAX) + 1)
                value = value * 10 + (w[i] - '0');
        if (negative)
            value = -value;
        if (value > INT32_MAX)
            return INT32_MAX;
        if (value < INT32_MIN)
            return INT32_MIN;
        return int(value);
    }
    // Keeps the low eight bits instead of clamping: 256 gives 0, 300 gives 44 and -1 gives 255.
    uint8_t Byte() { return uint8_t(unsigned(Integer()) & 0xFFu); }
    // Words left after pos, counted up to limit.
    int64_t WordsLeft(int64_t limit) const
    {
        int64_t count = 0;
        size_t p = pos;
        while (count < limit) {
            while (p < length && IsSeparator(text[p]))
                ++p;
            if (p >= length)
                break;
            while (p < length && !IsSeparator(text[p]))
                ++p;
            ++count;
        }
        return count;
    }
};

// The integer part toward zero, clamped like the mapped coordinates; NaN gives 0.
int TruncPixel(double value)
{
    // Only NaN differs from itself. It has to go first, because the range tests below are false
    // for it and its conversion to int would be undefined.
    if (!(value == value))
        return 0;
    if (value > kMvGraphMaxPixel)
        return int(kMvGraphMaxPixel);
    if (value < -kMvGraphMaxPixel)
        return -int(kMvGraphMaxPixel);
    return int(value);
}

void PixelRect(const MvGraphState& s, double x0, double y0, double x1, double y1, int& left,
               int& top, int& width, int& height)
{
    const int px0 = s.MapX(x0), px1 = s.MapX(x1);
    const int py0 = s.MapY(y0), py1 = s.MapY(y1);
    left = px0;
    width = int(int64_t(px1) - px0);
    top = py0 < py1 ? py0 : py1;
    height = py0 < py1 ? py1 - py0 : py0 - py1;
}

// Moves the anchor by the measured size before drawing. A text of 40 by 10 pixels at (100, 100)
// with alignH 1 and alignV 3 goes to (60, 90). At rotation 90 the text's own axes are turned, so
// the same shifts go down and left, giving (90, 140). Other angles take the unturned shifts.
void DrawText(MvGraphSurface& surface, const MvGraphState& s, std::string_view word, double x, double y)
{
    // All double quotes at either end go.
    size_t b = 0, e = word.size();
    while (b < e && word[b] == '"')
        ++b;
    while (e > b && word[e - 1] == '"')
        --e;
    const std::string_view text = word.substr(b, e - b);
    int64_t px = s.MapX(x), py = s.MapY(y);
    double w = 0, h = 0;
    surface.MeasureText(text, w, h);
    const int64_t W = MvGraphRound(w), H = MvGraphRound(h);
    const bool turned = s.rotation == 90;
    int64_t shiftH = 0, shiftV = 0;
    if (s.alignH == 2)
        shiftH = W / 2;
    else if (s.alignH == 1)
        shiftH = W;
    if (s.alignV == 2)
        shiftV = H / 2;
    else if (s.alignV == 3)
        shiftV = H;
    if (turned) {
        py += shiftH;
        px -= shiftV;
    } else {
        px -= shiftH;
        py -= shiftV;
    }
    const int ix = TruncPixel(double(px)), iy = TruncPixel(double(py));
    surface.Text(text, ix, iy, s.rotation == 0 ? 0.0 : s.rotation * M_PI / 180.0);
}
}  // namespace

// Adds one half and cuts toward zero, so 2.5 gives 3 and -2.7 gives -2. NaN and huge values are
// handled by TruncPixel.
int MvGraphRound(double value) { return TruncPixel(value + 0.5); }

// The drawing, background and plot area colours, the grid switch and the line width are not reset
// and carry over. Run does not call this, so a caller that wants a fresh start has to.
void MvGraphState::ResetForInterpretation()
{
    rangeX0 = rangeY0 = 0;
    rangeX1 = rangeY1 = 1;
    gridX0 = gridY0 = gridX1 = gridY1 = 0;
    curX = curY = 0;
    pointRadius = 2.0;
    alignH = 0;
    alignV = 3;
    rotation = 0;
    fontSize = kMvGraphDefaultFontSize;
    fontWeight = kMvGraphNormalWeight;
    applied = MvGraphColour{};
}

// Each bound is taken on its own: a NaN or infinite one keeps the old value, so the mapping does
// not scale by it.
void MvGraphState::SetRange(double x0, double y0, double x1, double y1)
{
    if (std::isfinite(x0))
        rangeX0 = x0;
    if (std::isfinite(y0))
        rangeY0 = y0;
    if (std::isfinite(x1))
        rangeX1 = x1;
    if (std::isfinite(y1))
        rangeY1 = y1;
}

void MvGraphState::SetGridRange(double x0, double y0, double x1, double y1)
{
    if (std::isfinite(x0))
        gridX0 = x0;
    if (std::isfinite(y0))
        gridY0 = y0;
    if (std::isfinite(x1))
        gridX1 = x1;
    if (std::isfinite(y1))
        gridY1 = y1;
}

// An empty range would divide by zero, so it maps everything to 0. With left 0, right 200 and a
// range of 0 to 1, 0.25 maps to 50.
int MvGraphState::MapX(double x) const
{
    if (rangeX1 == rangeX0)
        return 0;
    return MvGraphRound(left + (x - rangeX0) * (double(right) - left) / (rangeX1 - rangeX0));
}

// The lower bound maps to bottom, so larger values lie higher: with bottom 100, top 0 and a range
// of 0 to 1, 0.25 maps to 75.
int MvGraphState::MapY(double y) const
{
    if (rangeY1 == rangeY0)
        return 0;
    return MvGraphRound(bottom + (y - rangeY0) * (double(top) - bottom) / (rangeY1 - rangeY0));
}

// Records the colour in applied, from which MvGraphPaintPlainBackground restores it after its own
// direct SetColour calls.
void MvGraphState::ApplyColour(MvGraphSurface& surface, MvGraphColour colour)
{
    applied = colour;
    surface.SetColour(colour);
}

void MvGraphState::ApplyFont(MvGraphSurface& surface) const
{
    surface.SetFont(fontSize, fontWeight, drawing);
}

void MvGraphPaintPlainBackground(MvGraphSurface& surface, MvGraphState& state, bool hasImage)
{
    const MvGraphColour kept = state.applied;
    surface.SetColour(state.background);
    surface.Rectangle(0, 0, state.paneWidth, state.paneHeight);
    if (state.grid)
        MvGraphDrawGrid(surface, state, hasImage);
    state.ApplyColour(surface, kept);
}

// First fits the grid bounds to the range and stores them in the state. With grid bounds of 0 to 0
// and a range of 10 to 20, the upper bound becomes 20, and then the lower one, being below 10,
// becomes 10. The upper bound has to be settled first, as the test for the lower one compares
// against it.
void MvGraphDrawGrid(MvGraphSurface& surface, MvGraphState& s, bool hasImage)
{
    if (s.gridX1 <= s.gridX0 || s.gridX1 > s.rangeX1)
        s.gridX1 = s.rangeX1;
    if (s.gridX1 <= s.gridX0 || s.gridX0 < s.rangeX0)
        s.gridX0 = s.rangeX0;
    if (s.gridY1 <= s.gridY0 || s.gridY1 > s.rangeY1)
        s.gridY1 = s.rangeY1;
    if (s.gridY1 <= s.gridY0 || s.gridY0 < s.rangeY0)
        s.gridY0 = s.rangeY0;
    const bool validX = s.gridX0 < s.gridX1, validY = s.gridY0 < s.gridY1;
    const double x0 = validX ? s.gridX0 : s.rangeX0, x1 = validX ? s.gridX1 : s.rangeX1;
    const double y0 = validY ? s.gridY0 : s.rangeY0, y1 = validY ? s.gridY1 : s.rangeY1;

    if (!hasImage && validX && validY) {
        int left, top, width, height;
        PixelRect(s, s.gridX0, s.gridY0, s.gridX1, s.gridY1, left, top, width, height);
        surface.SetColour(s.plotArea);
        surface.Rectangle(left, top, width, height);
    }
    const uint8_t alpha = s.drawing.a;
    auto line = [&](double ax, double ay, double bx, double by) {
        surface.Line(s.MapX(ax), s.MapY(ay), s.MapX(bx), s.MapY(by));
        s.curX = bx;
        s.curY = by;
    };
    if (x1 - x0 > 0 && y1 - y0 > 0) {
        // The step is a tenth of the width's power of ten: a width of 100 gives 10. Exponents one
        // apart are raised to the larger, so 100 by 50 uses 10 on both axes, while 100 by 1 uses
        // 10 and 0.1.
        int ex = int(std::log10(x1 - x0)), ey = int(std::log10(y1 - y0));
        if (ex - ey == 1 || ey - ex == 1)
            ex = ey = ex > ey ? ex : ey;
        const double stepX = std::pow(10.0, ex - 1), stepY = std::pow(10.0, ey - 1);
        auto lines = [&](double lo, double hi, double step, bool vertical) {
            const double first = std::trunc(lo / step), last = std::trunc(hi / step);
            // Written as a negated test so that NaN returns too. It also caps the loop and keeps
            // the conversion to int64_t below in range.
            if (!(last - first <= kMvGraphMaxGridLines))
                return;
            // Whole-number steps from first: k + 1 may equal k for huge k.
            const int64_t steps = int64_t(last - first);
            for (int64_t i = 0; i <= steps; ++i) {
                const double k = first + double(i);
                const double at = k * step;
                // Lines on an edge are left out. From 0 to 250 in steps of 10, k runs from 0 to
                // 25; 0 and 25 are dropped as edges, 10 and 20 get the darker 128 and the others
                // 192.
                if (!(at > lo && at < hi))
                    continue;
                const uint8_t grey = k == 0 ? 64 : std::fmod(k, 10.0) == 0 ? 128 : 192;
                surface.SetColour(MvGraphColour{grey, grey, grey, alpha});
                if (vertical)
                    line(at, y0, at, y1);
                else
                    line(x0, at, x1, at);
            }
        };
        lines(x0, x1, stepX, true);
        lines(y0, y1, stepY, false);
    }
    surface.SetColour(MvGraphColour{0, 0, 0, alpha});
    // A grid inset from the lower bound on both axes gets a frame in data coordinates. Otherwise
    // the frame runs round the pane, whose last pixel is at its size less 1.
    if (s.gridX0 != s.rangeX0 && s.gridY0 != s.rangeY0 && validX && validY) {
        line(s.gridX0, s.gridY0, s.gridX0, s.gridY1);
        line(s.gridX0, s.gridY1, s.gridX1, s.gridY1);
        line(s.gridX1, s.gridY1, s.gridX1, s.gridY0);
        line(s.gridX1, s.gridY0, s.gridX0, s.gridY0);
    } else {
        const int w = s.paneWidth - 1, h = s.paneHeight - 1;
        surface.Line(0, 0, w, 0);
        surface.Line(w, 0, w, h);
        surface.Line(w, h, 0, h);
        surface.Line(0, h, 0, 0);
    }
}

void MvGraphInterpreter::Run(const char* text, size_t length, MvGraphState& s, MvGraphSurface& surface,
                             MvGraphBackground* background)
{
    Reader r{text, length};
    for (;;) {
        // An empty word means the text is used up. An empty quoted word still has its two quotes
        // and does not stop the run.
        const std::string_view word = r.Quoted();
        if (word.empty() || word == "end")
            return;
        const char c0 = word[0];
        if (c0 == '#') {
            // A comment word that ends its line ends the comment with it.
            if (r.ender != '\0' && !IsLineEnd(r.ender))
                while (r.pos < length && !IsLineEnd(text[r.pos]))
                    ++r.pos;
            continue;
        }
        const size_t n = word.size();
        if (n == 1) {
            switch (c0) {
            case 'm': {
                const double x = r.Real();
                s.curY = r.Real();
                s.curX = x;
                break;
            }
            case 'l': {
                // Separate declarators read the operands in text order; as arguments of one call
                // their order would be unspecified.
                const double x = r.Real(), y = r.Real();
                surface.Line(s.MapX(s.curX), s.MapY(s.curY), s.MapX(x), s.MapY(y));
                s.curX = x;
                s.curY = y;
                break;
            }
            case 'f': {
                const double x0 = r.Real(), y0 = r.Real(), x1 = r.Real(), y1 = r.Real();
                int left, top, width, height;
                PixelRect(s, x0, y0, x1, y1, left, top, width, height);
                surface.Rectangle(left, top, width, height);
                break;
            }
            case 't': {
                const std::string_view t = r.Quoted();
                const double x = r.Real(), y = r.Real();
                DrawText(surface, s, t, x, y);
                break;
            }
            case 'p': {
                const double x = r.Real(), y = r.Real();
                // With radius 2 the size is 5, so a point at pixel 50 covers 48 to 52 and stays
                // centred.
                const int radius = TruncPixel(s.pointRadius);
                const int size = TruncPixel(2 * s.pointRadius + 1);
                surface.Circle(int(int64_t(s.MapX(x)) - radius), int(int64_t(s.MapY(y)) - radius), size, size);
                s.curX = x;
                s.curY = y;
                break;
            }
            case 'c': {
                const uint8_t red = r.Byte(), green = r.Byte(), blue = r.Byte();
                s.drawing = MvGraphColour{red, green, blue, s.drawing.a};
                s.ApplyColour(surface, s.drawing);
                break;
            }
            case 'o':
                s.drawing.a = r.Byte();
                s.ApplyColour(surface, s.drawing);
                break;
            case 'r': {
                const double x0 = r.Real(), y0 = r.Real(), x1 = r.Real(), y1 = r.Real();
                s.SetRange(x0, y0, x1, y1);
                break;
            }
            case 'e':
                r.Plain();
                break;
            default:
                break;  // dropped
            }
            continue;
        }
        if (word == "clear") {
            if (background)
                background->RepaintBackground(surface, s);
            else
                MvGraphPaintPlainBackground(surface, s, false);
            // Drawing the grid moves the current point, so it is put back to the origin after
            // painting.
            s.curX = s.curY = 0;
        } else if (word == "fw" || word == "fs") {
            // A size of 0 restores the default and negative values are ignored, but the font is
            // applied again either way.
            const int v = r.Integer();
            if (word == "fs") {
                if (v == 0)
                    s.fontSize = kMvGraphDefaultFontSize;
                else if (v > 0)
                    s.fontSize = v;
            } else if (v >= 0) {
                s.fontWeight = v;
            }
            s.ApplyFont(surface);
        } else if (word == "ft") {
            s.ApplyFont(surface);
        } else if (word == "ps") {
            s.pointRadius = r.Real();
        } else if (word == "al") {
            s.alignH = r.Integer();
            s.alignV = r.Integer();
        } else if (word == "rot") {
            s.rotation = r.Integer();
        } else if (word == "clip") {
            // Integer reads the corners, so 0.9 counts as 0. They may come in any order, as they
            // are sorted after mapping.
            const int x0 = r.Integer(), y0 = r.Integer(), x1 = r.Integer(), y1 = r.Integer();
            const int px0 = s.MapX(x0), px1 = s.MapX(x1), py0 = s.MapY(y0), py1 = s.MapY(y1);
            const int left = px0 < px1 ? px0 : px1, top = py0 < py1 ? py0 : py1;
            surface.Clip(left, top, (px0 < px1 ? px1 : px0) - left, (py0 < py1 ? py1 : py0) - top);
        } else if (word == "unclip") {
            surface.Unclip();
        } else if (word == "bc") {
            const uint8_t red = r.Byte(), green = r.Byte(), blue = r.Byte();
            s.background = MvGraphColour{red, green, blue, s.background.a};
        } else if (word == "bo") {
            s.background.a = r.Byte();
        } else if (word == "lw") {
            s.lineWidth = r.Integer();
            surface.SetPenWidth(s.lineWidth);
        } else if (word == "poly") {
            int64_t count = r.Integer();
            if (count < 1)
                continue;
            // Bounds mPoints by the text, so a count in the billions cannot force a huge
            // allocation.
            count = r.WordsLeft(count);  // a count past the text ends with it
            mPoints.resize(size_t(count) * 2);
            for (int64_t i = 0; i < count; ++i) {
                const double x = r.Real(), y = r.Real();
                mPoints[size_t(i) * 2] = s.MapX(x);
                mPoints[size_t(i) * 2 + 1] = s.MapY(y);
            }
            if (count > 0)
                surface.Polygon(mPoints.data(), int(count));
        } else if (word == "grid") {
            // The word is compared with its quotes if it has them, so only a bare on switches the
            // grid on; any other word switches it off.
            s.grid = r.Quoted() == "on";
        } else if (word == "gridrange") {
            const double x0 = r.Real(), y0 = r.Real(), x1 = r.Real(), y1 = r.Real();
            s.SetGridRange(x0, y0, x1, y1);
        } else if (word == "gridbc") {
            const uint8_t red = r.Byte(), green = r.Byte(), blue = r.Byte();
            s.plotArea = MvGraphColour{red, green, blue, s.plotArea.a};
        } else if (word == "gridbo") {
            s.plotArea.a = r.Byte();
        } else if (word == "domain") {
            // The five operands are read and dropped here so that they are not taken as commands.
            for (int i = 0; i < 5; ++i)
                r.Plain();
        }
        // Anything else is dropped; its operands follow as words of their own.
    }
}
