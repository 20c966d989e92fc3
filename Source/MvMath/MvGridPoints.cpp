/*
 * Turns grid codes, minimum counts and shifts into grid points per input, using fixed tables for
 * the predefined codes and plain thresholds or arithmetic for the rest.
 */
#include "MvMath/MvGridPoints.h"

#include <algorithm>

#include "MvCore/MvError.h"

namespace {

constexpr int kColumns = 15;

// Rows by grid code; column i is for i + 1 input channels (the last for 15 and more).
constexpr int kCoarse[kColumns] = {17, 9, 5, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2};          // -4
constexpr int kSmall[kColumns] = {33, 17, 9, 6, 5, 4, 3, 3, 2, 2, 2, 2, 2, 2, 2};          // -1
constexpr int kDefault[kColumns] = {65, 33, 17, 11, 7, 5, 4, 3, 3, 2, 2, 2, 2, 2, 2};      // 0, -7
constexpr int kMedium[kColumns] = {65, 65, 25, 13, 7, 6, 5, 4, 3, 3, 2, 2, 2, 2, 2};       // -6
constexpr int kLarge[kColumns] = {65, 65, 33, 17, 9, 7, 5, 4, 3, 3, 2, 2, 2, 2, 2};        // -2
constexpr int kHuge[kColumns] = {65, 65, 65, 25, 13, 9, 6, 5, 4, 3, 3, 3, 2, 2, 2};        // -5

}  // namespace

int GetGridPointCount(int inputCount, int gridCode)
{
    // Explicit sizes and the no-link code leave before the table lookup, so -3 can't fall into the
    // default case below.
    if (gridCode > 0 || gridCode == kMvGridNoLink)
        return gridCode;
    if (gridCode < -7)
        MV_RAISE(ArgErr, "unknown grid code");
    // Three inputs give column 2, which is 17 points for code 0; 20 inputs use the last column.
    const int column = std::clamp(inputCount, 1, kColumns) - 1;
    switch (gridCode) {
    case -4: return kCoarse[column];
    case -1: return kSmall[column];
    case -6: return kMedium[column];
    case -2: return kLarge[column];
    case -5: return kHuge[column];
    default: return kDefault[column];  // 0 and -7
    }
}

int NextGridPointCount(int count)
{
    // The thresholds run downwards, so 10 gives 17 while 100 still gives 65.
    if (count > 33)
        return 65;
    if (count > 17)
        return 33;
    if (count > 9)
        return 17;
    if (count > 5)
        return 9;
    if (count > 3)
        return 5;
    if (count == 3)
        return 3;
    if (count >= 1)
        return 2;
    return count;
}

int GridPointsFromShift(int k)
{
    if (k <= 0)
        return k;
    // 2^30 + 1 still fits a 32-bit int, whereas a shift of 31 would not.
    if (k > 30)
        MV_RAISE(OutOfRange, "grid shift beyond 30");
    return (1 << k) + 1;
}
