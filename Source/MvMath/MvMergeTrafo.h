#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvTrafo.h"

// Applies two transforms to the same input and returns firstWeight x A + secondWeight x B;
// with one member absent only the other's weighted result, with none an empty vector.
// Owns one reference to each member. Only the type key is stored; no direct pixel paths.
class MV_EXPORT MvMergeTrafo : public MvTrafo {
    MV_DECLARE_CLASS(MvMergeTrafo)
public:
    MvMergeTrafo() = default;  // no members, weights 0.5
    // Adds a reference to each non-null member unless adopt (then the caller's pass over).
    MvMergeTrafo(MvTrafo* first, MvTrafo* second, bool adopt, double firstWeight, double secondWeight);
    MvMergeTrafo(const MvMergeTrafo&) = delete;
    MvMergeTrafo& operator=(const MvMergeTrafo&) = delete;
    ~MvMergeTrafo() override;  // releases second, then first

    using MvTrafo::Apply;

    // Source queries ask first, else second, else answer 0; destination queries ask
    // first, else second, else answer their argument.
    int GetSrcDim() const override;
    int GetDstDim(int srcDim) const override;
    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;
    // Prepares every present member; true when all of them succeed.
    bool Prepare(int srcColorType) override;
    // Members applied with the same info argument; results of different dimensions are
    // MvErr::DimMismatch; the colour type is that of first's result.
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;

    // The previous member is released; adopt takes over the caller's reference.
    virtual void SetFirstTrafo(MvTrafo* trafo, bool adopt);
    virtual void SetSecondTrafo(MvTrafo* trafo, bool adopt);
    virtual MvTrafo* GetFirstTrafo() const { return mFirst; }  // no reference added
    virtual MvTrafo* GetSecondTrafo() const { return mSecond; }
    virtual void SetFirstWeight(double weight) { mFirstWeight = weight; }
    virtual double GetFirstWeight() const { return mFirstWeight; }
    virtual void SetSecondWeight(double weight) { mSecondWeight = weight; }
    virtual double GetSecondWeight() const { return mSecondWeight; }

private:
    MvTrafo* mFirst = nullptr;   // counted, may be null
    MvTrafo* mSecond = nullptr;  // counted, may be null
    double mFirstWeight = 0.5;
    double mSecondWeight = 0.5;
};
