#pragma once

#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

class MvFilteredGeneralExtrapolation;
class MvTrafo;

// The error of a parameter vector; it also fills a residual vector whose Euclidean length
// is, for the error functions of this library, the error itself. A function with a bounded
// domain may move the parameters into it: the error is that of the moved point, and the
// minimizers go on from there, so a search never leaves the domain.
class MV_EXPORT MvErrorFunc {
public:
    virtual ~MvErrorFunc() = default;
    virtual double Evaluate(MvVector& residual, MvVector& params) = 0;
};

// The distance of a transform's output from a target: residual = target - trafo(params).
class MV_EXPORT MvTrafoErrorFunc : public MvErrorFunc {
public:
    MvTrafoErrorFunc() = default;
    MvTrafoErrorFunc(const MvTrafoErrorFunc&) = delete;
    MvTrafoErrorFunc& operator=(const MvTrafoErrorFunc&) = delete;
    ~MvTrafoErrorFunc() override;

    // MvErr::PtrInvalid without a transform, 23 when output and target differ in dimension.
    double Evaluate(MvVector& residual, MvVector& params) override;
    // Holds trafo (null: none); adopt hands the caller's reference over.
    virtual void SetTrafo(MvTrafo* trafo, bool adopt);
    virtual void SetTarget(const MvVector& target) { mTarget = target; }

private:
    MvTrafo* mTrafo = nullptr;  // one counted reference, may be null
    MvVector mTarget;
};

// Derivative-free minimizers. A run searches from the given parameters, leaves the best
// point in them and returns its error; it stops when the error reaches the error limit,
// the step falls below the minimum step or the iteration count reaches the maximum. The
// error function is borrowed for one run. A minimizer serves one thread at a time.
class MV_EXPORT MvMinimize {
public:
    MvMinimize() = default;
    MvMinimize(const MvMinimize&) = delete;
    MvMinimize& operator=(const MvMinimize&) = delete;
    virtual ~MvMinimize() = default;

    virtual double Minimize(MvErrorFunc* func, MvVector& params);
    virtual void SetStepSize(double step) { mInitialStep = step; }
    virtual void SetMinStepSize(double step) { mMinStep = step; }
    virtual void SetShrinkFactor(double factor) { mShrink = factor; }
    virtual void SetErrorLimit(double limit) { mErrorLimit = limit; }
    virtual void SetMaxIterations(int count) { mMaxIterations = count; }
    virtual int GetIterations() const { return mIterations; }
    virtual double GetError() const { return mBestError; }
    // The best node of a regular grid of points per axis over the box min..max (the last
    // coordinate varying fastest), stopping at the first node of MvErr::NoErr or less. Uses func
    // directly; the fields of the minimizer stay. MvErr::DimMismatch for min and max of different
    // dimension, 3 for a negative count or a grid of more than kMaxGridNodes nodes.
    virtual MvVector GridSearch(MvErrorFunc* func, const MvVector& min, const MvVector& max, int points);
    virtual bool IsDone() const;
    // The search proper.
    virtual double Run(MvVector& params) = 0;
    // The installed error function's Evaluate (which may move params into its domain);
    // MvErr::PtrInvalid when none is installed.
    virtual double Evaluate(MvVector& residual, MvVector& params);

    static constexpr int64_t kMaxGridNodes = int64_t(1) << 24;

protected:
    MvErrorFunc* mFunc = nullptr;  // borrowed while Minimize runs
    int32_t mIterations = 0;
    int32_t mMaxIterations = 1000;
    double mInitialStep = 1.0;
    double mMinStep = 0.01;
    double mStep = 1.0;
    double mShrink = 0.7;
    double mErrorLimit = 0.01;
    double mBestError = 1.7976931348623157e308;
};

// The Hooke-Jeeves pattern search family.
class MV_EXPORT MvMinimizeHooke : public MvMinimize {};

// Hooke-Jeeves with a line search on the residual in every exploratory move.
class MV_EXPORT MvMinimizeHookeEx : public MvMinimizeHooke {
public:
    double Run(MvVector& params) override;
    // Exploratory moves around point along every coordinate; point and residual end at the
    // best found.
    virtual double Explore(MvVector& residual, MvVector& point);
    // Evaluates candidate and the point on the line through best and candidate where the
    // residual would vanish if it changed linearly; returns the new best error. Both
    // points are taken as the evaluation leaves them.
    virtual double TryMove(MvVector& best, double bestError, MvVector& bestResidual, MvVector& candidate);

protected:
    // From point, which improved on params with error e: pattern moves along point - params
    // while they improve, params and mBestError following; returns how many were made.
    int PatternMoves(MvVector& params, MvVector& point, MvVector& residual, double e);
};

// Adds, when the exploratory moves fail, the 2^n corners around the point and a
// prediction of the zero-residual point extrapolated from these samples; suited to few
// parameters. More than kMaxCornerInputs parameters there are MvErr::ArgErr.
class MV_EXPORT MvMinimizeHookePlus : public MvMinimizeHookeEx {
public:
    static constexpr int kMaxCornerInputs = 24;

    MvMinimizeHookePlus();
    ~MvMinimizeHookePlus() override;

    double Run(MvVector& params) override;
    double Explore(MvVector& residual, MvVector& point) override;
    // The parameters extrapolated to a zero residual from the sample pairs (one per column)
    // and their error.
    virtual double PredictFromSamples(
        MvVector& residual, MvVector& point, const MvMatrix& points, const MvMatrix& residuals);

private:
    MvFilteredGeneralExtrapolation* mExtrapolator;  // one counted reference
    MvMatrix mSamplePoints;
    MvMatrix mSampleResiduals;
};
