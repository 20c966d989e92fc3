/*
 * Converts colours to DIN99 and DIN99d coordinates. Both functions rotate the a/b plane, scale one
 * of the turned axes and compress chroma logarithmically. One starts from Lab values, while the
 * other starts from XYZ and adjusts X of sample and white alike before it forms Lab.
 */
#include "MvColor/Science/MvDIN99.h"

#include <cmath>

#include "MvColor/Science/MvCIELab.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// X of the sample and of the white taken towards Z before the DIN99d Lab.
MvVector ModifiedXYZ(const MvVector& color)
{
    MvVector xyz = ColorConvert(MvColorType::XYZ, color);
    xyz[0] = 1.12 * xyz[0] - 0.12 * xyz[2];
    return xyz;
}

}  // namespace

MvVector LabToDIN99(const MvVector& lab)
{
    static const double kCos = std::cos(16.0 * kRadiansPerDegree);
    static const double kSin = std::sin(16.0 * kRadiansPerDegree);
    const double l = lab[0], a = lab[1], b = lab[2];
    const double e = a * kCos + b * kSin;
    const double f = 0.7 * (b * kCos - a * kSin);
    const double r = 0.045 * std::sqrt(e * e + f * f);
    // log1p(r)/r tends to 1 as r goes to 0, so a neutral colour takes that limit instead of 0/0.
    const double g = r <= 0.0 ? 1.0 : std::log1p(r) / r;
    MvVector out(lab);
    if (l > 0.0)
        out[0] = 105.51 * std::log1p(0.0158 * l);
    out[1] = g * e;
    out[2] = g * f;
    return out;
}

MvVector XYZToDIN99d(const MvVector& sample, const MvVector& white)
{
    static const double kCos = std::cos(50.0 * kRadiansPerDegree);
    static const double kSin = std::sin(50.0 * kRadiansPerDegree);
    // Makes lightness 100 map to 100, since 0.0036 * 100 = 0.36.
    static const double kLightnessScale = 100.0 / std::log(1.36);
    const MvVector lab = XYZToLab(ModifiedXYZ(sample), ModifiedXYZ(white));
    const double l = lab[0], a = lab[1], b = lab[2];
    const double e = a * kCos + b * kSin;
    const double f = 1.14 * (b * kCos - a * kSin);
    const double chroma = 22.5 * std::log1p(0.06 * std::sqrt(e * e + f * f));
    // The angle is measured in the turned axes, so the 50 degrees are added back.
    const double h = std::atan2(f, e) + 50.0 * kRadiansPerDegree;
    return MvVector(3, MvColorType::Lab, l > 0.0 ? kLightnessScale * std::log1p(0.0036 * l) : l, chroma * std::cos(h),
        chroma * std::sin(h));
}
