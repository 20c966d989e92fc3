/*
 * Checks the transform steps that ICC table tags produce, mostly by applying them to colours whose
 * results can be worked out by hand. MakeLut builds a neutral lut8 or lut16 tag, and the tests
 * overwrite single curve entries, the matrix or grid nodes before asking the tag for a step.
 * Make4Lut instead assembles the bytes of a lutAtoB or lutBtoA tag, whose steps are appended to a
 * list and named by StepKinds. A null from a step factory is a valid answer here: the step would
 * change nothing, or its element is absent. The last test reads profiles from fixed system paths
 * and needs them installed.
 */
#include "MvColor/ICC/MvICCTrafo.h"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "../MvICCTestSupport.h"
#include "MvColor/ICC/MvICCLutTag.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/Science/MvColors.h"
#include "MvMath/MvInterpolation.h"
#include "MvMath/MvTrafoList.h"

namespace {

// A lut tag in host order with identity tables and matrix, zero CLUT.
MvObjectPtr<MvICCLutTag> MakeLut(bool lut16, int inputs, int outputs, int grid, int n = 256, int m = 256)
{
    MvObjectPtr<MvICCLutTag> tag;
    tag.Adopt(static_cast<MvICCLutTag*>(NewICCTag(lut16 ? MvICCSig::Lut16 : MvICCSig::Lut8, MvICCSig::AToB0)));
    // The text ends after its LUT heading, so it sets only the dimensions. It has to be applied
    // before the loops below, which write entries into tables of that size.
    MvString shape = MvString::Format("Input channels:\t%d\nOutput channels:\t%d\nInput curve length:\t%d\n"
                                      "Output curve length:\t%d\nGrid size:\t%d\nLUT:\n",
                                      inputs, outputs, n, m, grid);
    tag->SetFromText(shape);
    const int max = lut16 ? 65535 : 255;
    // A lut8 curve has 256 entries whatever n and m say, so callers may pass short lengths for
    // both widths and only the lut16 tables shrink.
    const int in = lut16 ? n : 256, out = lut16 ? m : 256;
    MvArray<int> v;
    for (int j = 0; j < in; ++j) {
        // Every channel gets the same straight ramp. With two lut16 entries it is 0 and 65535;
        // with 256 lut8 entries, entry j is simply j. A curve needs at least two entries, because
        // the divisor is the length minus one.
        v = MvArray<int>(inputs, int(std::lround(double(j) * max / (in - 1))));
        lut16 ? tag->InputEntry16(j, v, true) : tag->InputEntry8(j, v, true);
    }
    for (int j = 0; j < out; ++j) {
        v = MvArray<int>(outputs, int(std::lround(double(j) * max / (out - 1))));
        lut16 ? tag->OutputEntry16(j, v, true) : tag->OutputEntry8(j, v, true);
    }
    return tag;
}

// The channel count picks the normalised colour type, so a test has to pass as many values as the
// step has inputs.
MvVector Norm(std::initializer_list<double> values) { return MakeVector(values, MvColors::NormColorType(int(values.size()))); }

}  // namespace

TEST(MvICCTrafo, LabAdjustmentsOfLutCurves)
{
    // lut16 Lab input with an identity L* table: curve 0 becomes x * 65280/65535.
    MvObjectPtr<MvICCLutTag> lut16 = MakeLut(true, 3, 3, 2, 2, 2);
    MvObjectPtr<MvTrafo> input;
    input.Adopt(lut16->NewInputTrafo(MvColorType::Lab));
    ASSERT_TRUE(input);
    EXPECT_EQ(input->GetOption(2), 2);
    EXPECT_TRUE(ValuesNear(input->Apply(Norm({1.0, 0.5, 1.0})), {65280.0 / 65535.0, 0.5, 1.0}, 1e-12));
    // The same tables in a lut8: no Lab adjustment, an identity step the factory drops.
    MvObjectPtr<MvICCLutTag> lut8 = MakeLut(false, 3, 3, 2);
    EXPECT_EQ(lut8->NewInputTrafo(MvColorType::Lab), nullptr);
    EXPECT_EQ(lut8->NewOutputTrafo(0), nullptr);

    // lut8 output towards Lab: a* and b* end at 65280/65535, L* stays.
    MvObjectPtr<MvTrafo> out8;
    out8.Adopt(lut8->NewOutputTrafo(MvColorType::Lab));
    ASSERT_TRUE(out8);
    EXPECT_TRUE(ValuesNear(out8->Apply(Norm({1.0, 1.0, 1.0})), {1.0, 65280.0 / 65535.0, 65280.0 / 65535.0}, 1e-9));
    // lut16 output towards Lab: L* scaled by 1.00390625.
    MvObjectPtr<MvTrafo> out16;
    out16.Adopt(lut16->NewOutputTrafo(MvColorType::Lab));
    // 1.00390625 is 65535/65280, the exact reciprocal of the factor on the input side. 0.5
    // therefore becomes 0.501953125, while a* and b* stay as they are.
    EXPECT_TRUE(ValuesNear(out16->Apply(Norm({0.5, 0.5, 0.5})), {0.5 * 1.00390625, 0.5, 0.5}, 1e-9));
}

TEST(MvICCTrafo, GrayCurvesRunOppositeToTheTag)
{
    MvObjectPtr<MvICCLutTag> tag = MakeLut(false, 1, 1, 2);
    MvArray<int> v(1);
    for (int j = 0; j < 256; ++j) {  // a stored curve that is not the identity: x^2
        v[0] = int(std::lround(255.0 * (j / 255.0) * (j / 255.0)));
        tag->InputEntry8(j, v, true);
    }
    MvObjectPtr<MvTrafo> input;
    input.Adopt(tag->NewInputTrafo(MvColorType::Gray));
    ASSERT_TRUE(input);
    // GRAY 0 reaches the stored curve as x = 1, GRAY 1 as x = 0.
    EXPECT_NEAR(input->Apply(Norm({0.0}))[0], 1.0, 1e-9);
    EXPECT_NEAR(input->Apply(Norm({1.0}))[0], 0.0, 1e-9);
    // 0.5 is its own mirror image, so this value checks the shape of the curve while the two ends
    // above check its direction. The tolerance covers the 8-bit entries: 127 and 128 store 63 and
    // 64, and halfway between them lies 63.5/255, about 0.249.
    EXPECT_NEAR(input->Apply(Norm({0.5}))[0], 0.25, 0.01);
    // Output curves: x -> 1 - x after the stored (identity) curve.
    MvObjectPtr<MvTrafo> output;
    output.Adopt(tag->NewOutputTrafo(MvColorType::Gray));
    ASSERT_TRUE(output);
    EXPECT_NEAR(output->Apply(Norm({0.2}))[0], 0.8, 1e-9);
}

TEST(MvICCTrafo, MatrixStepOfLutTags)
{
    MvObjectPtr<MvICCLutTag> tag = MakeLut(true, 3, 3, 2, 2, 2);
    // MakeLut leaves the identity matrix in place, which needs no step.
    EXPECT_EQ(tag->NewMatrixTrafo(), nullptr);
    MvMatrix m(3, 3);
    // The values go in row by row, so this is the diagonal 2, 0.5, 1.
    m.SetValues(3, 3, 2.0, 0.0, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0, 1.0);
    tag->SetMatrix(m);
    MvObjectPtr<MvTrafo> diagonal;
    diagonal.Adopt(tag->NewMatrixTrafo());
    ASSERT_TRUE(diagonal);
    // Option 1 tells whether the channels are independent of each other: 1 for a diagonal matrix,
    // 0 as soon as one output depends on a second input.
    EXPECT_EQ(diagonal->GetOption(1), 1);
    EXPECT_TRUE(ValuesNear(diagonal->Apply(Norm({0.25, 0.5, 0.75})), {0.5, 0.25, 0.75}, 1e-9));
    // Row 0, column 1: output 0 now also takes a quarter of input 1, so the matrix is no longer
    // diagonal.
    m.GetValueRef(0, 1) = 0.25;
    tag->SetMatrix(m);
    MvObjectPtr<MvTrafo> full;
    full.Adopt(tag->NewMatrixTrafo());
    EXPECT_EQ(full->GetOption(1), 0);
    MvICCLut16MatrixTrafo none;
    ExpectErrorCode(MvErr::ArgErr, [&] { none.SetTag(nullptr); });
    MvObjectPtr<MvICCLutTag> empty;
    empty.Adopt(static_cast<MvICCLutTag*>(NewICCTag(MvICCSig::Lut16, MvICCSig::AToB0)));
    // A tag that exists but was never given contents raises a different error from a null tag.
    ExpectErrorCode(MvErr::PtrInvalid, [&] { none.SetTag(empty.Get()); });
}

TEST(MvICCTrafo, ClutStepsInterpolateByKind)
{
    // A 2-point grid whose only non-zero node is the far corner: the kinds differ.
    MvObjectPtr<MvICCLutTag> tag = MakeLut(true, 3, 1, 2, 2, 2);
    MvArray<int> one(1, 65535);
    // Node 7 is binary 111, the last point along all three axes. The output at any place in the
    // cell is then just the weight this corner gets, which is what tells the kinds apart: 0.09375
    // for multilinear, 0.25 for simplex.
    tag->CLUTNode16(7, one, true);
    struct Case {
        int kind;
        double expected;  // by hand at (0.5, 0.25, 0.75)
    };
    const Case cases[] = {
        {kMvWeightsMultilinear, 0.5 * 0.25 * 0.75},
        // Tetrahedral: sorted 0.75 >= 0.5 >= 0.25, the far corner weighs the smallest.
        {kMvWeightsSimplex, 0.25},
        {kMvWeightsSimplexLinearFourth, 0.25},  // plain simplex below four inputs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MvObjectPtr<MvTrafo> lut;
        lut.Adopt(tag->NewLutTrafo(c.kind, MvColorType::Lab, MvColorType::CMYK));
        ASSERT_TRUE(lut);
        EXPECT_EQ(lut->GetOption(6), 0);
        EXPECT_EQ(lut->GetOption(2), 2);
        EXPECT_NEAR(lut->Apply(Norm({0.5, 0.25, 0.75}))[0], c.expected, 1e-9);
    }
    // Four inputs, kind 2: simplex over the first three, linear along the fourth.
    MvObjectPtr<MvICCLutTag> four = MakeLut(true, 4, 1, 2, 2, 2);
    four->CLUTNode16(15, one, true);
    MvObjectPtr<MvTrafo> lut4;
    lut4.Adopt(four->NewLutTrafo(kMvWeightsSimplexLinearFourth, MvColorType::CMYK, MvColorType::Lab));
    // The result 0.125 belongs to this kind alone. A simplex over all four inputs would give the
    // smallest coordinate, 0.25, and multilinear weights would give 0.5 * 0.25 * 0.75 * 0.5 =
    // 0.046875.
    EXPECT_NEAR(lut4->Apply(Norm({0.5, 0.25, 0.75, 0.5}))[0], 0.25 * 0.5, 1e-9);

    // A 2-point identity grid between equal types is dropped; between others it stays.
    MvObjectPtr<MvICCLutTag> identity = MakeLut(true, 3, 3, 2, 2, 2);
    for (int node = 0; node < 8; ++node) {
        // The bits of the node index are its grid coordinates, with the first channel in the
        // highest bit, so the last channel runs fastest. Node 5 is binary 101 and stores (65535,
        // 0, 65535), its own position.
        MvArray<int> v{(node >> 2 & 1) * 65535, (node >> 1 & 1) * 65535, (node & 1) * 65535};
        identity->CLUTNode16(node, v, true);
    }
    EXPECT_EQ(identity->NewLutTrafo(kMvWeightsSimplex, MvColorType::Lab, MvColorType::Lab), nullptr);
    MvObjectPtr<MvTrafo> kept;
    kept.Adopt(identity->NewLutTrafo(kMvWeightsSimplex, MvColorType::Lab, MvColorType::XYZ));
    ASSERT_TRUE(kept);
    // The grid passes each channel through unmixed, so it still reports independent channels
    // although it is a three-dimensional table.
    EXPECT_EQ(kept->GetOption(1), 1);
    EXPECT_EQ(kept->GetOption(6), 0);

    // The table kernel against the lookup-table base on the same grid.
    MvObjectPtr<MvICCLutTag> random = MakeLut(true, 4, 3, 5, 2, 2);
    uint32_t seed = 12345;
    // A fixed seed makes each run see the same numbers. The unsigned arithmetic wraps modulo 2^32,
    // and the shift drops the low bits, which repeat after short periods in such a generator.
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    MvArray<int> value(3);
    // 625 is 5^4, every node of a 5-point grid with four inputs.
    for (int node = 0; node < 625; ++node) {
        for (int c = 0; c < 3; ++c)
            value[c] = int(next() % 65536);
        random->CLUTNode16(node, value, true);
    }
    for (int kind : {kMvWeightsMultilinear, kMvWeightsSimplex, kMvWeightsSimplexLinearFourth}) {
        SCOPED_TRACE(kind);
        MvObjectPtr<MvICCLutLutTrafo> lut;
        lut.Adopt(static_cast<MvICCLutLutTrafo*>(random->NewLutTrafo(kind, MvColorType::CMYK, MvColorType::Lab)));
        for (int k = 0; k < 200; ++k) {
            MvVector in = Norm({next() % 1001 / 1000.0, next() % 1001 / 1000.0, next() % 1001 / 1000.0, next() % 1001 / 1000.0});
            // The first two inputs are special: one holds a NaN, the next a value above the range.
            // Both implementations must treat them alike, not just ordinary colours.
            if (k == 0)
                in[2] = std::nan("");
            if (k == 1)
                in[1] = 1.5;
            const MvVector fast = lut->Apply(in, nullptr);
            // The qualified name bypasses virtual dispatch, so the base class version runs on the
            // same object and the same nodes as the override above.
            const MvVector plain = lut->MvLutTrafo::Apply(in, nullptr);
            ASSERT_TRUE(VectorNear(fast, plain, 1e-12));
        }
    }

    MvICCLut16LutTrafo bare;
    // Without a tag the step reports no source channels and hands back the dimension it was
    // passed. Reading a node or option 1 needs the tag, so those calls raise an error.
    EXPECT_EQ(bare.GetSrcDim(), 0);
    EXPECT_EQ(bare.GetDstDim(5), 5);
    MvVector out;
    ExpectErrorCode(MvErr::PtrInvalid, [&] { bare.GetNodeOutput(out, 0); });
    ExpectErrorCode(MvErr::PtrInvalid, [&] { bare.GetOption(1); });
}

// Node blocks through ApplyMatrix give Apply's values column by column to the last bit,
// for the shapes with their own kernel (3 or 4 inputs and outputs) and one without, of
// both table widths and every kind, with NaN and out-of-range inputs among them.
TEST(MvICCTrafo, ClutBlocksEqualColumnByColumn)
{
    struct Shape {
        bool lut16;
        int inputs, outputs, grid;
    };
    // The last shape, two inputs and one output, is the one without its own kernel; the others
    // cover both table widths with three and four inputs.
    const Shape shapes[] = {{true, 3, 4, 9}, {false, 3, 4, 9}, {true, 4, 3, 5}, {false, 4, 4, 5},
        {true, 3, 3, 17}, {false, 4, 3, 3}, {true, 2, 1, 7}};
    uint32_t seed = 99;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (const Shape& s : shapes) {
        MvObjectPtr<MvICCLutTag> tag = MakeLut(s.lut16, s.inputs, s.outputs, s.grid, 2, 2);
        // The node count is the grid size to the power of the inputs, for example 17^3 = 4913 or
        // 3^4 = 81. Every node must be filled, since MakeLut leaves the grid at zero.
        int nodes = 1;
        for (int i = 0; i < s.inputs; ++i)
            nodes *= s.grid;
        MvArray<int> value(s.outputs);
        for (int node = 0; node < nodes; ++node) {
            for (int c = 0; c < s.outputs; ++c)
                value[c] = int(next() % (s.lut16 ? 65536 : 256));
            s.lut16 ? tag->CLUTNode16(node, value, true) : tag->CLUTNode8(node, value, true);
        }
        constexpr int kCols = 300;
        MvMatrix in(s.inputs, kCols);
        // Column 0 has a NaN in its first channel only, columns 1 and 2 lie wholly above and below
        // the range, and column 3 sits exactly on the last grid point, where no further node
        // follows. The rest are thousandths from 0 to 1.
        for (int j = 0; j < kCols; ++j)
            for (int i = 0; i < s.inputs; ++i)
                in.GetValueRef(i, j) = j == 0 && i == 0 ? std::nan("") : j == 1 ? 1.5 : j == 2 ? -0.25
                                     : j == 3 ? 1.0 : double(next() % 1001) / 1000.0;
        in.SetColorType(MvColors::NormColorType(s.inputs));
        for (int kind : {kMvWeightsMultilinear, kMvWeightsSimplex, kMvWeightsSimplexLinearFourth}) {
            SCOPED_TRACE(testing::Message() << (s.lut16 ? "lut16 " : "lut8 ") << s.inputs << "x" << s.outputs
                                            << " kind " << kind);
            MvObjectPtr<MvTrafo> lut;
            lut.Adopt(tag->NewLutTrafo(kind, MvColorType::CMYK, MvColorType::Lab));
            ASSERT_TRUE(lut);
            const MvMatrix block = lut->ApplyMatrix(in);
            ASSERT_EQ(block.GetRows(), s.outputs);
            ASSERT_EQ(block.GetCols(), kCols);
            // The vector carries the colour type of the matrix, so the two paths differ only in
            // how the values are handed over.
            MvVector column(s.inputs, in.GetColorType());
            for (int j = 0; j < kCols; ++j) {
                for (int i = 0; i < s.inputs; ++i)
                    column[i] = in.GetValue(i, j);
                const MvVector one = lut->Apply(column, nullptr);
                // The comparison is exact, without a tolerance. As a NaN never equals itself, it
                // also demands an ordinary number for the NaN input.
                for (int c = 0; c < s.outputs; ++c)
                    ASSERT_EQ(block.GetValue(c, j), one[c]) << "column " << j << " output " << c;
            }
        }
    }
}

namespace {

// lutAtoB/lutBtoA bodies from elements: which ones are present, in the given order.
MvObjectPtr<MvICC4LutTag> Make4Lut(uint32_t type, bool a, bool matrix, bool m, bool clut, bool b, double offset0)
{
    MvBEBytes body;
    body.U8(3).U8(3).U16(0);
    MvBEBytes elements;
    // An offset left at 0 marks an element as absent.
    uint32_t offsets[5] = {};  // B, matrix, M, CLUT, A
    // Offsets count from the start of the tag: 8 bytes of type signature and reserved field, 4
    // bytes of channel counts and padding, and five 4-byte offsets make 32.
    const uint32_t start = 32;
    auto curves = [&](int n) {
        // Each curve takes 16 bytes: signature, reserved field, function type 0, padding and one
        // 16.16 fixed-point gamma. The size is a multiple of four, so whatever follows stays
        // aligned.
        for (int k = 0; k < n; ++k)
            elements.U32(MvICCSig::Parametric).U32(0).U16(0).U16(0).U32(0x00020000);  // gamma 2
    };
    if (b) {
        offsets[0] = start + uint32_t(elements.Size());
        curves(3);
    }
    if (matrix) {
        offsets[1] = start + uint32_t(elements.Size());
        // Twelve 16.16 numbers: a 3x3 identity, whose ones fall at 0, 4 and 8, then three offsets
        // of which only the first can be non-zero. -0.1 is truncated to -6553/65536, within the
        // tolerance used later.
        for (int i = 0; i < 12; ++i)
            elements.U32(uint32_t(i % 4 == 0 && i < 9 ? 0x10000 : (i == 9 ? int32_t(offset0 * 65536) : 0)));
    }
    if (m) {
        offsets[2] = start + uint32_t(elements.Size());
        curves(3);
    }
    if (clut) {
        offsets[3] = start + uint32_t(elements.Size());
        // Sixteen bytes hold the grid sizes per input, with unused ones zero. Then come the entry
        // width of 2 bytes and three bytes of padding, followed by the eight nodes of an identity
        // grid.
        elements.U8(2).U8(2).U8(2).Zeros(13).U8(2).Zeros(3);
        for (int node = 0; node < 8; ++node)
            elements.U16((node >> 2 & 1) * 65535).U16((node >> 1 & 1) * 65535).U16((node & 1) * 65535);
    }
    if (a) {
        offsets[4] = start + uint32_t(elements.Size());
        curves(3);
    }
    for (uint32_t o : offsets)
        body.U32(o);
    for (uint8_t byte : elements.Bytes())
        body.U8(byte);
    MvObjectPtr<MvICCTag> tag = MakeFileOrderTag(type, MvICCSig::AToB0, body);
    // The result is built from the raw pointer rather than adopted, because the local pointer
    // still holds its own reference until the function returns.
    return MvObjectPtr<MvICC4LutTag>(MvCast<MvICC4LutTag>(tag.Get()));
}

std::vector<std::string> StepKinds(MvTrafoList& list)
{
    std::vector<std::string> kinds;
    for (int i = 0; i < list.GetCount(); ++i) {
        MvTrafo* t = list.GetTrafo(i);
        // A step of another class shows up as a question mark, so an unexpected one fails the
        // comparison of the names.
        kinds.push_back(dynamic_cast<MvICCLinTrafo*>(t) ? "curves" :
                        dynamic_cast<MvICC4LutMatrixTrafo*>(t) ? "matrix" :
                        dynamic_cast<MvICC4LutLutTrafo*>(t) ? "clut" : "?");
    }
    return kinds;
}

}  // namespace

TEST(MvICCTrafo, LutAtoBChainsInElementOrder)
{
    // Only the matrix, CLUT and B curves are present. In this direction the B curves come first
    // and the CLUT last, the reverse of the chain below.
    MvObjectPtr<MvICC4LutTag> bToA = Make4Lut(MvICCSig::LutBtoA, false, true, false, true, true, 0.0);
    MvObjectPtr<MvTrafoList> list;
    list.Adopt(new MvTrafoList);
    bToA->AppendTrafos(*list, kMvWeightsSimplex);
    EXPECT_EQ(StepKinds(*list), (std::vector<std::string>{"curves", "matrix", "clut"}));
    EXPECT_EQ(list->GetTrafo(0)->GetOption(6), -1);

    MvObjectPtr<MvICC4LutTag> aToB = Make4Lut(MvICCSig::LutAtoB, true, true, true, true, true, -0.1);
    MvObjectPtr<MvTrafoList> chain;
    chain.Adopt(new MvTrafoList);
    aToB->AppendTrafos(*chain, kMvWeightsSimplex);
    EXPECT_EQ(StepKinds(*chain), (std::vector<std::string>{"curves", "clut", "curves", "matrix", "curves"}));
    EXPECT_EQ(chain->GetTrafo(0)->GetOption(6), 0);   // A curves before a negative offset
    EXPECT_EQ(chain->GetTrafo(2)->GetOption(6), 0);   // M curves always
    EXPECT_EQ(chain->GetTrafo(4)->GetOption(6), -1);  // B curves
    // The matrix step clips: the negative offset drives channel 0 below 0.
    EXPECT_TRUE(ValuesNear(chain->GetTrafo(3)->Apply(Norm({0.05, 0.5, 1.2})), {0.0, 0.5, 1.0}, 1e-4));
    // The parametric curves sample gamma 2; the identity grid passes values through.
    const MvVector out = chain->Apply(Norm({0.5, 0.5, 0.5}));
    // Channel 1 is read because the matrix offset touches channel 0 alone. The A, M and B curves
    // each square the value: 0.5, 0.25, 0.0625, 0.00390625.
    EXPECT_NEAR(out[1], std::pow(std::pow(std::pow(0.5, 2), 2), 2), 1e-3);
    MvObjectPtr<MvTrafo> curves;
    curves.Adopt(aToB->CreateCurveTrafo(MvICC4LutTag::kACurves));
    EXPECT_NEAR(curves->Apply(Norm({0.3, 0.3, 0.3}))[0], 0.09, 1e-4);
    MvObjectPtr<MvICC4LutTag> noA = Make4Lut(MvICCSig::LutAtoB, false, false, false, false, true, 0.0);
    EXPECT_EQ(noA->CreateCurveTrafo(MvICC4LutTag::kACurves), nullptr);

    // A step outlives its tag's profile: the CLUT step holds the tag.
    MvICC4LutLutTrafo clut;
    clut.SetTag(aToB.Get());
    // Setting the tag it already holds must leave the step usable, although the outgoing and the
    // incoming tag are the same object.
    clut.SetTag(aToB.Get());
    EXPECT_EQ(clut.GetSrcDim(), 3);
    EXPECT_EQ(clut.GetDstDim(0), 3);
}

TEST(MvICCTrafo, GrayToneCurveAndLabAdapter)
{
    MvObjectPtr<MvGrayTRCTrafo> toPCS;
    toPCS.Adopt(new MvGrayTRCTrafo);
    toPCS->SetSrcColorType(MvColorType::Gray);
    toPCS->SetDstColorType(MvColorType::Lab);
    // GRAY counts ink, so 0 is white with L* 100 and 100 is black.
    EXPECT_TRUE(ValuesNear(toPCS->Apply(MakeVector({0.0}, MvColorType::Gray)), {100, 0, 0}, 1e-9));
    EXPECT_TRUE(ValuesNear(toPCS->Apply(MakeVector({100.0}, MvColorType::Gray)), {0, 0, 0}, 1e-9));
    toPCS->SetDstColorType(MvColorType::XYZ);
    // GRAY 50 gives half the D50 white in each channel: half of 96.42, 100 and 82.49.
    EXPECT_TRUE(ValuesNear(toPCS->Apply(MakeVector({50.0}, MvColorType::Gray)), {48.21, 50, 41.245}, 1e-9));

    MvObjectPtr<MvGrayTRCTrafo> toDevice;
    toDevice.Adopt(new MvGrayTRCTrafo);
    toDevice->SetSrcColorType(MvColorType::XYZ);
    toDevice->SetDstColorType(MvColorType::Gray);
    toDevice->GetLinearization().GetCurve(0).SetGamma(2.0);
    // Y = 50 is y = 0.5 (2 x 50/200); the inverse of x^2 gives 0.7071, GRAY 29.29.
    const MvVector gray = toDevice->Apply(MakeVector({48.21, 50, 41.245}, MvColorType::XYZ));
    EXPECT_EQ(gray.GetColorType(), int(MvColorType::Gray));
    EXPECT_NEAR(gray[0], 100.0 * (1.0 - std::sqrt(0.5)), 1e-6);

    MvAdaptICC4LabNorm toTag(true), fromTag(false);
    // This factor is 256/255 and the next one 256/257. They are not exact reciprocals: their
    // product is 65536/65535, so do not derive one from the other.
    EXPECT_DOUBLE_EQ(toTag.GetFactor(), 1.003921568627451);
    EXPECT_DOUBLE_EQ(fromTag.GetFactor(), 0.9961089494163424);
    EXPECT_TRUE(ValuesNear(toTag.Apply(Norm({0.5, 0.5, 0.25})), {0.5, 0.5 * 256 / 255, 0.25 * 256 / 255}, 1e-12));
}

TEST(MvICCTrafo, RealLutTagsBuildTheirSteps)
{
    struct Case {
        const char* path;
        uint32_t signature;
        // The count is compared only for tags of the MvICC4LutTag kind; the other branch asks for
        // at least one step and ignores this field.
        int steps;
    };
    const Case cases[] = {
        {"/usr/share/color/icc/LCMSLABI.ICM", MvICCSig::AToB0, 0},
        {"/usr/share/color/icc/ITULab.icc", MvICCSig::AToB0, 0},
        {"/usr/share/color/icc/colord/Crayons.icc", MvICCSig::BToA0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MvObjectPtr<MvICCProfile> profile;
        profile.Adopt(new MvICCProfile);
        profile->ReadFile(MvFileSpec(c.path), 2);
        MvICCTag* tag = profile->GetTag(c.signature, true);
        ASSERT_NE(tag, nullptr);
        MvObjectPtr<MvTrafoList> chain;
        chain.Adopt(new MvTrafoList);
        if (auto* lut = MvCast<MvICCLutTag>(tag)) {
            chain->Append(lut->NewInputTrafo(MvColorType::Lab), true);
            chain->Append(lut->NewLutTrafo(kMvWeightsSimplex, MvColorType::Lab, MvColorType::Lab), true);
            chain->Append(lut->NewOutputTrafo(MvColorType::Lab), true);
            // Each factory above may return null for a step that changes nothing, so the number of
            // steps depends on the profile's tables.
            ASSERT_GE(chain->GetCount(), 1);
        } else {
            MvCast<MvICC4LutTag>(tag)->AppendTrafos(*chain, kMvWeightsSimplex);
            EXPECT_EQ(chain->GetCount(), c.steps);
        }
        profile.Adopt(nullptr);  // the steps keep what they need
        const MvVector out = chain->Apply(Norm({0.5, 0.5, 0.5}));
        for (int i = 0; i < out.GetDim(); ++i) {
            EXPECT_GE(out[i], -1e-9);
            EXPECT_LE(out[i], 1.0 + 1e-9);
        }
    }
}
