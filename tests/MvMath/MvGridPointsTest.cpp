/*
 * Pins down how grid sizes are chosen: an input count and a code resolve to a point count, and a
 * count or a shift leads to a size of the form 2^k + 1.
 */
#include "MvMath/MvGridPoints.h"

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvTestSupport.h"

TEST(MvGridPoints, CodesResolveByInputCount)
{
    struct Case {
        int inputs;
        int code;
        int points;
    };
    const Case cases[] = {
        {3, -4, 5}, {4, -1, 6}, {20, -5, 2}, {0, -2, 65}, {3, 0, 17}, {3, -7, 17}, {3, -3, -3}, {3, 40, 40},
        {1, -4, 17}, {8, -4, 2}, {2, -1, 17}, {12, -5, 3}, {13, -5, 2}, {3, -6, 25}, {4, -6, 13}, {4, -2, 17},
        {5, -2, 9}, {4, -5, 25}, {15, 0, 2}, {-5, 0, 65}, {1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputs << " inputs, code " << c.code);
        EXPECT_EQ(GetGridPointCount(c.inputs, c.code), c.points);
    }
    EXPECT_MV_ERROR(GetGridPointCount(3, -8), MvErr::ArgErr);
    EXPECT_MV_ERROR(GetGridPointCount(3, -1000), MvErr::ArgErr);
}

TEST(MvGridPoints, NextCountAndShift)
{
    struct Case {
        int count;
        int next;
    };
    // Counts round up to 2^k + 1, so 6 becomes 9 and 18 becomes 33, but the result stops at 65
    // even for 100. Zero and negative counts come back unchanged.
    const Case cases[] = {{3, 3}, {4, 5}, {5, 5}, {6, 9}, {10, 17}, {17, 17}, {18, 33}, {34, 65}, {100, 65},
        {1, 2}, {2, 2}, {0, 0}, {-4, -4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(NextGridPointCount(c.count), c.next);
    }
    EXPECT_EQ(GridPointsFromShift(4), 17);
    EXPECT_EQ(GridPointsFromShift(1), 3);
    EXPECT_EQ(GridPointsFromShift(0), 0);
    EXPECT_EQ(GridPointsFromShift(-2), -2);
    // 2^30 + 1 still fits a 32-bit int while 2^31 does not, so a shift of 31 is refused.
    EXPECT_EQ(GridPointsFromShift(30), (1 << 30) + 1);
    EXPECT_MV_ERROR(GridPointsFromShift(31), MvErr::OutOfRange);
}
