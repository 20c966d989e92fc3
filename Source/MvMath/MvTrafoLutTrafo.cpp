/*
 * Replaces a transform by its outputs at the nodes of a grid and interpolates between them. Setup
 * lays out the grid, and the nodes are then filled at once, filled on first use under a lock, or
 * computed anew at each request. Lookups prefer a prebuilt kernel and fall back on a general
 * weighted sum; the pixel paths use the kernel once the table is complete. The fitting methods
 * adjust nodes to sample pairs on growing grids and return to a snapshot when the error does not
 * fall. The value block, its count, the flags and the grid's data pointer belong together and are
 * replaced together, and the kernel must be rebuilt after a change of grid, dimension, colour type
 * or input range.
 */
#include "MvMath/MvTrafoLutTrafo.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "MvCore/MvConvert.h"
#include "MvCore/MvError.h"
#include "MvMath/MvColorTypeBounds.h"
#include "MvMath/MvFilteredInterpolation.h"
#include "MvMath/MvGridPoints.h"
#include "MvSystem/MvThreads.h"
#include "MvTools/MvProgress.h"

namespace {

// Node values beyond this count (16 GB of doubles) are refused before allocating.
constexpr int64_t kMaxValueCount = int64_t(1) << 31;

// The acquire load pairs with the exchange in SetNodeOutput: whoever reads 1 here also sees the
// node's values. The const_cast is there because atomic_ref is formed on a non-const object;
// nothing is written.
inline bool FlagSet(const uint8_t* flags, int node)
{
    return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(flags[node])).load(std::memory_order_acquire) != 0;
}

// A count of 0 gives null rather than an error, which lets callers pass 0 for a block they do not
// need. A failed allocation is reported as an MvError instead of std::bad_alloc.
template <class T>
std::unique_ptr<T[]> AllocateZeros(int64_t count)
{
    if (count <= 0)
        return nullptr;
    std::unique_ptr<T[]> block(new (std::nothrow) T[size_t(count)]());
    if (!block)
        MV_RAISE(MemFullErr, "no memory for the lookup-table nodes");
    return block;
}

// count zeroed node values on a cache line.
MvNodeValues AllocateNodeValues(int64_t count)
{
    if (count <= 0)
        return nullptr;
    constexpr size_t kLine = 64;
    // Rounded up to whole lines because aligned_alloc expects a size that is a multiple of the
    // alignment: 9 values take 72 bytes and get 128.
    const size_t bytes = (size_t(count) * sizeof(double) + kLine - 1) / kLine * kLine;
    MvNodeValues block(static_cast<double*>(std::aligned_alloc(kLine, bytes)));
    if (!block)
        MV_RAISE(MemFullErr, "no memory for the lookup-table nodes");
    std::memset(block.get(), 0, bytes);
    return block;
}

// The number of node values of a grid, refused (MvErr::MemFullErr) when a table that large cannot
// be addressed or allocated.
int64_t ValueCount(const MvCLUT& clut, int dstDim)
{
    const int64_t nodes = clut.GetNodeCount64();
    // Node numbers are ints, hence the first limit. The second divides instead of multiplying so
    // that the test itself cannot overflow: with 3 output channels, more than 715827882 nodes are
    // refused.
    if (nodes > INT_MAX || (dstDim > 0 && nodes > kMaxValueCount / dstDim))
        MV_RAISE(MemFullErr, "lookup table too large");
    return nodes * std::max(dstDim, 0);
}

}  // namespace

MvTrafoLutTrafo::MvTrafoLutTrafo(int mode) : MvLutTrafo(mode) {}

// The mode given to the base is just a starting state; the assignment takes over the lookup state
// of other.
MvTrafoLutTrafo::MvTrafoLutTrafo(const MvTrafoLutTrafo& other) : MvLutTrafo(kMvWeightsMultilinear)
{
    *this = other;
}

MvTrafoLutTrafo& MvTrafoLutTrafo::operator=(const MvTrafoLutTrafo& other)
{
    if (this == &other)
        return *this;
    // Allocate the copies first: a failure leaves this table as it was.
    const int64_t nodes = other.GetCLUT().GetNodeCount64();
    MvNodeValues values = AllocateNodeValues(other.mValues ? other.mValueCount : 0);
    std::unique_ptr<uint8_t[]> computed = AllocateZeros<uint8_t>(other.mComputed ? nodes : 0);
    if (values)
        std::memcpy(values.get(), other.mValues.get(), size_t(other.mValueCount) * sizeof(double));
    // The count is taken from the copied flags and not from other's counter, so flags and count of
    // the copy agree even if other gains nodes meanwhile.
    int64_t computedCount = 0;
    for (int64_t k = 0; computed && k < nodes; ++k) {
        computed[size_t(k)] = FlagSet(other.mComputed.get(), int(k)) ? 1 : 0;
        computedCount += computed[size_t(k)];
    }
    // AttachValues has to follow CopyLutState: whatever data pointer the copied state brings, the
    // grid must end up pointing at this object's own block.
    FreeValues();
    CopyLutState(other);
    mSrcColorType = other.mSrcColorType;
    mDstColorType = other.mDstColorType;
    mSrcDim = other.mSrcDim;
    mDstDim = other.mDstDim;
    mFillMode = other.mFillMode;
    // The source is shared, not duplicated, so a copied lazy table samples the same object for its
    // missing nodes.
    mTrafo = other.mTrafo;
    const int64_t count = other.mValues ? other.mValueCount : 0;
    AttachValues(std::move(values), std::move(computed), count);
    mComputedCount.store(computedCount, std::memory_order_release);
    RebuildKernel();
    return *this;
}

// Runs before the base destructor, so the base part is not left with a pointer to released values.
MvTrafoLutTrafo::~MvTrafoLutTrafo()
{
    FreeValues();
}

void* MvTrafoLutTrafo::Cast(const char* className)
{
    if (ClassNameEquals(className, kClassName))
        return this;
    return MvLutTrafo::Cast(className);
}

// The grid gets a plain pointer while mValues keeps ownership. SetNodeOutput writes through the
// grid and GetNodeOutput reads mValues, so both must refer to the same block. Without values the
// count is forced to 0, which makes the bounds checks fail instead of reading null.
void MvTrafoLutTrafo::AttachValues(
    MvNodeValues values, std::unique_ptr<uint8_t[]> computed, int64_t valueCount)
{
    mValues = std::move(values);
    mComputed = std::move(computed);
    mValueCount = mValues ? valueCount : 0;
    GetCLUT().SetData(mValues.get(), mValueCount * int64_t(sizeof(double)));
}

// The grid lets go of the block before it is freed, so at no moment does it point at released
// memory.
void MvTrafoLutTrafo::FreeValues()
{
    GetCLUT().SetData(nullptr, 0);
    mValues.reset();
    mComputed.reset();
    mValueCount = 0;
}

// Gives an empty table of the requested shape. A precomputed table gets values but no flags, a
// lazy one gets both, and a direct one gets neither, as it stores nothing. The nodes are still
// zero afterwards; SetTrafo fills them or attaches the source.
void MvTrafoLutTrafo::Setup(
    int srcDim, int dstDim, int srcColorType, int dstColorType, const MvArray<int>& gridPoints, int fillMode)
{
    if (fillMode != kMvLutLazy && fillMode != kMvLutPrecomputed && fillMode != kMvLutDirect)
        MV_RAISE(ArgErr, "unknown lookup-table fill mode");
    if (dstDim < 0 || srcDim < 0)
        MV_RAISE(ArgErr, "negative lookup-table dimension");
    // Sizes are checked before anything changes.
    MvCLUT layout;
    // A temporary grid supplies the node count, so a refused size or a failed allocation leaves
    // the present table usable.
    layout.SetGridPoints(gridPoints);
    const int64_t valueCount = fillMode == kMvLutDirect ? 0 : ValueCount(layout, dstDim);
    MvNodeValues values = AllocateNodeValues(valueCount);
    std::unique_ptr<uint8_t[]> computed =
        fillMode == kMvLutLazy ? AllocateZeros<uint8_t>(layout.GetNodeCount64()) : nullptr;

    mSrcDim = srcDim;
    mDstDim = dstDim;
    mSrcColorType = srcColorType;
    mDstColorType = dstColorType;
    mFillMode = fillMode;
    mTrafo = nullptr;
    FreeValues();
    MvCLUT& clut = GetCLUT();
    clut.SetGridPoints(gridPoints);
    clut.SetOutputChannels(dstDim);
    clut.SetBytesPerValue(8);
    AttachValues(std::move(values), std::move(computed), valueCount);
    mComputedCount.store(0, std::memory_order_release);
    // Comes last because the kernel is built from the grid, the output dimension, the colour type
    // and the input range as they stand now.
    RebuildKernel();
}

void MvTrafoLutTrafo::SetTrafo(MvTrafo* source, const MvArray<int>& gridPoints, int fillMode)
{
    if (!source)
        MV_RAISE(ArgErr, "no transform to sample");
    const MvObjectPtr<MvTrafo> keep(source);  // Setup releases the held source, which may be this one
    // Setup clears mTrafo, so the new source can be attached only after it. A precomputed table is
    // sampled right away and does not keep the source; the other modes need it later.
    Setup(source->GetSrcDim(), source->GetDstDim(0), source->GetSrcColorType(), source->GetDstColorType(0),
        gridPoints, fillMode);
    if (fillMode == kMvLutPrecomputed)
        FillNodes(source);
    else
        mTrafo = source;
}

// Without flags each node counts as computed, which covers the precomputed and the direct mode.
bool MvTrafoLutTrafo::IsNodeComputed(int node) const
{
    if (node < 0 || node >= GetCLUT().GetNodeCount64())
        MV_RAISE(IndexError, "node outside the grid");
    return !mComputed || FlagSet(mComputed.get(), node);
}

void MvTrafoLutTrafo::GetNodeOutput(MvVector& out, int node) const
{
    const auto stored = [&] {
        // Calculated in 64 bits: node 5 with 3 channels needs at least 18 stored values.
        if (node < 0 || int64_t(node) * mDstDim + mDstDim > mValueCount || !mValues)
            MV_RAISE(IndexError, "node outside the grid");
        out = MvVector(mDstDim, mDstColorType, mValues.get() + int64_t(node) * mDstDim);
    };
    switch (mFillMode) {
    case kMvLutPrecomputed:
        stored();
        return;
    case kMvLutDirect:
        ComputeNodeOutput(out, node);
        return;
    case kMvLutLazy:
        if (node < 0 || node >= GetCLUT().GetNodeCount64() || !mComputed)
            MV_RAISE(IndexError, "node outside the grid");
        // Checked once without the lock, so finished nodes cost no waiting, and again under it,
        // because another thread may have filled the node while this one waited. The thread that
        // computes the node returns its own result and skips the read from the table.
        if (!FlagSet(mComputed.get(), node)) {
            const MvSpinLock lock(&mLockServing, &mLockNext);
            if (!FlagSet(mComputed.get(), node)) {
                ComputeNodeOutput(out, node);
                // Stored under the lock; the flag is set after the values, so readers that
                // see it read complete values.
                const_cast<MvTrafoLutTrafo*>(this)->SetNodeOutput(node, out);
                return;
            }
        }
        stored();
        return;
    default:
        MV_RAISE(ArgErr, "unknown lookup-table fill mode");
    }
}

// Values first, then flag, then count; readers without the lock rely on this order. The exchange
// returns the old flag, so storing a node again does not count it twice, which would let
// HasAllNodes report a complete table too early.
void MvTrafoLutTrafo::SetNodeOutput(int node, const MvVector& value)
{
    GetCLUT().SetNode(node, value);
    // The count follows the flag: a reader that sees every node counted sees their values.
    if (mComputed && std::atomic_ref<uint8_t>(mComputed[size_t(node)]).exchange(1, std::memory_order_acq_rel) == 0)
        mComputedCount.fetch_add(1, std::memory_order_release);
}

// Needs the source in mTrafo, which SetTrafo keeps for lazy and direct tables.
void MvTrafoLutTrafo::ComputeNodeOutput(MvVector& out, int node) const
{
    MvVector input;
    GetNodeInput(input, node);
    out = mTrafo->Apply(input, nullptr);
}

MvVector MvTrafoLutTrafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
    // Three routes: the kernel if it fits the table and the weight mode, the inlined sum below for
    // precomputed tables, and the base class for the rest. They must agree on the order of
    // summation, or the same input could differ in the last bits.
    const MvLutKernel::Variant variant = KernelVariant();
    if (variant != MvLutKernel::Variant::None)
        return KernelApply(in, variant);
    // Lazy and direct tables may have nodes that are not stored, and second-order weights are left
    // to the base, so neither can use the direct reads from mValues below.
    if (mFillMode != kMvLutPrecomputed || !mValues || (GetHyperSquareWeights() &&
            (GetHyperSquareWeights()->GetMode() & kMvWeightsSecondOrder)))
        return MvLutTrafo::Apply(in, info);
    // The weights of one lookup on this thread: the vector keeps its block between
    // calls, so a lookup allocates nothing.
    thread_local MvVector weights;
    int base = 0;
    GetWeights(weights, in, base);
    const int n = weights.GetDim();
    const int d = mDstDim;
    if (n < 1)
        return MvVector(d, mDstColorType);
    // Corner k's node is base + sum over the inputs i whose bit (inputs - 1 - i) is set of
    // the node stride of input i (GetCornerOffset without its per-corner loop setup).
    const MvCLUT& clut = GetCLUT();
    // The bit rule needs one weight per corner of the cell, 8 for three inputs. A weight vector of
    // another length goes to the base.
    const int inputs = clut.GetInputCount();
    if (inputs > kMvMaxCellInputs || n != (1 << inputs))
        return MvLutTrafo::Apply(in, info);
    const int* g = clut.GetGridPointArray().GetData();
    // The last input varies fastest. A 5 x 4 x 3 grid gives strides 1, 3 and 12 for bits 0, 1 and
    // 2, so corner 5 (binary 101) lies 13 nodes after the base node.
    int64_t strides[kMvMaxCellInputs];
    int64_t stride = 1;
    for (int i = inputs - 1; i >= 0; --i) {
        strides[inputs - 1 - i] = stride;  // by bit number
        stride *= g[i];
    }
    const double* w = weights.GetBuffer();
    const double* values = mValues.get();
    const auto node = [&](int k) {
        int64_t offset = 0;
        for (unsigned bits = unsigned(k), bit = 0; bits != 0; bits >>= 1, ++bit)
            if (bits & 1u)
                offset += strides[bit];
        // From nodes to values: each node occupies d consecutive doubles. The check covers the
        // whole node, not just its first value.
        const int64_t first = (int64_t(base) + offset) * d;
        if (first < 0 || first + d > mValueCount)
            MV_RAISE(IndexError, "node outside the grid");
        return values + first;
    };
    // The order of the general path: weight 0 times corner 0, then every further
    // non-zero weight added in corner order. Up to 8 channels the sums stay in locals.
    const double w0 = w[0];
    MvVector out(d, mDstColorType, node(0));
    double* o = out.GetBuffer();
    // Both branches do the same arithmetic in the same order, so a change to one has to be made in
    // the other.
    if (d <= MvVector::kInlineValues) {
        double sum[MvVector::kInlineValues];
        for (int j = 0; j < d; ++j)
            sum[j] = w0 == 1.0 ? o[j] : o[j] * w0;
        for (int k = 1; k < n; ++k) {
            const double wk = w[k];
            // A corner without weight is skipped before node(k) is called, so its position is
            // neither read nor checked against the table.
            if (wk == 0.0)
                continue;
            const double* t = node(k);
            for (int j = 0; j < d; ++j)
                sum[j] += wk * t[j];
        }
        for (int j = 0; j < d; ++j)
            o[j] = sum[j];
        return out;
    }
    if (w0 != 1.0)
        for (int j = 0; j < d; ++j)
            o[j] *= w0;
    for (int k = 1; k < n; ++k) {
        const double wk = w[k];
        if (wk == 0.0)
            continue;
        const double* t = node(k);
        for (int j = 0; j < d; ++j)
            o[j] += wk * t[j];
    }
    return out;
}

// The kernel is built with the input range, so the old one would go on locating inputs by the
// previous limits.
void MvTrafoLutTrafo::SetInputRange(const MvVector& minimum, const MvVector& maximum)
{
    MvLutTrafo::SetInputRange(minimum, maximum);
    RebuildKernel();
}

void MvTrafoLutTrafo::SourceCodeBounds(MvVector& lo, MvVector& hi) const
{
    // A range applies only if both limits have one value per grid input; otherwise the codes span
    // 0..1. The kernel and the pixel loop both take their bounds from here and so scale source
    // codes alike.
    const int n = GetCLUT().GetInputCount();
    if (GetInputMin().GetDim() == n && GetInputMax().GetDim() == n) {
        lo = GetInputMin();
        hi = GetInputMax();
        return;
    }
    lo = MvVector(n);
    hi = MvVector(n);
    hi.Fill(1.0);
}

// The callers pass encoding 1 for 8-bit and 2 for 16-bit codes. Bounds are accepted only with
// exactly one value per output channel; a mismatch, a missing bounds object and an MvError all end
// in 0..1, while other exceptions pass through.
void MvTrafoLutTrafo::DestinationCodeBounds(int encoding, MvVector& lo, MvVector& hi) const
{
    const int d = std::max(mDstDim, 0);
    const MvColorTypeBounds* bounds = GetColorTypeBounds();
    try {
        if (bounds) {
            MvVector typeMin = bounds->min(mDstColorType, encoding);
            MvVector typeMax = bounds->max(mDstColorType, encoding);
            if (typeMin.GetDim() == d && typeMax.GetDim() == d) {
                lo = std::move(typeMin);
                hi = std::move(typeMax);
                return;
            }
        }
    } catch (const MvError&) {
        // a type without channel bounds: codes over 0..1
    }
    lo = MvVector(d);
    hi = MvVector(d);
    hi.Fill(1.0);
}

void MvTrafoLutTrafo::RebuildKernel()
{
    // Dropped first, so that an exception further down leaves no kernel built for the previous
    // state. KernelVariant takes a missing kernel as None, and lookups then use the general path.
    mKernel.reset();
    MvLutKernel::Bounds bounds;
    SourceCodeBounds(bounds.srcMin, bounds.srcMax);
    DestinationCodeBounds(1, bounds.dst8Min, bounds.dst8Max);
    DestinationCodeBounds(2, bounds.dst16Min, bounds.dst16Max);
    mKernel = MvLutKernel::Make(GetCLUT().GetGridPointArray(), mDstDim, GetInputMin(), GetInputMax(), bounds);
}

// The acquire load pairs with the release increment in SetNodeOutput, so a thread that sees the
// full count may read the values without looking at the flags. A direct table stores no values and
// therefore answers false.
bool MvTrafoLutTrafo::HasAllNodes() const
{
    if (!mValues)
        return false;
    if (mFillMode == kMvLutPrecomputed)
        return true;
    return mFillMode == kMvLutLazy && mComputedCount.load(std::memory_order_acquire) == GetCLUT().GetNodeCount64();
}

MvLutKernel::Variant MvTrafoLutTrafo::KernelVariant() const
{
    // The weight mode is read at each call, so a changed mode takes effect without a rebuild. The
    // grid comparison catches a grid that no longer matches the kernel, and the count guards the
    // unchecked reads: a 9 x 9 x 9 grid with 3 channels needs 2187 values.
    const MvHyperSquareWeights* weights = GetHyperSquareWeights();
    if (!mKernel || !mValues || !weights || (mFillMode != kMvLutPrecomputed && mFillMode != kMvLutLazy) ||
        !mKernel->HasGrid(GetCLUT().GetGridPointArray()) ||
        mValueCount < GetCLUT().GetNodeCount64() * mDstDim)
        return MvLutKernel::Variant::None;
    return MvLutKernel::VariantFor(mKernel->GetInputCount(), weights->GetMode());
}

MvVector MvTrafoLutTrafo::KernelApply(const MvVector& in, MvLutKernel::Variant variant) const
{
    // Room for the cell fractions of four inputs; a kernel with more would need a larger array
    // here.
    double f[4];
    const int base = LocateCell(in, f);
    MvLutCorners corners;
    mKernel->Corners(f, variant, corners);
    const int d = mDstDim;
    const int64_t first = int64_t(base) * d;
    // The sum below reads the block directly, so missing corners have to be stored beforehand.
    // GetNodeOutput does that under the lock, and its returned vector is not used.
    if (mFillMode == kMvLutLazy) {
        // Missing nodes are computed in corner order, as the general path asks for them.
        MvVector scratch;
        for (int k = 0; k < corners.count; ++k) {
            // Corner offsets count values, not nodes: with 3 channels and base node 10, first is
            // 30, and an offset of 3 leads to node 11.
            const int node = int((first + corners.offset[k]) / d);
            if (!FlagSet(mComputed.get(), node))
                GetNodeOutput(scratch, node);
        }
    }
    // The order of the general path: weight 0 times corner 0, then every further corner
    // with weight, in corner order.
    const double* node = mValues.get() + first;
    MvVector out(d, mDstColorType);
    double* o = out.GetBuffer();
    for (int j = 0; j < d; ++j) {
        double sum = node[j] * corners.weight[0];
        for (int k = 1; k < corners.count; ++k)
            sum += corners.weight[k] * node[corners.offset[k] + j];
        o[j] = sum;
    }
    return out;
}

// Does not depend on the fill mode, since ApplyPixelsDirect can send pixels through Apply when the
// kernel cannot be used.
bool MvTrafoLutTrafo::SupportsPixels8() const { return mSrcDim > 0 && mDstDim > 0; }

bool MvTrafoLutTrafo::SupportsPixels16() const { return mSrcDim > 0 && mDstDim > 0; }

namespace {

// This overload and the next let the template below choose the 8-bit or 16-bit kernel call by its
// sample type.
inline bool KernelPixels(const MvLutKernel& kernel, MvLutKernel::Variant variant, const double* values, int count,
    const unsigned char* const* src, unsigned char* const* dst, const int* srcStrides, const int* dstStrides)
{
    return kernel.Pixels8(variant, values, count, src, dst, srcStrides, dstStrides);
}

inline bool KernelPixels(const MvLutKernel& kernel, MvLutKernel::Variant variant, const double* values, int count,
    const unsigned short* const* src, unsigned short* const* dst, const int* srcStrides, const int* dstStrides)
{
    return kernel.Pixels16(variant, values, count, src, dst, srcStrides, dstStrides);
}

}  // namespace

template <class T>
void MvTrafoLutTrafo::ApplyPixelsDirect(int count, const T* const* src, T* const* dst, const int* srcStrides,
    const int* dstStrides, MvProgress* progress) const
{
    if (count <= 0)
        return;
    // The pixel kernel gets the bare value block and cannot fill nodes, so an incomplete lazy
    // table goes through Apply. This is decided once per call: a table completed on the way
    // switches to the kernel with the next call.
    const MvLutKernel::Variant variant = HasAllNodes() ? KernelVariant() : MvLutKernel::Variant::None;
    // The kernel may also decline by returning false, and the loop then handles the whole run.
    // Testing the variant first matters, because mKernel may be null when it is None.
    if (variant == MvLutKernel::Variant::None ||
        !KernelPixels(*mKernel, variant, mValues.get(), count, src, dst, srcStrides, dstStrides)) {
        // Pixel by pixel: the codes to values, Apply, the values to codes.
        constexpr bool kWide = sizeof(T) == 2;
        MvVector srcMin, srcMax, dstMin, dstMax;
        SourceCodeBounds(srcMin, srcMax);
        DestinationCodeBounds(kWide ? 2 : 1, dstMin, dstMax);
        const int n = srcMin.GetDim();
        const int d = dstMin.GetDim();
        auto* self = const_cast<MvTrafoLutTrafo*>(this);  // Apply only reads (a lazy node is stored under the lock)
        MvVector in(n, mSrcColorType);
        for (int64_t p = 0; p < count; ++p) {
            // Makes sure that writing the next pixel does not alter a block shared with another
            // vector. The buffer pointer is fetched afterwards because the block may have changed.
            in.MakeUnique();
            double* x = in.GetBuffer();
            for (int i = 0; i < n; ++i) {
                // Strides count samples of T, not bytes; the 64-bit index keeps the product from
                // overflowing int.
                const unsigned code = src[i][p * srcStrides[i]];
                x[i] = kWide ? UInt16ToDoubleRange(code, srcMin[i], srcMax[i])
                             : UInt8ToDoubleRange(code, srcMin[i], srcMax[i]);
            }
            const MvVector out = self->Apply(in, nullptr);
            // Checked before the copy below reads d channels from the result.
            if (out.GetDim() < d)
                MV_RAISE(DimMismatch, "lookup result shorter than the destination");
            for (int j = 0; j < d; ++j)
                dst[j][p * dstStrides[j]] = kWide ? DoubleToUInt16Range(out[j], dstMin[j], dstMax[j])
                                                  : DoubleToUInt8Range(out[j], dstMin[j], dstMax[j]);
        }
    }
    if (progress)
        progress->SetProgress(1.0);
}

void MvTrafoLutTrafo::ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
    const int* srcStrides, const int* dstStrides, MvProgress* progress) const
{
    ApplyPixelsDirect<unsigned char>(count, src, dst, srcStrides, dstStrides, progress);
}

void MvTrafoLutTrafo::ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
    const int* srcStrides, const int* dstStrides, MvProgress* progress) const
{
    ApplyPixelsDirect<unsigned short>(count, src, dst, srcStrides, dstStrides, progress);
}

namespace {

// The kernel path of a complete table with its kernel chosen once.
class LutPreparedPixels : public MvPreparedPixels {
public:
    // The run functions are picked here, so that Run8 and Run16 go straight to them without
    // choosing again for each batch.
    LutPreparedPixels(const MvLutKernel& kernel, MvLutKernel::Variant variant, const double* values) :
        mKernel(kernel), mVariant(variant), mValues(values), mRun8(kernel.ChoosePixels8()),
        mRun16(kernel.ChoosePixels16())
    {
    }
    void Run8(int count, const unsigned char* const* src, unsigned char* const* dst, const int* srcStrides,
        const int* dstStrides) const override
    {
        if (count > 0)
            (mKernel.*mRun8)(mVariant, mValues, count, src, dst, srcStrides, dstStrides);
    }
    void Run16(int count, const unsigned short* const* src, unsigned short* const* dst, const int* srcStrides,
        const int* dstStrides) const override
    {
        if (count > 0)
            (mKernel.*mRun16)(mVariant, mValues, count, src, dst, srcStrides, dstStrides);
    }

private:
    // Kernel and values are borrowed from the table. The object must not be used after the table
    // is destroyed, assigned to, set up or regridded, or given a new input range, as these replace
    // the kernel. The variant is fixed as well, so a later change of the weight mode has no effect
    // on it.
    const MvLutKernel& mKernel;
    MvLutKernel::Variant mVariant;
    const double* mValues;
    MvLutKernel::PixelRun<unsigned char> mRun8;
    MvLutKernel::PixelRun<unsigned short> mRun16;
};

} // namespace

std::unique_ptr<MvPreparedPixels> MvTrafoLutTrafo::PreparePixels() const
{
    // The conditions of the kernel branch of ApplyPixelsDirect; a lazy table that is not
    // complete yet fills nodes as it goes and keeps its per-call checks.
    if (!SupportsPixels8() || !HasAllNodes())
        return nullptr;
    // Null tells the caller to stay with the ordinary pixel calls; it is not an error.
    const MvLutKernel::Variant variant = KernelVariant();
    if (variant == MvLutKernel::Variant::None || !mKernel->ChoosePixels8())
        return nullptr;
    return std::make_unique<LutPreparedPixels>(*mKernel, variant, mValues.get());
}

// Feeds an interleaved image to ApplyPixelsDirect in blocks of rows. The extra channels are
// stepped over: those of the source are not read, those of the destination keep their contents.
template <class T>
void MvTrafoLutTrafo::ApplyImage(int width, int height, const T* src, T* dst, int srcExtra, int dstExtra,
    MvProgress* progress) const
{
    if (width <= 0 || height <= 0)
        return;
    if (!src || !dst)
        MV_RAISE(ArgErr, "null pixel buffer");
    if (srcExtra < 0 || dstExtra < 0)
        MV_RAISE(ArgErr, "negative channel count");
    const int s = mSrcDim, d = mDstDim;
    const int64_t srcPixel = int64_t(s) + srcExtra, dstPixel = int64_t(d) + dstExtra;
    // Tested in 64 bits before the pixel sizes are narrowed to int strides below.
    if (srcPixel * width > INT_MAX || dstPixel * width > INT_MAX)
        MV_RAISE(ArgErr, "image row too long");
    // About 64 Ki pixels per call: progress as often as the base reports it.
    constexpr int kPixelsPerCall = 65536;
    // A width of 1000 gives 65 rows per call. A width of 100000 would give 0, which the maximum
    // raises to a single row. In both cases rows * width fits an int.
    const int rowsPerCall = std::max(1, kPixelsPerCall / width);
    std::vector<const T*> in(static_cast<size_t>(s));
    std::vector<T*> out(static_cast<size_t>(d));
    const std::vector<int> inSteps(static_cast<size_t>(s), int(srcPixel));
    const std::vector<int> outSteps(static_cast<size_t>(d), int(dstPixel));
    for (int r = 0; r < height; r += rowsPerCall) {
        const int rows = std::min(rowsPerCall, height - r);
        // Points each channel at the first row of the block. With 3 channels and 1 extra, row 65
        // of a 1000 pixel wide image starts at sample 260000.
        for (int c = 0; c < s; ++c)
            in[size_t(c)] = src + int64_t(r) * width * srcPixel + c;
        for (int c = 0; c < d; ++c)
            out[size_t(c)] = dst + int64_t(r) * width * dstPixel + c;
        // Gets no progress object, because each call would report 1.0; the fraction of finished
        // rows is reported here instead.
        ApplyPixelsDirect<T>(rows * width, in.data(), out.data(), inSteps.data(), outSteps.data(), nullptr);
        if (progress)
            progress->SetProgress(double(r + rows) / double(height));
    }
}

void MvTrafoLutTrafo::ApplyPixels8(int width, int height, const unsigned char* src, unsigned char* dst,
    int srcExtra, int dstExtra, MvProgress* progress) const
{
    if (!SupportsPixels8())
        return MvTrafo::ApplyPixels8(width, height, src, dst, srcExtra, dstExtra, progress);
    ApplyImage<unsigned char>(width, height, src, dst, srcExtra, dstExtra, progress);
}

void MvTrafoLutTrafo::ApplyPixels16(int width, int height, const unsigned short* src, unsigned short* dst,
    int srcExtra, int dstExtra, MvProgress* progress) const
{
    if (!SupportsPixels16())
        return MvTrafo::ApplyPixels16(width, height, src, dst, srcExtra, dstExtra, progress);
    ApplyImage<unsigned short>(width, height, src, dst, srcExtra, dstExtra, progress);
}

// Root of the mean squared distance between the table's results and the targets, one sample per
// column: squared distances 1 and 7 give 2. Needs at least one column, which AdaptIteratively
// ensures before calling.
double MvTrafoLutTrafo::SampleError(const MvMatrix& inputs, const MvMatrix& targets)
{
    const MvMatrix results = ApplyMatrix(inputs);
    const int n = inputs.GetCols();
    double sum = 0.0;
    for (int j = 0; j < n; ++j)
        sum += targets.GetColumn(j).SquaredDistance(results.GetColumn(j));
    return std::sqrt(sum / n);
}

void MvTrafoLutTrafo::AdaptIteratively(const MvMatrix& inputs, const MvMatrix& targets, int passes, double factor,
    int flags, MvProgress* progress)
{
    if (inputs.GetCols() < 1)
        return;
    double error = SampleError(inputs, targets);
    for (int i = 0; i < passes; ++i) {
        // With three passes the reports are 0.25, 0.5 and 0.75; the final 1.0 follows after the
        // loop, also when it ends early.
        if (progress)
            progress->SetProgress(double(i + 1) / double(passes + 1));
        // A full copy of the node values, since AdaptToSamples changes this table in place. It is
        // taken anew for each pass, so at most the last pass is undone.
        const MvObjectPtr<MvTrafoLutTrafo> snapshot = [this] {
            MvObjectPtr<MvTrafoLutTrafo> copy;
            copy.Adopt(new MvTrafoLutTrafo(*this));
            return copy;
        }();
        AdaptToSamples(inputs, targets, flags);
        // A factor above 1 demands a minimum gain. With 1.02 and an error of 1.0, a new error of
        // 0.99 gives 1.0098 and is undone, while 0.98 gives 0.9996 and is kept.
        const double next = SampleError(inputs, targets);
        // Also undone when the error is no number.
        if (!(next * factor < error)) {
            *this = *snapshot;
            break;
        }
        error = next;
    }
    if (progress)
        progress->SetProgress(1.0);
}

void MvTrafoLutTrafo::BuildFromSamples(const MvMatrix& inputs, const MvMatrix& targets, int gridCode)
{
    const int n = inputs.GetRows();
    // At least two points per axis, as interpolation needs a node at both ends of a cell.
    const int g = std::max(GetGridPointCount(n, gridCode), 2);
    MvObjectPtr<MvTrafo> interpolation;
    interpolation.Adopt(NewFilteredInterpolation(inputs, targets));
    // The same count on each axis: three inputs with 9 points make 729 nodes. The table is
    // precomputed, so the interpolation is needed only during this call and is released at its
    // end.
    SetTrafo(interpolation.Get(), MvArray<int>(n, g), kMvLutPrecomputed);
    AdaptIteratively(inputs, targets, 1, 1.0, kMvAdaptClip, nullptr);
}

void MvTrafoLutTrafo::BuildAndRefine(
    const MvMatrix& inputs, const MvMatrix& targets, int gridCode, int flags, MvProgress* progress)
{
    // The range has to be set before the table is built, because it decides which inputs the nodes
    // stand for. The first table uses the fixed grid code 2; the caller's code only sets the size
    // RefineGrid works towards.
    SetInputRangeFromSamples(inputs);
    BuildFromSamples(inputs, targets, 2);
    RefineGrid(inputs, targets, gridCode, flags | kMvAdaptWeightedMean | kMvAdaptClip, progress);
}

void MvTrafoLutTrafo::RefineGrid(
    const MvMatrix& inputs, const MvMatrix& targets, int gridCode, int flags, MvProgress* progress)
{
    const int n = inputs.GetRows();
    // The first axis stands for all; Regrid then gives each axis the same count. A grid already at
    // the target size skips the loop and is not adapted.
    int c = GetCLUT().GetGridPoints(0);
    const int e = GetGridPointCount(n, gridCode);
    MvSubProgress sub(progress, 0.0, 1.0);
    while (c < e) {
        // Grows by a quarter but by at least one point, so small grids advance too, and stops
        // exactly at the target: from 9 to 17 the sizes are 11, 13, 16 and 17.
        c = std::min(std::max(c + 1, (5 * c) / 4), e);
        Regrid(MvArray<int>(n, c), 0);
        sub.SetRangeEnd(double(c) / double(e));
        // The new grid first gets one pass that is kept for the slightest gain, then up to three
        // that must each lower the error by about 2 percent.
        AdaptIteratively(inputs, targets, 1, 1.0, flags, nullptr);
        AdaptIteratively(inputs, targets, 3, 1.02, flags, &sub);
    }
    if (progress)
        progress->SetProgress(1.0);
}

// Moves the table to another grid by sampling its own old state. The result is a precomputed table
// without a source, whatever the mode was before.
void MvTrafoLutTrafo::Regrid(const MvArray<int>& gridPoints, int flags)
{
    MvHyperSquareWeights* weights = GetHyperSquareWeights();
    if (!weights)
        MV_RAISE(PtrInvalid, "lookup table without weights");
    const int mode = weights->GetMode();
    MvObjectPtr<MvTrafoLutTrafo> snapshot;
    // Holds the old nodes, which FreeValues discards below, and for a lazy table also the source
    // for nodes not yet computed. Old and new values are in memory together until this method
    // ends.
    snapshot.Adopt(new MvTrafoLutTrafo(*this));

    MvCLUT layout;
    layout.SetGridPoints(gridPoints);
    // The new block is checked and allocated while the old one is still attached, so a refusal
    // leaves the table unchanged.
    const int64_t valueCount = ValueCount(layout, mDstDim);
    MvNodeValues values = AllocateNodeValues(valueCount);
    FreeValues();
    GetCLUT().SetGridPoints(gridPoints);
    mFillMode = kMvLutPrecomputed;
    AttachValues(std::move(values), nullptr, valueCount);
    mTrafo = nullptr;
    RebuildKernel();

    // The snapshot shares the weights object, so the mode word changes for both.
    if (flags & 1)
        weights->SetMode(mode | kMvWeightsSecondOrder);
    try {
        FillNodes(snapshot.Get());
    } catch (...) {
        // The changed mode would otherwise stay in the weights object after a failed fill and
        // alter later lookups.
        weights->SetMode(mode);
        throw;
    }
    weights->SetMode(mode);
}
