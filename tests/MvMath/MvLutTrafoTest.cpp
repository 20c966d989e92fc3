/*
 * Checks interpolation, input ranges, cell search, node access and sample adaptation of MvLutTrafo
 * on grids small enough to work out by hand. StoredLut supplies the node storage: the grid object
 * writes into a vector the tests can also read directly, so a test sees what an adaptation did to
 * a node without going through a lookup. A test usually builds a table, sets a range if it needs
 * one, fills the nodes from a function of their inputs, then compares a lookup with that function.
 * The range has to be set before the fill wherever the outputs should follow it, because node
 * inputs are derived from it. Nodes are numbered with the last input running fastest, which the
 * literal node numbers rely on.
 */
#include "MvMath/MvLutTrafo.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "MvCore/MvError.h"
#include "MvMathTestSupport.h"

namespace {

constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kCmyk = MV_FOURCC('C', 'M', 'Y', 'K');
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A lookup table that keeps its node outputs in a buffer of doubles of its own and counts
// the node reads.
class StoredLut : public MvLutTrafo {
public:
    StoredLut(int mode, const MvArray<int>& grid, int outputs) : MvLutTrafo(mode), mOutputs(outputs)
    {
        // The grid, channel count and value size come first, since the node count sizes the buffer
        // and the layout must be known before the data is attached.
        GetCLUT().SetGridPoints(grid);
        GetCLUT().SetOutputChannels(outputs);
        GetCLUT().SetBytesPerValue(8);
        mValues.assign(size_t(GetCLUT().GetNodeCount()) * size_t(outputs), 0.0);
        // The grid works on this memory directly, so mValues must not be resized afterwards. The
        // size is passed in bytes, not in values.
        GetCLUT().SetData(mValues.data(), int64_t(mValues.size() * sizeof(double)));
    }
    int GetDstDim(int) const override { return mOutputs; }
    int GetDstColorType(int) const override { return kLab; }
    // Lookups fetch nodes through this override, so mReads tells how many nodes one interpolation
    // touched. The vector is rebuilt on each call to give it the right dimension and colour type
    // before GetNode fills it.
    void GetNodeOutput(MvVector& out, int node) const override
    {
        ++mReads;
        out = MvVector(mOutputs, kLab);
        GetCLUT().GetNode(node, out);
    }
    void SetNodeOutput(int node, const MvVector& value) override { GetCLUT().SetNode(node, value); }

    // Every node's output := f(node input).
    template <class F>
    void Fill(F f)
    {
        // Node inputs are taken in the range set at this moment; a range set later changes the
        // node inputs but leaves the stored outputs as they are.
        MvVector in;
        for (int node = 0; node < GetCLUT().GetNodeCount(); ++node) {
            GetNodeInput(in, node);
            SetNodeOutput(node, f(in));
        }
    }
    // Reads the buffer without GetNodeOutput, so looking at a node does not raise mReads.
    double Node(int node, int channel = 0) const { return mValues[size_t(node) * size_t(mOutputs) + size_t(channel)]; }

    mutable int mReads = 0;

private:
    int mOutputs;
    std::vector<double> mValues;
};

// The identity: node outputs equal node inputs.
MvVector Same(const MvVector& in) { return in; }

}  // namespace

TEST(MvLutTrafo, CastAnswersTheLutAndTransformNames)
{
    StoredLut lut(kMvWeightsMultilinear, MvArray<int>{2}, 1);
    // StoredLut does not override the class name, so the base answers for it.
    EXPECT_STREQ(lut.GetClassName(), "MvLutTrafo");
    EXPECT_NE(lut.Cast("MvLutTrafo"), nullptr);
    EXPECT_NE(lut.Cast("MvTrafo"), nullptr);
    EXPECT_NE(lut.Cast("MvObject"), nullptr);
    EXPECT_EQ(lut.Cast("MvWeightInterpolation"), nullptr);
    EXPECT_EQ(MvCast<MvLutTrafo>(&lut), &lut);
}

TEST(MvLutTrafo, TwoPointIdentityReproducesItsInput)
{
    for (const int scheme : {kMvWeightsMultilinear, kMvWeightsSimplex}) {
        SCOPED_TRACE(scheme);
        StoredLut lut(scheme, MvArray<int>{2, 2, 2}, 3);
        lut.SetInputRange(MakeVector({0.0, 0.0, 0.0}), MakeVector({1.0, 1.0, 1.0}));
        lut.Fill(Same);
        EXPECT_TRUE(lut.IsIdentity());
        for (const MvVector& in : {MakeVector({0.25, 0.5, 0.75}), MakeVector({1.0, 0.0, 0.3}),
                 MakeVector({0.9, 0.1, 0.6})}) {
            const MvVector out = lut.Apply(in);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(out[i], in[i], 1e-15);
        }
        // Node 3 of the 2 x 2 x 2 grid is the corner (0, 1, 1). Only its third output is changed,
        // from 1 to 0.5, and that alone must end the identity.
        lut.SetNodeOutput(3, MakeVector({0.0, 1.0, 0.5}));
        EXPECT_FALSE(lut.IsIdentity());
    }
    // With no inputs there is no node that could differ, so the empty table counts as an identity.
    StoredLut empty(kMvWeightsMultilinear, MvArray<int>(), 1);
    EXPECT_TRUE(empty.IsIdentity());
}

TEST(MvLutTrafo, CellSearchClampsToTheBorderCells)
{
    // One input of 5 points over [10, 20]: cells of width 2.5.
    StoredLut lut(kMvWeightsMultilinear, MvArray<int>{5}, 1);
    lut.SetInputRange(MakeVector({10.0}), MakeVector({20.0}));
    struct Case {
        double x;
        int base;
        double upper;  // weight of the cell's upper corner
    };
    // The position is (x - 10) / 2.5: 16 gives 2.4, hence cell 2 with upper weight 0.4. An inner
    // node opens the cell above it (12.5 is cell 1, weight 0), but the last node has no cell
    // above, so 20 stays in cell 3 with weight 1. NaN must land on the lower border, as it could
    // otherwise produce an arbitrary index.
    const Case cases[] = {
        {10.0, 0, 0.0}, {11.25, 0, 0.5}, {12.5, 1, 0.0}, {16.0, 2, 0.4}, {20.0, 3, 1.0}, {25.0, 3, 1.0},
        {1e300, 3, 1.0}, {9.0, 0, 0.0}, {-1e300, 0, 0.0}, {kNaN, 0, 0.0},
        {std::nextafter(20.0, 0.0), 3, 1.0 - (20.0 - std::nextafter(20.0, 0.0)) / 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        MvVector weights;
        int base = -1;
        lut.GetWeights(weights, MakeVector({c.x}), base);
        EXPECT_EQ(base, c.base);
        ASSERT_EQ(weights.GetDim(), 2);
        EXPECT_NEAR(weights[1], c.upper, 1e-12);
        EXPECT_NEAR(weights[0] + weights[1], 1.0, 1e-15);
    }
    // Two inputs: cell (1, 2) of a 3 x 5 grid, base 1 * 5 + 2.
    StoredLut square(kMvWeightsMultilinear, MvArray<int>{3, 5}, 1);
    MvVector weights;
    int base = 0;
    // 0.75 * 2 = 1.5 and 0.6 * 4 = 2.4 give cell (1, 2) with fractions 0.5 and 0.4.
    square.GetWeights(weights, MakeVector({0.75, 0.6}), base);  // no range: unit cube
    EXPECT_EQ(base, 7);
    // Corner 3 has both index bits set, the upper end in both inputs, so its weight is the product
    // of the two fractions.
    EXPECT_NEAR(weights[3], 0.5 * 0.4, 1e-15);

    // The maximum and beyond give the last cell's upper corner, as do the node outputs.
    lut.Fill([](const MvVector& in) { return MakeVector({in[0] * in[0]}); });
    EXPECT_EQ(lut.Apply(MakeVector({20.0}))[0], 400.0);
    EXPECT_EQ(lut.Apply(MakeVector({30.0}))[0], 400.0);
    // Below the range and for NaN the first node answers: 10 * 10 = 100.
    EXPECT_EQ(lut.Apply(MakeVector({0.0}))[0], 100.0);
    EXPECT_EQ(lut.Apply(MakeVector({kNaN}))[0], 100.0);
}

TEST(MvLutTrafo, RangeAppliesOnlyWhenBothEndsFitTheInput)
{
    StoredLut lut(kMvWeightsMultilinear, MvArray<int>{3, 3}, 2);
    lut.Fill(Same);
    // Unit-cube coordinates without a range and with a range of another dimension.
    for (const bool wrongRange : {false, true}) {
        SCOPED_TRACE(wrongRange);
        // Three range entries do not match the two inputs, so the lookup has to go on as if no
        // range were set.
        if (wrongRange)
            lut.SetInputRange(MakeVector({0.0, 0.0, 0.0}), MakeVector({5.0, 5.0, 5.0}));
        const MvVector out = lut.Apply(MakeVector({0.25, 0.75}));
        EXPECT_DOUBLE_EQ(out[0], 0.25);
        EXPECT_DOUBLE_EQ(out[1], 0.75);
        MvVector node;
        // Node 5 = 1 * 3 + 2 is grid position (1, 2), the middle of the first input and the end of
        // the second.
        lut.GetNodeInput(node, 5);
        EXPECT_EQ(ValuesOf(node), (std::vector<double>{0.5, 1.0}));
        EXPECT_EQ(node.GetColorType(), 0);
    }
    // The same node now maps to -100 + 0.5 * 200 = 0 and to the maximum 50, and it takes over the
    // colour type of the range.
    lut.SetInputRange(MakeVector({-100.0, 0.0}, kLab), MakeVector({100.0, 50.0}, kLab));
    MvVector node;
    lut.GetNodeInput(node, 5);
    EXPECT_EQ(ValuesOf(node), (std::vector<double>{0.0, 50.0}));
    EXPECT_EQ(node.GetColorType(), kLab);
    // The second input has a range of zero width, which leaves nothing to divide by, even for an
    // input equal to that single value.
    lut.SetInputRange(MakeVector({0.0, 1.0}), MakeVector({1.0, 1.0}));
    EXPECT_MV_ERROR(lut.Apply(MakeVector({0.5, 1.0})), MvErr::DivZero);
}

TEST(MvLutTrafo, SamplesSetTheRangePerRow)
{
    StoredLut lut(kMvWeightsMultilinear, MvArray<int>{2, 2}, 1);
    MvMatrix samples(2, 3, kLab);
    // Values are given row by row, a row per input and a column per sample: the first input sees
    // 5, -1 and 2, the second 0.5, 0.25 and 9.
    samples.SetValues(2, 3, 5.0, -1.0, 2.0, 0.5, 0.25, 9.0);
    samples.SetColorType(kLab);
    lut.SetInputRangeFromSamples(samples);
    EXPECT_EQ(ValuesOf(lut.GetInputMin()), (std::vector<double>{-1.0, 0.25}));
    EXPECT_EQ(ValuesOf(lut.GetInputMax()), (std::vector<double>{5.0, 9.0}));
    EXPECT_EQ(lut.GetInputMin().GetColorType(), kLab);
    EXPECT_EQ(lut.GetInputMax().GetColorType(), kLab);
    // Without columns there is no value to take a minimum or maximum from.
    EXPECT_MV_ERROR(lut.SetInputRangeFromSamples(MvMatrix(2, 0)), MvErr::DimMismatch);
}

TEST(MvLutTrafo, InputsWithOneGridPointAreIgnored)
{
    StoredLut lut(kMvWeightsMultilinear, MvArray<int>{3, 1, 2}, 1);
    lut.Fill([](const MvVector& in) { return MakeVector({in[0] * 10.0 + in[2]}); });
    EXPECT_EQ(lut.GetCLUT().GetNodeCount(), 6);
    for (const double middle : {0.0, 0.3, 1.0, 7.0}) {
        SCOPED_TRACE(middle);
        // The function is linear, so interpolation is exact: 0.75 * 10 + 0.5 = 8, whatever the
        // middle input is, even outside 0..1.
        EXPECT_DOUBLE_EQ(lut.Apply(MakeVector({0.75, middle, 0.5}))[0], 8.0);
    }
}

TEST(MvLutTrafo, BadInputsAndIndexesAreErrors)
{
    StoredLut lut(kMvWeightsMultilinear, MvArray<int>{3, 3}, 1);
    // Too many inputs and too few inputs are reported as different errors.
    EXPECT_MV_ERROR(lut.Apply(MakeVector({0.5, 0.5, 0.5})), MvErr::IndexError);
    EXPECT_MV_ERROR(lut.Apply(MakeVector({0.5})), MvErr::DimMismatch);
    MvVector out;
    // An empty node list is valid and gives a zero vector with the table's output dimension and
    // colour type, while the input variant below returns an empty vector.
    lut.InterpolateAt(out, MvArray<int>(), MvVector());
    EXPECT_EQ(ValuesOf(out), (std::vector<double>{0.0}));
    EXPECT_EQ(out.GetColorType(), kLab);
    lut.InterpolateInputAt(out, MvArray<int>(), MvVector());
    EXPECT_EQ(out.GetDim(), 0);
    // Two nodes with one weight fail, and so does node 9 of a grid whose nodes run from 0 to 8.
    EXPECT_MV_ERROR(lut.InterpolateAt(out, MvArray<int>{1, 2}, MakeVector({1.0})), MvErr::IndexError);
    EXPECT_MV_ERROR(lut.InterpolateAt(out, MvArray<int>{9}, MakeVector({1.0})), MvErr::IndexError);
    EXPECT_MV_ERROR(lut.GetNodeInput(out, -1), MvErr::IndexError);

    // A table that stores no outputs.
    class ReadOnlyLut : public MvLutTrafo {
    public:
        void GetNodeOutput(MvVector& out, int) const override { out = MakeVector({1.0}); }
    } readOnly;
    // SetNodeOutput is not overridden here, so the base version answers, and adaptation, which has
    // to store outputs, ends in the same error.
    readOnly.GetCLUT().SetGridPoints(MvArray<int>{2});
    EXPECT_MV_ERROR(readOnly.SetNodeOutput(0, MakeVector({1.0})), MvErr::UndefProc);
    EXPECT_MV_ERROR(readOnly.AdaptToSamples(MvMatrix(1, 1), MvMatrix(1, 1, 0), 0), MvErr::UndefProc);
}

TEST(MvLutTrafo, InterpolateAtSumsExplicitNodes)
{
    StoredLut lut(kMvWeightsMultilinear, MvArray<int>{4}, 2);
    lut.Fill([](const MvVector& in) { return MakeVector({in[0] * 3.0, 1.0}); });
    MvVector out;
    // Weight 0 of the first node still reads it; further zero weights are skipped.
    lut.mReads = 0;
    lut.InterpolateAt(out, MvArray<int>{3, 1, 2}, MakeVector({0.0, 0.5, 0.0}));
    // The outputs of node 1 are (1, 1), so its weight of 0.5 gives (0.5, 0.5). The two reads are
    // node 3, read despite its zero weight, and node 1; node 2 is skipped.
    EXPECT_EQ(ValuesOf(out), (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(lut.mReads, 2);
    // The node inputs are 1/3 and 2/3, whose mean is 0.5.
    lut.InterpolateInputAt(out, MvArray<int>{1, 2}, MakeVector({0.5, 0.5}));
    EXPECT_DOUBLE_EQ(out[0], 0.5);
}

TEST(MvLutTrafo, SecondOrderWeightsKeepNodesAndTheirSum)
{
    StoredLut lut(kMvWeightsMultilinear | kMvWeightsSecondOrder, MvArray<int>{5, 5}, 1);
    lut.Fill([](const MvVector& in) { return MakeVector({std::sin(3.0 * in[0]) + in[1] * in[1]}); });
    // Exactly at a node: one weight, nothing to refine.
    MvVector node;
    // Node 12 = 2 * 5 + 2 is the centre of the grid, input (0.5, 0.5).
    lut.GetNodeInput(node, 12);
    EXPECT_EQ(lut.Apply(node)[0], lut.Node(12));
    MvVector weights;
    MvArray<int> nodes;
    lut.GetNonZeroWeights(weights, nodes, node);
    EXPECT_EQ(nodes.GetSize(), 1);
    // Inside a cell the mirrors join the list and the weights still sum to 1.
    lut.GetNonZeroWeights(weights, nodes, MakeVector({0.4, 0.55}));
    EXPECT_GT(nodes.GetSize(), 4);
    EXPECT_NEAR(weights.Sum(), 1.0, 1e-14);
    MvVector plain;
    int base = 0;
    // GetWeights gives the plain corner weights even in second-order mode, so the refinement can
    // be repeated by hand: collect the nonzero corners, then add the second differences.
    lut.GetWeights(plain, MakeVector({0.4, 0.55}), base);
    MvArray<int> kept;
    MvVector keptWeights;
    for (int k = 0; k < plain.GetDim(); ++k)
        if (plain[k] != 0.0) {
            // Corners are appended in index order, because the lists are compared element by
            // element and the sums below for exact equality.
            kept.Append(base + lut.GetCLUT().GetCornerOffset(unsigned(k)));
            keptWeights.Insert(keptWeights.GetDim(), plain[k]);
        }
    // Extends and changes both lists in place, so nodes and weights have to stay parallel.
    lut.GetCLUT().AddSecondDifferences(kept, keptWeights);
    EXPECT_EQ(std::vector<int>(nodes.begin(), nodes.end()), std::vector<int>(kept.begin(), kept.end()));
    EXPECT_EQ(ValuesOf(weights), ValuesOf(keptWeights));
    MvVector expected;
    lut.InterpolateAt(expected, kept, keptWeights);
    EXPECT_EQ(lut.Apply(MakeVector({0.4, 0.55}))[0], expected[0]);
}

TEST(MvLutTrafo, AdaptationOfTwoSamplesOnOneNode)
{
    // A 1-input grid of 3 points, all outputs 10; both samples lie on the middle node.
    MvMatrix inputs(1, 2);
    inputs.SetValues(1, 2, 0.5, 0.5);
    MvMatrix targets(1, 2);
    targets.SetValues(1, 2, 12.0, 9.0);
    struct Case {
        int flags;
        double middle;
    };
    // Without flags the samples apply one after the other, so the last one wins: 10 to 12, then to
    // 9. With averaging, the corrections +2 and -1 are both taken from the original 10 and give 10
    // + 0.5. Both samples have weight 1 on the node, so the weighted mean is the same.
    const Case cases[] = {{0, 9.0}, {kMvAdaptMean, 10.5}, {kMvAdaptWeightedMean, 10.5},
        {kMvAdaptMean | kMvAdaptClip, 10.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        StoredLut lut(kMvWeightsMultilinear, MvArray<int>{3}, 1);
        lut.Fill([](const MvVector&) { return MakeVector({10.0}); });
        lut.AdaptToSamples(inputs, targets, c.flags);
        EXPECT_DOUBLE_EQ(lut.Node(1), c.middle);
        EXPECT_EQ(lut.Node(0), 10.0);
        EXPECT_EQ(lut.Node(2), 10.0);
        EXPECT_EQ(lut.GetAdaptationFlags(), c.flags);
    }
}

TEST(MvLutTrafo, AveragedAdaptationWeighsTheCorrections)
{
    // Samples at 0.25 (half on nodes 0 and 1) aiming at 1 and at 0.5 (on node 1) aiming
    // at 3; all outputs start at 0. Per sample the corner factors are w * sum / sum of
    // squares: (1, 1) for the first, 1 for the second.
    MvMatrix inputs(1, 2);
    inputs.SetValues(1, 2, 0.25, 0.5);
    MvMatrix targets(1, 2);
    targets.SetValues(1, 2, 1.0, 3.0);
    struct Case {
        int flags;
        double node0;
        double node1;
    };
    // Both corrections are measured from the starting value 0, so node 1 gets (1 + 3) / 2 = 2, or
    // about 2.33 when weighted by 0.5 and 1. Node 0 is reached by the first sample alone, so both
    // methods give it 1.
    const Case cases[] = {
        {kMvAdaptMean, 1.0, (1.0 + 3.0) / 2.0},
        {kMvAdaptWeightedMean, 0.5 * 1.0 / 0.5, (0.5 * 1.0 + 1.0 * 3.0) / 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        StoredLut lut(kMvWeightsMultilinear, MvArray<int>{3}, 1);
        // No fill is needed, since the constructor sets all outputs to 0.
        lut.AdaptToSamples(inputs, targets, c.flags);
        EXPECT_DOUBLE_EQ(lut.Node(0), c.node0);
        EXPECT_DOUBLE_EQ(lut.Node(1), c.node1);
        EXPECT_EQ(lut.Node(2), 0.0);  // no sample reached it
        // The accumulator is idle again: a call of its own finishes nothing.
        lut.FinishAdaptation();
        EXPECT_DOUBLE_EQ(lut.Node(1), c.node1);
    }
    // No columns: nothing happens, not even the flags change.
    StoredLut lut(kMvWeightsMultilinear, MvArray<int>{3}, 1);
    lut.AdaptToSamples(MvMatrix(1, 0), MvMatrix(1, 0), kMvAdaptMean);
    EXPECT_EQ(lut.GetAdaptationFlags(), 0);
}

TEST(MvLutTrafo, AdaptationReachesASampleInsideACell)
{
    // CMYK in, Lab out over a 3^4 grid: adapting one sample with the plain method moves
    // the lookup exactly onto its target.
    StoredLut lut(kMvWeightsSimplexLinearFourth, MvArray<int>{3, 3, 3, 3}, 3);
    lut.Fill([](const MvVector& in) { return MakeVector({in[0] + in[3], in[1] * in[2], in[2] - in[0]}, kLab); });
    MvVector cmyk = MakeVector({0.3, 0.65, 0.2, 0.9}, kCmyk);
    const MvVector target = MakeVector({5.0, -2.0, 0.5}, kLab);
    // Each vector becomes a matrix of one column, that is one sample. With several samples sharing
    // nodes, a later one could move the lookup off an earlier target, so the exact hit is tested
    // with one.
    lut.AdaptToSamples(MvMatrix(cmyk), MvMatrix(target), 0);
    const MvVector out = lut.Apply(cmyk);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], target[i], 1e-12);
}
