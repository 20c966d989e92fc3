#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"

// Running count, sums and extremes of a series of values.
class MV_EXPORT MvStatistics {
public:
    MvStatistics() = default;
    void Reset() { *this = MvStatistics(); }
    void Add(double x);

    int GetCount() const { return mCount; }
    // 0-based positions of the first largest and smallest value; -1 when empty.
    int GetMaxIndex() const { return mMaxIndex; }
    int GetMinIndex() const { return mMinIndex; }
    double GetSum() const { return mSum; }
    double GetSumOfSquares() const { return mSumOfSquares; }
    double GetMax() const { return mMax; }  // 0 when empty
    double GetMin() const { return mMin; }
    double GetMean() const;  // 0 when empty
    double GetRMS() const;   // root mean square; 0 when empty

private:
    int32_t mCount = 0;
    int32_t mMaxIndex = -1;
    int32_t mMinIndex = -1;
    double mSum = 0.0;
    double mSumOfSquares = 0.0;
    double mMax = 0.0;
    double mMin = 0.0;
};
