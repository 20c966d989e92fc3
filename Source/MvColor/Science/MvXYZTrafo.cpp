/*
 * Maps XYZ colours between a source and a destination, each described by a black and a white
 * point. The base class stores the four points and a dirty flag: every setter raises the flag, and
 * Prepare runs Derive and clears it. Transform then reads the points and the derived values, and
 * in the base it is a linear map per channel. The other classes replace Derive, Transform or both
 * to provide gammas, tone shifts, corrections near black or white, joined curves and white-point
 * adaptation by a matrix.
 */
#include "MvColor/Science/MvXYZTrafo.h"

#include <algorithm>
#include <cmath>

#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvColor/Science/MvMatrix3.h"
#include "MvCore/MvConvert.h"
#include "MvCore/MvError.h"
#include "MvMath/MvLinearAlgebra.h"

namespace {

double Sum(const MvVector& v) { return v[0] + v[1] + v[2]; }

// a / b, or a when b is 0: the guarded element-wise division of the corrections.
double DivideOrKeep(double a, double b) { return b != 0.0 ? a / b : a; }

// The smallest of (x - threshold) / (end - threshold) over the channels: how far the
// colour lies past the threshold towards the end point in its least advanced channel.
double SmallestProgress(const MvVector& x, const MvVector& threshold, const MvVector& end)
{
    // For a threshold of 10 and an end point of 0, the colour (5, 8, 2) gives 0.5, 0.2 and 0.8, so
    // the result is 0.2. A single channel at 12 gives -0.2, so a positive result means that all
    // three channels are past their thresholds.
    double m = DivideOrKeep(x[0] - threshold[0], end[0] - threshold[0]);
    for (int i = 1; i < 3; ++i)
        m = std::min(m, DivideOrKeep(x[i] - threshold[i], end[i] - threshold[i]));
    return m;
}

// Cone matrices of the adaptation methods, rows as published.
constexpr double kHuntPointerEstevezD65[9] = {0.40024, 0.7076, -0.08081, -0.2263, 1.16532, 0.0457, 0, 0, 0.91822};
constexpr double kBradford[9] = {0.8951, 0.2664, -0.1614, -0.7502, 1.7135, 0.0367, 0.0389, -0.0685, 1.0296};
constexpr double kHuntPointerEstevezE[9] = {0.3897, 0.689, -0.0787, -0.2298, 1.1834, 0.0464, 0, 0, 1};
constexpr double kSharpened[9] = {1.14, -0.26, -0.18, -0.62, 1.14, 0.05, -0.02, 0.03, 1.0};

}  // namespace

// ---------------------------------------------------------------------------------------
// Base

MvXYZTrafo::MvXYZTrafo(int flags) : mFlags(flags)
{
    // Equal points on both sides make the untouched base transform an identity, apart from
    // rounding.
    SetSrcBlack(MvColors::XYZBlack());
    SetDstBlack(MvColors::XYZBlack());
    SetSrcWhite(MvColors::XYZWhiteD50());
    SetDstWhite(MvColors::XYZWhiteD50());
}

int MvXYZTrafo::GetSrcColorType() const { return MvColorType::XYZ; }

int MvXYZTrafo::GetDstColorType(int) const { return MvColorType::XYZ; }

MvVector MvXYZTrafo::ToXYZ(const MvVector& in) { return CIEConvert(MvColorType::XYZ, in); }

// Points may come in another colour type, such as Lab, and are stored as XYZ. The flag is raised
// only after the conversion has succeeded.
void MvXYZTrafo::SetPoint(MvVector& point, const MvVector& value)
{
    point = ToXYZ(value);  // a failed conversion keeps the old point
    mDirty.store(true, std::memory_order_release);
}

void MvXYZTrafo::SetSrcBlack(const MvVector& point) { SetPoint(mSrcBlack, point); }
void MvXYZTrafo::SetSrcWhite(const MvVector& point) { SetPoint(mSrcWhite, point); }
void MvXYZTrafo::SetDstBlack(const MvVector& point) { SetPoint(mDstBlack, point); }
void MvXYZTrafo::SetDstWhite(const MvVector& point) { SetPoint(mDstWhite, point); }

void MvXYZTrafo::SetFlags(int flags)
{
    // Derive may depend on the flags, so a change makes the derived values stale.
    mFlags = flags;
    mDirty.store(true, std::memory_order_release);
}

void MvXYZTrafo::SetNeutralBlack(const MvVector& black, const MvVector& white)
{
    const MvVector b = ToXYZ(black);
    const MvVector w = ToXYZ(white);
    MvVector neutral = w;
    // The neutral black has the chromaticity of the white and the X+Y+Z of the black. A black
    // summing to 2.7891 under the D50 white gives 1 % of that white, (0.9642, 1, 0.8249). The
    // white's sum must not be zero.
    neutral *= Sum(b) / Sum(w);
    // The own black goes to the source side and the neutral one to the destination side; both tone
    // transforms rely on this. b and w are copies, so the arguments may be this object's own
    // points.
    SetSrcBlack(b);
    SetDstBlack(neutral);
    SetSrcWhite(w);
    SetDstWhite(w);
}

void MvXYZTrafo::SetBlackWhitePoints(const MvVector& srcBlack, const MvVector& srcWhite, const MvVector& dstBlack,
    const MvVector& dstWhite)
{
    // The points are replaced one after another, so an argument must not refer to a point of this
    // same object that an earlier call has already overwritten.
    SetSrcBlack(srcBlack);
    SetDstBlack(dstBlack);
    SetSrcWhite(srcWhite);
    SetDstWhite(dstWhite);
}

bool MvXYZTrafo::Prepare(int)
{
    // Written only while dirty: prepared transforms are shared by worker threads.
    if (mDirty.load(std::memory_order_acquire)) {
        Derive();
        // Cleared only after Derive has finished. The release store pairs with the acquire load
        // above, so a thread that sees the flag clear also sees the derived values.
        mDirty.store(false, std::memory_order_release);
    }
    return true;
}

MvVector MvXYZTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    const MvVector x = ToXYZ(in);
    MvVector out(3, MvColorType::XYZ);
    // Source black lands on destination black and source white on destination white. Values
    // outside are extrapolated, not clipped, and a source white equal to its black in a channel
    // would divide by zero.
    for (int i = 0; i < 3; ++i)
        out[i] = mDstBlack[i] + (x[i] - mSrcBlack[i]) / (mSrcWhite[i] - mSrcBlack[i]) * (mDstWhite[i] - mDstBlack[i]);
    return out;
}

MvVector MvDummyXYZTrafo::Transform(const MvVector& in, MvTrafoInfo**) { return ToXYZ(in); }

MvICC4ToZeroPerceptualBlackPointTrafo::MvICC4ToZeroPerceptualBlackPointTrafo()
{
    // The setter converts the Lab value, so the linear map takes this dark gray to zero.
    SetSrcBlack(MvColors::LabDarkGray());
}

MvVector MvICC4ToZeroPerceptualBlackPointTrafo::Transform(const MvVector& in, MvTrafoInfo** info)
{
    MvVector out = MvXYZTrafo::Transform(in, info);
    // Colours darker than the source black come out of the linear map negative and are held at
    // zero.
    for (int i = 0; i < 3; ++i)
        out[i] = std::max(out[i], 0.0);
    return out;
}

MvZeroToICC4PerceptualBlackPointTrafo::MvZeroToICC4PerceptualBlackPointTrafo()
{
    // The opposite direction: zero is raised to the dark gray while the white stays in place.
    SetDstBlack(MvColors::LabDarkGray());
}

// ---------------------------------------------------------------------------------------
// Scalings and curves

void MvWhiteYTrafo::Derive() { mFactor = SrcWhite()[1] > 0 ? DstWhite()[1] / SrcWhite()[1] : 1.0; }

MvVector MvWhiteYTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    MvVector out = ToXYZ(in);
    // One factor for all channels changes the luminance and keeps the chromaticity. White Y values
    // of 100 and 80 give 0.8; a source Y that is not positive gives 1.
    out *= mFactor;
    return out;
}

// A zero black gives 1, which changes nothing. A black with 10 % of the white's X+Y+Z gives 1.35.
void MvXYZGammaTrafo::Derive() { mGamma = 1.0 + 3.5 * Sum(SrcBlack()) / Sum(SrcWhite()); }

MvVector MvXYZGammaTrafo::Map(const MvVector& in, bool inverse) const
{
    const MvVector x = ToXYZ(in);
    const MvVector& b = SrcBlack();
    const MvVector& w = SrcWhite();
    // The reciprocal exponent makes the inverse undo the forward map when both have the same
    // points. With a gamma of 1.35 a value halfway up the range moves to 0.5^1.35 = 0.39 of it.
    // The destination points are not read.
    const double e = inverse ? 1.0 / mGamma : mGamma;
    MvVector out(3, MvColorType::XYZ);
    for (int i = 0; i < 3; ++i)
        out[i] = b[i] + (w[i] - b[i]) * SignedPow((x[i] - b[i]) / (w[i] - b[i]), e);
    return out;
}

MvVector MvXYZGammaTrafo::Transform(const MvVector& in, MvTrafoInfo**) { return Map(in, false); }

MvVector MvInvXYZGammaTrafo::Transform(const MvVector& in, MvTrafoInfo**) { return Map(in, true); }

MvVector MvBlackToneTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    // After SetNeutralBlack the source black is the own black and the destination black the
    // neutral one, so this shifts from own to neutral.
    MvVector out = ShiftBlackTone(ToXYZ(in), SrcBlack(), DstBlack(), SrcWhite());
    out.SetColorType(MvColorType::XYZ);
    return out;
}

MvVector MvInvBlackToneTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    // The two blacks change places, which shifts from neutral back to the own black; the white
    // stays the source white.
    MvVector out = ShiftBlackTone(ToXYZ(in), DstBlack(), SrcBlack(), SrcWhite());
    out.SetColorType(MvColorType::XYZ);
    return out;
}

MvVector MvBlackCompensationTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    const MvVector x = ToXYZ(in);
    const MvVector& sB = SrcBlack();
    const MvVector& sW = SrcWhite();
    const MvVector& dB = DstBlack();
    const MvVector& dW = DstWhite();
    // The black points neutralised to the whites' chromaticity, by Y.
    double kb[3], kd[3];
    for (int i = 0; i < 3; ++i) {
        // Keeps the Y of the black and takes the ratios of the white: a black Y of 2 under the
        // white (96, 100, 82) gives (1.92, 2, 1.64).
        kb[i] = sB[1] / sW[1] * sW[i];
        kd[i] = dB[1] / dW[1] * dW[i];
    }
    if (!(GetFlags() & kBlackTone)) {
        // The actual black points take over smoothly in the lowest 5 % of Y.
        const double a = (x[1] - sB[1]) / (sW[1] - kb[1]);
        if (a < 0.05) {
            // The weight falls from 1 at or below the black to 0 at 5 %, so the blend ends without
            // a jump. At a = 0.025, t is 0.5 and w is 0.25. At the source black the actual points
            // apply fully, so it lands on the destination black.
            const double t = 1.0 - std::max(a, 0.0) / 0.05;
            const double w = t * t;
            for (int i = 0; i < 3; ++i) {
                kb[i] += w * (sB[i] - kb[i]);
                kd[i] += w * (dB[i] - kd[i]);
            }
        }
    }
    MvVector out(3, MvColorType::XYZ);
    for (int i = 0; i < 3; ++i)
        out[i] = kd[i] + (x[i] - kb[i]) / (sW[i] - kb[i]) * (dW[i] - kd[i]);
    return out;
}

void MvMinBlackCorrectionTrafo::Derive()
{
    // The threshold lies 10 % above black, on whichever side that is higher. Ranges 0..100 and
    // 5..95 give max(10, 14) = 14.
    for (int i = 0; i < 3; ++i)
        mThreshold[i] = std::max(0.9 * SrcBlack()[i] + 0.1 * SrcWhite()[i], 0.9 * DstBlack()[i] + 0.1 * DstWhite()[i]);
}

MvVector MvMinBlackCorrectionTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    MvVector out = ToXYZ(in);
    const double m = SmallestProgress(out, mThreshold, SrcBlack());
    // One weight for all channels shifts the colour along the line between the blacks. With
    // threshold 14 and blacks 0 and 5 in every channel, the value 7 gives m = 0.5 and w = 0.5 and
    // becomes 9.5. The source black gives m = 1 and lands on the destination black.
    if (m > 0) {
        const double w = 3 * m * m - 2 * m * m * m;  // smoothstep, not clamped
        for (int i = 0; i < 3; ++i)
            out[i] += w * (DstBlack()[i] - SrcBlack()[i]);
    }
    return out;
}

void MvMinWhiteCorrectionTrafo::Derive()
{
    // The threshold lies 60 % of the way to white, on whichever side that is lower. Ranges 0..100
    // and 5..95 give min(60, 59) = 59.
    for (int i = 0; i < 3; ++i)
        mThreshold[i] = std::min(0.4 * SrcBlack()[i] + 0.6 * SrcWhite()[i], 0.4 * DstBlack()[i] + 0.6 * DstWhite()[i]);
}

MvVector MvMinWhiteCorrectionTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    MvVector out = ToXYZ(in);
    const double m = SmallestProgress(out, mThreshold, SrcWhite());
    // The weight is linear here: with threshold 59 and whites 100 and 95, the value 79.5 gives m =
    // 0.5 and becomes 77. Beyond the source white m exceeds 1 and the shift keeps growing.
    if (m > 0)
        for (int i = 0; i < 3; ++i)
            out[i] += m * (DstWhite()[i] - SrcWhite()[i]);
    return out;
}

void MvRelCurveTrafo::Derive()
{
    for (int i = 0; i < 3; ++i) {
        // The ratio of the two ranges; 1..100 to 3..90 gives 87 / 99 = 0.879. The source range
        // must not be empty.
        const double r = (DstWhite()[i] - DstBlack()[i]) / (SrcWhite()[i] - SrcBlack()[i]);
        mCurves[i].SetFromSlopes(r, 1.0, 0.2);
    }
}

MvVector MvRelCurveTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    const MvVector x = ToXYZ(in);
    MvVector out(3, MvColorType::XYZ);
    for (int i = 0; i < 3; ++i) {
        const double sB = SrcBlack()[i], sW = SrcWhite()[i], dB = DstBlack()[i], dW = DstWhite()[i];
        // The curve is evaluated in normalised units and only strictly between the source points.
        // At and beyond them u itself is used, so black and white land on their destinations and
        // the rest continues linearly.
        const double u = (x[i] - sB) / (sW - sB);
        out[i] = dB + (dW - dB) * (sB < x[i] && x[i] < sW ? mCurves[i].Evaluate(u) : u);
    }
    return out;
}

namespace {

// The handle limits of the shadow and highlight curves.
constexpr double kBlackLimit1 = 1.0 / 12.0, kBlackLimit2 = 1.0 / 3.0;
constexpr double kWhiteLimit1 = 0.5, kWhiteLimit2 = 0.8;

MvVector Point(double x, double y) { return MvVector(2, 0, x, y); }

}  // namespace

void MvBlackCurveTrafo::Derive()
{
    for (int i = 0; i < 3; ++i) {
        const double sB = SrcBlack()[i], dB = DstBlack()[i];
        const double lo = std::max(sB, dB), hi = std::min(SrcWhite()[i], DstWhite()[i]);
        // The knee is the middle of the range both sides share. Above it this transform leaves
        // values alone, and the white curve finds the same knee from the same points.
        mKnee[i] = 0.5 * hi + 0.5 * lo;
        // The handles lie on the identity line, farther up for a larger black difference. With
        // blacks 0 and 5 and whites 100 and 95, a is 0.056 and is raised to 1/12, b is 1/6, and
        // the handles are at 12.5 and 20. hi must lie above lo.
        const double a = std::clamp(std::fabs(sB - dB) / (hi - lo), kBlackLimit1, kBlackLimit2);
        const double b = std::clamp(2 * a, kBlackLimit1, kBlackLimit2);
        const double c1 = (1 - a) * lo + a * hi, c2 = (1 - b) * lo + b * hi;
        mCurves[i].SetFromPoints(Point(sB, dB), Point(mKnee[i], mKnee[i]), Point(c1, c1), Point(c2, c2));
    }
}

MvVector MvBlackCurveTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    const MvVector x = ToXYZ(in);
    MvVector out(3, MvColorType::XYZ);
    for (int i = 0; i < 3; ++i) {
        const double sB = SrcBlack()[i], dB = DstBlack()[i];
        double v = x[i];
        // A value 5 below the source black is divided by 2 and ends 2.5 below it. The divisor
        // stops growing at 10, reached 45 below.
        if (v < sB) {  // below the source black: compressed
            const double d = v - sB;
            v = sB + d / std::min(1 - 0.2 * d, 10.0);
        }
        if (v < mKnee[i])
            v = mCurves[i].Evaluate(v);
        // With equal blacks this undoes the compression: 2.5 below is divided by 0.5 and gives 5
        // again. The floor of 0.1 keeps the divisor from reaching zero or turning negative.
        if (v < dB) {  // and expanded again below the destination black
            const double d = v - dB;
            v = dB + d / std::max(1 + 0.2 * d, 0.1);
        }
        out[i] = v;
    }
    return out;
}

void MvWhiteCurveTrafo::Derive()
{
    for (int i = 0; i < 3; ++i) {
        const double sW = SrcWhite()[i], dW = DstWhite()[i];
        const double lo = std::max(SrcBlack()[i], DstBlack()[i]), hi = std::min(sW, dW);
        mKnee[i] = 0.5 * hi + 0.5 * lo;
        // A larger white difference moves the handles down. With whites 100 and 95 and blacks 0
        // and 5, w is 0.944 and is held at 0.8, b is 0.6, and the handles are at 59 and 77.
        const double w = std::clamp(1 - std::fabs(sW - dW) / (hi - lo), kWhiteLimit1, kWhiteLimit2);
        const double b = std::clamp(2 * w - 1, kWhiteLimit1, kWhiteLimit2);
        const double c1 = (1 - b) * lo + b * hi, c2 = (1 - w) * lo + w * hi;
        mCurves[i].SetFromPoints(Point(mKnee[i], mKnee[i]), Point(sW, dW), Point(c1, c1), Point(c2, c2));
    }
}

MvVector MvWhiteCurveTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    MvVector out = ToXYZ(in);
    for (int i = 0; i < 3; ++i)
        if (out[i] > mKnee[i])
            out[i] = mCurves[i].Evaluate(out[i]);
    return out;
}

MvVector MvPercCurveTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    const MvVector x = ToXYZ(in);
    double u[3];
    for (int i = 0; i < 3; ++i)
        u[i] = DivideOrKeep(x[i] - SrcBlack()[i], SrcWhite()[i] - SrcBlack()[i]);
    // Each channel is scaled by the mean of its own factor and that of the largest channel, a
    // compromise between bending channels separately and scaling the colour as a whole.
    const double s = PercCurveFactor(mParameter, std::max({u[0], u[1], u[2]}));
    MvVector out(3, MvColorType::XYZ);
    for (int i = 0; i < 3; ++i) {
        double v = u[i] * (PercCurveFactor(mParameter, u[i]) + s) * 0.5;
        // Negative values are compressed and approach -0.02 at most: -0.02 itself becomes -0.01.
        if (v < 0)
            v = v / (1 - 50 * v);
        out[i] = DstBlack()[i] + v * (DstWhite()[i] - DstBlack()[i]);
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// White-point adaptation

MvWhiteXYZTrafo::MvWhiteXYZTrafo(const MvVector& srcWhite, const MvVector& dstWhite, int method)
{
    SetWhites(srcWhite, dstWhite, method);
    // Computed at once, so an unknown method raises from the constructor and the matrix exists
    // before any Prepare.
    ComputeMatrix();
}

MvWhiteXYZTrafo::~MvWhiteXYZTrafo() = default;

void MvWhiteXYZTrafo::SetWhites(const MvVector& srcWhite, const MvVector& dstWhite, int method)
{
    // Clipping is switched off and the blacks go back to zero, so SetClip has to follow this call
    // to have an effect.
    mClip = false;
    SetMethod(method);
    SetSrcBlack(MvColors::XYZBlack());
    SetDstBlack(MvColors::XYZBlack());
    SetSrcWhite(srcWhite);
    SetDstWhite(dstWhite);
}

void MvWhiteXYZTrafo::SetMethod(int method)
{
    mMethod = method;
    SetFlags(GetFlags());  // marks the matrix for the next Prepare
}

void MvWhiteXYZTrafo::SetConeMatrix(const MvMatrix& cone)
{
    // Read only by method 7; with the other methods it has no influence on the result.
    mConeMatrix = cone;
    SetFlags(GetFlags());
}

void MvWhiteXYZTrafo::ComputeMatrix()
{
    MvMatrix cone;
    switch (mMethod) {
    case 0: cone = MvMatrix(3, 3); cone.SetIdentity(); break;
    case 1: cone = MvMatrix3::FromRows(kHuntPointerEstevezD65); break;
    case 2: cone = MvMatrix3::FromRows(kBradford); break;
    case 3: cone = MvMatrix3::FromRows(kHuntPointerEstevezE); break;
    case 4: cone = MvMatrix3::FromRows(MvMatrix3::kCAT02); break;
    case 6: cone = MvMatrix3::FromRows(kSharpened); break;
    case 7: cone = mConeMatrix; break;
    default: MV_RAISE(UnexpectedErr, nullptr);
    }
    // Both whites are taken into cone space, where the ratio of their responses gives one factor
    // per channel. Read from right to left, the product below converts to cones, scales and
    // converts back, so the source white lands on the destination white. No response of the source
    // white may be zero.
    const MvVector s = cone * SrcWhite();
    const MvVector d = cone * DstWhite();
    MvMatrix scale(3, 3);
    for (int i = 0; i < 3; ++i)
        scale.GetValueRef(i, i) = d[i] / s[i];
    mMatrix = Inverse(cone) * (scale * cone);
}

MvVector MvWhiteXYZTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    MvVector v = ToXYZ(in);
    if (mClip)
        v.Clip(0, 200, -1, -1);
    MvVector out(3, MvColorType::XYZ);
    MvMatrix3::Apply(mMatrix, v.GetBuffer(), out.GetBuffer());
    // Clipped again because the matrix mixes the channels and can move values out of range once
    // more.
    if (mClip)
        out.Clip(0, 200, -1, -1);
    return out;
}

MvBrightenerCorrectionTrafo::MvBrightenerCorrectionTrafo(const MvVector& srcWhite, const MvVector& dstWhite,
    int method) : MvWhiteXYZTrafo(srcWhite, dstWhite, method)
{
}

MvVector MvBrightenerCorrectionTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    const MvVector x = ToXYZ(in);
    // The weight grows with Z relative to the source white: half of its Z gives d = 0.5 and w =
    // 0.75. Zero Z leaves the colour unchanged.
    const double d = std::clamp(x[2] / SrcWhite()[2], 0.0, 1.0);
    double w = 1.0 - (1.0 - d) * (1.0 - d);
    // Colours with less X than Z are adapted less: X = 30 and Z = 60 halve a weight of 0.75 to
    // 0.375. The test on Z also keeps the division from meeting zero.
    if (x[2] > 0 && x[0] < x[2])
        w *= x[0] / x[2];
    double adapted[3];
    MvMatrix3::Apply(GetMatrix(), x.GetBuffer(), adapted);
    MvVector out(3, MvColorType::XYZ);
    for (int i = 0; i < 3; ++i)
        out[i] = (1 - w) * x[i] + w * adapted[i];
    return out;
}
