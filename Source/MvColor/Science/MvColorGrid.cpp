/*
 * Builds regular colour grids over the channel bounds of a colour type, either whole or cut down
 * to the nodes on the cube's faces. Both builders size the grid with NodeCount first, then turn a
 * running node index into 0..1 coordinates. The full grid scales these by the channel range; the
 * surface hands them to ColorConvert as normalised colours.
 */
#include "MvColor/Science/MvColorGrid.h"

#include <cstdint>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvMath/MvMathTools.h"
#include "MvMath/MvVector.h"

namespace {

constexpr int64_t kMaxNodes = INT32_MAX;

// steps^n, checked against the column limit of a matrix.
int NodeCount(int steps, int n)
{
    if (steps < 0)
        MV_RAISE(ArgErr, "negative grid step count");
    int64_t count = n > 0 ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        // count is at most 2^31 - 1 before each multiplication, so the 64-bit product cannot
        // overflow before the check.
        count *= steps;
        if (count > kMaxNodes)
            MV_RAISE(ArgErr, "colour grid too large");
    }
    return int(count);
}

}  // namespace

MvMatrix MakeColorGrid(int colorType, int steps)
{
    if (steps == 1)
        return MvMatrix(MvColors::GetWhiteColor(colorType));
    const int n = MvColors::GetDimension(colorType);
    const int count = NodeCount(steps, n);
    const MvVector min = MvColors::GetMinVector(colorType);
    const MvVector range = MvColors::GetMaxVector(colorType) - min;
    MvMatrix grid(n, count, colorType);
    for (int i = 0; i < count; ++i)
        grid.SetColumn(i, min + Multiply(GridIndexToVector(i, n, steps), range));
    return grid;
}

MvMatrix MakeGridSurface(int colorType, int steps)
{
    const int n = MvColors::GetDimension(colorType);
    if (n == 0)
        return MvMatrix();
    if (steps < 2) {
        // 33 / n keeps the surface near a few thousand nodes for any channel count.
        const int q = 33 / n;
        // Three channels give 11 steps, four give 8, and twelve give 3 because 33 / 12 = 2 is
        // raised to 3.
        steps = q <= 2 ? 3 : q < 12 ? q : 11;
    }
    const int count = NodeCount(steps, n);
    // A node lies on a face when at most two coordinates are strictly inside (0 < x < 1).
    auto onFace = [n](const MvVector& x) {
        int boundary = 0;
        for (int i = 0; i < n; ++i)
            boundary += x[i] == 0.0 || x[i] == 1.0;
        // With three steps in three channels only the centre of the 27 nodes fails, as all its
        // coordinates are inside.
        return boundary + 2 >= n;
    };
    // The first pass counts with the same test as the second, so j fills exactly the allocated
    // columns.
    int taken = 0;
    for (int k = 0; k < count; ++k)
        taken += onFace(GridIndexToVector(k, n, steps));
    MvMatrix surface(n, taken, colorType);
    for (int k = 0, j = 0; k < count; ++k) {
        MvVector x = GridIndexToVector(k, n, steps);
        if (!onFace(x))
            continue;
        x.SetColorType(MvColorType::NormClass);
        surface.SetColumn(j++, ColorConvert(colorType, x));
    }
    return surface;
}
