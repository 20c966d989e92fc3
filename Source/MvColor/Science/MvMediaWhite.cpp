/*
 * Finds the brightest measured colour in one linear scan over X + Y + Z, converting to XYZ only
 * when the matrix is of another type. The outputs are cleared once the mode has passed, so empty
 * input leaves them empty.
 */
#include "MvColor/Science/MvMediaWhite.h"

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"

void FindMediaWhite(const MvMatrix& measured, MvVector& color, MvVector& white, int mode, int* index)
{
    if (mode != kMvMediaWhiteBrightest)
        MV_RAISE(ArgErr, "unknown media-white mode");
    color = MvVector();
    white = MvVector();
    if (index)
        *index = -1;
    const int cols = measured.GetCols();
    if (cols < 1 || measured.GetRows() < 1)
        return;
    const MvMatrix xyz = measured.GetColorType() == MvColorType::XYZ ? measured : ColorConvert(MvColorType::XYZ, measured);
    const double* v = xyz.GetData();
    int best = 0;
    // Values lie row by row: X, Y and Z of column c are at c, cols + c and 2 * cols + c.
    double bestSum = v[0] + v[cols] + v[2 * cols];
    for (int c = 1; c < cols; ++c) {
        const double sum = v[c] + v[cols + c] + v[2 * cols + c];
        if (sum > bestSum) {  // strict: the first of equal candidates stays
            bestSum = sum;
            best = c;
        }
    }
    color = measured.GetColumn(best);
    white = xyz.GetColumn(best);
    if (index)
        *index = best;
}
