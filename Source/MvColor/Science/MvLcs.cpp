/*
 * Converts XYZ to an opponent space and back, relative to a given white. The base class adapts to
 * the white, compresses the cone responses and forms opponent sums; its inverse takes the same
 * steps backwards. The derived class works on the resulting c and s: it first compresses large
 * radii, then runs the hue corrections, and on the way back undoes the hues before the radius.
 * Both directions must use the same white, as it sets the adaptation and the lightness scale.
 */
#include "MvColor/Science/MvLcs.h"

#include <cmath>

#include "MvColor/Science/MvBuildOnce.h"
#include "MvColor/Science/MvCIELab.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvHueCorrectionTrafo.h"
#include "MvColor/Science/MvMatrix3.h"
#include "MvCore/MvError.h"
#include "MvMath/MvLinearAlgebra.h"

namespace {

void Read3(const MvVector& v, double* out)
{
    if (v.GetDim() != 3)
        MV_RAISE(DimMismatch, "Lcs conversion needs three channels");
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

// The compressed cone response: 1.16 LabF(x / 100) - 0.16, so that 100 maps to 1.
inline double Compress(double x) { return 1.16 * LabF(x / 100.0) - 0.16; }
// Exact reverse of Compress: 12.5 compresses to 1.16 * 0.5 - 0.16 = 0.42, and 0.42 expands to 100
// * 0.5^3 = 12.5.
inline double Expand(double y) { return 100.0 * LabFInverse((y + 0.16) / 1.16); }

// The white's adapted cone signals wc, and ref, the opponent signals of the grey of the
// white's luminance, which scale the lightness.
inline void WhiteReference(const MvMatrix& cat, const MvMatrix& hpe, const MvMatrix& opponent,
    const double* w, double* wc, double* ref)
{
    MvMatrix3::Apply(cat, w, wc);
    // Adaptation turns the white itself into three signals equal to its Y, which is this grey. The
    // white's first opponent signal thus equals ref[0], and its lightness comes out as 100.
    const double grey[3] = {w[1], w[1], w[1]};
    double cone[3];
    MvMatrix3::Apply(hpe, grey, cone);
    for (double& x : cone)
        x = Compress(x);
    MvMatrix3::Apply(opponent, cone, ref);
}

// The second and third rows sum to 0, so three equal cone responses give c = s = 0. The first sums
// to 1.75, a factor that the division by ref[0] removes.
constexpr double kOpponent[9] = {
    0.7, 1, 0.05, 1, -12.0 / 11.0, 1.0 / 11.0, 1.0 / 9.0, 1.0 / 9.0, -2.0 / 9.0};

// Hue corrections (a, b, angle in degrees), applied in this order.
constexpr double kHueCorrections[4][3] = {{-66, -20, -14}, {100, -23, -25}, {-23, 83, 8}, {0, -100, 10}};

}  // namespace

// Each inverse is computed from the member before it, so the declaration order in the class must
// keep every matrix ahead of its inverse.
MvLcsBaseConversion::MvLcsBaseConversion() :
    mCAT(MvMatrix3::FromRows(MvMatrix3::kCAT02)), mCATInverse(Inverse(mCAT)),
    mHPE(MvMatrix3::FromRows(MvMatrix3::kCAT02ToHPE)), mHPEInverse(Inverse(mHPE)),
    mOpponent(MvMatrix3::FromRows(kOpponent)), mOpponentInverse(Inverse(mOpponent))
{
}

MvLcsBaseConversion::~MvLcsBaseConversion() = default;

MvVector& MvLcsBaseConversion::ToLcs(MvVector& out, const MvVector& xyz, const MvVector& white) const
{
    // The inputs are copied to locals and out is written last, so out may be the same object as
    // xyz or white.
    double w[3];
    Read3(white, w);
    double in[3];
    Read3(xyz, in);
    const double yw = w[1];
    double wc[3];
    double ref[3];
    WhiteReference(mCAT, mHPE, mOpponent, w, wc, ref);

    double q[3];
    MvMatrix3::Apply(mCAT, in, q);
    for (int i = 0; i < 3; ++i)
        q[i] = q[i] / wc[i] * yw;
    double cone[3];
    MvMatrix3::Apply(mHPE, q, cone);
    for (double& x : cone)
        x = Compress(x);
    double e[3];
    MvMatrix3::Apply(mOpponent, cone, e);
    out = MvVector(3, MvColorType::Lcs, 100.0 * e[0] / ref[0], mScale * e[1], mScale * e[2]);
    return out;
}

MvVector& MvLcsBaseConversion::FromLcs(MvVector& out, const MvVector& lcs, const MvVector& white) const
{
    double w[3];
    Read3(white, w);
    double in[3];
    Read3(lcs, in);
    const double yw = w[1];
    double wc[3];
    double ref[3];
    WhiteReference(mCAT, mHPE, mOpponent, w, wc, ref);

    const double v[3] = {ref[0] * in[0] / 100.0, in[1] / mScale, in[2] / mScale};
    double h[3];
    MvMatrix3::Apply(mOpponentInverse, v, h);
    for (double& x : h)
        x = Expand(x);
    double q[3];
    MvMatrix3::Apply(mHPEInverse, h, q);
    // Undoes the adaptation: the division by the white's Y and the product with wc mirror the
    // forward step.
    for (int i = 0; i < 3; ++i)
        q[i] = q[i] / yw * wc[i];
    double xyz[3];
    MvMatrix3::Apply(mCATInverse, q, xyz);
    out = MvVector(3, MvColorType::XYZ, xyz[0], xyz[1], xyz[2]);
    return out;
}

MvLcsConversion::MvLcsConversion()
{
    try {
        for (const auto& h : kHueCorrections) {
            // The mode stays 0 for both directions, since the conversions call CorrectHue and
            // UncorrectHue directly and not Transform.
            MvHueCorrectionTrafo* trafo = new MvHueCorrectionTrafo(h[0], h[1], h[2], 0);
            try {
                mHueCorrections.Append(trafo);
            } catch (...) {
                // This object is not in the array yet, so the outer handler would miss it. That
                // handler releases the earlier ones, because the destructor does not run when a
                // constructor throws.
                trafo->Release();
                throw;
            }
        }
    } catch (...) {
        for (int i = 0; i < mHueCorrections.GetSize(); ++i)
            mHueCorrections[i]->Release();
        throw;
    }
}

MvLcsConversion::~MvLcsConversion()
{
    for (int i = 0; i < mHueCorrections.GetSize(); ++i)
        mHueCorrections[i]->Release();
}

MvVector& MvLcsConversion::ToLcs(MvVector& out, const MvVector& xyz, const MvVector& white) const
{
    MvLcsBaseConversion::ToLcs(out, xyz, white);
    double c = out[1];
    double s = out[2];
    const double r2 = c * c + s * s;
    if (r2 > mKneeRadius * mKneeRadius) {
        // A radius r beyond the knee becomes r0 ((k + r / r0 - 1) / k)^k.
        const double q = std::sqrt(r2) / mKneeRadius;
        // At the knee the curve has value and slope 1, so it joins smoothly. A radius of 200 gives
        // q = 2, (1.25 / 0.25)^0.25 = 1.495 and thus a radius of 149.5; c and s share the factor,
        // which keeps their direction.
        const double f = std::pow((mKneeExponent + q - 1.0) / mKneeExponent, mKneeExponent) / q;
        c *= f;
        s *= f;
    }
    for (int i = 0; i < mHueCorrections.GetSize(); ++i)
        mHueCorrections[i]->CorrectHue(c, s);
    out[1] = c;
    out[2] = s;
    return out;
}

MvVector& MvLcsConversion::FromLcs(MvVector& out, const MvVector& lcs, const MvVector& white) const
{
    MvVector v(lcs);
    if (v.GetDim() != 3)
        MV_RAISE(DimMismatch, "Lcs conversion needs three channels");
    double c = v[1];
    double s = v[2];
    // Each correction worked on the output of the one before, so they are undone from last to
    // first. Only then is the radius the one that the knee produced.
    for (int i = mHueCorrections.GetSize() - 1; i >= 0; --i)
        mHueCorrections[i]->UncorrectHue(c, s);
    const double r2 = c * c + s * s;
    if (r2 > mKneeRadius * mKneeRadius) {
        const double q = std::sqrt(r2) / mKneeRadius;
        // Solves the knee curve for the original radius: q = 1.495 gives 0.25 * 5 + 0.75 = 2, so
        // 149.5 becomes 200 again.
        const double f = (mKneeExponent * std::pow(q, 1.0 / mKneeExponent) + 1.0 - mKneeExponent) / q;
        c *= f;
        s *= f;
    }
    v[1] = c;
    v[2] = s;
    return MvLcsBaseConversion::FromLcs(out, v, white);
}

const MvLcsConversion& GetSharedLcsConversion()
{
    static MvBuildOnceFlag flag;
    // The guard is taken before the static below is reached and held until the return. If the
    // constructor throws, the static stays unbuilt and a later call that reaches it tries again.
    const MvBuildOnceGuard guard(flag);
    static const MvLcsConversion conversion;
    return conversion;
}
