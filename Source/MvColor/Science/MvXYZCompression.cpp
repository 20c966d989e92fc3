/*
 * Builds complete gamut mappings by chaining simpler XYZ transforms. Each constructor creates the
 * members once and records the orders in which they are prepared and applied. Changing a point or
 * a flag marks the composite dirty; the next Prepare runs Derive, which hands the members their
 * points, and then prepares the members themselves. Apply passes the colour from member to member,
 * so the points given to one step have to match what the step before it produces. The scale method
 * differs: it does its linear map inside its own Apply.
 */
#include "MvColor/Science/MvXYZCompression.h"

#include <cmath>

#include "MvColor/Science/MvCIETools.h"
#include "MvColor/Science/MvCIETrafo.h"
#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"

namespace {

double Sum(const MvVector& v) { return v[0] + v[1] + v[2]; }

MvVector Scaled(const MvVector& v, double k)
{
    MvVector out = v;
    out *= k;
    return out;
}

// CAT02 without clipping between the two whites, blacks at zero.
void SetAdaptation(MvWhiteXYZTrafo& t, const MvVector& from, const MvVector& to)
{
    // Method 4 selects the kCAT02 matrix in ComputeMatrix. The setters leave the transform dirty,
    // so the matrix follows the new whites at its next Prepare.
    t.SetMethod(4);
    t.SetClip(false);
    t.SetBlackWhitePoints(MvColors::XYZBlack(), from, MvColors::XYZBlack(), to);
}

// The X+Y+Z of the D50 white (96.42 + 100 + 82.49): the reference of the perceptual
// compression's black levels.
constexpr double kSumD50 = 278.91;

}  // namespace

// ---------------------------------------------------------------------------------------
// Shared machinery

void MvXYZCompositeTrafo::SetApplyOrder(std::initializer_list<MvXYZTrafo*> members)
{
    // Starting from zero lets a second call replace the list. A list may hold at most kMaxMembers
    // entries; the longest ones here fill all eight.
    mApplyCount = 0;
    for (MvXYZTrafo* m : members)
        mApplyOrder[mApplyCount++] = m;
}

void MvXYZCompositeTrafo::SetPrepareOrder(std::initializer_list<MvXYZTrafo*> members)
{
    mPrepareCount = 0;
    for (MvXYZTrafo* m : members)
        mPrepareOrder[mPrepareCount++] = m;
}

void MvXYZCompositeTrafo::SetTonePair(MvBlackToneTrafo* tone, MvInvBlackToneTrafo* invTone, bool toneOnlyWhenSet)
{
    mTone = tone;
    mInvTone = invTone;
    mToneOnlyWhenSet = toneOnlyWhenSet;
}

// Only the tone pair can be left out. In a composite without a pair both pointers are null and
// match no member.
bool MvXYZCompositeTrafo::Skipped(const MvXYZTrafo* member, bool preparing) const
{
    if (member != mTone && member != mInvTone)
        return false;
    // Without toneOnlyWhenSet the pair is prepared even while kBlackTone is clear, although Apply
    // then passes over it.
    if (preparing && !mToneOnlyWhenSet)
        return false;
    return !(GetFlags() & kBlackTone);
}

// The whites are handed on unchanged; kBlackTone affects the blacks only. Setting the pair here
// also gives mTone and mInvTone their own points, so this has to run before the members are
// prepared. With the flag set, the composite must have a tone pair.
void MvXYZCompositeTrafo::NeutralPoints(MvVector& sb, MvVector& sw, MvVector& db, MvVector& dw)
{
    sb = SrcBlack();
    sw = SrcWhite();
    db = DstBlack();
    dw = DstWhite();
    if (GetFlags() & kBlackTone) {
        mTone->SetNeutralBlack(SrcBlack(), SrcWhite());
        mInvTone->SetNeutralBlack(DstBlack(), DstWhite());
        sb = mTone->GetNeutralBlack();
        db = mInvTone->GetNeutralBlack();
    }
}

bool MvXYZCompositeTrafo::Prepare(int srcColorType)
{
    MvXYZTrafo::Prepare(srcColorType);  // Derive while dirty; a throw leaves it dirty
    bool ok = true;
    // Prepare stands to the left of && so that the remaining members are prepared even after one
    // has failed. The loop has to follow the base call, because Derive sets the members' points
    // and so makes them dirty again.
    for (int i = 0; i < mPrepareCount; ++i)
        if (!Skipped(mPrepareOrder[i], true))
            ok = mPrepareOrder[i]->Prepare(srcColorType) && ok;
    return ok;
}

MvVector MvXYZCompositeTrafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
    MvVector out = CIEConvert(MvColorType::XYZ, in);
    if (IsDirty())
        Prepare(out.GetColorType());
    // Members run through Apply rather than Transform, because a nested composite runs its chain
    // only there.
    for (int i = 0; i < mApplyCount; ++i)
        if (!Skipped(mApplyOrder[i], false))
            out = mApplyOrder[i]->Apply(out, info);
    return ColorConvert(MvColorType::XYZ, out);
}

// ---------------------------------------------------------------------------------------
// Scale

MvScaleXYZTrafo::MvScaleXYZTrafo(int flags) : MvXYZCompositeTrafo(flags)
{
    SetTonePair(Own(new MvBlackToneTrafo), Own(new MvInvBlackToneTrafo), true);
    // No apply order is recorded, as this class overrides Apply and calls the pair itself.
    SetPrepareOrder({mTone, mInvTone});
}

void MvScaleXYZTrafo::Derive()
{
    if (GetFlags() & kBlackTone) {
        mTone->SetNeutralBlack(SrcBlack(), SrcWhite());
        mInvTone->SetNeutralBlack(DstBlack(), DstWhite());
    }
}

MvVector MvScaleXYZTrafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
    MvVector out = CIEConvert(MvColorType::XYZ, in);
    if (IsDirty())
        Prepare(out.GetColorType());
    const bool tone = (GetFlags() & kBlackTone) != 0;
    const MvVector* sb = &SrcBlack();
    const MvVector* db = &DstBlack();
    // Declared outside the branch because sb and db may point at them until the loop below is
    // done.
    MvVector nsb, ndb;
    if (tone) {
        out = mTone->Apply(out, info);
        nsb = mTone->GetNeutralBlack();
        ndb = mInvTone->GetNeutralBlack();
        sb = &nsb;
        db = &ndb;
    }
    const MvVector& sW = SrcWhite();
    const MvVector& dW = DstWhite();
    // With blacks 1 and 3 and whites 100 and 90, the value 50.5 is half of the source range and
    // becomes 3 + 0.5 * 87 = 46.5. Each source white must differ from its black.
    for (int i = 0; i < 3; ++i)
        out[i] = (*db)[i] + (out[i] - (*sb)[i]) / (sW[i] - (*sb)[i]) * (dW[i] - (*db)[i]);
    if (tone)
        out = mInvTone->Apply(out, info);
    return out;
}

// ---------------------------------------------------------------------------------------
// Minimum and relative

MvMinBlackCompressionTrafo::MvMinBlackCompressionTrafo(int flags) :
    MvMinBlackCompressionTrafo(flags, new MvMinBlackCorrectionTrafo)
{
}

// Takes ownership of correction. A subclass can swap the middle step this way and keep the chain
// and Derive.
MvMinBlackCompressionTrafo::MvMinBlackCompressionTrafo(int flags, MvXYZTrafo* correction) :
    MvXYZCompositeTrafo(flags)
{
    SetTonePair(Own(new MvBlackToneTrafo), Own(new MvInvBlackToneTrafo), false);
    mCorrection = Own(correction);
    SetPrepareOrder({mTone, mCorrection, mInvTone});
    SetApplyOrder({mTone, mCorrection, mInvTone});
}

void MvMinBlackCompressionTrafo::Derive()
{
    MvVector sb, sw, db, dw;
    NeutralPoints(sb, sw, db, dw);
    // The correction sits between the tone steps, so it needs the neutral blacks when those steps
    // run and the own blacks when they do not.
    mCorrection->SetBlackWhitePoints(sb, sw, db, dw);
}

MvRelCompressionTrafo::MvRelCompressionTrafo(int flags) : MvMinBlackCompressionTrafo(flags, new MvRelCurveTrafo) {}

MvMinWhiteCompressionTrafo::MvMinWhiteCompressionTrafo(int flags) : MvXYZCompositeTrafo(flags)
{
    mCorrection = Own(new MvMinWhiteCorrectionTrafo);
    SetPrepareOrder({mCorrection});
    SetApplyOrder({mCorrection});
}

void MvMinWhiteCompressionTrafo::Derive()
{
    mCorrection->SetBlackWhitePoints(SrcBlack(), SrcWhite(), DstBlack(), DstWhite());
}

MvMinCompressionTrafo::MvMinCompressionTrafo(int flags) : MvXYZCompositeTrafo(flags)
{
    SetTonePair(Own(new MvBlackToneTrafo), Own(new MvInvBlackToneTrafo), false);
    mBlackCorrection = Own(new MvMinBlackCorrectionTrafo);
    mWhiteCorrection = Own(new MvMinWhiteCorrectionTrafo);
    SetPrepareOrder({mTone, mBlackCorrection, mWhiteCorrection, mInvTone});
    // The white correction receives colours the black correction has already moved, yet both
    // derive their thresholds from the same four points.
    SetApplyOrder({mTone, mBlackCorrection, mWhiteCorrection, mInvTone});
}

void MvMinCompressionTrafo::Derive()
{
    MvVector sb, sw, db, dw;
    NeutralPoints(sb, sw, db, dw);
    mBlackCorrection->SetBlackWhitePoints(sb, sw, db, dw);
    mWhiteCorrection->SetBlackWhitePoints(sb, sw, db, dw);
}

MvMinRelCompressionTrafo::MvMinRelCompressionTrafo(int flags) : MvXYZCompositeTrafo(flags)
{
    // The inner mapping is built with kBlackTone, independent of the flags given to this
    // composite.
    mInner = Own(new MvMinCompressionTrafo(kBlackTone));
    mEntry = Own(new MvXYZTrafo);
    mExit = Own(new MvXYZTrafo);
    SetPrepareOrder({mEntry, mInner, mExit});
    SetApplyOrder({mEntry, mInner, mExit});
}

void MvMinRelCompressionTrafo::Derive()
{
    // These are working copies that move to the shared chromaticity; sW and dW below keep
    // referring to the actual whites.
    MvVector sb = SrcBlack(), sw = SrcWhite(), db = DstBlack(), dw = DstWhite();
    const MvVector& sW = SrcWhite();
    const MvVector& dW = DstWhite();
    // Both whites get the mean X/Y and Z/Y ratios of the two.
    for (int c : {0, 2}) {
        // r is the destination ratio over the source ratio. With X/Y of 0.9 and 1.1, r is 1.222, s
        // is 1.111 and d is 0.909, and both ratios become 1.0. Y is left alone, and no component
        // of either white may be zero.
        const double r = (dW[c] / dW[1]) * (sW[1] / sW[c]);
        const double s = 0.5 * r + 0.5, d = 0.5 / r + 0.5;
        sw[c] *= s;
        // The blacks take the same factors as the whites, because mEntry scales the colours by sw
        // / sW before mInner sees them.
        sb[c] *= s;
        dw[c] *= d;
        db[c] *= d;
    }
    const MvVector zero = MvColors::XYZBlack();
    mEntry->SetBlackWhitePoints(zero, sW, zero, sw);
    mInner->SetBlackWhitePoints(sb, sw, db, dw);
    mExit->SetBlackWhitePoints(zero, dw, zero, dW);
}

// ---------------------------------------------------------------------------------------
// Absolute

MvAbsCompressionTrafo::MvAbsCompressionTrafo(int flags) : MvXYZCompositeTrafo(flags)
{
    SetTonePair(Own(new MvBlackToneTrafo), Own(new MvInvBlackToneTrafo), false);
    mGamma = Own(new MvXYZGammaTrafo);
    mInvGamma = Own(new MvInvXYZGammaTrafo);
    mScaleIn = Own(new MvXYZTrafo);
    mScaleOut = Own(new MvXYZTrafo);
    mBlackCurve = Own(new MvBlackCurveTrafo);
    mWhiteCurve = Own(new MvWhiteCurveTrafo);
    // The casts give all elements one type, without which auto could not deduce an initializer
    // list.
    const auto order = {static_cast<MvXYZTrafo*>(mTone), static_cast<MvXYZTrafo*>(mGamma), mScaleIn,
        static_cast<MvXYZTrafo*>(mBlackCurve), static_cast<MvXYZTrafo*>(mWhiteCurve), mScaleOut,
        static_cast<MvXYZTrafo*>(mInvGamma), static_cast<MvXYZTrafo*>(mInvTone)};
    SetPrepareOrder(order);
    SetApplyOrder(order);
}

void MvAbsCompressionTrafo::Derive()
{
    MvVector sb, sw, db, dw;
    NeutralPoints(sb, sw, db, dw);
    // Source and destination points are equal, as the gamma bends values within one side's own
    // range.
    mGamma->SetBlackWhitePoints(sb, sw, sb, sw);
    mInvGamma->SetBlackWhitePoints(db, dw, db, dw);
    // Both sides scaled to the mean X+Y+Z of white plus black.
    const double r = Sum(sw) + Sum(sb);
    const double q = Sum(dw) + Sum(db);
    // If white plus black sums to r = 200 and q = 300, a is 1.25 and b is 0.833, and both sides
    // then sum to 250.
    const double a = (q + r) / (2 * r);
    const double b = (q + r) / (2 * q);
    const MvVector zero = MvColors::XYZBlack();
    // Set before sw is scaled, since it maps the unscaled white to the scaled one.
    mScaleIn->SetBlackWhitePoints(zero, sw, zero, Scaled(sw, a));
    sb *= a;
    sw *= a;
    // The way back divides by b, and it too needs dw as it was before the scaling below.
    mScaleOut->SetBlackWhitePoints(zero, Scaled(dw, b), zero, dw);
    db *= b;
    dw *= b;
    mBlackCurve->SetBlackWhitePoints(sb, sw, db, dw);
    mWhiteCurve->SetBlackWhitePoints(sb, sw, db, dw);
}

// ---------------------------------------------------------------------------------------
// Perceptual and reference white

MvPercCompressionTrafo::MvPercCompressionTrafo(int flags) : MvXYZCompositeTrafo(flags)
{
    const MvVector d50 = MvColors::XYZWhiteD50();
    SetTonePair(Own(new MvBlackToneTrafo), Own(new MvInvBlackToneTrafo), false);
    mToMid = Own(new MvWhiteXYZTrafo(d50, d50, 0));
    mFromMid = Own(new MvWhiteXYZTrafo(d50, d50, 0));
    mCurve = Own(new MvPercCurveTrafo);
    // A start value; Derive replaces it with the fitted one.
    mCurve->SetParameter(1.0);
    const auto order = {static_cast<MvXYZTrafo*>(mTone), static_cast<MvXYZTrafo*>(mToMid),
        static_cast<MvXYZTrafo*>(mCurve), static_cast<MvXYZTrafo*>(mFromMid), static_cast<MvXYZTrafo*>(mInvTone)};
    SetPrepareOrder(order);
    SetApplyOrder(order);
}

void MvPercCompressionTrafo::Derive()
{
    const MvVector d50 = MvColors::XYZWhiteD50();
    MvObjectPtr<MvWhiteXYZTrafo> back;
    // mFromMid leads away from the mean white, so a temporary adaptation in the opposite direction
    // brings the destination points to it, where the curve works.
    back.Adopt(new MvWhiteXYZTrafo(d50, d50, 0));
    const MvVector mid = Scaled(SrcWhite() + DstWhite(), 0.5);
    MvVector sb, sw, db, dw;
    NeutralPoints(sb, sw, db, dw);
    // The adaptations are set from the unadapted whites, before sw and dw are replaced. Afterwards
    // both whites equal mid within rounding, so the curve sees different blacks only.
    SetAdaptation(*mToMid, sw, mid);
    SetAdaptation(*mFromMid, mid, dw);
    SetAdaptation(*back, dw, mid);
    sb = mToMid->Apply(sb, nullptr);
    sw = mToMid->Apply(sw, nullptr);
    db = back->Apply(db, nullptr);
    dw = back->Apply(dw, nullptr);
    // Black levels from the own points, neither neutralised nor adapted.
    const double ls = 0.25 * Sum(SrcWhite()) + 0.75 * kSumD50 - Sum(SrcBlack());
    const double ld = 0.25 * Sum(DstWhite()) + 0.75 * kSumD50 - Sum(DstBlack());
    // Solves 0.5^l = 0.5 * ls / kSumD50. A D50 white with a black sum of 27.891 gives ls = 251.02
    // and l = 1.152. Levels at or above the reference give 1, so for positive levels neither
    // exponent drops below 1 and k is finite.
    const double l = kSumD50 > ls ? std::log(0.5 * ls / kSumD50) / std::log(0.5) : 1.0;
    const double m = kSumD50 > ld ? std::log(0.5 * ld / kSumD50) / std::log(0.5) : 1.0;
    const double k = l / m;
    mCurve->SetBlackWhitePoints(sb, sw, db, dw);
    double a = 1.0;
    // The curve is fitted to one pair: input 0.3 and target 0.3^k. With k = 1.152 the target is
    // about 0.25; equal black levels give k = 1 and the target 0.3.
    FitPercCurveParameter(a, 0.3, std::pow(0.3, k));
    mCurve->SetParameter(a);
}

MvRefWhiteCompressionTrafo::MvRefWhiteCompressionTrafo(int flags) : MvXYZCompositeTrafo(flags)
{
    const MvVector d50 = MvColors::XYZWhiteD50();
    SetTonePair(Own(new MvBlackToneTrafo), Own(new MvInvBlackToneTrafo), true);
    mGamma = Own(new MvXYZGammaTrafo);
    mInvGamma = Own(new MvInvXYZGammaTrafo);
    mToMid = Own(new MvWhiteXYZTrafo(d50, d50, 0));
    mFromMid = Own(new MvWhiteXYZTrafo(d50, d50, 0));
    mBlackCurve = Own(new MvBlackCurveTrafo);
    mWhiteCurve = Own(new MvWhiteCurveTrafo);
    // The tone pair is prepared first here, while it is applied at the two ends of the chain.
    SetPrepareOrder({mTone, mInvTone, mGamma, mToMid, mBlackCurve, mWhiteCurve, mFromMid, mInvGamma});
    SetApplyOrder({mTone, mGamma, mToMid, mBlackCurve, mWhiteCurve, mFromMid, mInvGamma, mInvTone});
}

void MvRefWhiteCompressionTrafo::Derive()
{
    const MvVector d50 = MvColors::XYZWhiteD50();
    const MvVector mid = Scaled(SrcWhite() + DstWhite(), 0.5);
    MvObjectPtr<MvWhiteXYZTrafo> back;
    back.Adopt(new MvWhiteXYZTrafo(d50, d50, 0));
    MvVector sb, sw, db, dw;
    NeutralPoints(sb, sw, db, dw);
    // The gammas run outside the adaptation, before mToMid and after mFromMid, so they need the
    // points before these are adapted below.
    mGamma->SetBlackWhitePoints(sb, sw, sb, sw);
    mInvGamma->SetBlackWhitePoints(db, dw, db, dw);
    SetAdaptation(*mToMid, sw, mid);
    sb = mToMid->Apply(sb, nullptr);
    sw = mToMid->Apply(sw, nullptr);
    SetAdaptation(*mFromMid, mid, dw);
    SetAdaptation(*back, dw, mid);
    db = back->Apply(db, nullptr);
    dw = back->Apply(dw, nullptr);
    // The curves run at the mean white and therefore get the adapted points.
    mBlackCurve->SetBlackWhitePoints(sb, sw, db, dw);
    mWhiteCurve->SetBlackWhitePoints(sb, sw, db, dw);
}
