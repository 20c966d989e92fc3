#pragma once

#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvTrafoLutTrafo.h"
#include "MvMath/MvVector.h"

class MvProgress;

// Adaptation flags of MvColorLutTrafo beside those of the lookup tables: node values
// bounded by the targets' per-channel range (kMvAdaptBoundToData), widened by 5 % of it
// (kMvAdaptBoundWidened; 2.5 % with both flags), or by the channel range of the targets'
// colour type instead (kMvAdaptBoundToType).
constexpr int kMvAdaptBoundToData = 0x10000;
constexpr int kMvAdaptBoundWidened = 0x20000;
constexpr int kMvAdaptBoundToType = 0x40000;

// A colour lookup grid over the source colour space fitted to measured samples: started
// from a smooth interpolation of the samples, then grown coarse to fine with staged
// adaptation passes, each restricted by masks of patch classes (GetDeviceColorClass):
// the sample mask and target mask pick the samples a pass uses (by the class of the
// source or the target colour), the node mask freezes the nodes of those classes.
// Masks -1 filter nothing; set from outside they hold for every later pass.
//
// Threads: lookups as MvTrafoLutTrafo; fitting changes the grid and must run alone.
class MV_EXPORT MvColorLutTrafo : public MvTrafoLutTrafo {
public:
    static constexpr const char* kClassName = "MvColorLutTrafo";

    // Simplex-linear-fourth cells for device types and 'LabX', multilinear otherwise.
    explicit MvColorLutTrafo(int colorType);
    ~MvColorLutTrafo() override;

    void* Cast(const char* className) override;
    const char* GetClassName() const override { return kClassName; }

    // g points per input (below 2: 3 for CIE sources, else 2) sampled from a starting
    // model of the samples, then one bounded adaptation pass.
    virtual void InitFromData(const MvMatrix& source, const MvMatrix& target, int gridPoints);
    // Grows the grid towards GetGridPointCount(channels, gridCode) points per input,
    // adapting it at every size.
    virtual void FitToData(const MvMatrix& source, const MvMatrix& target, int gridCode, int flags,
        MvProgress* progress);
    // One adaptation pass with the bounds of flags, in staged masked passes unless masks
    // were set from outside.
    void AdaptToSamples(const MvMatrix& inputs, const MvMatrix& targets, int flags) override;
    // Skips samples outside the sample or target mask.
    void AdaptToSample(const MvVector& in, const MvVector& target) override;
    // Both colours limited to their type's range first with kMvAdaptBoundWidened.
    void OutputDelta(MvVector& out, const MvVector& current, const MvVector& target) const override;
    void CorrectionVector(MvVector& out, const MvVector& current, const MvVector& target) const
    {
        OutputDelta(out, current, target);
    }
    // Frozen nodes stay; with bounds the node stays within them.
    void AddToCorner(int corner, double weight, const MvVector& delta, int base) override;
    void AdjustNode(int node, double weight, const MvVector& correction, int flags);
    // The input range becomes the channel range of colorType.
    virtual void InitGrid(int colorType);
    virtual void SetChannelMasks(int sampleMask, int targetMask, int nodeMask);

    const MvVector& GetLowerBound() const { return mLower; }
    const MvVector& GetUpperBound() const { return mUpper; }

private:
    // Passes with the masks given, in order; masks reset to -1 at the end.
    void StagedPasses(const MvMatrix& inputs, const MvMatrix& targets, int flags);
    void BasePass(const MvMatrix& inputs, const MvMatrix& targets, int flags);
    bool NodeFrozen(int node) const;

    MvVector mLower;
    MvVector mUpper;
    int mSampleMask = -1;
    int mTargetMask = -1;
    int mNodeMask = -1;
};
