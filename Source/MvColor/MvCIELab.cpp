/*
 * Converts between XYZ and CIELAB through a three-piece companding curve and its exact inverse.
 * XYZToLab divides by the white before companding, and LabToXYZ undoes the steps in reverse and
 * multiplies by the white last. The lightness pair uses the same curve for a white of Y = 100.
 */
#include "MvColor/MvCIELab.h"

#include <cmath>

#include "MvColor/MvColors.h"

namespace {

constexpr double kEpsilon = 0.008856451679035631;  // (6/29)^3 = 216/24389
constexpr double kSlope = 7.787037037037037;       // 841/108
constexpr double kOffset = 0.13793103448275862;    // 16/116
constexpr double kMirror = 0.27586206896551724;    // 32/116, twice the offset
constexpr double kKnee = 0.20689655172413793;      // 6/29
constexpr double kLowKnee = 0.06896551724137931;   // 2/29
constexpr double kInverseSlope = 0.12841854934601665;  // 108/841

}  // namespace

double LabF(double t)
{
    if (t > kEpsilon)
        return std::cbrt(t);
    if (t >= -kEpsilon)
        return kSlope * t + kOffset;
    // At t = -kEpsilon both pieces give 2/29 (0.2759 - 0.2069 = 0.0690), so the curve has no step
    // there.
    return kMirror - std::cbrt(-t);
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

MvVector XYZToLab(const MvVector& xyz, const MvVector& white)
{
    const double fx = LabF(xyz[0] / white[0]);
    const double fy = LabF(xyz[1] / white[1]);
    const double fz = LabF(xyz[2] / white[2]);
    return MvVector(3, MvColorType::Lab, 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz));
}

MvVector LabToXYZ(const MvVector& lab, const MvVector& white)
{
    const double fy = (lab[0] + 16.0) / 116.0;
    // 0.002 and 0.005 are 1/500 and 1/200, undoing the a and b factors.
    return MvVector(3, MvColorType::XYZ, white[0] * LabFInverse(fy + 0.002 * lab[1]),
        white[1] * LabFInverse(fy), white[2] * LabFInverse(fy - 0.005 * lab[2]));
}

// Example: 50 gives 66/116 = 0.569, whose cube times 100 is about 18.4.
double LightnessToY(double lightness) { return 100.0 * LabFInverse((lightness + 16.0) / 116.0); }

double LightnessFromY(double y) { return 116.0 * LabF(y / 100.0) - 16.0; }
