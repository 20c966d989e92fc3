#include "MvMath/MvLinkGeneric.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "MvCore/MvError.h"
#include "MvMath/MvGridPoints.h"
#include "MvSystem/MvSystem.h"
#include "MvSystem/MvThreads.h"
#include "MvTools/MvDebug.h"
#include "MvTools/MvProgress.h"
#include "Mvio/MvStream.h"

namespace {

constexpr uint32_t kProgressIntervalMs = 1000;
constexpr char kBeginMagic[4] = {'B', 'N', 'G', 'L'};
constexpr char kEndMagic[4] = {'E', 'N', 'G', 'L'};

template <class T>
void Allocate(std::vector<T>& table, int64_t size)
{
    try {
        std::vector<T>(size_t(size)).swap(table);
    } catch (const std::bad_alloc&) {
        MV_RAISE(MemFullErr, nullptr);
    }
}

// Grid points for the arguments of Init and SetGrid, every limit checked.
int CheckedGridPoints(int inputs, int outputs, int gridCode)
{
    if (inputs < 1 || inputs > MvLinkGeneric::kMaxInputs || outputs < 1 || outputs > MvLinkGeneric::kMaxOutputs)
        MV_RAISE(DimMismatch, nullptr);
    const int points = GetGridPointCount(inputs, gridCode);
    if (points < 2 || points > MvLinkGeneric::kMaxGridPoints)
        MV_RAISE(ArgErr, nullptr);
    int64_t nodes = 1;
    for (int c = 0; c < inputs; ++c) {
        nodes *= points;  // at most 2^24 x 255 before the check below: no overflow
        if (nodes > MvLinkGeneric::kMaxNodeCount)
            MV_RAISE(ArgErr, nullptr);
    }
    if (nodes * outputs > MvLinkGeneric::kMaxClutEntries)
        MV_RAISE(ArgErr, nullptr);
    return points;
}

int64_t NodeCount(int inputs, int points)
{
    int64_t nodes = 1;
    for (int c = 0; c < inputs; ++c)
        nodes *= points;
    return nodes;
}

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

void CheckPair(const void* in, const void* out)
{
    if ((in == nullptr) != (out == nullptr))
        MV_RAISE(ArgErr, nullptr);
}

// Little-endian stream fields.
void WriteU32(MvStream& stream, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    stream.Write(bytes, 4);
}

void WriteU16Array(MvStream& stream, const std::vector<uint16_t>& table)
{
    if constexpr (std::endian::native == std::endian::little) {
        stream.Write(table.data(), int64_t(table.size()) * 2);
    } else {
        std::vector<uint8_t> bytes(table.size() * 2);
        for (size_t i = 0; i < table.size(); ++i) {
            bytes[2 * i] = uint8_t(table[i]);
            bytes[2 * i + 1] = uint8_t(table[i] >> 8);
        }
        stream.Write(bytes.data(), int64_t(bytes.size()));
    }
}

void ReadExact(MvStream& stream, void* dest, int64_t count)
{
    int64_t got = 0;
    stream.Read(dest, count, &got);
    if (got != count)
        MV_RAISE(FormatErr, nullptr);
}

uint32_t ReadU32(MvStream& stream)
{
    uint8_t b[4];
    ReadExact(stream, b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void ReadMagic(MvStream& stream, const char (&magic)[4])
{
    char b[4];
    ReadExact(stream, b, 4);
    if (std::memcmp(b, magic, 4) != 0)
        MV_RAISE(FormatErr, nullptr);
}

// Reads count values in chunks, so a block that claims a large table but ends early
// fails before the whole table is allocated.
template <class T>
void ReadArray(MvStream& stream, std::vector<T>& table, int64_t count)
{
    constexpr int64_t kChunk = int64_t(1) << 20;
    std::vector<T> values;
    for (int64_t done = 0; done < count;) {
        const int64_t n = std::min(kChunk, count - done);
        try {
            values.resize(size_t(done + n));
        } catch (const std::bad_alloc&) {
            MV_RAISE(MemFullErr, nullptr);
        }
        ReadExact(stream, values.data() + done, n * int64_t(sizeof(T)));
        done += n;
    }
    if constexpr (sizeof(T) == 2 && std::endian::native != std::endian::little) {
        for (T& v : values)
            v = T((v >> 8) | (v << 8));
    }
    table.swap(values);
}

}  // namespace

uint16_t MvLinkGeneric::NodeCoordinate(int i, int points)
{
    if (points <= 1)
        return 0;
    if (i >= points - 1)
        return 65535;
    const uint32_t cells = uint32_t(points - 1);
    return uint16_t((uint32_t(i) * 65535u + cells / 2) / cells);
}

MvLinkGeneric::MvLinkGeneric() : mLock(NewRecursiveMutex()) {}

MvLinkGeneric::~MvLinkGeneric()
{
    FreeRecursiveMutex(mLock);
}

void MvLinkGeneric::Init(int inputs, int outputs, int gridCode, int flags)
{
    CheckedGridPoints(inputs, outputs, gridCode);
    std::vector<uint16_t> in16, in8, out16;
    std::vector<uint8_t> out8;
    Allocate(in16, int64_t(kCurveLength) * inputs);
    Allocate(in8, int64_t(kInput8Length) * inputs);
    Allocate(out16, int64_t(kCurveLength) * outputs);
    Allocate(out8, int64_t(kCurveLength) * outputs);
    // The grid is allocated before the curve tables are taken, so a failure changes nothing.
    MvLinkGeneric grid;
    grid.SetGrid(inputs, outputs, gridCode, flags);
    mInputChannels = inputs;
    mOutputChannels = outputs;
    mUseInputCurves = false;
    mUseOutputCurves = false;
    mInputCurveLength = kCurveLength;
    mInput8Length = kInput8Length;
    mOutputCurveLength = kCurveLength;
    mOutput8Length = uint32_t(kCurveLength);
    mInputCurves16.swap(in16);
    mInputCurves8.swap(in8);
    mOutputCurves16.swap(out16);
    mOutputCurves8.swap(out8);
    mGridPoints = grid.mGridPoints;
    mGridShift = grid.mGridShift;
    mNodeCount = grid.mNodeCount;
    mClut.swap(grid.mClut);
    mNodeFilled.swap(grid.mNodeFilled);
    mFilledCount.store(0, std::memory_order_release);
    mNodeOffsets.swap(grid.mNodeOffsets);
    std::copy(std::begin(grid.mStrides), std::end(grid.mStrides), mStrides);
    BuildCurveCells();
}

void MvLinkGeneric::SetGrid(int inputs, int outputs, int gridCode, int flags)
{
    const int points = CheckedGridPoints(inputs, outputs, gridCode);
    if ((!mInputCurves16.empty() && inputs != mInputChannels) || (!mOutputCurves16.empty() && outputs != mOutputChannels))
        MV_RAISE(DimMismatch, nullptr);
    const int64_t nodes = NodeCount(inputs, points);
    std::vector<uint16_t> clut;
    Allocate(clut, nodes * outputs);
    std::unique_ptr<std::atomic<uint8_t>[]> filled;
    if (flags & kLazy) {
        try {
            filled.reset(new std::atomic<uint8_t>[size_t(nodes)]);
        } catch (const std::bad_alloc&) {
            MV_RAISE(MemFullErr, nullptr);
        }
        for (int64_t n = 0; n < nodes; ++n)
            filled[n].store(0, std::memory_order_relaxed);
    }
    SetGeometry(inputs, outputs, points);
    mClut.swap(clut);
    mNodeFilled.swap(filled);
    mFilledCount.store(0, std::memory_order_release);
    BuildCurveCells();
}

void MvLinkGeneric::SetGeometry(int inputs, int outputs, int points)
{
    mInputChannels = inputs;
    mOutputChannels = outputs;
    mGridPoints = points;
    ComputeNodeOffsets();
    mGridShift = 0;
    for (int k = 1; k <= 14; ++k) {
        if ((1 << k) + 1 >= points) {
            if ((1 << k) + 1 == points)
                mGridShift = k;
            break;
        }
    }
    mNodeCount = int32_t(NodeCount(inputs, points));
}

void MvLinkGeneric::ComputeNodeOffsets()
{
    const int n = mInputChannels;
    const int g = mGridPoints;
    std::vector<int32_t> offsets(size_t(n) * size_t(g));
    std::fill(std::begin(mStrides), std::end(mStrides), 0);
    int32_t stride = 1;
    for (int c = n - 1; c >= 0; --c) {
        mStrides[c] = stride;
        for (int i = 0; i < g; ++i)
            offsets[size_t(c) * g + i] = i * stride;
        stride *= g;
    }
    mNodeOffsets.swap(offsets);
}

bool MvLinkGeneric::IsLazy() const
{
    return mNodeFilled && mFilledCount.load(std::memory_order_acquire) < mNodeCount;
}

bool MvLinkGeneric::IsLUTComplete() const
{
    return !IsLazy();
}

bool MvLinkGeneric::IsNodeFilled(int node) const
{
    if (node < 0 || node >= mNodeCount)
        MV_RAISE(IndexError, nullptr);
    return !mNodeFilled || mNodeFilled[node].load(std::memory_order_acquire) != 0;
}

void MvLinkGeneric::CheckTables() const
{
    if (mInputCurves16.empty() || mOutputCurves16.empty() || mClut.empty())
        MV_RAISE(PtrInvalid, nullptr);
}

void MvLinkGeneric::FillTables(bool useInputCurves, bool useOutputCurves, MvProgress* progress)
{
    FillCurveTables(useInputCurves, useOutputCurves, !IsLazy(), progress);
}

void MvLinkGeneric::FillCurves(bool useInputCurves, bool useOutputCurves)
{
    FillCurveTables(useInputCurves, useOutputCurves, false, nullptr);
}

void MvLinkGeneric::FillCurveTables(bool useInputCurves, bool useOutputCurves, bool withGrid, MvProgress* progress)
{
    mUseInputCurves = useInputCurves;
    mUseOutputCurves = useOutputCurves;
    if (mInputCurves16.empty())
        MV_RAISE(PtrInvalid, nullptr);
    const int n = mInputChannels;
    const int m = mOutputChannels;
    uint16_t values[kMaxOutputs];
    for (int i = 0; i < mInputCurveLength; ++i) {
        std::fill_n(values, n, uint16_t((uint32_t(i) * 65535u) / uint32_t(mInputCurveLength - 1)));
        if (mUseInputCurves)
            MapInput16(values, values);
        for (int c = 0; c < n; ++c)
            mInputCurves16[size_t(c) * mInputCurveLength + i] = values[c];
    }
    for (int i = 0; i < mInput8Length; ++i) {
        uint8_t bytes[kMaxInputs];
        std::fill_n(bytes, n, uint8_t(i));
        MapInput8(bytes, values);
        for (int c = 0; c < n; ++c)
            mInputCurves8[size_t(c) * mInput8Length + i] = values[c];
    }
    if (withGrid)
        FillWordCLut(progress, nullptr);
    if (mOutputCurves16.empty())
        MV_RAISE(PtrInvalid, nullptr);
    const int length = mOutputCurveLength;
    for (int i = 0; i < length; ++i) {
        std::fill_n(values, m, uint16_t((uint32_t(i) * 65535u) / uint32_t(length - 1)));
        if (mUseOutputCurves)
            MapOutput16(values, values);
        for (int k = 0; k < m; ++k)
            mOutputCurves16[size_t(k) * length + i] = values[k];
    }
    if (mOutputCurves8.empty())
        MV_RAISE(PtrInvalid, nullptr);
    for (int i = 0; i < length; ++i) {
        const uint16_t v = length < 2 ? 0 : uint16_t((uint32_t(i) * 65535u) / uint32_t(length - 1));
        std::fill_n(values, m, v);
        uint8_t bytes[kMaxOutputs];
        MapOutput8(values, bytes);
        for (int k = 0; k < m; ++k)
            mOutputCurves8[size_t(k) * length + i] = bytes[k];
    }
    BuildCurveCells();
}

void MvLinkGeneric::BuildCurveCells()
{
    const int n = mInputChannels, m = mOutputChannels, g = mGridPoints;
    mOutputCurvesIdentity = mOutputCurveLength == kCurveLength && mOutput8Length == uint32_t(kCurveLength) &&
        mOutputCurves16.size() == size_t(m) * kCurveLength && mOutputCurves8.size() == size_t(m) * kCurveLength;
    for (int k = 0; k < m && mOutputCurvesIdentity; ++k)
        for (int i = 0; i < kCurveLength && mOutputCurvesIdentity; ++i) {
            const uint32_t v = uint32_t(i) * 65535u / uint32_t(kCurveLength - 1);
            mOutputCurvesIdentity = mOutputCurves16[size_t(k) * kCurveLength + i] == v &&
                mOutputCurves8[size_t(k) * kCurveLength + i] == RoundTo8(v);
        }
    if ((n != 3 && n != 4) || m > 8 || mInputCurves16.empty() || mNodeOffsets.empty()) {
        mCurveCells.clear();
        return;
    }
    const GridCell cell(g);
    mCurveCells.resize(size_t(n) * kCurveLength);
    for (int c = 0; c < n; ++c)
        for (int i = 0; i < kCurveLength; ++i) {
            const uint32_t v = mInputCurves16[size_t(c) * mInputCurveLength + i];
            const uint32_t entry = uint32_t(mNodeOffsets[size_t(c) * g + cell.Index(v)] * m);
            mCurveCells[size_t(c) * kCurveLength + i] = uint64_t(entry) << 32 | cell.Fraction(v);
        }
}

void MvLinkGeneric::MarkFilled(int node) const
{
    if (!mNodeFilled || mNodeFilled[node].load(std::memory_order_relaxed))
        return;
    mNodeFilled[node].store(1, std::memory_order_release);
    mFilledCount.fetch_add(1, std::memory_order_acq_rel);
}

void MvLinkGeneric::FillNode(int node, const MvLinkGeneric* source) const
{
    if (node < 0 || node >= mNodeCount)
        MV_RAISE(IndexError, nullptr);
    MvMutexLocker lock(mLock);
    if ((mNodeFilled && mNodeFilled[node].load(std::memory_order_acquire)) ||
        mFilledCount.load(std::memory_order_acquire) >= mNodeCount)
        return;
    uint16_t coords[kMaxInputs];
    int rest = node;
    for (int c = mInputChannels - 1; c >= 0; --c) {
        coords[c] = NodeCoordinate(rest % mGridPoints, mGridPoints);
        rest /= mGridPoints;
    }
    uint16_t values[kMaxOutputs] = {};
    if (source)
        source->ApplyOne16(coords, values);
    else
        ComputeNode(coords, values);
    std::copy_n(values, mOutputChannels, mClut.data() + size_t(node) * mOutputChannels);
    MarkFilled(node);
}

void MvLinkGeneric::FillWordCLut(MvProgress* progress, const MvLinkGeneric* source) const
{
    MvSubProgress sub(progress, 0.0, 1.0);
    uint32_t clock = GetClock();
    for (int node = 0; node < mNodeCount; ++node) {
        if (progress && GetElapsedClock(clock) > kProgressIntervalMs) {
            sub.SetProgress(mNodeCount > 1 ? double(node) / double(mNodeCount - 1) : 1.0);
            clock = GetClock();
        }
        if (!mNodeFilled || !mNodeFilled[node].load(std::memory_order_acquire))
            FillNode(node, source);
    }
    if (progress)
        sub.SetProgress(1.0);
    if (!IsLUTComplete())
        DebugPrintf(0, "MvLinkGeneric: Unexpected LUTState in FillWordCLut()");
}

void MvLinkGeneric::GetNodeValues(int node, uint16_t* values) const
{
    if (!values)
        return;
    if (node < 0 || node >= mNodeCount)
        MV_RAISE(IndexError, nullptr);
    if (mNodeFilled && !mNodeFilled[node].load(std::memory_order_acquire))
        FillNode(node, nullptr);
    std::copy_n(mClut.data() + size_t(node) * mOutputChannels, mOutputChannels, values);
}

void MvLinkGeneric::SetNodeValues(int node, const uint16_t* values)
{
    if (!values)
        return;
    if (node < 0 || node >= mNodeCount)
        MV_RAISE(IndexError, nullptr);
    MvMutexLocker lock(mLock);
    std::copy_n(values, mOutputChannels, mClut.data() + size_t(node) * mOutputChannels);
    MarkFilled(node);
}

void MvLinkGeneric::SetNodeValuesRange(int first, int count, const uint16_t* values)
{
    if (!values || count <= 0)
        return;
    if (first < 0 || first > mNodeCount - count)
        MV_RAISE(IndexError, nullptr);
    MvMutexLocker lock(mLock);
    std::copy_n(values, size_t(count) * size_t(mOutputChannels), mClut.data() + size_t(first) * mOutputChannels);
    for (int node = first; node < first + count; ++node)
        MarkFilled(node);
}

void MvLinkGeneric::MapInput16(const uint16_t* in, uint16_t* out) const
{
    CheckPair(in, out);
    if (in && in != out)
        std::copy_n(in, mInputChannels, out);
}

void MvLinkGeneric::MapInput8(const uint8_t* in, uint16_t* out) const
{
    CheckPair(in, out);
    if (!in)
        return;
    for (int c = 0; c < mInputChannels; ++c)
        out[c] = uint16_t(in[c] * 257);
    MapInput16(out, out);
}

void MvLinkGeneric::ComputeNode(const uint16_t* in, uint16_t* out) const
{
    CheckPair(in, out);
    if (!in)
        return;
    for (int k = 0; k < mOutputChannels; ++k)
        out[k] = k < mInputChannels ? in[k] : 0;
}

void MvLinkGeneric::MapOutput16(const uint16_t* in, uint16_t* out) const
{
    CheckPair(in, out);
    if (in && in != out)
        std::copy_n(in, mOutputChannels, out);
}

void MvLinkGeneric::MapOutput8(const uint16_t* in, uint8_t* out) const
{
    CheckPair(in, out);
    if (!in)
        return;
    uint16_t values[kMaxOutputs];
    MapOutput16(in, values);
    for (int k = 0; k < mOutputChannels; ++k)
        out[k] = RoundTo8(values[k]);
}

void MvLinkGeneric::ApplyOne16(const uint16_t* in, uint16_t* out) const
{
    CheckPair(in, out);
    if (!in)
        return;
    const uint16_t* inPtrs[kMaxInputs];
    uint16_t* outPtrs[kMaxOutputs];
    for (int c = 0; c < mInputChannels; ++c)
        inPtrs[c] = in + c;
    for (int k = 0; k < mOutputChannels; ++k)
        outPtrs[k] = out + k;
    ApplyPlanes16(1, inPtrs, outPtrs, nullptr, nullptr, nullptr);
}

void MvLinkGeneric::CopyInputCurves(const MvLinkGeneric& other)
{
    std::vector<uint16_t> in16, in8;
    try {
        in16 = other.mInputCurves16;
        in8 = other.mInputCurves8;
    } catch (const std::bad_alloc&) {
        MV_RAISE(MemFullErr, nullptr);
    }
    mInputChannels = other.mInputChannels;
    mUseInputCurves = other.mUseInputCurves;
    mInputCurveLength = other.mInputCurveLength;
    mInput8Length = other.mInput8Length;
    mInputCurves16.swap(in16);
    mInputCurves8.swap(in8);
}

void MvLinkGeneric::CopyOutputCurves(const MvLinkGeneric& other)
{
    std::vector<uint16_t> out16;
    std::vector<uint8_t> out8;
    try {
        out16 = other.mOutputCurves16;
        out8 = other.mOutputCurves8;
    } catch (const std::bad_alloc&) {
        MV_RAISE(MemFullErr, nullptr);
    }
    mOutputChannels = other.mOutputChannels;
    mUseOutputCurves = other.mUseOutputCurves;
    mOutputCurveLength = other.mOutputCurveLength;
    mOutput8Length = other.mOutput8Length;
    mOutputCurves16.swap(out16);
    mOutputCurves8.swap(out8);
}

void MvLinkGeneric::CopyGrid(const MvLinkGeneric& other)
{
    if (other.mInputChannels > kMaxInputs || other.mOutputChannels > kMaxOutputs)
        MV_RAISE(DimMismatch, nullptr);
    std::vector<uint16_t> clut;
    std::unique_ptr<std::atomic<uint8_t>[]> filled;
    try {
        // Filled nodes of a lazy other are read only after their flags, as the kernels do.
        MvMutexLocker lock(other.mLock);
        clut = other.mClut;
        if (other.mNodeFilled) {
            filled.reset(new std::atomic<uint8_t>[size_t(other.mNodeCount)]);
            for (int n = 0; n < other.mNodeCount; ++n)
                filled[n].store(other.mNodeFilled[n].load(std::memory_order_acquire), std::memory_order_relaxed);
        }
    } catch (const std::bad_alloc&) {
        MV_RAISE(MemFullErr, nullptr);
    }
    mGridPoints = other.mGridPoints;
    mGridShift = other.mGridShift;
    mInputChannels = other.mInputChannels;
    mOutputChannels = other.mOutputChannels;
    ComputeNodeOffsets();
    mNodeCount = other.mNodeCount;
    mClut.swap(clut);
    mNodeFilled.swap(filled);
    mFilledCount.store(other.mFilledCount.load(std::memory_order_acquire), std::memory_order_release);
}

void MvLinkGeneric::CopyFrom(const MvLinkGeneric* other)
{
    if (!other || other == this)
        return;
    // Into a scratch link first, so a failed copy leaves this one as it was.
    MvLinkGeneric copy;
    copy.CopyInputCurves(*other);
    copy.CopyOutputCurves(*other);
    copy.CopyGrid(*other);
    SwapTables(copy);
}

void MvLinkGeneric::CopyResampled(MvLinkGeneric* other, int gridCode)
{
    if (!other || other == this)
        return;
    if (gridCode == other->mGridPoints) {
        CopyFrom(other);
        return;
    }
    if (other->mInputChannels > kMaxInputs || other->mOutputChannels > kMaxOutputs)
        MV_RAISE(DimMismatch, nullptr);
    other->CheckTables();
    MvLinkGeneric copy;
    copy.CopyInputCurves(*other);
    copy.CopyOutputCurves(*other);
    copy.SetGrid(other->mInputChannels, other->mOutputChannels, gridCode, 0);
    if (!other->IsLUTComplete())
        other->FillWordCLut(nullptr, nullptr);
    // Nodes come from other's grid alone: its curve flags are off while sampling and
    // restored afterwards, also when a callback fails.
    struct FlagRestore {
        MvLinkGeneric* link;
        bool in, out;
        ~FlagRestore()
        {
            link->mUseInputCurves = in;
            link->mUseOutputCurves = out;
        }
    } restore{other, other->mUseInputCurves, other->mUseOutputCurves};
    other->mUseInputCurves = false;
    other->mUseOutputCurves = false;
    copy.FillWordCLut(nullptr, other);
    SwapTables(copy);
}

void MvLinkGeneric::SwapTables(MvLinkGeneric& other)
{
    std::swap(mInputChannels, other.mInputChannels);
    std::swap(mOutputChannels, other.mOutputChannels);
    std::swap(mGridPoints, other.mGridPoints);
    std::swap(mGridShift, other.mGridShift);
    std::swap(mUseInputCurves, other.mUseInputCurves);
    std::swap(mUseOutputCurves, other.mUseOutputCurves);
    std::swap(mInputCurveLength, other.mInputCurveLength);
    std::swap(mOutputCurveLength, other.mOutputCurveLength);
    std::swap(mInput8Length, other.mInput8Length);
    std::swap(mOutput8Length, other.mOutput8Length);
    std::swap(mNodeCount, other.mNodeCount);
    mInputCurves16.swap(other.mInputCurves16);
    mOutputCurves16.swap(other.mOutputCurves16);
    mClut.swap(other.mClut);
    mInputCurves8.swap(other.mInputCurves8);
    mOutputCurves8.swap(other.mOutputCurves8);
    mNodeFilled.swap(other.mNodeFilled);
    const int32_t filled = mFilledCount.load(std::memory_order_acquire);
    mFilledCount.store(other.mFilledCount.load(std::memory_order_acquire), std::memory_order_release);
    other.mFilledCount.store(filled, std::memory_order_release);
    mNodeOffsets.swap(other.mNodeOffsets);
    std::swap(mStrides, other.mStrides);
    BuildCurveCells();
}

void MvLinkGeneric::Write(MvStream& stream)
{
    CheckTables();
    if (!IsLUTComplete())
        FillWordCLut(nullptr, nullptr);
    stream.Write(kBeginMagic, 4);
    WriteU32(stream, uint32_t(mGridPoints));
    WriteU32(stream, uint32_t(mInputChannels));
    WriteU32(stream, uint32_t(mOutputChannels));
    WriteU32(stream, mUseInputCurves ? 1 : 0);
    WriteU32(stream, mUseOutputCurves ? 1 : 0);
    WriteU32(stream, uint32_t(mInputCurveLength));
    WriteU16Array(stream, mInputCurves16);
    WriteU16Array(stream, mInputCurves8);
    WriteU32(stream, uint32_t(mOutputCurveLength));
    WriteU16Array(stream, mOutputCurves16);
    stream.Write(mOutputCurves8.data(), int64_t(mOutputCurves8.size()));
    WriteU32(stream, uint32_t(mClut.size() * 2));
    WriteU16Array(stream, mClut);
    stream.Write(kEndMagic, 4);
}

void MvLinkGeneric::Read(MvStream& stream)
{
    ReadMagic(stream, kBeginMagic);
    const uint32_t points = ReadU32(stream);
    const uint32_t inputs = ReadU32(stream);
    const uint32_t outputs = ReadU32(stream);
    if (points < 2 || points > uint32_t(kMaxGridPoints) || inputs < 1 || inputs > uint32_t(kMaxInputs) ||
        outputs < 1 || outputs > uint32_t(kMaxOutputs))
        MV_RAISE(FormatErr, nullptr);
    try {
        CheckedGridPoints(int(inputs), int(outputs), int(points));
    } catch (const MvError& e) {
        if (e.GetCode() == MvErr::ArgErr)
            MV_RAISE(FormatErr, nullptr);  // a grid beyond the node limits
        throw;
    }
    // The tables are read into a scratch link and allocated as the bytes arrive.
    MvLinkGeneric fresh;
    fresh.SetGeometry(int(inputs), int(outputs), int(points));
    fresh.mInputCurveLength = kCurveLength;
    fresh.mInput8Length = kInput8Length;
    fresh.mOutputCurveLength = kCurveLength;
    fresh.mOutput8Length = uint32_t(kCurveLength);
    fresh.mUseInputCurves = ReadU32(stream) != 0;
    fresh.mUseOutputCurves = ReadU32(stream) != 0;
    if (ReadU32(stream) != uint32_t(kCurveLength))
        MV_RAISE(FormatErr, nullptr);
    ReadArray(stream, fresh.mInputCurves16, int64_t(kCurveLength) * inputs);
    ReadArray(stream, fresh.mInputCurves8, int64_t(kInput8Length) * inputs);
    if (ReadU32(stream) != uint32_t(kCurveLength))
        MV_RAISE(FormatErr, nullptr);
    ReadArray(stream, fresh.mOutputCurves16, int64_t(kCurveLength) * outputs);
    ReadArray(stream, fresh.mOutputCurves8, int64_t(kCurveLength) * outputs);
    const int64_t entries = int64_t(fresh.mNodeCount) * outputs;
    if (ReadU32(stream) != uint64_t(entries) * 2)
        MV_RAISE(FormatErr, nullptr);
    ReadArray(stream, fresh.mClut, entries);
    ReadMagic(stream, kEndMagic);
    SwapTables(fresh);
}

// ---------------------------------------------------------------------------------------
// Kernels. Every kernel maps each input (curve table or raw, 8-bit x 257), finds the grid
// cell and the fraction of each input, walks the simplex of the cell from the base node
// along the inputs ordered by fraction (largest first, ties in channel order), sums the
// weighted node values in unsigned 32 bits and scales the sums back, rounded (GridCell).
// The division and shift kernels share that arithmetic; the shift ones serve grids of
// 2^k + 1 points. 8-bit results are the rounded 16-bit ones, rounded to 8 bits. Runs of
// equal input pixels are computed once and copied.

namespace {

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
// no value past the K-th.
template <int K>
[[gnu::always_inline]] inline MvLinkU32x4 NodeLanes(const uint16_t* values)
{
    uint64_t bits = 0;
    std::memcpy(&bits, values, sizeof(uint16_t) * size_t(K < 4 ? K : 4));
    // Each value beside a zero: the lanes of a little-endian machine.
    const MvLinkU64x2 pair = {bits, 0};
    MvLinkU16x8 v;
    std::memcpy(&v, &pair, sizeof v);
    const MvLinkU16x8 wide = __builtin_shufflevector(v, MvLinkU16x8{}, 0, 8, 1, 9, 2, 10, 3, 11);
    MvLinkU32x4 lanes;
    std::memcpy(&lanes, &wide, sizeof lanes);
    return lanes;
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

}  // namespace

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

template <int N, bool LinearK>
void MvLinkKernels::DispatchWritten(const MvLinkGeneric& link, int count, const void* const* in, void* const* out,
    const int* inSteps, const int* outSteps, int inDepth, int outDepth, MvProgress* progress)
{
    const int n = link.mInputChannels;
    const int m = link.mOutputChannels;
    if (n < 1 || m < 1 || count < 1)
        return;
    link.CheckTables();
    if (n != N || m > 8)
        MV_RAISE(DimMismatch, nullptr);
    const bool in8 = inDepth == 8;
    const bool inCurve = link.mUseInputCurves;
    const bool outCurve = link.mUseOutputCurves;
    const bool steps = link.mOutputCurvesIdentity;
    const OutMode outMode = outDepth == 8
        ? (outCurve ? (steps ? OutMode::Out8Steps : OutMode::Out8Curve) : OutMode::Out8)
        : (outCurve ? (steps ? OutMode::Out16Steps : OutMode::Out16Curve) : OutMode::Out16);
    auto withOut = [&]<InMode I>() {
        switch (outMode) {
        case OutMode::Out16: DispatchOutputs<I, OutMode::Out16, N, LinearK>(link, count, in, out, inSteps, outSteps, progress); break;
        case OutMode::Out16Curve: DispatchOutputs<I, OutMode::Out16Curve, N, LinearK>(link, count, in, out, inSteps, outSteps, progress); break;
        case OutMode::Out8: DispatchOutputs<I, OutMode::Out8, N, LinearK>(link, count, in, out, inSteps, outSteps, progress); break;
        case OutMode::Out8Curve: DispatchOutputs<I, OutMode::Out8Curve, N, LinearK>(link, count, in, out, inSteps, outSteps, progress); break;
        case OutMode::Out16Steps: DispatchOutputs<I, OutMode::Out16Steps, N, LinearK>(link, count, in, out, inSteps, outSteps, progress); break;
        case OutMode::Out8Steps: DispatchOutputs<I, OutMode::Out8Steps, N, LinearK>(link, count, in, out, inSteps, outSteps, progress); break;
        }
    };
    if (in8)
        withOut.template operator()<InMode::In8>();
    else if (inCurve)
        withOut.template operator()<InMode::In16Curve>();
    else
        withOut.template operator()<InMode::In16>();
}

namespace {

template <class T>
const void* const* Untyped(const T* const* p)
{
    return reinterpret_cast<const void* const*>(p);
}

template <class T>
void* const* Untyped(T* const* p)
{
    return reinterpret_cast<void* const*>(p);
}

}  // namespace

void MvLinkGeneric::InterpSimplex8(int count, const uint8_t* const* in, uint8_t* const* out, const int* inSteps,
    const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint8_t, uint8_t, Scheme::Simplex>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplex16(int count, const uint16_t* const* in, uint16_t* const* out, const int* inSteps,
    const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint16_t, uint16_t, Scheme::Simplex>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplex8To16(int count, const uint8_t* const* in, uint16_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint8_t, uint16_t, Scheme::Simplex>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplexShift16(int count, const uint16_t* const* in, uint16_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint16_t, uint16_t, Scheme::Simplex>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplexShift8(int count, const uint8_t* const* in, uint8_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint8_t, uint8_t, Scheme::Simplex>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpTetra3(int count, const void* const* in, void* const* out, const int* inSteps,
    const int* outSteps, int inDepth, int outDepth, MvProgress* progress) const
{
    MvLinkKernels::DispatchWritten<3, false>(*this, count, in, out, inSteps, outSteps, inDepth, outDepth, progress);
}

void MvLinkGeneric::InterpSimplex4(int count, const void* const* in, void* const* out, const int* inSteps,
    const int* outSteps, int inDepth, int outDepth, MvProgress* progress) const
{
    MvLinkKernels::DispatchWritten<4, false>(*this, count, in, out, inSteps, outSteps, inDepth, outDepth, progress);
}

void MvLinkGeneric::InterpSimplexK8(int count, const uint8_t* const* in, uint8_t* const* out, const int* inSteps,
    const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint8_t, uint8_t, Scheme::LinearK>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplexK16(int count, const uint16_t* const* in, uint16_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint16_t, uint16_t, Scheme::LinearK>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplexK8To16(int count, const uint8_t* const* in, uint16_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint8_t, uint16_t, Scheme::LinearK>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplexKShift16(int count, const uint16_t* const* in, uint16_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint16_t, uint16_t, Scheme::LinearK>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpSimplexKShift8(int count, const uint8_t* const* in, uint8_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    MvLinkKernels::Generic<uint8_t, uint8_t, Scheme::LinearK>(
        *this, count, Untyped(in), Untyped(out), inSteps, outSteps, progress);
}

void MvLinkGeneric::InterpTetraK4(int count, const void* const* in, void* const* out, const int* inSteps,
    const int* outSteps, int inDepth, int outDepth, MvProgress* progress) const
{
    MvLinkKernels::DispatchWritten<4, true>(*this, count, in, out, inSteps, outSteps, inDepth, outDepth, progress);
}

// A grid of 2^k + 1 points (k = 0 included) takes the shift kernels; three inputs, or four
// with a linear fourth, with at most eight outputs the written-out ones. 8-bit input with
// 16-bit output has no generic shift kernel and falls back to division.
void MvLinkGeneric::ApplyPlanes16(int count, const uint16_t* const* in, uint16_t* const* out, const int* inSteps,
    const int* outSteps, MvProgress* progress) const
{
    const bool regular = mGridShift >= 1 || mGridPoints == 2;
    if (!regular) {
        if (mInputChannels <= 3)
            InterpSimplex16(count, in, out, inSteps, outSteps, progress);
        else
            InterpSimplexK16(count, in, out, inSteps, outSteps, progress);
    } else if (mInputChannels == 3 && mOutputChannels <= 8) {
        InterpTetra3(count, Untyped(in), Untyped(out), inSteps, outSteps, 16, 16, progress);
    } else if (mInputChannels == 4 && mOutputChannels <= 8) {
        InterpTetraK4(count, Untyped(in), Untyped(out), inSteps, outSteps, 16, 16, progress);
    } else if (mInputChannels <= 3) {
        InterpSimplexShift16(count, in, out, inSteps, outSteps, progress);
    } else {
        InterpSimplexKShift16(count, in, out, inSteps, outSteps, progress);
    }
}

void MvLinkGeneric::ApplyPlanes8(int count, const uint8_t* const* in, uint8_t* const* out, const int* inSteps,
    const int* outSteps, MvProgress* progress) const
{
    const bool regular = mGridShift >= 1 || mGridPoints == 2;
    if (!regular) {
        if (mInputChannels <= 3)
            InterpSimplex8(count, in, out, inSteps, outSteps, progress);
        else
            InterpSimplexK8(count, in, out, inSteps, outSteps, progress);
    } else if (mInputChannels == 3 && mOutputChannels <= 8) {
        InterpTetra3(count, Untyped(in), Untyped(out), inSteps, outSteps, 8, 8, progress);
    } else if (mInputChannels == 4 && mOutputChannels <= 8) {
        InterpTetraK4(count, Untyped(in), Untyped(out), inSteps, outSteps, 8, 8, progress);
    } else if (mInputChannels <= 3) {
        InterpSimplexShift8(count, in, out, inSteps, outSteps, progress);
    } else {
        InterpSimplexKShift8(count, in, out, inSteps, outSteps, progress);
    }
}

void MvLinkGeneric::ApplyPlanes8To16(int count, const uint8_t* const* in, uint16_t* const* out,
    const int* inSteps, const int* outSteps, MvProgress* progress) const
{
    const bool regular = mGridShift >= 1 || mGridPoints == 2;
    if (regular && mInputChannels == 3 && mOutputChannels <= 8)
        InterpTetra3(count, Untyped(in), Untyped(out), inSteps, outSteps, 8, 16, progress);
    else if (regular && mInputChannels == 4 && mOutputChannels <= 8)
        InterpTetraK4(count, Untyped(in), Untyped(out), inSteps, outSteps, 8, 16, progress);
    else if (mInputChannels <= 3)
        InterpSimplex8To16(count, in, out, inSteps, outSteps, progress);
    else
        InterpSimplexK8To16(count, in, out, inSteps, outSteps, progress);
}
