#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvData/MvArray.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvTrafo.h"
#include "MvMath/MvVector.h"

// Corner-weight schemes of a hypercube cell (bits 0..7 of a mode word).
constexpr int kMvWeightsMultilinear = 0;
constexpr int kMvWeightsSimplex = 1;
constexpr int kMvWeightsSimplexLinearFourth = 2;  // CMYK: tetrahedral in C, M, Y, linear in K
constexpr int kMvWeightsTetraMultilinear = 3;
constexpr int kMvWeightsRadial = 4;
constexpr int kMvWeightsPyramid = 5;
constexpr int kMvWeightsSchemeMask = 0xFF;
constexpr int kMvWeightsFlagMask = 0xFF00;
// Asks the grid transforms to refine their weights with the second-order correction.
constexpr int kMvWeightsSecondOrder = 0x100;
// The most inputs a cell may have: its 2^n weights must fit a vector that can be filled
// in one lookup (2^24 doubles are 128 MB).
constexpr int kMvMaxCellInputs = 24;

// Adaptation flags of MvHyperSquareTrafo.
constexpr int kMvAdaptClip = 1;           // clip the per-corner factors to [0, 1]
constexpr int kMvAdaptLargestWeight = 2;  // scale by the largest weight, not the sum of squares

// The interface of every grid and scattered-point interpolation. A lookup first weighs
// the support points (cell corners or scattered points), then sums their outputs with
// these weights; the two steps are apart so the weights can also rebuild the input, skip
// zero weights, feed residual corrections and move support outputs toward targets.
//
// base is the node number of a cell's corner 0 in the grid transforms, which write it in
// GetWeights; other interpolations ignore it. Lookups only read the object and may run
// on several threads at once; setters must not overlap with them. The class name stays
// "MvTrafo".
class MV_EXPORT MvWeightInterpolation : public MvTrafo {
public:
    using MvTrafo::Apply;

    // Returns Interpolate directly, without Prepare.
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    virtual void GetSupportInput(MvVector& out, int index, int base) const = 0;
    virtual void GetSupportOutput(MvVector& out, int index, int base) const = 0;
    // One weight per support point.
    virtual void GetWeights(MvVector& weights, const MvVector& in, int& base) const = 0;
    // The non-zero weights in support order and the support indices they belong to.
    virtual void GetNonZeroWeights(MvVector& weights, MvArray<int>& indices, const MvVector& in) const;
    // The weighted sum of the support inputs; a zero vector of the source dimension when
    // there are no weights.
    virtual void InterpolateInput(MvVector& out, const MvVector& in) const;
    // The weighted sum of the support outputs: the transform's result.
    virtual void Interpolate(MvVector& out, const MvVector& in) const;

protected:
    MvWeightInterpolation() = default;

    // Moves the non-zero weights to the front in order and puts their positions in the
    // full weight vector into indices; both end with the kept count.
    static void KeepNonZeroWeights(MvVector& weights, MvArray<int>& indices);
};

// The weight function of a hypercube cell: maps n cell fractions (each in [0, 1]) to the
// 2^n weights of its corners, which sum to 1. Corner k lies at the upper side of input i
// exactly when bit (n - 1 - i) of k is set: input 0 is the most significant bit. The
// mode word holds the scheme in bits 0..7 and flags in bits 8..15; the scheme is read
// only when weights are computed. The class name stays "MvTrafo".
class MV_EXPORT MvHyperSquareWeights : public MvTrafo {
public:
    explicit MvHyperSquareWeights(int mode = kMvWeightsMultilinear) : mMode(mode) {}

    int GetSrcDim() const override { return 0; }
    int GetDstDim(int srcDim) const override;  // 2^srcDim, 0 beyond kMvMaxCellInputs
    bool Prepare(int srcColorType) override;   // true
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    // Weights (colour type 0) of the fractions. More than kMvMaxCellInputs inputs is
    // MvErr::BufferTooSmall, a scheme above 5 MvErr::UndefProc.
    void ComputeWeights(MvVector& weights, const MvVector& fractions) const;

    int GetMode() const { return mMode; }
    void SetMode(int mode) { mMode = mode; }
    // Takes bits 8..15 of flags, keeps the scheme and clears the bits above 15.
    void SetFlags(int flags) { mMode = (mMode & kMvWeightsSchemeMask) | (flags & kMvWeightsFlagMask); }

private:
    int32_t mMode;
};

// Interpolation of outputs stored at the corners of one cell, with adaptation of these
// outputs toward measured samples. The plain class takes its input as the cell fractions
// and stores no outputs: its support accessors are MvErr::UndefProc and subclasses provide them.
// Copies of grid transforms share the weights object, so a mode change reaches all.
class MV_EXPORT MvHyperSquareTrafo : public MvWeightInterpolation {
public:
    explicit MvHyperSquareTrafo(int mode = kMvWeightsMultilinear);
    MvHyperSquareTrafo(const MvHyperSquareTrafo&) = delete;
    MvHyperSquareTrafo& operator=(const MvHyperSquareTrafo&) = delete;
    ~MvHyperSquareTrafo() override;

    void GetSupportInput(MvVector& out, int index, int base) const override;   // MvErr::UndefProc
    void GetSupportOutput(MvVector& out, int index, int base) const override;  // MvErr::UndefProc
    // The weights of the fractions in; base is left alone.
    void GetWeights(MvVector& weights, const MvVector& in, int& base) const override;

    virtual void SetSupportOutput(int index, const MvVector& value, int base);  // MvErr::UndefProc
    // Stores flags as the adaptation flags and adapts to every column pair in column
    // order, each sample seeing the corrections of those before it. Nothing for an input
    // matrix without columns.
    virtual void AdaptToSamples(const MvMatrix& inputs, const MvMatrix& targets, int flags);
    // target - current.
    virtual void OutputDelta(MvVector& out, const MvVector& current, const MvVector& target) const;
    // Moves the corner outputs so that the interpolation at in reaches target (exactly
    // without flags, for weights that sum to 1).
    virtual void AdaptToSample(const MvVector& in, const MvVector& target);
    // Adds delta to one corner output (the weight is unused here).
    virtual void AddToCorner(int index, double weight, const MvVector& delta, int base);

    MvHyperSquareWeights* GetHyperSquareWeights() const { return mWeights.Get(); }
    int GetAdaptationFlags() const { return mAdaptFlags; }

protected:
    // The weights object; MvErr::PtrInvalid when there is none.
    const MvHyperSquareWeights& Weights() const { return *mWeights; }
    void SetHyperSquareWeights(MvHyperSquareWeights* weights) { mWeights = weights; }

    int32_t mAdaptFlags = 0;

private:
    MvObjectPtr<MvHyperSquareWeights> mWeights;
};

// A cell whose corner outputs are the columns of a matrix, in corner order; one row per
// output channel. The source dimension is floor(log2(columns)).
class MV_EXPORT MvHyperSquareDataTrafo : public MvHyperSquareTrafo {
public:
    MvHyperSquareDataTrafo(int mode, const MvMatrix& corners);

    int GetSrcDim() const override;
    int GetDstDim(int srcDim) const override;              // rows
    int GetSrcColorType() const override { return 0; }
    int GetDstColorType(int srcColorType) const override;  // the matrix's colour type

    // The corner's position: n coordinates, each 0 or 1.
    void GetSupportInput(MvVector& out, int index, int base) const override;
    // Column index; MvErr::IndexError beyond the matrix.
    void GetSupportOutput(MvVector& out, int index, int base) const override;

    virtual void SetCorners(const MvMatrix& corners);
    const MvMatrix& GetCorners() const { return mCorners; }

private:
    MvMatrix mCorners;
};

// The second-order refinement of grid weights: drops the zero weights (order kept), then
// for every ordered pair (l, j), l != j, of the k remaining nodes whose mirror node
// 2 * index(l) - index(j) (per input grid index) lies inside the grid, with the weights as
// they were before, D = w[j] * w[l]^2 goes to w[l], -D/2 to w[j] and the mirror node is
// appended with -D/2; the sum stays. Pairs run with l, then j ascending. gridPoints holds
// the grid points per input (last input fastest in node numbers); a count below 1 is
// MvErr::DivZero, a node outside the grid MvErr::IndexError.
MV_EXPORT void RefineWeightsSecondOrder(MvArray<int>& nodes, MvVector& weights, const MvArray<int>& gridPoints);
