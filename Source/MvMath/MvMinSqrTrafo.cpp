/*
 * Fits a coefficient matrix that takes the model parameters of a source point to a destination
 * point, and applies it. The parameter model normalises the source and, in the polynomial case,
 * expands it into monomials; Fit gathers these for each point and multiplies the targets by a
 * pseudo-inverse. A model must be installed and its normalisation set before Fit, because the
 * coefficients hold only for the model state they were fitted with. FitRobust runs Fit twice,
 * taking the second run's weights from the first run's residuals.
 */
#include "MvMath/MvMinSqrTrafo.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMath/MvMathTools.h"

MV_IMPLEMENT_CLASS(MvSrc2ParamTrafo, MvTrafo)
MV_IMPLEMENT_CLASS(MvMinSqrTrafo, MvTrafo)

namespace {

// Relative tolerance handed to the pseudo-inverse (unused by the normal-equations method).
constexpr double kPseudoInverseTolerance = 1e-6;
// Weight of a point whose first-fit residual lies above the threshold of FitRobust.
constexpr double kOutlierWeight = 0.001;

// C(dim + degree, degree), or -1 when it does not fit an int.
int64_t MonomialCount(int dim, int degree)
{
    int64_t count = 1;
    for (int k = 1; k <= degree; ++k) {
        // For dim 3 and degree 2 this gives 1 * 4 / 1 = 4, then 4 * 5 / 2 = 10: one constant,
        // three linear and six quadratic terms.
        count = count * (int64_t(dim) + k) / k;  // exact: a product of k consecutive integers
        // The count does not shrink as k grows, so leaving early is correct. Testing at each step
        // also keeps count below 2^31 before the next multiplication, whose other factor is below
        // 2^32, so the 64-bit product cannot overflow.
        if (count > INT32_MAX)
            return -1;
    }
    return count;
}

// The parameter vectors of every column of src, as the columns of a P x N matrix.
MvMatrix ParameterMatrix(MvSrc2ParamTrafo& model, const MvMatrix& src, int paramCount)
{
    const int n = src.GetCols();
    MvMatrix a(paramCount, n);
    if (paramCount <= 0 || n <= 0)
        return a;
    // Taking a reference to element (0, 0) needs one to exist, hence the early return. The storage
    // is then addressed by rows: parameter r of point j lies at r * n + j.
    double* pa = &a.GetValueRef(0, 0);
    for (int j = 0; j < n; ++j) {
        const MvVector p = model.Apply(src.GetColumn(j));
        // The copy loop reads paramCount values from the buffer, so a vector of another length has
        // to stop here.
        if (p.GetDim() != paramCount)
            MV_RAISE(DimMismatch, "parameter count changed during the fit");
        const double* v = p.GetBuffer();
        for (int r = 0; r < paramCount; ++r)
            pa[int64_t(r) * n + j] = v[r];
    }
    return a;
}

}  // namespace

// Parameter model.

MvSrc2ParamTrafo::~MvSrc2ParamTrafo() = default;

int MvSrc2ParamTrafo::GetSrcDim() const { return mSrcDim; }

int MvSrc2ParamTrafo::GetDstDim(int /*srcDim*/) const { return mParamCount; }

int MvSrc2ParamTrafo::GetSrcColorType() const { return mSrcColorType; }

int MvSrc2ParamTrafo::GetDstColorType(int /*srcColorType*/) const { return mParamColorType; }

void MvSrc2ParamTrafo::SetSource(int srcDim, int srcColorType)
{
    mSrcDim = srcDim;
    mSrcColorType = srcColorType;
    // The parameter count is measured, not computed, so a normalisation that is switched on must
    // already have dimension srcDim. A polynomial model of degree 2 gives 6 for srcDim 2.
    const MvVector p = Apply(MvVector(srcDim > 0 ? srcDim : 0, srcColorType));
    mParamCount = p.GetDim();
    mParamColorType = p.GetColorType();
}

void MvSrc2ParamTrafo::SetNormalization(const MvVector& offset, const MvVector& divisor)
{
    mOffset = offset;
    mDivisor = divisor;
}

void MvSrc2ParamTrafo::SetNormalizationFromData(const MvMatrix& points)
{
    if (points.GetCols() < 1)
        MV_RAISE(IndexError, "no points to normalise from");
    // The divisor is the maximum itself, not the range: a channel running from 20 to 80 is mapped
    // to 0 up to (80 - 20) / 80 = 0.75.
    const MvVector offset = RowMinima(points);
    MvVector divisor = RowMaxima(points);
    // A channel that is 0 throughout (an unused ink, say) would divide by 0 in every later
    // call; it is left unscaled instead.
    double* d = divisor.GetBuffer();
    for (int i = 0; i < divisor.GetDim(); ++i)
        if (d[i] == 0.0)
            d[i] = 1.0;
    // Normalisation first: the zero vector that SetSource maps must meet vectors of its
    // own dimension, not those of an earlier normalisation.
    SetNormalization(offset, divisor);
    SetSource(points.GetRows(), points.GetColorType());
}

MvVector MvSrc2ParamTrafo::NormalizeSource(const MvVector& in) const
{
    MvVector x(in);
    if (mOffset.GetDim() > 0)
        x = x - mOffset;
    if (mDivisor.GetDim() > 0)
        x = Divide(x, mDivisor);
    return x;
}

// Polynomial model.

MvPolynomSrc2ParamTrafo::~MvPolynomSrc2ParamTrafo() = default;

bool MvPolynomSrc2ParamTrafo::Prepare(int /*srcColorType*/) { return true; }

MvVector MvPolynomSrc2ParamTrafo::Transform(const MvVector& in, MvTrafoInfo** /*info*/)
{
    if (mDegree < 0)
        return MvVector();
    const MvVector x = NormalizeSource(in);
    const int d = in.GetDim() > 0 ? in.GetDim() : 0;
    const int64_t count = MonomialCount(d, mDegree);
    if (count < 0)
        MV_RAISE(ArgErr, "too many polynomial parameters");
    MvVector out(int(count), 0);
    double* o = out.GetBuffer();
    const double* v = x.GetBuffer();
    // Each monomial of degree n extends one of degree n - 1 by a factor x[j] with j not
    // below that monomial's last index; taking the shorter ones in order and j ascending
    // yields the tuples in lexicographic order, and the product grows left to right.
    std::vector<int> last(static_cast<size_t>(count));
    // The constant term seeds the table; its last index 0 lets degree 1 start at the first
    // channel.
    o[0] = 1.0;
    last[0] = 0;
    int64_t begin = 0;  // first monomial of the previous degree
    int64_t end = 1;    // one past its last
    int64_t next = 1;
    for (int n = 1; n <= mDegree; ++n) {
        // For channels x, y and degree 2, the constant gives x and y with last indexes 0 and 1.
        // Then x gives xx and xy, while y gives only yy, so no product appears twice and next ends
        // at 6, the size allocated above.
        for (int64_t m = begin; m < end; ++m)
            for (int j = last[size_t(m)]; j < d; ++j) {
                o[next] = o[m] * v[j];
                last[size_t(next)] = j;
                ++next;
            }
        // The monomials just written are the ones the next degree extends. For an input without
        // channels this range is empty and only the constant remains.
        begin = end;
        end = next;
    }
    return out;
}

// Least-squares transform.

MvMinSqrTrafo::~MvMinSqrTrafo()
{
    if (mModel)
        mModel->Release();
}

int MvMinSqrTrafo::GetSrcDim() const { return mSrcDim; }

int MvMinSqrTrafo::GetDstDim(int /*srcDim*/) const { return mSrcDim != 0 ? mCoefficients.GetRows() : 0; }

int MvMinSqrTrafo::GetSrcColorType() const { return mSrcColorType; }

int MvMinSqrTrafo::GetDstColorType(int /*srcColorType*/) const { return mCoefficients.GetColorType(); }

bool MvMinSqrTrafo::Prepare(int srcColorType) { return mModel ? mModel->Prepare(srcColorType) : true; }

MvVector MvMinSqrTrafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
    if (mSrcDim == 0)
        MV_RAISE(UndefProc, "least-squares transform not fitted");
    if (!mModel)
        MV_RAISE(PtrInvalid, "no parameter model");
    const MvVector p = mModel->Apply(in, info);
    MvVector out = mCoefficients * p;
    // This is the destination type that the last Fit took over from dst.
    out.SetColorType(mCoefficients.GetColorType());
    return out;
}

void MvMinSqrTrafo::SetParamTrafo(MvSrc2ParamTrafo* model, bool adopt)
{
    // Counting the new model before releasing the old one keeps it alive when both are the same
    // object. The coefficients are not touched, so after a change of model Fit has to run again
    // before Apply gives meaningful results.
    if (model)
        model->AddRef();
    if (mModel)
        mModel->Release();
    mModel = model;
    if (model && adopt)
        model->Release();
}

void MvMinSqrTrafo::SetNormalization(const MvVector& offset, const MvVector& divisor)
{
    if (!mModel)
        MV_RAISE(PtrInvalid, "no parameter model");
    mModel->SetNormalization(offset, divisor);
}

void MvMinSqrTrafo::SetNormalizationFromData(const MvMatrix& points)
{
    if (!mModel)
        MV_RAISE(PtrInvalid, "no parameter model");
    mModel->SetNormalizationFromData(points);
}

void MvMinSqrTrafo::Fit(const MvMatrix& src, const MvMatrix& dst, const MvMatrix& weights, MvProgress* progress)
{
    const int n = src.GetCols() > 0 ? src.GetCols() : 0;
    if ((dst.GetCols() > 0 ? dst.GetCols() : 0) != n)
        MV_RAISE(ArgErr, "source and destination point counts differ");
    if (!mModel)
        MV_RAISE(PtrInvalid, "no parameter model");
    // SetSource comes first because it measures the parameter count for this source dimension,
    // which GetDstDim then returns.
    mModel->SetSource(src.GetRows(), src.GetColorType());
    const int params = mModel->GetDstDim(0);
    if (n < params)
        MV_RAISE(ArgErr, "fewer points than parameters");
    const int rows = dst.GetRows() > 0 ? dst.GetRows() : 0;
    // The model runs once per point here, and the matrix is shared by the destination rows; only
    // weights and targets differ between them.
    const MvMatrix a = ParameterMatrix(*mModel, src, params);

    MvMatrix coefficients;
    if (weights.GetCols() <= 0) {
        MvMatrix pinv;
        // With a as P x N, the least-squares solution C of C * a = dst is dst times the N x P
        // pseudo-inverse, which makes C d x P.
        a.PseudoInverse(pinv, 0, kPseudoInverseTolerance, progress);
        coefficients = dst * pinv;
    } else {
        if (weights.GetRows() < rows || weights.GetCols() < n)
            MV_RAISE(IndexError, "weight matrix smaller than the destination points");
        coefficients = MvMatrix(rows, params);
        const double* pw = weights.GetData();
        const double* pd = dst.GetData();
        const double* pa = a.GetData();
        // The weight matrix may have more columns than there are points, so it is indexed with its
        // own row length.
        const int wCols = weights.GetCols();
        std::vector<double> s(static_cast<size_t>(n));
        MvMatrix ai(params, n);
        MvMatrix bi(1, n);
        MvMatrix pinv;
        for (int i = 0; i < rows; ++i) {
            // Scaling parameters and target by the root of the weight puts the weight itself on
            // the squared residual: weight 4 doubles both sides, and the squared error counts four
            // times.
            for (int j = 0; j < n; ++j)
                s[size_t(j)] = std::sqrt(pw[int64_t(i) * wCols + j]);
            if (params > 0 && n > 0) {
                double* pai = &ai.GetValueRef(0, 0);
                for (int r = 0; r < params; ++r)
                    for (int j = 0; j < n; ++j)
                        pai[int64_t(r) * n + j] = s[size_t(j)] * pa[int64_t(r) * n + j];
                double* pbi = &bi.GetValueRef(0, 0);
                for (int j = 0; j < n; ++j)
                    pbi[j] = s[size_t(j)] * pd[int64_t(i) * n + j];
            }
            // The weights can differ from row to row, so each destination row needs a
            // pseudo-inverse of its own. The buffers ai and bi are reused, with each element
            // rewritten per row.
            ai.PseudoInverse(pinv, 0, kPseudoInverseTolerance, progress);
            const MvMatrix ci = bi * pinv;
            for (int r = 0; r < params; ++r)
                coefficients.GetValueRef(i, r) = ci(0, r);
        }
    }
    coefficients.SetColorType(dst.GetColorType());
    // The members change only after the pseudo-inverses have succeeded, which is how an error
    // there leaves the earlier coefficients in place.
    mCoefficients = coefficients;
    mSrcColorType = src.GetColorType();
    mSrcDim = src.GetRows();
}

void MvMinSqrTrafo::FitRobust(const MvMatrix& src, const MvMatrix& dst, double quantile)
{
    Fit(src, dst, MvMatrix(), nullptr);
    const MvMatrix predicted = ApplyMatrix(src, nullptr);
    const MvVector residuals = ColumnDistances(dst, predicted);
    double threshold;
    if (quantile <= 0.0) {
        // Residuals 1, 1, 1 and 5 have mean 2 and so threshold 4, and only the last point is
        // marked down.
        threshold = 2.0 * residuals.Mean();
    } else {
        // A copy is sorted because the weighting loop needs the residuals in point order.
        MvVector sorted(residuals);
        sorted.Sort();
        threshold = sorted.Lookup(quantile);
    }
    const int rows = dst.GetRows() > 0 ? dst.GetRows() : 0;
    const int n = residuals.GetDim();
    MvMatrix w(rows, n);
    for (int j = 0; j < n; ++j) {
        // A point is judged as a whole, with one weight for its destination channels. The
        // comparison includes equality, so when the residuals are all 0 the mean-based threshold
        // is 0 as well and no point counts as an outlier.
        const double weight = residuals[j] <= threshold ? 1.0 : kOutlierWeight;
        for (int i = 0; i < rows; ++i)
            w.GetValueRef(i, j) = weight;
    }
    Fit(src, dst, w, nullptr);
}

MvMatrix MvMinSqrTrafo::GetMatrix() const { return mCoefficients; }
