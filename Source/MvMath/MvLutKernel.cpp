#include "MvMath/MvLutKernel.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "MvCore/MvConvert.h"
#include "MvMath/MvInterpolation.h"

namespace {

using Variant = MvLutKernel::Variant;

// The inputs 0..2 of each order index of the first three fractions in descending fraction
// order, equal fractions in input order (the order of the stable insertion sort of the
// simplex weights): bit 2 of the index is f0 >= f1, bit 1 f1 >= f2, bit 0
// f0 >= f2. The two impossible indices (1 and 6) repeat a neighbour.
constexpr int kOrder[8][3] = {
    {2, 1, 0}, {1, 0, 2}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {0, 2, 1}, {0, 1, 2}, {0, 1, 2}};

inline int OrderIndex(const double* f) { return (f[0] >= f[1]) * 4 + (f[1] >= f[2]) * 2 + (f[0] >= f[2]); }

// The weights pass through the same operations as in MvInterpolation.cpp (Simplex,
// SimplexLinearFourth, SplitLower), so the values agree to the last bit; corners that the
// general path skips for a weight of 0 are left out here as well.
template <int N>
inline void CellCorners(const double* f, const int64_t* stride, Variant variant, MvLutCorners& out)
{
    const int* order = kOrder[OrderIndex(f)];
    const int a = order[0], b = order[1], c = order[2];
    const double w[4] = {1.0 - f[a], f[a] - f[b], f[b] - f[c], f[c]};
    const int64_t o[4] = {0, stride[a], stride[a] + stride[b], stride[a] + stride[b] + stride[c]};
    int n = 0;
    if constexpr (N == 3) {
        out.offset[0] = 0;
        out.weight[0] = w[0];
        n = 1;
        for (int k = 1; k < 4; ++k) {
            if (w[k] != 0.0) {
                out.offset[n] = o[k];
                out.weight[n] = w[k];
                ++n;
            }
        }
    } else {
        // Corner k + 1 is the upper neighbour of corner k along input 3 (the lowest bit).
        const double f3 = f[3];
        const int64_t s3 = stride[3];
        for (int k = 0; k < 4; ++k) {
            const double wk = w[k];
            if (wk == 0.0) {
                if (k == 0) {
                    out.offset[n] = 0;
                    out.weight[n] = wk;
                    ++n;
                }
                continue;
            }
            const double upper = wk * f3;
            const double lower = variant == Variant::Split ? wk - upper : (1.0 - f3) * wk;
            if (k == 0 || lower != 0.0) {
                out.offset[n] = o[k];
                out.weight[n] = lower;
                ++n;
            }
            if (upper != 0.0) {
                out.offset[n] = o[k] + s3;
                out.weight[n] = upper;
                ++n;
            }
        }
    }
    out.count = n;
}


// MvRangeCode through a multiplication where that cannot change the code: the product
// differs from (x - min) steps / span by a few units in the last place, so only a sum
// within 1e-7 of a rounding boundary, near the clamps or not finite takes the division.
inline unsigned FastCode(double x, const MvLutKernel::Code& code, double steps)
{
    const double e = (x - code.min) * code.scale;
    if (e > -0.25 && e < steps - 0.75) {
        const double r = e + 0.5;
        const int i = int(r);
        const double frac = r - i;
        if (frac > 1e-7 && frac < 1.0 - 1e-7)
            return unsigned(i);
    }
    return MvRangeCode(x, code.min, code.max, steps);
}

// The weighted sum of one channel at node (corner 0 first, its weight always counted)
// and its code.
template <int K>
inline unsigned ChannelCode(const double* node, const int64_t* o, const double* w, int j,
    const MvLutKernel::Code& code, double steps)
{
    double sum = node[j] * w[0];
    for (int k = 1; k < K; ++k)
        if (w[k] != 0.0)
            sum += w[k] * node[o[k] + j];
    return FastCode(sum, code, steps);
}

#if defined(__GNUC__)
#define MV_LUT_VECTORS 1
// L channels at once with the arithmetic of ChannelCode lane by lane, in GCC's generic
// vectors: SSE2 pairs by default, one AVX register for four lanes in the AVX2 copy of the
// kernel (same operations, same results). A lane that FastCode would send to the
// division takes MvRangeCode.
typedef double MvReal2 __attribute__((vector_size(16)));
typedef long long MvMask2 __attribute__((vector_size(16)));
typedef int MvWhole2 __attribute__((vector_size(8)));
typedef double MvReal4 __attribute__((vector_size(32)));
typedef long long MvMask4 __attribute__((vector_size(32)));
typedef int MvWhole4 __attribute__((vector_size(16)));

template <int L>
struct Lanes;
template <>
struct Lanes<2> {
    using Real = MvReal2;
    using Mask = MvMask2;
    using Whole = MvWhole2;
};
template <>
struct Lanes<4> {
    using Real = MvReal4;
    using Mask = MvMask4;
    using Whole = MvWhole4;
};

template <int L>
[[gnu::always_inline]] inline void LoadLanes(const double* p, typename Lanes<L>::Real& v)
{
    std::memcpy(&v, p, sizeof v);
}

// rows: the code conversions of the destination channels as rows of minimums, scales and
// spans (max - min), each read as L lanes at once (see MvLutKernel::mRows8). Returns the
// codes of channels j to j + L - 1.
template <int K, int L>
[[gnu::always_inline]] inline typename Lanes<L>::Whole GroupCodes(const double* node, const int64_t* o,
    const double* w, int j, const double* const* rows, double steps)
{
    using Real = typename Lanes<L>::Real;
    using Mask = typename Lanes<L>::Mask;
    using Whole = typename Lanes<L>::Whole;
    Real sum, t;
    LoadLanes<L>(node + j, sum);
    sum *= w[0];
    for (int k = 1; k < K; ++k) {
        if (w[k] != 0.0) {
            LoadLanes<L>(node + o[k] + j, t);
            sum += w[k] * t;
        }
    }
    Real lo, scale, span;
    LoadLanes<L>(rows[0] + j, lo);
    LoadLanes<L>(rows[1] + j, scale);
    LoadLanes<L>(rows[2] + j, span);
    // FastCode for every lane; where one lane is near a tie, a clamp or not finite, the
    // group takes MvRangeCode lane by lane: the same division, the clamps and the
    // special cases as masks (code 0 for NaN and an empty range, infinities clamped).
    const Real e = (sum - lo) * scale;
    const Real r = e + 0.5;
    const Whole estimate = __builtin_convertvector(r, Whole);
    const Real frac = r - __builtin_convertvector(estimate, Real);
    const Mask ok = (e > -0.25) & (e < steps - 0.75) & (frac > 1e-7) & (frac < 1.0 - 1e-7);
    long long all = -1;
    for (int l = 0; l < L; ++l)
        all &= ok[l];
    Whole codes = estimate;
    if (!all) {
        const Real a = (sum - lo) * steps / span;
        const Whole whole = __builtin_convertvector(a + 0.5, Whole);
        const Whole inside = __builtin_convertvector(Mask((a >= 0.0) & (a < steps - 0.5)), Whole);
        const Whole top = __builtin_convertvector(Mask((a >= steps - 0.5) & (span != 0.0)), Whole);
        codes = (whole & inside) | (int(steps) & top);
    }
    return codes;
}

// Four values of four pixels (c[k], lane l: value k of pixel l) stored pixel by pixel:
// pixel l's four values at out + l * stride.
[[gnu::always_inline]] inline void StoreTransposed(const MvReal4 (&c)[4], double* out, int stride)
{
    // __builtin_shufflevector: constant lane numbers, taken by GCC (12 on) and clang alike.
    const MvReal4 t0 = __builtin_shufflevector(c[0], c[1], 0, 4, 2, 6);
    const MvReal4 t1 = __builtin_shufflevector(c[0], c[1], 1, 5, 3, 7);
    const MvReal4 t2 = __builtin_shufflevector(c[2], c[3], 0, 4, 2, 6);
    const MvReal4 t3 = __builtin_shufflevector(c[2], c[3], 1, 5, 3, 7);
    const MvReal4 rows[4] = {__builtin_shufflevector(t0, t2, 0, 1, 4, 5),
        __builtin_shufflevector(t1, t3, 0, 1, 4, 5), __builtin_shufflevector(t0, t2, 2, 3, 6, 7),
        __builtin_shufflevector(t1, t3, 2, 3, 6, 7)};
    for (int l = 0; l < 4; ++l)
        std::memcpy(out + l * stride, &rows[l], sizeof rows[l]);
}
#endif

}  // namespace

MvLutKernel::Variant MvLutKernel::VariantFor(int inputs, int mode)
{
    if (mode & kMvWeightsSecondOrder)
        return Variant::None;
    const int scheme = mode & kMvWeightsSchemeMask;
    if (inputs == 3 && (scheme == kMvWeightsSimplex || scheme == kMvWeightsSimplexLinearFourth ||
                           scheme == kMvWeightsTetraMultilinear))
        return Variant::Simplex;
    if (inputs == 4 && scheme == kMvWeightsSimplexLinearFourth)
        return Variant::Simplex;
    if (inputs == 4 && scheme == kMvWeightsTetraMultilinear)
        return Variant::Split;
    return Variant::None;
}

std::unique_ptr<MvLutKernel> MvLutKernel::Make(const MvArray<int>& gridPoints, int dstDim,
    const MvVector& rangeMin, const MvVector& rangeMax, const Bounds& bounds)
{
    const int inputs = gridPoints.GetSize();
    if ((inputs != 3 && inputs != 4) || dstDim < 1)
        return nullptr;
    int64_t values = dstDim;
    for (int i = 0; i < inputs; ++i) {
        if (gridPoints[i] < 2)
            return nullptr;
        values *= gridPoints[i];
        if (values > INT32_MAX)
            return nullptr;
    }
    std::unique_ptr<MvLutKernel> k(new MvLutKernel());
    k->mInputs = inputs;
    k->mDstDim = dstDim;
    int64_t stride = dstDim;
    for (int i = inputs - 1; i >= 0; --i) {
        k->mGrid[i] = gridPoints[i];
        k->mStride[i] = stride;
        stride *= gridPoints[i];
    }
    for (int o = 0; o < 8; ++o) {
        k->mOrderOffset[o][0] = k->mStride[kOrder[o][0]];
        k->mOrderOffset[o][1] = k->mStride[kOrder[o][0]] + k->mStride[kOrder[o][1]];
    }
    k->mRanged = rangeMin.GetDim() == inputs && rangeMax.GetDim() == inputs;
    bool pixels = bounds.srcMin.GetDim() == inputs && bounds.srcMax.GetDim() == inputs &&
        bounds.dst8Min.GetDim() == dstDim && bounds.dst8Max.GetDim() == dstDim &&
        bounds.dst16Min.GetDim() == dstDim && bounds.dst16Max.GetDim() == dstDim;
    for (int i = 0; i < inputs && k->mRanged; ++i) {
        k->mLo[i] = rangeMin[i];
        k->mWidth[i] = rangeMax[i] - rangeMin[i];
        if (k->mWidth[i] == 0.0)
            pixels = false;  // the general path reports the range
    }
    k->mPixels = pixels;
    if (!pixels)
        return k;
    for (int i = 0; i < inputs; ++i) {
        k->mSrcMin[i] = bounds.srcMin[i];
        k->mSrcMax[i] = bounds.srcMax[i];
        // The cell of every 8-bit code, as MvLutTrafo::LocateCell maps the code's value.
        Axis& axis = k->mAxis8[i];
        axis.offset.resize(256);
        axis.fraction.resize(256);
        for (unsigned c = 0; c < 256; ++c) {
            int cell = 0;
            k->Locate(i, MvCodeValue(c, 255u, 255.0, k->mSrcMin[i], k->mSrcMax[i]), cell, axis.fraction[c]);
            axis.offset[c] = int32_t(cell * k->mStride[i]);
        }
    }
    const auto codes = [dstDim](std::vector<Code>& out, const MvVector& lo, const MvVector& hi, double steps) {
        out.resize(size_t(dstDim));
        for (int j = 0; j < dstDim; ++j)
            out[size_t(j)] = Code{lo[j], hi[j], steps / (hi[j] - lo[j])};
    };
    codes(k->mCode8, bounds.dst8Min, bounds.dst8Max, 255.0);
    codes(k->mCode16, bounds.dst16Min, bounds.dst16Max, 65535.0);
    // The vector kernels read four lanes from any channel: four spare entries per row.
    const auto rows = [dstDim](std::vector<double>& out, const std::vector<Code>& code) {
        const size_t length = size_t(dstDim) + 4;
        out.assign(3 * length, 0.0);
        for (size_t j = 0; j < code.size(); ++j) {
            out[j] = code[j].min;
            out[length + j] = code[j].scale;
            out[2 * length + j] = code[j].max - code[j].min;
        }
    };
    rows(k->mRows8, k->mCode8);
    rows(k->mRows16, k->mCode16);
    return k;
}

MvLutKernel::~MvLutKernel() = default;

bool MvLutKernel::HasGrid(const MvArray<int>& gridPoints) const
{
    if (gridPoints.GetSize() != mInputs)
        return false;
    for (int i = 0; i < mInputs; ++i)
        if (gridPoints[i] != mGrid[i])
            return false;
    return true;
}

void MvLutKernel::Corners(const double* f, Variant variant, MvLutCorners& out) const
{
    if (mInputs == 3)
        CellCorners<3>(f, mStride, variant, out);
    else
        CellCorners<4>(f, mStride, variant, out);
}

// count pixels through N inputs and D destination channels (D 0: mDstDim, known at run
// time), in blocks: the first pass locates the cells of a block (16 bits with Lanes: four
// pixels at once, one per vector lane) and asks for their node values ahead (random
// pixels find few of them in the caches), the second sums and converts. A pixel equal to
// the one before it (smooth images have runs of them) takes that pixel's result, in one
// move where the destination is interleaved. A block's source pixels are all read before
// its destination is written, so source and destination may share one buffer pixel for
// pixel.
template <class T, int N, int D, bool Lanes>
[[gnu::always_inline]] inline void MvLutKernel::RunPixels(Variant variant, const double* values, int count, const T* const* src, T* const* dst,
    const int* srcStrides, const int* dstStrides) const
{
    constexpr bool kWide = sizeof(T) == 2;
    constexpr double kSteps = kWide ? 65535.0 : 255.0;
    constexpr int kBlock = 32;
    constexpr int kCorners = N == 3 ? 4 : 8;
    const int channels = D > 0 ? D : mDstDim;
    const Code* code = kWide ? mCode16.data() : mCode8.data();
#if defined(MV_LUT_VECTORS)
    const std::vector<double>& table = kWide ? mRows16 : mRows8;
    const size_t rowLength = table.size() / 3;
    const double* const rows[3] = {table.data(), table.data() + rowLength, table.data() + 2 * rowLength};
#endif
    const int32_t* offset[N];
    const double* fraction[N];
    const T* in[N];
    int64_t inStep[N];
    for (int i = 0; i < N; ++i) {
        offset[i] = mAxis8[i].offset.data();
        fraction[i] = mAxis8[i].fraction.data();
        in[i] = src[i];
        inStep[i] = srcStrides[i];
    }
    // The destination pointers and steps in locals where the channel count is known: an
    // 8-bit store may alias any memory, so the caller's arrays would be read again after
    // every store.
    constexpr int kOut = D > 0 ? D : 1;
    T* outAt[kOut];
    int64_t outStep[kOut];
    for (int j = 0; j < D; ++j) {
        outAt[j] = dst[j];
        outStep[j] = dstStrides[j];
    }
    const auto out = [&](int j, int64_t p) -> T& {
        if constexpr (D > 0)
            return outAt[j][p * outStep[j]];
        else
            return dst[j][p * dstStrides[j]];
    };
    // An interleaved destination (channel j at the first channel's address + j, one step
    // of at least a pixel) copies a repeated pixel in one move.
    // Addresses compared as integers: planar channels need not lie in one array.
    const auto address = [](const T* at) { return reinterpret_cast<uintptr_t>(at); };
    bool packed = D > 0 && outStep[0] >= D;
    for (int j = 1; j < D; ++j)
        packed = packed && address(outAt[j]) == address(outAt[0]) + j * sizeof(T) && outStep[j] == outStep[0];
    // 16 bits: the source and destination kAhead pixels on are asked for early. Without
    // it a 4096 x 4096 RGB image waited on memory, one fifth of the kernel's time; 64 to
    // 512 pixels ahead measured alike. 8-bit pixels, half the bytes, lost more to the
    // requests than they gained (measured). One request a pixel covers interleaved
    // channels, whose line holds several pixels; channels in separate planes take one
    // each. The addresses are formed as integers: the pixels ahead may lie past the
    // buffers, and a prefetch never faults.
    constexpr int64_t kAhead = 256;
    bool srcInterleaved = true;
    for (int i = 1; i < N; ++i) {
        const uintptr_t gap = address(in[i]) > address(in[0]) ? address(in[i]) - address(in[0])
                                                               : address(in[0]) - address(in[i]);
        srcInterleaved = srcInterleaved && gap < 64 && inStep[i] == inStep[0];
    }
    const int srcAhead = !kWide ? 0 : srcInterleaved ? 1 : N;
    const int dstAhead = !kWide ? 0 : packed ? 1 : channels;
    const auto ahead = [](const T* at, int64_t step) {
        const int64_t bytes = kAhead * step * int64_t(sizeof(T));
        return reinterpret_cast<const T*>(reinterpret_cast<uintptr_t>(at) + bytes);
    };
    const int64_t far = mStride[0] + mStride[1] + mStride[2];
    const int64_t s3 = N == 4 ? mStride[3] : 0;
    const bool split = variant == Variant::Split;
    // Per pixel of a block: the first value of its cell, and per corner (ascending corner
    // order) the value offset and the weight.
    const double* cell[kBlock];
    int64_t corner[kBlock][kCorners];
    double weight[kBlock][kCorners];
    bool repeat[kBlock];
    // The codes of the pixel before, none at first (no code is ~0).
    unsigned last[N];
    for (int i = 0; i < N; ++i)
        last[i] = ~0u;
    // The constants of the 16-bit cell arithmetic per input. Node offsets and cell indices
    // are whole numbers below 2^31 (Make keeps offsets within 32 bits), exact as doubles.
    struct Axis16 {
        double min, span, lo, width, top, last, stride;
        int lastCell;
    } axis16[N];
    for (int i = 0; i < N; ++i)
        axis16[i] = {mSrcMin[i], mSrcMax[i] - mSrcMin[i], mLo[i], mWidth[i], double(mGrid[i] - 1),
            double(mGrid[i] - 2), double(mStride[i]), mGrid[i] - 2};
    const bool ranged = mRanged;
    for (int first = 0; first < count; first += kBlock) {
        const int n = count - first < kBlock ? count - first : kBlock;
#if defined(MV_LUT_VECTORS)
        if constexpr (kWide && Lanes) {
            // The codes of the block and the pixels that repeat the one before, then the
            // cells of four pixels at once, one lane per pixel; lanes past the block's end
            // take code 0 and are not used.
            double sample[N][kBlock];
            for (int q = 0; q < n; ++q) {
                for (int i = 0; i < srcAhead; ++i)
                    __builtin_prefetch(ahead(in[i], inStep[i]));
                unsigned changed = 0;
                for (int i = 0; i < N; ++i) {
                    const unsigned c = *in[i];
                    in[i] += inStep[i];
                    changed |= c ^ last[i];
                    last[i] = c;
                    sample[i][q] = double(c);
                }
                repeat[q] = changed == 0;
            }
            for (int q = n; q < kBlock && q % 4 != 0; ++q)
                for (int i = 0; i < N; ++i)
                    sample[i][q] = 0.0;
            const MvReal4 zero{}, one{1.0, 1.0, 1.0, 1.0};
            for (int q = 0; q < n; q += 4) {
                // MvCodeValue, Locate and MvUnitCell lane by lane, their branches as masks:
                // v >= 1 and a v below 1 whose cell rounds up to the last grid point both
                // give scaled >= top (the product is monotonic, top a whole number); v <= 0
                // and NaN fail both tests and give cell 0, fraction 0.
                MvReal4 f[N];
                MvReal4 base{};
                for (int i = 0; i < N; ++i) {
                    const Axis16& a = axis16[i];
                    MvReal4 c;
                    LoadLanes<4>(sample[i] + q, c);
                    const MvReal4 x = a.span * (c / 65535.0) + a.min;
                    const MvReal4 v = ranged ? (x - a.lo) / a.width : x;
                    const MvReal4 scaled = v * a.top;
                    const MvMask4 top = scaled >= a.top;
                    const MvMask4 inside = (scaled > 0.0) & (scaled < a.top);
                    const MvReal4 within = inside ? scaled : zero;  // the others 0: converted in range
                    const MvWhole4 cellOf = __builtin_convertvector(within, MvWhole4);
                    const MvReal4 whole = __builtin_convertvector(cellOf, MvReal4);
                    const MvReal4 lastCell = zero + a.last;
                    f[i] = top ? one : within - whole;
                    base += (top ? lastCell : whole) * a.stride;
                }
                // OrderIndex and the min-max network below, lane by lane (x < y ? y : x is
                // std::max, y < x ? y : x std::min).
                const MvMask4 order = ((f[0] >= f[1]) & 4) | ((f[1] >= f[2]) & 2) | ((f[0] >= f[2]) & 1);
                const MvReal4 upper01 = f[0] < f[1] ? f[1] : f[0], lower01 = f[1] < f[0] ? f[1] : f[0];
                const MvReal4 fa = upper01 < f[2] ? f[2] : upper01, rest = f[2] < upper01 ? f[2] : upper01;
                const MvReal4 fb = lower01 < rest ? rest : lower01, fc = rest < lower01 ? rest : lower01;
                const MvReal4 w[4] = {1.0 - fa, fa - fb, fb - fc, fc};
                if constexpr (N == 3) {
                    StoreTransposed(w, weight[q], kCorners);
                } else {
                    const MvReal4 f3 = f[3];
                    MvReal4 lower[4], upper[4];
                    for (int k = 0; k < 4; ++k) {
                        upper[k] = w[k] * f3;
                        lower[k] = split ? w[k] - upper[k] : (1.0 - f3) * w[k];
                    }
                    const MvReal4 front[4] = {lower[0], upper[0], lower[1], upper[1]};
                    const MvReal4 back[4] = {lower[2], upper[2], lower[3], upper[3]};
                    StoreTransposed(front, weight[q], kCorners);
                    StoreTransposed(back, weight[q] + 4, kCorners);
                }
                for (int l = 0; l < 4 && q + l < n; ++l) {
                    const int64_t* orderOffset = mOrderOffset[order[l]];
                    const int64_t o[4] = {0, orderOffset[0], orderOffset[1], far};
                    const double* node = values + int64_t(base[l]);
                    cell[q + l] = node;
                    for (int k = 0; k < 4; ++k) {
                        if constexpr (N == 3) {
                            corner[q + l][k] = o[k];
                        } else {
                            corner[q + l][2 * k] = o[k];
                            corner[q + l][2 * k + 1] = o[k] + s3;
                        }
                        __builtin_prefetch(node + o[k]);
                    }
                }
            }
        } else
#endif
        for (int q = 0; q < n; ++q) {
#if defined(__GNUC__)
            for (int i = 0; i < srcAhead; ++i)
                __builtin_prefetch(ahead(in[i], inStep[i]));
#endif
            unsigned codes[N];
            unsigned changed = 0;
            for (int i = 0; i < N; ++i) {
                codes[i] = *in[i];
                in[i] += inStep[i];
                changed |= codes[i] ^ last[i];
                last[i] = codes[i];
            }
            const bool same = changed == 0;
            repeat[q] = same;
            if (same)
                continue;
            double f[N];
            int64_t base = 0;
            for (int i = 0; i < N; ++i) {
                const unsigned c = codes[i];
                if constexpr (kWide) {
                    // The arithmetic of the 8-bit tables (MvCodeValue, Locate, MvUnitCell) per
                    // pixel, with the input's constants taken once.
                    const Axis16& a = axis16[i];
                    const double x = a.span * (double(c) / 65535.0) + a.min;
                    const double v = ranged ? (x - a.lo) / a.width : x;
                    int index = 0;
                    double t = 0.0;
                    if (v >= 1.0) {
                        index = a.lastCell;
                        t = 1.0;
                    } else if (v > 0.0) {
                        const double scaled = v * a.top;
                        const int cellOf = int(scaled);
                        if (cellOf > a.lastCell) {
                            index = a.lastCell;
                            t = 1.0;
                        } else {
                            index = cellOf;
                            t = scaled - cellOf;
                        }
                    }
                    f[i] = t;
                    base += index * mStride[i];
                } else {
                    base += offset[i][c];
                    f[i] = fraction[i][c];
                }
            }
            const int order = OrderIndex(f);
            // The sorted fractions by a min-max network (the same values as read through the
            // order, without waiting for it).
            const double upper01 = std::max(f[0], f[1]), lower01 = std::min(f[0], f[1]);
            const double fa = std::max(upper01, f[2]), rest = std::min(upper01, f[2]);
            const double fb = std::max(lower01, rest), fc = std::min(lower01, rest);
            const double w[4] = {1.0 - fa, fa - fb, fb - fc, fc};
            const int64_t o[4] = {0, mOrderOffset[order][0], mOrderOffset[order][1], far};
            const double* node = values + base;
            cell[q] = node;
            if constexpr (N == 3) {
                for (int k = 0; k < 4; ++k) {
                    corner[q][k] = o[k];
                    weight[q][k] = w[k];
                }
            } else {
                // The lower and upper corner along input 3 of each tetrahedral corner.
                const double f3 = f[3];
                for (int k = 0; k < 4; ++k) {
                    const double upper = w[k] * f3;
                    corner[q][2 * k] = o[k];
                    corner[q][2 * k + 1] = o[k] + s3;
                    weight[q][2 * k] = split ? w[k] - upper : (1.0 - f3) * w[k];
                    weight[q][2 * k + 1] = upper;
                }
            }
#if defined(__GNUC__)
            for (int k = 0; k < 4; ++k)
                __builtin_prefetch(node + o[k]);
#endif
        }
        for (int q = 0; q < n; ++q) {
            const int64_t p = first + q;
#if defined(__GNUC__)
            for (int j = 0; j < dstAhead; ++j)
                __builtin_prefetch(ahead(&out(j, p), D > 0 ? outStep[j] : dstStrides[j]), 1);
#endif
            if (repeat[q]) {
                if (packed) {
                    T* at = &out(0, p);
                    std::memcpy(at, at - outStep[0], sizeof(T) * size_t(kOut));
                    continue;
                }
                for (int j = 0; j < channels; ++j)
                    out(j, p) = out(j, p - 1);
                continue;
            }
            const double* node = cell[q];
            const int64_t* o = corner[q];
            const double* w = weight[q];
            int j = 0;
#if defined(MV_LUT_VECTORS)
            if (kWide && D == 4 && packed) {
                // The four codes of an interleaved pixel in one store (8-bit pixels measured
                // no gain on random images).
                typedef T Pixel __attribute__((vector_size(4 * sizeof(T))));
                const MvWhole4 codes = GroupCodes<kCorners, 4>(node, o, w, 0, rows, kSteps);
                const Pixel pixel = __builtin_convertvector(codes, Pixel);
                std::memcpy(&out(0, p), &pixel, sizeof pixel);
                continue;
            }
            for (; j + 3 < channels; j += 4) {
                const MvWhole4 group = GroupCodes<kCorners, 4>(node, o, w, j, rows, kSteps);
                for (int l = 0; l < 4; ++l)
                    out(j + l, p) = T(group[l]);
            }
            for (; j + 1 < channels; j += 2) {
                const MvWhole2 group = GroupCodes<kCorners, 2>(node, o, w, j, rows, kSteps);
                out(j, p) = T(group[0]);
                out(j + 1, p) = T(group[1]);
            }
#endif
            for (; j < channels; ++j)
                out(j, p) = T(ChannelCode<kCorners>(node, o, w, j, code[j], kSteps));
        }
    }
}

#if defined(MV_LUT_VECTORS) && (defined(__x86_64__) || defined(__i386__))
#define MV_LUT_AVX2 1
// The kernel compiled for AVX2, chosen at run time where the processor has it.
template <class T, int N, int D>
__attribute__((target("avx2"))) void MvLutKernel::RunPixelsAvx2(Variant variant, const double* values, int count,
    const T* const* src, T* const* dst, const int* srcStrides, const int* dstStrides) const
{
    RunPixels<T, N, D, true>(variant, values, count, src, dst, srcStrides, dstStrides);
}
#endif

// The copy of the kernel without AVX2, for other processors.
template <class T, int N, int D>
void MvLutKernel::RunPixelsPlain(Variant variant, const double* values, int count, const T* const* src,
    T* const* dst, const int* srcStrides, const int* dstStrides) const
{
    RunPixels<T, N, D, false>(variant, values, count, src, dst, srcStrides, dstStrides);
}

template <class T, int N, int D> MvLutKernel::PixelRun<T> MvLutKernel::ChooseCopy() const
{
#if defined(MV_LUT_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return &MvLutKernel::RunPixelsAvx2<T, N, D>;
#endif
    return &MvLutKernel::RunPixelsPlain<T, N, D>;
}

template <class T> MvLutKernel::PixelRun<T> MvLutKernel::Choose() const
{
    if (!mPixels)
        return nullptr;
    if (mInputs == 3) {
        if (mDstDim == 4)
            return ChooseCopy<T, 3, 4>();
        if (mDstDim == 3)
            return ChooseCopy<T, 3, 3>();
        return ChooseCopy<T, 3, 0>();
    }
    if (mDstDim == 3)
        return ChooseCopy<T, 4, 3>();
    if (mDstDim == 4)
        return ChooseCopy<T, 4, 4>();
    return ChooseCopy<T, 4, 0>();
}

MvLutKernel::PixelRun<unsigned char> MvLutKernel::ChoosePixels8() const
{
    return Choose<unsigned char>();
}

MvLutKernel::PixelRun<unsigned short> MvLutKernel::ChoosePixels16() const
{
    return Choose<unsigned short>();
}

bool MvLutKernel::Pixels8(Variant variant, const double* values, int count, const unsigned char* const* src,
    unsigned char* const* dst, const int* srcStrides, const int* dstStrides) const
{
    if (!mPixels || variant == Variant::None)
        return false;
    (this->*ChoosePixels8())(variant, values, count, src, dst, srcStrides, dstStrides);
    return true;
}

bool MvLutKernel::Pixels16(Variant variant, const double* values, int count, const unsigned short* const* src,
    unsigned short* const* dst, const int* srcStrides, const int* dstStrides) const
{
    if (!mPixels || variant == Variant::None)
        return false;
    (this->*ChoosePixels16())(variant, values, count, src, dst, srcStrides, dstStrides);
    return true;
}
