#include "MvMath/MvLightness.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kEpsilon = 0.008856451679035631;  // (6/29)^3 = 216/24389
constexpr double kSlope = 7.787037037037037;       // 841/108
constexpr double kOffset = 0.13793103448275862;    // 16/116
constexpr double kMirror = 0.27586206896551724;    // 32/116, twice the offset
constexpr double kKnee = 0.20689655172413793;      // 6/29
constexpr double kLowKnee = 0.06896551724137931;   // 2/29
constexpr double kInverseSlope = 0.12841854934601665;  // 108/841

// The cube root of a positive finite t to within 1e-15 relative (std::cbrt's own result
// or one to three units in the last place away), at a third of its cost: a first guess
// from the exponent bits divided by 3 (relative error below 4 %), two Halley steps (the
// error cubes each time: 6e-5, then 1e-13) and a Newton step that squares it away.
inline double CubeRoot(double t)
{
    if (!std::isfinite(t))
        return std::cbrt(t);
    // 0x2A9F7893782DA1CE: the bits of 1.0 (0x3FF0000000000000) less a third of them,
    // tuned so the first guess errs evenly on both sides.
    double y = std::bit_cast<double>(std::bit_cast<uint64_t>(t) / 3 + 0x2A9F7893782DA1CEull);
    for (int k = 0; k < 2; ++k) {
        const double y3 = y * y * y;
        y = y * (y3 + 2.0 * t) / (2.0 * y3 + t);
    }
    const double y2 = y * y;
    return y - (y2 * y - t) / (3.0 * y2);
}

}  // namespace

double LabF(double t)
{
    if (t > kEpsilon)
        return CubeRoot(t);
    if (t >= -kEpsilon)
        return kSlope * t + kOffset;
    return kMirror - CubeRoot(-t);
}

double LabFInverse(double f)
{
    if (f > kKnee)
        return f * f * f;
    if (f >= kLowKnee)
        return (f - kOffset) * kInverseSlope;
    const double m = kMirror - f;
    return -(m * m * m);
}

double LightnessToY(double lightness) { return 100.0 * LabFInverse((lightness + 16.0) / 116.0); }

double LightnessFromY(double y) { return 116.0 * LabF(y / 100.0) - 16.0; }
