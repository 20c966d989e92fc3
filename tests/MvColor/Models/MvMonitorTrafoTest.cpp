// The monitor model on synthetic display data: a display with sRGB-like primaries, a
// non-power tone response and a slight channel crosstalk, measured in XYZ.

#include "MvColor/Models/MvMonitorTrafo.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "MvColor/Models/MvColorInterpolation.h"
#include "MvColor/Models/MvColorLutTrafo.h"
#include "MvColor/Science/MvColorDifference.h"
#include "MvColor/Science/MvColorGrid.h"
#include "MvColor/Science/MvColorTrafoTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvInvColorTrafo.h"
#include "MvMath/MvTrafoList.h"
#include "MvTestSupport.h"

namespace {

// The display: per channel the sRGB tone curve, a 2 % crosstalk between neighbouring
// channels, the sRGB (D50-adapted) primaries and a black of 0.3 % of the white.
MvVector Display(double r, double g, double b)
{
    auto tone = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double lr = tone(r), lg = tone(g), lb = tone(b);
    const double mr = 0.98 * lr + 0.02 * lg, mg = 0.98 * lg + 0.02 * lb, mb = 0.98 * lb + 0.02 * lr;
    // Columns: D50 colorants of sRGB (x 100).
    const double x = 43.61 * mr + 38.51 * mg + 14.31 * mb;
    const double y = 22.25 * mr + 71.69 * mg + 6.06 * mb;
    const double z = 1.39 * mr + 9.71 * mg + 71.41 * mb;
    return MvVector(3, MvColorType::XYZ, 0.29 + 0.997 * x, 0.3 + 0.997 * y, 0.25 + 0.997 * z);
}

// Patches: a cube of steps per channel and the gray ramp of grays steps.
void Measure(int steps, int grays, MvMatrix& rgb, MvMatrix& xyz)
{
    std::vector<MvVector> device;
    for (int r = 0; r < steps; ++r)
        for (int g = 0; g < steps; ++g)
            for (int b = 0; b < steps; ++b)
                device.push_back(MvVector(3, MvColorType::RGB, 255.0 * r / (steps - 1), 255.0 * g / (steps - 1),
                    255.0 * b / (steps - 1)));
    for (int i = 0; i < grays; ++i) {
        const double v = 255.0 * (i + 0.5) / grays;
        device.push_back(MvVector(3, MvColorType::RGB, v, v, v));
    }
    rgb = MvMatrix(3, int(device.size()));
    rgb.SetColorType(MvColorType::RGB);
    xyz = MvMatrix(3, int(device.size()));
    xyz.SetColorType(MvColorType::XYZ);
    for (int j = 0; j < int(device.size()); ++j) {
        rgb.SetColumn(j, device[size_t(j)]);
        const MvVector& d = device[size_t(j)];
        xyz.SetColumn(j, Display(d[0], d[1], d[2]));
    }
}

double MeanDeltaE(MvTrafo& t, const MvMatrix& rgb, const MvMatrix& xyz)
{
    const MvColorDifference dE(MvColorDiffMethod::DeltaE76);
    double sum = 0;
    for (int j = 0; j < rgb.GetCols(); ++j) {
        MvVector d = rgb.GetColumn(j), m = xyz.GetColumn(j);
        d.SetColorType(MvColorType::RGB);
        m.SetColorType(MvColorType::XYZ);
        sum += dE.DeltaE(ColorConvert(MvColorType::Lab, m), ColorConvert(MvColorType::Lab, t.Apply(d)));
    }
    return sum / rgb.GetCols();
}

MvObjectPtr<MvMonitorTrafo> NewMonitor()
{
    MvObjectPtr<MvMonitorTrafo> m;
    m.Adopt(new MvMonitorTrafo);
    return m;
}

}  // namespace

TEST(MvMonitorTrafo, LinearAfterConstruction)
{
    MvObjectPtr<MvMonitorTrafo> m = NewMonitor();
    EXPECT_EQ(m->GetSrcColorType(), int(MvColorType::RGB));
    EXPECT_EQ(m->GetDstColorType(0), int(MvColorType::XYZ));
    EXPECT_TRUE(VectorNear(m->Apply(MvColors::RGBWhite()), MvColors::XYZWhiteD50(), 1e-6));
    EXPECT_TRUE(VectorNear(m->Apply(MvVector(3, MvColorType::RGB, 0, 0, 0)), MvColors::XYZBlack(), 1e-6));
    EXPECT_EQ(m->GetCorrection(), nullptr);
}

TEST(MvMonitorTrafo, ModelCurvesAndCorrectionFollowTheDisplay)
{
    MvMatrix rgb, xyz;
    Measure(5, 16, rgb, xyz);
    MvObjectPtr<MvMonitorTrafo> m = NewMonitor();
    m->SetFromMeasurements(rgb, xyz);
    // White and black of the model are the measured ones.
    EXPECT_TRUE(VectorNear(m->Apply(MvColors::RGBWhite()), Display(255, 255, 255), 1e-6));
    EXPECT_TRUE(VectorNear(m->Apply(MvVector(3, MvColorType::RGB, 0, 0, 0)), Display(0, 0, 0), 1e-6));
    const double linear = MeanDeltaE(*m, rgb, xyz);
    m->FitCurvesFromGrays(rgb, xyz);
    const double curved = MeanDeltaE(*m, rgb, xyz);
    EXPECT_LT(curved, 0.5 * linear);
    m->SetCorrection(rgb, xyz);
    ASSERT_NE(m->GetCorrection(), nullptr);
    ASSERT_NE(m->GetInverseCorrection(), nullptr);
    const double corrected = MeanDeltaE(*m, rgb, xyz);
    EXPECT_LT(corrected, curved);
    EXPECT_LT(corrected, 1.0);
    // The inverse undoes the model through the inverse correction.
    for (const MvVector& d : {MvVector(3, MvColorType::RGB, 30, 120, 200), MvVector(3, MvColorType::RGB, 200, 200, 10)}) {
        const MvVector back = m->Convert(MvColorType::RGB, m->Apply(d));
        EXPECT_TRUE(VectorNear(back, d, 1.0)) << back.ToString();
    }
}

// The inverse of the correction at the edges of the RGB range, on the linear model whose
// correction takes up the whole tone response: for device values with channels at 0, 2,
// 128, 253 and 255, the inverse finds RGB values whose corrected values are the target's
// within the error limit (0.1).
TEST(MvMonitorTrafo, InverseCorrectionReachesTargetsAtTheEdgesOfTheRange)
{
    MvMatrix rgb, xyz;
    Measure(5, 16, rgb, xyz);
    MvObjectPtr<MvMonitorTrafo> m = NewMonitor();
    m->SetFromMeasurements(rgb, xyz);
    m->SetCorrection(rgb, xyz);
    ASSERT_NE(m->GetCorrection(), nullptr);
    MvInvColorTrafo& inverse = *m->GetInverseCorrection();
    const double levels[] = {0, 2, 128, 253, 255};
    int targets = 0, reached = 0;
    double worst = 0.0;
    for (double r : levels)
        for (double g : levels)
            for (double b : levels) {
                const MvVector target = m->GetCorrection()->Apply(MvVector(3, MvColorType::RGB, r, g, b));
                const MvVector found = inverse.Apply(target);
                const double miss = (m->GetCorrection()->Apply(found) - target).Norm();
                worst = std::max(worst, miss);
                reached += miss <= 0.1 + 1e-9;
                ++targets;
            }
    EXPECT_EQ(reached, targets) << "worst " << worst;
}

TEST(MvMonitorTrafo, CorrectionNeedsThirtyUsablePatches)
{
    MvMatrix rgb, xyz;
    Measure(3, 3, rgb, xyz);  // 27 + 3 = 30 patches
    ASSERT_EQ(rgb.GetCols(), 30);
    MvObjectPtr<MvMonitorTrafo> m = NewMonitor();
    m->SetFromMeasurements(rgb, xyz);
    m->SetCorrection(rgb, xyz);
    EXPECT_NE(m->GetCorrection(), nullptr);
    // A device value more than 1 above full scale leaves the patch out: 29 usable.
    rgb.GetValueRef(2, 29) = 256.5;
    m->SetCorrection(rgb, xyz);
    EXPECT_EQ(m->GetCorrection(), nullptr);
    EXPECT_EQ(m->GetInverseCorrection(), nullptr);
    rgb.GetValueRef(2, 29) = 256.0;
    m->SetCorrection(rgb, xyz);
    EXPECT_NE(m->GetCorrection(), nullptr);
    // No 3-row device matrix: nothing happens.
    m->SetCorrection(MvMatrix(4, 30), xyz);
    EXPECT_NE(m->GetCorrection(), nullptr);
}

TEST(MvMonitorTrafo, InterpolationFactoryMethodEight)
{
    MvMatrix rgb, xyz;
    Measure(5, 16, rgb, xyz);
    struct Case {
        int flags;
        bool correction;
        double lo, hi;  // bounds of the mean ΔE*ab on the patches
    };
    // Without the tone-curve flag the model is linear: the correction grid takes up much
    // of the tone response, the plain linear model (flag 0x200: no correction) little.
    for (const Case& c : {Case{kMvMethodMonitor, true, 0, 8}, Case{kMvMethodMonitor | kMvInterpolationAlternative,
                                                                false, 5, 100},
             Case{kMvMethodMonitor | kMvInterpolationPreLinearize, true, 0, 1}}) {
        SCOPED_TRACE(c.flags);
        MvObjectPtr<MvTrafo> t;
        t.Adopt(NewColorInterpolationTrafo(rgb, xyz, c.flags, 0, nullptr));
        auto* list = MvCast<MvTrafoList>(t.Get());
        ASSERT_NE(list, nullptr);
        auto* monitor = dynamic_cast<MvMonitorTrafo*>(list->GetFirst());
        ASSERT_NE(monitor, nullptr);
        EXPECT_EQ(monitor->GetCorrection() != nullptr, c.correction);
        EXPECT_EQ(t->Apply(MvColors::RGBWhite()).GetColorType(), int(MvColorType::XYZ));
        const double e = MeanDeltaE(*t, rgb, xyz);
        EXPECT_GT(e, c.lo);
        EXPECT_LT(e, c.hi);
    }
    // CIE to RGB: the inverse model, ending in RGB.
    const MvMatrix lab = ColorConvert(MvColorType::Lab, xyz);
    MvObjectPtr<MvTrafo> inverse;
    inverse.Adopt(NewColorInterpolationTrafo(lab, rgb, kMvMethodMonitor | kMvInterpolationPreLinearize, 0, nullptr));
    const MvVector back = inverse->Apply(ColorConvert(MvColorType::Lab, Display(128, 64, 200)));
    EXPECT_EQ(back.GetColorType(), int(MvColorType::RGB));
    EXPECT_TRUE(VectorNear(back, MvVector(3, MvColorType::RGB, 128, 64, 200), 3.0)) << back.ToString();
    // Neither RGB to CIE nor CIE to RGB.
    MvMatrix cmyk(4, rgb.GetCols());
    cmyk.SetColorType(MvColorType::CMYK);
    EXPECT_MV_ERROR(NewColorInterpolationTrafo(cmyk, lab, kMvMethodMonitor, 0, nullptr), MvErr::ArgErr);
}

TEST(MvColorInterpolation, LeastSquaresBetweenDeviceTypes)
{
    // CMY to CMYK through a device-to-device polynomial: a smooth press-to-press map
    // (a dot gain per channel, a little crosstalk, black from the three).
    MvMatrix cmy = GetDeviceGrid(MvColorType::CMY, 7);
    MvMatrix cmyk(4, cmy.GetCols());
    cmyk.SetColorType(MvColorType::CMYK);
    for (int j = 0; j < cmy.GetCols(); ++j) {
        const double c = cmy.GetValue(0, j) / 100, m = cmy.GetValue(1, j) / 100, y = cmy.GetValue(2, j) / 100;
        cmyk.GetValueRef(0, j) = 100 * (c + 0.2 * c * (1 - c) + 0.05 * m * c);
        cmyk.GetValueRef(1, j) = 100 * (m + 0.15 * m * (1 - m));
        cmyk.GetValueRef(2, j) = 100 * (y + 0.1 * y * (1 - y) + 0.05 * c * y);
        cmyk.GetValueRef(3, j) = 100 * (c * m * y);
    }
    for (int flags : {int(kMvMethodLeastSquares), kMvMethodLeastSquares | kMvInterpolationAlternative}) {
        SCOPED_TRACE(flags);
        MvObjectPtr<MvTrafo> t;
        t.Adopt(NewColorInterpolationTrafo(cmy, cmyk, flags, 0, nullptr));
        auto* model = dynamic_cast<MvDeviceFuncTrafo*>(t.Get());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetOrder(), flags & kMvInterpolationAlternative ? 3 : 4);
        EXPECT_EQ(t->GetDstColorType(MvColorType::CMY), int(MvColorType::CMYK));
        double worst = 0;
        for (int j = 0; j < cmy.GetCols(); ++j) {
            MvVector x = cmy.GetColumn(j);
            x.SetColorType(MvColorType::CMY);
            const MvVector y = t->Apply(x);
            for (int i = 0; i < 4; ++i)
                worst = std::max(worst, std::fabs(y[i] - cmyk.GetValue(i, j)));
        }
        EXPECT_LT(worst, 1.0);
    }
}
