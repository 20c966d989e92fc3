/*
 * Computes how much each scattered support point counts for an input vector, then blends the
 * matching matrix columns with those weights. A lookup runs the GetWeights of the concrete class
 * and hands the result to WeightedColumns over the input or the output matrix. The weights come
 * from distance kernels, from a barycentric solution that drops points until no weight is
 * negative, or from an iterative solver that starts from one of these two and refines the result
 * when the error exceeds its tolerance. The last class uses such weights to blend the differences
 * between support outputs and a base transform into that transform's result. Without points the
 * weight vector is empty, and the lookups then return a vector of the expected dimension.
 */
#include "MvMath/MvPointInterpolation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "MvCore/MvError.h"

// The scattered-point interpolations report their errors under the name of the
// interpolation family they belong to.
#define MV_RAISE_INTERPOLATION(code, message) \
    throw MvError(MvErr::code, (message), "Source/MvMath/MvInterpolation", __LINE__, 0)

namespace {

// Pseudo-inverse tolerance of the barycentric and convex solvers.
constexpr double kPseudoInverseTolerance = 1e-6;
// The convex solver ends after this many passes without improvement.
constexpr int kMaxStalls = 4;

// v resized to n values of colour type 0; returns them (the caller writes every one).
double* Resize(MvVector& v, int n)
{
    // The pointer is taken last because each of the calls before it may give the vector another
    // buffer. A pointer obtained before Resize must not be used afterwards.
    v.SetDim(n);
    v.SetColorType(0);
    v.MakeUnique();
    return v.GetBuffer();
}

// Sum 1, all equal when the sum is 0.
void Normalise(double* w, int n)
{
    // Weights 0.2, 0 and 0.6 become 0.25, 0 and 0.75. Only a sum of exactly 0 takes the equal
    // split, which also covers cancelling weights: 1 and -1 become 0.5 each. With n = 0 neither
    // division is reached.
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
        sum += w[k];
    if (sum == 0.0) {
        for (int k = 0; k < n; ++k)
            w[k] = 1.0 / n;
        return;
    }
    for (int k = 0; k < n; ++k)
        w[k] /= sum;
}

// Clipping comes first so that the division sees no negative terms and every result stays in [0,
// 1]. Weights 0.8, 0.7 and -0.5 are clipped to 0.8, 0.7 and 0, and dividing by 1.5 gives about
// 0.533, 0.467 and 0.
void ClipAndNormalise(double* w, int n)
{
    for (int k = 0; k < n; ++k)
        w[k] = std::clamp(w[k], 0.0, 1.0);
    Normalise(w, n);
}

// out = m * w over a row-major n x p matrix.
void Combine(const double* m, int n, int p, const double* w, double* out)
{
    for (int j = 0; j < n; ++j) {
        // The 64-bit product keeps the row offset from overflowing int in a large matrix.
        const double* row = m + int64_t(j) * p;
        double s = 0.0;
        for (int i = 0; i < p; ++i)
            s += row[i] * w[i];
        out[j] = s;
    }
}

double SquaredDistance(const double* a, const double* b, int n)
{
    double s = 0.0;
    for (int j = 0; j < n; ++j) {
        const double d = a[j] - b[j];
        s += d * d;
    }
    return s;
}

// An input of the points' channel count: more channels than the points is MvErr::IndexError, fewer
// MvErr::DimMismatch.
void CheckInput(const MvVector& in, int rows)
{
    if (in.GetDim() > rows)
        MV_RAISE_INTERPOLATION(IndexError, "input with more channels than the support points");
    if (in.GetDim() < rows)
        MV_RAISE_INTERPOLATION(DimMismatch, "input with fewer channels than the support points");
}

// Works in place: w first collects the squared distance to each point, the kernel then turns it
// into a raw weight, and Normalise scales the sum to 1. An input with fewer channels than the
// points is accepted, and the distance then covers only the channels it has.
void ShepardWeights(const MvMatrix& points, const MvVector& in, double power, int kernel, MvVector& weights)
{
    if (kernel < kMvShepardInverseDistance || kernel > kMvShepardGaussian)
        MV_RAISE_INTERPOLATION(ArgErr, "unknown Shepard kernel");
    const int p = std::max(points.GetCols(), 0);
    const int m = std::max(in.GetDim(), 0);
    if (m > points.GetRows() && p > 0)
        MV_RAISE_INTERPOLATION(IndexError, "input with more channels than the support points");
    double* w = Resize(weights, p);
    if (p == 0)
        return;
    const double* data = points.GetData();
    const double* x = in.GetBuffer();
    for (int i = 0; i < p; ++i)
        w[i] = 0.0;
    for (int j = 0; j < m; ++j) {
        const double* row = data + int64_t(j) * p;
        for (int i = 0; i < p; ++i) {
            const double d = x[j] - row[i];
            w[i] += d * d;
        }
    }
    switch (kernel) {
    case kMvShepardInverseDistance: {
        double smallest = DBL_MAX;
        for (int i = 0; i < p; ++i)
            smallest = std::min(smallest, std::fabs(w[i]));
        // An exact hit would divide by zero, so the points at distance 0 take all the weight. Two
        // coincident points that are both hit end up with 0.5 each after Normalise.
        if (smallest == 0.0) {
            for (int i = 0; i < p; ++i)
                w[i] = w[i] == 0.0 ? 1.0 : 0.0;
        } else {
            // w holds squared distances, so the exponent is half the power. With power 2 and
            // distances 1 and 2, w is 1 and 4, the raw weights are 1 and 0.25, and the normalised
            // ones 0.8 and 0.2. The common power 2 needs no pow call.
            const double half = power / 2.0;
            for (int i = 0; i < p; ++i)
                w[i] = half == 1.0 ? 1.0 / std::fabs(w[i]) : 1.0 / std::pow(std::fabs(w[i]), half);
        }
        break;
    }
    // This kernel works on the plain distance, hence the root. With a negative power and very
    // distant points every exponential can underflow to 0, and Normalise then weighs all points
    // equally.
    case kMvShepardExponential:
        for (int i = 0; i < p; ++i)
            w[i] = std::exp(power * std::fabs(std::sqrt(w[i])));
        break;
    // Only the Gaussian kernel gets here, since the range check at the top has rejected the other
    // values. It uses the squared distance as it stands.
    default:
        for (int i = 0; i < p; ++i)
            w[i] = std::exp(power * std::fabs(w[i]));
        break;
    }
    Normalise(w, p);
}

// Barycentric weights of x among the listed points of a row-major n x p matrix: with
// s > 1 points the differences to the last one are pseudo-inverted.
void Barycentric(const double* m, int n, int p, const double* x, const std::vector<int>& active, double* w)
{
    // Solves x - last = sum of w[k] * (point k - last), in the least-squares sense where no exact
    // solution exists, and gives the last point the rest up to 1. For points 0 and 10 and x = 3,
    // the equation -10 * w[0] = -7 yields 0.7 and 0.3. Nothing is clipped: x = 12 yields -0.2 and
    // 1.2, and LinearWeights relies on that sign to see that x lies outside. The active list must
    // not be empty.
    const int s = int(active.size());
    if (s == 1) {
        w[0] = 1.0;
        return;
    }
    const int last = active[size_t(s - 1)];
    MvMatrix a(n, s - 1);
    for (int j = 0; j < n; ++j) {
        const double* row = m + int64_t(j) * p;
        for (int k = 0; k + 1 < s; ++k)
            a.GetValueRef(j, k) = row[active[size_t(k)]] - row[last];
    }
    MvMatrix q;
    a.PseudoInverse(q, 0, kPseudoInverseTolerance);
    const double* qd = q.GetData();
    double sum = 0.0;
    for (int k = 0; k + 1 < s; ++k) {
        double v = 0.0;
        for (int j = 0; j < n; ++j)
            v += qd[int64_t(k) * n + j] * (x[j] - m[int64_t(j) * p + last]);
        w[k] = v;
        sum += v;
    }
    w[s - 1] = 1.0 - sum;
}

// The linear-point weights of x (n values) among the p columns of a row-major matrix.
void LinearWeights(const double* m, int n, int p, const double* x, MvVector& weights)
{
    // For points 0 and 10 and x = 12 the first solution is -0.2 and 1.2. Dropping point 0 leaves a
    // squared distance of 4, dropping point 10 one of 144, so point 0 goes and the weights end as
    // 0 and 1.
    double* out = Resize(weights, std::max(p, 0));
    if (p <= 0)
        return;
    if (p == 1) {
        out[0] = 1.0;
        return;
    }
    std::vector<int> active(static_cast<size_t>(p));
    for (int i = 0; i < p; ++i)
        active[size_t(i)] = i;
    std::vector<double> w(static_cast<size_t>(p)), trial(static_cast<size_t>(p)), best(static_cast<size_t>(p)), clipped(static_cast<size_t>(p)), comb(static_cast<size_t>(n));
    Barycentric(m, n, p, x, active, w.data());
    // Every pass drops one point, so at most p - 1 passes run.
    for (;;) {
        const int s = int(active.size());
        bool negative = false;
        for (int k = 0; k < s; ++k)
            negative = negative || w[size_t(k)] < 0.0;
        if (!negative || s <= 1)
            break;
        int drop = -1;
        double bestDist = 0.0;
        std::vector<int> sub(size_t(s - 1));
        for (int r = 0; r < s; ++r) {
            for (int k = 0, o = 0; k < s; ++k)
                if (k != r)
                    sub[size_t(o++)] = active[size_t(k)];
            Barycentric(m, n, p, x, sub, trial.data());
            std::copy(trial.begin(), trial.begin() + (s - 1), clipped.begin());
            // Candidates are compared by their clipped fit, the nearest they come to x with
            // weights in [0, 1]. The unclipped trial is what gets stored in best, because the next
            // pass needs its signs to decide whether another point must go.
            ClipAndNormalise(clipped.data(), s - 1);
            for (int j = 0; j < n; ++j) {
                const double* row = m + int64_t(j) * p;
                double c = 0.0;
                for (int k = 0; k + 1 < s; ++k)
                    c += row[sub[size_t(k)]] * clipped[size_t(k)];
                comb[size_t(j)] = c;
            }
            const double d = SquaredDistance(comb.data(), x, n);
            // Testing drop < 0 makes the first candidate always win a place, so drop is a valid
            // index when the erase below uses it.
            if (drop < 0 || d < bestDist) {  // the first on ties
                drop = r;
                bestDist = d;
                std::copy(trial.begin(), trial.begin() + (s - 1), best.begin());
            }
        }
        // Erasing the entry leaves active in the same order as the sub list the best weights were
        // solved for, so w[k] still belongs to active[k].
        active.erase(active.begin() + drop);
        std::copy(best.begin(), best.begin() + (s - 1), w.begin());
    }
    // Dropped points keep weight 0, and the remaining weights go back to their original column
    // numbers.
    std::fill(out, out + p, 0.0);
    for (size_t k = 0; k < active.size(); ++k)
        out[active[k]] = w[k];
}

// w[0] times column 0 (even when w[0] is 0) plus w[k] times every further column whose
// weight is not 0, over a row-major matrix.
void WeightedColumns(const MvMatrix& m, const MvVector& weights, MvVector& out)
{
    // Callers must pass at least one weight, since w[0] is read unconditionally; both lookups
    // return early for an empty vector. Fewer weights than columns are allowed, and the columns
    // without one do not contribute.
    const int rows = std::max(m.GetRows(), 0);
    const int cols = m.GetCols();
    const int n = weights.GetDim();
    if (n > cols)
        MV_RAISE_INTERPOLATION(IndexError, "more weights than support points");
    const double* w = weights.GetBuffer();
    const double* data = m.GetData();
    // The sum is built in a separate vector and moved to out at the end, so out may be the same
    // object as weights.
    MvVector result(rows, m.GetColorType());
    double* o = result.GetBuffer();
    for (int j = 0; j < rows; ++j)
        o[j] = w[0] * data[int64_t(j) * cols];
    for (int k = 1; k < n; ++k) {
        const double wk = w[k];
        if (wk == 0.0)
            continue;
        for (int j = 0; j < rows; ++j)
            o[j] += wk * data[int64_t(j) * cols + k];
    }
    out = std::move(result);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// MvPointInterpolation

int MvPointInterpolation::GetDstDim(int /*srcDim*/) const { return mOutputs.GetRows(); }

int MvPointInterpolation::GetDstColorType(int /*srcColorType*/) const { return mOutputs.GetColorType(); }

bool MvPointInterpolation::Prepare(int /*srcColorType*/) { return true; }

void MvPointInterpolation::GetSupportInput(MvVector& out, int index, int /*base*/) const
{
    out = mInputs.GetColumn(index);
}

void MvPointInterpolation::GetSupportOutput(MvVector& out, int index, int /*base*/) const
{
    out = mOutputs.GetColumn(index);
}

// Blends the support inputs with the weights of in, which shows the point that the weights really
// reproduce. It differs from in where the weights cannot reach it, for example outside the support
// points with clipped weights.
void MvPointInterpolation::InterpolateInput(MvVector& out, const MvVector& in) const
{
    MvVector weights;
    int base = 0;
    GetWeights(weights, in, base);
    if (weights.GetDim() < 1) {
        out = MvVector(GetSrcDim(), GetSrcColorType());
        return;
    }
    WeightedColumns(mInputs, weights, out);
}

void MvPointInterpolation::Interpolate(MvVector& out, const MvVector& in) const
{
    MvVector weights;
    int base = 0;
    GetWeights(weights, in, base);
    if (weights.GetDim() < 1) {
        out = MvVector(GetDstDim(0), GetDstColorType(0));
        return;
    }
    WeightedColumns(mOutputs, weights, out);
}

// Column i must describe the same point in both matrices. The column counts are not compared here:
// with fewer output than input columns, Interpolate raises IndexError once it has more weights
// than outputs.
void MvPointInterpolation::SetPointData(const MvMatrix& inputs, const MvMatrix& outputs)
{
    mInputs = inputs;
    mOutputs = outputs;
}

void MvPointInterpolation::SetInputs(const MvMatrix& inputs) { mInputs = inputs; }

void MvPointInterpolation::SetOutputs(const MvMatrix& outputs) { mOutputs = outputs; }

void MvPointInterpolation::CombineInputs(MvVector& out, const MvVector& weights) const { out = mInputs * weights; }

void MvPointInterpolation::CombineOutputs(MvVector& out, const MvVector& weights) const { out = mOutputs * weights; }

// ---------------------------------------------------------------------------------------
// MvShepardInterpolation

void MvShepardInterpolation::GetWeights(MvVector& weights, const MvVector& in, int& /*base*/) const
{
    ShepardWeights(mInputs, in, mPower, mKernel, weights);
}

// The kernel is not checked here, so an unknown one raises ArgErr at the next GetWeights.
void MvShepardInterpolation::SetParameters(double power, int kernel)
{
    mPower = power;
    mKernel = kernel;
}

// ---------------------------------------------------------------------------------------
// MvLinearPointInterpolation

void MvLinearPointInterpolation::GetWeights(MvVector& weights, const MvVector& in, int& /*base*/) const
{
    // With no points there is no channel count to compare with, so any input is accepted and the
    // weights come back empty.
    const int p = std::max(mInputs.GetCols(), 0);
    if (p > 0)
        CheckInput(in, mInputs.GetRows());
    LinearWeights(mInputs.GetData(), std::max(mInputs.GetRows(), 0), p, in.GetBuffer(), weights);
}

// ---------------------------------------------------------------------------------------
// MvGeneralInterpolation

void MvGeneralInterpolation::GetWeights(MvVector& weights, const MvVector& in, int& base) const
{
    double error = 0.0;
    int iterations = 0;
    SolveWeights(weights, in, base, error, iterations);
}

// Takes one of three routes by the number of points p and of varying channels n: a single point
// gets weight 1, up to n + 1 points are solved by LinearWeights, and more are solved iteratively.
// The last two end in RefineWeights if the error is still above the tolerance. InitialWeights,
// ConstrainWeights and RefineWeights are virtual, so a derived class changes the solver through
// them.
void MvGeneralInterpolation::SolveWeights(
    MvVector& weights, const MvVector& in, int& /*base*/, double& error, int& iterations) const
{
    error = 0.0;
    iterations = 0;
    const int p = std::max(mInputs.GetCols(), 0);
    const int rows = std::max(mInputs.GetRows(), 0);
    if (p < 1) {
        Resize(weights, 0);
        return;
    }
    CheckInput(in, rows);

    // Channels in which every point has the same value carry no information.
    MvMatrix pts = mInputs;
    MvVector x = in;
    // With a single point every channel would count as constant, so the filter is skipped and the
    // error covers all channels.
    if (p > 1) {
        const double* data = mInputs.GetData();
        std::vector<int> keep;
        for (int j = 0; j < rows; ++j) {
            const double* row = data + int64_t(j) * p;
            for (int i = 1; i < p; ++i) {
                if (row[i] != row[0]) {
                    keep.push_back(j);
                    break;
                }
            }
        }
        // The solver goes on with the varying channels only. For points (0, 5) and (10, 5) the
        // second channel is dropped, and an input of (3, 8) is solved as 3, with the 8 not counted
        // in the error.
        if (int(keep.size()) < rows) {
            const int n = int(keep.size());
            pts = MvMatrix(n, p);
            x = MvVector(n, in.GetColorType());
            for (int r = 0; r < n; ++r) {
                const double* row = data + int64_t(keep[size_t(r)]) * p;
                for (int i = 0; i < p; ++i)
                    pts.GetValueRef(r, i) = row[i];
                x[r] = in[keep[size_t(r)]];
            }
        }
    }
    const int n = pts.GetRows();
    double* w = Resize(weights, p);
    // No varying channel is left, so nothing tells the points apart: they share the weight equally
    // and the error stays 0.
    if (n == 0) {
        std::fill(w, w + p, 1.0 / p);
        return;
    }
    const double* m = pts.GetData();
    const double* xv = x.GetBuffer();
    std::vector<double> b(static_cast<size_t>(n)), c(static_cast<size_t>(n));
    if (p == 1) {
        w[0] = 1.0;
        error = std::sqrt(SquaredDistance(m, xv, n));  // one column: its values are the point
        return;
    }

    // In n dimensions n + 1 points span a simplex with unique weights; more points leave a choice
    // that the iteration has to make. With 3 channels, 4 points go to LinearWeights and 5 come
    // here.
    if (p > n + 1) {
        InitialWeights(weights, pts, x);
        ConstrainWeights(weights);
        // ConstrainWeights may have given the vector another buffer, so the pointer is fetched
        // again. The same holds for e after each ConstrainWeights call below.
        w = weights.GetBuffer();
        Combine(m, n, p, w, b.data());
        error = std::sqrt(SquaredDistance(xv, b.data(), n));
        double largest = w[0];
        for (int k = 1; k < p; ++k)
            largest = std::max(largest, w[k]);
        if (largest >= 1.0)
            return;  // a hit: the initial weights are final

        // While the weights sum to 1, the sum of w[k] * (point k - x) is the combination minus x.
        // The pseudo-inverse of these differences therefore turns a residual into weight changes.
        // It depends on the points and x alone, so one computation serves all passes.
        MvMatrix toX(n, p);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < p; ++i)
                toX.GetValueRef(j, i) = m[int64_t(j) * p + i] - xv[j];
        MvMatrix q;  // p x n
        toX.PseudoInverse(q, 0, kPseudoInverseTolerance);
        const double* qd = q.GetData();

        MvVector trial(p);
        std::vector<double> r(static_cast<size_t>(n)), cb(static_cast<size_t>(n));
        int limit = std::min(mMaxIterations, kMvMaxSolverIterations);
        int stalls = 0;
        const double t = mTolerance;
        while (error > 0.0 && iterations < limit) {
            for (int j = 0; j < n; ++j)
                r[size_t(j)] = xv[j] - b[size_t(j)];
            double* e = Resize(trial, p);
            for (int i = 0; i < p; ++i) {
                double d = 0.0;
                for (int j = 0; j < n; ++j)
                    d += qd[int64_t(i) * n + j] * r[size_t(j)];
                e[i] = w[i] + d;
            }
            ConstrainWeights(trial);
            e = trial.GetBuffer();
            Combine(m, n, p, e, c.data());
            // cb is the way the combination moves when w is replaced by the trial, and cr / q2 is
            // the fraction of that move which brings it closest to x. A q2 of 0 means the
            // combination does not move, so there is nothing to search.
            double q2 = 0.0, cr = 0.0;
            for (int j = 0; j < n; ++j) {
                cb[size_t(j)] = c[size_t(j)] - b[size_t(j)];
                q2 += cb[size_t(j)] * cb[size_t(j)];
                cr += cb[size_t(j)] * r[size_t(j)];
            }
            if (q2 > 0.0) {
                // Line search along the step, kept where no weight passes 0 or 1.
                double f = cr / q2;
                for (int k = 0; k < p; ++k) {
                    const double delta = e[k] - w[k];
                    if (delta == 0.0)
                        continue;
                    // These are the step fractions at which weight k reaches 0 and 1. For a weight
                    // of 0.25 and a delta of 0.5 they are -0.5 and 1.5, so f may go beyond the
                    // full step. While the weights lie in [0, 1] each range contains 0, so a later
                    // clamp only moves f toward 0 and cannot undo an earlier one.
                    const double atZero = -w[k] / delta;
                    const double atOne = (1.0 - w[k]) / delta;
                    f = std::clamp(f, std::min(atZero, atOne), std::max(atZero, atOne));
                }
                if (f != 0.0) {
                    for (int k = 0; k < p; ++k)
                        e[k] = w[k] + f * (e[k] - w[k]);
                    ConstrainWeights(trial);
                    e = trial.GetBuffer();
                    Combine(m, n, p, e, c.data());
                }
            }
            const double trialError = std::sqrt(SquaredDistance(xv, c.data(), n));
            // A trial is taken only if it shortens the error by more than a hundredth of the
            // tolerance; gains below that count as a stall, or tiny steps could use up the whole
            // iteration limit. The pass that ends the loop by stalling is not counted in
            // iterations.
            if (error > 0.01 * t + trialError) {
                error = trialError;
                std::copy(e, e + p, w);
                // b must remain the combination of the weights in w, because the next residual is
                // computed from it.
                b.swap(c);
                stalls = 0;
                if (error < t)
                    limit = std::min(limit, iterations + 2);  // one more pass at most
            } else if (++stalls >= kMaxStalls) {
                break;
            }
            ++iterations;
        }
    } else {
        LinearWeights(m, n, p, xv, weights);
        w = weights.GetBuffer();
        Combine(m, n, p, w, b.data());
        error = std::sqrt(SquaredDistance(xv, b.data(), n));
    }
    // Refinement gets the reduced points and input, so dropped channels do not influence it
    // either. The single point, the direct hit and the case without varying channels have returned
    // before this.
    if (error > mTolerance)
        RefineWeights(pts, x, weights);
}

double MvGeneralInterpolation::RefineWeights(const MvMatrix& points, const MvVector& in, MvVector& weights) const
{
    const int n = std::max(points.GetRows(), 0);
    const int p = std::max(points.GetCols(), 0);
    if (weights.GetDim() != p || in.GetDim() != n)
        MV_RAISE_INTERPOLATION(DimMismatch, "weights or input do not match the points");
    // Without points there is no combination, and the length of the input itself serves as the
    // residual.
    if (p == 0)
        return in.Norm();
    const double* m = points.GetData();
    const double* x = in.GetBuffer();
    weights.MakeUnique();
    double* w = weights.GetBuffer();
    // Squared lengths are compared throughout, which leaves a single root for the return value.
    const double t2 = mTolerance * mTolerance;

    // r = sum of w[k] (point k - x), the residual of the combination.
    std::vector<double> r(static_cast<size_t>(n)), g(static_cast<size_t>(n)), sumA(static_cast<size_t>(n)), a(static_cast<size_t>(p)), best(w, w + p);
    // Refreshes r from the current w and returns its squared length, so it has to run after every
    // change of w. The result equals the combination minus x only while the weights sum to 1.
    auto residual = [&] {
        double s2 = 0.0;
        for (int j = 0; j < n; ++j) {
            const double* row = m + int64_t(j) * p;
            double s = 0.0;
            for (int k = 0; k < p; ++k)
                s += w[k] * (row[k] - x[j]);
            r[size_t(j)] = s;
            s2 += s * s;
        }
        return s2;
    };
    double r2 = residual();
    double best2 = r2;
    const int limit = std::min(mMaxIterations, kMvMaxSolverIterations);
    for (int pass = 0; pass < limit && r2 > t2; ++pass) {
        std::fill(sumA.begin(), sumA.end(), 0.0);
        for (int k = 0; k < p; ++k) {
            double rg = 0.0, gg = 0.0;
            for (int j = 0; j < n; ++j) {
                // g is the residual minus the offset of point k from x, so r - s * g slides from
                // the present combination (s = 0) to point k alone (s = 1).
                g[size_t(j)] = r[size_t(j)] - (m[int64_t(j) * p + k] - x[j]);
                rg += r[size_t(j)] * g[size_t(j)];
                gg += g[size_t(j)] * g[size_t(j)];
            }
            double ak = 0.0;
            // rg / gg is the s that shortens the residual most, scaled by the weight point k still
            // lacks. The clamp keeps w[k] + ak in [0, 1]: for w[k] = 0.3 the change lies between
            // -0.3 and 0.7. A nonzero rg implies a nonzero g, which guards the division.
            if (rg != 0.0)
                ak = std::clamp(rg / gg * (1.0 - w[k]), std::min(-w[k], 1.0 - w[k]), std::max(-w[k], 1.0 - w[k]));
            a[size_t(k)] = ak;
            for (int j = 0; j < n; ++j)
                sumA[size_t(j)] += ak * g[size_t(j)];
        }
        double aa = 0.0, ra = 0.0;
        for (int j = 0; j < n; ++j) {
            aa += sumA[size_t(j)] * sumA[size_t(j)];
            ra += r[size_t(j)] * sumA[size_t(j)];
        }
        // Stops when the joint step of all points is shorter than about a third of the tolerance
        // (the root of 0.1 is 0.316), as further passes would hardly move the combination.
        if (aa <= 0.1 * t2)
            break;
        // The changes were found for each point separately and may overshoot together. ra / aa is
        // the best length along their sum, and the cap of 1 keeps each weight within its clamped
        // change.
        const double scale = std::min(ra / aa, 1.0);
        for (int k = 0; k < p; ++k)
            w[k] += scale * a[size_t(k)];
        // The changes need not add up to 0, so the sum of 1 that the residual relies on is
        // restored before it is computed again.
        Normalise(w, p);
        r2 = residual();
        if (r2 < best2) {
            best2 = r2;
            std::copy(w, w + p, best.begin());
        }
    }
    // A pass can lengthen the residual, so the weights of the best pass are put back if the last
    // one was worse.
    if (r2 > best2) {
        std::copy(best.begin(), best.end(), w);
        r2 = best2;
    }
    return std::sqrt(r2);
}

void MvGeneralInterpolation::InitialWeights(MvVector& weights, const MvMatrix& points, const MvVector& in) const
{
    if (points.GetCols() == 1) {
        Resize(weights, 1)[0] = 1.0;
        return;
    }
    ShepardWeights(points, in, 2.0, kMvShepardInverseDistance, weights);
}

void MvGeneralInterpolation::ConstrainWeights(MvVector& weights) const
{
    weights.MakeUnique();
    ClipAndNormalise(weights.GetBuffer(), std::max(weights.GetDim(), 0));
}

// Weights 1.5 and -0.25 become 1.2 and -0.2 here, where the base class would clip them to 1 and 0.
void MvGeneralExtrapolation::ConstrainWeights(MvVector& weights) const
{
    weights.MakeUnique();
    Normalise(weights.GetBuffer(), std::max(weights.GetDim(), 0));
}

// ---------------------------------------------------------------------------------------
// MvCorrectedInterpolation

MvCorrectedInterpolation::MvCorrectedInterpolation(MvWeightInterpolation* interpolation, MvTrafo* base, bool adopt)
{
    // Either pointer may be null, and the other methods test both members before use.
    if (adopt) {
        mInterpolation.Adopt(interpolation);
        mBase.Adopt(base);
    } else {
        mInterpolation = interpolation;
        mBase = base;
    }
}

MvCorrectedInterpolation::~MvCorrectedInterpolation() = default;

// This and the next three getters ask the interpolation first and the base second, while Prepare
// and Apply turn to the base first.
int MvCorrectedInterpolation::GetSrcDim() const
{
    return mInterpolation ? mInterpolation->GetSrcDim() : mBase ? mBase->GetSrcDim() : 0;
}

int MvCorrectedInterpolation::GetDstDim(int srcDim) const
{
    return mInterpolation ? mInterpolation->GetDstDim(srcDim) : mBase ? mBase->GetDstDim(srcDim) : srcDim;
}

int MvCorrectedInterpolation::GetSrcColorType() const
{
    return mInterpolation ? mInterpolation->GetSrcColorType() : mBase ? mBase->GetSrcColorType() : 0;
}

int MvCorrectedInterpolation::GetDstColorType(int srcColorType) const
{
    return mInterpolation ? mInterpolation->GetDstColorType(srcColorType)
           : mBase        ? mBase->GetDstColorType(srcColorType)
                          : srcColorType;
}

bool MvCorrectedInterpolation::Prepare(int srcColorType)
{
    if (mBase)
        return mBase->Prepare(srcColorType);
    if (mInterpolation)
        return mInterpolation->Prepare(srcColorType);
    return true;
}

// At an input where one support point has weight 1 the base cancels out: with base(1) = 2 and a
// support output of 5, the result is 2 + (5 - 2) = 5. Only the base receives info; the
// interpolation's own result leaves it untouched.
MvVector MvCorrectedInterpolation::Apply(const MvVector& in, MvTrafoInfo** info)
{
    if (!mBase) {
        if (!mInterpolation)
            MV_RAISE_INTERPOLATION(UnexpectedErr, "corrected interpolation without transforms");
        MvVector out;
        mInterpolation->Interpolate(out, in);
        return out;
    }
    MvVector y = mBase->Apply(in, info);
    if (mInterpolation) {
        MvVector w;
        // GetWeights may set node, and the support getters need that same value to find the points
        // the weights refer to.
        int node = 0;
        mInterpolation->GetWeights(w, in, node);
        MvVector support, output;
        for (int i = 0; i < w.GetDim(); ++i) {
            const double wi = w[i];
            // Skipping zero weights saves a base transform for every point that does not
            // contribute.
            if (wi == 0.0)
                continue;
            mInterpolation->GetSupportInput(support, i, node);
            mInterpolation->GetSupportOutput(output, i, node);
            y += (output - mBase->Apply(support)) * wi;
        }
    }
    // The sum started as the base's result, so it is given the colour type this object reports,
    // which is the interpolation's when there is one.
    y.SetColorType(GetDstColorType(in.GetColorType()));
    return y;
}

MvVector MvCorrectedInterpolation::Transform(const MvVector& in, MvTrafoInfo** info) { return Apply(in, info); }
