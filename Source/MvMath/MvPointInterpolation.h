#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvInterpolation.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvTrafo.h"
#include "MvMath/MvVector.h"

// Shepard kernels.
constexpr int kMvShepardInverseDistance = 0;  // 1 / d^p, exact at the support points
constexpr int kMvShepardExponential = 1;      // exp(p d)
constexpr int kMvShepardGaussian = 2;         // exp(p d^2)

// The most passes the iterative weight solvers make, whatever limit they are given.
constexpr int kMvMaxSolverIterations = 10000;

// Interpolation between scattered support points: column i of the input matrix (one row
// per input channel) and column i of the output matrix belong to point i. Lookups only
// read the matrices and parameters and may run concurrently; setters must not overlap
// with them. The class names stay "MvTrafo".
class MV_EXPORT MvPointInterpolation : public MvWeightInterpolation {
public:
    int GetSrcDim() const override { return mInputs.GetRows(); }
    int GetDstDim(int srcDim) const override;
    int GetSrcColorType() const override { return mInputs.GetColorType(); }
    int GetDstColorType(int srcColorType) const override;
    bool Prepare(int srcColorType) override;  // true

    // Column i of the input or output matrix; base is ignored.
    void GetSupportInput(MvVector& out, int index, int base) const override;
    void GetSupportOutput(MvVector& out, int index, int base) const override;
    void InterpolateInput(MvVector& out, const MvVector& in) const override;
    void Interpolate(MvVector& out, const MvVector& in) const override;

    virtual void SetPointData(const MvMatrix& inputs, const MvMatrix& outputs);
    virtual void SetInputs(const MvMatrix& inputs);
    virtual void SetOutputs(const MvMatrix& outputs);
    virtual MvMatrix GetInputs() const { return mInputs; }
    virtual MvMatrix GetOutputs() const { return mOutputs; }
    // The matrix times the weight vector (MvErr::DimMismatch for another point count).
    virtual void CombineInputs(MvVector& out, const MvVector& weights) const;
    virtual void CombineOutputs(MvVector& out, const MvVector& weights) const;

protected:
    MvPointInterpolation() = default;

    MvMatrix mInputs;
    MvMatrix mOutputs;
};

// Shepard weighting: kernel 0 weighs a point by 1 / |D|^(p/2) of its squared distance D
// (all weight on the points at distance 0 when the input hits one), kernel 1 by
// exp(p * d), kernel 2 by exp(p * D); a negative p makes the exponential kernels decay.
// The weights are normalised (all 1/P when they sum to 0). The distance runs over the
// input's channels; an input with more channels than the points is MvErr::IndexError.
class MV_EXPORT MvShepardInterpolation : public MvPointInterpolation {
public:
    explicit MvShepardInterpolation(double power = 2.0, int kernel = kMvShepardInverseDistance) :
        mPower(power), mKernel(kernel)
    {
    }

    // A kernel other than 0, 1 and 2 is MvErr::ArgErr.
    void GetWeights(MvVector& weights, const MvVector& in, int& base) const override;
    virtual void SetParameters(double power, int kernel);

private:
    double mPower;
    int32_t mKernel;
};

// Barycentric weights inside a simplex of support points: starting with all points, the
// point whose removal gives the best clipped fit is dropped while a weight is negative.
// Exact for affine functions inside the simplex; outside, the best face is used.
class MV_EXPORT MvLinearPointInterpolation : public MvPointInterpolation {
public:
    MvLinearPointInterpolation() = default;

    void GetWeights(MvVector& weights, const MvVector& in, int& base) const override;
};

// Convex weights: an iterative solver looks for weights in [0, 1] summing to 1 whose
// combination of the support inputs reproduces the input within the tolerance. Input
// channels that are constant over all points are ignored.
class MV_EXPORT MvGeneralInterpolation : public MvPointInterpolation {
public:
    MvGeneralInterpolation(double tolerance, int maxIterations) :
        mMaxIterations(maxIterations), mTolerance(tolerance)
    {
    }

    void GetWeights(MvVector& weights, const MvVector& in, int& base) const override;

    // error receives the distance between the input and the combination of the support
    // inputs (before the final refinement), iterations the passes of the main loop. At
    // most kMvMaxSolverIterations passes run, the best weights found are kept.
    virtual void SolveWeights(MvVector& weights, const MvVector& in, int& base, double& error,
        int& iterations) const;
    virtual void SetTolerance(double tolerance) { mTolerance = tolerance; }
    virtual void SetMaxIterations(int maxIterations) { mMaxIterations = maxIterations; }
    // Moves weight toward single points while that shortens the residual; keeps the best
    // weights met and returns their residual length. points has one point per column.
    virtual double RefineWeights(const MvMatrix& points, const MvVector& in, MvVector& weights) const;
    // Shepard weights (power 2, inverse distance) of the input among the points.
    virtual void InitialWeights(MvVector& weights, const MvMatrix& points, const MvVector& in) const;
    // Clips every weight to [0, 1] and normalises (all equal when they sum to 0).
    virtual void ConstrainWeights(MvVector& weights) const;

    double GetTolerance() const { return mTolerance; }
    int GetMaxIterations() const { return mMaxIterations; }

private:
    int32_t mMaxIterations;
    double mTolerance;
};

// The general interpolation without the clipping: its weights may leave [0, 1], so the
// result may leave the hull of the support points.
class MV_EXPORT MvGeneralExtrapolation : public MvGeneralInterpolation {
public:
    MvGeneralExtrapolation(double tolerance, int maxIterations) : MvGeneralInterpolation(tolerance, maxIterations) {}

    // Normalises only.
    void ConstrainWeights(MvVector& weights) const override;
};

// A base transform corrected by the interpolated residuals of a weight interpolation at
// its support points: base(x) + sum of w_i (output_i - base(input_i)). It reproduces the
// support outputs where the weights are 1 there. Without a base, the interpolation's
// own result; with neither, MvErr::UnexpectedErr.
class MV_EXPORT MvCorrectedInterpolation : public MvTrafo {
public:
    // Adds a reference to each given transform, or takes the caller's with adopt.
    MvCorrectedInterpolation(MvWeightInterpolation* interpolation, MvTrafo* base, bool adopt);
    MvCorrectedInterpolation(const MvCorrectedInterpolation&) = delete;
    MvCorrectedInterpolation& operator=(const MvCorrectedInterpolation&) = delete;
    ~MvCorrectedInterpolation() override;

    using MvTrafo::Apply;

    int GetSrcDim() const override;
    int GetDstDim(int srcDim) const override;
    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;
    // The base's verdict when there is one, else the interpolation's, else true.
    bool Prepare(int srcColorType) override;
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

private:
    MvObjectPtr<MvWeightInterpolation> mInterpolation;
    MvObjectPtr<MvTrafo> mBase;
};
