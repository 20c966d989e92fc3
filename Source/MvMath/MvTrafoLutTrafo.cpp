#include "MvMath/MvTrafoLutTrafo.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "MvCore/MvError.h"
#include "MvMath/MvFilteredInterpolation.h"
#include "MvMath/MvGridPoints.h"
#include "MvSystem/MvThreads.h"
#include "MvTools/MvProgress.h"

namespace {

// Node values beyond this count (16 GB of doubles) are refused before allocating.
constexpr int64_t kMaxValueCount = int64_t(1) << 31;

inline bool FlagSet(const uint8_t* flags, int node)
{
    return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(flags[node])).load(std::memory_order_acquire) != 0;
}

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

// The number of node values of a grid, refused (error 4) when a table that large cannot
// be addressed or allocated.
int64_t ValueCount(const MvCLUT& clut, int dstDim)
{
    const int64_t nodes = clut.GetNodeCount64();
    if (nodes > INT_MAX || (dstDim > 0 && nodes > kMaxValueCount / dstDim))
        MV_RAISE(MemFullErr, "lookup table too large");
    return nodes * std::max(dstDim, 0);
}

}  // namespace

MvTrafoLutTrafo::MvTrafoLutTrafo(int mode) : MvLutTrafo(mode) {}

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
    std::unique_ptr<double[]> values = AllocateZeros<double>(other.mValues ? other.mValueCount : 0);
    std::unique_ptr<uint8_t[]> computed = AllocateZeros<uint8_t>(other.mComputed ? nodes : 0);
    if (values)
        std::memcpy(values.get(), other.mValues.get(), size_t(other.mValueCount) * sizeof(double));
    for (int64_t k = 0; computed && k < nodes; ++k)
        computed[size_t(k)] = FlagSet(other.mComputed.get(), int(k)) ? 1 : 0;
    FreeValues();
    CopyLutState(other);
    mSrcColorType = other.mSrcColorType;
    mDstColorType = other.mDstColorType;
    mSrcDim = other.mSrcDim;
    mDstDim = other.mDstDim;
    mFillMode = other.mFillMode;
    mTrafo = other.mTrafo;
    const int64_t count = other.mValues ? other.mValueCount : 0;
    AttachValues(std::move(values), std::move(computed), count);
    return *this;
}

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

void MvTrafoLutTrafo::AttachValues(
    std::unique_ptr<double[]> values, std::unique_ptr<uint8_t[]> computed, int64_t valueCount)
{
    mValues = std::move(values);
    mComputed = std::move(computed);
    mValueCount = mValues ? valueCount : 0;
    GetCLUT().SetData(mValues.get(), mValueCount * int64_t(sizeof(double)));
}

void MvTrafoLutTrafo::FreeValues()
{
    GetCLUT().SetData(nullptr, 0);
    mValues.reset();
    mComputed.reset();
    mValueCount = 0;
}

void MvTrafoLutTrafo::Setup(
    int srcDim, int dstDim, int srcColorType, int dstColorType, const MvArray<int>& gridPoints, int fillMode)
{
    if (fillMode != kMvLutLazy && fillMode != kMvLutPrecomputed && fillMode != kMvLutDirect)
        MV_RAISE(ArgErr, "unknown lookup-table fill mode");
    if (dstDim < 0 || srcDim < 0)
        MV_RAISE(ArgErr, "negative lookup-table dimension");
    // Sizes are checked before anything changes.
    MvCLUT layout;
    layout.SetGridPoints(gridPoints);
    const int64_t valueCount = fillMode == kMvLutDirect ? 0 : ValueCount(layout, dstDim);
    std::unique_ptr<double[]> values = AllocateZeros<double>(valueCount);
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
}

void MvTrafoLutTrafo::SetTrafo(MvTrafo* source, const MvArray<int>& gridPoints, int fillMode)
{
    if (!source)
        MV_RAISE(ArgErr, "no transform to sample");
    const MvObjectPtr<MvTrafo> keep(source);  // Setup releases the held source, which may be this one
    Setup(source->GetSrcDim(), source->GetDstDim(0), source->GetSrcColorType(), source->GetDstColorType(0),
        gridPoints, fillMode);
    if (fillMode == kMvLutPrecomputed)
        FillNodes(source);
    else
        mTrafo = source;
}

bool MvTrafoLutTrafo::IsNodeComputed(int node) const
{
    if (node < 0 || node >= GetCLUT().GetNodeCount64())
        MV_RAISE(IndexError, "node outside the grid");
    return !mComputed || FlagSet(mComputed.get(), node);
}

void MvTrafoLutTrafo::GetNodeOutput(MvVector& out, int node) const
{
    const auto stored = [&] {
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

void MvTrafoLutTrafo::SetNodeOutput(int node, const MvVector& value)
{
    GetCLUT().SetNode(node, value);
    if (mComputed)
        std::atomic_ref<uint8_t>(mComputed[size_t(node)]).store(1, std::memory_order_release);
}

void MvTrafoLutTrafo::ComputeNodeOutput(MvVector& out, int node) const
{
    MvVector input;
    GetNodeInput(input, node);
    out = mTrafo->Apply(input, nullptr);
}

MvVector MvTrafoLutTrafo::Apply(const MvVector& in, MvTrafoInfo** info)
{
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
    const int inputs = clut.GetInputCount();
    if (inputs > kMvMaxCellInputs || n != (1 << inputs))
        return MvLutTrafo::Apply(in, info);
    const int* g = clut.GetGridPointArray().GetData();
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
    if (d <= MvVector::kInlineValues) {
        double sum[MvVector::kInlineValues];
        for (int j = 0; j < d; ++j)
            sum[j] = w0 == 1.0 ? o[j] : o[j] * w0;
        for (int k = 1; k < n; ++k) {
            const double wk = w[k];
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
        if (progress)
            progress->SetProgress(double(i + 1) / double(passes + 1));
        const MvObjectPtr<MvTrafoLutTrafo> snapshot = [this] {
            MvObjectPtr<MvTrafoLutTrafo> copy;
            copy.Adopt(new MvTrafoLutTrafo(*this));
            return copy;
        }();
        AdaptToSamples(inputs, targets, flags);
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
    const int g = std::max(GetGridPointCount(n, gridCode), 2);
    MvObjectPtr<MvTrafo> interpolation;
    interpolation.Adopt(NewFilteredInterpolation(inputs, targets));
    SetTrafo(interpolation.Get(), MvArray<int>(n, g), kMvLutPrecomputed);
    AdaptIteratively(inputs, targets, 1, 1.0, kMvAdaptClip, nullptr);
}

void MvTrafoLutTrafo::BuildAndRefine(
    const MvMatrix& inputs, const MvMatrix& targets, int gridCode, int flags, MvProgress* progress)
{
    SetInputRangeFromSamples(inputs);
    BuildFromSamples(inputs, targets, 2);
    RefineGrid(inputs, targets, gridCode, flags | kMvAdaptWeightedMean | kMvAdaptClip, progress);
}

void MvTrafoLutTrafo::RefineGrid(
    const MvMatrix& inputs, const MvMatrix& targets, int gridCode, int flags, MvProgress* progress)
{
    const int n = inputs.GetRows();
    int c = GetCLUT().GetGridPoints(0);
    const int e = GetGridPointCount(n, gridCode);
    MvSubProgress sub(progress, 0.0, 1.0);
    while (c < e) {
        c = std::min(std::max(c + 1, (5 * c) / 4), e);
        Regrid(MvArray<int>(n, c), 0);
        sub.SetRangeEnd(double(c) / double(e));
        AdaptIteratively(inputs, targets, 1, 1.0, flags, nullptr);
        AdaptIteratively(inputs, targets, 3, 1.02, flags, &sub);
    }
    if (progress)
        progress->SetProgress(1.0);
}

void MvTrafoLutTrafo::Regrid(const MvArray<int>& gridPoints, int flags)
{
    MvHyperSquareWeights* weights = GetHyperSquareWeights();
    if (!weights)
        MV_RAISE(PtrInvalid, "lookup table without weights");
    const int mode = weights->GetMode();
    MvObjectPtr<MvTrafoLutTrafo> snapshot;
    snapshot.Adopt(new MvTrafoLutTrafo(*this));

    MvCLUT layout;
    layout.SetGridPoints(gridPoints);
    const int64_t valueCount = ValueCount(layout, mDstDim);
    std::unique_ptr<double[]> values = AllocateZeros<double>(valueCount);
    FreeValues();
    GetCLUT().SetGridPoints(gridPoints);
    mFillMode = kMvLutPrecomputed;
    AttachValues(std::move(values), nullptr, valueCount);
    mTrafo = nullptr;

    // The snapshot shares the weights object, so the mode word changes for both.
    if (flags & 1)
        weights->SetMode(mode | kMvWeightsSecondOrder);
    try {
        FillNodes(snapshot.Get());
    } catch (...) {
        weights->SetMode(mode);
        throw;
    }
    weights->SetMode(mode);
}
