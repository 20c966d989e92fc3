/*
 * Checks the generators of regular colour grids: the full grid with a number of steps per channel,
 * and the subset of its nodes that lies on the surface of the colour space. The expected counts
 * come from combinatorics, and a few chosen columns pin down the node order and the end values of
 * the channels. Step counts of 0, 1 and below 0 have their own rules, as do colour types that
 * cannot carry a grid.
 */
#include "MvColor/Science/MvColorGrid.h"

#include "../MvColorTestSupport.h"

TEST(MvColorGrid, MakeColorGrid)
{
    const MvMatrix cmyk = MakeColorGrid(MvColorType::CMYK, 3);
    ASSERT_EQ(cmyk.GetCols(), 81);
    EXPECT_EQ(cmyk.GetColorType(), MvColorType::CMYK);
    EXPECT_TRUE(ValuesNear(cmyk.GetColumn(0), {0, 0, 0, 0}, 0.0));
    EXPECT_TRUE(ValuesNear(cmyk.GetColumn(1), {0, 0, 0, 50}, 0.0));  // last channel fastest
    EXPECT_TRUE(ValuesNear(cmyk.GetColumn(80), {100, 100, 100, 100}, 0.0));

    const MvMatrix rgb = MakeColorGrid(MvColorType::RGB, 2);
    ASSERT_EQ(rgb.GetCols(), 8);
    for (int j = 0; j < 8; ++j) {
        SCOPED_TRACE(j);
        // The three bits of j are the three channels, the highest bit first: j = 6 is binary 110
        // and gives (255, 255, 0).
        EXPECT_TRUE(ValuesNear(rgb.GetColumn(j), {255.0 * (j >> 2 & 1), 255.0 * (j >> 1 & 1), 255.0 * (j & 1)}, 0.0));
    }
    const MvMatrix lab = MakeColorGrid(MvColorType::Lab, 5);
    ASSERT_EQ(lab.GetCols(), 125);
    EXPECT_TRUE(ValuesNear(lab.GetColumn(0), {0, -128, -128}, 0.0));
    // With five steps per axis the centre is 2 * 25 + 2 * 5 + 2 = 62.
    EXPECT_TRUE(ValuesNear(lab.GetColumn(62), {50, 0, 0}, 0.0));

    for (const int type : {int(MvColorType::CMYK), int(MvColorType::Lab), int(MvColorType::RGB)}) {
        SCOPED_TRACE(TypeName(type));
        // A single step cannot span a range, so the one node is the white of the type: no ink for
        // CMYK, but full channels for RGB.
        const MvMatrix white = MakeColorGrid(type, 1);
        ASSERT_EQ(white.GetCols(), 1);
        EXPECT_TRUE(VectorNear(white.GetColumn(0), MvColors::GetWhiteColor(type), 0.0));
        EXPECT_EQ(white.GetColorType(), type);
    }
    EXPECT_EQ(MakeColorGrid(MvColorType::CMYK, 0).GetCols(), 0);
    EXPECT_EQ(GetDeviceGrid(MvColorType::Gray, 11).GetCols(), 11);
    EXPECT_MV_ERROR(MakeColorGrid(MvColorType::CMYK, -2), MvErr::ArgErr);
    EXPECT_MV_ERROR(MakeColorGrid(MvColors::DeviceColorType(40), 3), MvErr::ArgErr);
}

TEST(MvColorGrid, MakeGridSurface)
{
    struct Case {
        int type;
        int steps;
        int columns;
    };
    // For three channels the surface is the cube less its inner cube: 7 steps give 343 - 125 = 218
    // nodes. A step count of 0 selects a default that depends on the type, here 11 for Lab and
    // Gray, 8 for CMYK and 6 for five channels.
    const Case cases[] = {
        {MvColorType::Lab, 7, 343 - 125},
        {MvColorType::Lab, 0, 11 * 11 * 11 - 9 * 9 * 9},
        {MvColorType::Gray, 0, 11},
        {MvColors::DeviceColorType(2), 4, 16},  // every node with two channels
        // Four channels, 8 steps: nodes with at least two coordinates on the boundary:
        // all 8^4 less those with three or four inside (4 * 6^3 * 2 + 6^4).
        {MvColorType::CMYK, 0, 4096 - 4 * 216 * 2 - 1296},
        // Five channels, 6 steps: at most two of four inner values: 2^5 + 5 * 4 * 2^4 + 10 * 4^2 * 2^3.
        {MvColors::DeviceColorType(5), 0, 32 + 320 + 1280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TypeName(c.type));
        const MvMatrix surface = MakeGridSurface(c.type, c.steps);
        EXPECT_EQ(surface.GetCols(), c.columns);
        EXPECT_EQ(surface.GetColorType(), c.type);
    }
    const MvMatrix lab = MakeGridSurface(MvColorType::Lab, 7);
    EXPECT_TRUE(ValuesNear(lab.GetColumn(0), {0, -128, -128}, 1e-9));
    EXPECT_TRUE(ValuesNear(lab.GetColumn(lab.GetCols() - 1), {100, 128, 128}, 1e-9));
    EXPECT_EQ(MakeGridSurface(0, 5).GetCols(), 0);
    EXPECT_EQ(MakeGridSurface(0, 5).GetRows(), 0);
}
