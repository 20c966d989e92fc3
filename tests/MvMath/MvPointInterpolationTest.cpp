/*
 * Checks how the point interpolations turn support points into weights and weights into outputs.
 * Many tests take the support outputs from one affine map: weights that sum to 1 and rebuild the
 * input must then rebuild the map's value too, so the expected result needs no second solver.
 * Weights are fetched through WeightsOf or SolveWeights, checked for convexity where that is
 * promised, and recombined by CombineInputs, CombineOutputs or Apply. The last test puts an
 * interpolation on top of a base transform and also follows the reference counts, so the order of
 * AddRef, Release and scope ends matters there.
 */
#include "MvMath/MvPointInterpolation.h"

#include <climits>
#include <cmath>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMathTestSupport.h"

namespace {

constexpr int kRGB = MV_FOURCC('R', 'G', 'B', ' ');
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');

// y = (1 + x0 - 2 x1 + 0.5 x2, 3 x0 + x1 - x2) over up to three inputs.
MvVector AffineOf(const MvVector& x)
{
    // Missing channels count as 0, so the map also accepts vectors of one or two channels; the
    // result has two channels of type kLab in either case.
    const double x0 = x[0], x1 = x.GetDim() > 1 ? x[1] : 0.0, x2 = x.GetDim() > 2 ? x[2] : 0.0;
    return MvVector(2, kLab, 1.0 + x0 - 2.0 * x1 + 0.5 * x2, 3.0 * x0 + x1 - x2);
}

// Applies the affine map column by column, so output column i belongs to input column i. For
// weights w that sum to 1, the weighted sum of these outputs equals AffineOf of the weighted sum
// of the inputs; the comparisons with AffineOf rest on that.
MvMatrix AffineOutputs(const MvMatrix& inputs)
{
    MvMatrix out(2, inputs.GetCols(), kLab);
    for (int i = 0; i < inputs.GetCols(); ++i)
        out.SetColumn(i, AffineOf(inputs.GetColumn(i)));
    return out;
}

// The coordinates of column i are the binary digits of i, highest digit first: column 6 is (1, 1,
// 0) and column 7 is (1, 1, 1). Tests pick corners by index, so the order must stay.
MvMatrix CubeCorners()
{
    return ColumnMatrix(
        3, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 0, 1}, {1, 1, 0}, {1, 1, 1}}, kRGB);
}

MvVector WeightsOf(const MvWeightInterpolation& interpolation, const MvVector& x)
{
    MvVector w;
    int base = 0;
    interpolation.GetWeights(w, x, base);
    return w;
}

// The sum may be off by rounding, but the bounds are strict: a weight of -1e-17 fails, so an
// interpolation has to clip such values itself.
void ExpectConvex(const MvVector& w)
{
    EXPECT_NEAR(w.Sum(), 1.0, 1e-12);
    for (int k = 0; k < w.GetDim(); ++k) {
        EXPECT_GE(w[k], 0.0) << k;
        EXPECT_LE(w[k], 1.0) << k;
    }
}

// A fixed affine map of three inputs to two outputs with a counted Prepare.
class AffineTrafo : public MvTrafo {
public:
    int GetSrcDim() const override { return 3; }
    int GetDstDim(int) const override { return 2; }
    int GetDstColorType(int) const override { return kLab; }
    // Returns a flag that the test can clear, to see whether a refusal of the base reaches the
    // caller.
    bool Prepare(int) override { return mReady; }
    MvVector Transform(const MvVector& in, MvTrafoInfo**) override { return AffineOf(in); }
    bool mReady = true;
};

// Checks the bare weights of the kernels against values worked out by hand; the outputs are set
// but have no part in the expected numbers.
TEST(MvShepardInterpolation, WeightsOfTheKernels)
{
    const MvMatrix inputs = ColumnMatrix(2, {{1, 0}, {0, 2}, {3, 3}});
    struct Case {
        const char* name;
        double power;
        int kernel;
        MvVector x;
        std::vector<double> expected;
    };
    // The supports lie at distances 1, 2 and sqrt(18) from the origin, and power -1 makes the
    // weights exp(-distance) before they are normalized.
    const double e1 = std::exp(-1.0), e2 = std::exp(-2.0), e18 = std::exp(-std::sqrt(18.0));
    // From the origin the squared distances are 1, 4 and 18. Their inverses, scaled by 16, are 16,
    // 4 and 16/18, with the sum 20 + 16/18. Power 0 turns the gaussian into 1 for each point,
    // hence the thirds. The one-channel input (1) is compared in channel 0 only, where it hits the
    // first support.
    const std::vector<Case> cases = {
        {"inverse square distance", 2.0, 0, MakeVector({0, 0}), {16.0 / (16 + 4 + 16.0 / 18), 4.0 / (20 + 16.0 / 18),
                                                                    (16.0 / 18) / (20 + 16.0 / 18)}},
        {"exact hit", 2.0, 0, MakeVector({0, 2}), {0, 1, 0}},
        {"exponential", -1.0, 1, MakeVector({0, 0}), {e1 / (e1 + e2 + e18), e2 / (e1 + e2 + e18), e18 / (e1 + e2 + e18)}},
        {"gaussian without decay", 0.0, 2, MakeVector({7, -1}), {1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {"fewer input channels", 2.0, 0, MakeVector({1}), {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvShepardInterpolation shepard(c.power, c.kernel);
        shepard.SetPointData(inputs, AffineOutputs(ColumnMatrix(3, {{1, 0, 0}, {0, 2, 0}, {3, 3, 0}})));
        const MvVector w = WeightsOf(shepard, c.x);
        ASSERT_EQ(w.GetDim(), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(w[k], c.expected[size_t(k)], 1e-14) << k;
    }
}

TEST(MvShepardInterpolation, HitsReturnTheSupportOutputAndShareCoincidingPoints)
{
    MvShepardInterpolation shepard(2.0, kMvShepardInverseDistance);
    // Columns 1 and 2 coincide but carry different outputs. A hit there has no single answer, so
    // the two points share the weight: (20 + 30) / 2 = 25 and (2 + 4) / 2 = 3.
    const MvMatrix inputs = ColumnMatrix(2, {{0, 0}, {1, 0}, {1, 0}, {0, 1}}, kRGB);
    const MvMatrix outputs = ColumnMatrix(2, {{10, 0}, {20, 2}, {30, 4}, {40, 6}}, kLab);
    shepard.SetPointData(inputs, outputs);
    EXPECT_EQ(ValuesOf(shepard.Apply(MakeVector({0, 1}))), (std::vector<double>{40, 6}));
    EXPECT_EQ(ValuesOf(WeightsOf(shepard, MakeVector({1, 0}))), (std::vector<double>{0, 0.5, 0.5, 0}));
    const MvVector y = shepard.Apply(MakeVector({1, 0}));
    EXPECT_EQ(ValuesOf(y), (std::vector<double>{25, 3}));
    EXPECT_EQ(y.GetColorType(), kLab);
    // Distances 1 and 2 with power 2: weights 0.8 and 0.2.
    shepard.SetPointData(ColumnMatrix(1, {{1}, {-2}}), ColumnMatrix(1, {{1}, {0}}));
    EXPECT_NEAR(shepard.Apply(MakeVector({0}))[0], 0.8, 1e-15);
}

TEST(MvShepardInterpolation, BadKernelAndWideInputAreRefused)
{
    // The constructor accepts the unknown kernel 3; the error comes only when weights are needed
    // in Apply.
    MvShepardInterpolation shepard(2.0, 3);
    shepard.SetPointData(ColumnMatrix(2, {{0, 0}, {1, 1}}), ColumnMatrix(1, {{0}, {1}}));
    EXPECT_MV_ERROR(shepard.Apply(MakeVector({0.5, 0.5})), MvErr::ArgErr);
    // A valid kernel makes the same object usable again with the points it already has, so the
    // next error stems from the input alone: three channels against supports of two.
    shepard.SetParameters(2.0, 0);
    EXPECT_MV_ERROR(shepard.Apply(MakeVector({0.5, 0.5, 0.5})), MvErr::IndexError);
    try {
        shepard.SetParameters(1.0, -1);
        shepard.Apply(MakeVector({0.5, 0.5}));
        // Reached only when nothing was thrown; without it a missing error would let the test
        // pass.
        ADD_FAILURE();
    } catch (const MvError& e) {
        EXPECT_STREQ(e.GetFile(), "MvInterpolation");
    }
}

TEST(MvPointInterpolation, DimensionsTypesAndSupports)
{
    MvLinearPointInterpolation linear;
    // Without point data there are no input rows to count, so the source dimension is 0.
    EXPECT_EQ(linear.GetSrcDim(), 0);
    const MvMatrix inputs = CubeCorners();
    const MvMatrix outputs = AffineOutputs(inputs);
    linear.SetPointData(inputs, outputs);
    EXPECT_EQ(linear.GetSrcDim(), 3);
    EXPECT_EQ(linear.GetDstDim(0), 2);
    EXPECT_EQ(linear.GetSrcColorType(), kRGB);
    EXPECT_EQ(linear.GetDstColorType(0), kLab);
    EXPECT_TRUE(linear.Prepare(0));
    // The linear interpolation reports the name MvTrafo, not one of its own.
    EXPECT_STREQ(linear.GetClassName(), "MvTrafo");
    EXPECT_EQ(linear.GetInputs().GetData(), inputs.GetData());  // shared storage
    MvVector v;
    linear.GetSupportInput(v, 6, 99);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{1, 1, 0}));
    linear.GetSupportOutput(v, 6, 99);
    EXPECT_EQ(ValuesOf(v), ValuesOf(outputs.GetColumn(6)));
    // The eight supports have the indices 0 to 7, so 8 is the first one out of range.
    EXPECT_MV_ERROR(linear.GetSupportOutput(v, 8, 0), MvErr::IndexError);
    // The test relies on a new vector being zero: only corners 1 and 7 get weight. 0.25 * (0, 0,
    // 1) + 0.75 * (1, 1, 1) gives (0.75, 0.75, 1).
    MvVector w(8);
    w[1] = 0.25;
    w[7] = 0.75;
    linear.CombineInputs(v, w);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{0.75, 0.75, 1.0}));
    linear.CombineOutputs(v, w);
    EXPECT_NEAR(v[0], 0.25 * outputs(0, 1) + 0.75 * outputs(0, 7), 1e-15);
    // One weight per support is required; three weights for eight points are refused.
    EXPECT_MV_ERROR(linear.CombineOutputs(v, MvVector(3)), MvErr::DimMismatch);
    // Inputs and outputs can be replaced one after the other. Between the two calls there are two
    // inputs and still eight outputs, which has to be accepted as long as nothing is evaluated.
    linear.SetInputs(ColumnMatrix(1, {{0}, {1}}));
    linear.SetOutputs(ColumnMatrix(1, {{5}, {7}}));
    EXPECT_NEAR(linear.Apply(MakeVector({0.5}))[0], 6.0, 1e-15);
}

TEST(MvLinearPointInterpolation, ReproducesAffineFunctionsInsideTheSimplex)
{
    MvLinearPointInterpolation linear;
    const MvMatrix inputs = ColumnMatrix(3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    linear.SetPointData(inputs, AffineOutputs(inputs));
    // The first input has the weights 0.4, 0.2, 0.3 and 0.1, the origin taking what is left to 1.
    // The second is a corner, and the third lies on the face opposite the origin, whose weight
    // must come out as 0 and not slightly below.
    for (const MvVector& x : {MakeVector({0.2, 0.3, 0.1}), MakeVector({0, 0, 1}), MakeVector({0.25, 0.25, 0.5})}) {
        SCOPED_TRACE(x.ToString());
        const MvVector y = linear.Apply(x);
        const MvVector expected = AffineOf(x);
        EXPECT_NEAR(y[0], expected[0], 1e-14);
        EXPECT_NEAR(y[1], expected[1], 1e-14);
        ExpectConvex(WeightsOf(linear, x));
    }
    // Outside: the best face, weights stay convex.
    for (const MvVector& x : {MakeVector({2, 2, -1}), MakeVector({-1, -1, -1}), MakeVector({0.9, 0.9, 0.9})}) {
        SCOPED_TRACE(x.ToString());
        ExpectConvex(WeightsOf(linear, x));
    }
}

TEST(MvLinearPointInterpolation, DropsThePointWhoseRemovalFitsBest)
{
    MvLinearPointInterpolation linear;
    linear.SetPointData(ColumnMatrix(2, {{0, 0}, {1, 0}, {0, 1}}), ColumnMatrix(1, {{0}, {1}, {2}}));
    // The barycentric weights of (2, 2) are -3, 2 and 2. Without the origin the nearest point is
    // (0.5, 0.5), about 2.12 away; the two edges through the origin get no closer than sqrt(5),
    // about 2.24. The origin is therefore dropped with a weight of exactly 0 and the others share
    // equally.
    const MvVector w = WeightsOf(linear, MakeVector({2, 2}));
    ASSERT_EQ(w.GetDim(), 3);
    EXPECT_EQ(w[0], 0.0);
    EXPECT_NEAR(w[1], 0.5, 1e-15);
    EXPECT_NEAR(w[2], 0.5, 1e-15);
    // No point and one point.
    linear.SetPointData(MvMatrix(2, 0), MvMatrix(3, 0, kLab));
    EXPECT_EQ(WeightsOf(linear, MakeVector({1, 1})).GetDim(), 0);
    const MvVector none = linear.Apply(MakeVector({1, 1}));
    EXPECT_EQ(ValuesOf(none), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(none.GetColorType(), kLab);
    // A single support determines the result, however far away the input is.
    linear.SetPointData(ColumnMatrix(2, {{4, 4}}), ColumnMatrix(1, {{9}}));
    EXPECT_EQ(ValuesOf(linear.Apply(MakeVector({0, 0}))), std::vector<double>{9});
}

TEST(MvGeneralInterpolation, ConvergesInsideTheHull)
{
    // The two arguments are the input distance at which the solver may stop and the limit on its
    // passes, as the checks on error and iterations show.
    MvGeneralInterpolation general(1e-6, 100);
    const MvMatrix inputs = CubeCorners();
    general.SetPointData(inputs, AffineOutputs(inputs));
    // Besides inner points, (0, 0.5, 1) lies in the middle of a cube edge, where only the two
    // corners of that edge can carry weight.
    for (const MvVector& x : {MakeVector({0.3, 0.6, 0.2}), MakeVector({0.5, 0.5, 0.5}), MakeVector({0.99, 0.01, 0.5}),
             MakeVector({0, 0.5, 1})}) {
        SCOPED_TRACE(x.ToString());
        MvVector w;
        double error = -1.0;
        int iterations = -1;
        int base = 0;
        general.SolveWeights(w, x, base, error, iterations);
        EXPECT_LT(error, 1e-6);
        EXPECT_LE(iterations, 100);
        ExpectConvex(w);
        MvVector back;
        general.CombineInputs(back, w);
        EXPECT_LT(back.Distance(x), 1e-6);
        // The output bound is wider than the input tolerance because the map stretches errors: its
        // steeper row has the length sqrt(11), so 1e-6 at the input can become about 3.3e-6.
        const MvVector y = general.Apply(x), expected = AffineOf(x);
        EXPECT_NEAR(y[0], expected[0], 1e-5);
        EXPECT_NEAR(y[1], expected[1], 1e-5);
    }
    // Every support point is reproduced exactly.
    for (int i = 0; i < inputs.GetCols(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ValuesOf(general.Apply(inputs.GetColumn(i))), ValuesOf(AffineOf(inputs.GetColumn(i))));
    }
}

// Contrasts the two solvers on one input outside the cube: convex weights must leave a gap, while
// weights that may turn negative close it.
TEST(MvGeneralInterpolation, OutsideTheHullStaysConvexAndTheExtrapolationReachesIt)
{
    const MvMatrix inputs = CubeCorners();
    const MvVector outside = MakeVector({1.5, 0.5, 0.25});
    MvGeneralInterpolation general(1e-6, 100);
    general.SetPointData(inputs, AffineOutputs(inputs));
    MvVector w;
    double error = 0.0;
    int iterations = 0, base = 0;
    general.SolveWeights(w, outside, base, error, iterations);
    // The nearest point of the cube is (1, 0.5, 0.25), a distance of 0.5 away, so no convex
    // weights can get the error below 0.5.
    EXPECT_GT(error, 0.4);
    ExpectConvex(w);

    MvGeneralExtrapolation extrapolation(1e-6, 100);
    extrapolation.SetPointData(inputs, AffineOutputs(inputs));
    extrapolation.SolveWeights(w, outside, base, error, iterations);
    EXPECT_LT(error, 1e-6);
    EXPECT_NEAR(w.Sum(), 1.0, 1e-12);
    // To reach 1.5 in channel 0, the four corners with a 1 there must weigh 1.5 together. The
    // other four then sum to -0.5, so at least one weight is negative.
    EXPECT_LT(w.Min(), 0.0);
    const MvVector y = extrapolation.Apply(outside), expected = AffineOf(outside);
    EXPECT_NEAR(y[0], expected[0], 1e-5);
    EXPECT_NEAR(y[1], expected[1], 1e-5);
}

TEST(MvGeneralInterpolation, SimplexOfPointsUsesBarycentricWeights)
{
    const MvMatrix inputs = ColumnMatrix(2, {{0, 0}, {4, 0}, {0, 2}});
    const MvMatrix outputs = ColumnMatrix(1, {{1}, {2}, {3}});
    MvGeneralInterpolation general(1e-9, 100);
    general.SetPointData(inputs, outputs);
    MvLinearPointInterpolation linear;
    linear.SetPointData(inputs, outputs);
    // Three points in two channels form a simplex. (1, 0.5) is inside with the weights 0.5, 0.25
    // and 0.25; (3, 1.5) would need -0.5 at the origin and is outside. Exact equality requires the
    // general solver to give the very weights of the linear one in both cases.
    for (const MvVector& x : {MakeVector({1, 0.5}), MakeVector({3, 1.5})}) {
        SCOPED_TRACE(x.ToString());
        EXPECT_EQ(ValuesOf(WeightsOf(general, x)), ValuesOf(WeightsOf(linear, x)));
    }
}

TEST(MvGeneralInterpolation, ConstantChannelsAreIgnored)
{
    // Channel 1 is 5 at every point; the input's 7 there cannot be reached and is ignored.
    const MvMatrix inputs = ColumnMatrix(3, {{0, 5, 0}, {1, 5, 0}, {0, 5, 1}, {1, 5, 1}, {0.5, 5, 0.5}});
    MvGeneralInterpolation general(1e-6, 100);
    general.SetPointData(inputs, AffineOutputs(inputs));
    MvVector w;
    // Starts above the bound, so the check below also fails if the solver leaves error unwritten.
    double error = 1.0;
    int iterations = 0, base = 0;
    // If channel 1 counted, the error could not fall below 2, the gap between 7 and 5.
    general.SolveWeights(w, MakeVector({0.25, 7, 0.75}), base, error, iterations);
    EXPECT_LT(error, 1e-6);
    MvVector back;
    general.CombineInputs(back, w);
    EXPECT_NEAR(back[0], 0.25, 1e-6);
    EXPECT_NEAR(back[2], 0.75, 1e-6);
    // Every channel constant: all points weigh the same.
    general.SetPointData(ColumnMatrix(1, {{2}, {2}, {2}, {2}}), ColumnMatrix(1, {{0}, {1}, {2}, {5}}));
    EXPECT_EQ(ValuesOf(WeightsOf(general, MakeVector({9}))), (std::vector<double>{0.25, 0.25, 0.25, 0.25}));
    // Ignoring constant channels does not excuse a wrong channel count: two channels against
    // one-channel supports still fail.
    EXPECT_MV_ERROR(WeightsOf(general, MakeVector({9, 9})), MvErr::IndexError);
}

TEST(MvGeneralInterpolation, SolverPassesAreBounded)
{
    // A scattered cloud, an unreachable input and no tolerance: the solver must still stop.
    MvMatrix inputs(3, 40);
    // A fixed seed gives the same cloud in each run. The unsigned arithmetic wraps by definition,
    // and the upper 24 bits divided by 2^24 give values from 0 up to but not including 1.
    uint32_t s = 12345;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 3; ++j) {
            s = s * 1664525u + 1013904223u;
            inputs.GetValueRef(j, i) = double(s >> 8) / double(1u << 24);
        }
    // Limit 0 must return usable weights without a single pass, and INT_MAX must be cut down to
    // kMvMaxSolverIterations, as the tolerance of 0 gives the solver hardly any reason to stop
    // early.
    for (const int limit : {0, 1, 7, INT_MAX}) {
        SCOPED_TRACE(limit);
        MvGeneralInterpolation general(0.0, limit);
        general.SetPointData(inputs, AffineOutputs(inputs));
        MvVector w;
        double error = 0.0;
        int iterations = -1, base = 0;
        general.SolveWeights(w, MakeVector({0.4, 0.55, 0.45}), base, error, iterations);
        EXPECT_LE(iterations, std::min(limit, kMvMaxSolverIterations));
        if (limit == 0) {
            EXPECT_EQ(iterations, 0);
        }
        ExpectConvex(w);
        general.SolveWeights(w, MakeVector({3, 3, 3}), base, error, iterations);
        ExpectConvex(w);
    }
}

TEST(MvGeneralInterpolation, RefinementKeepsTheBestWeights)
{
    // No point data is set: RefineWeights works on the matrix handed to it and changes the weights
    // in place.
    const MvGeneralInterpolation general(1e-12, 50);
    const MvMatrix points = ColumnMatrix(2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    MvVector w = MakeVector({0.25, 0.25, 0.25, 0.25});
    const MvVector x = MakeVector({0.8, 0.3});
    // The equal weights start at (0.5, 0.5), about 0.36 away from x. The returned residual must
    // belong to the weights left in w and be smaller than that start.
    const double residual = general.RefineWeights(points, x, w);
    MvVector back = points * w;
    EXPECT_NEAR(back.Distance(x), residual, 1e-12);
    EXPECT_LT(residual, MakeVector({0.5, 0.5}).Distance(x));
    MvVector three(3);
    EXPECT_MV_ERROR(general.RefineWeights(points, x, three), MvErr::DimMismatch);
}

TEST(MvCorrectedInterpolation, CorrectsTheBaseByTheInterpolatedResiduals)
{
    const MvMatrix inputs = CubeCorners();
    MvMatrix outputs = AffineOutputs(inputs);
    // One base serves the three blocks below, so the test holds its own reference until the last
    // of them is done.
    auto* base = new AffineTrafo;
    {
        SCOPED_TRACE("base equal to the support data");
        auto* shepard = new MvShepardInterpolation(2.0, 0);
        shepard->SetPointData(inputs, outputs);
        // With false the corrected interpolation adds its own reference, which makes the count 2
        // and leaves the test to release its share. The residuals are zero here, so the result is
        // the plain base value.
        MvCorrectedInterpolation corrected(shepard, base, false);
        EXPECT_EQ(shepard->GetRefCount(), 2);
        const MvVector x = MakeVector({0.3, 0.2, 0.9});
        const MvVector y = corrected.Apply(x), expected = AffineOf(x);
        EXPECT_NEAR(y[0], expected[0], 1e-14);
        EXPECT_NEAR(y[1], expected[1], 1e-14);
        shepard->Release();
    }
    {
        SCOPED_TRACE("residuals at the support points");
        // Moves one output away from the base: corner 7 now has a residual of 1 in channel 0, and
        // the other corners have none.
        outputs.GetValueRef(0, 7) += 1.0;
        auto* shepard = new MvShepardInterpolation(2.0, 0);
        shepard->SetPointData(inputs, outputs);
        // With true the corrected interpolation takes over the caller's references instead of
        // adding any. The extra one keeps base alive for the next block; shepard stays at 1 and
        // must not be released here.
        base->AddRef();
        MvCorrectedInterpolation corrected(shepard, base, true);
        EXPECT_EQ(shepard->GetRefCount(), 1);
        EXPECT_EQ(corrected.GetSrcDim(), 3);
        EXPECT_EQ(corrected.GetDstDim(3), 2);
        EXPECT_EQ(corrected.GetSrcColorType(), kRGB);
        EXPECT_EQ(corrected.GetDstColorType(kRGB), kLab);
        // The corrected support point is reproduced, the base elsewhere is moved by the
        // weighted residual.
        EXPECT_NEAR(corrected.Apply(inputs.GetColumn(7))[0], outputs(0, 7), 1e-14);
        // The center is equally far from the eight corners, so each weighs 1/8 and the residual of
        // 1 adds 0.125: 0.75 becomes 0.875.
        const MvVector x = MakeVector({0.5, 0.5, 0.5});
        EXPECT_NEAR(corrected.Apply(x)[0], AffineOf(x)[0] + 1.0 / 8.0, 1e-14);
        base->mReady = false;
        EXPECT_FALSE(corrected.Prepare(kRGB));
    }
    {
        SCOPED_TRACE("base only and interpolation only");
        // With no interpolation there is nothing to correct, so the base value comes back
        // unchanged, even far outside the cube.
        MvCorrectedInterpolation baseOnly(nullptr, base, false);
        const MvVector x = MakeVector({1, 2, 3});
        EXPECT_EQ(ValuesOf(baseOnly.Apply(x)), ValuesOf(AffineOf(x)));
        EXPECT_EQ(baseOnly.GetSrcDim(), 3);
        auto* shepard = new MvShepardInterpolation(2.0, 0);
        shepard->SetPointData(inputs, outputs);
        // With no base the interpolated outputs are the result, and Prepare has nothing that could
        // refuse.
        MvCorrectedInterpolation interpolationOnly(shepard, nullptr, true);
        EXPECT_EQ(ValuesOf(interpolationOnly.Apply(inputs.GetColumn(7))), ValuesOf(outputs.GetColumn(7)));
        EXPECT_TRUE(interpolationOnly.Prepare(0));
    }
    base->Release();
    // With neither part, GetDstDim hands back its argument and Prepare succeeds; only Apply
    // reports the error.
    MvCorrectedInterpolation neither(nullptr, nullptr, false);
    EXPECT_TRUE(neither.Prepare(0));
    EXPECT_EQ(neither.GetDstDim(4), 4);
    EXPECT_MV_ERROR(neither.Apply(MakeVector({1})), MvErr::UnexpectedErr);
}

}  // namespace
