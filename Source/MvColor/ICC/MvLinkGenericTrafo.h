#pragma once

#include <atomic>
#include <cstdint>

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"
#include "MvMath/MvLinkGeneric.h"
#include "MvMath/MvLutTrafo.h"
#include "MvMath/MvVector.h"

class MvColorLinearization;
class MvFileSpec;
class MvProgress;
class MvStream;
class MvTrafoList;

// True when every output of the transform depends only on the input of the same index
// within tolerance: as many outputs as inputs and one colour type on both sides, sampled
// on a grid of GetGridPointCount points per input over the source type's range.
MV_EXPORT bool IsChannelSeparable(MvTrafo* trafo, double tolerance, int gridCode);
// Null: true; option 1 when the transform knows it (0 or 1); else IsChannelSeparable.
MV_EXPORT bool IsSeparable(MvTrafo* trafo, double tolerance, int gridCode);

// The link grid for a chain: GetGridPointCount of its inputs and the code, raised to the
// grid of its first CLUT step (option 2) when that is finer, and otherwise lowered to the
// largest count whose nodes include the CLUT's nodes.
MV_EXPORT int GetLinkGridPointCount(MvTrafo* trafo, int gridCode);
// Splits a chain (nested lists flattened) into the separable steps at its start (input
// curves), the rest (grid) and the separable steps at its end (output curves), with
// colour conversions at the seams so that the input curves map the source type to
// itself, the grid source to destination and the output curves the destination type to
// itself. The lists given are emptied first; entries left for a missing middle list are
// MvErr::ArgErr. An XYZ source gets shaping gammas that put the D50 white at 0.875 of the range.
MV_EXPORT void SplitForLink(MvTrafo* trafo, MvTrafoList* in, MvTrafoList* middle, MvTrafoList* out, int gridCode);
// SplitForLink, then the curves of a profile's chain that SplitForLink leaves to the grid
// move into the input and output lists, so that the grid samples the smooth part of the
// chain: the input and output curves of a LUT tag (behind the channels' normalisation to
// 0..1 and in front of their decoding) and, for a Lab destination, tone curves in front of
// a matrix into XYZ, followed by the L* curve that the grid undoes before the matrix. A
// CMYK to Lab grid that starts with a table of fewer points also gets a piecewise linear
// curve on K that gives the table's K intervals link nodes by the Lab error of each (the
// table's nodes stay link nodes). All three lists are needed; without one this is
// SplitForLink.
MV_EXPORT void SplitForProfileLink(MvTrafo* trafo, MvTrafoList* in, MvTrafoList* middle, MvTrafoList* out,
    int gridCode);

// A device link as a transform: input curves, grid and output curves sampled from source
// transforms into an MvLinkGeneric, applied to pixels by its integer kernels and to one
// vector through the same tables. Values are encoded linearly between range pairs: the
// nominal ranges (the LUT base's input range and outMin/outMax) for dimensions, types and
// nodes, the 16-bit and 8-bit encoding ranges for pixels.
//
// Source transforms are held until the tables are complete and released then, under the
// link's lock, so a lazy link (flags bit 0) may be applied from several threads while it
// fills. Class name "MvLinkGenericTrafo".
class MV_EXPORT MvLinkGenericTrafo : public MvLutTrafo, public MvLinkGeneric {
public:
    static constexpr const char* kClassName = "MvLinkGenericTrafo";
    // Apply modes: how one vector is encoded for the tables.
    static constexpr int kApply8 = 8;
    static constexpr int kApply8To16 = 816;
    static constexpr int kApply16 = 16;

    MvLinkGenericTrafo();
    ~MvLinkGenericTrafo() override;
    MvLinkGenericTrafo(const MvLinkGenericTrafo&) = delete;
    MvLinkGenericTrafo& operator=(const MvLinkGenericTrafo&) = delete;

    void* Cast(const char* className) override;
    const char* GetClassName() const override { return kClassName; }

    using MvLutTrafo::Apply;
    using MvLutTrafo::ApplyMatrix;

    int GetSrcDim() const override { return GetInputMin().GetDim(); }
    int GetDstDim(int) const override { return mOutMin.GetDim(); }
    int GetSrcColorType() const override { return GetInputMin().GetColorType(); }
    int GetDstColorType(int) const override { return mOutMin.GetColorType(); }
    bool Prepare(int) override { return true; }
    // Through the pixel path of the apply mode; a length other than GetSrcDim is MvErr::DimMismatch.
    MvVector Apply(const MvVector& in, MvTrafoInfo** info) override;
    // Option 5 is always 1 (usable).
    int GetOption(int index) override;
    bool SupportsPixels8() const override { return true; }
    bool SupportsPixels16() const override { return true; }
    void ApplyPixels8Direct(int count, const unsigned char* const* src, unsigned char* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override;
    void ApplyPixels16Direct(int count, const unsigned short* const* src, unsigned short* const* dst,
        const int* srcStrides, const int* dstStrides, MvProgress* progress) const override;
    // The pair through the inverse of the curves first (input forward through inCurves,
    // target backward through outCurves), then the grid's adaptation.
    void AdaptToSample(const MvVector& in, const MvVector& target) override;
    // Node outputs decoded with the nominal output range, and stored back.
    void GetNodeOutput(MvVector& out, int node) const override;
    void SetNodeOutput(int node, const MvVector& value) override;
    MvVector GetNode(int node) const;
    void SetNode(int node, const MvVector& values);

    // count interleaved pixels of 8-bit source and 16-bit destination samples, extra
    // samples per pixel skipped on both sides.
    void ApplyPixels8To16(int count, const unsigned char* src, unsigned short* dst, int srcExtra, int dstExtra,
        MvProgress* progress) const;
    void ApplyPixels8To16Direct(int count, const unsigned char* const* src, unsigned short* const* dst,
        const int* srcSteps, const int* dstSteps, MvProgress* progress) const;

    // Holds the three source transforms (any may be null), samples their curves, fills
    // the tables and releases the transforms once the tables are complete.
    void SetTrafos(MvTrafo* in, MvTrafo* middle, MvTrafo* out, MvProgress* progress);
    // From a whole chain: the grid of GetLinkGridPointCount (a positive code is the count),
    // split by SplitForLink. Another link is resampled. No transform: MvErr::ArgErr.
    void SetTrafo(MvTrafo* trafo, int gridCode, int flags, MvProgress* progress);
    // SetTrafo for a profile's chain, split by SplitForProfileLink.
    void SetProfileTrafo(MvTrafo* trafo, int gridCode, int flags, MvProgress* progress);
    void SetTrafosByColorTypes(MvTrafo* in, MvTrafo* middle, MvTrafo* out, int srcColorType, int dstColorType,
        int gridCode, int flags, MvProgress* progress);
    // Every range pair from the given vectors (typed with the source or destination type
    // of the transforms). No transform: MvErr::ArgErr; zero channels or a range of the wrong
    // length: MvErr::DimMismatch.
    void SetTrafosWithRanges(MvTrafo* in, MvTrafo* middle, MvTrafo* out, const MvVector& inMin,
        const MvVector& inMax, const MvVector& outMin, const MvVector& outMax, int gridCode, int flags,
        MvProgress* progress);

    // "BEGT", the table block, the input and output range vectors, "EEGT". A read
    // restores the stored nominal ranges, and keeps 16-bit and 8-bit ranges that were
    // stored with them when they differ from the types' own; the link changes only when
    // the whole block was read (MvErr::FormatErr otherwise).
    void ReadLink(MvStream& stream);
    void WriteLink(MvStream& stream);
    void ReadLinkFile(const MvFileSpec& file);
    void WriteLinkFile(const MvFileSpec& file);

    void SetApplyMode(int mode) { mApplyMode = mode; }
    int GetApplyMode() const { return mApplyMode; }
    // Every range pair from the two colour types (nominal, 16-bit and 8-bit encodings).
    void SetColorTypes(int srcColorType, int dstColorType);

    const MvVector& GetOutMin() const { return mOutMin; }
    const MvVector& GetOutMax() const { return mOutMax; }
    const MvVector& GetInMin16() const { return mInMin16; }
    const MvVector& GetInMax16() const { return mInMax16; }
    const MvVector& GetOutMin16() const { return mOutMin16; }
    const MvVector& GetOutMax16() const { return mOutMax16; }
    const MvVector& GetInMin8() const { return mInMin8; }
    const MvVector& GetInMax8() const { return mInMax8; }
    const MvVector& GetOutMin8() const { return mOutMin8; }
    const MvVector& GetOutMax8() const { return mOutMax8; }
    // Whether any source transform is still held (none once the tables are complete).
    bool HoldsSourceTrafos() const { return mHoldsSources.load(std::memory_order_acquire); }

    // Callbacks of the table filling: the source transforms between the encodings.
    void MapInput16(const uint16_t* in, uint16_t* out) const override;
    void MapInput8(const uint8_t* in, uint16_t* out) const override;
    void ComputeNode(const uint16_t* in, uint16_t* out) const override;
    void MapOutput16(const uint16_t* in, uint16_t* out) const override;
    void MapOutput8(const uint16_t* in, uint8_t* out) const override;

private:
    void SetGridTable(int inputs, int points, int outputs);
    // The chain split by split into curves, grid and curves, then SetTrafosByColorTypes.
    void SetSplitTrafo(MvTrafo* trafo, int points, int flags, MvProgress* progress,
        void (*split)(MvTrafo*, MvTrafoList*, MvTrafoList*, MvTrafoList*, int));
    // Releases the source transforms under the link's lock once the tables are complete.
    void ReleaseSourcesIfComplete() const;
    // The nodes of an eager fill through the middle transform's matrix path, on worker
    // threads unless threads is 0.
    void FillNodesBatched(int threads, MvProgress* progress);

    MvVector mOutMin, mOutMax;
    MvVector mInMin16, mInMax16, mOutMin16, mOutMax16;
    MvVector mInMin8, mInMax8, mOutMin8, mOutMax8;
    MvObjectPtr<MvColorLinearization> mInCurves;
    MvObjectPtr<MvColorLinearization> mOutCurves;
    // Released from the const pixel paths once complete: under the link's lock.
    mutable MvObjectPtr<MvTrafo> mInTrafo;
    mutable MvObjectPtr<MvTrafo> mMiddleTrafo;
    mutable MvObjectPtr<MvTrafo> mOutTrafo;
    mutable std::atomic<bool> mHoldsSources{false};
    int32_t mApplyMode = kApply16;
};
