/*
 * Runs the Hooke-style minimizers on small error functions whose minima are known in closed form,
 * and compares the point, error and iteration count they leave behind. An error function fills a
 * residual, returns the error as one number and may also move the point it is given. The recording
 * functions keep the points asked for, so the number and order of evaluations can be checked too.
 * Probe subclasses reach inner state, so the stop test and the sample prediction can be tried
 * without a full search.
 */
#include "MvMath/MvMinimize.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMath/MvTrafo.h"
#include "MvMathTestSupport.h"

namespace {

// Residual (10 (y - x^2), 1 - x): the error is 0 at (1, 1) only.
class Rosenbrock : public MvErrorFunc {
public:
    double Evaluate(MvVector& residual, MvVector& p) override
    {
        ++mCalls;
        // The factor 10 makes a narrow curved valley along y = x^2. At the start (-1.2, 1) the
        // residual is (-4.4, 2.2), an error of about 4.92.
        residual = MvVector(2, 0, 10.0 * (p[1] - p[0] * p[0]), 1.0 - p[0]);
        return residual.Norm();
    }
    int mCalls = 0;
};

// Residual A (p - c) with a coupled A; the error is 0 at c.
class ShiftedQuadratic : public MvErrorFunc {
public:
    double Evaluate(MvVector& residual, MvVector& p) override
    {
        const double d0 = p[0] - 1.5, d1 = p[1] + 2.0, d2 = p[2] - 0.25;
        // The rows (2, 1, 0), (0, 1, -0.5) and (0.5, 0, 3) have determinant 5.75, so the residual
        // vanishes at c alone. Each row mixes two coordinates, so a move along one axis shifts the
        // best place on another.
        residual = MvVector(3, 0, 2.0 * d0 + d1, d1 - 0.5 * d2, 3.0 * d2 + 0.5 * d0);
        return residual.Norm();
    }
};

// A constant error; records the points asked for.
class Recorder : public MvErrorFunc {
public:
    explicit Recorder(double error) : mError(error) {}
    double Evaluate(MvVector& residual, MvVector& p) override
    {
        mPoints.push_back(ValuesOf(p));
        residual = MvVector(1, 0, mError);
        return mError;
    }
    double mError;
    std::vector<std::vector<double>> mPoints;
};

// Error |p - (0.5, 1)|.
class Target : public Recorder {
public:
    Target() : Recorder(0) {}
    double Evaluate(MvVector& residual, MvVector& p) override
    {
        // Called for its recording alone: the residual it writes and the 0 it returns are both
        // replaced below.
        Recorder::Evaluate(residual, p);
        residual = p - MakeVector({0.5, 1});
        return residual.Norm();
    }
};

// Opens the current step length, so the stop test can be checked at a chosen value.
class Probe : public MvMinimizeHookeEx {
public:
    void SetCurrentStep(double step) { mStep = step; }
};

TEST(MvMinimize, FindsTheMinimumOfClassicFunctions)
{
    struct Case {
        const char* name;
        std::unique_ptr<MvMinimize> minimizer;
    };
    std::vector<Case> cases;
    cases.push_back({"Ex", std::make_unique<MvMinimizeHookeEx>()});
    cases.push_back({"Plus", std::make_unique<MvMinimizeHookePlus>()});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvMinimize& m = *c.minimizer;
        // Both limits lie far below the tolerances asserted later, so a search does not stop
        // before it is close enough.
        m.SetErrorLimit(1e-9);
        m.SetMinStepSize(1e-12);
        m.SetMaxIterations(20000);
        {
            Rosenbrock f;
            MvVector p = MakeVector({-1.2, 1.0});
            const double error = m.Minimize(&f, p);
            EXPECT_LT(error, 1e-6);
            EXPECT_EQ(m.GetError(), error);
            EXPECT_NEAR(p[0], 1.0, 1e-5);
            EXPECT_NEAR(p[1], 1.0, 1e-5);
            EXPECT_GT(m.GetIterations(), 0);
        }
        {
            ShiftedQuadratic f;
            // The colour type on the start vector shows that the search changes the coordinates
            // and keeps the tag.
            MvVector p = MakeVector({10, 10, -10}, MV_FOURCC('C', 'M', 'Y', ' '));
            EXPECT_LT(m.Minimize(&f, p), 1e-6);
            EXPECT_NEAR(p[0], 1.5, 1e-6);
            EXPECT_NEAR(p[1], -2.0, 1e-6);
            EXPECT_NEAR(p[2], 0.25, 1e-6);
            EXPECT_EQ(p.GetColorType(), MV_FOURCC('C', 'M', 'Y', ' '));
        }
    }
}

// An error function over the unit square that moves every point into it: the searches go
// on from the moved points, so a start far outside, where the error does not change,
// still ends at the target near the edge, and the result lies in the square.
TEST(MvMinimize, SearchesGoOnFromThePointTheErrorFunctionMovedInto)
{
    class InSquare : public MvErrorFunc {
    public:
        double Evaluate(MvVector& residual, MvVector& p) override
        {
            // The caller sees this write: (7, -5) becomes (1, 0), with an error of about 0.102. A
            // step of 0.5 taken from the old 7 would give 6.5, which is clamped to 1 again and
            // shows no progress.
            for (int i = 0; i < p.GetDim(); ++i)
                p[i] = std::clamp(p[i], 0.0, 1.0);
            residual = p - MakeVector({0.9, 0.02});
            return residual.Norm();
        }
    };
    std::vector<std::unique_ptr<MvMinimize>> minimizers;
    minimizers.push_back(std::make_unique<MvMinimizeHookeEx>());
    minimizers.push_back(std::make_unique<MvMinimizeHookePlus>());
    for (auto& m : minimizers) {
        InSquare f;
        MvVector p = MakeVector({7, -5});
        m->SetStepSize(0.5);
        m->SetErrorLimit(1e-6);
        m->SetMinStepSize(1e-9);
        EXPECT_LT(m->Minimize(&f, p), 1e-6);
        EXPECT_NEAR(p[0], 0.9, 1e-6);
        EXPECT_NEAR(p[1], 0.02, 1e-6);
    }
}

TEST(MvMinimizeHookeEx, LineSearchesReachALinearTargetInOneIteration)
{
    MvTrafoErrorFunc f;
    auto* identity = new MvTrafo;
    // With true the function takes over the reference that new created, so the count stays 1 and
    // the test must not release it.
    f.SetTrafo(identity, true);
    EXPECT_EQ(identity->GetRefCount(), 1);
    f.SetTarget(MakeVector({3, 4}));
    MvMinimizeHookeEx m;
    MvVector p = MakeVector({0, 0});
    EXPECT_EQ(m.Minimize(&f, p), 0.0);
    EXPECT_EQ(ValuesOf(p), (std::vector<double>{3, 4}));
    EXPECT_EQ(m.GetIterations(), 1);
}

TEST(MvMinimize, SmallStartErrorsAndEmptyParametersAreNotSearched)
{
    MvMinimizeHookeEx m;
    Recorder low(0.005);
    MvVector p = MakeVector({1, 2});
    // An error of 0.005 already meets the default limit, so the evaluation at the start is the
    // only one.
    EXPECT_EQ(m.Minimize(&low, p), 0.005);
    EXPECT_EQ(m.GetIterations(), 0);
    EXPECT_EQ(low.mPoints.size(), 1u);
    Recorder high(5.0);
    MvVector none;
    // Without coordinates there is nothing to move, so even a large start error is returned after
    // one evaluation.
    EXPECT_EQ(m.Minimize(&high, none), 5.0);
    EXPECT_EQ(high.mPoints.size(), 1u);
    // A limit of 0 iterations still evaluates the start and leaves q as it was.
    m.SetMaxIterations(0);
    MvVector q = MakeVector({1});
    EXPECT_EQ(m.Minimize(&high, q), 5.0);
    EXPECT_EQ(ValuesOf(q), std::vector<double>{1});
}

TEST(MvMinimize, GridSearchVisitsTheNodesLastCoordinateFastest)
{
    MvMinimizeHookeEx m;
    Target f;
    // Three nodes per axis give spacings of 0.5 and 1. The fifth node, (0.5, 1), has error 0 and
    // ends the walk, so the last four of the nine nodes are not visited.
    const MvVector best = m.GridSearch(&f, MakeVector({0, 0}), MakeVector({1, 2}), 3);
    EXPECT_EQ(ValuesOf(best), (std::vector<double>{0.5, 1}));
    const std::vector<std::vector<double>> visited = {{0, 0}, {0, 1}, {0, 2}, {0.5, 0}, {0.5, 1}};
    EXPECT_EQ(f.mPoints, visited);
    // A grid search does not touch the iteration count or the stored error, which here is still
    // the largest double.
    EXPECT_EQ(m.GetIterations(), 0);
    EXPECT_EQ(m.GetError(), 1.7976931348623157e308);

    Recorder flat(1.0);
    // One node per axis means the lower corner alone. Zero nodes or zero dimensions give an empty
    // vector, not an error.
    EXPECT_EQ(ValuesOf(m.GridSearch(&flat, MakeVector({2, 3}), MakeVector({4, 5}), 1)), (std::vector<double>{2, 3}));
    EXPECT_EQ(m.GridSearch(&flat, MakeVector({2}), MakeVector({4}), 0).GetDim(), 0);
    EXPECT_EQ(m.GridSearch(&flat, MvVector(), MvVector(), 5).GetDim(), 0);
    EXPECT_MV_ERROR(m.GridSearch(&flat, MakeVector({0}), MakeVector({1, 1}), 3), MvErr::DimMismatch);
    // 100 nodes on each of 5 axes make 10^10 points, more than a 32-bit int can count.
    EXPECT_MV_ERROR(m.GridSearch(&flat, MvVector(5), MvVector(5), 100), MvErr::ArgErr);
    EXPECT_MV_ERROR(m.GridSearch(&flat, MvVector(2), MvVector(2), -1), MvErr::ArgErr);
    EXPECT_MV_ERROR(m.GridSearch(nullptr, MvVector(2), MvVector(2), 2), MvErr::PtrInvalid);
}

TEST(MvMinimize, DoneOnceTheStepFallsBelowTheMinimum)
{
    Probe m;
    EXPECT_FALSE(m.IsDone());
    m.SetCurrentStep(0.005);
    EXPECT_TRUE(m.IsDone());
    m.SetCurrentStep(0.01);
    EXPECT_FALSE(m.IsDone());
    // The step is still long enough here, so the iteration limit alone makes the search done.
    m.SetMaxIterations(0);
    EXPECT_TRUE(m.IsDone());
}

TEST(MvMinimize, ErrorsOfTheErrorFunctions)
{
    MvMinimizeHookeEx m;
    MvVector r, one = MakeVector({1});
    EXPECT_MV_ERROR(m.Evaluate(r, one), MvErr::PtrInvalid);
    MvTrafoErrorFunc f;
    EXPECT_MV_ERROR(f.Evaluate(r, one), MvErr::PtrInvalid);
    auto* identity = new MvTrafo;
    // With false the function adds a reference of its own, so the test keeps one and has to
    // release it at the end.
    f.SetTrafo(identity, false);
    EXPECT_EQ(identity->GetRefCount(), 2);
    f.SetTarget(MakeVector({1, 2}));
    // The identity passes one value through, which cannot be compared with a target of two.
    EXPECT_MV_ERROR(f.Evaluate(r, one), MvErr::DimMismatch);
    MvVector p = MakeVector({1});
    EXPECT_MV_ERROR(m.Minimize(&f, p), MvErr::DimMismatch);
    // The error function is not kept after a failed run.
    EXPECT_MV_ERROR(m.Evaluate(r, one), MvErr::PtrInvalid);
    f.SetTrafo(nullptr, false);
    EXPECT_EQ(identity->GetRefCount(), 1);
    identity->Release();
}

TEST(MvMinimizeHookePlus, CornerSamplesAreBounded)
{
    MvMinimizeHookePlus m;
    Recorder flat(1.0);
    // n parameters have 2^n corners, so the cost doubles with each one and a count just over the
    // limit is refused.
    MvVector p(MvMinimizeHookePlus::kMaxCornerInputs + 1);
    EXPECT_MV_ERROR(m.Minimize(&flat, p), MvErr::ArgErr);
    // A few parameters: the corners and the prediction are evaluated, then the step
    // alternates until it falls below the minimum.
    Recorder small(1.0);
    MvVector q = MakeVector({0, 0});
    m.SetMaxIterations(3);
    EXPECT_EQ(m.Minimize(&small, q), 1.0);
    EXPECT_EQ(m.GetIterations(), 3);
    // Per iteration: one evaluation and four moves, four corners and one prediction.
    EXPECT_EQ(small.mPoints.size(), 1u + 3u * 10u);
}

}  // namespace

namespace {

// Residual p - c, the linear case the prediction solves exactly.
class Offset : public MvErrorFunc {
public:
    explicit Offset(MvVector c) : mC(std::move(c)) {}
    double Evaluate(MvVector& residual, MvVector& p) override
    {
        residual = p - mC;
        return residual.Norm();
    }
    MvVector mC;
};

class PlusProbe : public MvMinimizeHookePlus {
public:
    // Sets the function that the prediction evaluates, since no Minimize call provides one here.
    void Install(MvErrorFunc* func) { mFunc = func; }
};

TEST(MvMinimizeHookePlus, PredictsTheZeroResidualFromCornerSamples)
{
    // Inside the corners the prediction is exact; beyond them the neighbours found around
    // the zero residual lie on one side, and the prediction moves onto that side.
    for (const MvVector& c : {MakeVector({0.3, 0.4}), MakeVector({-0.7, 0.9}), MakeVector({2.5, 0.4})}) {
        SCOPED_TRACE(c.ToString());
        Offset f(c);
        PlusProbe m;
        m.Install(&f);
        // Column k of points and column k of residuals belong to the same sample: the centre
        // first, then the four corners.
        MvMatrix points(2, 5), residuals(2, 5);
        const double corners[5][2] = {{0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (int k = 0; k < 5; ++k) {
            const MvVector p = MakeVector({corners[k][0], corners[k][1]});
            points.SetColumn(k, p);
            residuals.SetColumn(k, p - c);
        }
        MvVector r, p;
        const double error = m.PredictFromSamples(r, p, points, residuals);
        EXPECT_NEAR(error, r.Norm(), 1e-15);
        if (std::fabs(c[0]) <= 1 && std::fabs(c[1]) <= 1) {
            EXPECT_LT(error, 0.01);
            EXPECT_NEAR(p[0], c[0], 0.01);
            EXPECT_NEAR(p[1], c[1], 0.01);
        } else {
            // For c = (2.5, 0.4) the norm is about 2.53, the error at the centre sample. The
            // prediction improves on that but stops at the edge x = 1, still 1.5 short of the
            // target.
            EXPECT_LT(error, c.Norm());
            EXPECT_NEAR(p[0], 1.0, 1e-9);
        }
    }
}

}  // namespace
