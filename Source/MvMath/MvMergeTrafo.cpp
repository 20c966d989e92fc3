/*
 * Blends two reference-counted transforms by running both on the same input and adding their
 * weighted results. Either slot may be empty, and the queries, Prepare and Apply branch on that.
 * Constructor, setters and destructor together keep the rule that a non-null slot owns one counted
 * reference.
 */
#include "MvMath/MvMergeTrafo.h"

MV_IMPLEMENT_CLASS(MvMergeTrafo, MvTrafo)

namespace {

void Replace(MvTrafo*& slot, MvTrafo* trafo, bool adopt)
{
    // The new reference first: trafo may be the one stored.
    if (trafo)
        trafo->AddRef();
    // The slot is rewritten before the old reference is dropped, so it does not point at an object
    // that Release may have destroyed.
    MvTrafo* old = slot;
    slot = trafo;
    if (old)
        old->Release();
    if (trafo && adopt)
        trafo->Release();
}

}  // namespace

MvMergeTrafo::MvMergeTrafo(MvTrafo* first, MvTrafo* second, bool adopt, double firstWeight, double secondWeight) :
    mFirst(first), mSecond(second), mFirstWeight(firstWeight), mSecondWeight(secondWeight)
{
    if (!adopt) {
        if (mFirst)
            mFirst->AddRef();
        if (mSecond)
            mSecond->AddRef();
    }
}

MvMergeTrafo::~MvMergeTrafo()
{
    if (mSecond)
        mSecond->Release();
    if (mFirst)
        mFirst->Release();
}

int MvMergeTrafo::GetSrcDim() const
{
    return mFirst ? mFirst->GetSrcDim() : mSecond ? mSecond->GetSrcDim() : 0;
}

int MvMergeTrafo::GetDstDim(int srcDim) const
{
    return mFirst ? mFirst->GetDstDim(srcDim) : mSecond ? mSecond->GetDstDim(srcDim) : srcDim;
}

int MvMergeTrafo::GetSrcColorType() const
{
    return mFirst ? mFirst->GetSrcColorType() : mSecond ? mSecond->GetSrcColorType() : 0;
}

int MvMergeTrafo::GetDstColorType(int srcColorType) const
{
    return mFirst ? mFirst->GetDstColorType(srcColorType)
         : mSecond ? mSecond->GetDstColorType(srcColorType)
                   : srcColorType;
}

bool MvMergeTrafo::Prepare(int srcColorType)
{
    // Both calls are made before the results are combined, so a failure of the first does not
    // leave the second unprepared.
    const bool first = !mFirst || mFirst->Prepare(srcColorType);
    const bool second = !mSecond || mSecond->Prepare(srcColorType);
    return first && second;
}

MvVector MvMergeTrafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
    if (!mFirst && !mSecond)
        return MvVector();
    // The lone weight is not rescaled: at the default 0.5 a single member yields half its result.
    if (!mSecond)
        return mFirst->Apply(in, info) * mFirstWeight;
    if (!mFirst)
        return mSecond->Apply(in, info) * mSecondWeight;
    const MvVector a = mFirst->Apply(in, info);
    const MvVector b = mSecond->Apply(in, info);
    return a * mFirstWeight + b * mSecondWeight;
}

void MvMergeTrafo::SetFirstTrafo(MvTrafo* trafo, bool adopt) { Replace(mFirst, trafo, adopt); }

void MvMergeTrafo::SetSecondTrafo(MvTrafo* trafo, bool adopt) { Replace(mSecond, trafo, adopt); }
