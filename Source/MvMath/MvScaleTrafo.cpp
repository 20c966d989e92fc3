/*
 * Maps vectors channel by channel along straight lines between a source and a destination range.
 * Both directions share one helper, the inverse merely swapping the two ranges, and SetRanges
 * supplies the four vectors they read.
 */
#include "MvMath/MvScaleTrafo.h"

#include "MvCore/MvConvert.h"

MV_IMPLEMENT_CLASS(MvScaleTrafo, MvTrafo)

namespace {

// Each channel through the line (fromMin[i], toMin[i]) - (fromMax[i], toMax[i]).
MvVector Scale(const MvVector& in, const MvVector& fromMin, const MvVector& fromMax, const MvVector& toMin,
    const MvVector& toMax)
{
    MvVector out(in.GetDim() > 0 ? in.GetDim() : 0, toMin.GetColorType());
    // With a source range of 0 to 100 and a destination of 0 to 1, an input of 25 becomes 0.25.
    for (int i = 0; i < in.GetDim(); ++i)
        out.GetBuffer()[i] = InterpolateLinear(fromMin[i], toMin[i], fromMax[i], toMax[i], in[i]);
    return out;
}

}  // namespace

MvScaleTrafo::~MvScaleTrafo() = default;

int MvScaleTrafo::GetSrcDim() const { return mSrcMin.GetDim(); }

int MvScaleTrafo::GetDstDim(int /*srcDim*/) const { return mDstMin.GetDim(); }

int MvScaleTrafo::GetSrcColorType() const { return mSrcMin.GetColorType(); }

int MvScaleTrafo::GetDstColorType(int /*srcColorType*/) const { return mDstMin.GetColorType(); }

bool MvScaleTrafo::Prepare(int /*srcColorType*/) { return true; }

MvVector MvScaleTrafo::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    return Scale(in, mSrcMin, mSrcMax, mDstMin, mDstMax);
}

// All four parameters have one type, so a call that passes min and max pairwise still compiles but
// maps wrongly.
void MvScaleTrafo::SetRanges(const MvVector& srcMin, const MvVector& dstMin, const MvVector& srcMax,
    const MvVector& dstMax)
{
    mSrcMin = srcMin;
    mDstMin = dstMin;
    mSrcMax = srcMax;
    mDstMax = dstMax;
}

MvVector MvScaleTrafo::InverseTransform(const MvVector& in) const
{
    return Scale(in, mDstMin, mDstMax, mSrcMin, mSrcMax);
}
