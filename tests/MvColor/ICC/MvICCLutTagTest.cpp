/*
 * Checks the two families of ICC lookup table tags, lut8/lut16 and lutAtoB/lutBtoA, with element
 * bodies built by hand and with installed profiles. LutBytes and AToBBytes lay out big-endian
 * bodies, MakeFileOrderTag makes tags of them, and the tests go through the accessors and compare
 * raw bytes, error codes or dumped text. Raw positions in the lut8 test count from the body, while
 * offsets stored inside a lutAtoB element count from the start of the tag, 8 bytes earlier. The
 * last two tests need the profile files on the machine.
 */
#include "MvColor/ICC/MvICCLutTag.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../MvColorTestSupport.h"
#include "../MvICCTestSupport.h"
#include "MvColor/ICC/MvICCData.h"
#include "MvColor/ICC/MvICCProfile.h"
#include "MvColor/Science/MvColors.h"
#include "MvReferenceData.h"

namespace {


// A lut8 or lut16 element body of the given shape, identity matrix, zero tables.
MvBEBytes LutBytes(bool lut16, int inputs, int outputs, int grid, int n = 256, int m = 256)
{
    // The fixed part is 40 bytes, 4 of shape and 36 of matrix, and 44 for lut16 with its two table
    // lengths; the byte positions in the tests rest on this. A lut8 ignores n and m, as its curve
    // tables have 256 entries.
    MvBEBytes b;
    b.U8(inputs).U8(outputs).U8(grid).U8(0);
    // Indexes 0, 4 and 8 are the diagonal of the 3 x 3 matrix, and 0x10000 is 1.0 in s15Fixed16.
    for (int i = 0; i < 9; ++i)
        b.U32(i % 4 == 0 ? 0x10000 : 0);
    // The CLUT has one node for each combination of grid steps, grid to the power of inputs: 17
    // steps and 3 inputs make 4913 nodes.
    int64_t nodes = 1;
    for (int k = 0; k < inputs; ++k)
        nodes *= grid;
    if (lut16) {
        b.U16(n).U16(m);
        // A lut16 value takes two bytes, so the whole sum is doubled. n and m are entries per
        // channel, not totals.
        b.Zeros(size_t(2 * (inputs * n + outputs * nodes + outputs * m)));
    } else {
        b.Zeros(size_t(256 * inputs + outputs * nodes + 256 * outputs));
    }
    return b;
}

// The pointer is borrowed, so the tag must outlive it. MvCast gives null for a tag of another
// class, so callers pass tags made as lut8 or lut16.
MvICCLutTag* AsLut(const MvObjectPtr<MvICCTag>& tag) { return MvCast<MvICCLutTag>(tag.Get()); }

}  // namespace

// Writes through the accessors and then looks at raw bytes, because reading back alone would miss
// a wrong position used in both directions.
TEST(MvICCLutTag, Lut8LayoutOffsets)
{
    MvObjectPtr<MvICCTag> tag = MakeFileOrderTag(MvICCSig::Lut8, MvICCSig::AToB0, LutBytes(false, 3, 3, 17));
    MvICCLutTag* lut = AsLut(tag);
    EXPECT_EQ(lut->GetInputEntries(), 256);
    EXPECT_EQ(lut->GetOutputEntries(), 256);
    EXPECT_EQ(lut->GetCLUTNodeCount(), 4913);
    EXPECT_EQ(lut->GetText(), MvString("Input: 256, Output: 256, LUT: 17 points"));
    // An accessor call handles one entry across the channels, one value per channel. The last
    // argument chooses the direction: true stores the values, false fetches them.
    MvArray<int> v{7, 8, 9};
    lut->CLUTNode8(0, v, true);
    lut->OutputEntry8(0, v, true);
    lut->InputEntry8(1, v, true);
    const uint8_t* d = lut->GetData(GetHostByteOrder()).bytes;
    EXPECT_EQ(d[808], 7);  // the CLUT starts after 3 x 256 input entries
    EXPECT_EQ(d[809], 8);
    EXPECT_EQ(d[15547], 7);  // the output tables after 808 + 4913 x 3
    EXPECT_EQ(d[15547 + 256], 8);
    // Entry 1 of channel 0 is at 40 + 1 = 41, and channel 1 follows a whole table of 256 entries
    // later, at 297.
    EXPECT_EQ(d[41], 7);
    EXPECT_EQ(d[40 + 256 + 1], 8);
    // Starts empty: the read itself has to give the array one slot per output channel.
    MvArray<int> back;
    lut->OutputEntry8(0, back, false);
    EXPECT_EQ(std::vector<int>(back.begin(), back.end()), (std::vector<int>{7, 8, 9}));
    // GetCLUTNode scales to 0..1, so an 8-bit table divides by 255, where a 16-bit one divides by
    // 65535.
    EXPECT_TRUE(ValuesNear(lut->GetCLUTNode(0), {7 / 255.0, 8 / 255.0, 9 / 255.0}, 1e-12));
    EXPECT_EQ(lut->GetCLUTNode(0).GetColorType(), int(MvColorType::NormClass));
}

TEST(MvICCLutTag, AccessorBounds)
{
    // Two inputs on a grid of 3 give 9 nodes, so node 8 is the last valid one. The 16-bit tag has
    // different curve lengths, 5 and 7, so that mixing up input and output limits shows.
    MvObjectPtr<MvICCTag> tag8 = MakeFileOrderTag(MvICCSig::Lut8, MvICCSig::AToB0, LutBytes(false, 2, 1, 3));
    MvObjectPtr<MvICCTag> tag16 = MakeFileOrderTag(MvICCSig::Lut16, MvICCSig::AToB0, LutBytes(true, 2, 1, 3, 5, 7));
    MvArray<int> v;
    struct Case {
        const char* what;
        std::function<void()> call;
        // The expected MvErr code, or 0 when the call must succeed.
        int code;
    };
    // Limits are tried in pairs, the last valid index and the one after it, so a check that is off
    // by one fails in one direction or the other.
    const Case cases[] = {
        {"input 8 at 255", [&] { AsLut(tag8)->InputEntry8(255, v, false); }, 0},
        {"input 8 at 256", [&] { AsLut(tag8)->InputEntry8(256, v, false); }, MvErr::IndexError},
        {"input 8 at -1", [&] { AsLut(tag8)->InputEntry8(-1, v, false); }, MvErr::IndexError},
        {"input 16 at n-1", [&] { AsLut(tag16)->InputEntry16(4, v, false); }, 0},
        {"input 16 at n", [&] { AsLut(tag16)->InputEntry16(5, v, false); }, MvErr::IndexError},
        {"output 16 at m", [&] { AsLut(tag16)->OutputEntry16(7, v, false); }, MvErr::IndexError},
        {"node 8 at g^i - 1", [&] { AsLut(tag8)->CLUTNode8(8, v, false); }, 0},
        {"node 8 at g^i", [&] { AsLut(tag8)->CLUTNode8(9, v, false); }, MvErr::IndexError},
        {"node 16 at g^i", [&] { AsLut(tag16)->CLUTNode16(9, v, false); }, MvErr::IndexError},
        {"8-bit access to lut16", [&] { AsLut(tag16)->CLUTNode8(0, v, false); }, MvErr::InvalidICCTag},
        {"grid node of another size", [&] { AsLut(tag8)->SetGridNode(0, MakeVector({0.5, 0.5})); }, MvErr::DimMismatch},
        {"matrix 2 x 3", [&] { AsLut(tag8)->SetMatrix(MvMatrix(2, 3)); }, MvErr::DimMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.code == 0)
            EXPECT_NO_THROW(c.call());
        else
            ExpectErrorCode(c.code, c.call);
    }
    // Tables that pass the end of the data: the last output entries are out of reach.
    MvBEBytes cut = LutBytes(true, 2, 1, 3, 5, 7);
    MvObjectPtr<MvICCTag> shortTag;
    shortTag.Adopt(NewICCTag(MvICCSig::Lut16, MvICCSig::AToB0));
    // The full body is 44 + 2 x (2 x 5 + 9 + 7) = 96 bytes. Without the last two, output entry 5
    // at bytes 92 and 93 is still whole, while entry 6 at 94 is gone.
    shortTag->SetData(cut.Data(), cut.Size() - 2, kICCFileOrder);
    EXPECT_NO_THROW(AsLut(shortTag)->OutputEntry16(5, v, false));
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { AsLut(shortTag)->OutputEntry16(6, v, false); });
    MvObjectPtr<MvICCTag> tiny = MakeFileOrderTag(MvICCSig::Lut8, MvICCSig::AToB0, MvBEBytes().Zeros(43));
    // With so short a body the channel count is already refused; the error does not wait for a
    // table access.
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { AsLut(tiny)->GetInputChannels(); });
    // A grid whose g^i passes the cap is refused before any size is computed from it.
    MvObjectPtr<MvICCTag> huge = MakeFileOrderTag(MvICCSig::Lut16, MvICCSig::AToB0, MvBEBytes().U8(15).U8(3).U8(255).Zeros(45));
    // 255 to the power 15 is about 1e36, far beyond int64_t, so multiplying first and checking
    // afterwards would overflow.
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { AsLut(huge)->CLUTNode16(0, v, false); });

    // The full-scale value 1.0 is stored as 65535 and divides back to exactly 1, which allows a
    // tolerance of 0.
    AsLut(tag16)->SetGridNode(8, MakeVector({1.0}));
    EXPECT_TRUE(ValuesNear(AsLut(tag16)->GetCLUTNode(8), {1.0}, 0));
    MvMatrix m(3, 3);
    // Values are given row by row, so -0.25 lands in row 2, column 0. It is -16384 / 65536, which
    // s15Fixed16 holds exactly.
    m.SetValues(3, 3, 1.0, 0.5, 0.0, 0.0, 1.0, 0.0, -0.25, 0.0, 2.0);
    AsLut(tag8)->SetMatrix(m);
    EXPECT_NEAR(AsLut(tag8)->GetMatrix().GetValue(2, 0), -0.25, 1e-9);
}

TEST(MvICCLutTag, TextFormRoundTrip)
{
    // Curve lengths 4 and 3 differ from each other and from the channel count, so swapped
    // dimensions cannot give the same text.
    MvBEBytes bytes = LutBytes(true, 2, 2, 3, 4, 3);
    MvObjectPtr<MvICCTag> source = MakeFileOrderTag(MvICCSig::Lut16, MvICCSig::AToB0, bytes);
    MvICCLutTag* lut = AsLut(source);
    MvArray<int> v(2);
    // The two channels get unlike values, so an exchange of channels or entries changes the dump
    // and the final byte comparison.
    for (int j = 0; j < 4; ++j) {
        v[0] = 1000 * j;
        v[1] = 65535 - j;
        lut->InputEntry16(j, v, true);
    }
    for (int node = 0; node < 9; ++node) {
        v[0] = node * 7;
        v[1] = node * 7000;
        lut->CLUTNode16(node, v, true);
    }
    for (int j = 0; j < 3; ++j) {
        v[0] = j;
        v[1] = 30000 + j;
        lut->OutputEntry16(j, v, true);
    }
    MvMatrix m(3, 3);
    m.SetValues(3, 3, 1.0, 0.5, 0.0, 0.0, 1.0, 0.0, -0.25, 0.0, 2.0);
    lut->SetMatrix(m);
    const std::string dump = DumpText([&](MvXStream& s) { lut->Dump(s); });
    // Each of the five header lines is a label padded to 20 columns, a tab, one digit and a line
    // break: 5 x 23 = 115 characters.
    EXPECT_EQ(dump.substr(0, 115), "Input channels:     \t2\nOutput channels:    \t2\nInput curve length: \t4\n"
                                   "Output curve length:\t3\nGrid size:          \t3\n");
    EXPECT_NE(dump.find("Matrix:             \t1.0000 0.5000 0.0000\n                    \t0.0000 1.0000 0.0000\n"), std::string::npos);
    // A LUT line is the node index, its grid coordinates and its outputs. Node 1 has the
    // coordinates 0 1, so the last input varies fastest.
    EXPECT_NE(dump.find("\nLUT:\n0\t0\t0\t0\t0\n1\t0\t1\t7\t7000\n"), std::string::npos);
    EXPECT_NE(dump.find("\nOutputCurves:\n0\t0\t30000\n"), std::string::npos);

    MvObjectPtr<MvICCTag> target;
    target.Adopt(NewICCTag(MvICCSig::Lut16, MvICCSig::AToB0));
    // The target starts without data, so its channel counts, grid and table lengths have to come
    // from the header lines of the text.
    target->SetFromText(dump.c_str());
    const MvICCTagData a = source->GetData(GetHostByteOrder());
    const MvICCTagData b = target->GetData(GetHostByteOrder());
    // Must stop the test on a mismatch, since the memcmp below reads a.length bytes from both
    // blocks.
    ASSERT_EQ(a.length, b.length);
    EXPECT_EQ(std::memcmp(a.bytes, b.bytes, size_t(a.length)), 0);

    // Node indexes of the text are checked against the grid.
    std::string bad = dump;
    // The line has the right five columns, so the index alone is at fault: a 3 x 3 grid ends at
    // node 8.
    bad += "\nLUT:\n9\t0\t0\t1\t1\n";
    ExpectErrorCode(MvErr::IndexError, [&] { target->SetFromText(bad.c_str()); });
    // Header values no integer holds are out of range (found by fuzzing: "nan").
    for (const char* header : {"Input channels:nan", "Grid size: 4.4e21\nLUT:\n"}) {
        SCOPED_TRACE(header);
        ExpectErrorCode(MvErr::FormatErr, [&] { target->SetFromText(header); });
    }
    // Lines of the wrong count are skipped.
    target->SetFromText("LUT:\n0\t0\t0\t5\n");
    MvArray<int> node;
    AsLut(target)->CLUTNode16(0, node, false);
    EXPECT_EQ(node[0], 0);
}

namespace {

// A lutAtoB body: 2 inputs, 3 outputs; B curves (3 "curv" of 3 entries: 2 bytes of
// padding each), a matrix, M curves (3 "para"), a 2 x 2 CLUT of precision 2, A curves
// (2 "curv" identities).
MvBEBytes AToBBytes()
{
    MvBEBytes b;
    b.U8(2).U8(3).U16(0);
    // Offsets include the 8 bytes of type header: 8 + 4 + 5 x 4 = 32 for the first element. A B
    // curve takes 12 bytes plus 3 entries of 2 and padding, 20 in all. The following elements come
    // out at 92, 140, 188 and 232, and must be written in just this order.
    const uint32_t bOffset = 32, matrixOffset = bOffset + 3 * 20, mOffset = matrixOffset + 48;
    const uint32_t clutOffset = mOffset + 3 * 16, aOffset = clutOffset + 20 + 4 * 3 * 2;
    b.U32(bOffset).U32(matrixOffset).U32(mOffset).U32(clutOffset).U32(aOffset);
    for (int k = 0; k < 3; ++k)
        b.U32(MvICCSig::Curve).U32(0).U32(3).U16(0).U16(0x8000).U16(0xFFFF).U16(0);
    // Twelve values: the 3 x 3 part is the identity, and the last of the three added offsets is
    // 0xFFFF8000, or -0.5, to check the sign.
    for (int i = 0; i < 12; ++i)
        b.U32(uint32_t(i % 4 == 0 ? 0x10000 : (i == 11 ? 0xFFFF8000 : 0)));
    for (int k = 0; k < 3; ++k)
        b.U32(MvICCSig::Parametric).U32(0).U16(0).U16(0).U32(0x00020000);
    // The CLUT header has 16 bytes for grid sizes, of which two are used here, then the bytes per
    // value and 3 of padding.
    b.U8(2).U8(2).Zeros(14).U8(2).Zeros(3);
    // Running values make a node's place visible: node 3 begins at value 3 x 3 = 9, so it reads
    // 9000, 10000, 11000.
    for (int v = 0; v < 12; ++v)
        b.U16(uint16_t(1000 * v));
    for (int k = 0; k < 2; ++k)
        b.U32(MvICCSig::Curve).U32(0).U32(0);
    return b;
}

}  // namespace

TEST(MvICCLutTag, LutAtoBElements)
{
    const MvBEBytes bytes = AToBBytes();
    MvObjectPtr<MvICCTag> tag = MakeFileOrderTag(MvICCSig::LutAtoB, MvICCSig::AToB0, bytes);
    auto* lut = MvCast<MvICC4LutTag>(tag.Get());
    EXPECT_EQ(lut->GetElementOffset(MvICC4LutTag::kBCurves), 32u);
    // An unknown element number gives offset 0, the same answer as for an element that is absent.
    EXPECT_EQ(lut->GetElementOffset(7), 0u);
    // A curves stand on the input side of an AToB tag and B curves on the output side, so their
    // counts follow 2 and 3. The matrix has no curves and gives 0.
    EXPECT_EQ(lut->GetChannelCount(MvICC4LutTag::kACurves), 2);
    EXPECT_EQ(lut->GetChannelCount(MvICC4LutTag::kBCurves), 3);
    EXPECT_EQ(lut->GetChannelCount(MvICC4LutTag::kMatrix), 0);
    const MvArray<int32_t> matrix = lut->GetMatrix();
    EXPECT_EQ(matrix[0], 0x10000);
    EXPECT_EQ(matrix[11], int32_t(0xFFFF8000));
    const MvCLUT clut = lut->GetCLUT();
    EXPECT_EQ(clut.GetInputCount(), 2);
    EXPECT_EQ(clut.GetNodeCount(), 4);
    MvVector node(3);
    clut.GetNode(3, node);
    EXPECT_TRUE(ValuesNear(node, {9000 / 65535.0, 10000 / 65535.0, 11000 / 65535.0}, 1e-12));

    std::vector<MvObjectPtr<MvICCTag>> curves;
    lut->ReadCurves(lut->GetElement(MvICC4LutTag::kBCurves), 3, curves);
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[2]->GetData(kICCFileOrder).length, 12);  // 4 + 2 x 3, padded to 12
    EXPECT_TRUE(ValuesNear(MvCast<MvICCCurveTag>(curves[1].Get())->GetValues(0, 1), {0, 32768 / 65535.0, 1}, 1e-12));
    lut->ReadCurves(lut->GetElement(MvICC4LutTag::kMCurves), 3, curves);
    // Set to a value no curve type uses, so the 0 expected below proves that GetParameters filled
    // it in.
    int type = -1;
    MvVector parameters;
    MvCast<MvICCParametricCurveTag>(curves[0].Get())->GetParameters(type, parameters);
    EXPECT_EQ(type, 0);
    EXPECT_TRUE(ValuesNear(parameters, {2.0}, 0));
    // Only two A curves exist and they end at 232 + 2 x 12 = 256, the end of the tag, so a third
    // would start past the data.
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { lut->ReadCurves(lut->GetElement(MvICC4LutTag::kACurves), 3, curves); });

    // Written back in file order, the tag keeps its bytes.
    MvBuffer out;
    tag->Write(out);
    // Skips the 8 bytes of type signature and reserved field that Write puts before the body.
    EXPECT_EQ(std::string(out.GetData() + 8, size_t(bytes.Size())), std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size())));

    const std::string dump = DumpText([&](MvXStream& s) { tag->Dump(s); });
    EXPECT_EQ(dump.substr(0, 65), "Input channels: 2\nOutput channels: 3\nGrid size: 2 2\nPrecision: 2\n");
    // 0x8000 is 32768 / 65535 = 0.500008, printed with five decimals as 0.50001.
    EXPECT_NE(dump.find("B curves:\nB curve 0\n0\t0.00000\n1\t0.50001\n2\t1.00000\nB curve 1\n"), std::string::npos);
    EXPECT_NE(dump.find("Matrix:\n0\t1.000000\n1\t0.000000\n"), std::string::npos);
    EXPECT_NE(dump.find("LUT:\n0\t0\t0\t0\t1000\t2000\n"), std::string::npos);
}

TEST(MvICCLutTag, LutAtoBWithoutElementsAndBadOffsets)
{
    // The 22 zero bytes leave all five element offsets at 0, so the tag has channel counts but no
    // elements.
    MvObjectPtr<MvICCTag> bare = MakeFileOrderTag(MvICCSig::LutBtoA, MvICCSig::BToA0, MvBEBytes().U8(3).U8(3).Zeros(22));
    auto* lut = MvCast<MvICC4LutTag>(bare.Get());
    // An absent matrix reads as the identity with zero offsets, so callers need no case of their
    // own for it.
    const MvArray<int32_t> m = lut->GetMatrix();
    EXPECT_EQ(std::vector<int32_t>(m.begin(), m.end()),
              (std::vector<int32_t>{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x10000, 0, 0, 0}));
    EXPECT_EQ(lut->GetCLUT().GetInputCount(), 0);
    const std::string dump = DumpText([&](MvXStream& s) { bare->Dump(s); });
    // The dump takes its counts from the CLUT, which is absent, and so prints 0 although the tag's
    // own bytes say 3 and 3.
    EXPECT_EQ(dump.substr(0, 37), "Input channels: 0\nOutput channels: 0\n");
    EXPECT_NE(dump.find("A curves:\nNone\n\nB curves:\nNone\n"), std::string::npos);

    // Offset 4 points into the tag's own header, and 400 below points past its end; the two get
    // different error codes.
    MvObjectPtr<MvICCTag> low = MakeFileOrderTag(MvICCSig::LutAtoB, MvICCSig::AToB0, MvBEBytes().U8(1).U8(1).U16(0).U32(4).Zeros(16));
    ExpectErrorCode(MvErr::ArgErr, [&] { MvCast<MvICC4LutTag>(low.Get())->GetElement(MvICC4LutTag::kBCurves); });
    MvObjectPtr<MvICCTag> far = MakeFileOrderTag(MvICCSig::LutAtoB, MvICCSig::AToB0, MvBEBytes().U8(1).U8(1).U16(0).U32(400).Zeros(16));
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { MvCast<MvICC4LutTag>(far.Get())->GetElement(MvICC4LutTag::kBCurves); });
    MvObjectPtr<MvICCTag> clut = MakeFileOrderTag(MvICCSig::LutAtoB, MvICCSig::AToB0,
                                                  MvBEBytes().U8(2).U8(3).U16(0).Zeros(12).U32(32).U32(0).U8(200).U8(200).Zeros(14).U8(2).Zeros(3));
    // The grid asks for 200 x 200 x 3 values of 2 bytes, 240000 in all, and none follow. Changing
    // the byte order has to know the table's extent, so GetData already fails.
    ExpectErrorCode(MvErr::InvalidICCTag, [&] { clut->GetData(GetHostByteOrder()); });
}

TEST(MvICCLutTag, RealLutTagsOfThePublicProfiles)
{
    struct Case {
        const char* path;
        uint32_t signature;
        int inputs;
        int outputs;
    };
    const Case cases[] = {
        {"/usr/share/color/icc/LCMSLABI.ICM", MvICCSig::AToB0, 3, 3},
        {"/usr/share/color/icc/ITULab.icc", MvICCSig::AToB0, 3, 3},
        {kCMYKPrinterProfilePath, MvICCSig::AToB0, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        MvObjectPtr<MvICCProfile> profile;
        profile.Adopt(new MvICCProfile);
        profile->ReadFile(MvFileSpec(c.path), 2);
        MvICCTag* tag = profile->GetTag(c.signature, true);
        ASSERT_NE(tag, nullptr);
        // A profile may store this tag in either family, so the cast decides which accessors
        // apply.
        if (auto* lut = MvCast<MvICCLutTag>(tag)) {
            EXPECT_EQ(lut->GetInputChannels(), c.inputs);
            EXPECT_EQ(lut->GetOutputChannels(), c.outputs);
            // The last node is the one that fails first if the table size is computed wrongly.
            const MvVector last = lut->GetCLUTNode(int(lut->GetCLUTNodeCount() - 1));
            EXPECT_EQ(last.GetDim(), c.outputs);
        } else {
            auto* lut4 = MvCast<MvICC4LutTag>(tag);
            ASSERT_NE(lut4, nullptr);
            EXPECT_EQ(lut4->GetCLUT().GetInputCount(), c.inputs);
        }
        EXPECT_GT(DumpText([&](MvXStream& s) { tag->Dump(s); }).size(), 1000u);
    }
    MvObjectPtr<MvICCProfile> crayons;
    crayons.Adopt(new MvICCProfile);
    crayons->ReadFile(MvFileSpec("/usr/share/color/icc/colord/Crayons.icc"), 2);
    auto* b2a0 = MvCast<MvICC4LutTag>(crayons->GetTag(MvICCSig::BToA0, true));
    ASSERT_NE(b2a0, nullptr);
    std::vector<MvObjectPtr<MvICCTag>> curves;
    // B curves are on the PCS side in a BToA tag too, where they come first, so their count is
    // that of the inputs.
    b2a0->ReadCurves(b2a0->GetElement(MvICC4LutTag::kBCurves), b2a0->GetChannelCount(MvICC4LutTag::kBCurves), curves);
    EXPECT_EQ(curves.size(), 3u);
}

TEST(MvICCLutTag, CurveTablesInOnePassMatchTheEntries)
{
    MvObjectPtr<MvICCProfile> p;
    p.Adopt(new MvICCProfile);
    p->ReadFile(MvFileSpec(MvString(kCMYKPrinterProfilePath)), 2);
    // The two directions swap the input and output channel counts, so a routine that confuses them
    // fails on one of the tags.
    for (uint32_t sig : {MvICCSig::AToB0, MvICCSig::BToA0}) {
        auto* tag = MvCast<MvICCLutTag>(p->GetTag(sig, true));
        ASSERT_NE(tag, nullptr);
        for (bool output : {false, true}) {
            std::vector<double> tables;
            // The last argument is the divisor that brings 16-bit entries to 0..1.
            tag->GetCurveTables(output, tables, 65535.0);
            const int channels = output ? tag->GetOutputChannels() : tag->GetInputChannels();
            const int entries = output ? tag->GetOutputEntries() : tag->GetInputEntries();
            ASSERT_EQ(tables.size(), size_t(channels * entries));
            MvArray<int> values;
            for (int j = 0; j < entries; ++j) {
                // The accessors go entry by entry across channels, while the tables hold one whole
                // channel after another; hence the index c * entries + j.
                output ? tag->OutputEntry16(j, values, false) : tag->InputEntry16(j, values, false);
                for (int c = 0; c < channels; ++c)
                    ASSERT_EQ(tables[size_t(c * entries + j)], values[c] / 65535.0) << c << " " << j;
            }
        }
    }
}
