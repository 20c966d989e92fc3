/*
 * Checks per-channel colour curves from several sides: applying them in the value range of a
 * colour type, deriving them from measured ramps, reading and writing them as curve files and
 * charts, and smoothing or limiting them. It also covers the polynomial least-squares transform
 * and how it picks its degree. Most ramp tests generate device values with a known response, so
 * the curve that must come out can be written down in advance. MvCalcLinearizationCurves yields
 * the response itself and MvCalcColorLinearization its inverse, and both write into a
 * linearization that the caller passes to Calculate.
 */
#include "MvColor/Models/MvColorLinearization.h"

#include <cmath>
#include <vector>

#include "../MvColorTestSupport.h"
#include "MvColor/Charts/MvColorCharts.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvSpectra.h"
#include "Mvio/MvFileSpec.h"
#include "MvTools/MvProgress.h"
#include "MvTools/MvRandom.h"

namespace {

// A CMYK data set of four single-channel ramps (steps in percent), measured by measure.
template <class Measure>
void CMYKRamps(const std::vector<double>& steps, MvMatrix& device, MvMatrix& measured, int measuredType,
    int measuredDim, Measure measure)
{
    // Columns run channel by channel, so step k of channel c is column c * steps.size() + k. A
    // step of 0 thus puts a paper patch into each of the four ramps. measure receives the channel
    // and the step as a fraction of 1, and has to return measuredDim values.
    const int n = int(steps.size()) * 4;
    device = MvMatrix(4, n, MvColorType::CMYK);
    measured = MvMatrix(measuredDim, n, measuredType);
    int col = 0;
    for (int c = 0; c < 4; ++c)
        for (const double s : steps) {
            MvVector d(4, MvColorType::CMYK);
            d[c] = s;
            device.SetColumn(col, d);
            // col advances here and not at the device column above, so both matrices receive the
            // patch at the same index.
            measured.SetColumn(col++, measure(c, s / 100.0));
        }
}

// Ascending percentages, more closely spaced near both ends than in the middle.
const std::vector<double> kSteps = {0, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 100};

// The curve's value at x (0..1).
double At(const MvVectorLinearization& l, int channel, double x) { return l.GetCurve(channel).Apply(x); }

}  // namespace

TEST(MvColorLinearization, ColorFrame)
{
    MvColorLinearization lin(MvColorType::CMYK);
    EXPECT_EQ(lin.GetCurveCount(), 4);
    EXPECT_TRUE(lin.IsIdentity());
    EXPECT_EQ(MvColorLinearization().GetCurveCount(), 0);
    // Gamma 2 on one channel keeps the expected values easy to work out: CMYK 50 is 0.5 of its
    // range, squared 0.25, and so 25. The other channels stay identities.
    lin.GetCurve(0).SetGamma(2.0);
    // Known input type: normalised by its own bounds (CMYK 0..100, RGB 0..255).
    EXPECT_TRUE(ValuesNear(lin.Apply(MvVector(4, MvColorType::CMYK, 50.0, 20.0, 0.0, 100.0)), {25, 20, 0, 100}, 1e-12));
    // An RGB input has fewer values than the four curves.
    EXPECT_MV_ERROR(lin.Apply(MvVector(3, MvColorType::RGB, 127.5, 10.0, 0.0)), MvErr::IndexError);
    // Unknown input type: the curves on the raw values; extra values pass.
    const MvVector raw = lin.Apply(MakeVector({0.5, 0.2, 0.3, 0.4, 7.0}));
    // The fifth value has no curve and comes through as 7.0. Without a colour type nothing is
    // scaled, so 0.5 simply becomes 0.25.
    EXPECT_TRUE(ValuesNear(raw, {0.25, 0.2, 0.3, 0.4, 7.0}, 1e-12));
    EXPECT_EQ(raw.GetColorType(), 0);
    // The way back: 25 is 0.25 of the range, and its square root 0.5 gives 50.
    EXPECT_TRUE(ValuesNear(lin.ApplyInverseCurves(MvVector(4, MvColorType::CMYK, 25.0, 0.0, 0.0, 0.0)),
        {50, 0, 0, 0}, 1e-12));
    // An RGB linearization on an input of another classed type uses that type's frame.
    MvColorLinearization three(MvColorType::RGB);
    // In the CMY range of 0..100, 50 is one half and becomes 25. Scaled by the RGB range of 0..255
    // it would have become about 9.8, so the result shows which range was used.
    three.GetCurve(0).SetGamma(2.0);
    EXPECT_TRUE(ValuesNear(three.Apply(MvVector(3, MvColorType::CMY, 50.0, 0.0, 0.0)), {25, 0, 0}, 1e-12));

    // Shrinking to one channel keeps the curve that remains, here still gamma 2. Growing again to
    // three adds identity curves; it does not bring back earlier ones.
    lin.SetColorType(MvColorType::Gray);
    EXPECT_EQ(lin.GetCurveCount(), 1);
    EXPECT_FALSE(lin.GetCurve(0).IsIdentity());
    lin.SetColorType(MvColorType::CMY);
    EXPECT_EQ(lin.GetCurveCount(), 3);
    EXPECT_TRUE(lin.GetCurve(2).IsIdentity());
    EXPECT_EQ(lin.GetSrcColorType(), MvColorType::CMY);
    // The destination type is the transform's own, whatever source type is asked about.
    EXPECT_EQ(lin.GetDstColorType(MvColorType::Lab), MvColorType::CMY);

    EXPECT_STREQ(lin.GetClassName(), "MvColorLinearization");
    // Casting to the base class or to the own class returns the same object, while a plain base
    // object is not accepted as the derived class.
    EXPECT_EQ(MvCast<MvVectorLinearization>(&lin), &lin);
    EXPECT_EQ(MvCast<MvColorLinearization>(&lin), &lin);
    MvVectorLinearization plain;
    EXPECT_EQ(MvCast<MvColorLinearization>(&plain), nullptr);
}

TEST(MvColorLinearization, MatrixKernelMatchesTheVectorPath)
{
    // A fixed seed makes a failure repeatable.
    MvRandom random(17);
    // 0 stands for untyped input. It has no dimension or bounds to look up, so that case borrows
    // three CMY curves and the range 0..1.
    for (const int type : {int(MvColorType::CMYK), int(MvColorType::RGB), int(MvColorType::Lab), 0}) {
        SCOPED_TRACE(TypeName(type));
        const int n = type ? MvColors::GetDimension(type) : 3;
        MvColorLinearization lin(type ? type : int(MvColorType::CMY));
        // The channels end up with different kinds of curve, so that the matrix path meets them
        // together: a table of 256 nodes, an identity, a table of 17 nodes and, for CMYK, a plain
        // gamma on the fourth channel.
        for (int i = 0; i < n; ++i)
            if (i != 1)  // channel 1 stays the identity
                lin.GetCurve(i).SetGamma(0.5 + i);
        // Resampling has to follow SetGamma, since it is the gamma curve that gets turned into a
        // table.
        lin.GetCurve(0).Resample(256);
        if (n > 2)
            lin.GetCurve(2).Resample(17);
        MvMatrix in(n, 500, type);
        const MvVector lo = type ? MvColors::GetMinVector(type) : MvVector(n);
        MvVector hi = type ? MvColors::GetMaxVector(type) : MvVector(n);
        if (!type)
            hi.Fill(1.0);
        // The range extends by 1 beyond both bounds, so values outside the colour type's limits
        // are compared as well.
        for (int j = 0; j < in.GetCols(); ++j)
            for (int r = 0; r < n; ++r)
                in.GetValueRef(r, j) = RandomUniform(random, lo[r] - 1.0, hi[r] + 1.0);
        const MvMatrix fast = lin.ApplyMatrix(in);
        ASSERT_EQ(fast.GetCols(), in.GetCols());
        EXPECT_EQ(fast.GetColorType(), type);
        for (int j = 0; j < in.GetCols(); ++j) {
            // Compared for exact equality, without a tolerance: the matrix path must give the very
            // same doubles as the column by column path. ASSERT stops at the first difference
            // instead of reporting up to 2000 of them.
            const MvVector expected = lin.ApplyCurves(in.GetColumn(j));
            for (int r = 0; r < n; ++r)
                ASSERT_EQ(fast(r, j), expected[r]) << j << " " << r;
        }
    }
}

TEST(MvColorLinearization, CurveFileTypeFromCount)
{
    MvTempDir dir;
    struct Case {
        int type;
        int expected;
    };
    // The type is rebuilt from the number of curves, so a CMY set returns as RGB, the type chosen
    // for three curves. The one, four and six channel sets return as they were.
    const Case cases[] = {{MvColorType::CMY, MvColorType::RGB}, {MvColorType::CMYK, MvColorType::CMYK},
        {MvColorType::Gray, MvColorType::Gray}, {MvColors::DeviceColorType(6), MvColors::DeviceColorType(6)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(TypeName(c.type));
        MvColorLinearization written(c.type);
        written.GetCurve(0).SetGamma(1.8);
        written.WriteACV(MvFileSpec(dir.File("curves.acv").c_str()), 1);
        // Starts as Lab, which is none of the expected results, so a type left unchanged by the
        // read would be noticed.
        MvColorLinearization read(MvColorType::Lab);
        read.ReadACV(MvFileSpec(dir.File("curves.acv").c_str()), 0);
        EXPECT_EQ(TypeName(read.GetColorType()), TypeName(c.expected));
        EXPECT_EQ(read.GetCurveCount(), MvColors::GetDimension(c.type));
    }
}

TEST(MvColorLinearization, LinearizationChart)
{
    MvMatrix chart;
    MakeLinearizationChart(chart, MvColorType::CMYK, 0);
    // Five ramps of 21 steps: one for each ink, then one with cyan, magenta and yellow together.
    ASSERT_EQ(chart.GetCols(), 105);
    EXPECT_EQ(chart.GetColorType(), MvColorType::CMYK);
    EXPECT_TRUE(ValuesNear(chart.GetColumn(0), {0, 0, 0, 0}, 0.0));
    EXPECT_TRUE(ValuesNear(chart.GetColumn(1), {2, 0, 0, 0}, 1e-12));
    EXPECT_TRUE(ValuesNear(chart.GetColumn(20), {100, 0, 0, 0}, 0.0));
    // The steps are not evenly spaced: index 1 is 2 %, index 5 is 10 %, index 11 is 50 % and index
    // 20 is 100 %. Column 21 * 3 + 5 is therefore black at 10 %.
    EXPECT_TRUE(ValuesNear(chart.GetColumn(21 * 3 + 5), {0, 0, 0, 10}, 1e-12));
    EXPECT_TRUE(ValuesNear(chart.GetColumn(21 * 4 + 11), {50, 50, 50, 0}, 1e-12));
    EXPECT_TRUE(ValuesNear(chart.GetColumn(104), {100, 100, 100, 0}, 0.0));

    const MvMatrix gray = GetToneSteps(MvColorType::Gray, 0);
    ASSERT_EQ(gray.GetCols(), 42);  // the 21 steps twice, in percent
    // Column 26 is 21 + 5, the same step in the second pass.
    EXPECT_TRUE(VectorNear(gray.GetColumn(26), gray.GetColumn(5), 0.0));
    EXPECT_NEAR(gray(0, 5), 10.0, 1e-12);

    const MvMatrix rgb = GetToneSteps(MvColorType::RGB, 3);
    // Four ramps of 3 steps: one for each channel and one for all three together. They start at
    // white and fall, so column 4 is the middle of the green ramp and column 11, the end of the
    // common ramp, is black.
    ASSERT_EQ(rgb.GetCols(), 12);
    EXPECT_TRUE(ValuesNear(rgb.GetColumn(0), {255, 255, 255}, 0.0));
    EXPECT_TRUE(ValuesNear(rgb.GetColumn(4), {255, 127.5, 255}, 1e-12));
    EXPECT_TRUE(ValuesNear(rgb.GetColumn(11), {0, 0, 0}, 0.0));
}

TEST(MvCalcColorLinearization, ResponseMethodsOnKnownRamps)
{
    // Every measurement travels its ramp as the square of the device value, so the
    // relative response at device t is t^2 for each method.
    const MvVector paperLab(3, MvColorType::Lab, 95.0, 0.0, -2.0);
    const MvVector solidLab[4] = {MvVector(3, MvColorType::Lab, 55.0, -37.0, -50.0),
        MvVector(3, MvColorType::Lab, 48.0, 74.0, -3.0), MvVector(3, MvColorType::Lab, 89.0, -5.0, 93.0),
        MvVector(3, MvColorType::Lab, 16.0, 0.0, 0.0)};
    // type and dim describe the measured values; the device side is CMYK in all cases.
    struct Case {
        const char* name;
        int method;
        int type;
        int dim;
    };
    const Case cases[] = {
        {"raw on device values", MvColorDiffMethod::Raw, MvColorType::CMYK, 4},
        {"DeltaE76 on a straight Lab path", MvColorDiffMethod::DeltaE76, MvColorType::Lab, 3},
        {"density by Murray-Davies", MvColorDiffMethod::Density, MvColorType::Reflectance, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvMatrix device;
        MvMatrix measured;
        CMYKRamps(kSteps, device, measured, c.type, c.dim, [&](int channel, double t) {
            // The fraction of the way from paper to solid. Each branch below places a measurement
            // at that fraction in its own kind of value.
            const double a = t * t;
            if (c.type == MvColorType::CMYK) {
                MvVector v(4, MvColorType::CMYK);
                v[channel] = 100.0 * a;
                return v;
            }
            // On a straight line in Lab the DeltaE76 distance from paper is proportional to a, so
            // the relative response equals a.
            if (c.type == MvColorType::Lab)
                return paperLab + (solidLab[channel] - paperLab) * a;
            // Flat reflectances mixed by area: paper 0.9, solid 0.1 - 0.02 channel.
            const double solid = 0.1 - 0.02 * channel;
            return GetConstantSpectrum(MvColorType::Reflectance, 0.9 * (1.0 - a) + solid * a);
        });
        // Maps device values to the response, whereas the calculator further down gives the
        // inverse curve that makes the response linear.
        MvCalcLinearizationCurves curves(device, measured, 0);
        curves.SetDifferenceType(c.method);
        // Starts without curves; Calculate has to bring it to four.
        MvColorLinearization response;
        curves.Calculate(&response);
        ASSERT_EQ(response.GetCurveCount(), 4);
        MvCalcColorLinearization inverse(device, measured, 0);
        inverse.SetDifferenceMethod(c.method);
        MvColorLinearization linear;
        inverse.Calculate(&linear);
        for (int ch = 0; ch < 4; ++ch) {
            SCOPED_TRACE(ch);
            EXPECT_EQ(response.GetCurve(ch).GetCurve().GetDim(), 256);
            EXPECT_EQ(linear.GetCurve(ch).GetCurve().GetDim(), 256);
            // Both directions are probed with the same pairs. For t = 0.5 the response curve must
            // return 0.25 at 0.5, and the inverse curve 0.5 at 0.25.
            for (const double t : {0.2, 0.5, 0.8}) {
                EXPECT_NEAR(At(response, ch, t), t * t, 0.01) << t;
                EXPECT_NEAR(At(linear, ch, t * t), t, 0.01) << t;
            }
        }
        EXPECT_EQ(linear.GetColorType(), MvColorType::CMYK);
    }
}

TEST(MvCalcColorLinearization, RampSelectionAndSkippedPatches)
{
    MvMatrix device;
    MvMatrix measured;
    // A second paper patch and a repeat of 50 %: both are skipped, and patches off the
    // ramp (cyan with magenta) take no part.
    CMYKRamps({0, 0, 50, 50, 100, 25, 75}, device, measured, MvColorType::CMYK, 4, [](int c, double t) {
        MvVector v(4, MvColorType::CMYK);
        v[c] = 100.0 * t;
        return v;
    });
    // Half cyan with half magenta lies on no single-ink ramp. Its measured value of 0 would show
    // up as a dent at 50 % if it were let in.
    device.InsertColumn(-1, MvVector(4, MvColorType::CMYK, 50.0, 50.0, 0.0, 0.0));
    measured.InsertColumn(-1, MvVector(4, MvColorType::CMYK, 0.0, 0.0, 0.0, 0.0));
    MvCalcColorLinearization calc(device, measured, 0);
    MvMatrix d;
    MvMatrix m;
    calc.ExtractRamp(0, device, measured, d, m);
    // The line through paper and solid cyan holds the paper patches of every ramp.
    EXPECT_TRUE(ValuesNear(d.GetRow(0), {0, 0, 0, 0, 0, 0, 0, 0, 25, 50, 50, 75, 100}, 0.0));
    // Two paper patches from each of four ramps make 8, and the cyan patches 25, 50, 50, 75 and
    // 100 make 5 more. The ramp is sorted by device value although 100 was listed before 25.
    EXPECT_EQ(m.GetCols(), 13);
    calc.SetDifferenceType(MvColorDiffMethod::Raw);
    MvVector x;
    MvVector y;
    calc.ComputeResponse(0, d, m, x, y, 0.01);
    // The eight paper patches collapse into one point and the two at 50 % into another, leaving 5
    // of the 13 columns. Strictly rising x values are what a curve through the points needs.
    EXPECT_TRUE(ValuesNear(x, {0, 25, 50, 75, 100}, 1e-12));
    EXPECT_TRUE(ValuesNear(y, {0, 25, 50, 75, 100}, 1e-12));

    // Equal end measurements with "Delta-ISO20654": responses 0, the curve stays linear.
    MvMatrix lab(3, device.GetCols(), MvColorType::Lab);
    // Paper and solid read the same, so their distance is 0 and a relative response has nothing to
    // be divided by.
    for (int j = 0; j < lab.GetCols(); ++j)
        lab.SetColumn(j, MvVector(3, MvColorType::Lab, 90.0, 0.0, 0.0));
    MvCalcColorLinearization iso(device, lab, 0);
    iso.SetDifferenceType(MvColorDiffMethod::ISO20654);
    MvMatrix labRamp;
    // ExtractRamp works on the matrices passed to it, so calc can cut the ramp out of lab although
    // it was built with other measurements.
    calc.ExtractRamp(0, device, lab, d, labRamp);
    iso.ComputeResponse(0, d, labRamp, x, y, 0.01);
    EXPECT_TRUE(ValuesNear(y, {0, 0, 0, 0, 0}, 0.0));
    MvColorLinearization target(MvColorType::CMYK);
    // A visible gamma beforehand, so that the identity afterwards proves Calculate replaced the
    // curve and did not merely leave it alone.
    target.GetCurve(0).SetGamma(3.0);
    iso.Calculate(&target);
    EXPECT_TRUE(target.IsIdentity());
    iso.SetDifferenceType(-4);  // ignored
    EXPECT_EQ(iso.GetDifferenceType(), MvColorDiffMethod::ISO20654);
    // A null target has to be tolerated; returning at all is the whole check.
    iso.Calculate(nullptr);
}

TEST(MvCalcColorLinearization, CurvesOfRawResponseKeepTheirScale)
{
    MvMatrix device;
    MvMatrix measured;
    // The measured value reaches only half way along the device ramp.
    CMYKRamps(kSteps, device, measured, MvColorType::CMYK, 4, [](int c, double t) {
        MvVector v(4, MvColorType::CMYK);
        v[c] = 50.0 * t;
        return v;
    });
    // Raw differences against the device ends: D = 50t, F = 100 - 50t, so the response at
    // the solid is 100 * 50 / (50 + 50) = 50 %, kept below the device's 100 %.
    MvCalcLinearizationCurves curves(device, measured, 0);
    curves.SetDifferenceType(MvColorDiffMethod::Raw);
    MvColorLinearization response;
    curves.Calculate(&response);
    // D + F is 100 at each step, so the response is simply 50t: 25 % at half tone and 50 % at the
    // solid. Stretching the curve to 1 would hide that the print falls short of the device range.
    EXPECT_NEAR(At(response, 0, 1.0), 0.5, 1e-6);
    // Any other method scales each by its own maximum.
    curves.SetDifferenceType(MvColorDiffMethod::Auto);
    curves.Calculate(&response);
    EXPECT_NEAR(At(response, 0, 1.0), 1.0, 1e-6);
}

TEST(MvCalcColorLinearization, CommonRampOfTheFirstThreeChannels)
{
    // RGB: a grey ramp measured as the square, single-channel ramps (to white) linear.
    const std::vector<double> steps = {0, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 1};
    // Both start without columns and grow in step, so that a device patch and its measurement
    // share an index.
    MvMatrix device(3, 0, MvColorType::RGB);
    MvMatrix measured(3, 0, MvColorType::RGB);
    for (const double s : steps) {
        device.InsertColumn(-1, MvVector(3, MvColorType::RGB, 255 * s, 255 * s, 255 * s));
        measured.InsertColumn(-1, MvVector(3, MvColorType::RGB, 255 * s * s, 255 * s * s, 255 * s * s));
        for (int c = 0; c < 3; ++c) {
            MvVector v(3, MvColorType::RGB, 255.0, 255.0, 255.0);
            v[c] = 255 * s;
            // At s = 1 the vector is plain white, which the grey ramp has already contributed.
            if (s < 1) {
                device.InsertColumn(-1, v);
                measured.InsertColumn(-1, v);
            }
        }
    }
    // With flags 0 each channel is judged by its own ramp, which is linear and gives 0.5 at 0.5.
    // With flags 1 the common grey ramp decides for the three channels and gives 0.5 * 0.5 = 0.25.
    for (const int flags : {0, 1}) {
        SCOPED_TRACE(flags);
        MvCalcLinearizationCurves curves(device, measured, flags);
        curves.SetDifferenceType(MvColorDiffMethod::Raw);
        MvColorLinearization response;
        curves.Calculate(&response);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(At(response, c, 0.5), flags ? 0.25 : 0.5, 0.01) << c;
    }
}

TEST(MvCalcColorLinearization, Fogra39RampsGiveFourCurves)
{
    MvMatrix cmyk;
    MvMatrix lab;
    // A data set that cannot be read fails this test; it does not skip it.
    ASSERT_TRUE(ReadCMYKLabSet(kFogra39Path, cmyk, lab));
    MvCalcColorLinearization calc(cmyk, lab, 0);
    MvColorLinearization lin;
    calc.Calculate(&lin);
    ASSERT_EQ(lin.GetCurveCount(), 4);
    EXPECT_EQ(lin.GetColorType(), MvColorType::CMYK);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const MvVector table = lin.GetCurve(c).GetCurve();
        ASSERT_EQ(table.GetDim(), 256);
        // The curves must run from 0 to 1 and not fall in between, apart from rounding. A falling
        // stretch would give two device values for one response and could not be inverted.
        EXPECT_NEAR(table[0], 0.0, 1e-6);
        EXPECT_NEAR(table[255], 1.0, 1e-6);
        for (int j = 1; j < 256; ++j)
            EXPECT_GE(table[j], table[j - 1] - 1e-9) << j;
    }
}

TEST(MvColorLinearization, LinearizationFromTrafo)
{
    // A null transform yields a null result, not an error.
    EXPECT_EQ(LinearizationFromTrafo(nullptr), nullptr);
    MvColorLinearization identity(MvColorType::CMY);
    MvObjectPtr<MvColorLinearization> sampled;
    sampled.Adopt(LinearizationFromTrafo(&identity));
    ASSERT_NE(sampled.Get(), nullptr);
    EXPECT_EQ(sampled->GetColorType(), MvColorType::CMY);
    ASSERT_EQ(sampled->GetCurveCount(), 3);
    for (int c = 0; c < 3; ++c) {
        const MvVector table = sampled->GetCurve(c).GetCurve();
        ASSERT_EQ(table.GetDim(), 256);
        // Node j of a 256-node table stands for the input j / 255, so an identity must hold
        // exactly that value there.
        for (const int j : {0, 1, 100, 255})
            EXPECT_NEAR(table[j], j / 255.0, 1e-12);
    }
    MvColorLinearization gamma(MvColorType::CMYK);
    gamma.GetCurve(3).SetGamma(2.0);
    sampled.Adopt(LinearizationFromTrafo(&gamma));
    // Node 128 lies at 128 / 255, about 0.502, and its square is about 0.252.
    EXPECT_NEAR(sampled->GetCurve(3).GetCurve()[128], std::pow(128 / 255.0, 2.0), 1e-12);
    MvDefaultColorTrafo toLab(MvColorType::CMYK, MvColorType::Lab);
    // CMYK to Lab changes the colour type and mixes the channels, so there are no per-channel
    // curves to take from it.
    EXPECT_MV_ERROR(LinearizationFromTrafo(&toLab), MvErr::ArgErr);
}

TEST(MvColorLinearization, SlopeLimitAndSmoothing)
{
    struct Case {
        double strength;
        int nodes;
    };
    // More strength means fewer nodes to carry the curve: 33 at 0.25, 11 at 0.5. From strength 1
    // upwards just the two end nodes are left, and a very small strength gives 100.
    for (const Case c : {Case{0.25, 33}, Case{0.5, 11}, Case{1.0, 2}, Case{3.0, 2}, Case{0.001, 100}})
        EXPECT_EQ(SmoothingNodeCount(c.strength), c.nodes) << c.strength;

    MvColorLinearization lin(MvColorType::CMY);
    lin.GetCurve(0).SetGamma(3.0);
    lin.GetCurve(0).Resample(256);
    lin.GetCurve(1).SetGamma(0.5);
    lin.GetCurve(1).Resample(256);
    // A copy taken before any smoothing, used to show which curves stay untouched.
    const MvColorLinearization before = lin;
    // A strength of zero or below and a null target do nothing, so the tables must match the copy
    // without any tolerance.
    SmoothLinearization(&lin, 0.0, -1);
    SmoothLinearization(&lin, -1.0, -1);
    SmoothLinearization(nullptr, 0.5, -1);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(VectorNear(lin.GetCurve(c).GetCurve(), before.GetCurve(c).GetCurve(), 0.0));
    // The last argument picks channel 0. Curve 1 has to stay as it was, and curve 0 must keep its
    // shape: 0.5 cubed is 0.125.
    SmoothLinearization(&lin, 0.25, 0);
    EXPECT_TRUE(VectorNear(lin.GetCurve(1).GetCurve(), before.GetCurve(1).GetCurve(), 0.0));
    EXPECT_NEAR(At(lin, 0, 0.5), 0.125, 0.01);

    // Steps of the gamma-3 table are bounded by 0.5 and 2 times its mean step 1/255.
    LimitLinearizationSlopes(&lin, 0.5, 2.0);
    LimitLinearizationSlopes(nullptr, 0.5, 2.0);
    const MvVector limited = lin.GetCurve(0).GetCurve();
    for (int j = 1; j < limited.GetDim(); ++j) {
        EXPECT_GE(limited[j] - limited[j - 1], 0.5 / 255 - 1e-12) << j;
        EXPECT_LE(limited[j] - limited[j - 1], 2.0 / 255 + 1e-12) << j;
    }
    // An identity already rises by one mean step per node and lies between the limits, so it must
    // stay an identity.
    EXPECT_TRUE(lin.GetCurve(2).IsIdentity());
}

TEST(MvColorMinSqrTrafo, CandidateDegree)
{
    struct Case {
        int dim, count, maxDegree, degree;
    };
    // The degree rises until its number of terms exceeds a limit or the maximum is reached. Three
    // channels have 4, 10, 20, 35 and 56 terms at degrees 1 to 5, so a limit of 30 passes over
    // degree 3 and stops at 4. A maximum of 0 is returned as it is.
    const Case cases[] = {
        {3, 1000, 5, 5},  // limit 60: no degree up to 5 (56 terms) exceeds it
        {3, 300, 5, 4},   // limit 30: degree 4 (35 terms) is the first above it
        {3, 9, 5, 1},     // fewer than 10 points: linear
        {3, 1000, 1, 1},
        {1, 1000, 9, 5},  // one channel: at most 5 terms, degree 5 has 6
        {4, 5000, 3, 3},
        {3, 1000, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MvColorMinSqrTrafo::CandidateDegree(c.dim, 0, c.count, c.maxDegree), c.degree)
            << c.dim << " " << c.count << " " << c.maxDegree;
}

TEST(MvColorMinSqrTrafo, FitChoosesTheDegree)
{
    // The starting value of -1 is not a valid fraction, so it shows when no report has arrived.
    class LastProgress : public MvProgress {
    public:
        void SetProgress(double x) override { last = x; }
        double last = -1;
    };
    MvRandom random(5);
    // Captures the generator by reference, so each call continues the random sequence and draws
    // new points.
    auto data = [&](int count, MvMatrix& src, MvMatrix& dst) {
        src = MvMatrix(3, count, MvColorType::CMY);
        dst = MvMatrix(3, count, MvColorType::Lab);
        for (int j = 0; j < count; ++j) {
            // Separate declarators are evaluated from left to right, which fixes which draw
            // becomes x, y or z. Arguments of one call would have no such order.
            const double x = RandomNext(random), y = RandomNext(random), z = RandomNext(random);
            src.SetColumn(j, MvVector(3, MvColorType::CMY, x, y, z));
            // Quadratic in the source values.
            dst.SetColumn(j, MvVector(3, MvColorType::Lab, 100 - 40 * x * y - 20 * z, 30 * x * x - 10 * y, 5 + z * z));
        }
    };
    MvMatrix src;
    MvMatrix dst;
    data(500, src, dst);
    MvColorMinSqrTrafo fit;
    EXPECT_EQ(fit.GetMaxDegree(), 5);
    LastProgress progress;
    // Asks for degree 3 where the maximum of 5 would allow more.
    fit.SetOrder(3);
    fit.Fit(src, dst, MvMatrix(), &progress);
    EXPECT_EQ(fit.GetDegree(), 3);
    // A cubic contains every quadratic, so the fit can recover the data up to rounding. At 0.5 for
    // all three inputs L is 100 - 40 * 0.25 - 20 * 0.5 = 80, a is 30 * 0.25 - 10 * 0.5 = 2.5 and b
    // is 5 + 0.25.
    const MvVector at = fit.Apply(MvVector(3, MvColorType::CMY, 0.5, 0.5, 0.5));
    EXPECT_TRUE(ValuesNear(at, {100 - 10 - 10, 7.5 - 5, 5.25}, 1e-6));

    // The new maximum wins over the order of 3 set before, and the same object can be fitted
    // again.
    fit.SetMaxDegree(1);
    fit.Fit(src, dst, MvMatrix(), nullptr);
    EXPECT_EQ(fit.GetDegree(), 1);

    MvMatrix few;
    MvMatrix fewDst;
    data(9, few, fewDst);
    // Raises the maximum again, so that the degree of 1 below comes from having fewer than 10
    // points.
    fit.SetMaxDegree(5);
    progress.last = -1;
    fit.Fit(few, fewDst, MvMatrix(), &progress);
    EXPECT_EQ(fit.GetDegree(), 1);
    // The short path for few points still has to report completion.
    EXPECT_EQ(progress.last, 1.0);
    EXPECT_STREQ(fit.GetClassName(), "MvColorMinSqrTrafo");
}

TEST(MvColorLinearization, ChartRoundTrip)
{
    MvTempDir dir;
    MvColorLinearization lin(MvColorType::CMYK);
    for (int c = 0; c < 4; ++c) {
        // Gammas of 1.2, 1.5, 1.8 and 2.1: with four different curves, swapped channels would be
        // noticed.
        lin.GetCurve(c).SetGamma(1.2 + 0.3 * c);
        lin.GetCurve(c).Resample(256);
    }
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const MvFileSpec file(dir.File(mode ? "lin51.txt" : "lin11.txt").c_str());
        lin.WriteChart(file, mode);
        const MvColorChart chart(file);
        // One set holds the nominal steps and the other the curve values; reading a chart back
        // needs both.
        ASSERT_EQ(chart.GetDataSetCount(), 2);
        EXPECT_EQ(chart.GetDataSet(0).GetCols(), mode ? 51 : 11);
        // Starts without type or curves, so both must come from the file.
        MvColorLinearization read;
        read.ReadChart(file);
        EXPECT_EQ(read.GetColorType(), MvColorType::CMYK);
        ASSERT_EQ(read.GetCurveCount(), 4);
        // Within the resampling error of 11 or 51 nodes.
        const double tolerance = mode ? 0.002 : 0.01;
        for (int c = 0; c < 4; ++c)
            for (double x = 0.0; x <= 1.0; x += 0.05)
                EXPECT_NEAR(At(read, c, x), At(lin, c, x), tolerance) << c << " " << x;
    }
}

TEST(MvColorLinearization, ChartErrors)
{
    MvTempDir dir;
    // A grey linearization: the values replace the nominal set of the same type, so the
    // chart holds one data set and cannot be read back.
    MvColorLinearization gray(MvColorType::Gray);
    const MvFileSpec grayFile(dir.File("gray.txt").c_str());
    gray.WriteChart(grayFile, 0);
    EXPECT_EQ(MvColorChart(grayFile).GetDataSetCount(), 1);
    MvColorLinearization target(MvColorType::CMY);
    // Marks the target, so that the last check can tell whether a failed read touched its curves.
    target.GetCurve(0).SetGamma(2.0);
    EXPECT_MV_ERROR(target.ReadChart(grayFile), MvErr::IndexError);
    EXPECT_MV_ERROR(target.ReadChart(MvFileSpec()), MvErr::IndexError);
    // A first data set of more than one row.
    const MvFileSpec twoRows(dir.File("tworows.txt").c_str());
    // Two device channels make two rows, where a nominal set must be a single row of steps. Both
    // sets are present, so the failure is one of format and not of a missing set.
    MvColorChart(Columns(MvColors::DeviceColorType(2), {{0, 0}, {50, 50}, {100, 100}}),
        Columns(MvColorType::CMY, {{0, 0, 0}, {40, 40, 40}, {100, 100, 100}}))
        .WriteFile(twoRows);
    EXPECT_MV_ERROR(target.ReadChart(twoRows), MvErr::FormatErr);
    // Looked at after all three failed reads, so it covers each of them.
    EXPECT_EQ(target.GetColorType(), MvColorType::CMY);
    EXPECT_FALSE(target.GetCurve(0).IsIdentity());  // a failed read changes nothing
}
