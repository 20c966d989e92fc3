/*
 * Holds and builds the tables of a multi-dimensional lookup: input curves, a grid of 16-bit nodes
 * and output curves. Init sizes them, FillTables or FillCurves samples the curves through the Map
 * functions, and ComputeNode supplies the nodes, all together or, in a lazy grid, on first use.
 * Nodes are written under the lock, and a flag set after the values tells readers that a lazy node
 * is ready. Copies and stream reads are built in a scratch link and taken over by SwapTables.
 * BuildCurveCells must follow changes to curves or grid, because it derives further tables from
 * them.
 */
#include "MvMath/MvLinkGeneric.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "MvCore/MvError.h"
#include "MvMath/MvGridPoints.h"
#include "MvMath/MvLinkKernels.h"
#include "MvSystem/MvSystem.h"
#include "MvSystem/MvThreads.h"
#include "MvTools/MvDebug.h"
#include "MvTools/MvProgress.h"
#include "Mvio/MvStream.h"

namespace {

constexpr uint32_t kProgressIntervalMs = 1000;
constexpr char kBeginMagic[4] = {'B', 'N', 'G', 'L'};
constexpr char kEndMagic[4] = {'E', 'N', 'G', 'L'};

// The new vector is complete before the swap, so table keeps its old contents when memory runs
// out. The new values start at 0.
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
        // Checked after every factor, not once at the end: 4 inputs of 33 points come to 1185921
        // nodes, but larger powers could overflow before a final test.
        if (nodes > MvLinkGeneric::kMaxNodeCount)
            MV_RAISE(ArgErr, nullptr);
    }
    if (nodes * outputs > MvLinkGeneric::kMaxClutEntries)
        MV_RAISE(ArgErr, nullptr);
    return points;
}

// Has no overflow check of its own, so SetGrid and Read check the sizes with CheckedGridPoints
// first. 3 inputs of 33 points give 35937 nodes.
int64_t NodeCount(int inputs, int points)
{
    int64_t nodes = 1;
    for (int c = 0; c < inputs; ++c)
        nodes *= points;
    return nodes;
}

using MvLinkDetail::GridCell;
using MvLinkDetail::RoundTo8;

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
    // Each byte is widened before its shift; shifted as an int, a top byte of 128 or more would
    // reach the sign bit.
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
    // Counted in values, not bytes: 2500000 values are read as 1048576, 1048576 and 402848.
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

// Spreads the points evenly over 0 to 65535, rounded to nearest, with the last point exactly at
// 65535. With 33 points there are 32 cells, and i = 16 gives (16 * 65535 + 16) / 32 = 32768.
uint16_t MvLinkGeneric::NodeCoordinate(int i, int points)
{
    if (points <= 1)
        return 0;
    if (i >= points - 1)
        return 65535;
    const uint32_t cells = uint32_t(points - 1);
    return uint16_t((uint32_t(i) * 65535u + cells / 2) / cells);
}

// FillNode calls ComputeNode or another link while holding the lock, so the same thread may come
// back to a locking method of this link; a mutex that is not recursive would then deadlock.
MvLinkGeneric::MvLinkGeneric() : mLock(NewRecursiveMutex()) {}

MvLinkGeneric::~MvLinkGeneric()
{
    FreeRecursiveMutex(mLock);
}

// Sets up curves and grid together for new channel counts. The tables come out zeroed, so
// FillTables, or FillCurves with the nodes set separately, has to run before the link gives useful
// values.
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
    // A scratch link has no curves yet, so SetGrid cannot reject channel counts that differ from
    // the present ones of this link.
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

// Replaces the grid and keeps the curves, whose tables are sized by channel count; a different
// count is therefore refused once curves exist. With kLazy each node gets a flag and is computed
// on first use; without it mNodeFilled is null and each node counts as filled.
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
    // mGridShift is k when there are 2^k + 1 points and 0 otherwise: 33 points give 5, whereas 32
    // points stop the loop at k = 5 without a match and leave 0.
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

// The last input varies fastest. With 3 inputs of 33 points the strides are 1089, 33 and 1, so
// grid position (1, 2, 3) is node 1089 + 66 + 3 = 1158. The products are tabulated per input and
// position.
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
    // The acquire load pairs with the release store in MarkFilled: whoever sees the flag set also
    // sees the node's values.
    return !mNodeFilled || mNodeFilled[node].load(std::memory_order_acquire) != 0;
}

void MvLinkGeneric::CheckTables() const
{
    if (mInputCurves16.empty() || mOutputCurves16.empty() || mClut.empty())
        MV_RAISE(PtrInvalid, nullptr);
}

// A grid that is still lazy is left to fill on demand; otherwise the nodes are computed here as
// well.
void MvLinkGeneric::FillTables(bool useInputCurves, bool useOutputCurves, MvProgress* progress)
{
    FillCurveTables(useInputCurves, useOutputCurves, !IsLazy(), progress);
}

void MvLinkGeneric::FillCurves(bool useInputCurves, bool useOutputCurves)
{
    FillCurveTables(useInputCurves, useOutputCurves, false, nullptr);
}

// Samples the curves by sending a ramp through the Map functions. All channels get the same ramp
// value at once and their results are stored apart, so one call per position yields a sample of
// each channel's curve.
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
        // Integer division rounds down, and the last position gives exactly 65535. BuildCurveCells
        // uses the same formula to recognise an unchanged ramp, so the two must stay in step.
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

// Refreshes what is derived from the tables: whether the output curves change nothing, and, for 3
// or 4 inputs with at most 8 outputs, a packed cell for each input curve entry. If it did not run
// after a change of curves, grid size or channel counts, the cells would point to the wrong nodes.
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
            // A position in mClut, not a node number: for the middle one of 3 inputs with 33
            // points and 4 outputs, cell index 2 has node offset 66 and entry 264. It goes into
            // the upper 32 bits, the fraction within the cell into the lower.
            const uint32_t entry = uint32_t(mNodeOffsets[size_t(c) * g + cell.Index(v)] * m);
            mCurveCells[size_t(c) * kCurveLength + i] = uint64_t(entry) << 32 | cell.Fraction(v);
        }
}

// Call with mLock held and the values already in mClut. The lock is why a relaxed load will do for
// the test, and the early return counts a node only once; a grid without flags is not counted.
void MvLinkGeneric::MarkFilled(int node) const
{
    if (!mNodeFilled || mNodeFilled[node].load(std::memory_order_relaxed))
        return;
    mNodeFilled[node].store(1, std::memory_order_release);
    mFilledCount.fetch_add(1, std::memory_order_acq_rel);
}

// Computes one node and stores it, from source when given, otherwise from ComputeNode. A grid
// without flags recomputes on each call, which is how a full fill refreshes it; a lazy node that
// is already filled is left alone.
void MvLinkGeneric::FillNode(int node, const MvLinkGeneric* source) const
{
    if (node < 0 || node >= mNodeCount)
        MV_RAISE(IndexError, nullptr);
    MvMutexLocker lock(mLock);
    // Tested again under the lock, since another thread may have filled the node between the
    // caller's test and this point.
    if ((mNodeFilled && mNodeFilled[node].load(std::memory_order_acquire)) ||
        mFilledCount.load(std::memory_order_acquire) >= mNodeCount)
        return;
    uint16_t coords[kMaxInputs];
    int rest = node;
    // Takes the node number apart, last input first, as the reverse of the strides: with 33
    // points, 1158 gives 3, then 2, then 1, and position 1 becomes coordinate 2048.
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

// In a lazy grid the node counts as filled from here on, so a later fill keeps these values; in a
// grid without flags the next full fill replaces them.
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
    // Subtracting avoids the overflow that first + count could have. With 100 nodes and a count of
    // 10, first may be at most 90; a count above the number of nodes makes the limit negative and
    // is refused.
    if (first < 0 || first > mNodeCount - count)
        MV_RAISE(IndexError, nullptr);
    MvMutexLocker lock(mLock);
    std::copy_n(values, size_t(count) * size_t(mOutputChannels), mClut.data() + size_t(first) * mOutputChannels);
    for (int node = first; node < first + count; ++node)
        MarkFilled(node);
}

// An identity mapping. FillCurveTables and MapInput8 pass the same array as in and out, so
// in-place use has to keep working.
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
    // Multiplying by 257 maps 0 to 255 onto 0 to 65535 exactly: 128 becomes 32896 and 255 becomes
    // 65535.
    for (int c = 0; c < mInputChannels; ++c)
        out[c] = uint16_t(in[c] * 257);
    MapInput16(out, out);
}

// Passes the inputs straight through: with 3 inputs and 4 outputs the fourth output is 0, and with
// fewer outputs the spare inputs are dropped.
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

// Copies into locals first and swaps them in, so running out of memory changes nothing. The
// derived cells are not rebuilt here; CopyFrom and CopyResampled get that from SwapTables.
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

// For a lazy grid the filled flags and their count are copied too, so the copy is lazy in the same
// nodes.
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
    // The same number of points needs no sampling, and a plain copy keeps unfilled nodes lazy.
    if (gridCode == other->mGridPoints) {
        CopyFrom(other);
        return;
    }
    if (other->mInputChannels > kMaxInputs || other->mOutputChannels > kMaxOutputs)
        MV_RAISE(DimMismatch, nullptr);
    other->CheckTables();
    MvLinkGeneric copy;
    // The curves come over unchanged together with other's flags, so this must happen before those
    // flags are switched off below.
    copy.CopyInputCurves(*other);
    copy.CopyOutputCurves(*other);
    // Without kLazy, as each node is computed below while other is still at hand.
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

// Exchanges the tables but not mLock, so each link keeps its own mutex. The derived cells are
// rebuilt for this link alone, which is enough because the callers pass a scratch link that is
// about to be destroyed.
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

// The order of the fields is the format that Read expects. The block cannot mark nodes as
// unfilled, so a lazy grid is completed before the first byte is written.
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
    // A byte count: 35937 nodes with 3 outputs are 107811 entries and 215622 bytes.
    WriteU32(stream, uint32_t(mClut.size() * 2));
    WriteU16Array(stream, mClut);
    stream.Write(kEndMagic, 4);
}

// This link is not touched until the end magic has been read, so a damaged block leaves it as it
// was. The new grid has no flags per node and therefore counts as complete.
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
        // Must come before SetGeometry, which multiplies out the node count without a check.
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
    // kCurveLength is the one length accepted. The sizes of the 8-bit tables are not in the
    // stream; they follow from the constants and the channel counts.
    if (ReadU32(stream) != uint32_t(kCurveLength))
        MV_RAISE(FormatErr, nullptr);
    ReadArray(stream, fresh.mInputCurves16, int64_t(kCurveLength) * inputs);
    ReadArray(stream, fresh.mInputCurves8, int64_t(kInput8Length) * inputs);
    if (ReadU32(stream) != uint32_t(kCurveLength))
        MV_RAISE(FormatErr, nullptr);
    ReadArray(stream, fresh.mOutputCurves16, int64_t(kCurveLength) * outputs);
    ReadArray(stream, fresh.mOutputCurves8, int64_t(kCurveLength) * outputs);
    const int64_t entries = int64_t(fresh.mNodeCount) * outputs;
    // Compared in 64 bits, so twice the entry count cannot wrap round to a matching value.
    if (ReadU32(stream) != uint64_t(entries) * 2)
        MV_RAISE(FormatErr, nullptr);
    ReadArray(stream, fresh.mClut, entries);
    ReadMagic(stream, kEndMagic);
    SwapTables(fresh);
}
