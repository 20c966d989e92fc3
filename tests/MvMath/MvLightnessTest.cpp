#include "MvMath/MvLightness.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "MvMathTestSupport.h"

namespace {

constexpr double kEpsilon = 216.0 / 24389.0;

// Distance in units in the last place between two positive finite doubles.
int64_t UlpDistance(double a, double b)
{
    return std::llabs(int64_t(std::bit_cast<uint64_t>(a)) - int64_t(std::bit_cast<uint64_t>(b)));
}

// The cube root in long double (64-bit significand), rounded to double: within a unit in
// the last place of the exact root. (The double cbrt of the C library is not: it errs by
// up to three units.)
double ReferenceRoot(double t) { return double(std::cbrt(static_cast<long double>(t))); }

}  // namespace

TEST(MvLightness, CompandingRootWithinAUnitInTheLastPlaceOverAllDoubles)
{
    // Bit patterns spread evenly from the knee to the largest double: every exponent, each
    // octave of the root's reduction, all at the same density.
    const uint64_t low = std::bit_cast<uint64_t>(std::nextafter(kEpsilon, 1.0));
    const uint64_t high = std::bit_cast<uint64_t>(DBL_MAX);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    int64_t worst = 0;
    for (int k = 0; k < 300000; ++k) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const double t = std::bit_cast<double>(low + (state >> 1) % (high - low));
        const double root = LabF(t);
        const int64_t ulps = UlpDistance(root, ReferenceRoot(t));
        worst = std::max(worst, ulps);
        ASSERT_LE(ulps, 1) << "t = " << t;
        // The mirrored branch is the same root.
        ASSERT_EQ(LabF(-t), 32.0 / 116.0 - root) << "t = " << t;
    }
    EXPECT_LE(worst, 1);
}

TEST(MvLightness, CompandingRootExactOnCubesAndFiniteToTheEnds)
{
    struct Case {
        double t;
        double root;
    };
    // Cubes of doubles whose cubes are exact: the root is exact too.
    for (const Case& c : {Case{0.015625, 0.25}, Case{0.125, 0.5}, Case{1.0, 1.0}, Case{3.375, 1.5}, Case{8.0, 2.0},
             Case{27.0, 3.0}, Case{1000.0, 10.0}, Case{1e30, 1e10}, Case{0x1p300, 0x1p100}, Case{0x1p-6, 0x1p-2}}) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(LabF(c.t), c.root);
        EXPECT_EQ(LabF(-c.t), 32.0 / 116.0 - c.root);
    }
    // Every finite input gives a finite value, up to the largest double and down to its
    // negative, where a root taken by iterations on t itself overflows.
    for (double t : {1e200, 1e231, 1e250, 1e300, 1e308, DBL_MAX}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(std::isfinite(LabF(t)));
        EXPECT_TRUE(std::isfinite(LabF(-t)));
        EXPECT_LE(UlpDistance(LabF(t), ReferenceRoot(t)), 1);
    }
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(LabF(inf), inf);
    EXPECT_EQ(LabF(-inf), -inf);
    EXPECT_TRUE(std::isnan(LabF(std::numeric_limits<double>::quiet_NaN())));
}
