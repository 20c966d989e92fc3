/*
 * Checks the CIELab companding function, its inverse and the conversions built on them. The scalar
 * LabF and LabFInverse are tested first at their thresholds, for symmetry and by round trip. LabF
 * then serves as the reference for the three-channel kernel XYZToLabValues, which must match it
 * bit for bit, and XYZToLab must return exactly what the kernel gives. The remaining tests cover
 * whites, wrong dimensions and the lightness functions.
 */
#include "MvColor/Science/MvCIELab.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvCIETrafo.h"

using namespace MvColorType;

TEST(MvCIELab, CompandingIsContinuousAtBothThresholds)
{
    // The threshold is (6/29) cubed, so its cube root is 6/29, and the linear middle part has to
    // arrive at the same value. The nextafter calls step one double past the limit, so that the
    // branches on both sides are evaluated.
    const double t = 216.0 / 24389.0;
    EXPECT_NEAR(LabF(t), 6.0 / 29.0, 1e-15);
    EXPECT_NEAR(LabF(std::nextafter(t, 1.0)), 6.0 / 29.0, 1e-15);
    EXPECT_NEAR(LabF(-t), 2.0 / 29.0, 1e-15);
    EXPECT_NEAR(LabF(std::nextafter(-t, -1.0)), 2.0 / 29.0, 1e-15);
    EXPECT_NEAR(LabFInverse(6.0 / 29.0), t, 1e-15);
    EXPECT_NEAR(LabFInverse(std::nextafter(6.0 / 29.0, 1.0)), t, 1e-15);
    EXPECT_NEAR(LabFInverse(2.0 / 29.0), -t, 1e-15);
    EXPECT_NEAR(LabFInverse(std::nextafter(2.0 / 29.0, 0.0)), -t, 1e-15);
    EXPECT_DOUBLE_EQ(LabF(0.0), 16.0 / 116.0);
    EXPECT_DOUBLE_EQ(LabF(1.0), 1.0);
}

TEST(MvCIELab, NegativeBranchMirrorsThePowerBranch)
{
    // Point symmetry about (0, 16/116): f(-t) = 32/116 - f(t).
    for (double t : {0.01, 0.1, 0.5, 2.0}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(LabF(-t), 32.0 / 116.0 - LabF(t), 1e-15);
    }
    double previous = LabF(-10.0);
    // The linear part spans about 0.0177 around 0, so a step of 0.001 puts some 17 points on it.
    for (double t = -10.0; t <= 10.0; t += 0.001) {
        const double f = LabF(t);
        // The slack is needed at the start, where the first pass compares the value at -10 with
        // itself.
        ASSERT_GT(f, previous - 1e-15) << t;  // monotone over all three branches
        previous = f;
    }
}

TEST(MvCIELab, InverseUndoesCompandingOnEveryBranch)
{
    // 0.0088 and 0.009 lie on either side of the threshold near 0.008856; the negative values
    // cover the linear part and the mirrored branch.
    for (double t : {-3.0, -0.5, -0.0088, -0.001, 0.0, 0.004, 0.0088, 0.009, 0.2, 1.0, 1.7}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(LabFInverse(LabF(t)), t, 1e-14 * std::fmax(1.0, std::fabs(t)));
    }
}

TEST(MvCIELab, XYZAndLabRelativeToAWhite)
{
    const MvVector white = MvColors::XYZWhiteD50();
    const MvVector lab = XYZToLab(white, white);
    EXPECT_EQ(lab.GetColorType(), Lab);
    EXPECT_TRUE(ValuesNear(lab, {100, 0, 0}, 1e-12));
    // Each channel of black compands to 16/116, so L is 0 and the differences for a and b cancel.
    EXPECT_TRUE(ValuesNear(XYZToLab(MakeVector({0, 0, 0}, XYZ), white), {0, 0, 0}, 1e-12));

    // Slightly negative XYZ stay finite, with L below 0, and come back.
    const MvVector w100 = MakeVector({100, 100, 100}, XYZ);
    const MvVector dark = XYZToLab(MakeVector({-1, -1, -1}, XYZ), w100);
    // -1 / 100 = -0.01 lies below the negative threshold, so the mirrored branch applies and L
    // comes to about -8.99.
    EXPECT_NEAR(dark[0], 116.0 * (32.0 / 116.0 - std::cbrt(0.01)) - 16.0, 1e-12);
    EXPECT_LT(dark[0], 0.0);
    const MvVector back = LabToXYZ(dark, w100);
    EXPECT_EQ(back.GetColorType(), XYZ);
    EXPECT_TRUE(ValuesNear(back, {-1, -1, -1}, 1e-12));

    const MvVector sample = MakeVector({41.24, 21.26, 1.93}, XYZ);
    EXPECT_TRUE(VectorNear(LabToXYZ(XYZToLab(sample, white), white), sample, 1e-12));
}

TEST(MvCIELab, ColoursAndWhitesOfOtherThanThreeChannelsAreDimensionMismatches)
{
    const MvVector white = MvColors::XYZWhiteD50();
    const MvVector lab = MakeVector({50, 10, -10}, Lab);
    for (const MvVector& wrong : {MvVector(0, XYZ), MakeVector({1, 2}, XYZ), MakeVector({1, 2, 3, 4}, XYZ),
             MakeVector({1, 2, 3, 4, 5, 6, 7, 8, 9}, XYZ)}) {
        SCOPED_TRACE(wrong.GetDim());
        EXPECT_MV_ERROR(XYZToLab(wrong, white), MvErr::DimMismatch);
        EXPECT_MV_ERROR(XYZToLab(white, wrong), MvErr::DimMismatch);
        MvVector wrongLab = wrong;
        // Retyped as Lab, so that the number of channels is what remains wrong.
        wrongLab.SetColorType(Lab);
        EXPECT_MV_ERROR(LabToXYZ(wrongLab, white), MvErr::DimMismatch);
        EXPECT_MV_ERROR(LabToXYZ(lab, wrong), MvErr::DimMismatch);
        // The shared conversions reach the same functions.
        EXPECT_MV_ERROR(CIEConvert(Lab, wrong), MvErr::DimMismatch);
        EXPECT_MV_ERROR(CIEConvert(XYZ, wrongLab), MvErr::DimMismatch);
    }
}

TEST(MvCIELab, ThreeChannelKernelAgreesBitForBitWithTheCompandingOfEachChannel)
{
    // XYZToLabValues takes the three channels together (vector lanes where the processor
    // has them); the plain form companding channel by channel must give the same bits,
    // on every branch and at the edges.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double eps = 216.0 / 24389.0;
    // Signed zeros, both thresholds with their neighbours, tiny and huge magnitudes, infinities
    // and NaN. Dividing DBL_MAX by the 1e-3 in the last white overflows to infinity.
    std::vector<double> values = {0.0, -0.0, eps, -eps, std::nextafter(eps, 1.0), std::nextafter(-eps, -1.0), 1e-300,
        -1e-300, 1.0, 100.0, 1e231, -1e231, DBL_MAX, -DBL_MAX, inf, -inf, nan};
    // A fixed start value makes the sequence the same on every run, so a failure can be repeated;
    // the unsigned overflow in the loop wraps as defined.
    uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int k = 0; k < 3000; ++k) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits over 2^53 fit a double exactly and give a value from 0 to just below 1.
        const double unit = double(state >> 11) / 9007199254740992.0;
        values.push_back(k % 3 == 0 ? (unit - 0.1) * 3.0 : 120.0 * unit - 2.0);  // near 0, and up to above the white
    }
    for (const MvVector& whiteVector : {MvColors::XYZWhiteD50(), MakeVector({100, 100, 100}, XYZ),
             MakeVector({95.047, 100, 108.883}, XYZ), MakeVector({1e-3, 1e5, 3.5}, XYZ)}) {
        const double* w = whiteVector.GetBuffer();
        for (size_t k = 0; k < values.size(); ++k) {
            // The offsets mix entries within one call: k = 0 takes entries 0, 3 and 5.
            const double x = values[k], y = values[(k * 7 + 3) % values.size()], z = values[(k * 13 + 5) % values.size()];
            double lab[3];
            XYZToLabValues(x, y, z, w, lab);
            const double fx = LabF(x / w[0]), fy = LabF(y / w[1]), fz = LabF(z / w[2]);
            // The order of operations matters for equal bits: 500 * fx - 500 * fy would round
            // differently.
            const double expected[3] = {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
            for (int c = 0; c < 3; ++c) {
                // Infinity minus infinity gives NaN, whose bits may differ between two correct
                // computations, so it is only tested for being NaN. Other results are compared as
                // bits, which also tells -0.0 from 0.0.
                if (std::isnan(expected[c]))
                    ASSERT_TRUE(std::isnan(lab[c])) << x << " " << y << " " << z << " channel " << c;
                else
                    ASSERT_EQ(std::bit_cast<uint64_t>(lab[c]), std::bit_cast<uint64_t>(expected[c]))
                        << x << " " << y << " " << z << " channel " << c << ": " << lab[c] << " " << expected[c];
            }
            const MvVector v = XYZToLab(MakeVector({x, y, z}, XYZ), whiteVector);
            ASSERT_EQ(std::memcmp(v.GetBuffer(), lab, sizeof lab), 0);
        }
    }
}

TEST(MvCIELab, LightnessAndLuminance)
{
    EXPECT_DOUBLE_EQ(LightnessFromY(100.0), 100.0);
    EXPECT_DOUBLE_EQ(LightnessFromY(0.0), 0.0);
    EXPECT_DOUBLE_EQ(LightnessToY(100.0), 100.0);
    EXPECT_NEAR(LightnessToY(50.0), 18.418651851244416, 1e-12);
    EXPECT_NEAR(LightnessToY(0.0), 0.0, 1e-15);
    // The linear part ends at L = 8, so 8.0 and 8.1 sit at the change of branch, and -20 lies
    // beyond its mirror at -8.
    for (double l : {-20.0, -5.0, 0.0, 3.0, 8.0, 8.1, 50.0, 99.0, 120.0}) {
        SCOPED_TRACE(l);
        EXPECT_NEAR(LightnessFromY(LightnessToY(l)), l, 1e-12);
        // Exact equality: the two pairs of names must give identical results, not just close ones.
        EXPECT_EQ(LightnessToLuminance(l), LightnessToY(l));
        EXPECT_EQ(LuminanceToLightness(l), LightnessFromY(l));
    }
    // Below the luminance threshold the lightness is linear: 903.3 Y / 100.
    EXPECT_NEAR(LuminanceToLightness(0.5), 116.0 * 7.787037037037037 * 0.005, 1e-12);
}
