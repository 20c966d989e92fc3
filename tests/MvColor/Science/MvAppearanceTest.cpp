/*
 * Checks the conversions between XYZ and the CIECAM02, IPT, OKLab and BLab spaces in two ways.
 * Fixed reference numbers pin the forward direction, and round trips over a shared set of samples
 * pin the inverse. The round trips feed the unrounded forward result back in, so they can be far
 * stricter than the printed references. CIECAM02 also takes a parameter vector in the order LA,
 * Yb, F, c, Nc, where missing entries fall back to defaults.
 */
#include "MvColor/Science/MvAppearance.h"

#include <cmath>
#include <vector>

#include "../MvColorTestSupport.h"

using namespace MvColorType;

namespace {

const MvVector kD50 = MvColors::XYZWhiteD50();

// Runs from the white itself to near black. The last sample has a negative X, so the inverses must
// also hold outside the range of real colours.
std::vector<MvVector> Samples()
{
    return {kD50, MakeVector({41.24, 21.26, 1.93}, XYZ), MakeVector({19.31, 23.93, 10.14}, XYZ),
        MakeVector({3, 5, 20}, XYZ), MakeVector({60, 40, 70}, XYZ), MakeVector({0.2, 0.2, 0.1}, XYZ),
        MakeVector({-0.5, 0.1, 0.2}, XYZ)};
}

}  // namespace

TEST(MvAppearance, DefaultViewingConditions)
{
    const CIECAM02ViewingConditions vc(kD50, 4, 20, 1, 0.69, 1);
    EXPECT_NEAR(vc.mFL, 0.2714595, 5e-8);
    EXPECT_NEAR(vc.mD, 0.8315193, 5e-8);
    // Yb over the white's Y: 20 / 100. The next value follows from it as 1.48 + sqrt(0.2).
    EXPECT_NEAR(vc.mN, 0.2, 1e-15);
    EXPECT_NEAR(vc.mZ, 1.9272136, 5e-8);
    EXPECT_NEAR(vc.mNbb, 1.000304, 5e-7);
    EXPECT_EQ(vc.mNcb, vc.mNbb);
    EXPECT_NEAR(vc.mAw, 25.465347, 5e-7);
    EXPECT_EQ(vc.mLA, 4);
    EXPECT_EQ(vc.mYb, 20);
    EXPECT_EQ(vc.mF, 1);
    EXPECT_EQ(vc.mC, 0.69);
    EXPECT_EQ(vc.mNc, 1);
    for (double x : {-50.0, -1.0, 0.0, 0.5, 20.0, 100.0, 5000.0}) {
        SCOPED_TRACE(x);
        // The tolerance is absolute up to 1 and relative above, because at 5000 the compressed
        // value has lost absolute precision.
        EXPECT_NEAR(vc.Expand(vc.Compress(x)), x, 1e-9 * std::fmax(1.0, std::fabs(x)));
    }
    // A zero response compresses to the constant offset 0.1, not to 0.
    EXPECT_NEAR(vc.Compress(0.0), 0.1, 1e-15);
}

TEST(MvAppearance, CIECAM02Examples)
{
    struct Row {
        const char* what;
        MvVector xyz;
        MvVector white;
        MvVector params;
        std::vector<double> jch;
        // Half a unit of the last decimal given: the white's hue has three decimals, hence 5e-4,
        // the others have four.
        double tol;
    };
    // The white keeps a chroma of about 2.3 because the adaptation to it is incomplete, with D
    // near 0.83 under the defaults.
    const Row rows[] = {
        {"white, defaults", kD50, kD50, MvVector(), {100, 2.3155, 112.531}, 5e-4},
        {"red, defaults", MakeVector({41.24, 21.26, 1.93}, XYZ), kD50, MvVector(), {45.9745, 106.0429, 30.4056},
            5e-5},
        // The worked example of CIE 159 (average surround, LA = 200, Yb = 18).
        {"CIE 159", MakeVector({19.31, 23.93, 10.14}, XYZ), MakeVector({98.88, 90, 32.03}, XYZ),
            MakeVector({200, 18, 1, 0.69, 1}), {48.0314, 38.7789, 191.0452}, 5e-5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const MvVector jch = XYZToJCh(row.xyz, row.white, row.params);
        EXPECT_EQ(jch.GetColorType(), JCh);
        EXPECT_TRUE(ValuesNear(jch, row.jch, row.tol));
        const MvVector back = JChToXYZ(jch, row.white, row.params);
        EXPECT_EQ(back.GetColorType(), XYZ);
        EXPECT_TRUE(VectorNear(back, row.xyz, 1e-9));
    }
}

TEST(MvAppearance, CIECAM02InverseUndoesForward)
{
    // The sets vary luminance, background and surround together, since each of them enters both
    // directions.
    const MvVector paramSets[] = {MvVector(), MakeVector({200, 18, 1, 0.69, 1}), MakeVector({20, 10, 0.8, 0.525, 0.8}),
        MakeVector({1000, 30, 0.9, 0.59, 0.9})};
    for (const MvVector& params : paramSets) {
        SCOPED_TRACE(params.ToString());
        for (const MvVector& xyz : Samples()) {
            SCOPED_TRACE(xyz.ToString());
            EXPECT_TRUE(VectorNear(JChToXYZ(XYZToJCh(xyz, kD50, params), kD50, params), xyz, 1e-9));
        }
    }
}

TEST(MvAppearance, CIECAM02DarkAndPartialParameters)
{
    const MvVector black = XYZToJCh(MakeVector({0, 0, 0}, XYZ), kD50, MvVector());
    EXPECT_LT(std::fabs(black[0]), 1e-12);
    EXPECT_LT(std::fabs(black[1]), 1e-12);
    // With lightness and chroma 0 the hue must not matter, and the inverse must reach black
    // without dividing by the zero lightness.
    for (double h : {0.0, 45.0, 90.0, 200.0}) {
        SCOPED_TRACE(h);
        const MvVector xyz = JChToXYZ(MakeVector({0, 0, h}, JCh), kD50, MvVector());
        for (int k = 0; k < 3; ++k)
            EXPECT_LT(std::fabs(xyz[k]), 1e-12);
    }
    // A one-value parameter vector sets LA only.
    const MvVector xyz = MakeVector({30, 20, 10}, XYZ);
    EXPECT_TRUE(VectorNear(XYZToJCh(xyz, kD50, MakeVector({64})), XYZToJCh(xyz, kD50, MakeVector({64, 20, 1, 0.69, 1})), 0));
    // Shows that the single value is really used; the exact match above would also hold if both
    // calls ignored LA.
    EXPECT_FALSE(VectorNear(XYZToJCh(xyz, kD50, MakeVector({64})), XYZToJCh(xyz, kD50, MvVector()), 1e-3));
    // Negative responses stay finite.
    const MvVector odd = XYZToJCh(MakeVector({-2, 1, -3}, XYZ), kD50, MvVector());
    // A fractional power of a negative number would give NaN here.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::isfinite(odd[k]));
}

TEST(MvAppearance, UniformSpacesExamples)
{
    struct Row {
        const char* what;
        // Plain function pointers let one loop run the same checks on all three spaces.
        MvVector (*forward)(const MvVector&, const MvVector&);
        MvVector (*inverse)(const MvVector&, const MvVector&);
        int type;
        std::vector<double> white;
        std::vector<double> red;
        double tol;
    };
    const Row rows[] = {
        {"IPT", XYZToIPT, IPTToXYZ, IPT, {99.9991, 0.0067, -0.0039}, {46.0495, 60.8829, 41.5728}, 5e-5},
        {"OKLab", XYZToOKLab, OKLabToXYZ, OLab, {99.9995, -0.0048, -0.0098}, {62.7206, 22.0803, 12.0869}, 5e-5},
        {"BLab", XYZToBLab, BLabToXYZ, BLab, {100, 0, 0}, {46.1086, 19.2911, 30.8126}, 5e-5},
    };
    const MvVector red = MakeVector({41.24, 21.26, 1.93}, XYZ);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const MvVector w = row.forward(kD50, kD50);
        EXPECT_EQ(w.GetColorType(), row.type);
        EXPECT_TRUE(ValuesNear(w, row.white, row.tol));
        EXPECT_TRUE(ValuesNear(row.forward(red, kD50), row.red, row.tol));
        for (const MvVector& xyz : Samples()) {
            SCOPED_TRACE(xyz.ToString());
            const MvVector back = row.inverse(row.forward(xyz, kD50), kD50);
            EXPECT_EQ(back.GetColorType(), XYZ);
            EXPECT_TRUE(VectorNear(back, xyz, 1e-9));
        }
        // The white's Y is 0, so scaling by it has to raise an error instead of returning
        // infinities.
        EXPECT_MV_ERROR(row.forward(red, MakeVector({96, 0, 82}, XYZ)), MvErr::DivZero);
    }
    EXPECT_TRUE(ValuesNear(XYZToBLab(kD50, kD50), {100, 0, 0}, 0));
}

TEST(MvAppearance, OKLabReferenceTable)
{
    // The published OKLab values of XYZ relative to D65 (three decimals).
    struct Row {
        std::vector<double> xyz;
        std::vector<double> lab;
    };
    const Row rows[] = {
        {{0.950, 1.000, 1.089}, {1.000, 0.000, 0.000}},
        {{1.000, 0.000, 0.000}, {0.450, 1.236, -0.019}},
        {{0.000, 1.000, 0.000}, {0.922, -0.671, 0.263}},
        {{0.000, 0.000, 1.000}, {0.153, -1.415, -0.449}},
    };
    const MvVector d65 = MvColors::XYZWhiteD65();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lab[0]);
        // The table is on a scale of 1 while the functions work on 100, for XYZ and for the
        // results alike.
        const MvVector xyz = MakeVector({100 * row.xyz[0], 100 * row.xyz[1], 100 * row.xyz[2]}, XYZ);
        const MvVector lab = XYZToOKLab(xyz, d65);
        // Three decimals leave a rounding error of up to 0.0005, which is 0.05 after scaling; 0.06
        // adds a little room.
        EXPECT_TRUE(ValuesNear(lab, {100 * row.lab[0], 100 * row.lab[1], 100 * row.lab[2]}, 0.06));
    }
}
