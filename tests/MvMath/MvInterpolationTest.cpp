/*
 * Tests interpolation inside one hypercube cell, from the weights of its 2^n corners to the
 * adaptation of the outputs stored there. Several tests take the corner outputs from an affine
 * function, because each scheme must reproduce such a function and the expected value can then be
 * computed directly. Fractions become weights, the weights combine the corner outputs, and
 * adaptation sends the error against a target back to the corners through the same weights. The
 * last test covers a separate step that adds second-order corrections to a list of grid nodes and
 * weights.
 */
#include "MvMath/MvInterpolation.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "MvCore/MvError.h"
#include "MvMath/MvMathTools.h"
#include "MvMathTestSupport.h"

namespace {

// Nonzero on purpose: it shows that a cell hands the color type of its corner matrix on to its
// results, while the weights keep type 0.
constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');

// An unknown scheme raises its error here inside ComputeWeights, not in the constructor.
MvVector Weights(int mode, std::initializer_list<double> fractions)
{
    MvHyperSquareWeights weights(mode);
    MvVector w;
    weights.ComputeWeights(w, MakeVector(fractions));
    return w;
}

// Deterministic fractions in [0, 1], with exact 0, 1 and 0.5 now and then.
class Fractions {
public:
    // Steps a 64-bit linear congruential state, where unsigned overflow wraps by definition, and
    // keeps the top 31 bits, as the low bits of such a generator have short periods. Three of the
    // eleven remainders give exact 0, 1 and 0.5, which hit cell borders and equal fractions; the
    // others give a value below 1.
    double Next()
    {
        mState = mState * 6364136223846793005ull + 1442695040888963407ull;
        const uint32_t r = uint32_t(mState >> 33);
        switch (r % 11) {
        case 0: return 0.0;
        case 1: return 1.0;
        case 2: return 0.5;
        default: return double(r % 1000003) / 1000003.0;
        }
    }
    MvVector Vector(int n)
    {
        MvVector v(n);
        for (int i = 0; i < n; ++i)
            v[i] = Next();
        return v;
    }

private:
    // Fixed start state, so every run repeats the same draws and a failing trial can be
    // reproduced.
    uint64_t mState = 0x2545F4914F6CDD1Dull;
};

// The outputs of an affine function at the 2^n corners: output r at position x is
// r + 1 + sum_i (r + 2 i + 1) x_i (with alternating signs).
MvMatrix AffineCorners(int n, int outputs)
{
    // The first input is the highest bit of the corner number. For n = 3, corner 5 is binary 101,
    // so x = (1, 0, 1) and output 0 is 1 + 1 + 5 = 7.
    MvMatrix corners(outputs, 1 << n, kLab);
    for (int k = 0; k < (1 << n); ++k) {
        const MvVector x = GridIndexToVector(k, n, 2);
        for (int r = 0; r < outputs; ++r) {
            double y = r + 1.0;
            for (int i = 0; i < n; ++i)
                y += ((i + r) % 2 ? -1.0 : 1.0) * (r + 2.0 * i + 1.0) * x[i];
            corners.GetValueRef(r, k) = y;
        }
    }
    return corners;
}

double Affine(const MvVector& x, int r)
{
    // Same formula as in AffineCorners; the two must change together, or the tests would compare a
    // cell with a different function.
    double y = r + 1.0;
    for (int i = 0; i < x.GetDim(); ++i)
        y += ((i + r) % 2 ? -1.0 : 1.0) * (r + 2.0 * i + 1.0) * x[i];
    return y;
}

// A cell that stores its corner outputs and counts the reads.
class StoredCell : public MvHyperSquareTrafo {
public:
    StoredCell(int mode, const MvMatrix& corners) : MvHyperSquareTrafo(mode), mCorners(corners) {}
    int GetDstDim(int) const override { return mCorners.GetRows(); }
    void GetSupportOutput(MvVector& out, int index, int) const override
    {
        // Counted in a const method, hence the mutable field.
        ++mReads;
        out = mCorners.GetColumn(index);
    }
    // The base version raises UndefProc, so AdaptToSamples can store nothing without this
    // override.
    void SetSupportOutput(int index, const MvVector& value, int) override { mCorners.SetColumn(index, value); }
    MvMatrix mCorners;
    mutable int mReads = 0;
};

// The first input is the highest bit of the corner number. In the first case corner 1 (binary 001)
// gets 0.75 * 0.5 * 0.75 = 0.28125 and corner 4 (binary 100) gets 0.25 * 0.5 * 0.25 = 0.03125.
TEST(MvHyperSquareWeights, ExactWeightsOfTheSchemes)
{
    struct Case {
        const char* name;
        int mode;
        std::vector<double> fractions;
        std::map<int, double> expected;  // every other corner 0
    };
    // Simplex walks from corner 0 to the last corner, setting inputs in order of falling fraction:
    // for (0.2, 0.7, 0.5) the path is 0, 2, 3, 7 and the weights are 1 - 0.7, 0.7 - 0.5, 0.5 - 0.2
    // and 0.2. Equal fractions make a step of 0, so (0.4, 0.4) leaves just corners 0 and 3. With a
    // fourth input of 0.4 the path becomes 0, 4, 6, 14, and each weight is split 0.6 to 0.4 with
    // the next corner.
    const std::vector<Case> cases = {
        {"multilinear", 0, {0.25, 0.5, 0.75},
            {{0, 0.09375}, {1, 0.28125}, {2, 0.09375}, {3, 0.28125}, {4, 0.03125}, {5, 0.09375}, {6, 0.03125},
                {7, 0.09375}}},
        {"multilinear one input", 0, {0.3}, {{0, 0.7}, {1, 0.3}}},
        {"multilinear no input", 0, {}, {{0, 0.0}}},
        {"simplex", 1, {0.2, 0.7, 0.5}, {{0, 0.3}, {2, 0.2}, {3, 0.3}, {7, 0.2}}},
        {"simplex at a cell corner", 1, {1.0, 0.0, 1.0}, {{5, 1.0}}},
        {"simplex, equal fractions", 1, {0.4, 0.4}, {{0, 0.6}, {3, 0.4}}},
        {"simplex linear in the fourth", 2, {0.2, 0.7, 0.5, 0.4},
            {{0, 0.18}, {1, 0.12}, {4, 0.12}, {5, 0.08}, {6, 0.18}, {7, 0.12}, {14, 0.12}, {15, 0.08}}},
        {"simplex linear in the fourth, three inputs", 2, {0.2, 0.7, 0.5}, {{0, 0.3}, {2, 0.2}, {3, 0.3}, {7, 0.2}}},
        {"tetrahedral then multilinear", 3, {0.2, 0.7, 0.5, 0.4},
            {{0, 0.18}, {1, 0.12}, {4, 0.12}, {5, 0.08}, {6, 0.18}, {7, 0.12}, {14, 0.12}, {15, 0.08}}},
        {"radial", 4, {0.5, 0.25}, {{0, 0.5}, {2, 0.25}, {3, 0.25}}},
        {"radial at corner 0", 4, {0.0, 0.0, 0.0}, {{0, 1.0}}},
        {"pyramid at the centre", 5, {0.5, 0.5, 0.5}, {{0, 0.5}, {7, 0.5}}},
        {"pyramid on a face", 5, {0.0, 0.3, 0.6}, {{0, 0.28}, {1, 0.42}, {2, 0.12}, {3, 0.18}}},
        {"pyramid inside", 5, {0.5, 0.5, 0.8}, {{0, 0.2}, {1, 0.15}, {3, 0.15}, {5, 0.15}, {7, 0.35}}},
        {"pyramid, two inputs", 5, {0.25, 0.5}, {{0, 0.375}, {1, 0.375}, {2, 0.125}, {3, 0.125}}},
        {"pyramid, four inputs", 5, {0.5, 0.5, 0.5, 0.25}, {{0, 0.375}, {1, 0.125}, {14, 0.375}, {15, 0.125}}},
        {"second-order flag leaves the weights", 1 | kMvWeightsSecondOrder, {0.2, 0.7, 0.5},
            {{0, 0.3}, {2, 0.2}, {3, 0.3}, {7, 0.2}}},
    };
    // Radial and pyramid weights follow a ray to the cell surface. Radial starts at corner 0:
    // (0.5, 0.25) lies halfway to (1, 0.5), so corner 0 gets 0.5 and corners 2 and 3 get 0.25
    // each. Pyramid starts at the centre, itself half corner 0 and half corner 7: (0.5, 0.5, 0.8)
    // is 0.6 of the way to the face of corners 1, 3, 5 and 7, so each gets 0.15, and the remaining
    // 0.4 adds 0.2 to corners 0 and 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MvHyperSquareWeights weights(c.mode);
        MvVector w;
        weights.ComputeWeights(w, MvVector(int(c.fractions.size()), 0, c.fractions.data()));
        const int n = int(c.fractions.size());
        // No inputs still mean 2^0 = 1 weight, which is 0 in the multilinear case, so the rule
        // that weights sum to one starts at one input.
        ASSERT_EQ(w.GetDim(), 1 << n);
        EXPECT_EQ(w.GetColorType(), 0);
        for (int k = 0; k < w.GetDim(); ++k) {
            const auto it = c.expected.find(k);
            EXPECT_NEAR(w[k], it == c.expected.end() ? 0.0 : it->second, 1e-15) << "corner " << k;
        }
    }
}

TEST(MvHyperSquareWeights, EverySchemeSumsToOneAndReproducesAffineFunctions)
{
    // One generator runs through all loops, so changing a loop bound also changes the fractions of
    // later trials.
    Fractions random;
    for (int scheme = 0; scheme <= 5; ++scheme) {
        for (int n = 1; n <= 6; ++n) {
            const MvMatrix corners = AffineCorners(n, 3);
            MvHyperSquareDataTrafo cell(scheme, corners);
            for (int trial = 0; trial < 40; ++trial) {
                SCOPED_TRACE(testing::Message() << "scheme " << scheme << ", inputs " << n << ", trial " << trial);
                const MvVector f = random.Vector(n);
                MvVector w;
                int base = 0;
                cell.GetWeights(w, f, base);
                ASSERT_EQ(w.GetDim(), 1 << n);
                EXPECT_NEAR(w.Sum(), 1.0, 1e-13);
                // Leaves room for rounding only: without negative weights a result stays within
                // the range of the corner outputs.
                EXPECT_GE(w.Min(), -1e-15);
                MvVector y;
                cell.Interpolate(y, f);
                ASSERT_EQ(y.GetDim(), 3);
                EXPECT_EQ(y.GetColorType(), kLab);
                for (int r = 0; r < 3; ++r)
                    EXPECT_NEAR(y[r], Affine(f, r), 1e-12);
                MvVector x;
                // Weighting the corner positions must give the fractions back, since a position is
                // itself an affine function of them.
                cell.InterpolateInput(x, f);
                ASSERT_EQ(x.GetDim(), n);
                for (int i = 0; i < n; ++i)
                    EXPECT_NEAR(x[i], f[i], 1e-13);
            }
        }
    }
}

TEST(MvHyperSquareWeights, SimplexSetsAtMostOneWeightMoreThanInputs)
{
    Fractions random;
    const MvHyperSquareWeights weights(kMvWeightsSimplex);
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(testing::Message() << "inputs " << n);
        MvVector w;
        weights.ComputeWeights(w, random.Vector(n));
        int nonZero = 0;
        for (int k = 0; k < w.GetDim(); ++k)
            nonZero += w[k] != 0.0;
        // A bound rather than an exact count, because fractions of 0 or 1 and equal fractions make
        // some weights 0. At 10 inputs at most 11 of 1024 weights are set.
        EXPECT_LE(nonZero, n + 1);
    }
}

TEST(MvHyperSquareWeights, LookupReadsOnlyTheWeightedCorners)
{
    const int n = 8;
    StoredCell cell(kMvWeightsSimplex, AffineCorners(n, 2));
    Fractions random;
    const MvVector f = random.Vector(n);
    MvVector y;
    cell.Interpolate(y, f);
    // At most 9 of the 256 corners may be read, so a weight of 0 has to be skipped before its
    // output is fetched.
    EXPECT_LE(cell.mReads, n + 1);
    EXPECT_NEAR(y[1], Affine(f, 1), 1e-12);
}

TEST(MvHyperSquareWeights, ModeWordAndFlags)
{
    // SetFlags keeps the scheme byte 0x45 and replaces the flag bits above it, and nothing above
    // the low 16 bits shows up in the mode. SetMode then replaces scheme and flags together.
    MvHyperSquareWeights weights(0x12345);
    weights.SetFlags(0x7FFF0100);
    EXPECT_EQ(weights.GetMode(), 0x145);
    weights.SetMode(0x203);
    EXPECT_EQ(weights.GetMode(), 0x203);
    // The input count comes with each vector, so the source dimension reads 0; three inputs give
    // 2^3 = 8 weights.
    EXPECT_EQ(weights.GetSrcDim(), 0);
    EXPECT_EQ(weights.GetDstDim(3), 8);
    EXPECT_TRUE(weights.Prepare(0));
    // The weights object is itself a transform from fractions to weights.
    const MvVector w = weights.Apply(MakeVector({0.2, 0.7, 0.5}));
    EXPECT_NEAR(w[7], 0.2, 1e-15);
    // With no inputs the simplex scheme returns an empty vector, unlike multilinear, which returns
    // a single 0.
    EXPECT_EQ(ValuesOf(Weights(1, {})), std::vector<double>{});
}

TEST(MvHyperSquareWeights, UnknownSchemesAndTooManyInputsAreRefused)
{
    // The scheme byte is read only when weights are computed.
    MvHyperSquareWeights unknown(6);
    MvVector w;
    EXPECT_MV_ERROR(unknown.ComputeWeights(w, MakeVector({0.5})), MvErr::UndefProc);
    EXPECT_MV_ERROR(Weights(0xFF, {0.5}), MvErr::UndefProc);

    // One input beyond the limit. Each input doubles the length of the weight vector, so the limit
    // also binds schemes that set few weights.
    const MvVector tooMany(kMvMaxCellInputs + 1);
    for (int scheme = 0; scheme <= 5; ++scheme) {
        SCOPED_TRACE(scheme);
        MvHyperSquareWeights weights(scheme);
        EXPECT_MV_ERROR(weights.ComputeWeights(w, tooMany), MvErr::BufferTooSmall);
    }
}

TEST(MvHyperSquareTrafo, PlainCellWeighsItsFractionsAndHasNoSupports)
{
    MvHyperSquareTrafo cell(kMvWeightsMultilinear);
    MvVector w;
    // Starts nonzero to show that GetWeights leaves the base alone in a plain cell.
    int base = 17;
    cell.GetWeights(w, MakeVector({0.25, 0.5, 0.75}), base);
    EXPECT_EQ(base, 17);
    EXPECT_NEAR(w[4], 0.03125, 1e-15);
    MvVector out;
    EXPECT_MV_ERROR(cell.GetSupportInput(out, 0, 0), MvErr::UndefProc);
    EXPECT_MV_ERROR(cell.GetSupportOutput(out, 0, 0), MvErr::UndefProc);
    EXPECT_MV_ERROR(cell.SetSupportOutput(0, out, 0), MvErr::UndefProc);
    EXPECT_MV_ERROR(cell.Apply(MakeVector({0.5})), MvErr::UndefProc);
    // The weights object is shared with whoever asks for it.
    cell.GetHyperSquareWeights()->SetMode(kMvWeightsSimplex);
    cell.GetWeights(w, MakeVector({0.2, 0.7, 0.5}), base);
    EXPECT_NEAR(w[3], 0.3, 1e-15);
    // The class goes by its base's name, so a cast by the name MvHyperSquareTrafo yields null.
    EXPECT_STREQ(cell.GetClassName(), "MvTrafo");
    EXPECT_EQ(cell.Cast("MvHyperSquareTrafo"), nullptr);
    EXPECT_NE(cell.Cast("MvTrafo"), nullptr);
}

TEST(MvHyperSquareTrafo, NonZeroWeightsKeepTheirCorners)
{
    const MvHyperSquareDataTrafo cell(kMvWeightsSimplex, AffineCorners(3, 1));
    MvVector w;
    MvArray<int> corners;
    // Weights and corner numbers come back as parallel arrays without the zeros, so w[3] belongs
    // to corner 7, not to corner 3.
    cell.GetNonZeroWeights(w, corners, MakeVector({0.2, 0.7, 0.5}));
    ASSERT_EQ(corners.GetSize(), 4);
    EXPECT_EQ(corners[0], 0);
    EXPECT_EQ(corners[1], 2);
    EXPECT_EQ(corners[2], 3);
    EXPECT_EQ(corners[3], 7);
    ASSERT_EQ(w.GetDim(), 4);
    EXPECT_NEAR(w[0], 0.3, 1e-15);
    EXPECT_NEAR(w[3], 0.2, 1e-15);
}

TEST(MvHyperSquareDataTrafo, DimensionsFollowTheCornerMatrix)
{
    struct Case {
        int cols;
        int srcDim;
    };
    // The input count is the largest n with 2^n <= columns: 6 columns give 2, since 4 <= 6 < 8. An
    // empty matrix gives 0.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 1}, Case{6, 2}, Case{8, 3}, Case{16, 4}}) {
        SCOPED_TRACE(c.cols);
        const MvHyperSquareDataTrafo cell(0, MvMatrix(3, c.cols, kLab));
        EXPECT_EQ(cell.GetSrcDim(), c.srcDim);
        EXPECT_EQ(cell.GetDstDim(0), 3);
        EXPECT_EQ(cell.GetSrcColorType(), 0);
        EXPECT_EQ(cell.GetDstColorType(0), kLab);
    }
}

TEST(MvHyperSquareDataTrafo, CornersAreItsSupports)
{
    const MvMatrix corners = AffineCorners(3, 2);
    MvHyperSquareDataTrafo cell(kMvWeightsPyramid, corners);
    MvVector v;
    cell.GetSupportInput(v, 5, 0);
    EXPECT_EQ(ValuesOf(v), (std::vector<double>{1.0, 0.0, 1.0}));
    cell.GetSupportOutput(v, 5, 0);
    EXPECT_EQ(ValuesOf(v), ValuesOf(corners.GetColumn(5)));
    EXPECT_MV_ERROR(cell.GetSupportOutput(v, 8, 0), MvErr::IndexError);
    EXPECT_MV_ERROR(cell.GetSupportInput(v, 8, 0), MvErr::IndexError);
    // Every corner position reproduces its corner output under every scheme.
    for (int scheme = 0; scheme <= 5; ++scheme) {
        // Changing the mode through the cell's weights object lets one cell serve all schemes. At
        // a corner position the whole weight falls on that corner.
        cell.GetHyperSquareWeights()->SetMode(scheme);
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE(testing::Message() << "scheme " << scheme << ", corner " << k);
            const MvVector y = cell.Apply(GridIndexToVector(k, 3, 2));
            EXPECT_NEAR(y[0], corners(0, k), 1e-14);
            EXPECT_NEAR(y[1], corners(1, k), 1e-14);
        }
    }
    // No stored outputs: adaptation fails at the first corner it stores.
    MvMatrix inputs(3, 1);
    inputs.SetColumn(0, MakeVector({0.5, 0.5, 0.5}));
    MvMatrix targets(2, 1);
    EXPECT_MV_ERROR(cell.AdaptToSamples(inputs, targets, 0), MvErr::UndefProc);
    // New corners replace the old matrix, and its 4 columns change the input count from 3 to 2.
    cell.SetCorners(AffineCorners(2, 1));
    EXPECT_EQ(cell.GetSrcDim(), 2);
}

TEST(MvHyperSquareTrafo, AdaptationReachesTheTarget)
{
    const MvVector in = MakeVector({0.25, 0.5, 0.75});
    const MvVector target = MakeVector({10.0, -3.0});
    {
        SCOPED_TRACE("no flags: exact");
        // Without flags corner k moves by delta * w[k] / sum(w^2). Weighted again on lookup, these
        // moves add up to exactly delta, so one pass reaches the target.
        StoredCell cell(kMvWeightsMultilinear, AffineCorners(3, 2));
        MvMatrix inputs(in), targets(target);
        cell.AdaptToSamples(inputs, targets, 0);
        EXPECT_EQ(cell.GetAdaptationFlags(), 0);
        MvVector y;
        cell.Interpolate(y, in);
        EXPECT_NEAR(y[0], 10.0, 1e-12);
        EXPECT_NEAR(y[1], -3.0, 1e-12);
    }
    {
        SCOPED_TRACE("largest weight: the heaviest corner moves by the whole delta");
        const MvMatrix before = AffineCorners(3, 2);
        StoredCell cell(kMvWeightsMultilinear, before);
        MvVector y0;
        cell.Interpolate(y0, in);
        // Here the factor is w[k] / 0.28125, so corner 4 moves by 1/9 of the delta. The looked-up
        // value moves by sum(w^2) / 0.28125 = 0.1953 / 0.28125, about 0.69 of the delta, so one
        // pass falls short of the target.
        cell.AdaptToSamples(MvMatrix(in), MvMatrix(target), kMvAdaptLargestWeight);
        // Corners 1 and 3 share the largest weight 0.28125.
        for (const int k : {1, 3})
            EXPECT_NEAR(cell.mCorners(0, k) - before(0, k), 10.0 - y0[0], 1e-12);
        EXPECT_NEAR(cell.mCorners(0, 4) - before(0, 4), (10.0 - y0[0]) * 0.03125 / 0.28125, 1e-12);
    }
    {
        SCOPED_TRACE("clipped factors");
        const MvMatrix before = AffineCorners(1, 1);
        StoredCell cell(kMvWeightsMultilinear, before);
        const MvVector x = MakeVector({0.9});
        MvVector y0;
        cell.Interpolate(y0, x);
        cell.AdaptToSamples(MvMatrix(x), MvMatrix(MakeVector({5.0})), kMvAdaptClip);
        // Factors w * S / sum(w^2): 0.1 / 0.82 and 0.9 / 0.82, the second clipped to 1.
        EXPECT_NEAR(cell.mCorners(0, 0) - before(0, 0), (5.0 - y0[0]) * 0.1 / 0.82, 1e-12);
        EXPECT_NEAR(cell.mCorners(0, 1) - before(0, 1), 5.0 - y0[0], 1e-12);
    }
    {
        SCOPED_TRACE("samples in column order");
        StoredCell cell(kMvWeightsMultilinear, MvMatrix(1, 2));
        MvMatrix inputs(1, 2), targets(1, 2);
        // Both samples sit on corner 0, where corner 1 has weight 0. The second target overwrites
        // the first, which leaves -1 and an untouched corner 1.
        inputs.GetValueRef(0, 0) = 0.0;
        inputs.GetValueRef(0, 1) = 0.0;
        targets.GetValueRef(0, 0) = 2.0;
        targets.GetValueRef(0, 1) = -1.0;
        cell.AdaptToSamples(inputs, targets, 0);
        EXPECT_EQ(cell.mCorners(0, 0), -1.0);
        EXPECT_EQ(cell.mCorners(0, 1), 0.0);
        // No samples are accepted too, and the flags passed to the call do not stay on the cell.
        cell.AdaptToSamples(MvMatrix(1, 0), MvMatrix(1, 0), 5);
        EXPECT_EQ(cell.GetAdaptationFlags(), 0);
    }
}

TEST(MvHyperSquareTrafo, OutputDeltaIsTargetMinusCurrent)
{
    const MvHyperSquareTrafo cell;
    MvVector d;
    // The current output comes first and the target second; swapping them would flip the sign and
    // drive adaptation away from the target.
    cell.OutputDelta(d, MakeVector({1.0, 2.0}), MakeVector({4.0, 0.0}));
    EXPECT_EQ(ValuesOf(d), (std::vector<double>{3.0, -2.0}));
}

TEST(RefineWeightsSecondOrder, MirrorsInsideTheGridKeepTheSum)
{
    {
        SCOPED_TRACE("one input of three points");
        // For each ordered pair (a, b) of weighted nodes the mirror is 2a - b. If it lies in the
        // grid, D = w[a]^2 * w[b] is added to a, and D / 2 is taken from both b and the mirror, so
        // the sum stays the same and weights may turn negative.
        MvArray<int> nodes{0, 1, 2};
        MvVector w = MakeVector({0.5, 0.5, 0.0});
        RefineWeightsSecondOrder(nodes, w, MvArray<int>{3});
        // (0, 1): mirror -1 outside; (1, 0): mirror 2, D = 0.5 * 0.25.
        ASSERT_EQ(nodes.GetSize(), 3);
        EXPECT_EQ(nodes[2], 2);
        EXPECT_EQ(ValuesOf(w), (std::vector<double>{0.4375, 0.625, -0.0625}));
    }
    {
        SCOPED_TRACE("two inputs of 3 x 4 points");
        // Nodes (1, 1) = 5 and (1, 2) = 6 and (2, 1) = 9.
        MvArray<int> nodes{5, 6, 9};
        // The last input runs fastest, so node (1, 2) is 1 * 4 + 2 = 6. Mirrors not yet listed are
        // appended in the order the pairs find them.
        MvVector w = MakeVector({0.5, 0.25, 0.25});
        RefineWeightsSecondOrder(nodes, w, MvArray<int>{3, 4});
        // Mirrors: (5,6) -> (1,0)=4; (5,9) -> (0,1)=1; (6,5) -> (1,3)=7; (6,9) -> (0,3)=3;
        // (9,5) -> (3,1) outside; (9,6) -> (3,0) outside.
        ASSERT_EQ(nodes.GetSize(), 7);
        EXPECT_EQ(nodes[3], 4);
        EXPECT_EQ(nodes[4], 1);
        EXPECT_EQ(nodes[5], 7);
        EXPECT_EQ(nodes[6], 3);
        const double d56 = 0.25 * 0.25, d59 = 0.25 * 0.25, d65 = 0.5 * 0.0625, d69 = 0.25 * 0.0625;
        EXPECT_DOUBLE_EQ(w[0], 0.5 + d56 + d59 - d65 / 2);
        EXPECT_DOUBLE_EQ(w[1], 0.25 - d56 / 2 + d65 + d69);
        EXPECT_DOUBLE_EQ(w[2], 0.25 - d59 / 2 - d69 / 2);
        EXPECT_DOUBLE_EQ(w[3], -d56 / 2);
        EXPECT_NEAR(w.Sum(), 1.0, 1e-15);
    }
    {
        SCOPED_TRACE("a single weight stays");
        // Entries of weight 0 are dropped first, and one remaining node has no partner to mirror.
        MvArray<int> nodes{0, 4};
        MvVector w = MakeVector({0.0, 1.0});
        RefineWeightsSecondOrder(nodes, w, MvArray<int>{5});
        ASSERT_EQ(nodes.GetSize(), 1);
        EXPECT_EQ(nodes[0], 4);
        EXPECT_EQ(ValuesOf(w), std::vector<double>{1.0});
    }
    MvArray<int> nodes{0, 9};
    MvVector w = MakeVector({0.5, 0.5});
    EXPECT_MV_ERROR(RefineWeightsSecondOrder(nodes, w, MvArray<int>{3}), MvErr::IndexError);
    MvArray<int> zeroGrid{0, 1};
    // The failed call took w by reference, so it is set again before the next check.
    w = MakeVector({0.5, 0.5});
    EXPECT_MV_ERROR(RefineWeightsSecondOrder(zeroGrid, w, MvArray<int>{0}), MvErr::DivZero);
    // Three nodes against two weights: the arrays must have equal length.
    MvArray<int> more{0, 1, 2};
    w = MakeVector({0.5, 0.5});
    EXPECT_MV_ERROR(RefineWeightsSecondOrder(more, w, MvArray<int>{3}), MvErr::IndexError);
}

}  // namespace
