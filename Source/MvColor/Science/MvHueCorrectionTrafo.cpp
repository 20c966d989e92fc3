/*
 * Shifts points of a two-channel plane sideways within one sector, and shifts them back. Init
 * builds a frame matrix and its inverse; Transform copies the vector and hands channels 1 and 2 to
 * one of the two corrections, which go into the frame, move g alone and come back out. Because d
 * is unchanged, the reverse correction can work out the same strength again.
 */
#include "MvColor/Science/MvHueCorrectionTrafo.h"

#include <cmath>

#include "MvMath/MvLinearAlgebra.h"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// (u, v) = m (x, y) for a 2 x 2 matrix.
inline void Apply2(const MvMatrix& m, double x, double y, double& u, double& v)
{
    const double* e = m.GetData();
    u = e[0] * x + e[1] * y;
    v = e[2] * x + e[3] * y;
}

}  // namespace

void* MvHueCorrectionTrafo::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return static_cast<void*>(this);
    return MvColorTypeTrafo::Cast(className);
}

MvHueCorrectionTrafo::MvHueCorrectionTrafo() : mForward(2, 2), mInverse(2, 2) {}

MvHueCorrectionTrafo::MvHueCorrectionTrafo(double a, double b, double angleDegrees, int mode) :
    mForward(2, 2), mInverse(2, 2), mMode(mode)
{
    Init(a, b, angleDegrees, mode);
}

MvHueCorrectionTrafo::~MvHueCorrectionTrafo() = default;

void MvHueCorrectionTrafo::Init(double a, double b, double angleDegrees, int mode)
{
    // Both matrices are finished in locals before a member is touched, so a throw from Inverse
    // leaves the old frame in force.
    MvMatrix forward(2, 2);
    forward.GetValueRef(0, 0) = a;
    forward.GetValueRef(1, 0) = b;
    forward.GetValueRef(0, 1) = -b;
    forward.GetValueRef(1, 1) = a;
    MvMatrix inverse = Inverse(forward);  // MvErr::SingularMatrixErr for a = b = 0
    mForward = forward;
    mInverse = inverse;
    mAngle = angleDegrees * kRadiansPerDegree;
    mMode = mode;
}

int MvHueCorrectionTrafo::GetSrcColorType() const { return 0; }

int MvHueCorrectionTrafo::GetDstColorType(int /*srcColorType*/) const { return mForward.GetColorType(); }

MvVector MvHueCorrectionTrafo::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    MvVector out(in);
    double x = out[1];
    double y = out[2];
    if (mMode & 1)
        UncorrectHue(x, y);
    else
        CorrectHue(x, y);
    out[1] = x;
    out[2] = y;
    return out;
}

void MvHueCorrectionTrafo::CorrectHue(double& x, double& y) const
{
    double d;
    double g;
    Apply2(mInverse, x, y, d, g);
    if (!(d > std::fabs(g)))
        return;
    // With mAngle 0.1745 (10 degrees), d = 0.5 and g = 0.1, the shift is 0.5 * 0.1745 * 0.4 =
    // 0.0349. Beyond d = 1 it changes sign.
    g += (1.0 - d) * mAngle * (d - std::fabs(g));
    Apply2(mForward, d, g, x, y);
}

void MvHueCorrectionTrafo::UncorrectHue(double& x, double& y) const
{
    double d;
    double g;
    Apply2(mInverse, x, y, d, g);
    if (!(d > std::fabs(g)))
        return;
    g -= mAngle * d * (1.0 - d);
    // The forward shift is linear in g on either side of 0, hence two divisors. The sign still
    // tells the side while |(1 - d) * mAngle| < 1. For g = 0.1349 and d = 0.5: (0.1349 - 0.0436) /
    // 0.9127 = 0.1.
    g /= g >= 0.0 ? 1.0 - (1.0 - d) * mAngle : 1.0 + (1.0 - d) * mAngle;
    Apply2(mForward, d, g, x, y);
}
