/*
 * Computes one value of a parametric tone curve: the input is checked first, the type picks a
 * branch, and the clamp comes last, after any offset has been added.
 */
#include "MvMath/MvCalcICCParametricCurve.h"

#include <cmath>

#include "MvCore/MvError.h"
#include "MvMath/MvVector.h"

namespace {

// (a x + b)^g; the power of a negative base is refused rather than giving NaN.
double PowerBranch(double g, double a, double b, double x)
{
    const double base = a * x + b;
    if (base < 0.0)
        MV_RAISE(OutOfRange, "negative base in parametric curve");
    return std::pow(base, g);
}

}  // namespace

double EvaluateICCParametricCurve(int type, const MvVector& params, double x)
{
    // Negated so that NaN, which fails both comparisons, is refused along with values outside the
    // range.
    if (!(x >= 0.0 && x <= 1.0))
        MV_RAISE(OutOfRange, "parametric curve input outside [0, 1]");
    double y = 0.0;
    switch (type) {
    case 0:
        y = std::pow(x, params[0]);
        break;
    case 1:
    case 2: {
        const double g = params[0];
        const double a = params[1];
        const double b = params[2];
        const double c = type == 2 ? params[3] : 0.0;
        // The test for a = 0 has to come first, as -b / a would divide by zero. With a = 2 and b =
        // -0.5 the upper branch starts at x = 0.25, where the base is 0.
        const bool upper = a == 0.0 || x >= -b / a;
        y = (upper ? PowerBranch(g, a, b, x) : 0.0) + c;
        break;
    }
    case 3:
    case 4: {
        const double g = params[0];
        const double a = params[1];
        const double b = params[2];
        const double c = params[3];
        const double d = params[4];
        if (x >= d)
            y = PowerBranch(g, a, b, x) + (type == 4 ? params[5] : 0.0);
        else
            y = c * x + (type == 4 ? params[6] : 0.0);
        break;
    }
    default:
        MV_RAISE(ArgErr, "parametric curve type outside 0..4");
    }
    if (y < 0.0)
        return 0.0;
    if (y > 1.0)
        return 1.0;
    return y;
}
