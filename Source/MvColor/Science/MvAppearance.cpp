/*
 * Converts XYZ colours, relative to a white, to JCh, IPT, OKLab and BLab and back. The JCh
 * functions build a CIECAM02ViewingConditions for each call, whose constructor derives the
 * constants that Forward and Inverse share. The others chain a scaling by the white, a matrix, a
 * power curve and, except for BLab, a second matrix; their inverses undo these steps in reverse
 * order. All matrices come from one table built on first use, so a change to a forward step needs
 * the matching change in its inverse.
 */
#include "MvColor/Science/MvAppearance.h"

#include <cmath>

#include "MvColor/Science/MvBuildOnce.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvMatrix3.h"
#include "MvMath/MvLinearAlgebra.h"

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// std::pow gives NaN for a negative base with a fractional exponent, so the curve is mirrored
// through 0: PowSigned(-4, 0.5) = -2.
inline double PowSigned(double x, double e) { return x < 0.0 ? -std::pow(-x, e) : std::pow(x, e); }

constexpr double kIPTHPE[9] = {0.4002, 0.7075, -0.0807, -0.2280, 1.1500, 0.0612, 0, 0, 0.9184};
constexpr double kIPT[9] = {0.4, 0.4, 0.2, 4.455, -4.851, 0.396, 0.8056, 0.3572, -1.1628};
constexpr double kOKLab1[9] = {0.8189330101, 0.3618667424, -0.1288597137, 0.0329845436, 0.9293118715,
    0.0361456387, 0.0482003018, 0.2643662691, 0.633851707};
constexpr double kOKLab2[9] = {0.2104542553, 0.793617785, -0.0040720468, 1.9779984951, -2.428592205,
    0.4505937099, 0.0259040371, 0.7827717662, -0.808675766};
// Applied to the roots of X, Y and Z, the rows give Y, X - Y and Y - Z, which become L, a and b.
constexpr double kBLab[9] = {0, 1, 0, 1, -1, 0, 0, 1, -1};

// The process-wide matrices the conversions share, with their inverses.
struct AppearanceMatrices {
    // Members are initialised in declaration order, so each matrix must stand above its inverse.
    MvMatrix cat02 = MvMatrix3::FromRows(MvMatrix3::kCAT02);
    MvMatrix cat02Inverse = Inverse(cat02);
    MvMatrix hc = MvMatrix3::FromRows(MvMatrix3::kCAT02ToHPE);
    MvMatrix hcInverse = Inverse(hc);
    MvMatrix iptHPE = MvMatrix3::FromRows(kIPTHPE);
    MvMatrix iptHPEInverse = Inverse(iptHPE);
    MvMatrix ipt = MvMatrix3::FromRows(kIPT);
    MvMatrix iptInverse = Inverse(ipt);
    MvMatrix ok1 = MvMatrix3::FromRows(kOKLab1);
    MvMatrix ok1Inverse = Inverse(ok1);
    MvMatrix ok2 = MvMatrix3::FromRows(kOKLab2);
    MvMatrix ok2Inverse = Inverse(ok2);
    MvMatrix blab = MvMatrix3::FromRows(kBLab);
    MvMatrix blabInverse = Inverse(blab);
};

const AppearanceMatrices& Matrices()
{
    static MvBuildOnceFlag flag;
    // The guard must be constructed before the static it protects is reached.
    const MvBuildOnceGuard guard(flag);
    static const AppearanceMatrices matrices;
    return matrices;
}

CIECAM02ViewingConditions MakeConditions(const MvVector& white, const MvVector& params)
{
    double p[5] = {4.0, 20.0, 1.0, 0.69, 1.0};  // LA, Yb, F, c, Nc
    // Values are positional: params of (64) gives LA = 64 and keeps the other defaults, while
    // changing Nc takes all five. Entries after the fifth are ignored.
    for (int i = 0; i < 5 && i < params.GetDim(); ++i)
        p[i] = params[i];
    return CIECAM02ViewingConditions(white, p[0], p[1], p[2], p[3], p[4]);
}

// v = xyz / white * D65 white * 0.01: the von Kries step shared by IPT and OKLab.
void AdaptToD65(const MvVector& xyz, const MvVector& white, double* v)
{
    const MvVector d65 = MvColors::XYZWhiteD65();
    const MvVector r = Divide(xyz, white);  // MvErr::DivZero for a white channel of 0
    // A colour equal to its white comes out as the D65 white on the scale Y = 1, which the
    // matrices that follow expect.
    for (int i = 0; i < 3; ++i)
        v[i] = r[i] * d65[i] * 0.01;
}

// Takes v on the scale Y = 100: AdaptToD65 applies a factor 0.01 that is not undone here, so
// callers multiply by 100 first. The white is only a factor, so a channel of 0 gives 0 and no
// error.
MvVector AdaptFromD65(const double* v, const MvVector& white)
{
    const MvVector d65 = MvColors::XYZWhiteD65();
    MvVector xyz(3, MvColorType::XYZ);
    for (int i = 0; i < 3; ++i)
        xyz[i] = v[i] / d65[i] * white[i];
    return xyz;
}

void Read3(const MvVector& v, double* out)
{
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

}  // namespace

CIECAM02ViewingConditions::CIECAM02ViewingConditions(
    const MvVector& white, double la, double yb, double f, double c, double nc) :
    mCAT02(Matrices().cat02),
    mCAT02Inverse(Matrices().cat02Inverse), mHC(Matrices().hc), mHCInverse(Matrices().hcInverse), mWhite(white),
    mLA(la), mYb(yb), mF(f), mC(c), mNc(nc)
{
    const double yw = white[1];
    // For Yb = 20 and a white of Y = 100, mN = 0.2 and mZ = 1.48 + 0.447 = 1.927.
    mN = yb / yw;
    mZ = 1.48 + std::sqrt(mN);
    mNbb = 0.725 * std::pow(1.0 / mN, 0.2);
    mNcb = mNbb;
    const double k = 1.0 / (5.0 * la + 1.0);
    const double k4 = k * k * k * k;
    mFL = 0.2 * k4 * (5.0 * la) + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * la);
    // For LA = 4 and F = 1 the exponent is -46 / 92 = -0.5, so mD = 1 - 0.6065 / 3.6 = 0.8315.
    mD = f * (1.0 - std::exp((-la - 42.0) / 92.0) / 3.6);

    double w[3];
    Read3(white, w);
    double rgbw[3];
    MvMatrix3::Apply(mCAT02, w, rgbw);
    mWhiteCAT02 = MvVector(3, 0, rgbw[0], rgbw[1], rgbw[2]);
    double rgbcw[3];
    for (int i = 0; i < 3; ++i)
        rgbcw[i] = rgbw[i] * (1.0 - mD + mD * yw / rgbw[i]);
    double rw[3];
    MvMatrix3::Apply(mHC, rgbcw, rw);
    // Compress reads mFL, so mFL and mNbb must be set by now. This is the achromatic sum of
    // Forward taken for the white, which therefore gets J = 100.
    mAw = (2.0 * Compress(rw[0]) + Compress(rw[1]) + 0.05 * Compress(rw[2]) - 0.305) * mNbb;
}

double CIECAM02ViewingConditions::Compress(double x) const
{
    // Both branches give 0.1 at x = 0, so the curve has no jump there, and negative responses stay
    // clear of std::pow.
    if (x <= 0.0)
        return 4.0 * mFL * x / 27.13 + 0.1;
    const double y = std::pow(mFL * x / 100.0, 0.42);
    // For mFL = 1 and x = 100, y = 1 and the result is 400 / 28.13 + 0.1 = 14.32.
    return 400.0 * y / (y + 27.13) + 0.1;
}

double CIECAM02ViewingConditions::Expand(double x) const
{
    // The limit 0.1 is the value of Compress at 0. Above it, x must stay below 400.1, the bound
    // Compress approaches, or 400 - u is no longer positive.
    if (x <= 0.1)
        return (x - 0.1) * 27.13 / (4.0 * mFL);
    const double u = x - 0.1;
    return std::pow(u * 27.13 / (400.0 - u), 1.0 / 0.42) * 100.0 / mFL;
}

MvVector CIECAM02ViewingConditions::Forward(const MvVector& xyz) const
{
    const double yw = mWhite[1];
    const double* rgbw = mWhiteCAT02.GetBuffer();
    double in[3];
    Read3(xyz, in);
    double rgb[3];
    MvMatrix3::Apply(mCAT02, in, rgb);
    for (int i = 0; i < 3; ++i)
        rgb[i] *= 1.0 - mD + mD * yw / rgbw[i];
    double r[3];
    MvMatrix3::Apply(mHC, rgb, r);
    const double ra = Compress(r[0]);
    const double ga = Compress(r[1]);
    const double ba = Compress(r[2]);

    // Three equal responses give a = b = 0, and with that a chroma of 0.
    const double a = ra - 12.0 * ga / 11.0 + ba / 11.0;
    const double b = (ra + ga - 2.0 * ba) / 9.0;
    double h = std::atan2(b, a) * kDegreesPerRadian;
    // atan2 returns -180 to 180 degrees; -90 becomes 270.
    if (h < 0.0)
        h += 360.0;

    const double achromatic = (2.0 * ra + ga + 0.05 * ba - 0.305) * mNbb;
    // A negative ratio has no real fractional power, so the scale goes on linearly below 0;
    // Inverse splits at the same point.
    const double j = achromatic <= 0.0 ? 100.0 * achromatic / mAw : 100.0 * std::pow(achromatic / mAw, mC * mZ);

    const double et = (std::cos(h * kRadiansPerDegree + 2.0) + 3.8) / 4.0;
    const double t = (50000.0 / 13.0) * mNc * mNcb * et * std::sqrt(a * a + b * b) / (ra + ga + 1.05 * ba);
    const double c0 = std::pow(1.64 - std::pow(0.29, mN), 0.73);
    double chroma = t <= 0.0 ? -t * c0 : std::pow(t, 0.9) * c0;
    // The root of J / 100 is replaced by a fixed 0.1 for J of 0 or less. Inverse divides by the
    // same factor, which also keeps it from dividing by 0 at J = 0.
    chroma = j <= 0.0 ? 0.1 * chroma : chroma * std::sqrt(j / 100.0);
    return MvVector(3, MvColorType::JCh, j, chroma, h);
}

MvVector CIECAM02ViewingConditions::Inverse(const MvVector& jch) const
{
    const double yw = mWhite[1];
    const double* rgbw = mWhiteCAT02.GetBuffer();
    const double j = jch[0];
    const double chroma = jch[1];
    const double h = jch[2];

    const double achromatic = j <= 0.0 ? (j / 100.0) * mAw : std::pow(j / 100.0, 1.0 / (mC * mZ)) * mAw;
    double t = chroma / std::pow(1.64 - std::pow(0.29, mN), 0.73);
    t /= j <= 0.0 ? 0.1 : std::sqrt(j / 100.0);
    if (t > 0.0)
        t = std::pow(t, 1.0 / 0.9);

    const double et = (std::cos(h * kRadiansPerDegree + 2.0) + 3.8) / 4.0;
    const double p1 = (50000.0 / 13.0) * mNc * mNcb * et / t;  // infinite for t = 0: a = b = 0
    // Undoes mNbb and the offset, which leaves the sum 2 ra + ga + 0.05 ba.
    const double p2 = achromatic / mNbb + 0.305;
    // 1.05 is the weight of ba in the denominator of t in Forward; the two must agree.
    const double p3 = 21.0 / 20.0;
    const double s = std::sin(h * kRadiansPerDegree);
    const double k = std::cos(h * kRadiansPerDegree);
    double a;
    double b;
    // Dividing by the larger of sine and cosine keeps the divisor away from 0 and the quotient
    // within -1 to 1. A hue of 0 has s = 0 and takes the second branch, which gives b = 0.
    if (std::fabs(s) >= std::fabs(k)) {
        b = p2 * (2.0 + p3) * (460.0 / 1403.0) /
            (p1 / s + (2.0 + p3) * (220.0 / 1403.0) * (k / s) - 27.0 / 1403.0 + p3 * (6300.0 / 1403.0));
        a = b * k / s;
    } else {
        a = p2 * (2.0 + p3) * (460.0 / 1403.0) /
            (p1 / k + (2.0 + p3) * (220.0 / 1403.0) - (27.0 / 1403.0 - p3 * (6300.0 / 1403.0)) * (s / k));
        b = a * s / k;
    }

    // The exact inverse of the opponent step (fractions of 1403), so that Inverse undoes
    // Forward to rounding.
    const double m = 460.0 / 1403.0 * p2;
    const double ra = m + 451.0 / 1403.0 * a + 288.0 / 1403.0 * b;
    const double ga = m - 891.0 / 1403.0 * a - 261.0 / 1403.0 * b;
    const double ba = m - 220.0 / 1403.0 * a - 6300.0 / 1403.0 * b;

    // From here the steps of Forward are undone last to first: compression, cone matrix, white
    // adaptation, CAT02 matrix.
    const double expanded[3] = {Expand(ra), Expand(ga), Expand(ba)};
    double rgb[3];
    MvMatrix3::Apply(mHCInverse, expanded, rgb);
    for (int i = 0; i < 3; ++i)
        rgb[i] /= 1.0 - mD + mD * yw / rgbw[i];
    double xyz[3];
    MvMatrix3::Apply(mCAT02Inverse, rgb, xyz);
    return MvVector(3, MvColorType::XYZ, xyz[0], xyz[1], xyz[2]);
}

MvVector XYZToJCh(const MvVector& xyz, const MvVector& white, const MvVector& params)
{
    return MakeConditions(white, params).Forward(xyz);
}

MvVector JChToXYZ(const MvVector& jch, const MvVector& white, const MvVector& params)
{
    return MakeConditions(white, params).Inverse(jch);
}

MvVector XYZToIPT(const MvVector& xyz, const MvVector& white)
{
    const AppearanceMatrices& m = Matrices();
    double v[3];
    AdaptToD65(xyz, white, v);
    double lms[3];
    MvMatrix3::Apply(m.iptHPE, v, lms);
    // Saturated colours can give negative responses here, hence the signed power.
    for (double& x : lms)
        x = PowSigned(x, 0.43);
    double ipt[3];
    MvMatrix3::Apply(m.ipt, lms, ipt);
    return MvVector(3, MvColorType::IPT, 100.0 * ipt[0], 100.0 * ipt[1], 100.0 * ipt[2]);
}

MvVector IPTToXYZ(const MvVector& ipt, const MvVector& white)
{
    const AppearanceMatrices& m = Matrices();
    const double in[3] = {ipt[0] / 100.0, ipt[1] / 100.0, ipt[2] / 100.0};
    double lms[3];
    MvMatrix3::Apply(m.iptInverse, in, lms);
    for (double& x : lms)
        x = PowSigned(x, 1.0 / 0.43);
    double v[3];
    MvMatrix3::Apply(m.iptHPEInverse, lms, v);
    for (double& x : v)
        x *= 100.0;
    return AdaptFromD65(v, white);
}

MvVector XYZToOKLab(const MvVector& xyz, const MvVector& white)
{
    const AppearanceMatrices& m = Matrices();
    double v[3];
    AdaptToD65(xyz, white, v);
    double lms[3];
    MvMatrix3::Apply(m.ok1, v, lms);
    // cbrt takes negative values, so no signed power is needed; the cube in OKLabToXYZ keeps the
    // sign as well.
    for (double& x : lms)
        x = std::cbrt(x);
    double lab[3];
    MvMatrix3::Apply(m.ok2, lms, lab);
    return MvVector(3, MvColorType::OLab, 100.0 * lab[0], 100.0 * lab[1], 100.0 * lab[2]);
}

MvVector OKLabToXYZ(const MvVector& lab, const MvVector& white)
{
    const AppearanceMatrices& m = Matrices();
    const double in[3] = {lab[0] / 100.0, lab[1] / 100.0, lab[2] / 100.0};
    double lms[3];
    MvMatrix3::Apply(m.ok2Inverse, in, lms);
    for (double& x : lms)
        x = x * x * x;
    double v[3];
    MvMatrix3::Apply(m.ok1Inverse, lms, v);
    for (double& x : v)
        x *= 100.0;
    return AdaptFromD65(v, white);
}

MvVector XYZToBLab(const MvVector& xyz, const MvVector& white)
{
    const MvVector r = Divide(xyz, white);  // MvErr::DivZero for a white channel of 0
    // Ratios of 0.36, 0.25 and 0.16 have the roots 0.6, 0.5 and 0.4, which give L = 50, a = 10 and
    // b = 10.
    const double root[3] = {PowSigned(r[0], 0.5), PowSigned(r[1], 0.5), PowSigned(r[2], 0.5)};
    double q[3];
    MvMatrix3::Apply(Matrices().blab, root, q);
    return MvVector(3, MvColorType::BLab, 100.0 * q[0], 100.0 * q[1], 100.0 * q[2]);
}

MvVector BLabToXYZ(const MvVector& blab, const MvVector& white)
{
    const double in[3] = {blab[0] / 100.0, blab[1] / 100.0, blab[2] / 100.0};
    double r[3];
    MvMatrix3::Apply(Matrices().blabInverse, in, r);
    MvVector xyz(3, MvColorType::XYZ);
    for (int i = 0; i < 3; ++i)
        xyz[i] = std::fabs(r[i]) * r[i] * white[i];
    return xyz;
}
