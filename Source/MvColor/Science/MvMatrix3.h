#pragma once

#include "MvMath/MvMatrix.h"

// The fixed 3 x 3 matrices of the colour-space conversions, and the plain products with
// them that the per-colour steps use instead of MvMatrix arithmetic.
namespace MvMatrix3 {

// XYZ to the CAT02 cone space.
inline constexpr double kCAT02[9] = {
    0.7328, 0.4296, -0.1624, -0.7036, 1.6975, 0.0061, 0.0030, 0.0136, 0.9834};
// The CAT02 cone space to the Hunt-Pointer-Estevez cone space.
inline constexpr double kCAT02ToHPE[9] = {
    0.7409792, 0.218025, 0.0410058, 0.2853532, 0.6242014, 0.0904454, -0.009628, -0.005698, 1.015326};

// A 3 x 3 matrix without colour type from nine values row by row.
inline MvMatrix FromRows(const double (&v)[9])
{
    MvMatrix m(3, 3);
    for (int i = 0; i < 9; ++i)
        m.GetValueRef(i / 3, i % 3) = v[i];
    return m;
}

// out = m in for a 3 x 3 matrix.
inline void Apply(const MvMatrix& m, const double* in, double* out)
{
    const double* e = m.GetData();
    const double x = in[0], y = in[1], z = in[2];
    out[0] = e[0] * x + e[1] * y + e[2] * z;
    out[1] = e[3] * x + e[4] * y + e[5] * z;
    out[2] = e[6] * x + e[7] * y + e[8] * z;
}

}  // namespace MvMatrix3
