#include "MvColor/Science/MvCIETools.h"

#include <cmath>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvSpectra.h"

namespace {

MvVector P(double x, double y) { return MvVector(2, 0, x, y); }

// Bezier coordinate of control values a, b at parameter t (closed form).
double Bernstein(double a, double b, double t)
{
    return 3 * t * (1 - t) * (1 - t) * a + 3 * t * t * (1 - t) * b + t * t * t;
}

}  // namespace

TEST(MvCIEToolsBezier, SlopesAndClosedForm)
{
    MvBezierCurve identity;
    EXPECT_EQ(identity.p1.GetDim(), 0);
    identity.SetFromSlopes(1, 1, 0.2);
    EXPECT_TRUE(ValuesNear(identity.p1, {0.2, 0.2}, 1e-15));
    EXPECT_TRUE(ValuesNear(identity.p2, {0.2, 0.2}, 1e-15));
    for (const double x : {-0.5, 0.0, 0.1, 0.37, 0.5, 0.9, 1.0, 1.7})
        EXPECT_NEAR(identity.Evaluate(x), x, 1e-9) << x;

    MvBezierCurve steep;
    steep.SetFromSlopes(2, 1, 0.2);
    EXPECT_TRUE(ValuesNear(steep.p1, {0.1, 0.2}, 1e-15));
    EXPECT_TRUE(ValuesNear(steep.t0, {0.5, 1}, 1e-15));
    EXPECT_NEAR(steep.Evaluate(0.001) / 0.001, 2.0, 0.01);
    EXPECT_NEAR(steep.Evaluate(1.0), 1.0, 1e-12);
    EXPECT_NEAR(steep.Evaluate(-0.5), -1.0, 1e-12);  // continued along t0 = (0.5, 1)
    // Inside the square: the point at parameter t of the closed form is found again.
    for (const double t : {0.05, 0.3, 0.5, 0.8, 0.99}) {
        const double x = Bernstein(steep.p1[0], steep.p2[0], t);
        EXPECT_NEAR(steep.FindParameter(x), t, 1e-9) << t;
        EXPECT_NEAR(steep.Evaluate(x), Bernstein(steep.p1[1], steep.p2[1], t), 1e-9) << t;
    }
    // An end direction of x 0: beyond 1 the parameter stays 1.
    MvBezierCurve flatEnd;
    flatEnd.SetControlPoints(P(0.1, 0.2), P(1.0, 0.5));
    EXPECT_EQ(flatEnd.t1[0], 0.0);
    EXPECT_EQ(flatEnd.FindParameter(1.5), 1.0);
    MvBezierCurve degenerate;
    degenerate.SetControlPoints(P(0, 0), P(1, 1));
    EXPECT_TRUE(ValuesNear(degenerate.t0, {1, 1}, 0.0));
    EXPECT_TRUE(ValuesNear(degenerate.t1, {1, 1}, 0.0));
}

TEST(MvCIEToolsBezier, SolveBezierParameter)
{
    // Linear in t for control x values 1/3, 2/3; limited to 0..1.
    EXPECT_NEAR(SolveBezierParameter(0.25, 1.0 / 3, 2.0 / 3), 0.25, 1e-12);
    EXPECT_EQ(SolveBezierParameter(-0.1, 1.0 / 3, 2.0 / 3), 0.0);
    EXPECT_EQ(SolveBezierParameter(1.2, 1.0 / 3, 2.0 / 3), 1.0);
    // An S-shaped x(t) with three roots for x = 0.5: the one nearest 0.5 is 0.5 itself.
    EXPECT_NEAR(SolveBezierParameter(0.5, 1.5, -0.5), 0.5, 1e-12);
}

TEST(MvCIEToolsBezier, RangeCurve)
{
    MvBezierRangeCurve curve;
    curve.SetFromPoints(P(10, 20), P(30, 60), P(12, 24), P(28, 56));
    EXPECT_NEAR(curve.Evaluate(10), 20, 1e-9);
    EXPECT_NEAR(curve.Evaluate(30), 60, 1e-9);
    EXPECT_NEAR(curve.Evaluate(20), 40, 1e-9);  // control points on the diagonal: linear
    // Start and end equal in x: u = x - start.x, unscaled.
    MvBezierRangeCurve flat;
    flat.SetFromPoints(P(0.5, 0), P(0.5, 2), P(0.7, 0.4), P(0.9, 1.6));
    EXPECT_NEAR(flat.curve.p1[0], 0.2, 1e-12);
    EXPECT_NEAR(flat.Evaluate(0.5 + 0.3), 2 * flat.curve.Evaluate(0.3), 1e-12);
}

TEST(MvCIEToolsPerceptual, FactorAndFit)
{
    for (const double x : {-1.0, 0.0, 0.3, 1.0, 2.0})
        EXPECT_EQ(PercCurveFactor(1, x), 1.0) << x;
    // Inside: y = a x / ((a - 1) x + 1); a = 3 at x = 0.5 gives 0.75.
    EXPECT_NEAR(0.5 * PercCurveFactor(3, 0.5), 0.75, 1e-15);
    EXPECT_EQ(PercCurveFactor(3, -2), 3.0);
    // Beyond 1 the curve goes on with its end slope 1/a: y = 1 + (x - 1) / a.
    EXPECT_NEAR(2.0 * PercCurveFactor(3, 2.0), 1.0 + 1.0 / 3.0, 1e-15);
    struct Case {
        double x, y, a;
    };
    const Case cases[] = {{0.3, 0.3, 1}, {0.5, 0.25, 1.0 / 3}, {-2, -4, 2}, {3, 5, 0.5}, {0.5, 1.5, 1}, {0, 0, 1}};
    for (const Case& c : cases) {
        double a = -7;
        FitPercCurveParameter(a, c.x, c.y);
        EXPECT_NEAR(a, c.a, 1e-15) << c.x << " " << c.y;
    }
    double a = 0;
    FitPercCurveParameter(a, 0.2, 0.6);
    EXPECT_NEAR(0.2 * PercCurveFactor(a, 0.2), 0.6, 1e-12);
}

TEST(MvCIEToolsSteps, LimitStepSizes)
{
    EXPECT_TRUE(ValuesNear(LimitStepSizes(MakeVector({0, 3, 1, 2}), 0, 10), {0, 1, 2, 3}, 0));
    EXPECT_TRUE(ValuesNear(LimitStepSizes(MakeVector({0, 0.5, 5.5, 6}), 0, 2), {0, 2, 4, 6}, 1e-12));
    EXPECT_TRUE(ValuesNear(LimitStepSizes(MakeVector({4}), 0, 1), {4}, 0));
    // Equal steps after sorting are spread evenly between the ends.
    EXPECT_TRUE(ValuesNear(LimitStepSizes(MakeVector({6, 0, 2, 4}), 5, 9), {0, 2, 4, 6}, 1e-12));
    // Every step ends within the limits; the ends stay.
    const MvVector v = LimitStepSizes(MakeVector({0, 0.1, 0.2, 5, 5.1, 9, 10}), 1, 3);
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[6], 10.0);
    for (int j = 0; j + 1 < v.GetDim(); ++j) {
        EXPECT_GE(v[j + 1] - v[j], 1.0 - 1e-12) << j;
        EXPECT_LE(v[j + 1] - v[j], 3.0 + 1e-12) << j;
    }
}

TEST(MvCIEToolsBlackTone, ShiftBlackTone)
{
    const MvVector white(3, MvColorType::XYZ, 96.42, 100.0, 82.49);
    const MvVector from(3, MvColorType::XYZ, 2.0, 2.1, 1.8);
    const MvVector to(3, MvColorType::XYZ, 0.5, 0.52, 0.45);
    const MvVector lab(3, MvColorType::Lab, 30.0, 5.0, 5.0);
    EXPECT_TRUE(VectorNear(ShiftBlackTone(lab, from, from, white), CIEConvert(MvColorType::XYZ, lab), 1e-12));
    EXPECT_TRUE(VectorNear(ShiftBlackTone(from, from, to, white), to, 1e-12));
    // r = 0.5 / (5.9 / 278.91 + 0.01) = 16.05...; the shift is gone 1/r of the way up.
    const double r = 0.5 / (5.9 / 278.91 + 0.01);
    const MvVector far = from + (white - from) * (1.0 / r + 0.01);
    EXPECT_TRUE(VectorNear(ShiftBlackTone(far, from, to, white), far, 1e-12));
    const MvVector near = from + (white - from) * (0.5 / r);
    EXPECT_TRUE(VectorNear(ShiftBlackTone(near, from, to, white), near + (to - from) * 0.25, 1e-9));
    // Darker than the from-black: the full shift.
    EXPECT_TRUE(VectorNear(ShiftBlackTone(from * 0.5, from, to, white), from * 0.5 + (to - from), 1e-12));
}

TEST(MvCIEToolsTone, DensityToneValue)
{
    // Flat reflectances: paper 0.9, solid 0.1; density -log10 of the reflectance.
    const MvVector paper = GetConstantSpectrum(MvColorType::Reflectance, 0.9);
    const MvVector solid = GetConstantSpectrum(MvColorType::Reflectance, 0.1);
    EXPECT_NEAR(ToneValue(paper, solid, paper, 3), 0.0, 1e-12);
    EXPECT_NEAR(ToneValue(paper, solid, solid, 3), 1.0, 1e-12);
    EXPECT_EQ(DensityToneValue(paper, solid, GetConstantSpectrum(MvColorType::Reflectance, 0.95), -1), 0.0);
    EXPECT_EQ(DensityToneValue(paper, solid, GetConstantSpectrum(MvColorType::Reflectance, 0.05), -1), 1.0);
    // Half the area at the solid: reflectance 0.5, Murray-Davies 0.5 of the way.
    const double half = DensityToneValue(paper, solid, GetConstantSpectrum(MvColorType::Reflectance, 0.5), -1);
    EXPECT_NEAR(half, 0.5, 1e-6);
}

TEST(MvCIEToolsTone, ColorimetricToneValue)
{
    const MvVector paper(3, MvColorType::XYZ, 90.0, 92.0, 80.0);
    const MvVector solid(3, MvColorType::XYZ, 20.0, 30.0, 60.0);
    const MvVector color(3, MvColorType::XYZ, 55.0, 61.0, 70.0);
    // Channel 1 weighs Y: |92 - 61| / (|30 - 61| + |92 - 61|) = 0.5.
    EXPECT_NEAR(ColorimetricToneValue(paper, solid, color, 1), 0.5, 1e-12);
    EXPECT_NEAR(ToneValue(paper, solid, paper, 1), 0.0, 1e-12);
    EXPECT_NEAR(ToneValue(paper, solid, solid, 1), 1.0, 1e-12);
    // Paper and solid equal in the chosen weight (Z): 0.
    EXPECT_EQ(ColorimetricToneValue(MvVector(3, MvColorType::XYZ, 90.0, 92.0, 60.0), solid, color, 2), 0.0);
    // Channel above 3: X + Y + Z.
    EXPECT_NEAR(ColorimetricToneValue(paper, solid, color, 7), (262.0 - 186.0) / ((186.0 - 110.0) + 76.0), 1e-12);
}

TEST(MvCIEToolsBlackWhite, MethodsAndIndexes)
{
    MvMatrix colors(3, 4, MvColorType::Lab);
    colors.SetColumn(0, MvVector(3, MvColorType::Lab, 50.0, 0.0, 0.0));
    colors.SetColumn(1, MvVector(3, MvColorType::Lab, 95.0, 1.0, -3.0));
    colors.SetColumn(2, MvVector(3, MvColorType::Lab, 12.0, 40.0, 0.0));  // dark and chromatic
    colors.SetColumn(3, MvVector(3, MvColorType::Lab, 18.0, 0.0, 0.0));
    MvVector black;
    MvVector white;
    int bi = -2;
    int wi = -2;
    FindBlackAndWhite(colors, black, white, 0x00, &bi, &wi);
    EXPECT_EQ(wi, 1);
    EXPECT_EQ(bi, 3);  // 12 + 20 is more than 18 + 0
    FindBlackAndWhite(colors, black, white, 0x22, &bi, &wi);
    EXPECT_EQ(bi, 2);  // smallest Y
    EXPECT_EQ(wi, 1);
    FindBlackAndWhite(colors, black, white, 0x35, &bi, &wi);
    EXPECT_EQ(wi, -1);
    EXPECT_EQ(bi, 2);
    // Element-wise maximum white in XYZ; a neutral black of the chosen colour's Y.
    MvVector maxXYZ = CIEConvert(MvColorType::XYZ, colors.GetColumn(0));
    for (int j = 1; j < 4; ++j)
        maxXYZ = ElementMax(maxXYZ, CIEConvert(MvColorType::XYZ, colors.GetColumn(j)));
    EXPECT_TRUE(VectorNear(CIEConvert(MvColorType::XYZ, white), maxXYZ, 1e-9));
    const double q = CIEConvert(MvColorType::XYZ, colors.GetColumn(2))[1] / maxXYZ[1];
    EXPECT_TRUE(VectorNear(CIEConvert(MvColorType::XYZ, black), maxXYZ * q, 1e-9));
    EXPECT_EQ(black.GetColorType(), MvColorType::Lab);

    EXPECT_MV_ERROR(FindBlackAndWhite(colors, black, white, 0x60, nullptr, nullptr), MvErr::ArgErr);
    EXPECT_MV_ERROR(FindBlackAndWhite(colors, black, white, 0x06, nullptr, nullptr), MvErr::ArgErr);
    FindBlackAndWhite(MvMatrix(3, 0, MvColorType::Lab), black, white, 0x66, &bi, &wi);
    EXPECT_EQ(bi, -1);
    EXPECT_EQ(wi, -1);
}

TEST(MvCIEToolsPrimaries, ScaleToWhite)
{
    // sRGB-like chromaticities at equal Y.
    MvVector red(3, MvColorType::XYZ, 41.24, 21.26, 1.93);
    MvVector green(3, MvColorType::XYZ, 35.76 * 21.26 / 71.52, 21.26, 11.92 * 21.26 / 71.52);
    MvVector blue(3, MvColorType::XYZ, 18.05 * 21.26 / 7.22, 21.26, 95.05 * 21.26 / 7.22);
    const MvVector r0 = red;
    const MvVector white(3, MvColorType::XYZ, 95.04, 100.0, 108.89);
    ScalePrimariesToWhite(red, green, blue, white);
    EXPECT_TRUE(VectorNear(red + green + blue, white, 1e-9));
    EXPECT_NEAR(red[0] / red[1], r0[0] / r0[1], 1e-12);  // chromaticity kept
    MvVector lab = CIEConvert(MvColorType::Lab, MvVector(3, MvColorType::XYZ, 40.0, 20.0, 2.0));
    MvVector g2 = green;
    MvVector b2 = blue;
    ScalePrimariesToWhite(lab, g2, b2, white);
    EXPECT_EQ(lab.GetColorType(), MvColorType::Lab);
    MvVector same = red;
    MvVector twin = red;
    MvVector third = blue;
    EXPECT_MV_ERROR(ScalePrimariesToWhite(same, twin, third, white), MvErr::SingularMatrixErr);
}
