/*
 * Searches for the parameter vector with the smallest error. Minimize installs the error function,
 * measures the start and hands over to Run, which explores around the current point at distance
 * mStep, follows successful moves and adapts the step until IsDone holds. Run, PatternMoves and
 * IsDone share mBestError, mStep and mIterations. The Plus variant adds corner samples and a
 * prediction from them when plain exploration finds nothing better. GridSearch scans a regular
 * grid and leaves that shared state alone.
 */
#include "MvMath/MvMinimize.h"

#include "MvCore/MvError.h"
#include "MvMath/MvFilteredInterpolation.h"
#include "MvMath/MvFindInterpolationPoints.h"
#include "MvMath/MvTrafo.h"

namespace {

// Tolerance of the point finder that selects the samples of the zero-residual prediction.
constexpr double kPredictionTolerance = 0.1;

// Uninstalls the error function at the end of a run, also when it throws.
struct FuncGuard {
    // Being a reference, it lets the destructor clear the owner's pointer and not a copy.
    MvErrorFunc*& func;
    ~FuncGuard() { func = nullptr; }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// MvTrafoErrorFunc

MvTrafoErrorFunc::~MvTrafoErrorFunc()
{
    if (mTrafo)
        mTrafo->Release();
}

double MvTrafoErrorFunc::Evaluate(MvVector& residual, MvVector& params)
{
    if (!mTrafo)
        MV_RAISE(PtrInvalid, "error function without a transform");
    const MvVector result = mTrafo->Apply(params);
    // The vector is handed back beside its norm because TryMove and the corner prediction work
    // with its elements.
    residual = mTarget - result;
    return residual.Norm();
}

void MvTrafoErrorFunc::SetTrafo(MvTrafo* trafo, bool adopt)
{
    if (trafo)
        trafo->AddRef();
    if (mTrafo)
        mTrafo->Release();
    mTrafo = trafo;
    if (adopt && trafo)
        trafo->Release();
}

// ---------------------------------------------------------------------------------------
// MvMinimize

double MvMinimize::Minimize(MvErrorFunc* func, MvVector& params)
{
    mFunc = func;
    // The guard is in place before the first evaluation, which already raises when func is null.
    FuncGuard guard{mFunc};
    mStep = mInitialStep;
    mIterations = 0;
    MvVector residual;
    mBestError = Evaluate(residual, params);
    // A start that meets the limit, or one with nothing to vary, skips the search.
    if (mBestError > mErrorLimit && params.GetDim() >= 1)
        mBestError = Run(params);
    return mBestError;
}

MvVector MvMinimize::GridSearch(MvErrorFunc* func, const MvVector& min, const MvVector& max, int points)
{
    MvVector result;
    const MvVector range = max - min;
    if (points < 0)
        MV_RAISE(ArgErr, "negative grid point count");
    if (!func)
        MV_RAISE(PtrInvalid, "grid search without an error function");
    const int d = min.GetDim();
    if (d <= 0 || points == 0)
        return result;
    int64_t nodes = 1;
    for (int i = 0; i < d; ++i) {
        nodes *= points;
        // The limit is tested after each factor, before the product grows further; 11 points in 3
        // dimensions make 1331 nodes.
        if (nodes > kMaxGridNodes)
            MV_RAISE(ArgErr, "grid search over too many nodes");
    }
    MvVector residual;
    MvVector x = min;
    double best = 0.0;
    for (int64_t k = 0; k < nodes; ++k) {
        int64_t c = 1;
        for (int i = d - 1; i >= 0; --i) {
            // k is read as a number in base points, with the last parameter as lowest digit. For 3
            // points and 2 parameters, k = 5 has digits 1 and 2, so the coordinates are 0.5 and 1.
            // A single point sits at min, which avoids dividing by 0.
            const double coordinate = points == 1 ? 0.0 : double((k / c) % points) / (points - 1);
            x[i] = min[i] + coordinate * range[i];
            c *= points;
        }
        const double e = func->Evaluate(residual, x);
        // The first node is accepted whatever its error, so best needs no special start value;
        // ties keep the earlier node.
        if (k == 0 || e < best) {
            result = x;
            best = e;
            if (e <= 0.0)
                break;
        }
    }
    return result;
}

bool MvMinimize::IsDone() const
{
    // The shrinking step is what ends a search that no longer improves before its iterations run
    // out.
    return mIterations >= mMaxIterations || mErrorLimit >= mBestError || mMinStep > mStep;
}

double MvMinimize::Evaluate(MvVector& residual, MvVector& params)
{
    if (!mFunc)
        MV_RAISE(PtrInvalid, "no error function installed");
    return mFunc->Evaluate(residual, params);
}

// ---------------------------------------------------------------------------------------
// MvMinimizeHookeEx

double MvMinimizeHookeEx::Run(MvVector& params)
{
    mIterations = 0;
    if (mMaxIterations <= 0)
        return mBestError;
    MvVector residual, point;
    for (;;) {
        if (IsDone())
            break;
        // Explore moves a copy, so params still holds the last accepted point from which
        // PatternMoves takes its direction.
        point = params;
        const double e = Explore(residual, point);
        if (e < mBestError) {
            // A result of 0 does not undo the improvement, which PatternMoves has already stored;
            // it only means that no further move was counted.
            if (PatternMoves(params, point, residual, e) == 0)
                mStep *= mShrink;
        } else {
            mStep *= mShrink;
        }
        if (++mIterations >= mMaxIterations)
            break;
    }
    return mBestError;
}

int MvMinimizeHookeEx::PatternMoves(MvVector& params, MvVector& point, MvVector& residual, double e)
{
    // The direction is taken before params is overwritten and then stays fixed: from 0 to an
    // explored 2, the trials are 4, 6 and so on.
    const MvVector delta = point - params;
    const double length = delta.Norm();
    int moves = 0;
    for (;;) {
        params = point;
        mBestError = e;
        point = point + delta;
        e = Evaluate(residual, point);
        // Going on requires a gain of more than a hundredth of the error limit. On leaving, the
        // trial point is dropped and params keeps the point that belongs to mBestError.
        if (mBestError <= e + 0.01 * mErrorLimit)
            break;
        if (length < 0.5 * mMinStep)
            break;
        if (++moves >= mMaxIterations)
            break;
    }
    return moves;
}

double MvMinimizeHookeEx::Explore(MvVector& residual, MvVector& point)
{
    // The start is evaluated again because residual may stem from a rejected trial, and TryMove
    // takes differences against it.
    double e = Evaluate(residual, point);
    for (int j = 0; j < point.GetDim(); ++j) {
        MvVector candidate = point;
        candidate[j] += mStep;
        e = TryMove(point, e, residual, candidate);
        // The minus step starts from wherever the plus step left the point.
        candidate = point;
        candidate[j] -= mStep;
        e = TryMove(point, e, residual, candidate);
    }
    return e;
}

double MvMinimizeHookeEx::TryMove(
    MvVector& best, double bestError, MvVector& bestResidual, MvVector& candidate)
{
    MvVector r;
    const double e = Evaluate(r, candidate);
    const MvVector delta = r - bestResidual;
    const double q = DotProduct(delta, delta);
    double lambda = 0.0;
    MvVector line;
    if (q != 0.0) {
        // The step along the move that minimises |bestResidual + lambda delta|.
        lambda = -DotProduct(bestResidual, delta) / q;
        // If a residual of 3 becomes 1 at the candidate, delta is -2 and lambda 1.5, so this point
        // lies half a step beyond the candidate. It must be computed before best is overwritten
        // below.
        line = best + (candidate - best) * lambda;
    }
    if (e < bestError) {
        bestResidual = r;
        best = candidate;
        bestError = e;
    }
    // Lambda 0 and 1 are the start and the candidate, both measured already, and with q 0 there is
    // no line point.
    if (q == 0.0 || lambda == 0.0 || lambda == 1.0)
        return bestError;
    const double e2 = Evaluate(r, line);
    if (e2 < bestError) {
        bestResidual = r;
        best = line;
        return e2;
    }
    return bestError;
}

// ---------------------------------------------------------------------------------------
// MvMinimizeHookePlus

MvMinimizeHookePlus::MvMinimizeHookePlus() :
    mExtrapolator(new MvFilteredGeneralExtrapolation(new MvAutoFindPoints(kPredictionTolerance, 0.0, 0.0), true))
{
}

MvMinimizeHookePlus::~MvMinimizeHookePlus() { mExtrapolator->Release(); }

double MvMinimizeHookePlus::Run(MvVector& params)
{
    mIterations = 0;
    if (mMaxIterations <= 0)
        return mBestError;
    MvVector residual, point;
    bool shrinkNext = true;
    for (;;) {
        if (IsDone())
            break;
        point = params;
        const double e = Explore(residual, point);
        if (e < mBestError) {
            // Without pattern moves the step shrinks only while shrinkNext is set; otherwise step
            // and flag both stay as they are.
            if (PatternMoves(params, point, residual, e) > 0) {
                shrinkNext = true;
            } else if (shrinkNext) {
                mStep *= mShrink * mShrink;
                shrinkNext = false;
            }
        } else if (shrinkNext) {
            // If mShrink is 0.5, one failure quarters the step and the next doubles it, so a pair
            // of failures still halves it.
            mStep *= mShrink * mShrink;
            shrinkNext = false;
        } else {
            // Failures alternate between shrinking by the square and growing by the factor.
            mStep /= mShrink;
            shrinkNext = true;
        }
        if (++mIterations >= mMaxIterations)
            break;
    }
    return mBestError;
}

double MvMinimizeHookePlus::Explore(MvVector& residual, MvVector& point)
{
    const int type = point.GetColorType();
    double e = MvMinimizeHookeEx::Explore(residual, point);
    // The corners cost 2^n further evaluations, so they are spent only when the coordinate moves
    // fail.
    if (e < mBestError)
        return e;
    const int n = point.GetDim();
    if (n > kMaxCornerInputs)
        MV_RAISE(ArgErr, "too many parameters for the corner samples");
    const int corners = 1 << n;
    mSamplePoints = MvMatrix(n, corners + 1, type);
    mSampleResiduals = MvMatrix(residual.GetDim(), corners + 1, residual.GetColorType());
    mSamplePoints.SetColumn(0, point);
    mSampleResiduals.SetColumn(0, residual);
    MvVector c, r;
    for (int i = 0; i < corners; ++i) {
        // Later corners are taken around the point an earlier corner moved to.
        c = point;
        // Bit j of i picks the sign for parameter j: with two parameters, i = 1 gives (+step,
        // -step).
        for (int j = 0; j < n; ++j)
            c[j] += ((i >> j) & 1) ? mStep : -mStep;
        const double h = Evaluate(r, c);
        mSamplePoints.SetColumn(i + 1, c);
        mSampleResiduals.SetColumn(i + 1, r);
        if (h < e) {
            point = c;
            residual = r;
            e = h;
        }
    }
    const double h = PredictFromSamples(r, c, mSamplePoints, mSampleResiduals);
    if (h < e) {
        point = c;
        residual = r;
        e = h;
    }
    // The point may by now come from the extrapolator, so the type it had on entry is restored.
    point.SetColorType(type);
    return e;
}

double MvMinimizeHookePlus::PredictFromSamples(
    MvVector& residual, MvVector& point, const MvMatrix& points, const MvMatrix& residuals)
{
    // The roles are reversed: residuals are the inputs and parameter points the outputs, so a zero
    // residual asks for the parameters at which the error would vanish.
    mExtrapolator->SetSrcPoints(residuals);
    mExtrapolator->SetDstPoints(points);
    point = mExtrapolator->Apply(MvVector(residuals.GetRows()));
    // The prediction is only an estimate, so Explore compares its measured error.
    return Evaluate(residual, point);
}
