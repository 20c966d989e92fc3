/*
 * Checks two families of curves. The cubic splines give y for an x and are tested at the knots,
 * between them and beyond the ends. The linear, smooth and Bezier splines run through a matrix of
 * points with a parameter from 0 to 1, spread evenly over the point index and not over x; the
 * helper At fetches their vectors. Expected values come from closed formulas, from lines that must
 * be kept, or from comparing two curves built from the same data.
 */
#include "MvMath/MvSpline.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMathTestSupport.h"

namespace {

constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');

// A 2 x n matrix of (x, y) columns.
MvMatrix PointMatrix(const std::vector<double>& x, const std::vector<double>& y, int type = 0)
{
    MvMatrix m(2, int(x.size()), type);
    for (size_t i = 0; i < x.size(); ++i) {
        m.GetValueRef(0, int(i)) = x[i];
        m.GetValueRef(1, int(i)) = y[i];
    }
    return m;
}

MvVector At(const MvDoubleToVectorFunc& f, double t)
{
    MvVector out;
    f.Evaluate(out, t);
    return out;
}

}  // namespace

TEST(MvCubicSpline, CollinearPointsGiveTheLineInsideAndOutside)
{
    const MvCubicSpline s(MakeVector({0, 1, 3, 4}), MakeVector({1, 3, 7, 9}));
    // A line has no curvature, so the spline must keep it, also beyond the knots at 0 and 4: 7.5
    // gives 16.
    for (double x : {-2.0, 0.0, 0.5, 1.0, 2.2, 3.9, 4.0, 7.5}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(s.Evaluate(x), 2 * x + 1, 1e-12);
    }
}

TEST(MvCubicSpline, NaturalSplineValuesAndEndCurvature)
{
    // Through (0, 0), (1, 1), (2, 0): c = (0, -1.5, 0), segment 0 is 1.5 t - 0.5 t^3.
    const MvCubicSpline s(MakeVector({0, 1, 2}), MakeVector({0, 1, 0}));
    struct Case {
        double x, y;
    };
    // At 0.5 the cubic gives 0.75 - 0.0625 = 0.6875. Outside, the end segment's cubic is continued
    // and not its tangent: at -1 it gives -1.5 + 0.5 = -1, where the tangent would give -1.5.
    const Case cases[] = {{0.5, 0.6875}, {1.5, 0.6875}, {1.0, 1.0}, {-1.0, -1.0}, {3.0, -1.0}, {0.25, 0.3671875}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(s.Evaluate(c.x), c.y, 1e-12);
    }
    // Zero second derivative at both end knots.
    const double e = 1e-4;
    // The second difference reaches over the knot on both sides, so it also covers the
    // continuation outside. A much smaller step would let rounding, divided by e * e, swamp the
    // result.
    EXPECT_NEAR((s.Evaluate(e) - 2 * s.Evaluate(0) + s.Evaluate(-e)) / (e * e), 0.0, 1e-6);
    EXPECT_NEAR((s.Evaluate(2 + e) - 2 * s.Evaluate(2) + s.Evaluate(2 - e)) / (e * e), 0.0, 1e-6);
}

TEST(MvCubicSpline, KnotsReturnTheirValuesExactly)
{
    const std::vector<double> x = {0.0, 0.13, 0.4, 0.55, 0.8, 1.0};
    const std::vector<double> y = {0.01, 0.3, 0.35, 0.9, 0.2, 0.7};
    const MvVector vx(int(x.size()), 0, x.data());
    const MvVector vy(int(y.size()), 0, y.data());
    const MvCubicSpline natural(vx, vy);
    const MvMonotoneCubicSpline monotone(vx, vy);
    for (size_t i = 0; i < x.size(); ++i) {
        SCOPED_TRACE(i);
        // Exact equality is meant: a knot must return the stored value without rounding, including
        // the last one, where no further segment begins.
        EXPECT_EQ(natural.Evaluate(x[i]), y[i]);
        EXPECT_EQ(monotone.Evaluate(x[i]), y[i]);
    }
}

TEST(MvCubicSpline, UnsortedKnotsGiveTheSameCurveAndInputsStay)
{
    const MvVector x = MakeVector({0.8, 0.0, 0.5, 1.0, 0.2});
    const MvVector y = MakeVector({0.6, 0.1, 0.2, 0.9, 0.4});
    const MvCubicSpline unsorted(x, y);
    const MvCubicSpline sorted(MakeVector({0.0, 0.2, 0.5, 0.8, 1.0}), MakeVector({0.1, 0.4, 0.2, 0.6, 0.9}));
    const MvMonotoneCubicSpline unsortedMono(x, y);
    const MvMonotoneCubicSpline sortedMono(MakeVector({0.0, 0.2, 0.5, 0.8, 1.0}), MakeVector({0.1, 0.4, 0.2, 0.6, 0.9}));
    // Runs past both ends, so the continuation must use the sorted end segments as well. Sorting
    // must move x and y together; equal knots in equal order then give bit-identical results.
    for (double t = -0.2; t <= 1.2; t += 0.05) {
        SCOPED_TRACE(t);
        EXPECT_EQ(unsorted.Evaluate(t), sorted.Evaluate(t));
        EXPECT_EQ(unsortedMono.Evaluate(t), sortedMono.Evaluate(t));
    }
    EXPECT_EQ(x[0], 0.8);  // the caller's vectors are copied
    EXPECT_EQ(y[0], 0.6);
}

TEST(MvCubicSpline, FewKnots)
{
    const MvCubicSpline none;
    EXPECT_EQ(none.Evaluate(0.3), 0.0);

    const MvCubicSpline line(MakeVector({2, 0}), MakeVector({5, 1}));
    EXPECT_NEAR(line.Evaluate(1.0), 3.0, 1e-12);
    EXPECT_NEAR(line.Evaluate(-1.0), -1.0, 1e-12);
    EXPECT_NEAR(line.Evaluate(4.0), 9.0, 1e-12);

    // Knots 1e-9 apart would give a slope of 2e9. They are treated as one place, and the curve is
    // the constant mean of 1 and 3.
    const MvCubicSpline close(MakeVector({0.5, 0.5 + 1e-9}), MakeVector({1, 3}));
    EXPECT_EQ(close.Evaluate(-7.0), 2.0);
    EXPECT_EQ(close.Evaluate(0.7), 2.0);

    // A single knot defines a value but no direction, so any other x is refused.
    const MvCubicSpline single(MakeVector({0.5}), MakeVector({0.25}));
    EXPECT_EQ(single.Evaluate(0.5), 0.25);
    EXPECT_MV_ERROR(single.Evaluate(0.6), MvErr::IndexError);

    EXPECT_MV_ERROR(MvCubicSpline(MakeVector({0, 1, 2}), MakeVector({0, 1})), MvErr::DimMismatch);
}

TEST(MvMonotoneCubicSpline, MonotoneDataGiveAMonotoneCurve)
{
    // Data with a long flat part and a steep rise: the natural spline overshoots here.
    const MvVector x = MakeVector({0, 0.1, 0.2, 0.3, 0.6, 0.65, 1.0});
    const MvVector y = MakeVector({0, 0.0, 0.0, 0.05, 0.9, 0.95, 1.0});
    const MvMonotoneCubicSpline s(x, y);
    const MvCubicSpline natural(x, y);
    double previous = s.Evaluate(0.0);
    bool naturalFalls = false;
    double naturalPrevious = natural.Evaluate(0.0);
    // Dividing k gives evenly placed samples and hits 1.0 exactly; adding up a step would drift.
    for (int k = 1; k <= 1000; ++k) {
        const double t = k / 1000.0;
        const double v = s.Evaluate(t);
        EXPECT_GE(v, previous) << t;
        previous = v;
        // One fall anywhere is enough to set the flag; the margin of 1e-12 keeps rounding from
        // counting as a fall.
        naturalFalls |= natural.Evaluate(t) < naturalPrevious - 1e-12;
        naturalPrevious = natural.Evaluate(t);
    }
    EXPECT_TRUE(naturalFalls);  // the data really test the shape preservation
}

TEST(MvMonotoneCubicSpline, ExtremumGetsZeroSlopeAndNoOvershoot)
{
    // The slopes of the two segments are 1 and -1. Where the sign changes, the tangent must be
    // flat, or the curve would rise above the knot value 1.
    const MvMonotoneCubicSpline s(MakeVector({0, 1, 2}), MakeVector({0, 1, 0}));
    const double e = 1e-6;
    EXPECT_NEAR((s.Evaluate(1 + e) - s.Evaluate(1 - e)) / (2 * e), 0.0, 1e-5);
    for (double t = 0.0; t <= 2.0; t += 0.01)
        EXPECT_LE(s.Evaluate(t), 1.0 + 1e-12) << t;
}

TEST(MvMonotoneCubicSpline, RepeatedKnotsStayFinite)
{
    // The knots at 0.5 enclose an interval of width 0, a possible division by zero. Only finite
    // results are required; which of the two values appears at 0.5 is left open.
    const MvMonotoneCubicSpline s(MakeVector({0, 0.5, 0.5, 1}), MakeVector({0, 0.4, 0.6, 1}));
    for (double t : {-0.5, 0.25, 0.5, 0.75, 1.5})
        EXPECT_TRUE(std::isfinite(s.Evaluate(t))) << t;
    const MvCubicSpline n(MakeVector({0, 0.5, 0.5, 1}), MakeVector({0, 0.4, 0.6, 1}));
    for (double t : {-0.5, 0.25, 0.5, 0.75, 1.5})
        EXPECT_TRUE(std::isfinite(n.Evaluate(t))) << t;
}

TEST(MvLinearSpline, PolylineAndEnds)
{
    // Three points make two halves of the parameter range: 0.5 is the middle point, and 0.75 is
    // halfway from (1, 2) to (4, 2), so x is 2.5. Parameters beyond 0 and 1 stop at the end
    // points.
    const MvLinearSpline s(PointMatrix({0, 1, 4}, {0, 2, 2}, kLab));
    EXPECT_EQ(ValuesOf(At(s, 0.5)), (std::vector<double>{1, 2}));
    EXPECT_EQ(At(s, 0.5).GetColorType(), kLab);
    EXPECT_EQ(ValuesOf(At(s, -1)), (std::vector<double>{0, 0}));
    EXPECT_EQ(ValuesOf(At(s, 2)), (std::vector<double>{4, 2}));
    EXPECT_EQ(ValuesOf(At(s, 0.75)), (std::vector<double>{2.5, 2}));

    const MvLinearSpline single(PointMatrix({3}, {7}));
    for (double t : {-1.0, 0.3, 2.0})
        EXPECT_EQ(ValuesOf(At(single, t)), (std::vector<double>{3, 7}));

    // An empty matrix may be stored; the error comes at evaluation.
    const MvLinearSpline empty{MvMatrix()};
    EXPECT_MV_ERROR(At(empty, 0.5), MvErr::IndexError);
    EXPECT_MV_ERROR(At(s, std::nan("")), MvErr::IndexError);
}

TEST(MvSmoothSpline, PassesThroughEveryPoint)
{
    const std::vector<double> x = {0, 0.2, 0.5, 0.6, 1.0};
    const std::vector<double> y = {0, 0.5, 0.4, 0.8, 1.0};
    const MvSmoothSpline s(PointMatrix(x, y, kLab));
    for (size_t k = 0; k < x.size(); ++k) {
        SCOPED_TRACE(k);
        // Point k sits at k / (n - 1), here in steps of 0.25, whatever its x is.
        const MvVector p = At(s, double(k) / double(x.size() - 1));
        EXPECT_NEAR(p[0], x[k], 1e-12);
        EXPECT_NEAR(p[1], y[k], 1e-12);
        EXPECT_EQ(p.GetColorType(), kLab);
    }
    // Between the points the curve bends away from the chord.
    const MvVector mid = At(s, 0.125);
    EXPECT_GT(std::fabs(mid[1] - 0.25), 1e-3);
}

TEST(MvSmoothSpline, CollinearPointsStayOnTheLine)
{
    // The x values are as evenly spaced as the parameter, so x must equal t as well.
    MvSmoothSpline s(PointMatrix({0, 0.25, 0.5, 0.75, 1}, {1, 1.5, 2, 2.5, 3}));
    for (double t = 0.0; t <= 1.0; t += 0.0625) {
        const MvVector p = At(s, t);
        EXPECT_NEAR(p[1], 2 * p[0] + 1, 1e-12) << t;
        EXPECT_NEAR(p[0], t, 1e-12) << t;
    }
    // Unlike the linear spline, this one answers an empty point set with an empty vector that
    // keeps the color type.
    s.SetPoints(MvMatrix(2, 0, kLab));
    const MvVector none = At(s, 0.5);
    EXPECT_EQ(none.GetDim(), 0);
    EXPECT_EQ(none.GetColorType(), kLab);
    s.SetPoints(PointMatrix({3}, {4}));
    EXPECT_EQ(ValuesOf(At(s, 0.7)), (std::vector<double>{3, 4}));
}

TEST(MvBezierSpline, ControlPointsFromDataPinTheEnds)
{
    const std::vector<double> x = {0, 0.3, 0.6, 1.0};
    const std::vector<double> y = {0.1, 0.5, 0.2, 0.9};
    MvBezierSpline b;
    b.SetControlPointsFromData(PointMatrix(x, y, kLab));
    EXPECT_EQ(ValuesOf(At(b, 0)), (std::vector<double>{0, 0.1}));
    EXPECT_EQ(ValuesOf(At(b, 1)), (std::vector<double>{1.0, 0.9}));
    EXPECT_EQ(At(b, 0.4).GetColorType(), kLab);
    // Inner junctions are the B-spline points (P[k-1] + 4 P[k] + P[k+1]) / 6.
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        // The curve passes near the inner points, not through them: at k = 1 it has y = (0.1 + 2.0
        // + 0.2) / 6, about 0.383, while the point has 0.5.
        const MvVector p = At(b, k / 3.0);
        EXPECT_NEAR(p[0], (x[size_t(k - 1)] + 4 * x[size_t(k)] + x[size_t(k + 1)]) / 6, 1e-12);
        EXPECT_NEAR(p[1], (y[size_t(k - 1)] + 4 * y[size_t(k)] + y[size_t(k + 1)]) / 6, 1e-12);
    }
    // The middle of segment 0: the cubic of P0, (2 P0 + P1)/3, (P0 + 2 P1)/3 and the junction.
    const double c3 = (y[0] + 4 * y[1] + y[2]) / 6;
    // Halfway through a cubic the control points count 1, 3, 3 and 1 eighths. Here they are 0.1,
    // 0.2333, 0.3667 and 0.3833, which gives about 0.2854.
    const double expected = (y[0] + 3 * (2 * y[0] + y[1]) / 3 + 3 * (y[0] + 2 * y[1]) / 3 + c3) / 8;
    EXPECT_NEAR(At(b, 1 / 6.0)[1], expected, 1e-12);
}

TEST(MvBezierSpline, Errors)
{
    MvBezierSpline b;
    EXPECT_MV_ERROR(At(b, 0.5), MvErr::ArgErr);  // no control points: fewer than 2 segments
    EXPECT_MV_ERROR(b.SetControlPointsFromData(PointMatrix({0, 1}, {0, 1})), MvErr::ArgErr);
    // Three points are too few for FitToData, though SetControlPointsFromData accepts them in the
    // next line.
    EXPECT_MV_ERROR(b.FitToData(PointMatrix({0, 0.5, 1}, {0, 0.3, 1}), 1e-6), MvErr::ArgErr);
    b.SetControlPointsFromData(PointMatrix({0, 0.5, 1}, {0, 0.3, 1}));
    // The parameter is refused outside 0..1 rather than clamped, even by 1e-9, and NaN is refused
    // too.
    for (double t : {-1e-9, 1.0000001, std::nan("")}) {
        SCOPED_TRACE(t);
        EXPECT_MV_ERROR(At(b, t), MvErr::ArgErr);
    }
}

TEST(MvBezierSpline, FitBringsInnerPointsOntoTheCurve)
{
    const std::vector<double> x = {0, 0.1, 0.25, 0.5, 0.7, 1.0};
    const std::vector<double> y = {0, 0.3, 0.35, 0.8, 0.75, 1.0};
    const double tolerance = 1e-5;
    MvBezierSpline b;
    b.FitToData(PointMatrix(x, y), tolerance);
    const int n = int(x.size()) - 1;
    for (int k = 0; k <= n; ++k) {
        SCOPED_TRACE(k);
        const MvVector p = At(b, double(k) / n);
        // The tolerance is a distance in the plane, not a bound per coordinate, and it holds for
        // the end points as well.
        EXPECT_LE(std::hypot(p[0] - x[size_t(k)], p[1] - y[size_t(k)]), tolerance);
    }
}

TEST(MvBezierSpline, FitOfHugeCoordinatesEnds)
{
    // The spacing of doubles near 1e12 exceeds the tolerance: only exact hits meet it.
    const std::vector<double> x = {0, 1e12, 2e12, 3e12, 4e12};
    const std::vector<double> y = {1e12, 3e12, 2e12, 5e12, 4e12};
    MvBezierSpline b;
    // The fit has to return although its tolerance is practically out of reach; a loop that waited
    // for it alone could run forever. The checks allow 1e-3 because doubles near 5e12 are about
    // 0.00098 apart.
    b.FitToData(PointMatrix(x, y), 1.28e-6);
    for (int k = 1; k < 4; ++k) {
        SCOPED_TRACE(k);
        const MvVector p = At(b, k / 4.0);
        EXPECT_NEAR(p[0], x[size_t(k)], 1e-3);
        EXPECT_NEAR(p[1], y[size_t(k)], 1e-3);
    }
}

TEST(MvBezierSpline, FitThatRunsOutOfPassesKeepsTheBestPass)
{
    const std::vector<double> x = {0, 0.1, 0.25, 0.5, 0.7, 1.0};
    const std::vector<double> y = {0, 0.3, 0.35, 0.8, 0.75, 1.0};
    // Measures the worst miss at the inner points only; the end points are pinned and would add
    // nothing.
    const auto largestDistance = [&](const MvBezierSpline& b) {
        double largest = 0.0;
        for (int k = 1; k < 5; ++k) {
            const MvVector p = At(b, k / 5.0);
            largest = std::max(largest, std::hypot(p[0] - x[size_t(k)], p[1] - y[size_t(k)]));
        }
        return largest;
    };
    MvBezierSpline start;
    start.SetControlPointsFromData(PointMatrix(x, y));
    MvBezierSpline one;
    // The last argument limits the passes, so the fit stops here before it reaches the tolerance,
    // without an error.
    one.FitToData(PointMatrix(x, y), 1e-5, 1);
    MvBezierSpline three;
    three.FitToData(PointMatrix(x, y), 1e-5, 3);
    EXPECT_GT(largestDistance(one), 1e-5);  // the fit did not get there ...
    EXPECT_LT(largestDistance(one), largestDistance(start));  // ... but kept its progress
    EXPECT_LT(largestDistance(three), largestDistance(one));
    // Stopping early must not move the pinned start point.
    EXPECT_EQ(ValuesOf(At(one, 0)), (std::vector<double>{0, 0}));
}
