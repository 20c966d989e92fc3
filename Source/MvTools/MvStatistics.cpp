/*
 * Accumulates a series one value at a time; mean and RMS come from running sums, so no value is
 * stored.
 */
#include "MvTools/MvStatistics.h"

#include <cmath>

void MvStatistics::Add(double x)
{
    mSum += x;
    mSumOfSquares += x * x;
    if (mCount == 0) {
        mMax = mMin = x;
        mMaxIndex = mMinIndex = 0;
    } else {
        // Strict comparisons keep the first of equal extremes: 5, 5 leaves index 0.
        if (x > mMax) {
            mMax = x;
            mMaxIndex = mCount;
        }
        if (x < mMin) {
            mMin = x;
            mMinIndex = mCount;
        }
    }
    ++mCount;
}

double MvStatistics::GetMean() const { return mCount <= 0 ? 0.0 : mSum / mCount; }

double MvStatistics::GetRMS() const
{
    if (mCount <= 0 || mSumOfSquares <= 0.0)
        return 0.0;
    return std::sqrt(mSumOfSquares / mCount);
}
