/*
 * These tests check EvaluateICCParametricCurve, which takes a function type from 0 to 4, a
 * parameter vector and an x in 0..1. The first test compares it with formulas written out here,
 * the second fixes the results at and around the branch points, and the third covers refused
 * input. Results are limited to 0..1, while an x outside that range, an unknown type, a negative
 * power base or a missing parameter is an error.
 */
#include "MvMath/MvCalcICCParametricCurve.h"

#include <cmath>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMathTestSupport.h"

namespace {

MvVector Params(std::initializer_list<double> values) { return MakeVector(values); }

}  // namespace

TEST(EvaluateICCParametricCurve, FiveTypesFollowTheIccFormulas)
{
    // The ICC.1 'para' functions, written out independently of the implementation.
    const double g = 2.4, a = 1 / 1.055, b = 0.055 / 1.055, c = 1 / 12.92, d = 0.04045, e = 0.05, f = 0.02;
    // One vector of seven serves the five types, since a type ignores the parameters it does not
    // use: type 0 reads just g.
    const MvVector p = Params({g, a, b, c, d, e, f});
    // The limit matters at x = 1, where type 4 gives 1 + 0.05 before it is applied.
    const auto clamp = [](double v) { return v < 0 ? 0.0 : v > 1 ? 1.0 : v; };
    const auto y1 = [&](double x) { return x >= -b / a ? std::pow(a * x + b, g) : 0.0; };
    const auto y2 = [&](double x) { return x >= -b / a ? std::pow(a * x + b, g) + c : c; };
    const auto y3 = [&](double x) { return x >= d ? std::pow(a * x + b, g) : c * x; };
    const auto y4 = [&](double x) { return x >= d ? std::pow(a * x + b, g) + e : c * x + f; };
    // 0.0404 and 0.04045 lie on either side of the branch point d, and d itself takes the power.
    for (double x : {0.0, 0.01, 0.04045, 0.0404, 0.2, 0.5, 0.9, 1.0}) {
        SCOPED_TRACE(x);
        EXPECT_DOUBLE_EQ(EvaluateICCParametricCurve(0, p, x), std::pow(x, g));
        EXPECT_DOUBLE_EQ(EvaluateICCParametricCurve(1, p, x), clamp(y1(x)));
        EXPECT_DOUBLE_EQ(EvaluateICCParametricCurve(2, p, x), clamp(y2(x)));
        EXPECT_DOUBLE_EQ(EvaluateICCParametricCurve(3, p, x), clamp(y3(x)));
        EXPECT_DOUBLE_EQ(EvaluateICCParametricCurve(4, p, x), clamp(y4(x)));
    }
}

TEST(EvaluateICCParametricCurve, BranchThresholds)
{
    struct Case {
        const char* name;
        int type;
        std::vector<double> params;
        double x, y;
    };
    // Worked values: type 2 at 0.75 is (0.75 - 0.5)^2 + 0.1 = 0.1625. Type 4 is 0.5 * 0.4 + 0.2 =
    // 0.4 below d and 0.6^2 + 0.1 = 0.46 above it. With a = 0 the threshold -b/a is not finite,
    // and the power of b alone applies: 0.5^2 = 0.25.
    const Case cases[] = {
        {"gamma at 0.5", 0, {2.2}, 0.5, std::pow(0.5, 2.2)},
        {"gamma at 0", 0, {2.2}, 0.0, 0.0},
        {"gamma at 1", 0, {2.2}, 1.0, 1.0},
        {"type 1 below -b/a", 1, {2.0, 1.0, -0.5}, 0.25, 0.0},
        {"type 1 at -b/a takes the power", 1, {0.0, 1.0, -0.5}, 0.5, 1.0},  // 0^0
        {"type 1 above -b/a", 1, {2.0, 1.0, -0.5}, 0.75, 0.0625},
        {"type 1 with a = 0", 1, {2.0, 0.0, 0.5}, 0.1, 0.25},
        {"type 2 lower branch", 2, {2.0, 1.0, -0.5, 0.1}, 0.25, 0.1},
        {"type 2 upper branch", 2, {2.0, 1.0, -0.5, 0.1}, 0.75, 0.1625},
        {"type 3 below d", 3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}, 0.01, 0.01 / 12.92},
        {"type 3 at d", 3, {2.0, 1.0, 0.0, 0.0, 0.3}, 0.3, 0.09},
        {"type 4 below d", 4, {2.0, 1.0, 0.0, 0.5, 0.5, 0.1, 0.2}, 0.4, 0.4},
        {"type 4 above d", 4, {2.0, 1.0, 0.0, 0.5, 0.5, 0.1, 0.2}, 0.6, 0.46},
        {"type 4 clamped above 1", 4, {2.0, 1.0, 0.0, 0.5, 0.5, 5.0, 0.2}, 0.6, 1.0},
        {"type 2 clamped below 0", 2, {2.0, 1.0, -0.5, -0.5}, 0.25, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MvVector p(int(c.params.size()), 0, c.params.data());
        EXPECT_NEAR(EvaluateICCParametricCurve(c.type, p, c.x), c.y, 1e-15);
    }
}

TEST(EvaluateICCParametricCurve, Errors)
{
    const MvVector p = Params({2.0, 1.0, -0.5, 0.1, 0.0, 0.0, 0.0});
    // There is no tolerance at the ends, so even -1e-12 is refused. NaN compares false with both
    // bounds and would slip through a plain test for x < 0 or x > 1.
    for (double x : {-1e-12, 1.0000001, std::nan("")}) {
        SCOPED_TRACE(x);
        EXPECT_MV_ERROR(EvaluateICCParametricCurve(0, p, x), MvErr::OutOfRange);
    }
    // A negative base where the power is taken: type 3 with d = 0 at x = 0.1.
    EXPECT_MV_ERROR(EvaluateICCParametricCurve(3, p, 0.1), MvErr::OutOfRange);
    // With a = 0 the base is b = -0.5 at every x.
    EXPECT_MV_ERROR(EvaluateICCParametricCurve(1, Params({2.0, 0.0, -0.5}), 0.5), MvErr::OutOfRange);
    for (int type : {-1, 5, 100}) {
        SCOPED_TRACE(type);
        EXPECT_MV_ERROR(EvaluateICCParametricCurve(type, p, 0.5), MvErr::ArgErr);
    }
    // Too few parameters for the branch taken.
    EXPECT_MV_ERROR(EvaluateICCParametricCurve(0, MvVector(), 0.5), MvErr::IndexError);
    EXPECT_MV_ERROR(EvaluateICCParametricCurve(2, Params({2.0, 1.0, 0.0}), 0.5), MvErr::IndexError);
    EXPECT_MV_ERROR(EvaluateICCParametricCurve(4, Params({2.0, 1.0, 0.0, 0.5, 0.5, 0.1}), 0.4), MvErr::IndexError);
    // The seventh parameter belongs to the lower branch alone, so six are enough above d, while
    // the same six fail at 0.4.
    EXPECT_NEAR(EvaluateICCParametricCurve(4, Params({2.0, 1.0, 0.0, 0.5, 0.5, 0.1}), 0.6), 0.46, 1e-15);
}
