#pragma once

#include <bit>
#include <cstdint>

#include "MvCore/MvDefs.h"

// CIELAB companding and the CIE 1976 lightness, on the scale Y = 100 for the white.
// Stateless; callable from any thread.

namespace MvLightnessKernel {

inline constexpr double kEpsilon = 0.008856451679035631;  // (6/29)^3 = 216/24389
inline constexpr double kSlope = 7.787037037037037;       // 841/108
inline constexpr double kOffset = 0.13793103448275862;    // 16/116
inline constexpr double kMirror = 0.27586206896551724;    // 32/116, twice the offset

// A Chebyshev fit of degree 4 of the cube root on [1, 2), within 1.24e-5 (lowest power
// first), and the cube roots of 1, 2 and 4 that carry it to the octaves [2, 4) and [4, 8).
inline constexpr double kCubeRootFit[5] = {0.509248133549241469025, 0.711742386602592369786,
    -0.293954118084823684877, 0.0830790354796354093015, -0.0101022123363386412475};
inline constexpr double kCubeRootOfTwoPower[3] = {1.0, 1.2599210498948731648, 1.5874010519681994748};
inline constexpr double kRoundTo16 = 0x1.8p36;  // ulp 2^-16: y + kRoundTo16 rounds y to a multiple of 2^-16

// The cube root of a positive normal t, within 0.51 units in the last place (the
// correctly rounded root but where the root lies next to a midpoint between two
// doubles); an infinite or NaN t comes back as it is. Finite for every finite t: nothing
// is computed above 8. With t = f 2^(3q + r), f in [1, 2), r in 0..2 and m = f 2^r, the
// root is 2^q cbrt(m):
// - y, the fit at f times cbrt(2^r);
// - y0, y rounded to a multiple of 2^-16 (at most 18 significant bits below 3.17), so
//   that y0^3 (at most 53 bits) and m - y0^3 are exact;
// - with d = 1 - y0^3 / m (|d| below 5e-5), cbrt(m) = y0 (1 - d)^(-1/3), whose series
//   1 + d/3 + 2 d^2/9 + 14 d^3/81 leaves out less than 1e-18 relative; the root is
//   y0 2^q plus the terms, which are below 2e-5 of it: only the last addition rounds
//   at the root's scale. 1/m rounds, but only d's last bits follow from it.
// One division, off the critical path, and no loop. The vector kernel of XYZToLabValues
// (MvColor/Science/MvCIELab.cpp) does the same operations on vector lanes: keep the two
// in step.
inline double CubeRoot(double t)
{
    const uint64_t bits = std::bit_cast<uint64_t>(t);
    if (bits >= 0x7FF0000000000000ull)  // infinite, NaN (either sign: callers pass t > 0 otherwise)
        return t;
    // Biased exponent plus 2046 = 3 (q + 1023) + r for the unbiased exponent 3 q + r; the
    // product by 43691 / 2^17 divides by 3 exactly below 3 2^15.
    const uint32_t shifted = uint32_t(bits >> 52) + 2046;
    const uint32_t q = (shifted * 43691u) >> 17;  // q + 1023: the biased exponent of 2^q
    const uint32_t r = shifted - 3 * q;
    const uint64_t fBits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
    const double f = std::bit_cast<double>(fBits);
    const double m = std::bit_cast<double>(fBits + (uint64_t(r) << 52));
    const double inverse = 1.0 / m;
    const double* c = kCubeRootFit;
    const double f2 = f * f;
    const double y = ((c[0] + c[1] * f) + f2 * ((c[2] + c[3] * f) + f2 * c[4])) * kCubeRootOfTwoPower[r];
    const double y0 = (y + kRoundTo16) - kRoundTo16;
    const double y3 = y0 * y0 * y0;
    const double d = (m - y3) * inverse;
    // y0 2^q (exact) and the series' terms scaled by it, all before d is known.
    const double ys = y0 * std::bit_cast<double>(uint64_t(q) << 52);
    const double a1 = ys * (1.0 / 3.0);
    const double a2 = ys * (2.0 / 9.0);
    const double a3 = ys * (14.0 / 81.0);
    return ys + (d * a1 + (d * d) * (a2 + d * a3));
}

}  // namespace MvLightnessKernel

// t^(1/3) above (6/29)^3, the linear segment down to -(6/29)^3 and its point-symmetric
// continuation about (0, 16/116) below, so slightly negative XYZ stay finite and monotone.
// Finite for every finite t; the root within a unit in the last place.
inline double LabF(double t)
{
    using namespace MvLightnessKernel;
    if (t > kEpsilon)
        return CubeRoot(t);
    if (t >= -kEpsilon)
        return kSlope * t + kOffset;
    return kMirror - CubeRoot(-t);
}
MV_EXPORT double LabFInverse(double f);

// Relative luminance Y (0..100) of a CIE 1976 lightness L* (0..100) and back.
MV_EXPORT double LightnessToY(double lightness);
MV_EXPORT double LightnessFromY(double y);
// The names the numerics use for the same two conversions.
inline double LightnessToLuminance(double lightness) { return LightnessToY(lightness); }
inline double LuminanceToLightness(double y) { return LightnessFromY(y); }
