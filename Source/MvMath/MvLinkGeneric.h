#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "MvCore/MvDefs.h"

class MvProgress;
class MvRecursiveMutex;
class MvStream;
namespace MvLinkDetail {
struct MvLinkKernels;  // MvLinkKernels.h
}

// The table engine of a device link: per-channel input curves, a regular grid (CLUT) of
// 16-bit node values over 1..16 inputs and 1..36 outputs, and per-channel output curves,
// applied to 8-bit and 16-bit pixels by integer kernels. It computes no colour itself:
// five callbacks supply the curve values and the node values.
//
// Samples are 16-bit (0..65535); an 8-bit input becomes 16-bit by x 257 and a 16-bit result
// becomes 8-bit rounded to the nearest code (x 255 / 65535). Curve tables have 4096 entries
// per channel, indexed by the 16-bit value >> 4; 8-bit inputs have tables of 256 entries.
// Nodes are numbered with the first input most significant; the node of grid index i lies
// at i x 65535 / (points - 1), rounded, and the kernels interpolate between the nodes at
// those places, rounding their results.
//
// States: eager (every node computed by FillTables), lazy (Init flag kLazy: a node is
// computed the first time a kernel or GetNodeValues needs it, under the link's recursive
// mutex), complete (a lazy table whose last node was filled). Several threads may run the
// pixel operations of one link at once on disjoint pixels, in every state; the node-filled
// flags are atomics kept until the grid is replaced, so a reader never meets a freed array.
class MV_EXPORT MvLinkGeneric {
public:
    static constexpr int kMaxInputs = 16;
    static constexpr int kMaxOutputs = 36;
    // Points per input: at least 2 (one grid cell); 255 keeps every node coordinate and
    // offset in 32 bits with room to spare.
    static constexpr int kMaxGridPoints = 255;
    // Nodes and CLUT entries (nodes x outputs): 2^24 nodes cover 33^4 and 17^5 grids with
    // room; 2^27 entries are 256 MB of table.
    static constexpr int64_t kMaxNodeCount = int64_t(1) << 24;
    static constexpr int64_t kMaxClutEntries = int64_t(1) << 27;
    static constexpr int kCurveLength = 4096;
    static constexpr int kInput8Length = 256;
    static constexpr int kLazy = 1;  // Init / SetGrid flag bit 0

    // The 16-bit input value at which node i of a grid of the points lies.
    static uint16_t NodeCoordinate(int i, int points);

    MvLinkGeneric();
    virtual ~MvLinkGeneric();
    MvLinkGeneric(const MvLinkGeneric&) = delete;
    MvLinkGeneric& operator=(const MvLinkGeneric&) = delete;

    // New curve tables and grid. A positive grid code is the number of points per input,
    // otherwise a size code (GetGridPointCount). Every argument is checked before anything
    // changes: inputs 1..16 and outputs 1..36 (MvErr::DimMismatch), 2..kMaxGridPoints points and at
    // most kMaxNodeCount nodes and kMaxClutEntries entries (MvErr::ArgErr).
    virtual void Init(int inputs, int outputs, int gridCode, int flags);
    virtual int GetInputChannels() const { return mInputChannels; }
    virtual int GetOutputChannels() const { return mOutputChannels; }
    // Stores the curve flags and computes every table through the callbacks; the grid only
    // when the link is not lazy. MvErr::PtrInvalid before Init.
    virtual void FillTables(bool useInputCurves, bool useOutputCurves, MvProgress* progress);
    // FillTables without the grid, for a caller that stores every node itself (through
    // SetNodeValuesRange) into the grid Init allocated.
    void FillCurves(bool useInputCurves, bool useOutputCurves);

    // Pixel runs: count pixels, one sample pointer and one step (in samples, may be
    // negative) per channel. The kernel is chosen by the channel counts and the grid. The
    // pointer arrays are not changed; the step arrays are read only for count > 1.
    virtual void ApplyPlanes16(int count, const uint16_t* const* in, uint16_t* const* out, const int* inSteps,
        const int* outSteps, MvProgress* progress) const;
    virtual void ApplyPlanes8(int count, const uint8_t* const* in, uint8_t* const* out, const int* inSteps,
        const int* outSteps, MvProgress* progress) const;
    virtual void ApplyPlanes8To16(int count, const uint8_t* const* in, uint16_t* const* out, const int* inSteps,
        const int* outSteps, MvProgress* progress) const;

    // The "BNGL" ... "ENGL" block, little-endian. Read checks every field and the exact
    // byte counts (MvErr::FormatErr, also for a short stream) and changes the link only when the
    // whole block was read; the result is eager and complete. Write completes a lazy table
    // first.
    virtual void Read(MvStream& stream);
    virtual void Write(MvStream& stream);
    // An independent copy of other (null: nothing), lazy state included.
    virtual void CopyFrom(const MvLinkGeneric* other);
    // Other's curves, and its grid resampled onto a grid of the code by other's 16-bit
    // grid interpolation without curves (a lazy other is completed first). A code equal
    // to other's grid points is CopyFrom. Null: nothing.
    virtual void CopyResampled(MvLinkGeneric* other, int gridCode);

    // Callbacks, one value per channel: input array first, output second; the 16-bit ones
    // may work in place. Both null: nothing; exactly one null: MvErr::ArgErr.
    virtual void MapInput16(const uint16_t* in, uint16_t* out) const;  // copies
    virtual void MapInput8(const uint8_t* in, uint16_t* out) const;    // x 257, then MapInput16
    // Node coordinates of the inputs to the outputs: output k = coordinate k, 0 beyond
    // the inputs.
    virtual void ComputeNode(const uint16_t* in, uint16_t* out) const;
    virtual void MapOutput16(const uint16_t* in, uint16_t* out) const;  // copies
    virtual void MapOutput8(const uint16_t* in, uint8_t* out) const;    // MapOutput16, rounded to 8 bits

    // One sample vector through ApplyPlanes16. Both null: nothing; one null: MvErr::ArgErr.
    virtual void ApplyOne16(const uint16_t* in, uint16_t* out) const;
    // False only while the table is lazy and not every node is filled.
    virtual bool IsLUTComplete() const;

    // The kernels. Division kernels serve any grid, shift kernels grids of 2^k + 1 points
    // (with the same arithmetic);
    // K kernels (4 inputs or more, MvErr::DimMismatch for fewer) interpolate the fourth input
    // linearly between two layers and the others by a simplex in each. The written-out
    // kernels take the sample depths (8: bytes, else 16-bit) and handle 1..8 outputs
    // (MvErr::DimMismatch otherwise). Nothing happens before Init (no channels); a grid without curve
    // tables (SetGrid alone) is MvErr::PtrInvalid.
    virtual void InterpSimplex8(int count, const uint8_t* const* in, uint8_t* const* out, const int* inSteps,
        const int* outSteps, MvProgress* progress) const;
    virtual void InterpSimplex16(int count, const uint16_t* const* in, uint16_t* const* out, const int* inSteps,
        const int* outSteps, MvProgress* progress) const;
    virtual void InterpSimplex8To16(int count, const uint8_t* const* in, uint16_t* const* out,
        const int* inSteps, const int* outSteps, MvProgress* progress) const;
    virtual void InterpSimplexShift16(int count, const uint16_t* const* in, uint16_t* const* out,
        const int* inSteps, const int* outSteps, MvProgress* progress) const;
    virtual void InterpSimplexShift8(int count, const uint8_t* const* in, uint8_t* const* out,
        const int* inSteps, const int* outSteps, MvProgress* progress) const;
    virtual void InterpTetra3(int count, const void* const* in, void* const* out, const int* inSteps,
        const int* outSteps, int inDepth, int outDepth, MvProgress* progress) const;
    virtual void InterpSimplex4(int count, const void* const* in, void* const* out, const int* inSteps,
        const int* outSteps, int inDepth, int outDepth, MvProgress* progress) const;
    virtual void InterpSimplexK8(int count, const uint8_t* const* in, uint8_t* const* out, const int* inSteps,
        const int* outSteps, MvProgress* progress) const;
    virtual void InterpSimplexK16(int count, const uint16_t* const* in, uint16_t* const* out,
        const int* inSteps, const int* outSteps, MvProgress* progress) const;
    virtual void InterpSimplexK8To16(int count, const uint8_t* const* in, uint16_t* const* out,
        const int* inSteps, const int* outSteps, MvProgress* progress) const;
    virtual void InterpSimplexKShift16(int count, const uint16_t* const* in, uint16_t* const* out,
        const int* inSteps, const int* outSteps, MvProgress* progress) const;
    virtual void InterpSimplexKShift8(int count, const uint8_t* const* in, uint8_t* const* out,
        const int* inSteps, const int* outSteps, MvProgress* progress) const;
    virtual void InterpTetraK4(int count, const void* const* in, void* const* out, const int* inSteps,
        const int* outSteps, int inDepth, int outDepth, MvProgress* progress) const;

    // A new grid (same checks as Init; the counts must match the curve tables once Init
    // ran); flag kLazy makes it lazy.
    void SetGrid(int inputs, int outputs, int gridCode, int flags);
    // Computes the node (unless it is filled in a lazy or complete table) from the
    // source's ApplyOne16 or, without a source, ComputeNode, under the link's lock.
    void FillNode(int node, const MvLinkGeneric* source) const;
    // Every node not yet filled, in order; progress at most once a second.
    void FillWordCLut(MvProgress* progress, const MvLinkGeneric* source) const;
    // The node's outputs (a lazy node is filled first); MvErr::IndexError outside the grid. Null: nothing.
    void GetNodeValues(int node, uint16_t* values) const;
    // Stores the node's outputs and marks it filled, under the lock. Null: nothing.
    void SetNodeValues(int node, const uint16_t* values);
    // The outputs of count nodes from first on (node after node), marked filled, under
    // one lock; MvErr::IndexError for a run outside the grid. Null: nothing.
    void SetNodeValuesRange(int first, int count, const uint16_t* values);

    int GetGridPoints() const { return mGridPoints; }
    int GetGridShift() const { return mGridShift; }
    int GetNodeCount() const { return mNodeCount; }
    bool UsesInputCurves() const { return mUseInputCurves; }
    bool UsesOutputCurves() const { return mUseOutputCurves; }
    // Lazy and not yet complete.
    bool IsLazy() const;
    // Nodes filled so far in a lazy table (and in a complete one: all of them).
    int GetFilledCount() const { return mFilledCount.load(std::memory_order_acquire); }
    // Whether a lazy or complete table holds node n (eager tables: always true).
    bool IsNodeFilled(int node) const;
    const uint16_t* GetClut() const { return mClut.data(); }
    const uint16_t* GetInputCurves16() const { return mInputCurves16.data(); }
    const uint16_t* GetInputCurves8() const { return mInputCurves8.data(); }
    const uint16_t* GetOutputCurves16() const { return mOutputCurves16.data(); }
    const uint8_t* GetOutputCurves8() const { return mOutputCurves8.data(); }

protected:
    // The lock of the node filling, for derived classes that guard their sources with it.
    MvRecursiveMutex* GetLinkLock() const { return mLock; }

private:
    friend struct MvLinkDetail::MvLinkKernels;

    // Counts, points, node offsets, strides, shift and node count; allocates no table.
    void SetGeometry(int inputs, int outputs, int points);
    void ComputeNodeOffsets();
    void CopyGrid(const MvLinkGeneric& other);
    void CopyInputCurves(const MvLinkGeneric& other);
    void CopyOutputCurves(const MvLinkGeneric& other);
    void SwapTables(MvLinkGeneric& other);
    // Marks the node filled, counts it, and publishes completion with the last one.
    // Caller holds the lock.
    void MarkFilled(int node) const;
    void CheckTables() const;
    void FillCurveTables(bool useInputCurves, bool useOutputCurves, bool withGrid, MvProgress* progress);
    // The cells of the 16-bit input curves for the written-out kernels (3 or 4 inputs, up
    // to 8 outputs) and the identity flag of the output curves; rebuilt whenever the curves
    // or the grid change.
    void BuildCurveCells();

    MvRecursiveMutex* mLock;  // owned; guards node filling
    int32_t mInputChannels = 0;
    int32_t mOutputChannels = 0;
    int32_t mGridPoints = 0;
    int32_t mGridShift = 0;  // k when points = 2^k + 1 (k >= 1), else 0
    bool mUseInputCurves = false;
    bool mUseOutputCurves = false;
    int32_t mInputCurveLength = 0;
    int32_t mOutputCurveLength = 0;  // also the channel stride of mOutputCurves8
    int32_t mInput8Length = 0;
    uint32_t mOutput8Length = 0;
    int32_t mNodeCount = 0;
    std::vector<uint16_t> mInputCurves16;   // channel c at c x mInputCurveLength
    std::vector<uint16_t> mOutputCurves16;  // channel k at k x mOutputCurveLength
    // Node n, output k at n x outputs + k. Lazy nodes are written under mLock while other
    // threads read filled ones, so only the filled flags order the accesses.
    mutable std::vector<uint16_t> mClut;
    std::vector<uint16_t> mInputCurves8;  // channel c at c x mInput8Length
    std::vector<uint8_t> mOutputCurves8;  // channel k at k x mOutputCurveLength
    // Lazy and complete tables: 1 where the node holds its value, stored with release
    // after the values and read with acquire. Kept until the grid is replaced.
    std::unique_ptr<std::atomic<uint8_t>[]> mNodeFilled;
    mutable std::atomic<int32_t> mFilledCount{0};
    // Per input channel and curve entry: the CLUT entry offset of the cell (high 32 bits)
    // and the fraction (low 32 bits) of the curve value under the shift arithmetic.
    std::vector<uint64_t> mCurveCells;
    // Every output curve entry, 16-bit and 8-bit, is the value at its own place (the
    // default curves); set with mCurveCells.
    bool mOutputCurvesIdentity = false;
    std::vector<int32_t> mNodeOffsets;  // c x points + i: i x points^(inputs - 1 - c)
    int32_t mStrides[kMaxOutputs] = {};  // c: points^(inputs - 1 - c)
};
