#pragma once

// The pixel kernels of MvLinkGeneric as templates, for the link's own units only:
// MvLinkGeneric.cpp, MvLinkKernels.cpp (the kernel entry points and the division kernels)
// and the units that instantiate the written-out kernels, one a family and input depth
// (MvLinkKernels<Family><Input>.cpp), which the build compiles side by side.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "MvCore/MvError.h"
#include "MvMath/MvLinkGeneric.h"
#include "MvTools/MvProgress.h"

namespace MvLinkDetail {

// The cell arithmetic of the kernels, with the nodes where NodeCoordinate puts them: the
// 16-bit input v lies t = v x (points - 1) / 65535 cells along the axis, taken in 16.16
// fixed point (rounded), so its cell is the integer part (the last cell at most) and its
// fraction the rest, in 1/65536 of a cell; 65535 takes the full fraction of the last cell
// and lands on the last node. Weights thus sum to kCellStep, and a result is the weighted
// sum / kCellStep, rounded.
constexpr uint32_t kCellStep = 65536;

struct GridCell {
    uint32_t cells;  // points - 1

    explicit GridCell(int points) : cells(uint32_t(points > 2 ? points - 1 : 1)) {}
    // The position in 16.16 fixed point: t x 65536 / 65535 = t + t / 65535, rounded
    // (t = v x cells < 2^24).
    uint32_t Position(uint32_t v) const
    {
        const uint32_t t = v * cells;
        return t + (t + 32767u) / 65535u;
    }
    uint32_t Index(uint32_t v) const
    {
        const uint32_t q = Position(v) >> 16;
        return q < cells ? q : cells - 1;
    }
    uint32_t Fraction(uint32_t v) const { return Position(v) - (Index(v) << 16); }
};

// A weighted sum of node values (weights summing to kCellStep) as a 16-bit value, rounded;
// the sum is at most 65535 x 65536, so adding the half stays in 32 bits.
inline uint32_t RoundedResult(uint32_t sum) { return (sum + kCellStep / 2) >> 16; }

// The value fK / kCellStep of the way from lower to upper, rounded (linear in the fourth
// input between the results of its two layers).
inline uint32_t Blend(uint32_t lower, uint32_t upper, uint32_t fK)
{
    return (lower * (kCellStep - fK) + upper * fK + kCellStep / 2) >> 16;
}

// A 16-bit value as the nearest 8-bit one (v x 255 / 65535, rounded).
inline uint8_t RoundTo8(uint32_t v) { return uint8_t((v + 128u) / 257u); }

// ---------------------------------------------------------------------------------------
// Kernels. Every kernel maps each input (curve table or raw, 8-bit x 257), finds the grid
// cell and the fraction of each input, walks the simplex of the cell from the base node
// along the inputs ordered by fraction (largest first, ties in channel order), sums the
// weighted node values in unsigned 32 bits and scales the sums back, rounded (GridCell).
// The division and shift kernels share that arithmetic; the shift ones serve grids of
// 2^k + 1 points. 8-bit results are the rounded 16-bit ones, rounded to 8 bits. Runs of
// equal input pixels are computed once and copied.



// Pixel pointers of one run: private copies of the caller's arrays, advanced by the
// caller's steps (read only when there is a second pixel).
template <class InT, class OutT>
struct Run {
    const InT* in[MvLinkGeneric::kMaxInputs];
    OutT* out[MvLinkGeneric::kMaxOutputs];
    int inSteps[MvLinkGeneric::kMaxInputs] = {};
    int outSteps[MvLinkGeneric::kMaxOutputs] = {};

    Run(int n, int m, int count, const void* const* inPtrs, void* const* outPtrs, const int* inStepArray,
        const int* outStepArray)
    {
        for (int c = 0; c < n; ++c)
            in[c] = static_cast<const InT*>(inPtrs[c]);
        for (int k = 0; k < m; ++k)
            out[k] = static_cast<OutT*>(outPtrs[k]);
        if (count > 1) {
            std::copy_n(inStepArray, n, inSteps);
            std::copy_n(outStepArray, m, outSteps);
        }
    }

    // Steps past the pixel at index i and the run of pixels equal to raw behind it,
    // copying its outputs; answers the index of the next pixel to compute (count at the
    // end). On return the pointers address that pixel.
    int64_t SkipRepeats(int n, int m, const uint32_t* raw, int64_t i, int64_t count)
    {
        for (++i; i < count; ++i) {
            bool same = true;
            for (int c = 0; c < n; ++c) {
                in[c] += inSteps[c];
                same &= *in[c] == raw[c];
            }
            for (int k = 0; k < m; ++k) {
                OutT* prev = out[k];
                out[k] += outSteps[k];
                if (same)
                    *out[k] = *prev;
            }
            if (!same)
                break;
        }
        return i;
    }

    uint32_t In(int c) const { return *in[c]; }
    OutT& Out(int k) { return *out[k]; }
};

// Interleaved pixels (channel c at the first channel's pointer + c, one step for all
// inputs and one for all outputs): one pointer moves instead of one per channel.
template <class InT, class OutT>
struct PackedRun {
    const InT* in;
    OutT* out;
    int inStep = 0;
    int outStep = 0;

    PackedRun(int, int, int count, const void* const* inPtrs, void* const* outPtrs, const int* inSteps,
        const int* outSteps)
        : in(static_cast<const InT*>(inPtrs[0])), out(static_cast<OutT*>(outPtrs[0]))
    {
        if (count > 1) {
            inStep = inSteps[0];
            outStep = outSteps[0];
        }
    }

    static bool Fits(int n, int m, int count, const void* const* inPtrs, void* const* outPtrs, const int* inSteps,
        const int* outSteps)
    {
        if (count < 2)
            return false;
        // Addresses compared as integers: planar pointers need not lie in one array.
        const auto at = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
        for (int c = 0; c < n; ++c)
            if (at(inPtrs[c]) != at(inPtrs[0]) + c * sizeof(InT) || inSteps[c] != inSteps[0])
                return false;
        for (int k = 0; k < m; ++k)
            if (at(outPtrs[k]) != at(outPtrs[0]) + k * sizeof(OutT) || outSteps[k] != outSteps[0])
                return false;
        return true;
    }

    int64_t SkipRepeats(int n, int m, const uint32_t* raw, int64_t i, int64_t count)
    {
        for (++i; i < count; ++i) {
            in += inStep;
            bool same = true;
            for (int c = 0; c < n; ++c)
                same &= in[c] == raw[c];
            OutT* prev = out;
            out += outStep;
            if (!same)
                break;
            for (int k = 0; k < m; ++k)
                out[k] = prev[k];
        }
        return i;
    }

    uint32_t In(int c) const { return in[c]; }
    OutT& Out(int k) { return out[k]; }
};

// A lazy run asks every 4096 pixels whether the table became complete, and then goes
// on without testing the nodes.
constexpr int64_t kLazyCheckInterval = 4096;

// Progress after a computed pixel and its copies, at the last pixel handled.
inline void ReportRun(MvProgress* progress, int64_t next, int64_t count)
{
    const int64_t last = next - 1;
    if (progress && (last & 0xFFFF) == 0xFFFF)
        progress->SetProgress(double(last) / double(count - 1));
}

// Simplex over all inputs, or over all but input 3 in the two layers of input 3's cell and
// linear between the two results (Blend).
enum class Scheme { Simplex, LinearK };

// Sample depths of the written-out kernels: 8-bit inputs through per-call tables of node
// offset and fraction, 16-bit inputs raw or through the curves; 16-bit and 8-bit outputs
// raw (rounded) or through the curves.
enum class InMode { In8, In16, In16Curve };

// The Steps modes serve output curves that are the identity on their entries (each the
// value at its own place, the 8-bit one rounded): they compute the entry instead of
// reading it (CurveStep), which keeps the curve tables out of the cache.
enum class OutMode { Out16, Out16Curve, Out16Steps, Out8, Out8Curve, Out8Steps };

template <OutMode O>
constexpr bool kOut8 = O == OutMode::Out8 || O == OutMode::Out8Curve || O == OutMode::Out8Steps;

// The first and last of three inputs in the stable descending order of their fractions,
// from the comparison bits f0 >= f1 (bit 0), f0 >= f2 (bit 1) and f1 >= f2 (bit 2). An
// input's rank counts the earlier inputs with a fraction at least as large and the later
// ones with a larger fraction. Codes whose bits contradict each other never occur.
struct CornerOrder {
    int first = 0, last = 2;
    explicit CornerOrder(uint32_t order)
    {
        const int c01 = order & 1, c02 = (order >> 1) & 1, c12 = (order >> 2) & 1;
        const int rank[3] = {(1 - c01) + (1 - c02), c01 + (1 - c12), c02 + c12};
        for (int c = 0; c < 3; ++c) {
            if (rank[c] == 0)
                first = c;
            if (rank[c] == 2)
                last = c;
        }
    }
};

#if defined(__x86_64__) || defined(__i386__)
// The complete-table kernels get an AVX2 copy, chosen at run time where the processor has
// it.
#define MV_LINK_AVX2 1
#endif

// Four 32-bit lanes, for the sums of four outputs at once (little-endian lane order: the
// wide kernels are compiled for x86 only).
typedef uint32_t MvLinkU32x4 __attribute__((vector_size(16)));
typedef uint16_t MvLinkU16x8 __attribute__((vector_size(16)));
typedef uint8_t MvLinkU8x16 __attribute__((vector_size(16)));
typedef uint64_t MvLinkU64x2 __attribute__((vector_size(16)));

// The first K values of a node (all four for K >= 4) in 32-bit lanes, the rest 0; reads
// no value past the K-th. Three values are loaded one by one into their lanes: copied
// into a wider word first, they would be stored to memory and read back by one wider
// load, which waits until the stores have retired.
template <int K>
[[gnu::always_inline]] inline MvLinkU32x4 NodeLanes(const uint16_t* values)
{
    static_assert(K == 3 || K >= 4);
    if constexpr (K == 3) {
        uint32_t low;
        std::memcpy(&low, values, sizeof low);
        const MvLinkU16x8 v = MvLinkU16x8(MvLinkU32x4{low, values[2], 0, 0});
        return MvLinkU32x4(__builtin_shufflevector(v, MvLinkU16x8{}, 0, 8, 1, 9, 2, 10, 3, 11));
    } else {
        uint64_t bits;
        std::memcpy(&bits, values, sizeof bits);
        // Each value beside a zero: the lanes of a little-endian machine.
        const MvLinkU64x2 pair = {bits, 0};
        MvLinkU16x8 v;
        std::memcpy(&v, &pair, sizeof v);
        const MvLinkU16x8 wide = __builtin_shufflevector(v, MvLinkU16x8{}, 0, 8, 1, 9, 2, 10, 3, 11);
        MvLinkU32x4 lanes;
        std::memcpy(&lanes, &wide, sizeof lanes);
        return lanes;
    }
}

// The low byte or 16 bits of the first K lanes (at most 4) to dst, in lane order.
template <class OutT, int K>
[[gnu::always_inline]] inline void StoreLanes(OutT* dst, MvLinkU32x4 r)
{
    constexpr size_t kBytes = sizeof(OutT) * size_t(K < 4 ? K : 4);
    MvLinkU8x16 bytes;
    std::memcpy(&bytes, &r, sizeof bytes);
    if constexpr (sizeof(OutT) == 1)
        bytes = __builtin_shufflevector(bytes, bytes, 0, 4, 8, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    else
        bytes = __builtin_shufflevector(bytes, bytes, 0, 1, 4, 5, 8, 9, 12, 13, 0, 0, 0, 0, 0, 0, 0, 0);
    std::memcpy(dst, &bytes, kBytes);
}

// The entry r >> 4 of an identity curve of kCurveLength entries: q x 65535 / 4095 =
// 16 q + q / 273 (65535 = 16 x 4095 + 15 and 4095 = 15 x 273), with q / 273 as
// (q x 3841) >> 20, exact for every q below 4096.
template <class T>
[[gnu::always_inline]] inline T CurveStep(T r)
{
    const T q = r >> 4;
    return (q << 4) + ((q * 3841u) >> 20);
}

// RoundTo8 for lanes: (v + 128) / 257 as ((v + 128) x 65281) >> 24, exact for v up to
// 65535 (and within 32 bits).
template <class T>
[[gnu::always_inline]] inline T RoundTo8Lanes(T v)
{
    return ((v + 128u) * 65281u) >> 24;
}


struct MvLinkKernels {
    template <class InT, class OutT, Scheme S>
    static void Generic(const MvLinkGeneric& link, int count, const void* const* inPtrs, void* const* outPtrs,
        const int* inSteps, const int* outSteps, MvProgress* progress);

    // Pixels first .. first + count - 1 of a run of total (for the progress); answers the
    // pixels done, fewer than count when a lazy run finds the table complete.
    // Wide: the outputs of a vertex summed in vector lanes (the AVX2 copy: interleaved runs
    // of three or four outputs).
    template <InMode I, OutMode O, int N, bool LinearK, int M, bool Lazy, bool Packed, bool Wide>
    static int64_t Written(const MvLinkGeneric& link, int count, const void* const* inPtrs, void* const* outPtrs,
        const int* inSteps, const int* outSteps, MvProgress* progress, int64_t first, int64_t total);
    // The complete-table kernel compiled for any processor, and for AVX2 on interleaved
    // runs of three or four outputs at the depths of the image entry points (the usual
    // images; fewer copies keep the build small).
    template <InMode I, OutMode O, int N, bool LinearK, int M, bool Lazy, bool Packed>
    static int64_t WrittenPlain(const MvLinkGeneric& link, int count, const void* const* inPtrs,
        void* const* outPtrs, const int* inSteps, const int* outSteps, MvProgress* progress, int64_t first,
        int64_t total);
    template <InMode I, OutMode O, int N, bool LinearK, int M>
    static int64_t WrittenAvx2(const MvLinkGeneric& link, int count, const void* const* inPtrs,
        void* const* outPtrs, const int* inSteps, const int* outSteps, MvProgress* progress, int64_t first,
        int64_t total);

    template <int N, bool LinearK>
    static void DispatchWritten(const MvLinkGeneric& link, int count, const void* const* in, void* const* out,
        const int* inSteps, const int* outSteps, int inDepth, int outDepth, MvProgress* progress);

    template <InMode I, OutMode O, int N, bool LinearK>
    static void DispatchOutputs(const MvLinkGeneric& link, int count, const void* const* in, void* const* out,
        const int* inSteps, const int* outSteps, MvProgress* progress);
};

template <class InT, class OutT, Scheme S>
void MvLinkKernels::Generic(const MvLinkGeneric& link, int count, const void* const* inPtrs, void* const* outPtrs,
    const int* inSteps, const int* outSteps, MvProgress* progress)
{
    const int n = link.mInputChannels;
    const int m = link.mOutputChannels;
    if (n < 1 || m < 1 || count < 1)
        return;
    link.CheckTables();
    if (S == Scheme::LinearK && n < 4)
        MV_RAISE(DimMismatch, nullptr);
    const uint32_t g = uint32_t(link.mGridPoints);
    const GridCell cell{int(g)};
    constexpr uint32_t f = kCellStep;
    const bool useIn = link.mUseInputCurves;
    const bool useOut = link.mUseOutputCurves;
    const uint16_t* in16 = link.mInputCurves16.data();
    const uint16_t* in8 = link.mInputCurves8.data();
    const uint16_t* out16 = link.mOutputCurves16.data();
    const uint8_t* out8 = link.mOutputCurves8.data();
    const int inLen = link.mInputCurveLength;
    const int in8Len = link.mInput8Length;
    const int outLen = link.mOutputCurveLength;
    const uint16_t* clut = link.mClut.data();
    const int32_t* offsets = link.mNodeOffsets.data();
    const int32_t* strides = link.mStrides;
    const std::atomic<uint8_t>* filled = link.IsLazy() ? link.mNodeFilled.get() : nullptr;

    Run<InT, OutT> run(n, m, count, inPtrs, outPtrs, inSteps, outSteps);
    int64_t checked = 0;
    uint32_t raw[MvLinkGeneric::kMaxInputs];
    uint32_t frac[MvLinkGeneric::kMaxInputs];
    int order[MvLinkGeneric::kMaxInputs];
    uint32_t w[MvLinkGeneric::kMaxInputs + 1];
    uint32_t acc[MvLinkGeneric::kMaxOutputs];
    uint32_t accUpper[MvLinkGeneric::kMaxOutputs];

    auto addLayer = [&](uint32_t* sums, int32_t node, const uint32_t* weights, int vertices) {
        for (int j = 0; j < vertices; ++j) {
            if (j > 0)
                node += strides[order[j - 1]];
            if (filled && !filled[node].load(std::memory_order_acquire))
                link.FillNode(node, nullptr);
            const uint16_t* values = clut + size_t(node) * m;
            const uint32_t wj = weights[j];
            for (int k = 0; k < m; ++k)
                sums[k] += wj * values[k];
        }
    };

    for (int64_t i = 0; i < count;) {
        int32_t base = 0;
        for (int c = 0; c < n; ++c) {
            const uint32_t s = run.In(c);
            raw[c] = s;
            uint32_t v;
            if constexpr (sizeof(InT) == 1)
                v = useIn ? in8[c * in8Len + s] : s * 257u;
            else
                v = useIn ? in16[c * inLen + (s >> 4)] : s;
            const uint32_t index = cell.Index(v);
            frac[c] = cell.Fraction(v);
            base += offsets[c * int(g) + int(index)];
        }
        // Stable insertion sort, largest fraction first.
        int len = 0;
        for (int c = 0; c < n; ++c) {
            if (S == Scheme::LinearK && c == 3)
                continue;
            int pos = len++;
            for (; pos > 0 && frac[order[pos - 1]] < frac[c]; --pos)
                order[pos] = order[pos - 1];
            order[pos] = c;
        }
        w[0] = f - frac[order[0]];
        for (int j = 1; j < len; ++j)
            w[j] = frac[order[j - 1]] - frac[order[j]];
        w[len] = frac[order[len - 1]];
        std::fill_n(acc, m, 0u);
        addLayer(acc, base, w, len + 1);
        // Four inputs or more: the same simplex in the upper layer of input 3, then linear
        // between the layers' results.
        const uint32_t fK = S == Scheme::LinearK ? frac[3] : 0;
        if (fK != 0) {
            std::fill_n(accUpper, m, 0u);
            addLayer(accUpper, base + strides[3], w, len + 1);
        }
        for (int k = 0; k < m; ++k) {
            uint32_t r = RoundedResult(acc[k]);
            if (fK != 0)
                r = Blend(r, RoundedResult(accUpper[k]), fK);
            if constexpr (sizeof(OutT) == 1)
                run.Out(k) = useOut ? out8[k * outLen + (r >> 4)] : RoundTo8(r);
            else
                run.Out(k) = useOut ? out16[k * outLen + (r >> 4)] : uint16_t(r);
        }
        i = run.SkipRepeats(n, m, raw, i, count);
        ReportRun(progress, i, count);
        if (filled && i - checked >= kLazyCheckInterval) {
            checked = i;
            if (!link.IsLazy())
                filled = nullptr;
        }
    }
}

// The written-out kernels: three inputs (tetrahedral), four with a linear fourth
// (tetrahedral in two layers) or four in one simplex, shift arithmetic, M outputs (1..8)
// summed without loops; M = 0 takes the output count at run time (the lazy path, which
// fills the nodes it meets).
template <InMode I, OutMode O, int N, bool LinearK, int M, bool Lazy, bool Packed, bool Wide>
[[gnu::always_inline]] inline int64_t MvLinkKernels::Written(const MvLinkGeneric& link, int count,
    const void* const* inPtrs, void* const* outPtrs, const int* inSteps, const int* outSteps, MvProgress* progress,
    int64_t first, int64_t total)
{
    using InT = std::conditional_t<I == InMode::In8, uint8_t, uint16_t>;
    using OutT = std::conditional_t<kOut8<O>, uint8_t, uint16_t>;
    constexpr int kVertices = LinearK ? 4 : N + 1;
    // Interleaved outputs without curve tables leave the lanes as whole pixels.
    constexpr bool kStoreLanes = Wide && O != OutMode::Out16Curve && O != OutMode::Out8Curve;
    const int m = M > 0 ? M : link.mOutputChannels;
    const int g = link.mGridPoints;
    const GridCell cell(g);
    constexpr uint32_t step = kCellStep;
    const uint64_t* curveCells = link.mCurveCells.data();
    const uint16_t* out16 = link.mOutputCurves16.data();
    const int outLen = link.mOutputCurveLength;
    const uint8_t* out8 = link.mOutputCurves8.data();
    const uint16_t* clut = link.mClut.data();
    const std::atomic<uint8_t>* filled = Lazy ? link.mNodeFilled.get() : nullptr;

    // Node offsets and strides in CLUT entries (node x outputs), and for 8-bit inputs the
    // offset and fraction of every byte value.
    int32_t stride[N];
    for (int c = 0; c < N; ++c)
        stride[c] = link.mStrides[c] * m;
    // Three inputs ordered by fraction: for each CornerOrder code, the entry offsets of
    // the second vertex (low half: the first input's step) and the third (high half: all
    // steps but the last input's); the fourth is the far corner.
    uint64_t corners[8] = {};
    uint32_t diagonal = 0;
    if constexpr (N == 3 || LinearK) {
        diagonal = uint32_t(stride[0] + stride[1] + stride[2]);
        for (uint32_t order = 0; order < 8; ++order) {
            const CornerOrder o(order);
            corners[order] = uint64_t(diagonal - uint32_t(stride[o.last])) << 32 | uint32_t(stride[o.first]);
        }
    }
    int32_t offset[I == InMode::In16 ? N : 1][MvLinkGeneric::kMaxGridPoints];
    // Offset in the high 32 bits, fraction in the low ones: one load per input.
    uint64_t byteCell[I == InMode::In8 ? N : 1][256];
    if constexpr (I == InMode::In8) {
        const bool useIn = link.mUseInputCurves;
        const uint16_t* in8 = link.mInputCurves8.data();
        const int in8Len = link.mInput8Length;
        for (int c = 0; c < N; ++c)
            for (uint32_t s = 0; s < 256; ++s) {
                const uint32_t v = useIn ? in8[c * in8Len + int(s)] : s * 257u;
                const uint32_t entry = uint32_t(link.mNodeOffsets[size_t(c) * g + cell.Index(v)] * m);
                byteCell[c][s] = uint64_t(entry) << 32 | cell.Fraction(v);
            }
    } else if constexpr (I == InMode::In16) {
        for (int c = 0; c < N; ++c)
            for (int i = 0; i < g; ++i)
                offset[c][i] = link.mNodeOffsets[size_t(c) * g + i] * m;
    } else if (link.mCurveCells.size() != size_t(N) * MvLinkGeneric::kCurveLength) {
        MV_RAISE(PtrInvalid, nullptr);
    }

    std::conditional_t<Packed, PackedRun<InT, OutT>, Run<InT, OutT>> run(
        N, m, count, inPtrs, outPtrs, inSteps, outSteps);
    uint32_t raw[N];
    int64_t checked = 0;
    for (int64_t i = 0; i < count;) {
        uint32_t fr[N];
        uint32_t base = 0;
        for (int c = 0; c < N; ++c) {
            const uint32_t s = run.In(c);
            raw[c] = s;
            if constexpr (I == InMode::In8) {
                base += uint32_t(byteCell[c][s] >> 32);
                fr[c] = uint32_t(byteCell[c][s]);
            } else {
                if constexpr (I == InMode::In16Curve) {
                    const uint64_t packed = curveCells[c * MvLinkGeneric::kCurveLength + int(s >> 4)];
                    base += uint32_t(packed >> 32);
                    fr[c] = uint32_t(packed);
                } else {
                    base += uint32_t(offset[c][cell.Index(s)]);
                    fr[c] = cell.Fraction(s);
                }
            }
        }
        // Vertices (entry offsets) and weights of the simplex, in the order of the
        // stable descending sort of the fractions, found by comparisons: rank[c] counts
        // the inputs that come before input c.
        uint32_t vertex[kVertices];
        uint32_t weight[kVertices];
        if constexpr (N == 3 || LinearK) {
            // The order of the three fractions as three comparison bits picks the two
            // inner vertices from the table; the weights need only the largest, middle
            // and smallest fraction. Both without branches, which random pixels would
            // mispredict.
            const uint32_t f0 = fr[0], f1 = fr[1], f2 = fr[2];
            const uint32_t order = uint32_t(f0 >= f1) | uint32_t(f0 >= f2) << 1 | uint32_t(f1 >= f2) << 2;
            // Largest and smallest by masks: the compiler turns std::max into a branch.
            const uint32_t swap01 = (f0 ^ f1) & (0u - uint32_t(f0 < f1));
            const uint32_t max01 = f0 ^ swap01, min01 = f1 ^ swap01;
            const uint32_t hi = max01 ^ ((max01 ^ f2) & (0u - uint32_t(max01 < f2)));
            const uint32_t lo = min01 ^ ((min01 ^ f2) & (0u - uint32_t(f2 < min01)));
            const uint32_t mid = f0 + f1 + f2 - hi - lo;
            const uint64_t inner = corners[order];
            vertex[0] = base;
            vertex[1] = base + uint32_t(inner);
            vertex[2] = base + uint32_t(inner >> 32);
            vertex[3] = base + diagonal;
            weight[0] = step - hi;
            weight[1] = hi - mid;
            weight[2] = mid - lo;
            weight[3] = lo;
        } else {
            uint32_t sortedFrac[4];
            uint32_t sortedStride[4];
            for (int c = 0; c < 4; ++c) {
                int rank = 0;
                for (int d = 0; d < 4; ++d)
                    rank += d < c ? fr[d] >= fr[c] : d > c && fr[d] > fr[c];
                sortedFrac[rank] = fr[c];
                sortedStride[rank] = uint32_t(stride[c]);
            }
            vertex[0] = base;
            weight[0] = step - sortedFrac[0];
            for (int j = 1; j < 5; ++j) {
                vertex[j] = vertex[j - 1] + sortedStride[j - 1];
                weight[j] = j < 4 ? sortedFrac[j - 1] - sortedFrac[j] : sortedFrac[3];
            }
        }
        uint32_t acc[Wide ? 4 : (M > 0 ? M : 8)];
        uint32_t accUpper[LinearK ? (M > 0 ? M : 8) : 1];
        uint32_t fK = 0;
        for (int k = 0; k < m; ++k)
            acc[k] = 0;
        if constexpr (Wide) {
            // The same sums, rounding and blend in 32-bit lanes (wrapping like the scalar
            // sums, which never exceed 32 bits), up to four outputs.
            static_assert((M == 3 || M == 4) && Packed);
            MvLinkU32x4 sum = {};
            MvLinkU32x4 sumUpper = {};
            for (int j = 0; j < kVertices; ++j) {
                const uint16_t* values = clut + vertex[j];
                const uint32_t wj = weight[j];
                sum += wj * NodeLanes<M>(values);
                if constexpr (LinearK)
                    sumUpper += wj * NodeLanes<M>(values + stride[3]);
            }
            MvLinkU32x4 r = (sum + kCellStep / 2) >> 16;
            if constexpr (LinearK) {
                const uint32_t f3 = fr[3];
                const MvLinkU32x4 top = (sumUpper + kCellStep / 2) >> 16;
                r = (r * (kCellStep - f3) + top * f3 + kCellStep / 2) >> 16;
            }
            if constexpr (O == OutMode::Out16Steps || O == OutMode::Out8Steps)
                r = CurveStep(r);
            if constexpr (O == OutMode::Out8 || O == OutMode::Out8Steps)
                r = RoundTo8Lanes(r);
            if constexpr (kStoreLanes)
                StoreLanes<OutT, M>(&run.Out(0), r);
            std::memcpy(acc, &r, sizeof r);
        } else if constexpr (LinearK) {
            fK = fr[3];
            const uint32_t upper = uint32_t(stride[3]);
            if constexpr (Lazy) {
                for (int j = 0; j < 4; ++j)
                    for (uint32_t layer : {0u, upper}) {
                        const int node = int((vertex[j] + layer) / uint32_t(m));
                        if (!filled[node].load(std::memory_order_acquire))
                            link.FillNode(node, nullptr);
                    }
            }
            // The simplex in both layers, then linear between them.
            for (int k = 0; k < m; ++k)
                accUpper[k] = 0;
            for (int j = 0; j < 4; ++j) {
                const uint16_t* lower = clut + vertex[j];
                const uint16_t* top = lower + upper;
                const uint32_t wj = weight[j];
                for (int k = 0; k < m; ++k) {
                    acc[k] += wj * lower[k];
                    accUpper[k] += wj * top[k];
                }
            }
        } else {
            if constexpr (Lazy) {
                for (int j = 0; j < kVertices; ++j) {
                    const int node = int(vertex[j] / uint32_t(m));
                    if (!filled[node].load(std::memory_order_acquire))
                        link.FillNode(node, nullptr);
                }
            }
            for (int j = 0; j < kVertices; ++j) {
                const uint16_t* values = clut + vertex[j];
                for (int k = 0; k < m; ++k)
                    acc[k] += weight[j] * values[k];
            }
        }
        for (int k = 0; k < m; ++k) {
            uint32_t r = acc[k];
            if constexpr (!Wide) {
                r = RoundedResult(r);
                if constexpr (LinearK)
                    r = Blend(r, RoundedResult(accUpper[k]), fK);
            }
            if constexpr (kStoreLanes)
                break;  // stored from the lanes
            else if constexpr (O == OutMode::Out16)
                run.Out(k) = uint16_t(r);
            else if constexpr (O == OutMode::Out16Curve)
                run.Out(k) = out16[k * outLen + int(r >> 4)];
            else if constexpr (O == OutMode::Out8)
                run.Out(k) = RoundTo8(r);
            else
                run.Out(k) = out8[k * outLen + int(r >> 4)];
        }
        i = run.SkipRepeats(N, m, raw, i, count);
        ReportRun(progress, first + i, total);
        if constexpr (Lazy) {
            if (i - checked >= kLazyCheckInterval) {
                checked = i;
                if (!link.IsLazy())
                    return i;
            }
        }
    }
    return count;
}

template <InMode I, OutMode O, int N, bool LinearK, int M, bool Lazy, bool Packed>
int64_t MvLinkKernels::WrittenPlain(const MvLinkGeneric& link, int count, const void* const* inPtrs,
    void* const* outPtrs, const int* inSteps, const int* outSteps, MvProgress* progress, int64_t first, int64_t total)
{
    return Written<I, O, N, LinearK, M, Lazy, Packed, false>(
        link, count, inPtrs, outPtrs, inSteps, outSteps, progress, first, total);
}

#if defined(MV_LINK_AVX2)
template <InMode I, OutMode O, int N, bool LinearK, int M>
__attribute__((target("avx2"))) int64_t MvLinkKernels::WrittenAvx2(const MvLinkGeneric& link, int count,
    const void* const* inPtrs, void* const* outPtrs, const int* inSteps, const int* outSteps, MvProgress* progress,
    int64_t first, int64_t total)
{
    return Written<I, O, N, LinearK, M, false, true, true>(
        link, count, inPtrs, outPtrs, inSteps, outSteps, progress, first, total);
}
#endif

template <InMode I, OutMode O, int N, bool LinearK>
void MvLinkKernels::DispatchOutputs(const MvLinkGeneric& link, int count, const void* const* in, void* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress)
{
    using InT = std::conditional_t<I == InMode::In8, uint8_t, uint16_t>;
    using OutT = std::conditional_t<kOut8<O>, uint8_t, uint16_t>;
    // The plain copies read identity output curves as the tables they are.
    constexpr OutMode kPlain = O == OutMode::Out16Steps ? OutMode::Out16Curve
        : O == OutMode::Out8Steps                     ? OutMode::Out8Curve
                                                      : O;
    int64_t done = 0;
    if (link.IsLazy()) {
        done = WrittenPlain<I, kPlain, N, LinearK, 0, true, false>(
            link, count, in, out, inSteps, outSteps, progress, 0, count);
        if (done >= count)
            return;
    }
    // The rest of the run, once the table is complete, without the lazy tests.
    const int m = link.mOutputChannels;
    const void* inRest[N];
    void* outRest[8];
    for (int c = 0; c < N; ++c)
        inRest[c] = done ? static_cast<const InT*>(in[c]) + done * inSteps[c] : in[c];
    for (int k = 0; k < m; ++k)
        outRest[k] = done ? static_cast<OutT*>(out[k]) + done * outSteps[k] : out[k];
    const int rest = int(count - done);
    const bool packed = PackedRun<InT, OutT>::Fits(N, m, rest, inRest, outRest, inSteps, outSteps);
#if defined(MV_LINK_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    auto run = [&]<int M>() {
#if defined(MV_LINK_AVX2)
        // 16-bit input meets 8-bit output only through the depth-taking entry points.
        if constexpr ((M == 3 || M == 4) && (I == InMode::In8 || !kOut8<O>)) {
            if (avx2 && packed) {
                WrittenAvx2<I, O, N, LinearK, M>(link, rest, inRest, outRest, inSteps, outSteps, progress, done, count);
                return;
            }
        }
#endif
        if (packed)
            WrittenPlain<I, kPlain, N, LinearK, M, false, true>(link, rest, inRest, outRest, inSteps, outSteps, progress, done, count);
        else
            WrittenPlain<I, kPlain, N, LinearK, M, false, false>(link, rest, inRest, outRest, inSteps, outSteps, progress, done, count);
    };
    switch (m) {
    case 1: run.template operator()<1>(); break;
    case 2: run.template operator()<2>(); break;
    case 3: run.template operator()<3>(); break;
    case 4: run.template operator()<4>(); break;
    case 5: run.template operator()<5>(); break;
    case 6: run.template operator()<6>(); break;
    case 7: run.template operator()<7>(); break;
    default: run.template operator()<8>(); break;
    }
}

// The written-out kernels of one family (N inputs, LINEAR_K) and input depth for every
// output depth: extern in every unit but the one that instantiates them (KEYWORD empty).
#define MV_LINK_WRITTEN_OUTPUTS(KEYWORD, I, N, LINEAR_K) \
    MV_LINK_WRITTEN_OUTPUT(KEYWORD, I, Out16, N, LINEAR_K) \
    MV_LINK_WRITTEN_OUTPUT(KEYWORD, I, Out16Curve, N, LINEAR_K) \
    MV_LINK_WRITTEN_OUTPUT(KEYWORD, I, Out16Steps, N, LINEAR_K) \
    MV_LINK_WRITTEN_OUTPUT(KEYWORD, I, Out8, N, LINEAR_K) \
    MV_LINK_WRITTEN_OUTPUT(KEYWORD, I, Out8Curve, N, LINEAR_K) \
    MV_LINK_WRITTEN_OUTPUT(KEYWORD, I, Out8Steps, N, LINEAR_K)
#define MV_LINK_WRITTEN_OUTPUT(KEYWORD, I, O, N, LINEAR_K) \
    KEYWORD template void MvLinkKernels::DispatchOutputs<InMode::I, OutMode::O, N, LINEAR_K>(const MvLinkGeneric&, \
        int, const void* const*, void* const*, const int*, const int*, MvProgress*);

// Tetrahedral (three inputs), one simplex over four, and tetrahedral in two layers of the
// fourth input.
MV_LINK_WRITTEN_OUTPUTS(extern, In8, 3, false)
MV_LINK_WRITTEN_OUTPUTS(extern, In16, 3, false)
MV_LINK_WRITTEN_OUTPUTS(extern, In16Curve, 3, false)
MV_LINK_WRITTEN_OUTPUTS(extern, In8, 4, false)
MV_LINK_WRITTEN_OUTPUTS(extern, In16, 4, false)
MV_LINK_WRITTEN_OUTPUTS(extern, In16Curve, 4, false)
MV_LINK_WRITTEN_OUTPUTS(extern, In8, 4, true)
MV_LINK_WRITTEN_OUTPUTS(extern, In16, 4, true)
MV_LINK_WRITTEN_OUTPUTS(extern, In16Curve, 4, true)

}  // namespace MvLinkDetail
