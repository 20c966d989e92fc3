#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvData/MvArray.h"
#include "MvMath/MvLutKernel.h"
#include "MvMath/MvLutTrafo.h"
#include "MvMath/MvMatrix.h"
#include "MvMath/MvVector.h"

class MvProgress;

// Fill modes of MvTrafoLutTrafo.
constexpr int kMvLutLazy = 0;         // each node computed on first use, under the table's lock
constexpr int kMvLutPrecomputed = 1;  // every node sampled at once; the source is not kept
constexpr int kMvLutDirect = 2;       // nothing stored: every needed node computed on the fly

// A lookup table sampled from another transform (the source) at the nodes of a regular
// grid, answered by interpolation afterwards. Node values are doubles, node after node,
// owned by the table and attached to its grid table. It can also be built from measured
// sample pairs (a scattered-point interpolation sampled, then adapted to the samples),
// refine its grid step by step and resample itself onto another grid.
//
// Pixels: code c of input i stands for UInt8ToDoubleRange(c, lo_i, hi_i) (16 bits likewise)
// over the input range, or over 0..1 without one; the outputs become codes with
// DoubleToUInt8Range or DoubleToUInt16Range over the destination colour type's channel
// bounds of that encoding (MvColorTypeBounds with 1 or 2), or over 0..1
// when the type has no bounds for the destination dimension. A complete table (precomputed,
// or lazy with every node computed) of 3 inputs under a simplex scheme or of 4 inputs
// under the scheme linear in the fourth runs the pixel kernels of MvLutKernel; any other
// table converts pixel by pixel through Apply, with the same results.
//
// Threads: lookups may run on several threads at once. A lazy table computes a missing
// node under its ticket spin lock, one node at a time, and marks it computed only after
// its values are stored; a direct table calls the source concurrently. A precomputed fill
// samples the source on worker threads when "MaxTrafoThreads" is not 0 (the source must
// allow concurrent Apply). Setup, adaptation, refinement and regridding must not overlap
// with lookups. Neither the nodes nor the source are written by Write.
// Node values start on a cache line (a node of up to eight doubles then spans no more
// lines than it must); the block is freed with std::free.
struct MvNodeValuesFree {
    void operator()(double* p) const { std::free(p); }
};
using MvNodeValues = std::unique_ptr<double[], MvNodeValuesFree>;

class MV_EXPORT MvTrafoLutTrafo : public MvLutTrafo {
public:
    static constexpr const char* kClassName = "MvTrafoLutTrafo";

    explicit MvTrafoLutTrafo(int mode = kMvWeightsMultilinear);
    // A snapshot: shares other's weights object and source, copies its options, name,
    // adaptation flags, grid, range and accumulator, and duplicates its node values and
    // computed flags. MvErr::MemFullErr when they cannot be allocated.
    MvTrafoLutTrafo(const MvTrafoLutTrafo& other);
    // The same onto an existing table; assigning a table to itself does nothing.
    MvTrafoLutTrafo& operator=(const MvTrafoLutTrafo& other);
    ~MvTrafoLutTrafo() override;

    // Answers "MvTrafoLutTrafo", "MvLutTrafo" and the MvTrafo names.
    void* Cast(const char* className) override;
    const char* GetClassName() const override { return kClassName; }

    using MvLutTrafo::Apply;

    int GetSrcDim() const override { return mSrcDim; }
    int GetDstDim(int /*srcDim*/) const override { return mDstDim; }
    int GetSrcColorType() const override { return mSrcColorType; }
    int GetDstColorType(int /*srcColorType*/) const override { return mDstColorType; }
    // Tables of 3 and 4 inputs under the simplex schemes (see MvLutKernel) sum the corners
    // that carry weight straight from the node values, other precomputed tables without
    // second-order refinement sum the stored values in place, the rest take the general
    // path. All give the general path's values to the last bit.
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    // Tables with source and destination channels.
    bool SupportsPixels8() const override;
    bool SupportsPixels16() const override;
    void ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override;
    void ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override;
    // Images row after row in memory order, several rows per call: the kernels take the
    // result of a pixel equal to the one before, so walking down columns for longer runs
    // of equal pixels would only scatter the writes. Results are those of the base's walk.
    void ApplyPixels8(int width, int height, const unsigned char* src, unsigned char* dst, int srcExtra,
        int dstExtra, MvProgress* progress) const override;
    void ApplyPixels16(int width, int height, const unsigned short* src, unsigned short* dst, int srcExtra,
        int dstExtra, MvProgress* progress) const override;
    // The pixel kernel chosen once, for a complete table that the kernels serve; null
    // otherwise (a lazy table still filling, a scheme or grid without fast path).
    std::unique_ptr<MvPreparedPixels> PreparePixels() const override;
    // Also rebuilds the pixel tables.
    void SetInputRange(const MvVector& minimum, const MvVector& maximum) override;

    // Stored values (precomputed, or lazy once computed), ComputeNodeOutput (direct, and
    // lazy for a missing node, which is then stored). MvErr::IndexError for a node outside the grid,
    // 3 for an unknown fill mode.
    void GetNodeOutput(MvVector& out, int node) const override;
    // Stores the vector's first destination-dimension values as the node's doubles, then
    // marks the node computed. MvErr::IndexError outside the grid or for a short vector.
    void SetNodeOutput(int node, const MvVector& value) override;

    // Stores dimensions, colour types and mode, releases the source, lays out the grid
    // (destination dimension values of 8 bytes per node) and allocates the node values:
    // lazy with all nodes uncomputed, precomputed all 0, direct none. An unknown mode is
    // MvErr::ArgErr and changes nothing; values that cannot be allocated MvErr::MemFullErr.
    virtual void Setup(int srcDim, int dstDim, int srcColorType, int dstColorType, const MvArray<int>& gridPoints,
        int fillMode);
    // Setup from the source's dimensions and colour types (destination ones asked with
    // 0), then a precomputed table samples every node (see MvLutTrafo::FillNodes) and
    // keeps no source; the other modes keep a reference to it. No source is MvErr::ArgErr.
    virtual void SetTrafo(MvTrafo* source, const MvArray<int>& gridPoints, int fillMode);
    // A precomputed table of max(GetGridPointCount(inputs, gridCode), 2) points per input
    // sampled from the filtered interpolation of the samples (one per column), then one
    // clipped adaptation pass.
    virtual void BuildFromSamples(const MvMatrix& inputs, const MvMatrix& targets, int gridCode);
    // Input range from the samples, a table of 2 points per input, then RefineGrid
    // toward gridCode with flags | kMvAdaptWeightedMean | kMvAdaptClip.
    virtual void BuildAndRefine(const MvMatrix& inputs, const MvMatrix& targets, int gridCode, int flags,
        MvProgress* progress);
    // Up to passes adaptations to the samples; a pass that does not lower the RMS error
    // by at least factor (1.0: any improvement; 1.02: about 2 %) is undone from a snapshot
    // and ends the loop. Progress (i + 1) / (passes + 1) before pass i, 1 at the end.
    virtual void AdaptIteratively(const MvMatrix& inputs, const MvMatrix& targets, int passes, double factor,
        int flags, MvProgress* progress);
    // Grows the grid from its points on input 0 toward GetGridPointCount(inputs, code):
    // each step to min(max(c + 1, 5c/4), target) points, regridded and adapted.
    virtual void RefineGrid(const MvMatrix& inputs, const MvMatrix& targets, int gridCode, int flags,
        MvProgress* progress);
    // Resamples the table onto a new grid (fill mode precomputed); with flag bit 0 the old
    // grid is read with second-order refinement.
    virtual void Regrid(const MvArray<int>& gridPoints, int flags);
    // The source's Apply (without an info chain) of the node's input; no source is MvErr::PtrInvalid.
    virtual void ComputeNodeOutput(MvVector& out, int node) const;

    int GetFillMode() const { return mFillMode; }
    MvTrafo* GetTrafo() const { return mTrafo.Get(); }  // no reference added
    // Whether a lazy table has computed the node (always true in the other modes).
    bool IsNodeComputed(int node) const;

private:
    // The node values and flags, attached to the grid table; null pointers free them.
    void AttachValues(MvNodeValues values, std::unique_ptr<uint8_t[]> computed, int64_t valueCount);
    void FreeValues();
    // The kernel for the current grid, range and destination type (null when the grid has
    // no fast path).
    void RebuildKernel();
    // The kernel's variant for the current mode, None when the kernel cannot serve (no
    // kernel, no stored values, another grid, a mode without fast path).
    MvLutKernel::Variant KernelVariant() const;
    // Whether every node holds its values (precomputed, or lazy and all computed).
    bool HasAllNodes() const;
    MvVector KernelApply(const MvVector& in, MvLutKernel::Variant variant) const;
    // Pixel code bounds: the source from the input range, the destination from its type.
    void SourceCodeBounds(MvVector& lo, MvVector& hi) const;
    void DestinationCodeBounds(int encoding, MvVector& lo, MvVector& hi) const;
    template <class T>
    void ApplyPixelsDirect(int count, const T* const* src, T* const* dst, const int* srcStrides,
        const int* dstStrides, MvProgress* progress) const;
    template <class T>
    void ApplyImage(int width, int height, const T* src, T* dst, int srcExtra, int dstExtra,
        MvProgress* progress) const;
    // RMS over the samples of the distance between the target and this table's result.
    double SampleError(const MvMatrix& inputs, const MvMatrix& targets);

    int32_t mSrcColorType = 0;
    int32_t mDstColorType = 0;
    int32_t mSrcDim = 0;
    int32_t mDstDim = 0;
    int32_t mFillMode = kMvLutLazy;
    MvObjectPtr<MvTrafo> mTrafo;
    MvNodeValues mValues;  // node count x destination dimension, zeroed
    std::unique_ptr<uint8_t[]> mComputed;  // one flag per node, lazy mode only; read atomically
    std::atomic<int64_t> mComputedCount{0};  // flags set, lazy mode only
    std::unique_ptr<MvLutKernel> mKernel;
    int64_t mValueCount = 0;
    mutable int mLockServing = 1;  // the ticket spin lock of lazy filling
    mutable int mLockNext = 0;
};
