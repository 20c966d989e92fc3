/*
 * Inverts the three branches of LabF and builds the conversions between lightness and luminance on
 * the pair.
 */
#include "MvMath/MvLightness.h"

namespace {

using MvLightnessKernel::kMirror;
using MvLightnessKernel::kOffset;
constexpr double kKnee = 0.20689655172413793;          // 6/29
constexpr double kLowKnee = 0.06896551724137931;       // 2/29
constexpr double kInverseSlope = 0.12841854934601665;  // 108/841

}  // namespace

double LabFInverse(double f)
{
    if (f > kKnee)
        return f * f * f;
    if (f >= kLowKnee)
        return (f - kOffset) * kInverseSlope;
    // Solves f = kMirror - cbrt(-t) for t: f = 0 gives about -0.021.
    const double m = kMirror - f;
    return -(m * m * m);
}

double LightnessToY(double lightness) { return 100.0 * LabFInverse((lightness + 16.0) / 116.0); }

double LightnessFromY(double y) { return 116.0 * LabF(y / 100.0) - 16.0; }
