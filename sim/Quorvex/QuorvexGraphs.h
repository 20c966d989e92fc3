#pragma once

// Drawing commands of the data view's graph pages: the spider web of the solids and
// overprints in the a*b* plane, and tone-value curves; and the comparison window's
// graph of the colour differences.
#include <string>
#include <vector>

#include "MvMath/MvMatrix.h"

// One colour set of the spider web: the Lab colours (one per column), drawn in the colour
// given as "r g b".
struct QvSpiderSet {
    std::string name;
    MvMatrix lab;
    std::string colour;
};

// The polygon through the corner patches (in hue order) of each set, with the axes and a
// legend.
std::string QvSpiderWeb(const std::vector<QvSpiderSet>& sets, const std::vector<int>& corners);
// The corners of the web for device values of cyan, magenta and yellow inks: the solid of
// cyan, the cyan and magenta overprint, magenta, magenta and yellow, yellow, yellow and
// cyan; the inks are those the colour library finds in the measured colours.
std::vector<int> QvWebCorners(const MvMatrix& device, const MvMatrix& measured);

// A curve of the curves page: points (x, y) in percent.
struct QvCurve {
    std::string name;
    std::string colour;
    std::vector<double> x;
    std::vector<double> y;
};

// The curves over 0 to 100 % on both axes, with a grid every 10 % and a legend.
std::string QvCurveGraph(const std::vector<QvCurve>& curves);

// One bar per compared patch (its colour difference over its patch number, 1 on) and a
// line at their mean, over a grid, the axes labelled with the method's name.
std::string QvDifferenceGraph(
    const std::vector<int>& patches, const std::vector<double>& deltaE, double mean, const std::string& method);
