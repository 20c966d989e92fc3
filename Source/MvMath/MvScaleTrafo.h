#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvTrafo.h"

// Maps every channel linearly from [srcMin, srcMax] to [dstMin, dstMax], extrapolating
// outside; a channel whose source range is narrower than 1e-8 maps to the middle of its
// destination range. Ranges shorter than the input are MvErr::IndexError. Only the type key is
// stored; no direct pixel paths.
class MV_EXPORT MvScaleTrafo : public MvTrafo {
    MV_DECLARE_CLASS(MvScaleTrafo)
public:
    MvScaleTrafo() = default;
    ~MvScaleTrafo() override;

    int GetSrcDim() const override;               // dimension of srcMin
    int GetDstDim(int srcDim) const override;     // dimension of dstMin
    int GetSrcColorType() const override;         // colour type of srcMin
    int GetDstColorType(int srcColorType) const override;  // colour type of dstMin
    bool Prepare(int srcColorType) override;      // true
    // The input's dimension, dstMin's colour type.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    // Note the order of the arguments.
    virtual void SetRanges(const MvVector& srcMin, const MvVector& dstMin, const MvVector& srcMax,
        const MvVector& dstMax);
    // From the destination range back to the source range, typed like srcMin.
    virtual MvVector InverseTransform(const MvVector& in) const;

private:
    MvVector mSrcMin;
    MvVector mSrcMax;
    MvVector mDstMin;
    MvVector mDstMax;
};
