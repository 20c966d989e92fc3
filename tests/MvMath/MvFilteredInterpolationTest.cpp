/*
 * Tests the local interpolation between scattered points that a finder picks for each query, its
 * extrapolating and corrected variants, and the factory NewFilteredInterpolation. The sample
 * values come from an affine map, so the exact result is known on the points, between them and
 * beyond them. Points and values are set before the first Apply; in the plain interpolation a
 * query within the finder's tolerance of a point returns that point's stored value. Reference
 * counts are checked where a finder or a correction is handed over.
 */
#include "MvMath/MvFilteredInterpolation.h"

#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMathTestSupport.h"

namespace {

constexpr int kRGB = MV_FOURCC('R', 'G', 'B', ' ');
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');

MvVector Affine(const MvVector& x)
{
    return MvVector(2, kLab, 10.0 + 2.0 * x[0] - x[1] + 0.5 * x[2], x[0] + 3.0 * x[1] - 2.0 * x[2]);
}

// A 4 x 4 x 4 grid over [0, 1]^3 with affine values.
struct GridData {
    GridData() : points(3, 64, kRGB), values(2, 64, kLab)
    {
        for (int k = 0; k < 64; ++k) {
            // k is read as three base-4 digits, the last coordinate running fastest: k = 21 has
            // the digits 1, 1, 1 and lies at (1/3, 1/3, 1/3).
            MvVector p(3, kRGB, (k / 16) / 3.0, (k / 4 % 4) / 3.0, (k % 4) / 3.0);
            points.SetColumn(k, p);
            values.SetColumn(k, Affine(p));
        }
    }
    MvMatrix points;
    MvMatrix values;
};

// The affine map with its sign flipped on the second output.
class Correction : public MvTrafo {
public:
    MvVector Transform(const MvVector& in, MvTrafoInfo**) override
    {
        // Against the affine values this leaves a residual of 0 on the first output and of twice
        // the value on the second.
        MvVector y = Affine(in);
        y[1] = -y[1];
        return y;
    }
};

TEST(MvFilteredInterpolation, NeedsAFinderAndTakesItsDimensions)
{
    EXPECT_MV_ERROR(MvFilteredGeneralInterpolation(nullptr, false, 0.001), MvErr::ArgErr);
    EXPECT_MV_ERROR(MvFilteredGeneralExtrapolation(nullptr, true), MvErr::ArgErr);
    auto* finder = new MvAutoFindPoints(0.1, 0, 0);
    {
        // With false the object adds its own reference to the finder and the caller still has to
        // release the first one; with true it takes over the caller's reference.
        MvFilteredGeneralInterpolation filtered(finder, false, 0.001);
        EXPECT_EQ(finder->GetRefCount(), 2);
        const GridData data;
        filtered.SetPointsAndValues(data.points, data.values);
        EXPECT_EQ(filtered.GetSrcDim(), 3);
        EXPECT_EQ(filtered.GetDstDim(0), 2);
        EXPECT_EQ(filtered.GetSrcColorType(), kRGB);
        EXPECT_EQ(filtered.GetDstColorType(0), kLab);
        EXPECT_TRUE(filtered.Prepare(0));
        EXPECT_EQ(filtered.GetFinder(), finder);
        EXPECT_EQ(finder->GetPointCount(), 64);
        EXPECT_STREQ(filtered.GetClassName(), "MvTrafo");
        EXPECT_MV_ERROR(filtered.Apply(MakeVector({0.5, 0.5})), MvErr::DimMismatch);
    }
    EXPECT_EQ(finder->GetRefCount(), 1);
    finder->Release();
}

TEST(MvFilteredInterpolation, ReproducesPointsAndAffineValues)
{
    const GridData data;
    MvFilteredGeneralInterpolation filtered(new MvAutoFindPoints(0.01, 0, 0), true, 1e-6);
    filtered.SetPoints(data.points);
    filtered.SetValues(data.values);
    // Steps of 7 visit ten of the 64 points. The comparison is exact because a hit returns the
    // stored value without interpolating.
    for (int k = 0; k < 64; k += 7) {
        SCOPED_TRACE(k);
        const MvVector y = filtered.Apply(data.points.GetColumn(k));
        EXPECT_EQ(ValuesOf(y), ValuesOf(data.values.GetColumn(k)));
        EXPECT_EQ(y.GetColorType(), kLab);
    }
    for (const MvVector& x : {MakeVector({0.5, 0.5, 0.5}), MakeVector({0.1, 0.9, 0.4}), MakeVector({0, 0.2, 1})}) {
        SCOPED_TRACE(x.ToString());
        const MvVector y = filtered.Apply(x), expected = Affine(x);
        EXPECT_NEAR(y[0], expected[0], 1e-4);
        EXPECT_NEAR(y[1], expected[1], 1e-4);
    }
    // Left out, a point's value comes from its neighbours.
    filtered.GetFinder()->SetExcluded(MvArray<int>{21});
    const MvVector x = data.points.GetColumn(21);
    const MvVector y = filtered.Apply(x), expected = Affine(x);
    EXPECT_NEAR(y[0], expected[0], 1e-4);
    EXPECT_NEAR(y[1], expected[1], 1e-4);
}

TEST(MvFilteredInterpolation, ExtrapolationLeavesTheHull)
{
    // Scattered points in the unit cube (on a grid, the neighbours beyond a face would all
    // lie in that face, and the local interpolation ignores the constant channel).
    MvMatrix points(3, 40, kRGB), values(2, 40, kLab);
    uint32_t s = 99;
    for (int k = 0; k < 40; ++k) {
        MvVector p(3, kRGB);
        for (int i = 0; i < 3; ++i) {
            // Unsigned arithmetic wraps modulo 2^32, so each run gets the same points. Dropping
            // the low 8 bits leaves 24, and dividing by 2^24 gives a value in [0, 1).
            s = s * 1664525u + 1013904223u;
            p[i] = double(s >> 8) / 16777216.0;
        }
        points.SetColumn(k, p);
        values.SetColumn(k, Affine(p));
    }
    MvFilteredGeneralExtrapolation extrapolation(new MvAutoFindPoints(0.01, 0, 0), true);
    extrapolation.SetSrcPoints(points);
    extrapolation.SetDstPoints(values);
    // This is 0.3 beyond the cube on the last coordinate; the map gives 0.5 + 1.5 - 2.6 = -0.6 for
    // the second output.
    const MvVector x = MakeVector({0.5, 0.5, 1.3});
    const MvVector y = extrapolation.Apply(x), expected = Affine(x);
    EXPECT_NEAR(y[0], expected[0], 1e-2);
    EXPECT_NEAR(y[1], expected[1], 1e-2);
    MvFilteredGeneralInterpolation clipped(new MvAutoFindPoints(0.01, 0, 0), true, 0.001);
    clipped.SetPointsAndValues(points, values);
    // The second output falls by 2 per unit of the last coordinate, so a value held at the face of
    // the cube would be about 0.0, well over 0.1 away from -0.6.
    EXPECT_GT(std::fabs(clipped.Apply(x)[1] - expected[1]), 0.1);
}

TEST(MvFilteredInterpolation, CorrectedVariantInterpolatesTheResiduals)
{
    const GridData data;
    auto* correction = new Correction;
    {
        // The correction differs from the values on the second output only; the result
        // still reproduces the values at the points.
        correction->AddRef();
        MvCorrectedFilteredGeneralInterpolation corrected(new MvAutoFindPoints(0.01, 0, 0), correction, true, 1e-6);
        corrected.SetPointsAndValues(data.points, data.values);
        EXPECT_EQ(correction->GetRefCount(), 2);
        const MvVector at5 = corrected.Apply(data.points.GetColumn(5));
        EXPECT_NEAR(at5[0], data.values(0, 5), 1e-12);
        EXPECT_NEAR(at5[1], data.values(1, 5), 1e-12);
        const MvVector x = MakeVector({0.4, 0.3, 0.8});
        const MvVector y = corrected.Apply(x);
        // The first residual is 0 at all points, so this output rests on the correction and is
        // held to 1e-9. The second carries an interpolated residual and gets 1e-4.
        EXPECT_NEAR(y[0], Affine(x)[0], 1e-9);
        EXPECT_NEAR(y[1], Affine(x)[1], 1e-4);
    }
    {
        // A correction that reproduces every value: the result is the correction's value.
        MvMatrix own(2, 64, kLab);
        for (int k = 0; k < 64; ++k)
            own.SetColumn(k, correction->Apply(data.points.GetColumn(k)));
        auto* finder = new MvAutoFindPoints(0.01, 0, 0);
        MvCorrectedFilteredGeneralInterpolation corrected(finder, correction, false, 0.001);
        // The object was given false and holds its own reference, so the test can drop its one at
        // once.
        finder->Release();
        // Values equal to the correction's leave residuals of exactly 0, so even between the
        // points the comparison needs no tolerance.
        corrected.SetPointsAndValues(data.points, own);
        const MvVector x = MakeVector({0.45, 0.05, 0.9});
        EXPECT_EQ(ValuesOf(corrected.Apply(x)), ValuesOf(correction->Apply(x)));
    }
    {
        // No correction: the local interpolation's value.
        MvCorrectedFilteredGeneralInterpolation plain(new MvAutoFindPoints(0.01, 0, 0), nullptr, true, 1e-6);
        plain.SetPointsAndValues(data.points, data.values);
        EXPECT_EQ(ValuesOf(plain.Apply(data.points.GetColumn(9))), ValuesOf(data.values.GetColumn(9)));
    }
    EXPECT_EQ(correction->GetRefCount(), 1);
    correction->Release();
}

TEST(NewFilteredInterpolation, FinderToleranceFollowsTheInputRange)
{
    const GridData data;
    MvTrafo* trafo = NewFilteredInterpolation(data.points, data.values);
    ASSERT_NE(trafo, nullptr);
    EXPECT_EQ(trafo->GetRefCount(), 1);
    // Points span 0 to 1: within 0.001 of a point its value is returned unchanged.
    MvVector x = data.points.GetColumn(42);
    // 0.0009 away from the point is still a hit. The next step makes it 0.0012, past the limit,
    // and the result changes.
    x[0] += 0.0009;
    EXPECT_EQ(ValuesOf(trafo->Apply(x)), ValuesOf(data.values.GetColumn(42)));
    x[0] += 0.0003;
    EXPECT_NE(ValuesOf(trafo->Apply(x)), ValuesOf(data.values.GetColumn(42)));
    trafo->Release();
    // An empty set is refused although the numbers of points and values agree.
    EXPECT_MV_ERROR(NewFilteredInterpolation(MvMatrix(3, 0), MvMatrix(2, 0)), MvErr::DimMismatch);
}

TEST(NewFilteredInterpolation, ConcurrentLookupsAgreeWithSerialOnes)
{
    const GridData data;
    MvTrafo* trafo = NewFilteredInterpolation(data.points, data.values);
    std::vector<MvVector> inputs;
    // The periods 7, 5 and 3 repeat together only after 105 steps, so the 64 inputs all differ,
    // and each coordinate stays below 1.
    for (int k = 0; k < 64; ++k)
        inputs.push_back(MakeVector({(k % 7) / 6.5, (k % 5) / 4.3, (k % 3) / 2.1}));
    std::vector<std::vector<double>> serial;
    for (const MvVector& x : inputs)
        serial.push_back(ValuesOf(trafo->Apply(x)));
    // All slots exist before the threads start, and each thread writes only to its own row.
    std::vector<std::vector<std::vector<double>>> results(4, std::vector<std::vector<double>>(inputs.size()));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // The threads share one transform without a lock, so its Apply must not let one query
            // disturb another.
            for (size_t k = 0; k < inputs.size(); ++k)
                results[t][k] = ValuesOf(trafo->Apply(inputs[k]));
        });
    for (std::thread& th : threads)
        th.join();
    for (size_t t = 0; t < 4; ++t)
        EXPECT_EQ(results[t], serial);
    trafo->Release();
}

}  // namespace
