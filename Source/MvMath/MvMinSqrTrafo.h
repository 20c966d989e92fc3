#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvTrafo.h"
#include "MvMath/MvVector.h"

class MvProgress;

// A parameter model: maps a source vector, optionally normalised to (x - offset) / divisor
// element by element, to the parameter vector of a least-squares fit. The base's
// Transform is the identity.
class MV_EXPORT MvSrc2ParamTrafo : public MvTrafo {
    MV_DECLARE_CLASS(MvSrc2ParamTrafo)
public:
    MvSrc2ParamTrafo() = default;
    MvSrc2ParamTrafo(const MvSrc2ParamTrafo&) = delete;
    MvSrc2ParamTrafo& operator=(const MvSrc2ParamTrafo&) = delete;
    ~MvSrc2ParamTrafo() override;

    using MvTrafo::Apply;

    int GetSrcDim() const override;                        // 0 until SetSource
    int GetDstDim(int srcDim) const override;              // the parameter count
    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;  // the parameters' colour type

    // Stores the source and derives the parameter count and colour type by applying the
    // model to a zero vector of that dimension and colour type.
    virtual void SetSource(int srcDim, int srcColorType);
    // Copies of both; an empty vector switches its step off.
    virtual void SetNormalization(const MvVector& offset, const MvVector& divisor);
    // Offset = the minimum and divisor = the maximum of every row of the points (a row
    // whose maximum is 0 divides by 1), both typed like the matrix; then the source
    // becomes (rows, the matrix's colour type). A matrix without columns is MvErr::IndexError.
    virtual void SetNormalizationFromData(const MvMatrix& points);
    // (in - offset) / divisor for the steps that are on: MvErr::DimMismatch for vectors of another
    // dimension than in, 22 for a divisor element 0.
    MvVector NormalizeSource(const MvVector& in) const;

    const MvVector& GetOffset() const { return mOffset; }
    const MvVector& GetDivisor() const { return mDivisor; }

private:
    MvVector mOffset;
    MvVector mDivisor;
    int32_t mSrcDim = 0;
    int32_t mParamCount = 0;
    int32_t mSrcColorType = 0;
    int32_t mParamColorType = 0;
};

// The monomials of the normalised source values up to a degree: degree 0, 1, 2, ...;
// within a degree every non-decreasing index tuple i1 <= i2 <= ... in lexicographic order,
// giving x[i1] * x[i2] * ... . For x, y: 1, x, y, x², xy, y². The parameter count is
// C(dim + degree, degree); a negative degree gives no parameters. Reports the class name of
// its base.
class MV_EXPORT MvPolynomSrc2ParamTrafo : public MvSrc2ParamTrafo {
public:
    explicit MvPolynomSrc2ParamTrafo(int degree) : mDegree(degree) {}
    ~MvPolynomSrc2ParamTrafo() override;

    bool Prepare(int srcColorType) override;  // always true
    // The monomials, colour type 0, for the input's own dimension. A count that does not
    // fit an int is MvErr::ArgErr.
    MvVector Transform(const MvVector& in, MvTrafoInfo** info) override;

    int GetDegree() const { return mDegree; }

private:
    int32_t mDegree;
};

// Output = coefficient matrix x parameter vector of the input, the coefficients fitted by
// linear least squares to pairs of source and destination points (one point per column).
// Only the type key is stored by Write. A fitted transform may be applied from several
// threads at once, but not while it is being fitted.
class MV_EXPORT MvMinSqrTrafo : public MvTrafo {
    MV_DECLARE_CLASS(MvMinSqrTrafo)
public:
    MvMinSqrTrafo() = default;
    MvMinSqrTrafo(const MvMinSqrTrafo&) = delete;
    MvMinSqrTrafo& operator=(const MvMinSqrTrafo&) = delete;
    ~MvMinSqrTrafo() override;  // releases the model

    using MvTrafo::Apply;

    int GetSrcDim() const override;                        // of the last fit, 0 before
    int GetDstDim(int srcDim) const override;              // coefficient rows once fitted, else 0
    int GetSrcColorType() const override;
    int GetDstColorType(int srcColorType) const override;  // the coefficients' colour type
    bool Prepare(int srcColorType) override;               // the model's; true without one
    // MvErr::UndefProc before a fit, 20 without a model, 23 when the parameter count is not the
    // coefficient matrix's column count.
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;

    // Holds model (null: none). adopt: the caller's reference passes to this object.
    virtual void SetParamTrafo(MvSrc2ParamTrafo* model, bool adopt);
    MvSrc2ParamTrafo* GetParamTrafo() const { return mModel; }  // no reference added
    // Forwarded to the model; MvErr::PtrInvalid without one.
    virtual void SetNormalization(const MvVector& offset, const MvVector& divisor);
    virtual void SetNormalizationFromData(const MvMatrix& points);
    // Fits the coefficients to src (s x N) and dst (d x N). Without weights (a matrix
    // without columns) the sum of squared differences is minimised; with a d x N weight
    // matrix every destination row is fitted on its own with weights (i, j). Errors: 3 for
    // other point counts or fewer points than parameters, 7 for a weight matrix smaller
    // than d x N, 20 without a model. A failed fit keeps the previous coefficients.
    virtual void Fit(const MvMatrix& src, const MvMatrix& dst, const MvMatrix& weights,
        MvProgress* progress = nullptr);
    // Fits, then fits again with weight 0.001 for every point whose residual lies above
    // the threshold: 2 x the mean residual for quantile <= 0, else the residual at that
    // relative position of the sorted residuals.
    virtual void FitRobust(const MvMatrix& src, const MvMatrix& dst, double quantile);
    // A copy of the coefficients: one row per destination channel, one column per parameter.
    virtual MvMatrix GetMatrix() const;

private:
    MvMatrix mCoefficients;
    int32_t mSrcDim = 0;               // 0: not fitted
    MvSrc2ParamTrafo* mModel = nullptr;  // one counted reference, may be null
    int32_t mSrcColorType = 0;
};
