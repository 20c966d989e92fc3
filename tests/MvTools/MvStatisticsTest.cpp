/*
 * Feeds short series of numbers to a running statistics object and checks the count, sums,
 * extremes and their indexes, also when empty and after a reset.
 */
#include "MvTools/MvStatistics.h"

#include <cmath>

#include "MvTestSupport.h"

TEST(MvStatistics, ExtremesKeepTheEarlierIndex)
{
    MvStatistics s;
    for (double x : {3.0, 1.0, 3.0, 1.0})
        s.Add(x);
    EXPECT_EQ(s.GetCount(), 4);
    EXPECT_EQ(s.GetMaxIndex(), 0);
    EXPECT_EQ(s.GetMinIndex(), 1);
    EXPECT_EQ(s.GetMax(), 3.0);
    EXPECT_EQ(s.GetMin(), 1.0);
    EXPECT_EQ(s.GetSum(), 8.0);
    EXPECT_EQ(s.GetSumOfSquares(), 20.0);
    EXPECT_EQ(s.GetMean(), 2.0);
    // The squares 9, 1, 9 and 1 add up to 20, and 20 / 4 = 5 goes under the root.
    EXPECT_DOUBLE_EQ(s.GetRMS(), std::sqrt(5.0));
    s.Add(-4.0);
    EXPECT_EQ(s.GetMinIndex(), 4);
    EXPECT_EQ(s.GetMin(), -4.0);
}

TEST(MvStatistics, EmptyAndReset)
{
    MvStatistics s;
    EXPECT_EQ(s.GetMaxIndex(), -1);
    EXPECT_EQ(s.GetMinIndex(), -1);
    EXPECT_EQ(s.GetMean(), 0.0);
    EXPECT_EQ(s.GetRMS(), 0.0);
    s.Add(-2.0);
    EXPECT_EQ(s.GetMax(), -2.0);  // the first value sets both extremes
    EXPECT_EQ(s.GetMin(), -2.0);
    EXPECT_EQ(s.GetRMS(), 2.0);
    s.Reset();
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(s.GetMaxIndex(), -1);
    EXPECT_EQ(s.GetMax(), 0.0);
    // Were the 4.0 left from before Reset, the RMS would be 2.
    s.Add(0.0);
    EXPECT_EQ(s.GetRMS(), 0.0);
}
