/*
 * Inverts a transform numerically, by searching for the input whose forward result is nearest to a
 * wanted colour. The plain inverse runs one search from zeros. The colour inverse finds or creates
 * its info in the caller's chain, then Solve fills in steps and target, picks a start point,
 * searches and limits the result. The error function reaches back through the info to its owner
 * for limiting and the forward transform, so the info must have its target and owner set before
 * anything is evaluated.
 */
#include "MvColor/Science/MvInvColorTrafo.h"

#include <algorithm>
#include <memory>

#include "MvColor/Science/MvColorTrafo.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvTools/MvGlobalSettings.h"

int GetInvColorFlags() { return GetGlobalInt("gInvColorFlags", gInvColorFlags, true); }
double GetInvColorDefaultRho() { return GetGlobalDouble("gInvColorDefaultRho", gInvColorDefaultRho, true); }
double GetInvColorDefaultErrLimit()
{
    return GetGlobalDouble("gInvColorDefaultErrLimit", gInvColorDefaultErrLimit, true);
}

// ---------------------------------------------------------------------------------------
// The generic inverse

MV_IMPLEMENT_CLASS(MvInvTrafo, MvUseTrafo)

int MvInvTrafo::GetSrcDim() const { return GetTrafo() ? GetTrafo()->GetDstDim(GetTrafo()->GetSrcDim()) : 0; }
int MvInvTrafo::GetDstDim(int) const { return GetTrafo() ? GetTrafo()->GetSrcDim() : 0; }
int MvInvTrafo::GetSrcColorType() const
{
    return GetTrafo() ? GetTrafo()->GetDstColorType(GetTrafo()->GetSrcColorType()) : 0;
}
int MvInvTrafo::GetDstColorType(int) const { return GetTrafo() ? GetTrafo()->GetSrcColorType() : 0; }

bool MvInvTrafo::Prepare(int)
{
    return GetTrafo() ? GetTrafo()->Prepare(GetTrafo()->GetSrcColorType()) : true;
}

MvVector MvInvTrafo::NewStartVector() const { return MvVector(GetDstDim(0), GetDstColorType(0)); }

MvVector MvInvTrafo::Transform(const MvVector& in, MvTrafoInfo**)
{
    // The vector is both start and result: the minimizer moves it in place.
    MvVector out = NewStartVector();
    MvTrafoErrorFunc func;
    func.SetTrafo(GetTrafo(), false);
    func.SetTarget(in);
    MvMinimizeHookePlus minimizer;
    minimizer.Minimize(&func, out);
    return out;
}

void MvInvTrafo::ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
    const int* srcStrides, const int* dstStrides, MvProgress* progress) const
{
    // MvTrafo is named explicitly to pass over the MvUseTrafo level. The held transform runs in
    // the opposite direction, so handing it the pixels would apply the forward colour change.
    MvTrafo::ApplyPixels8Direct(count, src, dst, srcStrides, dstStrides, progress);
}

void MvInvTrafo::ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
    const int* srcStrides, const int* dstStrides, MvProgress* progress) const
{
    MvTrafo::ApplyPixels16Direct(count, src, dst, srcStrides, dstStrides, progress);
}

// ---------------------------------------------------------------------------------------
// Info and error function

MV_IMPLEMENT_CLASS(MvInvColorTrafoInfo, MvTrafoInfo)

MvInvColorTrafoInfo::MvInvColorTrafoInfo(MvInvColorTrafo* ownerTrafo, bool adopt) : owner(ownerTrafo)
{
    // With adopt the caller's reference is taken over, otherwise one is added; either way the
    // destructor has exactly one to release. While the info lives, its owner stays alive, so the
    // owner comparison in Apply cannot match a new object at a reused address.
    if (owner && !adopt)
        owner->AddRef();
}

MvInvColorTrafoInfo::~MvInvColorTrafoInfo()
{
    if (owner)
        owner->Release();
}

double MvInvColorErrorFunc::Evaluate(MvVector& residual, MvVector& device)
{
    MvInvColorTrafo& owner = *mInfo->owner;
    // The limited values are written back to the caller's vector, so the search goes on from the
    // point that was really judged.
    device = owner.LimitDevice(device, mInfo);
    MvVector y = owner.LimitDevice(device, mInfo);
    y = owner.ApplyForward(y, mInfo->chainHead);
    y = ColorConvert(mInfo->target.GetColorType(), y);
    mDifference.Difference(residual, mInfo->target, y);
    return mDifference.Magnitude(residual);
}

// ---------------------------------------------------------------------------------------
// The colour inverse

MV_IMPLEMENT_CLASS(MvInvColorTrafo, MvInvTrafo)

MvInvColorTrafo::MvInvColorTrafo() : mDifference(MvColorDiffMethod::Auto), mErrorLimit(GetInvColorDefaultErrLimit())
{
}

MvInvColorTrafo::MvInvColorTrafo(MvTrafo* forward, bool adopt) : MvInvColorTrafo()
{
    SetTrafo(forward, adopt);
}

MvInvColorTrafo::~MvInvColorTrafo()
{
    mLimit = MvObjectPtr<MvTrafo>();
    SetTrafo(nullptr, false);
}

double MvInvColorTrafo::SetErrorLimit(double limit)
{
    if (limit < 0) {
        mErrorLimit = GetInvColorDefaultErrLimit();
        return mErrorLimit;
    }
    mErrorLimit = limit;
    return 0.0;
}

double MvInvColorTrafo::GetMinStep() const
{
    // The scale is that of the device type, the forward transform's input. For a channel scale of
    // 100 the automatic minimum step is 0.1 and the automatic first step 50.
    return mMinStep > 0 ? mMinStep : 0.001 * MvColors::GetChannelScale(GetDstColorType(0));
}

double MvInvColorTrafo::GetStepSize() const
{
    return mStepSize > 0 ? mStepSize : 0.5 * MvColors::GetChannelScale(GetDstColorType(0));
}

double MvInvColorTrafo::GetRho() const { return mRho > 0 ? mRho : GetInvColorDefaultRho(); }

void MvInvColorTrafo::SetPreferredDevice(MvInvColorTrafoInfo* info, const MvVector& device)
{
    if (info && MvColors::IsKnownColorType(device.GetColorType()))
        info->preferredDevice = device;
}

void MvInvColorTrafo::SetLimitTrafo(MvTrafo* limit, bool adopt)
{
    if (adopt)
        mLimit.Adopt(limit);
    else
        mLimit = limit;
}

MvVector MvInvColorTrafo::ApplyForward(const MvVector& device, MvTrafoInfo** chain)
{
    if (!GetTrafo())
        MV_RAISE(PtrInvalid, "inverse colour transform without a forward transform");
    return GetTrafo()->Apply(device, chain);
}

MvVector MvInvColorTrafo::LimitDevice(const MvVector& device, MvInvColorTrafoInfo* info)
{
    MvVector out = device;
    if (mLimit)
        out = mLimit->Apply(out, info ? info->chainHead : nullptr);
    // The clip comes last, so values that the limit transform pushes out of range are still
    // brought back.
    MvColors::ClipToColorRange(out, mMinStep);
    return out;
}

double MvInvColorTrafo::ComputeError(MvVector& difference, const MvVector& forward, const MvVector& device,
    MvInvColorTrafoInfo* info)
{
    if (forward.GetDim() <= 0) {
        MvInvColorErrorFunc f(info, mDifference.GetType());
        // Evaluate limits its argument in place; the copy keeps the caller's device values as they
        // were.
        MvVector candidate = device;
        return f.Evaluate(difference, candidate);
    }
    const MvVector y = ColorConvert(info->target.GetColorType(), forward);
    mDifference.Difference(difference, info->target, y);
    return mDifference.Magnitude(difference);
}

MvErrorFunc* MvInvColorTrafo::NewErrorFunc(MvInvColorTrafoInfo* info)
{
    // The caller owns the new object; Minimize deletes it through a unique_ptr.
    return new MvInvColorErrorFunc(info, mDifference.GetType());
}

void MvInvColorTrafo::SetStartPoint(MvInvColorTrafoInfo* info)
{
    // Only an empty start is taken from the target. An info reused through a chain therefore keeps
    // the start of its first call, even for a different target, and Solve does not store its
    // result there.
    if (info->start.GetDim() <= 0)
        info->start = info->target;
    info->start = LimitDevice(ColorConvert(GetDstColorType(0), info->start), info);
}

MvVector MvInvColorTrafo::Minimize(const MvVector& start, MvInvColorTrafoInfo* info)
{
    MvVector d = start;
    MvMinimizeHookePlus minimizer;
    std::unique_ptr<MvErrorFunc> f(NewErrorFunc(info));
    MvVector residual;
    // Evaluated before any search: a start that is already good enough is returned without one,
    // though limited by this call.
    info->lastError = f->Evaluate(residual, d);
    minimizer.SetMinStepSize(info->minStep);
    minimizer.SetErrorLimit(mErrorLimit);
    if (info->lastError > mErrorLimit) {
        if (GetInvColorFlags() & kFlagCoarsePass) {
            const double rho = info->rho;
            // A rho of 0.5 gives the coarse pass a factor of 0.25, so it gets down to small steps
            // in fewer reductions.
            minimizer.SetShrinkFactor(rho * rho);
            minimizer.SetStepSize(info->stepSize);
            info->lastError = minimizer.Minimize(f.get(), d);
            // The fine pass starts with a step tied to the remaining error: the median of
            // the minimum step, 5 x the error and half the coarse step.
            const double a = info->minStep, b = 5.0 * info->lastError, c = 0.5 * info->stepSize;
            // For a minimum step of 0.1 and a step of 50, an error of 0.8 gives 4, an error of 10
            // is capped at 25 and an error of 0.01 is raised to 0.1. Solve sets the step anew on
            // each call, so the cut does not carry over.
            info->stepSize = std::max(std::min(a, c), std::min(std::max(a, c), b));
        }
        if (info->lastError > mErrorLimit) {
            minimizer.SetShrinkFactor(info->rho);
            minimizer.SetStepSize(info->stepSize);
            // Continues from the coarse result in d, or from the start with the full step when the
            // coarse pass is switched off.
            info->lastError = minimizer.Minimize(f.get(), d);
        }
    }
    return d;
}

MvVector MvInvColorTrafo::Solve(const MvVector& target, MvInvColorTrafoInfo* info)
{
    info->minStep = GetMinStep();
    info->stepSize = GetStepSize();
    info->rho = GetRho();
    const int type = GetSrcColorType();
    info->target = ColorConvert(type, target);
    // CIE targets move once to the space in which the difference is measured; Evaluate then
    // converts each forward result to the target's type. This must precede SetStartPoint, which
    // may copy the target.
    if (MvColors::IsCIEColorType(type))
        info->target = ColorConvert(mDifference.GetWorkColorType(MvColorType::Lab), info->target);
    SetStartPoint(info);
    MvVector x = info->start;
    x = BeforeMinimize(x, info);
    x = Minimize(x, info);
    x = AfterMinimize(x, info);
    // AfterMinimize can be overridden and may return values out of range, so the limit is applied
    // once more.
    return LimitDevice(x, info);
}

MvVector MvInvColorTrafo::Apply(const MvVector& in, MvTrafoInfo** chain)
{
    // Without a chain the state lives only for this call, and its null chainHead is what the
    // forward and limit transforms receive.
    if (!chain) {
        MvInvColorTrafoInfo temporary(this, false);
        return Solve(in, &temporary);
    }
    MvInvColorTrafoInfo* info = nullptr;
    for (MvTrafoInfo* i = *chain; i && !info; i = i->GetNext()) {
        auto* candidate = MvCast<MvInvColorTrafoInfo>(i);
        // Several inverses can share one chain, so the type alone is not enough; the owner tells
        // their infos apart.
        if (candidate && candidate->owner == this)
            info = candidate;
    }
    if (!info) {
        info = new MvInvColorTrafoInfo(this, false);
        *chain = ::Append(*chain, info);
    }
    // Set on every call, also for an info found again, because the caller may pass the same chain
    // through a different head pointer.
    info->chainHead = chain;
    return Solve(in, info);
}
