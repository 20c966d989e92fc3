/*
 * Checks the DIN99 conversion from Lab and the DIN99d conversion from XYZ against fixed
 * four-decimal values, then how each treats colour types and unsuitable input. The DIN99d test
 * also reuses its first result as the reference for the same colour given as Lab.
 */
#include "MvColor/Science/MvDIN99.h"

#include "../MvColorTestSupport.h"
#include "MvColor/Science/MvCIELab.h"

using namespace MvColorType;

TEST(MvDIN99, LabToDIN99)
{
    struct Case {
        MvVector lab;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {MakeVector({50, 20, -30}, Lab), {61.4296, 7.2190, -15.8435}},
        {MakeVector({100, 0, 0}, Lab), {100.0013, 0, 0}},
        {MakeVector({-5, 0, 0}, Lab), {-5, 0, 0}},
        {MakeVector({0, 0, 0}, Lab), {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lab.ToString());
        const MvVector out = LabToDIN99(c.lab);
        EXPECT_EQ(out.GetColorType(), Lab);
        // Half a unit of the fourth decimal is allowed, which still tells 100.0013 from 100. The
        // row at -5 shows that a negative lightness comes back unchanged.
        EXPECT_TRUE(ValuesNear(out, c.expected, 5e-5));
    }
    // The input's type and further channels are kept.
    const MvVector labx = LabToDIN99(MakeVector({50, 20, -30, 7}, LabX));
    EXPECT_EQ(labx.GetColorType(), LabX);
    EXPECT_TRUE(ValuesNear(labx, {61.4296, 7.2190, -15.8435, 7}, 5e-5));
    EXPECT_MV_ERROR(LabToDIN99(MakeVector({50, 20}, Lab)), MvErr::IndexError);
}

TEST(MvDIN99, XYZToDIN99d)
{
    const MvVector white = MvColors::XYZWhiteD50();
    const MvVector red = XYZToDIN99d(MakeVector({41.24, 21.26, 1.93}, XYZ), white);
    EXPECT_EQ(red.GetColorType(), Lab);
    EXPECT_TRUE(ValuesNear(red, {57.0204, 38.4990, 24.6504}, 5e-5));
    EXPECT_TRUE(ValuesNear(XYZToDIN99d(white, white), {100, 0, 0}, 1e-9));
    // Any type the colour conversion reaches: the same colour as Lab gives the same result.
    const MvVector lab = XYZToLab(MakeVector({41.24, 21.26, 1.93}, XYZ), white);
    EXPECT_TRUE(VectorNear(XYZToDIN99d(lab, white), red, 1e-9));
    // Three numbers without a colour type are refused, since nothing says how to convert them.
    EXPECT_MV_ERROR(XYZToDIN99d(MakeVector({1, 2, 3}), white), MvErr::WrongDataType);
}
