/*
 * Writes each graph as one string of drawing commands separated by spaces. The r command at the
 * start gives the range of coordinates, and what follows is placed in the graph's own units: a*
 * and b*, percent, or patch number against colour difference. Later commands draw over earlier
 * ones, so the grid comes first and the data after it. Each command leaves a space behind it,
 * which lets the pieces be joined as they are.
 */
#include "QuorvexGraphs.h"

#include <algorithm>
#include <cmath>

#include "MvColor/Science/MvColorTools.h"
#include "MvCore/MvString.h"

namespace {

constexpr double kWebRange = 100.0; // a* and b* from -100 to 100
constexpr double kTolerance = 0.5; // device values off or full within this of 0 or 100

void Line(std::string& out, double x0, double y0, double x1, double y1)
{
    out += MvString::Format("m %f %f l %f %f ", x0, y0, x1, y1).c_str();
}

} // namespace

std::vector<int> QvWebCorners(const MvMatrix& device, const MvMatrix& measured)
{
    const MvArray<int> corners = FindHueCorners(device, measured, kTolerance);
    return std::vector<int>(corners.GetData(), corners.GetData() + corners.GetSize());
}

std::string QvSpiderWeb(const std::vector<QvSpiderSet>& sets, const std::vector<int>& webCorners)
{
    std::string out = MvString::Format("grid off r %f %f %f %f c 192 192 192 lw 1 ", -kWebRange, -kWebRange, kWebRange,
        kWebRange).c_str();
    for (int v = -80; v <= 80; v += 20) {
        Line(out, v, -kWebRange, v, kWebRange);
        Line(out, -kWebRange, v, kWebRange, v);
    }
    out += "c 0 0 0 ";
    Line(out, -kWebRange, 0, kWebRange, 0);
    Line(out, 0, -kWebRange, 0, kWebRange);
    out += MvString::Format("al 1 3 t \"a*\" %f %f al 0 0 t \"b*\" %f %f ", kWebRange - 2, 2.0, 2.0, kWebRange - 2)
               .c_str();
    out += "al 0 3 fs 8 ps 3 lw 2 ";
    for (size_t s = 0; s < sets.size(); ++s) {
        const MvMatrix& lab = sets[s].lab;
        std::vector<int> corners;
        // A set may have fewer patches than the one the corners were found in; corners past its
        // last column are left out and the polygon joins the rest.
        for (int patch : webCorners)
            if (patch < lab.GetCols())
                corners.push_back(patch);
        // This must come before front() below, which needs an element. The skipped set still
        // counts in s, so its legend row stays free.
        if (corners.empty())
            continue;
        out += "c " + sets[s].colour + " ";
        corners.push_back(corners.front()); // closed
        for (size_t i = 0; i < corners.size(); ++i) {
            // Rows 1 and 2 of a Lab column are a* and b*; the lightness in row 0 is not drawn.
            const double a = lab(1, corners[i]);
            const double b = lab(2, corners[i]);
            // After the marker the m goes back to the corner, so that the next l starts from
            // there.
            out += MvString::Format("%s %f %f p %f %f m %f %f ", i == 0 ? "m" : "l", a, b, a, b, a, b).c_str();
        }
        // The legend runs down the left edge in steps of 8: the first set at y 92, the second at
        // 84.
        out += MvString::Format("t \"%s\" %f %f ", sets[s].name.c_str(), -kWebRange + 4, kWebRange - 8.0 * double(s + 1))
                   .c_str();
    }
    return out;
}

std::string QvCurveGraph(const std::vector<QvCurve>& curves)
{
    std::string out = "r -5 -5 105 105 c 220 220 220 lw 1 ";
    for (int v = 0; v <= 100; v += 10) {
        Line(out, v, 0, v, 100);
        Line(out, 0, v, 100, v);
    }
    out += "c 0 0 0 al 2 4 fs 8 ";
    for (int v = 0; v <= 100; v += 20)
        out += MvString::Format("t \"%d\" %f %f t \"%d\" %f %f ", v, double(v), -1.0, v, -2.5, double(v)).c_str();
    out += "lw 2 ps 2 al 0 3 ";
    for (size_t k = 0; k < curves.size(); ++k) {
        const QvCurve& curve = curves[k];
        out += "c " + curve.colour + " ";
        // Each curve needs at least as many y values as x values, since the length of x alone ends
        // the loop.
        for (size_t i = 0; i < curve.x.size(); ++i) {
            out += MvString::Format("%s %f %f ", i == 0 ? "m" : "l", curve.x[i], curve.y[i]).c_str();
            out += MvString::Format("p %f %f m %f %f ", curve.x[i], curve.y[i], curve.x[i], curve.y[i]).c_str();
        }
        out += MvString::Format("t \"%s\" %f %f ", curve.name.c_str(), 3.0, 97.0 - 5.0 * double(k)).c_str();
    }
    return out;
}

// The two vectors run in parallel, one difference for each entry of patches, whose indexes count
// from 0.
std::string QvDifferenceGraph(
    const std::vector<int>& patches, const std::vector<double>& deltaE, double mean, const std::string& method)
{
    double largest = 0;
    int last = 0;
    for (size_t i = 0; i < patches.size(); ++i) {
        largest = std::max(largest, deltaE[i]);
        // The axis ends after the highest patch index, not after the number of bars: patches 0 and
        // 9 give 10, with a gap between them.
        last = std::max(last, patches[i] + 1);
    }
    // The scale in whole units with a tenth above the largest bar; 1 for no difference.
    const double top = std::max(1.0, std::ceil(largest * 1.1));
    const double right = std::max(1, last);
    std::string out = MvString::Format("grid off r %f %f %f %f c 220 220 220 lw 1 ", -right * 0.06, -top * 0.08,
        right * 1.02, top * 1.05).c_str();
    // The step widens with the scale to keep the labels apart. A largest difference of 3.2 gives
    // top 4 and lines at 1, 2, 3 and 4; one of 27 gives top 30 and a line every 5.
    const double step = top <= 5 ? 1 : top <= 20 ? 2 : top <= 50 ? 5 : 10;
    for (double v = step; v <= top; v += step)
        Line(out, 0, v, right, v);
    out += "c 0 0 0 ";
    Line(out, 0, 0, right, 0);
    Line(out, 0, 0, 0, top);
    out += "al 1 2 fs 8 ";
    for (double v = 0; v <= top; v += step)
        out += MvString::Format("t \"%g\" %f %f ", v, -right * 0.01, v).c_str();
    out += MvString::Format("al 2 4 t \"Patch\" %f %f al 0 4 t \"%s\" %f %f ", right / 2, -top * 0.02,
        method.c_str(), right * 0.01, top * 1.04).c_str();
    out += "c 70 110 190 ";
    // This is half a bar's width. Up to 160 patches it is 0.4, leaving a gap of 0.2 between
    // neighbours; at 1000 it is 2.5, so bars overlap but stay wide enough to see.
    const double width = std::max(right / 400.0, 0.4);
    for (size_t i = 0; i < patches.size(); ++i) {
        // Index 0 is centred at 0.5, so its bar stands between 0 and 1 on the axis.
        const double x = patches[i] + 0.5;
        out += MvString::Format("f %f 0 %f %f ", x - width, x + width, deltaE[i]).c_str();
    }
    if (!patches.empty()) {
        out += "c 200 40 40 lw 2 ";
        Line(out, 0, mean, right, mean);
        out += MvString::Format("al 1 4 t \"Mean %.2f\" %f %f ", mean, right, mean).c_str();
    }
    return out;
}
