/*
 * These tests cover MvCurveLinearization, a one-dimensional curve whose kind is told by the
 * dimension of its vector. Dimension 0 is the identity, 1 a power law, 2 or more a table over
 * 0..1, and -2 to -5 select fixed lightness and sRGB formulas. The tests apply curves forwards and
 * backwards, then invert, reflect, join and resample them, build tables from points, parametric
 * functions and colour paths, and pass them through text. Expected values come from formulas
 * written out here or from small hand-worked tables. Several tests also check that a refused call
 * leaves the earlier curve in place.
 */
#include "MvMath/MvCurveLinearization.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMath/MvCalcICCParametricCurve.h"
#include "MvMath/MvScaleTrafo.h"
#include "MvMathTestSupport.h"

namespace {

// CIE lightness and luminance in the textbook form (kappa = 24389/27, epsilon = 216/24389),
// both on 0..1 here.
double LabLuminance(double lightness)
{
    const double l = 100 * lightness;
    // The two branches meet at l = 8: (24 / 116)^3 and 8 * 27 / 24389 are both 216 / 24389.
    return l > 8 ? std::pow((l + 16) / 116, 3) : l * 27 / 24389;
}

double LabLightness(double luminance)
{
    return luminance > 216.0 / 24389 ? (116 * std::cbrt(luminance) - 16) / 100 : luminance * 24389 / 27 / 100;
}

// Builds a curve from a bare kind number. The negative dimension is itself the marker and the
// vector holds no values, so invalid kinds can be made this way too.
MvCurveLinearization Kind(int kind)
{
    MvCurveLinearization c;
    MvVector v;
    v.SetDim(kind);
    c.SetCurve(v);
    return c;
}

// A single value makes a power law with that exponent; two or more make a table of equally spaced
// values.
MvCurveLinearization Table(std::initializer_list<double> values)
{
    MvCurveLinearization c;
    c.SetCurve(MakeVector(values));
    return c;
}

// Squares every channel: a device whose colour runs faster at the end of a ramp.
class MvSquareTrafo : public MvTrafo {
public:
    const char* GetClassName() const override { return "MvSquareTrafo"; }
    MvVector Transform(const MvVector& in, MvTrafoInfo**) override
    {
        // The copy gives the result the size of the input; its values are then overwritten.
        MvVector out(in);
        for (int i = 0; i < out.GetDim(); ++i)
            out[i] = in[i] * in[i];
        return out;
    }
};

}  // namespace

TEST(MvCurveLinearization, AnalyticKindsAtTheirThresholds)
{
    struct Case {
        const char* name;
        int kind;
        double x, y;
        // Applies to the way back only; the forward value is held to 1e-12.
        double inverseTolerance = 1e-9;
    };
    const double l8 = 0.08;  // L* = 8, where the cube meets the line
    const Case cases[] = {
        {"L* to Y at 50", kMvCurveLightnessToLuminance, 0.5, LabLuminance(0.5)},
        {"L* to Y at the knee", kMvCurveLightnessToLuminance, l8, LabLuminance(l8)},
        {"L* to Y below the knee", kMvCurveLightnessToLuminance, 0.05, LabLuminance(0.05)},
        {"L* to Y at 0 and 1", kMvCurveLightnessToLuminance, 1.0, 1.0},
        {"Y to L* at 18.42", kMvCurveLuminanceToLightness, LabLuminance(0.5), 0.5},
        {"Y to L* below the knee", kMvCurveLuminanceToLightness, 0.005, LabLightness(0.005)},
        {"Y to L* above the knee", kMvCurveLuminanceToLightness, 0.009, LabLightness(0.009)},
        {"sRGB decode below 0.03928", kMvCurveSRGBDecode, 0.0392, 0.0392 / 12.92},
        // The two thresholds do not meet exactly: the inverse of this value takes the line.
        {"sRGB decode at 0.03928", kMvCurveSRGBDecode, 0.03928, std::pow((0.03928 + 0.055) / 1.055, 2.4), 1e-5},
        // Between 0.03928 and the IEC threshold 0.04045 the power branch applies.
        {"sRGB decode at 0.04", kMvCurveSRGBDecode, 0.04, std::pow((0.04 + 0.055) / 1.055, 2.4)},
        {"sRGB decode negative", kMvCurveSRGBDecode, -0.5, -0.5 / 12.92},
        {"sRGB encode below 0.00304", kMvCurveSRGBEncode, 0.00303, 12.92 * 0.00303},
        {"sRGB encode at 0.00304", kMvCurveSRGBEncode, 0.00304, 1.055 * std::pow(0.00304, 1 / 2.4) - 0.055},
        // Between 0.00304 and the IEC threshold 0.0031308 the power branch applies.
        {"sRGB encode at 0.0031", kMvCurveSRGBEncode, 0.0031, 1.055 * std::pow(0.0031, 1 / 2.4) - 0.055},
        {"sRGB encode at 1", kMvCurveSRGBEncode, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MvCurveLinearization curve = Kind(c.kind);
        EXPECT_NEAR(curve.Apply(c.x), c.y, 1e-12);
        // The inverse is fed the expected y, not the result of Apply, so errors in the two
        // directions cannot cancel out.
        EXPECT_NEAR(curve.ApplyInverse(c.y), c.x, c.inverseTolerance);
        EXPECT_FALSE(curve.IsIdentity());
        EXPECT_FALSE(curve.IsGamma());
    }
    // A literal figure checks the helper formula as well: L* = 50 is Y = 18.42 percent.
    EXPECT_NEAR(Kind(kMvCurveLightnessToLuminance).Apply(0.5), 0.1842, 1e-4);
}

// A row of values in place gives Apply's value for each, bit for bit, whatever the kind;
// NaN in a table is the lookup's error.
TEST(MvCurveLinearization, ValuesInPlaceEqualApply)
{
    // Identity, a power law, L* to Y, sRGB decoding and two tables.
    const std::vector<std::function<void(MvCurveLinearization&)>> kinds = {
        [](MvCurveLinearization& c) { c.SetIdentity(); },
        [](MvCurveLinearization& c) { c.SetGamma(2.2); },
        [](MvCurveLinearization& c) { c.SetGamma(0.0); },
        [](MvCurveLinearization& c) { c.SetGamma(-4.0); },
        [](MvCurveLinearization& c) { c.SetCurve(MakeVector({0.1, 0.7})); },
        [](MvCurveLinearization& c) { c.SetCurve(MakeVector({0, 0.04, 0.2, 0.5, 0.9, 1.0})); },
    };
    // The row goes beyond 0..1 on both sides and has values just below and at 0.8, a point of the
    // six-value table, where a different choice of interval would show in the last bits.
    const std::vector<double> row = {-0.5, 0.0, 1e-9, 0.2, 0.3333, 0.5, 0.799999, 0.8, 0.9999, 1.0, 2.0};
    for (size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(k);
        MvCurveLinearization c;
        kinds[k](c);
        std::vector<double> values = row;
        c.ApplyToValues(values.data(), int64_t(values.size()));
        for (size_t j = 0; j < row.size(); ++j)
            EXPECT_EQ(values[j], c.Apply(row[j])) << row[j];
    }
    MvCurveLinearization table;
    table.SetCurve(MakeVector({0, 0.5, 1}));
    double bad[] = {0.5, std::nan("")};
    EXPECT_MV_ERROR(table.ApplyToValues(bad, 2), MvErr::IndexError);
}

// A negative input gives -(|x|^g), since a plain power of a negative base with a broken exponent
// is NaN. Apply and ApplyInverse both work on negative values this way.
TEST(MvCurveLinearization, PowerLawKeepsTheSign)
{
    MvCurveLinearization c;
    c.SetGamma(2.2);
    EXPECT_TRUE(c.IsGamma());
    EXPECT_NEAR(c.Apply(0.5), 0.2176, 1e-4);
    EXPECT_DOUBLE_EQ(c.Apply(0.5), std::pow(0.5, 2.2));
    EXPECT_DOUBLE_EQ(c.Apply(-0.5), -std::pow(0.5, 2.2));
    EXPECT_NEAR(c.ApplyInverse(c.Apply(0.5)), 0.5, 1e-15);
    EXPECT_NEAR(c.ApplyInverse(c.Apply(-0.3)), -0.3, 1e-15);
    c.SetGamma(2.0);
    EXPECT_EQ(c.Apply(-0.5), -0.25);
    EXPECT_EQ(c.ApplyInverse(-0.25), -0.5);
    c.SetGamma(1.0);
    EXPECT_TRUE(c.IsIdentity());
    EXPECT_EQ(c.Apply(0.37), 0.37);
    for (double g : {0.0, -1.0}) {
        SCOPED_TRACE(g);
        // SetCurve is used because SetGamma would turn 0 and negative numbers into other kinds.
        // Here they stay as exponents that no method accepts.
        c.SetCurve(MakeVector({g}));
        EXPECT_FALSE(c.IsGamma());
        EXPECT_MV_ERROR(c.Apply(0.5), MvErr::ArgErr);
        EXPECT_MV_ERROR(c.ApplyInverse(0.5), MvErr::ArgErr);
        EXPECT_MV_ERROR(c.Invert(), MvErr::ArgErr);
    }
}

TEST(MvCurveLinearization, SetGammaChoosesTheKind)
{
    struct Case {
        double g;
        int dim;
    };
    // Positive numbers are exponents and give dimension 1. Zero stands for kind -2, and negative
    // numbers are rounded to the nearest kind, with -2.5 going away from zero to -3. -1e300 is
    // limited to -INT32_MAX, because it does not fit an int.
    const Case cases[] = {{0.0, -2}, {-2.5, -3}, {-2.4, -2}, {-4.0, -4}, {-5.2, -5}, {1.8, 1}, {-1e300, -INT32_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        MvCurveLinearization curve;
        curve.SetGamma(c.g);
        EXPECT_EQ(curve.GetCurve().GetDim(), c.dim);
    }
    MvCurveLinearization curve;
    EXPECT_MV_ERROR(curve.SetGamma(std::nan("")), MvErr::ArgErr);
}

TEST(MvCurveLinearization, GammaFromMidpoint)
{
    MvCurveLinearization c;
    // The exponent is chosen so that the curve passes through (0.5, y): log(0.25) / log(0.5) = 2.
    c.SetGammaFromMidpoint(0.25);
    ASSERT_EQ(c.GetCurve().GetDim(), 1);
    EXPECT_NEAR(c.GetCurve()[0], 2.0, 1e-15);
    EXPECT_NEAR(c.Apply(0.5), 0.25, 1e-15);
    c.SetGamma(3.0);
    // y = 1 would mean an exponent of 0 and y = 0 an infinite one; 1.5 would need a negative
    // exponent, and -0.5 has no real logarithm.
    for (double y : {1.0, 0.0, -0.5, 1.5, std::nan("")}) {
        SCOPED_TRACE(y);
        EXPECT_MV_ERROR(c.SetGammaFromMidpoint(y), MvErr::ArgErr);
        EXPECT_EQ(c.GetCurve()[0], 3.0);  // unchanged
    }
}

// SetDim and SetCurve accept these numbers, so the error appears only when the curve is used.
// IsIdentity answers false without an error.
TEST(MvCurveLinearization, InvalidKindsAreRefused)
{
    for (int kind : {-1, -6, -100}) {
        SCOPED_TRACE(kind);
        MvCurveLinearization c = Kind(kind);
        EXPECT_FALSE(c.IsIdentity());
        EXPECT_MV_ERROR(c.Apply(0.5), MvErr::ArgErr);
        EXPECT_MV_ERROR(c.ApplyInverse(0.5), MvErr::ArgErr);
        EXPECT_MV_ERROR(c.Invert(), MvErr::ArgErr);
        EXPECT_MV_ERROR(c.Reflect(), MvErr::ArgErr);
    }
}

TEST(MvCurveLinearization, IdentityTest)
{
    EXPECT_TRUE(MvCurveLinearization().IsIdentity());
    EXPECT_TRUE(Table({0, 1}).IsIdentity());
    EXPECT_EQ(Table({0, 1}).Apply(0.3), 0.3);
    EXPECT_TRUE(Table({1.0}).IsIdentity());
    // The tolerance lies between 5e-9 and 2e-8, for an exponent compared with 1 and for table
    // values compared with the straight line alike.
    EXPECT_TRUE(Table({1.0 + 5e-9}).IsIdentity());
    EXPECT_FALSE(Table({1.0 + 2e-8}).IsIdentity());
    EXPECT_TRUE(Table({0, 0.5 + 1e-8 * 0.9, 1}).IsIdentity());
    EXPECT_FALSE(Table({0, 0.5 + 2e-8, 1}).IsIdentity());
    EXPECT_FALSE(Table({1, 0}).IsIdentity());
}

TEST(MvCurveLinearization, InversionRoundTrips)
{
    MvCurveLinearization power;
    power.SetGamma(2.2);
    MvCurveLinearization table = Table({0, 0.05, 0.2, 0.45, 0.7, 1.0});
    MvCurveLinearization falling = Table({1.0, 0.6, 0.1, 0.0});
    struct Case {
        const char* name;
        MvCurveLinearization curve;
        // Tables need a wider tolerance because their inverse is itself a table, interpolated
        // between its own points.
        double tolerance;
    };
    const Case cases[] = {
        {"power", power, 1e-12},
        {"L* to Y", Kind(-2), 1e-9},
        {"Y to L*", Kind(-3), 1e-9},
        {"sRGB decode", Kind(-4), 1e-9},
        {"sRGB encode", Kind(-5), 1e-9},
        {"rising table", table, 1e-3},
        {"falling table", falling, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvCurveLinearization inverse = c.curve;
        inverse.Invert();
        for (double x = 0.0; x <= 1.0; x += 0.05) {
            SCOPED_TRACE(x);
            EXPECT_NEAR(inverse.Apply(c.curve.Apply(x)), x, c.tolerance);
            // Reading the inverted curve backwards must give the original curve again.
            EXPECT_NEAR(inverse.ApplyInverse(x), c.curve.Apply(x), c.tolerance);
        }
        MvCurveLinearization twice = inverse;
        twice.Invert();
        EXPECT_NEAR(twice.Apply(0.3), c.curve.Apply(0.3), c.tolerance);
    }
    // The loop inverted copies, so the source curve is still the plain exponent.
    EXPECT_EQ(power.GetCurve().GetDim(), 1);
    MvCurveLinearization inverted = power;
    inverted.Invert();
    // A power law stays a power law: the exponent becomes its reciprocal and no table is made.
    EXPECT_DOUBLE_EQ(inverted.GetCurve()[0], 1 / 2.2);
    MvCurveLinearization identity;
    identity.Invert();
    EXPECT_EQ(identity.GetCurve().GetDim(), 0);
}

// An inverted table holds the table's inverse lookup at each of its points, bit for bit:
// rising and falling, with flat runs (also at the inverse's own points), turning back (no monotone
// order), longer than the minimum and with values outside [0, 1].
TEST(MvCurveLinearization, InvertedTablesEqualTheInverseLookup)
{
    // 5000 values exceed the minimum of 4096, so this table keeps its own length when inverted.
    std::vector<double> gamma(5000);
    for (size_t i = 0; i < gamma.size(); ++i)
        gamma[i] = std::pow(double(i) / double(gamma.size() - 1), 2.2);
    // Stretched to run from -0.2 to 1.2, so that the inverse is also taken of a table that passes
    // 0 and 1 before its ends.
    std::vector<double> wide = gamma;
    for (double& v : wide)
        v = v * 1.4 - 0.2;
    const std::vector<std::vector<double>> tables = {
        {0.0, 0.25, 0.5, 1.0},
        {1.0, 0.7, 0.7, 0.7, 0.2, 0.0},
        {0.0, 0.3, 0.3, 0.3, 0.6, 0.6, 1.0},
        {0.1, 0.6, 0.4, 0.9},
        {0.9, 0.2, 0.5, 0.1},
        {0.2, 0.2, 0.8, 0.8},
        {0.0, 1.0 / 3, 1.0 / 3, 1.0 / 3, 2.0 / 3, 1.0},  // flat runs at points of the inverse
        {1.0, 2.0 / 3, 2.0 / 3, 1.0 / 3, 1.0 / 3, 0.0},
        gamma,
        wide,
    };
    for (size_t k = 0; k < tables.size(); ++k) {
        SCOPED_TRACE(k);
        MvVector table(int(tables[k].size()));
        for (size_t i = 0; i < tables[k].size(); ++i)
            table[int(i)] = tables[k][i];
        MvCurveLinearization c;
        c.SetCurve(table);
        c.Invert();
        // The local table is left untouched by Invert and can serve as the reference for the
        // lookup below.
        const MvVector inverted = c.GetCurve();
        // The inverse has as many values as the table, but at least 4096.
        const int count = std::max(table.GetDim(), 4096);
        ASSERT_EQ(inverted.GetDim(), count);
        for (int j = 0; j < count; ++j)
            ASSERT_EQ(inverted[j], table.InverseLookup(double(j) / (count - 1))) << j;
    }
}

TEST(MvCurveLinearization, InvertedTablesHaveAtLeast4096Values)
{
    MvVector square(10);
    for (int i = 0; i < 10; ++i)
        square[i] = std::pow(i / 9.0, 2);
    MvCurveLinearization c;
    c.SetCurve(square);
    c.Invert();
    EXPECT_EQ(c.GetCurve().GetDim(), 4096);
    // The wide tolerance allows for the ten-point table: between (4/9)^2 and (5/9)^2 it is a
    // straight line, so 0.25 leads back to about 0.497 instead of 0.5.
    EXPECT_NEAR(c.Apply(0.25), 0.5, 0.02);
    MvVector big(5000);
    for (int i = 0; i < 5000; ++i)
        big[i] = i / 4999.0;
    c.SetCurve(big);
    c.Invert();
    EXPECT_EQ(c.GetCurve().GetDim(), 5000);
}

// Value k becomes 1 minus the value at the mirrored position: 0, 0.2, 0.5, 1 turns into 1 - 1, 1 -
// 0.5, 1 - 0.2, 1 - 0. Even and odd lengths are both tested because an odd one has a middle value
// that mirrors onto itself and must still change, from 0.3 to 0.7.
TEST(MvCurveLinearization, ReflectTurnsTheCurveAboutTheCentre)
{
    MvCurveLinearization even = Table({0, 0.2, 0.5, 1});
    even.Reflect();
    const std::vector<double> evenExpected = {0, 0.5, 0.8, 1};
    for (size_t i = 0; i < evenExpected.size(); ++i)
        EXPECT_NEAR(even.GetCurve()[int(i)], evenExpected[i], 1e-15) << i;
    MvCurveLinearization odd = Table({0, 0.3, 1});
    odd.Reflect();
    EXPECT_NEAR(odd.GetCurve()[1], 0.7, 1e-15);
    MvCurveLinearization power;
    power.SetGamma(2.0);
    power.Reflect();
    // A power law has no reflected exponent, so it is first turned into a table of 256 values.
    ASSERT_EQ(power.GetCurve().GetDim(), 256);
    EXPECT_NEAR(power.Apply(0.25), 1 - 0.75 * 0.75, 1e-4);
}

TEST(MvCurveLinearization, ConcatenateAppliesOtherAfterThis)
{
    MvCurveLinearization srgb = Kind(kMvCurveSRGBDecode);
    MvCurveLinearization one;
    one.SetGamma(1.0);
    // A count of 0 leaves the table size to the method. The sRGB curve is not a table and gets 256
    // values, even though the curve joined to it changes nothing.
    srgb.Concatenate(one, 0);
    ASSERT_EQ(srgb.GetCurve().GetDim(), 256);
    for (int k : {0, 10, 128, 255})
        EXPECT_NEAR(srgb.GetCurve()[k], Kind(-4).Apply(k / 255.0), 1e-15) << k;

    MvCurveLinearization identity;
    MvCurveLinearization square;
    square.SetGamma(2.0);
    identity.Concatenate(square, 0);
    EXPECT_EQ(identity.GetCurve().GetDim(), 1);  // takes the other curve as it is

    // A table with other curves: values mapped, the finer table size wins.
    MvCurveLinearization table = Table({0, 0.4, 1});
    table.Concatenate(square, 0);
    ASSERT_EQ(table.GetCurve().GetDim(), 3);
    // The table value goes through the second curve: 0.4^2 = 0.16.
    EXPECT_NEAR(table.GetCurve()[1], 0.16, 1e-15);
    MvCurveLinearization two = Table({0.2, 1});
    two.Concatenate(square, 0);
    ASSERT_EQ(two.GetCurve().GetDim(), 256);  // tables below 3 values are refined first
    // The table gives 0.6 halfway between 0.2 and 1, and 0.6^2 = 0.36. With just two values the
    // result would have been a straight line between the squared ends, 0.52.
    EXPECT_NEAR(two.Apply(0.5), 0.36, 1e-5);
    MvCurveLinearization coarse = Table({0, 0.8, 1});
    coarse.Concatenate(Table({0, 0.1, 0.2, 0.6, 1}), 0);
    EXPECT_EQ(coarse.GetCurve().GetDim(), 5);
    MvCurveLinearization counted = Table({0, 0.8, 1});
    // A count above 0 sets the size outright. With 33 values 0.5 falls on sample 16, so 0.8^2 =
    // 0.64 is met almost exactly.
    counted.Concatenate(square, 33);
    EXPECT_EQ(counted.GetCurve().GetDim(), 33);
    EXPECT_NEAR(counted.Apply(0.5), 0.64, 1e-12);

    // With itself: the curve after itself.
    MvCurveLinearization self;
    self.SetGamma(2.0);
    // Here the argument is the object being changed, so its old curve must still be readable while
    // the new one is built: 0.5 goes to 0.25 and then to 0.0625.
    self.Concatenate(self, 0);
    EXPECT_NEAR(self.Apply(0.5), 0.0625, 1e-3);
}

TEST(MvCurveLinearization, ResampleTurnsAnyKindIntoATable)
{
    MvCurveLinearization c = Kind(-5);
    c.Resample(11);
    ASSERT_EQ(c.GetCurve().GetDim(), 11);
    EXPECT_NEAR(c.GetCurve()[5], Kind(-5).Apply(0.5), 1e-15);
    const MvVector before = c.GetCurve();
    // Resampling a table to the size it already has must not alter its values.
    c.Resample(11);
    EXPECT_FALSE(c.GetCurve() != before);
    // Sample k lies at k / (count - 1), so at least two samples are needed.
    EXPECT_MV_ERROR(c.Resample(1), MvErr::ArgErr);
    EXPECT_MV_ERROR(c.Resample(0), MvErr::ArgErr);
    MvCurveLinearization power;
    power.SetGamma(2.0);
    power.Resample(5);
    // Exact comparison works because quarters and their squares are exact in binary.
    EXPECT_EQ(ValuesOf(power.GetCurve()), (std::vector<double>{0, 0.0625, 0.25, 0.5625, 1}));
}

TEST(MvCurveLinearization, PointsGammaInterpolatesTheLocalExponent)
{
    MvCurveLinearization c;
    // The middle point has the exponent log(0.25) / log(0.5) = 2, and as it is the only inner
    // point, the exponent holds over the whole range and the result is t^2.
    c.SetFromPointsGamma(MakeVector({0, 0.5, 1}), MakeVector({0, 0.25, 1}), 21);
    ASSERT_EQ(c.GetCurve().GetDim(), 21);
    for (int k = 0; k <= 20; ++k)
        EXPECT_NEAR(c.GetCurve()[k], std::pow(k / 20.0, 2), 1e-12) << k;
    EXPECT_NEAR(c.Apply(0.5), 0.25, 1e-12);

    // From equally spaced values: the same.
    MvCurveLinearization v;
    v.SetFromValues(MakeVector({0, 0.25, 1}), 21);
    EXPECT_FALSE(v.GetCurve() != c.GetCurve());
    // A single value is kept as an exponent; the count of 21 plays no part.
    v.SetFromValues(MakeVector({1.8}), 21);
    EXPECT_EQ(ValuesOf(v.GetCurve()), std::vector<double>{1.8});

    // Scaled by the largest output, never clipped.
    c.SetFromPointsGamma(MakeVector({0, 0.5, 1}), MakeVector({0, 0.6, 1.2}), 3);
    EXPECT_NEAR(c.GetCurve()[2], 1.2, 1e-12);
    EXPECT_NEAR(c.GetCurve()[1], 0.6, 1e-12);

    // Two points or fewer: the values themselves.
    c.SetFromPointsGamma(MakeVector({0, 1}), MakeVector({0.1, 0.9}), 50);
    EXPECT_EQ(ValuesOf(c.GetCurve()), (std::vector<double>{0.1, 0.9}));

    // The x values are 0 and 1 only, each given twice, so no inner point is there to take an
    // exponent from.
    EXPECT_MV_ERROR(c.SetFromPointsGamma(MakeVector({0, 0, 1, 1}), MakeVector({0, 0, 1, 1}), 10), MvErr::ArgErr);
    EXPECT_MV_ERROR(c.SetFromPointsGamma(MakeVector({0, 0.5, 1}), MakeVector({0, 0.25, 1}), 1), MvErr::ArgErr);
}

TEST(MvCurveLinearization, PointsDotGainAndLinear)
{
    MvCurveLinearization c;
    // Dot gain h = (0.7 - 0.5) / 0.25 = 0.8 everywhere: y = (t - t^2) 0.8 + t.
    c.SetFromPointsDotGain(MakeVector({0, 0.5, 1}), MakeVector({0, 0.7, 1}), 11, 0);
    for (int k = 0; k <= 10; ++k) {
        const double t = k / 10.0;
        EXPECT_NEAR(c.GetCurve()[k], (t - t * t) * 0.8 + t, 1e-12) << k;
    }
    // Values above 1 are clipped unless asked to keep them.
    c.SetFromPointsDotGain(MakeVector({0, 0.5, 1}), MakeVector({0, 1.2, 1.2}), 3, 0);
    EXPECT_EQ(c.GetCurve()[1], 1.0);
    c.SetFromPointsDotGain(MakeVector({0, 0.5, 1}), MakeVector({0, 1.2, 1.2}), 3, kMvCurveNoClip);
    EXPECT_NEAR(c.GetCurve()[1], 1.2, 1e-12);
    EXPECT_NEAR(c.GetCurve()[2], 1.2, 1e-12);
    // The gain is (y - x) / (x - x^2), which has a zero divisor at x = 0 and at x = 1, and these
    // points have no other x.
    EXPECT_MV_ERROR(c.SetFromPointsDotGain(MakeVector({0, 1, 1}), MakeVector({0, 1, 1}), 3, 0), MvErr::ArgErr);

    c.SetFromPointsLinear(MakeVector({0, 0.2, 1}), MakeVector({0, 0.6, 1.4}), 6, 0);
    EXPECT_NEAR(c.GetCurve()[1], 0.6, 1e-12);
    EXPECT_NEAR(c.GetCurve()[3], 1.0, 1e-12);  // t = 0.6: halfway from (0.2, 0.6) to (1, 1.4)
    EXPECT_EQ(c.GetCurve()[5], 1.0);
    // The same points as above, but the end value 1.4 is kept because the flag turns the limit
    // off.
    c.SetFromPointsLinear(MakeVector({0, 0.2, 1}), MakeVector({0, 0.6, 1.4}), 6, kMvCurveNoClip);
    EXPECT_NEAR(c.GetCurve()[5], 1.4, 1e-12);
}

TEST(MvCurveLinearization, ParametricSamples)
{
    MvCurveLinearization c;
    c.SampleParametric(0, MakeVector({2.2}), 5, 0);
    ASSERT_EQ(c.GetCurve().GetDim(), 5);
    for (int k = 0; k < 5; ++k)
        EXPECT_DOUBLE_EQ(c.GetCurve()[k], std::pow(k / 4.0, 2.2)) << k;
    c.SampleParametric(3, MakeVector({2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}), 1001, 0);
    // With 1001 samples, x = 0.01 falls on sample 10, so interpolation adds almost no error and
    // the tight tolerance holds.
    EXPECT_NEAR(c.Apply(0.01), 0.01 / 12.92, 1e-12);
    EXPECT_MV_ERROR(c.SampleParametric(5, MakeVector({2.2}), 5, 0), MvErr::ArgErr);
    EXPECT_EQ(c.GetCurve().GetDim(), 1001);  // unchanged by the failure
}

// Curves sampled again come from the recent tables: exactly the values of a fresh
// sampling, and only for the same type, parameters to the bit, count and flags.
TEST(MvCurveLinearization, ParametricSamplesRepeatedAreTheSameTable)
{
    const double gamma = 2.2;
    // The nearest double above 2.2. A lookup that compared parameters with a tolerance would hand
    // back the table of the other exponent.
    const double nextGamma = std::nextafter(gamma, 3.0);
    struct Case {
        int type;
        MvVector params;
        int count, flags;
    };
    // Each case differs from another in one thing only: the last bit of the exponent, the count,
    // or the flags.
    const Case cases[] = {
        {0, MakeVector({gamma}), 257, 0},
        {0, MakeVector({nextGamma}), 257, 0},
        {0, MakeVector({gamma}), 258, 0},
        {1, MakeVector({gamma, 1.5, -0.2}), 257, 0},
        {1, MakeVector({gamma, 1.5, -0.2}), 257, kMvCurveNoClip},
    };
    // The second round repeats the same requests, so their tables may come from the stored ones
    // and must still equal a point by point evaluation.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "type " << c.type << " count " << c.count << " round " << round);
            MvCurveLinearization curve;
            curve.SampleParametric(c.type, c.params, c.count, c.flags);
            const MvVector& table = curve.GetCurve();
            ASSERT_EQ(table.GetDim(), c.count);
            for (int k = 0; k < c.count; ++k) {
                double y = EvaluateICCParametricCurve(c.type, c.params, double(k) / (c.count - 1));
                if (!(c.flags & kMvCurveNoClip))
                    y = std::clamp(y, 0.0, 1.0);
                ASSERT_EQ(table[k], y) << k;
            }
        }
}

TEST(MvCurveLinearization, SplineBuildersThroughThePoints)
{
    const MvVector x = MakeVector({0, 0.2, 0.45, 0.7, 1.0});
    const MvVector y = MakeVector({0, 0.3, 0.55, 0.85, 1.0});
    struct Case {
        int type;
        double tolerance;
    };
    // These types pass through the given points; type 2 comes only within about 1e-3 of them and
    // gets its own tolerance.
    const Case cases[] = {{0, 1e-9}, {2, 1e-3}, {3, 1e-9}, {4, 1e-9}, {5, 1e-9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MvCurveLinearization curve;
        // With 2001 values the given x lie on samples (0.45 is sample 900), so the comparison does
        // not measure interpolation.
        curve.SetFromPointsSpline(x, y, c.type, 2001, 0);
        ASSERT_EQ(curve.GetCurve().GetDim(), 2001);
        for (int k = 0; k < x.GetDim(); ++k)
            EXPECT_NEAR(curve.Apply(x[k]), y[k], c.tolerance + 1e-6) << k;
        // The points rise throughout, so the curve between them must not fall either; 1e-12 allows
        // for rounding.
        for (double t = 0.0; t < 1.0; t += 0.01)
            EXPECT_LE(curve.Apply(t), curve.Apply(t + 0.01) + 1e-12) << t;
    }
    // Type 1: the B-spline of the points, its peak scaled back to the largest y.
    MvCurveLinearization bezier;
    bezier.SetFromPointsSpline(x, MakeVector({0, 0.3, 0.8, 0.6, 0.5}), 1, 501, 0);
    EXPECT_NEAR(bezier.GetCurve().Max(), 0.8, 1e-5);

    MvCurveLinearization c;
    // Types run from 0 to 5.
    for (int type : {6, -1}) {
        SCOPED_TRACE(type);
        EXPECT_MV_ERROR(c.SetFromPointsSpline(x, y, type, 256, 0), MvErr::ArgErr);
    }
    // Two points: linear, and clipped whatever the flags.
    c.SetFromPointsSpline(MakeVector({0, 1}), MakeVector({0, 1.5}), 4, 3, kMvCurveNoClip);
    EXPECT_EQ(ValuesOf(c.GetCurve()), (std::vector<double>{0, 0.75, 1}));
}

TEST(MvCurveLinearization, ColorPathFollowsTheRelativeDistance)
{
    MvCurveLinearization c;
    // Starting from a power law shows that the call really sets the identity. It does so without a
    // transform here, and again below.
    c.SetGamma(2.0);
    c.SetFromColorPath(nullptr, MakeVector({0}), MakeVector({1}), 4, 256, 0);
    EXPECT_EQ(c.GetCurve().GetDim(), 0);

    MvObjectPtr<MvSquareTrafo> square;
    square.Adopt(new MvSquareTrafo);
    c.SetGamma(2.0);
    // Start and end are the same colour, so there is no distance to measure against and the
    // identity results.
    c.SetFromColorPath(square.Get(), MakeVector({0.5, 0.2}), MakeVector({0.5, 0.2}), 4, 256, 0);
    EXPECT_EQ(c.GetCurve().GetDim(), 0);

    // Along (0, 0) .. (1, 1) the squared colour travels t^2 of the way.
    c.SetFromColorPath(square.Get(), MakeVector({0, 0}), MakeVector({1, 1}), 4, 101, 0);
    ASSERT_EQ(c.GetCurve().GetDim(), 101);
    for (double t : {0.1, 0.3, 0.5, 0.9})
        EXPECT_NEAR(c.Apply(t), t * t, 1e-4) << t;
    // A count of 0 stands for 256 values.
    c.SetFromColorPath(square.Get(), MakeVector({0, 0}), MakeVector({1, 1}), 4, 0, 0);
    EXPECT_EQ(c.GetCurve().GetDim(), 256);

    // A linear device gives the identity table.
    MvObjectPtr<MvScaleTrafo> scale;
    scale.Adopt(new MvScaleTrafo);
    // The slope and offset of the scale do not matter: the curve holds the distance travelled as a
    // share of the whole, which for a straight line is t itself.
    scale->SetRanges(MakeVector({0}), MakeVector({10}), MakeVector({1}), MakeVector({30}));
    c.SetFromColorPath(scale.Get(), MakeVector({0}), MakeVector({1}), 0, 64, 0);
    EXPECT_TRUE(c.IsIdentity());
    // The two ends of the path must have the same number of channels.
    EXPECT_MV_ERROR(c.SetFromColorPath(square.Get(), MakeVector({0}), MakeVector({1, 1}), 4, 16, 0),
        MvErr::DimMismatch);
}

TEST(MvCurveLinearization, TextFormKeepsEveryKind)
{
    MvCurveLinearization power;
    power.SetGamma(2.2);
    struct Case {
        const char* name;
        MvCurveLinearization curve;
        const char* text;
    };
    // An identity is written as empty text, a power law or table as its numbers, and the other
    // kinds as a marker with the kind number. Even an unknown kind must come back unchanged.
    const Case cases[] = {
        {"identity", MvCurveLinearization(), ""},
        {"power", power, "2.2000000000000002"},
        {"table", Table({0, 0.25, 1}), "0 0.25 1"},
        {"L* to Y", Kind(-2), "kind -2"},
        {"Y to L*", Kind(-3), "kind -3"},
        {"sRGB decode", Kind(-4), "kind -4"},
        {"sRGB encode", Kind(-5), "kind -5"},
        {"invalid kind", Kind(-9), "kind -9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seventeen significant digits are enough to restore any double exactly, which is why 2.2
        // appears with its binary rounding. The space in the format separates the values and is
        // not left at the end of the text.
        const MvString text = c.curve.ToString("%.17g ");
        EXPECT_STREQ(text.c_str(), c.text);
        MvCurveLinearization back;
        // The target starts as a power law, so that reading the empty text has something to reset.
        back.SetGamma(3.0);
        back.FromString(text);
        // Fixed kinds hold no values and differ by their dimension alone, so it is compared
        // separately.
        EXPECT_EQ(back.GetCurve().GetDim(), c.curve.GetCurve().GetDim());
        EXPECT_FALSE(back.GetCurve() != c.curve.GetCurve());
    }
}

TEST(MvCurveLinearization, TextFormReadsTheOlderFormAndRefusesBadMarkers)
{
    MvCurveLinearization c = Kind(-4);
    c.FromString("");  // an analytic kind used to be written as nothing
    EXPECT_EQ(c.GetCurve().GetDim(), 0);
    // Leading spaces are skipped, and the space between the marker and the number may be missing.
    c.FromString("  kind-3");
    EXPECT_EQ(c.GetCurve().GetDim(), -3);
    // A decimal comma is read like a point, with spaces separating the values.
    c.FromString("0,5 0,75");
    EXPECT_EQ(ValuesOf(c.GetCurve()), (std::vector<double>{0.5, 0.75}));
    // A marker needs a negative number that fits an int. The text is refused as a whole and the
    // curve read before it remains.
    for (const char* bad : {"kind", "kind x", "kind 4", "kind 0", "kind 99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_MV_ERROR(c.FromString(bad), MvErr::FormatErr);
        EXPECT_EQ(ValuesOf(c.GetCurve()), (std::vector<double>{0.5, 0.75}));
    }
}

TEST(MvCurveLinearization, CopiesKeepNameAndCurve)
{
    MvCurveLinearization a = Table({0, 0.3, 1});
    a.SetName("Cyan");
    const MvCurveLinearization b(a);
    EXPECT_STREQ(b.GetName().c_str(), "Cyan");
    // The copy starts with a reference count of its own and does not take over the source's.
    EXPECT_EQ(b.GetRefCount(), 1);
    // Giving the source a new curve must not reach the copy, which keeps its three values.
    a.SetCurve(MakeVector({2.0}));
    EXPECT_EQ(b.GetCurve().GetDim(), 3);
    EXPECT_STREQ(b.GetClassName(), "MvObject");
}
