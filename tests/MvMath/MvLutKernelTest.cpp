#include "MvMath/MvLutKernel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "MvColor/Science/MvColors.h"
#include "MvCore/MvConvert.h"
#include "MvMath/MvColorTypeBounds.h"
#include "MvMath/MvThreadTrafo.h"
#include "MvMath/MvTrafoLutTrafo.h"
#include "MvSystem/MvSystem.h"
#include "MvTools/MvGlobalSettings.h"

namespace {

constexpr int kLab = MV_FOURCC('L', 'a', 'b', ' ');
constexpr int kCmyk = MV_FOURCC('C', 'M', 'Y', 'K');

// A smooth source of n inputs (each 0..1 over the table's range) to d outputs whose
// values sweep beyond the code bounds of Lab and CMYK, so clamping is reached as well.
class WaveTrafo : public MvTrafo {
public:
    WaveTrafo(int n, int d, int type) : mIn(n), mOut(d), mType(type) {}
    int GetSrcDim() const override { return mIn; }
    int GetDstDim(int) const override { return mOut; }
    int GetDstColorType(int) const override { return mType; }
    bool Prepare(int) override { return true; }
    MvVector Transform(const MvVector& in, MvTrafoInfo**) override
    {
        MvVector out(mOut, mType);
        for (int r = 0; r < mOut; ++r) {
            double y = 0.0;
            for (int i = 0; i < mIn; ++i)
                y += std::sin((r + 1.7) * in[i] * 0.031 + i) * (i + 1);
            out[r] = 50.0 + 35.0 * y;
        }
        return out;
    }

private:
    int mIn;
    int mOut;
    int mType;
};

uint64_t gState = 0;

unsigned NextCode(unsigned mask)
{
    gState = gState * 6364136223846793005ull + 1442695040888963407ull;
    return unsigned(gState >> 33) & mask;
}

// width x rows pixels of n channels and extra samples: random rows, then ramps (all
// channels equal, so fractions tie), codes on grid nodes and runs of equal pixels.
template <class T>
std::vector<T> TestImage(int width, int rows, int n, int extra)
{
    const unsigned mask = sizeof(T) == 1 ? 0xFFu : 0xFFFFu;
    std::vector<T> image(size_t(width) * rows * (n + extra));
    size_t k = 0;
    for (int r = 0; r < rows; ++r) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < n + extra; ++c, ++k) {
                if (r % 4 == 0)
                    image[k] = T(NextCode(mask));
                else if (r % 4 == 1)
                    image[k] = T((x * (mask + 1) / width) & mask);
                else if (r % 4 == 2)
                    image[k] = T(c % 2 == 0 ? (x % 2) * mask : (x * 37) & mask);
                else  // runs of 1 to 7 equal pixels, across the kernels' blocks of 32
                    image[k] = T(((x * x / 40) * 29 + c * 11) & mask);
            }
        }
    }
    return image;
}

// The expected pixel: the codes to values over the input range (0..1 without one), the
// general (unspecialised) lookup, the values to codes over the type's bounds (typeBounds)
// or over 0..1.
template <class T>
void ExpectedPixel(MvTrafoLutTrafo& lut, const T* in, T* out, bool typeBounds)
{
    constexpr bool kWide = sizeof(T) == 2;
    const int n = lut.GetSrcDim();
    const int d = lut.GetDstDim(0);
    const bool ranged = lut.GetInputMin().GetDim() == n;
    MvVector x(n);
    for (int i = 0; i < n; ++i) {
        const double lo = ranged ? lut.GetInputMin()[i] : 0.0;
        const double hi = ranged ? lut.GetInputMax()[i] : 1.0;
        x[i] = kWide ? UInt16ToDoubleRange(in[i], lo, hi) : UInt8ToDoubleRange(in[i], lo, hi);
    }
    const MvVector y = lut.MvLutTrafo::Apply(x, nullptr);
    const int encoding = kWide ? 2 : 1;
    const MvVector lo = typeBounds ? MvColors::GetMinVector(lut.GetDstColorType(0), encoding) : MvVector(d);
    MvVector hi = typeBounds ? MvColors::GetMaxVector(lut.GetDstColorType(0), encoding) : MvVector(d);
    if (!typeBounds)
        hi.Fill(1.0);
    for (int j = 0; j < d; ++j)
        out[j] = kWide ? DoubleToUInt16Range(y[j], lo[j], hi[j]) : DoubleToUInt8Range(y[j], lo[j], hi[j]);
}

struct Case {
    int inputs;
    int scheme;
    int fill;  // kMvLutPrecomputed, or kMvLutLazy completed by the lookups of the test
    int points;
    bool ranged;
    int dstType;
};

const Case kCases[] = {
    {1, kMvWeightsMultilinear, kMvLutPrecomputed, 9, true, kCmyk},
    {2, kMvWeightsSimplex, kMvLutPrecomputed, 7, false, kLab},
    {3, kMvWeightsSimplex, kMvLutPrecomputed, 9, false, kCmyk},
    {3, kMvWeightsSimplexLinearFourth, kMvLutPrecomputed, 6, true, kLab},
    {3, kMvWeightsTetraMultilinear, kMvLutLazy, 5, true, kCmyk},
    {3, kMvWeightsMultilinear, kMvLutPrecomputed, 5, false, kCmyk},  // general path
    {4, kMvWeightsSimplexLinearFourth, kMvLutPrecomputed, 5, true, kLab},
    {4, kMvWeightsTetraMultilinear, kMvLutPrecomputed, 4, false, kLab},
    {4, kMvWeightsSimplexLinearFourth, kMvLutLazy, 3, false, kLab},
};

MvObjectPtr<MvTrafoLutTrafo> MakeTable(const Case& c)
{
    MvObjectPtr<WaveTrafo> source;
    source.Adopt(new WaveTrafo(c.inputs, c.dstType == kCmyk ? 4 : 3, c.dstType));
    MvObjectPtr<MvTrafoLutTrafo> lut;
    lut.Adopt(new MvTrafoLutTrafo(c.scheme));
    if (c.ranged) {
        MvVector lo(c.inputs), hi(c.inputs);
        for (int i = 0; i < c.inputs; ++i) {
            lo[i] = -20.0 * i;
            hi[i] = 100.0 + 7.0 * i;
        }
        lut->SetInputRange(lo, hi);
    }
    lut->SetTrafo(source.Get(), MvArray<int>(c.inputs, c.points), c.fill);
    if (c.fill == kMvLutLazy) {
        // Every node computed through lookups at the nodes: the table becomes complete.
        MvVector input;
        for (int node = 0; node < lut->GetCLUT().GetNodeCount(); ++node) {
            lut->GetNodeInput(input, node);
            lut->Apply(input, nullptr);
        }
    }
    return lut;
}

template <class T>
void Apply(const MvTrafo& t, int width, int rows, const T* src, T* dst, int srcExtra, int dstExtra)
{
    if constexpr (sizeof(T) == 1)
        t.ApplyPixels8(width, rows, src, dst, srcExtra, dstExtra, nullptr);
    else
        t.ApplyPixels16(width, rows, src, dst, srcExtra, dstExtra, nullptr);
}

template <class T>
void ApplyDirect(const MvTrafo& t, int count, const T* const* src, T* const* dst, const int* ss, const int* ds)
{
    if constexpr (sizeof(T) == 1)
        t.ApplyPixels8Direct(count, src, dst, ss, ds, nullptr);
    else
        t.ApplyPixels16Direct(count, src, dst, ss, ds, nullptr);
}

// Every pixel of a test image (one extra source sample, two extra destination samples
// that must stay untouched) against the expected pixel.
template <class T>
void CheckImage(MvTrafoLutTrafo& lut, bool typeBounds = true)
{
    const int n = lut.GetSrcDim();
    const int d = lut.GetDstDim(0);
    const int width = 97;
    const int rows = 30;
    const std::vector<T> src = TestImage<T>(width, rows, n, 1);
    std::vector<T> dst(size_t(width) * rows * (d + 2), T(0x5A5A));
    ASSERT_TRUE(lut.SupportsPixels8() && lut.SupportsPixels16());
    Apply<T>(lut, width, rows, src.data(), dst.data(), 1, 2);
    T expected[8];
    for (int p = 0; p < width * rows; ++p) {
        ExpectedPixel<T>(lut, &src[size_t(p) * (n + 1)], expected, typeBounds);
        for (int j = 0; j < d; ++j)
            ASSERT_EQ(dst[size_t(p) * (d + 2) + j], expected[j]) << "pixel " << p << " channel " << j;
        ASSERT_EQ(dst[size_t(p) * (d + 2) + d], T(0x5A5A));
        ASSERT_EQ(dst[size_t(p) * (d + 2) + d + 1], T(0x5A5A));
    }
}

// The same pixels walked backwards: channel pointers at the last pixel, negative steps.
template <class T>
void CheckNegativeSteps(MvTrafoLutTrafo& lut)
{
    const int n = lut.GetSrcDim();
    const int d = lut.GetDstDim(0);
    const int count = 500;
    const std::vector<T> src = TestImage<T>(count, 1, n, 0);
    std::vector<T> forward(size_t(count) * d);
    std::vector<T> backward(size_t(count) * d);
    const auto ns = static_cast<size_t>(n);
    const auto dsize = static_cast<size_t>(d);
    std::vector<const T*> in(ns), inBack(ns);
    std::vector<T*> out(dsize), outBack(dsize);
    std::vector<int> ss(ns, n), ssBack(ns, -n), ds(dsize, d), dsBack(dsize, -d);
    for (int i = 0; i < n; ++i) {
        in[size_t(i)] = src.data() + i;
        inBack[size_t(i)] = src.data() + size_t(count - 1) * n + i;
    }
    for (int j = 0; j < d; ++j) {
        out[size_t(j)] = forward.data() + j;
        outBack[size_t(j)] = backward.data() + size_t(count - 1) * d + j;
    }
    ApplyDirect<T>(lut, count, in.data(), out.data(), ss.data(), ds.data());
    ApplyDirect<T>(lut, count, inBack.data(), outBack.data(), ssBack.data(), dsBack.data());
    EXPECT_EQ(forward, backward);
}

// Source and destination in one buffer of equal pixel sizes.
template <class T>
void CheckInPlace(MvTrafoLutTrafo& lut)
{
    const int n = lut.GetSrcDim();
    const int d = lut.GetDstDim(0);
    const int size = std::max(n, d) + 1;
    const int width = 64;
    const int rows = 9;
    const std::vector<T> src = TestImage<T>(width, rows, n, size - n);
    std::vector<T> separate(size_t(width) * rows * size);
    Apply<T>(lut, width, rows, src.data(), separate.data(), size - n, size - d);
    std::vector<T> shared = src;
    Apply<T>(lut, width, rows, shared.data(), shared.data(), size - n, size - d);
    for (int p = 0; p < width * rows; ++p)
        for (int j = 0; j < d; ++j)
            ASSERT_EQ(shared[size_t(p) * size + j], separate[size_t(p) * size + j]) << p;
}

// Images through a thread transform on all cores (8) against the serial call of
// reference (the table itself by default): sizes from one pixel and fewer pixels than
// threads to rows that end inside a cache line, with and without extra samples, the
// destination at several sample offsets; extra samples stay as the serial call leaves them.
template <class T> void CheckThreaded(MvTrafoLutTrafo& lut, MvTrafoLutTrafo* reference = nullptr)
{
    MvTrafoLutTrafo& serialTable = reference ? *reference : lut;
    const int n = lut.GetSrcDim();
    const int d = lut.GetDstDim(0);
    struct Size {
        int width;
        int rows;
    };
    const Size sizes[] = {{1, 1}, {5, 1}, {3, 2}, {211, 2}, {211, 40}, {64, 33}, {1000, 9}};
    for (const Size& size : sizes) {
        for (const int extra : {0, 1}) {
            for (const size_t offset : {0, 1, 3, 13}) {
                SCOPED_TRACE(testing::Message() << size.width << " x " << size.rows << " extra " << extra
                                                << " offset " << offset << " bytes " << sizeof(T));
                const std::vector<T> src = TestImage<T>(size.width, size.rows, n, extra);
                const size_t samples = size_t(size.width) * size.rows * (d + extra);
                std::vector<T> serial(samples + 32, T(0x5A5A));
                std::vector<T> threaded(serial.size(), T(0x5A5A));
                Apply<T>(
                    serialTable, size.width, size.rows, src.data(), serial.data() + offset, extra, extra);
                Apply<T>(MvThreadTrafo(&lut, false, -1), size.width, size.rows, src.data(),
                    threaded.data() + offset, extra, extra);
                ASSERT_EQ(threaded, serial);
            }
        }
    }
    // Channel pointers: interleaved source, planar destination.
    const int count = 9001;
    const std::vector<T> src = TestImage<T>(count, 1, n, 0);
    std::vector<T> serial(size_t(count) * d), threaded(serial.size());
    std::vector<const T*> in(static_cast<size_t>(n));
    std::vector<T*> serialOut(static_cast<size_t>(d)), threadedOut(static_cast<size_t>(d));
    const std::vector<int> inSteps(static_cast<size_t>(n), n), outSteps(static_cast<size_t>(d), 1);
    for (int i = 0; i < n; ++i)
        in[size_t(i)] = src.data() + i;
    for (int j = 0; j < d; ++j) {
        serialOut[size_t(j)] = serial.data() + size_t(j) * count;
        threadedOut[size_t(j)] = threaded.data() + size_t(j) * count;
    }
    ApplyDirect<T>(serialTable, count, in.data(), serialOut.data(), inSteps.data(), outSteps.data());
    ApplyDirect<T>(MvThreadTrafo(&lut, false, -1), count, in.data(), threadedOut.data(), inSteps.data(),
        outSteps.data());
    EXPECT_EQ(threaded, serial);
}

class MvLutKernelTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobalSettings();
        gState = 0x853C49E6748FEA9Bull;
    }
    void TearDown() override
    {
        ResetGlobalSettings();
        SetCPUCountOverride(0);
    }
};

}  // namespace

TEST_F(MvLutKernelTest, PixelPathsEqualTheLookupThenTheCodeConversion)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.inputs << " inputs, scheme " << c.scheme << ", fill " << c.fill);
        MvObjectPtr<MvTrafoLutTrafo> lut = MakeTable(c);
        ASSERT_TRUE(lut->IsNodeComputed(lut->GetCLUT().GetNodeCount() - 1));
        CheckImage<uint8_t>(*lut);
        CheckImage<uint16_t>(*lut);
        CheckNegativeSteps<uint8_t>(*lut);
        CheckNegativeSteps<uint16_t>(*lut);
        CheckInPlace<uint8_t>(*lut);
        CheckInPlace<uint16_t>(*lut);
    }
}

TEST_F(MvLutKernelTest, EverySixteenBitCodeOfEachInputMapsAsTheLookupMapsIt)
{
    // Each input sweeps all 65536 codes (the nodes, the cell edges, both ends) while the
    // others take random codes: the 16-bit kernel computes cells by its own arithmetic
    // (four pixels at once where the processor has AVX2), not from the 8-bit tables.
    for (const Case& c : {kCases[3], kCases[7]}) {
        SCOPED_TRACE(testing::Message() << c.inputs << " inputs, scheme " << c.scheme);
        MvObjectPtr<MvTrafoLutTrafo> lut = MakeTable(c);
        const int n = c.inputs;
        const int d = lut->GetDstDim(0);
        constexpr int kCodes = 65536;
        for (int swept = 0; swept < n; ++swept) {
            SCOPED_TRACE(swept);
            std::vector<uint16_t> src(size_t(kCodes) * n);
            for (int p = 0; p < kCodes; ++p)
                for (int i = 0; i < n; ++i)
                    src[size_t(p) * n + i] = uint16_t(i == swept ? p : NextCode(0xFFFFu));
            std::vector<uint16_t> dst(size_t(kCodes) * d);
            lut->ApplyPixels16(kCodes, 1, src.data(), dst.data(), 0, 0, nullptr);
            uint16_t expected[8];
            for (int p = 0; p < kCodes; ++p) {
                ExpectedPixel<uint16_t>(*lut, &src[size_t(p) * n], expected, true);
                for (int j = 0; j < d; ++j)
                    ASSERT_EQ(dst[size_t(p) * d + j], expected[j]) << "code " << p << " channel " << j;
            }
        }
    }
}

TEST_F(MvLutKernelTest, IncompleteLazyAndDirectTablesConvertThroughTheLookup)
{
    for (const int fill : {kMvLutLazy, kMvLutDirect}) {
        SCOPED_TRACE(fill);
        MvObjectPtr<WaveTrafo> source;
        source.Adopt(new WaveTrafo(3, 4, kCmyk));
        MvObjectPtr<MvTrafoLutTrafo> lut;
        lut.Adopt(new MvTrafoLutTrafo(kMvWeightsSimplex));
        lut->SetTrafo(source.Get(), MvArray<int>(3, 9), fill);
        CheckImage<uint8_t>(*lut);
        CheckImage<uint16_t>(*lut);
    }
}

TEST_F(MvLutKernelTest, ModeAndRangeChangesReachThePixelPaths)
{
    MvObjectPtr<MvTrafoLutTrafo> lut = MakeTable(kCases[6]);
    lut->GetHyperSquareWeights()->SetMode(kMvWeightsMultilinear);  // general path now
    CheckImage<uint8_t>(*lut);
    lut->GetHyperSquareWeights()->SetMode(kMvWeightsSimplexLinearFourth);
    MvVector lo(4), hi(4);
    lo.Fill(10.0);
    hi.Fill(60.0);
    lut->SetInputRange(lo, hi);
    CheckImage<uint8_t>(*lut);
    CheckImage<uint16_t>(*lut);
}

TEST_F(MvLutKernelTest, WithoutColourTypeBoundsTheCodesSpanZeroToOne)
{
    // The colour-type services install the bounds; while none are installed, the kernel
    // and the general path alike convert every destination over 0..1.
    struct BoundsRemoved {
        const MvColorTypeBounds* installed = GetColorTypeBounds();
        BoundsRemoved() { SetColorTypeBounds(nullptr); }
        ~BoundsRemoved() { SetColorTypeBounds(installed); }
    };
    ASSERT_NE(GetColorTypeBounds(), nullptr);
    for (const Case& c : {kCases[3], kCases[5]}) {
        SCOPED_TRACE(testing::Message() << c.inputs << " inputs, scheme " << c.scheme);
        const BoundsRemoved removed;
        MvObjectPtr<MvTrafoLutTrafo> lut = MakeTable(c);
        CheckImage<uint8_t>(*lut, false);
        CheckImage<uint16_t>(*lut, false);
    }
}

TEST_F(MvLutKernelTest, NodesThatAreNoNumbersGiveTheCodesOfTheConversion)
{
    for (const Case& c : {kCases[2], kCases[6]}) {
        SCOPED_TRACE(c.inputs);
        MvObjectPtr<MvTrafoLutTrafo> lut = MakeTable(c);
        const int d = lut->GetDstDim(0);
        const double specials[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300};
        MvVector node(d, c.dstType);
        for (int k = 0; k < lut->GetCLUT().GetNodeCount(); k += 7) {
            for (int j = 0; j < d; ++j)
                node[j] = specials[size_t(k + j) % 4];
            lut->SetNodeOutput(k, node);
        }
        CheckImage<uint8_t>(*lut);
        CheckImage<uint16_t>(*lut);
    }
}

TEST_F(MvLutKernelTest, SpecialisedLookupsEqualTheGeneralScheme)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.inputs << " inputs, scheme " << c.scheme << ", fill " << c.fill);
        MvObjectPtr<MvTrafoLutTrafo> lut = MakeTable(c);
        // Two lazy tables of one source, filled by the lookups below: one specialised, one
        // through the general scheme.
        MvObjectPtr<WaveTrafo> source;
        source.Adopt(new WaveTrafo(c.inputs, lut->GetDstDim(0), c.dstType));
        MvTrafoLutTrafo fastLazy(c.scheme);
        MvTrafoLutTrafo generalLazy(c.scheme);
        for (MvTrafoLutTrafo* lazy : {&fastLazy, &generalLazy}) {
            lazy->SetInputRange(lut->GetInputMin(), lut->GetInputMax());
            lazy->SetTrafo(source.Get(), lut->GetCLUT().GetGridPointArray(), kMvLutLazy);
        }
        const auto expectSame = [](const MvVector& a, const MvVector& b) {
            ASSERT_EQ(a.GetDim(), b.GetDim());
            EXPECT_EQ(a.GetColorType(), b.GetColorType());
            ASSERT_EQ(std::memcmp(a.GetBuffer(), b.GetBuffer(), sizeof(double) * size_t(a.GetDim())), 0);
        };
        for (int k = 0; k < 3000; ++k) {
            SCOPED_TRACE(k);
            MvVector in(c.inputs);
            for (int i = 0; i < c.inputs; ++i) {
                const unsigned r = NextCode(0xFFFFFFu);
                // Some inputs on nodes, equal to each other or outside the grid.
                in[i] = r % 5 == 0 ? double(r % 4) / 3.0 : r % 11 == 0 ? in[0] : double(r) / 0xFFFFFF * 1.2 - 0.1;
                if (c.ranged)
                    in[i] = lut->GetInputMin()[i] + in[i] * (lut->GetInputMax()[i] - lut->GetInputMin()[i]);
            }
            expectSame(lut->Apply(in, nullptr), lut->MvLutTrafo::Apply(in, nullptr));
            expectSame(fastLazy.Apply(in, nullptr), generalLazy.MvLutTrafo::Apply(in, nullptr));
        }
        // The lazy tables computed the same nodes.
        for (int node = 0; node < lut->GetCLUT().GetNodeCount(); ++node)
            ASSERT_EQ(fastLazy.IsNodeComputed(node), generalLazy.IsNodeComputed(node)) << node;
    }
}

TEST_F(MvLutKernelTest, ThreadedImagesEqualTheSerialKernel)
{
    SetCPUCountOverride(8);
    for (const Case& c : {kCases[2], kCases[4], kCases[6]}) {
        SCOPED_TRACE(c.inputs);
        MvObjectPtr<MvTrafoLutTrafo> lut = MakeTable(c);
        // Complete tables run the kernel chosen once for all slices.
        ASSERT_NE(lut->PreparePixels(), nullptr);
        CheckThreaded<uint8_t>(*lut);
        CheckThreaded<uint16_t>(*lut);
        // A copy: its kernel and code tables are its own.
        MvObjectPtr<MvTrafoLutTrafo> copy;
        copy.Adopt(new MvTrafoLutTrafo(*lut));
        CheckThreaded<uint16_t>(*copy, lut.Get());
    }
}

TEST_F(MvLutKernelTest, OnlyCompleteKernelTablesPrepareTheirPixels)
{
    // The general path and a lazy table still filling keep their per-call checks; the
    // lazy table prepares once complete. The threaded slices of the filling table give
    // the serial values of the complete one.
    EXPECT_EQ(MakeTable(kCases[5])->PreparePixels(), nullptr);
    SetCPUCountOverride(8);
    const Case& c = kCases[8];
    MvObjectPtr<MvTrafoLutTrafo> complete = MakeTable(c);
    MvObjectPtr<WaveTrafo> source;
    source.Adopt(new WaveTrafo(c.inputs, 3, c.dstType));
    MvObjectPtr<MvTrafoLutTrafo> lazy;
    lazy.Adopt(new MvTrafoLutTrafo(c.scheme));
    lazy->SetTrafo(source.Get(), complete->GetCLUT().GetGridPointArray(), kMvLutLazy);
    EXPECT_EQ(lazy->PreparePixels(), nullptr);
    const int width = 150;
    const int rows = 7;
    const std::vector<uint8_t> src = TestImage<uint8_t>(width, rows, c.inputs, 0);
    std::vector<uint8_t> serial(size_t(width) * rows * 3);
    std::vector<uint8_t> threaded(serial.size());
    complete->ApplyPixels8(width, rows, src.data(), serial.data(), 0, 0, nullptr);
    MvThreadTrafo(lazy.Get(), false, -1)
        .ApplyPixels8(width, rows, src.data(), threaded.data(), 0, 0, nullptr);
    EXPECT_EQ(threaded, serial);
    MvVector input;
    for (int node = 0; node < lazy->GetCLUT().GetNodeCount(); ++node) {
        lazy->GetNodeInput(input, node);
        lazy->Apply(input, nullptr);
    }
    EXPECT_NE(lazy->PreparePixels(), nullptr);
}
