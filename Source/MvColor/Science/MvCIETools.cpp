/*
 * Shapes tone curves, evens out step sizes and places colours relative to a paper, a solid, a
 * black or a white. The Bezier part first solves for the curve parameter at a given x and then
 * evaluates y there; the range variant scales its rectangle to the unit square before that and
 * back afterwards. The colour part converts its inputs to XYZ, density or Lab and then compares
 * channel values or sums. State lives in the curve structs alone, so a setter has to run before
 * they are evaluated.
 */
#include "MvColor/Science/MvCIETools.h"

#include <algorithm>
#include <cmath>

#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvMathTools.h"

namespace {

MvVector Point(double x, double y) { return MvVector(2, 0, x, y); }

// A direction scaled so that its component of larger magnitude is 1; (1, 1) for none.
MvVector Direction(double x, double y)
{
    // The strict comparison guarantees a divisor other than zero. The sign cancels in the
    // quotient: (-0.6, -0.3) and (0.6, 0.3) both give (1, 0.5).
    if (std::fabs(x) > std::fabs(y))
        return Point(1.0, y / x);
    if (y != 0.0)
        return Point(x / y, 1.0);
    return Point(1.0, 1.0);
}

double Sum3(const MvVector& xyz) { return xyz[0] + xyz[1] + xyz[2]; }

}  // namespace

void MvBezierCurve::SetControlPoints(const MvVector& first, const MvVector& second)
{
    p1 = first;
    p2 = second;
    // The directions are derived here once. Writing p1 or p2 directly would leave the linear
    // continuation beyond the ends pointing the old way.
    t0 = Direction(p1[0], p1[1]);
    t1 = Direction(p2[0] - 1.0, p2[1] - 1.0);
}

void MvBezierCurve::SetFromSlopes(double s0, double s1, double h)
{
    // The handle stops at x = h or y = h, whichever it meets first, which keeps it inside the unit
    // square for slopes from 0 up. With h = 0.4 a slope of 0.5 gives (0.4, 0.2) and a slope of 2
    // gives (0.2, 0.4).
    const MvVector first = s0 <= 1.0 ? Point(h, s0 * h) : Point(h / s0, h);
    const double d = 1.0 - h;
    // The same rule seen backwards from (1, 1) with length d. For h = 0.4 an end slope of 0.5
    // gives (0.4, 0.7) and one of 2 gives (0.7, 0.4).
    const MvVector second = s1 <= 1.0 ? Point(h, 1.0 - d * s1) : Point(1.0 - d / s1, h);
    SetControlPoints(first, second);
}

double MvBezierCurve::EvaluateY(double t) const
{
    // Outside 0..1 the parameter counts steps along the end direction, which is the meaning
    // FindParameter gives it there; the two must change together.
    if (t <= 0.0)
        return t0[1] * t;
    if (t >= 1.0)
        return 1.0 + t1[1] * (t - 1.0);
    const double u = 1.0 - t;
    // Bernstein form with end values 0 and 1: the term of the start point drops out and that of
    // the end point is plain t cubed.
    return 3.0 * t * u * u * p1[1] + 3.0 * t * t * u * p2[1] + t * t * t;
}

double MvBezierCurve::FindParameter(double x) const
{
    // A vertical start direction has no extent in x, so there is nothing to divide by and x stays
    // at the end point.
    if (x <= 0.0)
        return t0[0] != 0.0 ? x / t0[0] : 0.0;
    if (x >= 1.0)
        return t1[0] != 0.0 ? 1.0 + (x - 1.0) / t1[0] : 1.0;
    return SolveBezierParameter(x, p1[0], p2[0]);
}

double SolveBezierParameter(double x, double a, double b)
{
    double roots[3] = {0.0, 0.0, 0.0};
    // The x coordinate 3t(1-t)^2 a + 3t^2(1-t) b + t^3 multiplied out by powers of t, minus x.
    // With a = 1/3 and b = 2/3 the cubic and square terms vanish and t equals x.
    const int count =
        SolveCubic(3.0 * a - 3.0 * b + 1.0, 3.0 * b - 6.0 * a, 3.0 * a, -x, &roots[0], &roots[1], &roots[2]);
    double t = 0.0;
    if (count == 1) {
        t = roots[0];
    } else if (count > 1) {
        // A root inside 0..1 is at most 0.5 away from the middle, so it wins over one outside that
        // interval.
        t = roots[0];
        for (int i = 1; i < count && i < 3; ++i)
            if (std::fabs(roots[i] - 0.5) < std::fabs(t - 0.5))
                t = roots[i];
    }
    // Rounding can put a root just outside the interval; with no root reported, t is still 0 here.
    return std::clamp(t, 0.0, 1.0);
}

void MvBezierRangeCurve::SetFromPoints(const MvVector& from, const MvVector& to, const MvVector& q1,
    const MvVector& q2)
{
    const MvVector span = to - from;
    MvVector first = q1 - from;
    MvVector second = q2 - from;
    for (int i = 0; i < 2; ++i) {
        // An axis without extent is left undivided, so its control values remain plain offsets
        // from the start point.
        if (span[i] != 0.0) {
            first[i] /= span[i];
            second[i] /= span[i];
        }
    }
    start = from;
    end = to;
    curve.SetControlPoints(first, second);
}

double MvBezierRangeCurve::Evaluate(double x) const
{
    // Mirrors SetFromPoints: offset first, then division unless the x extent is 0. A rectangle of
    // no height returns start[1] whatever the curve yields, as long as that is finite.
    double u = x - start[0];
    if (end[0] != start[0])
        u /= end[0] - start[0];
    return start[1] + curve.Evaluate(u) * (end[1] - start[1]);
}

double PercCurveFactor(double a, double x)
{
    if (x <= 0.0)
        return a;
    // From y = 1 + (x - 1) / a, the tangent at x = 1, divided by x. At x = 1 it gives 1, the same
    // as the inner formula, so the pieces join.
    if (x >= 1.0)
        return (a + x - 1.0) / (a * x);
    return a / ((a - 1.0) * x + 1.0);
}

void FitPercCurveParameter(double& a, double x, double y)
{
    // Each branch inverts the matching piece of PercCurveFactor. The point (0.5, 2/3) gives a = 2,
    // and with a = 2 the factor at 0.5 is 4/3, which leads back to 2/3.
    if (x > 0.0 && x < 1.0 && y > 0.0 && y < 1.0)
        a = (x - 1.0) * y / ((y - 1.0) * x);
    else if (x < 0.0 && y < 0.0)
        a = y / x;
    else if (x > 1.0 && y > 1.0)
        a = (x - 1.0) / (y - 1.0);
    else
        a = 1.0;
}

MvVector LimitStepSizes(const MvVector& values, double minStep, double maxStep)
{
    MvVector v = values;
    const int n = v.GetDim();
    if (n < 2)
        return v;
    // Differences between neighbours are steps only once the values are ordered; from here on they
    // are 0 or more.
    v.Sort();
    double* x = v.GetBuffer();
    double dmin = x[1] - x[0];
    double dmax = dmin;
    for (int j = 1; j + 1 < n; ++j) {
        dmin = std::min(dmin, x[j + 1] - x[j]);
        dmax = std::max(dmax, x[j + 1] - x[j]);
    }
    if (dmax > dmin) {
        // The requested limits can only narrow the range of steps already present. Steps 1 and 9
        // with limits 2 and 8 are held to 2..8, whereas limits 0 and 20 become 1..9.
        LimitStepSizesInRange(v, 0, n - 1, std::max(minStep, dmin), std::min(maxStep, dmax));
    } else {
        // All steps are equal up to rounding, so the inner values are simply laid out evenly
        // between the ends.
        for (int j = 1; j < n - 1; ++j)
            x[j] = x[j - 1] + (x[n - 1] - x[0]) / (n - 1);
    }
    return v;
}

void LimitStepSizesInRange(MvVector& v, int left, int right, double lower, double upper)
{
    if (left < 0 || right >= v.GetDim())
        MV_RAISE(IndexError, "step range outside the values");
    // The buffer pointer is fetched after this call, since separating shared values may move them.
    v.MakeUnique();
    double* x = v.GetBuffer();
    // The bisection depth is log2 of the range: recursion on the left half is bounded.
    while (left + 1 < right) {
        // With at least one value between the ends, mid lies strictly between left and right, so
        // both halves shrink and the loop ends.
        const int mid = (left + right) / 2;
        double m = x[mid];
        // The middle has to leave room for the steps on both sides; where the bounds conflict, the
        // later line wins. For 0, 1, 10 with steps 2..8 the middle becomes 2, which leaves steps
        // of 2 and 8.
        m = std::max(m, x[left] + (mid - left) * lower);
        m = std::min(m, x[left] + (mid - left) * upper);
        m = std::min(m, x[right] + (mid - right) * lower);
        m = std::max(m, x[right] + (mid - right) * upper);
        x[mid] = m;
        LimitStepSizesInRange(v, left, mid, lower, upper);
        left = mid;
    }
}

MvVector ShiftBlackTone(const MvVector& color, const MvVector& from, const MvVector& to, const MvVector& white)
{
    const MvVector c = CIEConvert(MvColorType::XYZ, color);
    const MvVector f = CIEConvert(MvColorType::XYZ, from);
    const MvVector t = CIEConvert(MvColorType::XYZ, to);
    const MvVector w = CIEConvert(MvColorType::XYZ, white);
    if (!(f != t))
        return c;
    const double sw = Sum3(w);
    const double sf = Sum3(f);
    // The reciprocal of r is the share of the way to white over which the shift fades. Blacks at 0
    // give 0.5 / 0.01 = 50, thus 2 %; a black at 0.04 of the white gives 0.5 / 0.05 = 10, thus 10
    // %.
    const double r = std::clamp(0.5 / (std::max({0.0, sf, Sum3(t)}) / sw + 0.01), 10.0, 50.0);
    const double pos = (Sum3(c) - sf) * r / (sw - sf);
    // Colours darker than the from-black take the whole shift. At pos = 0.5 the factor is 0.25,
    // and it reaches 0 with zero slope at pos = 1, so no kink shows there.
    const double k = pos < 0.0 ? 1.0 : pos < 1.0 ? (1.0 - pos) * (1.0 - pos) : 0.0;
    return c + (t - f) * k;
}

double ToneValue(const MvVector& paper, const MvVector& solid, const MvVector& color, int channel)
{
    if (MvColors::IsSpectralOrDensityType(paper.GetColorType()) &&
        MvColors::IsSpectralOrDensityType(solid.GetColorType()) &&
        MvColors::IsSpectralOrDensityType(color.GetColorType()))
        return DensityToneValue(paper, solid, color, channel);
    return ColorimetricToneValue(paper, solid, color, channel);
}

double DensityToneValue(const MvVector& paper, const MvVector& solid, const MvVector& color, int channel)
{
    const MvVector p = ColorConvert(MvColorType::Density, paper);
    const MvVector s = ColorConvert(MvColorType::Density, solid);
    const MvVector c = ColorConvert(MvColorType::Density, color);
    int k = channel;
    if (k < 0 || k > 3) {
        // A nearly neutral solid is black; else the channel the solid changes most.
        if (ColorConvert(MvColorType::LCh, solid)[1] < 15.0) {
            k = 3;
        } else {
            k = 0;
            for (int i = 1; i < 4; ++i)
                if (std::fabs(p[i] - s[i]) > std::fabs(p[k] - s[k]))
                    k = i;
        }
    }
    // The direction is noted so that the two tests below work for a solid that is denser or less
    // dense than the paper in this channel. With equal densities one of them returns, which keeps
    // the final divisor from being 0.
    const bool rising = s[k] >= p[k];
    if ((p[k] >= c[k]) == rising)
        return 0.0;
    if ((c[k] >= s[k]) == rising)
        return 1.0;
    // Murray-Davies: the dot area that mixes paper and solid reflectances to the colour's.
    return (1.0 - std::pow(10.0, p[k] - c[k])) / (1.0 - std::pow(10.0, p[k] - s[k]));
}

double ColorimetricToneValue(const MvVector& paper, const MvVector& solid, const MvVector& color, int channel)
{
    const MvVector p = ColorConvert(MvColorType::XYZ, paper);
    const MvVector s = ColorConvert(MvColorType::XYZ, solid);
    const MvVector c = ColorConvert(MvColorType::XYZ, color);
    // X less a part of Z follows a cyan-like ink; the part shrinks for blue-rich solids.
    double f = -0.55;
    // Computed just where row 0 can be chosen. A product of the solid to paper ratios in X and Z
    // of 0.05 gives -0.25; from 0.11 up the weight stays at -0.55.
    if (channel <= 0 && p[0] > 0.0 && p[2] > 0.0)
        f = std::max(-5.0 * s[2] * s[0] / (p[2] * p[0]), -0.55);
    const double candidates[4][3] = {{1.0, 0.0, f}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {0.0, 1.0, 0.0}};
    int k = channel;
    if (k < 0) {
        double best = 0.0;
        for (int i = 0; i < 4; ++i) {
            const double* w = candidates[i];
            const double sum = w[0] + w[1] + w[2];
            // Division by the weight sum makes rows with different totals comparable. Row 3
            // repeats row 1, so the strict comparison below cannot select it; it serves an
            // explicit channel 3.
            const double m = (w[0] * (p[0] - s[0]) + w[1] * (p[1] - s[1]) + w[2] * (p[2] - s[2])) / sum;
            if (std::fabs(m) > best) {
                best = std::fabs(m);
                k = i;
            }
        }
    }
    const double ones[3] = {1.0, 1.0, 1.0};
    // Plain X + Y + Z is used for a channel above 3, and when paper and solid do not differ under
    // any row.
    const double* w = k >= 0 && k <= 3 ? candidates[k] : ones;
    auto dot = [w](const MvVector& v) { return w[0] * v[0] + w[1] * v[1] + w[2] * v[2]; };
    const double l = dot(p);
    const double m = dot(s);
    const double o = dot(c);
    if (l == m)
        return 0.0;
    // The share of the distance from paper: weighted values 80, 50 and 20 for paper, colour and
    // solid give 0.5. The divisor could be 0 only for l equal to m, which has returned already.
    return std::fabs(l - o) / (std::fabs(m - o) + std::fabs(l - o));
}

void FindBlackAndWhite(const MvMatrix& colors, MvVector& black, MvVector& white, int methods, int* blackIndex,
    int* whiteIndex)
{
    // The two methods share one integer: 0x21 asks for white method 2 and black method 1.
    const int whiteMethod = (methods >> kMvWhiteMethodShift) & 0xf;
    const int blackMethod = methods & 0xf;
    const int n = colors.GetCols() > 0 ? colors.GetCols() : 0;
    const int type = colors.GetColorType();
    const bool spectral = MvColors::IsSpectralColorType(type);
    int wi = -1;
    int bi = -1;
    if (n > 0 && (whiteMethod > 5 || blackMethod > 5))
        MV_RAISE(ArgErr, "unknown white or black method");

    // The element-wise extreme of all colours, in reflectance or XYZ, back in the type.
    auto extreme = [&](bool largest) {
        const int work = spectral ? int(MvColorType::Reflectance) : int(MvColorType::XYZ);
        MvVector e;
        for (int j = 0; j < n; ++j) {
            const MvVector v = CIEConvert(work, colors.GetColumn(j));
            e = j == 0 ? v : largest ? ElementMax(e, v) : ElementMin(e, v);
        }
        return n > 0 ? CIEConvert(type, e) : e;
    };
    auto pick = [&](auto score) {  // first column of largest score; later ones only when larger
        int best = -1;
        double bestScore = 0.0;
        for (int j = 0; j < n; ++j) {
            const double x = score(colors.GetColumn(j));
            // The first column is taken whatever its score, so negative scores work and a matrix
            // with columns yields a valid index.
            if (best < 0 || x > bestScore) {
                best = j;
                bestScore = x;
            }
        }
        return best;
    };
    auto labScore = [](const MvVector& lab, double sign) {
        // Chroma counts against a candidate in both uses. As a black, lightness 20 with chroma 30
        // scores 35 and loses to a neutral of lightness 30.
        return lab[0] + sign * 0.5 * std::hypot(lab[1], lab[2]);
    };

    if (whiteMethod == 3) {
        white = extreme(true);
    } else {
        wi = pick([&](const MvVector& v) {
            if (whiteMethod == 2)
                return CIEConvert(MvColorType::XYZ, v)[1];
            if (whiteMethod == 4)
                return labScore(CIEConvert(MvColorType::Lab, v), -1.0);
            return Sum3(CIEConvert(MvColorType::XYZ, v));
        });
        white = wi >= 0 ? colors.GetColumn(wi) : MvVector();
    }

    if (blackMethod == 3) {
        black = extreme(false);
    } else if (n > 0) {
        MvCIETrafo relative(0, 0);
        // The white must be settled before this point: lightness and chroma are judged relative to
        // it, not to the shared transform's white.
        if (blackMethod == 0 || blackMethod == 4)
            relative.SetWhitePoint(CIEConvert(MvColorType::XYZ, white));
        bi = pick([&](const MvVector& v) {
            if (blackMethod == 1)
                return -Sum3(CIEConvert(MvColorType::XYZ, v));
            if (blackMethod == 2 || blackMethod == 5)
                return -CIEConvert(MvColorType::XYZ, v)[1];
            return -labScore(relative.Convert(MvColorType::Lab, v), 1.0);
        });
        black = colors.GetColumn(bi);
    } else {
        black = MvVector();
    }

    if (blackMethod == 5 && n > 0) {
        const MvVector whiteXYZ = CIEConvert(MvColorType::XYZ, white);
        // The ratio of the luminances scales the white down. Types other than spectra go through
        // XYZ, because scaling a value such as Lab directly would not scale the light.
        const double q = CIEConvert(MvColorType::XYZ, black)[1] / whiteXYZ[1];
        black = spectral ? white * q : CIEConvert(type, whiteXYZ * q);
    }
    if (blackIndex)
        *blackIndex = bi;
    if (whiteIndex)
        *whiteIndex = wi;
}

void ScalePrimariesToWhite(MvVector& red, MvVector& green, MvVector& blue, const MvVector& white)
{
    // Inputs are converted before an output is written, since the primaries are both.
    const MvVector r = ColorConvert(MvColorType::XYZ, red);
    const MvVector g = ColorConvert(MvColorType::XYZ, green);
    const MvVector b = ColorConvert(MvColorType::XYZ, blue);
    const MvVector w = ColorConvert(MvColorType::XYZ, white);
    MvMatrix m(3, 3);
    m.SetColumn(0, r);
    m.SetColumn(1, g);
    m.SetColumn(2, b);
    MvMatrix inverse;
    m.Invert(inverse);
    // Solves r s0 + g s1 + b s2 = w, so the scaled primaries add up to the white in X, Y and Z at
    // once.
    const MvVector s = inverse * w;
    red = ColorConvert(red.GetColorType(), r * s[0]);
    green = ColorConvert(green.GetColorType(), g * s[1]);
    blue = ColorConvert(blue.GetColorType(), b * s[2]);
}
