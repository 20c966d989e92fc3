/*
 * Fits a lookup grid over a source colour space to measured samples by correcting node values pass
 * by pass. InitFromData samples a starting model onto a coarse grid, then FitToData regrids to
 * finer sizes and adapts at each of them. AdaptToSamples sets the output bounds and splits a pass
 * into masked stages. While the base class runs a pass, the overrides AdaptToSample, OutputDelta
 * and AddToCorner read the masks, bounds and flags from members, so that state has to be set
 * before the pass and the masks cleared after it.
 */
#include "MvColor/Models/MvColorLutTrafo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "MvColor/Models/MvColorInterpolation.h"
#include "MvColor/Science/MvColorTools.h"
#include "MvColor/Science/MvColors.h"
#include "MvCore/MvError.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvFilteredInterpolation.h"
#include "MvMath/MvGridPoints.h"
#include "MvTools/MvProgress.h"

namespace {

// Colour classes of the staged passes (GetDeviceColorClass bits).
constexpr int kClassCorner = kPatchAllExtreme;          // 32
constexpr int kClassAnyExtreme = kPatchAnyExtreme;      // 64
constexpr int kClassGray = kPatchGray;                  // 128
constexpr int kClassEdgeOrGray = kPatchEdge | kPatchGray;  // 640
// Tolerances of the class tests: samples and nodes 0.1, the grey count 0.01.
constexpr double kClassTolerance = 0.1;
constexpr double kGrayCountTolerance = 0.01;
// Staged passes on non-device sources use the grey samples when there are this many.
constexpr int kMinGraySamples = 11;
// Widening of the data bounds, as a share of their range.
constexpr double kWidenBoth = 0.025;
constexpr double kWidenOnly = 0.05;
// The pass of InitFromData: bounds to the data, corner factors clipped.
constexpr int kInitFlags = kMvAdaptBoundToData | kMvAdaptClip;
// Sources of this many channels or more without their cube corners start from the
// colour interpolation factory's model.
constexpr int kManyChannels = 10;

int WeightMode(int colorType)
{
    return MvColors::IsDeviceColorType(colorType) || colorType == MvColorType::LabX ? kMvWeightsSimplexLinearFourth
                                                                                    : kMvWeightsMultilinear;
}

// Rounds up to an odd integer: 10.125 gives 11 and 12 gives 13. An odd point count puts a node at
// the exact middle of an axis, where an even count has none.
int NextOdd(double x)
{
    const int g = int(std::ceil(x));
    return g % 2 == 0 ? g + 1 : g;
}

}  // namespace

MvColorLutTrafo::MvColorLutTrafo(int colorType) : MvTrafoLutTrafo(WeightMode(colorType)) {}

MvColorLutTrafo::~MvColorLutTrafo() = default;

void* MvColorLutTrafo::Cast(const char* className)
{
    if (className && std::strcmp(className, kClassName) == 0)
        return this;
    return MvTrafoLutTrafo::Cast(className);
}

void MvColorLutTrafo::InitFromData(const MvMatrix& source, const MvMatrix& target, int gridPoints)
{
    const int type = source.GetColorType();
    const int n = source.GetRows();
    if (source.GetCols() <= 0 || target.GetCols() != source.GetCols())
        MV_RAISE(ArgErr, "colour lookup grid without matching samples");
    if (gridPoints < 2)
        gridPoints = MvColors::IsCIEColorType(type) ? 3 : 2;
    MvObjectPtr<MvTrafo> start;
    if (MvColors::IsDeviceColorType(type) && MvColors::IsCIEColorType(target.GetColorType()) &&
        !CheckDeviceCubeCorners(source) && n >= kManyChannels)
        start.Adopt(NewColorInterpolationTrafo(source, target, kMvMethodSubtractiveInk, 0, nullptr));
    else
        start.Adopt(NewFilteredInterpolation(source, target));
    // The input range comes first because the positions at which the starting model is sampled
    // follow from it.
    InitGrid(type);
    SetTrafo(start.Get(), MvArray<int>(n, gridPoints), kMvLutPrecomputed);
    AdaptIteratively(source, target, 1, 1.0, kInitFlags, nullptr);
}

void MvColorLutTrafo::FitToData(const MvMatrix& source, const MvMatrix& target, int gridCode, int flags,
    MvProgress* progress)
{
    const bool cie = MvColors::IsCIEColorType(source.GetColorType());
    int d = GetCLUT().GetInputCount() > 0 ? GetCLUT().GetGridPoints(0) : 0;
    const int f = GetGridPointCount(source.GetRows(), gridCode);
    MvSubProgress sub(progress, 0.0, 1.0);
    while (d < f) {
        int g = 0;
        // Above 64 points the spacing is halved, so old nodes stay nodes: 65 points become 129.
        // Below that a CIE grid grows 3, 5, 7, 9, 11, 13, 15, 17, 21 and a device grid 2, 3, 4, 5,
        // 6, 7, 8, 10, 12, 15. Each step adds at least one point, so the loop ends.
        if (d > 64)
            g = 2 * d - 1;
        else if (cie)
            g = NextOdd(std::max(d + 1.0, 9.0 * d / 8.0));
        else
            g = std::max(d + 1, 5 * d / 4);
        d = std::min(g, f);
        Regrid(MvArray<int>(source.GetRows(), d), 0);
        sub.SetRangeEnd(double(d) / f);
        AdaptIteratively(source, target, 1, 1.0, flags, nullptr);
        AdaptIteratively(source, target, 2, 1.1, flags, progress ? &sub : nullptr);
    }
    if (progress)
        progress->SetProgress(1.0);
}

void MvColorLutTrafo::AdaptToSamples(const MvMatrix& inputs, const MvMatrix& targets, int flags)
{
    if (inputs.GetCols() < 1)
        return;
    // Stored because OutputDelta and AddToCorner have no flags parameter and read them from here.
    mAdaptFlags = flags;
    // kMvAdaptBoundToType alone sets no bounds; it only replaces the data range when one of these
    // two flags is present.
    if (flags & (kMvAdaptBoundToData | kMvAdaptBoundWidened)) {
        const int type = targets.GetColorType();
        const int m = targets.GetRows();
        mLower = MvVector(m, type);
        mUpper = MvVector(m, type);
        for (int i = 0; i < m; ++i) {
            if (flags & kMvAdaptBoundToType) {
                mLower[i] = MvColors::GetChannelMin(type, i);
                mUpper[i] = MvColors::GetChannelMax(type, i);
            } else {
                const MvVector row = targets.GetRow(i);
                mLower[i] = row.Min();
                mUpper[i] = row.Max();
            }
        }
        if (flags & kMvAdaptBoundWidened) {
            // Targets from 20 to 80 span 60: widened alone they give 17 to 83, with
            // kMvAdaptBoundToData as well 18.5 to 81.5.
            const double x = (flags & kMvAdaptBoundToData) ? kWidenBoth : kWidenOnly;
            const MvVector range = mUpper - mLower;
            mLower -= x * range;
            mUpper += x * range;
        }
    } else {
        mLower = MvVector();
        mUpper = MvVector();
    }
    // Corrections averaged per node and applied once at the end of each pass.
    flags |= kMvAdaptWeightedMean;
    // StagedPasses leaves -1 behind, so a mask of 0 or more here is a caller's choice and replaces
    // the stages by a single pass.
    if (mSampleMask >= 0 || mTargetMask >= 0 || mNodeMask >= 0) {
        BasePass(inputs, targets, flags);
        return;
    }
    StagedPasses(inputs, targets, flags);
}

void MvColorLutTrafo::StagedPasses(const MvMatrix& inputs, const MvMatrix& targets, int flags)
{
    struct Masks {
        int sample, target, node;
    };
    MvArray<Masks> passes;
    if (MvColors::IsDeviceColorType(inputs.GetColorType())) {
        // Cube corners first, then everything with the corners frozen, then edges and greys.
        passes.Append({kClassCorner, -1, -1});
        // Masks of 0 let every sample through, since AdaptToSample filters on masks above 0. The
        // frozen corners keep the first stage's result while samples from inside the cube are
        // fitted.
        passes.Append({0, 0, kClassCorner});
        passes.Append({kClassEdgeOrGray, 0, kClassCorner});
    } else {
        // Ten greys give two stages and eleven give three. Without a grey stage the grey nodes
        // stay open in the last one, as nothing has settled them yet.
        const int grays = CountColorClass(inputs, kClassGray, kGrayCountTolerance);
        passes.Append({kClassAnyExtreme, -1, -1});
        if (grays >= kMinGraySamples)
            passes.Append({kClassGray, 0, kClassAnyExtreme});
        passes.Append({0, 0, grays >= kMinGraySamples ? kClassGray | kClassAnyExtreme : kClassAnyExtreme});
    }
    try {
        for (const Masks& m : passes) {
            SetChannelMasks(m.sample, m.target, m.node);
            BasePass(inputs, targets, flags);
        }
    } catch (...) {
        // Masks left behind by an exception would look like a caller's choice to the next
        // AdaptToSamples, which would then skip its stages.
        SetChannelMasks(-1, -1, -1);
        throw;
    }
    SetChannelMasks(-1, -1, -1);
}

void MvColorLutTrafo::BasePass(const MvMatrix& inputs, const MvMatrix& targets, int flags)
{
    // The qualified call bypasses the override. A virtual call would find the masks set, come back
    // here and recurse without end.
    MvTrafoLutTrafo::AdaptToSamples(inputs, targets, flags);
}

void MvColorLutTrafo::AdaptToSample(const MvVector& in, const MvVector& target)
{
    if (mSampleMask > 0 || mTargetMask > 0) {
        bool use = false;
        // A sample mask of 0 or more decides alone, by the source colour; the target mask is
        // consulted when the sample mask is negative. One shared class bit is enough to pass.
        if (mSampleMask >= 0)
            use = (GetDeviceColorClass(in, kClassTolerance, -1) & mSampleMask) != 0;
        else if (mTargetMask >= 0)
            use = (GetDeviceColorClass(target, kClassTolerance, -1) & mTargetMask) != 0;
        if (!use)
            return;
    }
    MvTrafoLutTrafo::AdaptToSample(in, target);
}

void MvColorLutTrafo::OutputDelta(MvVector& out, const MvVector& current, const MvVector& target) const
{
    if (!(mAdaptFlags & kMvAdaptBoundWidened)) {
        MvTrafoLutTrafo::OutputDelta(out, current, target);
        return;
    }
    // Widened bounds let node values leave the channel range, and clipping keeps that overshoot
    // out of the error: on a channel ending at 100, a node at 103 and a target of 100 enter as
    // equal.
    MvVector c = current;
    MvVector t = target;
    MvColors::ClipToColorRange(c, 0.0);
    MvColors::ClipToColorRange(t, 0.0);
    MvTrafoLutTrafo::OutputDelta(out, c, t);
}

bool MvColorLutTrafo::NodeFrozen(int node) const
{
    if (mNodeMask <= 0)
        return false;
    MvVector position;
    GetNodeInput(position, node);
    return (GetDeviceColorClass(position, kClassTolerance, -1) & mNodeMask) != 0;
}

void MvColorLutTrafo::AddToCorner(int corner, double weight, const MvVector& delta, int base)
{
    AdjustNode(base + GetCLUT().GetCornerOffset(unsigned(corner)), weight, delta, mAdaptFlags);
}

void MvColorLutTrafo::AdjustNode(int node, double weight, const MvVector& correction, int flags)
{
    if (NodeFrozen(node))
        return;
    MvVector c = correction;
    // The bounds hold for the resulting value, not for the correction: 78 with +10 under an upper
    // bound of 80 is cut to +2, and 85 with 0 becomes -5, which pulls the node back. The dimension
    // test covers bound flags passed in while no bounds are set.
    if ((flags & (kMvAdaptBoundToData | kMvAdaptBoundWidened)) && mLower.GetDim() > 0) {
        MvVector value;
        GetNodeOutput(value, node);
        for (int i = 0; i < c.GetDim() && i < value.GetDim() && i < mLower.GetDim(); ++i)
            c[i] = std::clamp(value[i] + c[i], mLower[i], mUpper[i]) - value[i];
    }
    // Corner 0 of the cell at node is the node itself.
    MvTrafoLutTrafo::AddToCorner(0, weight, c, node);
}

void MvColorLutTrafo::InitGrid(int colorType)
{
    const int n = MvColors::GetDimension(colorType);
    MvVector lo(n, colorType);
    MvVector hi(n, colorType);
    for (int i = 0; i < n; ++i) {
        lo[i] = MvColors::GetChannelMin(colorType, i);
        hi[i] = MvColors::GetChannelMax(colorType, i);
    }
    SetInputRange(lo, hi);
}

void MvColorLutTrafo::SetChannelMasks(int sampleMask, int targetMask, int nodeMask)
{
    mSampleMask = sampleMask;
    mTargetMask = targetMask;
    mNodeMask = nodeMask;
}
